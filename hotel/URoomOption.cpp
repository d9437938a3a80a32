// The stay record: columns, loading and saving, statements, serials, existence tests, check-in, stay
// updates, the stays of a team, and the letting of the stay's room.
#include "hotel/URoomOption.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "rating/UHuaDanStore.h"

using namespace hotelstay;

namespace {

const QString kInHouse = QLatin1String(stayschema::kInHouse);
const QString kCheckedOut = QLatin1String(stayschema::kCheckedOut);

namespace roomoption {

// The stay's columns (the guest's are TGuestInfo's).
using R = TRoomOption;
using C = TRecordColumn<TRoomOption>;
namespace col = stayschema::col;
// Drives loading, saving and parameter binding alike, so a new column needs one entry here and a
// default in Clear. BedCnt and Settled have no entry: a load leaves them as they were.
const C kStayColumns[] = {
    C::Int(
        col::djlsh, [](R &r) -> int & { return r.djlsh; }, cfNotAutoNumber),
    C::Int(col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }),
    C::Text(col::JDDX, [](R &r) -> QString & { return r.JDDX; }),
    C::Text(
        col::AgreementCode, [](R &r) -> QString & { return r.AgreementCode; }, cfSaveAsIs),
    C::Text(col::SalesMan, [](R &r) -> QString & { return r.SalesMan; }),
    C::Int(col::ydNumber, [](R &r) -> int & { return r.ydNumber; }),
    C::Text(col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }),
    C::Text(col::kfDengJi, [](R &r) -> QString & { return r.kfDengJi; }),
    C::Int(col::RentStyle, [](R &r) -> int & { return r.RentStyle; }),
    C::Text(col::djYuan, [](R &r) -> QString & { return r.djYuan; }),
    C::Text(col::jzYuan, [](R &r) -> QString & { return r.jzYuan; }),
    C::Text(col::jzDanWei, [](R &r) -> QString & { return r.jzDanWei; }),
    C::Text(col::jzStyle, [](R &r) -> QString & { return r.jzStyle; }),
    C::Bool(col::bYaJinControl, [](R &r) -> bool & { return r.bYaJinControl; }),
    C::Int(col::DialRight, [](R &r) -> int & { return r.DialRight; }),
    C::Date(col::djTime, [](R &r) -> QDateTime & { return r.djTime; }),
    C::Date(col::LeaveDate, [](R &r) -> QDateTime & { return r.LeaveDate; }),
    C::Date(col::jzTime, [](R &r) -> QDateTime & { return r.jzTime; }),
    C::Int(col::zsRenShu, [](R &r) -> int & { return r.zsRenShu; }),
    C::Money(col::stdFangJia, [](R &r) -> double & { return r.stdFangJia; }),
    C::Money(col::FangJia, [](R &r) -> double & { return r.FangJia; }),
    C::Int(col::HourLimit, [](R &r) -> int & { return r.HourRentOpt.HourLimit; }),
    C::Int(col::sdHour, [](R &r) -> int & { return r.HourRentOpt.sdHour; }),
    C::Money(col::sdPrice, [](R &r) -> double & { return r.HourRentOpt.sdPrice; }),
    C::Money(col::PricePerHour, [](R &r) -> double & { return r.HourRentOpt.PricePerHour; }),
    C::Float(col::zsDays, [](R &r) -> double & { return r.zsDays; }),
    C::Money(col::zsFei, [](R &r) -> double & { return r.zsFei; }),
    C::Money(col::dhFei, [](R &r) -> double & { return r.dhFei; }),
    C::Int(col::hfCiShu, [](R &r) -> int & { return r.hfCiShu; }),
    C::Money(col::hfFei, [](R &r) -> double & { return r.hfFei; }),
    C::Money(col::qtFei, [](R &r) -> double & { return r.qtFei; }),
    C::Money(col::jzMoney, [](R &r) -> double & { return r.jzMoney; }),
    C::Money(col::YaJin, [](R &r) -> double & { return r.YaJin; }),
    C::Money(col::LeftYaJin, [](R &r) -> double & { return r.LeftYaJin; }),
    C::Money(col::YingBu, [](R &r) -> double & { return r.YingBu; }),
    C::Money(col::drXiaoFei, [](R &r) -> double & { return r.drXiaoFei; }),
    C::Money(col::drzsFei, [](R &r) -> double & { return r.drzsFei; }),
    C::Money(col::drdhFei, [](R &r) -> double & { return r.drdhFei; }),
    C::Money(col::drhfFei, [](R &r) -> double & { return r.drhfFei; }),
    C::Money(col::drqtFei, [](R &r) -> double & { return r.drqtFei; }),
};

} // namespace roomoption
using roomoption::kStayColumns;

// A new stay needs its settlement style and its paying organisation (the check-in dialog's messages).
void RequireSettlementData(const TRoomOption &stay)
{
    // Asked in this order, so with both missing the operator first hears about the settlement
    // style.
    if (stay.jzStyle.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择结帐方式。"));
    if (stay.jzDanWei.trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入旅客结帐单位(由谁付款)。"));
}

} // namespace

// --- record ---------------------------------------------------------------------------------------------------

TRoomOption::TRoomOption()
{
    // Clear is the only source of the starting values; a field missing there would start out
    // undefined if it is a plain number.
    Clear();
}

TRoomOption::TRoomOption(const TRoomOption &source) = default;

TRoomOption &TRoomOption::operator=(const TRoomOption &source) = default;

TRoomOption::~TRoomOption() = default;

void TRoomOption::Clear()
{
    djlsh = 0;
    Tuandui_id = 0;
    JDDX.clear();
    AgreementCode.clear();
    SalesMan.clear();
    ydNumber = 0;
    RoomNum.clear();
    kfDengJi.clear();
    djTime = QDateTime();
    LeaveDate = QDateTime();
    jzTime = QDateTime();
    RentStyle = 0;
    bYaJinControl = false;
    DialRight = 0;
    jzDanWei.clear();
    jzStyle.clear();
    djYuan.clear();
    jzYuan.clear();
    stdFangJia = 0;
    FangJia = 0;
    // Unlike the other plain numbers set here, this one starts at 1.
    zsRenShu = 1;
    zsDays = 0;
    zsFei = 0;
    dhFei = 0;
    hfCiShu = 0;
    hfFei = 0;
    qtFei = 0;
    jzMoney = 0;
    YaJin = 0;
    LeftYaJin = 0;
    YingBu = 0;
    drXiaoFei = 0;
    drzsFei = 0;
    drdhFei = 0;
    drhfFei = 0;
    drqtFei = 0;
    BedCnt = 0;
    HourRentOpt.SetDefaults();
    GuestInfo.Clear();
    Settled = TSettledItems();
}

// The result is true whatever the data set holds, so it does not tell whether there was a row.
// Values without a column keep what they had before the call.
bool TRoomOption::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kStayColumns, *this, ds);
    GuestInfo.LoadFromDataSet(ds);
    return true;
}

// The table name goes into the text because SQL takes no parameter for it; pass one of the
// program's own table names. Without an order by, the database decides which row comes first when
// a room has several, as it may among checked-out stays.
bool TRoomOption::LoadByRoomNum(const QString &roomNum, const QString &tableName)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strRoom"), roomNum, ftString);
    return ReadFirstRow(
        *NewQuery(), QStringLiteral(" select * from %1 where RoomNum = :strRoom ").arg(tableName),
        [this](TDataSet *row) { LoadFromDataSet(row); }, p);
}

// Does not report a missing stay, so the caller has to know that the serial is in that table;
// IsStayInHouse and IsStayCheckedOut answer this.
void TRoomOption::LoadByDjlsh(int number, const QString &tableName)
{
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from %1 where djlsh = :djlsh ").arg(tableName));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(number);
    q->Open();
    LoadFromDataSet(q.get());
}

// Fills the fields only: the data set must already be in insert or edit state, and posting is left
// to the caller.
void TRoomOption::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kStayColumns, *this, ds);
    GuestInfo.SaveToDataSet(ds);
}

// Stay and guest share one parameter list, because both parts go into the same table row.
void TRoomOption::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(kStayColumns, *this, p);
    GuestInfo.SetSqlParams(p);
}

// --- filling from other records -----------------------------------------------------------------------------------

void TRoomOption::AssignRoom(const TFangJianInfo &room)
{
    RoomNum = room.RoomNum;
    kfDengJi = room.kfDengJi;
    BedCnt = room.BedCnt;
    // Both prices start as the room's list price; an agreement changes only FangJia later. So this
    // comes before ApplyAgreementPrice: list 300 and agreement 240 give 300 and 240, while the
    // reverse order would put FangJia back to 300. The agreement also needs the kfDengJi set here.
    stdFangJia = room.RoomPrice;
    FangJia = room.RoomPrice;
    HourRentOpt.HourLimit = room.HourLimit;
    HourRentOpt.sdHour = room.sdHour;
    HourRentOpt.sdPrice = room.sdPrice;
    HourRentOpt.PricePerHour = room.PricePerHour;
}

// Overwrites the stay's own terms with the team's, and supplies the team id and agreement code
// that ApplyAgreementPrice needs.
void TRoomOption::AssignTeam(const TTuanDuiInfo &team)
{
    Tuandui_id = team.Tuandui_id;
    AgreementCode = team.AgreementCode;
    SalesMan = team.SalesMan;
    ydNumber = team.ydNumber;
    JDDX = team.JDDX;
    LeaveDate = team.LeaveDate;
    jzDanWei = team.jzDanWei;
    jzStyle = team.jzStyle;
    // Where the guest comes from and goes to is personal, so the team's value only fills a blank.
    if (GuestInfo.FromWhere.trimmed().isEmpty())
        GuestInfo.FromWhere = team.FromWhere;
    if (GuestInfo.ToWhere.trimmed().isEmpty())
        GuestInfo.ToWhere = team.ToWhere;
}

// Takes the team, party and agreement code alone; salesman, settlement data and prices stay as
// they are.
void TRoomOption::AssignAgreeReward(const TAgreeReward &reward)
{
    Tuandui_id = reward.Tuandui_id;
    JDDX = reward.JDDX;
    AgreementCode = reward.AgreementCode;
}

void TRoomOption::DefaultHourlyPrice()
{
    // Fills a price that was left at 0: with stdFangJia 180 and RentStyle 1, 0 becomes 180 while
    // an entered 50 stays. The exact comparison works because an unset price is exactly 0.
    if (RentStyle == 1 && FangJia == 0)
        FangJia = stdFangJia;
}

// Returns true when it changed the date, so that a caller can show it.
bool TRoomOption::CorrectLeaveDate()
{
    if (!(LeaveDate < djTime))
        return false;
    // Moves to the midnight that ends the day of djTime: registered on the 10th at 15:30 with a
    // leave date of the 10th at 12:00, the stay gets the 11th at 00:00. A leave date equal to
    // djTime is left alone.
    LeaveDate = QDateTime(djTime.date().addDays(1), QTime(0, 0));
    return true;
}

void TRoomOption::ApplyAgreementPrice()
{
    if (Tuandui_id <= 0 || AgreementCode.trimmed().isEmpty())
        return;
    // The price depends on kfDengJi as well as on the code, so the room must be assigned by now. A
    // result that is not above 0 leaves FangJia unchanged.
    const double price = GetAgreementRoomPrice(AgreementCode, kfDengJi);
    if (price > 0)
        FangJia = price;
}

// --- statements, serials and tests ----------------------------------------------------------------------------------

QString GetStayInsertSql()
{
    return dmConnect->BuildInsertSql(kInHouse);
}

QString GetCheckOutInsertSql()
{
    return dmConnect->BuildInsertSql(kCheckedOut);
}

QString GetStayUpdateSql()
{
    // The condition reuses the parameter that SetSqlParams binds for the column, so the serial in
    // the record selects the row and cannot be changed by this statement.
    return dmConnect->BuildUpdateSql(kInHouse) + QStringLiteral(" where djlsh = :djlsh ");
}

// Only reads and reserves nothing, so two callers can get the same number; CheckIn and
// AppendToDataSet take theirs from NextHotelSerial.
int NextDjlsh()
{
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetMaxRoomDjlsh"), QStringLiteral("@nMaxDjlsh")) + 1;
    // Both tables count, because serials of stays that have left are in the second: with 118 in
    // house and 120 checked out the next is 121, not 119.
    const int inHouse = g_SqlFunc->QueryInt(QStringLiteral(" select Max(djlsh) as ndj from RuZhuDengJi "));
    const int checkedOut = g_SqlFunc->QueryInt(QStringLiteral(" select Max(djlsh) as njz from LvKeJieZhangJiLu "));
    return qMax(inHouse, checkedOut) + 1;
}

bool DjlshExists(int number)
{
    return IsStayInHouse(number) || IsStayCheckedOut(number);
}

bool IsStayInHouse(int number)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), number, ftInteger);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(djlsh) as Cnt from RuZhuDengJi where djlsh = :djlsh "),
                               p) > 0;
}

bool IsStayCheckedOut(int number)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), number, ftInteger);
    return g_SqlFunc->QueryInt(
               QStringLiteral(" select count(djlsh) as Cnt from LvKeJieZhangJiLu where djlsh = :djlsh "), p) > 0;
}

// The update changes no value; it is there to hold the row until the caller's transaction ends, so
// it has to run inside one. False means that the stay is no longer in house or, when a room is
// named, no longer in that room.
bool TakeInHouseStay(int number, const QString &roomNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), number, ftInteger);
    QString sql = QStringLiteral(" update RuZhuDengJi set djlsh = djlsh where djlsh = :djlsh ");
    // A blank room number means that the room does not matter.
    if (!roomNum.trimmed().isEmpty()) {
        p.Add(QStringLiteral("RoomNum"), roomNum.trimmed(), ftString);
        sql += QStringLiteral(" and RoomNum = :RoomNum ");
    }
    return ExecSqlRows(sql, p) == 1;
}

// Holds the team's row by the same kind of write without change. The count is dropped, so a team
// that is not in the table passes silently.
void TakeInHouseTeam(int teamId)
{
    TqvSqlParams key;
    key.Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    ExecSqlRows(QStringLiteral(" update TuanDuiHuiYiDengJi set YaJin = YaJin where Tuandui_id = :Tuandui_id "), key);
}

void TakeTeamInHouseStays(int teamId)
{
    // The serials are collected first and the query is gone before the updates start, so the
    // reading query is not open on the rows being written.
    QList<int> numbers;
    {
        auto q = NewQuery();
        q->FetchBlockSize = 0;
        // The fixed order matters: two desks taking the same team's stays lock them in the same
        // sequence, so neither holds a row the other needs while waiting for one further back.
        q->SQL.SetText(QStringLiteral(" select djlsh from RuZhuDengJi where Tuandui_id = :Tuandui_id order by djlsh "));
        q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = teamId;
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            numbers.append(q->Fields()[0]->AsInteger());
    }
    // The result is ignored: a stay that left the house since the query has no row to hold.
    for (const int number : numbers)
        TakeInHouseStay(number);
}

// --- check-in and updates -----------------------------------------------------------------------------------------

namespace {

// The stay let its room now: under the calls' bill lock, the room's calls stored before and stamped after this
// moment are nobody's (hotel/UStayCalls.h).
void ArriveInRoom(const TRoomOption &stay)
{
    // The lock comes before the moment is read, so that time spent waiting for it does not fall
    // after the moment used as the dividing line.
    LockCallsForBill(nullptr);
    KeepCallsMadeBeforeArrival(stay.djlsh, stay.RoomNum, BillClosingMoment());
}

} // namespace

// Opens no transaction itself; the caller provides one, so that serial, room and stay row succeed
// or fail together.
void TRoomOption::CheckIn(bool requireSettlementData)
{
    const QString insertSql = GetStayInsertSql();
    // Checked before a serial is drawn and a room let, so that missing entries cost neither.
    if (requireSettlementData)
        RequireSettlementData(*this);
    // Drawn before the room is let, because the room's row stores this serial as its current stay.
    djlsh = NextHotelSerial(THotelSerial::Djlsh);
    // The room is let first, by a conditional update that only a free room passes: a second desk letting
    // the same room meanwhile is refused here and its transaction rolls back.
    ClaimRoomForStay(*this, false);
    // Bound only now, so that the insert carries the new serial.
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
    ArriveInRoom(*this);
}

// The data set's counterpart of CheckIn. The serial comes either from the hotel's own counter
// before the post or, when the column numbers itself, from the posted row.
void TRoomOption::AppendToDataSet(TDataSet *ds)
{
    RequireSettlementData(*this);
    if (!ds->Active())
        ds->Open();
    TField *number = Req(ds, "djlsh");
    const bool autoNumber = number->AutoIncrement();
    if (!autoNumber)
        djlsh = NextHotelSerial(THotelSerial::Djlsh);
    // A row the caller has already begun is used as it stands; a second Append would start
    // another.
    if (ds->State() != dsInsert)
        ds->Append();
    // The room is let before the row is posted, so that a room let meanwhile by another desk is refused
    // with its message and leaves no posted row behind (an empty room number is the post's to refuse).
    if (!RoomNum.trimmed().isEmpty())
        ClaimRoomForStay(*this, false);
    SaveToDataSet(ds);
    ds->Post();
    // The room was let with the serial the record had before the post, so its row is written again
    // with the number the database gave. Without this the room would point to no stay or to a
    // wrong one.
    if (autoNumber) {
        djlsh = Req(ds, "djlsh")->AsInteger();
        SetRoomCurrentStay(*this);
    }
    if (!RoomNum.trimmed().isEmpty())
        ArriveInRoom(*this);
}

// Runs in the caller's transaction and writes the row of the room named in the record, no other
// room's. The room is claimed before the stay is written because the claim looks up the stored
// stay: after the update that row would already name the new room and count as proof of living
// there.
void TRoomOption::Update()
{
    const QString updateSql = GetStayUpdateSql();
    ClaimRoomForStay(*this, true);
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(updateSql, p);
}

// Writes the memo alone, so that other columns changed meanwhile by another desk are not
// overwritten, and works on either stay table.
void TRoomOption::SaveMemo(const QString &tableName)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strMemo"), GuestInfo.strMemo, ftString);
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update %1 set strMemo = :strMemo ").arg(tableName) +
                           QStringLiteral(" where djlsh = :djlsh "),
                       p);
}

// Team 0 stands for the stays without a team, whether the column holds 0 or null; a plain
// comparison with 0 would miss the null rows. Entries are added under their room number and the
// list is not emptied first.
void FillInHouseStays(int teamId, TqvStrItems<TRoomOption> &list)
{
    const auto q = NewQuery();
    if (teamId != 0) {
        q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi where Tuandui_id = :Tuandui_id order by RoomNum "));
        q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(teamId);
    } else {
        q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi ") +
                       QStringLiteral(" where Tuandui_id is null or Tuandui_id = 0 order by RoomNum "));
    }
    q->Open();
    TRoomOption stay;
    for (q->First(); !q->Eof(); q->Next()) {
        stay.LoadFromDataSet(q.get());
        list.Add(stay.RoomNum, stay);
    }
}

// Unlike FillInHouseStays, gives id 0 no special meaning, so rows with a null team are not found,
// and sets no order.
void FillTeamStays(const QString &stayTableName, int id, TqvItems<TRoomOption> &list)
{
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from %1  where Tuandui_id = :Tuandui_id ").arg(stayTableName));
    q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(id);
    q->Open();
    TRoomOption stay;
    for (q->First(); !q->Eof(); q->Next()) {
        stay.LoadFromDataSet(q.get());
        list.Add(stay);
    }
}

// --- the stay's room ------------------------------------------------------------------------------------------

void SetRoomCurrentStay(const TRoomOption &stay)
{
    SetRoomCurrentStay(stay.RoomNum, stay.djlsh, stay.RentStyle, stay.JDDX, stay.LeaveDate);
}

// Lets the room by one statement that tests and writes together, leaving no gap for another desk
// between the two. The queries after it only find the message for a refusal; they do not decide
// anything.
void ClaimRoomForStay(const TRoomOption &stay, bool ownRoomAllowed)
{
    const QString room = stay.RoomNum.trimmed();
    TqvSqlParams p;
    // A stay without a team sets state 1, one with a team state 2: Tuandui_id 0 gives 1, 17 gives
    // 2.
    p.Add(QStringLiteral("RoomState"), stay.Tuandui_id <= 0 ? 1 : 2, ftInteger);
    p.Add(QStringLiteral("djlsh"), stay.djlsh, ftInteger);
    p.Add(QStringLiteral("RentStyle"), stay.RentStyle, ftInteger);
    p.Add(QStringLiteral("CurJDDX"), stay.JDDX.trimmed(), ftString);
    // An invalid date is stored as null.
    p.Add(QStringLiteral("CurLeaveDate"), stay.LeaveDate.isValid() ? QVariant(stay.LeaveDate) : QVariant(), ftDateTime);
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("ydNumber"), stay.ydNumber, ftInteger);
    // A room counts as free when its state is 0 or null and no locked reservation (BookStyle 2)
    // stands in the way, except the stay's own. A room locked for reservation 35 admits a stay
    // with ydNumber 35 and refuses one with 0; the test above 0 keeps two missing reservations
    // from matching each other.
    QString free = QStringLiteral(" ( coalesce(RoomState, 0) = 0 "
                                  "   and ( coalesce(BookStyle, 0) <> 2 "
                                  "         or ( ydNumber = :ydNumber and ydNumber > 0 ) ) ) ");
    // For a stay that already lives there: either the room's row carries its serial or the stored
    // stay names this room. The second test helps when the room's row has another serial than the
    // stay.
    if (ownRoomAllowed)
        free += QStringLiteral(" or ( RoomState in (1, 2) "
                               "      and ( djlsh = :djlsh "
                               "            or exists ( select djlsh from RuZhuDengJi "
                               "                        where RuZhuDengJi.RoomNum = :RoomNum "
                               "                          and RuZhuDengJi.djlsh = :djlsh ) ) ) ");
    // The parentheses around the free condition are needed because it may contain an "or" at its
    // top level; without them the own-room part would apply beyond the named room. The "not
    // exists" refuses a room in which another stay is registered, even when the room's own state
    // says free.
    const int rows = ExecSqlRows(
        QStringLiteral(" update FangJianSheZhi Set RoomState = :RoomState , djlsh = :djlsh , RentStyle = :RentStyle , "
                       "        CurJDDX = :CurJDDX , CurLeaveDate = :CurLeaveDate "
                       " where RoomNum = :RoomNum "
                       "   and not exists ( select djlsh from RuZhuDengJi "
                       "                    where RuZhuDengJi.RoomNum = :RoomNum "
                       "                      and RuZhuDengJi.djlsh <> :djlsh ) "
                       "   and ( ") +
            free + QStringLiteral(" ) "),
        p);
    if (rows == 1)
        return;
    // Why not: read on a query of its own (the refusal may come on any desk's connection).
    TFangJianInfo info;
    {
        auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select * from FangJianSheZhi Where RoomNum = :strRoom "));
        q->Parameters.ParamByName(QStringLiteral("strRoom"))->Value = room;
        q->Open();
        const bool found = info.LoadFromDataSet(q.get());
        q->Close();
        // Tested first, because the reasons below would be read from a record that was not filled.
        if (!found)
            throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(room));
    }
    TqvSqlParams q;
    q.Add(QStringLiteral("RoomNum"), room, ftString);
    q.Add(QStringLiteral("djlsh"), stay.djlsh, ftInteger);
    // Asked separately because the state in the room's row can say vacant while a stay is still
    // registered there.
    const bool otherStay = g_SqlFunc->QueryInt(QStringLiteral(" select count(djlsh) as Cnt from RuZhuDengJi "
                                                              " where RoomNum = :RoomNum and djlsh <> :djlsh "),
                                               q) > 0;
    if (otherStay || info.IsSanKe() || info.IsTuanDui())
        throw Exception(QStringLiteral(" %1 房间已经被出租，请重新选择房间。").arg(room));
    // Reached only when nobody lives in the room, so the message names who reserved it and when
    // they arrive.
    if (info.IsVacant() && info.IsLockedReservation())
        throw Exception(QStringLiteral("%1 房间已被 %2 锁定预定，抵达时间为：%3 ，请重新安排房间。")
                            .arg(room, info.ydJDDX, info.ydArriveDate.date().toString(QStringLiteral("yyyy-MM-dd"))));
    // What is left are the other room states. A room that became free after the refused update
    // ends here too: the claim is not tried again, and the operator has to choose anew.
    throw Exception(QStringLiteral("%1 房间为 %2 房，请重新安排房间。").arg(room, info.GetStateName()));
}
