#pragma once
// The check-out desk without widgets: what the check-out window (TfrmJieZhang), the make-up charge window
// and the in-house reminder list decide and store, over the hotel model.
//
//     TJieZhangLogic desk;
//     if (const TqvRefusal r = desk.CheckSettleRoom(room); r.IsRefused()) { balloon(r.Text); return; }
//     desk.SettleStay(room, pickerTime, stay, typed);      // charges computed and saved at that time
//     const QString text = desk.ConfirmText(stay, style);  // raises the zero-rule refusal
//     if (QvAsk(text)) { desk.CheckOutStay(stay, style, operatorName); desk.LockPhones(...); }
//
// Every refusal of a rule found after the inputs were accepted is raised as an Exception with the text the
// operator sees; the balloons of missing inputs come back as a TqvRefusal. Main thread only.
#include "core/UqvRefusal.h"
#include "core/UqvStringList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDHCXOption;
class TJzStyle;
class TQiTaShouFei;
class TRoomOption;
class TTmpTableMgr;
class TTuanDuiInfo;

// Checks a typed amount: empty, not a number, more decimals than the money accuracy allows (the policy's
// MoneyAccuracyType: 2, 1 or 0 decimals) or above 10,000,000 (in either sign) are refused with the
// message; on success value receives the amount rounded by the policy.
QString CheckMoneyInput(const QString &text, double &value);

// The money texts of messages and bills: "￥####,###,###,##0.00" (a negative amount keeps its sign).
QString FormatYuan(double value);

class TJieZhangLogic {
public:
    // --- one guest ---
    // The checks of "结算费用" for the typed room (trimmed): empty, unknown, not occupied, a team room.
    TqvRefusal CheckSettleRoom(const QString &room) const;
    // Loads the room's in-house stay, sets its check-out time and computes and saves its charges. False
    // (the stay untouched) when the room has no in-house stay any more. A check-out time before the
    // check-in time is refused at the check-out time picker (EqvRefused naming SanKeDtPicker:
    // "结算时间不能早于登记时间。"). `typed` false: the clerk typed no time, so `checkOutTime` is not used: the
    // stay is settled "now" (the server's time, then stay.jzTime; its calls up to the present), and its bill's
    // time will run to the moment its check-out closes it (hotel/UStayCalls.h).
    bool SettleStay(const QString &room, const QDateTime &checkOutTime, TRoomOption &stay, bool typed = true) const;
    // The confirmation text of "确认结帐" for the settled stay under the style; sets the stay's jzStyle.
    // Raises the zero-rule refusal (a style with BZeroYingBu and YingBu not 0).
    QString ConfirmText(TRoomOption &stay, const TJzStyle &style) const;
    // Before "确认结帐" asks anything (the question, the login): the settled stay is still the one in house in
    // its room ("%s 房间已经不在入住房间中。" raised otherwise), its registration is as it was settled
    // (ESettledBillMoved "%s 房间的旅客登记信息在结算后有变动，请重新结算费用。" when another desk changed it
    // meanwhile) and so are its consumption, deposits, room changes and calls (ESettledBillMoved, saying what
    // changed). Nothing is locked or written: the check-out checks again inside its transaction.
    void CheckStayAsSettled(const TRoomOption &stay) const;
    // The check-out transaction of the settled stay. The stay must still be the one in house in its room
    // (another desk may have checked it out, or moved it, meanwhile): otherwise "%s 房间已经不在入住房间中。"
    // is raised and nothing is stored. The stored row is exactly the settled stay with its style, clerk
    // and check-out time: a consumption, deposit or room change entered at another desk after the settling
    // refuses the check-out with ESettledBillMoved and nothing is stored (the clerk settles again).
    void CheckOutStay(TRoomOption &stay, const QString &styleName, const QString &clerk) const;
    // When the policy locks phones after check-out: queues the lock of every listed room's phones. Returns
    // the text to add to the check-out message ("" when all were locked or nothing is to be locked).
    QString LockPhones(const TqvStrItems<TRoomOption> &rooms) const;
    static QString CheckedOutMessage(const QString &room, const QString &phoneNote);

    // The calls of a stay's room for "查询话单": the work tables `tables` made earlier are dropped, a new one
    // from "HDChaXun" becomes the option's strTableName, and the room's calls (UserName the trimmed room,
    // not made with an account code, started from `from` to `to`, both included) that the bill of the stay
    // in house in the room would take (those no bill holds, hotel/UStayCalls.h) are copied into it from each kind the
    // option has on, in the order international, domestic, local network, IP, ordinary. With ordinary calls off, the
    // ordinary calls above the option's free limit are copied all the same. Returns the labels of the kinds copied
    // ("国际长途√ " …). The room must not be empty.
    QString CopyStayCalls(const QString &room, TDHCXOption &option, TTmpTableMgr &tables, const QDateTime &to,
                          const QDateTime &from) const;
    // The condition text printed on the stay's call list.
    static QString StayCallsCondition(const QString &room, const QString &labels, const QDateTime &from,
                                      const QDateTime &to);
    // Where the stay's call list ends: the stated end `to`, or the present moment (PresentMoment) when that
    // comes first or when the clerk typed no end (`typed` false). Read once and given to both CopyStayCalls and
    // StayCallsCondition, so that the heading says the time the list covers.
    static QDateTime StayCallsEnd(const QDateTime &to, bool typed = true);

    // --- a team ---
    // Loads the in-house team; false when it is gone.
    bool LoadTeam(int teamId, TTuanDuiInfo &team) const;
    // Recomputes and saves every in-house room of the team and the team's totals at the time (one
    // transaction). `typed` false: "now", as for SettleStay. Returns the time the rooms were settled at.
    QDateTime SettleTeam(TTuanDuiInfo &team, const QDateTime &checkOutTime, bool typed = true) const;
    // The stays to check out: the one given (早退 of one room, its jzTime the picker's) or every in-house
    // stay of the team (their jzTime the one saved by the last settling), each with the team's data and
    // the clerk.
    void FillTeamRoomList(const TTuanDuiInfo &team, const TRoomOption *oneStay, const QDateTime &checkOutTime,
                          const QString &clerk, TqvStrItems<TRoomOption> &list) const;
    // Before a team's check-out asks anything: each listed room as CheckStayAsSettled, the team still in house
    // ("接待对象：%s 已经不在入住团队中。") and its totals as they were settled (ESettledBillMoved).
    void CheckTeamAsSettled(const TTuanDuiInfo &team, const TqvStrItems<TRoomOption> &list) const;
    // The confirmation text; raises the zero-rule refusal when no room of the team would remain in house.
    QString TeamConfirmText(TTuanDuiInfo &team, const TJzStyle &style, const TqvStrItems<TRoomOption> &list,
                            bool wholeTeam) const;
    // Re-checks every room and the team, then checks the rooms out in one transaction. Raises
    // "%s 房间已经不在入住房间中。" or "接待对象：%s 已经不在入住团队中。" when another desk was quicker, and
    // ESettledBillMoved when a room's or the team's bill moved after the team was settled (nothing stored).
    void CheckOutTeamRooms(TTuanDuiInfo &team, TqvStrItems<TRoomOption> &list, const QString &clerk) const;
    // The message after a team check-out: the rooms (rooms left in house) or the team (none left).
    static QString TeamCheckedOutMessage(const TTuanDuiInfo &team, const TqvStrItems<TRoomOption> &list, int roomsLeft,
                                         const QString &phoneNote);

    // --- make-up charges of a checked-out stay ---
    // Stamps and inserts the item as a make-up charge of the checked-out stay (BChongZhang true). The
    // stay must still be checked out (an undone check-out refuses it: "流水号 %i 的旅客结帐记录不存在。");
    // the amount must pass CheckMoneyInput's limits. Returns the new item's time stamp.
    void AddMakeUpCharge(TQiTaShouFei &item, const QString &clerk, const QString &remoteIp) const;
    // After the make-up window: the check-out record is recomputed; a team stay's team totals too.
    void RecalcAfterMakeUp(const TRoomOption &stay) const;

    // --- the in-house reminder list ---
    // The reception-object master rows: one for all individual guests (Tuandui_id 0, "散客") and one per
    // in-house team, with room count and money sums, ordered by Tuandui_id.
    static QString InHouseMasterSql();
    // Recomputes every in-house stay at the time (the refresh of the list).
    void RecomputeInHouse(const QDateTime &at) const;
    // The red-font rule: an individual stay whose deposit left is at or below the threshold.
    static bool IsDepositLow(int teamId, double leftYaJin, double threshold);
};
