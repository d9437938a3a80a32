// The backup and restore windows on SQLite and PostgreSQL: settings applied to the policy, a manual and
// a timed backup on the backup thread, a restore chosen from the list, deleting records.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"

#include "core/UQvBackUpPolicy.h"
#include "core/UQvBackupMgr.h"
#include "core/UqvInstallSettings.h"
#include "core/forms/UfrmDataBackup.h"
#include "core/forms/UfrmDataRestore.h"
#include "ui/Uqvshellctrls.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {
bool WaitForWindowWork(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

using coretest::Grab;
} // namespace

class BackupWindows : public CoreSchemaDbTest {
protected:
    void SetUp() override
    {
        CoreSchemaDbTest::SetUp();
        if (!dm)
            return;
        backups = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < 5; ++i) {
            TqvSqlParams p;
            p.Add("n", QStringLiteral("部门%1").arg(i));
            g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values (:n)"), p);
        }
    }
    void TearDown() override
    {
        FreeBackUpPolicy();
        WaitForWindowWork([] { return GetRunningBackupCount() == 0; });
        CoreDbTest::TearDown();
    }
    std::unique_ptr<QTemporaryDir> backups;
};

TEST_P(BackupWindows, SettingsManualAndTimedBackup)
{
    TfrmDataBackup w;
    ASSERT_TRUE(g_BackUpPolicy);
    EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnApplyOpts")->isEnabled());
    w.ChooseFolder = [&](QString &folder) {
        folder = backups->path();
        return true;
    };
    vexotest::Find<QPushButton>(w, "btnSelectBackDir")->click();
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblBackDestDir")->text(), QDir::toNativeSeparators(backups->path()));
    EXPECT_TRUE(vexotest::Find<QPushButton>(w, "btnApplyOpts")->isEnabled());
    vexotest::Find<QCheckBox>(w, "CheckBoxAutoBack")->setChecked(true);
    EXPECT_TRUE(vexotest::Find<QCheckBox>(w, "CheckBoxPopupDialog")->isEnabled());
    vexotest::Find<QCheckBox>(w, "CheckBoxPopupDialog")->setChecked(true);
    vexotest::Find<QCheckBox>(w, "CheckBoxAutoBack")
        ->setChecked(false); // unchecking also unchecks and disables the question
    EXPECT_FALSE(vexotest::Find<QCheckBox>(w, "CheckBoxPopupDialog")->isChecked());
    EXPECT_FALSE(vexotest::Find<QCheckBox>(w, "CheckBoxPopupDialog")->isEnabled());
    vexotest::Find<QCheckBox>(w, "CheckBoxAutoBack")->setChecked(true);
    vexotest::Find<QSpinBox>(w, "CSpinEditDays")->setValue(3);
    Grab(w, "frmDataBackup");
    vexotest::Find<QPushButton>(w, "btnApplyOpts")->click();
    EXPECT_FALSE(vexotest::Find<QPushButton>(w, "btnApplyOpts")->isEnabled());
    EXPECT_TRUE(g_BackUpPolicy->IsRunning());
    EXPECT_EQ(g_BackUpPolicy->Opts.Days, 3);
    EXPECT_EQ(g_BackUpPolicy->Opts.m_BackDir, backups->path());

    // Manual backup: asks, closes the window and runs on the backup thread.
    vexotest::Find<QPushButton>(w, "BtnManualBackUp")->click();
    EXPECT_TRUE(Prompt().questions.back().startsWith(QStringLiteral("备份目录为 '")));
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(WaitForWindowWork([] { return GetRunningBackupCount() == 0; }));
    {
        TqvBackupItems list;
        ASSERT_EQ(list.Count(), 1);
        EXPECT_TRUE(IsBackupFolder(list.Get(0)->BackDir));
    }

    // Timed backup: due a second from now, without the question.
    TfrmDataBackup again;
    vexotest::Find<QCheckBox>(again, "CheckBoxPopupDialog")->setChecked(false);
    vexotest::Find<QTimeEdit>(again, "StartDateTimePicker")->setTime(QTime::currentTime().addSecs(2));
    vexotest::Find<QPushButton>(again, "btnApplyOpts")->click();
    ASSERT_TRUE(g_BackUpPolicy->IsRunning());
    QThread::msleep(1100); // never two backups in one folder name anyway; keeps the names apart
    ASSERT_TRUE(WaitForWindowWork(
        [] {
            TqvBackupItems list;
            return list.Count() == 2 && GetRunningBackupCount() == 0;
        },
        20000));
}

TEST_P(BackupWindows, RestoreFromTheListAndDeleteRecords)
{
    const TqvBackupItem item = RunBackup(backups->path());
    g_SqlFunc->ExecSql(QStringLiteral("delete from BuMenSheZhi"));
    const TqvBackupItem gone = RunBackup(backups->path() + "/other");
    QDir(gone.BackDir).removeRecursively();

    TfrmDataRestore w;
    EXPECT_EQ(vexotest::Find<QTabWidget>(w, "PageControl1")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabRestoreFromHis"));
    ASSERT_EQ(vexotest::Find<QTreeWidget>(w, "BkListView")->topLevelItemCount(), 2);
    const QString password = qvinstall::AdminInitialPassword();
    if (!password.isEmpty()) {
        EXPECT_FALSE(vexotest::Find<QCheckBox>(w, "CheckBoxInitSysAdminPwd")->text().contains(password));
        EXPECT_FALSE(vexotest::Find<QCheckBox>(w, "CheckBoxReInitSysAdminPwd")->text().contains(password));
    }
    Grab(w, "frmDataRestore");
    vexotest::Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(vexotest::Find<QWidget>(w, "TabRestoreFromDir"));
    Grab(w, "frmDataRestore-dir");
    vexotest::Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(vexotest::Find<QWidget>(w, "TabRestoreFromHis"));

    // Nothing selected: a warning.
    vexotest::Find<QTreeWidget>(w, "BkListView")->setCurrentItem(nullptr);
    vexotest::Find<QPushButton>(w, "btnOkRestore")->click();
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("请选择要恢复的记录。 "));

    // The invalid record is grey and goes with "删除无效备份路径".
    int goneLine = -1;
    for (int i = 0; i < 2; ++i)
        if (vexotest::Find<QTreeWidget>(w, "BkListView")->topLevelItem(i)->text(1) ==
            QDir::toNativeSeparators(gone.BackDir))
            goneLine = i;
    ASSERT_GE(goneLine, 0);
    EXPECT_EQ(vexotest::Find<QTreeWidget>(w, "BkListView")->topLevelItem(goneLine)->foreground(0).color(),
              QColor(Qt::gray));
    vexotest::Find<QPushButton>(w, "btnDelInvalide")->click();
    ASSERT_EQ(vexotest::Find<QTreeWidget>(w, "BkListView")->topLevelItemCount(), 1);

    vexotest::Find<QTreeWidget>(w, "BkListView")
        ->setCurrentItem(vexotest::Find<QTreeWidget>(w, "BkListView")->topLevelItem(0));
    w.show();
    vexotest::Find<QPushButton>(w, "btnOkRestore")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Count("BuMenSheZhi"), 5);

    // Deleting the record removes the backup folder.
    TfrmDataRestore second;
    vexotest::Find<QTreeWidget>(second, "BkListView")
        ->setCurrentItem(vexotest::Find<QTreeWidget>(second, "BkListView")->topLevelItem(0));
    vexotest::Find<QPushButton>(second, "btnDelete")->click();
    EXPECT_TRUE(Prompt().questions.back().startsWith(QStringLiteral("确认删除该备份吗？")));
    EXPECT_EQ(vexotest::Find<QTreeWidget>(second, "BkListView")->topLevelItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(item.BackDir));

    // From a folder: the folder tab's restore with a folder that holds no backup.
    second.SetRestoreDir(backups->path());
    vexotest::Find<QPushButton>(second, "btnRestore")->click();
    EXPECT_TRUE(Prompt().told.back().text.contains(QStringLiteral("没有所需备份可供恢复")));
}

TEST_P(BackupWindows, TheFolderTabStartsAtTheBackupsAndARefusedRestoreBringsTheWindowBack)
{
    RunBackup(backups->path());
    CreateBackUpPolicy();
    g_BackUpPolicy->Opts.m_BackDir = backups->path();
    struct Seen {
        QString startDir;
        bool cameBack = false;
    };
    auto seen = std::make_shared<Seen>();
    coretest::WhenModal<TfrmDataRestore>([seen](TfrmDataRestore *w) {
        seen->startDir = w->RestoreDir();
        vexotest::Find<QTabWidget>(w, "PageControl1")
            ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabRestoreFromDir"));
        Grab(*w, "frmDataRestore-start");
        // The folder that holds the backups is no backup itself: refused, and the window is there again.
        coretest::WhenModal<TfrmDataRestore>([seen](TfrmDataRestore *again) {
            seen->cameBack = again->isVisible() && vexotest::Find<QTabWidget>(again, "PageControl1")->currentWidget() ==
                                                       vexotest::Find<QWidget>(again, "TabRestoreFromDir");
            vexotest::Find<QPushButton>(again, "btnRestoreCancel")->click();
        });
        vexotest::Find<QPushButton>(w, "btnRestore")->click();
    });
    EXPECT_FALSE(ShowDataRestore(nullptr));
    EXPECT_EQ(seen->startDir, backups->path());
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_TRUE(Prompt().told.back().text.contains(QStringLiteral("没有所需备份可供恢复")));
    EXPECT_TRUE(seen->cameBack);
    EXPECT_EQ(DataRestoreWindow(), nullptr);
}

// The window steps aside while a restore runs and stays in its one modal run: after a refused restore (no
// backup in the folder) and after one that failed it is back, modal, and takes keys (Esc ends it); after a
// good one the run ends confirmed. Either way the window under it takes clicks again.
TEST_P(BackupWindows, TheWindowStaysModalThroughFailedRestoresAndBlocksNothingAfterwards)
{
    QObject scope;
    uitest::CountingWindow main(QStringLiteral("主窗口"));
    for (const bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "failed" : "refused");
        TfrmDataRestore w(&main);
        vexotest::Find<QTabWidget>(w, "PageControl1")
            ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabRestoreFromDir"));
        w.SetRestoreDir(backups->path()); // no backup of its own
        if (raises)
            w.RunRestore = [](const QString &, bool) -> bool { throw Exception(QStringLiteral("恢复失败：磁盘已满")); };
        bool hiddenMeanwhile = false, back = false;
        uitest::OnNextModal(&scope, [&](QWidget *) {
            const auto restore = w.RunRestore;
            w.RunRestore = [&, restore](const QString &folder, bool init) {
                hiddenMeanwhile = !w.isVisible();
                return restore(folder, init);
            };
            vexotest::Click(w, "btnRestore");
            uitest::OnNextModal(&scope, [&](QWidget *modal) {
                back = modal == &w && w.isVisible();
                vexotest::PressKey(modal, Qt::Key_Escape);
            });
        });
        EXPECT_EQ(w.exec(), QDialog::Rejected);
        EXPECT_TRUE(hiddenMeanwhile);
        EXPECT_TRUE(back) << "the window did not come back in its modal run";
        ASSERT_FALSE(Prompt().told.empty());
        EXPECT_TRUE(Prompt().told.back().text.contains(raises ? QStringLiteral("磁盘已满")
                                                              : QStringLiteral("没有所需备份可供恢复")));
        const int clicks = main.clicks;
        uitest::ClickAsUser(main.button);
        EXPECT_EQ(main.clicks, clicks + 1);
    }
    // A good restore: the run ends confirmed, nothing shown again, nothing blocked.
    TfrmDataRestore w(&main);
    w.RunRestore = [](const QString &, bool) { return true; };
    vexotest::Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(vexotest::Find<QWidget>(w, "TabRestoreFromDir"));
    uitest::OnNextModal(&scope, [&](QWidget *) { vexotest::Click(w, "btnRestore"); });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const int clicks = main.clicks;
    uitest::ClickAsUser(main.button);
    EXPECT_EQ(main.clicks, clicks + 1);
}

TEST_P(BackupWindows, TheFolderTabBrowsesToABackupAndRestoresFromIt)
{
    // A backup kept under a folder whose name has a space and Chinese characters, beside a folder whose
    // name holds a line break.
    const QString night = backups->path() + QStringLiteral("/夜班 备份");
    const QString odd = backups->path() + QStringLiteral("/a\nb");
    ASSERT_TRUE(QDir().mkpath(night));
    ASSERT_TRUE(QDir().mkpath(odd));
    const TqvBackupItem item = RunBackup(night);
    g_SqlFunc->ExecSql(QStringLiteral("delete from BuMenSheZhi"));

    TfrmDataRestore w;
    w.resize(760, 520);
    w.show();
    vexotest::Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(vexotest::Find<QWidget>(w, "TabRestoreFromDir"));
    EXPECT_EQ(vexotest::Find<TqvShellListView>(w, "ShellListView")->Root(), QStringLiteral("rfMyComputer"));
    EXPECT_EQ(vexotest::Find<TqvShellComboBox>(w, "ShellComboBox")->Root(), QStringLiteral("rfMyComputer"));
    w.SetRestoreDir(backups->path());
    EXPECT_EQ(w.RestoreDir(), backups->path());

    const auto row = [&](const QString &path) {
        for (int i = 0; i < vexotest::Find<TqvShellListView>(w, "ShellListView")->FolderCount(); ++i)
            if (vexotest::Find<TqvShellListView>(w, "ShellListView")->GetqvFolder(i).PathName() == path)
                return i;
        return -1;
    };
    const auto rowPoint = [&](int i) {
        return vexotest::Find<TqvShellListView>(w, "ShellListView")
            ->visualRect(vexotest::Find<TqvShellListView>(w, "ShellListView")->model()->index(i, 0))
            .center();
    };
    // A click on a folder names it; a name with a line break is shown on one line and kept exactly.
    const int oddRow = row(odd);
    ASSERT_GE(oddRow, 0);
    QTest::mouseClick(vexotest::Find<TqvShellListView>(w, "ShellListView")->viewport(), Qt::LeftButton, {},
                      rowPoint(oddRow));
    EXPECT_EQ(w.RestoreDir(), odd);
    EXPECT_FALSE(vexotest::Find<QLabel>(w, "lblRestoreDir")->text().contains(QLatin1Char('\n')));

    // A double click enters the folder; the path box and the label follow.
    const int nightRow = row(night);
    ASSERT_GE(nightRow, 0);
    QTest::mouseDClick(vexotest::Find<TqvShellListView>(w, "ShellListView")->viewport(), Qt::LeftButton, {},
                       rowPoint(nightRow));
    EXPECT_EQ(vexotest::Find<TqvShellListView>(w, "ShellListView")->RootFolder().PathName(), night);
    EXPECT_EQ(vexotest::Find<TqvShellComboBox>(w, "ShellComboBox")->GetPath(), night);
    EXPECT_EQ(w.RestoreDir(), night);
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblRestoreDir")->text(), QDir::toNativeSeparators(night));

    // "上一级目录" goes back up; then the backup folder itself is chosen.
    vexotest::Find<QToolButton>(w, "tbnBackDir")->click();
    EXPECT_EQ(w.RestoreDir(), backups->path());
    QTest::mouseDClick(vexotest::Find<TqvShellListView>(w, "ShellListView")->viewport(), Qt::LeftButton, {},
                       rowPoint(row(night)));
    const int backupRow = row(item.BackDir);
    ASSERT_GE(backupRow, 0);
    QTest::mouseClick(vexotest::Find<TqvShellListView>(w, "ShellListView")->viewport(), Qt::LeftButton, {},
                      rowPoint(backupRow));
    EXPECT_EQ(w.RestoreDir(), item.BackDir);
    Grab(w, "frmDataRestore-browsed");

    vexotest::Find<QPushButton>(w, "btnRestore")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Count("BuMenSheZhi"), 5);
}

VEXO_CORE_DB_SUITE(BackupWindows);
