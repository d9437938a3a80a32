#pragma once
// The check of a format key restored from a *.HDG file before it may replace the current format.
#include <QString>

namespace qvhdgfile {
// Checks the key `keyPath` of HKEY_LOCAL_MACHINE as a format key: every value a known one, of its type
// and within its range; no subkeys but CallType (items "0", "1", ...), CallRight (likewise) and SerialComm
// (one subkey per executable with the port values); the values that a format of its style needs present
// and the whole format valid (ThdgsBase::Validate). Returns the first problem found, or an empty text.
QString CheckHdgKey(const QString &keyPath);
} // namespace qvhdgfile
