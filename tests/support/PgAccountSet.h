#pragma once
// Points the program at a PostgreSQL server as its login settings would: the server, its user and password
// saved as the login window saves them, the master database named, and the current account set "测试帐套" on
// the given database. For test fixtures and benchmarks that run on a scratch server (their programs link core).

#include "core/UqvDbAccount.h"

#include <QString>

namespace vexotest {

inline void UsePgAccountSet(const QString &host, int port, const QString &user, const QString &password,
                            const QString &masterDatabase, const QString &accountDatabase,
                            const QString &memo = QString())
{
    g_LoginParam.SetMasterDatabaseName(masterDatabase);
    TLoginParam settings;
    settings.ServerName = QStringLiteral("%1,%2").arg(host).arg(port);
    settings.UserName = user;
    settings.Password = password;
    settings.LoginStyle = 0;
    settings.ConnProtocol = 0;
    settings.SaveToRegistry();
    TqvDbAccount current;
    current.AccountName = QStringLiteral("测试帐套");
    current.DataBaseName = accountDatabase;
    current.strMemo = memo;
    current.WriteCurrent();
}

} // namespace vexotest
