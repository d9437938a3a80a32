#pragma once
// The hotel data module Tdmtolq (global dmtolq): the data sets that several windows of the hotel side share,
// each with its data source and its events, the scratch query `query`, the field display handlers that
// the caption setters and windows attach, the room-status board's colours, and the reset of the
// registration serials. The grid drawing handlers of its data sets are in hotel/forms/UHotelGrids.h.
//
// Built once at start-up after dmConnect and the call-accounting module; no data set is open after
// construction and no operator needs to be logged in. Every data set works on dmConnect's connection,
// main thread only.
//
// A window owns the data sets only it shows (deposits, consumption, payments, member prices, commissions,
// salesmen, expenses, rebates, hand-overs, reservations and their rooms, the room-state statistics, the rooms
// of the settings and of the new-room picker, the pick lists, the member customers, the common remarks); the
// functions at the end set up those that several windows show alike.
// The scratch query is a member of the module; neither the hotel model nor
// the windows read through it: each call reads through a query of its own that closes itself when it goes
// (hotelstay::NewQuery, or a TADOQuery on dmConnect's connection in a window). `query` stays the data set its data
// source `dsquery` shows:
//     const auto q = hotelstay::NewQuery();
//     q->SQL.SetText(" select * from FangJianSheZhi Where RoomNum = :strRoom ");
//     q->Parameters.ParamByName("strRoom")->Value = room; q->Open(); ...
//
// The field handlers are members here as well as free functions below the records (UHotelFieldTexts.h,
// UAgreeReward.h), which attach them without including the module:
//     AttachGetText(field, hoteltext::RoomStateGetText);
#include "core/UDataModule.h"
#include "hotel/UFangTaiColor.h"

#include <memory>

class TADOQuery;
class TDataSet;
class TDataSource;
class TField;
class TTraceInfo;

class Tdmtolq : public TDataModule {
    Q_OBJECT
public:
    explicit Tdmtolq(QObject *owner = nullptr);
    ~Tdmtolq() override;

    // --- data sets and their sources, in declaration order ---
    std::unique_ptr<TADOQuery> query; // scratch query
    std::unique_ptr<TDataSource> dsquery;
    std::unique_ptr<TADOQuery> tbtuanduihuiyidengji; // "select * from TuanDuiHuiYiDengJi"
    std::unique_ptr<TDataSource> dstuanduihuiyidengji;
    std::unique_ptr<TADOQuery> tbtuanduijiezhangjilu; // checked-out teams, set by its users
    std::unique_ptr<TDataSource> dstuanduijiezhangjilu;
    std::unique_ptr<TADOQuery> tbzhusudengji; // "select * from RuZhuDengJi"
    std::unique_ptr<TDataSource> dszhusudengji;
    std::unique_ptr<TADOQuery> tblvkejiezhangjilu; // "select * from LvKeJieZhangJiLu"
    std::unique_ptr<TDataSource> dslvkejiezhangjilu;

    // The room-status board's colours, fonts and glyphs (loaded at construction).
    TFangTaiColor &FangTaiColor() { return *m_fangTaiColor; }

    // --- data-set events ---
    void tbtuanduihuiyidengjiAfterOpen(TDataSet *DataSet);
    void tbtuanduihuiyidengjiBeforePost(TDataSet *DataSet);
    // Posts a pending row before the close; a failing post raises and stops the close.
    void tbtuanduihuiyidengjiBeforeClose(TDataSet *DataSet);
    void tbzhusudengjiAfterOpen(TDataSet *DataSet);
    void tbzhusudengjiBeforePost(TDataSet *DataSet);

    // --- field display handlers (get-text: field, text, display-or-edit) ---
    void RentStyleGetText(TField *Sender, QString &Text, bool DisplayText);
    void StayDaysGetText(TField *Sender, QString &Text, bool DisplayText);
    void RoomStateGetText(TField *Sender, QString &Text, bool DisplayText);
    void RoomStateSetText(TField *Sender, const QString &Text);
    void RewardStateGetText(TField *Sender, QString &Text, bool DisplayText);
    void GuestKindGetText(TField *Sender, QString &Text, bool DisplayText);
    void GuestKindSetText(TField *Sender, const QString &Text);
    void LockMarkGetText(TField *Sender, QString &Text, bool DisplayText);
    // Rebate applications: the audit state's and the rebate style's names (display text of a non-empty data
    // set; empty otherwise and for editing).
    void AuditStateGetText(TField *Sender, QString &Text, bool DisplayText);
    void RewardStyleGetText(TField *Sender, QString &Text, bool DisplayText);
    void EmptyGetText(TField *Sender, QString &Text, bool DisplayText);

private:
    std::unique_ptr<TFangTaiColor> m_fangTaiColor;
    TTraceInfo *m_trace = nullptr;
};

extern Tdmtolq *dmtolq;

// Empties the registration tables (in-house and checked-out stays, photos, room changes, consumption,
// teams, deposits, payments, rebates, commissions) in one transaction, re-creating each from its script,
// and sets the registration and team serials back, so that numbering starts at 1 again. The connection
// is closed and opened again before and after. Raises the failure's text + "\r\n\r\n请稍后重试..." after a
// rollback. The caller makes sure no stay is in house and no other work uses the database.
void ResetRegistrationSerials();

// --- data sets a window owns, set up here so that every window shows them alike ---

// A rooms table over FangJianSheZhi: the captions after opening, a new room's defaults, the room's checks
// before posting and the check before a room is deleted (a let or reserved room stays).
void AttachRoomSettingsEvents(TDataSet *rooms);

// A room-state statistics table (RoomStateTongJi or a work copy of it): its counts show blank for zero.
void SetRoomStatisticsTexts(TDataSet *statistics);

// A window's reservation list over YuDingInfo: the captions after opening, the checks before posting, and a
// failed post of an edited reservation re-reads the row (another desk may have changed it) and posts the
// operator's values over it once more; when the reservation is gone, the post raises that it no longer
// exists. A second failure of the same post, and a failed insert, stand as they are.
//     auto list = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
//     AttachReservationListEvents(list.get());
void AttachReservationListEvents(TADOQuery *list);
// A window's reserved rooms over YuDingRoom: the rooms of the reservation at the current row of the list's
// source (linked by ydNumber, ordered by Id until OpenReservedRooms sorts them), with their captions.
void AttachReservedRoomsEvents(TADOQuery *rooms, TDataSource *list);
// Re-opens the reserved rooms of the list's current reservation sorted by the column (one of RoomNum,
// kfDengJi, ArrivedDate, BookStyle, CurState, CurJDDX, CurLeaveDate, Id; anything else sorts by kfDengJi).
void OpenReservedRooms(TADOQuery *rooms, const QString &sortColumn);
