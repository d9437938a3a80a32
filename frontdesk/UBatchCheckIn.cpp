/*
 * Prepares and carries out the check-in of several rooms at once. BatchTemplateStay makes the stay
 * common to the batch, BuildBatchStays combines it with each room's newly loaded data, and
 * CheckInBatch books the resulting list inside QvTransaction. Nothing is checked in before the
 * last step, so a refused room costs no undoing.
 */
#include "frontdesk/UBatchCheckIn.h"

#include "core/UdmConnect.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UTuanDuiInfo.h"

TRoomOption BatchTemplateStay(int teamId, const QDateTime &now, const QString &clerk)
{
    TRoomOption stay;
    stay.djTime = now;
    stay.RentStyle = 0;
    stay.djYuan = clerk;
    if (teamId > 0) {
        TTuanDuiInfo team;
        if (!team.LoadByTeamId(teamId, QStringLiteral("TuanDuiHuiYiDengJi")))
            throw Exception(QStringLiteral("接待对象已经不存在。"));
        stay.AssignTeam(team);
    } else {
        stay.Tuandui_id = 0;
        stay.JDDX = QStringLiteral("散客");
        // An individual guest registered on Friday at 22:15 gets Saturday 00:00 as leave date.
        stay.LeaveDate = QDateTime(now.date().addDays(1), QTime(0, 0));
        stay.AgreementCode.clear();
        stay.SalesMan.clear();
    }
    return stay;
}

QList<TRoomOption> BuildBatchStays(const TRoomOption &templateStay, const QStringList &roomNums, QString *refusedRoom)
{
    // Builds the exception and notes the room, but does not throw: each caller writes the throw
    // itself.
    const auto refuse = [refusedRoom](const QString &roomNum, const QString &text) {
        if (refusedRoom)
            *refusedRoom = roomNum;
        return EqvRefused({QStringLiteral("ListViewRooms"), text});
    };
    QList<TRoomOption> stays;
    // One working copy takes each room in turn and is appended by value, so the template's common
    // data reach every entry.
    TRoomOption stay = templateStay;
    for (const QString &number : roomNums) {
        TFangJianInfo room;
        if (!room.LoadByRoomNum(number.trimmed()))
            throw refuse(number, QStringLiteral("没有读取到 %1 房间的信息。 ").arg(number));
        if (room.RoomState != 0)
            throw refuse(
                room.RoomNum,
                QStringLiteral("%1 房间为 %2 房，请重新安排房间。 ").arg(room.RoomNum, RoomStateName(room.RoomState)));
        if (room.BookStyle == 2)
            throw refuse(room.RoomNum,
                         QStringLiteral("%1 房间已被 %2 锁定预订,请重新安排房间。").arg(room.RoomNum, room.ydJDDX));
        stay.AssignRoom(room);
        if (!stay.AgreementCode.trimmed().isEmpty())
            stay.ApplyAgreementPrice();
        stays.append(stay);
    }
    if (stays.isEmpty())
        throw Exception(QStringLiteral("没有选择房间，双击房间所在行可以选择（或取消选择）房间。"));
    return stays;
}

void CheckInBatch(QList<TRoomOption> &stays, const std::function<void(int, const QString &)> &progress)
{
    try {
        QvTransaction([&] {
            for (int i = 0; i < stays.size(); ++i) {
                if (progress)
                    progress(i, stays[i].RoomNum);
                stays[i].CheckIn(false);
            }
        });
    } catch (const Exception &e) {
        // Serials drawn inside the failed transaction no longer belong to any record, so each stay
        // goes back to 0, including those not reached.
        for (TRoomOption &s : stays)
            s.djlsh = 0;
        throw Exception(e.Message() + QStringLiteral("\r\n请稍后再试。"));
    }
}
