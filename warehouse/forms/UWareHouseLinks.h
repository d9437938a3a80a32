#pragma once
// The links of the goods store: its data module dmWareHouse with the goods step of the database upgrade,
// and the menu commands of the goods windows. The goods set-up pages of the hotel settings window
// ("商品设置", NWareSetup) belong to the front desk, which hosts them.
struct TqvSubsystemLinks;

void InstallWareHouseLinks(TqvSubsystemLinks &links);
