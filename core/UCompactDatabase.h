#pragma once
// Compacting the program's database (the connection module's CompactDatabase forwards here) and the
// embedded database file.
#include <QString>

class TADOConnection;

// On a server connection (serverMode) the server's VACUUM ANALYZE of the connection's database; raises
// inside a transaction. Otherwise the connection is closed and the SQLite file gets its VACUUM (the next use
// opens the connection again). Failures raise.
void CompactConnectionDatabase(TADOConnection *connection, bool serverMode);

// Asks "确认要进行数据库优化吗?" and compacts the SQLite database file (VACUUM, done in place by the
// database itself: the file is never deleted or replaced by hand). False when cancelled; a missing file or
// a failure raises an Exception naming the file and the reason. The password has no use with SQLite.
bool CompactAccessDatabase(const QString &databaseFile, const QString &password);
// The same without the question.
void CompactDatabaseFile(const QString &databaseFile);
