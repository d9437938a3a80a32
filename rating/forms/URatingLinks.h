#pragma once
// The links of the call-accounting subsystem: its data module dmodule and the menu commands of its
// windows (tariffs, coefficients, free directions, restricted prefixes, dialling parameters, phone users,
// call-record query).
struct TqvSubsystemLinks;

void InstallRatingLinks(TqvSubsystemLinks &links);
