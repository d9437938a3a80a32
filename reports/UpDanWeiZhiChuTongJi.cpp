/*
 * Prints the expenses that match a query option as a list with their total. The constructor fixes
 * the paper first, because the print width depends on it, then reads the rows and the total with
 * two statements under the same condition, and finally adds the bands from top to bottom. The
 * detail fields find their values in the table by column name. AddExpenseColumns works out the
 * column positions and returns the money column's place, which AddExpenseTotal needs to set the
 * sum under it.
 */
#include "reports/UpDanWeiZhiChuTongJi.h"

#include "core/UdmConnect.h"
#include "hotel/UFinanceSchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"

namespace {
using roomrpt::Text;

// The printed columns: data column, caption, width share.
struct TExpenseColumn {
    const char *column;
    const char *caption;
    // A relative share, not millimetres; AddExpenseColumns divides by the sum of all shares, so
    // one can be changed without adjusting the others.
    double weight;
};
// The approver column prints who approved the expense (PermitBy), the handler column who handled it.
const TExpenseColumn kExpenseColumns[] = {{"djNum", "登记序号", 2},     {"PayItemName", "支出项目", 5},
                                          {"PayTime", "支出日期", 2.8}, {"PayOutMoney", "支出金额", 3.2},
                                          {"ExecuteBy", "经手人", 2.5}, {"PermitBy", "批准人", 2.5},
                                          {"djYuan", "登记员", 2.5}};
// The rows the expense window lists (its statement and order, its parameters bound by name).
TqvRptTablePtr ReadExpenseRows(const TSQLOption &option)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    // The condition is appended directly, so it has to continue a where clause; an empty one lists
    // all rows with an id above 0. The table name is filled in before the condition is joined on,
    // so a percent sign in the condition is not taken for a placeholder.
    q.SQL.SetText(QStringLiteral(" select * from %1 where id > 0 ").arg(QLatin1String(financeschema::kExpenses)) +
                  option.Condition + QStringLiteral(" order By id "));
    option.BindTo(&q.Parameters);
    q.Open();
    auto rows = std::make_shared<TqvRptTable>();
    for (const TExpenseColumn &c : kExpenseColumns)
        rows->columns << QString::fromLatin1(c.column);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        // Values are pushed in the order of kExpenseColumns, the same order as the column names
        // above, because a row holds no names of its own. The payment time becomes text without
        // the time of day.
        for (const TExpenseColumn &c : kExpenseColumns) {
            TField *f = q.FieldByName(QString::fromLatin1(c.column));
            r.push_back(QByteArray(c.column) == "PayTime"
                            ? QVariant(f->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd")))
                            : f->Value());
        }
        rows->rows.push_back(r);
    }
    q.Close();
    return rows;
}

// The total of those rows.
double ReadExpenseTotal(const TSQLOption &option)
{
    TADOQuery sum(dmConnect->ADOConnection.get());
    // Has to keep the same table and condition as ReadExpenseRows, otherwise the printed total
    // would not belong to the listed lines.
    sum.SQL.SetText(QStringLiteral(" select Sum(PayOutMoney) as PayMoney from %1  where id >0 ")
                        .arg(QLatin1String(financeschema::kExpenses)) +
                    option.Condition);
    option.BindTo(&sum.Parameters);
    sum.Open();
    const double total = sum.Eof() ? 0 : sum.FieldByName(QStringLiteral("PayMoney"))->AsFloat();
    sum.Close();
    return total;
}

// Page header: the title with the page number; the organisation and the department under it.
void AddExpenseHeader(TqvReport &r, double width, const QString &titleText, const QString &clientName,
                      const QString &department)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 11, QStringLiteral("PageHeaderBand1"));
    header.ruleBottom = true;
    // Leaving 40 mm free on both sides keeps the title centred on the page and clear of the page
    // number, which takes the right 40 mm.
    TqvRptItem &title = Text(header, 40, 1, width - 80, 9, titleText, 16, Qt::AlignHCenter | Qt::AlignVCenter);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = header.Add(TqvItemKind::PageNumber, QRectF(width - 40, 4, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.fontPt = 9;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    TqvRptBand names;
    names.kind = TqvBandKind::Child;
    names.name = QStringLiteral("ChildBand1");
    names.height = 7;
    Text(names, 0, 1, 18, 5.5, QStringLiteral("单位名称"), 10);
    Text(names, 19, 1, 96, 5.5, clientName, 10).name = QStringLiteral("qrlDanWei");
    Text(names, 118, 1, 18, 5.5, QStringLiteral("部门名称"), 10);
    Text(names, 137, 1, width - 137, 5.5, department, 10).name = QStringLiteral("qrlBuMen");
    // Moved in only after its texts are complete, since the local band is emptied by the move.
    header.children.push_back(std::move(names));
}

// Where the money column lies (mm).
struct TMoneyPlace {
    double left = 0, width = 0;
};

// The period on the first page with the column heads under it, and the expense lines; returns the money
// column's place.
TMoneyPlace AddExpenseColumns(TqvReport &r, double width, const QString &rangeText)
{
    TqvRptBand &period = r.AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    Text(period, 0, 0.5, 18, 5.5, QStringLiteral("支出日期"), 10);
    Text(period, 19, 0.5, 100, 5.5, rangeText, 10).name = QStringLiteral("qrlTimePeriod");
    // Kept as a separate band until the end of the method, because adding the detail band can
    // invalidate the reference to the title band.
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBand2");
    heads.height = 7;
    heads.ruleTop = true;
    heads.ruleBottom = true;

    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleBottom = true;
    double weights = 0;
    for (const TExpenseColumn &c : kExpenseColumns)
        weights += c.weight;
    double left = 0;
    TMoneyPlace money;
    for (const TExpenseColumn &c : kExpenseColumns) {
        // The shares add up to 20.5. On a width of 190 mm the money column starts at 190 × 9.8 /
        // 20.5 = 90.8 mm and is 190 × 3.2 / 20.5 = 29.7 mm wide.
        const double w = width * c.weight / weights;
        const bool isMoney = QByteArray(c.column) == "PayOutMoney";
        const double inset = isMoney ? 0.5 : 2; // a gap after the right-aligned money
        Text(heads, left + inset, 0.5, w - inset - 0.5, 6, QString::fromUtf8(c.caption), 10,
             (isMoney ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .bold = true;
        // Uses the same left edge, width and alignment as the caption, so each value stands
        // exactly under its head.
        TqvRptItem &f = roomrpt::Field(detail, left + inset, 0.5, w - inset - 0.5, 5, QString::fromLatin1(c.column), 9,
                                       (isMoney ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (isMoney) {
            f.format = [](const QVariant &v) {
                return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v.toDouble());
            };
            // Holds the full column without the insets; AddExpenseTotal applies the right-hand
            // inset itself.
            money = {left, w};
        }
        left += w;
    }
    r.FindBand(QStringLiteral("TitleBand1"))->children.push_back(std::move(heads)); // `period` may have moved
    return money;
}

// The total under the money column and the number of lines.
void AddExpenseTotal(TqvReport &r, const TMoneyPlace &money, double total)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    // Starts 20 mm further left than the column, as a total can be wider than a single amount. The
    // right edge is left + width - 0.5, the same as that of the amounts: with a column at 90.8 mm
    // and 29.7 mm wide, both end at 120 mm.
    TqvRptItem &sum =
        Text(summary, money.left - 20, 1, money.width + 19.5, 6,
             dbfmt::FormatFloat(QStringLiteral("￥#########0.00"), total), 10, Qt::AlignRight | Qt::AlignVCenter);
    sum.name = QStringLiteral("qrlSumPayOut");
    sum.bold = true;
    // The engine's count item supplies the number of lines, placed 5 mm to the right of the money
    // column.
    TqvRptItem &count = summary.Add(TqvItemKind::Count, QRectF(money.left + money.width + 5, 1, 50, 6));
    count.prefix = QStringLiteral("记录数:");
    count.fontPt = 10;
}

// Every page: the time the list was made and the operator.
void AddExpenseFooter(TqvReport &r, double width, const QString &printTime, const QString &operatorName)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1.5, 80, 5, QStringLiteral("制表时间：") + printTime, 10).name = QStringLiteral("qrlPrintTime");
    Text(footer, 100, 1.5, width - 100, 5, QStringLiteral("制表：") + operatorName, 10).name = QStringLiteral("qrCzy");
}

} // namespace

TpDanWeiZhiChuTongJi::TpDanWeiZhiChuTongJi(QWidget *, const QString &department, const TSQLOption &option)
{
    ReportTitle = QStringLiteral("单位支出统计");
    // Must come before PrintWidth below. Called from a constructor, the virtual method resolves to
    // this class's own version, even for a derived object.
    ApplyPaperMethod();
    TitleText = ReportTitle;
    ClientName = dmConnect->GetClientName();
    PrintTimeText = dmConnect->GetServerTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DepartmentText = department;
    // Only a caption showing the days of the option's two times; which rows appear is decided by
    // the option's condition alone.
    RangeText = option.FromTime.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  至  ") +
                option.ToTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString operatorName = roomrpt::OperatorName();
    table = ReadExpenseRows(option);
    PayMoney = ReadExpenseTotal(option);

    const double width = roomrpt::PrintWidth(*this);
    AddExpenseHeader(*this, width, TitleText, ClientName, DepartmentText);
    const TMoneyPlace money = AddExpenseColumns(*this, width, RangeText);
    AddExpenseTotal(*this, money, PayMoney);
    AddExpenseFooter(*this, width, PrintTimeText, operatorName);
    // Sets the paper again for the preview. The lambda works on the report it is given and
    // captures nothing, so it holds no pointer that could go stale.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpDanWeiZhiChuTongJi::~TpDanWeiZhiChuTongJi() = default;

void TpDanWeiZhiChuTongJi::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 10, 10, 10, 15);
}
