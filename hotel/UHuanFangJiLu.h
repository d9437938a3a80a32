#pragma once
// Room changes (table HuanFangJiLu): one row per move of a stay to another room, keeping what the stay
// used up in the old room. The room-change window records it inside its transaction:
//
//     const QString sql = GetHuanFangJiLuInsertSql();      // before the transaction
//     THuanFangJiLu change;  change.RecordRoomChange(sql, before, after);
#include <QDateTime>
#include <QString>

class TDataSet;
class TRoomOption;

class THuanFangJiLu {
public:
    THuanFangJiLu() = default;
    THuanFangJiLu(const THuanFangJiLu &) = default;
    THuanFangJiLu &operator=(const THuanFangJiLu &) = default;
    virtual ~THuanFangJiLu() = default;

    int Id = 0;             // the row's key (Insert sets it); the bill of the old room is known by it
    int RegNumber = 0;      // 登记号: registration number — djlsh of the stay
    int Tuandui_id = 0;     // 团队 id: the stay's team (0 for none)
    QString OldRoom;        // the room left
    int OldRentStyle = 0;   // rent style in the old room
    QDateTime OldRegTime;   // check-in time in the old room
    double OldFangJia = 0;  // room price of the old room
    double ZhuSuTS = 0;     // 住宿天数: days charged in the old room
    double ZhuSuFei = 0;    // 住宿费: room charge of the old room
    double DianHuaFei = 0;  // 电话费: phone charge of the old room
    double HuanFangFei = 0; // 换房费: charge carried by the change — ZhuSuFei + DianHuaFei
    QString NewRoom;        // the room moved to
    QDateTime NewRegTime;   // time of the move
    QString HuanFangMemo;   // 换房备注: memo of the change
    QString CaoZuoYuan;     // 操作员: operator
    QDateTime XieRuTime;    // 写入时间: when the old room's bill closed (RecordRoomChange sets it)

    void LoadFromDataSet(TDataSet *dataSet);
    // RegNumber and Tuandui_id of the stay.
    void AssignStay(const TRoomOption &stay);
    // HuanFangFei := ZhuSuFei + DianHuaFei, then the insert with one parameter per column; Id := the new key.
    void Insert(const QString &insertSql);
    // Fills the record from the stay before the change (carrying its charges up to the change) and the
    // stay after it (the change time as djTime, the operator as djYuan), with `closed` (BillClosingMoment when
    // none is given) as the moment written, then Insert, and closes the old room's bill: its calls are posted
    // (hotel/UStayCalls.h). The caller holds the calls' bill lock and computed the old room's phone charges
    // under it up to `closed` (CalcRoomChangeFigures); posted calls that differ from them raise.
    void RecordRoomChange(const QString &insertSql, const TRoomOption &before, const TRoomOption &after,
                          const QDateTime &closed = QDateTime());
    // " Update HuanFangJiLu Set Tuandui_id = %i where RegNumber = %i " for the record's RegNumber.
    void MoveToTeam(int teamId);
};

// The whole-row insert statement of HuanFangJiLu.
QString GetHuanFangJiLuInsertSql();

// The figures of a room change of the stay at `changeTime`, set on the stay: jzTime = the change time,
// zsDays and zsFei up to it (CalcRoomChangeCharge, which raises "换房时间不能小于登记时间。 " for a time before
// djTime), dhFei = the old room's phone charges from djTime to the change time (to `closed` when that is
// earlier: the moment the bill closes), with the calls stored by then and stamped after it (after the present
// moment when no `closed` is given), hfCiShu and hfFei of the earlier changes. Returns this change's fee
// zsFei + dhFei.
double CalcRoomChangeFigures(TRoomOption &stay, const QDateTime &changeTime, const QDateTime &closed = QDateTime());

// Moves the in-house stay `stay` (as the window showed it: djlsh and RoomNum) to `newRoom` at `changeTime`
// with the room price `price`, in one transaction: the stay's in-house row in its old room is taken first,
// as a check-out takes it, so a check-out or another room change of the same stay at another desk is
// ordered with this one (checked out meanwhile: "<room> 房间的旅客已经结帐，没有更换房间。"; moved
// meanwhile: "…已经换到 <room> 房间，…"); the stay is read again under its row; the new room is let by the
// conditional claim (a room let or locked by another desk meanwhile raises its message) and the old room set
// to `oldRoomState` (which clears its current stay unless 1 or 2); then, holding the calls' bill lock, the
// figures are computed at the change time; only the stay's room, price, times and room-change columns are
// written (djTime = the change time, djYuan = `clerk`, hfCiShu + 1, hfFei + this change's fee) and the
// room-change row recorded. A failure rolls everything back and raises with its message. On success `stay`
// holds the stay as it was in the old room with its figures, and the stay in the new room is returned.
// `typed` false: the change time is the one nobody typed ("now"); the change is made at the moment the old room's
// bill closes, which ends the stay's time in the old room and begins it in the new one (`changeTime` unused).
TRoomOption ChangeStayRoom(TRoomOption &stay, const QString &newRoom, double price, const QDateTime &changeTime,
                           const QString &clerk, int oldRoomState, bool typed = true);
