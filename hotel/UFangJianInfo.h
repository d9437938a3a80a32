#pragma once
// Rooms (table FangJianSheZhi): the room record TFangJianInfo, the room-state pick lists, every write of a
// room's state, current stay and reservation mark, the counts of the room-status board, the room-state
// statistics work table, the set-up grid's validation and defaults, and the upgrade of the old text state
// column.
//
//     TFangJianInfo room;
//     if (room.LoadByRoomNum("301") && room.IsVacant()) ...
//     SetRoomState("301", ftWaitClean);             // inside the caller's transaction; clears the current stay
//     SetRoomStateByHand("301", ftRepair);          // from a board or window: only while no stay occupies it
//
// The room sits below the stay: letting a room to a stay (ClaimRoomForStay) and writing a stay into its room
// are the stay's (hotel/URoomOption.h). All on the main thread through g_SqlFunc and the hotel data module's
// queries.
#include "core/UqvStringList.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class TDataSet;
class TField;
class TTmpTableMgr;

// The room's state changed under a desk that still showed the old one.
class ERoomStateChanged : public Exception {
public:
    ERoomStateChanged(const QString &message, int currentState) : Exception(message), CurrentState(currentState) {}
    int CurrentState;
};

class TFangJianInfo {
public:
    // The room's current stay.
    class TCurJddxInfo {
    public:
        TCurJddxInfo() = default;
        TCurJddxInfo(const TCurJddxInfo &) = default;
        TCurJddxInfo &operator=(const TCurJddxInfo &) = default;
        virtual ~TCurJddxInfo() = default;

        int djlsh = 0;          // 登记流水号: the stay's registration serial
        int RentStyle = 0;      // rent style
        QString CurJDDX;        // 当前接待对象: party of the current stay
        QDateTime CurLeaveDate; // its expected departure
    };

    TFangJianInfo();
    TFangJianInfo(const TFangJianInfo &source);
    // Copies RoomNum … ydArriveDate; StatTableName and TmpTableMgr stay.
    TFangJianInfo &operator=(const TFangJianInfo &source);
    virtual ~TFangJianInfo();

    QString RoomNum;        // room number
    QString kfDengJi;       // 客房等级: room level
    int RoomState;          // 房态: room state — TFangTai
    int BedCnt;             // bed count
    QString strMemo;        // memo
    double RoomPrice;       // 房价: list price
    int HourLimit;          // hours up to which an hourly rent applies
    int sdHour;             // 首段小时: hours of the first period
    double sdPrice;         // 首段价格: price of the first period
    double PricePerHour;    // price per further hour
    TCurJddxInfo CurJddx;   // the current stay
    int ydNumber;           // 预订号: reservation number
    int BookStyle;          // 预订方式: reservation mark — 0 not reserved, 1 reserved, 2 reserved and locked
    QString ydJDDX;         // 预订接待对象: party of the reservation
    QDateTime ydArriveDate; // 预订到达日期: expected arrival
    QString StatTableName;  // 统计表名: statistics work table — the statistics work table last built
    std::unique_ptr<TTmpTableMgr> TmpTableMgr;

    virtual void Clear();
    // Clears, then reads every column of the current row (texts trimmed; CurLeaveDate and ydArriveDate
    // keep their date only); false for an empty data set.
    virtual bool LoadFromDataSet(TDataSet *dataSet);
    // " select * from FangJianSheZhi Where RoomNum = :strRoom "; whether the room was found.
    bool LoadByRoomNum(const QString &roomNum);
    // Writes RoomNum … ydArriveDate into the current row (in edit or insert state).
    void SaveToDataSet(TDataSet *dataSet) const;

    bool IsVacant() const { return RoomState == 0; }
    bool IsSanKe() const { return RoomState == 1; }
    bool IsTuanDui() const { return RoomState == 2; }
    bool IsRepair() const { return RoomState == 3; }
    bool IsZiYong() const { return RoomState == 4; }
    bool IsLockedReservation() const { return BookStyle == 2; }
    QString GetStateName() const;

    // Builds the room-state statistics work table (a copy of RoomStateTongJi owned by this room object)
    // and leaves its name in StatTableName; `day` receives the server time used for "today". False (the
    // table left empty) when no room has a level.
    bool BuildRoomStateStatistics(QDateTime &day);

private:
    void CopyFrom(const TFangJianInfo &source);
};

// One entry of a room-state pick list.
class TqvFtItem {
public:
    TqvFtItem();
    TqvFtItem(const QString &name, int state) : Name(name), State(state) {}
    TqvFtItem(const TqvFtItem &) = default;
    TqvFtItem &operator=(const TqvFtItem &) = default;
    virtual ~TqvFtItem() = default;

    QString Name;
    int State = 0;
};

// Empties the list and adds "待清洁" (5), then "空" (0).
void FillAfterCheckOutStates(TqvStrItems<TqvFtItem> &list);
// Empties the list and adds each state of the set, 0 to 5 in ascending order, with its name.
void FillRoomStateItems(const QSet<int> &states, TqvStrItems<TqvFtItem> &list);

// --- room table services ---------------------------------------------------------------------------------
void FillRoomLevels(QStringList &levels);
bool RoomExists(const QString &roomNum);
// An in-house stay is in the room.
bool IsRoomOccupied(const QString &roomNum);
void FillRoomsInState(int state, QStringList &rooms);
int CountRoomsInState(int state);
int CountReservedRooms(int bookStyle);
// The same counts read at once: rooms per state 0 … 5 (a room without a state counts as 0) and the rooms
// reserved with mark 1 and with mark 2 (a reservation number above 0).
struct TRoomStateCounts {
    int State[6] = {0, 0, 0, 0, 0, 0};
    int Reserved = 0;       // BookStyle 1
    int ReservedLocked = 0; // BookStyle 2
};
TRoomStateCounts CountRoomsByState();
// Writes a stay's djlsh, RentStyle, trimmed JDDX and LeaveDate into the room's current-stay columns (0, 0,
// empty and the zero date clear them). The stay's own form is in hotel/URoomOption.h.
void SetRoomCurrentStay(const QString &roomNum, int djlsh, int rentStyle, const QString &jddx,
                        const QDateTime &leaveDate);
// Sets the room's state; any state but 1 and 2 also clears its current stay. No condition: the callers
// (check-out, room change, undo) hold the room inside their transaction.
void SetRoomState(const QString &roomNum, int state);
// A state set by hand from a board or a window: changed only while no stay occupies the room (no in-house
// row and a state other than 1 and 2) and only to a state other than 1 and 2; otherwise nothing changes and
// the program's exception says why (the room is missing, or let meanwhile).
void SetRoomStateByHand(const QString &roomNum, int state);
// The same, for a state chosen on a board that showed the room in `shownState`: the update hits the room
// only while its state is still the one shown. When another desk let the room or changed its state in the
// meantime nothing changes and ERoomStateChanged says so (with the room's current state); a missing room and
// states 1 and 2 raise as SetRoomStateByHand does.
void SetRoomStateIfUnchanged(const QString &roomNum, int shownState, int state);
// The reservation mark of a reserved room.
void MarkRoomReserved(int ydNumber, int bookStyle, const QString &jddx, const QDateTime &arrivedDate,
                      const QString &roomNum);
bool ClearStaleReservationMarks();
void NormalizeRoomStates();
// The stored check-out policy's FangTaiAfterJieZhang.
int GetFangTaiAfterJieZhang();
// The room step of the hotel schema upgrade: the old text state column StrRoomState becomes RoomState.
void UpgradeRoomStateColumn();
void SetFangJianSheZhiCaptions(TDataSet *dataSet);
// The sort fields of the tickable room lists: (display label, column name) in order.
struct TRoomListColumn {
    QString DisplayLabel;
    QString FieldName;
};
void SetupRoomListColumns(TqvStrItems<TRoomListColumn> &list);
// BeforePost and AfterInsert of the room set-up table.
// Also refuses a room number longer than kMaxRoomNumLength, prices outside 0 … kMaxRoomPrice, hour limits
// outside 0 … 24, a first period longer than the hour limit and bed counts outside 0 … 99.
void ValidateRoom(TDataSet *dataSet);
inline constexpr int kMaxRoomNumLength = 20;
inline constexpr double kMaxRoomPrice = 1000000;
// Refuses (raises with the reason) to delete a room that an in-house stay, a reservation or the room's own
// current-stay and reservation columns still refer to.
void CheckRoomCanBeDeleted(const QString &roomNum);
// BeforeDelete of the room set-up table: CheckRoomCanBeDeleted for the current row.
void ValidateRoomDelete(TDataSet *dataSet);
void SetNewRoomDefaults(TDataSet *dataSet);
