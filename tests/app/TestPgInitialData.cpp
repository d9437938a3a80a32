// A new database starts with the same rows on both back ends: the embedded file made by a first start, an
// empty server database opened by a start, and a new account set made in the account-set window's way.
#include "tests/app/AppTestSupport.h"
#include "tests/support/WindowControls.h"

#include "app/UqvStartup.h"
#include "core/UDBConnMgr.h"
#include "core/UqvDbAccountSets.h"
#include "core/forms/Ufrmlogin.h"
#include "platform/db/UADODataSet.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <map>

using namespace apptest;

namespace {

// Every table's rows as text, the rows sorted; columns that differ by nature between two new databases
// (salted password hashes) are left out, numbers and flags are compared by value.
std::map<QString, QStringList> Rows()
{
    std::map<QString, QStringList> tables;
    QStringList names;
    dmConnect->ADOConnection->GetTableNames(names);
    for (const QString &table : std::as_const(names)) {
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral("select * from ") + table);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (const auto &f : q.Fields()) {
                const QString name = f->FieldName().toLower();
                if (name == QLatin1String("strpassword"))
                    continue;
                QString value = f->IsNull()                    ? QStringLiteral("null")
                                : f->DataType() == ftBoolean   ? QString::number(f->AsBoolean())
                                : IsIntegerType(f->DataType()) ? QString::number(f->AsLargeInt())
                                : IsFloatType(f->DataType())   ? QString::number(f->AsFloat())
                                                               : f->AsString().trimmed();
                values << name + QLatin1Char('=') + value;
            }
            values.sort();
            rows << values.join(QLatin1Char('|'));
        }
        q.Close();
        rows.sort();
        tables[table.toLower()] = rows;
    }
    return tables;
}

// Drops a database the test made on the server (outside the program).
void DropDatabase(const vexotest::PgSettings &s, const QString &database)
{
    const QString connection = QStringLiteral("initialdata-drop");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
    }
    QSqlDatabase::removeDatabase(connection);
}

class PgInitialData : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvpassword::SetIterations(1000);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        InstallSubsystemLinks();
    }
    void TearDown() override
    {
        SubsystemLinks() = TqvSubsystemLinks();
        g_LoginUser.Clear();
        g_DbAccount = TqvDbAccount();
        g_LoginParam = TLoginParam();
        ForgetServerLogin();
        Pump();
        m_master.reset();
    }
    // A first start on a fresh program folder (the server chosen in the settings when given): the rows of
    // its database once the administrator has logged in; with `newSet`, those of an account set created then.
    std::map<QString, QStringList> FirstStart(const vexotest::PgSettings *server, const QString &database,
                                              const QString &newSet = QString())
    {
        vexotest::TempFolders folders;
        PromptScope prompts;
        if (server) {
            g_LoginParam.SetMasterDatabaseName(m_master->Name()); // the account-set list of this test alone
            TqvDbAccount current;
            current.AccountName = QStringLiteral("测试帐套");
            current.DataBaseName = database;
            current.WriteCurrent();
            TLoginParam settings;
            settings.UseServer = true;
            settings.ServerName = QStringLiteral("%1:%2").arg(server->host).arg(server->port);
            settings.UserName = server->user;
            settings.Password = server->password;
            settings.SaveToRegistry();
        }
        WhenModal<TfrmLogin>([](TfrmLogin *login) {
            vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(AdminName());
            vexotest::Find<QLineEdit>(login, "EditPassword")->setText(AdminPassword());
            vexotest::Find<QPushButton>(login, "btnOk")->click();
        });
        TqvWorkstation workstation;
        EXPECT_TRUE(workstation.Start({}));
        if (!newSet.isEmpty()) {
            EXPECT_TRUE(VerifyServerLogin(server->user, server->password));
            TqvDbAccount set;
            set.AccountName = QStringLiteral("新帐套");
            set.DataBaseName = newSet;
            set.CreateAccountSet();
            g_AppMgr->UpgradeDatabase(set.DataBaseName, true); // as the main window does after the switch
            EXPECT_EQ(dmConnect->ADOConnection->DatabaseName(), newSet);
            EXPECT_TRUE(g_LoginUser.Login(AdminName(), AdminPassword()));
        }
        return Rows();
    }

    std::unique_ptr<vexotest::PgScratchDatabase> m_master;

private:
    QTemporaryDir m_runtime;
};

} // namespace

TEST_F(PgInitialData, NewDatabasesOfBothBackEndsStartWithTheSameRows)
{
    VEXO_REQUIRE_PG(pg);
    const std::map<QString, QStringList> embedded = FirstStart(nullptr, QString());
    // The fixed tariff code of direction-account calls is there from the start.
    ASSERT_EQ(embedded.count("feilvdaima"), 1u);
    EXPECT_EQ(embedded.at("feilvdaima").size(), 1);
    EXPECT_TRUE(embedded.at("feilvdaima").value(0).contains("strdaima=zhtm"))
        << embedded.at("feilvdaima").value(0).toStdString();

    m_master = std::make_unique<vexotest::PgScratchDatabase>(pg);
    vexotest::PgScratchDatabase empty(pg);
    const std::map<QString, QStringList> server = FirstStart(&pg, empty.Name());
    const QString newSet = QStringLiteral("acct_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const std::map<QString, QStringList> accountSet = FirstStart(&pg, empty.Name(), newSet);
    DropDatabase(pg, newSet);

    for (const auto *other : {&server, &accountSet}) {
        SCOPED_TRACE(other == &server ? "an empty server database" : "a new account set");
        EXPECT_EQ(other->size(), embedded.size());
        for (const auto &[table, rows] : embedded) {
            const auto it = other->find(table);
            ASSERT_NE(it, other->end()) << table.toStdString();
            EXPECT_EQ(it->second, rows) << table.toStdString();
        }
    }
}
