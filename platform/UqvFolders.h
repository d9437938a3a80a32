#pragma once
// The program's folders on Linux.
//  - program folder (writable; what the program calls "beside the executable"): $VEXO_HOME, else
//    ~/.local/share/vexo. Holds the SQLite database, DBAccount.ini, data/, capture files, backups and
//    the machine hive of the registry store.
//  - resource folder (read-only, ships with the build): $VEXO_RESOURCES, else the executable's folder.
//  - per-user data folder: $VEXO_USER_DATA, else ~/.config/vexo. Holds the operation log, the user hive
//    and the ID-card files.
// Every function returns an absolute path ending in '/', and creates the writable folders on demand.
#include <QString>

namespace qvfolders {
// The folder cleaned of '.', '..' and doubled separators, ending in '/'.
QString WithSlash(const QString &folder);
QString ProgramFolder();
QString ResourceFolder();
QString UserDataFolder();
// A file or folder inside one of the above; `relative` may use '\' as the original's paths did.
QString InProgramFolder(const QString &relative);
QString InResourceFolder(const QString &relative);
QString InUserDataFolder(const QString &relative);
} // namespace qvfolders
