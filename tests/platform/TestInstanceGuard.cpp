/*
 * Checks that one holder at a time can claim an instance or a startup lock, both between objects
 * in one process and between two processes. Guards or locks compete when built with the same id
 * and folder, so the cases draw fresh ids and a temporary folder to stay apart from each other.
 * For a second process, RunChild starts this executable again and passes role, folder and id
 * through environment variables. DeviceInstanceGuardChild.Role reads them, plays that role and
 * answers through the exit code, where 0 means its checks held.
 */
#include "platform/UqvInstanceGuard.h"
#include "tests/support/VexoTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
QString NewAppId()
{
    return QUuid::createUuid().toString();
}

// Runs this test program again as a second process in the given role (see DeviceInstanceGuardChild)
// while this thread keeps handling its events; returns the child's exit code, -1 when it did not end.
int RunChild(const QString &role, const QString &folder, const QString &appId)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXO_GUARD_CHILD_ROLE"), role);
    env.insert(QStringLiteral("VEXO_GUARD_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("VEXO_GUARD_CHILD_APPID"), appId);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A local event loop is used because waitForFinished would hold up this thread's other events
    // until the child ends.
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that fails to start never emits finished, so this signal has to end the loop too.
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Without the filter the child would run the whole suite, including the cases that start
    // further children.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DeviceInstanceGuardChild.Role")});
    loop.exec();
    // Still running here means, for example, that the 60000 ms limit fired; the child is killed
    // and waited for before its QProcess is destroyed.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}
} // namespace

// The second process of the cross-process cases; skipped unless started by RunChild.
TEST(DeviceInstanceGuardChild, Role)
{
    const QString role = qEnvironmentVariable("VEXO_GUARD_CHILD_ROLE");
    if (role.isEmpty())
        GTEST_SKIP() << "only run as the second process of the instance-guard tests";
    // Id, empty path and folder must equal those of the parent's guard, or the two would not
    // compete for one instance.
    TqvInstanceGuard guard(qEnvironmentVariable("VEXO_GUARD_CHILD_APPID"), QString(),
                           qEnvironmentVariable("VEXO_GUARD_CHILD_FOLDER"));
    if (role == QLatin1String("ask")) {
        ASSERT_FALSE(guard.Claim());
        EXPECT_TRUE(guard.AskRunningInstance(QStringLiteral("TfrmVexoMain")));
    } else if (role == QLatin1String("die-holding")) {
        ASSERT_TRUE(guard.Claim());
        // _Exit runs no destructors, so the claim is never released. A failed ASSERT_TRUE returns
        // before this line and gives a nonzero exit code, so 0 tells the parent the claim was
        // really held.
        std::_Exit(0); // dies without giving the instance up
    } else {
        FAIL() << "unknown role";
    }
}

TEST(DeviceInstanceGuard, SecondStartInTheSameProcessFindsAndActivatesTheFirst)
{
    QTemporaryDir folder;
    const QString appId = NewAppId();
    TqvInstanceGuard first(appId, QString(), folder.path());
    TqvInstanceGuard second(appId, QString(), folder.path());
    QStringList requests;
    bool meet = true;
    // The handler's return value comes back as the result of AskRunningInstance: with meet false
    // the request still arrives, making two in the list, yet the asker gets false.
    first.SetActivateHandler([&](const QString &request) {
        requests << request;
        return meet;
    });

    ASSERT_TRUE(first.Claim());
    EXPECT_TRUE(first.IsOwner());
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.IsOwner());

    EXPECT_TRUE(second.AskRunningInstance(QStringLiteral("TfrmVexoMain")));
    EXPECT_EQ(requests, QStringList{QStringLiteral("TfrmVexoMain")});

    meet = false; // the running instance found no window to raise
    EXPECT_FALSE(second.AskRunningInstance(QStringLiteral("TfrmVexoMain")));
    EXPECT_EQ(requests.size(), 2);
}

// The second guard differs from the first only in path, the third only in id; either difference is
// enough for both claims to succeed.
TEST(DeviceInstanceGuard, OtherExecutablePathOrProgramIsAnotherInstance)
{
    QTemporaryDir folder;
    const QString appId = NewAppId();
    TqvInstanceGuard first(appId, QStringLiteral("/opt/a/vexo"), folder.path());
    TqvInstanceGuard copyElsewhere(appId, QStringLiteral("/opt/b/vexo"), folder.path());
    TqvInstanceGuard otherProgram(NewAppId(), QStringLiteral("/opt/a/vexo"), folder.path());
    EXPECT_TRUE(first.Claim());
    EXPECT_TRUE(copyElsewhere.Claim());
    EXPECT_TRUE(otherProgram.Claim());
}

TEST(DeviceInstanceGuard, InstanceIsFreeAgainWhenItsHolderGoes)
{
    QTemporaryDir folder;
    const QString appId = NewAppId();
    // Built before the holder and outliving it, this guard shows that a refused Claim can be
    // repeated on the same object.
    TqvInstanceGuard later(appId, QString(), folder.path());
    {
        TqvInstanceGuard first(appId, QString(), folder.path());
        ASSERT_TRUE(first.Claim());
        EXPECT_FALSE(later.Claim());
    }
    EXPECT_TRUE(later.Claim());
}

TEST(DeviceInstanceGuard, AskingWhenNoInstanceRunsFailsAtOnce)
{
    QTemporaryDir folder;
    TqvInstanceGuard guard(NewAppId(), QString(), folder.path());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(guard.AskRunningInstance(QStringLiteral("TfrmVexoMain"), 3000));
    // Finishing under 2000 ms with a limit of 3000 shows the call did not sit out its timeout.
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(DeviceInstanceGuard, SecondProcessAsksTheRunningInstanceToComeToTheFront)
{
    QTemporaryDir folder;
    const QString appId = NewAppId();
    TqvInstanceGuard first(appId, QString(), folder.path());
    QStringList requests;
    first.SetActivateHandler([&](const QString &request) {
        requests << request;
        return true;
    });
    ASSERT_TRUE(first.Claim());
    EXPECT_EQ(RunChild(QStringLiteral("ask"), folder.path(), appId), 0);
    EXPECT_EQ(requests, QStringList{QStringLiteral("TfrmVexoMain")});
}

TEST(DeviceInstanceGuard, InstanceOfAProcessThatDiedIsTakenOver)
{
    QTemporaryDir folder;
    const QString appId = NewAppId();
    ASSERT_EQ(RunChild(QStringLiteral("die-holding"), folder.path(), appId), 0);
    TqvInstanceGuard guard(appId, QString(), folder.path());
    // Checked before Claim, since afterwards the file could be this guard's own.
    EXPECT_TRUE(QFile::exists(guard.LockFilePath())); // left behind by the dead holder
    EXPECT_TRUE(guard.Claim());
}

TEST(DeviceStartupLock, StartsAreHandledOneAfterTheOther)
{
    QTemporaryDir folder;
    const QString name = NewAppId();
    TqvStartupLock first(name, folder.path());
    TqvStartupLock second(name, folder.path());
    first.Lock();
    EXPECT_TRUE(first.IsLocked());
    EXPECT_FALSE(second.TryLock(50));

    std::atomic<bool> secondIn{false};
    std::thread waiter([&] {
        second.Lock(); // waits without a time limit
        secondIn = true;
    });
    // Gives the waiter time to reach Lock; a slow thread start cannot fail the check below, as the
    // flag is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondIn.load());
    // Must come before join, which would otherwise wait forever for a thread blocked in Lock.
    first.Unlock();
    waiter.join();
    EXPECT_TRUE(secondIn.load());
    EXPECT_TRUE(second.IsLocked());
    EXPECT_FALSE(first.TryLock(50));
    // The lock belongs to the object and not to the thread: the waiter took it, this thread
    // releases it.
    second.Unlock();
    EXPECT_TRUE(first.TryLock(50));
}

TEST(DeviceStartupLock, DifferentNamesDoNotWaitForEachOther)
{
    QTemporaryDir folder;
    TqvStartupLock a(NewAppId(), folder.path());
    TqvStartupLock b(NewAppId(), folder.path());
    a.Lock();
    // A limit of 0 leaves no time to wait, so success means the other name's lock played no part.
    EXPECT_TRUE(b.TryLock(0));
}
