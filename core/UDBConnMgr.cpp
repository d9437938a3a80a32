/*
 * Composes provider-style connection strings, key=value pairs joined by semicolons, for the
 * embedded file or a server database, and words the messages shown when a connect fails. The
 * builders do their work in the constructor and keep the finished text, so a changed login setting
 * takes effect only in a newly built object. Constructing one also has side effects: it writes the
 * current account set or the shared login parameters.
 */
#include "core/UDBConnMgr.h"

#include "core/UqvDbAccount.h"
#include "core/UqvInstallSettings.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "platform/UqvFolders.h"
#include "platform/db/UDbCommon.h"
#include <QCoreApplication>

QString AccessDatabaseFileName()
{
    return qvfolders::InProgramFolder(QStringLiteral("dulv.mdb"));
}

QString ConnectionValue(const QString &value)
{
    // A plain value, the empty one included, passes unchanged; otherwise it is wrapped in double
    // quotes and its inner double quotes are doubled. So a;b becomes "a;b" and a"b becomes "a""b".
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
                       !value.contains(QLatin1Char('\'')) && value == value.trimmed();
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString AccessConnectionString(const QString &file)
{
    return QStringLiteral(" Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral(" Data Source=") +
           ConnectionValue(file) + QStringLiteral(";") + QStringLiteral(" Persist Security Info=False");
}

QString ResolveDatabaseName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return g_LoginParam.MasterDatabaseName();
    return trimmed;
}

TAccessConnMgr::TAccessConnMgr()
{
    g_DbAccount.AccountName = QStringLiteral("默认帐套");
    g_DbAccount.DataBaseName = QStringLiteral("dulv.mdb");
    m_ConnectionString = AccessConnectionString(AccessDatabaseFileName());
}

TRuvoComConnMgr::TRuvoComConnMgr()
{
    // The temporary is built for its text, but its constructor also resets g_DbAccount to the
    // default account set.
    TAccessConnMgr access;
    m_ConnectionString = access.GetConnectionString();
}

TMsSqlServerConnMgr::TMsSqlServerConnMgr(const QString &database)
{
    TLoginParam &p = g_LoginParam;
    QString catalog;
    if (database.trimmed().isEmpty()) {
        const bool master = g_App && g_App->HasRunOpt(roSqlServerMaster);
        // The login parameter keeps the name "master" itself; the resolved maintenance database
        // goes only into the local catalog.
        p.DatabaseName = master ? QStringLiteral("master") : g_DbAccount.DataBaseName;
        catalog = ResolveDatabaseName(p.DatabaseName);
    } else {
        catalog = ResolveDatabaseName(database);
    }
    // Cuts the prefix in the shared parameter, so later readers of g_LoginParam see the bare name
    // too: "tcp:db1" becomes "db1". The test is case-sensitive.
    if (p.ServerName.startsWith(QLatin1String("tcp:")))
        p.ServerName = p.ServerName.mid(4);
    const QString server = p.ServerName;

    QString text;
    if (p.LoginStyle == 0) {
        text = QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Password=") + ConnectionValue(p.Password) +
               QStringLiteral(";Persist Security Info=True;") + QStringLiteral("User ID=") +
               ConnectionValue(p.UserName) + QStringLiteral(";") + QStringLiteral("Initial Catalog=") +
               ConnectionValue(catalog) + QStringLiteral(";") + QStringLiteral("Data Source=") +
               ConnectionValue(server);
    } else if (p.LoginStyle == 1) {
        text = QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Integrated Security=SSPI;") +
               QStringLiteral("Persist Security Info=False;") + QStringLiteral("Initial Catalog=") +
               ConnectionValue(catalog) + QStringLiteral(";") + QStringLiteral("Data Source=") +
               ConnectionValue(server);
    } else {
        // The installation's fallback login; it carries no password (a peer or trusted login).
        const QString fallbackCatalog = database.trimmed().isEmpty() ? qvinstall::FallbackDatabase() : catalog;
        // A database asked for by name is kept even with the fallback login; an empty request
        // takes the installation's database.
        text = QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Password=;") +
               QStringLiteral("Persist Security Info=True;") + QStringLiteral("User ID=") +
               ConnectionValue(qvinstall::FallbackUserName()) + QStringLiteral(";") +
               QStringLiteral("Initial Catalog=") + ConnectionValue(fallbackCatalog) + QStringLiteral(";") +
               QStringLiteral("Data Source=") + ConnectionValue(qvinstall::FallbackServer());
    }
    // The three forms above end without a semicolon, so one is needed before the next key is
    // appended.
    text = IncludeTrailingChar(text, QLatin1Char(';'));
    text +=
        p.ConnProtocol == 0 ? QStringLiteral("Network Library=dbmssocn") : QStringLiteral("Network Library=dbnmpntw");
    m_ConnectionString = text;
}

QString ConnSqlServerText(const QString &reason)
{
    // Looks the text up in the translation context "vexo"; without a matching translation the
    // source text comes back unchanged.
    const auto tr = [](const char *text) { return QCoreApplication::translate("vexo", text); };
    QString text = tr("系统需要设置与 PostgreSQL 服务器的连接，你可以使用") + QStringLiteral("\r\n") +
                   tr("PostgreSQL(15 或更高版本)") + QStringLiteral("\r\n") + tr("作为数据库服务器。") +
                   QStringLiteral("\r\n\r\n") + tr("单击确定按钮进入连接设置。");
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\r\n\r\n") + tr("原因：") + reason.trimmed();
    return text;
}

QString ConnectFailureReasonText(const Exception &e)
{
    // The pointer form of the cast yields null for other exception types, which then give their
    // own message.
    if (const auto *failed = dynamic_cast<const EConnectFailed *>(&e))
        return ConnectFailureReason(*failed);
    return e.Message();
}

QString DamagedDatabaseFileText(const QString &file)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("vexo", text); };
    return tr("数据库文件 %1 已经损坏，或者不是本系统的数据库，无法打开。").arg(file) + QStringLiteral("\r\n") +
           tr("这个文件没有被改动。") + QStringLiteral("\r\n\r\n") +
           tr("请用数据备份恢复这个文件；或者把它移到别的文件夹，本系统下次启动时会建立一个新的空数据库。");
}
