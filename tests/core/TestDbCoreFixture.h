#pragma once
// The fixture of the core's database tests: each test runs once on the embedded SQLite database of a
// fresh program folder ("Db/…") and once in the server mode on scratch PostgreSQL databases ("Pg/…",
// skipped without a server, failed under CI). It builds the application manager and dmConnect as start-up
// does, and answers the questions of the logic through a recording prompt.
#include "core/UDBConnMgr.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvDbAccountSets.h"
#include "core/UqvPasswordHash.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "tests/support/PromptScope.h"
#include "tests/support/VexoTestSupport.h"
#include "ui/Ufrmtraypopupwindow.h"

#include "platform/UqvFolders.h"
#include "tests/support/PgAccountSet.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

enum class CoreBackend { Sqlite, Postgres };

inline std::string CoreBackendName(const ::testing::TestParamInfo<CoreBackend> &info)
{
    return info.param == CoreBackend::Sqlite ? "Sqlite" : "Postgres";
}

// Answers questions from a queue (true when it is empty) and records every message.
class RecordingPrompt : public TqvPrompt {
public:
    struct Message {
        QString text;
        TqvMsgIcon icon;
    };
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        questions.push_back(text);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon icon) override { told.push_back({text, icon}); }
    void ShowError(const QString &text) override { errors.push_back(text); }

    std::deque<bool> answers;
    std::vector<QString> questions;
    std::vector<Message> told;
    std::vector<QString> errors;
};

// Installs a recording prompt for its lifetime.
using PromptScope = TPromptScope<RecordingPrompt>;

// Runs one statement on a database of the test server outside the program (set-up and clean-up).
inline void PgAdminExec(const vexotest::PgSettings &s, const QString &database, const QString &sql)
{
    const QString name = QStringLiteral("coretest-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            q.exec(sql);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

class CoreDbTest : public ::testing::TestWithParam<CoreBackend> {
protected:
    void SetUp() override
    {
        qvpassword::SetIterations(1000);
        folders = std::make_unique<vexotest::TempFolders>();
        prompts = std::make_unique<PromptScope>();
        app = std::make_unique<TqvVEXOAppMgr>();
        app->SetEditionFlag(roGuestRoom);
        if (Pg()) {
            VEXO_REQUIRE_PG(pg);
            m_pg = pg;
            master = std::make_unique<vexotest::PgScratchDatabase>(pg);
            account = std::make_unique<vexotest::PgScratchDatabase>(pg);
            app->SetEditionFlag(roSqlServer);
            vexotest::UsePgAccountSet(pg.host, pg.port, pg.user, pg.password, master->Name(), account->Name(),
                                      QStringLiteral("测试"));
        }
        dm = std::make_unique<TdmConnect>();
    }

    void TearDown() override
    {
        // Tray notices that a backup or a window queued are still sliding or waiting to hide: they go with
        // the case that showed them.
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmTrayPopupWindow *>(w))
                delete w;
        dm.reset();
        g_LoginUser.Clear();
        g_DbAccount = TqvDbAccount();
        g_LoginParam = TLoginParam();
        ForgetServerLogin();
        for (const QString &name : m_createdDatabases)
            PgAdminExec(m_pg, QStringLiteral("postgres"),
                        QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        account.reset();
        master.reset();
        app.reset();
        prompts.reset();
        folders.reset();
    }

    bool Pg() const { return GetParam() == CoreBackend::Postgres; }
    RecordingPrompt &Prompt() { return *prompts->prompt; }
    QString Sql(const QString &sqlite, const QString &postgres) const { return Pg() ? postgres : sqlite; }
    // The database name start-up hands to the upgrade.
    QString DatabaseName() const { return g_DbAccount.DataBaseName; }
    void Upgrade() { app->UpgradeDatabase(DatabaseName(), true); }
    // What Upgrade() does to the fresh database of a set-up, done once per test process: the first test of
    // a key runs the upgrade and keeps the result (a copy of the SQLite file, a template database on the
    // server); the next ones start from a copy of it under their own database name. `steps` names the
    // module upgrades the fixture registered; the key adds the back end, the edition, the resource folder
    // (table scripts, triggers, functions, Install.ini) and the password-hash cost. Suites that test the
    // upgrade or the scripts themselves (SchemaBuiltPerTest) always run it.
    void UpgradeFreshDatabase(const QString &steps)
    {
        namespace cache = vexotest::schemacache;
        const QString key = SchemaKey(steps);
        if (key.isEmpty() || cache::Refused(key)) {
            Upgrade();
            return;
        }
        TADOConnection *connection = dm->ADOConnection.get();
        if (Pg()) {
            const QString templ = cache::PgTemplate(key);
            if (!templ.isEmpty()) {
                connection->Close();
                cache::RecreatePgDatabase(m_pg, DatabaseName(), templ);
            } else {
                Upgrade();
                // A template may have no session connected: the connection opens again afterwards.
                connection->Close();
                if (!cache::KeepPgTemplate(m_pg, key, DatabaseName()))
                    cache::MarkRefused(key);
            }
            connection->Open();
            g_SqlFunc->UseDatabase(DatabaseName());
            return;
        }
        const QString kept = cache::SqliteFile(key);
        if (kept.isEmpty()) {
            Upgrade();
            if (!cache::KeepSqliteFile(key, AccessDatabaseFileName()))
                cache::MarkRefused(key);
            return;
        }
        connection->Close();
        cache::RestoreSqliteFile(kept, AccessDatabaseFileName());
        connection->Open();
    }
    // Suites that check the upgrade, the table scripts or the schema services themselves build their
    // schema for real in every test.
    static bool SchemaBuiltPerTest(const QString &suite)
    {
        for (const char *word : {"Upgrade", "Schema", "Script"})
            if (suite.contains(QLatin1String(word)))
                return true;
        return false;
    }
    // The key of the kept schemas; empty when this test builds its own.
    QString SchemaKey(const QString &steps) const
    {
        if (!vexotest::schemacache::Enabled())
            return QString();
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!test || SchemaBuiltPerTest(QString::fromUtf8(test->test_suite_name())))
            return QString();
        int edition = 0;
        for (int bit = 0; bit < 14; ++bit)
            if (app->HasRunOpt(bit))
                edition |= 1 << bit;
        QStringList parts;
        parts << (Pg() ? QStringLiteral("pg %1:%2").arg(m_pg.host).arg(m_pg.port) : QStringLiteral("sqlite"));
        parts << QStringLiteral("edition %1").arg(edition) << QStringLiteral("steps %1").arg(steps);
        parts << QStringLiteral("resources %1").arg(qvfolders::ResourceFolder());
        parts << QStringLiteral("hash %1").arg(qvpassword::Iterations());
        return parts.join(QLatin1Char('|'));
    }
    int Count(const QString &table) { return g_SqlFunc->CountRows(table); }
    // A new database name for an account set this test creates (dropped afterwards).
    QString NewDatabaseName()
    {
        const QString name = QStringLiteral("acct_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_createdDatabases << name;
        return name;
    }
    const vexotest::PgSettings &PgServer() const { return m_pg; }

    std::unique_ptr<vexotest::TempFolders> folders;
    std::unique_ptr<PromptScope> prompts;
    std::unique_ptr<TqvVEXOAppMgr> app;
    std::unique_ptr<vexotest::PgScratchDatabase> master;
    std::unique_ptr<vexotest::PgScratchDatabase> account;
    std::unique_ptr<TdmConnect> dm;

private:
    vexotest::PgSettings m_pg;
    QStringList m_createdDatabases;
};

// A CoreDbTest whose account set has the program's schema: the upgrade runs in SetUp.
class CoreSchemaDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (!dm)
            return;
        Upgrade();
    }
};

#define VEXO_CORE_DB_SUITE(Suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);                      \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(CoreBackend::Postgres), CoreBackendName)

// Writes a script file in its on-disk form (Base64 of UTF-8, 76 characters a line).
inline void WriteScriptFile(const QString &path, const QString &sql)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the script file");
    const QByteArray b64 = sql.toUtf8().toBase64();
    for (qsizetype i = 0; i < b64.size(); i += 76)
        f.write(b64.mid(i, 76) + "\r\n");
}

// A copy of the resource folder's scripts and settings for one test, named by $VEXO_RESOURCES while it lives.
class ResourceCopy {
public:
    ResourceCopy()
    {
        const QString source = qvfolders::ResourceFolder();
        for (const char *item : {"ScriptData", "TriggerScript", "StoredProcScript"}) {
            QDirIterator it(source + item, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString target = Path() + file.mid(source.size());
                QDir().mkpath(QFileInfo(target).absolutePath());
                QFile::copy(file, target);
            }
        }
        for (const char *item : {"Install.ini", "TriggerMap.ini"})
            QFile::copy(source + item, Path() + item);
        m_had = qEnvironmentVariableIsSet("VEXO_RESOURCES");
        m_old = qgetenv("VEXO_RESOURCES");
        qputenv("VEXO_RESOURCES", m_dir.path().toUtf8());
    }
    ~ResourceCopy()
    {
        if (m_had)
            qputenv("VEXO_RESOURCES", m_old);
        else
            qunsetenv("VEXO_RESOURCES");
    }
    QString Path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_had = false;
};
