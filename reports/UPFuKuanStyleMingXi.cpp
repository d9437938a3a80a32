/*
 * Prepares the payment-style detail for a period and shows it for one day. The constructor
 * describes where the payments are and which columns hold style, time, team, operator and amount,
 * has the shared style-report code read the rows, and then passes captions and columns to the
 * shared band builder. The preview function turns a chosen date into the bounds of that day and
 * hands the finished report over.
 */
#include "reports/UPFuKuanStyleMingXi.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UFuKuanJiLu.h"
#include "hotel/UStaySchema.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPStyleReportLayout.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

#include <QObject>

TPFuKuanStyleMingXi::TPFuKuanStyleMingXi(QWidget *, const QDateTime &from, const QDateTime &to)
    : m_tables(std::make_unique<TTmpTableMgr>())
{
    ReportTitle = QStringLiteral("付款方式明细表");
    ApplyPaperMethod();
    ConditionText = QStringLiteral("查询条件: 登记时间从 ") + StyleReportTimeText(from) + QStringLiteral(" 至 ") +
                    StyleReportTimeText(to) + QStringLiteral(" 的付款记录 ");
    OperatorText = roomrpt::OperatorName();

    TStyleSource source;
    source.templateTable = QStringLiteral("FuKuanStyleMingXi");
    source.styleColumn = QStringLiteral("FuKuanStyle");
    source.progressText = QStringLiteral("正在提取付款方式...");
    source.entriesTable = QLatin1String(stayschema::kPayments);
    source.timeColumn = QStringLiteral("DengJiTime");
    source.teamColumn = QStringLiteral("TuanduiId");
    source.operatorColumn = QStringLiteral("CaoZuoYuan");
    source.amountColumn = QStringLiteral("FuKuanMoney");
    // The lambda fills the work table whose name it is given, for the same period as the rows are
    // read. It captures the constructor's parameters by reference and must not be kept beyond this
    // call.
    table = ReadStyleMingXiRows(
        *m_tables, source, [&](const QString &w) { BuildFuKuanStyleTableForPeriod(w, from, to); }, from, to,
        WorkTableName, Styles);

    TStyleMingXiLayout layout;
    layout.titleText = QStringLiteral("结帐后付款方式明细表");
    layout.conditionText = ConditionText;
    layout.operatorText = OperatorText;
    layout.styleLabel = QStringLiteral("付款方式：");
    const char *captions[] = {"流水号", "团队编号", "接待对象", "登记员", "登记时间", "付款金额"};
    const char *columns[] = {"djlsh", "TuanduiId", "JDDX", "CaoZuoYuan", "DengJiTime", "FuKuanMoney"};
    // The two arrays are parallel: caption and column of one index form a printed column, so
    // entries must be added, removed or moved in both, and the bound of 6 kept in step.
    for (int c = 0; c < 6; ++c) {
        layout.captions[c] = QString::fromUtf8(captions[c]);
        layout.columns[c] = QString::fromLatin1(columns[c]);
    }
    layout.sumName = QStringLiteral("QRExprSumFuKuan");
    BuildStyleMingXiBands(*this, layout);
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    // Gives CreateTraceInfo an object that lives exactly as long as the report.
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

// Defined here because the header only forward-declares TTmpTableMgr and QObject, and deleting
// them through unique_ptr needs the complete types.
TPFuKuanStyleMingXi::~TPFuKuanStyleMingXi() = default;

void TPFuKuanStyleMingXi::ApplyPaperMethod()
{
    ApplyStyleReportPaper(*this);
}

void PreviewFuKuanStyleMingXi(QWidget *owner)
{
    // The date offered comes from the server, so a wrong workstation clock does not change the day
    // suggested.
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("当日付款方式明细表"), date))
        return;
    QDateTime from, to;
    // DayBounds sets both ends from midnight of the chosen day; the report counts payments at
    // either end as inside.
    DayBounds(QDateTime(date, QTime(0, 0)), from, to);
    ShowReportPreview(std::make_shared<TPFuKuanStyleMingXi>(owner, from, to));
}
