// The team's work on its stays: a change of the team carried to its stays, consumption, deposits and rooms,
// and the check-out of its rooms. Above the team, the stay and the records that hang on them.
#include "hotel/UTuanDuiInfo.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UYaJinOption.h"
#include "rating/UHuaDanStore.h"

using namespace hotelstay;

void TTuanDuiInfo::SaveAndPropagate()
{
    const QString teamUpdate = GetTeamUpdateSql();
    const QString checkedOutUpdate = GetCheckedOutTeamUpdateSql();
    TqvItems<TRoomOption> stays;
    FillTeamStays(QStringLiteral("RuZhuDengJi"), Tuandui_id, stays);
    TqvSqlParams p;
    SetSqlParams(p);
    const QString stayColumns = QStringLiteral(" set JDDX = :JDDX , AgreementCode = :AgreementCode , ") +
                                QStringLiteral("     SalesMan = :SalesMan , LeaveDate = :LeaveDate , ") +
                                QStringLiteral("     jzStyle = :jzStyle , jzDanWei = :jzDanWei ") +
                                QStringLiteral(" where Tuandui_id = :Tuandui_id ");
    QvTransaction([&] {
        g_SqlFunc->ExecSql(teamUpdate, p);
        // The team's stays in house in the order of their numbers, before the statements that change them all.
        TakeTeamInHouseStays(Tuandui_id);
        g_SqlFunc->ExecSql(checkedOutUpdate, p);
        g_SqlFunc->ExecSql(QStringLiteral(" update RuZhuDengJi ") + stayColumns, p);
        g_SqlFunc->ExecSql(QStringLiteral(" update LvKeJieZhangJiLu ") + stayColumns, p);
        TQiTaShouFei consumption;
        consumption.RenameTeam(*this);
        TYaJinOption deposit;
        deposit.RenameTeam(*this);
        for (int i = 0; i < stays.Count(); ++i) {
            TRoomOption *stay = stays.GetItem(i);
            stay->AssignTeam(*this);
            SetRoomCurrentStay(*stay);
        }
    });
}

// --- team check-out -------------------------------------------------------------------------------------------

void TTuanDuiInfo::CheckOutRooms(const TqvStrItems<TRoomOption> &rooms)
{
    auto progress = OpenHotelProgress(1, rooms.Count(), false);
    try {
        const QString stayInsert = GetCheckOutInsertSql();
        const QString teamInsert = GetCheckedOutTeamInsertSql();
        const int stateAfter = GetFangTaiAfterJieZhang();
        QvTransaction([&] {
            // The team's in-house row is taken first (a write that changes nothing), as a team deposit takes
            // it: a deposit entered at another desk meanwhile either counts in what is checked below or waits
            // for this check-out and is then refused.
            TakeInHouseTeam(Tuandui_id);
            // Then every stay of the team in house, in the order of their numbers, as the recomputations of the
            // stays and of the team take them (the settlement style below is written to all of them): a desk
            // recomputing them meanwhile waits for this one, or this one for it, and never each for the other.
            TakeTeamInHouseStays(Tuandui_id);
            // Then the rooms: a second desk checking out the same rooms waits for this transaction and is then
            // refused by the first room that is no longer in house, before it touches the team's record.
            TRoomOption stay;
            for (int i = 0; i < rooms.Count(); ++i) {
                stay = *rooms.GetItem(i);
                progress->Step(QStringLiteral("%1 房间正在结帐，请稍候...").arg(stay.RoomNum), 1);
                stay.MoveToCheckedOut(stayInsert, stateAfter);
            }
            ReplaceCheckOutRecord(teamInsert);
            if (rooms.Count() > 0)
                stay.ApplyJzStyle();
            if (CountTeamInHouseRooms(Tuandui_id) == 0) {
                TAgreeReward reward;
                reward.AssignTeam(*this);
                reward.SetTeamAuditState(0, 2, 3);
                DeleteIfNoRooms();
            }
            // What is stored is what was settled: once every row is written and the calls' bill lock is held,
            // each room's bill closes over its calls (hotel/UStayCalls.h), and each room's bill and the team's
            // totals are checked against the rows and calls as they stand now.
            LockCallsForBill(nullptr);
            const QDateTime closed = BillClosingMoment();
            for (int i = 0; i < rooms.Count(); ++i) {
                const TRoomOption *room = rooms.GetItem(i);
                room->CheckSettledFigures(room->PostCheckOutCalls(closed));
                StampCheckOutClosed(room->djlsh, closed);
            }
            CheckTeamSettledTotals(*this);
        });
    } catch (const ESettledBillMoved &) {
        progress.reset();
        throw;
    } catch (const Exception &e) {
        progress.reset();
        throw Exception(e.Message() + QStringLiteral("\r\n\r\n请稍后再试一次。"));
    }
}
