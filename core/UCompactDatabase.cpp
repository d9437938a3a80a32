#include "core/UCompactDatabase.h"

#include "core/UDBConnMgr.h"
#include "core/UqvDbAccount.h"
#include "platform/db/UADOConnection.h"

void CompactConnectionDatabase(TADOConnection *connection, bool serverMode)
{
    if (connection->IsPostgres() && serverMode) {
        TADOConnection *conn = connection->ForCurrentThread();
        if (conn->InTransaction())
            throw Exception(QStringLiteral("The database cannot be compacted inside a transaction."));
        conn->Execute(QStringLiteral("VACUUM ANALYZE"));
        return;
    }
    connection->Close();
    CompactDatabaseFile(AccessDatabaseFileName());
}
