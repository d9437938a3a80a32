// Random histories of one or two rooms, each with its phone user: guests check in (at the moment, or with the
// time typed earlier), have their check-in time changed (also after a room change), make calls, move between
// the rooms, check out singly or with their team, have a check-out undone (also again and again, a mistaken one
// within a minute, and two or three guests of a room in turn) or its record deleted; now and then, with nobody
// in house, the registration serials are reset, and now and then the bills' times are made again by the
// upgrade of a database that kept the bills' calls but not their times. Every step runs through the record
// operation a window calls (the upgrade through the start-up's).
// A check-out goes as the check-out window makes it: where nobody types a time, the window sets it when the room
// is picked (untyped, "now"); seconds to two minutes later the clerk settles (结算费用: CalcCharges at the
// server's time, untyped, as TJieZhangLogic::SettleStay; a team's RecomputeTeam) and as much later confirms (the
// check-out); a call stored in between refuses it (ESettledBillMoved, naming the calls), and the clerk settles
// again and confirms. The room-change window sets its time when it opens; untyped, the change is made when its
// bill closes. A typed time (earlier, or later) is settled and confirmed the same way. Some check-outs are
// settled and confirmed in one step. On SQLite the fixed clock moves over the clerk's time; on the server real
// time passes (now and then a real wait of a few seconds).
//
// The checks are written from the facts of each history, not from the rule the program applies:
//   - who really had each room: a guest has it from the moment his check-in, arrival or undo was done until the
//     moment his check-out or room change was done, that is, until his bill closed (not when the room was
//     picked or the window opened, nor when it was settled); an undo gives back nothing of the time he was
//     checked out; a typed time moves nobody (it marks the stay as typed);
//   - when each call was really made: stored as it ends, at once, by an exchange whose clock runs ahead (it
//     stamps the call after it was stored: made when stored, the order of the steps says who had the room) or
//     one whose clock runs behind (it cannot be told from a late report: taken as made at its stamp); reported
//     late, made at its stamp; or made at a known second, stamped ahead of it and reported late;
//   - when each call was stored, which bills closed when (over which time stated or untyped, with which end in
//     their records), which were undone (and when the stay was checked out before the undo), deleted or reset.
// After every step (but picking a room, and a settling outside the histories checked at every step):
//   (a) no call is on two bills; every figure (check-out, room change) is the sum of its bill's calls; a bill
//       holds only charged calls of its room (no front desk's, account or free local call), stored before it
//       closed; a call stays on its bill until that bill is undone or reset; a check-out is refused as settled on
//       a bill that moved only when a call came since the settling, and says so;
//   (b) a call a guest made while he had the room, stored before his last bill in force for that time closed, is
//       on that bill (in house: in his figure), unless he typed a time of his stay in the room;
//   (c) no guest pays (on a bill or in house) a call made while he did not have the room: while another guest
//       had it, while it stood empty, or while he was checked out before an undo; unless he, or the guest who
//       had it, typed a time of his stay there (a check-in time typed or changed, a departure or arrival stated
//       earlier than it was done; one stated later is closed at the moment it was done all the same);
//   (d) the bills' times: no two guests' closed times in a room meet, a bill's time lies within the time its
//       guest stated (up to the moment it closed; untyped, to that moment), holds all the time its guest had the
//       room and no second he did not have it, unless he typed a time;
//   (e) the times stays were checked out before an undo (rows -2 of the bills' times, no bill's): from the second
//       after the end of the undone bill's time to the second before the undo, in the stay's room, gone with the
//       reset of the serials (and with the upgrade step), and none of the stay's bills holds a second of them.
// Who had the room when a call was made: for a call made as it was stored, the order of the steps says; for
// one made earlier, the second. The books keep whole seconds, and only what they cannot tell is left out of
// (b), (c) and (d): the second in which a room changes hands (both guests may have made a call stamped in it;
// on the server also the seconds between a step's moment and the moment its bill closed or its undo was done,
// which a guest may or may not still have had), and after the upgrade a second the records give to more than
// one guest. What the books cannot know is let pass where it is met and counted (printed by kind, and each
// written history names the ones it meets): a call stamped ahead and reported after its guest's bill closed, or
// made in the empty room (also while its guest was checked out), goes by its stamp to the guest who had the
// room next; a call made before an end typed earlier but stamped after it is not that guest's; a call of a bill
// the reset of the serials took away, stamped into a later guest's time, is his; and the upgrade of a database
// that kept the calls but not the times knows neither when a stay undone before it was checked out, nor the time
// of a record deleted before it up to its first call (none without calls), nor, of a bill closed untyped, its
// time after the settling (its record keeps the settling's moment as its end: a stand-in for an older
// database, whose bills ended there).
// At the end, the history is replayed through the upgrade of a database that kept no calls and no times: every
// call the upgrade can know about (stored before any bill over its stamp closed, over no bill undone, deleted or
// reset, in no time a stay was checked out nor an untyped bill's time after its settling, not stamped after it
// was made or stored) is on the same bill, and in a room where no bill was undone or deleted every bill has
// the same time (but an untyped bill's time after its settling); neither in a room where two bills of different
// guests whose stated times meet closed in one second, for the records do not tell which closed first (live,
// the program knows: it closes bills one by one). Each call costs its own power of two in fen, so a figure says
// which calls it holds.
//
// VEXO_PROPERTY_SEED sets the first history's seed (history i has seed + i), VEXO_PROPERTY_HISTORIES how many
// run. A failing history prints its seed, its steps and the shortest run of them found that still fails.
#include "hotel/UHuanFangJiLu.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStayEdit.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/Udmtolq.h"
#include "platform/UqvClock.h"
#include "platform/db/UDbFormat.h"
#include "rating/UDHCXOption.h"
#include "rating/UHuaDanStore.h"
#include "tests/hotel/StayDbFixture.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace billprop {

using TBits = quint64;

// The calls of one history: call k costs 0.01 × 2^k, so a bill's figure in fen is the set of its calls.
constexpr int kMaxCalls = 38;

// Rooms 101 and 102 and, as the third phone user, the front desk's phone: its calls are no room's.
constexpr int kFrontDesk = 2;
inline QString UserName(int user)
{
    return user == 0 ? QStringLiteral("101") : user == 1 ? QStringLiteral("102") : QStringLiteral("总台");
}

struct TCallTable {
    const char *name;
    int kind;
};
constexpr TCallTable kCallTables[] = {
    {"gjhd", hkGuoJi}, {"gnhd", hkGuoNei}, {"teshuhuadan", hkTeShu}, {"IPhd", hkIP}, {"pthd", hkPuTong}};
constexpr int kLocalCallTable = 4;

inline double CallMoney(int bit)
{
    return 0.01 * double(TBits(1) << bit);
}
inline TBits FigureBits(double figure)
{
    return TBits(std::llround(figure * 100));
}
inline QString TimeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("MM-dd HH:mm:ss")) : QStringLiteral("-");
}
inline QString BitsText(TBits bits)
{
    QStringList calls;
    for (int bit = 0; bit < 64; ++bit)
        if ((bits >> bit) & 1)
            calls << QStringLiteral("c%1").arg(bit);
    return QLatin1Char('{') + calls.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// --- Times -----------------------------------------------------------------------------------------------

// A moment as the books keep it: a whole second (local seconds since the epoch).
using TSec = qint64;
constexpr TSec kLongAgo = std::numeric_limits<TSec>::min() / 4;
inline TSec Sec(const QDateTime &t)
{
    return t.toSecsSinceEpoch();
}
inline QString SecText(TSec s)
{
    return TimeText(QDateTime::fromSecsSinceEpoch(s));
}

// Seconds, as spans with both ends included, in order and apart.
class TSpans {
public:
    TSpans() = default;
    TSpans(TSec from, TSec to) { Add(from, to); }
    void Add(TSec from, TSec to)
    {
        if (from > to)
            return;
        m_spans.push_back({from, to});
        std::sort(m_spans.begin(), m_spans.end());
        std::vector<std::pair<TSec, TSec>> merged;
        for (const auto &s : m_spans) {
            if (!merged.empty() && s.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        m_spans = std::move(merged);
    }
    void Add(const TSpans &other)
    {
        for (const auto &s : other.m_spans)
            Add(s.first, s.second);
    }
    bool Empty() const { return m_spans.empty(); }
    qint64 Seconds() const
    {
        qint64 n = 0;
        for (const auto &s : m_spans)
            n += s.second - s.first + 1;
        return n;
    }
    // The second `k` (from 0) of them.
    TSec Nth(qint64 k) const
    {
        for (const auto &s : m_spans) {
            if (k <= s.second - s.first)
                return s.first + k;
            k -= s.second - s.first + 1;
        }
        return m_spans.empty() ? 0 : m_spans.back().second;
    }
    bool Contains(TSec t) const
    {
        return std::any_of(m_spans.begin(), m_spans.end(),
                           [t](const auto &s) { return s.first <= t && t <= s.second; });
    }
    // The last second of the span that holds `t` (Contains(t)).
    TSec EndOf(TSec t) const
    {
        for (const auto &s : m_spans)
            if (s.first <= t && t <= s.second)
                return s.second;
        return t;
    }
    TSpans Minus(const TSpans &other) const
    {
        TSpans left;
        for (const auto &s : m_spans) {
            TSec cursor = s.first;
            for (const auto &o : other.m_spans) {
                if (o.second < cursor || o.first > s.second)
                    continue;
                if (o.first > cursor)
                    left.m_spans.push_back({cursor, o.first - 1});
                cursor = o.second + 1;
                if (cursor > s.second)
                    break;
            }
            if (cursor <= s.second)
                left.m_spans.push_back({cursor, s.second});
        }
        return left;
    }
    TSpans Meet(const TSpans &other) const { return Minus(Minus(other)); }
    bool Holds(const TSpans &other) const { return other.Minus(*this).Empty(); }
    bool operator==(const TSpans &) const = default;
    QString Text() const
    {
        QStringList parts;
        for (const auto &s : m_spans)
            parts << (s.first == s.second ? SecText(s.first)
                                          : QStringLiteral("%1–%2").arg(SecText(s.first), SecText(s.second)));
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    }

private:
    std::vector<std::pair<TSec, TSec>> m_spans;
};

// --- The facts of a history ------------------------------------------------------------------------------

// A bill as the books name it: a stay's check-out (hf 0) or the room change (HuanFangJiLu.Id) that closed its
// time in a room.
struct TBillKey {
    int djlsh = 0;
    int hf = 0;
    auto operator<=>(const TBillKey &) const = default;
};

struct TCall {
    QString table;
    int id = 0;
    int user = 0; // 0, 1: the rooms; kFrontDesk
    bool account = false;
    bool free = false;    // an ordinary local call within the free limit, while those are not counted
    QDateTime stamp;      // its start as the exchange stamped it
    TSec stored = 0;      // when it was stored
    TSec made = 0;        // when it was made (below)
    bool asStored = true; // made as it was stored: who had the room, the order of the steps says
    int storedStep = 0;
    int wipedAt = -1; // the reset of the serials that took away the bill it was on, or -1
    // A call a guest's bill may hold: made on a room's phone, not under an account code, not free.
    bool Charged() const { return user != kFrontDesk && !account && !free; }
    bool Ahead() const { return Sec(stamp) > stored; }
    // Stamped after it was made: by an exchange whose clock runs ahead.
    bool StampedAhead() const { return Sec(stamp) > made; }
    bool MadeAsStored() const { return asStored; }
};

// How a stay came into a room.
enum class TArrivalKind { CheckIn, Move, Undo };
constexpr int kArrivalKinds = 3;
inline const char *ArrivalName(TArrivalKind kind)
{
    return kind == TArrivalKind::CheckIn ? "check-in" : kind == TArrivalKind::Move ? "room change" : "undo";
}

// A stay's coming into a room: the step and the moment it was done (on the server somewhere from `at` to `latest`;
// the calls stored before it and stamped after it were made before the stay came).
struct TArrival {
    TArrivalKind kind = TArrivalKind::CheckIn;
    int step = 0;
    TSec at = 0, latest = 0;
    int awayFrom = -1; // an undo: the step that closed the bill it undid (a call stored before was stored while
                       // the stay had the room, and stays with it)
};

// A stay's time in one room, from its arrival to its departure: the seconds it really had the room (from the
// moment its check-in, arrival or undo was done to the moment its check-out or room change was done), of them
// those where it may as well not have had it yet or any longer (on the server, between a step's moment and the
// moment its bill closed), the steps that brought it in and took it out, and whether a time of it was ever
// typed (check-in, edit, departure, arrival).
struct TStint {
    int stay = 0;
    int room = 0;
    TSpans spans;
    TSpans unsure;
    TSec openFrom = -1;                      // in the room since then, in house; else -1
    std::vector<std::pair<int, bool>> steps; // (step, in) in their order
    std::vector<TArrival> arrivals;          // in their order
    TSec statedFrom = 0;                     // where its stated time there begins (check-in or arrival, or edited)
    bool typed = false;
    // Whether it had the room while step `step` ran.
    bool HadAtStep(int step) const
    {
        bool in = false;
        for (const auto &[at, arrives] : steps)
            if (at < step)
                in = arrives;
        return in;
    }
    TSpans Possible(TSec now) const
    {
        TSpans s = spans;
        if (openFrom >= 0)
            s.Add(openFrom, std::max(openFrom, now));
        return s;
    }
    TSpans Sure(TSec now) const { return Possible(now).Minus(unsure); }
};

enum class TStayState { InHouse, CheckedOut, Deleted, Reset };

struct TStay {
    QString name; // A, B, … in the order of the check-ins
    int step = 0; // the step that checked it in: how steps name it
    int djlsh = 0;
    int team = 0;
    int room = 0;
    QDateTime djTime; // its check-in, or its arrival in the room, as stated (or typed over by an edit)
    QDateTime from;   // where its stated time there begins: that, or for an arrival stated later, when written
    int stint = -1;   // its time in its present room
    TStayState state = TStayState::InHouse;
    QDateTime jzTime; // its last check-out as stated
};

// A bill that closed: whose it was, the room, the guest's time there (TStint), its stated time (from the stay's
// stated start to the end stated or the moment it closed, whichever came first), when it closed, and whether it
// still holds.
struct TBill {
    TBillKey key;
    QString name;
    int stay = 0;  // index into the stays
    int stint = 0; // index into the stints
    int room = 0;
    QDateTime from, stated, closedAt, to;
    QDateTime recorded;   // the end its record keeps: the end typed, or the moment it was settled at (or moved)
    bool untyped = false; // nobody typed its end: its time runs to the moment it closed
    int closedStep = 0;
    int endedStep = -1;  // the undo or the reset that took it away
    bool undone = false; // taken away by an undo
    bool deleted = false;
    bool remade = false; // deleted, and its time made again by the upgrade from its calls: then this
    TSpans remadeTime;
    bool InForce() const { return endedStep < 0; }
    TSpans Stated() const { return TSpans(Sec(from), Sec(to)); }
};

// The time a stay was checked out before its check-out was undone, as the undo keeps it (a row -2 of the bills'
// times): from the second after the end of the undone bill's time to the second before the undo's moment.
struct TCheckedOut {
    int stay = 0; // index into the stays
    int djlsh = 0;
    int room = 0;
    TSec from = 0, to = 0, at = 0; // the row (from > to: none was written), the undo's moment
    TSpans kept;   // of [from, to], what none of the stay's bills in the room kept at the undo (a room change out
                   // and back under times typed before it): the rows
    TSec left = 0; // the moment the undone bill closed: he was checked out from then to the undo
    int undoStep = 0;
    bool gone = false; // wiped by the reset of the serials, or by the upgrade step
    TSpans Out() const { return TSpans(left + 1, at - 1); }
};

// The upgrade of a database that kept the bills' calls but not their times: when, and what the books told then
// of who had which room (by room and stay).
struct TUpgrade {
    int step = -1;
    TSec moment = 0;
    std::map<std::pair<int, int>, TSpans> known;
};

// What the books cannot know, and the checks let pass, each counted (hotel/UStayCalls.h states the first, the
// typed ones and the upgrade's; the others are told where they are counted).
enum class TLimit {
    AheadReportedLate,  // stamped ahead, reported after its guest's bill closed: by its stamp, to another guest
    AheadFromEmptyRoom, // stamped ahead, made while the room stood empty, stored after the next guest came: his
    TypedEndAhead,      // made before an end typed earlier, stamped after it: not that guest's
    TypedStartAhead,    // made after a check-in time typed earlier, stored before the check-in, stamped after it
    ResetWiped,         // on a bill the reset of the serials took away, stamped into a later guest's time
    UpgradeCheckedOut,  // a stay undone before the upgrade: when it was checked out is not known
    UpgradeDeleted,     // a record deleted before the upgrade: its time before its first call is not known
    UpgradeUntypedEnd,  // a bill closed untyped before the upgrade: its time after the settling is not known
};
inline const char *LimitName(TLimit limit)
{
    switch (limit) {
    case TLimit::AheadReportedLate:
        return "a call stamped ahead and reported after its guest's bill closed, by its stamp another guest's or "
               "nobody's";
    case TLimit::AheadFromEmptyRoom:
        return "a call stamped ahead, made while the room stood empty (or its guest was checked out) and stored "
               "after the next guest came, paid by him";
    case TLimit::TypedEndAhead:
        return "a call made before an end typed earlier and stamped after it, not on that guest's bill";
    case TLimit::TypedStartAhead:
        return "a call made after a check-in (or arrival) time typed earlier, stored before the check-in was "
               "written and stamped after it, not that guest's";
    case TLimit::ResetWiped:
        return "a call of a bill the reset of the serials took away, paid by a later guest whose time holds its "
               "stamp";
    case TLimit::UpgradeCheckedOut:
        return "the upgrade: a time a stay was checked out before its undo, paid or held by its next bill";
    case TLimit::UpgradeDeleted:
        return "the upgrade: the time of a record deleted before it, before its first call, paid by another guest";
    case TLimit::UpgradeUntypedEnd:
        return "the upgrade: a bill closed untyped, its time from the settling to its closing not known";
    }
    return "?";
}

struct TFacts {
    std::vector<TCall> calls;
    std::vector<TStay> stays;
    std::vector<TStint> stints;
    std::vector<TBill> bills;
    std::vector<TCheckedOut> outs;
    TUpgrade upgrade;
    int lastReset = -1;

    TStay *StayOfStep(int step)
    {
        for (TStay &s : stays)
            if (s.step == step)
                return &s;
        return nullptr;
    }
    const TStay *StayOfStep(int step) const { return const_cast<TFacts *>(this)->StayOfStep(step); }
    TStay *InHouseIn(int room)
    {
        for (TStay &s : stays)
            if (s.state == TStayState::InHouse && s.room == room)
                return &s;
        return nullptr;
    }
    int TeamInHouse() const
    {
        for (const TStay &s : stays)
            if (s.state == TStayState::InHouse && s.team > 0)
                return s.team;
        return 0;
    }
    // The bill in force the books call `key` (numbers are handed out again after a reset).
    int BillInForce(const TBillKey &key) const
    {
        for (int i = int(bills.size()); i-- > 0;)
            if (bills[size_t(i)].key == key && bills[size_t(i)].InForce())
                return i;
        return -1;
    }
    QString BillName(int bill) const { return bill < 0 ? QStringLiteral("no bill") : bills[size_t(bill)].name; }

    // The seconds other stays than `stay` had (or may have had) room `room`, up to `now`.
    TSpans OthersPossible(int room, int stay, TSec now) const
    {
        TSpans others;
        for (const TStint &st : stints)
            if (st.room == room && st.stay != stay)
                others.Add(st.Possible(now));
        return others;
    }
    // The seconds of room `room` the upgrade could not give to stay `stay` alone from the records: up to the
    // upgrade, those the records gave to no one or to another stay as well.
    TSpans UpgradeBlurred(int room, int stay) const
    {
        if (upgrade.step < 0)
            return TSpans();
        TSpans own, others;
        for (const auto &[key, spans] : upgrade.known)
            if (key.first == room)
                (key.second == stay ? own : others).Add(spans);
        return TSpans(kLongAgo, upgrade.moment).Minus(own.Minus(others));
    }
    // The seconds in which nobody can tell whether stay `stay` or another made a call in room `room`.
    TSpans Unclear(int room, int stay, TSec now) const
    {
        TSpans unclear = OthersPossible(room, stay, now);
        unclear.Add(UpgradeBlurred(room, stay));
        return unclear;
    }
    // Whether stint `st` had the call's room when the call was made: for a call made as it was stored, as the
    // order of the steps says; for one made at its stamp, in that second (surely, or perhaps).
    static bool HadIt(const TStint &st, const TCall &c, bool surely, TSec now)
    {
        if (st.room != c.user)
            return false;
        if (c.MadeAsStored())
            return st.HadAtStep(c.storedStep);
        return (surely ? st.Sure(now) : st.Possible(now)).Contains(c.made);
    }
    // A call stint `st` made, stamped ahead and reported after it had left the room (its bill over the call
    // closed; an undo may have brought it back since): the books know its stamp alone (a stated limit).
    static bool ReportedAfterHeLeft(const TStint &st, const TCall &c)
    {
        return !c.asStored && c.StampedAhead() &&
               (!st.HadAtStep(c.storedStep) || (st.spans.Contains(c.made) && st.spans.EndOf(c.made) < c.stored));
    }
    // The stints that surely had the call's room when it was made.
    std::vector<int> SureHolders(const TCall &c, TSec now) const
    {
        std::vector<int> holders;
        for (size_t i = 0; i < stints.size(); ++i)
            if (HadIt(stints[i], c, true, now))
                holders.push_back(int(i));
        return holders;
    }
    // Whether stay `stay` may have had the call's room when it was made: in that second (the books keep no
    // finer time), or as the order of the steps says.
    bool PerhapsHadIt(int stay, const TCall &c, TSec now) const
    {
        return std::any_of(stints.begin(), stints.end(), [&](const TStint &st) {
            return st.stay == stay && st.room == c.user &&
                   (st.Possible(now).Contains(c.made) || HadIt(st, c, false, now));
        });
    }
    // The seconds stay `stay` had (or may have had) room `room`, up to `now`.
    TSpans StayPossible(int stay, int room, TSec now) const
    {
        TSpans had;
        for (const TStint &st : stints)
            if (st.stay == stay && st.room == room)
                had.Add(st.Possible(now));
        return had;
    }
    // The seconds stay `stay` was checked out of room `room` before an undo brought it back.
    TSpans CheckedOutOf(int stay, int room) const
    {
        TSpans out;
        for (const TCheckedOut &o : outs)
            if (o.stay == stay && o.room == room)
                out.Add(o.Out());
        return out;
    }
    // The seconds of room `room` from the moments its bills in force closed untyped before step `before` were
    // settled to the moments they closed: their records keep the settling's moment as their end.
    TSpans UntypedEnds(int room, int before) const
    {
        TSpans ends;
        for (const TBill &b : bills)
            if (b.room == room && b.InForce() && b.untyped && b.closedStep < before)
                ends.Add(Sec(b.recorded) + 1, Sec(b.closedAt));
        return ends;
    }
    // The arrival of stay `stay` in the call's room that came after the call was stored and before its stamp
    // (null: none): the call was made before the stay came. `unclear`: an arrival after it was stored came in the
    // second of its stamp (on the server, in the seconds that arrival may have taken).
    const TArrival *CameAfterStored(int stay, const TCall &c, bool &unclear) const
    {
        unclear = false;
        for (const TStint &st : stints)
            if (st.stay == stay && st.room == c.user)
                for (const TArrival &a : st.arrivals)
                    if (a.step > c.storedStep && c.storedStep > a.awayFrom && Sec(c.stamp) >= a.at) {
                        if (Sec(c.stamp) > a.latest)
                            return &a;
                        unclear = true;
                    }
        return nullptr;
    }
    // Why stay `payer` (whose time there was typed when `payerTyped`) may not pay the call: it was made while he
    // did not have its room (another guest had it, the room stood empty, or he was checked out before an undo).
    // Empty where he may: he had the room then, or may have had it (the second it changed hands; on the server
    // the seconds between a step's moment and the moment its bill closed), or he or the guest who had it typed
    // a time. Where the books cannot know whose it is (the stated limits), empty with `limit` set. A call stored
    // before he came and stamped after he came is never his, typed or not: the books know which was stored first,
    // the call or his arrival, so for a call made as it was stored the order of the steps alone says whether he
    // had the room (not the second it was made in).
    QString NotHeld(const TCall &c, int payer, bool payerTyped, TSec now, std::optional<TLimit> &limit) const
    {
        limit.reset();
        bool unclear = false;
        const TArrival *came = CameAfterStored(payer, c, unclear);
        const bool hadIt =
            c.MadeAsStored()
                ? std::any_of(stints.begin(), stints.end(),
                              [&](const TStint &st) { return st.stay == payer && HadIt(st, c, false, now); })
                : PerhapsHadIt(payer, c, now);
        if ((came && hadIt) || (!came && PerhapsHadIt(payer, c, now)))
            return QString();
        const std::vector<int> holders = SureHolders(c, now);
        QStringList names;
        for (int h : holders)
            names << stays[size_t(stints[size_t(h)].stay)].name;
        const QString why = !names.isEmpty() ? names.join(QStringLiteral(" and ")) + QStringLiteral(" had the room")
                            : CheckedOutOf(payer, c.user).Contains(c.made) ? QStringLiteral("he was checked out")
                                                                           : QStringLiteral("the room stood empty");
        if (came)
            return QStringLiteral("%1, stored before his %2 at %3")
                .arg(why, QLatin1String(ArrivalName(came->kind)), SecText(came->at));
        if (payerTyped || unclear)
            return QString();
        bool holdersLeft = true; // every guest who had the room had left it when the call was stored
        for (int h : holders) {
            const TStint &st = stints[size_t(h)];
            // Nor can the books tell a call stamped in the seconds between a step's moment and the moment that
            // stay's bill closed (on the server): they hold its stamp, not when it was stored.
            if (st.typed || st.unsure.Contains(Sec(c.stamp)))
                return QString();
            holdersLeft = holdersLeft && ReportedAfterHeLeft(st, c);
        }
        // The payer's time, up to the stamp where he is in house (his open time comes to hold it).
        const TSpans payerTime = StayPossible(payer, c.user, std::max(now, Sec(c.stamp)));
        if (upgrade.step >= 0 && c.made <= upgrade.moment) {
            // What the upgrade cannot know: when a stay undone before it was checked out, the time of a record
            // deleted before it up to its first call, the time of a bill closed untyped from its settling on.
            for (const TCheckedOut &o : outs)
                if (o.stay == payer && o.room == c.user && o.undoStep < upgrade.step && o.Out().Contains(c.made)) {
                    limit = TLimit::UpgradeCheckedOut;
                    return QString();
                }
            for (const TBill &b : bills)
                if (b.remade && b.room == c.user && b.stay != payer &&
                    TSpans(Sec(b.from), Sec(b.closedAt)).Minus(b.remadeTime).Contains(c.made)) {
                    limit = TLimit::UpgradeDeleted;
                    return QString();
                }
            if (UntypedEnds(c.user, upgrade.step).Contains(c.made)) {
                limit = TLimit::UpgradeUntypedEnd;
                return QString();
            }
            // Whom the records gave that second: to more than one guest, the order of their bills is not known.
            std::set<int> known;
            for (const auto &[key, spans] : upgrade.known)
                if (key.first == c.user && spans.Contains(c.made))
                    known.insert(key.second);
            if (known.size() > 1)
                return QString();
        }
        // The reset of the registration serials took away the bill the call was on: stamped into a later guest's
        // time, it can no longer be told from his.
        if (c.wipedAt >= 0 && stays[size_t(payer)].step > c.wipedAt && payerTime.Contains(Sec(c.stamp))) {
            limit = TLimit::ResetWiped;
            return QString();
        }
        // Stamped ahead and stored after the guest who made it had left, or made while the room stood empty and
        // stored after the payer came (stored before, it is not his: above): the books know its stamp alone, and
        // the guest who had the room after it was made and before its stamp (whose time holds the stamp, or who
        // closed his bill after it was stored) cannot be told from its maker.
        if (c.StampedAhead() && !payerTime.Meet(TSpans(c.made + 1, Sec(c.stamp))).Empty()) {
            if (holders.empty()) {
                limit = TLimit::AheadFromEmptyRoom;
                return QString();
            }
            if (holdersLeft) {
                limit = TLimit::AheadReportedLate;
                return QString();
            }
        }
        return why;
    }
};

// --- Steps -----------------------------------------------------------------------------------------------

// A check-out, single or of a team, is settled (结算费用) and confirmed (确认), each when its step runs; before
// them the window may have set its time when the room was picked (Pick: the time nobody typed). A check-out step
// without a settling before it settles at its own moment.
enum class TKind { CheckIn, Call, Pick, Settle, CheckOut, TeamCheckOut, Move, Undo, Delete, Edit, Reset, Upgrade };

inline const char *KindName(TKind kind)
{
    switch (kind) {
    case TKind::CheckIn:
        return "check-in";
    case TKind::Call:
        return "call";
    case TKind::Pick:
        return "room picked";
    case TKind::Settle:
        return "settling";
    case TKind::CheckOut:
        return "check-out";
    case TKind::TeamCheckOut:
        return "team check-out";
    case TKind::Move:
        return "room change";
    case TKind::Undo:
        return "undo";
    case TKind::Delete:
        return "deletion";
    case TKind::Edit:
        return "check-in time changed";
    case TKind::Reset:
        return "serials reset";
    case TKind::Upgrade:
        return "upgrade of the bills' times";
    }
    return "?";
}

struct TStep {
    int id = 0; // its place in the history as first run
    TKind kind = TKind::Call;
    QDateTime clock;   // SQLite: the workstation's clock, the server's time; the server keeps its own
    QDateTime time;    // typed or stated (a call's stamp); invalid: the moment
    int room = 0;      // CheckIn, Call (or kFrontDesk): the room; Move: the room moved to
    int stay = -1;     // the step that checked the stay in
    bool both = false; // TeamCheckOut: with the team's other room in house
    bool team = false; // CheckIn: a room of a team
    int table = 0;     // Call
    bool account = false;
    QDateTime made; // Call: when it was made, where the exchange stamped it later and reported it late
    int wait = 0;   // on the server: seconds of real time to let pass after the step before
};

enum class TOutcome { Done, Refused, Skipped };

// A fault of the program: a failure no clerk should see, or books that contradict the facts.
struct TFault {
    QString text;
};

// The skeletons of histories that the random steps fill in: guests of room 101 checked out and undone in
// turn, an undo after a later guest's record was deleted (with the upgrade between or not).
enum class TPlan { None, TwoInTurn, ThreeInTurn, DeletedThenUndo, MistakenCheckOut };
struct TPlanned {
    TKind kind = TKind::CheckIn;
    int guest = 0;     // index into the plan's guests
    bool late = false; // Call: a late report of a second the guest had the room; else his own call, stored at once
    bool soon = false; // within a minute of the step before
};

// What a check-out window holds for a stay between its steps: the time it set when the room was picked, and
// what it settled.
struct TDesk {
    QDateTime picked; // invalid: not picked
    bool settled = false;
    int settledStep = -1;
    QDateTime time;                         // the time settled at as typed (invalid: nobody typed it)
    TRoomOption stay;                       // a single stay as settled
    std::map<int, TSettledItems> teamRooms; // a team's rooms as settled
};

} // namespace billprop

using namespace billprop;

class BillCallsProperty : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy(0, 0);
        InsertRoom("101");
        InsertRoom("102");
        for (int user = 0; user <= kFrontDesk; ++user) {
            const QString phone = QStringLiteral("8%1").arg(user + 101);
            TqvSqlParams p;
            p.Add("PhoneNum", phone, ftString).Add("UserName", UserName(user), ftString);
            Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept) values (:PhoneNum, :UserName, '客房')", p);
            m_users[user].LoadByPhoneNum(phone);
        }
        m_savedOption = *g_DhcxOptMgr.GetOption();
        m_optionSaved = true;
    }
    void TearDown() override
    {
        if (m_optionSaved)
            *g_DhcxOptMgr.GetOption() = m_savedOption;
        StayDbTest::TearDown();
    }

    // A row -3 of the bills' calls: the call was made before stay `djlsh` came into `room` at `at` (no bill's).
    struct TMarked {
        int djlsh = 0;
        QString room;
        TSec at = 0;
        bool operator==(const TMarked &) const = default;
    };

    // One history as it runs.
    struct TRun {
        quint64 seed = 0;
        bool twoRooms = true;
        bool untyped = false;  // nobody types a time
        bool upgrades = false; // the upgrade of the bills' times may come as a random step
        bool countAll = true;  // every ordinary local call counts; else those within the free limit are free
        int freeBelowBit = -1; // with !countAll: local calls up to this bit's cost are free
        qint64 exchange = 0;   // the exchange's clock: ahead (> 0) or behind (< 0) by so many seconds
        TPlan plan = TPlan::None;
        std::vector<TPlanned> planned; // the plan's steps
        size_t planNext = 0;           // the next of them
        std::vector<int> planGuests;   // the steps that checked the plan's guests in
        int length = 0;                // how many steps the history has at least
        TFacts facts;
        std::vector<TStep> steps;
        QStringList log;
        QDateTime base;                             // where its clock began
        qint64 shift = 0;                           // a replay on the server: its times moved by this many seconds
        QDateTime clock;                            // SQLite: the clock of the last step
        QDateTime now;                              // the time of the last step
        int step = -1;                              // the step run last
        std::vector<QDateTime> moments;             // times the history has used (for steps on their boundaries)
        int lastOut = -1;                           // the stay checked out last
        bool everyStep = true;                      // the charges of the stays in house checked after every step
        std::vector<int> postedTo;                  // by call: the bill the books had it on at the last check, or -1
        std::map<int, TSpans> times;                // by bill: its time as the books kept it at the last check
        bool replayed = false;                      // its end was compared with the upgrade's replay
        std::map<int, TDesk> desks;                 // by the step that checked the stay in
        std::deque<TStep> queue;                    // steps of a check-out or room change under way, to come next
        std::set<std::tuple<int, int, int>> limits; // (limit, call or bill, stay) let pass as a stated limit
        std::map<int, TMarked> marked;              // by call: its row -3 at the last check
        int markedAt[kArrivalKinds] = {};           // rows -3 that came, by the kind of the arrival
    };

    // What all histories of a run did.
    struct TTally {
        int histories = 0, steps = 0, failed = 0, replayed = 0, replayCalls = 0;
        std::map<QString, int> outcomes, plans;
        std::map<TLimit, int> limits;
        qint64 shrinkMs = 0;             // of the time: shrinking failed histories
        int reportedLate[3] = {0, 0, 0}; // stamped ahead, reported after the maker's bill closed: on his bill,
                                         // another guest's, none
        int marked[kArrivalKinds] = {};  // rows -3 by the kind of the arrival that wrote them
    };
    // A limit met by call `what` (or bill -1 - `what`), once a history (and stay, for a bill).
    static void Count(TRun &r, TLimit limit, int what, int stay = -1) { r.limits.insert({int(limit), what, stay}); }

    static constexpr const char *kBase = "2024-05-01 08:00:00";

    QDateTime ServerNow()
    {
        QDateTime now = dmConnect->GetServerTime();
        return now.addMSecs(-now.time().msec());
    }

    // The books emptied for the next history (rooms free, serial counters as they are), and which ordinary
    // local calls count.
    void ClearBooks(const TRun &r)
    {
        QvTransaction([&] {
            for (const char *table : {"ZhangDanHuaDan", "ZhangDanShiDuan", "RuZhuDengJi", "LvKeJieZhangJiLu",
                                      "HuanFangJiLu", "TuanDuiHuiYiDengJi", "TuanDuiHuiYiJieZhangJiLu", "QiTaShouFei",
                                      "YaJinJiLu", "gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"})
                Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
            Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
        });
        TDHCXOption *shared = g_DhcxOptMgr.GetOption();
        shared->bshihua = r.countAll;
        // Halfway between two calls' costs, so that no call costs exactly the limit.
        shared->ShiHuaFreeLimit = r.countAll ? 0.0 : 1.5 * CallMoney(r.freeBelowBit);
    }

    // Reads rows with a plain query on the program's connection (the books are read after every step).
    template <class Row> void ForRows(const char *sql, Row row)
    {
        QSqlQuery q(dmConnect->ADOConnection->Database());
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLatin1(sql)))
            throw TFault{QStringLiteral("reading the books failed: ") + q.lastError().text()};
        while (q.next())
            row(q);
    }
    static QDateTime DateTimeOf(const QVariant &v)
    {
        if (v.isNull())
            return QDateTime();
        QDateTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : dbfmt::ParseDateTimeText(v.toString());
        t.setTimeSpec(Qt::LocalTime);
        return t;
    }

    // Runs the work; false with the message for a refusal a clerk may meet. Anything else is a fault.
    static bool Try(QString &refusal, const std::function<void()> &work)
    {
        try {
            work();
            return true;
        } catch (const Exception &e) {
            static const char *const refusals[] = {
                "结帐时间不能小于登记时间", // a departure stated before the check-in
                "换房时间不能小于登记时间",
                "不能使用反结帐", // the room let again, or under repair
                "反结帐操作只能结帐后24小时内进行",
            };
            for (const char *text : refusals)
                if (e.Message().contains(QString::fromUtf8(text))) {
                    refusal = e.Message().simplified();
                    return false;
                }
            throw TFault{QStringLiteral("it failed: ") + e.Message().simplified()};
        } catch (const std::exception &e) {
            throw TFault{QStringLiteral("it failed: ") + QString::fromUtf8(e.what())};
        }
    }

    int NewTeam()
    {
        TTuanDuiInfo team;
        team.JDDX = QStringLiteral("会议团");
        team.jzStyle = QStringLiteral("现金");
        team.jzDanWei = QStringLiteral("团队");
        const QString sql = GetTeamInsertSql();
        QvTransaction([&] { team.Insert(sql); });
        return team.Tuandui_id;
    }

    // The moment the check-out record and the last room change of the stay say their bill closed.
    QDateTime CheckOutWritten(int djlsh)
    {
        QDateTime written;
        ForRows("select djlsh, jzXieRuTime from LvKeJieZhangJiLu", [&](QSqlQuery &q) {
            if (q.value(0).toInt() == djlsh)
                written = DateTimeOf(q.value(1));
        });
        return written;
    }
    std::pair<int, QDateTime> LastRoomChange(int djlsh)
    {
        std::pair<int, QDateTime> last{0, QDateTime()};
        ForRows("select Id, RegNumber, XieRuTime from HuanFangJiLu", [&](QSqlQuery &q) {
            if (q.value(1).toInt() == djlsh && q.value(0).toInt() > last.first)
                last = {q.value(0).toInt(), DateTimeOf(q.value(2))};
        });
        return last;
    }
    // A bill closes at the server's time of its writing: on SQLite the workstation's clock, which the
    // history holds still during a step; on the server within the step, up to the next whole second.
    void CheckWritten(const QDateTime &written, const QDateTime &now, const char *what)
    {
        const bool ok =
            Pg() ? written.isValid() && now <= written && written <= ServerNow().addSecs(1) : written == now;
        if (!ok)
            throw TFault{QStringLiteral("the %1 says its bill closed at %2, the step ran at %3")
                             .arg(QLatin1String(what), TimeText(written), TimeText(now))};
    }

    // The stay's time in its room ends: it had the room up to the moment `written` its bill closed (of which
    // the seconds after the step's moment `now` only perhaps); `typedEnd`: the end stated cut into that time.
    void Leave(TRun &r, TStay &stay, const QDateTime &now, const QDateTime &written, bool typedEnd)
    {
        TStint &st = r.facts.stints[size_t(stay.stint)];
        st.spans.Add(st.openFrom, Sec(written));
        st.unsure.Add(Sec(now) + 1, Sec(written));
        st.openFrom = -1;
        st.steps.push_back({r.step, false});
        st.typed = st.typed || typedEnd;
    }

    // A bill of the stay closed at `written` over its time in its room up to the end `stated` (untyped: up to the
    // moment it closed), its record keeping the end `recorded`.
    void Closed(TRun &r, int stay, const TBillKey &key, const QString &name, const QDateTime &stated,
                const QDateTime &recorded, bool untyped, const QDateTime &written)
    {
        const TStay &s = r.facts.stays[size_t(stay)];
        TBill b;
        b.key = key;
        b.name = name;
        b.stay = stay;
        b.stint = s.stint;
        b.room = s.room;
        b.from = s.from;
        b.stated = untyped ? written : stated;
        b.recorded = recorded;
        b.untyped = untyped;
        b.closedAt = written;
        b.to = std::min(b.stated, written);
        b.closedStep = r.step;
        r.facts.bills.push_back(b);
        r.moments.push_back(recorded);
        r.moments.push_back(written);
    }

    QString StayText(const TStay &s) const
    {
        return QStringLiteral("%1 (djlsh %2, %3%4)")
            .arg(s.name)
            .arg(s.djlsh)
            .arg(UserName(s.room), s.team > 0 ? QStringLiteral(", team %1").arg(s.team) : QString());
    }
    int IndexOf(const TRun &r, const TStay *s) const { return int(s - r.facts.stays.data()); }

    // A check-out refused because its bill moved since it was settled: only a charged call of its rooms stored
    // since can have moved it (nothing else happens between the steps of a check-out), and the refusal names it.
    void CheckMoved(const TRun &r, const QString &moved, const std::set<int> &rooms, const TDesk &desk)
    {
        const bool called = std::any_of(r.facts.calls.begin(), r.facts.calls.end(), [&](const TCall &c) {
            return c.Charged() && rooms.count(c.user) > 0 && c.storedStep > desk.settledStep;
        });
        if (!desk.settled || !called || !moved.contains(QStringLiteral("话单")))
            throw TFault{QStringLiteral("refused although no call came since it was settled: ") + moved};
    }

    // Runs one step through the record operations and notes its facts when it was done.
    TOutcome Execute(TRun &r, const TStep &s, QString &what)
    {
        TFacts &f = r.facts;
        QDateTime now;
        if (Pg()) {
            // Real time passes on the server: the seconds the clerk took.
            if (s.wait > 0) {
                QElapsedTimer waited;
                waited.start();
                for (const QDateTime until = ServerNow().addSecs(s.wait); ServerNow() < until;)
                    QThread::msleep(20);
                m_waitedMs += waited.elapsed();
            }
            now = ServerNow();
        } else {
            qvclock::SetFixedNow(s.clock);
            now = s.clock;
        }
        r.now = now;
        r.step = s.id;
        bool typed = s.time.isValid();
        QDateTime t = typed ? s.time.addSecs(r.shift) : now;
        // A check-out confirms what was settled: at its time.
        if (const auto desk = r.desks.find(s.stay); (s.kind == TKind::CheckOut || s.kind == TKind::TeamCheckOut) &&
                                                    desk != r.desks.end() && desk->second.settled) {
            typed = desk->second.time.isValid();
            t = typed ? desk->second.time : now;
        }
        const QString when = typed ? QStringLiteral("stated %1").arg(TimeText(t)) : QStringLiteral("at the moment");
        TStay *stay = s.stay >= 0 ? f.StayOfStep(s.stay) : nullptr;
        QString refusal;
        // A refusal where the facts give one: a departure stated before the stay's check-in (or arrival), an
        // undo into a room let again.
        const auto refused = [&](bool justified) {
            if (!justified)
                throw TFault{QStringLiteral("refused although nothing stands in the way: ") + refusal};
            what = QStringLiteral("%1 %2 refused: %3").arg(QLatin1String(KindName(s.kind)), when, refusal);
            return TOutcome::Refused;
        };
        switch (s.kind) {
        case TKind::CheckIn: {
            if (f.InHouseIn(s.room))
                return TOutcome::Skipped;
            const int team = s.team ? (f.TeamInHouse() > 0 ? f.TeamInHouse() : NewTeam()) : 0;
            TRoomOption in = NewStay(UserName(s.room), t, team);
            if (!Try(refusal, [&] { CheckIn(in); }))
                return refused(false);
            TStay added;
            const int n = int(f.stays.size());
            added.name = QString(QChar(u'A' + n % 26)) + (n >= 26 ? QString::number(n / 26) : QString());
            added.step = s.id;
            added.djlsh = in.djlsh;
            added.team = team;
            added.room = s.room;
            added.djTime = added.from = t;
            TStint st;
            st.stay = n;
            st.room = s.room;
            st.openFrom = Sec(now);
            st.steps.push_back({s.id, true});
            // Its moment: on the server within the step, up to the next whole second.
            st.arrivals.push_back({TArrivalKind::CheckIn, s.id, Sec(now), Pg() ? Sec(ServerNow()) + 1 : Sec(now)});
            st.statedFrom = Sec(t);
            st.typed = t != now;
            added.stint = int(f.stints.size());
            f.stints.push_back(st);
            f.stays.push_back(added);
            r.moments.push_back(t);
            what = QStringLiteral("%1 checks in, %2").arg(StayText(added), when);
            return TOutcome::Done;
        }
        case TKind::Call: {
            if (f.calls.size() >= size_t(kMaxCalls))
                return TOutcome::Skipped;
            const int bit = int(f.calls.size());
            const TCallTable &table = kCallTables[s.table];
            TRatedHd call;
            call.m_zj = m_users[s.room].PhoneNum;
            call.m_bj = QStringLiteral("02012345678");
            call.m_qssj = t;
            call.m_strThsc = QStringLiteral("00:01:00");
            call.m_hdKind = table.kind;
            call.m_huafei = CallMoney(bit);
            call.m_bZh = s.account;
            call.User = m_users[s.room];
            if (!Try(refusal, [&] { TqvHuaDanStore().StoreOne(call); }))
                return refused(false);
            TCall c;
            c.table = QString::fromLatin1(table.name);
            c.id = Int(QStringLiteral("select max(id) from %1").arg(c.table));
            c.user = s.room;
            c.account = s.account;
            c.free = s.table == kLocalCallTable && !r.countAll && bit <= r.freeBelowBit;
            c.stamp = t;
            c.stored = Sec(now);
            if (s.made.isValid()) {
                c.made = std::min(Sec(s.made.addSecs(r.shift)), c.stored);
                c.asStored = false;
            } else {
                c.made = std::min(Sec(t), c.stored);
                c.asStored = Sec(t) >= c.stored;
            }
            c.storedStep = s.id;
            f.calls.push_back(c);
            r.moments.push_back(t);
            const qint64 early = Sec(t) - c.stored;
            what = QStringLiteral("c%1: %2%3%4 %5 #%6 stamped %7%8")
                       .arg(bit)
                       .arg(UserName(s.room), s.account ? QStringLiteral(" under an account code") : QString(),
                            c.free ? QStringLiteral(" free") : QString(), c.table)
                       .arg(c.id)
                       .arg(TimeText(t), !c.asStored ? QStringLiteral(" (made %1, %2 s ahead, stored %3 s later)")
                                                           .arg(SecText(c.made))
                                                           .arg(Sec(t) - c.made)
                                                           .arg(c.stored - c.made)
                                         : early > 0 ? QStringLiteral(" (%1 s ahead, made as stored)").arg(early)
                                         : early < 0 ? QStringLiteral(" (stored %1 s later)").arg(-early)
                                                     : QString());
            return TOutcome::Done;
        }
        case TKind::Pick: {
            if (!stay || stay->state != TStayState::InHouse)
                return TOutcome::Skipped;
            // The window sets its time to the server's when the room is picked (the team page shown, the
            // room-change window opened); nobody typed it.
            TDesk &desk = r.desks[s.stay];
            desk = TDesk();
            desk.picked = now;
            r.moments.push_back(now);
            what = QStringLiteral("the window picks %1, its time set to %2").arg(StayText(*stay), TimeText(now));
            return TOutcome::Done;
        }
        case TKind::Settle: {
            if (!stay || stay->state != TStayState::InHouse)
                return TOutcome::Skipped;
            TDesk &desk = r.desks[s.stay];
            desk.settled = false;
            // As the desk settles: at the time typed, else "now", the server's time.
            const QDateTime at = typed ? t : dmConnect->GetServerTime();
            if (stay->team > 0) {
                TTuanDuiInfo team;
                if (!team.LoadByTeamId(stay->team, "TuanDuiHuiYiDengJi"))
                    throw TFault{QStringLiteral("the team of an in-house stay is not in house")};
                if (!Try(refusal, [&] { QvTransaction([&] { RecomputeTeam(team, at, true, false, typed); }); }))
                    return refused(std::any_of(f.stays.begin(), f.stays.end(), [&](const TStay &x) {
                        return x.state == TStayState::InHouse && x.team == stay->team && at < x.djTime;
                    }));
                desk.teamRooms = team.SettledRooms;
            } else {
                TRoomOption out;
                out.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
                if (!Try(refusal, [&] { out.CalcCharges(true, at, typed); }))
                    return refused(at < stay->djTime);
                desk.stay = out;
            }
            desk.settled = true;
            desk.settledStep = s.id;
            desk.time = typed ? t : QDateTime();
            r.moments.push_back(at);
            what = QStringLiteral("%1%2 settled, %3")
                       .arg(stay->team > 0 ? QStringLiteral("team %1 of ").arg(stay->team) : QString(), StayText(*stay),
                            typed ? when : QStringLiteral("at the moment (%1)").arg(TimeText(at)));
            return TOutcome::Done;
        }
        case TKind::CheckOut: {
            if (!stay || stay->state != TStayState::InHouse || stay->team > 0)
                return TOutcome::Skipped;
            const TDesk desk = r.desks[s.stay];
            r.desks.erase(s.stay);
            TRoomOption out;
            QDateTime at = typed ? t : now;
            // As the desk settles (again): at the time typed, else at the server's time.
            const auto settle = [&] {
                at = typed ? t : dmConnect->GetServerTime();
                out.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
                out.CalcCharges(true, at, typed);
            };
            const auto confirm = [&] {
                out.jzYuan = QStringLiteral("收银员");
                out.jzStyle = QStringLiteral("现金");
                out.CheckOut();
            };
            QString moved;
            if (!Try(refusal, [&] {
                    if (desk.settled)
                        out = desk.stay;
                    else
                        settle();
                    try {
                        confirm();
                    } catch (const ESettledBillMoved &e) {
                        // The clerk settles again and confirms.
                        moved = e.Message().simplified();
                        settle();
                        confirm();
                    }
                }))
                return refused(at < stay->djTime);
            if (!moved.isEmpty())
                CheckMoved(r, moved, {stay->room}, desk);
            const QDateTime written = CheckOutWritten(stay->djlsh);
            CheckWritten(written, now, "check-out record");
            Leave(r, *stay, now, written, typed && t < written);
            Closed(r, IndexOf(r, stay), {stay->djlsh, 0}, stay->name + QStringLiteral("'s check-out"), t, out.jzTime,
                   !typed, written);
            stay->state = TStayState::CheckedOut;
            stay->jzTime = out.jzTime;
            r.lastOut = stay->step;
            what =
                QStringLiteral("%1 checks out, %2%3%4")
                    .arg(StayText(*stay), typed ? when : QStringLiteral("at the moment"),
                         desk.settled ? QStringLiteral(" as settled at step #%1").arg(desk.settledStep) : QString(),
                         moved.isEmpty()
                             ? QString()
                             : QStringLiteral(" (refused: %1; settled again at %2)").arg(moved, TimeText(out.jzTime)));
            return TOutcome::Done;
        }
        case TKind::TeamCheckOut: {
            if (!stay || stay->state != TStayState::InHouse || stay->team == 0)
                return TOutcome::Skipped;
            const TDesk desk = r.desks[s.stay];
            r.desks.erase(s.stay);
            std::vector<TStay *> leaving{stay};
            if (s.both)
                for (TStay &other : f.stays)
                    if (&other != stay && other.state == TStayState::InHouse && other.team == stay->team)
                        leaving.push_back(&other);
            TTuanDuiInfo team;
            if (!team.LoadByTeamId(stay->team, "TuanDuiHuiYiDengJi"))
                throw TFault{QStringLiteral("the team of an in-house stay is not in house")};
            QDateTime at = typed ? t : now;
            std::map<int, TSettledItems> settled = desk.teamRooms;
            // As the team page settles: every room computed at the time typed, else at the server's time.
            const auto settle = [&] {
                at = typed ? t : dmConnect->GetServerTime();
                QvTransaction([&] { RecomputeTeam(team, at, true, false, typed); });
                settled = team.SettledRooms;
            };
            // Then the rooms: each closes its bill over what the settling settled it on, as the check-out page
            // hands it on.
            const auto confirm = [&] {
                team.LoadByTeamId(stay->team, "TuanDuiHuiYiDengJi");
                team.SettledRooms = settled;
                TqvStrItems<TRoomOption> rooms;
                for (const TStay *x : leaving) {
                    TRoomOption room;
                    room.LoadByDjlsh(x->djlsh, "RuZhuDengJi");
                    if (const auto it = settled.find(x->djlsh); it != settled.end())
                        room.Settled = it->second;
                    room.jzYuan = QStringLiteral("收银员");
                    room.jzStyle = QStringLiteral("现金");
                    rooms.Add(room.RoomNum, room);
                }
                team.CheckOutRooms(rooms);
            };
            QString moved;
            if (!Try(refusal, [&] {
                    if (!desk.settled)
                        settle();
                    try {
                        confirm();
                    } catch (const ESettledBillMoved &e) {
                        moved = e.Message().simplified();
                        settle();
                        confirm();
                    }
                }))
                return refused(std::any_of(f.stays.begin(), f.stays.end(), [&](const TStay &x) {
                    return x.state == TStayState::InHouse && x.team == stay->team && at < x.djTime;
                }));
            if (!moved.isEmpty()) {
                std::set<int> rooms;
                for (const TStay &x : f.stays)
                    if (x.state == TStayState::InHouse && x.team == stay->team)
                        rooms.insert(x.room);
                CheckMoved(r, moved, rooms, desk);
            }
            QStringList names;
            for (TStay *x : leaving) {
                const QDateTime written = CheckOutWritten(x->djlsh);
                CheckWritten(written, now, "check-out record");
                TRoomOption record;
                record.LoadByDjlsh(x->djlsh, "LvKeJieZhangJiLu");
                Leave(r, *x, now, written, typed && t < written);
                Closed(r, IndexOf(r, x), {x->djlsh, 0}, x->name + QStringLiteral("'s check-out"), t, record.jzTime,
                       !typed, written);
                x->state = TStayState::CheckedOut;
                x->jzTime = record.jzTime;
                r.lastOut = x->step;
                names << StayText(*x);
            }
            what = QStringLiteral("team %1 checks out, %2%3: %4%5")
                       .arg(stay->team)
                       .arg(typed ? when : QStringLiteral("at the moment"),
                            desk.settled ? QStringLiteral(" as settled at step #%1").arg(desk.settledStep) : QString(),
                            names.join(QStringLiteral(", ")),
                            moved.isEmpty()
                                ? QString()
                                : QStringLiteral(" (refused: %1; settled again at %2)").arg(moved, TimeText(at)));
            return TOutcome::Done;
        }
        case TKind::Move: {
            if (!stay || stay->state != TStayState::InHouse || stay->room == s.room || f.InHouseIn(s.room))
                return TOutcome::Skipped;
            const TDesk desk = r.desks[s.stay];
            r.desks.erase(s.stay);
            TRoomOption moving;
            moving.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
            // The window's time: typed, else the one it set when it opened (which the change does not use: a
            // time nobody typed is "now", the moment the old room's bill closes).
            const QDateTime windowTime = typed ? t : desk.picked.isValid() ? desk.picked : now;
            if (!Try(refusal, [&] {
                    ChangeStayRoom(moving, UserName(s.room), 180, windowTime, QStringLiteral("前台"), 0, typed);
                }))
                return refused((typed ? t : now) < stay->djTime);
            const auto [hf, written] = LastRoomChange(stay->djlsh);
            CheckWritten(written, now, "room change");
            const QString from = UserName(stay->room);
            // A time stated earlier than the change was written cuts into the guest's time in the old room and
            // gives him time in the new one he did not have; one stated later is the moment for both, and so is
            // one nobody typed.
            const bool typedEarlier = typed && t < written;
            const QDateTime changed = typed ? t : written;
            Leave(r, *stay, now, written, typedEarlier);
            Closed(r, IndexOf(r, stay), {stay->djlsh, hf},
                   QStringLiteral("%1's room change %2→%3 (#%4)").arg(stay->name, from, UserName(s.room)).arg(hf),
                   changed, changed, !typed, written);
            // The guest is in the new room from the moment the change was done (on the server somewhere between
            // the step's moment and the moment it was written); its stated time there begins at the time stated,
            // or, where that is later, at the moment written.
            TStint st;
            st.stay = IndexOf(r, stay);
            st.room = s.room;
            st.openFrom = Sec(now);
            st.unsure.Add(Sec(now), Sec(written) - 1);
            st.steps.push_back({s.id, true});
            st.arrivals.push_back({TArrivalKind::Move, s.id, Sec(written), Sec(written)});
            st.typed = typedEarlier;
            stay->stint = int(f.stints.size());
            stay->room = s.room;
            stay->djTime = changed;
            stay->from = std::min(changed, written);
            st.statedFrom = Sec(stay->from);
            f.stints.push_back(st);
            what = QStringLiteral("%1 moves from %2, %3%4 (written %5)")
                       .arg(StayText(*stay), from, typed ? when : QStringLiteral("at the moment"),
                            !typed && desk.picked.isValid()
                                ? QStringLiteral(", the window opened at %1").arg(TimeText(desk.picked))
                                : QString(),
                            TimeText(written));
            return TOutcome::Done;
        }
        case TKind::Undo: {
            if (!stay || stay->state != TStayState::CheckedOut)
                return TOutcome::Skipped;
            const int bill = f.BillInForce({stay->djlsh, 0});
            if (bill < 0)
                throw TFault{QStringLiteral("the check-out to undo has no bill")};
            const TBill &undone = f.bills[size_t(bill)];
            // Where the undone bill's time ended, as the books kept it (without a piece, where it was stated, up
            // to the moment it closed, as its record keeps them).
            const auto kept = r.times.find(bill);
            const TSec ended = kept != r.times.end() && !kept->second.Empty()
                                   ? kept->second.Nth(kept->second.Seconds() - 1)
                                   : std::min(Sec(undone.recorded), Sec(undone.closedAt));
            TRoomOption record;
            record.LoadByDjlsh(stay->djlsh, "LvKeJieZhangJiLu");
            if (!Try(refusal, [&] { record.UndoCheckOut(); }))
                return refused(f.InHouseIn(stay->room) != nullptr || stay->jzTime.addDays(1) < now);
            f.bills[size_t(bill)].endedStep = s.id;
            f.bills[size_t(bill)].undone = true;
            // The time he was checked out, as the undo keeps it: from the second after the end of the undone
            // bill's time to the second before the undo's moment (on the server within the step).
            TCheckedOut o;
            o.stay = IndexOf(r, stay);
            o.djlsh = stay->djlsh;
            o.room = stay->room;
            o.from = ended + 1;
            o.left = Sec(f.bills[size_t(bill)].closedAt);
            o.undoStep = s.id;
            o.at = Sec(now);
            TSec earliest = o.at; // the undo's moment, from then to o.at
            if (Pg()) {
                // Without a row the undo's moment came no later than the second after the bill's time ended
                // (a time before the step's moment: a row is missing, which the books' check tells).
                const TSec latest = Sec(ServerNow()) + 1;
                o.at = std::max(Sec(now), std::min(o.from, latest));
                ForRows("select djlsh, HuanFangId, FromTime, XieRuTime from ZhangDanShiDuan", [&](QSqlQuery &q) {
                    if (q.value(0).toInt() == o.djlsh && q.value(1).toInt() == -2 &&
                        Sec(DateTimeOf(q.value(2))) == o.from)
                        earliest = o.at = Sec(DateTimeOf(q.value(3)));
                });
                if (o.at < Sec(now) || o.at > latest)
                    throw TFault{QStringLiteral("the undo's checked-out time ends at %1, the step ran at %2")
                                     .arg(SecText(o.at - 1), TimeText(now))};
            }
            o.to = o.at - 1;
            o.kept = TSpans(o.from, o.to);
            for (const auto &[b, pieces] : r.times)
                if (b != bill && f.bills[size_t(b)].stay == o.stay && f.bills[size_t(b)].room == o.room &&
                    f.bills[size_t(b)].InForce())
                    o.kept = o.kept.Minus(pieces);
            f.outs.push_back(o);
            // The guest has the room again from now on, not for the time he was checked out.
            TStint &st = f.stints[size_t(stay->stint)];
            st.openFrom = Sec(now);
            st.unsure.Add(Sec(now), o.at - 1);
            st.steps.push_back({s.id, true});
            st.arrivals.push_back({TArrivalKind::Undo, s.id, earliest, o.at, f.bills[size_t(bill)].closedStep});
            stay->state = TStayState::InHouse;
            r.moments.push_back(QDateTime::fromSecsSinceEpoch(o.at));
            what = QStringLiteral("%1's check-out undone (checked out %2)")
                       .arg(StayText(*stay), TSpans(o.from, o.to).Text());
            return TOutcome::Done;
        }
        case TKind::Delete: {
            if (!stay || stay->state != TStayState::CheckedOut)
                return TOutcome::Skipped;
            // As the check-out records window deletes a record: the row and what hangs on it, in one go.
            if (!Try(refusal, [&] {
                    QvTransaction([&] {
                        TqvSqlParams p;
                        p.Add("djlsh", stay->djlsh, ftInteger);
                        Exec(" delete from LvKeJieZhangJiLu where djlsh = :djlsh ", p);
                        DeleteCheckOutDependants(stay->djlsh, stay->team);
                    });
                }))
                return refused(false);
            for (TBill &b : f.bills)
                if (b.InForce() && b.key.djlsh == stay->djlsh)
                    b.deleted = true;
            stay->state = TStayState::Deleted;
            what = QStringLiteral("%1's check-out record deleted").arg(StayText(*stay));
            return TOutcome::Done;
        }
        case TKind::Edit: {
            if (!stay || stay->state != TStayState::InHouse)
                return TOutcome::Skipped;
            TRoomOption edited;
            edited.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
            const TRoomOption asRead = edited;
            edited.djTime = t;
            if (!Try(refusal, [&] { SaveEditedStay(edited, asRead); }))
                return refused(false);
            // A time changed to the one the stay already had leaves its record as it was: where a room change
            // stated its arrival later than it was written, the stay still has the new room from that moment.
            if (t != stay->djTime) {
                stay->djTime = stay->from = t;
                f.stints[size_t(stay->stint)].typed = true;
                f.stints[size_t(stay->stint)].statedFrom = Sec(t);
            }
            r.moments.push_back(t);
            what = QStringLiteral("%1's check-in time changed to %2").arg(StayText(*stay), TimeText(t));
            return TOutcome::Done;
        }
        case TKind::Reset: {
            if (f.InHouseIn(0) || f.InHouseIn(1))
                return TOutcome::Skipped;
            if (!Try(refusal, [&] { ResetRegistrationSerials(); }))
                return refused(false);
            for (TBill &b : f.bills)
                if (b.InForce())
                    b.endedStep = s.id;
            for (TStay &x : f.stays)
                if (x.state != TStayState::InHouse)
                    x.state = TStayState::Reset;
            // The calls on the bills it took away are on none now; the checked-out times go with them.
            for (size_t i = 0; i < r.postedTo.size(); ++i)
                if (r.postedTo[i] >= 0)
                    f.calls[i].wipedAt = s.id;
            for (TCheckedOut &o : f.outs)
                o.gone = true;
            r.marked.clear(); // the calls kept off every bill go with them
            f.lastReset = s.id;
            what = QStringLiteral("registration serials reset");
            return TOutcome::Done;
        }
        case TKind::Upgrade: {
            if (f.upgrade.step >= 0 || f.bills.empty())
                return TOutcome::Skipped;
            return Upgrade(r, what);
        }
        }
        return TOutcome::Skipped;
    }

    // The bills' times as the books keep them, by bill in force; a piece of no bill in force, or pieces of one
    // bill that overlap, are faults.
    // A row of the bills' times with bill number -2: no bill's, the time a stay was checked out before an undo.
    struct TOutRow {
        int djlsh = 0;
        QString room;
        TSec from = 0, to = 0, at = 0;
    };
    // (Rows -2 apart, into `outRows`.)
    std::map<int, TSpans> BillTimes(const TFacts &f, std::vector<TOutRow> *outRows = nullptr)
    {
        std::map<int, TSpans> times;
        std::map<int, qint64> seconds;
        QString fault;
        ForRows(
            "select djlsh, HuanFangId, RoomNum, FromTime, ToTime, XieRuTime from ZhangDanShiDuan", [&](QSqlQuery &q) {
                const TSec from = Sec(DateTimeOf(q.value(3))), to = Sec(DateTimeOf(q.value(4)));
                if (q.value(1).toInt() == -2) {
                    if (outRows)
                        outRows->push_back({q.value(0).toInt(), q.value(2).toString().trimmed(), from, to,
                                            Sec(DateTimeOf(q.value(5)))});
                    return;
                }
                const int bill = f.BillInForce({q.value(0).toInt(), q.value(1).toInt()});
                const QString text =
                    QStringLiteral("%1 from %2 to %3").arg(q.value(2).toString().trimmed(), SecText(from), SecText(to));
                if (bill < 0) {
                    fault = QStringLiteral("the books keep the time of stay %1's bill %2 (%3), which is not in force")
                                .arg(q.value(0).toInt())
                                .arg(q.value(1).toInt())
                                .arg(text);
                    return;
                }
                if (q.value(2).toString().trimmed() != UserName(f.bills[size_t(bill)].room) || from > to)
                    fault = QStringLiteral("%1 keeps the time %2").arg(f.BillName(bill), text);
                times[bill].Add(from, to);
                seconds[bill] += to - from + 1;
            });
        // Pieces of one bill that overlap hold fewer seconds together than one by one.
        for (const auto &[bill, spans] : times)
            if (spans.Seconds() != seconds[bill])
                fault = QStringLiteral("%1 keeps pieces of time that overlap: %2").arg(f.BillName(bill), spans.Text());
        if (!fault.isEmpty())
            throw TFault{fault};
        return times;
    }

    // Two bills of different guests of `room`, in force, whose stated times meet and that closed in one second:
    // the books cannot tell which closed first.
    static bool OrderUnknown(const TFacts &f, int room)
    {
        for (size_t i = 0; i < f.bills.size(); ++i)
            for (size_t j = i + 1; j < f.bills.size(); ++j) {
                const TBill &a = f.bills[i], &b = f.bills[j];
                if (a.room == room && b.room == room && a.InForce() && b.InForce() && a.stay != b.stay &&
                    Sec(a.closedAt) == Sec(b.closedAt) && !a.Stated().Meet(b.Stated()).Empty())
                    return true;
            }
        return false;
    }
    // A room whose bills' times the records alone give again: none of its bills since the last reset was undone
    // or deleted, and their order is known.
    static bool PlainRoom(const TFacts &f, int room)
    {
        for (const TBill &b : f.bills)
            if (b.room == room && b.closedStep > f.lastReset && (b.undone || b.deleted))
                return false;
        return !OrderUnknown(f, room);
    }

    // The upgrade of a database of the version that kept the bills' calls but not their times (the times and
    // their markers gone), as the start-up runs it. What the books then tell of who had which room is noted: the
    // records' stated times, a deleted record's calls from the first to the moment it closed, a stay in house
    // from its stated start. In a plain room every bill has its time again as it was.
    TOutcome Upgrade(TRun &r, QString &what)
    {
        TFacts &f = r.facts;
        const std::map<int, TSpans> live = BillTimes(f);
        QString refusal;
        if (!Try(refusal, [&] {
                QvTransaction([&] {
                    Exec("delete from ZhangDanShiDuan");
                    Exec("delete from QvSerial where SerialName like 'ZhangDanShiDuan%'");
                });
                BuildBillCallsOnce();
            }))
            throw TFault{QStringLiteral("refused: ") + refusal};
        f.upgrade.step = r.step;
        f.upgrade.moment = Sec(r.now);
        for (TCheckedOut &o : f.outs)
            o.gone = true;             // the rows -2 went with the times
        std::map<int, TSec> firstCall; // by bill
        for (size_t i = 0; i < r.postedTo.size(); ++i) {
            const int bill = r.postedTo[i];
            if (bill >= 0)
                firstCall[bill] =
                    firstCall.count(bill) ? std::min(firstCall[bill], Sec(f.calls[i].stamp)) : Sec(f.calls[i].stamp);
        }
        for (size_t i = 0; i < f.bills.size(); ++i) {
            TBill &b = f.bills[i];
            if (!b.InForce())
                continue;
            // What its record states: up to the end it keeps (the moment it was settled at, where nobody typed
            // one), or the moment it closed.
            TSpans known(Sec(b.from), std::min(Sec(b.recorded), Sec(b.closedAt)));
            if (b.deleted) {
                b.remade = true;
                const TSec closed = Sec(b.closedAt);
                known = firstCall.count(int(i)) ? TSpans(std::min(firstCall[int(i)], closed), closed) : TSpans();
                b.remadeTime = known;
            }
            f.upgrade.known[{b.room, b.stay}].Add(known);
        }
        for (size_t i = 0; i < f.stays.size(); ++i) {
            const TStay &s = f.stays[i];
            if (s.state == TStayState::InHouse)
                f.upgrade.known[{s.room, int(i)}].Add(Sec(s.from), Sec(r.now));
        }
        const std::map<int, TSpans> remade = BillTimes(f);
        for (size_t i = 0; i < f.bills.size(); ++i) {
            const TBill &b = f.bills[i];
            if (!b.InForce() || !PlainRoom(f, b.room))
                continue;
            const TSpans before = live.count(int(i)) ? live.at(int(i)) : TSpans();
            const TSpans after = remade.count(int(i)) ? remade.at(int(i)) : TSpans();
            if (before == after)
                continue;
            // The records of the bills closed untyped keep the moments they were settled at as their ends: the
            // seconds from then to their closing are all the upgrade may see otherwise.
            TSpans differ = before.Minus(after);
            differ.Add(after.Minus(before));
            if (!f.UntypedEnds(b.room, r.step).Holds(differ))
                throw TFault{QStringLiteral("made again by the upgrade, %1 keeps the time %2; it kept %3")
                                 .arg(b.name, after.Text(), before.Text())};
            Count(r, TLimit::UpgradeUntypedEnd, -1 - int(i));
        }
        what = QStringLiteral("the bills' times made again by the upgrade of a database that kept their calls only");
        return TOutcome::Done;
    }

    // The books against the facts: the calls posted, the figures and times of the bills, the stays, and (with
    // inHouseFigures) the phone charges of the stays in house.
    QString CheckBooks(TRun &r, bool inHouseFigures)
    {
        TFacts &f = r.facts;
        const TSec now = Sec(r.now);
        std::map<std::pair<QString, int>, int> callOf;
        for (size_t i = 0; i < f.calls.size(); ++i)
            callOf[{f.calls[i].table.toLower(), f.calls[i].id}] = int(i);
        QString fault;
        const auto fail = [&](const QString &text) {
            if (fault.isEmpty())
                fault = text;
        };

        // (a) The calls the bills hold: each on one bill in force, at its cost.
        std::vector<int> postedTo(f.calls.size(), -1);
        std::vector<int> keptFor(f.calls.size(), -1); // a call an undone check-out left with its stay in house
        std::map<int, TBits> posted;                  // by bill
        std::map<int, TMarked> marked;                // by call: made before a stay came (rows -3, no bill's)
        const char *const sql = "select HdTable, HdId, djlsh, HuanFangId, callMoney, RoomNum, XieRuTime "
                                "from ZhangDanHuaDan";
        ForRows(sql, [&](QSqlQuery &q) {
            const QString table = q.value(0).toString().trimmed();
            const int id = q.value(1).toInt();
            const TBillKey key{q.value(2).toInt(), q.value(3).toInt()};
            const int bill = f.BillInForce(key);
            const auto it = callOf.find({table.toLower(), id});
            if (key.hf == -3) {
                if (it == callOf.end())
                    fail(QStringLiteral("%1 #%2 is kept off every bill for stay %3, a call that is not stored")
                             .arg(table)
                             .arg(id)
                             .arg(key.djlsh));
                else if (!marked
                              .emplace(it->second,
                                       TMarked{key.djlsh, q.value(5).toString().trimmed(), Sec(DateTimeOf(q.value(6)))})
                              .second)
                    fail(QStringLiteral("c%1 is kept off every bill twice").arg(it->second));
                return;
            }
            if (key.hf == -1 && it != callOf.end()) {
                if (keptFor[size_t(it->second)] >= 0)
                    fail(QStringLiteral("c%1 is kept twice").arg(it->second));
                keptFor[size_t(it->second)] = key.djlsh;
                return;
            }
            if (bill < 0) {
                fail(QStringLiteral("%1 #%2 is posted to stay %3's bill %4, which is not in force")
                         .arg(table)
                         .arg(id)
                         .arg(key.djlsh)
                         .arg(key.hf));
                return;
            }
            if (it == callOf.end()) {
                fail(QStringLiteral("%1 holds %2 #%3, a call that is not stored").arg(f.BillName(bill), table).arg(id));
                return;
            }
            const int bit = it->second;
            if (postedTo[size_t(bit)] >= 0)
                fail(QStringLiteral("c%1 is posted twice: to %2 and to %3")
                         .arg(bit)
                         .arg(f.BillName(postedTo[size_t(bit)]), f.BillName(bill)));
            postedTo[size_t(bit)] = bill;
            if (FigureBits(q.value(4).toDouble()) != TBits(1) << bit)
                fail(QStringLiteral("c%1 is posted to %2 at %3")
                         .arg(bit)
                         .arg(f.BillName(bill))
                         .arg(q.value(4).toDouble()));
            posted[bill] |= TBits(1) << bit;
        });
        if (!fault.isEmpty())
            return fault;

        // (a) A bill holds only charged calls of its room, stored before it closed; (c) none made while another
        // guest had the room.
        for (size_t i = 0; i < f.calls.size(); ++i) {
            const int bill = postedTo[i];
            if (bill >= 0 && keptFor[i] >= 0)
                return QStringLiteral("c%1 is on %2 and kept for stay %3 as well")
                    .arg(i)
                    .arg(f.BillName(bill))
                    .arg(keptFor[i]);
            if (keptFor[i] >= 0) {
                const auto stay =
                    std::find_if(f.stays.begin(), f.stays.end(), [&](const TStay &s) { return s.djlsh == keptFor[i]; });
                if (stay == f.stays.end() || stay->state != TStayState::InHouse)
                    return QStringLiteral("c%1 is kept for stay %2, which is not in house").arg(i).arg(keptFor[i]);
            }
            if (bill < 0)
                continue;
            const TCall &c = f.calls[i];
            const TBill &b = f.bills[size_t(bill)];
            if (!c.Charged() || c.user != b.room)
                return QStringLiteral("c%1, %2, is posted to %3")
                    .arg(i)
                    .arg(c.free      ? QStringLiteral("a free local call")
                         : c.account ? QStringLiteral("made under an account code")
                                     : QStringLiteral("a call of ") + UserName(c.user),
                         b.name);
            if (c.storedStep > b.closedStep)
                return QStringLiteral("c%1, stored at step #%2, is posted to %3, which closed at step #%4")
                    .arg(i)
                    .arg(c.storedStep)
                    .arg(b.name)
                    .arg(b.closedStep);
            std::optional<TLimit> limit;
            const QString notHeld = f.NotHeld(c, b.stay, f.stints[size_t(b.stint)].typed, now, limit);
            if (limit)
                Count(r, *limit, int(i));
            if (!notHeld.isEmpty())
                return QStringLiteral("c%1, made %2 in %3 while %4, is posted to %5")
                    .arg(i)
                    .arg(SecText(c.made), UserName(c.user), notHeld, b.name);
        }
        // (a) A call stays on its bill until that bill is undone or reset.
        for (size_t i = 0; i < r.postedTo.size() && i < postedTo.size(); ++i) {
            const int before = r.postedTo[i];
            if (before >= 0 && f.bills[size_t(before)].InForce() && postedTo[i] != before)
                return QStringLiteral("c%1 was on %2 and is now on %3")
                    .arg(i)
                    .arg(f.BillName(before), f.BillName(postedTo[i]));
        }
        r.postedTo = postedTo;

        // (f) The calls kept off every bill as made before a stay came (rows -3 of the bills' calls, no bill's):
        // each a charged call of the row's room, stored before that stay's arrival there (its check-in, a room
        // change into it, the undo of its check-out), at whose moment the row was written, and stamped after that
        // moment. A row comes at its arrival and only the reset of the serials takes it away; no bill holds its
        // call, nor is it kept for a stay. Where the stay's check-in (or arrival) time was typed earlier and the
        // call made after it, the books cannot know it was his (a stated limit).
        for (const auto &[i, row] : marked) {
            const TCall &c = f.calls[size_t(i)];
            const QString text = QStringLiteral("c%1 (stored %2, stamped %3) is kept off every bill as made before "
                                                "stay %4 came to %5 at %6")
                                     .arg(i)
                                     .arg(SecText(c.stored), TimeText(c.stamp))
                                     .arg(row.djlsh)
                                     .arg(row.room, SecText(row.at));
            if (postedTo[size_t(i)] >= 0 || keptFor[size_t(i)] >= 0)
                return text + QStringLiteral(", and is on ") +
                       (postedTo[size_t(i)] >= 0
                            ? f.BillName(postedTo[size_t(i)])
                            : QStringLiteral("the calls kept for stay %1").arg(keptFor[size_t(i)]));
            if (!c.Charged() || UserName(c.user) != row.room)
                return text + QStringLiteral(", but it is not a charged call of that room");
            if (Sec(c.stamp) <= row.at)
                return text + QStringLiteral(", but it is not stamped after that moment");
            const auto before = r.marked.find(i);
            if (before != r.marked.end() && before->second != row)
                return text + QStringLiteral(", the row was for stay %1 at %2 before")
                                  .arg(before->second.djlsh)
                                  .arg(SecText(before->second.at));
            // Its arrival: of a stay since the last reset (the numbers are handed out again), in this step where
            // the row is new.
            const TArrival *came = nullptr;
            const TStint *stint = nullptr;
            for (const TStint &st : f.stints) {
                const TStay &stay = f.stays[size_t(st.stay)];
                if (stay.djlsh != row.djlsh || stay.state == TStayState::Reset || UserName(st.room) != row.room)
                    continue;
                for (const TArrival &a : st.arrivals)
                    if (a.step > c.storedStep && a.at <= row.at && row.at <= a.latest &&
                        (before != r.marked.end() || a.step == r.step)) {
                        came = &a;
                        stint = &st;
                    }
            }
            if (!came)
                return text +
                       QStringLiteral(", but no arrival of that stay there at that moment came after the call "
                                      "was stored%1")
                           .arg(before == r.marked.end() ? QStringLiteral(" at step #%1").arg(r.step) : QString());
            if (before == r.marked.end())
                ++r.markedAt[int(came->kind)];
            if (came->kind != TArrivalKind::Undo && stint->statedFrom < came->at && c.made >= stint->statedFrom)
                Count(r, TLimit::TypedStartAhead, i);
        }
        for (const auto &[i, row] : r.marked)
            if (!marked.count(i))
                return QStringLiteral("c%1 was kept off every bill as made before stay %2 came to %3 at %4, and is "
                                      "no longer")
                    .arg(i)
                    .arg(row.djlsh)
                    .arg(row.room, SecText(row.at));
        r.marked = marked;

        // (a) The figures of the closed bills are the sums of their calls; the bills undone or reset are gone,
        // the deleted ones keep their calls.
        std::map<int, TBits> figures;
        std::set<int> checkedOut;
        bool unknown = false;
        ForRows("select djlsh, dhFei from LvKeJieZhangJiLu", [&](QSqlQuery &q) {
            checkedOut.insert(q.value(0).toInt());
            const int bill = f.BillInForce({q.value(0).toInt(), 0});
            if (bill < 0)
                unknown = true;
            figures[bill] = FigureBits(q.value(1).toDouble());
        });
        ForRows("select Id, RegNumber, DianHuaFei from HuanFangJiLu", [&](QSqlQuery &q) {
            const int bill = f.BillInForce({q.value(1).toInt(), q.value(0).toInt()});
            if (bill < 0)
                unknown = true;
            figures[bill] = FigureBits(q.value(2).toDouble());
        });
        if (unknown)
            return QStringLiteral("the books hold a check-out record or room change of no bill in force");
        for (const auto &[bill, bits] : figures) {
            const TBits sum = posted.count(bill) ? posted.at(bill) : 0;
            if (bits != sum)
                return QStringLiteral("%1 shows %2 but its calls are %3")
                    .arg(f.BillName(bill), BitsText(bits), BitsText(sum));
        }
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            const bool record = figures.count(int(bill)) > 0;
            if (b.InForce() && !b.deleted && !record)
                return QStringLiteral("%1 is not in the books").arg(b.name);
            if (b.deleted && record)
                return QStringLiteral("%1's record was deleted and is still there").arg(b.name);
        }

        // (d) The bills' times: no two guests' meet in a room; each within its stated time (a deleted record's
        // made again from its calls: up to the moment it closed); each holds the time its guest had the room
        // alone, unless he typed a time.
        std::vector<TOutRow> outRows;
        const std::map<int, TSpans> times = BillTimes(f, &outRows);
        r.times = times;
        for (const auto &[one, a] : times)
            for (const auto &[other, b] : times) {
                const TBill &x = f.bills[size_t(one)], &y = f.bills[size_t(other)];
                if (one < other && x.room == y.room && x.stay != y.stay && !a.Meet(b).Empty())
                    return QStringLiteral("%1 keeps the time %2, %3 the time %4: both hold %5")
                        .arg(x.name, a.Text(), y.name, b.Text(), a.Meet(b).Text());
            }
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            if (!b.InForce())
                continue;
            const TSpans pieces = times.count(int(bill)) ? times.at(int(bill)) : TSpans();
            const TSpans bounds = b.remade ? TSpans(Sec(b.from), Sec(b.closedAt)) : b.Stated();
            if (!bounds.Holds(pieces))
                return QStringLiteral("%1 keeps the time %2, its guest stated %3")
                    .arg(b.name, pieces.Text(), bounds.Text());
            const TStint &st = f.stints[size_t(b.stint)];
            if (st.typed)
                continue;
            const TSpans alone = st.Sure(now).Minus(f.Unclear(b.room, b.stay, now));
            if (!pieces.Holds(alone))
                return QStringLiteral("%1 keeps the time %2, its guest had %3 alone in %4")
                    .arg(b.name, pieces.Text(), alone.Text(), UserName(b.room));
            // Nor a second its guest did not have the room (before he came, after he left, while he was checked
            // out), but for what the upgrade cannot know: when a stay undone before it was checked out. A deleted
            // record's time made again from its calls keeps to its bounds above.
            if (b.remade)
                continue;
            TSpans extra = pieces.Minus(f.StayPossible(b.stay, b.room, now));
            if (!extra.Empty() && f.upgrade.step >= 0) {
                TSpans unknown;
                for (const TCheckedOut &o : f.outs)
                    if (o.stay == b.stay && o.room == b.room && o.undoStep < f.upgrade.step)
                        unknown.Add(o.Out().Meet(TSpans(kLongAgo, f.upgrade.moment)));
                if (!extra.Meet(unknown).Empty())
                    Count(r, TLimit::UpgradeCheckedOut, -1 - int(bill));
                extra = extra.Minus(unknown);
            }
            if (!extra.Empty())
                return QStringLiteral("%1 keeps the time %2, its guest did not have %3 in %4")
                    .arg(b.name, pieces.Text(), extra.Text(), UserName(b.room));
        }

        // (e) The times stays were checked out before an undo (rows -2): where the undos left them, each from the
        // second after the end of the undone bill's time to the second before the undo's moment (its XieRuTime),
        // less what the stay's own bills there keep,
        // in the stay's room (together, by stay and room: a time stated earlier may end a bill inside a time kept
        // before), until the reset of the serials (or the upgrade step) takes them away; none of the stay's bills
        // holds a second of them.
        {
            std::map<std::pair<int, QString>, TSpans> expected, kept;
            std::map<int, std::set<TSec>> undos; // by djlsh: the undos' moments
            std::map<std::pair<int, QString>, int> stayOf;
            for (const TCheckedOut &o : f.outs)
                if (!o.gone) {
                    expected[{o.djlsh, UserName(o.room)}].Add(o.kept);
                    undos[o.djlsh].insert(o.at);
                    stayOf[{o.djlsh, UserName(o.room)}] = o.stay;
                }
            for (const TOutRow &row : outRows) {
                if (row.to >= row.at || !undos[row.djlsh].count(row.at))
                    return QStringLiteral("the books keep stay %1's checked-out time in %2 from %3 to %4 (undone at "
                                          "%5), which no undo left")
                        .arg(row.djlsh)
                        .arg(row.room, SecText(row.from), SecText(row.to), SecText(row.at));
                kept[{row.djlsh, row.room}].Add(row.from, row.to);
            }
            for (const auto &[key, spans] : expected)
                if (!spans.Empty() && !kept.count(key))
                    kept[key] = TSpans();
            for (const auto &[key, spans] : kept) {
                const TSpans want = expected.count(key) ? expected.at(key) : TSpans();
                if (spans != want)
                    return QStringLiteral("the books keep stay %1 checked out of %2 %3; the undos left %4")
                        .arg(key.first)
                        .arg(key.second, spans.Text(), want.Text());
                if (!stayOf.count(key))
                    continue;
                for (const auto &[bill, pieces] : times)
                    if (f.bills[size_t(bill)].stay == stayOf.at(key) &&
                        UserName(f.bills[size_t(bill)].room) == key.second && !pieces.Meet(spans).Empty())
                        return QStringLiteral("%1 keeps the time %2, of which %3 is when its guest was checked out")
                            .arg(f.BillName(bill), pieces.Text(), pieces.Meet(spans).Text());
            }
        }

        // (b) A guest who typed no time has on his bill every charged call he made while he had the room alone
        // and stored before the bill closed. A call stamped in a second the guest may or may not have had the room
        // (on the server, between a step's moment and the moment its bill closed) is left out even where the order
        // of the steps tells that he had it: the books hold its stamp, not when it was stored.
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            const TStint &st = f.stints[size_t(b.stint)];
            if (b.InForce() && st.typed && !b.untyped) {
                // A call made before an end typed earlier but stamped after it (the exchange's clock ahead) is not
                // that guest's: the books know its stamp alone.
                for (size_t i = 0; i < f.calls.size(); ++i) {
                    const TCall &c = f.calls[i];
                    if (c.Charged() && c.user == b.room && c.storedStep <= b.closedStep && postedTo[i] != int(bill) &&
                        c.StampedAhead() && c.made <= Sec(b.to) && Sec(c.stamp) > Sec(b.to) &&
                        TFacts::HadIt(st, c, true, now))
                        Count(r, TLimit::TypedEndAhead, int(i));
                }
            }
            if (!b.InForce() || st.typed)
                continue;
            const TSpans unclear = f.Unclear(b.room, b.stay, now);
            for (size_t i = 0; i < f.calls.size(); ++i) {
                const TCall &c = f.calls[i];
                if (!c.Charged() || c.storedStep > b.closedStep || postedTo[i] == int(bill) ||
                    !TFacts::HadIt(st, c, true, now) || unclear.Contains(c.made) || st.unsure.Contains(Sec(c.stamp)))
                    continue;
                if (TFacts::ReportedAfterHeLeft(st, c)) {
                    Count(r, TLimit::AheadReportedLate, int(i));
                    continue;
                }
                return QStringLiteral("c%1, made %2 while %3 had %4 and stored before %5 closed, is on %6")
                    .arg(i)
                    .arg(SecText(c.made), f.stays[size_t(b.stay)].name, UserName(b.room), b.name,
                         f.BillName(postedTo[i]));
            }
        }

        // The stays where the steps left them.
        std::map<int, QString> inHouse;
        ForRows("select djlsh, RoomNum from RuZhuDengJi",
                [&](QSqlQuery &q) { inHouse[q.value(0).toInt()] = q.value(1).toString().trimmed(); });
        for (const TStay &s : f.stays) {
            const bool in = s.state == TStayState::InHouse, out = s.state == TStayState::CheckedOut;
            if (s.state == TStayState::Reset)
                continue; // its number may be another stay's now
            if (in != bool(inHouse.count(s.djlsh)) || (in && inHouse.at(s.djlsh) != UserName(s.room)) ||
                out != bool(checkedOut.count(s.djlsh)))
                return QStringLiteral("%1 is not where the steps left it (in house: %2, checked out: %3)")
                    .arg(StayText(s), in ? QStringLiteral("yes") : QStringLiteral("no"),
                         out ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        if (!inHouseFigures)
            return QString();
        // A stay in house is charged only charged calls of its room held by no bill, none made while another
        // guest had the room (c), and, unless it typed a time, every one it made while it had the room alone (b).
        for (size_t index = 0; index < f.stays.size(); ++index) {
            const TStay &s = f.stays[index];
            if (s.state != TStayState::InHouse)
                continue;
            const TStint &st = f.stints[size_t(s.stint)];
            // As the check-out window shows it with a settlement time typed three hours ahead.
            const QDateTime to = std::max(r.now, s.djTime).addSecs(3 * 3600);
            TRoomOption stay;
            stay.LoadByDjlsh(s.djlsh, "RuZhuDengJi");
            stay.CalcCharges(false, to);
            const TBits figure = FigureBits(stay.dhFei);
            const TSpans unclear = f.Unclear(s.room, int(index), now);
            for (size_t i = 0; i < f.calls.size(); ++i) {
                const TCall &c = f.calls[i];
                const bool charged = (figure >> i) & 1;
                const bool own = c.Charged() && c.user == s.room;
                if (charged) {
                    QString why;
                    if (!own)
                        why = QStringLiteral("not a charged call of its room");
                    else if (postedTo[i] >= 0)
                        why = QStringLiteral("held by ") + f.BillName(postedTo[i]);
                    else if (marked.count(int(i)))
                        why = QStringLiteral("kept off every bill as made before stay %1 came")
                                  .arg(marked.at(int(i)).djlsh);
                    else if (keptFor[i] >= 0 && keptFor[i] != s.djlsh)
                        why = QStringLiteral("kept for stay %1").arg(keptFor[i]);
                    else {
                        std::optional<TLimit> limit;
                        if (const QString notHeld = f.NotHeld(c, int(index), st.typed, now, limit); !notHeld.isEmpty())
                            why = QStringLiteral("made %1 while %2").arg(SecText(c.made), notHeld);
                        if (limit)
                            Count(r, *limit, int(i));
                    }
                    if (!why.isEmpty())
                        return QStringLiteral("%1 in house up to %2 is charged c%3 (stamped %4), %5")
                            .arg(StayText(s), TimeText(to))
                            .arg(i)
                            .arg(TimeText(c.stamp), why);
                } else if (own && !st.typed && TFacts::HadIt(st, c, true, now) && !unclear.Contains(c.made) &&
                           !st.unsure.Contains(Sec(c.stamp))) {
                    if (TFacts::ReportedAfterHeLeft(st, c)) {
                        Count(r, TLimit::AheadReportedLate, int(i));
                        continue;
                    }
                    return QStringLiteral("%1 in house up to %2 is not charged c%3, made %4 while it had the room")
                        .arg(StayText(s), TimeText(to))
                        .arg(i)
                        .arg(SecText(c.made));
                }
            }
        }
        return QString();
    }

    // The end of the history replayed through the upgrade of a database that kept no calls and times: what it
    // can know is the same. `compared` counts the calls compared.
    QString CheckReplay(TRun &r, int &compared)
    {
        TFacts &f = r.facts;
        const std::map<int, TSpans> liveTimes = BillTimes(f);
        const std::vector<int> live = r.postedTo;
        QvTransaction([&] {
            Exec("delete from ZhangDanHuaDan");
            Exec("delete from ZhangDanShiDuan");
            Exec("delete from QvSerial where SerialName = 'ZhangDanHuaDan' or SerialName like 'ZhangDanShiDuan%'");
        });
        BuildBillCallsOnce();
        std::map<std::pair<QString, int>, int> callOf;
        for (size_t i = 0; i < f.calls.size(); ++i)
            callOf[{f.calls[i].table.toLower(), f.calls[i].id}] = int(i);
        std::vector<int> replayed(f.calls.size(), -1);
        ForRows("select HdTable, HdId, djlsh, HuanFangId from ZhangDanHuaDan", [&](QSqlQuery &q) {
            const auto it = callOf.find({q.value(0).toString().trimmed().toLower(), q.value(1).toInt()});
            if (it != callOf.end())
                replayed[size_t(it->second)] = f.BillInForce({q.value(2).toInt(), q.value(3).toInt()});
        });
        r.replayed = true;
        for (size_t i = 0; i < f.calls.size(); ++i) {
            const TCall &c = f.calls[i];
            // The upgrade knows no call stamped after it was made or stored (it cannot tell that it was), none
            // reported after a bill over its stamp closed, none in a time the upgrade never sees (a bill undone,
            // deleted or reset, a deleted record's time as an earlier upgrade made it from its calls, a time a stay
            // was checked out before an undo, a bill's time after the settling where nobody typed its end: the
            // record keeps the settling's moment), and not the order of two bills that closed in one second.
            bool knowable = c.Charged() && !c.Ahead() && !c.StampedAhead() && !OrderUnknown(f, c.user) &&
                            !f.UntypedEnds(c.user, std::numeric_limits<int>::max()).Contains(Sec(c.stamp));
            for (const TCheckedOut &o : f.outs)
                if (o.room == c.user && TSpans(std::min(o.from, o.left + 1), o.at - 1).Contains(Sec(c.stamp)))
                    knowable = false;
            for (const TBill &b : f.bills) {
                if (b.room == c.user && b.Stated().Contains(Sec(c.stamp)) &&
                    (b.closedStep < c.storedStep || !b.InForce() || b.deleted))
                    knowable = false;
                if (b.room == c.user && b.remade && b.remadeTime.Contains(Sec(c.stamp)))
                    knowable = false;
            }
            if (!knowable)
                continue;
            ++compared;
            if (replayed[i] != live[i])
                return QStringLiteral("replayed through the upgrade, c%1 is on %2, live it was on %3")
                    .arg(i)
                    .arg(f.BillName(replayed[i]), f.BillName(live[i]));
        }
        const std::map<int, TSpans> replayTimes = BillTimes(f);
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            if (!b.InForce() || b.deleted || !PlainRoom(f, b.room))
                continue;
            const TSpans before = liveTimes.count(int(bill)) ? liveTimes.at(int(bill)) : TSpans();
            const TSpans after = replayTimes.count(int(bill)) ? replayTimes.at(int(bill)) : TSpans();
            TSpans differ = before.Minus(after);
            differ.Add(after.Minus(before));
            if (!f.UntypedEnds(b.room, std::numeric_limits<int>::max()).Holds(differ))
                return QStringLiteral("replayed through the upgrade, %1 keeps the time %2, live it kept %3")
                    .arg(b.name, after.Text(), before.Text());
        }
        return QString();
    }

    // Runs the steps `next` hands out on emptied books; returns the first fault (empty: none).
    QString RunSteps(TRun &r, const std::function<std::optional<TStep>(TRun &, int)> &next, TTally *tally)
    {
        ClearBooks(r);
        r.facts = TFacts();
        r.log.clear();
        r.moments.clear();
        r.postedTo.clear();
        r.times.clear();
        r.desks.clear();
        r.limits.clear();
        r.marked.clear();
        std::fill(std::begin(r.markedAt), std::end(r.markedAt), 0);
        r.lastOut = -1;
        r.replayed = false;
        for (int i = 0;; ++i) {
            const std::optional<TStep> step = next(r, i);
            if (!step)
                break;
            QString what;
            TOutcome outcome = TOutcome::Skipped;
            QString head;
            try {
                outcome = Execute(r, *step, what);
                head = QStringLiteral("#%1 %2 ").arg(step->id, 2).arg(TimeText(r.now));
            } catch (const TFault &f) {
                head = QStringLiteral("#%1 %2 ").arg(step->id, 2).arg(TimeText(r.now));
                r.log << head + QLatin1String(KindName(step->kind)) + QStringLiteral(": ") + f.text;
                return QStringLiteral("step #%1 (%2): %3")
                    .arg(step->id)
                    .arg(QLatin1String(KindName(step->kind)), f.text);
            }
            if (outcome == TOutcome::Skipped) {
                r.log << head + QLatin1String(KindName(step->kind)) + QStringLiteral(" no longer fits; left out");
                continue;
            }
            r.log << head + what;
            if (tally) {
                ++tally->steps;
                QString key = QLatin1String(KindName(step->kind));
                if (outcome == TOutcome::Refused)
                    key += QStringLiteral(" refused: ") + what.section(QStringLiteral("refused: "), 1).left(24);
                else if (what.contains(QStringLiteral("settled again")))
                    key += QStringLiteral(" refused as its bill moved, settled again");
                else if (what.contains(QStringLiteral(" as settled at step")))
                    key += QStringLiteral(" settled at a step before");
                else if (step->kind == TKind::Call)
                    key = r.facts.calls.back().Ahead() ? QStringLiteral("call stamped ahead")
                          : Sec(r.facts.calls.back().stamp) < r.facts.calls.back().stored
                              ? QStringLiteral("call stamped behind or reported late")
                              : QStringLiteral("call stamped as stored");
                ++tally->outcomes[key];
            }
            // Picking a room writes nothing, a settling only the stay's charges (the check-out compares them with
            // what it posts).
            if (step->kind == TKind::Pick || (step->kind == TKind::Settle && !r.everyStep))
                continue;
            // The charges of the stays in house after every step of some histories, else where a stay's time
            // changed (and at the end): every check-out compares them with what it posts anyway.
            const bool figures = r.everyStep || step->kind == TKind::Undo || step->kind == TKind::Move ||
                                 step->kind == TKind::Edit || step->kind == TKind::Upgrade ||
                                 (step->kind == TKind::CheckIn && step->time.isValid());
            const QString fault = Checked(r, [&] { return CheckBooks(r, figures); });
            if (!fault.isEmpty())
                return QStringLiteral("after step #%1: %2").arg(step->id).arg(fault);
        }
        if (const QString fault = Checked(r, [&] { return CheckBooks(r, true); }); !fault.isEmpty())
            return QStringLiteral("at the end: ") + fault;
        if (tally) {
            // The calls stamped ahead and reported after the bill of the guest who made them closed: on whose bill
            // they are at the end (his own, after an undo; another guest's; none).
            const TFacts &f = r.facts;
            for (size_t i = 0; i < f.calls.size() && i < r.postedTo.size(); ++i) {
                const std::vector<int> makers = f.SureHolders(f.calls[i], Sec(r.now));
                if (!f.calls[i].Charged() || makers.empty() || !std::all_of(makers.begin(), makers.end(), [&](int m) {
                        return TFacts::ReportedAfterHeLeft(f.stints[size_t(m)], f.calls[i]);
                    }))
                    continue;
                const int bill = r.postedTo[i];
                const bool own = bill >= 0 && std::any_of(makers.begin(), makers.end(), [&](int m) {
                                     return f.stints[size_t(m)].stay == f.bills[size_t(bill)].stay;
                                 });
                ++tally->reportedLate[bill < 0 ? 2 : own ? 0 : 1];
            }
        }
        int compared = 0;
        if (const QString fault = Checked(r, [&] { return CheckReplay(r, compared); }); !fault.isEmpty())
            return QStringLiteral("at the end: ") + fault;
        if (tally && r.replayed) {
            ++tally->replayed;
            tally->replayCalls += compared;
        }
        return QString();
    }
    QString Checked(TRun &, const std::function<QString()> &check)
    {
        try {
            return check();
        } catch (const TFault &f) {
            return f.text;
        } catch (const Exception &e) {
            return QStringLiteral("reading the books failed: ") + e.Message().simplified();
        }
    }

    // The steps again, on emptied books (on the server moved to its clock of now).
    QString Replay(TRun &r, const std::vector<TStep> &steps)
    {
        if (Pg()) {
            const QDateTime now = ServerNow();
            r.shift = r.base.secsTo(now);
        }
        return RunSteps(
            r, [&](TRun &, int i) { return i < int(steps.size()) ? std::optional<TStep>(steps[i]) : std::nullopt; },
            nullptr);
    }

    // The shortest run of the failing history's steps found that still fails: one step left out at a time.
    std::vector<TStep> Reduce(TRun &r, std::vector<TStep> steps, QString &fault)
    {
        for (bool shorter = true; shorter;) {
            shorter = false;
            for (size_t i = steps.size(); i-- > 0;) {
                std::vector<TStep> fewer = steps;
                fewer.erase(fewer.begin() + qsizetype(i));
                TRun again;
                again.base = r.base;
                again.countAll = r.countAll;
                again.freeBelowBit = r.freeBelowBit;
                const QString f = Replay(again, fewer);
                if (!f.isEmpty()) {
                    steps = fewer;
                    fault = f;
                    r.log = again.log;
                    shorter = true;
                }
            }
        }
        return steps;
    }

    // --- the random histories ---

    static int Below(std::mt19937_64 &rng, int n) { return int(rng() % quint64(n)); }
    static bool Chance(std::mt19937_64 &rng, int percent) { return Below(rng, 100) < percent; }
    static qint64 Between(std::mt19937_64 &rng, qint64 low, qint64 high)
    {
        return low + qint64(rng() % quint64(high - low + 1));
    }

    // A time the history has already used, a second either side or on it.
    static std::optional<QDateTime> Boundary(const TRun &r, std::mt19937_64 &rng)
    {
        if (r.moments.empty())
            return std::nullopt;
        return r.moments[size_t(Below(rng, int(r.moments.size())))].addSecs(Below(rng, 3) - 1);
    }
    static QDateTime Earlier(const TRun &r, std::mt19937_64 &rng, const QDateTime &now)
    {
        if (Chance(rng, 40))
            if (const auto b = Boundary(r, rng); b && *b <= now)
                return *b;
        return now.addSecs(-Between(rng, 1, 4 * 3600));
    }
    static QDateTime Later(std::mt19937_64 &rng, const QDateTime &now)
    {
        return now.addSecs(Chance(rng, 20) ? 1 : Between(rng, 2, 3 * 3600));
    }
    // As the clerk states a departure: the moment, earlier or later.
    static QDateTime Stated(const TRun &r, std::mt19937_64 &rng, const QDateTime &now)
    {
        if (r.untyped || Chance(rng, 40))
            return QDateTime();
        return Chance(rng, 50) ? Earlier(r, rng, now) : Later(rng, now);
    }
    // A second of room `room` before `now` (within four hours) that some guest had, or that nobody had.
    static std::optional<TSec> RoomSecond(const TRun &r, std::mt19937_64 &rng, const QDateTime &now, int room,
                                          bool held)
    {
        TSpans had;
        for (const TStint &st : r.facts.stints)
            if (st.room == room)
                had.Add(st.Possible(Sec(now)));
        const TSpans recent(Sec(now) - 4 * 3600, Sec(now) - 1);
        const TSpans pool = held ? had.Meet(recent) : recent.Minus(had);
        if (pool.Empty())
            return std::nullopt;
        return pool.Nth(Between(rng, 0, pool.Seconds() - 1));
    }
    // A call's stamp (invalid: the moment it is stored) and, where it was made earlier than stored and stamped
    // later than made, when it was made (`made`). Stored as it ends, at once: stamped by the history's exchange, or
    // by one whose clock runs ahead (seconds to five minutes: made when stored) or behind; or reported late by
    // minutes to hours, on a time the history used, in a time a guest had the room or in one the room stood empty;
    // or made then and stamped ahead (seconds to five minutes), reported late.
    static QDateTime CallStamp(const TRun &r, std::mt19937_64 &rng, const QDateTime &now, int room, QDateTime &made)
    {
        made = QDateTime();
        const int when = Below(rng, 100);
        const auto seconds = [&] { return Chance(rng, 50) ? Between(rng, 1, 10) : Between(rng, 11, 300); };
        if (when < 30)
            return r.exchange == 0 ? QDateTime() : now.addSecs(r.exchange);
        if (when < 45)
            return now.addSecs(-Between(rng, 60, 3600));
        if (when < 54)
            return Earlier(r, rng, now);
        if (when < 57)
            return now.addSecs(-Between(rng, 3601, 3 * 3600));
        if (when < 66) {
            if (const auto second = RoomSecond(r, rng, now, room, true))
                return QDateTime::fromSecsSinceEpoch(*second);
            return now.addSecs(-Between(rng, 60, 3600));
        }
        if (when < 72) {
            if (const auto second = RoomSecond(r, rng, now, room, false))
                return QDateTime::fromSecsSinceEpoch(*second);
            return now.addSecs(-Between(rng, 60, 3600));
        }
        if (when < 78) {
            // Made in a second some guest had the room (or none), stamped ahead, reported now.
            if (const auto second = RoomSecond(r, rng, now, room, Chance(rng, 70))) {
                made = QDateTime::fromSecsSinceEpoch(*second);
                return made.addSecs(seconds());
            }
            return now.addSecs(seconds());
        }
        if (when < 89)
            return now.addSecs(seconds());
        return now.addSecs(-seconds());
    }
    // A call made while a check-out (or room change) is under way, of stay `stayStep`'s room: stored at once as the
    // history's exchange stamps it, stamped a few seconds or minutes ahead (after the time the window set, before
    // the settling or the closing), or a late report of a second the guest had the room.
    static void LagCall(const TRun &r, std::mt19937_64 &rng, TStep &s)
    {
        const TStay *stay = r.facts.StayOfStep(s.stay);
        s.room = stay && !Chance(rng, 12) ? stay->room : Below(rng, r.twoRooms ? 2 : 1);
        s.table = Below(rng, int(std::size(kCallTables)) - 1); // never free
        s.account = Chance(rng, 3);
        const int when = Below(rng, 100);
        if (when < 40)
            s.time = r.exchange == 0 ? QDateTime() : s.clock.addSecs(r.exchange);
        else if (when < 65)
            s.time = s.clock.addSecs(Between(rng, 1, 10));
        else if (when < 78)
            s.time = s.clock.addSecs(Between(rng, 11, 300));
        else if (const auto second = RoomSecond(r, rng, s.clock, s.room, true); second && when < 92)
            s.time = QDateTime::fromSecsSinceEpoch(*second);
        else
            s.time = s.clock.addSecs(-Between(rng, 1, 30));
        s.stay = -1;
    }

    static std::vector<TPlanned> PlanSteps(TPlan plan, std::mt19937_64 &rng)
    {
        std::vector<TPlanned> steps;
        const auto add = [&](TKind kind, int guest, bool late = false, bool soon = false) {
            steps.push_back({kind, guest, late, soon});
        };
        const auto inAndOut = [&](int guest) {
            add(TKind::CheckIn, guest);
            add(TKind::Call, guest);
            add(TKind::CheckOut, guest);
        };
        const auto undoAndOut = [&](int guest) {
            add(TKind::Undo, guest);
            add(TKind::CheckOut, guest);
        };
        switch (plan) {
        case TPlan::None:
            break;
        case TPlan::TwoInTurn:
            // D, E; undo D, D out; undo E, E out.
            inAndOut(0);
            inAndOut(1);
            undoAndOut(0);
            undoAndOut(1);
            break;
        case TPlan::ThreeInTurn: {
            inAndOut(0);
            inAndOut(1);
            inAndOut(2);
            std::vector<int> order{0, 1, 2};
            if (Chance(rng, 50))
                std::shuffle(order.begin(), order.end(), rng);
            for (int guest : order)
                undoAndOut(guest);
            if (Chance(rng, 30))
                undoAndOut(order.front());
            break;
        }
        case TPlan::DeletedThenUndo:
            // G out; F in and out, F's record deleted (mostly then the upgrade); a late report of F's time; G
            // undone and out.
            inAndOut(0);
            inAndOut(1);
            add(TKind::Delete, 1);
            if (Chance(rng, 75))
                add(TKind::Upgrade, 0);
            add(TKind::Call, 1, true);
            undoAndOut(0);
            break;
        case TPlan::MistakenCheckOut:
            // C in, a call, C out; a call in the empty room; C's check-out undone within a minute, a call, C out.
            inAndOut(0);
            add(TKind::Call, 0, false, true);
            add(TKind::Undo, 0, false, true);
            add(TKind::Call, 0, false, true);
            add(TKind::CheckOut, 0);
            break;
        }
        return steps;
    }
    static const char *PlanName(TPlan plan)
    {
        switch (plan) {
        case TPlan::None:
            return "random steps";
        case TPlan::TwoInTurn:
            return "two guests undone in turn";
        case TPlan::ThreeInTurn:
            return "three guests undone in turn";
        case TPlan::DeletedThenUndo:
            return "an undo after a later guest's record was deleted";
        case TPlan::MistakenCheckOut:
            return "a mistaken check-out undone within a minute";
        }
        return "?";
    }

    // The next step of the plan, or a call between its steps.
    TStep Planned(TRun &r, std::mt19937_64 &rng, TStep s)
    {
        const QDateTime now = s.clock;
        if (r.facts.calls.size() < size_t(kMaxCalls) && !r.planned[r.planNext].soon && Chance(rng, 45)) {
            s.kind = TKind::Call;
            s.room = Chance(rng, 80) ? 0 : Chance(rng, 50) ? 1 : kFrontDesk;
            s.account = Chance(rng, 4);
            s.table = !r.countAll && Chance(rng, 30) ? kLocalCallTable : Below(rng, int(std::size(kCallTables)));
            s.time = CallStamp(r, rng, now, s.room, s.made);
            return s;
        }
        const TPlanned p = r.planned[r.planNext++];
        s.kind = p.kind;
        s.stay = p.guest < int(r.planGuests.size()) ? r.planGuests[size_t(p.guest)] : -1;
        switch (p.kind) {
        case TKind::CheckIn:
            s.room = 0;
            if (!r.untyped && Chance(rng, 25))
                s.time = Earlier(r, rng, now);
            r.planGuests.resize(std::max(r.planGuests.size(), size_t(p.guest + 1)), -1);
            r.planGuests[size_t(p.guest)] = s.id;
            break;
        case TKind::CheckOut:
            s.time = Stated(r, rng, now);
            break;
        case TKind::Call: {
            s.room = 0;
            s.table = Below(rng, int(std::size(kCallTables) - 1)); // never free
            const TStay *guest = r.facts.StayOfStep(s.stay);
            if (p.late) {
                if (guest && !r.facts.stints[size_t(guest->stint)].spans.Empty()) {
                    const TSpans &spans = r.facts.stints[size_t(guest->stint)].spans;
                    s.time = QDateTime::fromSecsSinceEpoch(spans.Nth(Between(rng, 0, spans.Seconds() - 1)));
                } else {
                    s.time = now.addSecs(-Between(rng, 60, 3600));
                }
            } else if (r.exchange != 0) {
                s.time = now.addSecs(r.exchange);
            } else if (Chance(rng, 25)) {
                s.time = now.addSecs(Chance(rng, 50) ? Between(rng, 1, 10) : Between(rng, 11, 300));
            }
            s.stay = -1;
            break;
        }
        default:
            break;
        }
        return s;
    }

    // A check-out or room change as the windows make it: where nobody types a time, the window sets it when the
    // room is picked, then (seconds to minutes later, as the clerk goes) the check-out is settled and confirmed,
    // the room change confirmed; calls may come meanwhile. Returns the first step; the others wait in the queue.
    TStep Expand(TRun &r, std::mt19937_64 &rng, const TStep &s)
    {
        const bool checkOut = s.kind == TKind::CheckOut || s.kind == TKind::TeamCheckOut;
        if ((!checkOut && s.kind != TKind::Move) || Chance(rng, 25) || (s.kind == TKind::Move && s.time.isValid()))
            return s; // at once: settled and confirmed in one step
        std::vector<TStep> steps;
        const auto add = [&](TKind kind) {
            TStep next = s;
            next.kind = kind;
            steps.push_back(next);
        };
        const auto calls = [&](int percent) {
            for (int n = 0; n < 2 && Chance(rng, n == 0 ? percent : 25); ++n) {
                TStep call;
                call.kind = TKind::Call;
                call.stay = s.stay; // filled in when it comes (LagCall)
                steps.push_back(call);
            }
        };
        if (!s.time.isValid()) {
            add(TKind::Pick);
            calls(45);
        }
        if (checkOut) {
            add(TKind::Settle);
            calls(35);
        }
        add(s.kind);
        for (size_t i = 1; i < steps.size(); ++i)
            r.queue.push_back(steps[i]);
        return steps.front();
    }

    // The step's clock: on SQLite moved on (`lag`: the seconds to minutes a clerk takes; `soon`: within a minute),
    // on the server the server's, with now and then some real time to let pass first.
    void NextClock(TRun &r, std::mt19937_64 &rng, TStep &s, bool lag, bool soon)
    {
        if (Pg()) {
            // Now and then (it costs real time) a few seconds: the settling or confirmation after the pick or the
            // settling, or the undo of a mistaken check-out.
            if (lag && s.kind != TKind::Call && Chance(rng, 1))
                s.wait = int(Between(rng, 1, 3));
            else if (soon && s.kind == TKind::Undo && Chance(rng, 15))
                s.wait = 2;
            s.clock = ServerNow();
            return;
        }
        const int roll = Below(rng, 100);
        qint64 secs = 0;
        if (lag)
            secs = roll < 8 ? 0 : roll < 55 ? Between(rng, 1, 10) : Between(rng, 11, 120);
        else if (soon)
            secs = Between(rng, 1, 60);
        else
            secs = roll < 5 ? 0 : roll < 60 ? Between(rng, 1, 120) : Between(rng, 121, 2400);
        r.clock = r.clock.addSecs(secs);
        s.clock = r.clock;
    }

    std::optional<TStep> Generate(TRun &r, std::mt19937_64 &rng, int id)
    {
        if (!r.queue.empty()) {
            TStep s = r.queue.front();
            r.queue.pop_front();
            s.id = id;
            NextClock(r, rng, s, true, false);
            if (s.kind == TKind::Call && s.stay >= 0)
                LagCall(r, rng, s);
            return s;
        }
        const bool planning = r.planNext < r.planned.size();
        if (!planning && id >= r.length)
            return std::nullopt;
        TFacts &f = r.facts;
        TStep s;
        s.id = id;
        const bool soon = planning && r.planned[r.planNext].soon;
        if (soon)
            s.kind = r.planned[r.planNext].kind; // no call comes before it (Planned)
        NextClock(r, rng, s, false, soon);
        if (planning) {
            s = Expand(r, rng, Planned(r, rng, s));
            if (r.planNext == r.planned.size())
                r.length = id + 1 + Below(rng, 8);
            return s;
        }
        const QDateTime now = s.clock;
        std::vector<TStay *> inHouse, single, team, checkedOut;
        std::vector<int> freeRooms;
        for (int room = 0; room < (r.twoRooms ? 2 : 1); ++room)
            if (!f.InHouseIn(room))
                freeRooms.push_back(room);
        for (TStay &stay : f.stays) {
            if (stay.state == TStayState::InHouse) {
                inHouse.push_back(&stay);
                (stay.team > 0 ? team : single).push_back(&stay);
            } else if (stay.state == TStayState::CheckedOut) {
                checkedOut.push_back(&stay);
            }
        }
        const auto pick = [&](const std::vector<TStay *> &stays) {
            return stays[size_t(Below(rng, int(stays.size())))];
        };
        std::vector<std::pair<int, TKind>> choices;
        if (f.calls.size() < size_t(kMaxCalls))
            choices.push_back({30, TKind::Call});
        if (!freeRooms.empty())
            choices.push_back({16, TKind::CheckIn});
        if (!single.empty())
            choices.push_back({14, TKind::CheckOut});
        if (!team.empty())
            choices.push_back({14, TKind::TeamCheckOut});
        if (!inHouse.empty() && !freeRooms.empty())
            choices.push_back({8, TKind::Move});
        if (!checkedOut.empty())
            choices.push_back({10, TKind::Undo});
        if (!checkedOut.empty())
            choices.push_back({3, TKind::Delete});
        if (!inHouse.empty() && !r.untyped)
            choices.push_back({4, TKind::Edit});
        if (inHouse.empty() && !f.bills.empty())
            choices.push_back({2, TKind::Reset});
        if (r.upgrades && f.upgrade.step < 0 && !f.bills.empty())
            choices.push_back({4, TKind::Upgrade});
        if (choices.empty())
            return std::nullopt;
        int total = 0;
        for (const auto &c : choices)
            total += c.first;
        int roll = Below(rng, total);
        for (const auto &c : choices) {
            if (roll < c.first) {
                s.kind = c.second;
                break;
            }
            roll -= c.first;
        }
        switch (s.kind) {
        case TKind::CheckIn:
            s.room = freeRooms[size_t(Below(rng, int(freeRooms.size())))];
            s.team = Chance(rng, 35);
            if (!r.untyped && Chance(rng, 50))
                s.time = Earlier(r, rng, now);
            break;
        case TKind::Call:
            s.room = Chance(rng, 6) ? kFrontDesk : Below(rng, r.twoRooms ? 2 : 1);
            s.account = Chance(rng, 6);
            // Ordinary local calls more often where some are free.
            s.table = !r.countAll && Chance(rng, 30) ? kLocalCallTable : Below(rng, int(std::size(kCallTables)));
            s.time = CallStamp(r, rng, now, s.room, s.made);
            break;
        case TKind::CheckOut:
            s.stay = pick(single)->step;
            s.time = Stated(r, rng, now);
            break;
        case TKind::TeamCheckOut:
            s.stay = pick(team)->step;
            s.both = Chance(rng, 60);
            s.time = Stated(r, rng, now);
            break;
        case TKind::Move:
            s.stay = pick(inHouse)->step;
            s.room = freeRooms.front();
            s.time = Stated(r, rng, now);
            break;
        case TKind::Undo:
            // Mostly the last to leave: check-outs undone in turn.
            s.stay =
                Chance(rng, 60) && f.StayOfStep(r.lastOut) && f.StayOfStep(r.lastOut)->state == TStayState::CheckedOut
                    ? r.lastOut
                    : pick(checkedOut)->step;
            break;
        case TKind::Delete:
            s.stay = pick(checkedOut)->step;
            break;
        case TKind::Edit:
            s.stay = pick(inHouse)->step;
            s.time = Chance(rng, 15) ? now : Earlier(r, rng, now);
            break;
        default:
            break;
        }
        return Expand(r, rng, s);
    }

    static quint64 EnvNumber(const char *name, quint64 fallback)
    {
        bool ok = false;
        const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
        return ok ? value : fallback;
    }

    // Runs the histories; each failing one is reported with its seed, steps and shortest failing run.
    void RunHistories(int defaultCount)
    {
        const quint64 firstSeed = EnvNumber("VEXO_PROPERTY_SEED", 20240501);
        const int count = int(EnvNumber("VEXO_PROPERTY_HISTORIES", quint64(defaultCount)));
        std::optional<vexotest::FixedClock> clock;
        if (!Pg())
            clock.emplace(At(kBase));
        TTally tally;
        QElapsedTimer timer;
        timer.start();
        for (int h = 0; h < count; ++h) {
            TRun r;
            r.seed = firstSeed + quint64(h);
            r.everyStep = h % 10 == 0;
            std::mt19937_64 rng(r.seed);
            r.twoRooms = Chance(rng, 75);
            r.untyped = Chance(rng, 30);
            r.countAll = Chance(rng, 60);
            r.freeBelowBit = int(Between(rng, 1, 12));
            r.length = 6 + Below(rng, 16);
            const int plan = Below(rng, 100);
            r.plan = plan < 13   ? TPlan::TwoInTurn
                     : plan < 24 ? TPlan::ThreeInTurn
                     : plan < 35 ? TPlan::DeletedThenUndo
                     : plan < 45 ? TPlan::MistakenCheckOut
                                 : TPlan::None;
            r.planned = PlanSteps(r.plan, rng);
            r.upgrades = Chance(rng, 25);
            const int exchange = Below(rng, 100);
            r.exchange = exchange < 70 ? 0 : exchange < 85 ? Between(rng, 1, 300) : -Between(rng, 1, 300);
            r.base = r.clock = Pg() ? ServerNow() : At(kBase);
            ++tally.plans[QLatin1String(PlanName(r.plan))];
            QString fault = RunSteps(
                r,
                [&](TRun &run, int i) {
                    std::optional<TStep> step = Generate(run, rng, i);
                    if (step)
                        run.steps.push_back(*step);
                    return step;
                },
                &tally);
            ++tally.histories;
            for (const auto &[limit, what, stay] : r.limits)
                ++tally.limits[TLimit(limit)];
            for (int kind = 0; kind < kArrivalKinds; ++kind)
                tally.marked[kind] += r.markedAt[kind];
            if (fault.isEmpty())
                continue;
            ++tally.failed;
            if (tally.failed > 3) {
                // The first three are told in full (and shrunk); the rest by their seed and fault.
                std::cout << "[ property ] history with seed " << r.seed << " failed too: " << fault.toStdString()
                          << "\n";
                continue;
            }
            const QString steps = r.log.join(QStringLiteral("\n  "));
            QElapsedTimer shrinking;
            shrinking.start();
            const std::vector<TStep> reduced = Reduce(r, r.steps, fault);
            tally.shrinkMs += shrinking.elapsed();
            ADD_FAILURE() << "history with seed " << r.seed << " (VEXO_PROPERTY_SEED=" << r.seed
                          << " VEXO_PROPERTY_HISTORIES=1 runs it alone), " << PlanName(r.plan) << ", "
                          << (r.twoRooms ? "two rooms" : "one room")
                          << (r.countAll ? "" : ", local calls within the free limit free")
                          << (r.exchange > 0   ? ", the exchange's clock ahead"
                              : r.exchange < 0 ? ", the exchange's clock behind"
                                               : "")
                          << ":\n  " << steps.toStdString() << "\nleft to " << reduced.size() << " steps:\n  "
                          << r.log.join(QStringLiteral("\n  ")).toStdString() << "\n"
                          << fault.toStdString();
        }
        std::cout << "[ property ] " << (Pg() ? "PostgreSQL" : "SQLite") << ": " << tally.histories
                  << " histories from seed " << firstSeed << ", " << tally.steps << " steps, " << tally.failed
                  << " failed, " << tally.replayed << " replayed through the upgrade (" << tally.replayCalls
                  << " calls compared), " << timer.elapsed() << " ms"
                  << (Pg() ? QStringLiteral(", %1 ms of them waited for the clerk").arg(m_waitedMs).toStdString()
                           : std::string())
                  << (tally.shrinkMs > 0 ? QStringLiteral(", %1 ms shrinking").arg(tally.shrinkMs).toStdString()
                                         : std::string())
                  << "\n";
        for (const auto &[what, n] : tally.plans)
            std::cout << "[ property ]   " << what.toStdString() << ": " << n << " histories\n";
        for (const auto &[what, n] : tally.outcomes)
            std::cout << "[ property ]   " << what.toStdString() << ": " << n << "\n";
        std::cout << "[ property ]   calls stamped ahead and reported after the bill of the guest who made them "
                     "closed: "
                  << tally.reportedLate[0] + tally.reportedLate[1] + tally.reportedLate[2] << " (at the end on his own "
                  << "bill after an undo " << tally.reportedLate[0] << ", on another guest's " << tally.reportedLate[1]
                  << ", on none " << tally.reportedLate[2] << ")\n";
        std::cout << "[ property ]   calls kept off every bill as made before a guest came (rows -3): "
                  << tally.marked[0] + tally.marked[1] + tally.marked[2];
        for (int kind = 0; kind < kArrivalKinds; ++kind)
            std::cout << (kind == 0 ? " (at " : ", ") << ArrivalName(TArrivalKind(kind)) << "s " << tally.marked[kind];
        std::cout << ")\n";
        // What the books cannot know, let pass where it was met (each call or bill once a history).
        for (const auto &[limit, n] : tally.limits)
            std::cout << "[ property ]   stated limit: " << LimitName(limit) << ": " << n << "\n";
    }

private:
    qint64 m_waitedMs = 0; // on the server: the real time let pass for the clerk
    TPhoneUser m_users[3];
    TDHCXOption m_savedOption;
    bool m_optionSaved = false;
};

// Random histories, on SQLite with the workstation's clock fixed and moved on step by step, on the server at its
// own clock (the clerk's time passing for real, now and then a few seconds). A history of about twenty steps takes
// a sixth of a second on SQLite and twice that on the server under the sanitizers (most of it in the record
// operations), so CI runs a hundred on each; VEXO_PROPERTY_HISTORIES runs more.
TEST_P(BillCallsProperty, RandomHistoriesKeepTheBooksTrueToWhatHappened)
{
    RunHistories(100);
}

VEXO_HOTEL_DB_SUITE(BillCallsProperty);

// Histories written out, each checked against the facts after every step, and their bills as worked out by hand.
class BillCallsHistories : public BillCallsProperty {
protected:
    // Steps at fixed times of 2024-05-01 ("HH:mm:ss"); a stay is named by the step that checked it in.
    struct TScript {
        std::vector<TStep> steps;
        static QDateTime Time(const char *hms)
        {
            return QDateTime(QDate(2024, 5, 1), QTime::fromString(QLatin1String(hms), QStringLiteral("HH:mm:ss")));
        }
        TStep &Add(TKind kind, const char *clock)
        {
            TStep s;
            s.id = int(steps.size());
            s.kind = kind;
            s.clock = Time(clock);
            steps.push_back(s);
            return steps.back();
        }
        int CheckIn(const char *clock, int room, const char *typed = nullptr)
        {
            TStep &s = Add(TKind::CheckIn, clock);
            s.room = room;
            if (typed)
                s.time = Time(typed);
            return s.id;
        }
        // A call stored at `clock`, stamped `stamp` (else then); made at `made` where that is given.
        void Call(const char *clock, int room, const char *stamp = nullptr, const char *made = nullptr)
        {
            TStep &s = Add(TKind::Call, clock);
            s.room = room;
            if (stamp)
                s.time = Time(stamp);
            if (made)
                s.made = Time(made);
        }
        // The check-out window picks the stay's room (its time set then, untyped).
        void Pick(const char *clock, int stay) { Add(TKind::Pick, clock).stay = stay; }
        // 结算费用, at the time stated (else "now").
        void Settle(const char *clock, int stay, const char *stated = nullptr)
        {
            TStep &s = Add(TKind::Settle, clock);
            s.stay = stay;
            if (stated)
                s.time = Time(stated);
        }
        // The check-out confirmed (settled then, unless a settling came before).
        void CheckOut(const char *clock, int stay, const char *stated = nullptr)
        {
            TStep &s = Add(TKind::CheckOut, clock);
            s.stay = stay;
            if (stated)
                s.time = Time(stated);
        }
        // The room change confirmed at the time stated (else "now", the window's time untouched).
        void Move(const char *clock, int stay, int room, const char *stated = nullptr)
        {
            TStep &s = Add(TKind::Move, clock);
            s.stay = stay;
            s.room = room;
            if (stated)
                s.time = Time(stated);
        }
        void Undo(const char *clock, int stay) { Add(TKind::Undo, clock).stay = stay; }
        // The stay's check-in time changed to `to`.
        void Edit(const char *clock, int stay, const char *to)
        {
            TStep &s = Add(TKind::Edit, clock);
            s.stay = stay;
            s.time = Time(to);
        }
        void Delete(const char *clock, int stay) { Add(TKind::Delete, clock).stay = stay; }
        void Upgrade(const char *clock) { Add(TKind::Upgrade, clock); }
    };
    // The calls on a stay's check-out bill as the books held them at the end (a deleted record's included).
    // (`stayStep` -1 - the step: the bill of the stay's last room change.)
    static TBits CheckOutBill(const TRun &r, int stayStep)
    {
        const bool change = stayStep < 0;
        const TStay *stay = r.facts.StayOfStep(change ? -1 - stayStep : stayStep);
        if (!stay)
            return ~TBits(0);
        int bill = r.facts.BillInForce({stay->djlsh, 0});
        if (change) {
            bill = -1;
            for (size_t i = 0; i < r.facts.bills.size(); ++i)
                if (r.facts.bills[i].key.djlsh == stay->djlsh && r.facts.bills[i].key.hf > 0 &&
                    r.facts.bills[i].InForce())
                    bill = int(i);
        }
        TBits bits = 0;
        for (size_t i = 0; i < r.postedTo.size(); ++i)
            if (bill >= 0 && r.postedTo[i] == bill)
                bits |= TBits(1) << i;
        return bits;
    }
};

TEST_P(BillCallsHistories, EachGuestPaysHisOwnCallsAndNoOtherGuests)
{
    vexotest::FixedClock clock(At(kBase));
    // Each case names its guests' check-in steps and the calls their check-out bills (-1 - the step: their last room
    // change's) hold at the end.
    using TBills = std::vector<std::pair<int, TBits>>;
    // And the stated limits let pass (each call once; none where none is named), and a text the history's log
    // holds.
    struct Case {
        const char *what;
        std::function<TBills(TScript &)> steps;
        std::map<TLimit, int> limits = {};
        const char *logged = nullptr;
    };
    const Case cases[] = {
        // A's call at 10:00 is on A's first bill; undone, A's second bill is stated at 09:00 and leaves it; B,
        // whose check-in is typed 09:30, takes it; A's second check-out is undone and A leaves at 12:00.
        {"an undone bill's call taken by the next guest meanwhile",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("10:00:00", 0);
             s.CheckOut("11:00:00", a);
             s.Undo("11:05:00", a);
             s.CheckOut("11:10:00", a, "09:00:00");
             const int b = s.CheckIn("11:15:00", 0, "09:30:00");
             s.CheckOut("11:40:00", b);
             s.Undo("11:45:00", a);
             s.CheckOut("12:00:00", a);
             return TBills{{a, 0}, {b, 1}};
         }},
        // A moves from 101 to 102 at 09:00 with the time stated 12:00; A's call in 102 at 10:00 is A's.
        {"an arrival stated later than the move counts from the move",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Move("09:00:00", a, 1, "12:00:00");
             s.Call("10:00:00", 1);
             s.CheckOut("12:30:00", a);
             return TBills{{a, 1}};
         }},
        // A leaves at 09:00 holding his call; B, whose check-in is typed back over A's time, leaves in the same
        // second: A's closed time leaves B's bill no time. A's check-out is undone and A leaves again: the call
        // A made is his again.
        {"two bills of one second, the first undone",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:00:00", 0, "08:00:00");
             s.CheckOut("09:00:00", b);
             s.Undo("09:10:00", a);
             s.CheckOut("09:20:00", a);
             return TBills{{a, 1}, {b, 0}};
         }},
        {"two bills of one second, the second undone",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:00:00", 0, "08:00:00");
             s.CheckOut("09:00:00", b);
             s.Undo("09:10:00", b);
             s.CheckOut("09:20:00", b);
             return TBills{{a, 1}, {b, 0}};
         }},
        // A leaves at 09:00; B has the room 09:10 to 10:00; B's 09:50 call is reported at 10:05, after B's bill
        // closed; A's check-out is undone at 10:10 and A leaves at 10:20. Nobody typed a time. B's call is on no
        // bill: not on A's.
        {"a call reported after the next guest left, then an undo",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:10:00", 0);
             s.CheckOut("10:00:00", b);
             s.Call("10:05:00", 0, "09:50:00");
             s.Undo("10:10:00", a);
             s.CheckOut("10:20:00", a);
             return TBills{{a, 1}, {b, 0}};
         }},
        // A leaves at 09:00; A's 08:55 call is reported at 09:05, the room empty; A's check-out is undone at
        // 09:30 and A leaves at 09:40: A pays his own call.
        {"a guest's own call reported after he left, then an undo",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", a);
             s.Call("09:05:00", 0, "08:55:00");
             s.Undo("09:30:00", a);
             s.CheckOut("09:40:00", a);
             return TBills{{a, 1}};
         }},
        // D, then E, each with a call; D undone and out again, then E undone, a call, E out: each pays his own.
        {"two guests undone in turn",
         [](TScript &s) {
             const int d = s.CheckIn("19:58:46", 1);
             s.Call("19:58:50", 1);
             s.CheckOut("19:58:59", d);
             const int e = s.CheckIn("19:59:14", 1);
             s.Call("19:59:23", 1);
             s.CheckOut("19:59:25", e);
             s.Undo("19:59:50", d);
             s.CheckOut("20:00:07", d);
             s.Undo("20:00:20", e);
             s.Call("20:00:30", 1);
             s.CheckOut("20:00:40", e);
             return TBills{{d, 1}, {e, 2 | 4}};
         }},
        // D, E and F in turn, each with a call, then each undone and out again in turn.
        {"three guests undone in turn",
         [](TScript &s) {
             const int d = s.CheckIn("08:00:00", 0);
             s.Call("08:10:00", 0);
             s.CheckOut("08:20:00", d);
             const int e = s.CheckIn("08:30:00", 0);
             s.Call("08:40:00", 0);
             s.CheckOut("08:50:00", e);
             const int f = s.CheckIn("09:00:00", 0);
             s.Call("09:10:00", 0);
             s.CheckOut("09:20:00", f);
             s.Undo("09:30:00", d);
             s.CheckOut("09:40:00", d);
             s.Undo("09:50:00", e);
             s.CheckOut("10:00:00", e);
             s.Undo("10:10:00", f);
             s.CheckOut("10:20:00", f);
             return TBills{{d, 1}, {e, 2}, {f, 4}};
         }},
        // A's last call is stored at 08:59:30 by an exchange three minutes fast (stamped 09:02:30); A leaves at
        // 09:00 and B has the room from 09:01 to 09:10: the call is A's.
        {"a call stamped ahead by a fast exchange",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:59:30", 0, "09:02:30");
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:01:00", 0);
             s.CheckOut("09:10:00", b);
             return TBills{{a, 1}, {b, 0}};
         }},
        // A's call is stored at 08:09:52 by an exchange about three minutes fast (stamped 08:12:40); A leaves at
        // 08:10:01 and his bill takes it; B has the room from 08:10:21 to 08:41:49 and his closed time holds
        // 08:12:40. A's check-out is undone and A leaves again: the call is still A's.
        {"an undone guest's call stamped ahead, in the time the next guest closed",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:09:52", 0, "08:12:40");
             s.CheckOut("08:10:01", a);
             const int b = s.CheckIn("08:10:21", 0);
             s.CheckOut("08:41:49", b);
             s.Undo("08:43:56", a);
             s.CheckOut("08:50:00", a);
             return TBills{{a, 1}, {b, 0}};
         }},
        // A leaves at 09:00; B's call is stored at 09:40 stamped 09:43 and B leaves at 09:41 with it; A's
        // check-out is undone at 10:00 and A leaves again (his bill takes none of the time he was checked out, from
        // 09:00 to 10:00); B's check-out is undone and B leaves again: the call is still B's.
        {"a guest's call stamped ahead, in the time an undone guest closed again",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:10:00", 0);
             s.Call("09:40:00", 0, "09:43:00");
             s.CheckOut("09:41:00", b);
             s.Undo("10:00:00", a);
             s.CheckOut("10:10:00", a);
             s.Undo("10:20:00", b);
             s.CheckOut("10:30:00", b);
             return TBills{{a, 0}, {b, 1}};
         }},
        // A's call is made and stored at 08:58 by an exchange three minutes fast (stamped 09:01); the window picks
        // A's room at 09:00 (its time set then, nobody typed it); the clerk settles and confirms at 09:02. A time
        // nobody typed is "now": A pays the call, B, who has the room next, does not.
        {"a call stamped after the pick, settled and confirmed later",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:58:00", 0, "09:01:00");
             s.Pick("09:00:00", a);
             s.Settle("09:02:00", a);
             s.CheckOut("09:02:00", a);
             const int b = s.CheckIn("09:05:00", 0);
             s.CheckOut("09:10:00", b);
             return TBills{{a, 1}, {b, 0}};
         }},
        // A's room picked at 09:00, settled at 09:00:10; A's call is stored at 09:00:11 and the clerk confirms at
        // 09:00:12: refused naming the call, settled again, confirmed; A pays it.
        {"a call stored between the settling and the confirmation",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Pick("09:00:00", a);
             s.Settle("09:00:10", a);
             s.Call("09:00:11", 0);
             s.CheckOut("09:00:12", a);
             return TBills{{a, 1}};
         },
         {},
         "现在 1 条，￥0.01"},
        // A's room picked at 09:00 and settled at 09:00:10; the clerk confirms at 09:01. A's call of 09:00:30 is
        // reported at 09:05, after his bill closed: on no bill (its stamp lies in his closed time). A's check-out
        // is undone at 09:10 and A leaves at 09:20: he had the room up to 09:01, so he pays it now.
        {"a call made between the settling and the confirmation, reported after it, then an undo",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Pick("09:00:00", a);
             s.Settle("09:00:10", a);
             s.CheckOut("09:01:00", a);
             s.Call("09:05:00", 0, "09:00:30");
             s.Undo("09:10:00", a);
             s.CheckOut("09:20:00", a);
             return TBills{{a, 1}};
         }},
        // The room-change window opens for A at 09:00 (its time set then); A's call of 09:00:30 is stored at once; the
        // change to 102 is confirmed at 09:01: A had 101 until then, the call is on the room change's bill.
        {"a call while the room-change window is open",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Pick("09:00:00", a);
             s.Call("09:00:30", 0);
             s.Move("09:01:00", a, 1);
             s.CheckOut("09:30:00", a);
             return TBills{{-1 - a, 1}, {a, 0}};
         }},
        // C has the room 08:00 to 09:00 (a call at 08:30); a call made at 09:15, the room empty, is reported at
        // 10:05; D has the room 09:30 to 10:00; C's check-out is undone at 10:10, C calls at 10:20 and leaves at
        // 10:30. C was checked out from 09:00 to 10:10: C pays his two calls only, D none.
        {"a call of the empty room reported later, then an undo after the next guest",
         [](TScript &s) {
             const int c = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", c);
             const int d = s.CheckIn("09:30:00", 0);
             s.CheckOut("10:00:00", d);
             s.Call("10:05:00", 0, "09:15:00");
             s.Undo("10:10:00", c);
             s.Call("10:20:00", 0);
             s.CheckOut("10:30:00", c);
             return TBills{{c, 1 | 4}, {d, 0}};
         }},
        // C leaves at 09:00 by mistake; a call is made in the empty room at 09:00:30; the check-out is undone at
        // 09:01, C calls at 09:05 and leaves at 09:10: nobody pays the call of that minute.
        {"a mistaken check-out undone a minute later",
         [](TScript &s) {
             const int c = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", c);
             s.Call("09:00:30", 0);
             s.Undo("09:01:00", c);
             s.Call("09:05:00", 0);
             s.CheckOut("09:10:00", c);
             return TBills{{c, 1 | 4}};
         }},
        // A leaves at 09:00; A's call made at 08:59:30 is stamped 09:03:30 (four minutes fast) and reported at
        // 09:02, after A's bill closed, while B has the room (09:01 to 09:10): known by its stamp alone, it goes to
        // B, whose time holds it (a stated limit).
        {"a call stamped ahead and reported after its guest's bill closed",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:01:00", 0);
             s.Call("09:02:00", 0, "09:03:30", "08:59:30");
             s.CheckOut("09:10:00", b);
             return TBills{{a, 0}, {b, 1}};
         },
         {{TLimit::AheadReportedLate, 1}}},
        // A's call made at 09:59 is stamped 10:02 (three minutes fast); A leaves at 10:00, his check-out is undone at
        // 10:05 and the call reported at 10:06: its stamp lies in the time A was checked out, so it is nobody's (a
        // stated limit); A pays his other call.
        {"a guest's call stamped ahead into the time he was checked out, reported after the undo",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("10:00:00", a);
             s.Undo("10:05:00", a);
             s.Call("10:06:00", 0, "10:02:00", "09:59:00");
             s.CheckOut("10:30:00", a);
             return TBills{{a, 1}};
         },
         {{TLimit::AheadReportedLate, 1}}},
        // A leaves at 09:00; a call is made and stored at 09:05 in the empty room by an exchange three minutes fast
        // (stamped 09:08); B has the room from 09:06: stored before B came, it is nobody's.
        {"a call of the empty room stamped ahead into the next guest's time",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", a);
             s.Call("09:05:00", 0, "09:08:00");
             const int b = s.CheckIn("09:06:00", 0);
             s.CheckOut("09:30:00", b);
             return TBills{{a, 0}, {b, 0}};
         }},
        // The same with the undo: C leaves at 09:00 by mistake; a call is made and stored at 09:00:30 in the empty
        // room, stamped 09:03:30; C's check-out is undone at 09:01 and C leaves at 09:10: the call is not C's.
        {"a call of the empty room stamped ahead past the undo",
         [](TScript &s) {
             const int c = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", c);
             s.Call("09:00:30", 0, "09:03:30");
             s.Undo("09:01:00", c);
             s.CheckOut("09:10:00", c);
             return TBills{{c, 0}};
         }},
        // A leaves at 09:00; a call made at 09:05 in the empty room, stamped 09:08 (three minutes fast), is reported
        // at 09:07, after B came at 09:06: known by its stamp alone, it goes to B (a stated limit).
        {"a call of the empty room stamped ahead into the next guest's time, reported after he came",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", a);
             const int b = s.CheckIn("09:06:00", 0);
             s.Call("09:07:00", 0, "09:08:00", "09:05:00");
             s.CheckOut("09:30:00", b);
             return TBills{{a, 0}, {b, 1}};
         },
         {{TLimit::AheadFromEmptyRoom, 1}}},
        // A has 101 from 08:00, 102 from 08:40, 101 again from 09:00; his check-in time is then moved to 07:00, and
        // he is checked out at 09:30 with the time typed 07:30, which is undone at 09:40: the time he is taken as
        // checked out, from 07:30, leaves out 08:00–08:40, which his room change out of 101 keeps.
        {"an undo after times typed before a room change out and back",
         [](TScript &s) {
             const int a = s.CheckIn("08:00:00", 0);
             s.Move("08:40:00", a, 1);
             s.Move("09:00:00", a, 0);
             s.Edit("09:10:00", a, "07:00:00");
             s.CheckOut("09:30:00", a, "07:30:00");
             s.Undo("09:40:00", a);
             s.CheckOut("10:00:00", a);
             return TBills{{a, 0}};
         }},
        // A call is made and stored at 09:05 in the empty room, stamped 09:08 (three minutes fast); B checks in at
        // 09:06 with the time typed 09:00: by that time B made it, but it is not his (a stated limit).
        {"a call stored before a check-in typed earlier, stamped after it",
         [](TScript &s) {
             s.Call("09:05:00", 0, "09:08:00");
             const int b = s.CheckIn("09:06:00", 0, "09:00:00");
             s.CheckOut("09:30:00", b);
             return TBills{{b, 0}};
         },
         {{TLimit::TypedStartAhead, 1}}},
        // G leaves at 09:00; F has the room 09:10 to 10:00 (a call at 09:20); F's record is deleted, then the
        // upgrade of a database without the bills' times; F's 09:40 call is reported at 10:10; G's check-out is
        // undone and G leaves: F's calls are not G's.
        {"an undo after a later guest's record was deleted and the upgrade",
         [](TScript &s) {
             const int g = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", g);
             const int f = s.CheckIn("09:10:00", 0);
             s.Call("09:20:00", 0);
             s.CheckOut("10:00:00", f);
             s.Delete("10:05:00", f);
             s.Upgrade("10:06:00");
             s.Call("10:10:00", 0, "09:40:00");
             s.Undo("10:20:00", g);
             s.CheckOut("10:30:00", g);
             return TBills{{g, 0}, {f, 1}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TScript script;
        const TBills bills = c.steps(script);
        TRun r;
        r.base = At(kBase);
        const QString fault = Replay(r, script.steps);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << "\n  "
                                     << r.log.join(QStringLiteral("\n  ")).toStdString();
        for (const auto &[stay, bits] : bills)
            EXPECT_EQ(BitsText(CheckOutBill(r, stay)), BitsText(bits)) << "the bill of the stay of step #" << stay;
        std::map<TLimit, int> limits;
        for (const auto &[limit, what, stay] : r.limits)
            ++limits[TLimit(limit)];
        for (const auto &[limit, n] : limits)
            EXPECT_EQ(n, c.limits.count(limit) ? c.limits.at(limit) : 0) << LimitName(limit);
        for (const auto &[limit, n] : c.limits)
            EXPECT_EQ(limits.count(limit) ? limits.at(limit) : 0, n) << LimitName(limit);
        if (c.logged) {
            EXPECT_TRUE(r.log.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.logged)))
                << c.logged << "\n  " << r.log.join(QStringLiteral("\n  ")).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, BillCallsHistories, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
