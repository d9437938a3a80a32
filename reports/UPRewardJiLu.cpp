/*
 * Describes the commission print-outs as one spec and hands it, with the option, to
 * TPApplicationForm. The tag decides the title, the page length and whether it is a list; the
 * field lines, the sum column and the formatter are the same for both.
 */
#include "reports/UPRewardJiLu.h"

#include "hotel/UHotelEnums.h"
#include "platform/db/UDbFormat.h"
#include "reports/UpfrmPreview.h"

#include <QDateTime>

std::unique_ptr<TPApplicationForm> NewRewardJiLuReport(int tag, const TSQLOption &option)
{
    TApplicationFormSpec spec;
    // Only tag 1 gives the list; every other value gives the application form.
    spec.List = tag == 1;
    spec.Title = spec.List ? QStringLiteral("提成报表") : QStringLiteral("提成申请");
    spec.PageLength = spec.List ? 297 : 120;
    spec.Lines = {{{QStringLiteral("djlsh"), QStringLiteral("流水号")},
                   {QStringLiteral("RoomNum"), QStringLiteral("房间号")},
                   {QStringLiteral("JDDX"), QStringLiteral("接待对象")},
                   {QStringLiteral("Tuandui_id"), QStringLiteral("团队编号")}},
                  {{QStringLiteral("djTime"), QStringLiteral("申请时间")},
                   {QStringLiteral("djYuan"), QStringLiteral("申请登记")},
                   {QStringLiteral("AuditTime"), QStringLiteral("审核时间")},
                   {QStringLiteral("Auditer"), QStringLiteral("审核")}},
                  {{QStringLiteral("RewardState"), QStringLiteral("审核状态")},
                   {QStringLiteral("Reward"), QStringLiteral("提成金额")},
                   {QStringLiteral("Rewarder"), QStringLiteral("提成人员")}}};
    spec.SumColumn = QStringLiteral("Reward");
    // Chooses the printed text by column name; a column without a case of its own prints as
    // trimmed text.
    spec.Text = [](const QString &column, const QVariant &v) -> QString {
        if (column == QLatin1String("RewardState")) {
            // The range check protects the array index: 0 to 3 pick a description, while 4 or -1
            // gives the unknown text. A further state needs both the array and this limit
            // extended. A null value converts to 0 and so reads as state 0.
            const int s = v.toInt();
            return s >= 0 && s <= 3 ? g_SalesRewardStatDesc[s] : QStringLiteral("未知状态");
        }
        if (column == QLatin1String("Reward"))
            return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v.toDouble());
        if (column == QLatin1String("djTime") || column == QLatin1String("AuditTime")) {
            const QDateTime t = v.toDateTime();
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        }
        // Numbers of 0 or below, and null, which converts to 0, print as blank.
        if (column == QLatin1String("djlsh") || column == QLatin1String("Tuandui_id"))
            return v.toInt() > 0 ? QString::number(v.toInt()) : QString();
        return v.toString().trimmed();
    };
    return std::make_unique<TPApplicationForm>(spec, option);
}

void PreviewRewardJiLu(QWidget *, int tag, const TSQLOption &option)
{
    ShowReportPreview(std::shared_ptr<TqvReport>(NewRewardJiLuReport(tag, option)));
}
