/*
 * Each function puts a yes/no question before one stay operation and turns a refusal or failure
 * into a message. The move into a team leaves any open rows to the caller, while the move out of
 * one starts from the current row and re-reads the set.
 */
#include "frontdesk/URoomOptionDesk.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "platform/db/UDataSet.h"

bool AskTurnIntoTeam(TRoomOption &stay, const TTuanDuiInfo &team)
{
    try {
        // Runs before the question, so nobody confirms a move that is then refused; the handler
        // below serves both calls.
        stay.CheckCanTurnIntoTeam();
        if (!QvAsk(QStringLiteral("要将 '%1'  房间转为团队：'%2' 下的房间吗?").arg(stay.RoomNum, team.JDDX),
                   TqvMsgButtons::YesNo))
            return false;
        return stay.TurnIntoTeam(team);
    } catch (const EStayMoveRefused &e) {
        QvTell(e.Message(), TqvMsgIcon::Information);
        return false;
    }
}

bool AskTurnIntoIndividual(TRoomOption &stay, TDataSet *stays)
{
    if (IsDataSetEmpty(stays) || !g_LoginUser.CheckLoggedIn())
        return false;
    stay.LoadFromDataSet(stays);
    if (!QvAsk(QStringLiteral("要将 '%1' 房间转为散客房间吗？").arg(stay.RoomNum), TqvMsgButtons::YesNo))
        return false;
    const TBookmark mark = stays->GetBookmark();
    bool done = false;
    try {
        if (!stay.TurnIntoIndividual())
            return false;
        done = true;
    } catch (const Exception &e) {
        QvShowError(e.Message());
    }
    // Also reached after a thrown failure.
    stays->Close();
    stays->Open();
    if (stays->BookmarkValid(mark))
        stays->GotoBookmark(mark);
    if (done)
        QvTell(QStringLiteral(" 转换完毕。  "), TqvMsgIcon::Information);
    return done;
}
