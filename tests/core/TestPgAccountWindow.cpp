// The account-set window on the PostgreSQL server: the first set of an empty server, more sets with the
// login, choosing, deleting (a cancelled login changes nothing), refusals; a new set's initial data.
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/WindowControls.h"

#include "core/UQvBackupMgr.h"
#include "core/UqvDbAccountSets.h"
#include "core/Uqvrestoremgr.h"
#include "core/forms/UfrmDBAccountMgr.h"
#include "ui/UDBGridEh.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>

class PgAccountWindow : public CoreDbTest {
protected:
    void Fill(TfrmDBAccountMgr &w, const QString &name, const QString &db)
    {
        vexotest::Find<QPushButton>(w, "btnNewAccount")->click();
        vexotest::Find<QLineEdit>(w, "EditAccountName")->setText(name);
        vexotest::Find<QLineEdit>(w, "EditDBName")->setText(db);
        vexotest::Find<QPlainTextEdit>(w, "Memo")->setPlainText(QStringLiteral("说明 ") + name);
    }
    void Locate(const QString &name) { ASSERT_TRUE(dm->adoQvDBAccount->Locate(QStringLiteral("AccountName"), name)); }
};

TEST_P(PgAccountWindow, SetsAreCreatedChosenAndDeletedFromTheWindow)
{
    ResourceCopy resources;
    // Initial data of new sets: a folder laid out as a backup, loaded through the restore.
    Upgrade();
    g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('初始部门')"));
    {
        QTemporaryDir tmp;
        const QString folder =
            BackupTablesTo(CurrentAccountConnectionString(), tmp.path(), QDateTime::currentDateTime());
        QDir().mkpath(resources.Path() + "data");
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            QFile::copy(QDir(folder).filePath(f), resources.Path() + "data/" + f);
    }
    InstallInitialDataLoader();

    const QString db1 = NewDatabaseName(), db2 = NewDatabaseName();
    TfrmDBAccountMgr w;
    w.ConfirmLogin = [this] {
        Upgrade();
        return g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc"));
    };
    Prompt().answers = {false}; // no default set
    w.Open(true);
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("系统没有帐套可供选择,是否创建默认帐套？"));

    // A database name that is no safe identifier, then the first set without a login.
    Fill(w, QStringLiteral("总店"), QStringLiteral("1bad;drop"));
    vexotest::Find<QPushButton>(w, "btnCreateAccount")->click();
    EXPECT_TRUE(Prompt().errors.back().contains(QStringLiteral("不能使用")));
    EXPECT_FALSE(AnyAccountExists());
    vexotest::Find<QLineEdit>(w, "EditDBName")->setText(db1);
    vexotest::Find<QPushButton>(w, "btnCreateAccount")->click();
    ASSERT_TRUE(AnyAccountExists()) << (Prompt().errors.empty() ? "" : Prompt().errors.back().toStdString());
    EXPECT_EQ(vexotest::Find<QStackedWidget>(w, "PageControlDBAccount")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabAccountInfo"));
    EXPECT_EQ(g_DbAccount.DataBaseName, db1);
    EXPECT_EQ(Count("BuMenSheZhi"), 1); // the initial data
    if (!qEnvironmentVariable("VEXO_GRAB_DIR").isEmpty()) {
        w.show();
        QTest::qWait(50);
        w.grab().save(qEnvironmentVariable("VEXO_GRAB_DIR") + "/frmDBAccountMgr.png");
    }

    // A name already listed: the balloon, nothing created.
    Fill(w, QStringLiteral(" 总店 "), db2);
    vexotest::Find<QPushButton>(w, "btnCreateAccount")->click();
    EXPECT_EQ(vexotest::Find<QStackedWidget>(w, "PageControlDBAccount")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabNewAccount"));
    EXPECT_FALSE(DatabaseExists(db2));
    vexotest::Find<QLineEdit>(w, "EditAccountName")->setText(QStringLiteral("分店"));
    if (!qEnvironmentVariable("VEXO_GRAB_DIR").isEmpty())
        w.grab().save(qEnvironmentVariable("VEXO_GRAB_DIR") + "/frmDBAccountMgr-new.png");
    vexotest::Find<QPushButton>(w, "btnCreateAccount")->click();
    ASSERT_TRUE(DatabaseExists(db2));
    EXPECT_EQ(g_DbAccount.DataBaseName, db2);

    // Choosing the first set again.
    Locate(QStringLiteral("总店"));
    vexotest::Click(w, "ButtonOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(g_DbAccount.DataBaseName, db1);

    // Deleting the second: a cancelled login changes nothing.
    w.ConfirmLogin = [] { return false; };
    Locate(QStringLiteral("分店"));
    vexotest::Find<QPushButton>(w, "btnDeleteAccount")->click();
    EXPECT_TRUE(DatabaseExists(db2));
    EXPECT_EQ(g_DbAccount.DataBaseName, db1);
    w.ConfirmLogin = [this] {
        Upgrade();
        return g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc"));
    };
    Locate(QStringLiteral("分店"));
    vexotest::Find<QPushButton>(w, "btnDeleteAccount")->click();
    EXPECT_FALSE(DatabaseExists(db2));
    TqvDbAccount gone;
    gone.DataBaseName = db2;
    EXPECT_FALSE(gone.DatabaseListed());
}

INSTANTIATE_TEST_SUITE_P(Pg, PgAccountWindow, ::testing::Values(CoreBackend::Postgres), CoreBackendName);
