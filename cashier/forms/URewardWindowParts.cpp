/*
 * Supplies the list, the audit conditions, the audit statement and the dialog frame that the
 * rebate and commission windows are put together from. An audit window's conditions go through
 * BuildAuditOption into a TSQLOption, and ReopenAuditList runs that option on the list's query.
 * Nothing is kept here between calls: the caller owns the query and the data source through its
 * unique_ptrs, and the widgets belong to its window. The row order made by FillStateChecks is the
 * state number that BuildAuditOption reads back, so the check list has to be filled first.
 */
#include "cashier/forms/URewardWindowParts.h"

#include "cashier/forms/UMemberLists.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

namespace rewardwin {

void BuildList(const TListView &view, std::unique_ptr<TADOQuery> &query, std::unique_ptr<TDataSource> &source,
               void (*captions)(TDataSet *), void (*setUpGrid)(TDBGridEh *), std::function<void()> open)
{
    query = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // Hung on AfterOpen rather than called once, so the captions are set again after every Close
    // and Open in ReopenAuditList.
    query->AfterOpen = [captions](TDataSet *ds) { captions(ds); };
    source = std::make_unique<TDataSource>(query.get());
    setUpGrid(view.Grid);
    view.Grid->SetDataSource(source.get());
    view.Memo->SetDataSource(source.get());
    view.Memo->SetDataField(QStringLiteral("strMemo"));
    AttachToolBarMenu(view.Grid, view.ToolBar);
    view.Grid->OnDblClick = [open = std::move(open)](QObject *) { RunGuarded(open); };
    // Stretch factors share out the space 4 to 1: of 500 spare pixels the grid gets about 400 and
    // the memo 100.
    view.Splitter->setStretchFactor(0, 4);
    view.Splitter->setStretchFactor(1, 1);
    view.Layout->setStretchFactor(view.Splitter, 1);
}

void ReleaseList(TDBGridEh *grid, TDBMemo *memo, TADOQuery *query)
{
    // Grid and memo are detached before the query closes, so neither is still attached to the list
    // while it shuts. The query object itself stays with the caller's unique_ptr.
    grid->SetDataSource(nullptr);
    memo->SetDataSource(nullptr);
    query->Close();
}

void SetUpAuditConditions(const TAuditConditionView &view, const QString &all, const QStringList &names,
                          const QString (&states)[4], const bool &building, std::function<void()> query)
{
    // Everything is filled in before the connections below are made, so setting up the conditions
    // starts no query.
    view.Who->addItem(all);
    view.Who->addItems(names);
    view.Who->setCurrentIndex(0);
    const QDate today = dmConnect->GetServerTime().date();
    view.From->setDate(today);
    view.To->setDate(today);
    FillStateChecks(view.States, states);
    QListWidget *list = view.States;
    // The lambda is copied into each connection but holds `building` by reference: the caller's
    // flag must outlive the widgets, and its value counts at the moment of the change. Set it
    // while changing several conditions in code, or each change queries on its own.
    auto requery = [list, &building, query = std::move(query)] {
        if (building)
            return;
        list->setCurrentRow(-1);
        RunGuarded(query);
    };
    QObject::connect(view.Who, &QComboBox::currentIndexChanged, view.Who, requery);
    // Only an editable combo box has a line edit; for a plain one lineEdit() is null and there is
    // no Return to listen to.
    if (QLineEdit *typed = view.Who->lineEdit())
        QObject::connect(typed, &QLineEdit::returnPressed, view.Who, requery);
    QObject::connect(view.From, &QDateEdit::dateChanged, view.From, requery);
    QObject::connect(view.To, &QDateEdit::dateChanged, view.To, requery);
    QObject::connect(view.States, &QListWidget::itemChanged, view.States, requery);
}

QString DateTimeText(const QDateTime &t)
{
    // The comparison takes in milliseconds. 2024-05-01 00:00:00 gives "2024-05-01", while 23:59:59
    // on that day keeps its time, so an audit period reads as a bare first date and a last date
    // with time.
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void FillStateChecks(QListWidget *list, const QString (&names)[4])
{
    for (const QString &name : names) {
        // Passing the list as parent appends the item and hands it over to the list. The items
        // must stay in the order of `names`, because the row is later taken as the state number.
        auto *item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Measured after the items exist, since the size hints come from them. With rows of 20 pixels
    // and a frame of 1, the height is 20 * 4 + 2 * 1 + 2 = 84.
    list->setFixedHeight(list->sizeHintForRow(0) * 4 + 2 * list->frameWidth() + 2);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8);
}

// `select` must already hold a where part, because the state clause is appended with "and".
// `select` and `stateColumn` go into the SQL as they are and have to be fixed text from the code;
// the key value and the times are bound as parameters.
TSQLOption BuildAuditOption(const TAuditFilter &filter, const QListWidget *states, const QString (&names)[4],
                            const QDate &first, const QDate &last)
{
    const QDateTime from(first, QTime(0, 0, 0));
    const QDateTime to(last, QTime(23, 59, 59));
    // The states are fixed numbers from the check list, never typed text.
    QString clause = QStringLiteral(" and ") + filter.stateColumn + QStringLiteral(" in(-1");
    QString stateText;
    // With states 0 and 2 checked the clause ends as "in(-1,0,2)". The leading -1 lets each state
    // bring its own comma and keeps the list valid SQL when nothing is checked; it is none of the
    // four states, so the clause then picks none of them.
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
    // A team wins over the stay: with `byStay` set and teamId 5 the team's applications are still
    // read, and only a teamId of 0 or less falls back to `djlsh`.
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

bool ConfirmDeleteApplication()
{
    return QvAsk(QStringLiteral("确认删除当前记录吗？"), TqvMsgButtons::OkCancel, TqvMsgIcon::Question);
}

QString SalesRewardStateName(int state)
{
    // The range is tested before the array is indexed, so a state such as 4 or -1 never reads
    // outside it.
    return state >= 0 && state <= 3 ? g_SalesRewardStatDesc[state] : QStringLiteral("未知状态");
}

QString PointsText(int value)
{
    return QString::number(value) + QStringLiteral("点");
}

void ReopenAuditList(TADOQuery *list, const TSQLOption &option)
{
    // The old result is closed before the text changes, and the parameters are bound after it, as
    // they belong to the new statement's placeholders.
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
    // It has to be a named local: its lifetime is what keeps the window aside, and a temporary
    // would end before the preview starts.
    TqvHiddenWhileNested aside(window); // back in every case, a dialog still in its modal run
    preview();
}

TDialogButtons AddDialogButtons(QDialog *dialog, QBoxLayout *layout, std::function<void()> ok)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    TDialogButtons buttons{new QPushButton(QStringLiteral("确认"), dialog),
                           new QPushButton(QStringLiteral("取消"), dialog)};
    // The names are set before BindButtons, whose entries refer to the buttons by them.
    buttons.Ok->setObjectName(QStringLiteral("btnOk"));
    buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    layout->addLayout(row);
    // The confirm button only runs `ok` and does not close the dialog; `ok` has to accept it once
    // the input is good.
    BindButtons(dialog, {
                            {"btnOk", "", "", [ok = std::move(ok)](QWidget *) { ok(); }},
                            {"btnCancel", "", "", [dialog](QWidget *) { dialog->reject(); }},
                        });
    return buttons;
}

TAuditDialogFrame BuildAuditDialog(QDialog *dialog, const char *objectName, const QString &caption,
                                   const QString &title, std::initializer_list<QWidget *> boxes, const char *listName,
                                   const QString (&names)[4], int state, std::function<void()> ok)
{
    dialog->setObjectName(QLatin1String(objectName));
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // This becomes the dialog's own layout, so the dialog must not have one yet. Through it the
    // boxes added below become children of the dialog.
    auto *layout = new QVBoxLayout(dialog);
    TAuditDialogFrame frame{};
    frame.Title = new QLabel(title, dialog);
    frame.Title->setObjectName(QStringLiteral("tbnTitle"));
    frame.Title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(frame.Title);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    for (QWidget *box : boxes)
        row->addWidget(box);
    auto *result = new QGroupBox(QStringLiteral("审核结果"), dialog);
    auto *resultLayout = new QVBoxLayout(result);
    frame.States = new QListWidget(result);
    frame.States->setObjectName(QLatin1String(listName));
    frame.States->setMinimumWidth(130);
    resultLayout->addWidget(frame.States);
    row->addWidget(result);
    FillStateList(frame.States, names, state);
    frame.Buttons = AddDialogButtons(dialog, layout, std::move(ok));
    return frame;
}

} // namespace rewardwin
