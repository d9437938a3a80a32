#pragma once
// The batch room assignment without widgets: the template stay of a batch (a team's or the individual
// defaults), the stays of the ticked rooms read again at confirmation, and their check-in in one
// transaction.
//
//     TRoomOption tmpl = BatchTemplateStay(teamId, dmConnect->GetServerTime(), clerk);
//     QString refused;
//     QList<TRoomOption> stays = BuildBatchStays(tmpl, {"101", "102"}, &refused); // raises for a room taken
//     CheckInBatch(stays, progress);                                      // all or nothing
#include "core/UqvRefusal.h"
#include "hotel/URoomOption.h"

#include <QList>
#include <QStringList>
#include <functional>

// djTime = now, RentStyle 0, djYuan = clerk; with teamId > 0 the team's data (AssignTeam; a team no longer in
// house raises "接待对象已经不存在。"), otherwise Tuandui_id 0, JDDX "散客", LeaveDate at midnight of the next
// day, no member code and no salesman.
TRoomOption BatchTemplateStay(int teamId, const QDateTime &now, const QString &clerk);

// Each room read again by number, in the given order: missing, not vacant or locked by a reservation raises
// EqvRefused at the window's room list (ListViewRooms), the room's number in `refusedRoom` (when given) so
// that the window can show it; otherwise the template takes the room (and the member price for a team with a
// member code). No room raises "没有选择房间，双击房间所在行可以选择（或取消选择）房间。".
QList<TRoomOption> BuildBatchStays(const TRoomOption &templateStay, const QStringList &roomNums,
                                   QString *refusedRoom = nullptr);

// Checks every stay in, in order, in one transaction (serials drawn inside it; each room let only while it is
// still free); `progress` (may be empty) is called before each room with its position and number. A failure
// rolls every stay back and raises with its message followed by "\r\n请稍后再试。".
void CheckInBatch(QList<TRoomOption> &stays, const std::function<void(int, const QString &)> &progress);
