/*
 * Keeps the hotel's rooms, stored in FangJianSheZhi with their grade, prices, state, current stay
 * and reservation marks. A record object loads and saves a room through one column table and can
 * build statistics per grade in a temporary work table. Free functions count rooms, change states
 * and marks by direct SQL, and check a row before it is posted or deleted. The states are 0 empty,
 * 1 individual guest, 2 team, 3 repair, 4 own use and 5 waiting for cleaning. Stay records in
 * RuZhuDengJi decide whether 1 or 2 is right, so the setters for operators refuse both.
 */
#include "hotel/UFangJianInfo.h"

#include "core/URecordColumns.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvprompt.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UHotelProgress.h"
#include "hotel/URoomSchema.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UqvJzPolicy.h"

using namespace hotelstay;

namespace {

// Builds the refusal text for a state outside 0 to 5. State 0 goes in with the opening words and 1
// to 5 follow with a separator before each name, so a new state needs this loop extended along
// with the range checks that throw the text.
QString StateList()
{
    QString text = QStringLiteral("房态只能选为: %1").arg(RoomStateName(0));
    for (int s = 1; s <= 5; ++s)
        text += QStringLiteral("、%1").arg(RoomStateName(s));
    return text;
}

namespace fangjianinfo {

// The room's columns: texts saved as they stand and loaded trimmed; the current stay's leave date and the
// reservation's arrival keep their date only.
using R = TFangJianInfo;
using C = TRecordColumn<TFangJianInfo>;
namespace col = roomschema::col;
// LoadColumns and SaveColumns both walk this table, and each accessor returns a reference, so one
// entry serves both directions. A field added here must also be added to CopyFrom and Clear, which
// list the fields by hand; otherwise a copy loses it and a reload that finds no row keeps the old
// value.
const C kRoomColumns[] = {
    C::Text(
        col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }, cfSaveAsIs),
    C::Text(
        col::kfDengJi, [](R &r) -> QString & { return r.kfDengJi; }, cfSaveAsIs),
    C::Int(col::RoomState, [](R &r) -> int & { return r.RoomState; }),
    C::Int(col::BedCnt, [](R &r) -> int & { return r.BedCnt; }),
    C::Text(
        col::strMemo, [](R &r) -> QString & { return r.strMemo; }, cfSaveAsIs),
    C::Money(col::RoomPrice, [](R &r) -> double & { return r.RoomPrice; }),
    C::Int(col::HourLimit, [](R &r) -> int & { return r.HourLimit; }),
    C::Int(col::sdHour, [](R &r) -> int & { return r.sdHour; }),
    C::Money(col::sdPrice, [](R &r) -> double & { return r.sdPrice; }),
    C::Money(col::PricePerHour, [](R &r) -> double & { return r.PricePerHour; }),
    C::Int(col::djlsh, [](R &r) -> int & { return r.CurJddx.djlsh; }),
    C::Int(col::RentStyle, [](R &r) -> int & { return r.CurJddx.RentStyle; }),
    C::Text(
        col::CurJDDX, [](R &r) -> QString & { return r.CurJddx.CurJDDX; }, cfSaveAsIs),
    C::Date(
        col::CurLeaveDate, [](R &r) -> QDateTime & { return r.CurJddx.CurLeaveDate; }, cfDateOnly),
    C::Int(col::ydNumber, [](R &r) -> int & { return r.ydNumber; }),
    C::Int(col::BookStyle, [](R &r) -> int & { return r.BookStyle; }),
    C::Text(
        col::ydJDDX, [](R &r) -> QString & { return r.ydJDDX; }, cfSaveAsIs),
    C::Date(
        col::ydArriveDate, [](R &r) -> QDateTime & { return r.ydArriveDate; }, cfDateOnly),
};

} // namespace fangjianinfo
using fangjianinfo::kRoomColumns;

// Holds a data set's controls for the scope.
class TControlsHold {
public:
    explicit TControlsHold(TDataSet *ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~TControlsHold() { m_ds->EnableControls(); }
    TControlsHold(const TControlsHold &) = delete;
    TControlsHold &operator=(const TControlsHold &) = delete;

private:
    TDataSet *m_ds;
};

} // namespace

// --- TFangJianInfo ------------------------------------------------------------------------------------------

TFangJianInfo::TFangJianInfo() : TmpTableMgr(std::make_unique<TTmpTableMgr>())
{
    // The constructor's call reaches this class's Clear (a derived record clears its own part itself).
    TFangJianInfo::Clear();
}

// The copy gets a table manager of its own, so the work tables stay with the object that created
// them and two records never drop the same one.
TFangJianInfo::TFangJianInfo(const TFangJianInfo &source) : TmpTableMgr(std::make_unique<TTmpTableMgr>())
{
    // No Clear is needed first, because CopyFrom assigns each field of the column table.
    CopyFrom(source);
}

// The target keeps its own TmpTableMgr and StatTableName; only the room's data changes hands.
TFangJianInfo &TFangJianInfo::operator=(const TFangJianInfo &source)
{
    if (this != &source)
        CopyFrom(source);
    return *this;
}

TFangJianInfo::~TFangJianInfo()
{
    // Releasing the manager may reach the database and fail. A destructor that lets an exception
    // out ends the program, so a failure here is swallowed.
    try {
        TmpTableMgr.reset();
    } catch (...) {
    }
}

// Copies the room's data and leaves out TmpTableMgr and StatTableName on purpose of ownership: a
// work table belongs to the record that built it.
void TFangJianInfo::CopyFrom(const TFangJianInfo &s)
{
    RoomNum = s.RoomNum;
    kfDengJi = s.kfDengJi;
    RoomState = s.RoomState;
    BedCnt = s.BedCnt;
    strMemo = s.strMemo;
    RoomPrice = s.RoomPrice;
    HourLimit = s.HourLimit;
    sdHour = s.sdHour;
    sdPrice = s.sdPrice;
    PricePerHour = s.PricePerHour;
    CurJddx = s.CurJddx;
    ydNumber = s.ydNumber;
    BookStyle = s.BookStyle;
    ydJDDX = s.ydJDDX;
    ydArriveDate = s.ydArriveDate;
}

// Sets the values a record has when no room is loaded. The hourly terms are not zero: a limit of 5
// hours, a first period of 3 hours at 50 and 15 for each hour after it, the same figures
// SetNewRoomDefaults writes into a new row. The statistics table is left untouched.
void TFangJianInfo::Clear()
{
    RoomNum.clear();
    kfDengJi.clear();
    RoomState = 0;
    BedCnt = 0;
    strMemo.clear();
    RoomPrice = 0;
    HourLimit = 5;
    sdHour = 3;
    sdPrice = 50.0;
    PricePerHour = 15.0;
    CurJddx = TCurJddxInfo();
    ydNumber = 0;
    BookStyle = 0;
    ydJDDX.clear();
    ydArriveDate = QDateTime();
}

bool TFangJianInfo::LoadFromDataSet(TDataSet *ds)
{
    // Clearing comes before the test for rows, so a failed load leaves the defaults and not the
    // room loaded earlier.
    Clear();
    if (IsDataSetEmpty(ds))
        return false;
    LoadColumns(kRoomColumns, *this, ds);
    return true;
}

// Returns false when no room has this number, with the record back at its defaults. The number is
// compared as given, so the caller trims it.
bool TFangJianInfo::LoadByRoomNum(const QString &roomNum)
{
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from FangJianSheZhi Where RoomNum = :strRoom "));
    q->Parameters.ParamByName(QStringLiteral("strRoom"))->Value = roomNum;
    q->Open();
    return LoadFromDataSet(q.get());
}

void TFangJianInfo::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kRoomColumns, *this, ds);
}

QString TFangJianInfo::GetStateName() const
{
    return RoomStateName(RoomState);
}

// Fills a work table with one row per grade and the counts for today. The day passed in is ignored
// and replaced by the server's time. The grades are inserted first with their counts still open,
// then the loop edits each row. With no grades the result is false, though day and StatTableName
// are already set.
bool TFangJianInfo::BuildRoomStateStatistics(QDateTime &day)
{
    day = dmConnect->GetServerTime();
    // Tables of an earlier run are dropped first, so repeated statistics on one record do not pile
    // up work tables.
    if (TmpTableMgr->Count() > 0)
        TmpTableMgr->DropAll();
    StatTableName = TmpTableMgr->CreateTempTable(QStringLiteral("RoomStateTongJi"));
    g_SqlFunc->ExecSql(QStringLiteral(" insert into %1(kfDengJi) ").arg(StatTableName) +
                       QStringLiteral(" select distinct kfDengJi from FangJianSheZhi   ") +
                       QStringLiteral(" order by kfDengJi "));
    const int levels = g_SqlFunc->QueryInt(QStringLiteral(" select count(*) as Cnt from %1 ").arg(StatTableName));
    if (levels <= 0)
        return false;
    auto progress = OpenHotelProgress(0, levels, false);
    QvProcessMessages();
    // A query of its own over the work table: the statistics window shows the table through the data
    // module's query once it is built.
    const auto query = hotelstay::NewQuery();
    TADOQuery *q = query.get();
    q->SQL.SetText(QStringLiteral("select * from %1 order By kfDengJi ").arg(StatTableName));
    try {
        q->Open();
        // The bounds come from the server's day, so a workstation with a wrong clock still counts
        // the same departures and arrivals as the others.
        const QDateTime from = DayStart(day);
        const QDateTime to = DayEnd(day);
        const QString roomCount = QStringLiteral(" select count(kfDengJi) as roomCnt from FangJianSheZhi ") +
                                  QStringLiteral(" where kfDengJi = :kfDengJi ");
        // The loop changes only the count columns and not kfDengJi, by which the query is sorted,
        // so posting a row does not move it in the order.
        for (q->First(); !q->Eof(); q->Next()) {
            const QString level = Trimmed(q, "kfDengJi");
            progress->Step(QStringLiteral("正在统计 %1 ,请稍后...").arg(level), 1);
            // One parameter set serves all the counts of a grade. The room counts use just
            // kfDengJi, while the departures and arrivals also use the time bounds.
            TqvSqlParams p;
            p.Add(QStringLiteral("kfDengJi"), level, ftString);
            p.Add(QStringLiteral("fromtime"), from, ftDateTime);
            p.Add(QStringLiteral("totime"), to, ftDateTime);
            auto count = [&p](const QString &sql) { return g_SqlFunc->QueryInt(sql, p); };
            const int all = count(roomCount);
            // In-house rooms are states 1 and 2 together: with 3 rooms of individual guests and 2
            // of teams this gives 5, and the next two counts split it into 3 and 2.
            const int inHouse = count(roomCount + QStringLiteral(" and RoomState in (1,2) "));
            const int sanKe = count(roomCount + QStringLiteral(" and RoomState = 1 "));
            const int team = count(roomCount + QStringLiteral(" and RoomState = 2 "));
            const int ownUse = count(roomCount + QStringLiteral(" and RoomState = 4 "));
            const int repair = count(roomCount + QStringLiteral(" and RoomState = 3 "));
            const int waitClean = count(roomCount + QStringLiteral(" and RoomState = 5 "));
            const int empty = count(roomCount + QStringLiteral(" and RoomState = 0 "));
            // Departures are counted from the stays and arrivals from the booked rooms, not from
            // the marks on the room. Both bounds of the day are included.
            const int leaving = count(QStringLiteral(" select count(kfDengJi) as Cnt from RuZhuDengJi "
                                                     " where kfDengJi = :kfDengJi "
                                                     " and LeaveDate between :fromtime and :totime "));
            const int arriving = count(QStringLiteral(" select count(kfDengJi) as Cnt from YuDingRoom "
                                                      " where kfDengJi = :kfDengJi "
                                                      " and ArrivedDate between :fromtime and :totime "));
            q->Edit();
            Req(q, "RoomCnt")->SetAsInteger(all);
            Req(q, "ZaiZhuCnt")->SetAsInteger(inHouse);
            Req(q, "SanKeCnt")->SetAsInteger(sanKe);
            Req(q, "TuanDuiCnt")->SetAsInteger(team);
            Req(q, "ZiYongCnt")->SetAsInteger(ownUse);
            Req(q, "RepairCnt")->SetAsInteger(repair);
            Req(q, "WaitCleanCnt")->SetAsInteger(waitClean);
            Req(q, "EmptyCnt")->SetAsInteger(empty);
            Req(q, "TodayYdJieZhangCnt")->SetAsInteger(leaving);
            Req(q, "TodayYdArrivedCnt")->SetAsInteger(arriving);
            q->Post();
        }
    } catch (...) {
        // Opening the query may itself have failed, so Active is tested before State. A
        // half-filled row is cancelled so that closing does not meet a pending edit, and the error
        // then goes on to the caller.
        if (q->Active() && (q->State() == dsEdit || q->State() == dsInsert))
            q->Cancel();
        q->Close();
        throw;
    }
    q->Close();
    return true;
}

// --- TqvFtItem and pick lists -------------------------------------------------------------------------------

TqvFtItem::TqvFtItem() : Name(RoomStateName(0)), State(0) {}

// Offers the two states a room may take after check-out. Waiting for cleaning (5) stands before
// empty (0), so the list is not in the order of the numbers.
void FillAfterCheckOutStates(TqvStrItems<TqvFtItem> &list)
{
    list.Clear();
    for (int state : {5, 0})
        list.Add(RoomStateName(state), TqvFtItem(RoomStateName(state), state));
}

void FillRoomStateItems(const QSet<int> &states, TqvStrItems<TqvFtItem> &list)
{
    list.Clear();
    // Walking the numbers and not the set gives a fixed order, since a QSet has none, and drops
    // numbers outside the range: a set of 5, 0 and 9 lists 0 and then 5.
    for (int state = 0; state <= 5; ++state)
        if (states.contains(state))
            list.Add(RoomStateName(state), TqvFtItem(RoomStateName(state), state));
}

// --- room table services --------------------------------------------------------------------------------------

void FillRoomLevels(QStringList &levels)
{
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct kfDengJi from FangJianSheZhi ") +
                                QStringLiteral(" where LTRim(RTrim(kfDengJi)) <>'' "),
                            QStringLiteral("kfDengJi"), levels);
}

// The number is compared as passed in, without trimming; the callers here trim it before they ask.
bool RoomExists(const QString &roomNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strRoom"), roomNum, ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select Count(RoomNum) As RoomCnt From FangJianSheZhi ") +
                                   QStringLiteral(" Where RoomNum = :strRoom "),
                               p) > 0;
}

// Answers from the stay records and not from RoomState, so it can be used to check whether a state
// of 1 or 2 is justified.
bool IsRoomOccupied(const QString &roomNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), roomNum.trimmed(), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(RoomNum) as Cnt from RuZhuDengJi ") +
                                   QStringLiteral(" where RoomNum = :RoomNum "),
                               p) > 0;
}

void FillRoomsInState(int state, QStringList &rooms)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomState"), state, ftInteger);
    g_SqlFunc->QueryStrings(QStringLiteral(" select * from fangjianshezhi where RoomState = :RoomState "),
                            QStringLiteral("RoomNum"), rooms, p);
}

int CountRoomsInState(int state)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomState"), state, ftInteger);
    QString sql = QStringLiteral(" select count(RoomNum) as Cnt from FangJianSheZhi where RoomState = :RoomState ");
    // A room without a state counts as empty, as in CountRoomsByState. The added condition works
    // because the where clause has just one other term; a further one joined with "and" would need
    // brackets around this pair.
    if (state == 0)
        sql += QStringLiteral(" or RoomState is null ");
    return g_SqlFunc->QueryInt(sql, p);
}

// Counts the marks kept on the room rows, not the bookings in YuDingRoom. A mark counts only with
// a reservation number above 0, so a leftover BookStyle alone is not a reservation.
int CountReservedRooms(int bookStyle)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("BookStyle"), bookStyle, ftInteger);
    return g_SqlFunc->QueryInt(
        QStringLiteral(
            " select count(RoomNum) as Cnt from FangJianSheZhi where ydNumber > 0 and BookStyle = :BookStyle "),
        p);
}

// Gets all state and reservation counts in one query, so they describe the same moment and a
// refresh costs a single round trip. The tests on RoomNum inside the sums match count(RoomNum),
// which skips rows without a number.
TRoomStateCounts CountRoomsByState()
{
    TRoomStateCounts counts;
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(
        " select coalesce(RoomState, 0) as st, count(RoomNum) as Cnt, "
        "        sum(case when RoomNum is not null and ydNumber > 0 and BookStyle = 1 then 1 else 0 end) as b1, "
        "        sum(case when RoomNum is not null and ydNumber > 0 and BookStyle = 2 then 1 else 0 end) as b2 "
        " from FangJianSheZhi group by coalesce(RoomState, 0) "));
    q->Open();
    for (; !q->Eof(); q->Next()) {
        const int state = q->FieldByName(QStringLiteral("st"))->AsInteger();
        // The test protects the six places of the array from a stray state in the table. Such a
        // row is left out of State, but its reservations still count below. A row with st 0, Cnt
        // 12, b1 3 and b2 1 sets State[0] to 12 and adds 3 to Reserved and 1 to ReservedLocked.
        if (state >= 0 && state < 6)
            counts.State[state] = q->FieldByName(QStringLiteral("Cnt"))->AsInteger();
        counts.Reserved += q->FieldByName(QStringLiteral("b1"))->AsInteger();
        counts.ReservedLocked += q->FieldByName(QStringLiteral("b2"))->AsInteger();
    }
    return counts;
}

// Writes the stay shown on the room and leaves RoomState alone. SetRoomState calls it with zeros,
// an empty name and an invalid date to wipe the stay.
void SetRoomCurrentStay(const QString &roomNum, int djlsh, int rentStyle, const QString &jddx,
                        const QDateTime &leaveDate)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("CurJDDX"), jddx.trimmed(), ftString);
    // An invalid date is stored as null, so a room without a stay has no leave date at all.
    p.Add(QStringLiteral("CurLeaveDate"), leaveDate.isValid() ? QVariant(leaveDate) : QVariant(), ftDateTime);
    p.Add(QStringLiteral("RoomNum"), roomNum.trimmed(), ftString);
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    p.Add(QStringLiteral("RentStyle"), rentStyle, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update FangJianSheZhi Set ") +
                           QStringLiteral("        djlsh = :djlsh , RentStyle = :RentStyle , ") +
                           QStringLiteral("        CurJDDX = :CurJDDX , CurLeaveDate = :CurLeaveDate ") +
                           QStringLiteral(" where RoomNum = :RoomNum "),
                       p);
}

// Sets the state without any check, for callers that have already decided it; choices made by an
// operator go through SetRoomStateByHand or SetRoomStateIfUnchanged.
void SetRoomState(const QString &roomNum, int state)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), roomNum.trimmed(), ftString);
    p.Add(QStringLiteral("RoomState"), state, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update FangJianSheZhi Set ") +
                           QStringLiteral("       RoomState = :RoomState ") +
                           QStringLiteral(" where RoomNum   = :RoomNum "),
                       p);
    // A room that is not occupied must not go on showing a guest, so states 0, 3, 4 and 5 wipe the
    // stay. For 1 and 2 it is kept, and the caller writes the new one with SetRoomCurrentStay.
    if (state != 1 && state != 2)
        SetRoomCurrentStay(roomNum, 0, 0, QString(), QDateTime());
}

// Sets one of the states 0, 3, 4 or 5 chosen by an operator and wipes the stay in the same
// statement. The conditions sit in the update itself, so a guest checked in by someone else just
// before is noticed; a separate query first would leave a gap between the check and the write.
void SetRoomStateByHand(const QString &roomNum, int state)
{
    const QString room = roomNum.trimmed();
    if (state < 0 || state > 5)
        throw Exception(StateList());
    if (state == 1 || state == 2)
        throw Exception(QStringLiteral("%1 房间尚未安排旅客，不能设置为 \"%2\" 房。").arg(room, RoomStateName(state)));
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("RoomState"), state, ftInteger);
    const int rows =
        ExecSqlRows(QStringLiteral(" update FangJianSheZhi Set RoomState = :RoomState , djlsh = 0 , RentStyle = 0 , ") +
                        QStringLiteral("        CurJDDX = '' , CurLeaveDate = null ") +
                        QStringLiteral(" where RoomNum = :RoomNum ") +
                        QStringLiteral("   and ( RoomState is null or RoomState not in (1, 2) ) ") +
                        QStringLiteral("   and not exists ( select djlsh from RuZhuDengJi ") +
                        QStringLiteral("                    where RuZhuDengJi.RoomNum = :RoomNum ) "),
                    p);
    // One changed row means success. Otherwise nothing tells which condition failed, so the room
    // is looked up afterwards just to choose the right message.
    if (rows == 1)
        return;
    if (!RoomExists(room))
        throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(room));
    throw Exception(QStringLiteral("%1 房间已经有旅客在住，不能设置为 \"%2\" 房。").arg(room, RoomStateName(state)));
}

// Works like SetRoomStateByHand but also demands that the room still has the state the operator
// saw. If it has changed, ERoomStateChanged carries the present state so that the caller can
// refresh its display. Example: the screen shows 0 and 5 is chosen, but a colleague has set 3; no
// row matches, and the error reports 3.
void SetRoomStateIfUnchanged(const QString &roomNum, int shownState, int state)
{
    const QString room = roomNum.trimmed();
    if (state < 0 || state > 5)
        throw Exception(StateList());
    if (state == 1 || state == 2)
        throw Exception(QStringLiteral("%1 房间尚未安排旅客，不能设置为 \"%2\" 房。").arg(room, RoomStateName(state)));
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("RoomState"), state, ftInteger);
    // The comparison reads a missing state as 0, so a room shown as empty still matches when its
    // column is null.
    p.Add(QStringLiteral("OldState"), shownState, ftInteger);
    const int rows =
        ExecSqlRows(QStringLiteral(" update FangJianSheZhi Set RoomState = :RoomState , djlsh = 0 , RentStyle = 0 , ") +
                        QStringLiteral("        CurJDDX = '' , CurLeaveDate = null ") +
                        QStringLiteral(" where RoomNum = :RoomNum ") +
                        QStringLiteral("   and coalesce(RoomState, 0) = :OldState ") +
                        QStringLiteral("   and coalesce(RoomState, 0) not in (1, 2) ") +
                        QStringLiteral("   and not exists ( select djlsh from RuZhuDengJi ") +
                        QStringLiteral("                    where RuZhuDengJi.RoomNum = :RoomNum ) "),
                    p);
    if (rows == 1)
        return;
    TFangJianInfo current;
    if (!current.LoadByRoomNum(room))
        throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(room));
    TqvSqlParams q;
    q.Add(QStringLiteral("RoomNum"), room, ftString);
    const bool inHouse =
        g_SqlFunc->QueryInt(QStringLiteral(" select count(djlsh) from RuZhuDengJi where RoomNum = :RoomNum "), q) > 0;
    // A stay record outweighs the stored state: a room with a stay but state 0 or 5 is reported as
    // 1, so the operator learns that it is occupied. A stored 1 or 2 is passed on as it is.
    const int now = inHouse && !(current.RoomState == 1 || current.RoomState == 2) ? 1 : current.RoomState;
    if (now == 1 || now == 2)
        throw ERoomStateChanged(
            QStringLiteral("%1 房间已经被其他操作员安排了旅客（现为 \"%2\" 房），不能设置为 \"%3\" 房。")
                .arg(room, RoomStateName(now), RoomStateName(state)),
            now);
    throw ERoomStateChanged(QStringLiteral("%1 房间的房态已经被其他操作员改为 \"%2\"，没有设置为 \"%3\" 房。")
                                .arg(room, RoomStateName(now), RoomStateName(state)),
                            now);
}

// Writes the booking's marks on the room and leaves RoomState and the current stay alone, since a
// room can be occupied now and reserved for a later date. An invalid arrival date becomes null.
void MarkRoomReserved(int ydNumber, int bookStyle, const QString &jddx, const QDateTime &arrivedDate,
                      const QString &roomNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("ydJDDX"), jddx.trimmed(), ftString);
    p.Add(QStringLiteral("ydArriveDate"), arrivedDate.isValid() ? QVariant(arrivedDate) : QVariant(), ftDateTime);
    p.Add(QStringLiteral("RoomNum"), roomNum, ftString);
    p.Add(QStringLiteral("ydNumber"), ydNumber, ftInteger);
    p.Add(QStringLiteral("BookStyle"), bookStyle, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update FangJianSheZhi Set ") +
                           QStringLiteral("        ydNumber = :ydNumber , BookStyle = :BookStyle , ") +
                           QStringLiteral("        ydJDDX = :ydJDDX , ydArriveDate = :ydArriveDate ") +
                           QStringLiteral(" where RoomNum = :RoomNum "),
                       p);
}

bool ClearStaleReservationMarks()
{
    // Rows already clear are left alone, so a refresh of an unchanged hotel writes nothing.
    g_SqlFunc->ExecSql(QStringLiteral(" update FangJianSheZhi Set BookStyle = 0 , ydNumber = 0 , ") +
                       QStringLiteral("        ydJDDX = '' , ydArriveDate = null ") +
                       QStringLiteral(" where not exists ( select RoomNum from YuDingRoom ") +
                       QStringLiteral("                    where YuDingRoom.RoomNum = FangJianSheZhi.RoomNum ) ") +
                       QStringLiteral("   and not ( coalesce(BookStyle, -1) = 0 and coalesce(ydNumber, -1) = 0 ") +
                       QStringLiteral("             and coalesce(ydJDDX, 'x') = '' and ydArriveDate is null ) "));
    return true;
}

// The order of the cases matters: stays are tested before states 3, 4 and 5, so a room marked 5
// with an individual guest becomes 1. A room left at 2 after its team has gone falls through to 0.
void NormalizeRoomStates()
{
    // One statement: a room with a team's stay is 2, with an individual guest's stay 1; a room without a
    // stay is 0 unless it is under repair, in own use or waiting for cleaning (3, 4, 5), which stay; a room
    // without a state is 0. Only rooms whose state changes are written.
    const QString state = QStringLiteral(
        " case when exists ( select djlsh from RuZhuDengJi "
        "                    where RuZhuDengJi.RoomNum = FangJianSheZhi.RoomNum and RuZhuDengJi.Tuandui_id > 0 ) "
        "      then 2 "
        "      when exists ( select djlsh from RuZhuDengJi "
        "                    where RuZhuDengJi.RoomNum = FangJianSheZhi.RoomNum "
        "                      and ( RuZhuDengJi.Tuandui_id = 0 or RuZhuDengJi.Tuandui_id is null ) ) "
        "      then 1 "
        "      when RoomState is null then 0 "
        "      when RoomState in (3, 4, 5) then RoomState "
        "      when exists ( select djlsh from RuZhuDengJi "
        "                    where RuZhuDengJi.RoomNum = FangJianSheZhi.RoomNum ) then RoomState "
        "      else 0 end ");
    // The same expression supplies the new value and the comparison, so the two cannot drift
    // apart. The null test is needed because in SQL a null state compared with <> gives neither
    // true nor false, and the row would be skipped.
    g_SqlFunc->ExecSql(QStringLiteral(" update FangJianSheZhi set RoomState = ") + state +
                       QStringLiteral(" where RoomState is null or RoomState <> ") + state);
}

// Creates a policy object for each call, so no value is held here between calls.
int GetFangTaiAfterJieZhang()
{
    TqvJzPolicy policy;
    return policy.FangTaiAfterJieZhang;
}

// Moves the state from the old text column to a number. A table that already has RoomState is left
// as it is, so the step can run at each start. Without StrRoomState there is nothing to convert,
// and the rooms keep the default 0.
void UpgradeRoomStateColumn()
{
    const QString table = QStringLiteral("FangJianSheZhi");
    if (dmConnect->FieldExists(table, QStringLiteral("RoomState")))
        return;
    g_SqlFunc->ExecSql(QStringLiteral(" alter table %1 add RoomState Int Default 0 not null ").arg(table));
    if (!dmConnect->FieldExists(table, QStringLiteral("StrRoomState")))
        return;
    // Matches the old texts against the names RoomStateName gives, so renaming a state would also
    // change what this step recognises. A text that matches none of the six leaves the room at 0.
    for (int state = 0; state <= 5; ++state) {
        TqvSqlParams p;
        p.Add(QStringLiteral("StrRoomState"), RoomStateName(state), ftString);
        p.Add(QStringLiteral("RoomState"), state, ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" Update FangJianSheZhi Set RoomState = :RoomState ") +
                               QStringLiteral(" where StrRoomState = :StrRoomState "),
                           p);
    }
    // The old column goes last, because the updates above still read it.
    g_SqlFunc->ExecSql(QStringLiteral(" alter table %1 Drop column StrRoomState ").arg(table));
}

// Sets the captions, money format and text hooks of a room list. Fields are fetched with Req, so
// the data set has to contain all the columns named here.
void SetFangJianSheZhiCaptions(TDataSet *ds)
{
    const QString money = QStringLiteral("￥###,###,###,##0.00");
    for (const char *name : {"RoomPrice", "sdPrice", "PricePerHour"})
        Req(ds, name)->SetDisplayFormat(money);
    Req(ds, "RoomNum")->SetDisplayLabel(QStringLiteral("房间号"));
    Req(ds, "RoomState")->SetDisplayLabel(QStringLiteral("房态"));
    Req(ds, "kfDengJi")->SetDisplayLabel(QStringLiteral("客房等级"));
    Req(ds, "RoomPrice")->SetDisplayLabel(QStringLiteral("标准房价/天"));
    Req(ds, "BedCnt")->SetDisplayLabel(QStringLiteral("床位数"));
    Req(ds, "HourLimit")->SetDisplayLabel(QStringLiteral("钟点房价设置|时长限制（小时）"));
    Req(ds, "sdHour")->SetDisplayLabel(QStringLiteral("钟点房价设置|首段时长（小时）"));
    Req(ds, "sdPrice")->SetDisplayLabel(QStringLiteral("钟点房价设置|首段价格"));
    Req(ds, "PricePerHour")->SetDisplayLabel(QStringLiteral("钟点房价设置|首段后房价/小时"));
    TField *state = Req(ds, "RoomState");
    // The field itself keeps the number. Both hooks are attached, so the state is turned into text
    // for display and an entered text is turned back.
    AttachGetText(state, hoteltext::RoomStateGetText);
    AttachSetText(state, hoteltext::RoomStateSetText);
    Req(ds, "CurLeaveDate")->OnGetText = &TdmConnect::DateTimeGetText;
    Req(ds, "ydArriveDate")->OnGetText = &TdmConnect::DateTimeGetText;
}

void SetupRoomListColumns(TqvStrItems<TRoomListColumn> &list)
{
    list.Clear();
    const std::pair<const char *, const char *> columns[] = {{"房间号", "RoomNum"},
                                                             {"客房等级", "kfDengJi"},
                                                             {"标准房价", "RoomPrice"},
                                                             {"当前房态", "RoomState"},
                                                             {"在住接待对象", "CurJDDX"}};
    for (const auto &c : columns) {
        // The captions are Chinese and are decoded as UTF-8; the field names are plain ASCII, for
        // which Latin-1 is enough.
        const QString label = QString::fromUtf8(c.first);
        list.Add(label, TRoomListColumn{label, QLatin1String(c.second)});
    }
}

namespace {
// Prices and hour limits of a room: no negative or absurd values.
void CheckRoomNumbers(TDataSet *ds)
{
    struct TLimit {
        const char *field;
        const char16_t *label;
        double max;
    };
    const TLimit limits[] = {
        {"RoomPrice", u"标准房价", kMaxRoomPrice},
        {"sdPrice", u"首段价格", kMaxRoomPrice},
        {"PricePerHour", u"首段后房价/小时", kMaxRoomPrice},
        {"HourLimit", u"时长限制（小时）", 24},
        {"sdHour", u"首段时长（小时）", 24},
        {"BedCnt", u"床位数", 99},
    };
    for (const TLimit &l : limits) {
        TField *f = ds->FindField(QString::fromLatin1(l.field));
        // A column missing from the data set or left empty is skipped, so only numbers actually
        // present are checked.
        if (!f || f->IsNull())
            continue;
        const double v = f->AsFloat();
        // Written as a negated range so that a value that is not a number is refused too, because
        // every comparison with it is false. Both limits are allowed: 24 hours passes and 25 is
        // refused.
        if (!(v >= 0 && v <= l.max))
            throw EqvRefused({f->FieldName(), QStringLiteral("%1 的 %2 必须在 0 至 %3 之间。")
                                                  .arg(Trimmed(ds, "RoomNum"), QString::fromUtf16(l.label),
                                                       QString::number(l.max, 'f', 0))});
    }
    // Compared only when both values are present. A first period equal to the limit is allowed: 3
    // of 5 and 5 of 5 pass, 6 of 5 is refused.
    TField *limit = ds->FindField(QStringLiteral("HourLimit"));
    TField *first = ds->FindField(QStringLiteral("sdHour"));
    if (limit && first && !limit->IsNull() && !first->IsNull() && first->AsInteger() > limit->AsInteger())
        throw EqvRefused(
            {first->FieldName(), QStringLiteral("%1 的首段时长不能大于时长限制。").arg(Trimmed(ds, "RoomNum"))});
}
} // namespace

// Refuses to delete a room in use by throwing; a normal return means that none of the three tests
// found anything. Stays and bookings are asked first, as they give the more exact message.
void CheckRoomCanBeDeleted(const QString &roomNum)
{
    const QString room = roomNum.trimmed();
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from RuZhuDengJi where RoomNum = :RoomNum "), p) > 0)
        throw Exception(QStringLiteral("%1 房间有在住旅客，不能删除。").arg(room));
    if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from YuDingRoom where RoomNum = :RoomNum "), p) > 0)
        throw Exception(QStringLiteral("%1 房间已被预订，不能删除。").arg(room));
    // The marks on the room itself are tested too, so a room still showing a stay or reservation
    // is kept even when no stay or booking record was found for it.
    if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from FangJianSheZhi where RoomNum = :RoomNum and "
                                           "(djlsh > 0 or RoomState in (1, 2) or BookStyle > 0) "),
                            p) > 0)
        throw Exception(QStringLiteral("%1 房间仍登记着当前的住客或预订，不能删除。").arg(room));
}

void ValidateRoomDelete(TDataSet *ds)
{
    CheckRoomCanBeDeleted(Trimmed(ds, "RoomNum"));
}

// Checks the current row before it is posted and throws at the first fault. The tests on the row's
// own texts and numbers are mixed with queries for duplicates and stays, and the state comes last
// because it depends on the room's stay.
void ValidateRoom(TDataSet *ds)
{
    // Each refusal names its field, so that the grid shows it at that cell.
    TField *number = Req(ds, "RoomNum");
    const QString room = number->AsString().trimmed();
    if (room.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(number, QString(), QStringLiteral("房间号")));
    // A new row must not take an existing number. An edited row is treated separately below, since
    // its own stored number would be found and refused.
    if (ds->State() == dsInsert && RoomExists(room))
        throw EqvRefused(FieldTakenRefusal(number, room, QStringLiteral("房间号")));
    if (ds->State() == dsEdit) {
        // The number is looked up only when it really changes. Changing 301 to 302 asks whether
        // 302 exists; keeping 301 asks nothing.
        const QString old = number->OldValue().toString().trimmed();
        if (old != room && RoomExists(room))
            throw EqvRefused(FieldTakenRefusal(number, room, QStringLiteral("房间号")));
    }
    if (room.size() > kMaxRoomNumLength)
        throw EqvRefused(FieldRefusal(number,
                                      QStringLiteral("%1 太长，最多 %2 个字符").arg(room).arg(kMaxRoomNumLength),
                                      QString(), QStringLiteral("房间号")));
    if (TField *grade = Req(ds, "kfDengJi"); grade->AsString().trimmed().isEmpty())
        throw EqvRefused(FieldEmptyRefusal(grade, QString(), QStringLiteral("客房等级")));
    CheckRoomNumbers(ds);
    TField *stateField = Req(ds, "RoomState");
    const auto refuseState = [stateField](const QString &text) { throw EqvRefused({stateField->FieldName(), text}); };
    const int state = stateField->AsInteger();
    if (state < 0 || state > 5)
        refuseState(StateList());
    // Occupied states need a stay record behind them; the reverse, a stay that demands state 1 or
    // 2, is tested at the end.
    if ((state == 1 || state == 2) && !IsRoomOccupied(room))
        refuseState(QStringLiteral("%1 房间尚未安排旅客，不能设置为 \"%2\" 房。").arg(room, RoomStateName(state)));
    // The team of the room's in-house stay (0 for an individual guest).
    int teamId = 0;
    TqvSqlParams p;
    p.Add(QStringLiteral("strRoom"), room, ftString);
    // Only the first stay of the room is read, and its Tuandui_id decides for the whole room. The
    // return value tells a room without a stay from one with an individual guest, as teamId is 0
    // in both cases.
    const bool inHouse = ReadFirstRow(
        *NewQuery(), QStringLiteral(" select * from RuZhuDengJi where RoomNum = :strRoom "),
        [&teamId](TDataSet *row) { teamId = Req(row, "Tuandui_id")->AsInteger(); }, p);
    // An occupied room allows a single state: with teamId 0 it must be 1, with teamId 7 it must be
    // 2. So an operator cannot set it to empty or repair while the stay lasts.
    if (inHouse) {
        if (teamId == 0 && state != 1)
            refuseState(QStringLiteral("%1 房间为在住散客，不能设置为 \"%2\" 房。").arg(room, RoomStateName(state)));
        if (teamId > 0 && state != 2)
            refuseState(QStringLiteral("%1 房间为在住团队，不能设置为 \"%2\" 房。 ").arg(room, RoomStateName(state)));
    }
}

// Fills a new row with values that pass the number, grade and state checks of ValidateRoom; the
// first period of 3 hours lies within the limit of 5. The room number is left for the operator,
// and an empty one is refused there. The hourly terms repeat those in Clear, so change both
// together.
void SetNewRoomDefaults(TDataSet *ds)
{
    Req(ds, "RoomState")->SetAsInteger(0);
    Req(ds, "RoomPrice")->SetAsCurrency(0);
    Req(ds, "kfDengJi")->SetAsString(QStringLiteral("标准间"));
    Req(ds, "BedCnt")->SetAsInteger(2);
    Req(ds, "HourLimit")->SetAsInteger(5);
    Req(ds, "sdHour")->SetAsInteger(3);
    Req(ds, "sdPrice")->SetAsCurrency(50);
    Req(ds, "PricePerHour")->SetAsCurrency(15);
}
