#pragma once
// The links of the hotel subsystem: its data module dmtolq with the hotel's column upgrade, the reset of
// the registration serials, the progress window of the model's long operations and the room-status
// board's default glyphs from the program's image list.
struct TqvSubsystemLinks;

void InstallHotelLinks(TqvSubsystemLinks &links);
