// Many desks at once: desk processes, each with its own connection, work at random on a small set of rooms
// of one PostgreSQL account set — check-ins that collide on purpose, edits of check-in times, consumption,
// deposits, room changes, check-outs, now and then an undo (twice in turn, too, and after another guest has
// had the room) and the deletion of a check-out record, as the windows call them (the check-out and room-change
// windows open a while before the clerk acts, their time "now" unless he types one) — while a stream of rated
// calls comes in for the rooms' extensions, some of them reported late or stamped ahead, and the desks place calls
// of their own (between settling and confirming, in an empty room before an undo, reported after the guest's bill
// closed). Afterwards the books are checked on the database against what each desk was told (SoakChecks.h). Refusals
// are outcomes; errors and broken books fail the run. The seed, throughput and outcome counts are printed; a failing
// seed runs the same way again as far as scheduling allows
// ($VEXO_SOAK_SEED).
#include "tests/hotel/HotelDbFixture.h"
#include "tests/soak/SoakChecks.h"
#include "tests/soak/SoakRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class Soak : public HotelDbTest {
protected:
    // The rooms, each with one extension whose phone user is named after the room; a domestic tariff of
    // one fen a second, so that calls cost different amounts; the check-out policy (charges to the fen, the
    // room vacant after check-out, no phone lock); a settlement style without the zero rule and a deposit
    // style.
    void SeedAccountSet(const QStringList &rooms)
    {
        for (int i = 0; i < rooms.size(); ++i) {
            InsertRoom(rooms[i], QStringLiteral("标准间"), 150.0 + 10 * i);
            TqvSqlParams p;
            p.Add("PhoneNum", QStringLiteral("8") + rooms[i], ftString).Add("UserName", rooms[i], ftString);
            Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, BeAddFee, jfStyle) values (:PhoneNum, "
                 ":UserName, '客房', true, 0)",
                 p);
        }
        Exec("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ) values "
             "('GN', 0, 60, 0, 1, 0.01, 0, 0, 0)");
        Exec("insert into GnFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values ('020', '广东省广州市', "
             "'GN', '', 0)");
        Exec("insert into MrFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values ('国内默认', '国内', 'GN', "
             "'', 0)");
        Exec("delete from djjzshezhi");
        TqvSqlParams policy;
        policy.Add("m", QDateTime(QDate(1899, 12, 30), QTime(6, 0)), ftDateTime);
        policy.Add("t1", QDateTime(QDate(1899, 12, 30), QTime(12, 0)), ftDateTime);
        policy.Add("t2", QDateTime(QDate(1899, 12, 30), QTime(18, 0)), ftDateTime);
        Exec("insert into djjzshezhi (Morning_reg_time, Morning_day, Jiesuan_time1, Add_day1, Jiesuan_time2, Add_day2, "
             "BDanRiJieZhangAdd, FangTaiAfterJieZhang, BLockPhoneAfterLeave, MoneyAccuracyType, BGuoLvJuXiang) values "
             "(:m, 1.0, :t1, 0.5, :t2, 1.0, true, 0, false, 0, false)",
             policy);
        Exec("delete from JzStyle");
        Exec("insert into JzStyle (JzStyle, BZeroYingBu) values ('现金', false)");
        Exec("delete from YaJinStyle");
        Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('现金', 0)");
    }

    // Starts one process of the run; true once it is set up ("ready").
    bool StartProcess(QProcess &process, const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), arguments);
        if (!process.waitForStarted(30000))
            return false;
        QByteArray out;
        while (!out.contains("ready\n")) {
            if (!process.waitForReadyRead(180000))
                return false;
            out += process.readAllStandardOutput();
        }
        return true;
    }
};

TEST_P(Soak, ManyDesksAtOnceKeepRoomsStaysBillsAndCallsStraight)
{
    TSoakRun run;
    run.settings = TSoakSettings::FromEnvironment();
    for (int i = 0; i < run.settings.rooms; ++i)
        run.rooms << QString::number(101 + i);
    SeedAccountSet(run.rooms);
    // The logs go to $VEXO_SOAK_LOGS when it is set (kept for reading), else to a folder of the test's.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    run.folder = qEnvironmentVariableIsEmpty("VEXO_SOAK_LOGS") ? folder.path() : qEnvironmentVariable("VEXO_SOAK_LOGS");
    ASSERT_TRUE(QDir().mkpath(run.folder));
    run.masterDatabase = master->Name();
    run.accountDatabase = account->Name();
    const QString runFile = QDir(run.folder).filePath(QStringLiteral("run.json"));
    run.Save(runFile);
    std::printf("soak: seed %llu (VEXO_SOAK_SEED=%llu runs it again)\n",
                static_cast<unsigned long long>(run.settings.seed), static_cast<unsigned long long>(run.settings.seed));
    std::fflush(stdout);

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int desk = 0; desk <= run.settings.desks; ++desk) {
        auto process = std::make_unique<QProcess>();
        const QStringList arguments = desk < run.settings.desks
                                          ? QStringList{QStringLiteral("--soak-desk"), QString::number(desk), runFile}
                                          : QStringList{QStringLiteral("--soak-calls"), runFile};
        ASSERT_TRUE(StartProcess(*process, arguments)) << arguments.join(QLatin1Char(' ')).toStdString();
        processes.push_back(std::move(process));
    }
    // All begin together and stop at the same time.
    const qint64 start = SoakNowMs();
    const qint64 end = start + run.settings.seconds * 1000LL;
    for (auto &process : processes) {
        process->write(QStringLiteral("go %1\n").arg(end).toLatin1());
        ASSERT_TRUE(process->waitForBytesWritten(30000));
        process->closeWriteChannel();
    }
    for (auto &process : processes) {
        const bool finished = process->waitForFinished(static_cast<int>(qMax<qint64>(end - SoakNowMs(), 0)) + 300000);
        EXPECT_TRUE(finished) << process->arguments().join(QLatin1Char(' ')).toStdString();
        if (!finished)
            process->kill();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit)
            << process->arguments().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(process->exitCode(), 0) << process->arguments().join(QLatin1Char(' ')).toStdString();
    }

    const TSoakFindings findings = CheckSoak(run, run.settings.seconds);
    if (!qEnvironmentVariableIsEmpty("VEXO_SOAK_LOGS"))
        DumpSoakBooks(run.folder);
    std::printf("%s", findings.Report(run).toUtf8().constData());
    std::fflush(stdout);
    EXPECT_GT(findings.Outcomes("checkout", "done"), 0) << "no check-out was done: the run proves nothing";
    EXPECT_GT(findings.Calls(), 0) << "no call was stored: the run proves nothing";
    // The clerks of every desk but the first type and state times and undo and delete records, the stream
    // reports calls late and stamps them ahead and behind, and the desks place calls between settling and
    // confirming, in empty rooms before an undo and after a guest's bill closed (the stated limit): a run of a
    // minute does every kind. A short run on a loaded machine gives each desk few turns, and a room change, an
    // undo after other guests or a call in an empty room before an undo needs a room that stays vacant over
    // several steps while the other desks let rooms: it does every other kind of call, and some kind of each group
    // of the clerks'.
    if (run.settings.desks > 1) {
        const QStringList calls = {QStringLiteral("call reported late"), QStringLiteral("call stamped ahead"),
                                   QStringLiteral("call stamped behind"),
                                   QStringLiteral("call stored between settling and confirming"),
                                   QStringLiteral("call stamped ahead, reported after its guest's bill closed")};
        const std::vector<std::pair<const char *, QStringList>> groups = {
            {"time typed or stated",
             {QStringLiteral("check-in typed earlier"), QStringLiteral("check-in time changed earlier"),
              QStringLiteral("check-in time changed later"), QStringLiteral("check-out stated earlier"),
              QStringLiteral("check-out stated later"), QStringLiteral("room change stated earlier"),
              QStringLiteral("room change stated later")}},
            {"stay undone twice in turn or record deleted",
             {QStringLiteral("stay undone twice in turn"), QStringLiteral("check-out record deleted")}},
            {"check-out undone after another guest had the room",
             {QStringLiteral("check-out undone after another guest"),
              QStringLiteral("two guests of a room undone in turn"),
              QStringLiteral("three guests of a room undone in turn"),
              QStringLiteral("check-out undone after a later guest's record was deleted")}}};
        const bool shortRun = run.settings.seconds < 60;
        for (const QString &kind : TSoakFindings::Featured()) {
            if (!shortRun || calls.contains(kind)) {
                EXPECT_GT(findings.featured.at(kind), 0) << "no " << kind.toStdString() << " was done";
            }
        }
        if (shortRun) {
            for (const auto &[group, kinds] : groups) {
                int done = 0;
                for (const QString &kind : kinds)
                    done += findings.featured.at(kind);
                EXPECT_GT(done, 0) << "no " << group << " was done";
            }
        }
    }
    for (const TSoakFindings::TInvariant &invariant : findings.invariants)
        EXPECT_EQ(invariant.violations, 0) << invariant.name.toStdString() << ", e.g.\n"
                                           << invariant.examples.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pg, Soak, ::testing::Values(CoreBackend::Postgres), CoreBackendName);
