#pragma once
// The links of the services subsystem: the connection settings of the database server, backup and
// restore, the account-set window, operators and rights, the organisation details, the internal mail box.
struct TqvSubsystemLinks;

void InstallCoreLinks(TqvSubsystemLinks &links);
