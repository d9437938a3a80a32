#pragma once
// Compacting the program's database (the connection module's CompactDatabase forwards here).
class TADOConnection;

// On a server connection (serverMode) the server's VACUUM ANALYZE of the connection's database; raises
// inside a transaction. Otherwise the connection is closed and the SQLite file gets its VACUUM (the next use
// opens the connection again). Failures raise.
void CompactConnectionDatabase(TADOConnection *connection, bool serverMode);
