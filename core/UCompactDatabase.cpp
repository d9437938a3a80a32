/*
 * Reclaims space in the program's database, choosing by connection kind between the server's own
 * maintenance command and a rebuild of the embedded file. The file branch closes the shared
 * connection first and then works through a short-lived connection of its own.
 */
#include "core/UCompactDatabase.h"

#include "core/UDBConnMgr.h"
#include "core/Uqvprompt.h"
#include "platform/db/UADOConnection.h"

#include <QFileInfo>

void CompactConnectionDatabase(TADOConnection *connection, bool serverMode)
{
    if (connection->IsPostgres() && serverMode) {
        TADOConnection *conn = connection->ForCurrentThread();
        // PostgreSQL rejects VACUUM inside a transaction block, so this test gives a readable
        // message before the server is asked.
        if (conn->InTransaction())
            throw Exception(QStringLiteral("The database cannot be compacted inside a transaction."));
        conn->Execute(QStringLiteral("VACUUM ANALYZE"));
        return;
    }
    connection->Close();
    CompactDatabaseFile(AccessDatabaseFileName());
}

void CompactDatabaseFile(const QString &databaseFile)
{
    if (!QFileInfo(databaseFile).isFile())
        throw Exception(QStringLiteral("数据库文件 %1 不存在，无法优化。").arg(databaseFile));
    try {
        TADOConnection conn(AccessConnectionString(databaseFile));
        conn.Open();
        conn.Execute(QStringLiteral("VACUUM"));
        conn.Close();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("数据库 %1 优化失败：%2").arg(databaseFile, e.Message()));
    }
}

bool CompactAccessDatabase(const QString &databaseFile, const QString &password)
{
    Q_UNUSED(password);
    if (!QvAsk(QStringLiteral("确认要进行数据库优化吗?")))
        return false;
    CompactDatabaseFile(databaseFile);
    return true;
}
