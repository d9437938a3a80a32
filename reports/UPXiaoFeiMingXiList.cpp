/*
 * Lists consumption by item, for guests in house or checked out, over the whole stay or a single
 * day. The constructor fixes the mode and Build does the rest in a strict order: fill a temporary
 * table of items, fill one of lines, total the items, read both into memory and lay out the bands.
 * The item's xfid links the two tables and later groups the printed rows. The preview functions at
 * the end prepare the input: in-house stays are recomputed first, and the checked-out reports ask
 * for a day.
 */
#include "reports/UPXiaoFeiMingXiList.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayReportSums.h"
#include "hotel/UStaySchema.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

#include <QObject>
#include <QWidget>

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;
// The position in this list selects the amount column in FillDetail. The same three names are also
// written out in the SQL of FillMaster and FillTotals, so a change here must be repeated there.
const char *const kFixedItems[] = {"住宿费", "换房费", "电话费"};

using roomrpt::BlankMoneyText;

using roomrpt::Text;

using roomrpt::OperatorName;

// The option's condition over the checked-out stays (alias jz) as a conjunct; none when it is empty.
QString AndCondition(const TSQLOption &option)
{
    // The brackets keep an "or" inside the condition from loosening the rest of the where clause:
    // "a or b" becomes " and ( a or b ) ". The leading "and" means the statement must already have
    // a condition, hence the "1 = 1" where there is no other.
    const QString c = option.Condition.trimmed();
    return c.isEmpty() ? QString() : QStringLiteral(" and ( ") + c + QStringLiteral(" ) ");
}

} // namespace

// The order of the arguments alone separates this constructor from the next: owner first gives the
// whole stay, the time first gives one day. Swapped arguments still compile and build the other
// report.
TPXiaoFeiMingXiList::TPXiaoFeiMingXiList(QWidget *owner, const QDateTime &queryTime)
    : Mode(TXiaoFeiMingXiMode::InHouse), m_tables(std::make_unique<TTmpTableMgr>())
{
    Build(owner, queryTime);
}

TPXiaoFeiMingXiList::TPXiaoFeiMingXiList(const QDateTime &day, QWidget *owner)
    : Mode(TXiaoFeiMingXiMode::InHouseToday), m_tables(std::make_unique<TTmpTableMgr>())
{
    Build(owner, day);
}

// The same convention holds for the checked-out reports: owner first for the whole stay, option
// first for the day's consumption. No time is passed, as the period comes with the option.
TPXiaoFeiMingXiList::TPXiaoFeiMingXiList(QWidget *owner, const TSQLOption &option)
    : Mode(TXiaoFeiMingXiMode::CheckedOut), Option(option), m_tables(std::make_unique<TTmpTableMgr>())
{
    Build(owner, QDateTime());
}

TPXiaoFeiMingXiList::TPXiaoFeiMingXiList(const TSQLOption &option, QWidget *owner)
    : Mode(TXiaoFeiMingXiMode::CheckedOutToday), Option(option), m_tables(std::make_unique<TTmpTableMgr>())
{
    Build(owner, QDateTime());
}

// Defined here, where TTmpTableMgr and QObject are complete types, as deleting them through
// unique_ptr requires.
TPXiaoFeiMingXiList::~TPXiaoFeiMingXiList() = default;

void TPXiaoFeiMingXiList::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

void TPXiaoFeiMingXiList::Build(QWidget *owner, const QDateTime &time)
{
    (void)owner;
    m_time = time;
    switch (Mode) {
    case TXiaoFeiMingXiMode::InHouse:
        ReportTitle = QStringLiteral("在住旅客消费明细");
        TitleText = QStringLiteral("在住旅客‘消费明细表 ’");
        ConditionText = QStringLiteral("所有在住旅客,查询时间:") + QvDateTimeText(time);
        AmountCaption = QStringLiteral("消费金额");
        break;
    case TXiaoFeiMingXiMode::InHouseToday:
        ReportTitle = QStringLiteral("在住旅客当日消费明细表");
        TitleText = QStringLiteral("在住旅客‘当日消费明细表 ’");
        ConditionText = QStringLiteral("在住旅客在 ") + QvDateText(time.date()) + QStringLiteral(" 当日发生的消费");
        AmountCaption = QStringLiteral("当日消费");
        // Only the two day modes fill m_from and m_to. The other modes still bind them as
        // parameters, but their statements do not refer to them.
        DayBounds(time, m_from, m_to);
        break;
    case TXiaoFeiMingXiMode::CheckedOut:
        ReportTitle = QStringLiteral("已结帐旅客消费明细");
        TitleText = QStringLiteral("已结帐旅客‘消费明细表’");
        ConditionText = Option.ConditionText;
        AmountCaption = QStringLiteral("消费金额");
        break;
    case TXiaoFeiMingXiMode::CheckedOutToday:
        ReportTitle = QStringLiteral("结帐旅客当日消费明细表");
        TitleText = QStringLiteral("结帐旅客‘当日消费明细表’");
        ConditionText = Option.ConditionText;
        AmountCaption = QStringLiteral("当日消费");
        // The caller must have set the option's period: the day's consumption is selected by it,
        // and the day's lodging amounts are recalculated for it.
        m_from = Option.FromTime;
        m_to = Option.ToTime;
        break;
    }
    // Needs ReportTitle to be set and must come before BuildLayout, which takes its column widths
    // from the paper's print width.
    ApplyPaperMethod();
    OperatorText = OperatorName();

    // The names returned here are put into the SQL text of all later steps, as a table name cannot
    // be bound as a parameter.
    MasterTableName = m_tables->CreateTempTable(QStringLiteral("XiaoFeiMingXiMaster"));
    DetailTableName = m_tables->CreateTempTable(QStringLiteral("XiaoFeiMingXiDetail"));
    // Each step works on what the previous one wrote: lines need the items' ids, totals need the
    // lines, and ReadRows needs the totals and the items that are left after the clean-up.
    FillMaster();
    FillDetail();
    FillTotals();
    ReadRows();
    BuildLayout();
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

// The parameters of a statement: the option's own (checked-out modes), its period as :time1/:time2 and
// :fromtime/:totime, and the caller's extra ones. Entries a statement does not use are ignored.
static void AddPeriodParams(TqvSqlParams &p, const TSQLOption &option, const QDateTime &from, const QDateTime &to)
{
    *p.Params() = *option.Params().Params();
    // Added after the option's parameters are copied in, because that assignment replaces the
    // whole set. time1 and time2 serve the option's own condition, fromtime and totime the day
    // filters of this report.
    p.Add(QStringLiteral("time1"), option.FromTime, ftDateTime);
    p.Add(QStringLiteral("time2"), option.ToTime, ftDateTime);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
}

void TPXiaoFeiMingXiList::FillMaster()
{
    // The work tables' names are made by the program; every value is a parameter.
    for (const char *name : kFixedItems)
        g_SqlFunc->ExecSql(
            QStringLiteral(" insert into %1(xfMingCheng) Values('%2') ").arg(MasterTableName, QString::fromUtf8(name)));
    // Names are taken trimmed, so a name with blanks around it neither doubles a group nor becomes a
    // second lodging, room-change or telephone group.
    QString scope;
    // The scope restricts the consumption entries (alias qt) from which further item names are
    // collected; the fixed items are already in the table whatever the mode.
    switch (Mode) {
    case TXiaoFeiMingXiMode::InHouse:
    case TXiaoFeiMingXiMode::InHouseToday:
        // No day filter here, even for the day's report: an item used only on earlier days enters
        // the list, gets no lines in FillDetail, and is removed at the end of FillTotals.
        scope = QStringLiteral(" and qt.djlsh in (select djlsh from %1) ").arg(QLatin1String(stayschema::kInHouse));
        break;
    case TXiaoFeiMingXiMode::CheckedOut:
        // The inner alias jz is what the option's condition refers to. The condition is joined on
        // after arg() has run, so a percent sign in it, as in a like pattern, cannot be taken for
        // a placeholder.
        scope = QStringLiteral(" and qt.djlsh in (select jz.djlsh from %1 jz where 1 = 1 ")
                    .arg(QLatin1String(stayschema::kCheckedOut)) +
                AndCondition(Option) + QStringLiteral(" ) ");
        break;
    case TXiaoFeiMingXiMode::CheckedOutToday:
        // The option's condition is left out on purpose of the report: it takes entries registered
        // on the day for any checked-out stay, including those added that day for a stay settled
        // earlier.
        scope = QStringLiteral(" and qt.djlsh in (select djlsh from %1) "
                               " and qt.RegTime between :fromtime and :totime ")
                    .arg(QLatin1String(stayschema::kCheckedOut));
        break;
    }
    TqvSqlParams p;
    AddPeriodParams(p, Option, m_from, m_to);
    // The last condition keeps the three fixed names from being inserted a second time. Neither
    // insert names xfid, so the table supplies it, and the later steps go through the items in
    // xfid order.
    g_SqlFunc->ExecSql(QStringLiteral(" insert into %1(xfMingCheng) "
                                      " select distinct trim(xfMingCheng) from %2 qt "
                                      " where qt.xfMingCheng is not NULL and trim(qt.xfMingCheng) <> '' ")
                               .arg(MasterTableName, QLatin1String(stayschema::kConsumption)) +
                           scope + QStringLiteral(" and trim(qt.xfMingCheng) not in('住宿费','换房费','电话费') "),
                       p);
}

void TPXiaoFeiMingXiList::FillDetail()
{
    // Must run before the inserts below, which read drzsFei of the checked-out stays. For guests
    // in house the preview functions do the corresponding recalculation before the report is
    // built.
    if (Mode == TXiaoFeiMingXiMode::CheckedOutToday)
        QvTransaction([&] { RecalcCheckedOutDrzsFei(m_from, m_to); });

    // The items are read completely and the query is closed before the loop runs its own
    // statements against the same table.
    std::vector<std::pair<int, QString>> items;
    {
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(QStringLiteral(" select * from %1 Order by xfid ").arg(MasterTableName));
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            items.emplace_back(q->FieldByName(QStringLiteral("xfid"))->AsInteger(),
                               q->FieldByName(QStringLiteral("xfMingCheng"))->AsString().trimmed());
        q->Close();
    }
    const bool checkedOut = Mode == TXiaoFeiMingXiMode::CheckedOut || Mode == TXiaoFeiMingXiMode::CheckedOutToday;
    const bool today = Mode == TXiaoFeiMingXiMode::InHouseToday || Mode == TXiaoFeiMingXiMode::CheckedOutToday;
    std::unique_ptr<TfrmProgress> progress;
    // Only the checked-out modes show progress; for guests in house the pointer stays empty, which
    // is why the loop tests it before each step.
    if (checkedOut)
        progress = std::make_unique<TfrmProgress>(nullptr, 0, g_SqlFunc->CountRows(MasterTableName), false);

    // Both stay tables get the alias jz, so one select serves all modes and the option's condition
    // fits unchanged.
    const QString stays = QStringLiteral(" %1 jz ").arg(checkedOut ? QLatin1String(stayschema::kCheckedOut)
                                                                   : QLatin1String(stayschema::kInHouse));
    // For the fixed items the option's condition applies in both checked-out modes. In the day's
    // report these amounts thus come from the stays the condition selects, while the other items
    // are chosen by their registration time.
    const QString stayCondition = checkedOut ? AndCondition(Option) : QString();
    const QString insertHead = QStringLiteral(" insert into %1(xfid, xfMingCheng, djlsh, Tuandui_id, JDDX, LvKeName, "
                                              "RoomNum, djTime, xfMoney, djYuan) ")
                                   .arg(DetailTableName);
    for (const auto &[xfid, name] : items) {
        if (progress)
            progress->Step(QStringLiteral("正在处理'%1' 的数据,请稍候......").arg(name), 1);
        TqvSqlParams p;
        AddPeriodParams(p, Option, m_from, m_to);
        p.Add(QStringLiteral("xfid"), xfid, ftInteger);
        // -1 means an ordinary item whose lines come from the consumption entries. 0 to 2 mark a
        // fixed item whose amount is a column of the stay itself.
        int fixed = -1;
        for (int i = 0; i < 3; ++i)
            if (IsSameText(name, QString::fromUtf8(kFixedItems[i])))
                fixed = i;
        QString sql;
        if (fixed >= 0) {
            static const char *const whole[] = {"zsFei", "hfFei", "dhFei"};
            static const char *const day[] = {"drzsFei", "drhfFei", "drdhFei"};
            // Example: "换房费" has index 1, so it reads hfFei for the whole stay and drhfFei for a
            // single day. The name goes into the SQL text because a column cannot be a parameter.
            const QString amount = QString::fromLatin1(today ? day[fixed] : whole[fixed]);
            // One line per stay: the condition on xfid picks a single item row, which supplies the
            // id and name. Without it each stay would be repeated for every item. In the
            // whole-stay report of checked-out guests the lodging group also keeps stays with no
            // amount.
            sql = insertHead +
                  QStringLiteral(" select m.xfid, m.xfMingCheng, jz.djlsh, jz.Tuandui_id, jz.JDDX, jz.LvKeName, "
                                 "jz.RoomNum, jz.djTime, jz.%1, jz.djYuan from ")
                      .arg(amount) +
                  stays + QStringLiteral(", %1 m where m.xfid = :xfid ").arg(MasterTableName) + stayCondition;
            // The lodging group lists every in-house stay; the other groups, and every group of the
            // checked-out day report, only stays with an amount.
            if (fixed > 0 || Mode == TXiaoFeiMingXiMode::CheckedOutToday)
                sql += QStringLiteral(" and jz.%1 > 0 ").arg(amount);
        } else {
            p.Add(QStringLiteral("xfMingCheng"), name, ftString);
            // Here each consumption entry gives one line, and its RegTime fills the djTime column.
            // The stored name is trimmed for the comparison because the item names were trimmed
            // when they were collected.
            sql = insertHead +
                  QStringLiteral(" select m.xfid, qt.xfMingCheng, qt.djlsh, qt.Tuandui_id, qt.JDDX, qt.LvKeName, "
                                 "qt.RoomNum, qt.RegTime, qt.xfMoney, qt.djYuan from %2 qt, %1 m "
                                 " where m.xfid = :xfid and trim(qt.xfMingCheng) = :xfMingCheng ")
                      .arg(MasterTableName, QLatin1String(stayschema::kConsumption));
            // These scopes must stay in step with those in FillMaster. An entry accepted here but
            // not there would have no item to belong to, and its amount would be missing from the
            // report.
            switch (Mode) {
            case TXiaoFeiMingXiMode::InHouse:
                sql +=
                    QStringLiteral(" and qt.djlsh in (select djlsh from %1) ").arg(QLatin1String(stayschema::kInHouse));
                break;
            case TXiaoFeiMingXiMode::InHouseToday:
                sql += QStringLiteral(" and qt.djlsh in (select djlsh from %1) "
                                      " and qt.RegTime between :fromtime and :totime ")
                           .arg(QLatin1String(stayschema::kInHouse));
                break;
            case TXiaoFeiMingXiMode::CheckedOut:
                sql += QStringLiteral(" and qt.djlsh in (select jz.djlsh from %1 jz where 1 = 1 ")
                           .arg(QLatin1String(stayschema::kCheckedOut)) +
                       AndCondition(Option) + QStringLiteral(" ) ");
                break;
            case TXiaoFeiMingXiMode::CheckedOutToday:
                sql += QStringLiteral(" and qt.djlsh in (select djlsh from %1) "
                                      " and qt.RegTime between :fromtime and :totime ")
                           .arg(QLatin1String(stayschema::kCheckedOut));
                break;
            }
        }
        g_SqlFunc->ExecSql(sql, p);
    }
}

// Writes each item's sum back into the item table, so the printed total comes from there. The
// clean-up at the end relies on FillDetail having run for all items, since it deletes by the
// absence of lines.
void TPXiaoFeiMingXiList::FillTotals()
{
    std::vector<std::pair<int, QString>> items;
    {
        // Read in full first, because the loop below updates the very table this query selects
        // from.
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(QStringLiteral(" select * from %1 Order by xfid ").arg(MasterTableName));
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            items.emplace_back(q->FieldByName(QStringLiteral("xfid"))->AsInteger(),
                               q->FieldByName(QStringLiteral("xfMingCheng"))->AsString().trimmed());
        q->Close();
    }
    TfrmProgress progress(nullptr, 0, g_SqlFunc->CountRows(MasterTableName), false);
    for (const auto &[xfid, name] : items) {
        progress.Step(QStringLiteral("正在统计消费 '%1',请稍后...").arg(name), 1);
        TqvSqlParams key;
        key.Add(QStringLiteral("xfid"), xfid, ftInteger);
        const double sum = g_SqlFunc->QueryFloat(
            QStringLiteral(" select sum( xfMoney ) as heji from %1 xfd where xfd.xfid = :xfid ").arg(DetailTableName),
            key);
        TqvSqlParams set;
        set.Add(QStringLiteral("xfMoney"), sum, ftCurrency).Add(QStringLiteral("xfid"), xfid, ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" update %1 set xfMoney = :xfMoney where xfid = :xfid ").arg(MasterTableName),
                           set);
    }
    // Items without lines go; the three fixed items always stay.
    g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where xfid not in (select distinct xfid from %2 ) "
                                      " and xfMingCheng not in ('住宿费','换房费','电话费') ")
                           .arg(MasterTableName, DetailTableName));
}

void TPXiaoFeiMingXiList::ReadRows()
{
    // Items is filled from the table as FillTotals left it, so items without lines are already
    // gone, apart from the three fixed ones.
    Items.clear();
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(QStringLiteral(" select * from %1 Order by xfid ").arg(MasterTableName));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TItem item;
        item.xfid = q->FieldByName(QStringLiteral("xfid"))->AsInteger();
        item.xfMingCheng = q->FieldByName(QStringLiteral("xfMingCheng"))->AsString().trimmed();
        item.xfMoney = q->FieldByName(QStringLiteral("xfMoney"))->AsCurrency();
        Items.push_back(item);
    }
    q->Close();

    auto rows = std::make_shared<TqvRptTable>();
    // Rows are filled by position, so this order binds the two push_back lists below as well as
    // row[0] (xfid) and row[3] (itemCount) in the final loop.
    rows->columns = {QStringLiteral("xfid"),      QStringLiteral("itemName"), QStringLiteral("itemMoney"),
                     QStringLiteral("itemCount"), QStringLiteral("isLine"),   QStringLiteral("djlsh"),
                     QStringLiteral("RoomNum"),   QStringLiteral("djTime"),   QStringLiteral("xfMoney"),
                     QStringLiteral("JDDX"),      QStringLiteral("LvKeName")};
    // The statement is set once and opened again for each item with another xfid. Reading item by
    // item keeps the rows of a group adjacent, as the group bands need.
    q->SQL.SetText(QStringLiteral(" select * from %1 where xfid = :xfid Order by djlsh, Id ").arg(DetailTableName));
    for (TItem &item : Items) {
        q->Parameters.ParamByName(QStringLiteral("xfid"))->SetAsInteger(item.xfid);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            // A missing time stays an empty value instead of being turned into some date.
            TField *t = q->FieldByName(QStringLiteral("djTime"));
            // Name and total of the item are repeated in each line, so the group's heading and
            // footer find them in any row. The 0 is a placeholder for the count, and true marks a
            // real line.
            rows->rows.push_back({item.xfid, item.xfMingCheng, item.xfMoney, 0, true,
                                  q->FieldByName(QStringLiteral("djlsh"))->AsInteger(),
                                  q->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed(),
                                  t->IsNull() ? QVariant() : QVariant(t->AsDateTime()),
                                  q->FieldByName(QStringLiteral("xfMoney"))->AsCurrency(),
                                  q->FieldByName(QStringLiteral("JDDX"))->AsString().trimmed(),
                                  q->FieldByName(QStringLiteral("LvKeName"))->AsString().trimmed()});
            ++item.count;
        }
        q->Close();
        // A fixed item may have no lines. This row, marked false, gives it a group all the same,
        // so its heading and footer print while the detail band skips the row.
        if (item.count == 0)
            rows->rows.push_back({item.xfid, item.xfMingCheng, item.xfMoney, 0, false, QVariant(), QVariant(),
                                  QVariant(), QVariant(), QVariant(), QVariant()});
    }
    // The count is known only once all lines of an item are read, so it is filled in afterwards:
    // an item with three lines gets 3 in each of its three rows, and a placeholder row keeps 0.
    for (auto &row : rows->rows)
        for (const TItem &item : Items)
            if (item.xfid == row[0].toInt())
                row[3] = item.count;
    table = rows;
}

namespace {

// Columns: 流水号, 房间号, 登记时间, amount, 接待对象, 旅客姓名 (the last runs to the right edge).
using TItemLineColumns = roomrpt::TColumnRun<6>;

TItemLineColumns ItemLineColumns(double width)
{
    // The first five widths add up to 158 mm and the name column takes the rest: 40 mm when the
    // print width is 198.
    return roomrpt::ColumnRun<6>({24, 22, 40, 32, 40, width - 158});
}

// Page header (organisation line, title row) and the condition on the first page.
void AddItemListTitle(TqvReport &r, double width, const QString &titleText, const QString &conditionText)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 5.5, QStringLiteral("PageHeaderBand1"));
    roomrpt::OrgLine(header, 0.5, width);
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.name = QStringLiteral("ChildBand1");
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 120, 7, titleText, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrlTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // Moved in before the next AddBand call, so the header reference is not used after the report
    // gains another band.
    header.children.push_back(std::move(titleRow));

    TqvRptBand &cond = r.AddBand(TqvBandKind::Title, 8, QStringLiteral("TitleBand1"));
    TqvRptItem &condition = Text(cond, 0, 1, width, 6, QStringLiteral("查询条件:") + conditionText, 10);
    condition.name = QStringLiteral("qrlCxTiaoJian");
    condition.color = kNavy;
    // The condition text can come from the caller's option and has no fixed length, so it may need
    // more than one line.
    condition.wordWrap = true;
}

// The item's heading with the column heads under it.
void AddItemHeading(TqvReport &r, double width, const TItemLineColumns &c, const QString &amountCaption)
{
    TqvRptBand &item = r.AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("qrbMaster"));
    // The same column as in AddItemTotal. It has to be the id, which keeps groups apart whatever
    // their names are.
    item.groupColumn = QStringLiteral("xfid");
    item.background = kCream;
    item.ruleTop = true;
    item.frameSides = true;
    item.ruleBottom = true;
    TqvRptItem &itemName = item.Add(TqvItemKind::Field, QRectF(2, 1, width - 4, 6.5), QStringLiteral("itemName"));
    // The band item's name and the column it shows differ: the value comes from itemName, the
    // column ReadRows fills with the item's trimmed name.
    itemName.name = QStringLiteral("xfMingCheng");
    itemName.fontFamily = QStringLiteral("黑体");
    itemName.fontPt = 12;

    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBand2");
    heads.height = 7;
    heads.frameSides = true;
    heads.ruleBottom = true;
    // In the same order as the fields in AddItemLines. Only the amount's caption varies with the
    // mode, between the whole consumption and that of the day.
    const QString captions[] = {QStringLiteral("流水号"),   QStringLiteral("房间号"),
                                QStringLiteral("登记时间"), amountCaption,
                                QStringLiteral("接待对象"), QStringLiteral("旅客姓名")};
    for (int i = 0; i < 6; ++i) {
        TqvRptItem &h =
            Text(heads, c.left[i] + 1, 0.5, c.w[i] - 2, 6, captions[i], 10, Qt::AlignHCenter | Qt::AlignVCenter);
        h.bold = true;
        if (i == 3)
            h.name = QStringLiteral("qrlXiaoFeiTitle");
        // No rule before the first column: the band's side frame already draws that edge.
        // AddItemLines does the same, so the lines run on from heads to rows.
        if (i > 0)
            heads.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 7));
    }
    item.children.push_back(std::move(heads));
}

// The item's lines; an item without lines prints its heading, heads and footer only.
void AddItemLines(TqvReport &r, const TItemLineColumns &c)
{
    TqvRptBand &line = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("QRSubDetail1"));
    line.frameSides = true;
    line.ruleBottom = true;
    // These are column names of the table built in ReadRows and must follow the order of the
    // captions above. Index 3 is the amount, which alone is right-aligned and formatted as money.
    const char *fields[] = {"djlsh", "RoomNum", "djTime", "xfMoney", "JDDX", "LvKeName"};
    for (int i = 0; i < 6; ++i) {
        TqvRptItem &f =
            line.Add(TqvItemKind::Field, QRectF(c.left[i] + 1, 0.5, c.w[i] - 2, 5), QString::fromLatin1(fields[i]));
        f.name = QString::fromLatin1(fields[i]);
        f.fontPt = 10;
        f.color = kNavy;
        // The number, reception object and guest name may wrap; room, time and amount stay on one
        // line.
        f.wordWrap = i == 0 || i == 4 || i == 5;
        if (i == 3) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) { return BlankMoneyText(v.toDouble()); };
        }
        if (i > 0)
            line.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 6));
    }
    // Suppresses the placeholder row of an item without lines. The test for a table comes first,
    // so the handler can also run while none is set.
    line.beforePrint = [](TqvBandPrint &bp) {
        bp.print = bp.table && bp.table->Value(bp.row, QStringLiteral("isLine")).toBool();
    };
}

// The item's total and count.
void AddItemTotal(TqvReport &r, const TItemLineColumns &c)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    // Ends the group that qrbMaster opened; both must name the same column for heading and total
    // to belong together.
    footer.groupColumn = QStringLiteral("xfid");
    Text(footer, c.left[2], 0.5, c.w[2] - 1, 6, QStringLiteral("合计:"), 11, Qt::AlignRight | Qt::AlignVCenter).color =
        kMaroon;
    // Shows the sum computed in FillTotals and not one added up while printing. xfMoney would be
    // wrong here, as it holds the amount of a single line.
    TqvRptItem &sum =
        footer.Add(TqvItemKind::Field, QRectF(c.left[3] + 1, 0.5, c.w[3] - 2, 6), QStringLiteral("itemMoney"));
    sum.name = QStringLiteral("QRDBTextSumXfMoney");
    sum.fontPt = 11;
    sum.color = kMaroon;
    sum.align = Qt::AlignRight | Qt::AlignVCenter;
    sum.format = [](const QVariant &v) { return BlankZeroPrint(v, BlankMoneyText(v.toDouble())); };
    // The box spans the last two columns, leaving room for caption and number together.
    TqvRptItem &count =
        footer.Add(TqvItemKind::Field, QRectF(c.left[4] + 1, 0.5, c.w[4] + c.w[5] - 2, 6), QStringLiteral("itemCount"));
    count.name = QStringLiteral("qrlRecordCount");
    count.fontPt = 11;
    count.color = kMaroon;
    count.format = [](const QVariant &v) {
        // Three lines print as "记录数:3"; an item without lines prints nothing instead of a zero.
        return v.toInt() > 0 ? QStringLiteral("记录数:") + QString::number(v.toInt()) : QString();
    };
}

// Every page: the time of print and the operator.
void AddItemListFooter(TqvReport &r, double width, const QString &op)
{
    TqvRptBand &pf = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    pf.ruleTop = true;
    TqvRptItem &time = pf.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 90, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(pf, width - 70, 1.5, 70, 5, QStringLiteral("制表:") + op, 10).name = QStringLiteral("qrlCaoZuoYuan");
}

} // namespace

void TPXiaoFeiMingXiList::BuildLayout()
{
    // Depends on the paper being applied already. The one set of columns computed from this width
    // is shared by heads, lines and totals, which keeps their edges in line.
    const double width = roomrpt::PrintWidth(*this);
    const TItemLineColumns columns = ItemLineColumns(width);
    AddItemListTitle(*this, width, TitleText, ConditionText);
    AddItemHeading(*this, width, columns, AmountCaption);
    AddItemLines(*this, columns);
    AddItemTotal(*this, columns);
    AddItemListFooter(*this, width, OperatorText);
}

void PreviewInHouseXiaoFeiMingXi(QWidget *owner)
{
    // One reading of the server's clock serves both the recalculation and the query time printed
    // in the condition, so the two agree.
    const QDateTime now = dmConnect->GetServerTime();
    // Runs in a transaction of its own before the report is built, because the report copies the
    // lodging, room-change and telephone amounts straight from the stays.
    QvTransaction([&] { RecomputeInHouseStays(now); });
    ShowReportPreview(std::make_shared<TPXiaoFeiMingXiList>(owner, now));
}

void PreviewInHouseTodayXiaoFeiMingXi(QWidget *owner)
{
    const QDateTime now = dmConnect->GetServerTime();
    QvTransaction([&] { RecomputeInHouseStays(now); });
    // The day comes first here, which selects the constructor for the day's consumption; with the
    // owner first it would be the whole-stay report.
    ShowReportPreview(std::make_shared<TPXiaoFeiMingXiList>(now, owner));
}

void PreviewXiaoFeiMingXiList(QWidget *owner, const TSQLOption &option)
{
    ShowReportPreview(std::make_shared<TPXiaoFeiMingXiList>(owner, option));
}

namespace {

// Returns false when no date is chosen, and the option is then unchanged. The dialog starts from
// the server's current date.
bool AskDayOption(QWidget *owner, const QString &what, TSQLOption &option, QDate &date)
{
    date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, what, date))
        return false;
    // The period is stored in the option, from which AddPeriodParams later binds :time1 and
    // :time2. The condition below therefore needs no values of its own, only the alias jz that the
    // statements give the stays.
    DayBounds(QDateTime(date, QTime(0, 0)), option.FromTime, option.ToTime);
    option.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2");
    return true;
}

} // namespace

void PreviewCheckedOutXiaoFeiMingXi(QWidget *owner)
{
    TSQLOption option;
    QDate date;
    if (!AskDayOption(owner, QStringLiteral("当日结帐旅客消费明细表"), option, date))
        return;
    option.ConditionText = QStringLiteral("在") + QvDateText(date) + QStringLiteral("结帐的旅客发生的消费");
    // Takes the whole-stay mode: the chosen day limits which guests are listed by their jzTime,
    // not when their consumption arose.
    PreviewXiaoFeiMingXiList(owner, option);
}

void PreviewCheckedOutTodayXiaoFeiMingXi(QWidget *owner)
{
    TSQLOption option;
    QDate date;
    if (!AskDayOption(owner, QStringLiteral("结帐旅客当日消费明细表"), option, date))
        return;
    // The text names both sources of the day's report: consumption of that day by rooms checked
    // out on it, and entries added that day for rooms already checked out. The second is why
    // FillMaster and FillDetail filter the entries by time and not by the option's condition.
    option.ConditionText = QStringLiteral("1、") + QvDateText(date) +
                           QStringLiteral(" 结帐的房间在当日发生的消费，2、已结帐房间当日补帐记录");
    ShowReportPreview(std::make_shared<TPXiaoFeiMingXiList>(option, owner));
}
