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

// The condition on a call row `row` (its columns qualified by that name) that keeps it when it lies in no closed
// time of another stay than :djlsh in the room :UserName.
QString NotClosedCondition(const QString &row)
{
    return QStringLiteral(" not exists ( select t.Id from %1 t where t.RoomNum = :UserName and t.djlsh <> :djlsh "
                          "                and t.ToTime >= %2.startDateTime and t.FromTime <= %2.startDateTime ) ")
        .arg(QLatin1String(stayschema::kBillTimes), row);
}

// The calls a bill of stay `djlsh` in `room` from `from` to `to` takes, of every call table in one statement:
// charged, held by no bill and in no other stay's closed time in the room, each with its table (HdTable), id,
// start and money. `params` gets the values.
QString FreeCalls(int djlsh, const QString &room, const QDateTime &from, const QDateTime &to, TqvSqlParams &params)
{
    const TDHCXOption *options = g_DhcxOptMgr.GetOption(); // which ordinary local calls count
    params.Add(QStringLiteral("UserName"), room.trimmed(), ftString);
    params.Add(QStringLiteral("BAccount"), false, ftBoolean);
    params.Add(QStringLiteral("fromtime"), WholeSeconds(from), ftDateTime);
    params.Add(QStringLiteral("totime"), WholeSeconds(to), ftDateTime);
    params.Add(QStringLiteral("xiane"), options->ShiHuaFreeLimit, ftCurrency);
    params.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    QStringList tables;
    for (const char *table : kBillCallTables) {
        QString select = QStringLiteral(" select '%1' as HdTable, id, startDateTime, callMoney from %1 "
                                        " where UserName = :UserName and BAccount = :BAccount "
                                        "   and startDateTime between :fromtime and :totime ")
                             .arg(QLatin1String(table));
        if (qstrcmp(table, kLocalCalls) == 0 && !options->bshihua)
            select += QStringLiteral(" and callMoney > :xiane ");
        tables << select + QStringLiteral(" and ") + NotHeldCondition(QLatin1String(table));
    }
    // The room's free calls of the time, then the other stays' closed times once over them.
    return QStringLiteral(" ( select room.HdTable, room.id, room.startDateTime, room.callMoney from ( %1 ) room "
                          "   where %2 ) calls ")
        .arg(tables.join(QStringLiteral(" union all ")), NotClosedCondition(QStringLiteral("room")));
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

// Writes the time `bill` covered in `room` (from `from` to `to`, closed at `closed`).
void KeepBillTime(const TStayBill &bill, const QString &room, const QDateTime &from, const QDateTime &to,
                  const QDateTime &closed)
{
    TqvSqlParams p;
    AddBillParams(p, bill);
    p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
    p.Add(QStringLiteral("FromTime"), WholeSeconds(from), ftDateTime);
    p.Add(QStringLiteral("ToTime"), WholeSeconds(to), ftDateTime);
    p.Add(QStringLiteral("XieRuTime"), closed.isValid() ? QVariant(WholeSeconds(closed)) : QVariant(), ftDateTime);
    g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (djlsh, HuanFangId, RoomNum, FromTime, ToTime, XieRuTime) "
                                      " values (:djlsh, :HuanFangId, :RoomNum, :FromTime, :ToTime, :XieRuTime) ")
                           .arg(QLatin1String(stayschema::kBillTimes)),
                       p);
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

double SumStayPhoneCharges(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &from)
{
    // Up to the present at the latest: a check-out stated later closes at its moment (BillClosingMoment), so
    // what is settled now is what it will post.
    QDateTime first, last;
    if (!BillTime(djlsh, room, start, end, PresentMoment(), 0, first, last))
        return 0;
    if (from.isValid() && OrDayZero(from) > first)
        first = OrDayZero(from);
    TqvSqlParams p;
    const QString calls = FreeCalls(djlsh, room, first, last, p);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(calls.callMoney) as hf from ") + calls, p);
}

double PostBillCalls(const TStayBill &bill, const QString &room, const QDateTime &start, const QDateTime &end,
                     const QDateTime &closed)
{
    QDateTime from, to;
    if (BillTime(bill.djlsh, room, start, end, closed, bill.huanFangId, from, to)) {
        TqvSqlParams p;
        p.Add(QStringLiteral("HuanFangId"), bill.huanFangId, ftInteger);
        p.Add(QStringLiteral("RoomNum"), room.trimmed(), ftString);
        p.Add(QStringLiteral("XieRuTime"), closed.isValid() ? QVariant(WholeSeconds(closed)) : QVariant(), ftDateTime);
        const QString calls = FreeCalls(bill.djlsh, room, from, to, p);
        g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (HdTable, HdId, djlsh, HuanFangId, RoomNum, startDateTime, "
                                          "                 callMoney, XieRuTime) "
                                          " select calls.HdTable, calls.id, :djlsh, :HuanFangId, :RoomNum, "
                                          "        calls.startDateTime, calls.callMoney, :XieRuTime from ")
                                   .arg(QLatin1String(stayschema::kBillCalls)) +
                               calls,
                           p);
        KeepBillTime(bill, room, from, to, closed);
    }
    return SumBillCalls(bill);
}

double SumBillCalls(const TStayBill &bill, const QDateTime &from)
{
    TqvSqlParams p;
    AddBillParams(p, bill);
    QString sql =
        QStringLiteral(" select sum(callMoney) as hf from %1 where djlsh = :djlsh and HuanFangId = :HuanFangId ")
            .arg(QLatin1String(stayschema::kBillCalls));
    if (from.isValid()) {
        p.Add(QStringLiteral("fromtime"), WholeSeconds(OrDayZero(from)), ftDateTime);
        sql += QStringLiteral(" and startDateTime >= :fromtime ");
    }
    return g_SqlFunc->QueryFloat(sql, p);
}

void ReleaseCheckOutCalls(int djlsh)
{
    TqvSqlParams p;
    AddBillParams(p, {djlsh, 0});
    for (const char *table : {stayschema::kBillCalls, stayschema::kBillTimes})
        g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where djlsh = :djlsh and HuanFangId = :HuanFangId ")
                               .arg(QLatin1String(table)),
                           p);
}

QString OpenBillCallCondition(const QString &table)
{
    return QStringLiteral(" and ") + NotHeldCondition(table) + QStringLiteral(" and ") + NotClosedCondition(table);
}

namespace {

// A bill closed before the postings were kept, as the upgrade replays it.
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

// The markers of a database whose closed bills have their calls, and their times (counter rows that stay at 1).
const char kCallsMarker[] = "ZhangDanHuaDan";
const char kTimesMarker[] = "ZhangDanShiDuan";

bool Marked(const char *marker)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QLatin1String(marker), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from QvSerial where SerialName = :SerialName "), p) > 0;
}

void Mark(const char *marker)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QLatin1String(marker), ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" insert into QvSerial (SerialName, LastValue) values (:SerialName, 1) "), p);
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
    if (callsKept && timesKept)
        return;
    std::vector<TOldBill> bills;
    ReadOldBills(QStringLiteral(" select djlsh, 0, RoomNum, djTime, jzTime, %1 from %2 ")
                     .arg(QLatin1String(stayschema::kCheckOutWritten), QLatin1String(stayschema::kCheckedOut)),
                 false, bills);
    ReadOldBills(QStringLiteral(" select RegNumber, Id, OldRoom, OldRegTime, NewRegTime, %1 from %2 ")
                     .arg(QLatin1String(stayschema::roomchangecol::XieRuTime), QLatin1String(stayschema::kRoomChanges)),
                 true, bills);
    // In the order they closed; in one second a room change before a check-out (a stay leaves a room before it
    // leaves the hotel), then by their rows.
    std::stable_sort(bills.begin(), bills.end(), [](const TOldBill &a, const TOldBill &b) {
        if (a.closed != b.closed)
            return a.closed < b.closed;
        if ((a.bill.huanFangId == 0) != (b.bill.huanFangId == 0))
            return a.bill.huanFangId != 0;
        return a.bill.huanFangId != b.bill.huanFangId ? a.bill.huanFangId < b.bill.huanFangId
                                                      : a.bill.djlsh < b.bill.djlsh;
    });
    auto progress = OpenHotelProgress(0, static_cast<int>(bills.size()), false);
    QvTransaction([&] {
        g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(QLatin1String(stayschema::kBillTimes)));
        if (!callsKept)
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(QLatin1String(stayschema::kBillCalls)));
        for (const TOldBill &b : bills) {
            progress->Step(QStringLiteral("正在整理房间 %1 的话费帐单,请稍候...").arg(b.room), 1);
            if (!callsKept) {
                PostBillCalls(b.bill, b.room, b.start, b.end, b.closed);
                continue;
            }
            // The calls were posted as the bills closed: only their times are written down.
            QDateTime from, to;
            if (BillTime(b.bill.djlsh, b.room, b.start, b.end, b.closed, b.bill.huanFangId, from, to))
                KeepBillTime(b.bill, b.room, from, to, b.closed);
        }
        if (!callsKept)
            Mark(kCallsMarker);
        if (!timesKept)
            Mark(kTimesMarker);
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
