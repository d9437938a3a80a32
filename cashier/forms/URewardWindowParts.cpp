#include "cashier/forms/URewardWindowParts.h"

#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QListWidget>
#include <QWidget>

namespace rewardwin {

QString DateTimeText(const QDateTime &t)
{
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void FillStateChecks(QListWidget *list, const QString (&names)[4])
{
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    list->setFixedHeight(list->sizeHintForRow(0) * 4 + 2 * list->frameWidth() + 2);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8);
}

TSQLOption BuildAuditOption(const TAuditFilter &filter, const QListWidget *states, const QString (&names)[4],
                            const QDate &first, const QDate &last)
{
    const QDateTime from(first, QTime(0, 0, 0));
    const QDateTime to(last, QTime(23, 59, 59));
    // The states are fixed numbers from the check list, never typed text.
    QString clause = QStringLiteral(" and ") + filter.stateColumn + QStringLiteral(" in(-1");
    QString stateText;
    for (int i = 0; i < 4; ++i) {
        if (states->item(i)->checkState() == Qt::Checked) {
            clause += QStringLiteral(",%1").arg(i);
            stateText += QStringLiteral("  ") + names[i] + QStringLiteral("√");
        }
    }
    clause += QStringLiteral(")");
    TSQLOption option;
    option.SQL = filter.select + clause + QStringLiteral(" order by djTime ");
    if (!filter.keyName.isEmpty())
        option.Params().Add(filter.keyName, filter.keyValue, ftString);
    option.Params().Add(QStringLiteral("fromtime"), from, ftDateTime);
    option.Params().Add(QStringLiteral("totime"), to, ftDateTime);
    option.FromTime = from;
    option.ToTime = to;
    option.ConditionText = filter.who + QStringLiteral("\r\n\r\n") + filter.periodCaption + QStringLiteral(": 从") +
                           DateTimeText(from) + QStringLiteral("至") + DateTimeText(to) +
                           QStringLiteral("\r\n\r\n审核状态包含: ") + stateText;
    return option;
}

TSQLOption ApplicationFormOption(const QString &table, int teamId, bool byStay, int djlsh)
{
    TSQLOption option;
    if (byStay && teamId <= 0) {
        option.SQL =
            QStringLiteral(" select * from ") + table + QStringLiteral("  where djlsh = :djlsh order by djTime ");
        option.Params().Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    } else {
        option.SQL = QStringLiteral(" select * from ") + table +
                     QStringLiteral("  where Tuandui_id = :Tuandui_id order by djTime ");
        option.Params().Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    }
    return option;
}

bool RefuseAudited(int state, const QString &stateName, const QString &refusal)
{
    if (state != 2 && state != 3)
        return false;
    QvTell(QStringLiteral("当前审核状态为:") + stateName + refusal);
    return true;
}

QString SalesRewardStateName(int state)
{
    return state >= 0 && state <= 3 ? g_SalesRewardStatDesc[state] : QStringLiteral("未知状态");
}

QString PointsText(int value)
{
    return QString::number(value) + QStringLiteral("点");
}

void ReopenAuditList(TADOQuery *list, const TSQLOption &option)
{
    list->Close();
    list->SQL.SetText(option.SQL);
    option.BindTo(&list->Parameters);
    list->Open();
}

void ShowTeamApplicationHint(const TRoomOption &stay, const QPoint &at)
{
    if (TeamExists(stay.Tuandui_id)) {
        HotelWindowLinks().ShowTeamHint(stay, true, at);
    } else {
        HotelWindowLinks().ShowCheckedOutHint(stay, 1, at);
    }
}

void PreviewHidden(QWidget *window, const std::function<void()> &preview)
{
    TqvHiddenWhileNested aside(window); // back in every case, a dialog still in its modal run
    preview();
}

} // namespace rewardwin
