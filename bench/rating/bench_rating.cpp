// Throughput of the call road: generated call-record lines are parsed (a separator and a fixed-position
// format), rated by a rating object read from the database and stored into the call tables of an embedded
// SQLite database that already holds a month's worth of calls. Each phase is timed on the bulk road
// (TqvHuaDanBulkStore::StoreLines: TqvHdLineCutter, THuaDan::RateView and the bulk statements chunk by
// chunk, under TqvBulkSettings; also the first two over whole batches) and, on a sample of the
// same kind of lines in the same run, on the line parser, Rate + RatedCall and the store step
// (TqvHuaDanStore, batches of 1,000, ordinary settings) for comparison. The same rows are then inserted by
// bench_rating_plain, a C program on SQLite's own interface, into a copy of the database taken before the
// bulk store, with the same batch size and pragmas.
//
// Tables: 5,000 area rows (the 328 real area codes of ../shared/realdata/cn-area-codes.csv and the
// international and mobile prefixes of country-calling-codes.csv and cn-mobile-prefix-carrier.csv, filled
// up with generated codes), 3,000 tariff codes, 2,000 phone users, 200 coefficient rows.
//
//     bench_rating [records=1000000] [batch=1000000] [prefill=2000000] [sample=20000] [chunk=2048] [order=time|random]
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "capture/format/UqvHdView.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/UqvFolders.h"
#include "platform/db/UqvBulkInsert.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDan.h"
#include "rating/UHuaDanBulkStore.h"
#include "rating/UHuaDanStore.h"
#include "rating/Udmodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>

namespace {

// This is a total over five tables (GnFeiLv, GjFeiLv, TeShuFeiLv, IpFeiLv, MrFeiLv), not the size
// of one. FillTables tops the pools up until the sum comes out exactly.
const int kAreaRows = 5000;
// Tariff codes run T0000 to T2999, and the area rows draw theirs from the same range, so each
// strDaiMa they carry exists in FeiLvDaiMa. The four-digit padding would hold up to 10,000 codes.
const int kTariffCodes = 3000;
const int kPhoneUsers = 2000;
const int kCoefficientRows = 200;

// Wall time and the thread's own CPU time of a phase: on a machine shared with other work the thread
// waits for a core part of the wall time, so the CPU time tells what one core does.
qint64 ThreadCpuNs()
{
    // Only the calling thread is counted, so work that a phase handed to another thread would be
    // absent here. The cast to 64 bits comes before the multiplication, as seconds times 1e9
    // overflows 32 bits.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A stopwatch that adds up: each Start/Stop pair adds its interval to ns and cpuNs, so one object
// can time a phase spread over many batches while untimed work runs between the pairs. Start never
// clears the totals. Stop needs a Start before it. main also fills ns and cpuNs directly from
// totals that StoreLines gathered, and the rate printing then treats both kinds alike.
struct Timer {
    qint64 ns = 0;
    qint64 cpuNs = 0;
    qint64 cpuStart = 0;
    QElapsedTimer t;
    void Start()
    {
        cpuStart = ThreadCpuNs();
        t.start();
    }
    void Stop()
    {
        ns += t.nsecsElapsed();
        cpuNs += ThreadCpuNs() - cpuStart;
    }
    double Seconds() const { return static_cast<double>(ns) / 1e9; }
    double CpuSeconds() const { return static_cast<double>(cpuNs) / 1e9; }
};

// Columns count from 0 and the line is split at every comma, with no regard for quotes. Empty
// cells are dropped, so positions in the result need not match line numbers. A file that cannot be
// opened gives an empty list, which FillTables takes as the sign to use its built-in prefixes.
QStringList ReadColumn(const QString &file, int column)
{
    QStringList values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&f);
    in.readLine(); // header
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString value = line.section(QLatin1Char(','), column, column).trimmed();
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

void Exec(const QString &sql, const TqvSqlParams &p)
{
    g_SqlFunc->ExecSql(sql, p);
}

// The pools MakeCall draws numbers from. They are the same codes and phones that went into the
// tables, which is what lets generated calls meet real rows during rating. No list may be empty,
// since MakeCall indexes into each with at().
struct Fixture {
    QStringList domestic;      // area codes with their leading 0
    QStringList international; // "00" + country code
    QStringList mobile;        // mobile prefixes
    QStringList phones;
};

// Fills the tariff, area, coefficient and phone tables and returns the matching number pools. It
// must run on the upgraded database and before the rating object is built, because that object
// reads these tables. It also uses up draws of rnd, so adding or reordering a draw here changes
// every call generated later.
Fixture FillTables(QRandomGenerator &rnd)
{
    Fixture f;
    const QString real = QString::fromUtf8(VEXO_REALDATA_DIR "/");
    f.domestic = ReadColumn(real + "cn-area-codes.csv", 0);
    for (const QString &dial : ReadColumn(real + "country-calling-codes.csv", 2)) {
        // Only the part before a hyphen counts: 1-242 and 1-246 both give 1, and the contains()
        // test then keeps a single 001. Text that is not a number fails toInt and is skipped.
        const QString digits = dial.section(QLatin1Char('-'), 0, 0).trimmed();
        bool ok = false;
        digits.toInt(&ok);
        if (ok && !f.international.contains("00" + digits))
            f.international << "00" + digits;
    }
    f.mobile = ReadColumn(real + "cn-mobile-prefix-carrier.csv", 0);
    // Without the data files each pool still gets three prefixes, and the loop below generates the
    // remaining codes, so the row total stays the same.
    if (f.domestic.isEmpty())
        f.domestic << "010"
                   << "020"
                   << "021";
    if (f.international.isEmpty())
        f.international << "001"
                        << "0044"
                        << "00852";
    if (f.mobile.isEmpty())
        f.mobile << "130"
                 << "15"
                 << "153";
    // Fill up to 5,000 area rows: generated domestic codes 05xxx and international codes 00xxxx.
    QStringList gn = f.domestic, gj = f.international;
    // The 20 keeps room for the rows added further down. If the pools start smaller, the loop
    // stops at 4,980 codes; four IP prefixes make 4,984, the TeShuFeiLv filler adds 13 to reach
    // 4,997, and the three MrFeiLv rows end at 5,000. One counter serves both kinds: i = 0 gives
    // 0090000, i = 1 gives 050001, so no code is generated twice.
    for (int i = 0; gn.size() + gj.size() + f.mobile.size() + 20 < kAreaRows; ++i) {
        if (i % 2)
            gn << QStringLiteral("05%1").arg(i, 4, 10, QLatin1Char('0'));
        else
            gj << QStringLiteral("009%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    // The enlarged lists go back into the fixture, so calls are made to generated codes as well as
    // to real ones and lookups spread over the whole table.
    f.domestic = gn;
    f.international = gj;

    // One transaction covers all the setup inserts. In SQLite an insert outside a transaction is
    // committed on its own, which would make thousands of commits here.
    QvTransaction([&] {
        for (int i = 0; i < kTariffCodes; ++i) {
            // The different divisors mix the settings so that rating meets many combinations. For
            // i = 77: not divisible by 3, so sdSeconds 0, sdJCMS 60 and sdFeiLv 0; odd, so JCMS 6;
            // 77 % 50 = 27, so FeiLv 0.05 + 0.27 = 0.32; divisible by 7 and 11, so hdFJ 0.5 and
            // fwFJ 10.
            TqvSqlParams p;
            p.Add("strDaiMa", QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')));
            p.Add("sdSeconds", i % 3 == 0 ? 180 : 0, ftInteger).Add("sdJCMS", i % 3 == 0 ? 180 : 60, ftInteger);
            p.Add("sdFeiLv", i % 3 == 0 ? 0.2 : 0.0, ftCurrency).Add("JCMS", i % 2 ? 6 : 60, ftInteger);
            p.Add("FeiLv", 0.05 + (i % 50) / 100.0, ftCurrency).Add("hdFJ", i % 7 == 0 ? 0.5 : 0.0, ftCurrency);
            p.Add("fwFJ", i % 11 == 0 ? 10.0 : 0.0, ftFloat).Add("qtFJ", 0.0, ftFloat);
            Exec("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ) values "
                 "(:strDaiMa, :sdSeconds, :sdJCMS, :sdFeiLv, :JCMS, :FeiLv, :hdFJ, :fwFJ, :qtFJ)",
                 p);
        }
        // Counts area rows across all the tables. The lambda raises it after each insert; it also
        // decides which rows get a Delay of 5 (every fifth one) and tells the filler loop when to
        // stop.
        int n = 0;
        auto area = [&](const char *table, const QString &code, const QString &name) {
            TqvSqlParams p;
            p.Add("AreaCode", code).Add("AreaName", name);
            p.Add("strDaiMa",
                  QStringLiteral("T%1").arg(static_cast<int>(rnd.bounded(kTariffCodes)), 4, 10, QLatin1Char('0')));
            p.Add("strDaiMa2",
                  QStringLiteral("T%1").arg(static_cast<int>(rnd.bounded(kTariffCodes)), 4, 10, QLatin1Char('0')));
            p.Add("Delay", n % 5 == 0 ? 5 : 0, ftInteger);
            // A table name cannot be a bound parameter in SQL, so it is put into the text. It
            // comes only from the literals below, while the values stay bound.
            Exec(QStringLiteral("insert into %1 (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values "
                                "(:AreaCode, :AreaName, :strDaiMa, :strDaiMa2, :Delay)")
                     .arg(QLatin1String(table)),
                 p);
            ++n;
        };
        for (const QString &c : f.domestic)
            area("GnFeiLv", c, "国内" + c);
        for (const QString &c : f.international)
            area("GjFeiLv", c, "国际" + c);
        for (const QString &c : f.mobile)
            area("TeShuFeiLv", c, "移动" + c);
        for (const char *ip : {"17909", "17911", "17951", "12593"})
            area("IpFeiLv", QLatin1String(ip), "IP电话");
        // Stops three short of the total because exactly three MrFeiLv rows follow. The code is
        // built from the running count, for example 94984 at n = 4984, so the filler codes differ
        // from one another.
        while (n < kAreaRows - 3)
            area("TeShuFeiLv", QStringLiteral("9%1").arg(n, 4, 10, QLatin1Char('0')), "特服");
        area("MrFeiLv", "国际默认", "国际");
        area("MrFeiLv", "国内默认", "国内");
        area("MrFeiLv", "普通市话", "市话");

        for (int i = 0; i < kCoefficientRows; ++i) {
            TqvSqlParams p;
            // Every fourth row carries the code 0 instead of an area from the pool. The time
            // window is one whole hour taken from i % 24: i = 29 gives 05:00:00 to 05:59:59.
            const QString code =
                i % 4 == 0 ? QStringLiteral("0") : f.domestic.at(static_cast<int>(rnd.bounded(f.domestic.size())));
            p.Add("AreaCode", code).Add("QSSJ", QStringLiteral("%1:00:00").arg(i % 24, 2, 10, QLatin1Char('0')));
            p.Add("ZZSJ", QStringLiteral("%1:59:59").arg(i % 24, 2, 10, QLatin1Char('0')))
                .Add("XiShu", 0.5 + (i % 5) / 10.0, ftFloat);
            // The 200 rows split into 80 by time of day, 60 by date and 60 by weekday. The shared
            // parameters are already in p, and the two later branches add their own before
            // inserting. Ri stays within 1 to 28, so the day exists in whichever month Yue names.
            if (i < 80) {
                Exec("insert into SjdYouHui (AreaCode, QSSJ, ZZSJ, XiShu) values (:AreaCode, :QSSJ, :ZZSJ, :XiShu)", p);
            } else if (i < 140) {
                p.Add("Yue", 1 + i % 12, ftInteger).Add("Ri", 1 + i % 28, ftInteger);
                Exec("insert into RiQiYouHui (AreaCode, Yue, Ri, QSSJ, ZZSJ, XiShu) values (:AreaCode, :Yue, :Ri, "
                     ":QSSJ, :ZZSJ, :XiShu)",
                     p);
            } else {
                p.Add("Week", i % 7, ftInteger);
                Exec("insert into XinQiYouHui (AreaCode, Week, QSSJ, ZZSJ, XiShu) values (:AreaCode, :Week, :QSSJ, "
                     ":ZZSJ, :XiShu)",
                     p);
            }
        }
        // Phones run from 8000 to 9999. MakeCall relies on this range: its unknown callers lie
        // between 7000 and 7998 and so never match a row here. jfStyle cycles through 0, 1 and 2.
        for (int i = 0; i < kPhoneUsers; ++i) {
            const QString phone = QString::number(8000 + i);
            f.phones << phone;
            TqvSqlParams p;
            p.Add("PhoneNum", phone).Add("UserName", QString::number(100 + i)).Add("Dept", "客房部");
            p.Add("AgreeNum", QStringLiteral("HT%1").arg(i)).Add("jfStyle", i % 3, ftInteger);
            Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, AgreeNum, jfStyle) values "
                 "(:PhoneNum, :UserName, :Dept, :AgreeNum, :jfStyle)",
                 p);
        }
    });
    return f;
}

// The fields of one generated call.
struct Call {
    QString caller, called;
    QDateTime start;
    int seconds = 0;
};

// Start times of a month's calls: by default in the order an exchange prints them (each call a little after
// the one before, give or take five minutes, as a month's record file or a restored call table holds them),
// or scattered at random over the month (order "random").
struct MonthClock {
    QDateTime first;
    double step = 0; // seconds between calls
    bool random = false;
    qint64 n = 0;
    // Spreads the calls evenly over 30 days: 1,000,000 calls give a step of 2,592,000 / 1,000,000
    // = 2.592 seconds. The lower bound of 1 avoids a division by zero when no calls are asked for.
    MonthClock(const QDateTime &monthStart, qint64 calls, bool atRandom)
        : first(monthStart), step(30.0 * 24 * 3600 / static_cast<double>(std::max<qint64>(calls, 1))), random(atRandom)
    {
    }
    // In time order, the n-th call lands at n * step plus a shift of -300 to +299 seconds. With a
    // step of a few seconds, neighbours therefore often swap places, and the order is only
    // approximate. The clamp to 0 keeps the first calls from falling before the start of the
    // month. In random order n is not used.
    QDateTime Next(QRandomGenerator &rnd)
    {
        if (random)
            return first.addSecs(static_cast<qint64>(rnd.bounded(30 * 24 * 3600)));
        const qint64 at = static_cast<qint64>(static_cast<double>(n++) * step) + rnd.bounded(600) - 300;
        return first.addSecs(std::max<qint64>(at, 0));
    }
};

// Picks the kind of call by percentage: 40 domestic, 10 international, 25 mobile, 5 through the
// 17951 prefix followed by a domestic number, and 20 local without prefix. The bounds of the
// 100-way draw are cumulative, so changing one share shifts the next.
Call MakeCall(QRandomGenerator &rnd, const Fixture &f, const QDateTime &start)
{
    const int kind = static_cast<int>(rnd.bounded(100));
    Call c;
    if (kind < 40)
        c.called = f.domestic.at(static_cast<int>(rnd.bounded(f.domestic.size()))) +
                   QString::number(60000000 + rnd.bounded(9999999));
    else if (kind < 50)
        c.called = f.international.at(static_cast<int>(rnd.bounded(f.international.size()))) +
                   QString::number(2000000 + rnd.bounded(9999999));
    else if (kind < 75)
        c.called = f.mobile.at(static_cast<int>(rnd.bounded(f.mobile.size()))) +
                   QString::number(10000000 + rnd.bounded(89999999));
    else if (kind < 80)
        c.called = QStringLiteral("17951") + f.domestic.at(static_cast<int>(rnd.bounded(f.domestic.size()))) +
                   QString::number(6000000 + rnd.bounded(999999));
    else
        c.called = QString::number(60000000 + rnd.bounded(29999999)); // local
    // One caller in ten is an extension with no row in JiXiangPeiZhi, so rating also meets phones
    // without a user.
    c.caller = rnd.bounded(10) == 0 ? QString::number(7000 + rnd.bounded(999))
                                    : f.phones.at(static_cast<int>(rnd.bounded(f.phones.size())));
    c.start = start;
    // Durations run from 0 to 1,799 seconds, so calls of zero length do occur.
    c.seconds = static_cast<int>(rnd.bounded(1800));
    return c;
}

// caller,called,trunk,start,end,duration,
QString SepLine(const Call &c)
{
    // The end time is computed from the start and the duration, so the two never contradict each
    // other. The field order must agree with the indexes set in sep in main, and the duration is
    // closed by a comma as well.
    return c.caller + QLatin1Char(',') + c.called + QStringLiteral(",01,") + c.start.toString("yyyy-MM-dd HH:mm:ss") +
           QLatin1Char(',') + c.start.addSecs(c.seconds).toString("yyyy-MM-dd HH:mm:ss") + QLatin1Char(',') +
           QString::number(c.seconds) + QLatin1Char(',');
}

// Columns: caller 1-8, trunk 10-11, called 13-36, start date yyyyMMdd 38-45, time HHmmss 47-52, seconds 54-59.
QString PosLine(const Call &c)
{
    // Each piece is padded to a set width so that the next starts at its column: 9 characters for
    // the caller, 3 for the trunk, 25 for the called number, 15 for date and time, then a space
    // and 6 digits. leftJustified pads but does not cut, so a number longer than its width would
    // push all later fields to the right. The longest number MakeCall builds from generated codes
    // has 18 digits.
    return c.caller.leftJustified(9, QLatin1Char(' ')) + QStringLiteral("01 ") +
           c.called.leftJustified(25, QLatin1Char(' ')) + c.start.toString("yyyyMMdd HHmmss") + QLatin1Char(' ') +
           QStringLiteral("%1").arg(c.seconds, 6, 10, QLatin1Char('0'));
}

// Columns count from 1 and both ends are included. They describe what PosLine writes, so the two
// must change together. The line holds a start time and a duration but no end time, hence the two
// flags.
void SetPosFormat(ThdgsOfPos &p)
{
    p.zjFrom = 1, p.zjTo = 8, p.trkFrom = 10, p.trkTo = 11, p.bjFrom = 13, p.bjTo = 36;
    p.qsNianFrom = 38, p.qsNianTo = 41, p.qsYueFrom = 42, p.qsYueTo = 43, p.qsRiFrom = 44, p.qsRiTo = 45;
    p.qsShiFrom = 47, p.qsShiTo = 48, p.qsFenFrom = 49, p.qsFenTo = 50, p.qsMiaoFrom = 51, p.qsMiaoTo = 52;
    p.thMiaoFrom = 54, p.thMiaoTo = 59;
    p.BContainHDQSSJ = true, p.BContainHDZZSJ = false;
}

// One row of the plain writer's file.
void WriteRow(QTextStream &out, const TqvRatedRow &r)
{
    // Writes 15 tab-separated fields: the table name, then 14 values in the order the plain
    // program binds them. It binds the 4th value as an integer and the 14th as a double, so a
    // moved field would be stored under the wrong column. The money is written with 17 significant
    // digits, enough for a double to be read back unchanged. Fields are not escaped, and r.User
    // must point to a user.
    const QChar tab = QLatin1Char('\t');
    out << HuaDanTableOfKind(r.m_hdKind) << tab << r.m_zj << tab << r.m_zh << tab << r.m_zhUser << tab
        << (r.m_bZh ? 1 : 0) << tab << r.User->UserName << tab << r.User->Dept << tab << r.User->AgreeNum << tab
        << r.m_trkNum << tab << r.m_bj << tab << r.AreaName << tab << r.m_qssj.ToText() << tab << r.m_strThsc << tab
        << r.m_strFxs << tab << QString::number(r.m_huafei, 'g', 17) << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    // Arguments are positional, so setting a later one means giving all those before it. Text that
    // is not a number becomes 0. batch and chunk must be at least 1, since the loops below advance
    // by them.
    const qint64 total = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int batch = argc > 2 ? QByteArray(argv[2]).toInt() : 1000000;
    const qint64 prefill = argc > 3 ? QByteArray(argv[3]).toLongLong() : 2000000;
    const int sample = argc > 4 ? QByteArray(argv[4]).toInt() : 20000;
    const size_t chunk = argc > 5 ? QByteArray(argv[5]).toULongLong() : TqvHuaDanBulkStore::kChunkLines;
    const bool randomOrder = argc > 6 && QByteArray(argv[6]) == "random";
    const int cacheMiB = 256, mmapMiB = 256;
    QTemporaryDir home, user;
    // VEXO_BENCH_KEEP=1 keeps the program folder (database, its copy and the rows file) for a closer look.
    if (qEnvironmentVariableIsSet("VEXO_BENCH_KEEP")) {
        home.setAutoRemove(false);
        std::printf("program folder kept: %s\n", qPrintable(home.path()));
    }
    // Both variables are set before any program object is constructed, so the run works in
    // temporary folders. These are declared outside the try block and thus outlive the objects
    // that keep files open in them.
    qputenv("VEXO_HOME", home.path().toUtf8());
    qputenv("VEXO_USER_DATA", user.path().toUtf8());

    try {
        TqvVEXOAppMgr app;
        app.SetEditionFlag(roCallBilling);
        TdmConnect dm;
        Tdmodule module;
        // The tables must exist before FillTables inserts into them, so the upgrade comes first.
        app.UpgradeDatabase(g_DbAccount.DataBaseName, true);
        // A borrowed pointer: dm owns the connection. The stores and settings below are declared
        // later, so they are destroyed before dm.
        TADOConnection *conn = dm.ADOConnection.get();
        // The constant seed makes runs with the same arguments and data files generate the same
        // tables and calls, so their figures can be compared.
        QRandomGenerator rnd(20240304);
        QElapsedTimer setup;
        setup.start();
        const Fixture fixture = FillTables(rnd);

        // The record formats: caller, called, trunk, start, end, duration in seconds, separated by commas;
        // and the same fields at fixed columns.
        ThdgsOfSep sep;
        // Field numbers count from 1 and follow the order in which SepLine writes them.
        sep.FieldSeparator = QStringLiteral(",");
        sep.zjIndex = 1;
        sep.bjIndex = 2;
        sep.trkIndex = 3;
        sep.qsDateTimeIndex = 4;
        sep.zzDateTimeIndex = 5;
        sep.durationIndex = 6;
        sep.durationFmtId = 0;
        ThdgsOfPos pos;
        SetPosFormat(pos);

        QElapsedTimer loadTimer;
        loadTimer.start();
        // Built only now, because it reads the tables just filled. Its load time is measured apart
        // and taken off the setup time in the message below.
        TPBXHuaDan rater;
        const double loadSeconds = loadTimer.nsecsElapsed() / 1e9;
        std::printf("tables: %d area rows, %d tariff codes, %d phone users, %d coefficient rows (filled in %.1f s); "
                    "rating object built in %.3f s\n",
                    kAreaRows, kTariffCodes, kPhoneUsers, kCoefficientRows, setup.nsecsElapsed() / 1e9 - loadSeconds,
                    loadSeconds);
        const QDateTime base = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        // The whole-batch comparison gets a cutter of its own, so that its lines do not go through
        // sepCutter, whose SlowLines count is printed at the end.
        TqvHdLineCutter sepCutter(sep), posCutter(pos), wholeCutter(sep);
        TqvHuaDanBulkStore bulk(conn);
        // Held by pointer so that the settings can be ended and started again: on for the prefill,
        // off for the baselines, on for the timed bulk run, and off before the plain program
        // starts.
        std::unique_ptr<TqvBulkSettings> bulkSettings = std::make_unique<TqvBulkSettings>(conn, cacheMiB, mmapMiB);

        // A month of calls already in the tables.
        QElapsedTimer fill;
        fill.start();
        std::vector<QString> lines;
        // Starts 31 days before the measured month and spans 30, so even with the shift of up to
        // 299 seconds the stored calls all begin before the measured ones.
        MonthClock lastMonth(base.addDays(-31), prefill, randomOrder);
        // The last batch takes what is left: 2,500,000 calls with a batch of 1,000,000 go in as
        // 1,000,000, 1,000,000 and 500,000. A prefill of 0 skips the loop.
        for (qint64 done = 0; done < prefill;) {
            const int n = static_cast<int>(std::min<qint64>(batch, prefill - done));
            lines.clear();
            for (int i = 0; i < n; ++i)
                lines.push_back(SepLine(MakeCall(rnd, fixture, lastMonth.Next(rnd))));
            bulk.StoreLines(lines, sepCutter, rater);
            done += n;
        }
        std::printf("prefill: %lld calls stored in %.1f s\n", static_cast<long long>(prefill),
                    fill.nsecsElapsed() / 1e9);
        bulkSettings.reset();

        // Baselines on a sample: the line parser, Rate + RatedCall, the store step in batches of 1,000 with
        // the connection's ordinary settings.
        Timer oParseSep, oParsePos, oRate, oStore;
        qint64 oParsed = 0, oParsedPos = 0, oRated = 0, oStored = 0;
        {
            std::vector<QString> sepLines, posLines;
            MonthClock sampleMonth(base, sample, randomOrder);
            for (int i = 0; i < sample; ++i) {
                // The same call is written in both formats, so the two parsers are timed on equal
                // content.
                const Call c = MakeCall(rnd, fixture, sampleMonth.Next(rnd));
                sepLines.push_back(SepLine(c));
                posLines.push_back(PosLine(c));
            }
            // Allocated before the timer starts, so growing the vector is not counted as parsing.
            std::vector<TqvFetchedHd> records(static_cast<size_t>(sample));
            oParseSep.Start();
            // ParseHdLine returns 0 on success. Setting the call type is timed with it, as part of
            // turning a line into a finished record.
            for (int i = 0; i < sample; ++i)
                if (ParseHdLine(&sep, sepLines[static_cast<size_t>(i)], records[static_cast<size_t>(i)]) == 0) {
                    SetHdCallType(sep, records[static_cast<size_t>(i)]);
                    ++oParsed;
                }
            oParseSep.Stop();
            // The fixed-position records are only timed, not rated, so a single record is reused
            // for all of them.
            TqvFetchedHd scratch;
            oParsePos.Start();
            for (int i = 0; i < sample; ++i)
                if (ParseHdLine(&pos, posLines[static_cast<size_t>(i)], scratch) == 0) {
                    SetHdCallType(pos, scratch);
                    ++oParsedPos;
                }
            oParsePos.Stop();
            std::vector<TRatedHd> calls;
            oRate.Start();
            for (const TqvFetchedHd &r : records)
                if (RateOrReject(rater, r)) {
                    // The result is fetched from the rating object right after each successful
                    // call, and storing it in the vector is part of the timed baseline.
                    calls.push_back(rater.RatedCall());
                    ++oRated;
                }
            oRate.Stop();
            TqvHuaDanStore store(conn);
            for (size_t at = 0; at < calls.size(); at += 1000) {
                // The batch is copied before the timer starts, so only Store is measured. The end
                // is clamped to the size: 2,500 rated calls give batches of 1,000, 1,000 and 500.
                const std::vector<TRatedHd> part(calls.begin() + static_cast<long>(at),
                                                 calls.begin() + static_cast<long>(std::min(calls.size(), at + 1000)));
                oStore.Start();
                const std::vector<bool> ok = store.Store(part);
                oStore.Stop();
                // Store answers with one flag per call, and only the true ones count as stored.
                oStored += std::count(ok.begin(), ok.end(), true);
            }
        }

        // The plain writer's copy of the database, as the bulk store finds it.
        const QString dbFile = conn->ForCurrentThread()->Database().databaseName();
        {
            QSqlQuery q(conn->ForCurrentThread()->Database());
            // In WAL mode, committed pages may still sit in the separate log file. The checkpoint
            // moves them into the main file, the only one copied below; otherwise the copy could
            // lack recent rows.
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        const QString plainDb = home.filePath(QStringLiteral("plain.db"));
        // Taken after the prefill and the baseline rows are stored and before the bulk run, so
        // both writers start from tables of the same size and content.
        if (!QFile::copy(dbFile, plainDb))
            throw Exception(QStringLiteral("cannot copy %1").arg(dbFile));
        const QString rowsFile = home.filePath(QStringLiteral("rows.tsv"));
        QFile rowsOut(rowsFile);
        if (!rowsOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("cannot write %1").arg(rowsFile));
        QTextStream rowsText(&rowsOut);

        // The bulk road: StoreLines cuts, rates and binds each chunk of a batch while it is hot, one
        // transaction per batch. The fixed-position cutter is timed on the same calls' lines in chunks of
        // the same size (parsing only). For comparison, the steps as they ran before, each over the whole
        // batch (cut every line, then rate every view), on the same lines, not stored.
        bulkSettings = std::make_unique<TqvBulkSettings>(conn, cacheMiB, mmapMiB);
        TqvBulkStepTimes steps;
        Timer tParsePos, wParseSep, wRate;
        qint64 parsed = 0, parsedPos = 0, rated = 0, stored = 0, wParsed = 0, wRated = 0;
        std::vector<QString> posLines;
        MonthClock month(base, total, randomOrder);
        // posViews has one slot per line of a chunk and is overwritten chunk after chunk, which
        // keeps the working memory as small as on the bulk road. views holds a whole batch
        // instead.
        std::vector<TqvHdView> views, posViews(chunk);
        std::vector<TqvRatedRow> rows;
        for (qint64 done = 0; done < total;) {
            const int n = static_cast<int>(std::min<qint64>(batch, total - done));
            lines.clear();
            posLines.clear();
            for (int i = 0; i < n; ++i) {
                const Call c = MakeCall(rnd, fixture, month.Next(rnd));
                lines.push_back(SepLine(c));
                posLines.push_back(PosLine(c));
            }
            // StoreLines adds its cut, rate and store times to steps, so generating the lines
            // above and writing the rows file below stay out of the figures.
            const TqvBulkLines got = bulk.StoreLines(lines, sepCutter, rater, &steps, chunk);
            parsed += got.Calls;
            rated += got.Rated;
            stored += got.Stored;
            // The rows must be written out before the next StoreLines call, as LastRows speaks for
            // the latest batch only.
            for (const TqvRatedRow &r : bulk.LastRows())
                WriteRow(rowsText, r);
            tParsePos.Start();
            // The step is the chunk size and the last part is shorter: 5,000 lines in chunks of
            // 2,048 are cut as 2,048, 2,048 and 904.
            for (size_t at = 0; at < posLines.size(); at += posViews.size()) {
                const size_t k = std::min(posViews.size(), posLines.size() - at);
                for (size_t i = 0; i < k; ++i)
                    if (posCutter.Cut(posLines[at + i], posViews[i]) == 0)
                        ++parsedPos;
            }
            tParsePos.Stop();

            // The whole-batch steps.
            views.assign(static_cast<size_t>(n), TqvHdView());
            // Marks the lines that were cut successfully, so the rating loop can skip the others
            // without cutting again.
            std::vector<char> ok(static_cast<size_t>(n), 0);
            wParseSep.Start();
            for (int i = 0; i < n; ++i)
                if (wholeCutter.Cut(lines[static_cast<size_t>(i)], views[static_cast<size_t>(i)]) == 0) {
                    ok[static_cast<size_t>(i)] = 1;
                    ++wParsed;
                }
            wParseSep.Stop();
            // Only grows, so a later, shorter batch reuses the rows already allocated. The resize
            // stays outside the timer.
            if (rows.size() < static_cast<size_t>(n))
                rows.resize(static_cast<size_t>(n));
            size_t used = 0;
            wRate.Start();
            for (int i = 0; i < n; ++i) {
                if (!ok[static_cast<size_t>(i)])
                    continue;
                // A call that cannot be rated ends in an exception. used is raised only after
                // success, so the next call overwrites the failed one's slot and used ends up as
                // the number of rated calls.
                try {
                    rater.RateView(views[static_cast<size_t>(i)], rows[used]);
                    ++used;
                } catch (const std::exception &) {
                }
            }
            wRate.Stop();
            wRated += static_cast<qint64>(used);
            done += n;
        }
        // The bulk road's totals are put into Timer objects so that the rate lambdas below can
        // treat them like the phases timed here.
        Timer tParseSep, tRate, tStore;
        tParseSep.ns = steps.CutNs, tParseSep.cpuNs = steps.CutCpuNs;
        tRate.ns = steps.RateNs, tRate.cpuNs = steps.RateCpuNs;
        tStore.ns = steps.StoreNs, tStore.cpuNs = steps.StoreCpuNs;
        bulkSettings.reset();
        // The text stream has a buffer of its own, so it is flushed before the file is closed; the
        // plain program reads the complete file afterwards.
        rowsText.flush();
        rowsOut.close();

        // The plain C program on the copy, same rows, batch size and pragmas.
        QProcess plain;
        // SQLite takes a negative cache_size as KiB and mmap_size as bytes, so 256 MiB becomes
        // -262144 for the first and 268435456 for the second.
        plain.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_rating_plain"),
                    {plainDb, rowsFile, QString::number(batch), QString::number(-qint64(cacheMiB) * 1024),
                     QString::number(qint64(mmapMiB) * 1024 * 1024)});
        // Waits without a time limit. A program that could not be started also makes
        // waitForFinished return false and ends the run with an error.
        if (!plain.waitForFinished(-1) || plain.exitCode() != 0)
            throw Exception(QStringLiteral("bench_rating_plain: ") +
                            QString::fromLocal8Bit(plain.readAllStandardError()));
        const QString out = QString::fromLocal8Bit(plain.readAllStandardOutput()).trimmed();
        // The output has the form rows=1000000 seconds=3.210: the first split is at the space, the
        // second at the equals sign.
        const double plainRows = out.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('='), 1).toDouble();
        const double plainSeconds = out.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('='), 1).toDouble();

        // A phase without measured time gives 0 instead of a division by zero, and line() likewise
        // prints a ratio of 0.0 when there is no baseline.
        auto rate = [](qint64 n, const Timer &t) { return t.Seconds() > 0 ? n / t.Seconds() : 0.0; };
        std::printf("records: %lld generated, %lld parsed, %lld rated, %lld stored (batches of %d, page cache %d MiB, "
                    "memory map %d MiB, chunks of %zu lines, starts %s); baselines on %d of the same kind\n",
                    static_cast<long long>(total), static_cast<long long>(parsed), static_cast<long long>(rated),
                    static_cast<long long>(stored), batch, cacheMiB, mmapMiB, chunk,
                    randomOrder ? "at random over the month" : "in time order", sample);
        std::printf("%-34s %14s %14s %8s\n", "phase", "bulk road /s", "baseline /s", "ratio");
        auto line = [&](const char *what, double now, double before) {
            std::printf("%-34s %14.0f %14.0f %8.1f\n", what, now, before, before > 0 ? now / before : 0.0);
        };
        line("parsing, separator format", rate(parsed, tParseSep), rate(oParsed, oParseSep));
        line("parsing, fixed-position format", rate(parsedPos, tParsePos), rate(oParsedPos, oParsePos));
        line("rating", rate(rated, tRate), rate(oRated, oRate));
        line("store (bulk vs store step)", rate(stored, tStore), rate(oStored, oStore));
        // The three steps run one after another, so their times are added: 1 s cutting, 1 s rating
        // and 3 s storing for 1,000,000 calls make 200,000 per second. There is no baseline for
        // the whole road, hence the 0.
        line("cut+rate+store (bulk, whole road)",
             rate(stored, tParseSep) > 0 ? stored / (tParseSep.Seconds() + tRate.Seconds() + tStore.Seconds()) : 0.0,
             0.0);
        std::printf("the steps over whole batches (as before), same lines, same run:\n");
        line("parsing, separator, whole batch", rate(wParsed, wParseSep), rate(parsed, tParseSep));
        line("rating, whole batch", rate(wRated, wRate), rate(rated, tRate));
        // Same as rate but over CPU time, which leaves out waiting for a core and also waiting for
        // the disk. The store figures can therefore differ most from those above.
        auto cpuRate = [](qint64 n, const Timer &t) { return t.CpuSeconds() > 0 ? n / t.CpuSeconds() : 0.0; };
        std::printf("by the thread's CPU time:\n");
        line("parsing, separator format", cpuRate(parsed, tParseSep), cpuRate(oParsed, oParseSep));
        line("parsing, fixed-position format", cpuRate(parsedPos, tParsePos), cpuRate(oParsedPos, oParsePos));
        line("rating", cpuRate(rated, tRate), cpuRate(oRated, oRate));
        line("store (bulk vs store step)", cpuRate(stored, tStore), cpuRate(oStored, oStore));
        line("parsing, separator, whole batch", cpuRate(wParsed, wParseSep), cpuRate(parsed, tParseSep));
        line("rating, whole batch", cpuRate(wRated, wRate), cpuRate(rated, tRate));
        std::printf("plain C program on SQLite:         %14.0f rows/s (%.0f rows in %.2f s)\n",
                    plainSeconds > 0 ? plainRows / plainSeconds : 0.0, plainRows, plainSeconds);
        std::printf("bulk store / plain C program:      %.2f of its rate\n",
                    plainSeconds > 0 ? rate(stored, tStore) / (plainRows / plainSeconds) : 0.0);
        std::printf("lines that went the line parser's road: %lld (separator), %lld (fixed-position)\n",
                    static_cast<long long>(sepCutter.SlowLines()), static_cast<long long>(posCutter.SlowLines()));
        std::printf(
            "(in the whole-batch rows the last column is the chunked road's figure; ratio = whole / chunked)\n");
    } catch (const std::exception &e) {
        // The program's own Exception carries its text as a QString in Message(); other exceptions
        // only have what(). Returning from main, rather than calling exit, lets the temporary
        // folders be removed after an error too.
        const Exception *ex = dynamic_cast<const Exception *>(&e);
        std::fprintf(stderr, "bench_rating: %s\n", ex ? qPrintable(ex->Message()) : e.what());
        return 1;
    }
    return 0;
}
