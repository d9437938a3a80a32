/*
 * Builds absolute folder paths ending in '/' from an environment variable or, when that is unset
 * or empty, from a default. The environment is read again at each call and nothing is kept, so a
 * changed variable takes effect at the next call. The functions that take a relative name join it
 * to one of these folders.
 */
#include "platform/UqvFolders.h"

#include <QCoreApplication>
#include <QDir>

namespace qvfolders {
QString WithSlash(const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    // cleanPath drops a trailing slash except on the root, so "/" must not get a second one.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace qvfolders

namespace {
using qvfolders::WithSlash;

// The folder named by the environment variable, else the fallback; a relative name is taken from the
// current folder, so that every folder is absolute.
QString EnvOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return QDir(value.isEmpty() ? fallback : value).absolutePath();
}

QString Ensure(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// Leading separators are removed, so "\data\x.ini" joined to "/a/" gives "/a/data/x.ini".
QString Join(const QString &folder, QString relative)
{
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return folder + relative;
}
} // namespace

namespace qvfolders {
QString ProgramFolder()
{
    return Ensure(WithSlash(EnvOr("VEXO_HOME", QDir::homePath() + QStringLiteral("/.local/share/vexo"))));
}

QString ResourceFolder()
{
    // applicationDirPath needs an application object; before there is one, the current folder
    // stands in.
    QString fallback = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return WithSlash(EnvOr("VEXO_RESOURCES", fallback));
}

QString UserDataFolder()
{
    return Ensure(WithSlash(EnvOr("VEXO_USER_DATA", QDir::homePath() + QStringLiteral("/.config/vexo"))));
}

QString InProgramFolder(const QString &relative)
{
    return Join(ProgramFolder(), relative);
}
QString InResourceFolder(const QString &relative)
{
    return Join(ResourceFolder(), relative);
}
QString InUserDataFolder(const QString &relative)
{
    return Join(UserDataFolder(), relative);
}
} // namespace qvfolders
