#pragma once
// The links of the cashier: its menu commands and the openers it fills in HotelWindowLinks().
struct TqvSubsystemLinks;

void InstallCashierLinks(TqvSubsystemLinks &links);
