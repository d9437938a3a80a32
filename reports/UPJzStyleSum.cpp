/*
 * Computes the amounts settled per settlement style into a work table and prints them as a ruled
 * list with a total row. The constructor creates the table, lets FillTable write one row per
 * style, and copies the rows into memory for the bands to print. The paper is applied before any
 * band is built, because the column positions derive from the print width. The column table
 * supplies the heads, the positions and the names by which the detail and sum items find their
 * data.
 */
#include "reports/UPJzStyleSum.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UStaySchema.h"
#include "platform/Exception.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/UPListReportParts.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

namespace {

using roomrpt::kMaroon;
using roomrpt::kMoneyMask;

using roomrpt::Text;

using roomrpt::OperatorName;

// The amount settled in a style, within [from, to] when given.
double SettledAmount(const QString &style, const QDateTime &from = {}, const QDateTime &to = {})
{
    // Each charge is summed on its own, so a stay with one null charge still counts with its
    // others: for stays of 100 + null and 50 + 5 the column sums give 150 + 5 = 155, while summing
    // the row totals would give only 55.
    QString sql =
        QStringLiteral(" select sum(zsFei)+sum(dhFei)+sum(hfFei)+sum(qtFei) as  jzMoney  ") +
        QStringLiteral(" from %1 jz where jz.jzStyle = :jzStyle  ").arg(QLatin1String(stayschema::kCheckedOut));
    TqvSqlParams p;
    p.Add(QStringLiteral("jzStyle"), style, ftString);
    // Only `from` is tested, so a caller gives both bounds or neither; without them the sum runs
    // over all checked-out stays of the style. The between test includes both ends.
    if (from.isValid()) {
        sql += QStringLiteral(" and jz.jzTime between :fromtime and :totime ");
        p.Add(QStringLiteral("fromtime"), from, ftDateTime).Add(QStringLiteral("totime"), to, ftDateTime);
    }
    return g_SqlFunc->QueryFloat(sql, p);
}

using TCol = listrpt::TListColumn;
// Positions are in millimetres at a design width of 190: each left edge is the sum of the widths
// before it (58, 58 + 44 = 102, 102 + 44 = 146), and the last column ends at 146 + 44 = 190. The
// left edge also tells the kinds apart: 0 is the style's text, anything above 0 is an amount.
const TCol kJzStyleSumCols[] = {{"结帐方式", "jzStyle", 0, 58},
                                {"当日结帐金额", "drJzMoney", 58, 44},
                                {"当月结帐金额", "dyJzMoney", 102, 44},
                                {"结帐金额累计", "SumJzMoney", 146, 44}};

} // namespace

TPJzStyleSum::TPJzStyleSum(QWidget *owner, const QDate &date) : JzDate(date), m_tables(std::make_unique<TTmpTableMgr>())
{
    (void)owner;
    // The title has to be set before the paper is applied, since ApplyPaperMethod loads the paper
    // stored under it.
    ReportTitle = QStringLiteral("结帐方式统计表");
    ApplyPaperMethod();
    const QString orgLine = TSoftClient().GetReportLine();
    const QString op = OperatorName();
    // FillTable and the query below address the table through TableName, so it is set first.
    TableName = m_tables->CreateTempTable(QStringLiteral("JieZhangRiBao"));
    FillTable();

    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from ") + TableName + QStringLiteral(" order by id "));
    q.Open();
    auto rows = std::make_shared<TqvRptTable>();
    // The names go in the order of the column table, and the values of each row below have to
    // follow that same order.
    for (const TCol &c : kJzStyleSumCols)
        rows->columns << QString::fromLatin1(c.column);
    for (q.First(); !q.Eof(); q.Next())
        rows->rows.push_back({q.FieldByName(QStringLiteral("jzStyle"))->AsString().trimmed(),
                              q.FieldByName(QStringLiteral("drJzMoney"))->AsFloat(),
                              q.FieldByName(QStringLiteral("dyJzMoney"))->AsFloat(),
                              q.FieldByName(QStringLiteral("SumJzMoney"))->AsFloat()});
    q.Close();
    // From here on the report prints the copied rows and no longer reads the work table.
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    // The scale fits the 190 mm design to the paper: a print width of 171 mm gives 171 / 190 =
    // 0.9, which puts the column at 58 mm with width 44 at 52.2 mm with width 39.6.
    const listrpt::TListGeometry g{width / 190.0};
    auto left = [&](const TCol &c) { return g.Left(c); };
    auto colWidth = [&](const TCol &c) { return g.Width(c); };

    listrpt::AddListPageHeader(*this, orgLine, QStringLiteral("结帐方式统计表"), QStringLiteral("qrTitle"), 12, width);

    // The date row and the column heads, on the first page.
    TqvRptBand &dateRow = AddBand(TqvBandKind::Title, 7, QStringLiteral("ChildBand1"));
    dateRow.frameSides = true;
    dateRow.ruleBottom = true;
    Text(dateRow, 1, 1, 20, 5, QStringLiteral("结帐日期："), 10);
    Text(dateRow, 21, 1, 60, 5, JzDate.toString(QStringLiteral("yyyy-MM-dd")), 10).name = QStringLiteral("qrJzDate");
    // The heads hang under the date row as its child, built from the same columns and scale as the
    // detail, so that heads and values line up.
    dateRow.children.push_back(listrpt::ListHeadsBand(kJzStyleSumCols, g, 10));

    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6.5, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const TCol &c : kJzStyleSumCols) {
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left(c) + 1, 0.75, colWidth(c) - 2, 5),
                                   QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.fontPt = 10;
        // Amounts are right-aligned and get a rule at their left edge. The style column at 0 needs
        // no rule, because the band's side frame already stands there.
        if (c.left > 0) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) {
                return BlankZeroPrint(v, dbfmt::FormatFloat(kMoneyMask, v.toDouble()));
            };
            detail.Add(TqvItemKind::VLine, QRectF(left(c), 0, 0, 0));
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
        }
    }

    TqvRptBand &summary = AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    summary.frameSides = true;
    summary.ruleBottom = true;
    Text(summary, 1, 1.5, colWidth(kJzStyleSumCols[0]) - 2, 5, QStringLiteral("合计:"), 10).color = kMaroon;
    for (const TCol &c : kJzStyleSumCols) {
        if (c.left == 0)
            continue;
        TqvRptItem &s =
            summary.Add(TqvItemKind::Sum, QRectF(left(c) + 1, 1.5, colWidth(c) - 2, 5), QString::fromLatin1(c.column));
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.color = kMaroon;
        s.fontPt = 10;
        // The total goes straight through the money mask, without the BlankZeroPrint step that the
        // detail amounts take.
        s.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
        summary.Add(TqvItemKind::VLine, QRectF(left(c), 0, 0, 0));
    }

    listrpt::AddListPageFooter(*this, width, QStringLiteral("打印时间:"), QStringLiteral("QRSysData2"),
                               QStringLiteral("操作员:") + op, QStringLiteral("QRLCaoZuoYuan"));

    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPJzStyleSum::~TPJzStyleSum() = default;

// Works in two passes: one insert collects the distinct non-blank styles, then each row is updated
// by its id with its day, month and overall sums. Each style costs three sum queries and one
// update, so 5 styles take 20 statements.
void TPJzStyleSum::FillTable()
{
    std::unique_ptr<TfrmProgress> progress = std::make_unique<TfrmProgress>(nullptr, 0, 1, false);
    progress->Step(QStringLiteral("正在提取结帐方式,请稍候..."), 0);
    g_SqlFunc->ExecSql(
        QStringLiteral(" insert into ") + TableName + QStringLiteral("(jzStyle) ") +
        QStringLiteral(" select distinct jzStyle from %1 jz ").arg(QLatin1String(stayschema::kCheckedOut)) +
        QStringLiteral(" where RTrim( LTrim(jz.jzStyle)) <> '' "));
    // Counted from the work table itself, so the number matches the rows the loop below goes
    // through.
    const int count = g_SqlFunc->QueryInt(QStringLiteral(" select count(id) as ItemCount from  ") + TableName);
    // Each row by its id: the style as stored may carry blanks the comparison would not ignore.
    std::vector<std::pair<int, QString>> styles;
    {
        // The rows are read into a vector and the query is closed before the updates start, so no
        // result set is open on the table while it changes.
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral(" select id, jzStyle from ") + TableName + QStringLiteral(" order by id "));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            styles.emplace_back(q.FieldByName(QStringLiteral("id"))->AsInteger(),
                                q.FieldByName(QStringLiteral("jzStyle"))->AsString().trimmed());
        q.Close();
    }
    // The second progress window is created with the row count, to go with the loop's one step per
    // style.
    progress = std::make_unique<TfrmProgress>(nullptr, 0, count, false);
    // Both ranges start from midnight of the chosen day. For 17 May the month runs from 1 May
    // 00:00:00 to 1 June 00:00:00.
    const QDateTime date(JzDate, QTime(0, 0));
    QDateTime dayFrom, dayTo, monthFrom, monthTo;
    DayBounds(date, dayFrom, dayTo);
    MonthBounds(date, monthFrom, monthTo);
    for (const auto &[id, style] : styles) {
        progress->Step(QStringLiteral("正在统计结帐方式：%1 ").arg(style), 1);
        TqvSqlParams p;
        p.Add(QStringLiteral("dr"), SettledAmount(style, dayFrom, dayTo), ftCurrency);
        p.Add(QStringLiteral("dy"), SettledAmount(style, monthFrom, monthTo), ftCurrency);
        // Called without bounds, SettledAmount adds no time condition, which makes this the
        // overall total.
        p.Add(QStringLiteral("total"), SettledAmount(style), ftCurrency);
        p.Add(QStringLiteral("id"), id, ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" update ") + TableName + QStringLiteral(" set ") +
                               QStringLiteral("   drJzMoney  = :dr , dyJzMoney  = :dy , SumJzMoney = :total ") +
                               QStringLiteral(" where id = :id "),
                           p);
    }
}

// The three calls work in sequence: the size is initialised, the paper stored under the report's
// title is loaded into it, and the resulting page is kept. It runs once while the report is built
// and again through OnPreview.
void TPJzStyleSum::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}

void PreviewJzStyleSum(QWidget *owner)
{
    // The day starts from the server's clock, so a wrong workstation date does not influence it.
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("结帐方式统计表"), date))
        return;
    ShowReportPreview(std::make_shared<TPJzStyleSum>(owner, date));
}
