#pragma once
// The links of the call-accounting subsystem: its data module dmodule.
struct TqvSubsystemLinks;

void InstallRatingLinks(TqvSubsystemLinks &links);
