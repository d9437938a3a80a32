// Rating throughput: generated call-record lines go the capture side's road — parsed by a separator
// record format, rated by a rating object read from the database, stored by the store step into the call
// tables of an embedded SQLite database — and each phase is timed. For comparison the same rows are
// inserted into the same tables by a plain prepared INSERT in one transaction per batch, in the same run,
// batch after batch, so both writers meet tables of the same size.
//
// Tables: 5,000 area rows (the 328 real area codes of /work/shared/realdata/cn-area-codes.csv and the
// international and mobile prefixes of country-calling-codes.csv and cn-mobile-prefix-carrier.csv, filled
// up with generated codes), 3,000 tariff codes, 2,000 phone users, 200 coefficient rows.
//
//     bench_rating [records=1000000] [batch=1000]
#include "capture/format/UHdLineParser.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDan.h"
#include "rating/UHuaDanStore.h"
#include "core/UdmConnect.h"
#include "rating/Udmodule.h"
#include "capture/format/UhdgsOfSep.h"
#include "core/UqvDbAccount.h"
#include "platform/UqvFolders.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

const int kAreaRows = 5000;
const int kTariffCodes = 3000;
const int kPhoneUsers = 2000;
const int kCoefficientRows = 200;

struct Timer {
    qint64 ns = 0;
    QElapsedTimer t;
    void Start() { t.start(); }
    void Stop() { ns += t.nsecsElapsed(); }
    double Seconds() const { return static_cast<double>(ns) / 1e9; }
};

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

struct Fixture {
    QStringList domestic;      // area codes with their leading 0
    QStringList international; // "00" + country code
    QStringList mobile;        // mobile prefixes
    QStringList phones;
};

Fixture FillTables(QRandomGenerator &rnd)
{
    Fixture f;
    const QString real = QStringLiteral("/work/shared/realdata/");
    f.domestic = ReadColumn(real + "cn-area-codes.csv", 0);
    for (const QString &dial : ReadColumn(real + "country-calling-codes.csv", 2)) {
        const QString digits = dial.section(QLatin1Char('-'), 0, 0).trimmed();
        bool ok = false;
        digits.toInt(&ok);
        if (ok && !f.international.contains("00" + digits))
            f.international << "00" + digits;
    }
    f.mobile = ReadColumn(real + "cn-mobile-prefix-carrier.csv", 0);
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
    for (int i = 0; gn.size() + gj.size() + f.mobile.size() + 20 < kAreaRows; ++i) {
        if (i % 2)
            gn << QStringLiteral("05%1").arg(i, 4, 10, QLatin1Char('0'));
        else
            gj << QStringLiteral("009%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    f.domestic = gn;
    f.international = gj;

    QvTransaction([&] {
        for (int i = 0; i < kTariffCodes; ++i) {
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
        int n = 0;
        auto area = [&](const char *table, const QString &code, const QString &name) {
            TqvSqlParams p;
            p.Add("AreaCode", code).Add("AreaName", name);
            p.Add("strDaiMa",
                  QStringLiteral("T%1").arg(static_cast<int>(rnd.bounded(kTariffCodes)), 4, 10, QLatin1Char('0')));
            p.Add("strDaiMa2",
                  QStringLiteral("T%1").arg(static_cast<int>(rnd.bounded(kTariffCodes)), 4, 10, QLatin1Char('0')));
            p.Add("Delay", n % 5 == 0 ? 5 : 0, ftInteger);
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
        while (n < kAreaRows - 3)
            area("TeShuFeiLv", QStringLiteral("9%1").arg(n, 4, 10, QLatin1Char('0')), "特服");
        area("MrFeiLv", "国际默认", "国际");
        area("MrFeiLv", "国内默认", "国内");
        area("MrFeiLv", "普通市话", "市话");

        for (int i = 0; i < kCoefficientRows; ++i) {
            TqvSqlParams p;
            const QString code =
                i % 4 == 0 ? QStringLiteral("0") : f.domestic.at(static_cast<int>(rnd.bounded(f.domestic.size())));
            p.Add("AreaCode", code).Add("QSSJ", QStringLiteral("%1:00:00").arg(i % 24, 2, 10, QLatin1Char('0')));
            p.Add("ZZSJ", QStringLiteral("%1:59:59").arg(i % 24, 2, 10, QLatin1Char('0')))
                .Add("XiShu", 0.5 + (i % 5) / 10.0, ftFloat);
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

// One record line: caller,called,trunk,start,end,duration,
QString MakeLine(QRandomGenerator &rnd, const Fixture &f, const QDateTime &base)
{
    const int kind = static_cast<int>(rnd.bounded(100));
    QString called;
    if (kind < 40)
        called = f.domestic.at(static_cast<int>(rnd.bounded(f.domestic.size()))) +
                 QString::number(60000000 + rnd.bounded(9999999));
    else if (kind < 50)
        called = f.international.at(static_cast<int>(rnd.bounded(f.international.size()))) +
                 QString::number(2000000 + rnd.bounded(9999999));
    else if (kind < 75)
        called = f.mobile.at(static_cast<int>(rnd.bounded(f.mobile.size()))) +
                 QString::number(10000000 + rnd.bounded(89999999));
    else if (kind < 80)
        called = QStringLiteral("17951") + f.domestic.at(static_cast<int>(rnd.bounded(f.domestic.size()))) +
                 QString::number(6000000 + rnd.bounded(999999));
    else
        called = QString::number(60000000 + rnd.bounded(29999999)); // local
    const QString caller = rnd.bounded(10) == 0 ? QString::number(7000 + rnd.bounded(999))
                                                : f.phones.at(static_cast<int>(rnd.bounded(f.phones.size())));
    const QDateTime start = base.addSecs(static_cast<qint64>(rnd.bounded(30 * 24 * 3600)));
    const int seconds = static_cast<int>(rnd.bounded(1800));
    return caller + QLatin1Char(',') + called + QStringLiteral(",01,") + start.toString("yyyy-MM-dd HH:mm:ss") +
           QLatin1Char(',') + start.addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss") + QLatin1Char(',') +
           QString::number(seconds) + QLatin1Char(',');
}

// The plain writer: one prepared INSERT per table, positional values, one transaction per batch.
class PlainInsert {
public:
    explicit PlainInsert(QSqlDatabase db) : m_db(db) {}
    void Write(const std::vector<TRatedHd> &calls)
    {
        if (!m_db.transaction())
            throw Exception(m_db.lastError().text());
        for (const TRatedHd &c : calls) {
            QSqlQuery &q = Query(HuaDanTableOfKind(c.m_hdKind));
            q.bindValue(0, c.m_zj);
            q.bindValue(1, c.m_zh.isNull() ? QString::fromLatin1("") : c.m_zh);
            q.bindValue(2, c.m_zhUser.isNull() ? QString::fromLatin1("") : c.m_zhUser);
            q.bindValue(3, c.m_bZh ? 1 : 0);
            q.bindValue(4, c.User.UserName);
            q.bindValue(5, c.User.Dept);
            q.bindValue(6, c.User.AgreeNum.isNull() ? QString::fromLatin1("") : c.User.AgreeNum);
            q.bindValue(7, c.m_trkNum);
            q.bindValue(8, c.m_bj);
            q.bindValue(9, c.AreaName);
            q.bindValue(10, c.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.bindValue(11, c.m_strThsc);
            q.bindValue(12, c.m_strFxs);
            q.bindValue(13, c.m_huafei);
            if (!q.exec())
                throw Exception(q.lastError().text());
        }
        if (!m_db.commit())
            throw Exception(m_db.lastError().text());
    }

private:
    QSqlQuery &Query(const QString &table)
    {
        auto it = m_queries.find(table);
        if (it == m_queries.end()) {
            auto q = std::make_unique<QSqlQuery>(m_db);
            if (!q->prepare(
                    QStringLiteral("insert into %1 (PhoneNum,Account,AccountUser,BAccount,UserName,Dept,AgreeNum,Trk,"
                                   "callNum,callPlace,startDateTime,Duration,coefficient,callMoney) values "
                                   "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                        .arg(table)))
                throw Exception(q->lastError().text());
            it = m_queries.emplace(table, std::move(q)).first;
        }
        return *it->second;
    }
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    const qint64 total = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int batch = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    QTemporaryDir home, user;
    qputenv("VEXO_HOME", home.path().toUtf8());
    qputenv("VEXO_USER_DATA", user.path().toUtf8());

    try {
        TqvVEXOAppMgr app;
        app.SetEditionFlag(roCallBilling);
        TdmConnect dm;
        Tdmodule module;
        app.UpgradeDatabase(g_DbAccount.DataBaseName, true);
        QRandomGenerator rnd(20240304);
        QElapsedTimer setup;
        setup.start();
        const Fixture fixture = FillTables(rnd);

        // The record format: caller, called, trunk, start, end, duration in seconds, separated by commas.
        ThdgsOfSep format;
        format.FieldSeparator = QStringLiteral(",");
        format.zjIndex = 1;
        format.bjIndex = 2;
        format.trkIndex = 3;
        format.qsDateTimeIndex = 4;
        format.zzDateTimeIndex = 5;
        format.durationIndex = 6;
        format.durationFmtId = 0;

        QElapsedTimer loadTimer;
        loadTimer.start();
        TPBXHuaDan rater;
        const double loadSeconds = loadTimer.nsecsElapsed() / 1e9;
        TqvHuaDanStore store;
        PlainInsert plain(dm.ADOConnection->Database());
        std::printf("tables: %d area rows, %d tariff codes, %d phone users, %d coefficient rows (filled in %.1f s); "
                    "rating object built in %.3f s\n",
                    kAreaRows, kTariffCodes, kPhoneUsers, kCoefficientRows, setup.nsecsElapsed() / 1e9 - loadSeconds,
                    loadSeconds);

        Timer tParse, tRate, tStore, tPlain;
        const QDateTime base = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        std::vector<QString> lines;
        std::vector<TqvFetchedHd> records;
        std::vector<TRatedHd> calls;
        qint64 done = 0, parsed = 0, rated = 0, stored = 0;
        while (done < total) {
            const int n = static_cast<int>(std::min<qint64>(batch, total - done));
            lines.clear();
            for (int i = 0; i < n; ++i)
                lines.push_back(MakeLine(rnd, fixture, base));
            records.assign(static_cast<size_t>(n), TqvFetchedHd());
            tParse.Start();
            for (int i = 0; i < n; ++i) {
                TqvFetchedHd &r = records[static_cast<size_t>(i)];
                if (ParseHdLine(&format, lines[static_cast<size_t>(i)], r) == 0) {
                    SetHdCallType(format, r);
                    ++parsed;
                }
            }
            tParse.Stop();
            calls.clear();
            tRate.Start();
            for (const TqvFetchedHd &r : records)
                if (RateOrReject(rater, r)) {
                    calls.push_back(rater.RatedCall());
                    ++rated;
                }
            tRate.Stop();
            tStore.Start();
            const std::vector<bool> ok = store.Store(calls);
            tStore.Stop();
            stored += std::count(ok.begin(), ok.end(), true);
            tPlain.Start();
            plain.Write(calls);
            tPlain.Stop();
            done += n;
        }
        const double parseRate = parsed / tParse.Seconds();
        const double rateRate = rated / tRate.Seconds();
        const double rateStoreRate = stored / (tRate.Seconds() + tStore.Seconds());
        const double storeRate = stored / tStore.Seconds();
        const double plainRate = stored / tPlain.Seconds();
        std::printf("records: %lld generated, %lld parsed, %lld rated, %lld stored (batches of %d)\n",
                    static_cast<long long>(total), static_cast<long long>(parsed), static_cast<long long>(rated),
                    static_cast<long long>(stored), batch);
        std::printf("parsing:                 %12.0f records/s  (%.2f s)\n", parseRate, tParse.Seconds());
        std::printf("rating:                  %12.0f records/s  (%.2f s)\n", rateRate, tRate.Seconds());
        std::printf("rating + store step:     %12.0f records/s  (%.2f s)\n", rateStoreRate,
                    tRate.Seconds() + tStore.Seconds());
        std::printf("store step alone:        %12.0f records/s  (%.2f s)\n", storeRate, tStore.Seconds());
        std::printf("plain batched INSERT:    %12.0f records/s  (%.2f s)\n", plainRate, tPlain.Seconds());
        std::printf("store step / plain INSERT: %.2f of the plain rate (%.2fx its time)\n", storeRate / plainRate,
                    tStore.Seconds() / tPlain.Seconds());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_rating: %s\n", e.what());
        return 1;
    }
    return 0;
}
