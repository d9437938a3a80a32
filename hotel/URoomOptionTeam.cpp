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

void TRoomOption::MoveStayOwner(int teamId)
{
    djYuan = g_LoginUser.GetOperatorIdOrName();
    QvTransaction([&] {
        Update();
        TQiTaShouFei consumption;
        consumption.AssignStay(TRoomOption(*this));
        consumption.UpdateStayOwner();
        THuanFangJiLu changes;
        changes.AssignStay(*this);
        changes.MoveToTeam(teamId);
    });
}

bool TRoomOption::TurnIntoTeam(const TTuanDuiInfo &team)
{
    CheckCanTurnIntoTeam();
    if (!TeamExists(team.Tuandui_id))
        throw EStayMoveRefused(QStringLiteral("接待对象：%1 已经不存在。").arg(team.JDDX));
    if (!IsRoomOccupied(RoomNum))
        return false;
    AssignTeam(team);
    MoveStayOwner(team.Tuandui_id);
    return true;
}

bool TRoomOption::TurnIntoIndividual()
{
    if (!IsRoomOccupied(RoomNum))
        return false;
    Tuandui_id = 0;
    AgreementCode.clear();
    SalesMan.clear();
    JDDX = QStringLiteral("散客");
    jzDanWei.clear();
    jzStyle.clear();
    MoveStayOwner(0);
    return true;
}
