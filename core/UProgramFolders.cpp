/*
 * Builds folder paths ending in a slash and creates uniquely named temporary files.
 */
#include "core/UProgramFolders.h"

#include "platform/Exception.h"

#include <QDir>
#include <QTemporaryFile>

namespace progfolders {

QString SystemDir()
{
    return QStringLiteral("/usr/lib/");
}

QString TempDir()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString MakeTempFileName(const QString &prefix)
{
    QTemporaryFile file(TempDir() + prefix + QStringLiteral("XXXXXX.tmp"));
    // Without this the local object's destructor would delete the file on return, leaving the
    // caller a name with no file.
    file.setAutoRemove(false);
    if (!file.open())
        throw Exception(QStringLiteral("Cannot create a temporary file in %1").arg(TempDir()));
    return file.fileName();
}

} // namespace progfolders
