/*
 * Reads entries grouped by style and builds the bands for a detail list and for a summary. Both
 * readers create a work table through the caller's TTmpTableMgr, let a callback fill it with
 * styles and return rows in memory; the matching builder adds bands that refer to those rows by
 * column name alone. The detail rows carry styleId as the group key and isLine to mark
 * placeholders, while the summary writes its sums back into the work table before reading them
 * out. Paper has to be applied first, since the band widths start from the page.
 */
#include "reports/UPStyleReportLayout.h"
#include "reports/URoomReportParts.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "ui/Ufrmprogress.h"

namespace {

using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;

using roomrpt::Text;

// With the paper set by ApplyStyleReportPaper this is 210 - 10 - 10 = 190 mm, the width used in
// the examples below.
double BandWidth(const TqvReport &report)
{
    const QMarginsF m = report.page.margins(QPageLayout::Millimeter);
    return report.PageSizeMm().width() - m.left() - m.right();
}

// The organisation line and the title row with the page number, on every page.
void AddPageHeader(TqvReport &report, const QString &titleText, double width)
{
    TqvRptBand &header = report.AddBand(TqvBandKind::PageHeader, 5.5, QStringLiteral("PageHeaderBand1"));
    roomrpt::OrgLine(header, 0.5, width);
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.name = QStringLiteral("ChildBand1");
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, width - 45, 7, titleText, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrlTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页数:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    header.children.push_back(std::move(titleRow));
}

void AddPageFooter(TqvReport &report, const QString &operatorText, double width)
{
    TqvRptBand &pf = report.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    pf.ruleTop = true;
    TqvRptItem &time = pf.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 90, 5));
    time.name = QStringLiteral("QRSysData2");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(pf, width - 70, 1.5, 70, 5, QStringLiteral("制表:") + operatorText, 10).name = QStringLiteral("qrlCzy");
}

QString Currency(const QVariant &v)
{
    const double d = v.toDouble();
    return d == 0 ? QString() : dbfmt::FormatFloat(kMoneyMask, d);
}

} // namespace

void ApplyStyleReportPaper(TqvReport &report)
{
    roomrpt::ApplyPaper(report, 210, 297, 10, 10, 10, 12);
}

// Runs in two passes: the styles are copied from the work table, then one query is reopened for
// each of them. workTable is assigned, but styleNames is appended to, so names already in the
// caller's list remain. The work table is not dropped here.
TqvRptTablePtr ReadStyleMingXiRows(TTmpTableMgr &tables, const TStyleSource &source,
                                   const std::function<void(const QString &)> &buildStyles, const QDateTime &from,
                                   const QDateTime &to, QString &workTable, QStringList &styleNames)
{
    // The name is handed out before the table is filled, so the caller has it even if buildStyles
    // throws.
    workTable = tables.CreateTempTable(source.templateTable);
    {
        TfrmProgress progress(nullptr, 1, 1, false);
        progress.Step(source.progressText, 1);
        buildStyles(workTable);
    }

    auto rows = std::make_shared<TqvRptTable>();
    // The row initialisers below fill these nine columns by position, so both must change
    // together. Four names come from source, and the layout's columns must use the same ones.
    rows->columns = {QStringLiteral("styleId"), QStringLiteral("styleName"), QStringLiteral("isLine"),
                     QStringLiteral("djlsh"),   source.teamColumn,           QStringLiteral("JDDX"),
                     source.operatorColumn,     source.timeColumn,           source.amountColumn};
    std::vector<std::pair<int, QString>> styles;
    auto master = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    master->SQL.SetText(QStringLiteral(" select * from ") + workTable + QStringLiteral(" order by Id "));
    master->Open();
    for (master->First(); !master->Eof(); master->Next())
        styles.emplace_back(master->FieldByName(QStringLiteral("Id"))->AsInteger(),
                            master->FieldByName(source.styleColumn)->AsString());
    master->Close();

    auto detail = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // Only names are joined into the text; the style and the period are bound as parameters, the
    // first under the name of its column. Between includes both ends, so an entry exactly at
    // toTime is listed. Within a style, team 0 sorts ahead of positive team numbers.
    detail->SQL.SetText(QStringLiteral(" select * from ") + source.entriesTable + QStringLiteral(" where ") +
                        source.styleColumn + QStringLiteral(" = :") + source.styleColumn + QStringLiteral(" and ") +
                        source.timeColumn + QStringLiteral(" Between :fromTime and :toTime  Order By ") +
                        source.teamColumn + QStringLiteral(" "));
    for (const auto &[id, style] : styles) {
        styleNames << style.trimmed();
        // Searches with the style as the work table holds it; trimming applies only to the name
        // shown and handed back.
        detail->Parameters.ParamByName(source.styleColumn)->SetAsString(style);
        detail->Parameters.ParamByName(QStringLiteral("fromTime"))->SetAsDateTime(from);
        detail->Parameters.ParamByName(QStringLiteral("toTime"))->SetAsDateTime(to);
        detail->Open();
        bool any = false;
        for (detail->First(); !detail->Eof(); detail->Next()) {
            TField *t = detail->FieldByName(source.timeColumn);
            // A null time stays an empty QVariant, so that the time column prints blank instead of
            // a converted null.
            rows->rows.push_back({id, style.trimmed(), true, detail->FieldByName(QStringLiteral("djlsh"))->AsInteger(),
                                  detail->FieldByName(source.teamColumn)->AsInteger(),
                                  detail->FieldByName(QStringLiteral("JDDX"))->AsString().trimmed(),
                                  detail->FieldByName(source.operatorColumn)->AsString().trimmed(),
                                  t->IsNull() ? QVariant() : QVariant(t->AsDateTime()),
                                  detail->FieldByName(source.amountColumn)->AsCurrency()});
            any = true;
        }
        detail->Close();
        // The placeholder gives the style a group of its own, so heading and sum still print. Its
        // isLine of false suppresses the line, and its amount of 0.0 leaves the sum at zero.
        if (!any)
            rows->rows.push_back({id, style.trimmed(), false, QVariant(), 0, QVariant(), QVariant(), QVariant(), 0.0});
    }
    return rows;
}

// Works in four steps: fill the work table, copy its styles, update each row with three sums, read
// the rows back. For 10 styles that makes 30 calls of the sum callbacks and 10 updates.
TqvRptTablePtr ReadStyleSumRows(TTmpTableMgr &tables, const TStyleSumSource &sum, const QDate &date, QString &workTable)
{
    const TStyleSource &source = sum.source;
    workTable = tables.CreateTempTable(source.templateTable);
    {
        TfrmProgress progress(nullptr, 1, 1, false);
        progress.Step(source.progressText, 1);
        sum.buildStyles(workTable);
    }

    const QDateTime day(date, QTime(0, 0));
    QDateTime dayStart, dayEnd, monthFirst, nextMonthFirst;
    DayBounds(day, dayStart, dayEnd);
    MonthBounds(day, monthFirst, nextMonthFirst);
    const int count = g_SqlFunc->QueryInt(QStringLiteral(" select count(id) as ItemCount from ") + workTable);
    // Run twice, before and after the updates. If orderBy names a sum column, only the second run
    // sorts by the finished figures.
    const QString select = QStringLiteral(" select * from ") + workTable + QStringLiteral(" order by ") + sum.orderBy;
    std::vector<std::pair<int, QString>> styles;
    {
        // The styles are copied and this query is closed before the updates, so it holds no cursor
        // on the table being changed.
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(select);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            const QString style = q->FieldByName(source.styleColumn)->AsString();
            // trimStyle decides which text the sum callbacks and the progress step receive; the
            // printed style is trimmed in either case.
            styles.emplace_back(q->FieldByName(QStringLiteral("Id"))->AsInteger(),
                                sum.trimStyle ? style.trimmed() : style);
        }
        q->Close();
    }
    {
        TfrmProgress progress(nullptr, 0, count, false);
        for (const auto &[id, style] : styles) {
            progress.Step(sum.stepText.arg(style), 1);
            TqvSqlParams p;
            p.Add(sum.dayColumn, sum.sumInPeriod(style, dayStart, dayEnd), ftCurrency);
            p.Add(sum.monthColumn, sum.sumInPeriod(style, monthFirst, nextMonthFirst), ftCurrency);
            p.Add(sum.allColumn, sum.sumAll(style), ftCurrency).Add(QStringLiteral("Id"), id, ftInteger);
            // Updates by Id, not by style, so two styles that become equal after trimming keep
            // separate rows. Each parameter has the name of its column, which makes the set list
            // read as column = :column three times.
            g_SqlFunc->ExecSql(QStringLiteral(" update ") + workTable + QStringLiteral(" set ") + sum.dayColumn +
                                   QStringLiteral(" = :") + sum.dayColumn + QStringLiteral(", ") + sum.monthColumn +
                                   QStringLiteral(" = :") + sum.monthColumn + QStringLiteral(", ") + sum.allColumn +
                                   QStringLiteral(" = :") + sum.allColumn + QStringLiteral(" where Id = :Id "),
                               p);
        }
    }
    auto rows = std::make_shared<TqvRptTable>();
    // Maps the source's column names to four fixed ones, which BuildStyleSumBands relies on.
    rows->columns = {QStringLiteral("style"), QStringLiteral("dr"), QStringLiteral("dy"), QStringLiteral("all")};
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(select);
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        rows->rows.push_back(
            {q->FieldByName(source.styleColumn)->AsString().trimmed(), q->FieldByName(sum.dayColumn)->AsCurrency(),
             q->FieldByName(sum.monthColumn)->AsCurrency(), q->FieldByName(sum.allColumn)->AsCurrency()});
    q->Close();
    return rows;
}

// An invalid value gives an empty text. The comparison goes down to milliseconds, so half a second
// past midnight already prints date and time.
QString StyleReportTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    return value.time() == QTime(0, 0) ? QvDateText(value.date()) : QvDateTimeText(value);
}

namespace {

// The six entry columns (mm; the last runs to the right edge).
using TEntryColumns = roomrpt::TColumnRun<6>;

// The fixed columns take 26 + 24 + 44 + 28 + 44 = 166 mm. At 190 mm the amount gets 24 mm; the
// print width has to stay above 166 for it to have room at all.
TEntryColumns EntryColumns(double width)
{
    return roomrpt::ColumnRun<6>({26, 24, 44, 28, 44, width - 166});
}

// The condition on the first page, then a gap.
void AddStyleCondition(TqvReport &report, double width, const QString &conditionText)
{
    TqvRptBand &title = report.AddBand(TqvBandKind::Title, 8, QStringLiteral("TitleBand1"));
    TqvRptItem &cond = Text(title, 0, 1, width, 6, conditionText, 10);
    cond.name = QStringLiteral("qrcxTiaoJian");
    cond.color = kNavy;
    cond.wordWrap = true;
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.name = QStringLiteral("ChildBand2");
    spacer.height = 3;
    title.children.push_back(std::move(spacer));
}

// The style's heading with the column heads under it.
void AddStyleHeading(TqvReport &report, double width, const TStyleMingXiLayout &layout, const TEntryColumns &c)
{
    TqvRptBand &style = report.AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("DetailBand1"));
    // Groups by the id, not the name, so styles with the same trimmed name stay apart. The rows
    // must arrive with equal ids together, as ReadStyleMingXiRows delivers them.
    style.groupColumn = QStringLiteral("styleId");
    style.background = layout.styleBackground;
    style.ruleTop = true;
    style.ruleBottom = true;
    style.frameSides = true;
    Text(style, 2, 1, 28, 6.5, layout.styleLabel, 12).fontFamily = QStringLiteral("黑体");
    TqvRptItem &name = style.Add(TqvItemKind::Field, QRectF(30, 1, width - 32, 6.5), QStringLiteral("styleName"));
    name.name = QStringLiteral("QRDBText1");
    name.fontFamily = QStringLiteral("黑体");
    name.fontPt = 12;

    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBand3");
    heads.height = 7;
    heads.frameSides = true;
    heads.ruleBottom = true;
    for (int i = 0; i < 6; ++i) {
        Text(heads, c.left[i] + 1, 0.5, c.w[i] - 2, 6, layout.captions[i], 10, Qt::AlignHCenter | Qt::AlignVCenter)
            .bold = true;
        if (i > 0)
            heads.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 7));
    }
    style.children.push_back(std::move(heads));
}

// The entries. A team's entry prints its team number and no serial number; a single guest's the serial
// number and no team number. A style without entries prints only its heads and sum.
void AddStyleEntries(TqvReport &report, const TStyleMingXiLayout &layout, const TEntryColumns &c)
{
    TqvRptBand &line = report.AddBand(TqvBandKind::Detail, 6, QStringLiteral("QRSubDetail1"));
    line.frameSides = true;
    line.ruleBottom = true;
    for (int i = 0; i < 6; ++i) {
        TqvRptItem &f = line.Add(TqvItemKind::Field, QRectF(c.left[i] + 1, 0.5, c.w[i] - 2, 5), layout.columns[i]);
        // Gives QRDBText2 to QRDBText7, since QRDBText1 is the style name in the heading.
        f.name = QStringLiteral("QRDBText%1").arg(i + 2);
        f.fontPt = 10;
        f.color = kNavy;
        if (i == 2)
            f.wordWrap = true;
        if (i == 4)
            f.format = [](const QVariant &v) { return v.isNull() ? QString() : QvDateTimeText(v.toDateTime()); };
        if (i == 5) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = Currency;
        }
        if (i > 0)
            line.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 6));
    }
    const QString team = layout.columns[1];
    // Hiding works by item index, and the rules stand among the fields: the order is field 0,
    // field 1, rule, field 2, rule. The two fields are therefore found by name instead of by
    // column number.
    size_t serialItem = 0, teamItem = 0;
    for (size_t i = 0; i < line.items.size(); ++i) {
        if (line.items[i].name == QLatin1String("QRDBText2"))
            serialItem = i;
        else if (line.items[i].name == QLatin1String("QRDBText3"))
            teamItem = i;
    }
    line.beforePrint = [team, serialItem, teamItem](TqvBandPrint &bp) {
        if (!bp.table || !bp.table->Value(bp.row, QStringLiteral("isLine")).toBool()) {
            bp.print = false;
            return;
        }
        const int teamId = bp.table->Value(bp.row, team).toInt();
        // Team 7 hides the serial number and shows 7; team 0 shows the serial number and hides the
        // 0.
        bp.hidden[serialItem] = teamId > 0;
        bp.hidden[teamItem] = teamId == 0;
    };
}

// The style's sum under the amounts.
void AddStyleSum(TqvReport &report, const TStyleMingXiLayout &layout, const TEntryColumns &c)
{
    TqvRptBand &footer = report.AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    // Must name the same column as the heading, so that the sum closes the group the heading
    // opened.
    footer.groupColumn = QStringLiteral("styleId");
    Text(footer, c.left[4], 0.5, c.w[4] - 1, 6, QStringLiteral("合计："), 10, Qt::AlignRight | Qt::AlignVCenter).color =
        kMaroon;
    // Adds the amount column, so layout.columns[5] has to equal the source's amountColumn.
    TqvRptItem &sum = footer.Add(TqvItemKind::Sum, QRectF(c.left[5] + 1, 0.5, c.w[5] - 2, 6), layout.columns[5]);
    sum.name = layout.sumName;
    sum.color = kMaroon;
    sum.fontPt = 10;
    sum.align = Qt::AlignRight | Qt::AlignVCenter;
    sum.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
}

} // namespace

// Needs the paper set beforehand and adds to the bands already present, so it should run once per
// report: a second call would add the whole set again.
void BuildStyleMingXiBands(TqvReport &report, const TStyleMingXiLayout &layout)
{
    const double width = BandWidth(report);
    const TEntryColumns columns = EntryColumns(width);
    AddPageHeader(report, layout.titleText, width);
    AddStyleCondition(report, width, layout.conditionText);
    AddStyleHeading(report, width, layout, columns);
    AddStyleEntries(report, layout, columns);
    AddStyleSum(report, layout, columns);
    AddPageFooter(report, layout.operatorText, width);
}

void BuildStyleSumBands(TqvReport &report, const TStyleSumLayout &layout)
{
    const double width = BandWidth(report);
    AddPageHeader(report, layout.titleText, width);

    // At 190 mm the style column gets 190 - 126 = 64 mm and the sums start at 64, 106 and 148, the
    // last ending at 190.
    const double w0 = width - 3 * 42;
    const double left[] = {0, w0, w0 + 42, w0 + 84};
    const double w[] = {w0, 42, 42, 42};
    auto vlines = [&](TqvRptBand &band, double h) {
        for (int c = 1; c < 4; ++c)
            band.Add(TqvItemKind::VLine, QRectF(left[c], 0, 0, h));
    };

    TqvRptBand &heads = report.AddBand(TqvBandKind::Title, 8, QStringLiteral("TitleBand1"));
    heads.background = layout.headsBackground;
    heads.ruleTop = true;
    heads.frameSides = true;
    heads.ruleBottom = true;
    for (int c = 0; c < 4; ++c)
        Text(heads, left[c] + 1, 1, w[c] - 2, 6, layout.captions[c], 11, Qt::AlignHCenter | Qt::AlignVCenter).bold =
            true;
    vlines(heads, 8);

    // Must match the columns ReadStyleSumRows returns.
    const char *columns[] = {"style", "dr", "dy", "all"};
    TqvRptBand &detail = report.AddBand(TqvBandKind::Detail, 7, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (int c = 0; c < 4; ++c) {
        TqvRptItem &f =
            detail.Add(TqvItemKind::Field, QRectF(left[c] + 1, 0.5, w[c] - 2, 6), QString::fromLatin1(columns[c]));
        f.name = QString::fromLatin1(columns[c]);
        f.fontPt = 11;
        f.color = kNavy;
        if (c > 0) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = Currency;
        }
    }
    vlines(detail, 7);

    TqvRptBand &summary = report.AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
    summary.frameSides = true;
    summary.ruleBottom = true;
    Text(summary, 1, 0.5, w[0] - 2, 6, QStringLiteral("合计:"), 11).color = kMaroon;
    for (int c = 1; c < 4; ++c) {
        // Has the same left edge and width as the detail field, so a total stands flush under its
        // column.
        TqvRptItem &s =
            summary.Add(TqvItemKind::Sum, QRectF(left[c] + 1, 0.5, w[c] - 2, 6), QString::fromLatin1(columns[c]));
        s.name = QStringLiteral("QRExpr%1").arg(c);
        s.fontPt = 11;
        s.color = kMaroon;
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
    }
    vlines(summary, 7);

    AddPageFooter(report, layout.operatorText, width);
}
