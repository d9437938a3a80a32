#pragma once
// The serial numbers of the hotel: registration serials of stays (djlsh), team numbers (Tuandui_id) and
// reservation numbers (ydNumber). Each is drawn from a counter row of table QvSerial inside the writing
// transaction: the counter's update holds the row (SQLite's write lock, PostgreSQL's row lock) until the
// transaction ends, so two desks never get the same number, and a counter never goes back, so a number
// is not handed out again after its row was deleted. The unique keys of the tables guard the numbers as
// well.
//
//     QvTransaction([&] {
//         stay.djlsh = NextHotelSerial(THotelSerial::Djlsh);
//         ... insert the stay ...
//     });

enum class THotelSerial { Djlsh, TeamId, YdNumber, ExpenseNum /* DanWeiZhiChu.djNum */ };

// The name of the serial's counter row ("Djlsh", "TeamId", "YdNumber", "ExpenseNum").
const char *HotelSerialName(THotelSerial kind);

// Must run inside the caller's write transaction on dmConnect's connection; raises Exception when no
// transaction is open. Takes max(LastValue, largest number stored in the serial's tables) + 1, stores it
// and returns it.
int NextHotelSerial(THotelSerial kind);

// Sets the counter back to 0, so that the next number is the largest stored one + 1 (the reset of the
// registration serials, after the tables were emptied). Runs in the caller's transaction when one is open.
void ResetHotelSerial(THotelSerial kind);
