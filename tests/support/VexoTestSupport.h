#pragma once
// Shared fixtures of the test programs.
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace vexotest {

// A test program's run: a headless QApplication (offscreen unless QT_QPA_PLATFORM says otherwise) around
// GoogleTest; a link left empty that a test reaches fails it; 77 (ctest's "skipped") when every test skipped.
int RunTestProgram(int argc, char **argv);

// The text of the std::exception the action raises ("" when it runs through).
QString ErrorOf(const std::function<void()> &action);

// Gives the test its own program, resource-independent user data folder: sets $VEXO_HOME and
// $VEXO_USER_DATA for its lifetime and restores them afterwards.
class TempFolders {
public:
    TempFolders();
    ~TempFolders();
    QString ProgramFolder() const;  // ends in '/'
    QString UserDataFolder() const; // ends in '/'

private:
    QTemporaryDir m_program;
    QTemporaryDir m_user;
    QByteArray m_oldHome, m_oldUser;
    bool m_hadHome, m_hadUser;
};

// Fixes the workstation clock for its lifetime.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &now);
    ~FixedClock();
};

// `seconds` before `now`, but not before the start of now's day: a moment that "today" still holds when the
// test runs just after midnight.
QDateTime EarlierToday(const QDateTime &now, int seconds);

// Connection settings of the throw-away PostgreSQL server that ./test.sh starts
// ($VEXO_TEST_PGHOST, $VEXO_TEST_PGPORT, $VEXO_TEST_PGUSER); empty when none is configured.
struct PgSettings {
    QString host;
    int port = 5432;
    QString user;
    QString password;
};
std::optional<PgSettings> PgTestSettings();

// A scratch PostgreSQL database with a unique name, dropped when the object goes.
class PgScratchDatabase {
public:
    explicit PgScratchDatabase(const PgSettings &settings);
    ~PgScratchDatabase();
    const QString &Name() const { return m_name; }
    const PgSettings &Settings() const { return m_settings; }

private:
    PgSettings m_settings;
    QString m_name;
};

// A fresh, empty SQLite database file in its own temporary folder (removed with the object).
class SqliteTempDatabase {
public:
    SqliteTempDatabase();
    const QString &Path() const { return m_path; }
    // The Jet-provider connection string that names the file.
    QString ConnectionString() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The SQL Server-provider connection string of a scratch PostgreSQL database.
QString PgConnectionString(const PgScratchDatabase &db);

// Schemas built once per test process. A fixture that brings a fresh database up to date keeps the result
// under a key naming everything that shapes it, and the next test of the same key starts from a copy:
// SQLite from a kept file, PostgreSQL from a template database (CREATE DATABASE … TEMPLATE …). TestMain
// drops what is kept when the run ends. $VEXO_TEST_SCHEMA_CACHE=0 turns it off (every test builds its own
// schema, and each scratch database is made and dropped on a session of its own, as before).
namespace schemacache {
bool Enabled();
// SQLite: the kept file of `key`, empty when there is none.
QString SqliteFile(const QString &key);
// Keeps a consistent copy of the database file `file` under `key` (VACUUM INTO through a connection of
// its own, so the file may stay open elsewhere); false when that fails (nothing is kept).
bool KeepSqliteFile(const QString &key, const QString &file);
// Replaces the database file `file` (and its -wal and -shm files) by a copy of `kept`. The file must not
// be open.
void RestoreSqliteFile(const QString &kept, const QString &file);
// PostgreSQL: the template database of `key`, empty when there is none.
QString PgTemplate(const QString &key);
// Makes a template database of `key` from `database`, which no session may be connected to; false when the
// server refuses (nothing is kept).
bool KeepPgTemplate(const PgSettings &s, const QString &key, const QString &database);
// Drops `database` and makes it again under the same name as a copy of `templ`.
void RecreatePgDatabase(const PgSettings &s, const QString &database, const QString &templ);
// Whether `key` failed to be kept once (the tests of that key then build their own schema).
bool Refused(const QString &key);
void MarkRefused(const QString &key);
// Drops every template and kept file (TestMain calls it after the run).
void Clear();
} // namespace schemacache

// True when CI=true: a missing PostgreSQL server fails the pg tests instead of skipping them.
bool IsCi();

// Stops and starts the test server (./test.sh exports VEXO_TEST_PGCTL, VEXO_TEST_PGDATA, VEXO_TEST_PGOPTS and,
// when the tests run as root, VEXO_TEST_PGRUNAS). Suites that use it are named PgOutage…: ctest runs them
// alone, since every other server test would fail meanwhile. The destructor starts a stopped server again.
class PgServerControl {
public:
    // Null when the variables are missing.
    static std::unique_ptr<PgServerControl> FromEnvironment();
    ~PgServerControl();
    void Stop();  // "pg_ctl stop -m fast" and waits until it is down
    void Start(); // starts it again and waits until it accepts connections
    bool IsStopped() const { return m_stopped; }

private:
    PgServerControl() = default;
    void PgCtl(const QStringList &arguments);
    QString m_pgCtl, m_data, m_options, m_runAs;
    bool m_stopped = false;
};

} // namespace vexotest

// Skips the test when no PostgreSQL server is configured (fails it under CI); otherwise yields the
// settings in `var`.
#define VEXO_REQUIRE_PG(var)                                                                                           \
    auto var##_opt = ::vexotest::PgTestSettings();                                                                     \
    if (!var##_opt) {                                                                                                  \
        if (::vexotest::IsCi())                                                                                        \
            FAIL() << "no PostgreSQL server configured ($VEXO_TEST_PGHOST); ./test.sh starts one";                     \
        else                                                                                                           \
            GTEST_SKIP() << "no PostgreSQL server configured";                                                         \
    }                                                                                                                  \
    const ::vexotest::PgSettings &var = *var##_opt

// Skips the test when the test server cannot be stopped and started from here (fails it under CI);
// otherwise yields the control in `var` (a std::unique_ptr<vexotest::PgServerControl>).
#define VEXO_REQUIRE_PG_CONTROL(var)                                                                                   \
    auto var = ::vexotest::PgServerControl::FromEnvironment();                                                         \
    if (!var) {                                                                                                        \
        if (::vexotest::IsCi())                                                                                        \
            FAIL() << "the test server cannot be stopped from here ($VEXO_TEST_PGCTL); ./test.sh sets it";             \
        else                                                                                                           \
            GTEST_SKIP() << "no control of the PostgreSQL test server ($VEXO_TEST_PGCTL)";                             \
    }
