#pragma once
// The hotel the desk journeys work in, as its manager set it up in an earlier session: two room grades
// with vacant rooms, the settlement styles and the deposit styles. Written while the login dialog shows
// (the database is up to date then and no window has read it yet), so every list reads it as on a
// normal morning. Also small reads of the database on the main thread for the journeys' checks.
#include "tests/journey/JourneyDriver.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace journey {

// The vacant rooms written by SeedHotel: 标准间 8101–8104 at 180, 豪华间 8201–8202 at 280.
inline constexpr const char *kStandardRooms[] = {"8101", "8102", "8103", "8104"};
inline constexpr const char *kDeluxeRooms[] = {"8201", "8202"};
inline constexpr double kStandardPrice = 180.0;
inline constexpr double kDeluxePrice = 280.0;

// Waits for the login dialog and writes the hotel's set-up (rooms, "现金" and "挂帐" settlement styles,
// "现金" and "退押金" deposit styles) on the main thread.
void SeedHotel(TJourney &j);

// Writes an in-house stay of an individual guest straight into the tables, as a check-in of an earlier
// shift left it: registered `daysAgo` days before now, at the room's price, settled "现金". Returns its
// registration number. Main thread (inside OnMain) or the script thread (it goes to the main thread).
int SeedStay(TJourney &j, const QString &room, const QString &guest, int daysAgo);

// Reads on the main thread: the first column of the first row as an integer or a number, or the text of
// the column named "v"; `params` are (name, value) pairs bound by name.
using TSqlArgs = std::initializer_list<std::pair<const char *, QVariant>>;
int SqlInt(TJourney &j, const QString &sql, TSqlArgs params = {});
double SqlFloat(TJourney &j, const QString &sql, TSqlArgs params = {});
QString SqlText(TJourney &j, const QString &sql, TSqlArgs params = {});

} // namespace journey
