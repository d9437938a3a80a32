#pragma once
// The goods store's part of start-up and of the database upgrade.
//
// Start-up (until the goods windows' links exist, the composition root calls this after InstallHotelLinks):
//     InstallWareHouseModule(links);   // dmWareHouse made after dmtolq; the goods upgrade registered
//
// The goods tables come with the table scripts that the upgrade installs when missing; what older
// databases need besides is UpgradeWareHouseTables, the goods step of every upgrade (after the hotel's,
// before call accounting's).
struct TqvSubsystemLinks;

// The old quantity column UnitCount becomes InCount in WareHouseIn, OutCount in WareHouseOut and InCount
// in WareHouseState, in this order, each only when the new column is missing: the new column is added,
// filled from the old one and the old one dropped, in one transaction per table. A failed rename is
// rolled back and shown (QvShowError); the others go on. A missing table is left alone.
void UpgradeWareHouseTables();
// Registers UpgradeWareHouseTables as the goods step of the database upgrade.
void RegisterWareHouseUpgrade();
// Appends the goods data module to start-up's modules (after those installed before) and registers the
// goods upgrade when it is made.
void InstallWareHouseModule(TqvSubsystemLinks &links);
