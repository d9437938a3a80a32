#pragma once
// The numbers of the goods store: category, item, warehouse and supplier identifiers and the batch
// numbers of stock-in rows. Each is drawn from a counter row of the program's serial table QvSerial
// ("WareKindId", "WareId", "WareHouseId", "WareVenderId", "WareInDjNum"): the largest of the counter and
// the largest stored number, plus one. The counter's update holds its row until the caller's transaction
// ends (SQLite's write lock, PostgreSQL's row lock), so two desks never get the same number, and a number
// is not handed out again after its row was deleted. Unique keys on the numbered columns guard them too.
//
//     QvTransaction([&] { kind.kindId = NextWareSerial(TWareSerial::KindId); ... insert ... });
//
// The bill codes (RK-…, CK-…) are counted per day: a save takes its bill kind's counter row first
// (LockWareBillCodes), so a second desk saving a bill of that kind waits and then counts the first one's.
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>

enum class TWareSerial { KindId, WareId, HouseId, VenderId, InDjNum };
enum class TWareBill { In, Out };

// The next number. Inside a transaction the counter row stays taken until it ends; outside one the draw
// is a statement of its own (the number is still never handed out twice).
int NextWareSerial(TWareSerial kind);

// Takes the counter row of the bill kind for the rest of the caller's transaction. Raises Exception when
// no transaction is open.
void LockWareBillCodes(TWareBill kind);

// The code of the next bill of the time's day: "RK-%4i-%02i-%02i-%04i" (stock-in) or
// "CK-%4i-%02i-%02i-%04i" (stock-out) with the year, month, day and the number of that day's bills plus
// one (a number taken by a code already stored is skipped). Inside a save, call LockWareBillCodes first.
QString NextBillCode(TWareBill kind, const QDateTime &time);

// The server's clock in whole seconds (what a stored time stamp keeps).
QDateTime WareServerTime();
// The time in whole seconds.
QDateTime WholeSeconds(const QDateTime &time);
// The day of the time: its first moment and the first moment of the next day (days are half-open:
// time >= first and time < next).
void WareDayBounds(const QDateTime &time, QDateTime &first, QDateTime &next);
