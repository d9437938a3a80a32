/*
 * Prints the in-house stays with their standard and actual prices, one framed line per stay, and
 * closes with a room count and two price sums. The constructor reads the rows into memory, then
 * adds header, lines, totals and footer in that order. One set of column positions is shared by
 * the heads, the lines and the sums, so a change there moves all three together. Each price is
 * held twice: as display text for the line and as a number for the sum. The preview function
 * passes a file-level pointer to the preview helper, and the destructor clears it.
 */
#include "reports/UpReportZheKouMingXi.h"

#include "core/UdmConnect.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::AddMakerFooter;
using roomrpt::AddOrgAndTitle;
using roomrpt::ApplyPaper;
using roomrpt::Field;
using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kSumMask;
using roomrpt::PrintWidth;
using roomrpt::Text;

// A plain pointer without ownership; the destructor resets it if it still refers to the report
// being destroyed.
TPReportZheKouMingXi *g_ReportZheKouMingXi = nullptr;
using roomrpt::kSumMask;

// The columns shown, in order (their display texts as "<column>_t").
const char *const kDiscountShown[] = {"RoomNum", "kfDengJi", "RentStyle", "stdFangJia",
                                      "FangJia", "JDDX",     "jzDanWei",  "jzStyle"};

// The in-house stays by reception object with the display texts of the stay grids; the prices also as
// numbers for the sums.
TqvRptTablePtr ReadDiscountRows()
{
    // The column list and the pushed values must keep the same order: eight display texts first,
    // then the two numeric prices. The "_t" suffix keeps the text stdFangJia_t apart from the
    // number stdFangJia.
    auto rows = std::make_shared<TqvRptTable>();
    for (const char *c : kDiscountShown)
        rows->columns << QString::fromLatin1(c) + QStringLiteral("_t");
    rows->columns << QStringLiteral("stdFangJia") << QStringLiteral("FangJia");
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from %1 Order By jddx ").arg(QLatin1String(stayschema::kInHouse)));
    q.Open();
    // Called before the loop because the loop reads DisplayText, which is to carry the texts of
    // the stay grids.
    SetStayFieldCaptions(&q);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> row;
        for (const char *c : kDiscountShown)
            row.push_back(q.FieldByName(QString::fromLatin1(c))->DisplayText().trimmed());
        // The sums need numbers; the formatted texts above serve only the printed lines.
        row.push_back(q.FieldByName(QStringLiteral("stdFangJia"))->AsFloat());
        row.push_back(q.FieldByName(QStringLiteral("FangJia"))->AsFloat());
        rows->rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// The eight columns (mm; the last runs to the right edge).
struct TDiscountColumns {
    double left[8];
    double w[8];
};

// Page header: the organisation line and title, the query time and the column heads.
void AddDiscountHeader(TqvReport &r, double width, const QDateTime &now, const TDiscountColumns &c)
{
    // The returned band is the page header. Its children print in the order they are added, so the
    // query time stands above the column heads.
    TqvRptBand &header = AddOrgAndTitle(r, QStringLiteral("在住旅客‘房价折扣明细表’"), width);
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.name = QStringLiteral("ChildBandCxTime");
    timeRow.height = 6.5;
    timeRow.background = kCream;
    timeRow.ruleBottom = true;
    Text(timeRow, 0, 0.5, 20, 5.5, QStringLiteral("查询时间："), 9);
    Text(timeRow, 20, 0.5, 60, 5.5, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 9).name =
        QStringLiteral("qrCxTime");
    header.children.push_back(std::move(timeRow));
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBandHeads");
    heads.height = 6.5;
    heads.frameSides = true;
    heads.ruleTop = true;
    heads.ruleBottom = true;
    const char16_t *captions[] = {u"房间号",  u"客房等级", u"出租方式", u"标准房价",
                                  u"房价/天", u"接待对象", u"结帐单位", u"结帐方式"};
    for (int i = 0; i < 8; ++i) {
        Text(heads, c.left[i] + 0.5, 0.75, c.w[i] - 1, 5, QString::fromUtf16(captions[i]), 9, Qt::AlignCenter).bold =
            true;
        // A separator is drawn at the left edge of each column but the first; the outer edges come
        // from frameSides.
        if (i > 0)
            heads.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 0));
    }
    header.children.push_back(std::move(heads));
}

// One line per stay.
void AddDiscountLines(TqvReport &r, const TDiscountColumns &c)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 5.5, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (int i = 0; i < 8; ++i) {
        // Texts stand left, the rent style (2) is centred and the two prices (3 and 4) stand
        // right, above their sums.
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (i == 2)
            align = Qt::AlignCenter;
        else if (i == 3 || i == 4)
            align = Qt::AlignRight | Qt::AlignVCenter;
        TqvRptItem &f = Field(detail, c.left[i] + 1, 0.25, c.w[i] - 2, 5,
                              QString::fromLatin1(kDiscountShown[i]) + QStringLiteral("_t"), 9, align);
        // Reception object, paying unit and payment style (5 to 7) may wrap within their column.
        f.wordWrap = i >= 5;
        if (i > 0)
            detail.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 0));
    }
}

// The number of rooms and the price sums.
void AddDiscountTotals(TqvReport &r, const TDiscountColumns &c)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
    summary.frameSides = true;
    summary.background = kCream;
    summary.ruleBottom = true;
    Text(summary, 1, 1, 16, 5, QStringLiteral("房间数:"), 9).color = kMaroon;
    TqvRptItem &count = summary.Add(TqvItemKind::Count, QRectF(17, 1, 20, 5));
    count.name = QStringLiteral("qrCount");
    count.color = kMaroon;
    for (int i : {3, 4}) {
        // The box starts 8 left of its column to leave room for long sums and ends 0.5 before the
        // column's right edge. For column 3, at 60 with width 26, it runs from 52 to 85.5.
        TqvRptItem &s = summary.Add(TqvItemKind::Sum, QRectF(c.left[i] - 8, 1, c.w[i] + 7.5, 5),
                                    i == 3 ? QStringLiteral("stdFangJia") : QStringLiteral("FangJia"));
        s.name = i == 3 ? QStringLiteral("QRExprSumStd") : QStringLiteral("QRExprSumFangJia");
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.color = kMaroon;
        s.format = [](const QVariant &v) { return dbfmt::FormatFloat(kSumMask, v.toDouble()); };
    }
}

} // namespace

TPReportZheKouMingXi::TPReportZheKouMingXi(QWidget *)
{
    ReportTitle = QStringLiteral("房价折扣明细表");
    ApplyPaperMethod();
    const double width = PrintWidth(*this);
    // The time is taken just before the rows are read, so the printed query time belongs to the
    // data.
    const QDateTime now = dmConnect->GetServerTime();
    TqvRptTablePtr rows = ReadDiscountRows();
    RowCount = int(rows->rows.size());
    table = rows;

    // Each column starts where the one before it ends, for example 18 + 24 = 42. The last one
    // fills the line: a print width of 195 would leave it 19.
    const TDiscountColumns columns{{0, 18, 42, 60, 86, 112, 146, 176}, {18, 24, 18, 26, 26, 34, 30, width - 176}};
    AddDiscountHeader(*this, width, now, columns);
    AddDiscountLines(*this, columns);
    // With no stays the summary band is left out, so neither a zero count nor empty sums are
    // printed.
    if (RowCount > 0)
        AddDiscountTotals(*this, columns);
    AddMakerFooter(*this, width, QStringLiteral("制表:"));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// Leaves the pointer alone if it already refers to another report.
TPReportZheKouMingXi::~TPReportZheKouMingXi()
{
    if (g_ReportZheKouMingXi == this)
        g_ReportZheKouMingXi = nullptr;
}

void TPReportZheKouMingXi::ApplyPaperMethod()
{
    ApplyPaper(*this, 210, 297, 5, 10, 5, 12);
}

void PreviewReportZheKouMingXi(QWidget *)
{
    roomrpt::PreviewKeepingPointer(g_ReportZheKouMingXi, std::make_shared<TPReportZheKouMingXi>());
}
