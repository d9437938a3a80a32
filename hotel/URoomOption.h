#pragma once
// The stay (TRoomOption): one guest (or party) in one room with its prices, its computed charges and the
// guest's identity. In house it is a row of RuZhuDengJi; check-out moves the row to LvKeJieZhangJiLu
// (same columns). Here: the record, its loading, saving and statements, the registration serial, the
// check-in and stay updates, the charge computation, the check-out transactions and the phone lock after
// check-out.
//
// Check-in (inside the caller's transaction):
//     TRoomOption stay;  stay.AssignRoom(room);  stay.djTime = now;  ...
//     QvTransaction([&] { stay.CheckIn(); });   // draws djlsh, lets the room or raises
// The bill at a check-out time:
//     stay.LoadByRoomNum("301", "RuZhuDengJi");
//     stay.CalcCharges(true, now);                 // every money field, rounded; the row rewritten
// Check-out (owns its transaction):
//     stay.jzYuan = g_LoginUser.GetOperatorIdOrName(); stay.jzStyle = "现金";
//     stay.CheckOut();                              // refused when another desk checked it out first
//
// The stay sits above its room, its team and the member's rebate (it reads them) and below what hangs on it
// (consumption, deposits, room changes, payments, the edit of a registration, the team's totals and
// check-out, reservations). The moves into and out of a team are in URoomOptionTeam.cpp, the charges in
// URoomOptionCharges.cpp, the check-out in URoomOptionCheckOut.cpp and its undo in URoomOptionUndo.cpp.
//
// Main thread only; dmConnect's connection.
#include "core/UqvList.h"
#include "core/UqvStringList.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UStayCalls.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;

// A move of a stay into or out of a team refused by its checks (the desk tells it as a notice).
VEXO_DECLARE_EXCEPTION(EStayMoveRefused, Exception);
// A check-out refused because the bill being stored is no longer the stay's (or its team's) bill: a
// consumption, deposit, room change or rebate was entered (or the bill re-settled) after it was settled.
// Nothing was stored; the clerk settles again. Its text stands as it is (no "请稍后再试一次").
VEXO_DECLARE_EXCEPTION(ESettledBillMoved, Exception);
class TFangJianInfo;
class TTuanDuiInfo;
class TAgreeReward;
class TqvSqlParams;

class TRoomOption {
public:
    TRoomOption();
    TRoomOption(const TRoomOption &source);
    TRoomOption &operator=(const TRoomOption &source);
    virtual ~TRoomOption();

    int djlsh;                   // 登记流水号: registration serial of the stay
    int Tuandui_id;              // 团队 id: the team (0 for an individual guest)
    QString JDDX;                // 接待对象: party received (team name, or 散客 for individuals)
    QString AgreementCode;       // agreement (member) customer code
    QString SalesMan;            // salesman
    int ydNumber;                // 预订号: reservation number
    QString RoomNum;             // room number
    QString kfDengJi;            // 客房等级: room level
    QDateTime djTime;            // 登记时间: check-in time
    QDateTime LeaveDate;         // expected departure
    QDateTime jzTime;            // 结帐时间: check-out time
    int RentStyle;               // rent style (by day, by hour …)
    bool bYaJinControl;          // 押金控制: deposit control
    int DialRight;               // dial right of the room's phones
    QString jzDanWei;            // 结帐单位: who pays
    QString jzStyle;             // 结帐方式: settlement style
    QString djYuan;              // 登记员: operator who registered the stay
    QString jzYuan;              // 结帐员: operator who checked it out
    double stdFangJia;           // 标准房价: standard room price
    double FangJia;              // 房价: agreed room price
    int zsRenShu;                // 住宿人数: number of guests
    double zsDays;               // 住宿天数: days charged
    double zsFei;                // 住宿费: room charge
    double dhFei;                // 电话费: phone charge
    int hfCiShu;                 // 换房次数: room changes
    double hfFei;                // 换房费: room-change charge
    double qtFei;                // 其他费: other consumption
    double jzMoney;              // 结帐金额: bill total
    double YaJin;                // 押金: deposit
    double LeftYaJin;            // 剩余押金: deposit to refund
    double YingBu;               // 应补: amount still to pay
    double drXiaoFei;            // 当日消费: today's total
    double drzsFei;              // today's room charge
    double drdhFei;              // today's phone charge
    double drhfFei;              // today's room-change charge
    double drqtFei;              // today's other consumption
    int BedCnt;                  // bed count — taken from the room, not stored with the stay
    THourRentOption HourRentOpt; // hourly-rent terms
    TGuestInfo GuestInfo;        // the guest's identity and registration columns
    TSettledItems Settled;       // what the last CalcCharges settled the bill on (in memory only)

    void Clear();

    // --- loading and saving ---
    // Reads every stay column of the current row (texts trimmed, money as currency), then the guest part.
    bool LoadFromDataSet(TDataSet *dataSet);
    // " select * from <table> where RoomNum = :strRoom "; false (record unchanged) when no row comes back.
    bool LoadByRoomNum(const QString &roomNum, const QString &tableName);
    // " select * from <table> where djlsh = %i "; without a row the record is read from the empty result.
    void LoadByDjlsh(int number, const QString &tableName);
    // Writes every stay column into the current row (djlsh unless auto-numbered), then the guest part.
    void SaveToDataSet(TDataSet *dataSet) const;
    // One named, typed parameter per stay and guest column.
    void SetSqlParams(TqvSqlParams &params) const;

    // --- filling from other records ---
    void AssignRoom(const TFangJianInfo &room);
    void AssignTeam(const TTuanDuiInfo &team);
    void AssignAgreeReward(const TAgreeReward &reward);
    // A team stay with a member code takes the member's price for its room level when it is above 0.
    void ApplyAgreementPrice();

    // --- the check-in dialog's rules ---
    // An hourly stay (RentStyle 1) registered without a price takes the standard price.
    void DefaultHourlyPrice();
    // A departure before the registration time becomes the day after the registration, at 00:00. Returns
    // whether it was corrected (the dialog tells the clerk the typed and the stored date).
    bool CorrectLeaveDate();

    // --- check-in and updates (inside the caller's transaction) ---
    // Draws the next registration serial, lets the room (ClaimRoomForStay) and inserts the stay. Without
    // requireSettlementData a stay without settlement style and paying organisation is let too (the batch
    // room assignment lets rooms whose guests are registered afterwards).
    void CheckIn(bool requireSettlementData = true);
    // The data-set form: the serial (unless auto-numbered), the row appended (or the pending new row
    // filled) and posted (ValidateStay runs), then the room let to the stay.
    void AppendToDataSet(TDataSet *dataSet);
    // Lets the stay's room to it (its own room, or a free one it moves to), then rewrites the stay's row.
    void Update();

    // --- moves into and out of a team (each in one transaction of its own) ---
    // Raises EStayMoveRefused while an individual stay still has a deposit balance
    // ("<room> 的旅客尚有押金未处理…"); the desk checks it before it asks.
    void CheckCanTurnIntoTeam();
    // The in-house stay becomes a room of the team: the stay, its consumption and its room changes move to
    // the team. Raises EStayMoveRefused for a deposit balance or a team that has left
    // ("接待对象：<JDDX> 已经不存在。"); false, nothing changed, when the stay is no longer in house.
    bool TurnIntoTeam(const TTuanDuiInfo &team);
    // The in-house stay (as loaded) becomes an individual one (散客), its consumption and room changes with
    // it; false, nothing changed, when the stay is no longer in house.
    bool TurnIntoIndividual();
    // Updates strMemo of the stay's row in the named stay table.
    void SaveMemo(const QString &tableName);

    // --- charges ---
    // The check-out day's share of the stay's phone charges in `room`: the calls its bill would take that
    // started from its check-in when that was on the check-out day, else from that day's start.
    // `present`: the moment of the settling it belongs to (invalid: the present moment); a check-out time nobody
    // typed (`typed` false) counts the calls up to it.
    double CalcTodayPhoneCharges(const QString &room, const QDateTime &checkOutTime,
                                 const QDateTime &present = QDateTime(), bool typed = true);
    double CalcRoomCharge();
    double CalcHourlyPrice();
    double CalcRoomChangeCharge();
    double CalcDeposit();
    int CountRoomChanges();
    double CalcRoomChangeFees();
    double CalcTodayRoomChangeFees(int number, const QDateTime &checkOutTime);
    // The whole bill at the check-out time. With save, in one transaction (a save point inside the caller's):
    // the stay's in-house row in its room is taken first and the stay read again as stored, so the bill is
    // that of the stay as it is now, and the RuZhuDengJi row is rewritten; a stay that is no longer in house
    // in its room (checked out or moved by another desk) raises "%s 房间已经不在入住房间中。" and nothing is
    // written. The stay keeps what it was settled on (Settled). `typed` false: the check-out time is the present
    // one nobody typed ("now"), so the calls count up to the present and the bill's time will run to the moment it
    // closes (hotel/UStayCalls.h).
    void CalcCharges(bool save, const QDateTime &checkOutTime, bool typed = true);

    // --- check-out ---
private:
    // In one transaction: the stay's in-house row in its room taken, the stay rewritten (Update) and its
    // consumption and room changes given to the team (0: none). False, nothing changed, when the stay is no
    // longer in house in its room.
    bool MoveStayOwner(int teamId);

public:
    // The common step (no transaction of its own): the stay leaves RuZhuDengJi — exactly one in-house row
    // must go, else "%s 房间已经不在入住房间中。" — and becomes a row of LvKeJieZhangJiLu; the room takes the
    // given state. First CheckSettledRegistration.
    void MoveToCheckedOut(const QString &insertSql, int roomState);
    // Inside a check-out transaction: the stay's in-house row taken, its registration as stored now against this
    // stay as it was settled (what the check-out writes of its own aside: clerk, style and, for a team's room, the
    // team's details). Raises ESettledBillMoved ("%s 房间的旅客登记信息在结算后有变动，请重新结算费用。") when
    // another desk changed it meanwhile (its check-in time, say), so the record never writes over that change.
    void CheckSettledRegistration() const;
    // The same comparison without taking the row (ESettledBillMoved as above): a window asks it before it asks
    // anything of the clerk; the check-out compares again under the row.
    void CheckRegistrationAsSettled() const;
    // Individual check-out in one transaction; a failure rolls back and raises with "\r\n\r\n请稍后再试一次。".
    // The stored record is the settled one or nothing: once the stay's row is taken and the calls' bill
    // lock held, the bill's calls are posted (PostCheckOutCalls) and CheckSettledFigures runs inside the
    // transaction (ESettledBillMoved, raised as it is).
    void CheckOut();
    // Inside a check-out transaction, holding the calls' bill lock (LockCallsForBill), closing the bill at
    // `closed`: posts the calls the stay's bill takes (hotel/UStayCalls.h; its time up to jzTime where the clerk
    // typed it, else up to `closed`, and those stamped after the moment it was settled at, Settled.At, as the
    // settling counted them) and returns them.
    TCallsFigure PostCheckOutCalls(const QDateTime &closed) const;
    // Inside a check-out transaction, after the stay's in-house row was taken (so no other desk can add to
    // the stay until the commit) and its bill's calls were posted under the calls' bill lock (so a call being
    // stored for the room is either posted here or stored after the commit): the settled figures of this
    // record against what is stored now — the consumption total qtFei, the room changes hfCiShu and hfFei,
    // the deposits YaJin (0 for a team stay), the phone charges dhFei against `posted`, the calls posted —
    // and its sums jzMoney and YingBu against its parts. Raises ESettledBillMoved
    // ("%s 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。" and a line for each of them that
    // moved: how many there were and what they came to when settled and now) when any of them moved.
    void CheckSettledFigures(const TCallsFigure &posted) const;
    // The same comparison before the check-out, without taking anything, with the calls the bill would take
    // now (a window asks it before it asks anything of the clerk; the check-out compares again under the rows).
    void CheckFiguresAsSettled() const;
    // Recomputes a checked-out stay after make-up charges and writes it back (rounded): hfFei, qtFei,
    // jzMoney, YaJin and YingBu; zsFei, dhFei, LeftYaJin and the check-out day's fields keep what was settled.
    void RecalcCheckOutRecord(int number);

    // --- settled records ---
    // Writes the stay's jzStyle to its rows (an individual stay) or its team's rows (a team stay).
    void ApplyJzStyle();
    // The same for jzDanWei (the paying organisation).
    void ApplyJzDanWei();
    // Undoes the check-out of this stay (loaded from its LvKeJieZhangJiLu row) within 24 hours of jzTime, in
    // one transaction: the room is let back to it by a conditional update (only while no stay is in it and it
    // is not under repair), a team whose in-house row is gone gets it back from its checked-out row, the stay
    // returns to RuZhuDengJi with GuestState 0 and its make-up charges become ordinary consumption, and its
    // bill's time and calls are free again (ReleaseCheckOutCalls). Refusals and failures raise with the message to
    // show; nothing is changed then. The caller asks, checks the operator's right and refreshes the board
    // (WM_QV_REFRESHFANGTAI) afterwards.
    void UndoCheckOut();
    // The refusals of UndoCheckOut as the record and the room stand now (raised with their message), for a
    // caller that asks the operator only about an undo that can be done.
    void CheckUndoCheckOut() const;
};

// Deletes what hangs on a check-out record that the caller has just deleted from LvKeJieZhangJiLu in its
// transaction: the stay's room changes, photo and consumption; an individual stay's deposits, payments and
// commissions; when its team has no stay left in either table, the team's checked-out row, deposits, payments,
// rebates and commissions. The calls its bills hold stay posted to them: they were billed.
void DeleteCheckOutDependants(int djlsh, int teamId);

// Lists of stays keyed by room number.
using TRoomOptionList = TqvStrItems<TRoomOption>;

// The next registration serial for callers that only look (no reservation): the larger of the largest
// numbers in the two stay tables + 1 (stored function qvGetMaxRoomDjlsh on the server). Writers draw theirs
// with NextHotelSerial inside their transaction.
int NextDjlsh();
bool DjlshExists(int number);
bool IsStayInHouse(int number);
// Takes the in-house stay's row for the rest of the caller's transaction (a write that changes nothing), in
// the given room when one is given: a second desk taking, moving or checking out the same stay waits here
// until this transaction ends. False when the stay is not in house (in that room).
bool TakeInHouseStay(int number, const QString &roomNum = QString());
// Takes the in-house team's row for the rest of the caller's transaction (a write that changes nothing), as a
// team deposit takes it: the first row of every operation that takes a team and its stays.
void TakeInHouseTeam(int teamId);
// Takes the in-house rows of every stay of the team, in the order of their numbers — the order in which every
// operation that takes several stays takes them (the recomputations, a team's check-out and the statements
// that change all of a team's stays), after the team's row when it takes that too.
void TakeTeamInHouseStays(int teamId);
// The charge computation with save for a stay read earlier (a loop over stays): the stay is taken by its
// number, whatever room it is in now, read again, computed and saved. False, nothing written and the stay
// left as it was, when it is no longer in house.
// `present`: the moment of the settling (invalid: the present moment; a team settles its rooms at one moment);
// `typed` as for CalcCharges.
bool RecalcInHouseStay(TRoomOption &stay, const QDateTime &checkOutTime, const QDateTime &present = QDateTime(),
                       bool typed = true);
bool IsStayCheckedOut(int number);
QString GetStayInsertSql();
QString GetCheckOutInsertSql();
// " Update RuZhuDengJi set ... where djlsh = :djlsh " (SetSqlParams binds the key).
QString GetStayUpdateSql();

// Appends a copy of every in-house stay of the team (0: the individual guests) in room-number order.
void FillInHouseStays(int teamId, TqvStrItems<TRoomOption> &list);
// Appends a copy of every stay of the team in the named stay table (RuZhuDengJi or LvKeJieZhangJiLu).
void FillTeamStays(const QString &stayTableName, int id, TqvItems<TRoomOption> &list);

// --- the stay's room ---
// Writes the stay's djlsh, RentStyle, trimmed JDDX and LeaveDate into its room's current-stay columns.
void SetRoomCurrentStay(const TRoomOption &stay);
// Lets the room to the stay: one conditional update that sets the state (1 individual, 2 team) and the
// current stay, and hits the room only while it is still free — state 0 (or none) with no other in-house
// stay and no reservation lock of another reservation — or, with `ownRoomAllowed`, while it is already the
// stay's room. Otherwise raises, and the caller's transaction rolls back: " %s 房间已经被出租，请重新选择房间。"
// for a room that is let, "房间设置中没有该房间：%s 。" for a missing one, the lock message for a locked one and
// "%s 房间为 %s 房，请重新安排房间。" for a room in another state.
void ClaimRoomForStay(const TRoomOption &stay, bool ownRoomAllowed);

// A stay's phone charges are the calls its bill holds (hotel/UStayCalls.h): a closed bill's posted calls, an
// open one's calls of its time that no bill holds; never the sum of all the room's calls of a period.
// The sum of xfMoney of the stay's consumption rows.
double CalcStayQtFei(int number);
// CalcCharges with save for every in-house stay at the check-out time.
void RecomputeInHouseStays(const QDateTime &checkOutTime);

// --- phone lock after check-out ---
// Locks the phones of every listed room (the call-record threads stopped around it in the direct-dial
// edition); returns the rooms whose phones could not be locked (no telephone functions, or nobody serving
// the exchange's command queue), so the window can say so. A room without extensions (no phone user of
// that name) has nothing to lock and is never returned.
QStringList ApplyPhoneRightsAfterCheckOut(const TqvStrItems<TRoomOption> &rooms);
// Locks one room's phones; false when nothing could be locked.
bool ApplyRoomPhoneRights(const QString &roomNum);

// Whether the exchange's command queue is served: the capture side's call-record threads, which send the
// queued commands, are running.
bool PhoneCmdQueueServed();
// The direct-dial edition's billing-box dial right of a room's lines (installed by the capture side);
// returns whether it was set.
void SetRoomDialRightSetter(std::function<bool(int dialRight, const QString &roomNum)> setter);
// The billing-box dial right of the room's lines through the installed setter; false when none is installed
// or nothing was set.
bool SetRoomPhoneDialRight(int dialRight, const QString &roomNum);
// Stores the dial right and the deposit-control flag of the in-house stay by its serial; false when the
// stay is no longer in house.
bool SaveStayPhoneSettings(int djlsh, int dialRight, bool yaJinControl);
