#include "tests/soak/SoakChecks.h"

#include "core/UdmConnect.h"
#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qint64 kOpenEnd = std::numeric_limits<qint64>::max();
constexpr int kExamples = 6;

enum TInvariantId { kRooms, kChains, kBills, kOnce, kBilled, kStored, kErrors, kInvariantCount };
const char *const kInvariantNames[kInvariantCount] = {
    "every room agrees with its stay",
    "every stay's room changes form one chain",
    "every bill equals its rows",
    "every call is on at most one bill",
    "every call stored during a stay is on the bill that holds it",
    "everything a desk was told was stored exists once",
    "no error other than a refusal",
};

// --- values -------------------------------------------------------------------------------------------------

qint64 Secs(const QString &text)
{
    return QDateTime::fromString(text, kTimeFormat).toSecsSinceEpoch();
}

qint64 Secs(const QVariant &value)
{
    if (value.isNull())
        return 0;
    return Secs(value.toDateTime().toString(kTimeFormat));
}

QString TimeText(qint64 secs)
{
    if (secs == kOpenEnd)
        return QStringLiteral("now");
    return QDateTime::fromSecsSinceEpoch(secs).toString(kTimeFormat);
}

qint64 Cents(const QVariant &value)
{
    return std::llround(value.toDouble() * 100.0);
}

QString Yuan(qint64 cents)
{
    return QString::number(cents / 100.0, 'f', 2);
}

QSqlQuery Select(const QString &sql)
{
    QSqlQuery q(dmConnect->ADOConnection->ForCurrentThread()->Database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw Exception(QStringLiteral("soak check: %1\n%2").arg(sql, q.lastError().text()));
    return q;
}

// Whether some of the values (each at most once) add up to the target.
bool Reaches(const std::vector<qint64> &values, qint64 target)
{
    if (target < 0)
        return false;
    if (target == 0)
        return true;
    const size_t bits = static_cast<size_t>(target) + 1;
    std::vector<quint64> reach((bits + 63) / 64, 0);
    reach[0] = 1;
    for (qint64 v : values) {
        if (v <= 0 || v > target)
            continue;
        const size_t words = static_cast<size_t>(v) / 64, shift = static_cast<size_t>(v) % 64;
        for (size_t i = reach.size(); i-- > words;) {
            quint64 moved = reach[i - words] << shift;
            if (shift && i - words > 0)
                moved |= reach[i - words - 1] >> (64 - shift);
            reach[i] |= moved;
        }
        if ((reach[target / 64] >> (target % 64)) & 1)
            return true;
    }
    return (reach[target / 64] >> (target % 64)) & 1;
}

qint64 Sum(const std::vector<qint64> &values)
{
    qint64 s = 0;
    for (qint64 v : values)
        s += v;
    return s;
}

// --- what the database holds ----------------------------------------------------------------------------------

struct TStay {
    int djlsh = 0;
    QString room;
    qint64 from = 0, to = 0; // djTime, jzTime
    qint64 written = 0;      // jzXieRuTime: when its check-out was written (0: in house, or not kept)
    bool inHouse = false;
    int hfCiShu = 0;
    qint64 zsFei = 0, hfFei = 0, dhFei = 0, qtFei = 0, jzMoney = 0, yaJin = 0, yingBu = 0;
    double zsDays = 0, fangJia = 0;
};

struct TChange {
    int id = 0, djlsh = 0;
    QString oldRoom, newRoom;
    qint64 oldTime = 0, newTime = 0;
    qint64 written = 0; // XieRuTime: when the change was written (0: not kept)
    qint64 zhuSu = 0, dianHua = 0, huanFang = 0;
};

struct TCall {
    QString number, room;
    qint64 start = 0;
    qint64 cents = 0;
    qint64 ack = -1; // when its store returned; -1: the stream was not told it was stored
    int rows = 0;
};

// --- what the processes were told ---------------------------------------------------------------------------

struct TTold {
    QString room, from, to;
    qint64 time = 0, begin = 0, ack = 0, checkedOut = 0;
    int djlsh = 0, id = 0;
    qint64 cents = 0;
};

TTold ToldOf(const QJsonObject &e)
{
    TTold t;
    t.room = e.value(QStringLiteral("room")).toString();
    t.from = e.value(QStringLiteral("from")).toString();
    t.to = e.value(QStringLiteral("to")).toString();
    t.time = Secs(e.value(QStringLiteral("time")).toString());
    t.checkedOut = Secs(e.value(QStringLiteral("checkedOut")).toString());
    t.begin = e.value(QStringLiteral("begin")).toVariant().toLongLong();
    t.ack = e.value(QStringLiteral("ack")).toVariant().toLongLong();
    t.djlsh = e.value(QStringLiteral("djlsh")).toInt();
    t.id = e.value(QStringLiteral("id")).toInt();
    t.cents = e.value(QStringLiteral("cents")).toVariant().toLongLong();
    return t;
}

QString ChangeKey(int djlsh, const QString &from, const QString &to, qint64 time)
{
    return QStringLiteral("%1|%2|%3|%4").arg(djlsh).arg(from, to).arg(time);
}

// --- which bill holds a call ----------------------------------------------------------------------------------
//
// Written out here on its own, from the books alone, so that the check sees the program decide it wrongly:
//   - a stay's time in a room runs from its check-in (or its arrival by a room change) to its check-out (or
//     its departure by a room change) as stated, and no further than the moment that check-out or room change
//     was written: its bill closed then (rows without that moment keep their stated end);
//   - an undone check-out belongs to the time of its stay in the room that it ended and the undo brought
//     back: the first of the stay's times there that closed at or after the undo;
//   - each second of a stay's time is of the first of its bills that held it: a check-out undone later held
//     the time up to where it ended, the bill ending the time held all of it; a second after a check-out and
//     before its undo, held by a bill written after that undo, is a second the stay was away;
//   - a check-out undone and stated again earlier leaves the seconds between the two ends to the undone
//     bill, past the end stated last: they count only where a time of another stay covers them whose bill
//     closed while that check-out was in force or the stay back in house before its next closing (that bill
//     gave them up), and are the stay's last bill's then;
//   - a call is held by the one of the times (or parts) covering its start whose bill closed first (a stay
//     in house has not closed); in the same second: one that had the room before one that was away, of two
//     away the one undone first, else the one that ended first, then the earlier start, then the lower stay
//     number.

// One stay's time in one room: closed by a bill (a check-out or a room change), or the stay is in house.
struct TStretch {
    int djlsh = 0;
    qint64 from = 0;
    qint64 stated = kOpenEnd; // the end as stated
    qint64 end = kOpenEnd;    // the end as the rule takes it
    qint64 closed = kOpenEnd; // when its bill closed (kOpenEnd: in house)
    int bill = -1;            // the bill that closed it (-1: in house)
};

// The stretch of a stay (or a bill) from `from` to the end stated, its bill written at `written` (0: not
// kept).
TStretch ClosedStretch(int djlsh, qint64 from, qint64 stated, qint64 written, int bill)
{
    TStretch s;
    s.djlsh = djlsh;
    s.from = from;
    s.stated = stated;
    s.end = written > 0 ? std::min(stated, written) : stated;
    s.closed = written > 0 ? written : stated;
    s.bill = bill;
    return s;
}

// An undone check-out (FanJieZhangJiLu).
struct TUndo {
    int id = 0, djlsh = 0;
    qint64 out = 0;    // the check-out undone, as it ended (its stated time, no later than it was written)
    qint64 closed = 0; // when that check-out was written
    qint64 back = 0;   // the undo
};

// A part of a stretch (both ends included): the stay had the room, or was away before an undo; `beyond`: past
// the end stated last, up to where a check-out undone since had ended.
struct TPart {
    const TStretch *stretch = nullptr;
    qint64 from = 0, to = 0;
    qint64 closed = kOpenEnd;
    bool away = false;
    const TUndo *undo = nullptr; // away: the undo that ended it
    bool beyond = false;
    // Beyond: from each undone check-out that held it to the stay's next closing after that undo; a bill closed
    // within one of these gave the part's seconds up.
    std::vector<std::pair<qint64, qint64>> held;
};

// Whether part `a` holds the calls it shares with part `b` (the other way round, `b` holds them).
bool HoldsBefore(const TPart &a, const TPart &b)
{
    if (a.closed != b.closed)
        return a.closed < b.closed;
    if (a.away != b.away)
        return !a.away;
    if (a.away)
        return std::pair(a.undo->back, a.undo->id) < std::pair(b.undo->back, b.undo->id);
    if (a.to != b.to)
        return a.to < b.to;
    if (a.from != b.from)
        return a.from < b.from;
    return a.stretch->djlsh < b.stretch->djlsh;
}

// The stretch cut by the undone check-outs `cutting` of its stay that ended it before, second by second: the
// first bill holding each second, whether the stay was away then, whether it is past the end stated last.
std::vector<TPart> PartsOf(const TStretch &s, const std::vector<const TUndo *> &cutting)
{
    qint64 last = s.end;
    for (const TUndo *u : cutting)
        last = std::max(last, u->out);
    // What holds a second changes only where a bill's time or an absence begins or ends.
    std::vector<qint64> starts{s.from};
    if (s.end < last)
        starts.push_back(s.end + 1);
    for (const TUndo *u : cutting)
        for (const qint64 t : {u->out + 1, u->back})
            if (t > s.from && t <= last)
                starts.push_back(t);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<TPart> parts;
    for (size_t i = 0; i < starts.size(); ++i) {
        const qint64 t = starts[i];
        const qint64 to = i + 1 < starts.size() ? starts[i + 1] - 1 : last;
        qint64 closed = t <= s.end ? s.closed : kOpenEnd;
        int bill = t <= s.end ? std::numeric_limits<int>::max() : 0;
        for (const TUndo *u : cutting)
            if (t <= u->out && (bill == 0 || u->closed < closed || (u->closed == closed && u->id < bill))) {
                closed = u->closed;
                bill = u->id;
            }
        const TUndo *away = nullptr;
        for (const TUndo *u : cutting)
            if (u->out < t && t < u->back && bill > u->id && (!away || u->id < away->id))
                away = u;
        const bool beyond = t > s.end;
        std::vector<std::pair<qint64, qint64>> held;
        if (beyond)
            for (const TUndo *u : cutting)
                if (t <= u->out) {
                    qint64 next = s.closed;
                    for (const TUndo *v : cutting)
                        if (v != u && v->closed >= u->back)
                            next = std::min(next, v->closed);
                    held.emplace_back(u->closed, next);
                }
        if (!parts.empty() && parts.back().closed == closed && parts.back().undo == away &&
            parts.back().beyond == beyond && parts.back().held == held) {
            parts.back().to = to;
            continue;
        }
        parts.push_back({&s, t, to, closed, away != nullptr, away, beyond, held});
    }
    return parts;
}

// A closed phone charge: a checked-out stay's dhFei over its last room and time, or a room change's
// DianHuaFei over the room and time it left.
struct TBill {
    qint64 charge = 0;
    qint64 closeBegin = -1; // when the desk began the storing call that closed it (-1: not known)
    QString label;
};

class TChecker {
public:
    TChecker(const TSoakRun &run, TSoakFindings &findings) : m_run(run), m_f(findings)
    {
        for (int i = 0; i < kInvariantCount; ++i)
            m_f.invariants.push_back({QString::fromUtf8(kInvariantNames[i]), 0, {}});
    }

    void Run()
    {
        ReadLogs();
        ReadDatabase();
        CheckRooms();
        CheckChains();
        CheckBills();
        CheckPhoneCharges();
        CheckStored();
    }

private:
    // One violation of a kind (a short phrase the report counts by) with its example.
    void Violation(TInvariantId id, const char *kind, const QString &example)
    {
        TSoakFindings::TInvariant &inv = m_f.invariants[id];
        ++inv.violations;
        ++inv.kinds[QString::fromUtf8(kind)];
        if (inv.examples.size() < kExamples)
            inv.examples << example;
    }

    void ReadLogs()
    {
        static const QRegularExpression digits(QStringLiteral("\\d+"));
        for (int desk = 0; desk < m_run.settings.desks; ++desk) {
            for (const QJsonObject &e : ReadSoakLog(m_run.DeskLog(desk))) {
                const QString op = e.value(QStringLiteral("op")).toString();
                const QString outcome = e.value(QStringLiteral("outcome")).toString();
                const QString text = e.value(QStringLiteral("text")).toString();
                ++m_f.outcomes[op][outcome];
                if (outcome == QLatin1String("idle"))
                    continue;
                if (outcome == QLatin1String("refused")) {
                    QString reason = text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0).trimmed();
                    ++m_f.refusals[op + QStringLiteral(": ") + reason.replace(digits, QStringLiteral("#"))];
                    continue;
                }
                if (outcome != QLatin1String("done")) {
                    Violation(kErrors,
                              text.contains(QLatin1String("deadlock detected"))     ? "deadlock"
                              : text.contains(QLatin1String("duplicate key value")) ? "duplicate key"
                                                                                    : "other error",
                              QStringLiteral("desk %1, %2: %3").arg(desk).arg(op, text));
                    continue;
                }
                const TTold t = ToldOf(e);
                m_f.settledAgain += e.value(QStringLiteral("settledAgain")).toInt();
                if (op == QLatin1String("checkin")) {
                    if (m_checkIns.count(t.djlsh))
                        Violation(kStored, "a stay number told twice",
                                  QStringLiteral("stay %1 was told checked in twice").arg(t.djlsh));
                    m_checkIns[t.djlsh] = t;
                } else if (op == QLatin1String("consumption")) {
                    m_consumption.push_back(t);
                } else if (op == QLatin1String("deposit")) {
                    m_deposits.push_back(t);
                } else if (op == QLatin1String("roomchange")) {
                    m_changes.push_back(t);
                } else if (op == QLatin1String("checkout")) {
                    m_checkOuts[t.djlsh].push_back(t);
                } else if (op == QLatin1String("undo")) {
                    m_undos[t.djlsh].push_back(t);
                }
            }
        }
        for (const QJsonObject &e : ReadSoakLog(m_run.CallLog())) {
            const QString outcome = e.value(QStringLiteral("outcome")).toString();
            ++m_f.outcomes[QStringLiteral("call")][outcome];
            if (outcome != QLatin1String("done")) {
                Violation(kErrors, "a call not stored",
                          QStringLiteral("call stream: %1").arg(e.value(QStringLiteral("text")).toString()));
                continue;
            }
            const TTold t = ToldOf(e);
            m_toldCalls[e.value(QStringLiteral("number")).toString()] = t;
        }
    }

    void ReadDatabase()
    {
        QSqlQuery rooms =
            Select(QStringLiteral("select RoomNum, RoomState, djlsh from FangJianSheZhi order by RoomNum"));
        while (rooms.next())
            m_rooms.push_back({rooms.value(0).toString().trimmed(), rooms.value(1).toInt(), rooms.value(2).toInt()});
        for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu"}) {
            const bool inHouse = qstrcmp(table, "RuZhuDengJi") == 0;
            QSqlQuery q = Select(
                QStringLiteral("select djlsh, RoomNum, djTime, jzTime, hfCiShu, zsFei, hfFei, dhFei, "
                               "qtFei, jzMoney, YaJin, YingBu, zsDays, FangJia, %1 from %2")
                    .arg(inHouse ? QStringLiteral("null") : QStringLiteral("jzXieRuTime"), QLatin1String(table)));
            while (q.next()) {
                TStay s;
                s.djlsh = q.value(0).toInt();
                s.room = q.value(1).toString().trimmed();
                s.from = Secs(q.value(2));
                s.to = Secs(q.value(3));
                s.inHouse = inHouse;
                s.hfCiShu = q.value(4).toInt();
                s.zsFei = Cents(q.value(5));
                s.hfFei = Cents(q.value(6));
                s.dhFei = Cents(q.value(7));
                s.qtFei = Cents(q.value(8));
                s.jzMoney = Cents(q.value(9));
                s.yaJin = Cents(q.value(10));
                s.yingBu = Cents(q.value(11));
                s.zsDays = q.value(12).toDouble();
                s.fangJia = q.value(13).toDouble();
                s.written = Secs(q.value(14));
                m_stays.push_back(s);
            }
        }
        QSqlQuery changes =
            Select(QStringLiteral("select Id, RegNumber, OldRoom, OldRegTime, NewRoom, NewRegTime, "
                                  "ZhuSuFei, DianHuaFei, HuanFangFei, XieRuTime from HuanFangJiLu order by Id"));
        while (changes.next()) {
            TChange c;
            c.id = changes.value(0).toInt();
            c.djlsh = changes.value(1).toInt();
            c.oldRoom = changes.value(2).toString().trimmed();
            c.oldTime = Secs(changes.value(3));
            c.newRoom = changes.value(4).toString().trimmed();
            c.newTime = Secs(changes.value(5));
            c.zhuSu = Cents(changes.value(6));
            c.dianHua = Cents(changes.value(7));
            c.huanFang = Cents(changes.value(8));
            c.written = Secs(changes.value(9));
            m_stayChanges[c.djlsh].push_back(c);
        }
        QSqlQuery undos =
            Select(QStringLiteral("select Id, djlsh, RoomNum, jzTime, jzXieRuTime, FanJzTime from FanJieZhangJiLu"));
        while (undos.next()) {
            TUndo u;
            u.id = undos.value(0).toInt();
            u.djlsh = undos.value(1).toInt();
            const qint64 stated = Secs(undos.value(3)), written = Secs(undos.value(4));
            u.out = written > 0 ? std::min(stated, written) : stated;
            u.closed = written > 0 ? written : stated;
            u.back = Secs(undos.value(5));
            m_undoneCheckOuts[undos.value(2).toString().trimmed()].push_back(u);
        }
        for (const auto &[table, column] : {std::pair{"QiTaShouFei", "xfMoney"}, std::pair{"YaJinJiLu", "YaJin"}}) {
            QSqlQuery q = Select(QStringLiteral("select Id, djlsh, %1 from %2").arg(column, table));
            auto &rows = qstrcmp(table, "QiTaShouFei") == 0 ? m_consumptionRows : m_depositRows;
            while (q.next())
                rows[q.value(0).toInt()] = {q.value(1).toInt(), Cents(q.value(2))};
        }
        QStringList calls;
        for (const char *table : {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"})
            calls << QStringLiteral("select callNum, UserName, startDateTime, callMoney from %1").arg(table);
        QSqlQuery q = Select(calls.join(QStringLiteral(" union all ")));
        while (q.next()) {
            TCall &c = m_calls[q.value(0).toString().trimmed()];
            c.number = q.value(0).toString().trimmed();
            c.room = q.value(1).toString().trimmed();
            c.start = Secs(q.value(2));
            c.cents = Cents(q.value(3));
            ++c.rows;
        }
        for (auto &[number, call] : m_calls) {
            const auto told = m_toldCalls.find(number);
            if (told != m_toldCalls.end())
                call.ack = told->second.ack;
        }
    }

    // --- the invariants ---

    void CheckRooms()
    {
        std::map<QString, std::vector<const TStay *>> inRoom;
        for (const TStay &s : m_stays)
            if (s.inHouse)
                inRoom[s.room].push_back(&s);
        std::set<QString> known;
        for (const TRoom &r : m_rooms) {
            known.insert(r.room);
            const auto &stays = inRoom[r.room];
            if (stays.size() > 1) {
                Violation(kRooms, "several stays in a room",
                          QStringLiteral("room %1 holds %2 in-house stays").arg(r.room).arg(stays.size()));
            } else if (stays.size() == 1) {
                if (r.state != 1 || r.djlsh != stays.front()->djlsh)
                    Violation(kRooms, "a room not let to the stay in it",
                              QStringLiteral("room %1 has state %2 and current stay %3, but stay %4 is in it")
                                  .arg(r.room)
                                  .arg(r.state)
                                  .arg(r.djlsh)
                                  .arg(stays.front()->djlsh));
            } else if (r.state == 1 || r.state == 2 || r.djlsh != 0) {
                Violation(kRooms, "a room let with no stay in it",
                          QStringLiteral("room %1 has state %2 and current stay %3, but no stay is in it")
                              .arg(r.room)
                              .arg(r.state)
                              .arg(r.djlsh));
            }
        }
        for (const auto &[room, stays] : inRoom)
            if (!known.count(room))
                Violation(
                    kRooms, "a stay in a room that does not exist",
                    QStringLiteral("stay %1 is in room %2, which does not exist").arg(stays.front()->djlsh).arg(room));
    }

    void CheckChains()
    {
        for (const TStay &s : m_stays) {
            const std::vector<TChange> &changes = m_stayChanges[s.djlsh];
            if (s.hfCiShu != static_cast<int>(changes.size()))
                Violation(kChains, "a change count that is not the changes",
                          QStringLiteral("stay %1 counts %2 room changes and has %3")
                              .arg(s.djlsh)
                              .arg(s.hfCiShu)
                              .arg(changes.size()));
            const auto in = m_checkIns.find(s.djlsh);
            if (in == m_checkIns.end())
                continue; // not told: the stored-once check reports it
            QString room = in->second.room;
            qint64 since = in->second.time;
            QString broken;
            const char *kind = "a change out of a room the stay was not in";
            for (const TChange &c : changes) {
                if (broken.isEmpty() && (c.oldRoom != room || c.oldTime != since))
                    broken = QStringLiteral("stay %1: change %2 moves it out of %3 (in since %4), but it was in %5 "
                                            "since %6")
                                 .arg(s.djlsh)
                                 .arg(c.id)
                                 .arg(c.oldRoom, TimeText(c.oldTime), room, TimeText(since));
                room = c.newRoom;
                since = c.newTime;
            }
            if (broken.isEmpty() && (s.room != room || s.from != since)) {
                kind = s.inHouse ? "a stay in house in a room its changes left"
                                 : "a stay checked out of a room its "
                                   "changes left";
                broken = QStringLiteral("stay %1 (%2) is in %3 since %4, but its changes end in %5 since %6")
                             .arg(s.djlsh)
                             .arg(s.inHouse ? QStringLiteral("in house") : QStringLiteral("checked out"))
                             .arg(s.room, TimeText(s.from), room, TimeText(since));
            }
            if (!broken.isEmpty())
                Violation(kChains, kind, broken);
        }
    }

    void CheckBills()
    {
        std::map<int, qint64> consumption, deposits;
        for (const auto &[id, row] : m_consumptionRows)
            consumption[row.first] += row.second;
        for (const auto &[id, row] : m_depositRows)
            deposits[row.first] += row.second;
        for (const TStay &s : m_stays) {
            if (s.inHouse)
                continue;
            qint64 fees = 0;
            for (const TChange &c : m_stayChanges[s.djlsh]) {
                fees += c.huanFang;
                if (c.huanFang != c.zhuSu + c.dianHua)
                    Violation(kBills, "a change fee that is not its parts",
                              QStringLiteral("room change %1 of stay %2: fee %3 is not room %4 + phone %5")
                                  .arg(c.id)
                                  .arg(c.djlsh)
                                  .arg(Yuan(c.huanFang), Yuan(c.zhuSu), Yuan(c.dianHua)));
            }
            QStringList wrong;
            auto expect = [&wrong](const char *what, qint64 stored, qint64 rows) {
                if (stored != rows)
                    wrong << QStringLiteral("%1 %2 (rows %3)").arg(QLatin1String(what), Yuan(stored), Yuan(rows));
            };
            expect("qtFei", s.qtFei, consumption[s.djlsh]);
            expect("YaJin", s.yaJin, deposits[s.djlsh]);
            expect("hfFei", s.hfFei, fees);
            expect("jzMoney", s.jzMoney, s.zsFei + s.hfFei + s.dhFei + s.qtFei);
            expect("YingBu", s.yingBu, s.jzMoney - s.yaJin);
            expect("zsFei", s.zsFei, std::llround(s.zsDays * s.fangJia * 100.0));
            if (!wrong.isEmpty())
                Violation(kBills, "a bill that is not its rows",
                          QStringLiteral("bill of stay %1: %2").arg(s.djlsh).arg(wrong.join(QStringLiteral(", "))));
        }
    }

    void CheckPhoneCharges()
    {
        // When the desk began each room change, by the row it wrote: a stay may be moved the same way at the
        // same stated time more than once (there and back and there again), so the changes told with one key
        // go, in the order they were acknowledged, to the rows of that key in the order they were written.
        std::map<QString, std::vector<const TTold *>> toldByKey;
        for (const TTold &c : m_changes)
            toldByKey[ChangeKey(c.djlsh, c.from, c.to, c.time)].push_back(&c);
        std::map<QString, std::vector<int>> rowsByKey;
        for (const auto &[djlsh, rows] : m_stayChanges)
            for (const TChange &c : rows)
                rowsByKey[ChangeKey(c.djlsh, c.oldRoom, c.newRoom, c.newTime)].push_back(c.id);
        std::map<int, qint64> changeBegins; // by row id
        for (auto &[key, rows] : rowsByKey) {
            std::vector<const TTold *> &told = toldByKey[key];
            std::sort(rows.begin(), rows.end());
            std::sort(told.begin(), told.end(), [](const TTold *a, const TTold *b) { return a->ack < b->ack; });
            for (size_t i = 0; i < rows.size() && i < told.size(); ++i)
                changeBegins[rows[i]] = told[i]->begin;
        }
        const auto written = [](qint64 w) {
            return w > 0 ? QStringLiteral(", written %1").arg(TimeText(w)) : QString();
        };
        // The stretches of each room — the stays' last rooms, checked out or in house, and the rooms they left
        // — and the bills that closed them.
        std::map<QString, std::vector<TStretch>> stretches;
        std::vector<TBill> bills;
        for (const TStay &s : m_stays) {
            if (s.inHouse) {
                TStretch open;
                open.djlsh = s.djlsh;
                open.from = s.from;
                stretches[s.room].push_back(open);
            } else {
                TBill bill;
                bill.charge = s.dhFei;
                const auto outs = m_checkOuts.find(s.djlsh);
                if (outs != m_checkOuts.end())
                    bill.closeBegin =
                        std::max_element(outs->second.begin(), outs->second.end(), [](const TTold &a, const TTold &b) {
                            return a.ack < b.ack;
                        })->begin;
                bill.label = QStringLiteral("the bill of stay %1 in %2 (%3 – %4%5)")
                                 .arg(s.djlsh)
                                 .arg(s.room, TimeText(s.from), TimeText(s.to), written(s.written));
                stretches[s.room].push_back(
                    ClosedStretch(s.djlsh, s.from, s.to, s.written, static_cast<int>(bills.size())));
                bills.push_back(bill);
            }
            for (const TChange &c : m_stayChanges[s.djlsh]) {
                TBill bill;
                bill.charge = c.dianHua;
                const auto begin = changeBegins.find(c.id);
                if (begin != changeBegins.end())
                    bill.closeBegin = begin->second;
                bill.label = QStringLiteral("room change %1 of stay %2 out of %3 (%4 – %5%6)")
                                 .arg(c.id)
                                 .arg(c.djlsh)
                                 .arg(c.oldRoom, TimeText(c.oldTime), TimeText(c.newTime), written(c.written));
                stretches[c.oldRoom].push_back(
                    ClosedStretch(c.djlsh, c.oldTime, c.newTime, c.written, static_cast<int>(bills.size())));
                bills.push_back(bill);
            }
        }
        std::map<QString, std::vector<const TUndo *>> undosOf;
        for (const auto &[room, undos] : m_undoneCheckOuts)
            for (const TUndo &u : undos)
                undosOf[room].push_back(&u);
        std::map<QString, std::vector<const TCall *>> callsOf;
        for (const auto &[number, call] : m_calls)
            if (call.ack >= 0)
                callsOf[call.room].push_back(&call);
        for (const auto &[room, list] : stretches) {
            auto &calls = callsOf[room];
            std::sort(calls.begin(), calls.end(), [](const TCall *a, const TCall *b) { return a->start < b->start; });
            CheckRoomPhoneCharges(list, bills, calls, undosOf[room]);
        }
    }

    void CheckRoomPhoneCharges(const std::vector<TStretch> &stretches, const std::vector<TBill> &bills,
                               const std::vector<const TCall *> &calls, const std::vector<const TUndo *> &undos)
    {
        std::vector<TPart> parts;
        // An undone check-out cuts the stretch it ended and the undo brought back: of the stretches of its stay
        // in the room, the first that closed at or after the undo (one in house has not closed).
        std::map<const TStretch *, std::vector<const TUndo *>> cutting;
        for (const TUndo *u : undos) {
            const TStretch *owner = nullptr;
            for (const TStretch &s : stretches)
                if (s.djlsh == u->djlsh && s.closed >= u->back && (!owner || s.closed < owner->closed))
                    owner = &s;
            if (owner)
                cutting[owner].push_back(u);
        }
        for (const TStretch &s : stretches)
            for (const TPart &p : PartsOf(s, cutting[&s]))
                parts.push_back(p);
        // The bill that holds each call (-1: none, or a stay in house), and whether the call is due on it: it
        // was stored (its store returned) before the desk began the storing call that closed the bill. A call
        // stored later may be on it or not, as its store and the bill's close met.
        std::vector<int> owner(calls.size(), -1);
        std::vector<bool> due(calls.size(), false);
        // Bills closed in the same second cannot be ordered from the books (the moments are whole seconds):
        // a call whose bill turns on such an order may be on either, and is due on none of them.
        std::vector<std::vector<int>> undecided(calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            const qint64 t = calls[i]->start;
            const TPart *holder = nullptr;
            int covering = 0;
            const auto covers = [t](const TPart &p) { return p.from <= t && t <= p.to; };
            std::vector<const TPart *> tied, active;
            for (const TPart &p : parts) {
                if (!covers(p))
                    continue;
                // Past the end stated last: only where another stay's bill, closed while an undone check-out
                // held the second, gave it up.
                if (p.beyond) {
                    bool before = false, sameSecond = false;
                    for (const TPart &r : parts)
                        if (!r.beyond && r.stretch != p.stretch && covers(r))
                            for (const auto &[first, next] : p.held) {
                                before = before || (first < r.closed && r.closed < next);
                                sameSecond = sameSecond || r.closed == first || r.closed == next;
                            }
                    if (!before && sameSecond)
                        tied.push_back(&p);
                    if (!before)
                        continue;
                }
                ++covering;
                active.push_back(&p);
                if (!holder || HoldsBefore(p, *holder))
                    holder = &p;
            }
            if (covering > 1)
                ++m_f.sharedCalls;
            if (holder && holder->closed < kOpenEnd)
                for (const TPart *p : active)
                    if (p->stretch != holder->stretch && p->closed == holder->closed)
                        tied.push_back(p);
            if (!tied.empty()) {
                tied.push_back(holder);
                for (const TPart *p : tied)
                    if (p && p->stretch->bill >= 0)
                        undecided[i].push_back(p->stretch->bill);
                ++m_f.undecidedCalls;
                continue;
            }
            if (!holder || holder->stretch->bill < 0)
                continue;
            owner[i] = holder->stretch->bill;
            const TBill &bill = bills[static_cast<size_t>(owner[i])];
            due[i] = bill.closeBegin >= 0 && calls[i]->ack < bill.closeBegin;
            if (!due[i])
                continue;
            ++m_f.dueCalls;
            // Due on its bill although another bill's time as stated holds its start: that bill was written
            // before it.
            if (std::any_of(stretches.begin(), stretches.end(),
                            [&](const TStretch &s) { return s.end < t && t <= s.stated && holder->stretch != &s; }))
                ++m_f.laterCalls;
            if (holder->beyond)
                ++m_f.undoneCalls;
        }
        // Each bill: its due calls and some of the calls it may hold, nothing else.
        for (const TStretch &s : stretches) {
            if (s.bill < 0)
                continue;
            const TBill &bill = bills[static_cast<size_t>(s.bill)];
            ++m_f.closedBills;
            std::vector<qint64> forced, optional, foreign;
            const qint64 last = std::max(s.stated, s.end);
            for (size_t i = 0; i < calls.size(); ++i) {
                const qint64 cents = calls[i]->cents;
                if (owner[i] == s.bill)
                    (due[i] ? forced : optional).push_back(cents);
                else if (std::find(undecided[i].begin(), undecided[i].end(), s.bill) != undecided[i].end())
                    optional.push_back(cents);
                else if (s.from <= calls[i]->start && calls[i]->start <= last)
                    foreign.push_back(cents);
            }
            const qint64 residual = bill.charge - Sum(forced);
            if (Reaches(optional, residual))
                continue;
            std::vector<qint64> withForeign = optional;
            withForeign.insert(withForeign.end(), foreign.begin(), foreign.end());
            std::vector<qint64> withoutDue = forced;
            withoutDue.insert(withoutDue.end(), optional.begin(), optional.end());
            const QString figures =
                QStringLiteral("charge %1, due calls %2 (%3 of them), calls it may hold %4, calls of "
                               "other stays' time %5")
                    .arg(Yuan(bill.charge), Yuan(Sum(forced)))
                    .arg(forced.size())
                    .arg(Yuan(Sum(optional)), Yuan(Sum(foreign)));
            if (Reaches(withForeign, residual))
                Violation(kOnce, "calls of another stay's time on a bill",
                          QStringLiteral("%1 carries calls of another stay's time: %2").arg(bill.label, figures));
            else if (Reaches(withoutDue, bill.charge))
                Violation(kBilled, "calls stored before the bill closed missing from it",
                          QStringLiteral("%1 misses calls stored before it closed: %2").arg(bill.label, figures));
            else if (std::vector<qint64> all = withoutDue;
                     all.insert(all.end(), foreign.begin(), foreign.end()), Reaches(all, bill.charge))
                Violation(kBilled, "calls stored before the bill closed missing, others' calls on it",
                          QStringLiteral("%1 misses calls stored before it closed and carries calls of another "
                                         "stay's time: %2")
                              .arg(bill.label, figures));
            else
                Violation(kBills, "a phone charge that fits no set of its calls",
                          QStringLiteral("%1: the phone charge fits no set of the calls in its time: %2")
                              .arg(bill.label, figures));
        }
    }

    void CheckStored()
    {
        std::map<int, std::vector<const TStay *>> stays;
        for (const TStay &s : m_stays)
            stays[s.djlsh].push_back(&s);
        for (const auto &[djlsh, told] : m_checkIns) {
            const auto found = stays.find(djlsh);
            const size_t n = found == stays.end() ? 0 : found->second.size();
            if (n != 1)
                Violation(
                    kStored, "a stay not stored once",
                    QStringLiteral("stay %1 (checked in to %2) is stored %3 times").arg(djlsh).arg(told.room).arg(n));
        }
        for (const auto &[djlsh, rows] : stays) {
            if (!m_checkIns.count(djlsh))
                Violation(kStored, "a stay no desk was told of",
                          QStringLiteral("stay %1 in %2 is stored, but no desk was told of its check-in")
                              .arg(djlsh)
                              .arg(rows.front()->room));
            const int outs = m_checkOuts.count(djlsh) ? static_cast<int>(m_checkOuts[djlsh].size()) : 0;
            const int undos = m_undos.count(djlsh) ? static_cast<int>(m_undos[djlsh].size()) : 0;
            const bool checkedOut = !rows.front()->inHouse;
            if (outs - undos != (checkedOut ? 1 : 0))
                Violation(kStored, "a stay not where its check-outs and undos leave it",
                          QStringLiteral("stay %1 is %2 after %3 acknowledged check-outs and %4 undos")
                              .arg(djlsh)
                              .arg(checkedOut ? QStringLiteral("checked out") : QStringLiteral("in house"))
                              .arg(outs)
                              .arg(undos));
        }
        CheckRows(QStringLiteral("consumption"), m_consumption, m_consumptionRows);
        CheckRows(QStringLiteral("deposit"), m_deposits, m_depositRows);
        std::map<QString, int> changes;
        for (const auto &[djlsh, rows] : m_stayChanges)
            for (const TChange &c : rows)
                ++changes[ChangeKey(c.djlsh, c.oldRoom, c.newRoom, c.newTime)];
        for (const TTold &c : m_changes)
            if (--changes[ChangeKey(c.djlsh, c.from, c.to, c.time)] < 0)
                Violation(kStored, "a room change not stored",
                          QStringLiteral("the room change of stay %1 from %2 to %3 at %4 is not stored")
                              .arg(c.djlsh)
                              .arg(c.from, c.to, TimeText(c.time)));
        for (const auto &[key, n] : changes)
            if (n > 0)
                Violation(
                    kStored, "a room change no desk was told of",
                    QStringLiteral("room change %1 is stored %2 more times than desks were told").arg(key).arg(n));
        for (const auto &[number, told] : m_toldCalls) {
            const auto found = m_calls.find(number);
            const int rows = found == m_calls.end() ? 0 : found->second.rows;
            if (rows != 1)
                Violation(kStored, "a call not stored once",
                          QStringLiteral("call %1 is stored %2 times").arg(number).arg(rows));
        }
        for (const auto &[number, call] : m_calls)
            if (call.ack < 0)
                Violation(
                    kStored, "a call the stream was not told of",
                    QStringLiteral("call %1 of %2 is stored, but the stream was not told so").arg(number, call.room));
    }

    void CheckRows(const QString &what, const std::vector<TTold> &told,
                   const std::map<int, std::pair<int, qint64>> &rows)
    {
        std::set<int> acknowledged;
        for (const TTold &t : told) {
            acknowledged.insert(t.id);
            const auto row = rows.find(t.id);
            if (row == rows.end() || row->second.first != t.djlsh || row->second.second != t.cents)
                Violation(kStored, "a row not stored as told",
                          QStringLiteral("%1 %2 of stay %3 (%4) is not stored as told")
                              .arg(what)
                              .arg(t.id)
                              .arg(t.djlsh)
                              .arg(Yuan(t.cents)));
        }
        for (const auto &[id, row] : rows)
            if (!acknowledged.count(id))
                Violation(kStored, "a row no desk was told of",
                          QStringLiteral("%1 %2 of stay %3 is stored, but no desk was told so")
                              .arg(what)
                              .arg(id)
                              .arg(row.first));
    }

    struct TRoom {
        QString room;
        int state = 0;
        int djlsh = 0;
    };

    const TSoakRun &m_run;
    TSoakFindings &m_f;
    // told
    std::map<int, TTold> m_checkIns;
    std::vector<TTold> m_consumption, m_deposits, m_changes;
    std::map<int, std::vector<TTold>> m_checkOuts, m_undos;
    std::map<QString, TTold> m_toldCalls;
    // stored
    std::vector<TRoom> m_rooms;
    std::vector<TStay> m_stays;
    std::map<int, std::vector<TChange>> m_stayChanges;
    std::map<QString, std::vector<TUndo>> m_undoneCheckOuts;                // by room
    std::map<int, std::pair<int, qint64>> m_consumptionRows, m_depositRows; // id -> (djlsh, cents)
    std::map<QString, TCall> m_calls;
};

} // namespace

int TSoakFindings::Operations() const
{
    int n = 0;
    for (const auto &[op, counts] : outcomes)
        if (op != QLatin1String("call"))
            for (const auto &[outcome, count] : counts)
                if (outcome != QLatin1String("idle"))
                    n += count;
    return n;
}

int TSoakFindings::Outcomes(const QString &op, const QString &outcome) const
{
    const auto counts = outcomes.find(op);
    if (counts == outcomes.end())
        return 0;
    const auto count = counts->second.find(outcome);
    return count == counts->second.end() ? 0 : count->second;
}

int TSoakFindings::Calls() const
{
    return Outcomes(QStringLiteral("call"), QStringLiteral("done"));
}

int TSoakFindings::Violations() const
{
    int n = 0;
    for (const TInvariant &inv : invariants)
        n += inv.violations;
    return n;
}

QString TSoakFindings::Report(const TSoakRun &run) const
{
    const double s = seconds > 0 ? seconds : 1;
    QString r;
    r += QStringLiteral("soak: seed %1, %2 desks, %3 rooms, %4 s, think time up to %5 ms, %6 calls/s asked\n")
             .arg(run.settings.seed)
             .arg(run.settings.desks)
             .arg(run.rooms.size())
             .arg(seconds, 0, 'f', 1)
             .arg(run.settings.thinkMs)
             .arg(run.settings.callsPerSecond);
    r += QStringLiteral("throughput: %1 operations (%2/s), %3 calls stored (%4/s)\n")
             .arg(Operations())
             .arg(Operations() / s, 0, 'f', 1)
             .arg(Calls())
             .arg(Calls() / s, 0, 'f', 1);
    r += QStringLiteral("outcomes (done / refused / error; idle: the window's list was empty):\n");
    for (const auto &[op, counts] : outcomes)
        r += QStringLiteral("  %1 %2 / %3 / %4; %5\n")
                 .arg(op, -12)
                 .arg(Outcomes(op, QStringLiteral("done")))
                 .arg(Outcomes(op, QStringLiteral("refused")))
                 .arg(Outcomes(op, QStringLiteral("error")))
                 .arg(Outcomes(op, QStringLiteral("idle")));
    r += QStringLiteral("  check-outs settled again after their bill moved: %1\n").arg(settledAgain);
    std::vector<std::pair<int, QString>> reasons;
    for (const auto &[reason, count] : refusals)
        reasons.push_back({count, reason});
    std::sort(reasons.rbegin(), reasons.rend());
    r += QStringLiteral("refusals:\n");
    for (size_t i = 0; i < reasons.size() && i < 16; ++i)
        r += QStringLiteral("  %1  %2\n").arg(reasons[i].first, 6).arg(reasons[i].second);
    r += QStringLiteral(
             "phone charges checked: %1 bills and room changes, %2 due calls, %3 calls in times several "
             "stays share, %4 due calls in another bill's time stated later than that bill was written, %5 "
             "due calls past a leave stated earlier than a check-out undone before it, %6 calls whose bill turns on "
             "the order of bills closed in the same second\n")
             .arg(closedBills)
             .arg(dueCalls)
             .arg(sharedCalls)
             .arg(laterCalls)
             .arg(undoneCalls)
             .arg(undecidedCalls);
    r += QStringLiteral("invariants:\n");
    for (const TInvariant &inv : invariants) {
        r += QStringLiteral("  %1 %2\n")
                 .arg(inv.violations == 0 ? QStringLiteral("ok    ") : QStringLiteral("FAILED"), inv.name);
        for (const auto &[kind, count] : inv.kinds)
            r += QStringLiteral("         %1  %2\n").arg(count, 5).arg(kind);
        if (inv.violations > 0)
            r += QStringLiteral("         e.g.\n");
        for (const QString &e : inv.examples)
            r += QStringLiteral("         - %1\n").arg(e);
    }
    return r;
}

void DumpSoakBooks(const QString &folder)
{
    const auto dump = [&folder](const QString &file, const QString &sql) {
        QFile f(QDir(folder).filePath(file));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            throw Exception(QStringLiteral("soak: cannot write %1").arg(f.fileName()));
        QSqlQuery q = Select(sql);
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                fields << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(kTimeFormat)
                                                              : v.toString().trimmed());
            }
            f.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        }
    };
    dump(QStringLiteral("stays.tsv"),
         QStringLiteral("select 'in', djlsh, RoomNum, djTime, jzTime, cast(null as timestamp), dhFei, hfCiShu, hfFei "
                        "from RuZhuDengJi union all "
                        "select 'out', djlsh, RoomNum, djTime, jzTime, jzXieRuTime, dhFei, hfCiShu, hfFei "
                        "from LvKeJieZhangJiLu order by 2"));
    dump(QStringLiteral("changes.tsv"),
         QStringLiteral("select Id, RegNumber, OldRoom, OldRegTime, NewRoom, NewRegTime, XieRuTime, "
                        "DianHuaFei from HuanFangJiLu order by Id"));
    dump(QStringLiteral("undos.tsv"),
         QStringLiteral("select Id, djlsh, RoomNum, jzTime, jzXieRuTime, FanJzTime from FanJieZhangJiLu order by Id"));
    QStringList calls;
    for (const char *table : {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"})
        calls << QStringLiteral("select callNum, UserName, startDateTime, callMoney from %1").arg(table);
    dump(QStringLiteral("calls.tsv"), calls.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 3, 1"));
}

TSoakFindings CheckSoak(const TSoakRun &run, double seconds)
{
    TSoakFindings findings;
    findings.seconds = seconds;
    TChecker(run, findings).Run();
    return findings;
}
