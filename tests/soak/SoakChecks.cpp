#include "tests/soak/SoakChecks.h"

#include "core/UdmConnect.h"
#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qint64 kNever = std::numeric_limits<qint64>::max();
constexpr int kExamples = 6;
// The bill number (HuanFangId) of the rows of ZhangDanShiDuan that keep a stay's checked-out time.
constexpr int kCheckedOutTime = -2;
// The bill numbers of the rows of ZhangDanHuaDan that are no bill's: a call an undone check-out took for its stamp
// ahead, kept for its stay's next bill (-1); a call stored before a stay arrived in the room and stamped after its
// arrival, made before the stay came and nobody's (-3).
constexpr int kKeptForStay = -1;
constexpr int kMadeBeforeArrival = -3;
// The call tables a bill reads.
const char *const kCallTables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"};

enum TInvariantId {
    kKey,
    kRooms,
    kChains,
    kBills,
    kPhone,
    kOnce,
    kRows,
    kPaid,
    kBilled,
    kTimes,
    kKept,
    kGapKept,
    kMadeBefore,
    kSettled,
    kStored,
    kErrors,
    kCount
};
const char *const kInvariantNames[kCount] = {
    "the database refuses a call on two bills (unique key on the call)",
    "every room agrees with its stay",
    "every stay's check-in, its edits and its room changes form one chain",
    "every bill equals its rows",
    "every closed bill's phone figure equals its rows of calls",
    "no call is on two bills",
    "every row copies a call of its bill's room stored before the bill closed, with the moment it closed",
    "no guest pays a call made while he did not hold the room (another guest had it, it stood empty, he was "
    "checked out)",
    "a call a guest made while he had the room, in his stated time, stored before his bill closed, is on it",
    "a bill's closed time lies in its stated time, meets no other stay's, holds the time its guest had the room and "
    "none he surely had not",
    "an undone check-out's calls and time are gone, a deleted record's kept",
    "an undo keeps the time its guest was checked out (from his bill's end to the undo), and no bill of his takes it",
    "a call stored before a guest arrived and stamped after his arrival is nobody's: a row -3 of that arrival, on no "
    "bill, kept",
    "a check-out whose bill took its guest's call that came in after its settling was settled again",
    "everything a desk was told was stored exists once",
    "no error other than a refusal",
};

// --- values -------------------------------------------------------------------------------------------------

qint64 Secs(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return QDateTime::fromString(text, kTimeFormat).toSecsSinceEpoch();
}

qint64 Secs(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    return Secs(value.toDateTime().toString(kTimeFormat));
}

QString TimeText(qint64 secs)
{
    if (secs == 0)
        return QStringLiteral("(none)");
    return QDateTime::fromSecsSinceEpoch(secs).toString(kTimeFormat);
}

qint64 Cents(double value)
{
    return std::llround(value * 100.0);
}

qint64 Cents(const QVariant &value)
{
    return Cents(value.toDouble());
}

QString Yuan(qint64 cents)
{
    return QString::number(cents / 100.0, 'f', 2);
}

QString Money(double value)
{
    return QString::number(value, 'f', 4);
}

QSqlQuery Select(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(dmConnect->ADOConnection->ForCurrentThread()->Database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Exception(QStringLiteral("soak check: %1\n%2").arg(sql, q.lastError().text()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw Exception(QStringLiteral("soak check: %1\n%2").arg(sql, q.lastError().text()));
    return q;
}

// --- what the database holds ----------------------------------------------------------------------------------

struct TStay {
    int djlsh = 0;
    QString room;
    qint64 from = 0, to = 0; // djTime, jzTime
    qint64 written = 0;      // jzXieRuTime: when its check-out's bill closed
    bool inHouse = false;
    int hfCiShu = 0;
    qint64 zsFei = 0, hfFei = 0, dhFei = 0, qtFei = 0, jzMoney = 0, yaJin = 0, yingBu = 0;
    double dhFeiStored = 0, zsDays = 0, fangJia = 0;
};

struct TChange {
    int id = 0, djlsh = 0;
    QString oldRoom, newRoom;
    qint64 oldTime = 0, newTime = 0;
    qint64 written = 0; // XieRuTime: when the bill of the room it left closed
    qint64 zhuSu = 0, dianHua = 0, huanFang = 0;
    double dianHuaStored = 0;
};

struct TTold;

struct TCall {
    QString table; // lower case
    int id = 0;
    QString number, room;
    qint64 start = 0;
    double money = 0;
    qint64 begin = -1, ack = -1; // when its store began and returned; -1: the stream was not told it was stored
    bool late = false;           // reported late: it started well before it was stored
    int ahead = 0;               // the exchange's clock ran ahead by so many seconds
    int behind = 0;              // … or behind
    QString kind;                // placed by a desk: "settling", "empty" or "ahead" (SoakDesk.h)
    int placedFor = 0;           // … for that stay
    // A call stamped ahead reported after the time it was made in had closed: after the bill of the guest who had
    // the room then closed, or made and stored while the room stood empty.
    enum TLimit { kNoLimit, kAfterBill, kEmptyRoom } limit = kNoLimit;
    // Of those, one stored before the next arrival of a guest in the room since it was made (or none came; made in
    // the empty room, always): that arrival found it stored; stamped after the arrival, it was nobody's from then
    // on (a row -3), stamped before it, it lies in a time nobody had the room or in that of the guest who made it.
    // Due on no bill, and only a bill whose stated time holds a stamp before that arrival may take it. The others
    // (stored after that arrival began) are what the books cannot know (the stated limit): the program knows them
    // by their stamp alone, and they go to the guest whose time holds their stamp (or whose bill takes it for a
    // stamp after its settling), or to nobody.
    bool beforeArrival = false;
    const TTold *nextArrival = nullptr; // that arrival (nullptr: none came)
    // Whether it is of the stated limit: known to the program by its stamp alone.
    bool StatedLimit() const { return limit != kNoLimit && !beforeArrival; }
    // Stamped ahead, but its stamp had passed when the bill of the guest who made it closed: from then on nothing
    // tells it from a call made at its stamp, so it is taken as made at its stamp (TChecker::TakeStampsAsKnown).
    bool asStamped = false;
    // Stamped ahead, taken by the bill of the guest who made it before its stamp and given back by that bill's undo
    // after its stamp had passed (TChecker::TakeStampsAsKnown).
    bool givenBack = false;
    // Stamped ahead into the time in which the first such bill was settled and closed, or stored as a bill of its
    // guest closed: whether it took the stamp as ahead is not known, and the call is neither due on a bill nor
    // barred from one.
    bool aheadUnsure = false;

    // The second it was made in: its stamp less the offset of a clock that ran ahead. A call stamped behind is
    // taken as made at its stamp, as a late report is: nobody can tell them apart.
    qint64 Made() const { return asStamped ? start : start - ahead; }
    // Whether it counts as stamped ahead.
    bool Ahead() const { return ahead > 0 && !asStamped; }
    // When it was made, as far as anyone can know it (milliseconds): within that second, as the stamps are
    // whole seconds; a call stamped ahead is known to the program only from its store, so up to the moment
    // its store returned (but one stamped ahead after its maker left, TLimit: the program knows it by its stamp or
    // by the arrival that found it stored, and the facts say when it was made).
    std::pair<qint64, qint64> When() const
    {
        const qint64 from = Made() * 1000;
        return {from, Ahead() && limit == kNoLimit ? std::max(from + 999, ack) : from + 999};
    }
};

struct TBill;

// A row of ZhangDanHuaDan: a call on a bill.
struct TPosting {
    int id = 0;
    QString table; // lower case
    int hdId = 0;
    int djlsh = 0, huanFangId = 0;
    QString room;
    qint64 start = 0, written = 0;
    double money = 0;
    const TCall *call = nullptr;
    const TBill *bill = nullptr;
};

// A row of ZhangDanShiDuan: the time a bill covered in a room, and when it closed.
struct TTimeRow {
    int djlsh = 0, huanFangId = 0;
    QString room;
    qint64 from = 0, to = 0, written = 0;

    bool operator==(const TTimeRow &) const = default;
    QString Text() const
    {
        return QStringLiteral("%1 from %2 to %3, closed %4").arg(room, TimeText(from), TimeText(to), TimeText(written));
    }
};

// --- what the processes were told ---------------------------------------------------------------------------

struct TTold {
    QString op, room, from, to, within;
    qint64 time = 0, shown = 0, begin = -1, ack = -1, read = -1;
    int djlsh = 0, id = 0, desk = 0;
    qint64 cents = 0;
    QJsonObject entry;
};

TTold ToldOf(const QJsonObject &e)
{
    TTold t;
    t.op = e.value(QStringLiteral("op")).toString();
    t.room = e.value(QStringLiteral("room")).toString();
    t.from = e.value(QStringLiteral("from")).toString();
    t.to = e.value(QStringLiteral("to")).toString();
    t.within = e.value(QStringLiteral("within")).toString();
    t.time = Secs(e.value(QStringLiteral("time")).toString());
    t.shown = Secs(e.value(QStringLiteral("shown")).toString());
    const auto ms = [&e](const char *key) {
        const QJsonValue v = e.value(QLatin1String(key));
        return v.isUndefined() ? qint64(-1) : v.toVariant().toLongLong();
    };
    t.begin = ms("begin");
    t.ack = ms("ack");
    t.read = ms("read");
    t.djlsh = e.value(QStringLiteral("djlsh")).toInt();
    t.id = e.value(QStringLiteral("id")).toInt();
    t.desk = e.value(QStringLiteral("desk")).toInt();
    t.cents = e.value(QStringLiteral("cents")).toVariant().toLongLong();
    t.entry = e;
    return t;
}

// Whether a check-out's or room change's time was typed by the clerk (a time nobody typed is "now").
bool Typed(const TTold &t)
{
    return t.entry.value(QStringLiteral("typed")).toBool(true);
}

QString ChangeKey(int djlsh, const QString &from, const QString &to, qint64 time)
{
    return QStringLiteral("%1|%2|%3|%4").arg(djlsh).arg(from, to).arg(time);
}

// A check-out record deleted by a desk, as it read the record, its room changes and the sums of its bills'
// rows just before.
struct TDeletion {
    TTold told;
    TStay record;
    std::vector<TChange> changes;
    std::map<int, std::pair<int, double>> postings; // HuanFangId -> (rows, money)
    std::map<int, std::vector<TTimeRow>> times;     // HuanFangId -> its pieces of time
};

// --- the bills --------------------------------------------------------------------------------------------------

enum class TBillState { InForce, Deleted, Undone };

// A closed bill: a check-out (huanFangId 0) or the room change `huanFangId` of stay `djlsh`, closing the stay's
// time in `room` stated from `from` to `stated`, up to `end` (the end stated or `closed`, the moment it closed,
// whichever came first; a time nobody typed ends at `closed`). An undone check-out's moment is gone with its
// record: the undo read it where it read the record after the check-out returned (else it lies within its closing
// call), so its time reached `sureEnd` at least and `end` at most.
struct TBill {
    int djlsh = 0, huanFangId = 0;
    QString room;
    qint64 from = 0, stated = 0, closed = 0, end = 0, sureEnd = 0;
    TBillState state = TBillState::InForce;
    const TTold *closing = nullptr; // the desk's closing operation (nullptr: none found)
    const TTold *arrival = nullptr; // the operation that brought its guest into the room (before any undo)
    const TTold *undo = nullptr;    // undone: the undo
    bool figureKnown = false;
    double figure = 0; // dhFei or DianHuaFei (a deleted record's as read)
    QString label;
    std::vector<const TPosting *> postings;

    qint64 Begin() const { return closing ? closing->begin : -1; }
    qint64 Ack() const { return closing ? closing->ack : -1; }
    // Whether its stated time holds second `s`.
    bool States(qint64 s) const { return from <= s && s <= end; }
    // Whether it may have been in force while bill `b` closed: its closing began before b's returned, and it
    // was not undone, or its undo returned after b's closing began.
    bool MayHoldWhile(const TBill &b) const { return Begin() < b.Ack() && (!undo || undo->ack > b.Begin()); }
    // Whether its stated time reaches over [r0, r1] (milliseconds) where its guest was not in the room: before
    // the operation that brought him in returned (a check-in or arrival typed earlier, or stated as the window
    // showed it when it opened), or after the operation that took him out began, up to its end (an end stated
    // later, closed at the moment written, up to a second after the present).
    bool Reaches(qint64 r0, qint64 r1) const
    {
        if (arrival && from * 1000 < arrival->ack && from * 1000 <= r1 && r0 < arrival->ack)
            return true;
        return closing && closing->begin < end * 1000 + 999 && closing->begin < r1 && r0 <= end * 1000 + 999;
    }
};

// What the desks' operations say of who had a room: a stay had it from the moment the operation that brought
// it in (check-in, room change, undo of its check-out) was done to the moment the one that took it out (room
// change, check-out) was done. Each is known only to lie between its begin and its return.
struct TSegment {
    int djlsh = 0;
    QString room;
    const TTold *arrival = nullptr; // what brought it in
    const TTold *leaving = nullptr; // what took it out (nullptr: it is there still)
    const TTold *episode = nullptr; // what brought it in before its check-outs were undone

    bool MayMeet(qint64 r0, qint64 r1) const { return arrival->begin <= r1 && (!leaving || r0 <= leaving->ack); }
    bool SurelyHolds(qint64 r0, qint64 r1) const { return arrival->ack <= r0 && (!leaving || r1 < leaving->begin); }
};

// The time a stay was checked out before the undo of its check-out: nobody's, as far as that stay goes (the undo
// gives none of it back); known to lie from the check-out's return to the undo's begin at least.
struct TGap {
    int djlsh = 0;
    QString room;
    const TTold *checkOut = nullptr;
    const TTold *undo = nullptr;
    const TTold *episode = nullptr; // what brought the stay in before that check-out

    bool SurelyHolds(qint64 r0, qint64 r1) const { return checkOut->ack <= r0 && r1 < undo->begin; }
};

// Who had a room over a time: the stays that may have had it at some moment of it, and the one that surely had
// it all along when no other may have (0: none).
struct THolders {
    std::set<int> possible;
    int sure = 0;
    const TTold *episode = nullptr; // the sure one's: what brought it in before any undo
};

class TChecker {
public:
    TChecker(const TSoakRun &run, TSoakFindings &findings) : m_run(run), m_f(findings)
    {
        for (int i = 0; i < kCount; ++i)
            m_f.invariants.push_back({QString::fromUtf8(kInvariantNames[i]), 0, {}, {}});
        for (const QString &kind : TSoakFindings::Featured())
            m_f.featured[kind] = 0;
    }

    void Run()
    {
        ReadLogs();
        ReadDatabase();
        CheckDeletionRaces();
        CheckKey();
        CheckRooms();
        MatchChanges();
        CheckChains();
        CheckBills();
        BuildOccupancy();
        BuildBills();
        TakeStampsAsKnown();
        CheckRows();
        CheckPhoneFigures();
        CheckPaid();
        CheckBilled();
        CheckTimes();
        CheckCheckedOut();
        CheckMadeBeforeArrival();
        CheckKept();
        CheckSettled();
        CheckStored();
        CountFeatured();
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

    // --- reading ---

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
                if (op == QLatin1String("call")) // a call the desk placed itself
                    m_toldCalls[e.value(QStringLiteral("number")).toString()] = ToldOf(e);
                else
                    m_told.push_back(ToldOf(e));
            }
        }
        // Each told entry is read in place from here on.
        for (const TTold &t : m_told) {
            m_f.settledAgain += t.entry.value(QStringLiteral("settledAgain")).toInt();
            if (t.op == QLatin1String("checkin")) {
                if (m_checkIns.count(t.djlsh))
                    Violation(kStored, "a stay number told twice",
                              QStringLiteral("stay %1 was told checked in twice").arg(t.djlsh));
                m_checkIns[t.djlsh] = &t;
                if (t.time < t.shown)
                    ++m_f.featured[QStringLiteral("check-in typed earlier")];
            } else if (t.op == QLatin1String("editstay")) {
                m_edits[t.djlsh].push_back(&t);
                if (t.time != Secs(t.from))
                    ++m_f.featured[Secs(t.from) < t.time ? QStringLiteral("check-in time changed later")
                                                         : QStringLiteral("check-in time changed earlier")];
            } else if (t.op == QLatin1String("consumption")) {
                m_consumption.push_back(&t);
            } else if (t.op == QLatin1String("deposit")) {
                m_deposits.push_back(&t);
            } else if (t.op == QLatin1String("roomchange")) {
                m_changes.push_back(&t);
                if (Typed(t) && t.time != t.shown)
                    ++m_f.featured[t.time < t.shown ? QStringLiteral("room change stated earlier")
                                                    : QStringLiteral("room change stated later")];
            } else if (t.op == QLatin1String("checkout")) {
                m_checkOuts[t.djlsh].push_back(&t);
                if (Typed(t) && t.time != t.shown)
                    ++m_f.featured[t.time < t.shown ? QStringLiteral("check-out stated earlier")
                                                    : QStringLiteral("check-out stated later")];
            } else if (t.op == QLatin1String("undo")) {
                m_undos[t.djlsh].push_back(&t);
            } else if (t.op == QLatin1String("delete")) {
                ++m_f.featured[QStringLiteral("check-out record deleted")];
                m_deletions.push_back(DeletionOf(t));
            }
        }
        // A stay's check-outs and undos take its row in turn: in the order they returned.
        const auto byAck = [](const TTold *a, const TTold *b) { return a->ack < b->ack; };
        for (auto *lists : {&m_checkOuts, &m_undos, &m_edits})
            for (auto &[djlsh, list] : *lists)
                std::sort(list.begin(), list.end(), byAck);
        for (const auto &[djlsh, undos] : m_undos)
            if (undos.size() > 1)
                ++m_f.featured[QStringLiteral("stay undone twice in turn")];
        for (const TDeletion &d : m_deletions)
            if (!m_deleted.count(d.told.djlsh) || m_deleted[d.told.djlsh]->told.begin > d.told.begin)
                m_deleted[d.told.djlsh] = &d;
        for (const QJsonObject &e : ReadSoakLog(m_run.CallLog())) {
            const QString outcome = e.value(QStringLiteral("outcome")).toString();
            ++m_f.outcomes[QStringLiteral("call")][outcome];
            if (outcome != QLatin1String("done")) {
                Violation(kErrors, "a call not stored",
                          QStringLiteral("call stream: %1").arg(e.value(QStringLiteral("text")).toString()));
                continue;
            }
            m_toldCalls[e.value(QStringLiteral("number")).toString()] = ToldOf(e);
        }
    }

    static TDeletion DeletionOf(const TTold &t)
    {
        TDeletion d;
        d.told = t;
        const QJsonObject r = t.entry.value(QStringLiteral("record")).toObject();
        d.record.djlsh = t.djlsh;
        d.record.room = r.value(QStringLiteral("roomnum")).toString();
        d.record.from = Secs(r.value(QStringLiteral("djtime")).toString());
        d.record.to = Secs(r.value(QStringLiteral("jztime")).toString());
        d.record.written = Secs(r.value(QStringLiteral("jzxierutime")).toString());
        d.record.dhFeiStored = r.value(QStringLiteral("dhfei")).toDouble();
        d.record.dhFei = Cents(d.record.dhFeiStored);
        for (const QJsonValue &v : t.entry.value(QStringLiteral("changes")).toArray()) {
            const QJsonObject c = v.toObject();
            TChange change;
            change.id = c.value(QStringLiteral("id")).toInt();
            change.djlsh = t.djlsh;
            change.oldRoom = c.value(QStringLiteral("oldroom")).toString();
            change.oldTime = Secs(c.value(QStringLiteral("oldregtime")).toString());
            change.newRoom = c.value(QStringLiteral("newroom")).toString();
            change.newTime = Secs(c.value(QStringLiteral("newregtime")).toString());
            change.written = Secs(c.value(QStringLiteral("xierutime")).toString());
            change.dianHuaStored = c.value(QStringLiteral("dianhuafei")).toDouble();
            change.dianHua = Cents(change.dianHuaStored);
            d.changes.push_back(change);
        }
        for (const QJsonValue &v : t.entry.value(QStringLiteral("postings")).toArray()) {
            const QJsonObject p = v.toObject();
            d.postings[p.value(QStringLiteral("huanfangid")).toInt()] = {p.value(QStringLiteral("calls")).toInt(),
                                                                         p.value(QStringLiteral("money")).toDouble()};
        }
        for (const QJsonValue &v : t.entry.value(QStringLiteral("times")).toArray()) {
            const QJsonObject r = v.toObject();
            TTimeRow time;
            time.djlsh = t.djlsh;
            time.huanFangId = r.value(QStringLiteral("huanfangid")).toInt();
            time.room = r.value(QStringLiteral("roomnum")).toString();
            time.from = Secs(r.value(QStringLiteral("fromtime")).toString());
            time.to = Secs(r.value(QStringLiteral("totime")).toString());
            time.written = Secs(r.value(QStringLiteral("xierutime")).toString());
            d.times[time.huanFangId].push_back(time);
        }
        return d;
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
                s.dhFeiStored = q.value(7).toDouble();
                s.dhFei = Cents(s.dhFeiStored);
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
        for (const TStay &s : m_stays)
            m_stayOf[s.djlsh].push_back(&s);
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
            c.dianHuaStored = changes.value(7).toDouble();
            c.dianHua = Cents(c.dianHuaStored);
            c.huanFang = Cents(changes.value(8));
            c.written = Secs(changes.value(9));
            m_stayChanges[c.djlsh].push_back(c);
        }
        for (const auto &[table, column] : {std::pair{"QiTaShouFei", "xfMoney"}, std::pair{"YaJinJiLu", "YaJin"}}) {
            QSqlQuery q = Select(QStringLiteral("select Id, djlsh, %1 from %2").arg(column, table));
            auto &rows = qstrcmp(table, "QiTaShouFei") == 0 ? m_consumptionRows : m_depositRows;
            while (q.next())
                rows[q.value(0).toInt()] = {q.value(1).toInt(), Cents(q.value(2))};
        }
        QStringList calls;
        for (const char *table : kCallTables)
            calls << QStringLiteral("select '%1', id, callNum, UserName, startDateTime, callMoney from %1")
                         .arg(QString::fromLatin1(table).toLower());
        QSqlQuery q = Select(calls.join(QStringLiteral(" union all ")));
        while (q.next()) {
            const std::pair<QString, int> key{q.value(0).toString(), q.value(1).toInt()};
            TCall &c = m_calls[key];
            c.table = key.first;
            c.id = key.second;
            c.number = q.value(2).toString().trimmed();
            c.room = q.value(3).toString().trimmed();
            c.start = Secs(q.value(4));
            c.money = q.value(5).toDouble();
            ++m_callRows[c.number];
            const auto told = m_toldCalls.find(c.number);
            if (told != m_toldCalls.end()) {
                c.begin = told->second.begin;
                c.ack = told->second.ack;
                c.late = told->second.entry.contains(QStringLiteral("late"));
                c.ahead = told->second.entry.value(QStringLiteral("ahead")).toInt();
                c.behind = told->second.entry.value(QStringLiteral("behind")).toInt();
                c.kind = told->second.entry.value(QStringLiteral("kind")).toString();
                c.placedFor = told->second.entry.value(QStringLiteral("djlsh")).toInt();
            }
        }
        for (const auto &[key, call] : m_calls)
            m_roomCalls[call.room].push_back(&call);
        for (auto &[room, list] : m_roomCalls)
            std::sort(list.begin(), list.end(), [](const TCall *a, const TCall *b) { return a->start < b->start; });
        QSqlQuery postings =
            Select(QStringLiteral("select Id, HdTable, HdId, djlsh, HuanFangId, RoomNum, "
                                  "startDateTime, callMoney, XieRuTime from ZhangDanHuaDan order by Id"));
        while (postings.next()) {
            TPosting p;
            p.id = postings.value(0).toInt();
            p.table = postings.value(1).toString().trimmed().toLower();
            p.hdId = postings.value(2).toInt();
            p.djlsh = postings.value(3).toInt();
            p.huanFangId = postings.value(4).toInt();
            p.room = postings.value(5).toString().trimmed();
            p.start = Secs(postings.value(6));
            p.money = postings.value(7).toDouble();
            p.written = Secs(postings.value(8));
            // HuanFangId -1: a call an undone check-out took for its stamp ahead, kept for its stay's next bill;
            // -3: a call stored before the stay arrived and stamped after its arrival, nobody's. No bill's rows.
            if (p.huanFangId == kKeptForStay)
                m_keptForStay.push_back(p);
            else if (p.huanFangId == kMadeBeforeArrival)
                m_madeBefore.push_back(p);
            else
                m_postings.push_back(p);
        }
        QSqlQuery times = Select(QStringLiteral("select djlsh, HuanFangId, RoomNum, FromTime, ToTime, XieRuTime "
                                                "from ZhangDanShiDuan order by Id"));
        while (times.next()) {
            TTimeRow t;
            t.djlsh = times.value(0).toInt();
            t.huanFangId = times.value(1).toInt();
            t.room = times.value(2).toString().trimmed();
            t.from = Secs(times.value(3));
            t.to = Secs(times.value(4));
            t.written = Secs(times.value(5));
            // HuanFangId -2: no bill's; the time a stay was checked out before its undo.
            (t.huanFangId == kCheckedOutTime ? m_checkedOutTimes : m_times).push_back(t);
        }
    }

    // --- the invariants ---

    // A deletion read the record and then deleted by the stay's number: another desk's undo or check-out of
    // the stay that began after the read and before the deletion returned leaves the deletion acting on another
    // record than the one shown, or on the stay in house. (One that began before the read wrote the record read,
    // or was undone before it could be read.) Such a deletion is reported; what it read is no use to the other
    // checks, which leave that stay's rows alone.
    void CheckDeletionRaces()
    {
        for (const auto &[djlsh, d] : m_deleted) {
            for (const auto *ops : {&m_checkOuts[djlsh], &m_undos[djlsh]})
                for (const TTold *op : *ops)
                    if (op->begin > d->told.read && op->begin < d->told.ack && !m_raced.count(djlsh)) {
                        m_raced.insert(djlsh);
                        Violation(kStored, "a record deleted while another desk undid or checked out its stay",
                                  QStringLiteral("stay %1: desk %2 read its record at %3 ms and deleted it from %4 to "
                                                 "%5 ms; desk %6's %7 ran from %8 to %9 ms")
                                      .arg(djlsh)
                                      .arg(d->told.desk)
                                      .arg(d->told.read)
                                      .arg(d->told.begin)
                                      .arg(d->told.ack)
                                      .arg(op->desk)
                                      .arg(op->op == QLatin1String("undo") ? QStringLiteral("undo")
                                                                           : QStringLiteral("check-out"))
                                      .arg(op->begin)
                                      .arg(op->ack));
                    }
        }
    }

    void CheckKey()
    {
        QSqlQuery q = Select(QStringLiteral("select indexdef from pg_indexes where indexname = ?"),
                             {QStringLiteral("ux_zhangdanhuadan_call")});
        if (!q.next()) {
            Violation(kKey, "the unique index is missing",
                      QStringLiteral("pg_indexes has no index ux_zhangdanhuadan_call"));
            return;
        }
        const QString def = q.value(0).toString().toLower();
        static const QRegularExpression unique(QStringLiteral(
            "^create unique index ux_zhangdanhuadan_call on \\S*zhangdanhuadan\\b.*\\(hdtable, hdid\\)$"));
        if (!unique.match(def).hasMatch())
            Violation(kKey, "the index is not unique on the call",
                      QStringLiteral("ux_zhangdanhuadan_call: %1").arg(def));
    }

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

    // Matches each room-change row (stored, or of a deleted record as read) to the change a desk was told: a
    // stay may be moved the same way at the same stated time more than once (there and back and there again),
    // so the changes told with one key go, in the order they were acknowledged, to the rows of that key in the
    // order they were written.
    void MatchChanges()
    {
        std::map<QString, std::vector<const TTold *>> toldByKey;
        for (const TTold *c : m_changes)
            toldByKey[ChangeKey(c->djlsh, c->from, c->to, c->time)].push_back(c);
        std::map<QString, std::vector<int>> rowsByKey;
        const auto add = [&rowsByKey](const TChange &c) {
            rowsByKey[ChangeKey(c.djlsh, c.oldRoom, c.newRoom, c.newTime)].push_back(c.id);
        };
        for (const auto &[djlsh, rows] : m_stayChanges)
            for (const TChange &c : rows)
                add(c);
        for (const auto &[djlsh, d] : m_deleted)
            for (const TChange &c : d->changes)
                add(c);
        for (auto &[key, rows] : rowsByKey) {
            std::vector<const TTold *> &told = toldByKey[key];
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            std::sort(told.begin(), told.end(), [](const TTold *a, const TTold *b) { return a->ack < b->ack; });
            for (size_t i = 0; i < rows.size() && i < told.size(); ++i)
                m_changeTold[rows[i]] = told[i];
        }
    }

    const TTold *ChangeTold(int id) const
    {
        const auto found = m_changeTold.find(id);
        return found == m_changeTold.end() ? nullptr : found->second;
    }

    // The chain of one stay: its check-in, the edits of its check-in time, its room changes, where it is now.
    // `before`: the deletion that read the stay (ms), for a deleted record as it read it.
    void CheckChain(const TStay &s, const std::vector<TChange> &changes, const QString &what, qint64 before = kNever)
    {
        const bool counted = before == kNever;
        if (counted && s.hfCiShu != static_cast<int>(changes.size()))
            Violation(kChains, "a change count that is not the changes",
                      QStringLiteral("stay %1 counts %2 room changes and has %3")
                          .arg(s.djlsh)
                          .arg(s.hfCiShu)
                          .arg(changes.size()));
        const auto in = m_checkIns.find(s.djlsh);
        if (in == m_checkIns.end())
            return; // not told: the stored-once check reports it
        QString room = in->second->room;
        qint64 since = in->second->time;
        std::vector<const TTold *> edits = m_edits[s.djlsh];
        std::vector<bool> used(edits.size(), false);
        // Edits lost to a check-out that had settled the stay before them and confirmed after them: the check-out
        // wrote the check-in time it had settled with, the one the first of the edits since changed (the edits
        // before it in the same room, with no room change between, do not end at the time it wrote). They are
        // reported and left out of the chain, which follows the books from there.
        for (const TTold *out : m_checkOuts[s.djlsh]) {
            std::vector<size_t> before; // the edits it may have met, in the order they returned
            for (size_t i = 0; i < edits.size(); ++i) {
                const bool moved = std::any_of(m_changes.begin(), m_changes.end(), [&](const TTold *c) {
                    return c->djlsh == s.djlsh && c->ack > edits[i]->begin && c->begin < out->ack;
                });
                if (!used[i] && edits[i]->ack < out->ack && edits[i]->room == out->room && !moved)
                    before.push_back(i);
            }
            if (before.empty() || edits[before.back()]->time == Secs(out->from))
                continue;
            for (size_t k = before.size(); k-- > 0;) {
                const TTold &e = *edits[before[k]];
                if (e.from == out->from) {
                    for (size_t j = k; j < before.size(); ++j) {
                        const TTold &lost = *edits[before[j]];
                        used[before[j]] = true;
                        Violation(kChains, "an edit of the check-in time lost to a check-out settled before it",
                                  QStringLiteral("stay %1: desk %2 changed its check-in time in %3 from %4 to %5 "
                                                 "(returned at %6 ms); desk %7's check-out, confirmed at %8 ms, "
                                                 "wrote %9")
                                      .arg(s.djlsh)
                                      .arg(lost.desk)
                                      .arg(lost.room, lost.from, TimeText(lost.time))
                                      .arg(lost.ack)
                                      .arg(out->desk)
                                      .arg(out->ack)
                                      .arg(out->from));
                    }
                    break;
                }
                if (k == 0 || Secs(e.from) != edits[before[k - 1]]->time)
                    break;
            }
        }
        // The edits of the time the stay is in `room` since, made before `before` (ms): each moves it on.
        const auto edit = [&](qint64 before) {
            for (bool moved = true; moved;) {
                moved = false;
                for (size_t i = 0; i < edits.size(); ++i)
                    if (!used[i] && edits[i]->room == room && Secs(edits[i]->from) == since &&
                        edits[i]->begin < before) {
                        used[i] = true;
                        since = edits[i]->time;
                        moved = true;
                        break;
                    }
            }
        };
        QString broken;
        const char *kind = "a change out of a room the stay was not in";
        for (const TChange &c : changes) {
            const TTold *told = ChangeTold(c.id);
            edit(told ? told->ack : kNever);
            if (broken.isEmpty() && (c.oldRoom != room || c.oldTime != since))
                broken = QStringLiteral("stay %1: change %2 moves it out of %3 (in since %4), but it was in %5 "
                                        "since %6")
                             .arg(s.djlsh)
                             .arg(c.id)
                             .arg(c.oldRoom, TimeText(c.oldTime), room, TimeText(since));
            room = c.newRoom;
            since = c.newTime;
        }
        edit(kNever);
        if (broken.isEmpty() && (s.room != room || s.from != since)) {
            kind = s.inHouse ? "a stay in house not in the room and time its check-in, edits and changes say"
                             : "a check-out record not of the room and time its check-in, edits and changes say";
            broken = QStringLiteral("stay %1 (%2) is in %3 since %4, but its check-in, edits and changes end in %5 "
                                    "since %6")
                         .arg(s.djlsh)
                         .arg(what, s.room, TimeText(s.from), room, TimeText(since));
        }
        if (!broken.isEmpty())
            Violation(kChains, kind, broken);
        for (size_t i = 0; i < edits.size(); ++i)
            if (!used[i] && broken.isEmpty())
                Violation(kChains, "an edit of the check-in time the books do not show",
                          QStringLiteral("stay %1: the edit of its check-in time in %2 from %3 to %4 (desk %5) is "
                                         "not in its books")
                              .arg(s.djlsh)
                              .arg(edits[i]->room, edits[i]->from, TimeText(edits[i]->time))
                              .arg(edits[i]->desk));
        if (!s.inHouse) {
            const TTold *last = nullptr;
            for (const TTold *out : m_checkOuts[s.djlsh])
                if (out->begin < before)
                    last = out;
            if (last && last->time != s.to)
                Violation(kChains, "a check-out record not at the time its check-out stated",
                          QStringLiteral("stay %1 (%2) was checked out at %3, its check-out stated %4")
                              .arg(s.djlsh)
                              .arg(what, TimeText(s.to), TimeText(last->time)));
        }
    }

    void CheckChains()
    {
        for (const TStay &s : m_stays)
            CheckChain(s, m_stayChanges[s.djlsh],
                       s.inHouse ? QStringLiteral("in house") : QStringLiteral("checked out"));
        for (const auto &[djlsh, d] : m_deleted)
            if (!m_stayOf.count(djlsh) && !m_raced.count(djlsh))
                CheckChain(d->record, d->changes, QStringLiteral("deleted, as read"), d->told.read);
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
            if (s.written == 0)
                Violation(kBills, "a closed bill without the moment it closed",
                          QStringLiteral("the check-out record of stay %1 has no jzXieRuTime").arg(s.djlsh));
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
        for (const auto &[djlsh, rows] : m_stayChanges)
            for (const TChange &c : rows)
                if (c.written == 0)
                    Violation(kBills, "a closed bill without the moment it closed",
                              QStringLiteral("room change %1 of stay %2 has no XieRuTime").arg(c.id).arg(c.djlsh));
    }

    // Where a stay's time in `room` begins when it is stated to begin at `stated` and `last` is the stay's room
    // change before it (nullptr: none): the moment that change was written, when it brought the stay into the
    // room at the time stated and was written earlier.
    static qint64 StartOf(const QString &room, qint64 stated, const TChange *last)
    {
        if (last && last->newRoom == room && last->newTime == stated && last->written > 0 && last->written < stated)
            return last->written;
        return stated;
    }

    TBill CheckOutBill(const TStay &s, const std::vector<TChange> &changes, TBillState state, const TTold *closing)
    {
        TBill b;
        b.djlsh = s.djlsh;
        b.room = s.room;
        b.from = StartOf(s.room, s.from, changes.empty() ? nullptr : &changes.back());
        b.stated = s.to;
        b.closed = s.written;
        // A time nobody typed: the guest stated none; his bill's time runs to the moment it closed.
        if (closing && !Typed(*closing) && b.closed > 0)
            b.stated = b.closed;
        b.end = b.sureEnd = b.closed > 0 ? std::min(b.stated, b.closed) : b.stated;
        b.state = state;
        b.closing = closing;
        b.figureKnown = true;
        b.figure = s.dhFeiStored;
        b.label = QStringLiteral("the %1check-out of stay %2 in %3 (%4 – %5, closed %6)")
                      .arg(state == TBillState::Deleted ? QStringLiteral("deleted ") : QString())
                      .arg(s.djlsh)
                      .arg(s.room, TimeText(b.from), TimeText(b.stated), TimeText(b.closed));
        return b;
    }

    TBill ChangeBill(const TChange &c, const TChange *previous, TBillState state)
    {
        TBill b;
        b.djlsh = c.djlsh;
        b.huanFangId = c.id;
        b.room = c.oldRoom;
        b.from = StartOf(c.oldRoom, c.oldTime, previous);
        b.stated = c.newTime;
        b.closed = c.written;
        b.end = b.sureEnd = b.closed > 0 ? std::min(b.stated, b.closed) : b.stated;
        b.state = state;
        b.closing = ChangeTold(c.id);
        b.figureKnown = true;
        b.figure = c.dianHuaStored;
        b.label = QStringLiteral("%1room change %2 of stay %3 out of %4 (%5 – %6, closed %7)")
                      .arg(state == TBillState::Deleted ? QStringLiteral("the deleted ") : QString())
                      .arg(c.id)
                      .arg(c.djlsh)
                      .arg(c.oldRoom, TimeText(b.from), TimeText(b.stated), TimeText(b.closed));
        return b;
    }

    // The bills of the run: the check-out records and room changes in force, those of the deleted records (as
    // read before the deletion), and the check-outs undone (from the desks' logs: each undo of a stay undid its
    // check-out told before it, in turn).
    void BuildBills()
    {
        std::set<int> numbers;
        for (const auto &[djlsh, list] : m_checkOuts)
            numbers.insert(djlsh);
        for (const auto &[djlsh, list] : m_undos)
            numbers.insert(djlsh);
        for (int djlsh : numbers) {
            const std::vector<const TTold *> &outs = m_checkOuts[djlsh];
            const std::vector<const TTold *> &undos = m_undos[djlsh];
            for (size_t k = 0; k < undos.size(); ++k) {
                const bool inTurn = k < outs.size() && outs[k]->begin < undos[k]->ack &&
                                    (k + 1 >= outs.size() || undos[k]->begin < outs[k + 1]->ack);
                if (!inTurn) {
                    Violation(kStored, "check-outs and undos of a stay out of turn",
                              QStringLiteral("stay %1: %2 check-outs and %3 undos told, not in turn")
                                  .arg(djlsh)
                                  .arg(outs.size())
                                  .arg(undos.size()));
                    break;
                }
                // An undone check-out: its time as the desk settled it; it closed while its call ran (the server's
                // moment, up to the next whole second, on the host's clock), at the moment the undo read from its
                // record when it read the record after the check-out returned (else it read an earlier one).
                const TTold &out = *outs[k];
                qint64 closedLow = out.begin / 1000, closedHigh = (out.ack + 999) / 1000 + 1;
                if (const qint64 closed = Secs(undos[k]->entry.value(QStringLiteral("closed")).toString());
                    undos[k]->read > out.ack && closed >= closedLow && closed <= closedHigh)
                    closedLow = closedHigh = closed;
                std::optional<TChange> last;
                for (const TChange &c : ChangesOf(djlsh)) {
                    const TTold *told = ChangeTold(c.id);
                    if (!told || told->begin < out.begin)
                        last = c;
                }
                TBill b;
                b.djlsh = djlsh;
                b.room = out.room;
                b.from = StartOf(out.room, Secs(out.from), last ? &*last : nullptr);
                b.stated = Typed(out) ? out.time : closedHigh;
                b.closed = closedHigh;
                b.end = std::min(b.stated, b.closed);
                b.sureEnd = std::min(b.stated, closedLow);
                b.state = TBillState::Undone;
                b.closing = &out;
                b.undo = undos[k];
                b.label = QStringLiteral("the undone check-out of stay %1 in %2 (%3 – %4)")
                              .arg(djlsh)
                              .arg(out.room, TimeText(b.from), TimeText(b.stated));
                m_undone.push_back(b);
            }
        }
        for (const TStay &s : m_stays) {
            const std::vector<TChange> &changes = m_stayChanges[s.djlsh];
            if (!s.inHouse)
                m_bills.push_back(CheckOutBill(s, changes, TBillState::InForce, LastCheckOut(s.djlsh, kNever)));
            for (size_t i = 0; i < changes.size(); ++i)
                m_bills.push_back(ChangeBill(changes[i], i > 0 ? &changes[i - 1] : nullptr, TBillState::InForce));
        }
        for (const auto &[djlsh, d] : m_deleted) {
            if (m_stayOf.count(djlsh) || m_raced.count(djlsh))
                continue; // not deleted after all, or not what was read: reported
            m_bills.push_back(
                CheckOutBill(d->record, d->changes, TBillState::Deleted, LastCheckOut(djlsh, d->told.begin)));
            for (size_t i = 0; i < d->changes.size(); ++i)
                m_bills.push_back(ChangeBill(d->changes[i], i > 0 ? &d->changes[i - 1] : nullptr, TBillState::Deleted));
        }
        // What brought each bill's guest into its room: the arrival of the time its closing ended.
        for (auto *bills : {&m_bills, &m_undone})
            for (TBill &b : *bills)
                if (const auto seg = m_segmentLeftBy.find(b.closing); b.closing && seg != m_segmentLeftBy.end())
                    b.arrival = seg->second->episode;
        for (TBill &b : m_bills) {
            m_billOf[{b.djlsh, b.huanFangId}] = &b;
            m_roomBills[b.room].push_back(&b);
            ++(b.state == TBillState::Deleted ? m_f.deletedBills : m_f.bills);
        }
        for (const TBill &u : m_undone)
            m_roomBills[u.room].push_back(&u);
        m_f.undoneBills = static_cast<int>(m_undone.size());
    }

    // What the run did that the checks are to see at least once, from the logs: a check-out undone after another
    // guest had the room and left (another stay's bill of the room closed after the check-out and before the
    // undo); two guests of a room undone in turn (one's check-out undone after the other's bill of the room closed,
    // then the other's undone after the first one's next check-out), and three (the second and a third so in turn
    // too); a check-out undone after the record of a
    // guest who had the room since was deleted.
    void CountFeatured()
    {
        m_f.featured[QStringLiteral("call stored between settling and confirming")] = m_f.settlingCalls;
        m_f.featured[QStringLiteral("call stamped ahead, reported after its guest's bill closed")] =
            m_f.limitAfterBill + m_f.arrivalAfterBill;
        for (const TBill &u : m_undone) {
            const std::vector<const TBill *> &room = m_roomBills[u.room];
            const auto closedSince = [&u](const TBill *y) {
                return y->djlsh != u.djlsh && y->Begin() > u.Ack() && y->Ack() >= 0 && y->Ack() < u.undo->begin;
            };
            if (std::any_of(room.begin(), room.end(), closedSince))
                ++m_f.featured[QStringLiteral("check-out undone after another guest")];
            // u undone after the other's (y's) check-out, which was undone after u's stay checked out again; a
            // third (z) undone so after y.
            const auto inTurn = [&](const TBill &a, const TBill *y) {
                if (y->state != TBillState::Undone || y->djlsh == a.djlsh || y->Begin() <= a.Ack() || y->Ack() < 0 ||
                    y->Ack() >= a.undo->begin || y->undo->begin < a.undo->ack)
                    return false;
                const std::vector<const TTold *> &outs = m_checkOuts[a.djlsh];
                return std::any_of(outs.begin(), outs.end(), [&](const TTold *out) {
                    return out->begin > a.undo->ack && out->ack < y->undo->begin;
                });
            };
            bool two = false, three = false;
            for (const TBill *y : room) {
                if (!inTurn(u, y))
                    continue;
                two = true;
                three = three || std::any_of(room.begin(), room.end(),
                                             [&](const TBill *z) { return z->djlsh != u.djlsh && inTurn(*y, z); });
            }
            if (two)
                ++m_f.featured[QStringLiteral("two guests of a room undone in turn")];
            if (three)
                ++m_f.featured[QStringLiteral("three guests of a room undone in turn")];
            const auto deletedSince = [&](const TDeletion &d) {
                const TTold *out = LastCheckOut(d.told.djlsh, d.told.begin);
                return d.told.djlsh != u.djlsh && d.record.room == u.room && out && out->begin > u.Ack() &&
                       d.told.ack < u.undo->begin;
            };
            if (std::any_of(m_deletions.begin(), m_deletions.end(), deletedSince))
                ++m_f.featured[QStringLiteral("check-out undone after a later guest's record was deleted")];
        }
    }

    // The last check-out of a stay told before a moment (ms), of those not undone.
    const TTold *LastCheckOut(int djlsh, qint64 before)
    {
        const std::vector<const TTold *> &outs = m_checkOuts[djlsh];
        const size_t undone = m_undos[djlsh].size();
        for (size_t k = outs.size(); k-- > undone;)
            if (outs[k]->begin < before)
                return outs[k];
        return nullptr;
    }

    // The room changes of a stay, stored or of its deleted record, in the order written.
    std::vector<TChange> ChangesOf(int djlsh)
    {
        const auto deleted = m_deleted.find(djlsh);
        if (deleted != m_deleted.end() && !m_stayOf.count(djlsh))
            return deleted->second->changes;
        return m_stayChanges[djlsh];
    }

    // A call stamped ahead is known to be so only while its stamp lies after the present. What the program could
    // know of it is decided by the first bill of the guest who made it (the stay that surely had the room then) that
    // closed his time there after the call was stored:
    //   - it closed at or after the stamp (an undone one: began to close then): the stamp had passed, and to that
    //     bill and every bill after it the call is one made at its stamp; so it is taken here;
    //   - it closed before the stamp, and was undone since: the bill took it as stamped ahead, its undo gave it back
    //     after the stamp had passed, and from then on it counts as made at its stamp to every bill; the checks take
    //     that as slack where it went to a bill that states its stamp, or to none;
    //   - it closed before the stamp and is in force (or deleted): the call stays one made when it was;
    //   - a check-out takes the stamps after the moment it was settled at: a stamp after its window opened and not
    //     after it closed may have been taken either way, and the call is left unsure;
    //   - a bill of that stay that took it out of the room (in force or deleted) began to close before the call's
    //     store returned: the bill read the room's calls before the store or after it (when it was stored only as
    //     its guest left), which nobody knows, and after it the program knows the call only by its stamp, a later
    //     guest's time; the call is left unsure.
    // Before all that, the calls stamped ahead whose maker had left (TCall::TLimit): a call made while a stay surely
    // had the room, whose store began after the bill that closed that stay's time there had returned (in force,
    // deleted or undone since), or made while no stay had the room and stored before any came. Stored before the
    // next arrival of a guest in the room (TCall::beforeArrival), the arrival found it stored, and it is nobody's
    // but where a bill's stated time holds a stamp before that arrival; stored (perhaps) after it, the program
    // knows it by its stamp alone: the stated limit.
    void TakeStampsAsKnown()
    {
        for (auto &[key, c] : m_calls) {
            if (c.ahead <= 0 || c.ack < 0)
                continue;
            const qint64 made = c.start - c.ahead;
            const THolders maker = Holders(c.room, made * 1000, made * 1000 + 999);
            if (maker.possible.empty() &&
                Holders(c.room, made * 1000, std::max(made * 1000 + 999, c.ack)).possible.empty()) {
                // No guest came before it was stored: the next one's arrival found it stored.
                c.limit = TCall::kEmptyRoom;
                FindNextArrival(c, made * 1000);
                ++m_f.arrivalEmptyRoom;
                continue;
            }
            // Every stay that may have had the room when it was made had left it, its bill closed, when its store
            // began: the first of its bills there that returned after the call was made returned before. The next
            // arrival is the first to begin after the first of those bills began to close.
            qint64 left = kNever;
            const auto closedBefore = [&](int djlsh) {
                const TBill *closing = nullptr;
                if (const auto bills = m_roomBills.find(c.room); bills != m_roomBills.end())
                    for (const TBill *b : bills->second)
                        if (b->djlsh == djlsh && b->Ack() > made * 1000 && (!closing || b->Begin() < closing->Begin()))
                            closing = b;
                if (closing)
                    left = std::min(left, closing->Begin());
                return closing && closing->Ack() <= c.begin;
            };
            if (!maker.possible.empty() && std::all_of(maker.possible.begin(), maker.possible.end(), closedBefore)) {
                c.limit = TCall::kAfterBill;
                FindNextArrival(c, left);
                ++(c.beforeArrival ? m_f.arrivalAfterBill : m_f.limitAfterBill);
                continue;
            }
            const auto [r0, r1] = c.When();
            const THolders h = Holders(c.room, r0, r1);
            const auto bills = m_roomBills.find(c.room);
            if (h.sure == 0 || bills == m_roomBills.end())
                continue;
            if (std::any_of(bills->second.begin(), bills->second.end(), [&](const TBill *b) {
                    return b->djlsh == h.sure && b->arrival == h.episode && b->state != TBillState::Undone &&
                           b->Begin() >= 0 && b->Begin() < c.ack;
                })) {
                c.aheadUnsure = true;
                ++m_f.aheadUnsure;
                continue;
            }
            const TBill *first = nullptr;
            for (const TBill *b : bills->second)
                if (b->djlsh == h.sure && b->arrival == h.episode && b->Begin() > c.ack &&
                    (!first || b->Begin() < first->Begin()))
                    first = b;
            if (!first)
                continue;
            // The moment after which that bill took the stamps as ahead: a room change's moment; a check-out's the
            // moment it was settled at, after its window opened and before it closed (an undone one's moment is
            // known only to lie within its closing call).
            const bool undone = first->state == TBillState::Undone;
            const qint64 latest = first->closed;
            qint64 earliest = undone ? first->Begin() / 1000 : first->closed;
            if (first->huanFangId == 0)
                earliest = std::min(earliest, AheadFrom(*first));
            if (c.start <= earliest) {
                c.asStamped = true;
                ++m_f.aheadAsStamped;
            } else if (c.start <= latest) {
                c.aheadUnsure = true;
                ++m_f.aheadUnsure;
            } else if (undone) {
                c.givenBack = true;
                ++m_f.aheadGivenBack;
            }
        }
    }

    // The first arrival of a guest in the room of call `c` (check-in, room change into it, undo of a check-out) that
    // began after `since` (ms: the call was made, or the first bill that may have closed its maker's time there
    // began to close), and whether the call's store returned before it began.
    void FindNextArrival(TCall &c, qint64 since) const
    {
        if (const auto segments = m_roomSegments.find(c.room); segments != m_roomSegments.end())
            for (const TSegment *seg : segments->second)
                if (seg->arrival->begin > since && (!c.nextArrival || seg->arrival->begin < c.nextArrival->begin))
                    c.nextArrival = seg->arrival;
        c.beforeArrival = !c.nextArrival || c.ack < c.nextArrival->begin;
    }

    // Where stamp `start` lies against the moment arrival `a` took place (the server's present, rounded up to the
    // whole second, while its call ran): surely after it (the arrival found a call so stamped and stored before it
    // to be made before it), surely not after it, or in the seconds the logs cannot tell. No arrival: after.
    enum class TStampAgainst { Before, Unsure, After };
    static TStampAgainst StampAgainst(qint64 start, const TTold *a)
    {
        if (!a || start > (a->ack + 999) / 1000)
            return TStampAgainst::After;
        return start <= (a->begin + 999) / 1000 ? TStampAgainst::Before : TStampAgainst::Unsure;
    }

    // The second after which a bill took the stored calls' stamps as ahead: a check-out's settling (at the present
    // when its last settling began, or later), a room change's closing.
    static qint64 AheadFrom(const TBill &b)
    {
        if (b.huanFangId == 0 && b.closing) {
            const qint64 settled = b.closing->entry.value(QStringLiteral("settled")).toVariant().toLongLong();
            if (settled > 0)
                return settled / 1000;
            if (b.closing->shown > 0)
                return b.closing->shown;
        }
        return b.Begin() >= 0 ? b.Begin() / 1000 : b.closed;
    }

    // Whether a bill of stay `djlsh` in `room` may have taken call `c` by its stamp: it closed after the call's store
    // began, and its time holds the stamp or it took stamps after it as ahead.
    bool TookByStamp(int djlsh, const QString &room, const TCall &c) const
    {
        const auto bills = m_roomBills.find(room);
        return bills != m_roomBills.end() &&
               std::any_of(bills->second.begin(), bills->second.end(), [&](const TBill *y) {
                   return y->djlsh == djlsh && (y->Ack() < 0 || y->Ack() > c.begin) &&
                          (y->States(c.start) || c.start >= AheadFrom(*y));
               });
    }

    // The rows of the bills' calls: each on a bill there is (in force, or a deleted record's), copying its call,
    // of its bill's room, stored before the bill's closing returned, with the moment it closed. No call is on two
    // rows, those of no bill (-1, -3) with them.
    void CheckRows()
    {
        std::map<std::pair<QString, int>, std::vector<TPosting *>> byCall;
        for (auto *rows : {&m_postings, &m_keptForStay, &m_madeBefore})
            for (TPosting &p : *rows)
                byCall[{p.table, p.hdId}].push_back(&p);
        for (const auto &[key, rows] : byCall)
            if (rows.size() > 1)
                Violation(kOnce, "a call on two rows",
                          QStringLiteral("call %1 #%2 is on %3 rows (stay %4 bill %5, stay %6 bill %7)")
                              .arg(key.first)
                              .arg(key.second)
                              .arg(rows.size())
                              .arg(rows[0]->djlsh)
                              .arg(rows[0]->huanFangId)
                              .arg(rows[1]->djlsh)
                              .arg(rows[1]->huanFangId));
        m_f.postings = static_cast<int>(m_postings.size());
        for (TPosting &p : m_postings) {
            const auto call = m_calls.find({p.table, p.hdId});
            const QString which = QStringLiteral("row %1 (call %2 #%3 of stay %4, bill %5)")
                                      .arg(p.id)
                                      .arg(p.table)
                                      .arg(p.hdId)
                                      .arg(p.djlsh)
                                      .arg(p.huanFangId);
            if (call == m_calls.end()) {
                Violation(kRows, "a row of a call that does not exist", which);
                continue;
            }
            p.call = &call->second;
            m_postingOf[p.call] = &p;
            const auto bill = m_billOf.find({p.djlsh, p.huanFangId});
            if (bill == m_billOf.end() && m_raced.count(p.djlsh) && !m_stayOf.count(p.djlsh))
                continue; // a bill of a deletion that met an undo or check-out: reported
            if (bill == m_billOf.end()) {
                const auto stays = m_stayOf.find(p.djlsh);
                if (p.huanFangId == 0 && stays != m_stayOf.end() && stays->second.front()->inHouse)
                    Violation(kKept, "a check-out's row on a stay in house (its undo left it)",
                              QStringLiteral("%1: the stay is in house").arg(which));
                else
                    Violation(kRows, "a row of no bill", QStringLiteral("%1: no such bill").arg(which));
                continue;
            }
            const TBill &b = *bill->second;
            p.bill = &b;
            const TCall &c = *p.call;
            const QString example = QStringLiteral("%1, %2: %3").arg(which, CallText(c), b.label);
            if (p.written != b.closed) {
                if (b.huanFangId == 0)
                    Violation(kKept, "a row of an earlier (undone) check-out on the stay's check-out",
                              QStringLiteral("%1; the row was written %2").arg(example, TimeText(p.written)));
                else
                    Violation(kRows, "a row that does not keep its bill's moment",
                              QStringLiteral("%1; the row was written %2").arg(example, TimeText(p.written)));
            }
            if (p.room != c.room || p.start != c.start || std::fabs(p.money - c.money) > 0.00005)
                Violation(kRows, "a row that does not copy its call",
                          QStringLiteral("%1; the row says %2 at %3 (%4)")
                              .arg(example, p.room, TimeText(p.start), Money(p.money)));
            if (c.room != b.room)
                Violation(kRows, "a call of another room on a bill", example);
            if (c.begin >= 0 && b.Ack() >= 0 && c.begin > b.Ack())
                Violation(kRows, "a call stored after its bill's closing returned",
                          QStringLiteral("%1; stored %2 ms after").arg(example).arg(c.begin - b.Ack()));
            bill->second->postings.push_back(&p);
        }
        for (const auto &[key, call] : m_calls)
            if (call.ack >= 0) {
                ++m_f.storedCalls;
                if (call.late)
                    ++m_f.featured[QStringLiteral("call reported late")];
                if (call.ahead > 0)
                    ++m_f.featured[QStringLiteral("call stamped ahead")];
                if (call.behind > 0)
                    ++m_f.featured[QStringLiteral("call stamped behind")];
                if (!m_postingOf.count(&call))
                    ++m_f.freeCalls;
            }
    }

    static QString CallText(const TCall &c)
    {
        QString offset;
        if (c.ahead > 0)
            offset = QStringLiteral(", stamped %1 s ahead").arg(c.ahead);
        if (c.asStamped)
            offset += QStringLiteral(", its stamp passed when its guest's bill closed");
        else if (c.behind > 0)
            offset = QStringLiteral(", stamped %1 s behind").arg(c.behind);
        else if (c.late)
            offset = QStringLiteral(", reported late");
        return QStringLiteral("call %1 of %2 stamped %3 (%4%5; stored %6–%7 ms)")
            .arg(c.number, c.room, TimeText(c.start), Money(c.money), offset)
            .arg(c.begin)
            .arg(c.ack);
    }

    // --- who had each room ---

    // The stays' times in the rooms from the desks' operations, each stay's in the order they returned: its
    // check-in, room changes, check-outs and undos.
    void BuildOccupancy()
    {
        std::map<int, std::vector<const TTold *>> events;
        for (const auto &[djlsh, in] : m_checkIns)
            events[djlsh].push_back(in);
        for (const TTold *c : m_changes)
            events[c->djlsh].push_back(c);
        for (const auto *lists : {&m_checkOuts, &m_undos})
            for (const auto &[djlsh, list] : *lists)
                for (const TTold *t : list)
                    events[djlsh].push_back(t);
        for (auto &[djlsh, list] : events) {
            std::stable_sort(list.begin(), list.end(), [](const TTold *a, const TTold *b) { return a->ack < b->ack; });
            QString room, outRoom;
            const TTold *arrival = nullptr, *episode = nullptr, *out = nullptr, *outEpisode = nullptr;
            for (const TTold *t : list) {
                if (t->op == QLatin1String("checkin")) {
                    room = t->room;
                    arrival = episode = t;
                } else if (t->op == QLatin1String("roomchange")) {
                    if (arrival)
                        m_segments.push_back({djlsh, room, arrival, t, episode});
                    room = t->to;
                    arrival = episode = t;
                } else if (t->op == QLatin1String("checkout")) {
                    if (arrival)
                        m_segments.push_back({djlsh, room, arrival, t, episode});
                    out = t;
                    outRoom = t->room;
                    outEpisode = episode;
                    arrival = nullptr;
                } else if (t->op == QLatin1String("undo")) {
                    if (out) {
                        m_gaps.push_back({djlsh, outRoom, out, t, outEpisode});
                        episode = outEpisode;
                    } else {
                        episode = t;
                    }
                    room = t->room;
                    arrival = t;
                    out = nullptr;
                }
            }
            if (arrival)
                m_segments.push_back({djlsh, room, arrival, nullptr, episode});
        }
        for (const TSegment &seg : m_segments) {
            m_roomSegments[seg.room].push_back(&seg);
            if (seg.leaving)
                m_segmentLeftBy[seg.leaving] = &seg;
        }
        for (const TGap &g : m_gaps)
            m_roomGaps[g.room].push_back(&g);
    }

    // The time stay `djlsh` was checked out before an undo that surely holds [r0, r1] in `room` (nullptr: none).
    const TGap *GapOf(int djlsh, const QString &room, qint64 r0, qint64 r1) const
    {
        if (const auto gaps = m_roomGaps.find(room); gaps != m_roomGaps.end())
            for (const TGap *g : gaps->second)
                if (g->djlsh == djlsh && g->SurelyHolds(r0, r1))
                    return g;
        return nullptr;
    }

    // Whether some stay's checked-out time before an undo surely holds [r0, r1] in `room`.
    bool InAnyGap(const QString &room, qint64 r0, qint64 r1) const
    {
        const auto gaps = m_roomGaps.find(room);
        return gaps != m_roomGaps.end() && std::any_of(gaps->second.begin(), gaps->second.end(),
                                                       [&](const TGap *g) { return g->SurelyHolds(r0, r1); });
    }

    // Who had `room` over [r0, r1] (milliseconds): the stays whose time there may meet it, and the one whose time
    // surely holds it all when no other's may meet it. An undone check-out's stay did not have the room from that
    // check-out to the undo: it was checked out then.
    THolders Holders(const QString &room, qint64 r0, qint64 r1) const
    {
        THolders h;
        std::set<int> sure;
        std::map<int, const TTold *> episodes;
        if (const auto segments = m_roomSegments.find(room); segments != m_roomSegments.end())
            for (const TSegment *seg : segments->second) {
                if (seg->MayMeet(r0, r1))
                    h.possible.insert(seg->djlsh);
                if (seg->SurelyHolds(r0, r1)) {
                    sure.insert(seg->djlsh);
                    episodes[seg->djlsh] = seg->episode;
                }
            }
        if (h.possible.size() == 1 && sure.count(*h.possible.begin())) {
            h.sure = *h.possible.begin();
            h.episode = episodes[h.sure];
        }
        return h;
    }

    // Whether stay `djlsh` may have stated second `s` as its time in `room` while bill `when` closed: a bill of it
    // there that may have been in force then states it, or it may have been in the room then, in a time stated
    // from `s` or before (its bills' of that time, or as it is in house). A closing not known: it may have.
    bool StatedWhile(int djlsh, const QString &room, qint64 s, const TBill &when) const
    {
        if (!when.closing)
            return true;
        const auto bills = m_roomBills.find(room);
        if (bills != m_roomBills.end())
            for (const TBill *y : bills->second)
                if (y->djlsh == djlsh && y->MayHoldWhile(when) && y->from <= s && s <= y->stated)
                    return true;
        const auto segments = m_roomSegments.find(room);
        if (segments == m_roomSegments.end())
            return false;
        for (const TSegment *seg : segments->second) {
            if (seg->djlsh != djlsh || seg->arrival->begin >= when.Ack() ||
                (seg->leaving && seg->leaving->ack <= when.Begin()))
                continue;
            std::optional<qint64> start;
            if (bills != m_roomBills.end())
                for (const TBill *y : bills->second)
                    if (y->djlsh == djlsh && y->arrival == seg->episode)
                        start = std::min(start.value_or(y->from), y->from);
            if (const auto stays = m_stayOf.find(djlsh); stays != m_stayOf.end() && !seg->leaving)
                for (const TStay *stay : stays->second)
                    if (stay->inHouse && stay->room == room) {
                        const auto changes = m_stayChanges.find(djlsh);
                        const TChange *last = changes == m_stayChanges.end() || changes->second.empty()
                                                  ? nullptr
                                                  : &changes->second.back();
                        const qint64 from = StartOf(room, stay->from, last);
                        start = std::min(start.value_or(from), from);
                    }
            if (!start || *start <= s)
                return true;
        }
        return false;
    }

    // Why another stay's bill `y` (not `b`'s stay's) that may have been in force as `b` closed may have held
    // [r0, r1] against `b`'s guest where the books cannot tell that time his: `y` reached over it (Reaches), or it
    // states it and another bill of its stay there (one undone since) reached over it; or `y` stated it while `b`'s
    // guest had not stated it as his as `y` closed (he stated his leaving earlier or his arrival later than done,
    // and his bill was undone since). None: nullptr.
    const char *HeldAgainst(const TBill &y, const TBill &b, qint64 r0, qint64 r1) const
    {
        if (y.djlsh == b.djlsh || !y.MayHoldWhile(b))
            return nullptr;
        const qint64 s = r0 / 1000;
        if (y.Reaches(r0, r1) || (y.States(s) && Reached(y.djlsh, y.room, r0, r1)))
            return "another guest's bill in force reached over it";
        if (y.States(s) && !StatedWhile(b.djlsh, b.room, s, y))
            return "another guest's bill in force stated it when its guest had stated otherwise";
        return nullptr;
    }

    // The first reason of the room's bills that held [r0, r1] against bill `b`'s guest (HeldAgainst), or none.
    const char *HeldAgainstBy(const TBill &b, qint64 r0, qint64 r1) const
    {
        const auto bills = m_roomBills.find(b.room);
        if (bills != m_roomBills.end())
            for (const TBill *y : bills->second)
                if (const char *why = HeldAgainst(*y, b, r0, r1))
                    return why;
        return nullptr;
    }

    // A check's slack taken: counted by its reason, with the first examples.
    void Excuse(const QString &check, const char *why, const QString &example)
    {
        const QString reason = check + QStringLiteral(": ") + QString::fromUtf8(why);
        if (++m_f.excused[reason] <= 2)
            m_f.excusedExamples[reason] << example;
    }

    // The bill in force (or deleted) of the sure holder `h` of `room` that closed the time he was in it then (what
    // brought him in before any undo is its arrival); nullptr while he is there still.
    const TBill *DueBill(const THolders &h, const QString &room) const
    {
        const TBill *due = nullptr;
        if (const auto bills = m_roomBills.find(room); bills != m_roomBills.end() && h.sure != 0)
            for (const TBill *b : bills->second)
                if (b->djlsh == h.sure && b->state != TBillState::Undone && b->arrival == h.episode &&
                    (!due || b->Begin() > due->Begin()))
                    due = b;
        return due;
    }

    // Whether call `c`, stamped ahead, is stamped after the end of bill `due` that its guest typed earlier than the
    // window showed: the stamp tells the program it was made after he stated he left.
    static bool StampedPastTypedLeaving(const TCall &c, const TBill *due)
    {
        return c.Ahead() && due && due->closing && due->closing->shown > 0 && due->stated < due->closing->shown &&
               c.start > due->end;
    }

    // Whether a bill of stay `djlsh` in `room` (in force, deleted or undone) reached over [r0, r1] (TBill::Reaches).
    bool Reached(int djlsh, const QString &room, qint64 r0, qint64 r1) const
    {
        const auto bills = m_roomBills.find(room);
        return bills != m_roomBills.end() &&
               std::any_of(bills->second.begin(), bills->second.end(),
                           [&](const TBill *y) { return y->djlsh == djlsh && y->Reaches(r0, r1); });
    }

    // Whether a check-out of stay `djlsh` in `room` undone since stated a leaving (typed) before [r0, r1], and was
    // undone after it: the undo keeps the time from that end to the undo as the time he was checked out, as he
    // stated.
    bool CheckedOutAsStated(int djlsh, const QString &room, qint64 r0, qint64 r1) const
    {
        return std::any_of(m_undone.begin(), m_undone.end(), [&](const TBill &u) {
            return u.djlsh == djlsh && u.room == room && u.closing && Typed(*u.closing) && u.end * 1000 + 999 < r0 &&
                   r1 < u.undo->ack + 1000;
        });
    }

    // No guest pays a call made while he did not hold the room: a row's call, made while its stay surely did not
    // have the room (another stay had it, nobody had it, or the stay was checked out before an undo of its
    // check-out), is a fault, excused only where the stated times or the stated limit leave it unknown:
    //   - a bill of its stay in the room (this one, or one closed before and undone since) reached over that time
    //     (TBill::Reaches: a time typed or shown before its guest came, or the closing under way);
    //   - the call is of the stated limit (TCall::StatedLimit) and a bill of its stay may have taken it by its stamp;
    //     but a call stamped ahead after its maker left, stored before the next guest's arrival, is nobody's but by
    //     a stamp before that arrival (CheckPaidBeforeArrival);
    //   - a call stamped ahead given back by an undo after its stamp passed, in its guest's stated time, or made
    //     while stays came or went (who made it is not known) and taken by its stamp;
    //   - the guest who had the room stated no time of his there then, as the bill closed (his arrival typed later,
    //     or his leaving earlier, than done), a third guest's stated time reached over it as the bill of the guest
    //     who had the room closed, or he typed his leaving earlier than a call stamped ahead past it.
    void CheckPaid()
    {
        for (const TPosting &p : m_postings) {
            if (!p.call || !p.bill || p.call->ack < 0 || p.call->aheadUnsure)
                continue;
            const TCall &c = *p.call;
            const TBill &b = *p.bill;
            const auto [r0, r1] = c.When();
            const THolders h = Holders(c.room, r0, r1);
            if (c.beforeArrival) {
                CheckPaidBeforeArrival(c, b, h);
                continue;
            }
            if (h.possible.count(b.djlsh)) {
                ++(h.sure == b.djlsh ? m_f.paidByHolder : m_f.paidUnsure);
                if (c.StatedLimit())
                    ++m_f.limitOnMaker;
                continue;
            }
            const TGap *gap = GapOf(b.djlsh, c.room, r0, r1);
            ++(gap ? m_f.paidWhileCheckedOut : h.possible.empty() ? m_f.paidInEmptyRoom : m_f.paidWhileOther);
            const TBill *holderBill = h.sure != 0 ? DueBill(h, c.room) : nullptr;
            const bool otherStated = std::any_of(h.possible.begin(), h.possible.end(),
                                                 [&](int holder) { return !StatedWhile(holder, c.room, c.Made(), b); });
            const char *why =
                Reached(b.djlsh, c.room, r0, r1) ? "its guest's stated time reached over it"
                : c.limit == TCall::kAfterBill && TookByStamp(b.djlsh, c.room, c)
                    ? "the stated limit: stamped ahead and reported after the bill of the guest who made it closed, "
                      "taken by its stamp"
                : c.givenBack && b.States(c.start)
                    ? "stamped ahead, given back by an undo after its stamp passed, in its guest's stated time"
                : c.ahead > 0 && h.sure == 0 && !h.possible.empty() && TookByStamp(b.djlsh, c.room, c)
                    ? "stamped ahead while guests came or went (who made it is not known), taken by its stamp"
                : otherStated ? "the guest who had the room had stated otherwise as it closed"
                : StampedPastTypedLeaving(c, holderBill)
                    ? "stamped ahead past the leaving the guest who had the room typed"
                : holderBill && b.States(c.Made()) && HeldAgainstBy(*holderBill, r0, r1)
                    ? "a third guest's stated time reached over it as the bill of the guest who had the room closed"
                    : nullptr;
            if (why) {
                ++m_f.paidExcused;
                if (c.StatedLimit())
                    ++m_f.limitTakenByStamp;
                Excuse(gap                  ? QStringLiteral("a row's call made while its guest was checked out")
                       : h.possible.empty() ? QStringLiteral("a row's call made while the room stood empty")
                                            : QStringLiteral("a row's call made while another guest had the room"),
                       why, QStringLiteral("%1 is on %2; %3").arg(CallText(c), b.label, HoldersText(h, gap)));
                continue;
            }
            Violation(kPaid,
                      gap                  ? "a call made while its guest was checked out (before his undo) on his bill"
                      : h.possible.empty() ? "a call made while the room stood empty on a bill"
                      : c.StatedLimit()
                          ? "a call of the stated limit on the bill of a guest whose time does not hold its stamp"
                      : c.Ahead() ? "a call stamped ahead on the bill of a guest who did not make it"
                                  : "a call made while another guest had the room on a bill",
                      QStringLiteral("%1 is on %2; %3").arg(CallText(c), b.label, HoldersText(h, gap)));
        }
        for (const auto &[key, c] : m_calls)
            if (!m_postingOf.count(&c) && c.limit != TCall::kNoLimit)
                ++(c.beforeArrival ? m_f.arrivalFree : m_f.limitFree);
    }

    // A call stamped ahead after its maker had left (or made while the room stood empty), stored before the next
    // arrival of a guest in the room, on bill `b` (`h`: who had the room when it was made). That arrival found it
    // stored: stamped after the arrival's moment, it is nobody's; stamped before, it lies in a time nobody had the
    // room (or he who made it, whose bill may take it after the undo of his check-out), and only a bill whose stated
    // time holds the stamp may take it (a time stated before its guest came). Stamped in the seconds of the
    // arrival, either may be.
    void CheckPaidBeforeArrival(const TCall &c, const TBill &b, const THolders &h)
    {
        ++m_f.arrivalPaid;
        const TStampAgainst stamp = StampAgainst(c.start, c.nextArrival);
        const auto arrivalText = [&c] {
            return c.nextArrival ? QStringLiteral("the next guest's arrival (stay %1, %2) ran from %3 to %4 ms")
                                       .arg(c.nextArrival->djlsh)
                                       .arg(c.nextArrival->op)
                                       .arg(c.nextArrival->begin)
                                       .arg(c.nextArrival->ack)
                                 : QStringLiteral("no guest came since");
        };
        const QString example =
            QStringLiteral("%1 is on %2; %3; %4").arg(CallText(c), b.label, HoldersText(h, nullptr), arrivalText());
        if (stamp == TStampAgainst::Before && h.possible.count(b.djlsh)) {
            ++m_f.arrivalOnMaker;
            return;
        }
        const auto bills = m_roomBills.find(c.room);
        const bool statedStamp =
            bills != m_roomBills.end() && std::any_of(bills->second.begin(), bills->second.end(), [&](const TBill *y) {
                return y->djlsh == b.djlsh && (y->Ack() < 0 || y->Ack() > c.begin) && y->States(c.start);
            });
        const char *why = stamp == TStampAgainst::Unsure
                              ? "stamped in the seconds of the next guest's arrival, whose moment the logs cannot tell"
                          : stamp == TStampAgainst::Before && statedStamp
                              ? "stamped before the next guest's arrival, in a time its guest stated before he came"
                              : nullptr;
        if (why) {
            ++m_f.arrivalExcused;
            Excuse(QStringLiteral("a row's call stamped ahead, stored before the next guest's arrival"), why, example);
            return;
        }
        Violation(kPaid,
                  stamp == TStampAgainst::After
                      ? "a call stored before a guest's arrival and stamped after it (stamped ahead) on a bill"
                      : "a call stamped ahead, stored before the next guest's arrival and stamped before it, on a bill "
                        "whose time does not hold its stamp",
                  example);
    }

    static QString HoldersText(const THolders &h, const TGap *gap)
    {
        if (gap)
            return QStringLiteral("its guest was checked out then (from %1 ms to the undo at %2 ms)")
                .arg(gap->checkOut->ack)
                .arg(gap->undo->begin);
        if (h.possible.empty())
            return QStringLiteral("nobody had the room then");
        if (h.sure != 0)
            return QStringLiteral("stay %1 had the room then").arg(h.sure);
        QStringList stays;
        for (int djlsh : h.possible)
            stays << QString::number(djlsh);
        return QStringLiteral("stays %1 may have had the room then").arg(stays.join(QStringLiteral(", ")));
    }

    // The rows of the bills' times: each a piece of a bill there is (in force, or a deleted record's), of its
    // room, with the moment it closed, within its stated time; a bill's pieces apart; no piece of one stay meets
    // a piece of another's in the same room; a bill's pieces hold every second of its stated time that its guest
    // surely had the room, but where another bill that may have been in force as it closed reached over it
    // (TBill::Reaches); and they hold no second its guest surely did not have the room (another guest had it, it
    // stood empty, he was checked out), but where a bill of his there reached over it. The rows of checked-out
    // times (HuanFangId -2) are no bill's: CheckCheckedOut.
    void CheckTimes()
    {
        std::map<std::pair<int, int>, std::vector<const TTimeRow *>> byBill;
        for (const TTimeRow &t : m_times)
            byBill[{t.djlsh, t.huanFangId}].push_back(&t);
        m_f.timeRows = static_cast<int>(m_times.size());
        m_billTimes = byBill;
        std::map<QString, std::vector<const TTimeRow *>> byRoom; // the pieces of the bills there are
        for (auto &[key, rows] : byBill) {
            const auto [djlsh, huanFangId] = key;
            std::sort(rows.begin(), rows.end(), [](const TTimeRow *a, const TTimeRow *b) { return a->from < b->from; });
            const QString which = QStringLiteral("the time of stay %1's bill %2 (%3)")
                                      .arg(djlsh)
                                      .arg(huanFangId)
                                      .arg(rows.front()->Text());
            const auto bill = m_billOf.find(key);
            if (bill == m_billOf.end()) {
                const auto stays = m_stayOf.find(djlsh);
                if (m_raced.count(djlsh) && stays == m_stayOf.end())
                    continue; // a deletion that met an undo or check-out: reported
                if (huanFangId == 0 && stays != m_stayOf.end() && stays->second.front()->inHouse)
                    Violation(kKept, "a check-out's time on a stay in house (its undo left it)",
                              QStringLiteral("%1: the stay is in house").arg(which));
                else
                    Violation(kTimes, "a time of no bill", QStringLiteral("%1: no such bill").arg(which));
                continue;
            }
            const TBill &b = *bill->second;
            for (size_t i = 0; i < rows.size(); ++i) {
                const TTimeRow &t = *rows[i];
                const QString piece = QStringLiteral("%1 keeps %2").arg(b.label, t.Text());
                if (t.written != b.closed) {
                    if (b.huanFangId == 0)
                        Violation(kKept, "a time of an earlier (undone) check-out on the stay's check-out", piece);
                    else
                        Violation(kTimes, "a time that does not keep its bill's moment", piece);
                }
                if (t.room != b.room)
                    Violation(kTimes, "a time of another room", piece);
                else if (t.from > t.to)
                    Violation(kTimes, "a piece that ends before it begins", piece);
                else if (t.from < b.from || t.to > b.end)
                    Violation(
                        kTimes, "a piece outside its guest's stated time",
                        QStringLiteral("%1; its guest stated %2 – %3").arg(piece, TimeText(b.from), TimeText(b.end)));
                if (i > 0 && t.from <= rows[i - 1]->to)
                    Violation(kTimes, "a bill's pieces that meet",
                              QStringLiteral("%1 and %2").arg(piece, rows[i - 1]->Text()));
                byRoom[t.room].push_back(&t);
            }
        }
        for (auto &[room, rows] : byRoom) {
            std::sort(rows.begin(), rows.end(), [](const TTimeRow *a, const TTimeRow *b) { return a->from < b->from; });
            for (size_t i = 0; i < rows.size(); ++i)
                for (size_t j = i + 1; j < rows.size() && rows[j]->from <= rows[i]->to; ++j)
                    if (rows[j]->djlsh != rows[i]->djlsh)
                        Violation(kTimes, "a piece of one stay's time that meets another stay's",
                                  QStringLiteral("stay %1's bill %2 keeps %3, stay %4's bill %5 keeps %6")
                                      .arg(rows[i]->djlsh)
                                      .arg(rows[i]->huanFangId)
                                      .arg(rows[i]->Text())
                                      .arg(rows[j]->djlsh)
                                      .arg(rows[j]->huanFangId)
                                      .arg(rows[j]->Text()));
        }
        for (const TBill &b : m_bills) {
            if (b.closing == nullptr || m_raced.count(b.djlsh))
                continue;
            const auto rows = byBill.find({b.djlsh, b.huanFangId});
            const auto held = [&](qint64 s) {
                if (rows == byBill.end())
                    return false;
                return std::any_of(rows->second.begin(), rows->second.end(),
                                   [s](const TTimeRow *t) { return t->from <= s && s <= t->to; });
            };
            // The seconds of its stated time that its guest's times in the room may meet.
            std::set<qint64> seconds;
            const auto add = [&](qint64 fromMs, qint64 toMs) {
                for (qint64 s = std::max(b.from, fromMs / 1000); s <= std::min(b.end, toMs / 1000); ++s)
                    seconds.insert(s);
            };
            if (const auto segments = m_roomSegments.find(b.room); segments != m_roomSegments.end())
                for (const TSegment *seg : segments->second)
                    if (seg->djlsh == b.djlsh && seg->episode == b.arrival)
                        add(seg->arrival->ack, seg->leaving ? seg->leaving->begin : kNever / 2);
            // The seconds of its pieces that its guest surely did not have.
            int foreign = 0, foreignWhileOut = 0;
            qint64 firstForeign = 0;
            if (rows != byBill.end())
                for (const TTimeRow *t : rows->second)
                    for (qint64 s = t->from; s <= t->to; ++s) {
                        const qint64 r0 = s * 1000, r1 = s * 1000 + 999;
                        if (Holders(b.room, r0, r1).possible.count(b.djlsh))
                            continue;
                        if (Reached(b.djlsh, b.room, r0, r1)) {
                            ++m_f.secondsForeignExcused;
                            continue;
                        }
                        if (foreign++ == 0)
                            firstForeign = s;
                        if (GapOf(b.djlsh, b.room, r0, r1))
                            ++foreignWhileOut;
                    }
            if (foreign > 0)
                Violation(kTimes,
                          foreignWhileOut > 0 ? "a bill's time over seconds its guest was checked out (before his undo)"
                                              : "a bill's time over seconds its guest surely did not have the room",
                          QStringLiteral("%1 keeps %2, %3 s of it (%4 while he was checked out) when its guest surely "
                                         "did not have the room, from %5 on")
                              .arg(b.label, PiecesText(rows == byBill.end() ? nullptr : &rows->second))
                              .arg(foreign)
                              .arg(foreignWhileOut)
                              .arg(TimeText(firstForeign)));
            int missing = 0;
            qint64 first = 0;
            for (qint64 s : seconds) {
                const THolders h = Holders(b.room, s * 1000, s * 1000 + 999);
                if (h.sure != b.djlsh || h.episode != b.arrival)
                    continue;
                ++m_f.secondsDue;
                if (held(s)) {
                    ++m_f.secondsHeld;
                    continue;
                }
                const char *why = CheckedOutAsStated(b.djlsh, b.room, s * 1000, s * 1000 + 999)
                                      ? "its guest stated a leaving before it on a check-out undone since, which kept "
                                        "the time from there to the undo as his checked-out time"
                                      : HeldAgainstBy(b, s * 1000, s * 1000 + 999);
                if (why) {
                    ++m_f.secondsExcused;
                    Excuse(QStringLiteral("a second its guest had, not in his bill's time"), why,
                           QStringLiteral("%1 of %2").arg(TimeText(s), b.label));
                    continue;
                }
                if (missing++ == 0)
                    first = s;
            }
            if (missing > 0)
                Violation(kTimes, "a bill's time without seconds its guest had the room",
                          QStringLiteral("%1 keeps %2 but not %3 s its guest surely had the room in its stated time, "
                                         "from %4 on")
                              .arg(b.label, PiecesText(rows == byBill.end() ? nullptr : &rows->second))
                              .arg(missing)
                              .arg(TimeText(first)));
        }
    }

    static QString PiecesText(const std::vector<const TTimeRow *> *rows)
    {
        if (!rows || rows->empty())
            return QStringLiteral("no time");
        QStringList pieces;
        for (const TTimeRow *t : *rows)
            pieces << QStringLiteral("%1 – %2").arg(TimeText(t->from), TimeText(t->to));
        return pieces.join(QStringLiteral(", "));
    }

    void CheckPhoneFigures()
    {
        for (const TBill &b : m_bills) {
            double sum = 0;
            for (const TPosting *p : b.postings)
                sum += p->money;
            if (b.huanFangId == 0) {
                if (Cents(b.figure) != Cents(sum) || std::fabs(b.figure * 100.0 - Cents(b.figure)) > 0.0001)
                    Violation(kPhone,
                              b.state == TBillState::Deleted
                                  ? "a deleted check-out's dhFei, as read, not the sum of its rows kept"
                                  : "a check-out's dhFei not the sum of its rows to the fen",
                              QStringLiteral("%1: dhFei %2, its %3 rows %4")
                                  .arg(b.label, Money(b.figure))
                                  .arg(b.postings.size())
                                  .arg(Money(sum)));
            } else if (std::fabs(b.figure - sum) > 0.00005) {
                Violation(kPhone,
                          b.state == TBillState::Deleted
                              ? "a deleted room change's DianHuaFei, as read, not the sum of its rows kept"
                              : "a room change's DianHuaFei not the sum of its rows",
                          QStringLiteral("%1: DianHuaFei %2, its %3 rows %4")
                              .arg(b.label, Money(b.figure))
                              .arg(b.postings.size())
                              .arg(Money(sum)));
            }
        }
    }

    // A call a guest made while he had the room, in his stated time, stored before his bill closed, is on that
    // bill. For each call stored: the stay that surely had its room when it was made (Holders: none where the
    // operations that brought stays in or out may have been done meanwhile), its bill of that room in force (or
    // deleted) whose stated time holds that second, and whose closing began after the call's store returned. The
    // call is on it, but where another bill that may have been in force as it closed reached over that time
    // (TBill::Reaches: a guest who stated a time before he came or after he left).
    void CheckBilled()
    {
        for (const auto &[key, c] : m_calls) {
            if (c.ack < 0 || c.aheadUnsure || c.limit != TCall::kNoLimit)
                continue; // unsure, or stamped ahead after its maker left (CheckPaid)
            const auto [r0, r1] = c.When();
            const THolders h = Holders(c.room, r0, r1);
            if (h.possible.empty()) {
                ++m_f.callsInEmptyRoom;
                if (InAnyGap(c.room, r0, r1))
                    ++m_f.featured[QStringLiteral("call made in the empty room before an undo")];
                continue;
            }
            if (h.sure == 0) {
                ++m_f.callsUnsure;
                continue;
            }
            ++m_f.callsByGuest;
            const auto bills = m_roomBills.find(c.room);
            if (bills == m_roomBills.end())
                continue;
            const TBill *due = DueBill(h, c.room);
            if (due && !due->States(c.Made()))
                continue; // he stated his times otherwise
            if (!due || due->Begin() < 0)
                continue; // in house still, or not in his stated time
            if (c.ack >= due->Begin()) {
                if (c.begin <= due->Ack())
                    ++m_f.dueWhileClosing;
                continue;
            }
            if (StampedPastTypedLeaving(c, due)) {
                Excuse(QStringLiteral("a call due on its guest's bill"), "stamped ahead past the leaving he typed",
                       QStringLiteral("%1; %2, the window showed %3")
                           .arg(CallText(c), due->label, TimeText(due->closing->shown)));
                continue;
            }
            ++m_f.dueCalls;
            const auto posting = m_postingOf.find(&c);
            const TBill *holder = posting == m_postingOf.end() ? nullptr : posting->second->bill;
            if (holder == due) {
                ++m_f.dueOnBill;
                continue;
            }
            const bool keptForHim = std::any_of(m_keptForStay.begin(), m_keptForStay.end(), [&](const TPosting &k) {
                return k.djlsh == due->djlsh && k.table == key.first && k.hdId == key.second;
            });
            const char *why = !holder && posting != m_postingOf.end() ? "on a bill of a deletion reported"
                              : !holder && keptForHim                 ? "kept for its guest's next bill"
                              : !holder && CheckedOutAsStated(due->djlsh, c.room, r0, r1)
                                  ? "its guest stated a leaving before it on a check-out undone since, which kept the "
                                    "time from there to the undo as his checked-out time"
                              : c.givenBack && (!holder || holder->States(c.start))
                                  ? "stamped ahead, given back by its bill's undo after its stamp passed"
                              : holder && holder->djlsh != due->djlsh && Reached(holder->djlsh, c.room, r0, r1)
                                  ? "on another guest's bill that reached over it"
                                  : HeldAgainstBy(*due, c.Made() * 1000, r1);
            if (why) {
                ++m_f.dueExcused;
                Excuse(QStringLiteral("a call due on its guest's bill, not on it"), why,
                       QStringLiteral("%1 is %2; %3")
                           .arg(CallText(c),
                                holder ? QStringLiteral("on ") + holder->label : QStringLiteral("on no bill"),
                                due->label));
                continue;
            }
            Violation(
                kBilled,
                holder ? (c.Ahead() ? "a call stamped ahead on another bill than its guest's"
                                    : "a call on another bill than its guest's")
                       : (c.Ahead() ? "a call stamped ahead on no bill" : "a call on no bill"),
                QStringLiteral("%1, made while stay %2 had the room and stored %3 ms before %4 began to close, "
                               "is %5")
                    .arg(CallText(c))
                    .arg(due->djlsh)
                    .arg(due->Begin() - c.ack)
                    .arg(due->label, holder ? QStringLiteral("on ") + holder->label : QStringLiteral("on no bill")));
        }
    }

    // The checked-out times (rows -2 of ZhangDanShiDuan, no bill's): an undo keeps the time from the second after
    // the end of the undone bill's time to the second before its present moment (XieRuTime), made one with the
    // stay's earlier checked-out times there that it meets. So every second the stay was surely checked out (from
    // the end of the undone bill's time, at most, to the begin of the undo) is in one; each ends the second before
    // the present moment of one of the stay's undos (the second it began in or later, up to the one after its
    // return) and begins after the start of an undone bill's time, at the latest the second after the end of one;
    // and no bill of the stay there takes any of it.
    void CheckCheckedOut()
    {
        m_f.checkedOutRows = static_cast<int>(m_checkedOutTimes.size());
        std::map<int, std::vector<const TTimeRow *>> byStay;
        for (const TTimeRow &t : m_checkedOutTimes)
            byStay[t.djlsh].push_back(&t);
        std::map<int, std::vector<const TBill *>> undoneOf;
        for (const TBill &u : m_undone)
            undoneOf[u.djlsh].push_back(&u);
        for (const TBill &u : m_undone) {
            if (m_raced.count(u.djlsh))
                continue;
            const qint64 from = u.end + 1, to = u.undo->begin / 1000 - 1;
            qint64 missing = 0, first = 0;
            for (qint64 s = from; s <= to; ++s) {
                const auto rows = byStay.find(u.djlsh);
                if (rows != byStay.end() &&
                    std::any_of(rows->second.begin(), rows->second.end(),
                                [&](const TTimeRow *t) { return t->room == u.room && t->from <= s && s <= t->to; })) {
                    ++m_f.secondsCheckedOut;
                    continue;
                }
                if (missing++ == 0)
                    first = s;
            }
            if (missing > 0)
                Violation(kGapKept, "an undo that did not keep the time its guest was checked out",
                          QStringLiteral("%1, undone by desk %2 from %3 to %4 ms: %5 s of %6 – %7 in no row -2 of the "
                                         "stay, from %8 on")
                              .arg(u.label)
                              .arg(u.undo->desk)
                              .arg(u.undo->begin)
                              .arg(u.undo->ack)
                              .arg(missing)
                              .arg(TimeText(from), TimeText(to), TimeText(first)));
        }
        for (const TTimeRow &t : m_checkedOutTimes) {
            if (m_raced.count(t.djlsh))
                continue;
            const std::vector<const TBill *> &undone = undoneOf[t.djlsh];
            const bool endsAtUndo = std::any_of(undone.begin(), undone.end(), [&t](const TBill *u) {
                return u->room == t.room && t.written >= (u->undo->begin + 999) / 1000 &&
                       t.written <= (u->undo->ack + 999) / 1000 && t.to == t.written - 1;
            });
            const bool beginsAfterABill = std::any_of(undone.begin(), undone.end(), [&t](const TBill *u) {
                return u->room == t.room && t.from >= u->from && t.from <= u->end + 1;
            });
            if (!endsAtUndo || !beginsAfterABill)
                Violation(kGapKept,
                          !endsAtUndo ? "a checked-out time that does not end at an undo of its stay"
                                      : "a checked-out time that does not begin at the end of an undone bill's time",
                          QStringLiteral("stay %1 keeps %2").arg(t.djlsh).arg(t.Text()));
        }
        // No bill of the stay there takes its checked-out time.
        for (const TBill &b : m_bills) {
            const auto pieces = m_billTimes.find({b.djlsh, b.huanFangId});
            const auto out = byStay.find(b.djlsh);
            if (pieces == m_billTimes.end() || out == byStay.end())
                continue;
            for (const TTimeRow *t : pieces->second)
                for (const TTimeRow *o : out->second)
                    if (o->room == t->room && o->from <= t->to && t->from <= o->to)
                        Violation(kGapKept, "a bill's time over its guest's checked-out time",
                                  QStringLiteral("%1 keeps %2; its guest was checked out %3")
                                      .arg(b.label, t->Text(), o->Text()));
        }
    }

    // The calls stored before a guest arrived in a room and stamped after his arrival (an exchange whose clock ran
    // ahead): the arrival (a check-in, a room change into the room, the undo of a check-out) found them stored, so
    // they were made before he came, and nobody's: it keeps each that no bill held as a row -3 of the arriving
    // stay, with its moment, and the row stays (only the reset of the serials removes it; a deleted record's
    // are kept, CheckKept). So every row -3 copies a call of its room, kept at an arrival of its stay there that
    // the row's moment lies in, stored before that arrival returned and stamped after its moment (the logs know
    // the moment only to its call: a stamp in those seconds is unsure), and on no other row (CheckRows); and every
    // call stored before an arrival began and stamped after its call returned is on a row -3, but where a bill of
    // the room that closed before the arrival may have taken it (for its stamp ahead: the bill keeps it, or its
    // undo keeps it for its stay's next bill).
    void CheckMadeBeforeArrival()
    {
        m_f.arrivalRows = static_cast<int>(m_madeBefore.size());
        std::map<std::pair<int, QString>, std::vector<const TTold *>> arrivals; // by stay and room
        for (const TSegment &seg : m_segments)
            arrivals[{seg.djlsh, seg.room}].push_back(seg.arrival);
        std::map<const TCall *, const TPosting *> rowOf;
        for (const TPosting &p : m_madeBefore) {
            const QString which = QStringLiteral("row %1 (call %2 #%3 kept at the arrival of stay %4 in %5 at %6)")
                                      .arg(p.id)
                                      .arg(p.table)
                                      .arg(p.hdId)
                                      .arg(p.djlsh)
                                      .arg(p.room, TimeText(p.written));
            const auto call = m_calls.find({p.table, p.hdId});
            if (call == m_calls.end()) {
                Violation(kMadeBefore, "a row -3 of a call that does not exist", which);
                continue;
            }
            const TCall &c = call->second;
            rowOf[&c] = &p;
            const QString example = QStringLiteral("%1: %2").arg(which, CallText(c));
            if (p.room != c.room || p.start != c.start || std::fabs(p.money - c.money) > 0.00005)
                Violation(kMadeBefore, "a row -3 that does not copy its call",
                          QStringLiteral("%1; the row says %2 at %3 (%4)")
                              .arg(example, p.room, TimeText(p.start), Money(p.money)));
            if (c.start <= p.written)
                Violation(kMadeBefore, "a row -3 of a call not stamped after the moment it keeps", example);
            // The arrival of its stay in its room whose call the row's moment lies in (the one the call was stored
            // before, where two are of one second).
            const TTold *arrival = nullptr;
            if (const auto found = arrivals.find({p.djlsh, p.room}); found != arrivals.end())
                for (const TTold *a : found->second)
                    if (p.written >= (a->begin + 999) / 1000 && p.written <= (a->ack + 999) / 1000 &&
                        (!arrival || (c.begin >= 0 && c.begin < a->ack)))
                        arrival = a;
            if (!arrival) {
                Violation(kMadeBefore, "a row -3 at no arrival of its stay in its room", example);
                continue;
            }
            const QString at = QStringLiteral("%1; the arrival (%2 by desk %3) ran from %4 to %5 ms")
                                   .arg(example, arrival->op)
                                   .arg(arrival->desk)
                                   .arg(arrival->begin)
                                   .arg(arrival->ack);
            if (c.begin < 0 || c.begin >= arrival->ack)
                Violation(kMadeBefore, "a row -3 of a call stored after its stay's arrival", at);
            switch (StampAgainst(c.start, arrival)) {
            case TStampAgainst::Before:
                Violation(kMadeBefore, "a row -3 of a call stamped before its stay's arrival", at);
                break;
            case TStampAgainst::Unsure:
                ++m_f.arrivalRowsUnsure;
                break;
            case TStampAgainst::After:
                break;
            }
        }
        // Every call stored before an arrival began and stamped after its call returned is on a row -3, but where a
        // bill of the room whose closing began before the arrival returned, and returned after the call's store
        // began, may have taken it.
        std::set<const TCall *> seen;
        for (const TSegment &seg : m_segments) {
            const TTold &a = *seg.arrival;
            const auto calls = m_roomCalls.find(seg.room);
            if (calls == m_roomCalls.end())
                continue;
            for (const TCall *c : calls->second) {
                if (c->ack < 0 || c->ack >= a.begin || StampAgainst(c->start, &a) != TStampAgainst::After ||
                    seen.count(c))
                    continue;
                if (rowOf.count(c)) {
                    seen.insert(c);
                    ++m_f.arrivalKept;
                    continue;
                }
                const auto bills = m_roomBills.find(seg.room);
                if (bills != m_roomBills.end() &&
                    std::any_of(bills->second.begin(), bills->second.end(), [&](const TBill *y) {
                        return !y->closing || (y->Begin() < a.ack && y->Ack() > c->begin);
                    }))
                    continue; // a bill may have held it as the guest arrived
                seen.insert(c);
                const auto posting = m_postingOf.find(c);
                const bool kept = std::any_of(m_keptForStay.begin(), m_keptForStay.end(), [c](const TPosting &k) {
                    return k.table == c->table && k.hdId == c->id;
                });
                Violation(
                    kMadeBefore,
                    posting != m_postingOf.end() ? "a call stored before a guest arrived, stamped after his "
                                                   "arrival, on a bill"
                    : kept ? "a call stored before a guest arrived, stamped after his arrival, kept for a stay's "
                             "next bill"
                           : "a call stored before a guest arrived, stamped after his arrival, on no row -3",
                    QStringLiteral("%1 was stored before stay %2 arrived in %3 (%4 by desk %5 from %6 to %7 ms)%8")
                        .arg(CallText(*c))
                        .arg(seg.djlsh)
                        .arg(seg.room, a.op)
                        .arg(a.desk)
                        .arg(a.begin)
                        .arg(a.ack)
                        .arg(posting != m_postingOf.end() && posting->second->bill
                                 ? QStringLiteral(", and is on ") + posting->second->bill->label
                                 : QString()));
            }
        }
    }

    // A check-out settled at the present whose guest's call came in after the settling (the desk placed it) and
    // that took the call is refused and settled again before it is confirmed: the bill moved. (A call its bill did
    // not take — stamped in a second another guest's closed time holds, or before a check-in time moved later —
    // leaves the bill as settled; CheckBilled says whether it should have.)
    void CheckSettled()
    {
        std::map<int, std::vector<const TCall *>> placed; // the "settling" calls by stay
        for (const auto &[key, c] : m_calls)
            if (c.kind == QLatin1String("settling") && c.ack >= 0)
                placed[c.placedFor].push_back(&c);
        for (const auto &[djlsh, outs] : m_checkOuts)
            for (const TTold *out : outs) {
                if (!out->entry.value(QStringLiteral("called")).toBool())
                    continue;
                ++m_f.settlingCalls;
                const bool again = out->entry.value(QStringLiteral("settledAgain")).toInt() > 0;
                if (again)
                    ++m_f.settlingRefused;
                const qint64 settled = out->entry.value(QStringLiteral("settled")).toVariant().toLongLong();
                for (const TCall *c : placed[djlsh]) {
                    const auto posting = m_postingOf.find(c);
                    if (again || c->ack < settled || c->begin > out->begin || posting == m_postingOf.end() ||
                        !posting->second->bill || posting->second->bill->closing != out)
                        continue;
                    Violation(kSettled, "a check-out confirmed without settling again after its guest's call came in",
                              QStringLiteral("%1 came in after the check-out of stay %2 in %3 by desk %4 was settled "
                                             "(from %5 ms) and is on its bill, confirmed from %6 to %7 ms without "
                                             "settling again")
                                  .arg(CallText(*c))
                                  .arg(djlsh)
                                  .arg(out->room)
                                  .arg(out->desk)
                                  .arg(settled)
                                  .arg(out->begin)
                                  .arg(out->ack));
                }
            }
    }

    void CheckKept()
    {
        // A call kept for a stay's next bill belongs to a stay in house, in the room of its call.
        for (const TPosting &p : m_keptForStay) {
            const auto stays = m_stayOf.find(p.djlsh);
            const bool inHouse =
                stays != m_stayOf.end() && std::any_of(stays->second.begin(), stays->second.end(),
                                                       [&p](const TStay *stay) { return stay->inHouse; });
            if (!inHouse)
                Violation(kKept, "a call kept for the next bill of a stay not in house",
                          QStringLiteral("row %1 (call %2 #%3) kept for stay %4")
                              .arg(p.id)
                              .arg(p.table)
                              .arg(p.hdId)
                              .arg(p.djlsh));
        }
        for (const auto &[djlsh, d] : m_deleted) {
            if (m_stayOf.count(djlsh) || m_raced.count(djlsh))
                continue;                              // reported
            std::map<int, std::pair<int, double>> now; // with the rows of no bill (-1, -3): they stay too
            for (const auto *rows : {&m_postings, &m_keptForStay, &m_madeBefore})
                for (const TPosting &p : *rows)
                    if (p.djlsh == djlsh) {
                        ++now[p.huanFangId].first;
                        now[p.huanFangId].second += p.money;
                    }
            for (const auto &[bill, read] : d->postings) {
                const std::pair<int, double> kept = now.count(bill) ? now[bill] : std::pair<int, double>{0, 0};
                if (kept.first != read.first || std::fabs(kept.second - read.second) > 0.00005)
                    Violation(kKept, "a deleted record's rows not kept",
                              QStringLiteral("stay %1 (deleted by desk %2), bill %3: %4 rows (%5) read before the "
                                             "deletion, %6 rows (%7) now")
                                  .arg(djlsh)
                                  .arg(d->told.desk)
                                  .arg(bill)
                                  .arg(read.first)
                                  .arg(Money(read.second))
                                  .arg(kept.first)
                                  .arg(Money(kept.second)));
                now.erase(bill);
            }
            for (const auto &[bill, kept] : now)
                Violation(kKept, "rows on a deleted record that it did not have",
                          QStringLiteral("stay %1 (deleted), bill %2: %3 rows now, none read before the deletion")
                              .arg(djlsh)
                              .arg(bill)
                              .arg(kept.first));
            std::map<int, std::vector<TTimeRow>> times;
            for (const auto *rows : {&m_times, &m_checkedOutTimes})
                for (const TTimeRow &t : *rows)
                    if (t.djlsh == djlsh)
                        times[t.huanFangId].push_back(t);
            const auto text = [](const std::vector<TTimeRow> &rows) {
                QStringList pieces;
                for (const TTimeRow &t : rows)
                    pieces << t.Text();
                return pieces.isEmpty() ? QStringLiteral("none") : pieces.join(QStringLiteral("; "));
            };
            const auto byStart = [](const TTimeRow &a, const TTimeRow &b) { return a.from < b.from; };
            for (auto [bill, read] : d->times) {
                std::vector<TTimeRow> kept = times.count(bill) ? times[bill] : std::vector<TTimeRow>();
                std::sort(read.begin(), read.end(), byStart);
                std::sort(kept.begin(), kept.end(), byStart);
                if (kept != read)
                    Violation(
                        kKept, "a deleted record's time not kept",
                        QStringLiteral("stay %1 (deleted by desk %2), bill %3: %4 read before the deletion, %5 now")
                            .arg(djlsh)
                            .arg(d->told.desk)
                            .arg(bill)
                            .arg(text(read), text(kept)));
                times.erase(bill);
            }
            for (const auto &[bill, kept] : times)
                Violation(kKept, "a time on a deleted record that it did not have",
                          QStringLiteral("stay %1 (deleted), bill %2: %3 now, none read before the deletion")
                              .arg(djlsh)
                              .arg(bill)
                              .arg(text(kept)));
        }
    }

    void CheckStored()
    {
        for (const auto &[djlsh, told] : m_checkIns) {
            const auto found = m_stayOf.find(djlsh);
            const size_t n = found == m_stayOf.end() ? 0 : found->second.size();
            const bool deleted = m_deleted.count(djlsh) > 0;
            if (deleted && n > 0 && !m_raced.count(djlsh))
                Violation(kStored, "a deleted record's stay still stored",
                          QStringLiteral("stay %1 (%2) is stored although desk %3 deleted its record at %4 ms")
                              .arg(djlsh)
                              .arg(found->second.front()->inHouse ? QStringLiteral("in house")
                                                                  : QStringLiteral("checked out"))
                              .arg(m_deleted[djlsh]->told.desk)
                              .arg(m_deleted[djlsh]->told.ack));
            else if (!deleted && n != 1)
                Violation(
                    kStored, "a stay not stored once",
                    QStringLiteral("stay %1 (checked in to %2) is stored %3 times").arg(djlsh).arg(told->room).arg(n));
        }
        for (const auto &[djlsh, rows] : m_stayOf) {
            if (!m_checkIns.count(djlsh))
                Violation(kStored, "a stay no desk was told of",
                          QStringLiteral("stay %1 in %2 is stored, but no desk was told of its check-in")
                              .arg(djlsh)
                              .arg(rows.front()->room));
            const int outs = static_cast<int>(m_checkOuts[djlsh].size());
            const int undos = static_cast<int>(m_undos[djlsh].size());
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
        for (const TTold *c : m_changes)
            if (--changes[ChangeKey(c->djlsh, c->from, c->to, c->time)] < 0 && !m_deleted.count(c->djlsh))
                Violation(kStored, "a room change not stored",
                          QStringLiteral("the room change of stay %1 from %2 to %3 at %4 is not stored")
                              .arg(c->djlsh)
                              .arg(c->from, c->to, TimeText(c->time)));
        for (const auto &[key, n] : changes)
            if (n > 0)
                Violation(
                    kStored, "a room change no desk was told of",
                    QStringLiteral("room change %1 is stored %2 more times than desks were told").arg(key).arg(n));
        for (const auto &[number, told] : m_toldCalls) {
            const auto found = m_callRows.find(number);
            const int rows = found == m_callRows.end() ? 0 : found->second;
            if (rows != 1)
                Violation(kStored, "a call not stored once",
                          QStringLiteral("call %1 is stored %2 times").arg(number).arg(rows));
        }
        for (const auto &[key, call] : m_calls)
            if (call.ack < 0)
                Violation(kStored, "a call the stream was not told of",
                          QStringLiteral("call %1 of %2 is stored, but the stream was not told so")
                              .arg(call.number, call.room));
    }

    // The rows a desk was told stored, against those stored: a deleted record's are gone with it.
    void CheckRows(const QString &what, const std::vector<const TTold *> &told,
                   const std::map<int, std::pair<int, qint64>> &rows)
    {
        std::set<int> acknowledged;
        for (const TTold *t : told) {
            acknowledged.insert(t->id);
            const auto row = rows.find(t->id);
            const bool deleted = m_deleted.count(t->djlsh) && !m_stayOf.count(t->djlsh);
            if (deleted && row != rows.end())
                Violation(kStored, "a deleted record's row left",
                          QStringLiteral("%1 %2 of stay %3 is stored, but the stay's record was deleted")
                              .arg(what)
                              .arg(t->id)
                              .arg(t->djlsh));
            else if (!deleted && (row == rows.end() || row->second.first != t->djlsh || row->second.second != t->cents))
                Violation(kStored, "a row not stored as told",
                          QStringLiteral("%1 %2 of stay %3 (%4) is not stored as told%5")
                              .arg(what)
                              .arg(t->id)
                              .arg(t->djlsh)
                              .arg(Yuan(t->cents))
                              .arg(m_deleted.count(t->djlsh)
                                       ? QStringLiteral(" (a desk deleted the stay's record, but the stay is stored)")
                                       : QString()));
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
    std::vector<TTold> m_told;
    std::map<int, const TTold *> m_checkIns;
    std::vector<const TTold *> m_consumption, m_deposits, m_changes;
    std::map<int, std::vector<const TTold *>> m_checkOuts, m_undos, m_edits; // by stay
    std::vector<TDeletion> m_deletions;
    std::map<int, const TDeletion *> m_deleted; // the first deletion of each stay
    std::set<int> m_raced;                      // stays whose deletion met an undo or a check-out
    std::map<QString, TTold> m_toldCalls;
    std::map<int, const TTold *> m_changeTold; // room-change row -> the change told
    // stored
    std::vector<TRoom> m_rooms;
    std::vector<TStay> m_stays;
    std::map<int, std::vector<const TStay *>> m_stayOf;
    std::map<int, std::vector<TChange>> m_stayChanges;
    std::map<int, std::pair<int, qint64>> m_consumptionRows, m_depositRows; // id -> (djlsh, cents)
    std::map<std::pair<QString, int>, TCall> m_calls;                       // (table, id)
    std::map<QString, int> m_callRows;                                      // by number
    std::map<QString, std::vector<const TCall *>> m_roomCalls;              // by room, by start
    std::vector<TPosting> m_postings;
    std::vector<TPosting> m_keptForStay; // rows kept for a stay's next bill (HuanFangId -1)
    std::vector<TPosting> m_madeBefore;  // rows of calls made before their stay arrived (HuanFangId -3)
    std::map<const TCall *, const TPosting *> m_postingOf;
    std::vector<TTimeRow> m_times;
    std::vector<TTimeRow> m_checkedOutTimes; // rows -2: the times stays were checked out before their undo
    std::map<std::pair<int, int>, std::vector<const TTimeRow *>> m_billTimes; // by bill, by start
    // the bills
    std::vector<TBill> m_bills;  // in force and deleted
    std::vector<TBill> m_undone; // check-outs undone
    std::map<std::pair<int, int>, TBill *> m_billOf;
    std::map<QString, std::vector<const TBill *>> m_roomBills; // every bill of a room: in force, deleted, undone
    // who had the rooms
    std::vector<TSegment> m_segments;
    std::vector<TGap> m_gaps;
    std::map<QString, std::vector<const TSegment *>> m_roomSegments;
    std::map<QString, std::vector<const TGap *>> m_roomGaps;
    std::map<const TTold *, const TSegment *> m_segmentLeftBy; // the operation that ended a stay's time there
};

} // namespace

QStringList TSoakFindings::Featured()
{
    return {QStringLiteral("check-in typed earlier"),
            QStringLiteral("check-in time changed earlier"),
            QStringLiteral("check-in time changed later"),
            QStringLiteral("check-out stated earlier"),
            QStringLiteral("check-out stated later"),
            QStringLiteral("room change stated earlier"),
            QStringLiteral("room change stated later"),
            QStringLiteral("stay undone twice in turn"),
            QStringLiteral("check-out undone after another guest"),
            QStringLiteral("two guests of a room undone in turn"),
            QStringLiteral("three guests of a room undone in turn"),
            QStringLiteral("check-out record deleted"),
            QStringLiteral("check-out undone after a later guest's record was deleted"),
            QStringLiteral("call reported late"),
            QStringLiteral("call stamped ahead"),
            QStringLiteral("call stamped behind"),
            QStringLiteral("call stored between settling and confirming"),
            QStringLiteral("call made in the empty room before an undo"),
            QStringLiteral("call stamped ahead, reported after its guest's bill closed")};
}

int TSoakFindings::Operations() const
{
    int n = 0;
    for (const auto &[op, counts] : outcomes)
        if (op != QLatin1String("call") && op != QLatin1String("undotwice") && op != QLatin1String("undointurn") &&
            op != QLatin1String("deletethenundo")) // their steps count on their own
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
    r += QStringLiteral("outcomes (done / refused / error; idle: the window's list was empty; undotwice: its steps "
                        "count as undo and checkout as well):\n");
    for (const auto &[op, counts] : outcomes)
        r += QStringLiteral("  %1 %2 / %3 / %4; %5\n")
                 .arg(op, -12)
                 .arg(Outcomes(op, QStringLiteral("done")))
                 .arg(Outcomes(op, QStringLiteral("refused")))
                 .arg(Outcomes(op, QStringLiteral("error")))
                 .arg(Outcomes(op, QStringLiteral("idle")));
    r += QStringLiteral("  check-outs settled again after their bill moved: %1\n").arg(settledAgain);
    r += QStringLiteral("what was done (times typed or stated, records undone and deleted, calls stamped):\n");
    for (const QString &kind : Featured()) {
        const auto count = featured.find(kind);
        r += QStringLiteral("  %1 %2\n").arg(kind, -58).arg(count == featured.end() ? 0 : count->second);
    }
    std::vector<std::pair<int, QString>> reasons;
    for (const auto &[reason, count] : refusals)
        reasons.push_back({count, reason});
    std::sort(reasons.rbegin(), reasons.rend());
    r += QStringLiteral("refusals:\n");
    for (size_t i = 0; i < reasons.size() && i < 16; ++i)
        r += QStringLiteral("  %1  %2\n").arg(reasons[i].first, 6).arg(reasons[i].second);
    r += QStringLiteral("bills: %1 in force, %2 of deleted records, %3 check-outs undone; %4 rows of calls, %5 rows "
                        "of times\n")
             .arg(bills)
             .arg(deletedBills)
             .arg(undoneBills)
             .arg(postings)
             .arg(timeRows);
    r += QStringLiteral("calls: %1 stored, %2 on no bill; made while a guest surely had the room %3, while nobody "
                        "had it %4, while guests came or went %5\n")
             .arg(storedCalls)
             .arg(freeCalls)
             .arg(callsByGuest)
             .arg(callsInEmptyRoom)
             .arg(callsUnsure);
    r += QStringLiteral("  stamped ahead, stored before the next guest's arrival (nobody's but by a stamp before it): "
                        "reported after the bill of the guest who made them closed %1, made and reported while the "
                        "room stood empty %2; on no bill %3; rows on a bill %4: their maker's by a stamp before the "
                        "arrival %5, excused (a stamp before it in a time stated before the guest came, or in its "
                        "seconds) %6\n")
             .arg(arrivalAfterBill)
             .arg(arrivalEmptyRoom)
             .arg(arrivalFree)
             .arg(arrivalPaid)
             .arg(arrivalOnMaker)
             .arg(arrivalExcused);
    r += QStringLiteral("  rows -3 (stored before their stay's arrival, stamped after it: nobody's) %1, stamped in the "
                        "seconds of the arrival (unsure) %2; calls stored before an arrival began and stamped after "
                        "it returned on a row -3: %3\n")
             .arg(arrivalRows)
             .arg(arrivalRowsUnsure)
             .arg(arrivalKept);
    r += QStringLiteral("  the stated limit (stamped ahead, reported after the bill of the guest who made them closed "
                        "and after the next guest's arrival began: known by their stamp alone) %1: on a bill that may "
                        "have taken them by their stamp %2, on their maker's bill or unsure %3, on no bill %4\n")
             .arg(limitAfterBill)
             .arg(limitTakenByStamp)
             .arg(limitOnMaker)
             .arg(limitFree);
    r += QStringLiteral("  stamped ahead, taken as made at their stamp (it had passed when their guest's bill closed): "
                        "%1; given back by an undo after their stamp had passed: %2; stamped into the time their "
                        "guest's bill was settled and closed, or stored as it closed (not known which): %3\n")
             .arg(aheadAsStamped)
             .arg(aheadGivenBack)
             .arg(aheadUnsure);
    r += QStringLiteral("  due on their guest's bill (made in its stated time, stored before it closed): %1, on it %2, "
                        "off it where another guest's stated time reached over it %3; stored while it closed (not "
                        "due) %4\n")
             .arg(dueCalls)
             .arg(dueOnBill)
             .arg(dueExcused)
             .arg(dueWhileClosing);
    r += QStringLiteral("  rows whose call was made while their guest surely had the room %1, while he may have had it "
                        "%2; while he surely had not: another guest had it %3, nobody had it %4, he was checked out "
                        "before his undo %5, of which excused (a stated time reached over it, the stated limit) %6\n")
             .arg(paidByHolder)
             .arg(paidUnsure)
             .arg(paidWhileOther)
             .arg(paidInEmptyRoom)
             .arg(paidWhileCheckedOut)
             .arg(paidExcused);
    r += QStringLiteral("  check-outs whose guest's call came in between settling and confirming %1, refused and "
                        "settled again %2\n")
             .arg(settlingCalls)
             .arg(settlingRefused);
    r += QStringLiteral("  seconds of the bills' stated times their guests surely had: %1, in their closed time %2, "
                        "not where another guest's stated time reached over them %3; seconds of the closed times their "
                        "guests surely had not, where their stated time reached over them %4\n")
             .arg(secondsDue)
             .arg(secondsHeld)
             .arg(secondsExcused)
             .arg(secondsForeignExcused);
    r += QStringLiteral("  checked-out times kept by the undos (rows -2): %1, holding %2 s their guests were surely "
                        "checked out\n")
             .arg(checkedOutRows)
             .arg(secondsCheckedOut);
    if (!excused.empty())
        r += QStringLiteral("the slack taken (where the stated times cannot tell), by reason:\n");
    for (const auto &[reason, count] : excused) {
        r += QStringLiteral("  %1  %2\n").arg(count, 6).arg(reason);
        const auto examples = excusedExamples.find(reason);
        if (examples != excusedExamples.end())
            for (const QString &e : examples->second)
                r += QStringLiteral("         - %1\n").arg(e);
    }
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
    dump(QStringLiteral("postings.tsv"),
         QStringLiteral("select Id, HdTable, HdId, djlsh, HuanFangId, RoomNum, startDateTime, callMoney, XieRuTime "
                        "from ZhangDanHuaDan order by Id"));
    dump(QStringLiteral("times.tsv"),
         QStringLiteral("select Id, djlsh, HuanFangId, RoomNum, FromTime, ToTime, XieRuTime "
                        "from ZhangDanShiDuan order by Id"));
    QStringList calls;
    for (const char *table : kCallTables)
        calls << QStringLiteral("select '%1', id, callNum, UserName, startDateTime, callMoney from %1")
                     .arg(QString::fromLatin1(table).toLower());
    dump(QStringLiteral("calls.tsv"), calls.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 5, 3"));
}

TSoakFindings CheckSoak(const TSoakRun &run, double seconds)
{
    TSoakFindings findings;
    findings.seconds = seconds;
    TChecker(run, findings).Run();
    return findings;
}
