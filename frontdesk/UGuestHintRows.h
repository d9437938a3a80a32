#pragma once
// The label-and-value rows of the guest information grids: an in-house guest with the charges up to the
// query time (23 rows), a checked-out guest with the settled figures exactly as stored (23 rows), and the
// consumption items of a checked-out stay with their total. The window draws them; this unit only reads.
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"

#include <QList>
#include <QString>
#include <vector>

struct TGuestHintRow {
    QString Label;
    QString Value;
    bool Money = false;    // right-aligned
    bool Reversal = false; // a reversing consumption entry (drawn maroon)
};

// The money picture of the 23-row grids.
QString GuestHintMoney(double value);
// The deposit and balance of a team's room: the team settles them as one.
inline QString TeamSharedMoneyText()
{
    return QStringLiteral("团队统一计算");
}
// zsDays as its shortest decimal text followed by " 天", or " 小时" for an hourly stay.
QString GuestHintDays(const TRoomOption &stay);

// In-house: the charges are recomputed (not saved) at `queryTime`, which becomes the stay's jzTime.
QList<TGuestHintRow> BuildInHouseGuestRows(TRoomOption &stay, const QDateTime &queryTime);
// Checked out: the stay is read again from LvKeJieZhangJiLu by its serial; nothing is recomputed or
// written, so what was settled is what shows.
QList<TGuestHintRow> BuildCheckedOutGuestRows(TRoomOption &stay);
// The consumption items of a checked-out stay in RegTime order, one row each, then "合计:" with the sum;
// a single row of two empty texts when there is none. `items` receives the rows' records.
QList<TGuestHintRow> BuildCheckedOutConsumptionRows(TRoomOption &stay, std::vector<TQiTaShouFei> &items);
