// The night audit's bill computation: every in-house stay is recomputed and saved at one check-out time
// (RecomputeInHouseStays), on an embedded SQLite database made from the table scripts and filled with a
// hotel's history: 500 rooms, all let (450 individual guests, 50 rooms of 5 teams), 100,000 checked-out
// stays with their consumption, deposits and room changes, and 1,000,000 rated calls across the five call
// tables the bill reads (gjhd, gnhd, teshuhuadan, IPhd, pthd), spread over a year over the rooms' phones
// and other phone users. The checked-out stays' bills hold their calls as postings (ZhangDanHuaDan) and keep
// their times (ZhangDanShiDuan, a row per piece), made as the upgrade makes them for an old database
// (BuildBillCallsOnce), which is timed too.
//
//     bench_charges [checkedOut=100000] [calls=1000000] [runs=5]
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "hotel/UHotelUpgrade.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayCalls.h"
#include "hotel/Udmtolq.h"
#include "hotel/UqvJzPolicy.h"
#include "rating/Udmodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Fill lets every one of these rooms, so this is also the number of in-house stays each timed run
// computes.
const int kRooms = 500;
// Must divide evenly by kTeams. With 50 rooms and 4 teams, 50 / 4 gives 12 rooms a team, and the
// 49th team room would get team 1 + 48 / 12 = 5, which has no team row.
const int kTeamRooms = 50;
const int kTeams = 5;
// The one point in time everything hangs on: the history and the calls end before it, the in-house
// check-ins are counted back from it, and the timed runs use it as the check-out time.
const QDateTime kAudit(QDate(2024, 6, 30), QTime(23, 50, 0));

// Index 499 gives 1000 + 10 * 100 + 49 + 1 = 2050, so the 500 indexes give ten blocks of 50
// distinct numbers.
QString Room(int i)
{
    return QString::number(1000 + (i / 50 + 1) * 100 + i % 50 + 1); // 1101 … 1150, 1201 …
}

// One prepared INSERT run for many rows inside the caller's transaction.
class Inserter {
public:
    Inserter(QSqlDatabase db, const QString &sql) : m_query(db)
    {
        // Preparing at once makes a wrong table or column name fail here, before any row is
        // written.
        if (!m_query.prepare(sql))
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }
    // Binding is by position, so the values must come in the order of the question marks in the
    // statement, one for each.
    void Run(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        // The exception leaves Fill before its commit, so a failed row ends the whole run instead
        // of leaving a half-filled hotel to be measured.
        if (!m_query.exec())
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }

private:
    QSqlQuery m_query;
};

// The CPU time this thread has used: the bills' own work, whatever else the machine runs.
double ThreadCpuSeconds()
{
    timespec ts{};
    // The clock counts only the calling thread, so only the difference of two readings on the same
    // thread means anything, and work done on other threads is not in it.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The fixed-width form, from year down to second, makes text order the same as time order.
QString Stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Every random value comes from rnd in one fixed sequence, so the same seed and the same counts
// give the same hotel. Adding, removing or moving a draw changes all values drawn after it, and
// with them the totals printed at the end.
void Fill(QSqlDatabase db, QRandomGenerator &rnd, int checkedOut, qint64 calls)
{
    // One transaction spans all the inserts. Without it SQLite would commit each of the more than
    // a million rows by itself, which takes far longer.
    if (!db.transaction())
        throw std::runtime_error("no transaction");
    const QStringList levels = {QStringLiteral("标准间"), QStringLiteral("单人间"), QStringLiteral("套房")};
    // Runs parallel to levels; both are indexed by room index mod 3. Room index 4 is therefore a
    // 单人间 at 150 in its room row and in every stay that names it.
    const double prices[] = {180, 150, 380};
    Inserter room(db, "insert into FangJianSheZhi (RoomNum, kfDengJi, RoomState, BedCnt, RoomPrice, HourLimit, "
                      "sdHour, sdPrice, PricePerHour, djlsh, RentStyle, CurJDDX, ydNumber, BookStyle) values "
                      "(?, ?, ?, 2, ?, 5, 3, 50, 15, ?, 0, ?, 0, 0)");
    // In-house and checked-out stays share this column list, so both Run calls below pass the same
    // 13 values in the same order.
    const QString stayColumns =
        " (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, RentStyle, djYuan, jzYuan, jzDanWei, jzStyle, djTime, "
        "LeaveDate, jzTime, zsRenShu, stdFangJia, FangJia, HourLimit, sdHour, sdPrice, PricePerHour, LvKeName, Sex, "
        "zjMingCheng, zjNumber) values (?, ?, ?, ?, ?, 0, '前台', ?, '个人', '现金', ?, ?, ?, 1, ?, ?, 5, 3, 50, 15, "
        "?, '男', '身份证', ?)";
    Inserter inHouse(db, "insert into RuZhuDengJi" + stayColumns);
    Inserter gone(db, "insert into LvKeJieZhangJiLu" + stayColumns);
    Inserter team(db, "insert into TuanDuiHuiYiDengJi (Tuandui_id, JDDX, djTime, jzStyle, jzDanWei) values "
                      "(?, ?, ?, '挂帐', '公司')");
    Inserter consumption(db, "insert into QiTaShouFei (djlsh, RoomNum, Tuandui_id, xfMingCheng, xfMoney, RegTime) "
                             "values (?, ?, ?, ?, ?, ?)");
    Inserter deposit(db, "insert into YaJinJiLu (djlsh, RoomNum, Tuandui_id, YaJin, PayStyle, RegTime) values "
                         "(?, ?, ?, ?, '现金', ?)");
    Inserter change(db, "insert into HuanFangJiLu (RegNumber, Tuandui_id, OldRoom, OldRentStyle, OldRegTime, "
                        "OldFangJia, ZhuSuTS, ZhuSuFei, DianHuaFei, HuanFangFei, NewRoom, NewRegTime) values "
                        "(?, 0, ?, 0, ?, ?, ?, ?, 0, ?, ?, ?)");
    const QStringList items = {QStringLiteral("餐饮"), QStringLiteral("洗衣"), QStringLiteral("迷你吧"),
                               QStringLiteral("商务中心")};

    // Team numbers start at 1 because 0 in Tuandui_id stands for an individual guest. The name
    // must be built as in the room loop below, which writes it again into the members' stays.
    for (int t = 1; t <= kTeams; ++t)
        team.Run({t, QStringLiteral("会议团%1").arg(t), Stamp(kAudit.addDays(-3))});

    // The history: checked-out stays over the year before the audit.
    const QDateTime yearStart = kAudit.addDays(-365);
    for (int i = 1; i <= checkedOut; ++i) {
        const int r = static_cast<int>(rnd.bounded(kRooms));
        // Check-in falls less than 360 days after the start of the year, and a stay lasts less
        // than 4 days and 1 hour. The latest check-out is thus before day 364 and 1 hour, ahead of
        // the audit on day 365.
        const QDateTime in = yearStart.addSecs(static_cast<qint64>(rnd.bounded(360 * 86400)));
        const QDateTime out = in.addSecs(3600 + static_cast<qint64>(rnd.bounded(4 * 86400)));
        const double price = prices[r % 3];
        gone.Run({i, 0, QStringLiteral("散客"), Room(r), levels[r % 3], QStringLiteral("收银"), Stamp(in),
                  Stamp(in.addDays(1)), Stamp(out), price, price, QStringLiteral("旅客%1").arg(i),
                  QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0'))});
        // The times lie within the first hour after check-in, and no stay is shorter than an hour,
        // so the consumption falls inside the stay. A braced list is evaluated left to right,
        // which keeps the order of the two draws fixed.
        for (int k = 0; k < 3; ++k)
            consumption.Run({i, Room(r), 0, items[k % items.size()], 5 + rnd.bounded(200),
                             Stamp(in.addSecs(static_cast<qint64>(rnd.bounded(3600))))});
        deposit.Run({i, Room(r), 0, 500, Stamp(in)});
        // Every 20th stay came from the next room, where it had spent one day at the same price;
        // with 100,000 stays that makes 5,000 changes. The modulo takes room index 499 back to 0.
        if (i % 20 == 0)
            change.Run(
                {i, Room((r + 1) % kRooms), Stamp(in.addSecs(-86400)), price, 1.0, price, price, Room(r), Stamp(in)});
    }

    // The house tonight: every room let; the last 50 rooms to five teams.
    for (int r = 0; r < kRooms; ++r) {
        // Goes on after the last checked-out number, so that no in-house stay shares a djlsh, and
        // with it consumption or deposits, with a past one.
        const int djlsh = checkedOut + 1 + r;
        // Index 449 gives 0, an individual guest; 450 to 459 give team 1, and 499 gives 1 + 49 /
        // 10 = 5.
        const int teamId = r >= kRooms - kTeamRooms ? 1 + (r - (kRooms - kTeamRooms)) / (kTeamRooms / kTeams) : 0;
        const QString jddx = teamId > 0 ? QStringLiteral("会议团%1").arg(teamId) : QStringLiteral("散客");
        // Between one hour and just over five days before the audit, so the bills cover stays of
        // different lengths.
        const QDateTime in = kAudit.addSecs(-static_cast<qint64>(3600 + rnd.bounded(5 * 86400)));
        const double price = prices[r % 3];
        room.Run({Room(r), levels[r % 3], teamId > 0 ? 2 : 1, price, djlsh, jddx});
        // The invalid QVariant binds NULL to jzTime, as the guest has not checked out. LeaveDate
        // is two days after check-in, so for longer stays it has already passed at the audit.
        inHouse.Run({djlsh, teamId, jddx, Room(r), levels[r % 3], QString(), Stamp(in), Stamp(in.addDays(2)),
                     QVariant(), price, price, QStringLiteral("住客%1").arg(r),
                     QStringLiteral("1101011980%1").arg(r, 8, 10, QLatin1Char('0'))});
        for (int k = 0; k < 4; ++k) {
            // Keeps the consumption before the audit. The lower limit guarantees bounded() a
            // positive range; with check-ins at least an hour back the span is 3600 or more.
            const qint64 span = std::max<qint64>(60, in.secsTo(kAudit));
            consumption.Run({djlsh, Room(r), teamId, items[k % items.size()], 5 + rnd.bounded(200),
                             Stamp(in.addSecs(static_cast<qint64>(rnd.bounded(span))))});
        }
        // A team's deposit belongs to the team: djlsh is 0 and Tuandui_id tells whose it is. The
        // consumption above carries both numbers.
        deposit.Run({teamId > 0 ? 0 : djlsh, Room(r), teamId, 500, Stamp(in)});
        if (r % 10 == 0) // a room change earlier today or yesterday
            change.Run({djlsh, Room((r + 7) % kRooms), Stamp(in.addSecs(-86400)), price, 1.0, price, price, Room(r),
                        Stamp(in)});
    }

    // The calls: a year of rated calls of the rooms' phones and of 1,500 other phone users.
    const char *tables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"};
    // Runs parallel to tables and must add up to 100, or the search below would step past the last
    // entry.
    const int share[] = {10, 20, 10, 10, 50}; // per cent
    // A table name cannot be bound as a parameter, so each call table gets its own statement,
    // prepared once and reused for all its rows.
    std::vector<std::unique_ptr<Inserter>> callInserts;
    for (const char *t : tables)
        callInserts.push_back(std::make_unique<Inserter>(
            db, QStringLiteral("insert into %1 (PhoneNum, UserName, Dept, BAccount, callNum, startDateTime, Duration, "
                               "callMoney) values (?, ?, '客房', ?, ?, ?, '00:02:10', ?)")
                    .arg(QLatin1String(t))));
    for (qint64 i = 0; i < calls; ++i) {
        const int pick = static_cast<int>(rnd.bounded(100));
        int table = 0;
        // Adds up the shares until the sum exceeds pick. For pick 35 the sums are 10, 30 and 40,
        // so it stops at index 2, teshuhuadan.
        for (int acc = share[0]; pick >= acc; acc += share[++table]) {
        }
        // Users 0 to 499 are the rooms and the other 1,500 are not, so about a quarter of the
        // calls can belong to a guest's bill.
        const int user = static_cast<int>(rnd.bounded(kRooms + 1500));
        const QString name = user < kRooms ? Room(user) : QStringLiteral("办公%1").arg(user);
        const QDateTime at = yearStart.addSecs(static_cast<qint64>(rnd.bounded(365 * 86400)));
        // Calls in pthd cost 0.0 to 1.1 in steps of 0.1, so about one in twelve is free; calls in
        // the other tables cost 0.50 to 30.49.
        const double money = table == 4 ? 0.1 * rnd.bounded(12) : 0.5 + rnd.bounded(3000) / 100.0;
        callInserts[static_cast<size_t>(table)]->Run(
            {QStringLiteral("8%1").arg(user, 4, 10, QLatin1Char('0')), name, i % 97 == 0 ? 1 : 0,
             QStringLiteral("0%1").arg(10000000 + rnd.bounded(89999999)), Stamp(at), money});
    }
    if (!db.commit())
        throw std::runtime_error("commit failed");
}

// The postings and times of the checked-out stays' bills, as the upgrade builds them on an old database (it ran
// on the empty one already, so its markers go first). Returns the seconds it took, wall and the thread's CPU.
std::pair<double, double> BuildPostings()
{
    g_SqlFunc->ExecSql(QStringLiteral("delete from QvSerial where SerialName in "
                                      "('ZhangDanHuaDan', 'ZhangDanShiDuan', 'ZhangDanShiDuanFenDuan')"));
    QElapsedTimer t;
    // Read outside the wall timer's span, so that the call itself adds nothing to the wall time.
    const double cpuStart = ThreadCpuSeconds();
    t.start();
    BuildBillCallsOnce();
    const std::pair<double, double> seconds{t.nsecsElapsed() / 1e9, ThreadCpuSeconds() - cpuStart};
    // The analyze in main ran while the postings were not yet built, so the two tables get their
    // statistics here, after the clock has stopped.
    g_SqlFunc->ExecSql(QStringLiteral("analyze ZhangDanHuaDan"));
    g_SqlFunc->ExecSql(QStringLiteral("analyze ZhangDanShiDuan"));
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    const int checkedOut = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const qint64 calls = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000000;
    // Must be at least 1, as the report reads the first, middle and last of the sorted times.
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    // Declared outside the try block so that the directories outlive the objects using the
    // database in them; those are destroyed when the block ends.
    QTemporaryDir home, user;
    qputenv("VEXO_HOME", home.path().toUtf8());
    qputenv("VEXO_USER_DATA", user.path().toUtf8());

    try {
        TqvVEXOAppMgr app;
        app.SetEditionFlag(roGuestRoom);
        TdmConnect dm;
        Tdmodule callModule;
        Tdmtolq hotelModule;
        // Has to come before UpgradeDatabase, which runs the registered steps.
        RegisterHotelUpgrade();
        app.UpgradeDatabase(g_DbAccount.DataBaseName, true);
        g_SqlFunc->ExecSql(QStringLiteral(
            "insert into djjzshezhi (Morning_reg_time, Morning_day, Jiesuan_time1, Add_day1, Jiesuan_time2, Add_day2, "
            "BDanRiJieZhangAdd, FangTaiAfterJieZhang, BLockPhoneAfterLeave, MoneyAccuracyType, BGuoLvJuXiang) values "
            "('1899-12-30 06:00:00', 1, '1899-12-30 12:00:00', 0.5, '1899-12-30 18:00:00', 1, 1, 0, 1, 0, 0)"));

        // The fixed seed makes runs with equal arguments comparable.
        QRandomGenerator rnd(20240630);
        QElapsedTimer fill;
        fill.start();
        Fill(dm.ADOConnection->Database(), rnd, checkedOut, calls);
        // Gives SQLite's query planner the real table sizes; the tables were empty when they were
        // made.
        g_SqlFunc->ExecSql(QStringLiteral("analyze"));
        std::printf("data: %d rooms (%d in teams), %d in-house stays, %d checked-out stays, %lld calls "
                    "(filled in %.1f s)\n",
                    kRooms, kTeamRooms, g_SqlFunc->QueryInt("select count(*) from RuZhuDengJi"),
                    g_SqlFunc->QueryInt("select count(*) from LvKeJieZhangJiLu"),
                    static_cast<long long>(g_SqlFunc->QueryInt("select (select count(*) from gjhd) + (select count(*) "
                                                               "from gnhd) + (select count(*) from teshuhuadan) + "
                                                               "(select count(*) from IPhd) + (select count(*) from "
                                                               "pthd)")),
                    fill.nsecsElapsed() / 1e9);
        // Comes after Fill, since the postings are derived from the checked-out stays and the
        // calls it wrote.
        const auto [upgrade, upgradeCpu] = BuildPostings();
        std::printf(
            "postings: %d calls on %d of %d closed bills (the upgrade's BuildBillCallsOnce: %.1f s, CPU %.1f s)\n",
            g_SqlFunc->QueryInt("select count(*) from ZhangDanHuaDan"),
            g_SqlFunc->QueryInt("select count(*) from (select distinct djlsh, HuanFangId from ZhangDanHuaDan) b"),
            g_SqlFunc->QueryInt("select (select count(*) from LvKeJieZhangJiLu) + (select count(*) from HuanFangJiLu)"),
            upgrade, upgradeCpu);

        const int stays = g_SqlFunc->QueryInt("select count(*) from RuZhuDengJi");
        std::vector<double> seconds, cpu;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            const double cpuStart = ThreadCpuSeconds();
            t.start();
            RecomputeInHouseStays(kAudit);
            seconds.push_back(t.nsecsElapsed() / 1e9);
            cpu.push_back(ThreadCpuSeconds() - cpuStart);
        }
        // Wall and CPU times are sorted separately, so the two medians may come from different
        // runs. Five runs give index 2, the third value; four also give index 2, the upper of the
        // middle two.
        std::sort(seconds.begin(), seconds.end());
        std::sort(cpu.begin(), cpu.end());
        const double median = seconds[seconds.size() / 2];
        const double cpuMedian = cpu[cpu.size() / 2];
        std::printf("RecomputeInHouseStays, %d runs: best %.3f s, median %.3f s, worst %.3f s (thread CPU: best "
                    "%.3f s, median %.3f s, worst %.3f s)\n",
                    runs, seconds.front(), median, seconds.back(), cpu.front(), cpuMedian, cpu.back());
        // With 500 stays, a median of 0.5 s prints as 1000 stays/s and 1 ms per bill.
        std::printf("median: %.0f stays/s, %.2f ms per bill (CPU %.2f ms per bill)\n", stays / median,
                    median * 1000.0 / stays, cpuMedian * 1000.0 / stays);
        // These sums depend on the data and the billing rules, not on speed. If they differ
        // between two runs with equal arguments, the bills themselves have changed.
        std::printf("check: bills total %.2f, phone charges %.2f\n",
                    g_SqlFunc->QueryFloat("select sum(jzMoney) from RuZhuDengJi"),
                    g_SqlFunc->QueryFloat("select sum(dhFei) from RuZhuDengJi"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_charges: %s\n", e.what());
        return 1;
    }
    return 0;
}
