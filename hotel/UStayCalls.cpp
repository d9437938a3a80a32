// Which of a room's calls a stay's bill holds (the rule is told in UStayCalls.h).
#include "hotel/UStayCalls.h"

#include "core/Uqvsqlfunc.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "platform/UqvClock.h"
#include "rating/UDHCXOption.h"

#include <algorithm>
#include <functional>
#include <limits>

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
// `spanClosed`: when the stay's time in the room that the check-out ended (and the undo brought back) closed:
// the first of the stay's closings there at or after the undo (OpenEnd: it is in house there); invalid for a
// check-out written before those moments were kept.
struct TAbsence {
    int id = 0;
    int djlsh = 0;
    QDateTime out, back, closed, spanClosed;
};

// A part of a stay's time in the room (both ends included): `away` while it was checked out before an undo
// (`undo`: the undo's row), else the stay had the room; `closed`: when the first bill holding it closed;
// `spanFrom`: where the whole time began.
// `beyond`: after the end stated last, up to where a check-out undone since had ended. That check-out's bill
// held the part's calls against the times of others: a bill that closed while it was in force or while the
// stay was back in house after its undo (`held`: from that check-out to the stay's next closing) gave them up.
// The stay keeps them where such a bill's time covers them, and has no claim to them elsewhere.
struct TPart {
    int djlsh = 0;
    QDateTime from, to, closed;
    bool away = false;
    int undo = 0;
    bool beyond = false;
    QDateTime spanFrom;
    QList<QPair<QDateTime, QDateTime>> held;
};

// Whether undone check-out `a` belongs to the span: the time of its stay in the room that the check-out ended
// and the undo brought back, whatever times were stated for it or for the stay's other times there.
bool Cuts(const TAbsence &a, const TSpan &span)
{
    if (a.djlsh != span.djlsh)
        return false;
    if (a.spanClosed.isValid())
        return a.spanClosed == span.closed;
    return a.back > span.from && a.out < span.to; // older rows: by the times stated
}

// The span cut by its stay's undone check-outs into parts. Each second of it is of the first bill that held
// it: a check-out undone later held the stay's time up to where it ended, the bill ending the span held all of
// it. A second after a check-out and before its undo the stay was away, where the bill holding it came after
// that undo (the guest is taken never to have left, except while the room was let to others).
QList<TPart> PartsOf(const TSpan &span, const QList<TAbsence> &all)
{
    QList<TAbsence> cutting;
    QDateTime coverEnd = span.to;
    for (const TAbsence &a : all)
        if (Cuts(a, span)) {
            cutting.append(a);
            coverEnd = std::max(coverEnd, a.out);
        }
    // The seconds at which what holds the span can change, each the first second of a stretch.
    QList<QDateTime> marks{span.from, span.to.addSecs(1), coverEnd.addSecs(1)};
    for (const TAbsence &a : cutting)
        marks << a.out.addSecs(1) << a.back;
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    QList<TPart> parts;
    for (qsizetype i = 0; i + 1 < marks.size(); ++i) {
        const QDateTime &t = marks[i];
        if (t < span.from || t > coverEnd)
            continue;
        // The first bill that held second t: the span's own, or a check-out undone since that ended after it.
        QDateTime closed;
        int bill = std::numeric_limits<int>::max();
        if (t <= span.to)
            closed = span.closed;
        for (const TAbsence &a : cutting)
            if (t <= a.out && (!closed.isValid() || a.closed < closed || (a.closed == closed && a.id < bill))) {
                closed = a.closed;
                bill = a.id;
            }
        if (!closed.isValid())
            continue;
        // Away: after a check-out and before its undo, held by a bill written after that undo.
        int undo = 0;
        for (const TAbsence &a : cutting)
            if (a.out < t && t < a.back && bill > a.id && (undo == 0 || a.id < undo))
                undo = a.id;
        TPart part{span.djlsh, t, marks[i + 1].addSecs(-1), closed, undo != 0, undo, t > span.to, span.from, {}};
        // Past the end stated: held while each check-out undone since that ended after it was in force, and on
        // while the stay was back in house, up to the stay's next closing.
        if (part.beyond)
            for (const TAbsence &a : cutting)
                if (t <= a.out) {
                    QDateTime next = span.closed;
                    for (const TAbsence &b : cutting)
                        if (b.id != a.id && b.closed >= a.back)
                            next = std::min(next, b.closed);
                    part.held.append({a.closed, next});
                }
        if (!parts.isEmpty()) {
            TPart &last = parts.last();
            if (last.to.addSecs(1) == part.from && last.closed == part.closed && last.away == part.away &&
                last.undo == part.undo && last.beyond == part.beyond && last.held == part.held) {
                last.to = part.to;
                continue;
            }
        }
        parts.append(part);
    }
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

// The parts with each part past its stay's stated end cut to the seconds it holds against others: those that
// a time of another stay whose bill closed while the part was held covers (`all`: every part met).
QList<TPart> WithHeldBeyond(const QList<TPart> &parts, const QList<TPart> &all)
{
    QList<TPart> cut;
    for (const TPart &p : parts) {
        if (!p.beyond) {
            cut.append(p);
            continue;
        }
        QList<QPair<QDateTime, QDateTime>> covered;
        for (const TPart &r : all)
            if (!r.beyond && !(r.djlsh == p.djlsh && r.spanFrom == p.spanFrom) && r.from <= p.to && r.to >= p.from &&
                std::any_of(p.held.begin(), p.held.end(),
                            [&r](const auto &held) { return held.first < r.closed && r.closed < held.second; }))
                covered.append({std::max(r.from, p.from), std::min(r.to, p.to)});
        std::sort(covered.begin(), covered.end());
        QList<TPart> held;
        for (const auto &[from, to] : covered) {
            if (!held.isEmpty() && from <= held.last().to.addSecs(1)) {
                held.last().to = std::max(held.last().to, to);
                continue;
            }
            held.append(p);
            held.last().from = from;
            held.last().to = to;
        }
        cut += held;
    }
    return cut;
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
    // A time stated to end before the span may still meet it through a check-out undone since that ended later.
    const QString undoneLater =
        QStringLiteral(" select djlsh from %1 where RoomNum = :RoomNum and jzTime >= :fromtime ")
            .arg(QLatin1String(stayschema::kUndoneCheckOuts));
    ForEachRow(QStringLiteral(" select djlsh, djTime, jzTime, %1 from LvKeJieZhangJiLu "
                              " where RoomNum = :RoomNum and djlsh <> :djlsh and djTime <= :totime "
                              "   and ( jzTime >= :fromtime or djlsh in ( %2 ) ) ")
                   .arg(QLatin1String(stayschema::kCheckOutWritten), undoneLater),
               p, [&](TDataSet *q) { AddClosedSpan(spans, q); });
    ForEachRow(QStringLiteral(" select RegNumber, OldRegTime, NewRegTime, %1 from HuanFangJiLu "
                              " where OldRoom = :RoomNum and OldRegTime <= :totime "
                              "   and ( NewRegTime >= :fromtime or RegNumber in ( %2 ) ) "
                              "   and ( RegNumber <> :djlsh or NewRegTime < :endtime ) ")
                   .arg(QLatin1String(stayschema::roomchangecol::XieRuTime), undoneLater),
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
                              0,
                              false,
                              {},
                              {}};
                   if (part.from.isValid() && part.to.isValid() && part.closed.isValid())
                       parts.append(part);
               });
    return parts;
}

// The undone check-outs of the room undone after `from`: every one that can cut a time starting from then on
// (also those ending after the period: they decide which bill first held a time within it), each with the
// first closing of its stay's time in the room at or after the undo (by check-out or by room change).
QList<TAbsence> AbsencesIn(const QString &room, const QDateTime &from)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    const QString sql =
        QStringLiteral(" select f.Id, f.djlsh, f.jzTime, f.jzXieRuTime, f.FanJzTime, "
                       "   ( select min(l.%2) from LvKeJieZhangJiLu l "
                       "      where l.djlsh = f.djlsh and l.RoomNum = f.RoomNum and l.%2 >= f.FanJzTime ), "
                       "   ( select min(h.%3) from HuanFangJiLu h "
                       "      where h.RegNumber = f.djlsh and h.OldRoom = f.RoomNum and h.%3 >= f.FanJzTime ) "
                       " from %1 f where f.RoomNum = :RoomNum and f.FanJzTime > :fromtime ")
            .arg(QLatin1String(stayschema::kUndoneCheckOuts), QLatin1String(stayschema::kCheckOutWritten),
                 QLatin1String(stayschema::roomchangecol::XieRuTime));
    QList<TAbsence> absences;
    ForEachRow(sql, p, [&](TDataSet *q) {
        const QDateTime stated = DateTimeAt(q, 2);
        const QDateTime written = DateTimeAt(q, 3);
        TAbsence a{q->Fields()[0]->AsInteger(), q->Fields()[1]->AsInteger(),
                   ClosedEnd(stated, written),  DateTimeAt(q, 4),
                   ClosedAt(stated, written),   {}};
        if (written.isValid()) {
            a.spanClosed = OpenEnd();
            for (const int column : {5, 6})
                if (const QDateTime closing = DateTimeAt(q, column); closing.isValid())
                    a.spanClosed = std::min(a.spanClosed, closing);
        }
        if (a.out.isValid() && a.back.isValid())
            absences.append(a);
    });
    return absences;
}

// The parts of span `own` (a stay's time in `room`, `stated`: its end as stated) and those of the other times
// in the room that meet it, deleted check-out records' too, each past its stated end cut to what it holds.
struct TPartsMet {
    QList<TPart> own, others;
};

TPartsMet PartsMet(const TSpan &own, const QString &room, const QDateTime &stated)
{
    // The stay's own undone check-outs may carry its time past the end stated.
    const QList<TAbsence> ownAbsences = AbsencesIn(room, own.from);
    QList<TPart> ownParts = PartsOf(own, ownAbsences);
    const TSpan reach{own.djlsh, own.from, ownParts.isEmpty() ? own.to : std::max(own.to, ownParts.last().to),
                      own.closed};
    const QList<TSpan> others = OtherSpans(reach, room, stated);
    const QList<TPart> deleted = DeletedParts(room, reach.from, reach.to);
    QDateTime earliest = own.from;
    for (const TSpan &s : others)
        earliest = std::min(earliest, s.from);
    const QList<TAbsence> absences = earliest < own.from ? AbsencesIn(room, earliest) : ownAbsences;
    QList<TPart> otherParts = deleted;
    for (const TSpan &other : others)
        otherParts += PartsOf(other, absences);
    const QList<TPart> all = ownParts + otherParts;
    ownParts = WithHeldBeyond(ownParts, all);
    otherParts = WithHeldBeyond(otherParts, all);
    return {ownParts, otherParts};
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
    const auto [ownParts, otherParts] = PartsMet(own, calls.room, stated);
    QList<QPair<QDateTime, QDateTime>> excluded;
    QDateTime beyondFrom;
    for (const TPart &p : ownParts) {
        if (p.beyond) {
            // Past the end stated: the seconds held; those between them are left out.
            if (!beyondFrom.isValid())
                beyondFrom = calls.to.addSecs(1);
            if (p.from > beyondFrom)
                excluded.append({beyondFrom, p.from.addSecs(-1)});
            beyondFrom = p.to.addSecs(1);
            calls.to = std::max(calls.to, p.to);
        }
        for (const TPart &q : otherParts) {
            const QDateTime a = std::max(p.from, q.from), b = std::min(p.to, q.to);
            if (a <= b && HoldsShared(q, p))
                excluded.append({a, b});
        }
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
    // Each as the rule cuts it now (past a stated end, what its bill held).
    for (const TRoomSpan &s : spans) {
        for (const TPart &part : PartsMet(s.span, s.room, s.span.to).own) {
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
