/*
 * Fills a work table with the deposits registered in a period and lays them out as bands grouped
 * by payment style. The constructor does all of it in order: paper, header texts, rows, bands,
 * preview hooks, operation-log trace. The preview function turns one chosen day into the two
 * period bounds and hands the finished report to the preview window.
 */
#include "reports/UPYaJinStyleMingXi.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UStaySchema.h"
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

TPYaJinStyleMingXi::TPYaJinStyleMingXi(QWidget *, const QDateTime &from, const QDateTime &to)
    : m_tables(std::make_unique<TTmpTableMgr>())
{
    ReportTitle = QStringLiteral("押金方式明细表");
    ApplyPaperMethod();
    ConditionText = QStringLiteral("查询条件: 登记时间从 ") + StyleReportTimeText(from) + QStringLiteral(" 至 ") +
                    StyleReportTimeText(to) + QStringLiteral(" 的押金记录");
    OperatorText = roomrpt::OperatorName();

    TStyleSource source;
    source.templateTable = QStringLiteral("YaJinMingXi");
    source.styleColumn = QStringLiteral("PayStyle");
    source.progressText = QStringLiteral("正在提取押金支付方式...");
    source.entriesTable = QLatin1String(stayschema::kDeposits);
    source.timeColumn = QStringLiteral("RegTime");
    source.teamColumn = QStringLiteral("Tuandui_id");
    source.operatorColumn = QStringLiteral("djYuan");
    source.amountColumn = QStringLiteral("YaJin");
    // The callback gets the work table's name and builds the style table for the same period that
    // limits the rows. It captures from and to by reference, so it must not be kept beyond this
    // constructor.
    table = ReadStyleMingXiRows(
        *m_tables, source, [&](const QString &w) { BuildYaJinStyleTableForPeriod(w, from, to); }, from, to,
        WorkTableName, Styles);

    TStyleMingXiLayout layout;
    layout.titleText = QStringLiteral("押金方式明细表");
    layout.conditionText = ConditionText;
    layout.operatorText = OperatorText;
    layout.styleLabel = QStringLiteral("押金方式：");
    const char *captions[] = {"流水号", "团队编号", "接待对象", "登记员", "登记时间", "押金金额"};
    const char *columns[] = {"djlsh", "Tuandui_id", "JDDX", "djYuan", "RegTime", "YaJin"};
    // Captions and columns pair up by index: entry 5 prints YaJin under "押金金额". A change to one
    // array needs the same change in the other and in the bound of 6.
    for (int c = 0; c < 6; ++c) {
        layout.captions[c] = QString::fromUtf8(captions[c]);
        layout.columns[c] = QString::fromLatin1(columns[c]);
    }
    layout.sumName = QStringLiteral("QRExprSumYaJin");
    layout.styleBackground = roomrpt::kCream;
    BuildStyleMingXiBands(*this, layout);
    // Asks the database server each time it is called, so the print time does not depend on the
    // workstation's clock.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

// Defined here because the header only forward-declares the types held by the two unique_ptr
// members, and deleting them needs the complete types.
TPYaJinStyleMingXi::~TPYaJinStyleMingXi() = default;

void TPYaJinStyleMingXi::ApplyPaperMethod()
{
    ApplyStyleReportPaper(*this);
}

void PreviewYaJinStyleMingXi(QWidget *owner)
{
    // The server's current day is the initial value; SelectDate takes the variable that is then
    // used for the bounds.
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("当日押金方式明细表"), date))
        return;
    QDateTime from, to;
    DayBounds(QDateTime(date, QTime(0, 0)), from, to);
    ShowReportPreview(std::make_shared<TPYaJinStyleMingXi>(owner, from, to));
}
