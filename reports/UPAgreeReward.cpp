/*
 * Describes the rebate print-outs as data for the common application form: which columns print,
 * under which captions, how wide, and as what text. The layout, the query and the totals are the
 * base class's work. The specification is built from the tag first, since the base constructor
 * reads the rows and lays out the bands from it.
 */
#include "reports/UPAgreeReward.h"

#include "hotel/UAgreeReward.h"
#include "platform/db/UDbFormat.h"
#include "reports/UpfrmPreview.h"

#include <QDateTime>

namespace {
// Tag 1 gives the list on a page 297 mm long; another value gives the 120 mm form. The sum column
// is set for both, but the base class prints the sum only on a list.
TApplicationFormSpec AgreeRewardSpec(int tag)
{
    TApplicationFormSpec spec;
    spec.List = tag == 1;
    spec.Title = spec.List ? QStringLiteral("会员返点记录列表") : QStringLiteral("会员返点申请");
    spec.PageLength = spec.List ? 297 : 120;
    spec.CaptionsAbove = true;
    spec.PageNumberOnForm = true;
    spec.Lines = {{{QStringLiteral("AgreementCode"), QStringLiteral("会员编号")},
                   {QStringLiteral("JDDX"), QStringLiteral("会员名称（接待对象）")},
                   {QStringLiteral("Tuandui_id"), QStringLiteral("团队编号")},
                   {QStringLiteral("djTime"), QStringLiteral("申请时间")},
                   {QStringLiteral("djYuan"), QStringLiteral("申请登记")}},
                  {{QStringLiteral("AuditTime"), QStringLiteral("审核时间")},
                   {QStringLiteral("Auditer"), QStringLiteral("审核")},
                   {QStringLiteral("AuditState"), QStringLiteral("审核状态")},
                   {QStringLiteral("AgreeReward"), QStringLiteral("返点金额")},
                   {QStringLiteral("ReturnPoints"), QStringLiteral("返点数")},
                   {QStringLiteral("RewardStyle"), QStringLiteral("返点方式")}}};
    // One weight per field of the line above, or the base class falls back to equal cells. Both
    // lines add up to 19, so a unit is equally wide in both: on 190 mm it is 10 mm, JDDX gets 60
    // mm, and the last cells of the two lines align.
    spec.Weights = {{3, 6, 2.5, 4.5, 3}, {4.5, 2.5, 3, 3.5, 2.5, 3}};
    spec.RightAligned = {QStringLiteral("AgreeReward")};
    spec.SumColumn = QStringLiteral("AgreeReward");
    spec.SumCaption = QStringLiteral("返点金额合计  ");
    spec.Text = [](const QString &column, const QVariant &v) -> QString {
        // The comparisons are case-sensitive, so the names must be spelt as in Lines. A null state
        // or style converts to 0 and prints the name of 0.
        if (column == QLatin1String("AuditState"))
            return AgreeAuditStateName(v.toInt());
        if (column == QLatin1String("RewardStyle"))
            return RewardStyleName(v.toInt());
        if (column == QLatin1String("AgreeReward"))
            return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v.toDouble());
        if (column == QLatin1String("djTime") || column == QLatin1String("AuditTime")) {
            const QDateTime t = v.toDateTime();
            // A null or unreadable time prints as an empty cell.
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        }
        return v.toString().trimmed();
    };
    return spec;
}
} // namespace

TPAgreeReward::TPAgreeReward(int tag, const TSQLOption &option) : TPApplicationForm(AgreeRewardSpec(tag), option) {}

std::unique_ptr<TPApplicationForm> NewAgreeRewardReport(int tag, const TSQLOption &option)
{
    return std::make_unique<TPAgreeReward>(tag, option);
}

void PreviewAgreeReward(QWidget *, int tag, const TSQLOption &option)
{
    // The preview takes shared ownership of the report.
    ShowReportPreview(std::shared_ptr<TqvReport>(NewAgreeRewardReport(tag, option)));
}
