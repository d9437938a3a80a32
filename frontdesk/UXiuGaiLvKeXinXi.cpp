/*
 * These are the steps behind editing or creating a stay: typed values are taken from the row into
 * the stay object, the room is checked, and the stay is confirmed and written. The mode decides
 * the path: a new stay needs a free room and is appended to the data set, while an existing one
 * must not be checked out yet and is saved together with its state as read. Results tell the
 * caller whether to go on, clear the room or show the deposit.
 */
#include "frontdesk/UXiuGaiLvKeXinXi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UJzStyle.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayEdit.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"
#include "platform/db/UDataSet.h"

#include <exception>

QString JzStyleNameAt(const TqvStrItems<TJzStyle> &styles, int index)
{
    // An index outside the list, such as -1, gives a null string instead of reaching GetItem.
    if (index < 0 || index >= styles.Count())
        return QString();
    return styles.GetItem(index)->JzStyle;
}

void TakeTypedColumns(TRoomOption &stay, TDataSet *row)
{
    if (!row || !row->Active())
        return;
    try {
        row->UpdateRecord(); // a field still being typed in
    } catch (const std::exception &) {
        // A text its field cannot take stays in its control, which reports it when it is left.
    }
    // Loaded into a separate object so that only the columns copied below change; the stay's other
    // fields keep their values.
    TRoomOption typed;
    typed.LoadFromDataSet(row);
    stay.jzDanWei = typed.jzDanWei;
    stay.jzStyle = typed.jzStyle;
    // With the 3rd at 14:00 in the stay and the 3rd in the row, 14:00 is kept; the 4th replaces
    // the whole value, time included.
    if (typed.LeaveDate.date() != stay.LeaveDate.date()) // the departure field holds a day only
        stay.LeaveDate = typed.LeaveDate;
    // The assignment below overwrites the whole guest record, so the stay's own number is put
    // aside and restored.
    const int number = stay.GuestInfo.djlsh;
    stay.GuestInfo = typed.GuestInfo;
    stay.GuestInfo.djlsh = number;
}

// Checks stop at the first failure. The room is filled as soon as it is known to exist, so the
// caller's object has changed even when a later check fails.
TRoomCheck CheckStayRoom(int mode, const QString &roomNum, TFangJianInfo &room, const TTuanDuiInfo &team,
                         const TRoomOption &stay)
{
    const QString number = roomNum.trimmed();
    if (number.isEmpty())
        return TRoomCheck::Failed;
    if (!RoomExists(number)) {
        QvTell(QStringLiteral("房间设置中没有该房间：%1 。").arg(number), TqvMsgIcon::Warning);
        return TRoomCheck::Failed;
    }
    room.LoadByRoomNum(number);
    if (IsNewStayMode(mode)) {
        if (room.RoomState != 0) {
            QvTell(QStringLiteral("%1 房间为 %2 房，请重新安排房间。").arg(number, RoomStateName(room.RoomState)),
                   TqvMsgIcon::Warning);
            return TRoomCheck::Failed;
        }
        const QString arrive = room.ydArriveDate.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (room.BookStyle == 2) {
            QvTell(QStringLiteral("%1 房间已被 %2 锁定预定，抵达时间为：%3 ，请重新安排房间。")
                       .arg(number, room.ydJDDX, arrive),
                   TqvMsgIcon::Warning);
            return TRoomCheck::Failed;
        }
        // An ordinary booking can be overridden by the user; only a no here returns
        // FailedClearRoom.
        if (room.BookStyle == 1 && !QvAsk(QStringLiteral("%1 房间已被 %2 预定，抵达时间为：%3 ，是否继续安排该房间？")
                                              .arg(number, room.ydJDDX, arrive),
                                          TqvMsgButtons::YesNo, TqvMsgIcon::Question))
            return TRoomCheck::FailedClearRoom;
    }
    if (IsTeamStayMode(mode) && !TeamExists(team.Tuandui_id)) {
        QvTell(QStringLiteral("团队编号:%1  \r\n接待对象：%2 \r\n\r\n").arg(team.Tuandui_id).arg(team.JDDX) +
                   QStringLiteral("该团队已经不存在。"),
               TqvMsgIcon::Information);
        return TRoomCheck::Failed;
    }
    // An existing stay fails only if its room is no longer occupied and the stay itself is checked
    // out; the settled record then supplies the operator's name.
    if (!IsNewStayMode(mode) && !IsRoomOccupied(stay.RoomNum) && IsStayCheckedOut(stay.djlsh)) {
        TRoomOption left;
        left.LoadByDjlsh(stay.djlsh, QStringLiteral("LvKeJieZhangJiLu"));
        QvTell(QStringLiteral("%1 房间已被操作员'%2'结帐.").arg(stay.RoomNum, left.jzYuan), TqvMsgIcon::Warning);
        return TRoomCheck::Failed;
    }
    return TRoomCheck::Passed;
}

TConfirmResult ConfirmStay(int mode, TRoomOption &stay, const TRoomOption &asRead, TDataSet *stays)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return TConfirmResult::Stopped;
    if (!IsNewStayMode(mode)) {
        TYaJinOption deposit;
        deposit.AssignStay(stay);
        const double sum = deposit.GetDepositSum();
        // Yes leaves before anything is saved; no goes on to save with a zero deposit.
        if (sum == 0 && QvAsk(QStringLiteral("尚未登记 %1 的押金，是否继续登记押金？")
                                  .arg(stay.Tuandui_id > 0 ? stay.JDDX : QStringLiteral("旅客")),
                              TqvMsgButtons::YesNo, TqvMsgIcon::Question))
            return TConfirmResult::ShowDeposit;
        // A deposit sum of 300 is stored as 300 for an individual stay, but as 0 for one with a
        // team number above 0.
        stay.YaJin = stay.Tuandui_id > 0 ? 0 : sum;
        SaveEditedStay(stay, asRead);
        return TConfirmResult::Saved;
    }
    if (!QvAsk(QStringLiteral("确认安排 %1 房间给 ‘%2’ 吗？").arg(stay.RoomNum, stay.JDDX), TqvMsgButtons::OkCancel,
               TqvMsgIcon::Question))
        return TConfirmResult::Stopped;
    QvTransaction([&] { stay.AppendToDataSet(stays); });
    return TConfirmResult::Saved;
}
