#pragma once
// Login settings of the database server, account sets and compaction of the embedded database.
//
// TLoginParam (g_LoginParam): how to reach the PostgreSQL server. Kept in the registry store under
// "SoftWare\TesmoraSoft\DSN" of the machine (ServerName, DatabaseName, UserName, ConnProtocol,
// LoginStyle, and UseServer: whether the workstation works on the server at all); the password never
// goes there: it is kept in a file of the per-user data folder that
// only its owner may read (PasswordFileName, mode 0600). A Base64 "Password" value left in the registry
// by an older installation is still read once, moved into that file and removed from the registry.
//
// TqvDbAccount (g_DbAccount): one account set. On the server each account set is a database of its
// own, listed in the table QvDBAccount of the server's maintenance database (the installation setting
// MasterDatabase, "postgres"); DBAccount.ini in the program folder names the current one. In the
// embedded mode the current account set is always "默认帐套" with the file dulv.mdb.
//
// Creating and deleting account sets needs an operator with the right NAccountManage; the very first
// account set of an empty server needs a login to the server itself (VerifyServerLogin).
//
// This unit holds what needs no connection: the settings, the account-set record with its current set in
// DBAccount.ini, and the rules of the account-set list's data set (the connection module uses them). The
// operations on the server (the members marked so below, DatabaseExists, VerifyServerLogin …) run through
// the connection module and live above it, in core/UqvDbAccountSets; the compaction of the embedded
// database file is core/UCompactDatabase's.
#include "platform/db/UDbCommon.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TDataSet;

class TLoginParam {
public:
    TLoginParam();

    QString ServerName;   // host[,port] or host[:port]; a leading "tcp:" is removed when connecting
    QString DatabaseName; // set to the current account set's database before every connect
    QString UserName;
    QString Password;     // in memory only; see PasswordFileName
    int ConnProtocol = 0; // 0 TCP/IP, else named pipes (kept; both reach the server the same way)
    int LoginStyle = 0;   // 0 user and password, 1 the local user (peer login), else the installation's fallback login
    // The workstation works on the server (start-up sets roSqlServer), else on the embedded database.
    bool UseServer = false;

    // The empty settings; UserName takes the installation's default login name.
    void SetDefaults();
    // Reads the settings; any failure (a missing ConnProtocol or LoginStyle value too) gives the defaults.
    // UseServer is read on its own (ServerEditionChosen) and is not one of the defaults.
    void ReadFromRegistry();
    // Stores the settings (the program's own connection settings): the registry values with UseServer
    // (integer 1 or 0), and the password file; a "Password" value in the registry is removed.
    void SaveToRegistry();
    // The value "UseServer" of the key: true when it is a non-zero integer; false when it, the key or the
    // hive is missing or unreadable. Creates nothing.
    static bool ServerEditionChosen();
    // "\software\TesmoraSoft\DSN" under the local machine.
    QString KeyPath() const { return QStringLiteral("\\software\\TesmoraSoft\\DSN"); }
    // The owner-only file of the server password in the per-user data folder.
    static QString PasswordFileName();
    // The server's maintenance database that lists the account sets: the installation setting unless set here.
    QString MasterDatabaseName() const;
    void SetMasterDatabaseName(const QString &name) { m_masterDatabase = name; }

private:
    QString m_masterDatabase;
};

extern TLoginParam g_LoginParam;

class TqvDbAccount {
public:
    TqvDbAccount();
    virtual ~TqvDbAccount();
    // Copies the five data fields only.
    TqvDbAccount(const TqvDbAccount &other);
    TqvDbAccount &operator=(const TqvDbAccount &other);

    int AccountId = 0;
    QString AccountName = QStringLiteral("默认帐套");
    QString DataBaseName = QStringLiteral("TesmoraDULV");
    QDateTime CreateTime;
    QString strMemo = QStringLiteral("系统使用的默认帐套");

    // Section CurDBAccount of DBAccount.ini; a blank name or database takes (and writes) the defaults.
    void ReadCurrent();
    void WriteCurrent() const;
    QString GetIniFileName() const;
    // The default account set: "默认帐套", "TesmoraDULV", "系统默认使用的帐套", id 0 (nothing is written).
    void TakeDefaults();

    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    QString GetHintHtml() const;

    // --- operations on the server (defined in core/UqvDbAccountSets, through the connection module) ---
    bool AccountNameExists() const;
    bool DatabaseListed() const;
    // Appends the set's row to QvDBAccount (its before-post handler gives the next AccountId and the
    // creation time, which the object takes over).
    void InsertAccountRow();
    // Lists the default set when its database exists, and removes the rows whose database no longer
    // exists on the server. A server that cannot be asked raises; nothing is removed then, and
    // DBAccount.ini is never touched.
    void RefreshAccountList();
    // Creates the database, its row, makes it the current set, builds its schema and loads the initial
    // data. Raises "数据库 <name> 已经存在." when the database exists; any later failure removes the new
    // database and row again and keeps the previous current set.
    void CreateAccountSet();
    void CreateDefaultAccountSet();
    // Makes this set the current one: g_DbAccount, DBAccount.ini, the connection re-opened on its
    // database, and the main window told (WM_QV_SYNCMAINUI). Raises "数据库 <name> 已经不存在。" when the
    // database is gone (nothing changes then).
    void MakeCurrent() const;
    // Asks "确认删除帐套 %s 吗？"; drops the database (outside any transaction) and deletes its row.
    // Failures are shown and give false; the row stays when the drop failed.
    bool DeleteAccountSet();
};

extern TqvDbAccount g_DbAccount;

class TqvSqlFunc;

// The next free AccountId of the account-set list, asked on the maintenance database's executor.
int NextAccountId(TqvSqlFunc &master);
// The labels, widths and visibility of the account-set list's columns (after open).
void SetAccountFieldLabels(TDataSet *dataSet);
// The before-post rule of the account-set list: a name and a database name; a new row takes the AccountId
// and the creation time the two functions give (asked only for a new row).
void AccountBeforePost(TDataSet *dataSet, const std::function<int()> &nextAccountId,
                       const std::function<QDateTime()> &now);
