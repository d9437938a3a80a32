#pragma once
// The account-set operations on the server, run through the connection module (core/UdmConnect): the
// members of TqvDbAccount that create, list, choose and delete account sets (declared with the record in
// core/UqvDbAccount.h, defined here), the account-set list table, the existence of databases, and the
// checks of a server login and of connection settings.
#include "core/UqvDbAccount.h"

#include <QString>
#include <functional>

// The next free AccountId of the account-set list on the maintenance database.
int NextAccountId();
bool AnyAccountExists();
void CreateAccountTable();
// True when the server holds a database of that name (ignoring case).
bool DatabaseExists(const QString &databaseName);
// Checks the given server login by connecting with it to the maintenance database; true when it
// connects. A success allows creating the first account set of an empty server in this session.
bool VerifyServerLogin(const QString &userName, const QString &password);
bool ServerLoginVerified();
void ForgetServerLogin();
// Tries the server with the given settings (the connection settings window's "测试连接"): a connection
// to the maintenance database, then to `database` (the current account set's). Nothing is kept. `result`
// gets the text to show: "连接成功。" or what failed, never the password.
bool TestServerConnection(const TLoginParam &settings, const QString &database, QString *result);

// The initial data of a new account set ("data" in the resource folder, laid out as a backup) is loaded
// by the restore, which installs its loader here; without one a new set starts empty.
using TInitialDataLoader = std::function<void(const QString &folder)>;
void SetInitialDataLoader(TInitialDataLoader loader);
