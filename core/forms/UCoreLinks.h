#pragma once
// The links of the services subsystem: the connection settings of the database server.
struct TqvSubsystemLinks;

void InstallCoreLinks(TqvSubsystemLinks &links);
