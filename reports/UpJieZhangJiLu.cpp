/*
 * Builds the check-out bill of one stay from two queries, one for the stay record and one for its
 * consumption, both read to the end and closed before a band is added. The stay turns into a grid
 * of strings that the title band shows as an HTML table; the consumption turns into a table of its
 * own, which a sub-detail band prints and sums. The constructor sets the order: paper, reading,
 * then the bands from page header to page footer. Both queries use the shared connection in
 * dmConnect, which must exist before a bill is built.
 */
#include "reports/UpJieZhangJiLu.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>
#include <array>

namespace {

using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;

// Gives the trimmed display text of the current record, or an empty text when the set is closed or
// without records. A bill for an unknown number therefore gets blank cells instead of an error.
QString ColumnText(TDataSet *ds, const char *column)
{
    if (!ds->Active() || ds->IsEmpty())
        return QString();
    // FindField may give null, which is tested below, so a column the table lacks prints blank.
    TField *f = ds->FindField(QString::fromLatin1(column));
    return f ? f->DisplayText().trimmed() : QString();
}

// The account grid and the remark as one document: a framed table of four cells a row.
std::shared_ptr<QTextDocument> GridDocument(const std::vector<std::array<QString, 4>> &rows)
{
    // Margin and default font are set on the document before the HTML goes in, so the cells need
    // no font of their own.
    auto doc = std::make_shared<QTextDocument>();
    RptPrepareDocument(doc.get());
    doc->setDocumentMargin(0);
    doc->setDefaultFont(RptTextFont(QStringLiteral("宋体"), 11));
    // Right column amounts from row 6 on are right-aligned; the captions of 结帐金额 and 应补金额 are bold.
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\" "
                                  "style=\"border-collapse:collapse;border-color:#000\">");
    // The four shares add up to 100, so widening one cell means narrowing another.
    const int widths[] = {14, 36, 11, 39}; // per cent: rules at about 26.7, 96.0 and 116.4 mm of 190
    for (size_t r = 0; r < rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < 4; ++c) {
            // Names and other stored texts may hold characters such as < or &, which would be read
            // as markup if they were not escaped.
            const QString text = rows[r][c].toHtmlEscaped();
            // Cells 0 and 2 of a row are captions, cells 1 and 3 their values.
            const bool caption = c % 2 == 0;
            const bool bold =
                caption && (rows[r][c] == QStringLiteral("结帐金额") || rows[r][c] == QStringLiteral("应补金额"));
            // r counts from 0, so r >= 5 starts at the row with 住宿费 and runs to 应补金额. This hangs
            // on the row order in ReadBillGrid: a row inserted above it there has to move this
            // limit too.
            const bool rightAmount = c == 3 && r >= 5;
            QString style = caption ? QStringLiteral("color:#000") : QStringLiteral("color:#000080");
            if (bold)
                style += QStringLiteral(";font-weight:bold");
            // The width is filled in first, the three texts together in one call. That call
            // replaces its markers in a single pass, so a stored text that itself contains "%4"
            // stays as it is. An empty value becomes a non-breaking space so that its cell still
            // has content.
            html += QStringLiteral("<td width=\"%1%\" align=\"%2\" style=\"%3\">%4</td>")
                        .arg(widths[c])
                        .arg(caption || rightAmount ? QStringLiteral("right") : QStringLiteral("left"), style,
                             text.isEmpty() ? QStringLiteral("&nbsp;") : text);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    doc->setHtml(html);
    return doc;
}

// Leaves the making of the remark document to the shared helper and passes a callback that sets
// the margin to 2, where the grid document has 0.
std::shared_ptr<QTextDocument> BillRemarkDocument(const QString &memo)
{
    return roomrpt::NavyRemarkDocument(memo, [](QTextDocument *doc) { doc->setDocumentMargin(2); });
}

using roomrpt::Text;

// The stay's account grid (four cells a row, captions and display texts) and its remark.
std::vector<std::array<QString, 4>> ReadBillGrid(int number, QString &memo)
{
    auto stay = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // The table name is put into the text because a name cannot be a parameter; the stay number is
    // bound as one.
    stay->SQL.SetText(
        QStringLiteral(" select * from %1 where djlsh = :djlsh ").arg(QLatin1String(stayschema::kCheckedOut)));
    stay->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = number;
    stay->Open();
    // Stands between Open and the first read of a display text, the same order in which the other
    // reports here read their stays.
    SetStayFieldCaptions(stay.get());
    // Reads from the record the query opens on; there is no loop, as one stay number is asked for.
    auto cell = [&](const char *column) { return ColumnText(stay.get(), column); };
    // Positions and captions matter outside this method. The constructor looks at row 0, cell 3
    // (djlsh) to see whether the stay was found, and GridDocument picks the bold captions by their
    // text and the right-aligned amounts by their row.
    std::vector<std::array<QString, 4>> grid = {
        {QStringLiteral("房间号"), cell("RoomNum"), QStringLiteral("流水号"), cell("djlsh")},
        {QStringLiteral("姓名"), cell("LvKeName"), QStringLiteral("接待对象"), cell("JDDX")},
        {QStringLiteral("团队编号"), cell("Tuandui_id"), QStringLiteral("出租方式"), cell("RentStyle")},
        {QStringLiteral("登记时间"), cell("djTime"), QStringLiteral("结帐单位"), cell("jzDanWei")},
        {QStringLiteral("结帐时间"), cell("jzTime"), QStringLiteral("结帐方式"), cell("jzStyle")},
        {QStringLiteral("标准房价"), cell("stdFangJia"), QStringLiteral("住宿费"), cell("zsFei")},
        {QStringLiteral("优惠房价"), cell("FangJia"), QStringLiteral("电话费"), cell("dhFei")},
        {QStringLiteral("天数或钟点"), cell("zsDays"), QStringLiteral("换房费"), cell("hfFei")},
        {QStringLiteral("住宿登记"), cell("djYuan"), QStringLiteral("其它消费"), cell("qtFei")},
        {QStringLiteral("结帐操作"), cell("jzYuan"), QStringLiteral("结帐金额"), cell("jzMoney")},
        {QStringLiteral("换房次数"), cell("hfCiShu"), QStringLiteral("押金"), cell("YaJin")},
        {QString(), QString(), QStringLiteral("应补金额"), cell("YingBu")},
    };
    // Must be read before Close, because ColumnText gives an empty text for a closed set.
    memo = cell("strMemo");
    stay->Close();
    return grid;
}

// The stay's consumption items in order of registration.
TqvRptTablePtr ReadBillItems(int number)
{
    auto items = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    items->SQL.SetText(QStringLiteral(" select * from %1 where djlsh = :djlsh Order By RegTime ")
                           .arg(QLatin1String(stayschema::kConsumption)));
    items->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = number;
    items->Open();
    items->DisableControls();
    SetQiTaShouFeiCaptions(items.get());
    items->EnableControls();
    auto consumption = std::make_shared<TqvRptTable>();
    // The order has to match the values pushed in the loop below, since rows are filled by
    // position. The amount is held twice: xfMoney as a number for the sum, xfMoneyText as the text
    // that is printed.
    consumption->columns = {QStringLiteral("xfMingCheng"), QStringLiteral("UnitName"),   QStringLiteral("UnitCount"),
                            QStringLiteral("xfMoney"),     QStringLiteral("djYuan"),     QStringLiteral("RegTime"),
                            QStringLiteral("BChongZhang"), QStringLiteral("xfMoneyText")};
    // Without consumption the loop does not run, and the result is a table with its columns but no
    // rows.
    for (items->First(); !items->Eof(); items->Next()) {
        TQiTaShouFei rec;
        // The record supplies the typed values, among them the amount and the make-up flag;
        // quantity, time and printed amount come from the fields' display texts.
        rec.LoadFromDataSet(items.get());
        consumption->rows.push_back({rec.xfMingCheng, rec.UnitName, ColumnText(items.get(), "UnitCount"), rec.xfMoney,
                                     rec.djYuan, ColumnText(items.get(), "RegTime"), rec.BChongZhang,
                                     ColumnText(items.get(), "xfMoney")});
    }
    items->Close();
    return consumption;
}

// Page header: the organisation line; its child the title row with the page number.
void AddBillPageHeader(TqvReport &r, double width, const QString &orgLine)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 80, 7, QStringLiteral("旅客结帐单"), 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // The row is moved into the header last, after title and pageNo have been set up through
    // references into it. Nothing may be changed through titleRow or those references afterwards.
    header.children.push_back(std::move(titleRow));
}

// Title band (first page only): the account grid, the remark, and the heading of the consumption list.
void AddBillTitle(TqvReport &r, const std::vector<std::array<QString, 4>> &gridRows, const QString &memo)
{
    // The child bands are pushed in reading order: remark heading, remark, then the heading of the
    // list that the next band prints.
    TqvRptBand &grid = r.AddBand(TqvBandKind::Title, 2, QStringLiteral("TitleBand1"));
    grid.richText = GridDocument(gridRows);
    TqvRptBand remarkHead;
    remarkHead.kind = TqvBandKind::Child;
    remarkHead.height = 8;
    Text(remarkHead, 0, 1.5, 60, 6, QStringLiteral("旅客备注"), 12).fontFamily = QStringLiteral("黑体");
    grid.children.push_back(std::move(remarkHead));
    TqvRptBand remark;
    remark.kind = TqvBandKind::Child;
    remark.name = QStringLiteral("ChildBandMemo");
    remark.height = 6;
    remark.ruleBottom = true;
    remark.richText = BillRemarkDocument(memo);
    remark.richLeft = 0;
    grid.children.push_back(std::move(remark));
    TqvRptBand listHead;
    listHead.kind = TqvBandKind::Child;
    listHead.name = QStringLiteral("ChildBand14");
    listHead.height = 9;
    TqvRptItem &listTitle = Text(listHead, 0, 2, 80, 6.5, QStringLiteral("其它消费明细"), 12);
    listTitle.fontFamily = QStringLiteral("黑体");
    grid.children.push_back(std::move(listHead));
}

// Consumption columns: item, unit, quantity, amount, operator, registration time.
struct TBillColumn {
    // Millimetres from the left edge of the print area, used without scaling.
    double left, width;
    Qt::Alignment align;
    const char *head, *column;
};
// The last column ends at 146 + 44 = 190, the full print width. Other code refers to these entries
// by index: BillItemsFooter takes 1 and 3, and the row hook in AddBillItems hides 1 and 2, so a
// new or moved column needs changes there too.
constexpr TBillColumn kBillColumns[] = {
    {0, 45, Qt::AlignLeft, "消费项目", "xfMingCheng"}, {46, 23, Qt::AlignHCenter, "计量单位", "UnitName"},
    {70, 17, Qt::AlignHCenter, "数量", "UnitCount"},   {88, 32, Qt::AlignRight, "消费金额", "xfMoneyText"},
    {122, 23, Qt::AlignLeft, "登记", "djYuan"},        {146, 44, Qt::AlignLeft, "登记时间", "RegTime"},
};

// The sum of the consumption under the amount column.
std::shared_ptr<TqvRptBand> BillItemsFooter()
{
    auto footer = std::make_shared<TqvRptBand>();
    footer->kind = TqvBandKind::Child;
    footer->height = 8;
    const TBillColumn &unit = kBillColumns[1], &amount = kBillColumns[3];
    // The caption starts at the unit column and ends where the amount begins: left 46, width 88 -
    // 46 = 42, so its right-aligned text stands directly before the sum.
    TqvRptItem &sumCaption = Text(*footer, unit.left, 1, amount.left - unit.left, 6, QStringLiteral("其它消费合计："),
                                  10, Qt::AlignRight | Qt::AlignVCenter);
    sumCaption.bold = true;
    // Adds up the numeric xfMoney and not the xfMoneyText shown in the lines, as the latter is
    // already formatted.
    TqvRptItem &sum = footer->Add(TqvItemKind::Sum, QRectF(amount.left, 1, amount.width, 6), QStringLiteral("xfMoney"));
    sum.name = QStringLiteral("QRExprSum");
    sum.align = Qt::AlignRight | Qt::AlignVCenter;
    sum.color = kMaroon;
    sum.fontPt = 10;
    sum.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
    return footer;
}

// The consumption list: heads, one line per item (a make-up in maroon without unit and quantity), the sum.
void AddBillItems(TqvReport &r, TqvRptTablePtr consumption)
{
    TqvRptBand &rows = r.AddBand(TqvBandKind::SubDetail, 6, QStringLiteral("QRBandQiTaShouFei"));
    rows.subTable = std::move(consumption);
    rows.ruleBottom = true;
    auto heading = std::make_shared<TqvRptBand>();
    heading->kind = TqvBandKind::Child;
    heading->height = 7;
    heading->ruleBottom = true;
    // Head and field of a column are made in the same pass, so field i of the row band belongs to
    // kBillColumns[i]. The row hook below relies on that.
    for (const TBillColumn &c : kBillColumns) {
        Text(*heading, c.left, 0.5, c.width, 6, QString::fromUtf8(c.head), 10, c.align | Qt::AlignVCenter).bold = true;
        TqvRptItem &f = rows.Add(TqvItemKind::Field, QRectF(c.left, 0.5, c.width, 5), QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.align = c.align | Qt::AlignVCenter;
        f.fontPt = 10;
        f.color = kNavy;
        f.format = [](const QVariant &v) { return v.toString(); };
    }
    rows.subHeader = heading;
    rows.beforePrint = [](TqvBandPrint &p) {
        const bool makeUp = p.table->Value(p.row, QStringLiteral("BChongZhang")).toBool();
        // The colour is set in both cases, so a line after a make-up does not depend on what the
        // line before it was given.
        for (size_t i = 0; i < p.color.size(); ++i)
            p.color[i] = makeUp ? kMaroon : kNavy;
        if (makeUp) {
            p.hidden[1] = true; // unit name
            p.hidden[2] = true; // quantity
        }
    };
    rows.subFooter = BillItemsFooter();
}

// Page footer on every page: the guest's signature and the time of print.
void AddBillPageFooter(TqvReport &r)
{
    TqvRptBand &pageFooter = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    pageFooter.ruleTop = true;
    Text(pageFooter, 0, 1.5, 50, 5, QStringLiteral("旅客签名："), 10);
    TqvRptItem &time = pageFooter.Add(TqvItemKind::PrintTime, QRectF(80, 1.5, 80, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
}

} // namespace

// Title and paper come first, then both reads. A failing statement leaves the constructor before a
// band has been added, so no half-filled bill reaches the preview.
TpJieZhangJiLu::TpJieZhangJiLu(int number, QWidget *owner) : djlsh(number)
{
    ReportTitle = QStringLiteral("旅客结帐记录");
    ApplyPaperMethod();
    const QString orgLine = TSoftClient().GetReportLine();
    QString memo;
    m_grid = ReadBillGrid(number, memo);
    TqvRptTablePtr consumption = ReadBillItems(number);

    auto master = std::make_shared<TqvRptTable>();
    master->columns = {QStringLiteral("djlsh")};
    // The main table has one row when the stay was found and none otherwise, judged by the djlsh
    // cell of the grid. For stay 1024 the cell reads "1024" and one row is added; for an unknown
    // number it is empty and the table stays without rows.
    if (!m_grid[0][3].isEmpty())
        master->rows.push_back({number});
    table = master;
    // Asks the server each time it is called, so the printed time is not the time at which the
    // bill was built.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    AddBillPageHeader(*this, roomrpt::PrintWidth(*this), orgLine);
    AddBillTitle(*this, m_grid, memo);
    // Hands the table over; consumption must not be used after this call.
    AddBillItems(*this, std::move(consumption));
    AddBillPageFooter(*this);
    // Works on the report passed in and captures nothing, so the callback holds no pointer of its
    // own to this object.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpJieZhangJiLu::~TpJieZhangJiLu() = default;

// With 10 mm on either side, 210 mm paper leaves the 190 mm that kBillColumns fills. Those columns
// are not scaled, so wider side margins would push the last one past the edge. When the
// constructor calls it, this class's version runs even if a derived class overrides it.
void TpJieZhangJiLu::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 10, 10, 10, 15);
}

void PreviewJieZhangJiLu(int djlsh, QWidget *owner)
{
    // The bill is complete, with its queries closed, before the preview gets it.
    auto report = std::make_shared<TpJieZhangJiLu>(djlsh, owner);
    ShowReportPreview(report);
}
