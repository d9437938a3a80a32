/*
 * Builds the payment-style summary for one date. The constructor describes the source in a
 * TStyleSumSource, lets ReadStyleSumRows turn it into the printed table, and then lays out the
 * bands from a TStyleSumLayout. PreviewFuKuanStyleSum gets the date from the user and hands the
 * finished report to the preview. The report owns its TTmpTableMgr, which is created before the
 * constructor body needs it.
 */
#include "reports/UPFuKuanStyleSum.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFuKuanJiLu.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPStyleReportLayout.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

#include <QObject>

TPFuKuanStyleSum::TPFuKuanStyleSum(QWidget *, const QDate &date) : m_tables(std::make_unique<TTmpTableMgr>())
{
    ReportTitle = QStringLiteral("付款方式统计表");
    ApplyPaperMethod();
    TitleText = QStringLiteral("结帐后付款方式统计表（") + QvDateText(date) + QStringLiteral("）");
    OperatorText = roomrpt::OperatorName();

    TStyleSumSource sum;
    sum.source.templateTable = QStringLiteral("FuKuanStyleMingXi");
    sum.source.styleColumn = QStringLiteral("FuKuanStyle");
    sum.source.progressText = QStringLiteral("正在提取结帐后付款支付方式...");
    sum.dayColumn = QStringLiteral("drFuKuan");
    sum.monthColumn = QStringLiteral("dyFuKuan");
    sum.allColumn = QStringLiteral("FuKuan");
    sum.orderBy = QStringLiteral("FuKuanStyle");
    sum.stepText = QStringLiteral("正在统计付款方式：%1 ");
    // The three callbacks tie the shared summary code to payments: one builds the list of styles,
    // the others sum a period and all time.
    sum.buildStyles = [](const QString &w) { BuildFuKuanStyleTable(w); };
    sum.sumInPeriod = SumPaymentsByStyleInPeriod;
    sum.sumAll = SumPaymentsByStyle;
    table = ReadStyleSumRows(*m_tables, sum, date, WorkTableName);

    TStyleSumLayout layout;
    layout.titleText = TitleText;
    layout.operatorText = OperatorText;
    layout.captions[0] = QStringLiteral("支付方式");
    layout.captions[1] = QStringLiteral("当日付款");
    layout.captions[2] = QStringLiteral("当月付款");
    layout.captions[3] = QStringLiteral("付款累计");
    BuildStyleSumBands(*this, layout);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

// Defined here because the header only forward-declares TTmpTableMgr and QObject, and unique_ptr
// needs the complete types to delete them.
TPFuKuanStyleSum::~TPFuKuanStyleSum() = default;

void TPFuKuanStyleSum::ApplyPaperMethod()
{
    ApplyStyleReportPaper(*this);
}

void PreviewFuKuanStyleSum(QWidget *owner)
{
    // The dialog starts from the database server's date, not the workstation's.
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("付款方式统计表"), date))
        return;
    ShowReportPreview(std::make_shared<TPFuKuanStyleSum>(owner, date));
}
