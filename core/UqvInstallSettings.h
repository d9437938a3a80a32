#pragma once
// The installation settings: values chosen when the program is installed, read from "Install.ini" in
// the resource folder (it ships with the program; a missing file or key gives the built-in default).
//
//   [Login]      AdminInitialPassword  the built-in administrator's initial password ("abc")
//   [SqlServer]  DefaultUserName       the login name the server settings start with ("postgres")
//                MasterDatabase        the server's maintenance database that lists the account sets ("postgres")
//                FallbackServer, FallbackDatabase, FallbackUserName
//                                      the login used when the settings name an unknown login style
//                                      ("localhost", "TesmoraDULV", "postgres"); it carries no password
#include <QString>

namespace qvinstall {
QString SettingsFileName();
QString AdminInitialPassword();
QString DefaultUserName();
QString MasterDatabase();
QString FallbackServer();
QString FallbackDatabase();
QString FallbackUserName();
} // namespace qvinstall
