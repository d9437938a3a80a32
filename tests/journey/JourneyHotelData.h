#pragma once
// The hotel the desk journeys work in, as its manager set it up in an earlier session: two room grades
// with vacant rooms, the settlement styles and the deposit styles. Written while the login dialog shows
// (the database is up to date then and no window has read it yet), so every list reads it as on a
// normal morning. Also small reads of the database on the main thread for the journeys' checks.
#include "tests/journey/JourneyDriver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>

namespace journey {

// The vacant rooms written by SeedHotel: 标准间 8101–8104 at 180, 豪华间 8201–8202 at 280.
inline constexpr const char *kStandardRooms[] = {"8101", "8102", "8103", "8104"};
inline constexpr const char *kDeluxeRooms[] = {"8201", "8202"};
inline constexpr double kStandardPrice = 180.0;
inline constexpr double kDeluxePrice = 280.0;
// The goods written by SeedHotel: 红酒 (first) and 啤酒 of the category 酒水, each a 瓶; the wine's price.
inline constexpr double kWinePrice = 38.0;

// Waits for the login dialog and writes the hotel's set-up (rooms, the settlement styles "现金", settled to
// zero, and "挂帐", the deposit styles "现金" and "退押金", the department "前厅部", the goods) on the main
// thread.
void SeedHotel(TJourney &j);
// Waits for the login dialog and runs the statements (an earlier session's set-up) on the main thread.
void ExecAtLogin(TJourney &j, const QStringList &statements);
// An operator of "前厅部" without a group (so without rights), job number = name; at the login dialog.
void SeedOperator(TJourney &j, const QString &name, const QString &password);

// An in-house stay of an individual guest, checked in `daysAgo` days before now at 14:00 by the
// program's check-in (as an earlier shift did it), at the room's price, to be settled "挂帐" by "个人".
// Returns its registration number (0 when there is no such room). Call once the operator is logged in.
int SeedStay(TJourney &j, const QString &room, const QString &guest, int daysAgo);
// The same stay, settled a minute ago and checked out "挂帐" by the program's check-out.
int SeedCheckedOutStay(TJourney &j, const QString &room, const QString &guest, int daysAgo);

// The desk's consumption of the stay shown first: 旅客登记 → 旅客消费 → 新增旅客消费 → "…" (选择商品), the
// goods picker open.
void OpenGoodsPicker(TJourney &j);
// Back in 新增旅客消费 with an item picked: its price taken over (a failure names the item otherwise), the
// count typed, 确认 and its question answered; then 关闭 of the consumption list and of the desk, and the main
// window whole. `stored` checks the consumption between the two.
void ConfirmConsumption(TJourney &j, const QString &item, double price, const QString &count,
                        const std::function<void()> &stored);

// Reads on the main thread: the first column of the first row as an integer or a number, or the text of
// the column named "v"; `params` are (name, value) pairs bound by name.
using TSqlArgs = std::initializer_list<std::pair<const char *, QVariant>>;
int SqlInt(TJourney &j, const QString &sql, TSqlArgs params = {});
// The same read made on the main thread itself (inside a wait's condition).
int SqlIntNow(const QString &sql, TSqlArgs params = {});
double SqlFloat(TJourney &j, const QString &sql, TSqlArgs params = {});
QString SqlText(TJourney &j, const QString &sql, TSqlArgs params = {});

} // namespace journey
