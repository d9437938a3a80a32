/*
 * Prints one line per item with eight money columns, closed by a line of sums and a block of
 * notes. The constructor lets DataItem compute its figures, copies the resulting work table into
 * the report's own table and then adds the bands, whose fields and sums refer to that copy by
 * column name. kAmounts is the shared column plan: reading, heads, detail fields and sums walk it
 * in the same order. Bands are placed from the print width, so the paper has to be set first.
 */
#include "reports/UpYingYeReport.h"

#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::ApplyPaper;
using roomrpt::Field;
using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;
using roomrpt::OperatorName;
using roomrpt::PrintWidth;
using roomrpt::Text;

using roomrpt::kMoneyMask;

// The eight amounts in column order, with the two lines of their heads.
const struct {
    const char *field;
    const char16_t *upper, *lower;
} kAmounts[] = {{"zzRoomDrXiaoFei", u"在住房间", u"当日消费"}, {"jzRoomDrXiaoFei", u"结帐房间", u"当日消费"},
                {"drXiaoFei", u"当日消费", u"合计"},           {"zzRoomXiaoFei", u"在住房间", u"消费累计"},
                {"drJzMoney", u"当日结帐", u"金额"},           {"drSumMoney", u"当日累计", u"金额"},
                {"dyJzMoney", u"当月结帐", u"金额"},           {"dySumMoney", u"当月累计", u"金额"}};

using roomrpt::BlankMoneyText;

// The item rows of the builder's work table in their order: name and the eight amounts.
TqvRptTablePtr ReadBusinessRows(const QString &workTable)
{
    auto rows = std::make_shared<TqvRptTable>();
    // ItemName goes first and the amounts follow in kAmounts order; the row values below are
    // pushed in the same order. drXiaoFei, the third amount, thus stands at index 3.
    rows->columns << QStringLiteral("ItemName");
    for (const auto &a : kAmounts)
        rows->columns << QString::fromLatin1(a.field);
    TADOQuery q(dmConnect->ADOConnection.get());
    // The builder's work table: a generated name, never input.
    q.SQL.SetText(QStringLiteral(" select * from ") + workTable + QStringLiteral(" order by id "));
    // Without the order by id the database could return the items in any sequence, and the printed
    // lines would follow it.
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> row = {q.FieldByName(QStringLiteral("ItemName"))->AsString().trimmed()};
        for (const auto &a : kAmounts)
            row.push_back(q.FieldByName(QString::fromLatin1(a.field))->AsCurrency());
        rows->rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// The item column, then eight equal amount columns (mm).
struct TBusinessColumns {
    // first is the width of the item column, cw that of one amount column. With first 47 and a
    // print width of 287, cw is (287 - 47) / 8 = 30, so Left(3) gives 47 + 2 * 30 = 107.
    double first, cw;
    double Left(int c) const { return c == 0 ? 0.0 : first + (c - 1) * cw; }
    double Width(int c) const { return c == 0 ? first : cw; }
};

// The two-line heads of the columns.
TqvRptBand BusinessHeads(const TBusinessColumns &cols)
{
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBand2");
    heads.height = 11;
    heads.frameSides = true;
    heads.ruleBottom = true;
    Text(heads, 0.5, 0.5, cols.first - 1, 10, QStringLiteral("消费项目"), 10, Qt::AlignCenter).bold = true;
    // Column 0 is the item name, so the amounts run from 1 to 8 and take their entry at c - 1. The
    // 8 has to agree with the length of kAmounts here, in the detail and sum loops and in the
    // division that yields cw.
    for (int c = 1; c <= 8; ++c) {
        heads.Add(TqvItemKind::VLine, QRectF(cols.Left(c), 0, 0, 0));
        Text(heads, cols.Left(c) + 0.5, 0.5, cols.cw - 1, 5, QString::fromUtf16(kAmounts[c - 1].upper), 10,
             Qt::AlignCenter)
            .bold = true;
        Text(heads, cols.Left(c) + 0.5, 5.5, cols.cw - 1, 5, QString::fromUtf16(kAmounts[c - 1].lower), 10,
             Qt::AlignCenter)
            .bold = true;
    }
    return heads;
}

// Page header: the title, the page number, the condition and the column heads on every page.
void AddBusinessHeader(TqvReport &r, double width, const QString &titleText, const TBusinessColumns &cols)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 9, QStringLiteral("PageHeaderBand1"));
    header.ruleBottom = true;
    TqvRptItem &title = Text(header, 0, 1, width - 40, 7, titleText, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = header.Add(TqvItemKind::PageNumber, QRectF(width - 40, 1.5, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    TqvRptBand condition;
    condition.kind = TqvBandKind::Child;
    condition.name = QStringLiteral("ChildBand1");
    condition.height = 6.5;
    condition.background = kCream;
    condition.ruleBottom = true;
    Text(condition, 0, 0.5, 20, 5.5, QStringLiteral("查询条件:"), 9);
    Text(condition, 20, 0.5, 100, 5.5, QStringLiteral("当月发生的消费项目 "), 9).name = QStringLiteral("qrCxTiaoJian");
    // The heads hang below the condition band and that one below the page header. They are
    // attached before condition is moved away.
    condition.children.push_back(BusinessHeads(cols));
    header.children.push_back(std::move(condition));
}

// One line per item (zero amounts blank).
void AddBusinessLines(TqvReport &r, const TBusinessColumns &cols)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    TqvRptItem &name = Field(detail, 1, 0.5, cols.first - 2, 5, QStringLiteral("ItemName"), 10);
    name.color = kNavy;
    name.wordWrap = true;
    for (int c = 1; c <= 8; ++c) {
        detail.Add(TqvItemKind::VLine, QRectF(cols.Left(c), 0, 0, 0));
        // The margins keep the right-aligned figures off the column lines: in a column from 47 to
        // 77 the field covers 47.5 to 76.
        TqvRptItem &f = Field(detail, cols.Left(c) + 0.5, 0.5, cols.Width(c) - 1.5, 5,
                              QString::fromLatin1(kAmounts[c - 1].field), 10, Qt::AlignRight | Qt::AlignVCenter);
        f.color = kNavy;
        f.format = BlankMoneyText;
    }
}

// The notes under the totals.
TqvRptBand BusinessNotes(double width)
{
    TqvRptBand notes;
    notes.kind = TqvBandKind::Child;
    notes.name = QStringLiteral("ChildBand3");
    notes.height = 20;
    const QString lines[] = {
        QStringLiteral(
            "备注：  1、结帐房间当日消费含义：  (a) 房间结帐当日发生的消费  (b) 已结帐房间当日发生的补帐记录"),
        QStringLiteral(
            "        2、当日消费合计=在住房间当日消费+结帐房间当日消费；  "
            "3、当日累计金额=在住房间消费累计+当日结帐金额；  4、当月累计金额=在住房间消费累计+当月结帐金额。"),
        QStringLiteral(
            "        5、当日换房费含义：  (a) 换房当日原房间因临晨登记追加的住宿费  (b) 换房当日原房间发生的电话费")};
    // The lines start at 1.5, 7 and 12.5 mm, so the last ends at 17.5 within the band's 20; a
    // fourth would run past it.
    for (int i = 0; i < 3; ++i)
        Text(notes, 0, 1.5 + i * 5.5, width, 5, lines[i], 9);
    return notes;
}

// The totals of the amounts, then the notes.
void AddBusinessTotals(TqvReport &r, double width, const TBusinessColumns &cols)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
    summary.frameSides = true;
    summary.ruleBottom = true;
    Text(summary, 1, 1, cols.first - 2, 5, QStringLiteral("合计："), 10).color = kMaroon;
    for (int c = 1; c <= 8; ++c) {
        TqvRptItem &s = summary.Add(TqvItemKind::Sum, QRectF(cols.Left(c) + 0.5, 1, cols.Width(c) - 1.5, 5),
                                    QString::fromLatin1(kAmounts[c - 1].field));
        s.name = QStringLiteral("QRExpr%1").arg(c);
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.fontPt = 9;
        s.color = kMaroon;
        // Totals use kMoneyMask directly and not BlankMoneyText, so the blanking of zero amounts
        // does not reach them.
        s.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
    }
    summary.children.push_back(BusinessNotes(width));
}

// Every page: the time of print and the operator.
void AddBusinessFooter(TqvReport &r, double width)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 7, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1, 20, 5, QStringLiteral("制表时间:"), 9).bold = true;
    footer.Add(TqvItemKind::PrintTime, QRectF(20, 1, 60, 5)).name = QStringLiteral("QRSysData2");
    Text(footer, width - 80, 1, 12, 5, QStringLiteral("制表:"), 9).bold = true;
    Text(footer, width - 68, 1, 68, 5, OperatorName(), 9).name = QStringLiteral("QRLCaoZuoYuan");
}

} // namespace

TPYingYeReport::TPYingYeReport(QWidget *)
{
    ReportTitle = QStringLiteral("营业报表");
    // Has to precede PrintWidth, which depends on the paper set here. Within a constructor the
    // virtual call resolves to this class's version, even for a derived class.
    ApplyPaperMethod();
    const double width = PrintWidth(*this);
    TitleText = QStringLiteral("%1 营业报表（%2）")
                    .arg(dmConnect->GetClientName(), DataItem.ReportDate.toString(QStringLiteral("yyyy-MM-dd")));

    // Fills the work table that TableName names, so it must run before the rows are read.
    DataItem.Execute();
    table = ReadBusinessRows(DataItem.TableName());

    const double first = 47;
    const TBusinessColumns cols{first, (width - first) / 8};
    AddBusinessHeader(*this, width, TitleText, cols);
    AddBusinessLines(*this, cols);
    AddBusinessTotals(*this, width, cols);
    AddBusinessFooter(*this, width);
    // A function rather than a value, so the time comes from the server when it is asked for and
    // not from the moment of building.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPYingYeReport::~TPYingYeReport() = default;

void TPYingYeReport::ApplyPaperMethod()
{
    ApplyPaper(*this, 297, 210, 5, 10, 5, 15);
}

void PreviewYingYeReport(QWidget *owner)
{
    // The report is fully built before ShowReportPreview is called, so an exception while building
    // it opens no preview.
    ShowReportPreview(std::make_shared<TPYingYeReport>(owner));
}
