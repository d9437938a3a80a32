#pragma once
// Where the composition root reaches the other subsystems. The links themselves (TqvSubsystemLinks,
// SubsystemLinks()) are declared in core/UqvSubsystemLinks.h; each subsystem fills its own.
#include "core/UqvSubsystemLinks.h"

// Fills the links of the subsystems this build has, bottom of the dependency graph first: core, call
// accounting, hotel. Called once by start-up before the data modules.
void InstallSubsystemLinks();
