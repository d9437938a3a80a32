/*
 * Keeps reservations and their rooms, and turns a reservation into an in-house team. Two column
 * tables drive loading, saving and binding of the records. ReserveRooms writes the room rows,
 * which copy the dates and party of the reservation, and RefreshReservedRooms brings those copies
 * up to date after a change. A conversion has two steps: PrepareReservationConversion builds the
 * team and stays in memory, then TurnReservationIntoTeam checks them again and writes everything
 * in one transaction, ending with the reservation's deletion. Both ReserveRooms and
 * TurnReservationIntoTeam first update the reservation's row without changing it, to hold it until
 * they finish.
 */
#include "hotel/UYuDingInfo.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UReservationSchema.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"

using namespace hotelstay;

namespace {
namespace yudinginfo {

// The reservation's and the reserved room's columns: loaded trimmed, texts written and bound as they stand,
// the zero date bound as NULL.
using CYuDingInfo = TRecordColumn<TYuDingInfo>;
using CYuDingRoom = TRecordColumn<TYuDingRoom>;
namespace col = reservationschema::col;
namespace roomcol = reservationschema::roomcol;
// LoadFromDataSet, SaveToDataSet and SetSqlParams all walk this one table, so a member without an
// entry here is neither read nor stored. Each accessor returns a reference, which lets the same
// entry serve reading and writing.
const CYuDingInfo kReservationColumns[] = {
    CYuDingInfo::Int(col::ydNumber, [](TYuDingInfo &r) -> int & { return r.ydNumber; }),
    CYuDingInfo::Date(
        col::ydTime, [](TYuDingInfo &r) -> QDateTime & { return r.ydTime; }, cfZeroDateNull),
    CYuDingInfo::Text(
        col::AgreementCode, [](TYuDingInfo &r) -> QString & { return r.AgreementCode; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::SalesMan, [](TYuDingInfo &r) -> QString & { return r.SalesMan; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::JDDX, [](TYuDingInfo &r) -> QString & { return r.JDDX; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::jddxPhone, [](TYuDingInfo &r) -> QString & { return r.jddxPhone; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::jddxEmail, [](TYuDingInfo &r) -> QString & { return r.jddxEmail; }, cfTextAsIs),
    CYuDingInfo::Date(
        col::ArrivedDate, [](TYuDingInfo &r) -> QDateTime & { return r.ArrivedDate; }, cfZeroDateNull),
    CYuDingInfo::Date(
        col::LeaveDate, [](TYuDingInfo &r) -> QDateTime & { return r.LeaveDate; }, cfZeroDateNull),
    CYuDingInfo::Bool(col::BeLockRoom, [](TYuDingInfo &r) -> bool & { return r.BeLockRoom; }),
    CYuDingInfo::Text(
        col::lxDanWei, [](TYuDingInfo &r) -> QString & { return r.lxDanWei; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::lxRen, [](TYuDingInfo &r) -> QString & { return r.lxRen; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::lxPhone, [](TYuDingInfo &r) -> QString & { return r.lxPhone; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::lxEmail, [](TYuDingInfo &r) -> QString & { return r.lxEmail; }, cfTextAsIs),
    CYuDingInfo::Int(col::RenShu, [](TYuDingInfo &r) -> int & { return r.RenShu; }),
    CYuDingInfo::Int(col::ManCount, [](TYuDingInfo &r) -> int & { return r.ManCount; }),
    CYuDingInfo::Int(col::WomenCount, [](TYuDingInfo &r) -> int & { return r.WomenCount; }),
    CYuDingInfo::Text(
        col::zsStandard, [](TYuDingInfo &r) -> QString & { return r.zsStandard; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::RoomList, [](TYuDingInfo &r) -> QString & { return r.RoomList; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::ydStyle, [](TYuDingInfo &r) -> QString & { return r.ydStyle; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::FromWhere, [](TYuDingInfo &r) -> QString & { return r.FromWhere; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::ToWhere, [](TYuDingInfo &r) -> QString & { return r.ToWhere; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::JieDaiRen, [](TYuDingInfo &r) -> QString & { return r.JieDaiRen; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::jzDanWei, [](TYuDingInfo &r) -> QString & { return r.jzDanWei; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::JieZhangRen, [](TYuDingInfo &r) -> QString & { return r.JieZhangRen; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::DengJiYuan, [](TYuDingInfo &r) -> QString & { return r.DengJiYuan; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::jzStyle, [](TYuDingInfo &r) -> QString & { return r.jzStyle; }, cfTextAsIs),
    CYuDingInfo::Money(col::PrePay, [](TYuDingInfo &r) -> double & { return r.PrePay; }),
    CYuDingInfo::Text(
        col::PrePayStyle, [](TYuDingInfo &r) -> QString & { return r.PrePayStyle; }, cfTextAsIs),
    CYuDingInfo::Text(
        col::strMemo, [](TYuDingInfo &r) -> QString & { return r.strMemo; }, cfTextAsIs),
};
// A row holds copies from two sources: the party, dates and BookStyle of the reservation, and the
// class and present state of the room. Copies go stale when their source changes, which is why
// RefreshReservedRooms exists.
const CYuDingRoom kReservedRoomColumns[] = {
    CYuDingRoom::Int(roomcol::ydNumber, [](TYuDingRoom &r) -> int & { return r.ydNumber; }),
    CYuDingRoom::Text(
        roomcol::RoomNum, [](TYuDingRoom &r) -> QString & { return r.RoomNum; }, cfTextAsIs),
    CYuDingRoom::Text(
        roomcol::kfDengJi, [](TYuDingRoom &r) -> QString & { return r.kfDengJi; }, cfTextAsIs),
    CYuDingRoom::Text(
        roomcol::JDDX, [](TYuDingRoom &r) -> QString & { return r.JDDX; }, cfTextAsIs),
    CYuDingRoom::Date(
        roomcol::ArrivedDate, [](TYuDingRoom &r) -> QDateTime & { return r.ArrivedDate; }, cfZeroDateNull),
    CYuDingRoom::Date(
        roomcol::LeaveDate, [](TYuDingRoom &r) -> QDateTime & { return r.LeaveDate; }, cfZeroDateNull),
    CYuDingRoom::Int(roomcol::BookStyle, [](TYuDingRoom &r) -> int & { return r.BookStyle; }),
    CYuDingRoom::Int(roomcol::CurState, [](TYuDingRoom &r) -> int & { return r.CurState; }),
    CYuDingRoom::Text(
        roomcol::CurJDDX, [](TYuDingRoom &r) -> QString & { return r.CurJDDX; }, cfTextAsIs),
    CYuDingRoom::Date(
        roomcol::CurLeaveDate, [](TYuDingRoom &r) -> QDateTime & { return r.CurLeaveDate; }, cfZeroDateNull),
};

} // namespace yudinginfo
using yudinginfo::kReservationColumns;
using yudinginfo::kReservedRoomColumns;

bool IsNewRow(TDataSet *ds)
{
    return ds->State() == dsInsert;
}

} // namespace

// --- the reservation ---------------------------------------------------------------------------------------

void TYuDingInfo::LoadFromDataSet(TDataSet *ds)
{
    // A missing, closed or empty data set leaves the record as it was, without an error, so a
    // reused object still shows its former values.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    LoadColumns(kReservationColumns, *this, ds);
    // Replaces the stored column value with a summary counted from YuDingRoom, so the text follows
    // the rooms now reserved. It costs one more query per load, and saving the record afterwards
    // writes this summary to the table.
    zsStandard = GetReservedRoomSummary(ydNumber);
}

// False means the data set was missing or closed and nothing was written.
bool TYuDingInfo::SaveToDataSet(TDataSet *ds) const
{
    if (!ds || !ds->Active())
        return false;
    SaveColumns(kReservationColumns, *this, ds);
    return true;
}

void TYuDingInfo::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(kReservationColumns, *this, p);
}

// Uses the same test as AssignAgreementCustomer, so a caller can ask the user first and pass the
// answer on as prefixName. It is false for an empty customer name, because any text contains the
// empty string.
bool TYuDingInfo::MemberPrefixSuggested(const TAgreeCustomer &customer) const
{
    return !JDDX.isEmpty() && !JDDX.contains(customer.JDDX);
}

// Takes over the customer without losing what was typed: apart from the code, the salesman and a
// possible name prefix, only empty members are filled. When a second customer is assigned, contact
// details filled from the first therefore stay.
void TYuDingInfo::AssignAgreementCustomer(const TAgreeCustomer &c, bool prefixName)
{
    AgreementCode = c.AgreementCode;
    // Example: with JDDX "一团" and the customer's name "甲单位", prefixName gives "甲单位-一团". Assigning
    // the same customer again adds nothing, since the name already contains it.
    if (JDDX.isEmpty())
        JDDX = c.JDDX;
    else if (!JDDX.contains(c.JDDX) && prefixName)
        JDDX = c.JDDX + QLatin1Char('-') + JDDX;
    SalesMan = c.SalesMan;
    auto fill = [](QString &target, const QString &value) {
        if (target.isEmpty())
            target = value;
    };
    fill(jddxPhone, c.jddxPhone);
    fill(jddxEmail, c.jddxEmail);
    fill(lxDanWei, c.lxDanWei);
    fill(lxRen, c.lxRen);
    fill(lxPhone, c.lxPhone);
    fill(lxEmail, c.lxEmail);
    fill(JieDaiRen, c.JieDaiRen);
    fill(jzDanWei, c.jzDanWei);
    // The customer's jzFuZeRen and the reservation's JieZhangRen correspond; AssignReservation of
    // the team maps the value back to jzFuZeRen.
    fill(JieZhangRen, c.jzFuZeRen);
    fill(strMemo, c.strMemo);
}

// Throws at the first failed check, so the order decides which message the user sees. Insert,
// Update and ValidateYuDingInfo all pass through here, which makes it the place for rules that
// every stored reservation must meet.
void TYuDingInfo::Validate() const
{
    if (JDDX.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("请输入接待对象."));
    // Only the whole trimmed name is refused; a longer name that merely contains 散客 passes.
    if (JDDX.trimmed().compare(QStringLiteral("散客"), Qt::CaseInsensitive) == 0)
        throw EDatabaseError(QStringLiteral("名称 ‘散客 ’由酒店管理系统保留使用，请在名称上稍作区分。"));
    if (jzDanWei.trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入结帐单位（由谁付款）。"));
    if (jzStyle.trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入结帐方式。  "));
    // Both dates are tested for being present before they are compared, so a missing date gets its
    // own message and not the one about the order.
    if (!ArrivedDate.isValid() || IsZeroDate(ArrivedDate))
        throw Exception(QStringLiteral("请选择预计抵达时间。 "));
    if (!LeaveDate.isValid() || IsZeroDate(LeaveDate))
        throw Exception(QStringLiteral("请选择预计离店日期。 "));
    // Equal times are refused too: the overlap test in ReserveRooms needs a period longer than
    // nothing.
    if (LeaveDate <= ArrivedDate)
        throw Exception(QStringLiteral("预计离店日期必须在预计抵达时间之后。"));
    if (PrePay < 0)
        throw Exception(QStringLiteral("预付金额不能小于 0 "));
    // The payment style is needed only for an amount above 0, because the prepayment later becomes
    // a deposit row and such a row must name its style.
    if (PrePay > 0 && PrePayStyle.trimmed().isEmpty())
        throw Exception(QStringLiteral("请指定预定付款方式."));
}

// The checks for an entry window: instead of throwing, it returns the name of the control at fault
// with the message, or an empty refusal when all pass. The prepayment is not checked here; those
// two rules apply when Validate runs.
TqvRefusal TYuDingInfo::CheckInput() const
{
    // Treats any year up to 1900 as no date, which covers the zero date of TDateTime, 30 December
    // 1899.
    const auto noDate = [](const QDateTime &t) { return !t.isValid() || t.date().year() <= 1900; };
    // All conditions are evaluated while the array is built, and the loop then reports the first
    // that failed. The missing-date entries must therefore stand before the comparison of the two
    // dates.
    const struct {
        bool failed;
        const char *control;
        const char16_t *text;
    } checks[] = {
        {JDDX.trimmed().isEmpty(), "DBComboBoxJDDX", u"请输入接待对象."},
        {JDDX.trimmed().compare(QStringLiteral("散客"), Qt::CaseInsensitive) == 0, "DBComboBoxJDDX",
         u"名称 ‘散客 ’由酒店管理系统保留使用，请在名称上稍作区分。"},
        {jzDanWei.trimmed().isEmpty(), "DBComboBoxJzDanWei", u"请输入结帐单位（由谁付款）。"},
        {jzStyle.trimmed().isEmpty(), "DBComboBoxJzStyle", u"请选择结帐方式。  "},
        {noDate(ArrivedDate), "DateTimeArrivedDate", u"请选择预计抵达时间。 "},
        {noDate(LeaveDate), "DateTimeLeaveDate", u"请选择预计离店日期。 "},
        {LeaveDate <= ArrivedDate, "DateTimeLeaveDate", u"预计离店日期必须在预计抵达时间之后。"},
    };
    for (const auto &c : checks)
        if (c.failed)
            return {QString::fromLatin1(c.control), QString::fromUtf16(c.text)};
    return {};
}

void TYuDingInfo::Insert()
{
    Validate();
    const QString sql = dmConnect->BuildInsertSql(QLatin1String(reservationschema::kReservations));
    // The work is done on a copy, so when the insert fails this object keeps its old number and
    // time and does not pose as a stored reservation.
    TYuDingInfo row = *this;
    QvTransaction([&] {
        // The number is drawn in the same transaction as the insert; a value already in ydNumber
        // is ignored.
        row.ydNumber = NextHotelSerial(THotelSerial::YdNumber);
        row.ydTime = dmConnect->GetServerTime();
        TqvSqlParams p;
        row.SetSqlParams(p);
        g_SqlFunc->ExecSql(sql, p);
    });
    // Reached only when the transaction did not throw, so the caller sees the number of a row that
    // was written.
    ydNumber = row.ydNumber;
    ydTime = row.ydTime;
}

// Rewrites the whole row from the record, so members that were never loaded would overwrite stored
// values: load the reservation before changing it.
void TYuDingInfo::Update() const
{
    Validate();
    const QString sql = dmConnect->BuildUpdateSql(QLatin1String(reservationschema::kReservations)) +
                        QStringLiteral(" where ydNumber = :whereYdNumber ");
    QvTransaction([&] {
        TqvSqlParams p;
        SetSqlParams(p);
        // The key needs a parameter name of its own, because SetSqlParams already binds ydNumber
        // for the column list.
        p.Add(QStringLiteral("whereYdNumber"), ydNumber, ftInteger);
        // A count of 0 means the reservation was deleted or converted after it was loaded; the
        // exception tells the user instead of losing the change silently.
        if (ExecSqlRows(sql, p) != 1)
            throw Exception(QStringLiteral("预定号为 %1 的预定记录已经不存在。").arg(ydNumber));
    });
}

// Opens no transaction of its own and neither does the deposit's Insert, so call it inside the
// caller's; otherwise the deposit row and the team's total could be written apart.
void TYuDingInfo::TurnPrePayIntoTeamDeposit(const QString &depositInsertSql, int teamId) const
{
    // Tested before the amount, so a wrong team id is refused even when there is no prepayment. In
    // the conversion the team must be inserted before this call.
    if (!TeamExists(teamId))
        throw Exception(QStringLiteral("请先把预订对象转为在住团队，再把预订金转为团队押金。"));
    // No prepayment means no deposit row; the deposit's Insert would refuse an amount of zero and
    // so stop the whole conversion.
    if (PrePay == 0)
        return;
    if (PrePay < 0)
        throw Exception(QStringLiteral("预付金额不能小于 0."));
    TYaJinOption deposit;
    deposit.Tuandui_id = teamId;
    deposit.djlsh = 0;
    deposit.RoomNum.clear();
    deposit.LvKeName.clear();
    deposit.JDDX = JDDX;
    deposit.YaJin = PrePay;
    // The deposit's Insert checks the sign the style asks for. The amount is positive here, so a
    // subtracting style is refused.
    deposit.PayStyle = PrePayStyle;
    deposit.djYuan = g_LoginUser.strName;
    deposit.RegTime = dmConnect->GetServerTime();
    deposit.Insert(depositInsertSql);
}

// --- reserved rooms ----------------------------------------------------------------------------------------

void TYuDingRoom::LoadFromDataSet(TDataSet *ds)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    LoadColumns(kReservedRoomColumns, *this, ds);
}

void TYuDingRoom::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kReservedRoomColumns, *this, ds);
}

void TYuDingRoom::SetSqlParams(TqvSqlParams &params) const
{
    BindColumns(kReservedRoomColumns, *this, params);
}

// Copies what the room row shares with its reservation. BookStyle becomes 2 for a locking
// reservation and 1 for a plain one; 2 is the value that PrepareReservationConversion refuses when
// it belongs to another reservation.
void TYuDingRoom::AssignReservation(const TYuDingInfo &r)
{
    ydNumber = r.ydNumber;
    ArrivedDate = r.ArrivedDate;
    LeaveDate = r.LeaveDate;
    JDDX = r.JDDX;
    BookStyle = r.BeLockRoom ? 2 : 1;
}

// Takes a snapshot: the state, party and leaving date are those of this moment and do not follow
// the room until RefreshReservedRooms runs.
void TYuDingRoom::AssignRoom(const TFangJianInfo &room)
{
    RoomNum = room.RoomNum;
    kfDengJi = room.kfDengJi;
    CurState = room.RoomState;
    CurJDDX = room.CurJddx.CurJDDX;
    CurLeaveDate = room.CurJddx.CurLeaveDate;
}

// Counts the reserved rooms by class and joins them into one text: two rooms of 标准间 and one of 套间
// give "标准间(2);" and "套间(1);" one after the other, in the order of the query. Without rooms the
// text is empty.
QString GetReservedRoomSummary(int ydNumber)
{
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select kfDengJi, count(*) as Cnt from YuDingRoom "
                                  " where ydNumber = :ydNumber group by kfDengJi order by kfDengJi "));
    q->Parameters.ParamByName(QStringLiteral("ydNumber"))->Value = ydNumber;
    q->Open();
    QString summary;
    for (q->First(); !q->Eof(); q->Next())
        summary += QStringLiteral("%1(%2);")
                       .arg(q->FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed())
                       .arg(q->FieldByName(QStringLiteral("Cnt"))->AsInteger());
    return summary;
}

// Removes only the YuDingRoom rows and does not call ClearStaleReservationMarks; the conversion
// does that itself after its delete.
void DeleteReservedRooms(int ydNumber)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("ydNumber"), ydNumber, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" delete from YuDingRoom where ydNumber = :ydNumber "), p);
}

// Rooms and reservation go in one transaction, so a failure cannot leave a reservation stripped of
// its rooms. An unknown number deletes nothing and raises no error. The conversion calls this
// inside its own transaction.
void DeleteReservation(int ydNumber)
{
    QvTransaction([&] {
        DeleteReservedRooms(ydNumber);
        TqvSqlParams p;
        p.Add(QStringLiteral("ydNumber"), ydNumber, ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" delete from YuDingInfo where ydNumber = :ydNumber "), p);
    });
}

// The list is the complete new choice, not an addition: rooms left out lose their row, and an
// empty list removes them all. One refused room throws out of the transaction, so the former
// choice stays as it was.
void ReserveRooms(const TYuDingInfo &reservation, const QStringList &rooms)
{
    // Repeats the date check because the reservation passed in need not have gone through
    // Validate, and the overlap query is meaningless for an empty or reversed period.
    if (!reservation.ArrivedDate.isValid() || !reservation.LeaveDate.isValid() ||
        reservation.LeaveDate <= reservation.ArrivedDate)
        throw Exception(QStringLiteral("预计离店日期必须在预计抵达时间之后。"));
    const QString insertSql = dmConnect->BuildInsertSql(QLatin1String(reservationschema::kReservedRooms));
    QvTransaction([&] {
        TqvSqlParams own;
        own.Add(QStringLiteral("ydNumber"), reservation.ydNumber, ftInteger);
        if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from YuDingInfo where ydNumber = :ydNumber "), own) ==
            0)
            throw Exception(QStringLiteral("预定号为 %1 的预定记录已经不存在。").arg(reservation.ydNumber));
        // The reservation's row is written first, so two desks reserving for the same reservation queue up.
        g_SqlFunc->ExecSql(QStringLiteral(" update YuDingInfo set ydNumber = ydNumber where ydNumber = :ydNumber "),
                           own);
        // The reservation's own rows go first, so rooms that are chosen again are written afresh
        // with the current dates and not a second time.
        DeleteReservedRooms(reservation.ydNumber);
        for (const QString &name : rooms) {
            const QString roomNum = name.trimmed();
            TFangJianInfo room;
            {
                // The inner block ends the query before the room's row is updated below; only the
                // loaded record is needed from there on.
                auto q = NewQuery();
                q->SQL.SetText(QStringLiteral(" select * from FangJianSheZhi where RoomNum = :RoomNum "));
                q->Parameters.ParamByName(QStringLiteral("RoomNum"))->Value = roomNum;
                q->Open();
                if (!room.LoadFromDataSet(q.get()))
                    throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(roomNum));
            }
            TqvSqlParams p;
            p.Add(QStringLiteral("RoomNum"), roomNum, ftString);
            p.Add(QStringLiteral("ydNumber"), reservation.ydNumber, ftInteger);
            p.Add(QStringLiteral("ArrivedDate"), reservation.ArrivedDate, ftDateTime);
            p.Add(QStringLiteral("LeaveDate"), reservation.LeaveDate, ftDateTime);
            // The room's row is held until the end of the transaction, so a second desk reserving the
            // same room waits here and then sees this reservation.
            g_SqlFunc->ExecSql(QStringLiteral(" update FangJianSheZhi set RoomNum = RoomNum where RoomNum = :RoomNum "),
                               p);
            // Two periods clash when each begins before the other ends. With a room reserved from
            // the 1st to the 3rd, a stay from the 2nd to the 4th is refused (1 < 4 and 3 > 2), but
            // one from the 3rd to the 5th is accepted, as 3 > 3 is false at equal times. Without a
            // clash coalesce gives 0; otherwise the lowest clashing number goes into the message.
            const int other =
                g_SqlFunc->QueryInt(QStringLiteral(" select coalesce(min(ydNumber), 0) from YuDingRoom "
                                                   " where RoomNum = :RoomNum and ydNumber <> :ydNumber "
                                                   "   and ArrivedDate < :LeaveDate and LeaveDate > :ArrivedDate "),
                                    p);
            if (other > 0)
                throw Exception(
                    QStringLiteral("%1 房间在该时段已经被预定（预定号 %2），请重新选择房间。").arg(roomNum).arg(other));
            TYuDingRoom row;
            // The reservation supplies number, dates, party and BookStyle, the settings row
            // supplies room number, class and present state. The two calls set different members,
            // and MarkRoomReserved below relies on both.
            row.AssignReservation(reservation);
            row.AssignRoom(room);
            TqvSqlParams r;
            row.SetSqlParams(r);
            g_SqlFunc->ExecSql(insertSql, r);
            MarkRoomReserved(row.ydNumber, row.BookStyle, row.JDDX, row.ArrivedDate, row.RoomNum);
        }
    });
}

// --- conversion into an in-house team ----------------------------------------------------------------------

// The team takes the reservation over (a member of the team, kept with the conversion: the team sits below
// the reservation).
void TTuanDuiInfo::AssignReservation(const TYuDingInfo &r)
{
    AgreementCode = r.AgreementCode;
    SalesMan = r.SalesMan;
    JDDX = r.JDDX;
    jddxPhone = r.jddxPhone;
    jddxEmail = r.jddxEmail;
    lxDanWei = r.lxDanWei;
    lxRen = r.lxRen;
    lxPhone = r.lxPhone;
    lxEmail = r.lxEmail;
    LeaveDate = r.LeaveDate;
    RenShu = r.RenShu;
    zsStandard = r.zsStandard;
    FromWhere = r.FromWhere;
    ToWhere = r.ToWhere;
    JieDaiRen = r.JieDaiRen;
    jzDanWei = r.jzDanWei;
    jzStyle = r.jzStyle;
    strMemo = r.strMemo;
    ydNumber = r.ydNumber;
    // Provisional: PrepareReservationConversion replaces this time with the day of the conversion
    // right after the call.
    djTime = r.ydTime;
    jzFuZeRen = r.JieZhangRen;
    // Does not count the prepayment twice. With a prepayment of 500 the team starts at 500, then
    // the deposit row of 500 is inserted and the total is rewritten as the sum of the rows, again
    // 500.
    YaJin = r.PrePay;
}

namespace {

QString TeamNameTakenMessage(const QString &jddx)
{
    return QStringLiteral("接待对象 %1 已经存在，如果确有相同名称的多个团队入住，").arg(jddx) +
           QStringLiteral("请在名称上稍作区分，比如加入团队负责人或领队的名字等便于随队旅客识别的名称。 ");
}

// Reads all rows before returning, so callers can update or delete YuDingRoom while they go
// through the list. The fixed order by class and room number is also the order of the stays in a
// conversion.
QList<TYuDingRoom> ReservedRoomsOf(int ydNumber)
{
    QList<TYuDingRoom> rooms;
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from YuDingRoom where ydNumber = :ydNumber order by kfDengJi, RoomNum "));
    q->Parameters.ParamByName(QStringLiteral("ydNumber"))->Value = ydNumber;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TYuDingRoom row;
        row.LoadFromDataSet(q.get());
        rooms << row;
    }
    return rooms;
}

} // namespace

// Copies the reservation's current party, dates and BookStyle into its room rows and passes them
// to MarkRoomReserved. Call it after these values have changed. Returns the number of rows, 0 when
// no room is reserved; step may be empty and otherwise receives each room number before the room
// is handled.
int RefreshReservedRooms(const TYuDingInfo &r, const std::function<void(const QString &)> &step)
{
    int count = 0;
    QvTransaction([&] {
        // Runs before the loop, so the marks set below are made after the clearing.
        ClearStaleReservationMarks();
        const QList<TYuDingRoom> rows = ReservedRoomsOf(r.ydNumber);
        count = int(rows.size());
        for (TYuDingRoom row : rows) {
            if (step)
                step(row.RoomNum);
            // Must precede MarkRoomReserved, which would otherwise get the old party and dates
            // still stored in the row.
            row.AssignReservation(r);
            MarkRoomReserved(row.ydNumber, row.BookStyle, row.JDDX, row.ArrivedDate, row.RoomNum);
            TFangJianInfo room;
            // A room no longer in the settings does not stop the refresh: its row keeps the last
            // known state, whereas ReserveRooms refuses such a room.
            if (room.LoadByRoomNum(row.RoomNum))
                row.AssignRoom(room);
            TqvSqlParams p;
            p.Add(QStringLiteral("JDDX"), row.JDDX, ftString);
            p.Add(QStringLiteral("ArrivedDate"), DateOrNull(row.ArrivedDate), ftDateTime);
            p.Add(QStringLiteral("LeaveDate"), DateOrNull(row.LeaveDate), ftDateTime);
            p.Add(QStringLiteral("BookStyle"), row.BookStyle, ftInteger);
            p.Add(QStringLiteral("CurState"), row.CurState, ftInteger);
            p.Add(QStringLiteral("CurJDDX"), row.CurJDDX, ftString);
            p.Add(QStringLiteral("CurLeaveDate"), DateOrNull(row.CurLeaveDate), ftDateTime);
            p.Add(QStringLiteral("ydNumber"), row.ydNumber, ftInteger);
            p.Add(QStringLiteral("RoomNum"), row.RoomNum, ftString);
            // Leaves kfDengJi alone, so the row keeps the class under which the room was reserved
            // even if the room's class has changed since.
            g_SqlFunc->ExecSql(QStringLiteral(" update YuDingRoom set JDDX = :JDDX , ArrivedDate = :ArrivedDate , "
                                              "   LeaveDate = :LeaveDate , BookStyle = :BookStyle , "
                                              "   CurState = :CurState , CurJDDX = :CurJDDX , "
                                              "   CurLeaveDate = :CurLeaveDate "
                                              " where ydNumber = :ydNumber and RoomNum = :RoomNum "),
                               p);
        }
    });
    return count;
}

// Builds the team and one stay per reserved room in memory and writes nothing. No row is held
// meanwhile, so the result can go out of date before it is used; TurnReservationIntoTeam therefore
// repeats the decisive checks. When it throws, team and stays may be partly filled and must not be
// used.
void PrepareReservationConversion(const TYuDingInfo &r, const QDateTime &now, TTuanDuiInfo &team,
                                  QList<TRoomOption> &stays, const std::function<void(const QString &)> &step)
{
    stays.clear();
    team.Clear();
    team.AssignReservation(r);
    // The team is dated to the start of the day while each stay keeps the exact time: at 15:20 the
    // team gets 00:00 and its stays 15:20.
    team.djTime = QDateTime(now.date(), QTime(0, 0, 0));
    if (TeamNameExists(r.JDDX.trimmed()))
        throw Exception(TeamNameTakenMessage(r.JDDX));
    const QList<TYuDingRoom> rows = ReservedRoomsOf(r.ydNumber);
    if (rows.isEmpty())
        throw Exception(QStringLiteral("没有安排预定房间。\r\n") +
                        QStringLiteral("可以单击\"安排房间\"按钮安排预定房间。"));
    for (const TYuDingRoom &row : rows) {
        if (step)
            step(row.RoomNum);
        TFangJianInfo room;
        if (!room.LoadByRoomNum(row.RoomNum))
            throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(row.RoomNum));
        // Only state 0 can be let; for any other state the message names it and asks for another
        // room.
        if (room.RoomState != 0)
            throw Exception(QStringLiteral("%1 房间当前为 %2 房,不能转为在住房间，请重新安排房间。")
                                .arg(row.RoomNum, RoomStateName(room.RoomState)));
        // Only a lock (BookStyle 2) held by a different reservation stops the conversion. This
        // reservation's own lock passes, and so does another's plain booking with BookStyle 1.
        if (room.BookStyle == 2 && room.ydNumber != r.ydNumber)
            throw Exception(QStringLiteral("%1 房间已被 %2 锁定预订,不能转为在住房间，请重新安排房间。")
                                .arg(row.RoomNum, room.ydJDDX));
        TRoomOption stay;
        // Starting values for each stay: the room first, then the team. The caller receives the
        // list and may change it before handing it to TurnReservationIntoTeam.
        stay.AssignRoom(room);
        stay.AssignTeam(team);
        stay.RentStyle = 0;
        stay.GuestInfo.GuestKind = 0;
        stay.zsRenShu = 1;
        stay.DialRight = 0;
        stay.bYaJinControl = false;
        stay.djYuan = g_LoginUser.GetOperatorIdOrName();
        stay.djTime = now;
        stays << stay;
    }
}

// Does the conversion in one transaction: hold the reservation, check again, insert the team,
// check in the stays, book the deposit, delete the reservation. An exception at any point, also
// from step, leaves the reservation in place and the caller's team and stays untouched. Returns
// the new team's id.
int TurnReservationIntoTeam(const TYuDingInfo &r, TTuanDuiInfo &team, QList<TRoomOption> &stays,
                            const std::function<void(const QString &)> &step)
{
    g_LoginUser.GetOperatorIdOrName(); // raises while nobody is logged in
    if (stays.isEmpty())
        throw Exception(QStringLiteral("没有安排预定房间。\r\n") +
                        QStringLiteral("可以单击\"安排房间\"按钮安排预定房间。"));
    const QString teamSql = GetTeamInsertSql();
    const QString depositSql = GetYaJinJiLuInsertSql();
    // Ids and prices are set on copies, so after a failure the caller can try again with the
    // values it had.
    TTuanDuiInfo newTeam = team;
    QList<TRoomOption> newStays = stays;
    QvTransaction([&] {
        TqvSqlParams own;
        own.Add(QStringLiteral("ydNumber"), r.ydNumber, ftInteger);
        // The reservation's row is held to the end: a second desk converting or deleting it waits here and
        // then finds it gone.
        if (ExecSqlRows(QStringLiteral(" update YuDingInfo set ydNumber = ydNumber where ydNumber = :ydNumber "),
                        own) != 1)
            throw Exception(QStringLiteral("预定号为 %1 的预定记录已经不存在。").arg(r.ydNumber));
        // The rooms to let must still be the reservation's rooms.
        QStringList reserved;
        // Room numbers are compared trimmed and in upper case on both sides, so " a101" matches
        // "A101". Each stay must have a reserved room, but not the other way round: a reserved
        // room without a stay is simply released when the reservation is deleted.
        for (const TYuDingRoom &row : ReservedRoomsOf(r.ydNumber))
            reserved << row.RoomNum.trimmed().toUpper();
        for (const TRoomOption &stay : newStays)
            if (!reserved.contains(stay.RoomNum.trimmed().toUpper()))
                throw Exception(
                    QStringLiteral("%1 房间已经不是 %2 的预定房间，请刷新后重试。").arg(stay.RoomNum, r.JDDX));
        // Asked again because another team may have taken the name since
        // PrepareReservationConversion looked.
        if (TeamNameExists(newTeam.JDDX.trimmed()))
            throw Exception(TeamNameTakenMessage(newTeam.JDDX));
        // Comes before the stays and the deposit, since both refer to the team's id.
        newTeam.Insert(teamSql);
        for (TRoomOption &stay : newStays) {
            // The stays were prepared before the team had been stored, so they take the team's
            // data again, now from the inserted record.
            stay.AssignTeam(newTeam);
            // Agreement prices apply only where a code is present; a stay without one keeps the
            // price it came with.
            if (!stay.AgreementCode.trimmed().isEmpty())
                stay.ApplyAgreementPrice();
            if (step)
                step(stay.RoomNum);
            // Lets the room only while it is still vacant and not locked by another reservation.
            stay.CheckIn();
        }
        // Uses the reservation's PrePay, not the YaJin of the team, so an amount changed in the
        // prepared team does not alter the deposit that is booked.
        r.TurnPrePayIntoTeamDeposit(depositSql, newTeam.Tuandui_id);
        // Last use of the reservation: its prepayment has been booked and its rooms compared, so
        // the row and its rooms can go. Deleting it earlier would leave the room check above with
        // nothing to compare.
        DeleteReservation(r.ydNumber);
        ClearStaleReservationMarks();
    });
    // The results reach the caller only once the transaction has ended without an exception.
    team = newTeam;
    stays = newStays;
    return team.Tuandui_id;
}

// Looks up the highest number and adds one, so 7 as the highest gives 8. It reserves nothing: two
// callers can get the same answer, and Insert draws its number from the counter instead.
int NextYdNumber()
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select max(ydNumber) as maxNumber from YuDingInfo ")) + 1;
}

// The data set must contain all the listed columns, as the field returned by Req is used without a
// test. Nothing happens for a missing or closed data set.
void SetYuDingInfoCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    const std::pair<const char *, const char *> captions[] = {{"ydNumber", "预定号"},
                                                              {"ydTime", "预定时间"},
                                                              {"AgreementCode", "协议编号"},
                                                              {"SalesMan", "销售员"},
                                                              {"JDDX", "接待对象"},
                                                              {"jddxPhone", "接待对象电话"},
                                                              {"jddxEmail", "接待对象Email"},
                                                              {"ArrivedDate", "预计到达日期"},
                                                              {"LeaveDate", "预计离店日期"},
                                                              {"BeLockRoom", "是否锁定"},
                                                              {"lxDanWei", "联系单位"},
                                                              {"lxRen", "联系人"},
                                                              {"lxPhone", "联系电话"},
                                                              {"lxEmail", "联系Emial"},
                                                              {"RenShu", "人数"},
                                                              {"ManCount", "男性人数"},
                                                              {"WomenCount", "女性人数"},
                                                              {"zsStandard", "住宿标准"},
                                                              {"RoomList", "房间列表"},
                                                              {"ydStyle", "预定方式"},
                                                              {"FromWhere", "何处来"},
                                                              {"ToWhere", "何处去"},
                                                              {"JieDaiRen", "总台接待人"},
                                                              {"jzDanWei", "结帐单位"},
                                                              {"JieZhangRen", "团队负责人或结帐人"},
                                                              {"DengJiYuan", "登记员"},
                                                              {"jzStyle", "结帐方式"},
                                                              {"PrePay", "预付款"},
                                                              {"PrePayStyle", "预付款方式"},
                                                              {"strMemo", "备注"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    Req(ds, "PrePay")->OnGetText = &TdmConnect::CurrencyGetText;
}

void SetYuDingRoomCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    // These columns are fetched through Opt and tested, so a query may leave them out; the
    // captioned columns below must be present.
    for (const char *name : {"Id", "ydNumber", "JDDX", "LeaveDate"})
        if (TField *f = Opt(ds, name))
            f->SetVisible(false);
    // The text before the bar is shared by related columns: 预定信息 for what was reserved, 当前状态 for
    // the room's state as last copied by AssignRoom.
    const std::pair<const char *, const char *> captions[] = {
        {"RoomNum", "预定信息|房间号"},       {"kfDengJi", "预定信息|客房等级"}, {"ArrivedDate", "预定信息|抵达日期"},
        {"BookStyle", "预定信息|锁定"},       {"CurState", "当前状态|房态"},     {"CurJDDX", "当前状态|接待对象"},
        {"CurLeaveDate", "当前状态|预计离店"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    Req(ds, "RoomNum")->SetDisplayWidth(20);
    Req(ds, "kfDengJi")->SetDisplayWidth(20);
    Req(ds, "BookStyle")->SetAlignment(taCenter);
    Req(ds, "CurState")->SetAlignment(taLeftJustify);
    // BookStyle and CurState are stored as numbers; these handlers supply the text that is
    // displayed for them.
    AttachGetText(Req(ds, "BookStyle"), hoteltext::LockMarkGetText);
    AttachGetText(Req(ds, "CurState"), hoteltext::RoomStateGetText);
    for (const char *name : {"ArrivedDate", "CurLeaveDate"})
        Req(ds, name)->OnGetText = &TdmConnect::DateTimeGetText;
}

// Prepares and checks a row that is edited directly in a data set, as Insert does for a record. It
// throws through Validate, so call it before the row is posted.
void ValidateYuDingInfo(TDataSet *ds)
{
    // Only a new row gets a number and a time; an edited one keeps both. The number is drawn
    // before the checks, so a new row that is refused draws another on the next attempt, and the
    // numbers can have gaps.
    if (IsNewRow(ds)) {
        // The number is drawn from the counter in a transaction of its own: it is never handed out twice,
        // and the key of YuDingInfo refuses a second row with it.
        int number = 0;
        QvTransaction([&] { number = NextHotelSerial(THotelSerial::YdNumber); });
        Req(ds, "ydNumber")->SetAsInteger(number);
        WriteDateTime(Req(ds, "ydTime"), dmConnect->GetServerTime());
    }
    // Fills just the members that Validate reads. A new rule there on another member also needs
    // that member read here, or it would test the default value of an empty record.
    TYuDingInfo r;
    {
        // Read the row's own values (the summary of its rooms is not needed for the checks).
        r.ydNumber = Req(ds, "ydNumber")->AsInteger();
        r.JDDX = Trimmed(ds, "JDDX");
        r.jzDanWei = Trimmed(ds, "jzDanWei");
        r.jzStyle = Trimmed(ds, "jzStyle");
        r.ArrivedDate = ReadDateTime(Req(ds, "ArrivedDate"));
        r.LeaveDate = ReadDateTime(Req(ds, "LeaveDate"));
        r.PrePay = Req(ds, "PrePay")->AsCurrency();
        r.PrePayStyle = Trimmed(ds, "PrePayStyle");
    }
    r.Validate();
}
