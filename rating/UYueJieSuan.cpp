/*
 * Settles phones by month in SQL: it turns settlement days into periods, counts and sums the calls
 * of five tables within them, and upserts one YueJieSuan row per phone and month. The whole-month
 * and one-phone entry points both end in SettleMonth, which binds the values and runs the single
 * statement SettlementSql builds. Each row takes over the allowance left in the previous month's
 * row, so months have to be settled in calendar order. The callers that start a settlement hold
 * g_YueJieSuanLock, and the upsert needs the unique key made by AddYueJieSuanUniqueKey. The
 * remaining code checks the typed rule, copies a month into a work table for querying, and reads
 * rows back with their money rounded for display.
 */
#include "rating/UYueJieSuan.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdTongJi.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

// Taken in RecomputeYueTongJiMonth and TPhoneUser::CalcMonth, not in SettleMonth or
// TYueJieSuan::Calc, so new code calling those two directly has to take it first.
TqvCriticalSection g_YueJieSuanLock;

namespace {

// Guards only g_yjsRunner: a std::function may not be copied in one thread while another assigns
// it.
QMutex g_yjsRunnerLock;
TYueTongJiRunner g_yjsRunner;

using CYjs = TRecordColumn<TYueJieSuan>;
// The order matters: YjsColumnNames turns it into the insert list, and the final select of
// SettlementSql supplies its values by position. A column added, removed or moved here needs the
// same change in that select, or values land in the wrong columns. The same table drives loading,
// Save and the check of sort columns.
const CYjs kYjsColumns[] = {
    CYjs::Text("PhoneNum", [](TYueJieSuan &r) -> QString & { return r.PhoneNum; }),
    CYjs::Text("UserName", [](TYueJieSuan &r) -> QString & { return r.UserName; }),
    CYjs::Text("Dept", [](TYueJieSuan &r) -> QString & { return r.Dept; }),
    CYjs::Text("Account", [](TYueJieSuan &r) -> QString & { return r.Account; }),
    CYjs::Text("AccountUser", [](TYueJieSuan &r) -> QString & { return r.AccountUser; }),
    CYjs::Text("AgreeNum", [](TYueJieSuan &r) -> QString & { return r.AgreeNum; }),
    CYjs::Int("Nian", [](TYueJieSuan &r) -> int & { return r.Nian; }),
    CYjs::Int("Yue", [](TYueJieSuan &r) -> int & { return r.Yue; }),
    CYjs::Int("Ri", [](TYueJieSuan &r) -> int & { return r.Ri; }),
    CYjs::Date("QSSJ", [](TYueJieSuan &r) -> QDateTime & { return r.QSSJ; }),
    CYjs::Date("ZZSJ", [](TYueJieSuan &r) -> QDateTime & { return r.ZZSJ; }),
    CYjs::Int("gjCS", [](TYueJieSuan &r) -> int & { return r.gjCS; }),
    CYjs::Int("gnCS", [](TYueJieSuan &r) -> int & { return r.gnCS; }),
    CYjs::Int("bdCS", [](TYueJieSuan &r) -> int & { return r.bdCS; }),
    CYjs::Int("ipCS", [](TYueJieSuan &r) -> int & { return r.ipCS; }),
    CYjs::Int("ptCS", [](TYueJieSuan &r) -> int & { return r.ptCS; }),
    CYjs::Money("gjMoney", [](TYueJieSuan &r) -> double & { return r.gjMoney; }),
    CYjs::Money("gnMoney", [](TYueJieSuan &r) -> double & { return r.gnMoney; }),
    CYjs::Money("bdMoney", [](TYueJieSuan &r) -> double & { return r.bdMoney; }),
    CYjs::Money("ipMoney", [](TYueJieSuan &r) -> double & { return r.ipMoney; }),
    CYjs::Money("ptMoney", [](TYueJieSuan &r) -> double & { return r.ptMoney; }),
    CYjs::Money("sumMoney", [](TYueJieSuan &r) -> double & { return r.sumMoney; }),
    CYjs::Money("YueZuJin", [](TYueJieSuan &r) -> double & { return r.YueZuJin; }),
    CYjs::Money("YueBuZhu", [](TYueJieSuan &r) -> double & { return r.YueBuZhu; }),
    CYjs::Money("LeftBuZhu", [](TYueJieSuan &r) -> double & { return r.LeftBuZhu; }),
    CYjs::Money("LastLeftBuZhu", [](TYueJieSuan &r) -> double & { return r.LastLeftBuZhu; }),
    CYjs::Money("YingJiaoHuaFei", [](TYueJieSuan &r) -> double & { return r.YingJiaoHuaFei; }),
    CYjs::Bool("BLeftBuZhuToZero", [](TYueJieSuan &r) -> bool & { return r.BLeftBuZhuToZero; }),
    CYjs::Bool("BGuoLvJuXiang", [](TYueJieSuan &r) -> bool & { return r.BGuoLvJuXiang; }),
    CYjs::Bool(
        "BShiHua", [](TYueJieSuan &r) -> bool & { return r.BShiHua; }, cfOptional),
    CYjs::Text("Operator", [](TYueJieSuan &r) -> QString & { return r.Operator; }),
};

// The columns the settlement writes, and those an upsert replaces (all but the key).
QStringList YjsColumnNames()
{
    QStringList names;
    for (const CYjs &c : kYjsColumns)
        names << QLatin1String(c.name);
    return names;
}

// In the upsert, "excluded" is the row that was about to be inserted, so an existing row takes
// over its new values. Both databases reject the conflict clause unless a unique index covers
// exactly PhoneNum, Nian and Yue.
QString UpsertTail()
{
    QStringList sets;
    for (const QString &c : YjsColumnNames())
        if (c != QLatin1String("PhoneNum") && c != QLatin1String("Nian") && c != QLatin1String("Yue"))
            sets << QStringLiteral("%1 = excluded.%1").arg(c);
    return QStringLiteral(" on conflict (PhoneNum, Nian, Yue) do update set ") + sets.join(QStringLiteral(", "));
}

// January goes back to December of the year before: 2024, 1 gives 2023, 12.
void YjsPrevMonth(int year, int month, int &py, int &pm)
{
    py = month == 1 ? year - 1 : year;
    pm = month == 1 ? 12 : month - 1;
}

// Before this an InitDateTime counts as not set (the zero date of older databases).
const QDateTime kYjsNoDate(QDate(1900, 1, 1), QTime(0, 0));

// The settlement periods of a month, one row (Ri, q0, z0) per settlement day, every value bound; [lo, hi)
// spans them all.
QString SettlementDays(int year, int month, const QList<int> &days, TqvSqlParams &p, QDateTime &lo, QDateTime &hi)
{
    int py = 0, pm = 0;
    YjsPrevMonth(year, month, py, pm);
    QStringList rows;
    for (int i = 0; i < days.size(); ++i) {
        const QDateTime q0 = YueJieSuanBoundary(py, pm, days[i]);
        const QDateTime z0 = YueJieSuanBoundary(year, month, days[i]);
        // The first day sets both ends, since lo and hi arrive unset; later days only widen them.
        // For March 2024 with days 5 and 21 the periods are 5 February to 5 March and 21 February
        // to 21 March, so lo is 5 February and hi is 21 March.
        lo = i == 0 || q0 < lo ? q0 : lo;
        hi = i == 0 || z0 > hi ? z0 : hi;
        p.Add(QStringLiteral("Ri%1").arg(i), days[i], ftInteger);
        p.Add(QStringLiteral("Q%1").arg(i), q0, ftDateTime);
        p.Add(QStringLiteral("Z%1").arg(i), z0, ftDateTime);
        // The days have to be distinct: a repeated one would join each of its phones twice and put
        // the same key into the upsert twice.
        rows << QStringLiteral("select cast(:Ri%1 as int) as Ri, %2 as q0, %3 as z0")
                    .arg(i)
                    .arg(TimestampParam(QStringLiteral("Q%1").arg(i)), TimestampParam(QStringLiteral("Z%1").arg(i)));
    }
    p.Add(QStringLiteral("Lo"), lo, ftDateTime);
    p.Add(QStringLiteral("Hi"), hi, ftDateTime);
    return rows.join(QStringLiteral(" union all "));
}

// The upsert of the month of every phone whose settlement day is one of `days` (and, with a phone, of that
// phone only), in one statement.
//
// A whole month is read in the order the calls were stored: each call table once, through its
// startDateTime index over [Lo, Hi), every call looked up among the phones (`per`) and counted when it
// falls in its phone's own period. Read phone by phone through the (PhoneNum, startDateTime) index, every
// call row is fetched out of order, several times slower on SQLite. SQLite keeps the order of a CROSS JOIN
// (PostgreSQL plans it as any join), so the call table comes first; one phone is read phone first, through
// that index. Calls are grouped by the phone user's integer key, cheaper to sort or hash than the number.
// `per` is materialised on SQLite (one automatic index on PhoneNum for every call table) and inline on
// PostgreSQL, which plans a materialised CTE without statistics and would hash the calls instead of the
// phones.
// Each category adds its calls' charges as the call lists show them (ShownCallMoneySumSql), so that the
// statement reads what the phone's call list of the month adds up to; rent, allowance, what is due and what
// is left are not rounded here.
QString SettlementSql(const QString &days, bool onePhone)
{
    // The alias is also the name of the category's CTE and the prefix of its result columns: "gj"
    // yields gjCS and gjMoney, which the final select names literally.
    static const struct {
        const char *table;
        const char *alias;
    } tables[] = {{"gjhd", "gj"}, {"gnhd", "gn"}, {"teshuhuadan", "bd"}, {"IPhd", "ip"}, {"pthd", "pt"}};
    QString categories, joins, counts, money, sum;
    for (const auto &t : tables) {
        const QString a = QLatin1String(t.alias);
        const QString from = onePhone ? QStringLiteral("per p cross join %1 c").arg(QLatin1String(t.table))
                                      : QStringLiteral("%1 c cross join per p").arg(QLatin1String(t.table));
        // The :Lo to :Hi range only narrows the index scan; the comparison with QSSJ and ZZSJ
        // decides whether a call belongs to the phone. With BGuoLvJuXiang on, a call is left out
        // when its number begins with a JuXiang entry: entry "114" drops "1145". Blank entries are
        // skipped because an empty prefix would match every number. The pt table counts only for
        // phones with BShiHua on; the others get 0.
        categories +=
            QStringLiteral(
                ", %1 as (select p.PerId as k, count(*) as cs, %4 as hf from %2 "
                " where c.startDateTime >= :Lo and c.startDateTime < :Hi and c.PhoneNum = p.PhoneNum "
                " and c.startDateTime >= p.QSSJ and c.startDateTime < p.ZZSJ and c.BAccount = :No %3 "
                " and (p.BGuoLvJuXiang = :No or not exists (select 1 from MianFeiJuXiang f "
                " where trim(f.JuXiang) <> '' and substr(c.callNum, 1, length(trim(f.JuXiang))) = trim(f.JuXiang))) "
                " group by p.PerId) ")
                .arg(a, from, a == QLatin1String("pt") ? QStringLiteral(" and p.BShiHua = :Yes ") : QString(),
                     ShownCallMoneySumSql(QStringLiteral("c.callMoney")));
        // A left join, with the nulls turned into 0 below, keeps phones that made no calls: they
        // still owe rent and need a row to carry their allowance on.
        joins += QStringLiteral(" left join %1 on %1.k = per.PerId ").arg(a);
        counts += QStringLiteral(", coalesce(%1.cs, 0) as %1CS").arg(a);
        money += QStringLiteral(", coalesce(%1.hf, 0) as %1Money").arg(a);
        sum += (sum.isEmpty() ? QString() : QStringLiteral(" + ")) + a + QStringLiteral("Money");
    }
    const bool postgres = dmConnect->Dialect() == TSqlDialect::Postgres;
    // The two expressions are each other's negative, and the statement cuts both at 0, so at most
    // one is positive. With 10 left over, allowance 50, calls 45 and rent 20, left is -5 and
    // stored as 0, and 5 is due. With calls of 30, 10 is left and nothing is due.
    const QString left = QStringLiteral("LastLeftBuZhu + YueBuZhu - sumMoney - YueZuJin");
    const QString due = QStringLiteral("sumMoney + YueZuJin - LastLeftBuZhu - YueBuZhu");
    // The CTEs build on one another: days, per (phones with their narrowed period), one per
    // category, sums (with last month's LeftBuZhu, 0 if there is no such row), tot. The closing
    // "where 1 = 1" keeps SQLite from reading the "on" of "on conflict" as a join condition.
    // QString::arg takes at most nine texts at once, so %10 and %11 are filled by a second call;
    // the texts put in first must therefore hold no %n of their own.
    return QStringLiteral(
               " with days as (%1), per as %2 (select j.id as PerId, j.PhoneNum, j.UserName, j.Dept, j.AgreeNum, "
               " j.Ri, case when j.InitDateTime > d.q0 then j.InitDateTime else d.q0 end as QSSJ, "
               " case when j.InitDateTime > d.z0 then j.InitDateTime else d.z0 end as ZZSJ, "
               " coalesce(j.YueZuJin, 0) as YueZuJin, coalesce(j.YueBuZhu, 0) as YueBuZhu, "
               " coalesce(j.BLeftBuZhuToZero, :No) as BLeftBuZhuToZero, "
               " coalesce(j.BGuoLvJuXiang, :No) as BGuoLvJuXiang, coalesce(j.BShiHua, :No) as BShiHua "
               " from JiXiangPeiZhi j join days d on d.Ri = j.Ri where j.InitDateTime > :NoDate %3) %4, "
               " sums as (select per.* %5 %6, coalesce(prev.LeftBuZhu, 0) as LastLeftBuZhu from per %7 "
               " left join YueJieSuan prev on prev.PhoneNum = per.PhoneNum and prev.Nian = :PNian and prev.Yue = "
               ":PYue), "
               " tot as (select sums.*, %8 as sumMoney from sums) "
               " insert into YueJieSuan (%9) select PhoneNum, UserName, Dept, '', '', AgreeNum, "
               " cast(:Nian as int), cast(:Yue as int), Ri, QSSJ, ZZSJ, gjCS, gnCS, bdCS, ipCS, ptCS, "
               " gjMoney, gnMoney, bdMoney, ipMoney, ptMoney, sumMoney, YueZuJin, YueBuZhu, "
               " case when BLeftBuZhuToZero = :Yes then 0 when %10 > 0 then %10 else 0 end, LastLeftBuZhu, "
               " case when %11 > 0 then %11 else 0 end, BLeftBuZhuToZero, BGuoLvJuXiang, BShiHua, "
               " cast(:Operator as varchar(50)) from tot where 1 = 1 ")
               .arg(days, postgres ? QStringLiteral("not materialized") : QStringLiteral("materialized"),
                    onePhone ? QStringLiteral(" and j.PhoneNum = :PhoneNum ") : QString(), categories, counts, money,
                    joins, sum, YjsColumnNames().join(QStringLiteral(", ")))
               .arg(left, due) +
           UpsertTail();
}

// Settles the phones of the settlement days (one phone when given) for the month; returns the rows written.
int SettleMonth(int year, int month, const QList<int> &days, const QString &phone)
{
    // Without a day SettlementDays returns empty text, and the days CTE would not be valid SQL.
    if (days.isEmpty())
        return 0;
    int py = 0, pm = 0;
    YjsPrevMonth(year, month, py, pm);
    TqvSqlParams p;
    QDateTime lo, hi;
    const QString daysSql = SettlementDays(year, month, days, p, lo, hi);
    p.Add(QStringLiteral("NoDate"), kYjsNoDate, ftDateTime);
    p.Add(QStringLiteral("No"), false, ftBoolean);
    p.Add(QStringLiteral("Yes"), true, ftBoolean);
    p.Add(QStringLiteral("Nian"), year, ftInteger);
    p.Add(QStringLiteral("Yue"), month, ftInteger);
    p.Add(QStringLiteral("PNian"), py, ftInteger);
    p.Add(QStringLiteral("PYue"), pm, ftInteger);
    p.Add(QStringLiteral("Operator"), CurrentOperatorName(), ftString);
    // Bound under the same condition that makes SettlementSql name :PhoneNum; the two have to
    // change together.
    if (!phone.isEmpty())
        p.Add(QStringLiteral("PhoneNum"), phone, ftString);
    try {
        return dmConnect->ADOConnection->ForCurrentThread()->Execute(SettlementSql(daysSql, !phone.isEmpty()), p);
    } catch (const Exception &e) {
        // The database's reason is kept behind the heading, and throwing again lets the failure
        // reach the surrounding transaction.
        throw Exception(QStringLiteral("追加或修改月结算记录. \r\n") + e.Message());
    }
}

TADOConnection *YjsConn()
{
    return ConnectModule().ADOConnection.get();
}

} // namespace

// --- Periods ----------------------------------------------------------------------------------------------

QDateTime YueJieSuanBoundary(int year, int month, int ri)
{
    // The end of one month and the start of the next come from the same call, so consecutive
    // periods meet without gap or overlap even where the day is clamped: with day 31, February
    // 2024 ends and March starts on the 29th. The month has to be 1 to 12, because an invalid date
    // has no days to clamp to.
    const QDate first(year, month, 1);
    return QDateTime(QDate(year, month, qBound(1, ri, first.daysInMonth())), QTime(0, 0));
}

// The same narrowing is written in SQL in SettlementSql (QSSJ and ZZSJ of per), so a change to the
// rule belongs in both places.
void YueJieSuanPeriod(int year, int month, int ri, const QDateTime &init, QDateTime &from, QDateTime &to)
{
    int py = 0, pm = 0;
    YjsPrevMonth(year, month, py, pm);
    from = YueJieSuanBoundary(py, pm, ri);
    to = YueJieSuanBoundary(year, month, ri);
    // For March with day 21, an init of 1 March gives 1 to 21 March. An init of 25 March moves
    // both ends to 25 March, and the half-open period is then empty instead of running backwards.
    if (init.isValid() && init > to)
        to = init;
    if (init.isValid() && from < init)
        from = init;
}

// --- TYueJieSuan ------------------------------------------------------------------------------------------

void TYueJieSuan::LoadFromDataSet(TDataSet *ds)
{
    // Resetting the whole object keeps values of an earlier row from surviving when it is used
    // again.
    if (ds->IsEmpty()) {
        *this = TYueJieSuan();
        return;
    }
    LoadColumns(kYjsColumns, *this, ds);
}

// Only the phone number of user is used; the day and the start are read from the database. They
// are checked here because SettlementSql silently skips a phone without them. After the upsert the
// row is read back, so the object holds the stored values.
bool TYueJieSuan::Calc(int year, int month, const TPhoneUser &user)
{
    const QString phone = user.PhoneNum.trimmed();
    TqvSqlParams p;
    p.Add(QStringLiteral("PhoneNum"), phone, ftString);
    TADOQuery rule(YjsConn());
    int ri = 0;
    QDateTime init;
    ReadFirstRow(
        rule, QStringLiteral(" select Ri, InitDateTime from JiXiangPeiZhi where PhoneNum = :PhoneNum "),
        [&](TDataSet *row) {
            ri = row->FieldByName(QStringLiteral("Ri"))->AsInteger();
            init = row->FieldByName(QStringLiteral("InitDateTime"))->AsDateTime();
        },
        p);
    // ri starts at 0, so a phone for which no rule row was read ends here too.
    if (ri <= 0)
        throw Exception(QStringLiteral("没有设置电话: %1 的月统计结算日。").arg(phone));
    // The same limit as :NoDate in SettlementSql. Without this test such a phone would settle
    // nothing, and the read below could return a row from an earlier run.
    if (!init.isValid() || init <= kYjsNoDate)
        throw Exception(QStringLiteral("没有设置电话: %1 的月统计初始时间。").arg(phone));
    QvTransaction([&] { SettleMonth(year, month, {ri}, phone); });
    // p still holds PhoneNum from the rule query, so only the year and month are added.
    p.Add(QStringLiteral("Nian"), year, ftInteger).Add(QStringLiteral("Yue"), month, ftInteger);
    TADOQuery row(YjsConn());
    ReadFirstRow(
        row, QStringLiteral(" select * from YueJieSuan where PhoneNum = :PhoneNum and Nian = :Nian and Yue = :Yue "),
        [this](TDataSet *ds) { LoadFromDataSet(ds); }, p);
    return true;
}

// Writes the fields as they stand and derives nothing: sumMoney, LeftBuZhu and YingJiaoHuaFei have
// to be set beforehand, unlike in SettleMonth, where SQL computes them.
void TYueJieSuan::Save() const
{
    TqvSqlParams p;
    BindColumns(kYjsColumns, *this, p);
    const QStringList names = YjsColumnNames();
    QStringList values;
    // The parameters carry the column names, so column and value lists stay paired in the order of
    // kYjsColumns.
    for (const QString &n : names)
        values << QLatin1Char(':') + n;
    const QString sql = QStringLiteral(" insert into YueJieSuan (%1) values (%2) ")
                            .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))) +
                        UpsertTail();
    try {
        g_SqlFunc->ExecSql(sql, p);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("追加或修改月结算记录. \r\n") + e.Message());
    }
}

// Looks at the year and month only; one row of another phone is enough, whatever PhoneNum the
// object holds.
bool TYueJieSuan::HasMonth() const
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Nian"), Nian, ftInteger).Add(QStringLiteral("Yue"), Yue, ftInteger);
    return g_SqlFunc->QueryInt(QStringLiteral(" select Count(*) as  Cnt from YueJieSuan "
                                              " Where Nian = :Nian And Yue = :Yue "),
                               p) > 0;
}

bool TYueJieSuan::IsEmpty()
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*)  as Cnt from YueJieSuan  ")) == 0;
}

// Over an empty table SQL's Max yields one row holding null, so IsEmpty is the way to tell that
// case.
int TYueJieSuan::MaxNian()
{
    return g_SqlFunc->QueryInt(QStringLiteral(" Select Max(Nian) as Nian from YueJieSuan "));
}

// Asked per year because months do not compare across years: with 2023/12 and 2024/2 stored, the
// largest Yue overall is 12, but the latest month is 2.
int TYueJieSuan::MaxYue(int year)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Nian"), year, ftInteger);
    return g_SqlFunc->QueryInt(QStringLiteral(" Select Max(Yue) as Yue from YueJieSuan Where Nian = :Nian "), p);
}

// --- A whole month ----------------------------------------------------------------------------------------

TYueTongJiRun RecomputeYueTongJiMonth(int year, int month)
{
    // Held from the reading of the rules to the end of the transaction, so a CalcMonth on another
    // thread waits for the whole run.
    TqvCsGuard lock(g_YueJieSuanLock);
    TYueTongJiRun run;
    TqvSqlParams p;
    p.Add(QStringLiteral("NoDate"), kYjsNoDate, ftDateTime);
    {
        TADOQuery q(YjsConn());
        // The exact opposite of the filter on the settlement days below and of the one in
        // SettlementSql: a phone is either reported here or settled. Change one condition and the
        // others have to follow.
        q.SQL.SetText(QStringLiteral(" select PhoneNum, UserName, Ri from JiXiangPeiZhi where Ri is null or Ri <= 0 "
                                     " or InitDateTime is null or InitDateTime <= :NoDate order by PhoneNum "));
        q.Parameters.AssignValues(*p.Params());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString phone = q.FieldByName(QStringLiteral("PhoneNum"))->AsString().trimmed();
            const QString user = q.FieldByName(QStringLiteral("UserName"))->AsString().trimmed();
            // A phone lacking both the day and the start is reported once, for the day.
            const bool noDay = q.FieldByName(QStringLiteral("Ri"))->AsInteger() <= 0;
            run.Errors << QStringLiteral(
                              "没有指定电话号码为:%1,用户名称为:%2 的月统计%3,请在'月统计管理'中指定月统计规则%4")
                              .arg(phone, user, noDay ? QStringLiteral("结算日") : QStringLiteral("初始时间"),
                                   noDay ? QStringLiteral("！") : QStringLiteral("。"));
        }
        q.Close();
    }
    QStringList dayTexts;
    // Phones sharing a day share one period row, so three phones with days 5, 21 and 21 give the
    // list 5, 21.
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct Ri from JiXiangPeiZhi where Ri > 0 "
                                           " and InitDateTime > :NoDate order by Ri "),
                            QStringLiteral("Ri"), dayTexts, p);
    QList<int> days;
    for (const QString &day : dayTexts)
        days << day.toInt();
    // The empty phone number selects the whole-month form of the statement. If no phone has a
    // rule, the day list is empty and Settled is 0.
    QvTransaction([&] { run.Settled = SettleMonth(year, month, days, QString()); });
    return run;
}

// The object is only a vehicle: the result is the stored row, and the exceptions of Calc pass on
// to the caller.
void TPhoneUser::CalcMonth(int year, int month) const
{
    TqvCsGuard lock(g_YueJieSuanLock);
    TYueJieSuan settlement;
    settlement.Calc(year, month, *this);
}

void SetYueTongJiRunner(TYueTongJiRunner runner)
{
    QMutexLocker lock(&g_yjsRunnerLock);
    g_yjsRunner = std::move(runner);
}

// Returns a copy, so the caller runs it after the lock is released and a long settlement does not
// block SetYueTongJiRunner. The copy is empty until one is installed and has to be tested first,
// as calling an empty std::function throws.
TYueTongJiRunner YueTongJiRunner()
{
    QMutexLocker lock(&g_yjsRunnerLock);
    return g_yjsRunner;
}

void RunYueTongJiJob(const TPhoneUser &user, int year, int month)
{
    user.CalcMonth(year, month);
}

// --- Rules ------------------------------------------------------------------------------------------------

void ApplyYueTongJiRule(const TPhoneUser &user, int scope)
{
    // Rows computed under the old rule must not remain beside the new one, so both changes succeed
    // or fail together. The deletion also removes the carried allowance: the next month settled
    // for these phones starts with LastLeftBuZhu 0.
    QvTransaction([&] {
        SaveYueTongJiRule(user, scope);
        TqvSqlParams p;
        QString sql = QStringLiteral(" delete from YueJieSuan ");
        // Scopes 0 and 1 add a condition; with another value the statement has none and empties
        // the table.
        if (scope == 0) {
            sql += QStringLiteral(" where PhoneNum = :PhoneNum ");
            p.Add(QStringLiteral("PhoneNum"), user.PhoneNum.trimmed(), ftString);
        } else if (scope == 1) {
            sql += QStringLiteral(" where UserName = :UserName ");
            p.Add(QStringLiteral("UserName"), user.UserName.trimmed(), ftString);
        }
        g_SqlFunc->ExecSql(sql, p);
    });
}

// Stopping at 28 gives a day that every month has, so YueJieSuanBoundary need not clamp it. " 15 "
// gives 15, "31" gives 28 and "-3" gives 21; digits too long for an int fail to parse and also
// give 21.
int YueTongJiRuleDay(const QString &typed)
{
    bool ok = false;
    const int ri = typed.trimmed().toInt(&ok);
    if (!ok || ri <= 0)
        return 21;
    return std::min(ri, 28);
}

// Compares numbers, not text, so "021" counts as 21 and needs no note, while "30" is announced as
// 28 and "abc" as 21.
QString YueTongJiRuleDayNote(const QString &typed)
{
    bool ok = false;
    const int ri = typed.trimmed().toInt(&ok);
    if (ok && ri == YueTongJiRuleDay(typed))
        return QString();
    return QStringLiteral("结算日为1到28日，将按%1日结算。").arg(YueTongJiRuleDay(typed));
}

TqvRefusal ReadYueTongJiRuleInput(const TYueTongJiRuleInput &in, TYueTongJiRule &rule)
{
    auto money = [](const QString &text, double &value) {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            value = 0;
            return true;
        }
        bool ok = false;
        value = t.toDouble(&ok);
        return ok && std::isfinite(value);
    };
    // Both amounts are parsed into locals before rule is touched, so a refusal leaves the caller's
    // rule as it was. If both are wrong, the rent box is named first.
    double rent = 0, allowance = 0;
    if (!money(in.YueZuJin, rent))
        return {QStringLiteral("EditYueZuJin"), QStringLiteral("月租金必须是数字。")};
    if (!money(in.YueBuZhu, allowance))
        return {QStringLiteral("EditYueBuZhu"), QStringLiteral("月补助必须是数字。")};
    rule.InitDateTime = in.InitDateTime;
    rule.YueZuJin = rent;
    rule.YueBuZhu = allowance;
    rule.Ri = YueTongJiRuleDay(in.Ri);
    rule.BYaJinControl = in.BYaJinControl;
    rule.BLeftBuZhuToZero = in.BLeftBuZhuToZero;
    rule.BGuoLvJuXiang = in.BGuoLvJuXiang;
    rule.BShiHua = in.BShiHua;
    return {};
}

// --- The monthly query ------------------------------------------------------------------------------------

namespace {

// A column name cannot be bound as a parameter and goes into the statement as text, so only names
// from kYjsColumns are let through. Case is ignored and the table's own spelling returned:
// "phonenum" gives "PhoneNum", and so does blank text.
QString CheckedYueJieSuanColumn(const QString &column)
{
    const QString c = column.trimmed().isEmpty() ? QStringLiteral("PhoneNum") : column.trimmed();
    for (const QString &n : YjsColumnNames())
        if (n.compare(c, Qt::CaseInsensitive) == 0)
            return n;
    throw Exception(QStringLiteral("月统计表没有字段: %1").arg(column));
}

} // namespace

bool RunYueJieSuanQuery(const TYueJieSuanQuery &query, TTmpTableMgr &tables, TDHCXOption &option, TYueJieSuan &first)
{
    first = TYueJieSuan();
    first.Nian = query.Nian;
    first.Yue = query.Yue;
    if (!first.HasMonth())
        return false;
    // Checked before the old work tables are dropped, so an unknown sort column raises while the
    // previous result still exists.
    const QString order = CheckedYueJieSuanColumn(option.strOrderBy);
    TqvSqlParams p;
    // Keeps its default value if no symbol carries the code of the query.
    TqvCmpSymbol cmp;
    {
        TqvStrItems<TqvCmpSymbol> symbols;
        FillCmpSymbols({0, 1, 2, 3, 4, 5, 6}, symbols);
        for (int i = 0; i < symbols.Count(); ++i)
            if (symbols.GetItem(i)->Code == query.CmpCode)
                cmp = *symbols.GetItem(i);
    }
    const TFieldCompare compare{query.Field, query.FieldCaption, cmp, query.Value, query.AllValues};
    // Builds the SQL text and puts the values it needs into p, which is why the same p goes to the
    // insert below.
    const QString condition = FieldCompareCondition(compare, QString(), p, QStringLiteral("的含义是不需要查询。"));
    tables.DropAll();
    const QString work = tables.CreateTempTable(QStringLiteral("YueJieSuan"));
    option.strTableName = work;
    option.strOrderBy = order;
    // One list serves both the insert and the select, so the columns pair up by name however the
    // work table orders them.
    const QString columns = dmConnect->BuildFieldList(QStringLiteral("YueJieSuan"));
    p.Add(QStringLiteral("Nian"), query.Nian, ftInteger).Add(QStringLiteral("Yue"), query.Yue, ftInteger);
    // The four texts go in with one arg call, which does not scan what it has inserted, so a %
    // inside the condition is not taken for a placeholder.
    g_SqlFunc->ExecSql(QStringLiteral(" Insert Into %1(%2) select %2 from YueJieSuan where Nian = :Nian and "
                                      " Yue = :Yue and %3 order By %4 ")
                           .arg(work, columns, condition, order),
                       p);
    TADOQuery q(YjsConn());
    // Sorted again because a table does not promise to return rows in the order they were
    // inserted.
    ReadFirstRow(q, QStringLiteral(" select * from %1 Order By %2 ").arg(work, order),
                 [&](TDataSet *ds) { first.LoadFromDataSet(ds); });
    // Loading resets the whole object when no row matched the condition; the month asked for is
    // put back so that first still names it.
    first.Nian = query.Nian;
    first.Yue = query.Yue;
    // The period of the first row only; rows with another settlement day or a later start differ,
    // so the text built below lists every period.
    option.time1 = first.QSSJ;
    option.time2 = first.ZZSJ;
    // ZZSJ is the first moment after the period, so a call at exactly time2 belongs to the next
    // month.
    option.bTime2Exclusive = true;
    // Each settlement day of the rows copied, with its bounds as they are counted: from its first day at
    // 00:00:00 to the last second before the settlement day of the month.
    QStringList days, bounds;
    {
        TADOQuery periods(YjsConn());
        // InitDateTime can give phones of the same day different starts, so one day may appear
        // with several periods; days names it once, bounds lists each period.
        periods.SQL.SetText(QStringLiteral(" select distinct Ri, QSSJ, ZZSJ from %1 order by Ri, QSSJ ").arg(work));
        periods.Open();
        for (; !periods.Eof(); periods.Next()) {
            const QString day = periods.FieldByName(QStringLiteral("Ri"))->AsString().trimmed();
            const QDateTime from(periods.FieldByName(QStringLiteral("QSSJ"))->AsDateTime().date(), QTime(0, 0));
            const QDateTime end(periods.FieldByName(QStringLiteral("ZZSJ"))->AsDateTime().date(), QTime(0, 0));
            if (!days.contains(day))
                days << day;
            // The excluded end is shown as the last second counted: a ZZSJ of 2024-03-21 reads
            // 2024-03-20 23:59:59.
            bounds << QStringLiteral("结算日%1 从 %2 至 %3")
                          .arg(day, from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                               end.addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }
    if (bounds.size() == 1)
        bounds[0] = bounds[0].mid(bounds[0].indexOf(QStringLiteral("从"))); // one day: named once, before
    option.CxTiaoJian = query.FieldCaption + cmp.Caption + query.Value + QStringLiteral("   ") +
                        QStringLiteral("查询月份:%1年%2月    ").arg(query.Nian).arg(query.Yue) +
                        QStringLiteral("结算日:") + days.join(QStringLiteral("、")) +
                        QStringLiteral("\r\n\r\n起止时间: ") + bounds.join(QStringLiteral("；"));
    // Also reached when the month has rows but none met the condition: the work table is then
    // empty and first holds only the year and month.
    return true;
}

void SetupYueJieSuanColumns(TDataSet *ds)
{
    // The number after the label goes by the kind of column: 1 for counts, 2 for money, 3 for the
    // switches, 0 for the rest.
    static const TStatColumnLabel labels[] = {
        {"PhoneNum", "电话号码", 0},
        {"UserName", "用户名称", 0},
        {"Dept", "部门名称", 0},
        {"Account", "帐号", 0},
        {"AccountUser", "帐号用户", 0},
        {"AgreeNum", "合同号", 0},
        {"Nian", "年", 0},
        {"Yue", "月", 0},
        {"Ri", "计算规则|结算日", 0},
        {"QSSJ", "起始日期", 0},
        {"ZZSJ", "终止日期", 0},
        {"gjCS", "国际次数", 1},
        {"gnCS", "国内次数", 1},
        {"bdCS", "本地次数", 1},
        {"ipCS", "IP次数", 1},
        {"ptCS", "市话次数", 1},
        {"gjMoney", "国际长途", 2},
        {"gnMoney", "国内长途", 2},
        {"bdMoney", "本地网", 2},
        {"ipMoney", "IP电话", 2},
        {"ptMoney", "普通市话", 2},
        {"sumMoney", "话费合计", 2},
        {"YueZuJin", "月租金", 2},
        {"YueBuZhu", "月补助", 2},
        {"LeftBuZhu", "本月剩余补助", 2},
        {"LastLeftBuZhu", "上月剩余补助", 2},
        {"YingJiaoHuaFei", "应缴话费", 2},
        {"BLeftBuZhuToZero", "计算规则|剩余补助归零", 3},
        {"BGuoLvJuXiang", "计算规则|过滤自定义免费局向", 3},
        {"BShiHua", "计算规则|话费包含市话", 3},
        {"Operator", "操作员", 0},
    };
    ApplyStatColumnLabels(ds, labels, int(std::size(labels)));
    // Looked up with FindField and tested because a data set may come without this optional
    // column.
    if (TField *f = ds->FindField(QStringLiteral("BShiHua")))
        f->SetDisplayWidth(4);
}

namespace {
// The settlement rows an open query reads, their money columns as shown, and the totals of those.
TYueTongJiBiaoRows ReadShownMonthRows(TADOQuery &q)
{
    TYueTongJiBiaoRows result;
    // The money columns to round and total. A money field added to TYueJieSuan but not here would
    // be listed unrounded and its total would stay 0.
    static constexpr double TYueJieSuan::*kMoney[] = {
        &TYueJieSuan::gjMoney,   &TYueJieSuan::gnMoney,       &TYueJieSuan::bdMoney,       &TYueJieSuan::ipMoney,
        &TYueJieSuan::ptMoney,   &TYueJieSuan::sumMoney,      &TYueJieSuan::YueZuJin,      &TYueJieSuan::YueBuZhu,
        &TYueJieSuan::LeftBuZhu, &TYueJieSuan::LastLeftBuZhu, &TYueJieSuan::YingJiaoHuaFei};
    for (q.First(); !q.Eof(); q.Next()) {
        TYueJieSuan r;
        r.LoadFromDataSet(&q);
        // Rounded before adding, so the total matches the column as printed: three amounts of
        // 1.004 show as 1.00 each and total 3.00, where the raw sum 3.012 would show 3.01.
        for (double TYueJieSuan::*money : kMoney) {
            r.*money = ShownMoney(r.*money);
            result.Total.*money += r.*money;
        }
        result.Rows.push_back(r);
    }
    q.Close();
    // Adding doubles leaves small binary remainders even when each amount was rounded, so the
    // totals are rounded once more.
    for (double TYueJieSuan::*money : kMoney)
        result.Total.*money = ShownMoney(result.Total.*money);
    return result;
}
} // namespace

// Needs an option filled by RunYueJieSuanQuery, whose work table must still exist; strTableName
// goes into the statement as it is.
TYueTongJiBiaoRows YueTongJiBiaoRows(const TDHCXOption &option)
{
    const QString order = CheckedYueJieSuanColumn(option.strOrderBy);
    TADOQuery q(YjsConn());
    q.SQL.SetText(QStringLiteral(" select * from %1 Order By %2 ").arg(option.strTableName, order));
    q.Open();
    return ReadShownMonthRows(q);
}

QString YueJieSuanOfPhoneSql()
{
    return QStringLiteral(" select * from YueJieSuan where PhoneNum = :PhoneNum Order by Nian,Yue ASC ");
}

// The number is bound as given, without the trimming Calc does, so it has to match the stored
// text.
TYueTongJiBiaoRows YueJieSuanRowsOfPhone(const QString &phone)
{
    TADOQuery q(YjsConn());
    q.SQL.SetText(YueJieSuanOfPhoneSql());
    q.Parameters.ParamByName(QStringLiteral("PhoneNum"))->SetValue(phone);
    q.Open();
    return ReadShownMonthRows(q);
}

void AddYueJieSuanUniqueKey()
{
    if (!dmConnect || !dmConnect->TableExists(QStringLiteral("YueJieSuan")))
        return;
    TqvSqlParams p;
    p.Add(QStringLiteral("name"), QStringLiteral("ux_yuejiesuan_phonenum_nian_yue"), ftString);
    // PostgreSQL folds an unquoted index name to lower case and SQLite keeps it as written, so
    // both sides are compared in lower case.
    const QString exists = dmConnect->Dialect() == TSqlDialect::Postgres
                               ? QStringLiteral(" select count(*) from pg_indexes where lower(indexname) = :name ")
                               : QStringLiteral(" select count(*) from sqlite_master where type = 'index' "
                                                " and lower(name) = :name ");
    // Once the index exists duplicates cannot arise, so later calls skip the deletion.
    if (g_SqlFunc->QueryInt(exists, p) > 0)
        return;
    // The duplicates have to go first, as a unique index cannot be created over them. In one
    // transaction, a failure to create it also brings the deleted rows back.
    QvTransaction([] {
        // One row per phone and month: the newest of any duplicates stays.
        g_SqlFunc->ExecSql(QStringLiteral(" delete from YueJieSuan where id not in "
                                          " (select max(id) from YueJieSuan group by PhoneNum, Nian, Yue) "));
        g_SqlFunc->ExecSql(QStringLiteral(" CREATE UNIQUE INDEX IF NOT EXISTS UX_YueJieSuan_PhoneNum_Nian_Yue "
                                          " ON YueJieSuan (PhoneNum, Nian, Yue) "));
        g_SqlFunc->ExecSql(QStringLiteral(" DROP INDEX IF EXISTS IX_YueJieSuan_PhoneNum_Nian_Yue "));
    });
}
