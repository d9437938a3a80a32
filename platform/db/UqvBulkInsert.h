#pragma once
// Bulk work on a connection (re-rating a month, importing a file, restoring): one prepared statement run
// for many rows, and the connection settings such work wants. On SQLite the statement runs on SQLite's own
// interface under the connection's handle (no value conversion per row); on PostgreSQL it is a prepared
// query. Statements run inside the caller's transaction (TADOConnection::BeginTrans … CommitTrans).
//
//     TqvBulkSettings bulk(conn);                        // large page cache and memory map, SQLite only
//     TqvBulkStatement ins(conn, "insert into t (a, b) values (?, ?)");
//     conn->BeginTrans();
//     for (...) { ins.BindText(0, a); ins.BindInt(1, b); ins.Exec(); }
//     conn->CommitTrans();
// Live work keeps the connection's ordinary settings: hold a TqvBulkSettings only around bulk work.
#include <QByteArrayView>
#include <QSqlQuery>
#include <QString>
#include <QStringView>
#include <memory>
#include <string>
#include <vector>

class TADOConnection;
struct sqlite3;
struct sqlite3_stmt;

class TqvBulkStatement {
public:
    // Prepares the statement (positional '?' parameters) on the calling thread's connection; raises the
    // database's text when it cannot be prepared.
    TqvBulkStatement(TADOConnection *connection, const QString &sql);
    ~TqvBulkStatement();
    TqvBulkStatement(const TqvBulkStatement &) = delete;
    TqvBulkStatement &operator=(const TqvBulkStatement &) = delete;

    // A text (a null text is stored as ''); the text must live until Exec.
    void BindText(int index, QStringView text);
    void BindInt(int index, qint64 value);
    void BindDouble(int index, double value);
    void BindBool(int index, bool value);
    void BindNull(int index);
    // A byte string, stored as a blob (an empty one is a blob of no bytes, not NULL); the bytes must live
    // until Exec.
    void BindBytes(int index, QByteArrayView bytes);
    // Runs the statement with the bound values; raises the database's text on failure.
    void Exec();

private:
    bool m_postgres = false;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_sql;
    std::vector<std::string> m_utf8; // per parameter, on a UTF-8 database: the bound text's bytes
};

// For its lifetime, a SQLite connection keeps `cacheMiB` of pages in memory and maps up to `mmapMiB` of
// the file; the earlier values come back afterwards. Nothing on PostgreSQL.
class TqvBulkSettings {
public:
    explicit TqvBulkSettings(TADOConnection *connection, int cacheMiB = 256, int mmapMiB = 256);
    ~TqvBulkSettings();
    TqvBulkSettings(const TqvBulkSettings &) = delete;
    TqvBulkSettings &operator=(const TqvBulkSettings &) = delete;

private:
    TADOConnection *m_conn = nullptr;
    qint64 m_cacheSize = 0;
    qint64 m_mmapSize = 0;
};

// The SQLite handle under the calling thread's connection; null on PostgreSQL.
sqlite3 *SqliteHandleOf(TADOConnection *connection);
