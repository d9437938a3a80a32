// The stay's moves into and out of a team: the stay, its consumption and its room changes change owner in one
// transaction. Above the stay and the records that hang on it.
#include "hotel/URoomOption.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UTuanDuiInfo.h"

void TRoomOption::CheckCanTurnIntoTeam()
{
    if (Tuandui_id == 0 && CalcDeposit() > 0)
        throw EStayMoveRefused(
            QStringLiteral("%1 的旅客尚有押金未处理，请先将该旅客押金累计处理为0(退押金)，再将房间转入团队。 ")
                .arg(RoomNum));
}

bool TRoomOption::MoveStayOwner(int teamId)
{
    djYuan = g_LoginUser.GetOperatorIdOrName();
    bool moved = false;
    QvTransaction([&] {
        // The stay's in-house row in its room first: a stay checked out or moved to another room by another
        // desk meanwhile is left as it is (its row would otherwise go back to the room it left).
        if (!TakeInHouseStay(djlsh, RoomNum))
            return;
        Update();
        TQiTaShouFei consumption;
        consumption.AssignStay(TRoomOption(*this));
        consumption.UpdateStayOwner();
        THuanFangJiLu changes;
        changes.AssignStay(*this);
        changes.MoveToTeam(teamId);
        moved = true;
    });
    return moved;
}

bool TRoomOption::TurnIntoTeam(const TTuanDuiInfo &team)
{
    CheckCanTurnIntoTeam();
    if (!TeamExists(team.Tuandui_id))
        throw EStayMoveRefused(QStringLiteral("接待对象：%1 已经不存在。").arg(team.JDDX));
    if (!IsRoomOccupied(RoomNum))
        return false;
    TRoomOption moved = *this;
    moved.AssignTeam(team);
    if (!moved.MoveStayOwner(team.Tuandui_id))
        return false;
    *this = moved;
    return true;
}

bool TRoomOption::TurnIntoIndividual()
{
    if (!IsRoomOccupied(RoomNum))
        return false;
    TRoomOption moved = *this;
    moved.Tuandui_id = 0;
    moved.AgreementCode.clear();
    moved.SalesMan.clear();
    moved.JDDX = QStringLiteral("散客");
    moved.jzDanWei.clear();
    moved.jzStyle.clear();
    if (!moved.MoveStayOwner(0))
        return false;
    *this = moved;
    return true;
}
