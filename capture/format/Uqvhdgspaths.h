#pragma once
// Where the call-record formats live: the registry key of the current format and the data folder of the
// format library "hdgeshi" and of "pbx.xml".
#include <QString>

// The format key of HKEY_LOCAL_MACHINE (with its subkeys CallType, CallRight and SerialComm).
inline constexpr char kHdgsKeyPath[] = "\\SoftWare\\TesmoraSoft\\HuaDanGeShi";
inline constexpr char kCallTypeSubKey[] = "CallType";
inline constexpr char kCallRightSubKey[] = "CallRight";
inline constexpr char kPbxXmlFileName[] = "pbx.xml";
inline constexpr char kHdgsLibraryFileName[] = "hdgeshi";

namespace qvhdgs {
// The folder "data/" of the program folder, ending in '/', created when missing. When it has to be
// created, the initial "hdgeshi" and "pbx.xml" that ship in the resource folder's "data/" are copied into
// it, so a new installation starts with the formats that come with the program.
QString DataPath();
} // namespace qvhdgs
