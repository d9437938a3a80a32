#pragma once
// The connection-string builders of the connection data module, each made for one connect:
//  - TAccessConnMgr: the embedded SQLite database "dulv.mdb" in the program folder (the Jet provider's
//    string names the file); it also makes the default account set current;
//  - TRuvoComConnMgr: the same text (the edition whose connection came from a COM component);
//  - TMsSqlServerConnMgr: a database on the PostgreSQL server (the SQL Server provider's string), from
//    the login settings g_LoginParam and the current account set g_DbAccount.
// A value holding ';', quotes or outer blanks is written quoted, so that no setting can add keys.
#include "platform/Exception.h"

#include <QString>

// Raised when the server connection cannot be opened as the connection module is built.
VEXO_DECLARE_EXCEPTION(EConnSqlServer, Exception);

// The text of EConnSqlServer: the server connection has to be set up, with a last line giving the reason
// (ConnectFailureReasonText); never the password.
QString ConnSqlServerText(const QString &reason);
// The reason of a failed connect in one sentence: the server cannot be reached at host:port, the login was
// refused, the database "…" does not exist, or the failure's own text.
QString ConnectFailureReasonText(const Exception &e);
// The text for an embedded database file that is damaged or no database of this program: it names the
// file, says that it was left untouched and what to do.
QString DamagedDatabaseFileText(const QString &file);

class TDBConnMgr {
public:
    virtual ~TDBConnMgr() = default;
    virtual QString GetConnectionString() { return m_ConnectionString; }

protected:
    QString m_ConnectionString;
};

class TAccessConnMgr : public TDBConnMgr {
public:
    TAccessConnMgr();
};

class TRuvoComConnMgr : public TDBConnMgr {
public:
    TRuvoComConnMgr();
};

class TMsSqlServerConnMgr : public TDBConnMgr {
public:
    // `database` empty: the current account set's database ("master" with roSqlServerMaster), which
    // also becomes g_LoginParam.DatabaseName; otherwise that database ("master" is the server's
    // maintenance database), leaving g_LoginParam.DatabaseName alone.
    explicit TMsSqlServerConnMgr(const QString &database = QString());
};

// The embedded database file: "dulv.mdb" in the program folder.
QString AccessDatabaseFileName();
// The Jet-provider connection string of a database file.
QString AccessConnectionString(const QString &file);
// A connection-string value, quoted when it holds ';', '"', '\'' or outer blanks.
QString ConnectionValue(const QString &value);
// The server's maintenance database for a name: "master" (any case) is g_LoginParam.MasterDatabaseName().
QString ResolveDatabaseName(const QString &name);
