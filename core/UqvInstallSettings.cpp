/*
 * Reads each installation setting from the settings file at the moment it is asked for. The public
 * getters go through Read, which opens the file anew on each call and keeps nothing in memory
 * between calls.
 */
#include "core/UqvInstallSettings.h"

#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"

namespace {
// An absent key is read as an empty string, so a key that is present but left blank ends in the
// fallback as well.
QString Read(const char *section, const char *key, const QString &fallback)
{
    TIniFile ini(qvinstall::SettingsFileName());
    const QString value = ini.ReadString(QLatin1String(section), QLatin1String(key), QString());
    return value.isEmpty() ? fallback : value;
}
} // namespace

namespace qvinstall {
QString SettingsFileName()
{
    return qvfolders::InResourceFolder(QStringLiteral("Install.ini"));
}
QString AdminInitialPassword()
{
    return Read("Login", "AdminInitialPassword", QStringLiteral("abc"));
}
QString DefaultUserName()
{
    return Read("SqlServer", "DefaultUserName", QStringLiteral("postgres"));
}
QString MasterDatabase()
{
    return Read("SqlServer", "MasterDatabase", QStringLiteral("postgres"));
}
QString FallbackServer()
{
    return Read("SqlServer", "FallbackServer", QStringLiteral("localhost"));
}
QString FallbackDatabase()
{
    return Read("SqlServer", "FallbackDatabase", QStringLiteral("TesmoraDULV"));
}
QString FallbackUserName()
{
    return Read("SqlServer", "FallbackUserName", QStringLiteral("postgres"));
}
} // namespace qvinstall
