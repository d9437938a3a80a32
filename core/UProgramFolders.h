#pragma once
// The system's folders as the program names them (the connection module's GetSystemDir, GetTempDir and
// MakeTempFileName forward here). Every folder ends in '/'.
#include <QString>

namespace progfolders {

// The shared libraries of the system, nearest to the system folder of the original platform.
QString SystemDir();
// The temporary folder.
QString TempDir();
// A new empty file in the temporary folder whose name begins with the prefix; its full path. Raises when
// no file can be made.
QString MakeTempFileName(const QString &prefix);

} // namespace progfolders
