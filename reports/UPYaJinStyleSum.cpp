/*
 * Builds a one-page-style table of deposits per payment style with a day, a month and an all-time
 * amount. The constructor describes the work table and the summing functions in one structure,
 * lets ReadStyleSumRows produce the rows from it, then adds the bands. The preview function
 * supplies the date and opens nothing when the dialog is cancelled.
 */
#include "reports/UPYaJinStyleSum.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UYaJinOption.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPStyleReportLayout.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

#include <QObject>

TPYaJinStyleSum::TPYaJinStyleSum(QWidget *, const QDate &date) : m_tables(std::make_unique<TTmpTableMgr>())
{
    ReportTitle = QStringLiteral("押金方式统计表");
    ApplyPaperMethod();
    TitleText = QStringLiteral("押金方式统计表（") + QvDateText(date) + QStringLiteral("）");
    OperatorText = roomrpt::OperatorName();

    TStyleSumSource sum;
    sum.source.templateTable = QStringLiteral("YaJinMingXi");
    sum.source.styleColumn = QStringLiteral("PayStyle");
    sum.source.progressText = QStringLiteral("正在提取押金方式...");
    // The three work table columns for the amounts: the chosen day, its calendar month and all
    // time. They follow the same order as captions 1 to 3 below.
    sum.dayColumn = QStringLiteral("drYaJin");
    sum.monthColumn = QStringLiteral("dyYaJin");
    sum.allColumn = QStringLiteral("YaJin");
    sum.orderBy = QStringLiteral("id");
    sum.stepText = QStringLiteral("正在统计押金方式：%1  ");
    sum.trimStyle = true;
    // No period is passed here, unlike in the detail report, so a style without deposits on the
    // chosen day can still have its row.
    sum.buildStyles = [](const QString &w) { BuildYaJinStyleTable(w); };
    // One function serves both the day and the month amount, since it sums within a period; the
    // all-time amount has its own function without one.
    sum.sumInPeriod = SumDepositsByStyleInPeriod;
    sum.sumAll = SumDepositsByStyle;
    table = ReadStyleSumRows(*m_tables, sum, date, WorkTableName);

    TStyleSumLayout layout;
    layout.titleText = TitleText;
    layout.operatorText = OperatorText;
    layout.captions[0] = QStringLiteral("押金支付方式");
    layout.captions[1] = QStringLiteral("当日押金");
    layout.captions[2] = QStringLiteral("当月押金");
    layout.captions[3] = QStringLiteral("押金累计");
    layout.headsBackground = roomrpt::kCream;
    BuildStyleSumBands(*this, layout);
    // Goes through the virtual method, so the preview applies the same paper settings as the
    // constructor did.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

// Stays in this file, where TTmpTableMgr and QObject are complete types; the header only
// forward-declares them.
TPYaJinStyleSum::~TPYaJinStyleSum() = default;

void TPYaJinStyleSum::ApplyPaperMethod()
{
    ApplyStyleReportPaper(*this);
}

void PreviewYaJinStyleSum(QWidget *owner)
{
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("押金方式统计表"), date))
        return;
    ShowReportPreview(std::make_shared<TPYaJinStyleSum>(owner, date));
}
