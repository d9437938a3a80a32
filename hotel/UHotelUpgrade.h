#pragma once
// The hotel step of the database upgrade: brings the hotel tables of an older database up to the columns
// the hotel records expect. Each step adds a column only when the table lacks it, so on a current
// database nothing is executed.
// The room-state column, then the columns of the deposit, consumption, daily-report and rebate tables;
// the first failure is raised (the columns added before it stay).
void UpgradeHotelSchema();
// Registers UpgradeHotelSchema as the hotel step of the core's database upgrade.
void RegisterHotelUpgrade();

// The single steps (also called on their own by the windows that own the tables).
void UpgradeRiBaoBiaoTable();
void UpgradeAgreeRewardTable();
