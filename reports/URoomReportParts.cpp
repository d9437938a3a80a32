/*
 * Provides the building blocks from which reports lay out their bands: items placed in
 * millimetres, shared headers and footers, paper setup and the turning of values into print text.
 * The helpers that add an item or band return a reference to it, so callers set names, colours and
 * fonts afterwards. A report applies its paper first, measures the printable width from the
 * resulting page and then passes that width to the band helpers. The text helpers keep no state of
 * their own.
 */
#include "reports/URoomReportParts.h"

#include "core/Uqvprompt.h"
#include "hotel/UFangJianInfo.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>

namespace roomrpt {

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kPurple(128, 0, 128);
const QColor kCream(255, 251, 240);
const QColor kLightGrey(235, 235, 235);

// These constants are declared extern in the header, which gives them external linkage; a plain
// namespace-level const would be private to this source.
const QString kMoneyMask = QStringLiteral("￥###,###,###,##0.00");
const QString kSumMask = QStringLiteral("￥###,###,###,###,##0.00");

TqvRptItem &Text(TqvRptBand &band, double left, double top, double width, double height, const QString &text, double pt,
                 Qt::Alignment align)
{
    TqvRptItem &it = band.Add(TqvItemKind::Label, QRectF(left, top, width, height), text);
    it.fontPt = pt;
    it.align = align;
    return it;
}

TqvRptItem &OrgLine(TqvRptBand &band, double top, double width, double pt)
{
    // Without a connection module the client object is not even created, and the item is still
    // added with an empty text.
    TqvRptItem &org = Text(band, 0, top, width, 4.5, dmConnect ? TSoftClient().GetReportLine() : QString(), pt,
                           Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    return org;
}

TqvRptItem &Field(TqvRptBand &band, double left, double top, double width, double height, const QString &column,
                  double pt, Qt::Alignment align)
{
    // The column name is both the data source of the item and its name, so the item can be found
    // by its column.
    TqvRptItem &it = band.Add(TqvItemKind::Field, QRectF(left, top, width, height), column);
    it.name = column;
    it.fontPt = pt;
    it.align = align;
    return it;
}

void ApplyPaper(TqvReport &report, double width, double length, double left, double top, double right, double bottom)
{
    TqvReportSize paper;
    // Initialised first, so that members not set below have defined values; the arguments then
    // replace the size and margins.
    InitReportPaper(paper);
    paper.width = width;
    paper.length = length;
    paper.leftmargin = left;
    paper.topmargin = top;
    paper.rightmargin = right;
    paper.bottommargin = bottom;
    paper.papersize = 256;
    paper.orientation = 1;
    // The manager carries the paper from the first call to the second, which takes no argument, so
    // the two belong together. The report's title is the lookup key and must be set beforehand.
    g_ReportMgr.LoadPaper(report.ReportTitle, paper);
    report.page = g_ReportMgr.ApplyPaper();
}

double PrintWidth(const TqvReport &report)
{
    // For a 210 mm page with side margins of 6 mm this gives 198 mm.
    const QMarginsF m = report.page.margins(QPageLayout::Millimeter);
    return report.PageSizeMm().width() - m.left() - m.right();
}

QString MoneyText(const QVariant &value)
{
    return dbfmt::FormatFloat(kMoneyMask, value.toDouble());
}

QString BlankMoneyText(const QVariant &value)
{
    // A null or non-numeric value converts to 0 and so prints empty as well; negative amounts
    // still print.
    const double d = value.toDouble();
    return d == 0 ? QString() : dbfmt::FormatFloat(kMoneyMask, d);
}

std::shared_ptr<QTextDocument> NavyRemarkDocument(const QString &memo,
                                                  const std::function<void(QTextDocument *)> &layout, bool navyRichText)
{
    auto doc = std::make_shared<QTextDocument>();
    RptPrepareDocument(doc.get());
    layout(doc.get());
    doc->setDefaultFont(RptTextFont(QStringLiteral("宋体"), 10.5));
    // A default style sheet affects HTML set after it, so it has to precede setHtml.
    if (navyRichText)
        doc->setDefaultStyleSheet(QStringLiteral("body{color:#000080}"));
    // Plain text is escaped before line breaks become tags; the other way round the tags would be
    // escaped and printed. "A&B", a line break and "C" become "A&amp;B<br/>C".
    if (Qt::mightBeRichText(memo))
        doc->setHtml(memo);
    else
        doc->setHtml(QStringLiteral("<body><span style=\"color:#000080\">%1</span></body>")
                         .arg(memo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
    return doc;
}

QString OperatorName()
{
    if (!g_LoginUser.IsLoggedIn())
        return QString();
    return g_LoginUser.GetOperatorIdOrName();
}

TqvRptBand &AddOrgAndTitle(TqvReport &report, const QString &title, double width)
{
    // Callers append further rows to the returned header, and these follow the title row added
    // here.
    TqvRptBand &header = report.AddBand(TqvBandKind::PageHeader, 5.5, QStringLiteral("PageHeaderBand1"));
    OrgLine(header, 0.5, width);
    TqvRptBand row;
    row.kind = TqvBandKind::Child;
    row.name = QStringLiteral("ChildBandTitle");
    row.height = 8;
    row.ruleBottom = true;
    // The title gives up the right-hand 40 mm, which the page number occupies.
    TqvRptItem &t = Text(row, 0, 1, width - 40, 6.5, title, 12);
    t.fontFamily = QStringLiteral("黑体");
    t.name = QStringLiteral("qrlTitle");
    TqvRptItem &pageNo = row.Add(TqvItemKind::PageNumber, QRectF(width - 40, 1.5, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    pageNo.fontPt = 9;
    header.children.push_back(std::move(row));
    return header;
}

TqvRptBand &AddMakerFooter(TqvReport &report, double width, const QString &makerCaption)
{
    TqvRptBand &footer = report.AddBand(TqvBandKind::PageFooter, 7, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1, 80, 5));
    time.name = QStringLiteral("QRSysData2");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 9;
    Text(footer, width - 70, 1, 70, 5, makerCaption + OperatorName(), 9).name = QStringLiteral("qrlCZY");
    // The print time is asked from the server when the source is called, so it does not depend on
    // the workstation's clock.
    report.PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    return footer;
}

void AppendDisplayRow(TqvRptTable &table, TDataSet *dataSet)
{
    std::vector<QVariant> row;
    row.reserve(table.columns.size());
    // Walks the table's columns, not the query's, so the row has one value per column in matching
    // order. The columns must be filled in before the first call. The data set's cursor is not
    // moved.
    for (const QString &c : table.columns) {
        TField *f = dataSet->FindField(c);
        row.push_back(f ? QVariant(f->DisplayText().trimmed()) : QVariant(QString()));
    }
    table.rows.push_back(std::move(row));
}

QString CountText(long long value)
{
    return value < 1 ? QString() : QString::number(value);
}

QString BlankZero(const QVariant &value)
{
    // Null and anything that converts to zero print empty, including the text "0.00". A text that
    // is not a number fails the conversion and prints unchanged.
    if (value.isNull())
        return QString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok && v == 0)
        return QString();
    return value.toString();
}

bool BuildStatisticsOrTell(TFangJianInfo &room, QDateTime &day)
{
    // The day is passed on by reference, so the caller sees any change made to it.
    if (room.BuildRoomStateStatistics(day))
        return true;
    QvTell(QStringLiteral(" 没有设置客房等级"), TqvMsgIcon::Information);
    return false;
}

} // namespace roomrpt
