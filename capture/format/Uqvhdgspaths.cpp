/*
 * Resolves the program's data folder and seeds it with the shipped files, but just in the call
 * that finds the folder missing.
 */
#include "capture/format/Uqvhdgspaths.h"

#include "platform/UqvFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvhdgs {

QString DataPath()
{
    const QString path = qvfolders::InProgramFolder(QStringLiteral("data/"));
    if (QFileInfo(path).isDir())
        return path;
    QDir().mkpath(path);
    for (const char *name : {kHdgsLibraryFileName, kPbxXmlFileName}) {
        const QString initial = qvfolders::InResourceFolder(QStringLiteral("data/") + QLatin1String(name));
        const QString target = path + QLatin1String(name);
        // QFile::copy carries the permissions of the source over, so a read-only original needs
        // owner write set on its copy.
        if (QFileInfo(initial).isFile() && !QFileInfo::exists(target) && QFile::copy(initial, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return path;
}

} // namespace qvhdgs
