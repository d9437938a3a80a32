#pragma once
// The links of the front desk: its menu commands and the openers it fills in HotelWindowLinks().
struct TqvSubsystemLinks;

void InstallFrontDeskLinks(TqvSubsystemLinks &links);
