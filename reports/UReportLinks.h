#pragma once
// The main menu's report commands: each hotel report the main window opens fills its menu item here.
struct TqvSubsystemLinks;

void InstallReportLinks(TqvSubsystemLinks &links);
