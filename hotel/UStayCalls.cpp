// Which calls a bill holds (the rule is told in UStayCalls.h).
#include "hotel/UStayCalls.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "platform/UqvClock.h"
#include "rating/UDHCXOption.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

using namespace hotelstay;

namespace {

// The call tables a bill reads; the last one holds the ordinary local calls, free up to the limit while
// they are not counted.
const char *const kBillCallTables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"};
const char kLocalCalls[] = "pthd";

// A time as the tables hold it: whole seconds (a date-time parameter drops its milliseconds).
QDateTime WholeSeconds(const QDateTime &t)
{
    return t.addMSecs(-t.time().msec());
}

// The condition on a row of call table `table` (its columns qualified by its name) that keeps the call when no
// bill holds it.
QString NotHeldCondition(const QString &table)
{
    return QStringLiteral(" not exists ( select z.Id from %1 z where z.HdTable = '%2' and z.HdId = %2.id ) ")
        .arg(QLatin1String(stayschema::kBillCalls), table);
}

// The bill number (HuanFangId) of the rows of the bills' times that keep a stay's checked-out time: from the end
// of its bill's time to the undo of its check-out. No bill's: none of the stay's bills takes that time, and
// another stay's bill is not kept from it.
constexpr int kCheckedOutTime = -2;

// The rows of the bills' times `t` that keep stay :djlsh from a time in the room :UserName: the closed times of
// the other stays' bills (HuanFangId 0 and up) and the stay's own checked-out times (the only rows below 0).
// Said in one comparison, as the statement is read for every bill.
QString NotTheStaysCondition()
{
    static_assert(kCheckedOutTime < 0);
    return QStringLiteral(" t.RoomNum = :UserName and ( t.djlsh <> :djlsh ) = ( t.HuanFangId >= 0 ) ");
}

// The condition on a call row `row` (its columns qualified by that name) that keeps it when it lies in no closed
// time of another stay than :djlsh in the room :UserName, and in no checked-out time of that stay there.
QString NotClosedCondition(const QString &row)
{
    return QStringLiteral(" not exists ( select t.Id from %1 t where %3"
                          "and t.ToTime >= %2.startDateTime and t.FromTime <= %2.startDateTime ) ")
        .arg(QLatin1String(stayschema::kBillTimes), row, NotTheStaysCondition());
}

// The bill number (HuanFangId) of a posted call that an undone check-out gave back to its stay in house: a call
// stamped after the moment that bill closed, which it took as stamped ahead. The stay made it while it had the
// room, and another guest's bill may since cover its stamp, so it stays with the stay for its next bill.
const int kKeptForStay = -1;

// The bill number (HuanFangId) of a stored call that was made before the stay that has the room arrived (stored
// before its arrival, stamped after it by an exchange whose clock runs ahead): nobody's, kept off every bill.
const int kMadeBeforeArrival = -3;

// The calls kept for stay :djlsh in the room :UserName (rows `k` of the postings), as the condition on a row
// of call table `table`.
QString KeptForStayCondition(const QString &table)
{
    return QStringLiteral(" exists ( select k.Id from %1 k where k.HdTable = '%2' and k.HdId = %2.id "
                          "          and k.djlsh = :djlsh and k.HuanFangId = %3 ) ")
        .arg(QLatin1String(stayschema::kBillCalls), table)
        .arg(kKeptForStay);
}

// The starts of the calls a bill takes: its time, from `from` to `to` (none when `from` is after `to`), and
// with `ahead` every start after it (a stored call stamped after the present); with `since` only the starts from
// it on. Whole seconds.
struct TCallStarts {
    QDateTime from, to, ahead, since;
};

// The calls a bill of stay `djlsh` in `room` takes, of every call table in one statement: charged, started as
// `starts` says, held by no bill and in no other stay's closed time in the room, each with its table (HdTable),
// id, start and money. `params` gets the values.
QString FreeCalls(int djlsh, const QString &room, const TCallStarts &starts, TqvSqlParams &params)
{
    const TDHCXOption *options = g_DhcxOptMgr.GetOption(); // which ordinary local calls count
    QDateTime from = WholeSeconds(starts.from);
    const QDateTime to = WholeSeconds(starts.to);
    if (starts.since.isValid() && WholeSeconds(starts.since) > from)
        from = WholeSeconds(starts.since);
    params.Add(QStringLiteral("UserName"), room.trimmed(), ftString);
    params.Add(QStringLiteral("BAccount"), false, ftBoolean);
    params.Add(QStringLiteral("fromtime"), from, ftDateTime);
    params.Add(QStringLiteral("totime"), to, ftDateTime);
    params.Add(QStringLiteral("xiane"), options->ShiHuaFreeLimit, ftCurrency);
    params.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    // With the stamps after the present (past the time's end): one range of the room's calls from the earlier
    // of the two, each call once.
    const bool ahead = starts.ahead.isValid();
    if (ahead) {
        QDateTime after = std::max(WholeSeconds(starts.ahead), to);
        if (starts.since.isValid())
            after = std::max(after, WholeSeconds(starts.since).addSecs(-1));
        params.Add(QStringLiteral("aftertime"), after, ftDateTime);
        params.Add(QStringLiteral("lowtime"), std::min(from, after.addSecs(1)), ftDateTime);
    }
    // The text depends only on these two: made once per thread (every bill reads it, twice).
    thread_local QString texts[2][2];
    QString &text = texts[ahead][options->bshihua];
    if (!text.isEmpty())
        return text;
    const QString startsCondition =
        ahead ? QStringLiteral(" and startDateTime >= :lowtime "
                               " and ( startDateTime <= :totime or startDateTime > :aftertime ) ")
              : QStringLiteral(" and startDateTime between :fromtime and :totime ");
    QStringList selects;
    for (const char *table : kBillCallTables) {
        QString select = QStringLiteral(" select '%1' as HdTable, id, startDateTime, callMoney from %1 "
                                        " where UserName = :UserName and BAccount = :BAccount ")
                             .arg(QLatin1String(table)) +
                         startsCondition;
        if (qstrcmp(table, kLocalCalls) == 0 && !options->bshihua)
            select += QStringLiteral(" and callMoney > :xiane ");
        selects << select + QStringLiteral(" and ") + NotHeldCondition(QLatin1String(table));
    }
    // The room's free calls, then the other stays' closed times once over them.
    text = QStringLiteral(" ( select room.HdTable, room.id, room.startDateTime, room.callMoney from ( %1 ) room "
                          "   where %2 ) calls ")
               .arg(selects.join(QStringLiteral(" union all ")), NotClosedCondition(QStringLiteral("room")));
    return text;
}

// Writes the calls that `calls` (FreeCalls) selects as rows of the bills' calls: of stay :djlsh and bill number
// :HuanFangId, in room :RoomNum, closed at :XieRuTime (the values in `p`).
void InsertCallRows(const QString &calls, const TqvSqlParams &p)
{
    g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (HdTable, HdId, djlsh, HuanFangId, RoomNum, startDateTime, "
                                      "                 callMoney, XieRuTime) "
                                      " select calls.HdTable, calls.id, :djlsh, :HuanFangId, :RoomNum, "
                                      "        calls.startDateTime, calls.callMoney, :XieRuTime from ")
                               .arg(QLatin1String(stayschema::kBillCalls)) +
                           calls,
                       p);
}

// The count and sum of the statement's first two columns (0 over no rows).
TCallsFigure QueryFigure(const QString &sql, const TqvSqlParams &params)
{
    const QVariantList row = g_SqlFunc->QueryRow(sql, params);
    TCallsFigure figure;
    if (row.size() >= 2) {
        figure.Count = row[0].toInt();
        figure.Money = row[1].isNull() ? 0.0 : row[1].toDouble();
    }
    return figure;
}

// The time a bill covers: from the stay's start in the room to `end`, cut to `closed` when that is earlier;
// false when the time is empty.
bool BillTime(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end, const QDateTime &closed,
              int beforeChange, QDateTime &from, QDateTime &to)
{
    from = StayTimeStart(djlsh, room, OrDayZero(start), beforeChange);
    to = OrDayZero(end);
    if (closed.isValid() && WholeSeconds(closed) < to)
        to = WholeSeconds(closed);
    return from <= to;
}

void AddBillParams(TqvSqlParams &p, const TStayBill &bill)
{
    p.Add(QStringLiteral("djlsh"), bill.djlsh, ftInteger);
    p.Add(QStringLiteral("HuanFangId"), bill.huanFangId, ftInteger);
}

// The calls kept for stay `djlsh` in `room`, of those started from `since` on when it is given (as posted).
TCallsFigure KeptCallsFigure(int djlsh, const QString &room, const QDateTime &since)
{
    TqvSqlParams p;
    AddBillParams(p, {djlsh, kKeptForStay});
    p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
    QString sql = QStringLiteral(" select count(*) as n, sum(callMoney) as hf from %1 "
                                 " where djlsh = :djlsh and HuanFangId = :HuanFangId and RoomNum = :RoomNum ")
                      .arg(QLatin1String(stayschema::kBillCalls));
    if (since.isValid()) {
        p.Add(QStringLiteral("fromtime"), WholeSeconds(since), ftDateTime);
        sql += QStringLiteral(" and startDateTime >= :fromtime ");
    }
    return QueryFigure(sql, p);
}

// A piece of a room's time, whole seconds, both ends included.
struct TPiece {
    QDateTime from, to;
};

// [from, to] less the pieces `taken` (any order): what is left, in order.
std::vector<TPiece> CutOut(const QDateTime &from, const QDateTime &to, std::vector<TPiece> taken)
{
    std::sort(taken.begin(), taken.end(), [](const TPiece &a, const TPiece &b) { return a.from < b.from; });
    std::vector<TPiece> left;
    QDateTime cursor = from;
    for (const TPiece &t : taken) {
        if (t.to < cursor)
            continue;
        if (t.from > to)
            break;
        if (t.from > cursor)
            left.push_back({cursor, t.from.addSecs(-1)});
        cursor = t.to.addSecs(1);
        if (cursor > to)
            return left;
    }
    if (cursor <= to)
        left.push_back({cursor, to});
    return left;
}

// The pieces of the bills' times in [from, to] that `which` picks of those of the room :UserName (`t`; the stay
// :djlsh).
std::vector<TPiece> BillTimesIn(const QString &which, int djlsh, const QString &room, const QDateTime &from,
                                const QDateTime &to)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("UserName"), room.trimmed(), ftString);
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    p.Add(QStringLiteral("fromtime"), WholeSeconds(from), ftDateTime);
    p.Add(QStringLiteral("totime"), WholeSeconds(to), ftDateTime);
    auto q = NewQuery();
    q->FetchBlockSize = 0;
    q->SQL.SetText(QStringLiteral(" select t.FromTime, t.ToTime from %1 t where %2 "
                                  "   and t.ToTime >= :fromtime and t.FromTime <= :totime ")
                       .arg(QLatin1String(stayschema::kBillTimes), which));
    AssignSqlParams(&q->Parameters, p.Params());
    q->Open();
    std::vector<TPiece> times;
    for (q->First(); !q->Eof(); q->Next())
        times.push_back({ReadDateTime(q->Fields()[0]), ReadDateTime(q->Fields()[1])});
    q->Close();
    return times;
}

// The times in [from, to] that are not stay `djlsh`'s in `room`: the closed times of the other stays there, and
// its own checked-out times.
std::vector<TPiece> OtherStaysTimes(int djlsh, const QString &room, const QDateTime &from, const QDateTime &to)
{
    return BillTimesIn(NotTheStaysCondition(), djlsh, room, from, to);
}

// The closed times stay `djlsh`'s own bills keep in `room` within [from, to].
std::vector<TPiece> OwnBillsTimes(int djlsh, const QString &room, const QDateTime &from, const QDateTime &to)
{
    return BillTimesIn(QStringLiteral(" t.RoomNum = :UserName and t.djlsh = :djlsh and t.HuanFangId >= 0 "), djlsh,
                       room, from, to);
}

// Writes the time `bill` took in `room` (its pieces; closed at `closed`).
void KeepBillTime(const TStayBill &bill, const QString &room, const std::vector<TPiece> &pieces,
                  const QDateTime &closed)
{
    for (const TPiece &piece : pieces) {
        TqvSqlParams p;
        AddBillParams(p, bill);
        p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
        p.Add(QStringLiteral("FromTime"), WholeSeconds(piece.from), ftDateTime);
        p.Add(QStringLiteral("ToTime"), WholeSeconds(piece.to), ftDateTime);
        p.Add(QStringLiteral("XieRuTime"), closed.isValid() ? QVariant(WholeSeconds(closed)) : QVariant(), ftDateTime);
        g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (djlsh, HuanFangId, RoomNum, FromTime, ToTime, XieRuTime) "
                                          " values (:djlsh, :HuanFangId, :RoomNum, :FromTime, :ToTime, :XieRuTime) ")
                               .arg(QLatin1String(stayschema::kBillTimes)),
                           p);
    }
}

// Keeps `time` (pieces in order) as stay `djlsh`'s checked-out time in `room` (undone at `undone`), with the
// checked-out times its first piece meets or covers of earlier undos (a bill closed again over an end typed no
// later than before) made one.
void KeepCheckedOutTime(int djlsh, const QString &room, std::vector<TPiece> time, const QDateTime &undone)
{
    if (time.empty())
        return;
    TqvSqlParams p;
    AddBillParams(p, {djlsh, kCheckedOutTime});
    p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
    p.Add(QStringLiteral("fromtime"), time.front().from.addSecs(-1), ftDateTime);
    const QString met = QStringLiteral(" from %1 where djlsh = :djlsh and HuanFangId = :HuanFangId "
                                       " and RoomNum = :RoomNum and ToTime >= :fromtime ")
                            .arg(QLatin1String(stayschema::kBillTimes));
    {
        auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select min(FromTime) ") + met);
        AssignSqlParams(&q->Parameters, p.Params());
        q->Open();
        const QDateTime first = q->IsEmpty() ? QDateTime() : ReadDateTime(q->Fields()[0]);
        q->Close();
        if (first.isValid() && first < time.front().from)
            time.front().from = first;
    }
    g_SqlFunc->ExecSql(QStringLiteral(" delete ") + met, p);
    KeepBillTime({djlsh, kCheckedOutTime}, room, time, undone);
}

// The calls a closed bill holds, of those started from `from` on.
TCallsFigure BillCallsFigure(const TStayBill &bill, const QDateTime &from = QDateTime())
{
    TqvSqlParams p;
    AddBillParams(p, bill);
    QString sql = QStringLiteral(" select count(*) as n, sum(callMoney) as hf from %1 "
                                 " where djlsh = :djlsh and HuanFangId = :HuanFangId ")
                      .arg(QLatin1String(stayschema::kBillCalls));
    if (from.isValid()) {
        p.Add(QStringLiteral("fromtime"), WholeSeconds(OrDayZero(from)), ftDateTime);
        sql += QStringLiteral(" and startDateTime >= :fromtime ");
    }
    return QueryFigure(sql, p);
}

} // namespace

QDateTime StayTimeStart(int djlsh, const QString &room, const QDateTime &stated, int beforeChange)
{
    // The stay's last room change (before `beforeChange`): when it brought the stay into this room at the time
    // stated and was written before that time, the stay had the room from the moment it was written.
    TqvSqlParams p;
    p.Add(QStringLiteral("RegNumber"), djlsh, ftInteger);
    p.Add(QStringLiteral("before"), beforeChange > 0 ? beforeChange : std::numeric_limits<int>::max(), ftInteger);
    auto q = NewQuery();
    q->SQL.SetText(
        QStringLiteral(" select NewRoom, NewRegTime, %1 from %2 "
                       " where Id = ( select max(Id) from %2 where RegNumber = :RegNumber and Id < :before ) ")
            .arg(QLatin1String(stayschema::roomchangecol::XieRuTime), QLatin1String(stayschema::kRoomChanges)));
    AssignSqlParams(&q->Parameters, p.Params());
    q->Open();
    QDateTime start = WholeSeconds(stated);
    if (!q->IsEmpty() && q->Fields()[0]->AsString().trimmed().compare(room.trimmed(), Qt::CaseInsensitive) == 0) {
        const QDateTime arrival = ReadDateTime(q->Fields()[1]);
        const QDateTime written = ReadDateTime(q->Fields()[2]);
        if (arrival == start && written.isValid() && written < start)
            start = written;
    }
    q->Close();
    return start;
}

TCallsFigure StayPhoneCalls(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                            const QDateTime &present, const QDateTime &from)
{
    // Up to the present at the latest, with the calls stamped after it: a check-out stated later closes at its
    // moment (BillClosingMoment) and takes what was stamped after the settling, so what is settled now is what
    // it will post.
    const QDateTime now = present.isValid() ? WholeSeconds(present) : PresentMoment();
    QDateTime first, last;
    BillTime(djlsh, room, start, end, now, 0, first, last); // an empty time still takes the calls stamped ahead
    TqvSqlParams p;
    const QDateTime since = from.isValid() ? OrDayZero(from) : QDateTime();
    const QString calls = FreeCalls(djlsh, room, {first, last, now, since}, p);
    TCallsFigure figure =
        QueryFigure(QStringLiteral(" select count(*) as n, sum(calls.callMoney) as hf from ") + calls, p);
    // With the calls an undone check-out gave back to the stay.
    const TCallsFigure kept = KeptCallsFigure(djlsh, room, since);
    figure.Count += kept.Count;
    figure.Money += kept.Money;
    return figure;
}

double SumStayPhoneCharges(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &from, const QDateTime &present)
{
    return StayPhoneCalls(djlsh, room, start, end, present, from).Money;
}

TCallsFigure PostBillCalls(const TStayBill &bill, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &closed, const QDateTime &aheadAfter)
{
    QDateTime from, to;
    const bool timed = BillTime(bill.djlsh, room, start, end, closed, bill.huanFangId, from, to);
    QDateTime ahead;
    if (aheadAfter.isValid())
        ahead = closed.isValid() ? std::min(WholeSeconds(aheadAfter), WholeSeconds(closed)) : WholeSeconds(aheadAfter);
    {
        // The calls an undone check-out gave back to the stay in this room are this bill's.
        TqvSqlParams p;
        AddBillParams(p, bill);
        p.Add(QStringLiteral("kept"), kKeptForStay, ftInteger);
        p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
        p.Add(QStringLiteral("XieRuTime"), closed.isValid() ? QVariant(WholeSeconds(closed)) : QVariant(), ftDateTime);
        g_SqlFunc->ExecSql(QStringLiteral(" update %1 set HuanFangId = :HuanFangId, XieRuTime = :XieRuTime "
                                          " where djlsh = :djlsh and HuanFangId = :kept and RoomNum = :RoomNum ")
                               .arg(QLatin1String(stayschema::kBillCalls)),
                           p);
    }
    if (timed || ahead.isValid()) {
        TqvSqlParams p;
        p.Add(QStringLiteral("HuanFangId"), bill.huanFangId, ftInteger);
        p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
        p.Add(QStringLiteral("XieRuTime"), closed.isValid() ? QVariant(WholeSeconds(closed)) : QVariant(), ftDateTime);
        const QString calls = FreeCalls(bill.djlsh, room, {from, to, ahead, QDateTime()}, p);
        InsertCallRows(calls, p);
    }
    // The time it took: what no other stay's closed time holds now.
    if (timed)
        KeepBillTime(bill, room, CutOut(from, to, OtherStaysTimes(bill.djlsh, room, from, to)), closed);
    return BillCallsFigure(bill);
}

double SumBillCalls(const TStayBill &bill, const QDateTime &from)
{
    return BillCallsFigure(bill, from).Money;
}

QDateTime StayTimeEnd(const QDateTime &stated, bool typed, const QDateTime &moment)
{
    return typed ? stated : moment;
}

void ReleaseCheckOutCalls(int djlsh, const QString &room, const QDateTime &statedEnd, const QDateTime &closed)
{
    TqvSqlParams p;
    AddBillParams(p, {djlsh, 0});
    // Where the bill's time ended (its last piece; without one, the end stated or the moment it closed, whichever
    // came first): from the next second to the undo the stay was checked out.
    QDateTime ended = [&] {
        auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select max(ToTime) from %1 where djlsh = :djlsh and HuanFangId = :HuanFangId ")
                           .arg(QLatin1String(stayschema::kBillTimes)));
        AssignSqlParams(&q->Parameters, p.Params());
        q->Open();
        const QDateTime last = q->IsEmpty() ? QDateTime() : ReadDateTime(q->Fields()[0]);
        q->Close();
        return last;
    }();
    if (!ended.isValid()) {
        ended = statedEnd.isValid() ? WholeSeconds(statedEnd) : QDateTime();
        if (closed.isValid() && (!ended.isValid() || WholeSeconds(closed) < ended))
            ended = WholeSeconds(closed);
    }
    const QDateTime undone = PresentMoment();
    // Less the times the stay's own bills there keep (a room change out and back in under times typed before
    // it): he had the room then by those bills.
    if (ended.isValid() && ended.addSecs(1) <= undone.addSecs(-1)) {
        const QDateTime from = ended.addSecs(1), to = undone.addSecs(-1);
        KeepCheckedOutTime(djlsh, room, CutOut(from, to, OwnBillsTimes(djlsh, room, from, to)), undone);
    }
    // A call the bill took for its stamp after the moment it closed (outside every piece of its time) stays with
    // the stay: it made the call, and the time of its stamp may be another guest's by now.
    TqvSqlParams kept;
    AddBillParams(kept, {djlsh, 0});
    kept.Add(QStringLiteral("kept"), kKeptForStay, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update %1 set HuanFangId = :kept "
                                      " where djlsh = :djlsh and HuanFangId = :HuanFangId "
                                      "   and not exists ( select t.Id from %2 t where t.djlsh = :djlsh "
                                      "                      and t.HuanFangId = :HuanFangId "
                                      "                      and t.FromTime <= %1.startDateTime "
                                      "                      and t.ToTime >= %1.startDateTime ) ")
                           .arg(QLatin1String(stayschema::kBillCalls), QLatin1String(stayschema::kBillTimes)),
                       kept);
    for (const char *table : {stayschema::kBillCalls, stayschema::kBillTimes})
        g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where djlsh = :djlsh and HuanFangId = :HuanFangId ")
                               .arg(QLatin1String(table)),
                           p);
    // The guest is back from now: what the room's phones did before, stamped after now, is not his.
    KeepCallsMadeBeforeArrival(djlsh, room, undone);
}

void KeepCallsMadeBeforeArrival(int djlsh, const QString &room, const QDateTime &arrived)
{
    const QDateTime at = WholeSeconds(arrived);
    TqvSqlParams p;
    p.Add(QStringLiteral("HuanFangId"), kMadeBeforeArrival, ftInteger);
    p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
    p.Add(QStringLiteral("XieRuTime"), at, ftDateTime);
    // No time of the stay's, only the stamps after the arrival.
    const QString calls = FreeCalls(djlsh, room, {at.addSecs(1), at, at, QDateTime()}, p);
    InsertCallRows(calls, p);
}

QString OpenBillCallCondition(const QString &table, const QString &starts)
{
    return QStringLiteral(" and ( ( ") + starts + QStringLiteral(" and ") + NotHeldCondition(table) +
           QStringLiteral(" and ") + NotClosedCondition(table) + QStringLiteral(" ) or ") +
           KeptForStayCondition(table) + QStringLiteral(" ) ");
}

namespace {

// A closed bill as the upgrade knows it: its room, its time as stated (or as its calls show it) and the
// moment it closed.
struct TOldBill {
    TStayBill bill;
    QString room;
    QDateTime start, end, closed;
};

void ReadOldBills(const QString &sql, bool change, std::vector<TOldBill> &bills)
{
    auto q = NewQuery();
    q->FetchBlockSize = 0;
    q->SQL.SetText(sql);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TOldBill b;
        b.bill = {q->Fields()[0]->AsInteger(), change ? q->Fields()[1]->AsInteger() : 0};
        b.room = q->Fields()[2]->AsString().trimmed();
        b.start = ReadDateTime(q->Fields()[3]);
        b.end = ReadDateTime(q->Fields()[4]);
        const QDateTime written = ReadDateTime(q->Fields()[5]);
        b.closed = written.isValid() ? written : b.end;
        if (b.start.isValid() && b.end.isValid() && !b.room.isEmpty())
            bills.push_back(b);
    }
    q->Close();
}

// The check-out records and room-change rows: the bills the records still tell of.
std::vector<TOldBill> RecordedBills()
{
    std::vector<TOldBill> bills;
    ReadOldBills(QStringLiteral(" select djlsh, 0, RoomNum, djTime, jzTime, %1 from %2 ")
                     .arg(QLatin1String(stayschema::kCheckOutWritten), QLatin1String(stayschema::kCheckedOut)),
                 false, bills);
    ReadOldBills(QStringLiteral(" select RegNumber, Id, OldRoom, OldRegTime, NewRegTime, %1 from %2 ")
                     .arg(QLatin1String(stayschema::roomchangecol::XieRuTime), QLatin1String(stayschema::kRoomChanges)),
                 true, bills);
    return bills;
}

// The bills whose calls are posted but whose record is gone (deleted): the room, the first and the last call,
// and the moment the bill closed where the postings know it; the time runs from the first call to that moment
// (to the last call where it is not known): a call of that guest reported after the bill closed stays his.
std::vector<TOldBill> BillsOfPostingsOnly()
{
    std::vector<TOldBill> bills;
    ReadOldBills(QStringLiteral(" select z.djlsh, z.HuanFangId, max(z.RoomNum), min(z.startDateTime), "
                                "        max(z.startDateTime), max(z.XieRuTime) from %1 z "
                                " where ( z.HuanFangId = 0 and not exists ( select c.djlsh from %2 c "
                                "                                          where c.djlsh = z.djlsh ) ) "
                                "    or ( z.HuanFangId > 0 and not exists ( select h.Id from %3 h "
                                "                                           where h.Id = z.HuanFangId ) ) "
                                " group by z.djlsh, z.HuanFangId ")
                     .arg(QLatin1String(stayschema::kBillCalls), QLatin1String(stayschema::kCheckedOut),
                          QLatin1String(stayschema::kRoomChanges)),
                 true, bills);
    for (TOldBill &b : bills) {
        b.end = b.closed; // ReadOldBills: the moment written, else the last call
        b.start = std::min(b.start, b.end);
    }
    return bills;
}

// The bills' times as they were kept whole, one per bill (the version before the pieces).
std::vector<TOldBill> KeptWholeTimes()
{
    std::vector<TOldBill> bills;
    ReadOldBills(QStringLiteral(" select djlsh, HuanFangId, max(RoomNum), min(FromTime), max(ToTime), "
                                "        max(XieRuTime) from %1 group by djlsh, HuanFangId ")
                     .arg(QLatin1String(stayschema::kBillTimes)),
                 true, bills);
    return bills;
}

// In the order the bills closed; in one second a room change before a check-out (a stay leaves a room before it
// leaves the hotel), then by their rows.
void SortByClosing(std::vector<TOldBill> &bills)
{
    std::stable_sort(bills.begin(), bills.end(), [](const TOldBill &a, const TOldBill &b) {
        if (a.closed != b.closed)
            return a.closed < b.closed;
        if ((a.bill.huanFangId == 0) != (b.bill.huanFangId == 0))
            return a.bill.huanFangId != 0;
        return a.bill.huanFangId != b.bill.huanFangId ? a.bill.huanFangId < b.bill.huanFangId
                                                      : a.bill.djlsh < b.bill.djlsh;
    });
}

// Writes the times of `bills` (sorted by closing, each with its whole time from `start` to `end`) as the
// bills would have kept them: each less the times the earlier ones of other stays in its room kept.
void KeepTimesInClosingOrder(const std::vector<TOldBill> &bills, THotelProgress &progress)
{
    struct TKept {
        int djlsh;
        TPiece piece;
    };
    std::map<QString, std::vector<TKept>> rooms; // by the room's number, upper case
    for (const TOldBill &b : bills) {
        progress.Step(QStringLiteral("正在为新版本整理已退房客人的话费帐单(只需整理这一次),请稍候..."), 1);
        std::vector<TKept> &kept = rooms[b.room.toUpper()];
        std::vector<TPiece> others;
        for (const TKept &k : kept)
            if (k.djlsh != b.bill.djlsh && k.piece.to >= b.start && k.piece.from <= b.end)
                others.push_back(k.piece);
        const std::vector<TPiece> pieces = CutOut(WholeSeconds(b.start), WholeSeconds(b.end), others);
        KeepBillTime(b.bill, b.room, pieces, b.closed);
        for (const TPiece &piece : pieces)
            kept.push_back({b.bill.djlsh, piece});
    }
}

// The markers of a database whose closed bills have their calls, their times, and their times in pieces
// (counter rows that stay at 1).
const char kCallsMarker[] = "ZhangDanHuaDan";
const char kTimesMarker[] = "ZhangDanShiDuan";
const char kPiecesMarker[] = "ZhangDanShiDuanFenDuan";

bool Marked(const char *marker)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QLatin1String(marker), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from QvSerial where SerialName = :SerialName "), p) > 0;
}

void Mark(const char *marker)
{
    if (Marked(marker))
        return;
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QLatin1String(marker), ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" insert into QvSerial (SerialName, LastValue) values (:SerialName, 1) "), p);
}

// A bill's time is kept in pieces: the key that held one row per bill goes, one per piece guards them.
void UpgradeBillTimesIndex()
{
    g_SqlFunc->ExecSql(QStringLiteral(" drop index if exists UX_ZhangDanShiDuan_Bill "));
    g_SqlFunc->ExecSql(QStringLiteral(" create unique index if not exists UX_ZhangDanShiDuan_Piece "
                                      " on %1 (djlsh, HuanFangId, FromTime) ")
                           .arg(QLatin1String(stayschema::kBillTimes)));
}

} // namespace

void BuildBillCallsOnce()
{
    for (const char *table : {stayschema::kBillCalls, stayschema::kBillTimes, stayschema::kCheckedOut,
                              stayschema::kRoomChanges, "QvSerial"})
        if (!dmConnect->TableExists(QLatin1String(table)))
            return;
    for (const char *table : kBillCallTables)
        if (!dmConnect->TableExists(QLatin1String(table)))
            return;
    const bool callsKept = Marked(kCallsMarker);
    const bool timesKept = Marked(kTimesMarker);
    const bool piecesKept = Marked(kPiecesMarker);
    if (callsKept && timesKept && piecesKept)
        return;
    std::vector<TOldBill> bills;
    if (!callsKept) {
        bills = RecordedBills();
    } else if (!timesKept) {
        bills = RecordedBills();
        const std::vector<TOldBill> deleted = BillsOfPostingsOnly();
        bills.insert(bills.end(), deleted.begin(), deleted.end());
    } else {
        bills = KeptWholeTimes();
    }
    SortByClosing(bills);
    auto progress = OpenHotelProgress(0, static_cast<int>(bills.size()), false);
    QvTransaction([&] {
        UpgradeBillTimesIndex();
        if (callsKept && timesKept) {
            // Each whole time becomes what its bill took: the times kept before it are cut out of it.
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(QLatin1String(stayschema::kBillTimes)));
            KeepTimesInClosingOrder(bills, *progress);
        } else if (callsKept) {
            // The calls were posted as the bills closed: only their times are written down, from the records
            // (moved as the bills moved them) or from the calls of a deleted record.
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(QLatin1String(stayschema::kBillTimes)));
            for (TOldBill &b : bills) {
                QDateTime from, to;
                if (!BillTime(b.bill.djlsh, b.room, b.start, b.end, b.closed, b.bill.huanFangId, from, to))
                    to = from.addSecs(-1); // an empty time: nothing to keep
                b.start = from;
                b.end = to;
            }
            KeepTimesInClosingOrder(bills, *progress);
        } else {
            // Nothing was posted: the bills close again in their order. What the exchange stored when is not
            // known, so no call is taken for its stamp after the moment a bill closed.
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(QLatin1String(stayschema::kBillTimes)));
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(QLatin1String(stayschema::kBillCalls)));
            for (const TOldBill &b : bills) {
                progress->Step(QStringLiteral("正在为新版本整理已退房客人的话费帐单(只需整理这一次),请稍候..."), 1);
                PostBillCalls(b.bill, b.room, b.start, b.end, b.closed, QDateTime());
            }
        }
        Mark(kCallsMarker);
        Mark(kTimesMarker);
        Mark(kPiecesMarker);
    });
}

QDateTime PresentMoment()
{
    if (!ServerBackEnd()) {
        const QDateTime now = qvclock::Now();
        return now.time().msec() > 0 ? WholeSeconds(now).addSecs(1) : now;
    }
    // The server's clock as it runs (localtimestamp would be the start of the transaction, which may have
    // waited for the lock while calls were stored), in the session's time like the server time.
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select date_trunc('second', cast(clock_timestamp() as timestamp) "
                                  "                           + interval '999999 microseconds') as moment "));
    q->Open();
    const QDateTime moment = q->IsEmpty() ? QDateTime() : ReadDateTime(q->Fields()[0]);
    q->Close();
    if (!moment.isValid())
        throw Exception(QStringLiteral("The server did not tell its time."));
    return moment;
}

QDateTime BillClosingMoment()
{
    return PresentMoment();
}

void StampCheckOutClosed(int djlsh, const QDateTime &moment)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("moment"), moment, ftDateTime);
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update %1 set %2 = :moment where djlsh = :djlsh ")
                           .arg(QLatin1String(stayschema::kCheckedOut), QLatin1String(stayschema::kCheckOutWritten)),
                       p);
}
