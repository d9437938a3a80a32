#pragma once
// Where the composition root reaches the other subsystems. The links themselves (TqvSubsystemLinks,
// SubsystemLinks()) are declared in core/UqvSubsystemLinks.h; each subsystem fills its own.
#include "core/UqvSubsystemLinks.h"

// Fills the links of the subsystems this build has, bottom of the dependency graph first: core, call
// accounting, hotel. Called once by start-up before the data modules.
void InstallSubsystemLinks();
// The billing boxes and the hotel model meet here (neither may include the other): check-out and the room
// phone service write dial rights through the boxes; each box call checks its room's deposit.
void InstallBillingBoxHotelHooks();
