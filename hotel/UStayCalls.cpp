// Which of a room's calls a stay's bill holds (the rule is told in UStayCalls.h).
#include "hotel/UStayCalls.h"

#include "core/Uqvsqlfunc.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "platform/UqvClock.h"
#include "rating/UDHCXOption.h"

#include <algorithm>
#include <functional>

using namespace hotelstay;

namespace {

// A time as the tables hold it: whole seconds (a date-time parameter drops its milliseconds).
QDateTime WholeSeconds(const QDateTime &t)
{
    return t.addMSecs(-t.time().msec());
}

// The end of a time that has not ended, and the closing of a bill not yet closed: a stay in house.
const QDateTime &OpenEnd()
{
    static const QDateTime end(QDate(9999, 12, 31), QTime(23, 59, 59));
    return end;
}

// A closed time's end: the end stated, or the moment its bill was written when that is earlier. Rows written
// before the moment was kept have none: their stated end.
QDateTime ClosedEnd(const QDateTime &stated, const QDateTime &written)
{
    return written.isValid() && written < stated ? written : stated;
}

// When a closed time's bill closed: the moment written, else (older rows) its stated end.
QDateTime ClosedAt(const QDateTime &stated, const QDateTime &written)
{
    return written.isValid() ? written : stated;
}

// A stay's time in the room, from its check-in or arrival to its check-out or departure (OpenEnd: in house
// there), its undone absences not yet taken out; `closed`: when the bill that ended it closed (OpenEnd: not
// yet).
struct TSpan {
    int djlsh = 0;
    QDateTime from, to, closed;
};

// An undone check-out: the stay was away strictly between `out` (the check-out undone, at the earlier of its
// stated time and the moment it was written) and `back` (the undo), that is from the second after the one to
// the second before the other (the tables hold whole seconds); `closed`: when that check-out was written.
struct TAbsence {
    int id = 0;
    int djlsh = 0;
    QDateTime out, back, closed;
};

// A part of a stay's time in the room (both ends included): `away` while it was checked out before an undo
// (`undo`: the undo's row), else the stay had the room; `closed`: when the first bill holding it closed.
struct TPart {
    int djlsh = 0;
    QDateTime from, to, closed;
    bool away = false;
    int undo = 0;
};

// The span cut by the stay's absences into the times it had the room and the times it was away. A time it
// had the room up to a check-out that was undone was held by that check-out's bill; a time away, by the
// stay's next bill after the undo: its next check-out or room change, or the one ending the span.
QList<TPart> PartsOf(const TSpan &span, const QList<TAbsence> &all)
{
    QList<TAbsence> absences;
    for (const TAbsence &a : all)
        if (a.djlsh == span.djlsh && a.back > span.from && a.out < span.to)
            absences.append(a);
    std::sort(absences.begin(), absences.end(), [](const TAbsence &a, const TAbsence &b) { return a.out < b.out; });
    const auto nextClosing = [&](const TAbsence &a) {
        QDateTime closed = span.closed;
        for (const TAbsence &b : all)
            if (b.djlsh == a.djlsh && b.id > a.id)
                closed = std::min(closed, b.closed);
        return closed;
    };
    QList<TPart> parts;
    QDateTime at = span.from;
    for (const TAbsence &a : absences) {
        if (at <= a.out)
            parts.append({span.djlsh, at, a.out, a.closed, false, 0});
        const QDateTime awayFrom = std::max(at, a.out.addSecs(1));
        const QDateTime awayTo = std::min(span.to, a.back.addSecs(-1));
        if (awayFrom <= awayTo)
            parts.append({span.djlsh, awayFrom, awayTo, nextClosing(a), true, a.id});
        at = std::max(at, a.back);
    }
    if (at <= span.to)
        parts.append({span.djlsh, at, span.to, span.closed, false, 0});
    return parts;
}

// Whether part `q` of another stay's time (or of this stay's earlier time in the room) holds the calls it
// shares with part `p` of the time being billed: the bill that closed first holds them.
bool HoldsShared(const TPart &q, const TPart &p)
{
    if (q.closed != p.closed)
        return q.closed < p.closed;
    // Closed in the same second (or neither closed).
    if (q.away != p.away)
        return !q.away; // a stay that had the room, not one that was away
    if (q.away)
        return q.undo < p.undo; // both away: the one undone first left again first
    if (q.to != p.to)
        return q.to < p.to; // the time that ended first
    if (q.from != p.from)
        return q.from < p.from;
    return q.djlsh < p.djlsh;
}

// Runs a statement with the parameters and hands each row to `row`.
void ForEachRow(const QString &sql, const TqvSqlParams &params, const std::function<void(TDataSet *)> &row)
{
    auto q = NewQuery();
    q->FetchBlockSize = 0;
    q->SQL.SetText(sql);
    AssignSqlParams(&q->Parameters, params.Params());
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        row(q.get());
    q->Close();
}

QDateTime DateTimeAt(TDataSet *q, int index)
{
    return ReadDateTime(q->Fields()[index]);
}

// A closed time read from a row of the stay's number, its start, its stated end and the moment it was written.
void AddClosedSpan(QList<TSpan> &spans, TDataSet *q)
{
    const QDateTime stated = DateTimeAt(q, 2);
    const QDateTime written = DateTimeAt(q, 3);
    TSpan s{q->Fields()[0]->AsInteger(), DateTimeAt(q, 1), ClosedEnd(stated, written), ClosedAt(stated, written)};
    if (s.from.isValid() && s.to.isValid())
        spans.append(s);
}

// The other stays' times in the room that meet the span: checked-out stays, stays that left the room by a
// room change (this stay's own earlier times there too), a stay in house there. `end`: the end of the span
// as stated (the room-change row ending there is its own).
QList<TSpan> OtherSpans(const TSpan &own, const QString &room, const QDateTime &end)
{
    QList<TSpan> spans;
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("djlsh"), own.djlsh, ftInteger);
    p.Add(QStringLiteral("fromtime"), own.from, ftDateTime);
    p.Add(QStringLiteral("totime"), own.to, ftDateTime);
    p.Add(QStringLiteral("endtime"), end, ftDateTime);
    ForEachRow(QStringLiteral(" select djlsh, djTime, jzTime, %1 from LvKeJieZhangJiLu "
                              " where RoomNum = :RoomNum and djlsh <> :djlsh "
                              "   and jzTime >= :fromtime and djTime <= :totime ")
                   .arg(QLatin1String(stayschema::kCheckOutWritten)),
               p, [&](TDataSet *q) { AddClosedSpan(spans, q); });
    ForEachRow(QStringLiteral(" select RegNumber, OldRegTime, NewRegTime, %1 from HuanFangJiLu "
                              " where OldRoom = :RoomNum and NewRegTime >= :fromtime and OldRegTime <= :totime "
                              "   and ( RegNumber <> :djlsh or NewRegTime < :endtime ) ")
                   .arg(QLatin1String(stayschema::roomchangecol::XieRuTime)),
               p, [&](TDataSet *q) { AddClosedSpan(spans, q); });
    ForEachRow(QStringLiteral(" select djlsh, djTime from RuZhuDengJi "
                              " where RoomNum = :RoomNum and djlsh <> :djlsh and djTime <= :totime "),
               p, [&](TDataSet *q) {
                   TSpan s{q->Fields()[0]->AsInteger(), DateTimeAt(q, 1), OpenEnd(), OpenEnd()};
                   if (s.from.isValid())
                       spans.append(s);
               });
    return spans;
}

// The times of deleted check-out records in the room that meet the period, as they were cut when deleted.
QList<TPart> DeletedParts(const QString &room, const QDateTime &from, const QDateTime &to)
{
    QList<TPart> parts;
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
    ForEachRow(QStringLiteral(" select djlsh, FromTime, ToTime, CloseTime, BAway from %1 "
                              " where RoomNum = :RoomNum and ToTime >= :fromtime and FromTime <= :totime ")
                   .arg(QLatin1String(stayschema::kDeletedStayTimes)),
               p, [&](TDataSet *q) {
                   TPart part{q->Fields()[0]->AsInteger(),
                              DateTimeAt(q, 1),
                              DateTimeAt(q, 2),
                              DateTimeAt(q, 3),
                              q->Fields()[4]->AsBoolean(),
                              0};
                   if (part.from.isValid() && part.to.isValid() && part.closed.isValid())
                       parts.append(part);
               });
    return parts;
}

// Undone check-outs read by `sql` (columns Id, djlsh, jzTime, jzXieRuTime, FanJzTime).
QList<TAbsence> ReadAbsences(const QString &sql, const TqvSqlParams &p)
{
    QList<TAbsence> absences;
    ForEachRow(sql.arg(QLatin1String(stayschema::kUndoneCheckOuts)), p, [&](TDataSet *q) {
        const QDateTime stated = DateTimeAt(q, 2);
        const QDateTime written = DateTimeAt(q, 3);
        TAbsence a{q->Fields()[0]->AsInteger(), q->Fields()[1]->AsInteger(), ClosedEnd(stated, written),
                   DateTimeAt(q, 4), ClosedAt(stated, written)};
        if (a.out.isValid() && a.back.isValid())
            absences.append(a);
    });
    return absences;
}

// The undone check-outs of the room that meet the period.
QList<TAbsence> AbsencesIn(const QString &room, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
    return ReadAbsences(QStringLiteral(" select Id, djlsh, jzTime, jzXieRuTime, FanJzTime from %1 "
                                       " where RoomNum = :RoomNum and FanJzTime > :fromtime "
                                       "   and ( jzTime < :totime or jzXieRuTime < :totime ) "),
                        p);
}

} // namespace

TStayCallTimes StayCallTimes(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                             const QDateTime &from, const QDateTime &closedAt)
{
    TStayCallTimes calls;
    calls.room = room.trimmed();
    calls.from = OrDayZero(start);
    if (from.isValid() && OrDayZero(from) > calls.from)
        calls.from = OrDayZero(from);
    // The times as the tables hold them: whole seconds.
    const QDateTime stated = WholeSeconds(OrDayZero(end));
    const QDateTime closed = closedAt.isValid() ? WholeSeconds(closedAt) : OpenEnd();
    calls.to = closedAt.isValid() ? ClosedEnd(stated, closed) : OrDayZero(end);
    const TSpan own{djlsh, WholeSeconds(OrDayZero(start)), WholeSeconds(calls.to), closed};
    if (own.to < own.from || calls.to < calls.from)
        return calls;
    const QList<TSpan> others = OtherSpans(own, calls.room, stated);
    const QList<TPart> deleted = DeletedParts(calls.room, own.from, own.to);
    if (others.isEmpty() && deleted.isEmpty())
        return calls;
    QDateTime earliest = own.from;
    for (const TSpan &s : others)
        earliest = std::min(earliest, s.from);
    const QList<TAbsence> absences = AbsencesIn(calls.room, earliest, own.to);
    const QList<TPart> ownParts = PartsOf(own, absences);
    QList<TPart> otherParts = deleted;
    for (const TSpan &other : others)
        otherParts += PartsOf(other, absences);
    QList<QPair<QDateTime, QDateTime>> excluded;
    for (const TPart &q : otherParts)
        for (const TPart &p : ownParts) {
            const QDateTime a = std::max(p.from, q.from), b = std::min(p.to, q.to);
            if (a <= b && HoldsShared(q, p))
                excluded.append({a, b});
        }
    // One period for periods that overlap, in time order.
    std::sort(excluded.begin(), excluded.end());
    for (const auto &period : excluded) {
        if (!calls.excluded.isEmpty() && period.first <= calls.excluded.last().second)
            calls.excluded.last().second = std::max(calls.excluded.last().second, period.second);
        else
            calls.excluded.append(period);
    }
    return calls;
}

double SumStayPhoneCharges(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &from)
{
    return SumStayPhoneCharges(StayCallTimes(djlsh, room, start, end), from);
}

double SumStayPhoneCharges(TStayCallTimes calls, const QDateTime &from)
{
    if (from.isValid() && OrDayZero(from) > calls.from)
        calls.from = OrDayZero(from);
    // A copy of the program's options: the sum sets its kinds and the account flag in the options it works
    // on, and the shared ones stay as the windows left them.
    TDHCXOption options = *g_DhcxOptMgr.GetOption();
    return options.SumRoomPhoneCharges(calls.room, calls.from, calls.to, calls.excluded);
}

void KeepDeletedStayTimes(int djlsh)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    // The stay's times in rooms: its last one, ended by its check-out, and those it left by room changes.
    struct TRoomSpan {
        QString room;
        TSpan span;
    };
    QList<TRoomSpan> spans;
    const auto add = [&](TDataSet *q) {
        QList<TSpan> one;
        AddClosedSpan(one, q);
        if (!one.isEmpty())
            spans.append({q->Fields()[4]->AsString().trimmed(), one.first()});
    };
    ForEachRow(QStringLiteral(" select djlsh, djTime, jzTime, %1, RoomNum from LvKeJieZhangJiLu where djlsh = :djlsh ")
                   .arg(QLatin1String(stayschema::kCheckOutWritten)),
               p, add);
    ForEachRow(QStringLiteral(" select RegNumber, OldRegTime, NewRegTime, %1, OldRoom from HuanFangJiLu "
                              " where RegNumber = :djlsh ")
                   .arg(QLatin1String(stayschema::roomchangecol::XieRuTime)),
               p, add);
    for (const TRoomSpan &s : spans) {
        TqvSqlParams r;
        r.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        r.Add(QStringLiteral("RoomNum"), s.room, ftString);
        const QList<TAbsence> absences =
            ReadAbsences(QStringLiteral(" select Id, djlsh, jzTime, jzXieRuTime, FanJzTime from %1 "
                                        " where djlsh = :djlsh and RoomNum = :RoomNum "),
                         r);
        for (const TPart &part : PartsOf(s.span, absences)) {
            TqvSqlParams w;
            w.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
            w.Add(QStringLiteral("RoomNum"), s.room, ftString);
            w.Add(QStringLiteral("FromTime"), part.from, ftDateTime);
            w.Add(QStringLiteral("ToTime"), part.to, ftDateTime);
            w.Add(QStringLiteral("CloseTime"), part.closed, ftDateTime);
            w.Add(QStringLiteral("BAway"), part.away, ftBoolean);
            g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (djlsh, RoomNum, FromTime, ToTime, CloseTime, BAway) "
                                              " values (:djlsh, :RoomNum, :FromTime, :ToTime, :CloseTime, :BAway) ")
                                   .arg(QLatin1String(stayschema::kDeletedStayTimes)),
                               w);
        }
    }
}

QDateTime BillClosingMoment()
{
    if (!ServerBackEnd()) {
        const QDateTime now = qvclock::Now();
        return now.time().msec() > 0 ? WholeSeconds(now).addSecs(1) : now;
    }
    // The server's clock as it runs (localtimestamp would be the start of the transaction, which may have
    // waited for the lock while calls were stored), in the session's time like the server time.
    QDateTime moment;
    ForEachRow(QStringLiteral(" select date_trunc('second', cast(clock_timestamp() as timestamp) "
                              "                           + interval '999999 microseconds') as moment "),
               TqvSqlParams(), [&](TDataSet *q) { moment = DateTimeAt(q, 0); });
    if (!moment.isValid())
        throw Exception(QStringLiteral("The server did not tell its time."));
    return moment;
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
