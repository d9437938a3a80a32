// Which of a room's calls a stay's bill holds (the rule is told in UStayCalls.h).
#include "hotel/UStayCalls.h"

#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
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

// The end of a time that has not ended: a stay in house.
const QDateTime &OpenEnd()
{
    static const QDateTime end(QDate(9999, 12, 31), QTime(23, 59, 59));
    return end;
}

// A stay's time in the room, from its check-in or arrival to its check-out or departure (OpenEnd: in house
// there), its undone absences not yet taken out.
struct TSpan {
    int djlsh = 0;
    QDateTime from, to;
};

// An undone check-out: the stay was away strictly between `out` (the check-out undone) and `back` (the undo),
// that is from the second after the one to the second before the other (the tables hold whole seconds).
struct TAbsence {
    int id = 0;
    int djlsh = 0;
    QDateTime out, back;
};

// A part of a stay's time in the room (both ends included): `away` while it was checked out before an undo
// (`undo`: the undo's row), else the stay had the room.
struct TPart {
    int djlsh = 0;
    QDateTime from, to;
    bool away = false;
    int undo = 0;
};

// The span cut by the stay's absences into the times it had the room and the times it was away.
QList<TPart> PartsOf(const TSpan &span, QList<TAbsence> absences)
{
    absences.erase(std::remove_if(absences.begin(), absences.end(),
                                  [&](const TAbsence &a) {
                                      return a.djlsh != span.djlsh || a.back <= span.from || a.out >= span.to;
                                  }),
                   absences.end());
    std::sort(absences.begin(), absences.end(), [](const TAbsence &a, const TAbsence &b) { return a.out < b.out; });
    QList<TPart> parts;
    QDateTime at = span.from;
    for (const TAbsence &a : absences) {
        if (at <= a.out)
            parts.append({span.djlsh, at, a.out, false, 0});
        const QDateTime awayFrom = std::max(at, a.out.addSecs(1));
        const QDateTime awayTo = std::min(span.to, a.back.addSecs(-1));
        if (awayFrom <= awayTo)
            parts.append({span.djlsh, awayFrom, awayTo, true, a.id});
        at = std::max(at, a.back);
    }
    if (at <= span.to)
        parts.append({span.djlsh, at, span.to, false, 0});
    return parts;
}

// Whether part `q` of another stay's time (or of this stay's earlier time in the room) holds the calls it
// shares with part `p` of the time being billed.
bool HoldsShared(const TPart &q, const TPart &p)
{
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

// Runs a statement over the room with the common parameters and hands each row to `row`.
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

// The other stays' times in the room that meet the span: checked-out stays, stays that left the room by a
// room change (this stay's own earlier times there too), a stay in house there.
QList<TSpan> OtherSpans(const TSpan &own, const QString &room)
{
    QList<TSpan> spans;
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("djlsh"), own.djlsh, ftInteger);
    p.Add(QStringLiteral("fromtime"), own.from, ftDateTime);
    p.Add(QStringLiteral("totime"), own.to, ftDateTime);
    const auto add = [&spans](TDataSet *q, bool open) {
        TSpan s{q->Fields()[0]->AsInteger(), ReadDateTime(q->Fields()[1]),
                open ? OpenEnd() : ReadDateTime(q->Fields()[2])};
        if (s.from.isValid() && s.to.isValid())
            spans.append(s);
    };
    ForEachRow(QStringLiteral(" select djlsh, djTime, jzTime from LvKeJieZhangJiLu "
                              " where RoomNum = :RoomNum and djlsh <> :djlsh "
                              "   and jzTime >= :fromtime and djTime <= :totime "),
               p, [&](TDataSet *q) { add(q, false); });
    ForEachRow(QStringLiteral(" select RegNumber, OldRegTime, NewRegTime from HuanFangJiLu "
                              " where OldRoom = :RoomNum and NewRegTime >= :fromtime and OldRegTime <= :totime "
                              "   and ( RegNumber <> :djlsh or NewRegTime < :totime ) "),
               p, [&](TDataSet *q) { add(q, false); });
    ForEachRow(QStringLiteral(" select djlsh, djTime from RuZhuDengJi "
                              " where RoomNum = :RoomNum and djlsh <> :djlsh and djTime <= :totime "),
               p, [&](TDataSet *q) { add(q, true); });
    return spans;
}

// The undone check-outs of the room that meet the period.
QList<TAbsence> AbsencesIn(const QString &room, const QDateTime &from, const QDateTime &to)
{
    QList<TAbsence> absences;
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
    ForEachRow(QStringLiteral(" select Id, djlsh, jzTime, FanJzTime from %1 "
                              " where RoomNum = :RoomNum and FanJzTime > :fromtime and jzTime < :totime ")
                   .arg(QLatin1String(stayschema::kUndoneCheckOuts)),
               p, [&](TDataSet *q) {
                   TAbsence a{q->Fields()[0]->AsInteger(), q->Fields()[1]->AsInteger(), ReadDateTime(q->Fields()[2]),
                              ReadDateTime(q->Fields()[3])};
                   if (a.out.isValid() && a.back.isValid())
                       absences.append(a);
               });
    return absences;
}

} // namespace

TStayCallTimes StayCallTimes(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                             const QDateTime &from)
{
    TStayCallTimes calls;
    calls.room = room.trimmed();
    calls.from = OrDayZero(start);
    if (from.isValid() && OrDayZero(from) > calls.from)
        calls.from = OrDayZero(from);
    calls.to = OrDayZero(end);
    // The times as the tables hold them: whole seconds.
    const TSpan own{djlsh, WholeSeconds(OrDayZero(start)), WholeSeconds(calls.to)};
    if (own.to < own.from || calls.to < calls.from)
        return calls;
    const QList<TSpan> others = OtherSpans(own, calls.room);
    if (others.isEmpty())
        return calls;
    QDateTime earliest = own.from;
    for (const TSpan &s : others)
        earliest = std::min(earliest, s.from);
    const QList<TAbsence> absences = AbsencesIn(calls.room, earliest, own.to);
    const QList<TPart> ownParts = PartsOf(own, absences);
    QList<QPair<QDateTime, QDateTime>> excluded;
    for (const TSpan &other : others)
        for (const TPart &q : PartsOf(other, absences))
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
