/*
 * Builds charge statistics in work tables: a master with one row per team and one for the
 * individual guests, the stays behind that master, and rows grouped by settlement unit or style.
 * The master builders insert the team numbers first, read them back and update each row with its
 * totals; FillJDDXDetail reads the same numbers, so a master must be filled before it runs. The
 * unit builders insert finished rows directly. For checked-out guests the option's condition
 * becomes part of the SQL text, and ConditionParams supplies its parameters.
 */
#include "hotel/UMasterDetailStat.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelProgress.h"
#include "hotel/URoomOption.h"
#include "hotel/USQLOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UTuanDuiInfo.h"

#include <vector>

using namespace hotelstay;

namespace {

const QString kInHouseStays = QLatin1String(stayschema::kInHouse);
const QString kCheckedOutStays = QLatin1String(stayschema::kCheckedOut);
const QString kInHouseTeams = QLatin1String(teamschema::kInHouse);
const QString kCheckedOutTeams = QLatin1String(teamschema::kCheckedOut);

// The option's parameters, with :time1 and :time2 when its condition uses them.
void ConditionParams(const TSQLOption &option, TqvSqlParams &p)
{
    *p.Params() = *option.Params().Params();
    // The assignment above replaces whatever p held, so callers add their own parameters after
    // this call, as BuildUnitRows does with the unit. The search ignores case, so a condition
    // written with :Time1 also gets both times.
    if (option.Condition.contains(QLatin1String(":time"), Qt::CaseInsensitive)) {
        p.Add(QStringLiteral("time1"), option.FromTime, ftDateTime);
        p.Add(QStringLiteral("time2"), option.ToTime, ftDateTime);
    }
}

// A query of its own on the program's connection, opened with the list's parameters.
std::unique_ptr<TADOQuery> Open(const QString &sql, const TqvSqlParams *p = nullptr)
{
    auto q = NewQuery();
    q->SQL.SetText(sql);
    if (p)
        AssignSqlParams(&q->Parameters, p->Params());
    q->Open();
    return q;
}

// Reads all the numbers into memory, so the query is gone before the caller updates the same table
// row by row. In ascending order the individual guests' row, number 0, comes ahead of the teams.
std::vector<int> TeamNumbers(const QString &masterTable)
{
    std::vector<int> numbers;
    const auto q = Open(QStringLiteral(" select * from %1 Order By Tuandui_id ").arg(masterTable));
    for (q->First(); !q->Eof(); q->Next())
        numbers.push_back(Req(q.get(), "Tuandui_id")->AsInteger());
    return numbers;
}

// The individual guests' row of JDDXMaster from the stays of `from` (a table, or the checked-out table
// aliased jz under the option's condition).
void UpdateIndividualsRow(const QString &masterTable, const QString &fromWhere, const TqvSqlParams &p)
{
    // The text after "from" begins with the table and brings its own where clause, for example "
    // RuZhuDengJi Where Tuandui_id = 0 ". The column is spliced in, which is why the calls below
    // pass literals.
    auto sum = [&](const char *column) {
        return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(%1) from ").arg(QLatin1String(column)) + fromWhere, p);
    };
    const double zsFei = sum("zsFei");
    const double dhFei = sum("dhFei");
    const double hfFei = sum("hfFei");
    const double qtFei = sum("qtFei");
    const double yaJin = sum("YaJin");
    // Only the charges count here; the deposit YaJin is set against them below. Charges of 300,
    // 20, 0 and 30 make 350, and with a deposit of 500 LeftYaJin becomes 150 and YingBu -150.
    const double jzMoney = zsFei + dhFei + hfFei + qtFei;
    TqvSqlParams u;
    u.Add(QStringLiteral("JDDX"), QStringLiteral("散客"), ftString);
    u.Add(QStringLiteral("zsFei"), zsFei, ftCurrency).Add(QStringLiteral("dhFei"), dhFei, ftCurrency);
    u.Add(QStringLiteral("hfFei"), hfFei, ftCurrency).Add(QStringLiteral("qtFei"), qtFei, ftCurrency);
    u.Add(QStringLiteral("jzMoney"), jzMoney, ftCurrency).Add(QStringLiteral("YaJin"), yaJin, ftCurrency);
    u.Add(QStringLiteral("LeftYaJin"), yaJin - jzMoney, ftCurrency);
    u.Add(QStringLiteral("YingBu"), jzMoney - yaJin, ftCurrency);
    // An update, not an insert: the row numbered 0 must already be in the master, put there when
    // the builder collected the distinct team numbers.
    g_SqlFunc->ExecSql(QStringLiteral(" update %1 set JDDX = :JDDX, zsFei = :zsFei, dhFei = :dhFei, hfFei = :hfFei, "
                                      " qtFei = :qtFei, jzMoney = :jzMoney, YaJin = :YaJin, LeftYaJin = :LeftYaJin, "
                                      " YingBu = :YingBu where Tuandui_id = 0  ")
                           .arg(masterTable),
                       u);
}

// Loads the team from its table. A number without a team row gets a blank team of that number (its
// stays' figures, no texts), never the figures of the team loaded before.
void LoadTeam(TTuanDuiInfo &team, int number, const QString &table)
{
    if (!team.LoadByTeamId(number, table)) {
        team = TTuanDuiInfo();
        // Put back after the reset because UpdateTeamRow counts the rooms and finds its master row
        // by this number.
        team.Tuandui_id = number;
    }
}

void UpdateTeamRow(const QString &masterTable, const TTuanDuiInfo &team)
{
    // Both counts are taken by team number when the row is written, so a blank team from LoadTeam
    // gets them too. Three rooms checked out and two in house give a RoomCnt of 5.
    const int jzCnt = CountTeamCheckedOutRooms(team.Tuandui_id);
    const int wjzCnt = CountTeamInHouseRooms(team.Tuandui_id);
    TqvSqlParams u;
    u.Add(QStringLiteral("djTime"), DateOrNull(team.djTime), ftDateTime);
    u.Add(QStringLiteral("LeaveDate"), DateOrNull(team.LeaveDate), ftDateTime);
    u.Add(QStringLiteral("RoomCnt"), jzCnt + wjzCnt, ftInteger).Add(QStringLiteral("jzCnt"), jzCnt, ftInteger);
    u.Add(QStringLiteral("wjzCnt"), wjzCnt, ftInteger);
    u.Add(QStringLiteral("AgreementCode"), team.AgreementCode, ftString)
        .Add(QStringLiteral("JDDX"), team.JDDX, ftString);
    u.Add(QStringLiteral("jzDanWei"), team.jzDanWei, ftString).Add(QStringLiteral("jzStyle"), team.jzStyle, ftString);
    u.Add(QStringLiteral("zsFei"), team.zsFei, ftCurrency).Add(QStringLiteral("dhFei"), team.dhFei, ftCurrency);
    u.Add(QStringLiteral("hfFei"), team.hfFei, ftCurrency).Add(QStringLiteral("qtFei"), team.qtFei, ftCurrency);
    u.Add(QStringLiteral("jzMoney"), team.jzMoney, ftCurrency).Add(QStringLiteral("YaJin"), team.YaJin, ftCurrency);
    u.Add(QStringLiteral("AgreeReward"), team.AgreeReward, ftCurrency);
    // The team's remaining deposit is stored as the negative of its YingBu: an amount due of 80 is
    // written as LeftYaJin -80, matching the sign used in the individual guests' row.
    u.Add(QStringLiteral("LeftYaJin"), -team.YingBu, ftCurrency).Add(QStringLiteral("YingBu"), team.YingBu, ftCurrency);
    u.Add(QStringLiteral("Tuandui_id"), team.Tuandui_id, ftInteger);
    g_SqlFunc->ExecSql(
        QStringLiteral(" update %1 set djTime = :djTime, LeaveDate = :LeaveDate, RoomCnt = :RoomCnt, jzCnt = :jzCnt, "
                       " wjzCnt = :wjzCnt, AgreementCode = :AgreementCode, JDDX = :JDDX, jzDanWei = :jzDanWei, "
                       " jzStyle = :jzStyle, zsFei = :zsFei, dhFei = :dhFei, hfFei = :hfFei, qtFei = :qtFei, "
                       " jzMoney = :jzMoney, YaJin = :YaJin, AgreeReward = :AgreeReward, LeftYaJin = :LeftYaJin, "
                       " YingBu = :YingBu where Tuandui_id = :Tuandui_id ")
            .arg(masterTable),
        u);
}

// Changes the checked-out table itself, not a work table, so the state remains after the
// statistics are finished. The alias jz is declared because the option's condition is written for
// a table of that alias.
void MarkCheckedOut(const QString &where, const TqvSqlParams &p)
{
    g_SqlFunc->ExecSql(QStringLiteral(" Update LvKeJieZhangJiLu as jz Set GuestState = 1 where ") + where, p);
}

// The statements and texts of one of the two unit builders.
struct TUnitBuilder {
    // Also the name of the SQL parameter carrying the unit, since the statements compare %1 with
    // :%1.
    const char *column;             // jzDanWei or jzStyle
    QString stayProgressInHouse;    // %1 the unit
    QString stayProgressCheckedOut; // %1 the unit
    QString teamProgress;           // %1 the team number, %2 the unit
};

// Adds rows to the table for each unit in turn, first its individual stays and then its teams.
// Mode 0 reads the in-house tables and ignores the option; mode 1 reads the checked-out tables
// under the option's condition. Nothing is deleted first, so a second run on the same table adds
// its rows to those of the first.
void BuildUnitRows(const TUnitBuilder &b, int mode, const TSQLOption &option, const QStringList &units,
                   const QString &table)
{
    // Tested before the mode, so an empty selection returns quietly even with a mode that would
    // raise below.
    if (units.isEmpty())
        return;
    if (mode != 0 && mode != 1)
        throw Exception(QStringLiteral("未指定旅客状态..."));
    // Taken once from the server, so all in-house stays and teams of the run are charged up to the
    // same moment, however long the loop takes.
    const QDateTime now = dmConnect->GetServerTime();
    const QString col = QLatin1String(b.column);
    const QString cond = option.Condition;
    QString stayCount, stays, teamCount, teams;
    if (mode == 0) {
        stayCount = QStringLiteral(" select count(djlsh) as cnt from RuZhuDengJi where Tuandui_id = 0 and %1 = :%1 ");
        stays = QStringLiteral(" select * from RuZhuDengJi where Tuandui_id = 0 and %1 = :%1 order by djlsh ");
        teamCount = QStringLiteral(" select count(Tuandui_id) as cnt from TuanDuiHuiYiDengJi where %1 = :%1 ");
        teams = QStringLiteral(" select * from TuanDuiHuiYiDengJi where %1 = :%1 order by Tuandui_id ");
    } else {
        // The condition must not be empty, since "and" follows it directly. A condition with an
        // "or" at its top level has to bring its own brackets, or the tests for team and unit
        // would bind to its last part only.
        stayCount = QStringLiteral(" select count(djlsh) as cnt from LvKeJieZhangJiLu jz where ") + cond +
                    QStringLiteral(" and jz.Tuandui_id = 0 and jz.%1 = :%1 ");
        stays = QStringLiteral(" select * from LvKeJieZhangJiLu jz where ") + cond +
                QStringLiteral(" and jz.Tuandui_id = 0 and jz.%1 = :%1 order by djlsh ");
        // A team is chosen here through its stays: one checked-out stay that meets the condition
        // and carries the unit is enough, and the team's own column is not compared as it is in
        // mode 0. A team whose stays carry two of the selected units therefore gets a row under
        // each.
        const QString inUnit = QStringLiteral(" from TuanDuiHuiYiJieZhangJiLu td where td.Tuandui_id in "
                                              " ( select distinct Tuandui_id from LvKeJieZhangJiLu jz where ") +
                               cond + QStringLiteral(" and jz.Tuandui_id > 0 and jz.%1 = :%1 ) ");
        teamCount = QStringLiteral(" select count(Tuandui_id) as cnt ") + inUnit;
        teams = QStringLiteral(" select * ") + inUnit + QStringLiteral(" order by td.Tuandui_id ");
    }
    // One arg call fills both places, giving for example "jzStyle = :jzStyle". The condition is
    // already in the text by now, so it must not contain a place marker such as %1 itself.
    stayCount = stayCount.arg(col);
    stays = stays.arg(col);
    teamCount = teamCount.arg(col);
    teams = teams.arg(col);

    auto progress = OpenHotelProgress(0, static_cast<int>(units.size()), true);
    for (const QString &raw : units) {
        const QString unit = raw.trimmed();
        TqvSqlParams p;
        // The statements of mode 0 contain no condition, so the unit is their only parameter. p is
        // new for each unit, which keeps the previous unit's value out.
        if (mode == 1)
            ConditionParams(option, p);
        p.Add(col, unit, ftString);

        // The count only sets the length of the progress display; the rows themselves come from
        // the matching select below.
        const int stayTotal = g_SqlFunc->QueryInt(stayCount, p);
        progress = OpenHotelProgress(0, stayTotal, false);
        const QString stayText = (mode == 0 ? b.stayProgressInHouse : b.stayProgressCheckedOut).arg(unit);
        {
            // Held in a block of its own so that the stays' query is released before the teams'
            // query opens.
            const auto q = Open(stays, &p);
            for (q->First(); !q->Eof(); q->Next()) {
                progress->Step(stayText, 1);
                TRoomOption stay;
                stay.LoadFromDataSet(q.get());
                // An in-house stay is still running up charges, so they are computed at the common
                // moment. A checked-out stay goes in with the figures stored in its row.
                if (mode == 0)
                    stay.CalcCharges(false, now);
                InsertStayStatRow(stay, table);
            }
        }

        const int teamTotal = g_SqlFunc->QueryInt(teamCount, p);
        progress = OpenHotelProgress(0, teamTotal, false);
        const auto q = Open(teams, &p);
        for (q->First(); !q->Eof(); q->Next()) {
            TTuanDuiInfo team;
            team.LoadFromDataSet(q.get());
            progress->Step(b.teamProgress.arg(team.Tuandui_id).arg(unit), 1);
            // Has to come before the insert, which copies the figures from the team object. Unlike
            // the stays above, teams are recomputed in both modes.
            RecomputeTeam(team, now, false, false);
            InsertTeamStatRow(team, table);
        }
    }
}

// The one insert statement for stay rows and team rows. Each caller binds all the names in the
// values list, so a new column needs a change here, in InsertStayStatRow and in InsertTeamStatRow.
void InsertStatRow(const QString &table, const TqvSqlParams &p)
{
    g_SqlFunc->ExecSql(
        QStringLiteral(" insert into %1(djlsh, RoomNum, JDDX, Tuandui_id, AgreementCode, jzDanWei, jzStyle, djTime, "
                       " LeaveDate, RoomCnt, wjzCnt, jzCnt, zsFei, dhFei, hfFei, qtFei, jzMoney, LeftYaJin, YaJin, "
                       " AgreeReward, YingBu) "
                       " values(:djlsh, :RoomNum, :JDDX, :Tuandui_id, :AgreementCode, :jzDanWei, :jzStyle, :djTime, "
                       " :LeaveDate, :RoomCnt, :wjzCnt, :jzCnt, :zsFei, :dhFei, :hfFei, :qtFei, :jzMoney, :LeftYaJin, "
                       " :YaJin, :AgreeReward, :YingBu)")
            .arg(table),
        p);
}

} // namespace

// Has the manager create a temporary table modelled on JDDXMaster. The name handed back is what
// the two master builders and FillJDDXDetail take as masterTable.
void GetJDDXMasterTableName(TTmpTableMgr &tables, QString &name)
{
    name = tables.CreateTempTable(QStringLiteral("JDDXMaster"));
}

// Modelled on the checked-out stays and used for the detail, which holds in-house stays as well;
// FillJDDXDetail therefore limits the columns it copies.
void GetCheckedOutTmpTableName(TTmpTableMgr &tables, QString &name)
{
    name = tables.CreateTempTable(kCheckedOutStays);
}

// One layout serves both unit builders, because their rows differ only in the column by which they
// were selected.
void GetJzDanWeiOrStyleTableName(TTmpTableMgr &tables, QString &name)
{
    name = tables.CreateTempTable(QStringLiteral("JzDanWeiOrStyle"));
}

void BuildInHouseJDDXMaster(const QString &masterTable)
{
    // Emptied first, so the builder can run again on the same table to refresh it without doubling
    // the rows.
    g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(masterTable));
    // Only the numbers are inserted; the loop fills in the other columns. Stays numbered 0, 0, 7,
    // 7 and 9 give the rows 0, 7 and 9, and without an individual guest in house there is no row
    // 0.
    g_SqlFunc->ExecSql(QStringLiteral(" Insert into %1(Tuandui_id)").arg(masterTable) +
                       QStringLiteral(" select distinct Tuandui_id from RuZhuDengJi ") +
                       QStringLiteral(" order by Tuandui_id  "));
    const std::vector<int> numbers = TeamNumbers(masterTable);
    auto progress = OpenHotelProgress(0, g_SqlFunc->CountRows(masterTable), true);
    for (int number : numbers) {
        progress->Step(QStringLiteral("正在统计接待对象，请稍候..."), 1);
        if (number <= 0) {
            // Empty on purpose: the where clause passed along has no parameter to bind.
            TqvSqlParams none;
            UpdateIndividualsRow(masterTable, QStringLiteral(" RuZhuDengJi Where Tuandui_id = 0 "), none);
            continue;
        }
        TTuanDuiInfo team;
        LoadTeam(team, number, kInHouseTeams);
        // The order matters: loading supplies the team's texts and dates, the totals are then
        // computed on that object, and UpdateTeamRow writes both.
        ComputeTeamTotals(team);
        UpdateTeamRow(masterTable, team);
    }
}

void BuildCheckedOutJDDXMaster(const TSQLOption &option, const QString &masterTable)
{
    TqvSqlParams p;
    ConditionParams(option, p);
    // Nothing is deleted here, so the table has to come without rows. A team enters the master as
    // soon as one of its checked-out stays meets the condition.
    g_SqlFunc->ExecSql(QStringLiteral(" Insert into %1(Tuandui_id)").arg(masterTable) +
                           QStringLiteral(" select distinct Tuandui_id from LvKeJieZhangJiLu jz ") +
                           QStringLiteral(" where %1 order by Tuandui_id  ").arg(option.Condition),
                       p);
    const std::vector<int> numbers = TeamNumbers(masterTable);
    auto progress = OpenHotelProgress(0, g_SqlFunc->CountRows(masterTable), true);
    for (int number : numbers) {
        if (number <= 0) {
            // For individual guests the condition does limit the sums, so the same parameters are
            // bound again. Their row covers only the selected check-outs.
            UpdateIndividualsRow(
                masterTable, QStringLiteral(" LvKeJieZhangJiLu jz where %1 and Tuandui_id = 0 ").arg(option.Condition),
                p);
            progress->Step(QStringLiteral("正在统计\"散客\"的消费信息，请耐心等候..."), 1);
            continue;
        }
        // The whole team's figures, not only those of its stays under the condition.
        TTuanDuiInfo team;
        LoadTeam(team, number, kCheckedOutTeams);
        ComputeTeamTotals(team);
        UpdateTeamRow(masterTable, team);
        // Called after the team is loaded because the text shows its JDDX, which is blank for a
        // number without a team row.
        progress->Step(
            QStringLiteral("正在统计团队编号 %1，接待对象\"%2\"的消费信息，请耐心等候...").arg(number).arg(team.JDDX),
            1);
    }
}

void FillJDDXDetail(int mode, const TSQLOption &option, const QString &masterTable, const QString &detailTable)
{
    // The numbers come from the finished master, so the detail covers the same teams. With an
    // empty master the detail table is left untouched.
    const std::vector<int> numbers = TeamNumbers(masterTable);
    if (numbers.empty())
        return;
    // The stay columns of both stay tables: the detail is a copy of the checked-out table, which also keeps
    // when each check-out was written.
    QStringList fields = dmConnect->BuildFieldList(detailTable).split(QLatin1Char(','));
    fields.removeIf([](const QString &f) {
        return f.compare(QLatin1String(stayschema::kCheckOutWritten), Qt::CaseInsensitive) == 0;
    });
    // The same list names the target columns of the insert and the source columns of the select,
    // so the values line up even where the tables order their columns differently.
    const QString columns = fields.join(QLatin1Char(','));
    const QString insert = QStringLiteral(" Insert into %1(%2) ").arg(detailTable, columns);
    auto progress = OpenHotelProgress(0, static_cast<int>(numbers.size()), false);
    for (int number : numbers) {
        progress->Step(number == 0 ? QStringLiteral("正在统计散客明细，请耐心等候...")
                                   : QStringLiteral("正在统计团队编号 %1 的明细，请耐心等候...").arg(number),
                       1);
        // Individual guests are split by mode: in-house stays here, checked-out stays under the
        // condition in the next branch.
        if (number == 0 && mode == 0) {
            g_SqlFunc->ExecSql(insert + QStringLiteral(" select %1 from RuZhuDengJi ").arg(columns) +
                               QStringLiteral(" where Tuandui_id = 0 order by djlsh  "));
        } else if (number == 0) {
            TqvSqlParams p;
            ConditionParams(option, p);
            // Before the copy, so that the rows put into the detail already carry GuestState 1.
            MarkCheckedOut(option.Condition, p);
            g_SqlFunc->ExecSql(insert + QStringLiteral(" select %1 from LvKeJieZhangJiLu jz ").arg(columns) +
                                   QStringLiteral(" where %1 ").arg(option.Condition) +
                                   QStringLiteral(" and Tuandui_id = 0 order by djlsh  "),
                               p);
        } else {
            // A team is copied whole in either mode, first its in-house stays and then its
            // checked-out ones, and the option's condition is not applied. With two stays in house
            // and three checked out the detail gets five rows, in line with the master's
            // whole-team room counts.
            TqvSqlParams p;
            p.Add(QStringLiteral("Tuandui_id"), number, ftInteger);
            g_SqlFunc->ExecSql(insert + QStringLiteral(" select %1 from RuZhuDengJi ").arg(columns) +
                                   QStringLiteral(" where Tuandui_id = :Tuandui_id order by djlsh "),
                               p);
            // As with the individual guests, the state is set first so that the copy below takes
            // it along.
            g_SqlFunc->ExecSql(QStringLiteral(" Update LvKeJieZhangJiLu  Set GuestState = 1 "
                                              " where Tuandui_id = :Tuandui_id "),
                               p);
            g_SqlFunc->ExecSql(insert + QStringLiteral(" select %1 from LvKeJieZhangJiLu  ").arg(columns) +
                                   QStringLiteral(" where Tuandui_id = :Tuandui_id order by djlsh "),
                               p);
        }
    }
}

void BuildJzDanWeiMaster(int mode, const TSQLOption &option, const QStringList &units, const QString &table)
{
    // Built once, on the first call. The initialisers follow the order of the struct's fields, and
    // in the last text %1 is the team number and %2 the unit, the order in which BuildUnitRows
    // fills them.
    static const TUnitBuilder builder{"jzDanWei",
                                      QStringLiteral("正在生成散客结账单位为 \" %1 \" 的数据记录，请稍后..."),
                                      QStringLiteral("正在生成散客结帐单位为 \" %1 \" 的数据记录，请稍后..."),
                                      QStringLiteral("正在生成团队编号 %1,结帐单位为 \" %2 \" 的数据记录，请稍后...")};
    BuildUnitRows(builder, mode, option, units, table);
}

void BuildJzStyleMaster(int mode, const TSQLOption &option, const QStringList &styles, const QString &table)
{
    // Only the column and the progress texts differ from the builder above; the selection and the
    // rows come from the same code.
    static const TUnitBuilder builder{"jzStyle", QStringLiteral("正在生成散客结账方式为 \"%1\" 的数据记录..."),
                                      QStringLiteral("正在生成散客结账方式为 \"%1\" 的数据记录..."),
                                      QStringLiteral("正在生成团队编号 %1, 结账方式为\"%2\" 的数据记录...")};
    BuildUnitRows(builder, mode, option, styles, table);
}

// Writes the stay's figures as they stand, so the charges of an in-house stay must have been
// computed before the call.
void InsertStayStatRow(const TRoomOption &stay, const QString &table)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), stay.djlsh, ftInteger).Add(QStringLiteral("RoomNum"), stay.RoomNum, ftString);
    p.Add(QStringLiteral("JDDX"), stay.JDDX, ftString).Add(QStringLiteral("Tuandui_id"), stay.Tuandui_id, ftInteger);
    p.Add(QStringLiteral("AgreementCode"), stay.AgreementCode, ftString);
    p.Add(QStringLiteral("jzDanWei"), stay.jzDanWei, ftString).Add(QStringLiteral("jzStyle"), stay.jzStyle, ftString);
    p.Add(QStringLiteral("djTime"), DateOrNull(stay.djTime), ftDateTime);
    p.Add(QStringLiteral("LeaveDate"), DateOrNull(stay.LeaveDate), ftDateTime);
    // The room counts stay 0 in a stay row, while a team row has djlsh 0 and an empty room number.
    // Summing RoomCnt over the table thus counts team rooms only.
    p.Add(QStringLiteral("RoomCnt"), 0, ftInteger).Add(QStringLiteral("wjzCnt"), 0, ftInteger);
    p.Add(QStringLiteral("jzCnt"), 0, ftInteger);
    p.Add(QStringLiteral("zsFei"), stay.zsFei, ftCurrency).Add(QStringLiteral("dhFei"), stay.dhFei, ftCurrency);
    p.Add(QStringLiteral("hfFei"), stay.hfFei, ftCurrency).Add(QStringLiteral("qtFei"), stay.qtFei, ftCurrency);
    p.Add(QStringLiteral("jzMoney"), stay.jzMoney, ftCurrency)
        .Add(QStringLiteral("LeftYaJin"), stay.LeftYaJin, ftCurrency);
    p.Add(QStringLiteral("YaJin"), stay.YaJin, ftCurrency).Add(QStringLiteral("AgreeReward"), 0.0, ftCurrency);
    p.Add(QStringLiteral("YingBu"), stay.YingBu, ftCurrency);
    InsertStatRow(table, p);
}

void InsertTeamStatRow(const TTuanDuiInfo &team, const QString &table)
{
    // Counted afresh by team number, as in UpdateTeamRow, so both kinds of team row show room
    // counts obtained in the same way.
    const int jzCnt = CountTeamCheckedOutRooms(team.Tuandui_id);
    const int wjzCnt = CountTeamInHouseRooms(team.Tuandui_id);
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), 0, ftInteger).Add(QStringLiteral("RoomNum"), QString(), ftString);
    p.Add(QStringLiteral("JDDX"), team.JDDX, ftString).Add(QStringLiteral("Tuandui_id"), team.Tuandui_id, ftInteger);
    p.Add(QStringLiteral("AgreementCode"), team.AgreementCode, ftString);
    p.Add(QStringLiteral("jzDanWei"), team.jzDanWei, ftString).Add(QStringLiteral("jzStyle"), team.jzStyle, ftString);
    p.Add(QStringLiteral("djTime"), DateOrNull(team.djTime), ftDateTime);
    p.Add(QStringLiteral("LeaveDate"), DateOrNull(team.LeaveDate), ftDateTime);
    p.Add(QStringLiteral("RoomCnt"), jzCnt + wjzCnt, ftInteger).Add(QStringLiteral("wjzCnt"), wjzCnt, ftInteger);
    p.Add(QStringLiteral("jzCnt"), jzCnt, ftInteger);
    p.Add(QStringLiteral("zsFei"), team.zsFei, ftCurrency).Add(QStringLiteral("dhFei"), team.dhFei, ftCurrency);
    p.Add(QStringLiteral("hfFei"), team.hfFei, ftCurrency).Add(QStringLiteral("qtFei"), team.qtFei, ftCurrency);
    // Derived from YingBu as in the master, whereas a stay row takes the LeftYaJin held by the
    // stay itself.
    p.Add(QStringLiteral("jzMoney"), team.jzMoney, ftCurrency)
        .Add(QStringLiteral("LeftYaJin"), -team.YingBu, ftCurrency);
    p.Add(QStringLiteral("YaJin"), team.YaJin, ftCurrency)
        .Add(QStringLiteral("AgreeReward"), team.AgreeReward, ftCurrency);
    p.Add(QStringLiteral("YingBu"), team.YingBu, ftCurrency);
    InsertStatRow(table, p);
}

void SetJDDXMasterCaptions(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    // The general width goes first; the loops below then narrow the number, date and count
    // columns, so their order must be kept.
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        dataSet->Fields()[i]->SetDisplayWidth(15);
    auto field = [dataSet](const char *name) { return dataSet->FieldByName(QLatin1String(name)); };
    for (const char *name : {"Tuandui_id", "djTime", "LeaveDate"})
        field(name)->SetDisplayWidth(10);
    for (const char *name : {"RoomCnt", "jzCnt", "wjzCnt"})
        field(name)->SetDisplayWidth(6);
    static const struct {
        const char *name;
        const char *label;
    } labels[] = {{"Tuandui_id", "团队编号"},
                  {"JDDX", "接待对象"},
                  {"AgreementCode", "会员-协议"},
                  {"jzDanWei", "结帐单位"},
                  {"jzStyle", "结帐方式"},
                  {"djTime", "登记时间"},
                  {"LeaveDate", "预计离店"},
                  {"RoomCnt", "房间数"},
                  {"jzCnt", "已结帐"},
                  {"wjzCnt", "未结帐"},
                  {"zsFei", "住宿费合计"},
                  {"dhFei", "电话费合计"},
                  {"qtFei", "其它消费合计"},
                  {"hfFei", "换房费合计"},
                  {"YaJin", "押金合计"},
                  {"AgreeReward", "已审核返点金额"},
                  {"jzMoney", "消费合计"},
                  {"LeftYaJin", "剩余押金合计"},
                  {"YingBu", "应补金额"}};
    // The labels are narrow string literals, so they are decoded as UTF-8 explicitly to keep the
    // Chinese text intact.
    for (const auto &l : labels)
        field(l.name)->SetDisplayLabel(QString::fromUtf8(l.label));
    for (const char *name :
         {"zsFei", "dhFei", "qtFei", "hfFei", "jzMoney", "YaJin", "AgreeReward", "LeftYaJin", "YingBu"})
        field(name)->OnGetText = &TdmConnect::CurrencyGetText;
    for (const char *name : {"RoomCnt", "jzCnt", "wjzCnt", "Tuandui_id"})
        field(name)->OnGetText = &TdmConnect::IntegerGetText;
    // Looked up with FindField because the column is optional here: the unit builders write djlsh,
    // the master builders do not.
    if (TField *f = dataSet->FindField(QStringLiteral("djlsh")))
        f->OnGetText = &TdmConnect::IntegerGetText;
    field("Tuandui_id")->SetAlignment(taLeftJustify);
    field("Id")->SetVisible(false);
    // In the rows of both master builders YingBu is the exact negative of LeftYaJin, so the
    // visible column already shows the amount with the opposite sign.
    field("YingBu")->SetVisible(false);
}
