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
// The call tables a bill reads.
const char *const kCallTables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"};

enum TInvariantId {
    kKey,
    kRooms,
    kChains,
    kBills,
    kPhone,
    kOnce,
    kInTime,
    kTimes,
    kBilled,
    kKept,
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
    "every row's call lies in its bill's room and time, in no other guest's closed time",
    "every closed bill keeps the time its guest had the room",
    "every call stored before a bill closed, in its time and in no other guest's closed time, is on it",
    "an undone check-out's calls and time are gone, a deleted record's kept",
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

struct TCall {
    QString table; // lower case
    int id = 0;
    QString number, room;
    qint64 start = 0;
    double money = 0;
    qint64 begin = -1, ack = -1; // when its store began and returned; -1: the stream was not told it was stored
    bool late = false;           // reported late: it started well before it was stored
    int rows = 0;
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
    std::map<int, TTimeRow> times;                  // HuanFangId -> its time
};

// --- the bills --------------------------------------------------------------------------------------------------

enum class TBillState { InForce, Deleted, Undone };

// A closed bill: a check-out (huanFangId 0) or the room change `huanFangId` of stay `djlsh`, closing the stay's
// time in `room` from `from` to `stated`, that is the time its guest had the room up to `end` (the end stated or
// `closed`, the moment it closed, whichever came first). An undone check-out's moment is gone with its record:
// it lies within its closing call, so its time reached `sureEnd` at least and `end` at most.
struct TBill {
    int djlsh = 0, huanFangId = 0;
    QString room;
    qint64 from = 0, stated = 0, closed = 0, end = 0, sureEnd = 0;
    TBillState state = TBillState::InForce;
    const TTold *closing = nullptr; // the desk's closing operation (nullptr: none found)
    const TTold *undo = nullptr;    // undone: the undo
    bool figureKnown = false;
    double figure = 0; // dhFei or DianHuaFei (a deleted record's as read)
    QString label;
    std::vector<const TPosting *> postings;

    qint64 Begin() const { return closing ? closing->begin : -1; }
    qint64 Ack() const { return closing ? closing->ack : -1; }
    // Its time held the call (an undone one's may have).
    bool Covers(const TCall &c) const { return c.room == room && from <= c.start && c.start <= end; }
    bool SurelyCovers(const TCall &c) const { return c.room == room && from <= c.start && c.start <= sureEnd; }
    // Whether it may have been in force while bill `b` closed: its closing began before b's returned, and it
    // was not undone, or its undo returned after b's closing began.
    bool MayHoldWhile(const TBill &b) const { return Begin() < b.Ack() && (!undo || undo->ack > b.Begin()); }
    // Whether it surely was: its closing returned before b's began, and it was not undone, or its undo began
    // after b's closing returned.
    bool SurelyHeldWhile(const TBill &b) const
    {
        return Ack() >= 0 && b.Begin() >= 0 && Ack() < b.Begin() && (!undo || undo->begin > b.Ack());
    }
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
        BuildBills();
        CheckPostings();
        CheckPhoneFigures();
        CheckTimes();
        CheckBilled();
        CheckKept();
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
                if (t.time != t.shown)
                    ++m_f.featured[t.time < t.shown ? QStringLiteral("room change stated earlier")
                                                    : QStringLiteral("room change stated later")];
            } else if (t.op == QLatin1String("checkout")) {
                m_checkOuts[t.djlsh].push_back(&t);
                if (t.time != t.shown)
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
            d.times[time.huanFangId] = time;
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
            m_times.push_back(t);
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
                // moment, up to the next whole second, on the host's clock).
                const TTold &out = *outs[k];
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
                b.stated = out.time;
                b.closed = (out.ack + 999) / 1000 + 1;
                b.end = std::min(b.stated, b.closed);
                b.sureEnd = std::min(b.stated, out.begin / 1000);
                b.state = TBillState::Undone;
                b.closing = &out;
                b.undo = undos[k];
                b.label = QStringLiteral("the undone check-out of stay %1 in %2 (%3 – %4)")
                              .arg(djlsh)
                              .arg(out.room, TimeText(b.from), TimeText(b.stated));
                m_undone.push_back(b);
            }
        }
        // The last check-out told before a moment (ms), of those not undone.
        const auto lastCheckOut = [this](int djlsh, qint64 before) -> const TTold * {
            const std::vector<const TTold *> &outs = m_checkOuts[djlsh];
            const size_t undone = m_undos[djlsh].size();
            for (size_t k = outs.size(); k-- > undone;)
                if (outs[k]->begin < before)
                    return outs[k];
            return nullptr;
        };
        for (const TStay &s : m_stays) {
            const std::vector<TChange> &changes = m_stayChanges[s.djlsh];
            if (!s.inHouse)
                m_bills.push_back(CheckOutBill(s, changes, TBillState::InForce, lastCheckOut(s.djlsh, kNever)));
            for (size_t i = 0; i < changes.size(); ++i)
                m_bills.push_back(ChangeBill(changes[i], i > 0 ? &changes[i - 1] : nullptr, TBillState::InForce));
        }
        for (const auto &[djlsh, d] : m_deleted) {
            if (m_stayOf.count(djlsh) || m_raced.count(djlsh))
                continue; // not deleted after all, or not what was read: reported
            m_bills.push_back(
                CheckOutBill(d->record, d->changes, TBillState::Deleted, lastCheckOut(djlsh, d->told.begin)));
            for (size_t i = 0; i < d->changes.size(); ++i)
                m_bills.push_back(ChangeBill(d->changes[i], i > 0 ? &d->changes[i - 1] : nullptr, TBillState::Deleted));
        }
        for (TBill &b : m_bills) {
            m_billOf[{b.djlsh, b.huanFangId}] = &b;
            m_roomBills[b.room].push_back(&b);
            ++(b.state == TBillState::Deleted ? m_f.deletedBills : m_f.bills);
        }
        for (const TBill &u : m_undone)
            m_roomBills[u.room].push_back(&u);
        m_f.undoneBills = static_cast<int>(m_undone.size());
        // The check-outs undone after another guest had their room and left: another stay's bill of the room closed
        // after the check-out and before the undo.
        for (const TBill &u : m_undone) {
            const auto left = [&u](const TBill *y) {
                return y->djlsh != u.djlsh && y->Begin() > u.Ack() && y->Ack() >= 0 && y->Ack() < u.undo->begin;
            };
            const std::vector<const TBill *> &room = m_roomBills[u.room];
            if (std::any_of(room.begin(), room.end(), left))
                ++m_f.featured[QStringLiteral("check-out undone after another guest")];
        }
    }

    // The room changes of a stay, stored or of its deleted record, in the order written.
    std::vector<TChange> ChangesOf(int djlsh)
    {
        const auto deleted = m_deleted.find(djlsh);
        if (deleted != m_deleted.end() && !m_stayOf.count(djlsh))
            return deleted->second->changes;
        return m_stayChanges[djlsh];
    }

    void CheckPostings()
    {
        std::map<std::pair<QString, int>, std::vector<TPosting *>> byCall;
        for (TPosting &p : m_postings)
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
                Violation(kInTime, "a row of a call that does not exist", which);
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
                    Violation(kInTime, "a row of no bill", QStringLiteral("%1: no such bill").arg(which));
                continue;
            }
            const TBill &b = *bill->second;
            p.bill = &b;
            const TCall &c = *p.call;
            const QString example = QStringLiteral("%1, call %2 of %3 at %4 (%5): %6")
                                        .arg(which, c.number, c.room, TimeText(c.start), Money(c.money), b.label);
            if (p.written != b.closed) {
                if (b.huanFangId == 0)
                    Violation(kKept, "a row of an earlier (undone) check-out on the stay's check-out",
                              QStringLiteral("%1; the row was written %2").arg(example, TimeText(p.written)));
                else
                    Violation(kInTime, "a row that does not keep its bill's moment",
                              QStringLiteral("%1; the row was written %2").arg(example, TimeText(p.written)));
            }
            if (p.room != c.room || p.start != c.start || std::fabs(p.money - c.money) > 0.00005)
                Violation(kInTime, "a row that does not copy its call",
                          QStringLiteral("%1; the row says %2 at %3 (%4)")
                              .arg(example, p.room, TimeText(p.start), Money(p.money)));
            if (c.room != b.room)
                Violation(kInTime, "a call of another room on a bill", example);
            else if (c.start < b.from)
                Violation(kInTime, "a call before its bill's time", example);
            else if (c.start > b.stated)
                Violation(kInTime, "a call after its bill's stated end", example);
            else if (c.start > b.closed)
                Violation(kInTime, "a call started after its bill closed", example);
            if (c.begin >= 0 && b.Ack() >= 0 && c.begin > b.Ack())
                Violation(kInTime, "a call stored after its bill's closing returned",
                          QStringLiteral("%1; stored %2 ms after").arg(example).arg(c.begin - b.Ack()));
            if (const TBill *other = OtherGuestsTime(c, b, true))
                Violation(kInTime, "a call of another guest's closed time on a bill",
                          QStringLiteral("%1; but %2 held that time from %3 ms on%4")
                              .arg(example, other->label)
                              .arg(other->Ack())
                              .arg(other->undo
                                       ? QStringLiteral(" until its undo began at %1 ms").arg(other->undo->begin)
                                       : QString()));
            bill->second->postings.push_back(&p);
        }
        for (const auto &[key, call] : m_calls)
            if (call.ack >= 0) {
                ++m_f.storedCalls;
                if (call.late)
                    ++m_f.featured[QStringLiteral("call reported late")];
                if (!m_postingOf.count(&call))
                    ++m_f.freeCalls;
            }
    }

    // Another stay's bill whose time held call `c` while bill `b` closed: surely (its time surely held the call,
    // it closed before b's closing began and was not undone before b's returned), or, with !surely, possibly.
    const TBill *OtherGuestsTime(const TCall &c, const TBill &b, bool surely) const
    {
        const auto room = m_roomBills.find(c.room);
        if (room == m_roomBills.end())
            return nullptr;
        for (const TBill *y : room->second)
            if (y->djlsh != b.djlsh &&
                (surely ? y->SurelyCovers(c) && y->SurelyHeldWhile(b) : y->Covers(c) && y->MayHoldWhile(b)))
                return y;
        return nullptr;
    }

    // The time rows against the bills: each bill in force or deleted keeps one, the time its guest had the room
    // (from its start there to its end, closed at its moment); no other bill keeps one.
    void CheckTimes()
    {
        std::map<std::pair<int, int>, std::vector<const TTimeRow *>> byBill;
        for (const TTimeRow &t : m_times)
            byBill[{t.djlsh, t.huanFangId}].push_back(&t);
        m_f.timeRows = static_cast<int>(m_times.size());
        for (const auto &[key, rows] : byBill) {
            const auto [djlsh, huanFangId] = key;
            const TTimeRow &t = *rows.front();
            const QString which =
                QStringLiteral("the time of stay %1's bill %2 (%3)").arg(djlsh).arg(huanFangId).arg(t.Text());
            if (rows.size() > 1)
                Violation(kTimes, "a bill with two times",
                          QStringLiteral("%1 and %2 more").arg(which).arg(rows.size() - 1));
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
            if (b.from > b.end)
                continue; // its guest had no time there to keep
            const TTimeRow expected{djlsh, huanFangId, b.room, b.from, b.end, b.closed};
            if (!(t == expected))
                Violation(kTimes, "a bill's time not the time its guest had the room",
                          QStringLiteral("%1 keeps %2, its guest had %3").arg(b.label, t.Text(), expected.Text()));
        }
        for (const TBill &b : m_bills)
            if (b.from <= b.end && !byBill.count({b.djlsh, b.huanFangId}))
                Violation(kTimes, "a closed bill without its time", QStringLiteral("%1 keeps no time").arg(b.label));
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

    // Every call of a bill's time stored before its closing began is on it, unless another bill that may have
    // closed first holds it, or another guest's closed time that may have been in force while it closed held it.
    void CheckBilled()
    {
        for (const TBill &b : m_bills) {
            if (b.Begin() < 0)
                continue; // no closing told: the stored check reports it
            for (const TCall *c : m_roomCalls[b.room]) {
                if (c->start > b.end)
                    break;
                if (c->ack < 0 || c->ack >= b.Begin() || !b.Covers(*c))
                    continue;
                ++m_f.dueCalls;
                const auto posting = m_postingOf.find(c);
                const TBill *holder = posting == m_postingOf.end() ? nullptr : posting->second->bill;
                if (holder == &b) {
                    ++m_f.dueOnBill;
                    continue;
                }
                if (!holder && posting != m_postingOf.end()) {
                    ++m_f.dueElsewhere; // on a bill not known (one of a deletion reported)
                    continue;
                }
                // On another bill that may have closed first.
                if (holder && (holder->Begin() < 0 || holder->Begin() < b.Ack())) {
                    ++m_f.dueElsewhere;
                    if (holder->Ack() < 0 || holder->Ack() >= b.Begin())
                        ++m_f.dueOverlapping;
                    continue;
                }
                if (OtherGuestsTime(*c, b, false)) {
                    ++m_f.dueCovered;
                    if (!OtherGuestsTime(*c, b, true))
                        ++m_f.dueOverlapping;
                    continue;
                }
                const QString example =
                    QStringLiteral("call %1 of %2 at %3 (%4, stored %5 ms before the closing "
                                   "began) is %6; %7")
                        .arg(c->number, c->room, TimeText(c->start), Money(c->money))
                        .arg(b.Begin() - c->ack)
                        .arg(holder ? QStringLiteral("on ") + holder->label : QStringLiteral("on no bill"), b.label);
                Violation(kBilled,
                          holder ? "a call on a bill that closed after the one whose time held it"
                                 : "a call stored before a bill closed, in its time, on no bill",
                          example);
            }
        }
    }

    void CheckKept()
    {
        for (const auto &[djlsh, d] : m_deleted) {
            if (m_stayOf.count(djlsh) || m_raced.count(djlsh))
                continue; // reported
            std::map<int, std::pair<int, double>> now;
            for (const TPosting &p : m_postings)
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
            std::map<int, TTimeRow> times;
            for (const TTimeRow &t : m_times)
                if (t.djlsh == djlsh)
                    times[t.huanFangId] = t;
            for (const auto &[bill, read] : d->times) {
                const auto kept = times.find(bill);
                if (kept == times.end() || !(kept->second == read))
                    Violation(
                        kKept, "a deleted record's time not kept",
                        QStringLiteral("stay %1 (deleted by desk %2), bill %3: %4 read before the deletion, %5 now")
                            .arg(djlsh)
                            .arg(d->told.desk)
                            .arg(bill)
                            .arg(read.Text(), kept == times.end() ? QStringLiteral("none") : kept->second.Text()));
                times.erase(bill);
            }
            for (const auto &[bill, kept] : times)
                Violation(kKept, "a time on a deleted record that it did not have",
                          QStringLiteral("stay %1 (deleted), bill %2: %3 now, none read before the deletion")
                              .arg(djlsh)
                              .arg(bill)
                              .arg(kept.Text()));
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
    std::map<const TCall *, const TPosting *> m_postingOf;
    std::vector<TTimeRow> m_times;
    // the bills
    std::vector<TBill> m_bills;  // in force and deleted
    std::vector<TBill> m_undone; // check-outs undone
    std::map<std::pair<int, int>, TBill *> m_billOf;
    std::map<QString, std::vector<const TBill *>> m_roomBills; // every bill of a room: in force, deleted, undone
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
            QStringLiteral("check-out record deleted"),
            QStringLiteral("call reported late")};
}

int TSoakFindings::Operations() const
{
    int n = 0;
    for (const auto &[op, counts] : outcomes)
        if (op != QLatin1String("call") && op != QLatin1String("undotwice")) // its steps count on their own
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
    r += QStringLiteral("times typed or stated, records undone and deleted (done):\n");
    for (const QString &kind : Featured()) {
        const auto count = featured.find(kind);
        r += QStringLiteral("  %1 %2\n").arg(kind, -38).arg(count == featured.end() ? 0 : count->second);
    }
    std::vector<std::pair<int, QString>> reasons;
    for (const auto &[reason, count] : refusals)
        reasons.push_back({count, reason});
    std::sort(reasons.rbegin(), reasons.rend());
    r += QStringLiteral("refusals:\n");
    for (size_t i = 0; i < reasons.size() && i < 16; ++i)
        r += QStringLiteral("  %1  %2\n").arg(reasons[i].first, 6).arg(reasons[i].second);
    r += QStringLiteral("calls checked: %1 bills in force, %2 of deleted records, %3 check-outs undone; %4 rows of "
                        "calls, %5 rows of times; %6 calls stored, %7 of them reported late, %8 on no bill; %9 times "
                        "a call was in a bill's time and stored before it closed: %10 on that bill, %11 on another "
                        "that may have closed first, %12 off it in another guest's closed time that may have been "
                        "in force as it closed (%13 of these two only because closings or undos overlapped in "
                        "time)\n")
             .arg(bills)
             .arg(deletedBills)
             .arg(undoneBills)
             .arg(postings)
             .arg(timeRows)
             .arg(storedCalls)
             .arg(featured.count(QStringLiteral("call reported late"))
                      ? featured.at(QStringLiteral("call reported late"))
                      : 0)
             .arg(freeCalls)
             .arg(dueCalls)
             .arg(dueOnBill)
             .arg(dueElsewhere)
             .arg(dueCovered)
             .arg(dueOverlapping);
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
