/*
 * Checks the process queries against the running test process and the privilege calls against the
 * message box they raise on failure. An unknown privilege returns false and reports through a
 * critical box, so those tests go through a helper that answers the box and hands back its caption
 * and text. A call from another thread must return without its box, which appears once the main
 * thread serves events.
 */
#include "tests/support/ModalSteps.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvsyssecurity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {
// A process id that no process has.
int MissingPid()
{
    // Counts upwards until /proc has no entry for the number, so the result holds only for the
    // moment of the search.
    int pid = 4194000;
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
        ++pid;
    return pid;
}

// Runs the call, then serves events until a message box has been answered (or 2 s passed); returns the
// box's caption and text.
QStringList RunAndCloseBox(const std::function<void()> &call)
{
    QStringList seen;
    // Registered before the call, since the box may already open inside it.
    const int answer = vexotest::OnNextModalOf<QMessageBox>([&](QMessageBox *box) {
        seen << box->windowTitle() << box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        box->accept();
    });
    call();
    // A timeout is not reported here: the list stays empty and the caller's size check fails.
    uitest::WaitFor([&] { return !seen.isEmpty(); }, 2000);
    // The step refers to the local list, so it must not stay registered after the return.
    vexotest::DropModalStep(answer);
    return seen;
}
} // namespace

TEST(SysSecurity, ProcessIdsAndPathsComeFromProc)
{
    const int self = static_cast<int>(getpid());
    EXPECT_EQ(GetParentProcessId(self), static_cast<int>(getppid()));
    EXPECT_EQ(GetParentProcessIdBySnapshot(self), static_cast<int>(getppid()));
    // The expected path is canonical, that is, with symbolic links resolved.
    EXPECT_EQ(GetProcessFileName(self), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    const int missing = MissingPid();
    EXPECT_EQ(GetParentProcessId(missing), -1);
    EXPECT_EQ(GetParentProcessIdBySnapshot(missing), -1);
    EXPECT_TRUE(GetProcessFileName(missing).isEmpty());
    EXPECT_EQ(GetParentProcessId(0), -1);
    EXPECT_TRUE(GetProcessFileName(-5).isEmpty());
}

TEST(SysSecurity, NoWowLayerNoComNoDebugPrivilege)
{
    EXPECT_EQ(IsWow64(), false); // a 64-bit build
    InitComSecurity();
    {
        TqvProcess process;
        EXPECT_TRUE(TqvProcess::SetDebugPrivilege(true));
    }
}

TEST(GuiSysSecurity, KnownPrivilegesSucceedQuietly)
{
    // The last name is in lower case: the lookup must not depend on the spelling.
    for (const char *name : {"SeBackupPrivilege", "SeRestorePrivilege", "sedebugprivilege"})
        EXPECT_TRUE(EnablePrivilege(QString::fromLatin1(name), true)) << name;
    // Gives a queued box the chance to appear before the top-level widgets are searched.
    uitest::Pump();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox *>(w), nullptr);
}

TEST(GuiSysSecurity, UnknownPrivilegeShowsTheLookupError)
{
    const QStringList seen =
        RunAndCloseBox([] { EXPECT_FALSE(EnablePrivilege(QStringLiteral("SeNoSuchPrivilege"), true)); });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Hint"));
    // Only the start of the text is fixed; the error that follows is left open.
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("LookupPrivilegeValue error: error "))) << seen[1].toStdString();
}

TEST(GuiSysSecurity, ABoxAskedForOffTheMainThreadShowsOnTheMainThread)
{
    bool result = true;
    std::thread worker([&] { result = EnablePrivilege(QStringLiteral("SeBogus"), true); });
    // The main thread serves no events while it waits here, so a call that waited for its box
    // would never come back.
    worker.join();
    EXPECT_FALSE(result);
    // Nothing is left to call; the helper only serves the events that bring up the waiting box.
    const QStringList seen = RunAndCloseBox([] {});
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Hint"));
}
