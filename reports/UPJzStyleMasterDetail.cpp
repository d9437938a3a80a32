/*
 * Builds the settlement-style report in both forms and previews the checked-out one. The
 * constructors set titles, condition text, form and option, then pass the two queries and the fill
 * function BuildJzStyleMaster to the shared Build. A global pointer names the report last
 * previewed: the preview function sets it and the destructor clears it. The one-day entry turns a
 * chosen day into an option and goes through the same preview.
 */
#include "reports/UPJzStyleMasterDetail.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UMasterDetailStat.h"
#include "hotel/UStaySchema.h"
#include "platform/Uqvdatetimefunc.h"
#include "reports/UpfrmPreview.h"
#include "ui/html/UfrmSelectDate.h"

TPJzStyleMasterDetail *pJzStyleMasterDetail = nullptr;

namespace {

const TPJzUnitMasterDetail::TKind kStyleKind{"jzStyle", "JzStyle", "结帐方式:", true};

} // namespace

TPJzStyleMasterDetail::TPJzStyleMasterDetail(QWidget *, const QDateTime &queryTime)
{
    ReportTitle = QStringLiteral("结帐方式明细");
    ConditionText = QStringLiteral("所有在住旅客,查询时间:") + QvDateTimeText(queryTime);
    Form = 0;
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 在住旅客‘结帐方式明细表’");
    ApplyPaperMethod();
    Build(kStyleKind,
          QStringLiteral(" select distinct jzStyle from %1 ").arg(QLatin1String(stayschema::kInHouse)) +
              QStringLiteral(" order by jzStyle "),
          QStringLiteral(" select * from %table%") + QStringLiteral(" where jzStyle = :JzStyle order by Tuandui_id "),
          &BuildJzStyleMaster);
}

TPJzStyleMasterDetail::TPJzStyleMasterDetail(QWidget *, const TSQLOption &option)
{
    // Build takes no option argument, so the member has to be filled before that call.
    Option = option;
    ConditionText = Option.ConditionText;
    ReportTitle = QStringLiteral("结帐方式明细表");
    ApplyPaperMethod();
    Form = 1;
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 已结帐旅客 '结帐方式明细表' ");
    // The option's condition is written against the alias jz, so the key query has to keep that
    // alias.
    Build(
        kStyleKind,
        QStringLiteral(" select distinct jzStyle as JzStyle from %1 jz ").arg(QLatin1String(stayschema::kCheckedOut)) +
            QStringLiteral(" where ") + Option.Condition,
        QStringLiteral(" select * from %table%") + QStringLiteral(" where jzStyle=:JzStyle order by Tuandui_id "),
        &BuildJzStyleMaster);
}

TPJzStyleMasterDetail::~TPJzStyleMasterDetail()
{
    // A report clears the pointer only while the pointer still names it; if a newer report was
    // previewed meanwhile, the pointer stays on the newer one.
    if (pJzStyleMasterDetail == this)
        pJzStyleMasterDetail = nullptr;
}

void PreviewJzStyleMasterDetail(QWidget *owner, const TSQLOption &option)
{
    auto report = std::make_shared<TPJzStyleMasterDetail>(owner, option);
    // The raw pointer owns nothing and is taken before the move, which leaves `report` empty.
    pJzStyleMasterDetail = report.get();
    ShowReportPreview(std::move(report));
}

void PreviewTodayJzStyleMasterDetail(QWidget *owner)
{
    QDate day;
    if (!SelectDate(owner, QStringLiteral("当日结帐方式明细"), day))
        return;
    TSQLOption option;
    DayBounds(QDateTime(day, QTime(0, 0)), option.FromTime, option.ToTime);
    option.ConditionText = QStringLiteral("结帐日期为 ") + QvDateText(day);
    // The condition carries only the parameter names; the day's bounds travel beside it in
    // FromTime and ToTime.
    option.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2 ");
    PreviewJzStyleMasterDetail(owner, option);
}
