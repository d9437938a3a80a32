#pragma once
// Reservations: the reservation record TYuDingInfo (one row of YuDingInfo, key ydNumber), its reserved rooms
// TYuDingRoom (rows of YuDingRoom), numbering, checks, deletion, captions, the per-level summary of the
// reserved rooms and the prepayment that becomes the deposit of the team the reservation turned into.
//
//     TYuDingInfo r;  r.JDDX = "某某会议";  r.jzDanWei = ...;  r.ArrivedDate = ...;  r.LeaveDate = ...;
//     r.Insert();                                  // checks, numbers and inserts in one transaction
//     ReserveRooms(r, {"301", "302"});              // refuses a missing room or one reserved for the period
//
// Main thread only; dmConnect's connection.
#include "core/UqvRefusal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QList>
#include <functional>

class TDataSet;
class TqvSqlParams;
class TRoomOption;
class TTuanDuiInfo;
class TAgreeCustomer;
class TFangJianInfo;

class TYuDingInfo {
public:
    TYuDingInfo() = default;
    TYuDingInfo(const TYuDingInfo &) = default;
    TYuDingInfo &operator=(const TYuDingInfo &) = default;
    virtual ~TYuDingInfo() = default;

    int ydNumber = 0;        // 预定号: reservation number
    QDateTime ydTime;        // 预定时间: time the reservation was taken
    QString AgreementCode;   // agreement (member) customer code
    QString SalesMan;        // salesman of the agreement
    QString JDDX;            // 接待对象: party received (guest or organisation name)
    QString jddxPhone;       // 接待对象电话: the party's phone
    QString jddxEmail;       // the party's e-mail
    QDateTime ArrivedDate;   // expected arrival
    QDateTime LeaveDate;     // expected departure
    bool BeLockRoom = false; // lock the reserved rooms against letting
    QString lxDanWei;        // 联系单位: contact organisation
    QString lxRen;           // 联系人: contact person
    QString lxPhone;         // 联系电话: contact phone
    QString lxEmail;         // contact e-mail
    int RenShu = 0;          // 人数: number of guests
    int ManCount = 0;        // men
    int WomenCount = 0;      // women
    QString zsStandard;      // 住宿标准: accommodation standard (loaded: the reserved rooms per level)
    QString RoomList;        // rooms asked for, as entered
    QString ydStyle;         // 预定方式: how the reservation came in
    QString FromWhere;       // coming from
    QString ToWhere;         // going to
    QString JieDaiRen;       // 接待人: receptionist
    QString jzDanWei;        // 结帐单位: paying organisation
    QString JieZhangRen;     // 结帐人: person who settles the bill
    QString DengJiYuan;      // 登记员: clerk who entered it
    QString jzStyle;         // 结帐方式: settlement style
    double PrePay = 0;       // 预付: prepayment
    QString PrePayStyle;     // payment style of the prepayment
    QString strMemo;         // memo

    void Clear() { *this = TYuDingInfo(); }
    // The current row (nothing for a missing, closed or empty data set); texts trimmed; zsStandard becomes
    // the summary of the reserved rooms.
    void LoadFromDataSet(TDataSet *dataSet);
    // Writes the thirty columns into the current row (in insert or edit state); false for a missing or
    // closed data set.
    bool SaveToDataSet(TDataSet *dataSet) const;
    void SetSqlParams(TqvSqlParams &params) const;
    // Whether assigning the member would ask to put the member's name in front of JDDX (JDDX not empty and
    // not containing the name).
    bool MemberPrefixSuggested(const TAgreeCustomer &customer) const;
    // Takes the member over: code, name (when JDDX is empty; with prefixName the member's name and "-" go in
    // front of a JDDX that lacks it), salesman, and the contact fields that are still empty.
    void AssignAgreementCustomer(const TAgreeCustomer &customer, bool prefixName);
    // The checks of a reservation before it is saved; raises the message of the first that fails.
    void Validate() const;
    // The reservations window's checks of the input before it posts, in order: a party received, not the
    // reserved name "散客", a paying organisation, a settlement style, an arrival and a departure (a date
    // not after 1900 counts as none), the departure after the arrival. The first that fails names its
    // control (DBComboBoxJDDX, DBComboBoxJzDanWei, DBComboBoxJzStyle, DateTimeArrivedDate,
    // DateTimeLeaveDate); none refused when all pass.
    TqvRefusal CheckInput() const;
    // Checks, then in one transaction draws ydNumber (NextHotelSerial) and stamps ydTime with the server time
    // and inserts the row.
    void Insert();
    // Checks and rewrites the stored row with this ydNumber in one transaction; raises when it is gone.
    void Update() const;
    // Inside the caller's transaction: the team (in house) gets the prepayment as one team deposit; nothing
    // for PrePay 0.
    void TurnPrePayIntoTeamDeposit(const QString &depositInsertSql, int teamId) const;
};

// One reserved room of a reservation (a row of YuDingRoom).
class TYuDingRoom {
public:
    int ydNumber = 0;       // 预定号: the reservation
    QString RoomNum;        // room number
    QString kfDengJi;       // 客房等级: room level
    QString JDDX;           // 接待对象: party received, copied from the reservation
    QDateTime ArrivedDate;  // expected arrival
    QDateTime LeaveDate;    // expected departure
    int BookStyle = 0;      // 1 reserved, 2 reserved and locked
    int CurState = 0;       // the room's state (TFangTai) when it was reserved
    QString CurJDDX;        // the room's party received (接待对象) then
    QDateTime CurLeaveDate; // the room's expected departure then

    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    // One input parameter per column, named like it (texts as they stand, the zero date as NULL).
    void SetSqlParams(TqvSqlParams &params) const;
    void AssignReservation(const TYuDingInfo &reservation);
    void AssignRoom(const TFangJianInfo &room);
};

// "标准间(2);..." — one entry per room level of the reservation's rooms.
QString GetReservedRoomSummary(int ydNumber);
// The reservation and its rooms, in one transaction.
void DeleteReservation(int ydNumber);
// The reservation's rooms (inside the caller's transaction, if any).
void DeleteReservedRooms(int ydNumber);
// Replaces the reservation's rooms by the listed ones in one transaction and marks each room. Refuses a room
// that does not exist and one that another reservation holds for an overlapping period (the periods are
// half-open: a departure day may be the next arrival day); nothing is changed then.
void ReserveRooms(const TYuDingInfo &reservation, const QStringList &rooms);
// Brings the reserved rooms of the reservation and the rooms' marks up to date, in one transaction: clears
// the marks of rooms no reservation names, then each YuDingRoom row of the reservation takes its dates,
// name and lock again, marks its room, and copies the room's current state (CurState, CurJDDX,
// CurLeaveDate). `step` (may be empty) is called with each room number. Returns the number of rooms.
int RefreshReservedRooms(const TYuDingInfo &reservation, const std::function<void(const QString &)> &step = {});

// --- turning a reservation into an in-house team ---
// The check pass of the conversion, nothing written: the team takes the reservation (its registration time
// is the day of `now` at 00:00:00), and every reserved room, in room-level order, must exist, be vacant and
// carry no lock of another reservation; each becomes a stay of the team, full-day, registered by the
// operator at `now`. Raises the message of the first room that fails. `step` (may be empty) is called with
// each room number before it is checked.
void PrepareReservationConversion(const TYuDingInfo &reservation, const QDateTime &now, TTuanDuiInfo &team,
                                  QList<TRoomOption> &stays, const std::function<void(const QString &)> &step = {});
// The conversion in one transaction: the reservation must still exist; the team is registered (a team of
// the same name in house refuses), every stay is checked in (each room claimed again: a room let, locked or
// removed meanwhile refuses), the prepayment becomes the team's deposit, and the reservation with its rooms
// is deleted and the rooms' marks cleared. Any failure rolls everything back and raises its message. Fills
// team.Tuandui_id and the stays' djlsh; returns the team number. `step` as above, for each stay.
int TurnReservationIntoTeam(const TYuDingInfo &reservation, TTuanDuiInfo &team, QList<TRoomOption> &stays,
                            const std::function<void(const QString &)> &step = {});

// The next reservation number for callers that only look (writers draw theirs in their transaction).
int NextYdNumber();
void SetYuDingInfoCaptions(TDataSet *dataSet);
void SetYuDingRoomCaptions(TDataSet *dataSet);
// BeforePost of dmtolq's reservations: a new row gets its number and time, then the checks run.
void ValidateYuDingInfo(TDataSet *dataSet);
