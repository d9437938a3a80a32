/*
 * Prints stock-in bills, stock-out bills and the stock state as bands laid over an in-memory
 * table. Both bill kinds take one path: their sheets are flattened to rows that repeat the bill's
 * head, and BuildBill then sets title, paper, bands and rows from a constant layout. The stock
 * state builds its own table and columns but shares the page header, footer and rule helpers.
 * Column names tie the layouts to the row builders, so a name changed in one must be changed in
 * the other. InstallWareReportLinks puts the previews within reach of the goods windows.
 */
#include "reports/UPWareHouseReports.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "warehouse/UHouseQueryOptions.h"
#include "warehouse/UWareReportLinks.h"

namespace {

using roomrpt::Text;

// The 210 mm sheet width less 6 mm on either side; the rules and boxes below are placed from 0 to
// this value.
constexpr double kWidth = 198; // between the margins of a portrait A4 or 120 mm page

// BillRows appends this column last and the detail band's beforePrint reads it, so a placeholder
// row can carry a bill's head without printing as a line.
const QString kHasRow = QStringLiteral("HasRow");

// What the stock-in and stock-out bill print-outs differ in. The rows of a report are its bills' rows, each
// carrying its bill's head; a bill without rows has one row with the head alone.
struct TBillLayout {
    // The code column is printed in the head and is also the column that groups the rows into
    // bills. Column names are plain ASCII, while the captions hold Chinese text and need UTF-8
    // decoding.
    const char *codeColumn, *codeCaption, *timeColumn, *timeCaption;
    struct Who {
        const char *caption, *column;
    } who[4];
    struct Column {
        const char *title, *column;
        bool right; // right-aligned (money)
        bool money;
    } columns[7];
    // Six inner rules bound seven columns; the outer edges, 0 and kWidth, are implied. In
    // kInLayout column 4 runs from 97.6 to 129.6, so it is 32 mm wide.
    double lines[6]; // the rules between the columns (mm)
    const char *totalCaption, *totalColumn;
    // An index into columns. It must be at least 1, because the total's caption is placed in the
    // column before it.
    int totalUnder; // the amount column
};

// The column names must match those given in InBillRows. The bill's own amount is called
// BillPayMoney there, so that it does not clash with PayMoney, the amount of a row.
const TBillLayout kInLayout = {
    "InCode",
    "入库单：",
    "djTime",
    "入库时间：",
    {{"仓库：", "HouseName"}, {"经办人：", "ExecuteBy"}, {"批准：", "PermitBy"}, {"入库登记：", "djYuan"}},
    {{"商品名称", "WareName", false, false},
     {"计量单位", "UnitName", false, false},
     {"入库数量", "InCount", false, false},
     {"进货单价", "UnitCost", true, true},
     {"付款金额", "PayMoney", true, true},
     {"供货单位", "Vender", false, false},
     {"摘要", "strMemo", false, false}},
    {34.9, 54.8, 74.1, 97.6, 129.6, 161.7},
    "合计",
    "BillPayMoney",
    4};

// The amount is column 5 here, one further right than in the stock-in layout because the warehouse
// is a column of the rows and not part of the head.
const TBillLayout kOutLayout = {
    "OutCode",
    "出库单：",
    "OutTime",
    "出库时间：",
    {{"用户名称：", "Customer"}, {"经办人：", "ExecuteBy"}, {"批准：", "PermitBy"}, {"出库登记：", "djYuan"}},
    {{"仓库", "HouseName", false, false},
     {"商品名称", "WareName", false, false},
     {"计量单位", "UnitName", false, false},
     {"出库数量", "OutCount", false, false},
     {"销售单价", "UnitPrice", true, true},
     {"销售金额", "SellMoney", true, true},
     {"摘要", "strMemo", false, false}},
    {27.3, 64.0, 82.8, 102.4, 129.6, 161.7},
    "合计：",
    "BillSellMoney",
    5};

// For column names only: the captions go through fromUtf8, as Latin-1 decoding would garble their
// Chinese characters.
QString Latin(const char *text)
{
    return QString::fromLatin1(text);
}

// A value that does not convert to a valid date and time falls back to its own text, so an empty
// value prints blank.
QString TimeText(const QVariant &v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : v.toString();
}

// The left edge of column c and its width, from the layout's rules.
double ColumnLeft(const double (&lines)[6], int c)
{
    return c == 0 ? 0 : lines[c - 1];
}
double ColumnWidth(const double (&lines)[6], int c)
{
    // The last column has no rule on its right and ends at kWidth: in both bill layouts column 6
    // is 198 - 161.7 = 36.3 mm wide.
    return (c == 6 ? kWidth : lines[c]) - ColumnLeft(lines, c);
}

// The pointer carries no length, so the caller passes the number of rules: 6 for the bills, 5 for
// the stock state.
void AddRules(TqvRptBand &band, const double *lines, int count)
{
    for (int i = 0; i < count; ++i)
        band.Add(TqvItemKind::VLine, QRectF(lines[i], 0, 0, 0));
    band.frameSides = true;
    band.ruleBottom = true;
}

TqvRptBand ChildBand(double height, const QString &name)
{
    TqvRptBand b;
    b.kind = TqvBandKind::Child;
    b.height = height;
    b.name = name;
    return b;
}

// The page header with the organisation line; in list mode its child with the title and the page number, and the
// title band with the condition.
void AddListHeader(TqvReport &report, const QString &orgLine, const QString &title, bool listMode,
                   const QString &condition, const QString &pageCaption)
{
    // The header, with its child, is completed before the next AddBand call, so nothing here
    // relies on an earlier band reference staying valid while the report gains bands.
    TqvRptBand &header = report.AddBand(TqvBandKind::PageHeader, 5.5, QStringLiteral("PageHeaderBand1"));
    Text(header, 0, 0.5, kWidth, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter).name = QStringLiteral("qrlDanWei");
    // A single bill stops here: it has no title row, page number or condition, and the title,
    // condition and page caption passed in go unused.
    if (!listMode)
        return;
    TqvRptBand titleRow = ChildBand(8, QStringLiteral("ChildBand1"));
    titleRow.ruleBottom = true;
    Text(titleRow, 0, 1, 120, 6.5, title, 12).name = QStringLiteral("qrlTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(kWidth - 40, 1.5, 40, 6));
    pageNo.prefix = pageCaption;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    pageNo.fontPt = 11;
    header.children.push_back(std::move(titleRow));
    TqvRptBand &cond = report.AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    cond.ruleBottom = true;
    Text(cond, 0, 1, kWidth, 5, QStringLiteral("查询条件:") + condition, 10).name = QStringLiteral("qrlCondition");
}

void AddMakerFooter(TqvReport &report, const QString &oper)
{
    TqvRptBand &footer = report.AddBand(TqvBandKind::PageFooter, 7, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1, 80, 5, QStringLiteral("制表:") + oper, 11).name = QStringLiteral("qrlCzy");
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(100, 1, kWidth - 100, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("打印时间:");
    time.fontPt = 11;
    time.align = Qt::AlignRight | Qt::AlignVCenter;
}

// The bands of a bill print-out: per bill its code and time, its people, the column titles, its rows and its total.
void AddBillBands(TqvReport &report, const TBillLayout &l)
{
    // Header and footer group on this same column, so a new code closes one bill and opens the
    // next. That needs a bill's rows to be adjacent in the table, which is how BillRows writes
    // them.
    const QString code = Latin(l.codeColumn);
    TqvRptBand &head = report.AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("DetailBand1"));
    head.groupColumn = code;
    head.ruleBottom = true;
    roomrpt::Field(head, 0, 1, 99, 6, code, 12).prefix = QString::fromUtf8(l.codeCaption);
    TqvRptItem &time = roomrpt::Field(head, 99, 1, 99, 6, Latin(l.timeColumn), 12);
    time.prefix = QString::fromUtf8(l.timeCaption);
    time.format = &TimeText;

    TqvRptBand people = ChildBand(7, QStringLiteral("ChildBand2"));
    people.frameSides = true;
    people.ruleBottom = true;
    // Four boxes at a step of 49.5 mm: the last starts at 1 + 3 × 49.5 = 149.5 and ends at 197.5,
    // just inside the 198 mm width.
    for (int i = 0; i < 4; ++i)
        roomrpt::Field(people, 1 + i * 49.5, 1, 48, 5, Latin(l.who[i].column), 10).prefix =
            QString::fromUtf8(l.who[i].caption);
    TqvRptBand titles = ChildBand(7, QStringLiteral("ChildBand3"));
    AddRules(titles, l.lines, 6);
    // Titles and row fields take their edges from the same rules and are set in by 1 mm on each
    // side, so they line up and keep clear of the lines.
    for (int c = 0; c < 7; ++c)
        Text(titles, ColumnLeft(l.lines, c) + 1, 1, ColumnWidth(l.lines, c) - 2, 5,
             QString::fromUtf8(l.columns[c].title), 10, Qt::AlignHCenter | Qt::AlignVCenter);
    // The order of these two calls is the order of the head's children: the people first, then the
    // column titles directly above the rows.
    head.children.push_back(std::move(people));
    head.children.push_back(std::move(titles));

    TqvRptBand &row = report.AddBand(TqvBandKind::Detail, 6, QStringLiteral("QRSubDetail1"));
    AddRules(row, l.lines, 6);
    for (int c = 0; c < 7; ++c) {
        TqvRptItem &f = roomrpt::Field(
            row, ColumnLeft(l.lines, c) + 1, 0.5, ColumnWidth(l.lines, c) - 2, 5, Latin(l.columns[c].column), 10,
            l.columns[c].right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (l.columns[c].money)
            f.format = &roomrpt::MoneyText;
    }
    // A bill without rows prints its head and titles alone.
    row.beforePrint = [](TqvBandPrint &p) { p.print = p.table->Value(p.row, kHasRow).toBool(); };

    // The bill's total under the amount column, its caption to the left.
    TqvRptBand &total = report.AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    total.groupColumn = code;
    // For stock-in bills c is 4: the caption fills column 3, from 74.1 to 97.6, and the amount
    // column 4, from 97.6 to 129.6.
    const int c = l.totalUnder;
    Text(total, ColumnLeft(l.lines, c - 1) + 1, 1, ColumnWidth(l.lines, c - 1) - 2, 5,
         QString::fromUtf8(l.totalCaption), 10, Qt::AlignRight | Qt::AlignVCenter);
    // The total is the bill's own amount, read from its head columns and not summed from the
    // printed rows. Since the head is repeated in each row, any row of the group can supply it.
    roomrpt::Field(total, ColumnLeft(l.lines, c) + 1, 1, ColumnWidth(l.lines, c) - 2, 5, Latin(l.totalColumn), 10,
                   Qt::AlignRight | Qt::AlignVCenter)
        .format = &roomrpt::MoneyText;
}

// The rows of bills: each row of a bill after its bill's head; a bill without rows gives one row with the head
// alone.
template <class TSheet, class THead, class TRow>
TqvRptTablePtr BillRows(const QStringList &headColumns, const QStringList &rowColumns,
                        const std::vector<TSheet> &sheets, THead head, TRow row)
{
    auto t = std::make_shared<TqvRptTable>();
    // Values are matched to columns by position: head, row, then HasRow. The add function below
    // must append them in the same order.
    t->columns = headColumns + rowColumns;
    t->columns << kHasRow;
    for (const TSheet &s : sheets) {
        const std::vector<QVariant> h = head(s.Bill);
        auto add = [&](const std::vector<QVariant> &values, bool hasRow) {
            std::vector<QVariant> all = h;
            all.insert(all.end(), values.begin(), values.end());
            all.push_back(hasRow);
            t->rows.push_back(std::move(all));
        };
        for (const auto &r : s.Items)
            add(row(r), true);
        // Empty values stand in for the row's columns so that HasRow keeps its last place: 7 head
        // values, 7 empty ones and false make the 15 columns. Without this row the bill would have
        // no group and would not appear at all.
        if (s.Items.empty())
            add(std::vector<QVariant>(size_t(rowColumns.size())), false);
    }
    return t;
}

TqvRptTablePtr InBillRows(const std::vector<TWareInBillSheet> &sheets)
{
    // Each list of names runs parallel to the values its function returns; insert a column at the
    // same place in both.
    return BillRows(
        {"InCode", "djTime", "HouseName", "ExecuteBy", "PermitBy", "djYuan", "BillPayMoney"},
        {"WareName", "UnitName", "InCount", "UnitCost", "PayMoney", "Vender", "strMemo"}, sheets,
        [](const TWareHouseInBill &b) {
            return std::vector<QVariant>{b.InCode,   b.djTime, b.HouseName, b.ExecuteBy,
                                         b.PermitBy, b.djYuan, b.PayMoney};
        },
        [](const TWareHouseInItem &r) {
            return std::vector<QVariant>{r.WareName, r.UnitName, r.InCount, r.UnitCost,
                                         r.PayMoney, r.Vender,   r.strMemo};
        });
}

TqvRptTablePtr OutBillRows(const std::vector<TWareOutBillSheet> &sheets)
{
    return BillRows(
        {"OutCode", "OutTime", "Customer", "ExecuteBy", "PermitBy", "djYuan", "BillSellMoney"},
        {"HouseName", "WareName", "UnitName", "OutCount", "UnitPrice", "SellMoney", "strMemo"}, sheets,
        [](const TWareHouseOutBill &b) {
            // The last value is the bill's amount and lands under BillSellMoney, while the
            // SellMoney of a row fills the column of that name.
            return std::vector<QVariant>{b.OutCode,  b.OutTime, b.Customer, b.ExecuteBy,
                                         b.PermitBy, b.djYuan,  b.SellMoney};
        },
        [](const TWareHouseOutItem &r) {
            return std::vector<QVariant>{r.HouseName, r.WareName,  r.UnitName, r.OutCount,
                                         r.UnitPrice, r.SellMoney, r.strMemo};
        });
}

void ApplyBillPaper(TqvReport &report, bool listMode)
{
    roomrpt::ApplyPaper(report, 210, listMode ? 297 : 120, 6, 6, 6, 12);
}

// Builds a bill print-out: the title (also the paper's key), the paper, the bands and the rows.
void BuildBill(TqvReport &report, bool listMode, const QString &title, const QString &orgLine, const QString &condition,
               const TBillLayout &layout, TqvRptTablePtr rows)
{
    // Taken before the report is changed in any way. The caller has already read the rows by then,
    // because they are passed in as an argument.
    const QString oper = g_LoginUser.GetOperatorIdOrName(); // nobody logged in: no report
    // Must precede ApplyPaperMethod, which works with the paper kept under this title.
    report.ReportTitle = title;
    // A virtual call made while the bill's constructor is still running: it reaches the bill
    // class's own override, which reads ListMode. The list constructors therefore set ListMode
    // before they call BuildBill.
    report.ApplyPaperMethod();
    AddListHeader(report, orgLine, title, listMode, condition, QStringLiteral("页码："));
    AddBillBands(report, layout);
    AddMakerFooter(report, oper);
    report.table = std::move(rows);
    // The report comes in as the argument, so the handler captures nothing and keeps no pointer to
    // it. The paper is applied again whenever the handler runs.
    report.OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// Gives each report class a plain function with the signature the links expect. TArg picks the
// constructor: a bill gives the single print-out, query options give the list.
template <class TReport, class TArg> void ShowWareReport(QWidget *owner, const TArg &arg)
{
    ShowReportPreview(std::make_shared<TReport>(owner, arg));
}

} // namespace

// --- stock-in bills ---

TPWareHouseInBill::TPWareHouseInBill(QWidget *, const THouseQueryOptions &options)
{
    // Set first, because BuildBill applies the paper and the height depends on it: 297 mm for the
    // list, 120 mm for one bill.
    ListMode = true;
    BuildBill(*this, true, QStringLiteral("商品入库单列表"), TSoftClient().GetReportLine(), options.Condition,
              kInLayout, InBillRows(WareInBillSheets(options)));
}

// Only the code is taken from the bill passed in; its head and rows are fetched again by that
// code. ListMode keeps its default of false, which selects the half page.
TPWareHouseInBill::TPWareHouseInBill(QWidget *, const TWareHouseInBill &bill)
{
    // The single bill carries the organisation's name alone.
    BuildBill(*this, false, QStringLiteral("商品入库单"), dmConnect->GetClientName(), QString(), kInLayout,
              InBillRows({WareInBillSheet(bill.InCode)}));
}

void TPWareHouseInBill::ApplyPaperMethod()
{
    ApplyBillPaper(*this, ListMode);
}

// --- stock-out bills ---

TPWareHouseOutBill::TPWareHouseOutBill(QWidget *, const THouseQueryOptions &options)
{
    ListMode = true;
    BuildBill(*this, true, QStringLiteral("商品出库单列表"), TSoftClient().GetReportLine(), options.Condition,
              kOutLayout, OutBillRows(WareOutBillSheets(options)));
}

TPWareHouseOutBill::TPWareHouseOutBill(QWidget *, const TWareHouseOutBill &bill)
{
    BuildBill(*this, false, QStringLiteral("商品出库单"), TSoftClient().GetReportLine(), QString(), kOutLayout,
              OutBillRows({WareOutBillSheet(bill.OutCode)}));
}

void TPWareHouseOutBill::ApplyPaperMethod()
{
    ApplyBillPaper(*this, ListMode);
}

// --- stock state ---

TPWareHouseState::TPWareHouseState(QWidget *, const THouseQueryOptions &options)
{
    const QString oper = g_LoginUser.GetOperatorIdOrName();
    ReportTitle = QStringLiteral("库存状态表");
    ApplyPaperMethod();
    auto rows = std::make_shared<TqvRptTable>();
    // This order is shared by three places: the values pushed below, the titles array, and the
    // detail fields, which take their names from columns[c].
    rows->columns = {"HouseName", "WareKind", "WareName", "UnitName", "InCount", "CurCount"};
    for (const TWareStateRow &r : StockStateRows(options))
        rows->rows.push_back({r.HouseName, r.WareKind, r.WareName, r.UnitName, r.InCount, r.CurCount});
    table = rows;
    // The print time comes from the database server's clock and not from the workstation's.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    AddListHeader(*this, TSoftClient().GetReportLine(), ReportTitle, true, options.Condition, QStringLiteral("页码:"));
    // The column titles follow the condition, on the first page only.
    static const double lines[] = {34.7, 69.1, 111.9, 140.0, 169.6};
    static const char *const titles[] = {"仓库", "商品类别", "商品名称", "计量单位", "进货总量", "当前库存"};
    // The function captures nothing and can still use lines because the array is static.
    auto left = [](int c) { return c == 0 ? 0.0 : lines[c - 1]; };
    auto width = [&](int c) { return (c == 5 ? kWidth : lines[c]) - left(c); };
    TqvRptBand heads = ChildBand(7, QStringLiteral("ChildBand2"));
    AddRules(heads, lines, 5);
    for (int c = 0; c < 6; ++c)
        Text(heads, left(c) + 1, 1, width(c) - 2, 5, QString::fromUtf8(titles[c]), 10,
             Qt::AlignHCenter | Qt::AlignVCenter);
    // TitleBand1 exists because AddListHeader was called in list mode; with listMode false there
    // would be no band to hang the column titles on.
    FindBand(QStringLiteral("TitleBand1"))->children.push_back(std::move(heads));

    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    AddRules(detail, lines, 5);
    for (int c = 0; c < 6; ++c) {
        // Columns 4 and 5, the two counts, are right-aligned and get the zero-blanking format; the
        // four text columns before them are left-aligned.
        TqvRptItem &f = roomrpt::Field(detail, left(c) + 1, 0.5, width(c) - 2, 5, rows->columns[c], 10,
                                       c >= 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (c >= 4)
            f.format = &roomrpt::BlankZero; // nothing taken in or nothing left prints blank
    }
    AddMakerFooter(*this, oper);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TPWareHouseState::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

// Run this before a goods window uses one of the links. The template arguments pair each link with
// the constructor that takes its kind of argument.
void InstallWareReportLinks()
{
    TWareReportLinks &l = WareReportLinks();
    l.PreviewWareInBill = &ShowWareReport<TPWareHouseInBill, TWareHouseInBill>;
    l.PreviewWareInBillList = &ShowWareReport<TPWareHouseInBill, THouseQueryOptions>;
    l.PreviewWareOutBill = &ShowWareReport<TPWareHouseOutBill, TWareHouseOutBill>;
    l.PreviewWareOutBillList = &ShowWareReport<TPWareHouseOutBill, THouseQueryOptions>;
    l.PreviewStockState = &ShowWareReport<TPWareHouseState, THouseQueryOptions>;
}
