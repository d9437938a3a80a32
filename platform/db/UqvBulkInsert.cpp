/*
 * Runs one prepared statement for many rows, and widens SQLite's cache and memory map while such
 * work lasts. The constructor picks the road: with a raw SQLite handle, every bind and run goes
 * straight to SQLite's C interface, otherwise through a QSqlQuery. Callers bind the parameters
 * from index 0, then run the statement, and repeat this for the next row. SQLite is given pointers
 * rather than copies of texts and byte strings, so that memory must stay unchanged until the row
 * has run.
 */
#include "platform/db/UqvBulkInsert.h"

#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <sqlite3.h>
#include <string>

namespace {

// Gives a text view without data a real address, because SQLite binds a null pointer as NULL
// instead of an empty text.
const char16_t kEmpty[] = u"";

qint64 PragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// The result is not checked, so a setting that SQLite refuses does not stop the bulk work.
void RunPragma(sqlite3 *db, const QString &sql)
{
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

bool DatabaseIsUtf8(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    bool utf8 = false;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        utf8 = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "UTF-8") == 0;
    // Finalizing frees the text returned by sqlite3_column_text, so the comparison has to come
    // before it.
    sqlite3_finalize(st);
    return utf8;
}

// UTF-16 to UTF-8 at the start of `out` (grown when too small, never shrunk); returns the bytes written. A
// surrogate without its partner becomes U+FFFD.
size_t EncodeUtf8(QStringView text, std::string &out)
{
    // Three bytes per UTF-16 unit is the worst case: a surrogate pair takes four bytes for its two
    // units. The loop can therefore write without checking bounds.
    const qsizetype n = text.size();
    if (out.size() < static_cast<size_t>(n) * 3)
        out.resize(static_cast<size_t>(n) * 3);
    char *o = out.data();
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c < 0xE000) {
            if (c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
                // Joins the pair and steps over its second half. For example D83D DE00 gives
                // 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
                *o++ = static_cast<char>(0xF0 | (c >> 18));
                *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *o++ = static_cast<char>(0xE0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    // The buffer may be longer than this text, so callers must use this count and not its size().
    return static_cast<size_t>(o - out.data());
}

} // namespace

sqlite3 *SqliteHandleOf(TADOConnection *connection)
{
    TADOConnection *conn = connection->ForCurrentThread();
    if (!conn->IsSqlite())
        return nullptr;
    const QVariant h = conn->Database().driver()->handle();
    // The type name is checked before the cast below, which reads the variant's content as a
    // sqlite3 pointer.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

TqvBulkStatement::TqvBulkStatement(TADOConnection *connection, const QString &sql) : m_sql(sql)
{
    TADOConnection *conn = connection->ForCurrentThread();
    m_db = SqliteHandleOf(conn);
    if (m_db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                               &m_stmt, nullptr) != SQLITE_OK)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral("\r\n") + sql);
        // One buffer per parameter, sized once here, so encoding one value never moves the bytes
        // already bound for another. On other encodings the list stays empty and BindText passes
        // UTF-16.
        if (DatabaseIsUtf8(m_db))
            m_utf8.resize(static_cast<size_t>(sqlite3_bind_parameter_count(m_stmt)));
        return;
    }
    m_postgres = true;
    m_query = std::make_unique<QSqlQuery>(conn->Database());
    if (!m_query->prepare(sql))
        throw Exception(m_query->lastError().text() + QStringLiteral("\r\n") + sql);
}

TqvBulkStatement::~TqvBulkStatement()
{
    // Runs before the members are destroyed, so the statement is gone before the buffers it points
    // into.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void TqvBulkStatement::BindText(int index, QStringView text)
{
    if (m_stmt) {
        if (static_cast<size_t>(index) < m_utf8.size()) {
            // Encoded into the parameter's own buffer, kept from row to row: no conversion by SQLite into
            // fresh memory for every value.
            std::string &buffer = m_utf8[static_cast<size_t>(index)];
            const size_t bytes = EncodeUtf8(text, buffer);
            // SQLite numbers parameters from 1, callers from 0, hence index + 1 in each bind.
            sqlite3_bind_text(m_stmt, index + 1, bytes ? buffer.data() : "", static_cast<int>(bytes), SQLITE_STATIC);
            return;
        }
        const void *p = text.utf16() ? static_cast<const void *>(text.utf16()) : static_cast<const void *>(kEmpty);
        sqlite3_bind_text16(m_stmt, index + 1, p, static_cast<int>(text.size() * 2), SQLITE_STATIC);
        return;
    }
    // A null QString would be bound as NULL, so a null view is replaced by an empty, non-null
    // string.
    m_query->bindValue(index, text.isNull() ? QString::fromLatin1("") : text.toString());
}

void TqvBulkStatement::BindInt(int index, qint64 value)
{
    if (m_stmt) {
        sqlite3_bind_int64(m_stmt, index + 1, value);
        return;
    }
    m_query->bindValue(index, QString::number(value));
}

void TqvBulkStatement::BindDouble(int index, double value)
{
    if (m_stmt) {
        sqlite3_bind_double(m_stmt, index + 1, value);
        return;
    }
    // Uses the fewest digits that read back as the same double, so 0.1 goes out as "0.1".
    m_query->bindValue(index, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TqvBulkStatement::BindBool(int index, bool value)
{
    if (m_stmt) {
        sqlite3_bind_int64(m_stmt, index + 1, value ? 1 : 0);
        return;
    }
    m_query->bindValue(index, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void TqvBulkStatement::BindNull(int index)
{
    if (m_stmt) {
        sqlite3_bind_null(m_stmt, index + 1);
        return;
    }
    m_query->bindValue(index, QVariant());
}

void TqvBulkStatement::BindBytes(int index, QByteArrayView bytes)
{
    // A null data pointer would bind NULL on both roads: an empty byte string keeps a pointer.
    const char *data = bytes.data() ? bytes.data() : "";
    if (m_stmt) {
        sqlite3_bind_blob64(m_stmt, index + 1, data, static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC);
        return;
    }
    m_query->bindValue(index, QByteArray(data, bytes.size()));
}

void TqvBulkStatement::Exec()
{
    if (m_stmt) {
        const int rc = sqlite3_step(m_stmt);
        // Reset readies the statement for the next row, also after a failure, and keeps the bound
        // values. A parameter not bound again would still point at the previous row's memory, so
        // bind all of them before each run.
        sqlite3_reset(m_stmt);
        // A statement that yields a row gives SQLITE_ROW and lands here too, so this suits only
        // statements without result rows.
        if (rc != SQLITE_DONE)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return;
    }
    if (!m_query->exec())
        throw Exception(m_query->lastError().text());
}

TqvBulkSettings::TqvBulkSettings(TADOConnection *connection, int cacheMiB, int mmapMiB)
{
    sqlite3 *db = SqliteHandleOf(connection);
    if (!db)
        return;
    // Set only when there is a SQLite handle; the destructor takes null as nothing to restore. The
    // connection must outlive this object.
    m_conn = connection;
    m_cacheSize = PragmaValue(db, "PRAGMA cache_size");
    m_mmapSize = PragmaValue(db, "PRAGMA mmap_size");
    // A negative cache_size counts KiB instead of pages: 256 MiB becomes -262144. The mmap_size
    // below is in bytes, 268435456 for 256 MiB.
    RunPragma(db, QStringLiteral("PRAGMA cache_size=%1").arg(-qint64(cacheMiB) * 1024));
    RunPragma(db, QStringLiteral("PRAGMA mmap_size=%1").arg(qint64(mmapMiB) * 1024 * 1024));
}

TqvBulkSettings::~TqvBulkSettings()
{
    if (!m_conn)
        return;
    // The handle is looked up again for the calling thread, so destroy the object on the thread
    // that created it.
    if (sqlite3 *db = SqliteHandleOf(m_conn)) {
        RunPragma(db, QStringLiteral("PRAGMA cache_size=%1").arg(m_cacheSize));
        RunPragma(db, QStringLiteral("PRAGMA mmap_size=%1").arg(m_mmapSize));
    }
}
