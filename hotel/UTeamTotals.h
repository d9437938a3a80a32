#pragma once
// Team totals: the eight money totals of a team (room charges zsFei, phone charges dhFei, room-change fees
// hfFei, other consumption qtFei, the amount to settle jzMoney, deposits YaJin, the deducted member rebate
// AgreeReward and the amount still to pay YingBu), summed from what is stored or recomputed over the team's
// in-house rooms, and the list of in-house teams.
//
//     TTuanDuiInfo team;  team.LoadByTeamId(7, "TuanDuiHuiYiDengJi");
//     ComputeTeamTotals(team);                              // reads only
//     RecomputeTeam(team, dmConnect->GetServerTime(), true, false);   // rewrites the rooms and team rows
//
// Every sum is rounded by the check-out policy; a sum over no rows is 0. Main thread only.
#include "hotel/UTuanDuiInfo.h"

#include <QDateTime>

double SumTeamDeposits(int teamId);
// Approved (AuditState >= 2) rebates of style 0 (deducted at check-out) of the member; 0 without a code.
double SumTeamRewardDeduction(int teamId, const QString &agreementCode);
double SumTeamRoomCharges(int teamId);
double SumTeamPhoneCharges(int teamId);
double SumTeamRoomChangeFees(int teamId);
double SumTeamOtherCharges(int teamId);
double SumTeamCheckOutAmounts(int teamId);

// Fills the team's eight totals from the stored sums; returns YingBu. Writes nothing.
double ComputeTeamTotals(TTuanDuiInfo &team);

// Recomputes the charges of every in-house room of the team at the check-out time (with save the rooms'
// rows are rewritten), adds the checked-out rooms and fills the team's totals; with save the totals go to
// the team's in-house row (when it has rooms in house) and its checked-out row (when it has checked-out
// rooms). No transaction of its own; with save the team's in-house row is taken first (as the team's
// check-out and deposits take it) and each room is read again under its own row before it is computed
// (a room checked out meanwhile is passed over). `typed` false: the check-out time is the present one nobody typed
// (TRoomOption::CalcCharges).
void RecomputeTeam(TTuanDuiInfo &team, const QDateTime &checkOutTime, bool save, bool resetProgressTime,
                   bool typed = true);

// Inside a team check-out transaction, after the team's in-house row and the listed rooms were taken and
// the rooms moved to LvKeJieZhangJiLu, holding the calls' bill lock: the team's settled totals against what
// is stored now — its deposits, consumption and deducted rebates, the room charges of its rooms in both
// tables, the phone charges (of the rooms in house from their calls up to their settled jzTime, of the
// checked-out rooms as stored), the room-change fees (of the rooms in house from their room changes) — and
// jzMoney and YingBu against their parts, as RecomputeTeam forms them. Raises ESettledBillMoved
// ("接待对象：%s 的消费、押金、换房、话单或返点在结算后有变动，请重新结算费用。" and a line for each of them that
// moved: what it came to when settled, and how many entries and what they come to now) when any of them moved.
// The rooms in house count their calls as their settling did (TTuanDuiInfo::SettledRooms).
void CheckTeamSettledTotals(const TTuanDuiInfo &team);

// Every in-house team, keyed by JDDX.
void FillInHouseTeams(TqvStrItems<TTuanDuiInfo> &list);
