// Random histories of one or two rooms, each with its phone user: guests check in (at the moment, or with the
// time typed earlier), have their check-in time changed (also after a room change), make calls (reported at
// once, late by minutes to an hour, or stamped ahead by an exchange whose clock runs fast; ordinary local calls
// with the free limit on or off), move between the rooms, check out singly or with their team (the time stated
// as the moment, earlier or later), have a check-out undone (also again and again) or its record deleted, and
// now and then, with nobody in house, the registration serials are reset. Every step runs through the record
// operation a window calls.
//
// The checks are written from the facts of each history, not from the rule the program applies: who was in
// which room from when to when as the steps stated it, when each call was stored, which bills closed when and
// what they covered, which were undone, deleted or reset. After every step:
//   - no call is on two bills, and every figure (check-out, room change) is the sum of its bill's calls;
//   - a bill holds only charged calls of its room that started in its guest's time there and were stored
//     before it closed, and never a call made while another guest's closed bill covered the room;
//   - a call stays on its bill until that bill is undone or reset; a bill's time is the time its guest had the
//     room, from his check-in or arrival to the end stated or the moment it closed, whichever came first;
//   - a stay in house is charged only such calls of its time up to the present, held by no bill;
//   - a guest who typed no time and was never undone has on his bill (or, in house, in his figure) every
//     charged call made in his room while he was there and stored before his bill closed, unless another
//     guest's closed bill covered it (two stays touching in one second).
// At the end, a history whose bills closed in different seconds is replayed through the upgrade of a database
// that kept no calls and times: every call the upgrade can know about (stored before any bill covering it
// closed, covered by no bill undone, deleted or reset) is on the same bill, and every bill has the same time.
// Each call costs its own power of two in fen, so a figure says exactly which calls it holds.
//
// VEXO_PROPERTY_SEED sets the first history's seed (history i has seed + i), VEXO_PROPERTY_HISTORIES how many
// run. A failing history prints its seed, its steps and the shortest run of them found that still fails.
#include "hotel/UHuanFangJiLu.h"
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
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>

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
    bool free = false; // an ordinary local call within the free limit, while those are not counted
    QDateTime start;
    int storedStep = 0;
    // A call a guest's bill may hold: made on a room's phone, not under an account code, not free.
    bool Charged() const { return user != kFrontDesk && !account && !free; }
};

enum class TStayState { InHouse, CheckedOut, Deleted, Reset };

struct TStay {
    QString name; // A, B, … in the order of the check-ins
    int step = 0; // the step that checked it in: how steps name it
    int djlsh = 0;
    int team = 0;
    int room = 0;
    QDateTime djTime; // its check-in, or its arrival in the room, as stated (or typed over by an edit)
    QDateTime from;   // since when it had the room: that, or for an arrival stated later, when it was written
    bool moved = false;
    bool typed = false;  // a time of its own was typed: a check-in, an edit, a move or a departure
    bool undone = false; // a check-out of it was undone
    TStayState state = TStayState::InHouse;
    QDateTime jzTime; // its last check-out as stated
};

// A bill that closed: whose it was, the room and the time its guest had it (from the stay's time there to the
// end stated or the moment it closed, whichever came first), when it closed, and whether it still holds.
struct TBill {
    TBillKey key;
    QString name;
    int stay = 0; // index into the stays
    int room = 0;
    QDateTime from, stated, closedAt, to;
    int closedStep = 0;
    int endedStep = -1; // the undo or the reset that took it away
    bool deleted = false;
    bool InForce() const { return endedStep < 0; }
    // In force at the moment bill `other`, closed later, closed.
    bool InForceWhen(const TBill &other) const
    {
        return closedStep < other.closedStep && (endedStep < 0 || endedStep > other.closedStep);
    }
    bool Covers(const TCall &c) const { return c.user == room && from <= c.start && c.start <= to; }
};

struct TFacts {
    std::vector<TCall> calls;
    std::vector<TStay> stays;
    std::vector<TBill> bills;

    TStay *StayOfStep(int step)
    {
        for (TStay &s : stays)
            if (s.step == step)
                return &s;
        return nullptr;
    }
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
    // A closed bill of another guest than stay `stay`'s, in force when `when` holds, that covered the call.
    const TBill *OthersCover(const TCall &c, int stay, const std::function<bool(const TBill &)> &when) const
    {
        for (const TBill &b : bills)
            if (b.stay != stay && when(b) && b.Covers(c))
                return &b;
        return nullptr;
    }
    QString BillName(int bill) const { return bill < 0 ? QStringLiteral("no bill") : bills[size_t(bill)].name; }
};

// --- Steps -----------------------------------------------------------------------------------------------

enum class TKind { CheckIn, Call, CheckOut, TeamCheckOut, Move, Undo, Delete, Edit, Reset };

inline const char *KindName(TKind kind)
{
    switch (kind) {
    case TKind::CheckIn:
        return "check-in";
    case TKind::Call:
        return "call";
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
    }
    return "?";
}

struct TStep {
    int id = 0; // its place in the history as first run
    TKind kind = TKind::Call;
    QDateTime clock;   // SQLite: the workstation's clock, the server's time; the server keeps its own
    QDateTime time;    // typed or stated (a call's start); invalid: the moment
    int room = 0;      // CheckIn, Call (or kFrontDesk): the room; Move: the room moved to
    int stay = -1;     // the step that checked the stay in
    bool both = false; // TeamCheckOut: with the team's other room in house
    bool team = false; // CheckIn: a room of a team
    int table = 0;     // Call
    bool account = false;
};

enum class TOutcome { Done, Refused, Skipped };

// A fault of the program: a failure no clerk should see, or books that contradict the facts.
struct TFault {
    QString text;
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

    // One history as it runs.
    struct TRun {
        quint64 seed = 0;
        bool twoRooms = true;
        bool untyped = false;  // nobody types a time, nothing is undone
        bool countAll = true;  // every ordinary local call counts; else those within the free limit are free
        int freeBelowBit = -1; // with !countAll: local calls up to this bit's cost are free
        TFacts facts;
        std::vector<TStep> steps;
        QStringList log;
        QDateTime base;                 // where its clock began
        qint64 shift = 0;               // a replay on the server: its times moved by this many seconds
        QDateTime clock;                // SQLite: the clock of the last step
        QDateTime now;                  // the time of the last step
        int step = -1;                  // the step run last
        std::vector<QDateTime> moments; // times the history has used (for steps on their boundaries)
        int lastOut = -1;               // the stay checked out last
        bool everyStep = true;          // the charges of the stays in house checked after every step
        std::vector<int> postedTo;      // by call: the bill the books had it on at the last check, or -1
        bool replayed = false;          // its end was compared with the upgrade's replay
    };

    // What all histories of a run did.
    struct TTally {
        int histories = 0, steps = 0, failed = 0, replayed = 0, replayCalls = 0;
        std::map<QString, int> outcomes;
    };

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

    // A bill of the stay closed at `written` over its time in its room up to the end `stated`.
    void Closed(TRun &r, int stay, const TBillKey &key, const QString &name, const QDateTime &stated,
                const QDateTime &written)
    {
        const TStay &s = r.facts.stays[size_t(stay)];
        TBill b;
        b.key = key;
        b.name = name;
        b.stay = stay;
        b.room = s.room;
        b.from = s.from;
        b.stated = stated;
        b.closedAt = written;
        b.to = std::min(stated, written);
        b.closedStep = r.step;
        r.facts.bills.push_back(b);
        r.moments.push_back(stated);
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

    // Runs one step through the record operations and notes its facts when it was done.
    TOutcome Execute(TRun &r, const TStep &s, QString &what)
    {
        TFacts &f = r.facts;
        QDateTime now;
        if (Pg()) {
            now = ServerNow();
        } else {
            qvclock::SetFixedNow(s.clock);
            now = s.clock;
        }
        r.now = now;
        r.step = s.id;
        const bool typed = s.time.isValid();
        const QDateTime t = typed ? s.time.addSecs(r.shift) : now;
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
            added.typed = typed;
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
            c.start = t;
            c.storedStep = s.id;
            f.calls.push_back(c);
            r.moments.push_back(t);
            what = QStringLiteral("c%1: %2%3%4 %5 #%6 started %7")
                       .arg(bit)
                       .arg(UserName(s.room), s.account ? QStringLiteral(" under an account code") : QString(),
                            c.free ? QStringLiteral(" free") : QString(), c.table)
                       .arg(c.id)
                       .arg(TimeText(t));
            return TOutcome::Done;
        }
        case TKind::CheckOut: {
            if (!stay || stay->state != TStayState::InHouse || stay->team > 0)
                return TOutcome::Skipped;
            TRoomOption out;
            out.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
            if (!Try(refusal, [&] {
                    out.CalcCharges(true, t);
                    out.jzYuan = QStringLiteral("收银员");
                    out.jzStyle = QStringLiteral("现金");
                    out.CheckOut();
                }))
                return refused(t < stay->djTime);
            const QDateTime written = CheckOutWritten(stay->djlsh);
            CheckWritten(written, now, "check-out record");
            Closed(r, IndexOf(r, stay), {stay->djlsh, 0}, stay->name + QStringLiteral("'s check-out"), t, written);
            stay->state = TStayState::CheckedOut;
            stay->jzTime = t;
            stay->typed = stay->typed || typed;
            r.lastOut = stay->step;
            what = QStringLiteral("%1 checks out, %2").arg(StayText(*stay), when);
            return TOutcome::Done;
        }
        case TKind::TeamCheckOut: {
            if (!stay || stay->state != TStayState::InHouse || stay->team == 0)
                return TOutcome::Skipped;
            std::vector<TStay *> leaving{stay};
            if (s.both)
                for (TStay &other : f.stays)
                    if (&other != stay && other.state == TStayState::InHouse && other.team == stay->team)
                        leaving.push_back(&other);
            TTuanDuiInfo team;
            if (!team.LoadByTeamId(stay->team, "TuanDuiHuiYiDengJi"))
                throw TFault{QStringLiteral("the team of an in-house stay is not in house")};
            if (!Try(refusal, [&] {
                    // As the team page settles and checks out: every room computed at the time, then the rooms.
                    QvTransaction([&] { RecomputeTeam(team, t, true, false); });
                    team.LoadByTeamId(stay->team, "TuanDuiHuiYiDengJi");
                    TqvStrItems<TRoomOption> rooms;
                    for (const TStay *x : leaving) {
                        TRoomOption room;
                        room.LoadByDjlsh(x->djlsh, "RuZhuDengJi");
                        room.jzYuan = QStringLiteral("收银员");
                        room.jzStyle = QStringLiteral("现金");
                        rooms.Add(room.RoomNum, room);
                    }
                    team.CheckOutRooms(rooms);
                }))
                return refused(std::any_of(f.stays.begin(), f.stays.end(), [&](const TStay &x) {
                    return x.state == TStayState::InHouse && x.team == stay->team && t < x.djTime;
                }));
            QStringList names;
            for (TStay *x : leaving) {
                const QDateTime written = CheckOutWritten(x->djlsh);
                CheckWritten(written, now, "check-out record");
                Closed(r, IndexOf(r, x), {x->djlsh, 0}, x->name + QStringLiteral("'s check-out"), t, written);
                x->state = TStayState::CheckedOut;
                x->jzTime = t;
                x->typed = x->typed || typed;
                r.lastOut = x->step;
                names << StayText(*x);
            }
            what = QStringLiteral("team %1 checks out, %2: %3")
                       .arg(stay->team)
                       .arg(when, names.join(QStringLiteral(", ")));
            return TOutcome::Done;
        }
        case TKind::Move: {
            if (!stay || stay->state != TStayState::InHouse || stay->room == s.room || f.InHouseIn(s.room))
                return TOutcome::Skipped;
            TRoomOption moving;
            moving.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
            if (!Try(refusal, [&] { ChangeStayRoom(moving, UserName(s.room), 180, t, QStringLiteral("前台"), 0); }))
                return refused(t < stay->djTime);
            const auto [hf, written] = LastRoomChange(stay->djlsh);
            CheckWritten(written, now, "room change");
            const QString from = UserName(stay->room);
            Closed(r, IndexOf(r, stay), {stay->djlsh, hf},
                   QStringLiteral("%1's room change %2→%3 (#%4)").arg(stay->name, from, UserName(s.room)).arg(hf), t,
                   written);
            // The guest is in the new room from the time stated, or from when the change was written where the
            // time stated is later: the old room's bill closed then.
            stay->room = s.room;
            stay->djTime = t;
            stay->from = std::min(t, written);
            stay->moved = true;
            stay->typed = stay->typed || typed;
            what =
                QStringLiteral("%1 moves from %2, %3 (written %4)").arg(StayText(*stay), from, when, TimeText(written));
            return TOutcome::Done;
        }
        case TKind::Undo: {
            if (!stay || stay->state != TStayState::CheckedOut)
                return TOutcome::Skipped;
            TRoomOption record;
            record.LoadByDjlsh(stay->djlsh, "LvKeJieZhangJiLu");
            if (!Try(refusal, [&] { record.UndoCheckOut(); }))
                return refused(f.InHouseIn(stay->room) != nullptr || stay->jzTime.addDays(1) < now);
            const int bill = f.BillInForce({stay->djlsh, 0});
            if (bill < 0)
                throw TFault{QStringLiteral("the undone check-out has no bill")};
            f.bills[size_t(bill)].endedStep = s.id;
            stay->state = TStayState::InHouse;
            stay->undone = true;
            what = QStringLiteral("%1's check-out undone").arg(StayText(*stay));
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
            stay->djTime = stay->from = t;
            stay->typed = true;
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
            what = QStringLiteral("registration serials reset");
            return TOutcome::Done;
        }
        }
        return TOutcome::Skipped;
    }

    // The books against the facts: the calls posted, the figures and times of the bills, the stays, and (with
    // inHouseFigures) the phone charges of the stays in house.
    QString CheckBooks(TRun &r, bool inHouseFigures)
    {
        TFacts &f = r.facts;
        std::map<std::pair<QString, int>, int> callOf;
        for (size_t i = 0; i < f.calls.size(); ++i)
            callOf[{f.calls[i].table.toLower(), f.calls[i].id}] = int(i);
        QString fault;
        const auto fail = [&](const QString &text) {
            if (fault.isEmpty())
                fault = text;
        };

        // The calls the bills hold.
        std::vector<int> postedTo(f.calls.size(), -1);
        std::map<int, TBits> posted; // by bill
        ForRows("select HdTable, HdId, djlsh, HuanFangId, callMoney from ZhangDanHuaDan", [&](QSqlQuery &q) {
            const QString table = q.value(0).toString().trimmed();
            const int id = q.value(1).toInt();
            const TBillKey key{q.value(2).toInt(), q.value(3).toInt()};
            const int bill = f.BillInForce(key);
            const auto it = callOf.find({table.toLower(), id});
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

        // A bill holds only charged calls of its room, made in its guest's time there, stored before it closed,
        // and none made while another guest's closed bill covered the room.
        for (size_t i = 0; i < f.calls.size(); ++i) {
            const int bill = postedTo[i];
            if (bill < 0)
                continue;
            const TCall &c = f.calls[i];
            const TBill &b = f.bills[size_t(bill)];
            if (!c.Charged())
                return QStringLiteral("c%1, %2, is posted to %3")
                    .arg(i)
                    .arg(c.free      ? QStringLiteral("a free local call")
                         : c.account ? QStringLiteral("made under an account code")
                                     : QStringLiteral("the front desk's"),
                         b.name);
            if (!b.Covers(c))
                return QStringLiteral("c%1 (%2, %3) is posted to %4, which covered %5 from %6 to %7")
                    .arg(i)
                    .arg(UserName(c.user), TimeText(c.start), b.name, UserName(b.room), TimeText(b.from),
                         TimeText(b.to));
            if (c.storedStep > b.closedStep)
                return QStringLiteral("c%1, stored at step #%2, is posted to %3, which closed at step #%4")
                    .arg(i)
                    .arg(c.storedStep)
                    .arg(b.name)
                    .arg(b.closedStep);
            if (const TBill *other = f.OthersCover(c, b.stay, [&](const TBill &y) { return y.InForceWhen(b); }))
                return QStringLiteral("c%1 (%2) is posted to %3, though %4 covered it when that closed")
                    .arg(i)
                    .arg(TimeText(c.start), b.name, other->name);
        }
        // A call stays on its bill until that bill is undone or reset.
        for (size_t i = 0; i < r.postedTo.size() && i < postedTo.size(); ++i) {
            const int before = r.postedTo[i];
            if (before >= 0 && f.bills[size_t(before)].InForce() && postedTo[i] != before)
                return QStringLiteral("c%1 was on %2 and is now on %3")
                    .arg(i)
                    .arg(f.BillName(before), f.BillName(postedTo[i]));
        }
        r.postedTo = postedTo;

        // The figures of the closed bills are the sums of their calls; the bills undone or reset are gone, the
        // deleted ones keep their calls.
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

        // The times of the bills: each bill in force covered its guest's time in the room, and only those.
        std::map<int, QString> times;
        QString stray;
        ForRows("select djlsh, HuanFangId, RoomNum, FromTime, ToTime from ZhangDanShiDuan", [&](QSqlQuery &q) {
            const int bill = f.BillInForce({q.value(0).toInt(), q.value(1).toInt()});
            const QString text = QStringLiteral("%1 from %2 to %3")
                                     .arg(q.value(2).toString().trimmed(), TimeText(DateTimeOf(q.value(3))),
                                          TimeText(DateTimeOf(q.value(4))));
            if (bill < 0)
                stray =
                    QStringLiteral("stay %1's bill %2 (%3)").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(text);
            times[bill] = text;
        });
        if (!stray.isEmpty())
            return QStringLiteral("the books keep the time of %1, which is not in force").arg(stray);
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            if (!b.InForce() || b.from > b.to)
                continue;
            const QString expected =
                QStringLiteral("%1 from %2 to %3").arg(UserName(b.room), TimeText(b.from), TimeText(b.to));
            if (!times.count(int(bill)) || times.at(int(bill)) != expected)
                return QStringLiteral("%1 keeps the time %2, its guest had %3")
                    .arg(b.name, times.count(int(bill)) ? times.at(int(bill)) : QStringLiteral("none"), expected);
        }

        // A guest who typed no time and was never undone has on his bill every charged call of his room and time
        // stored before it closed (unless another guest's closed bill covered it, or another of his bills holds it).
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            const TStay &guest = f.stays[size_t(b.stay)];
            if (!b.InForce() || guest.typed || guest.undone)
                continue;
            for (size_t i = 0; i < f.calls.size(); ++i) {
                const TCall &c = f.calls[i];
                if (!c.Charged() || !b.Covers(c) || c.storedStep > b.closedStep || postedTo[i] == int(bill))
                    continue;
                if (postedTo[i] >= 0 && f.bills[size_t(postedTo[i])].stay == b.stay)
                    continue;
                if (f.OthersCover(c, b.stay, [&](const TBill &y) { return y.InForceWhen(b); }))
                    continue;
                return QStringLiteral("c%1 (%2), made while %3 had %4 and stored before the bill closed, is on %5")
                    .arg(i)
                    .arg(TimeText(c.start), guest.name, UserName(b.room), f.BillName(postedTo[i]));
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
        // A stay in house is charged charged calls of its room and time up to the present, held by no bill and
        // made while no other guest's closed bill covered the room; an untyped, never undone guest all of them.
        for (size_t index = 0; index < f.stays.size(); ++index) {
            const TStay &s = f.stays[index];
            if (s.state != TStayState::InHouse)
                continue;
            // As the check-out window shows it with a settlement time typed three hours ahead.
            const QDateTime to = std::max(r.now, s.djTime).addSecs(3 * 3600);
            TRoomOption stay;
            stay.LoadByDjlsh(s.djlsh, "RuZhuDengJi");
            stay.CalcCharges(false, to);
            const QDateTime present = Pg() ? ServerNow().addSecs(1) : r.now;
            const TBits figure = FigureBits(stay.dhFei);
            for (size_t i = 0; i < f.calls.size(); ++i) {
                const TCall &c = f.calls[i];
                const bool charged = (figure >> i) & 1;
                const bool inTime = c.Charged() && c.user == s.room && s.from <= c.start && c.start <= to;
                const TBill *other = f.OthersCover(c, int(index), [](const TBill &y) { return y.InForce(); });
                if (charged && (!inTime || c.start > present || postedTo[i] >= 0 || other))
                    return QStringLiteral("%1 in house up to %2 is charged c%3 (%4), %5")
                        .arg(StayText(s), TimeText(to))
                        .arg(i)
                        .arg(TimeText(c.start), !inTime             ? QStringLiteral("not of its room and time")
                                                : c.start > present ? QStringLiteral("started after the present")
                                                : postedTo[i] >= 0
                                                    ? QStringLiteral("held by ") + f.BillName(postedTo[i])
                                                    : QStringLiteral("covered by ") + other->name);
                if (!charged && inTime && !s.typed && !s.undone && c.start <= r.now && postedTo[i] < 0 && !other)
                    return QStringLiteral("%1 in house up to %2 is not charged c%3 (%4), its own call")
                        .arg(StayText(s), TimeText(to))
                        .arg(i)
                        .arg(TimeText(c.start));
            }
        }
        return QString();
    }

    // The end of a history whose bills closed in different seconds, replayed through the upgrade of a database
    // that kept no calls and times: what it can know is the same. `compared` counts the calls compared.
    QString CheckReplay(TRun &r, int &compared)
    {
        TFacts &f = r.facts;
        std::set<QDateTime> moments;
        for (const TBill &b : f.bills) {
            if (!b.InForce() || b.deleted)
                continue;
            if (!moments.insert(b.closedAt).second)
                return QString(); // two bills closed in one second: the upgrade cannot know their order
        }
        std::map<int, QString> liveTimes;
        ForRows("select djlsh, HuanFangId, RoomNum, FromTime, ToTime from ZhangDanShiDuan", [&](QSqlQuery &q) {
            liveTimes[f.BillInForce({q.value(0).toInt(), q.value(1).toInt()})] =
                QStringLiteral("%1 %2 %3")
                    .arg(q.value(2).toString().trimmed(), TimeText(DateTimeOf(q.value(3))),
                         TimeText(DateTimeOf(q.value(4))));
        });
        const std::vector<int> live = r.postedTo;
        QvTransaction([&] {
            Exec("delete from ZhangDanHuaDan");
            Exec("delete from ZhangDanShiDuan");
            Exec("delete from QvSerial where SerialName in ('ZhangDanHuaDan', 'ZhangDanShiDuan')");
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
            bool knowable = c.Charged();
            for (const TBill &b : f.bills)
                if (b.Covers(c) && (b.closedStep < c.storedStep || !b.InForce() || b.deleted))
                    knowable = false; // reported after a bill covering it closed, or in a time the upgrade never sees
            if (!knowable)
                continue;
            ++compared;
            if (replayed[i] != live[i])
                return QStringLiteral("replayed through the upgrade, c%1 is on %2, live it was on %3")
                    .arg(i)
                    .arg(f.BillName(replayed[i]), f.BillName(live[i]));
        }
        std::map<int, QString> replayTimes;
        ForRows("select djlsh, HuanFangId, RoomNum, FromTime, ToTime from ZhangDanShiDuan", [&](QSqlQuery &q) {
            replayTimes[f.BillInForce({q.value(0).toInt(), q.value(1).toInt()})] =
                QStringLiteral("%1 %2 %3")
                    .arg(q.value(2).toString().trimmed(), TimeText(DateTimeOf(q.value(3))),
                         TimeText(DateTimeOf(q.value(4))));
        });
        for (size_t bill = 0; bill < f.bills.size(); ++bill) {
            const TBill &b = f.bills[bill];
            if (!b.InForce() || b.deleted)
                continue;
            const QString before = liveTimes.count(int(bill)) ? liveTimes.at(int(bill)) : QStringLiteral("none");
            const QString after = replayTimes.count(int(bill)) ? replayTimes.at(int(bill)) : QStringLiteral("none");
            if (before != after)
                return QStringLiteral("replayed through the upgrade, %1 keeps the time %2, live it kept %3")
                    .arg(b.name, after, before);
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
                ++tally->outcomes[key];
            }
            // The charges of the stays in house after every step of some histories, else where a stay's time
            // changed (and at the end): every check-out compares them with what it posts anyway.
            const bool figures = r.everyStep || step->kind == TKind::Undo || step->kind == TKind::Move ||
                                 step->kind == TKind::Edit || (step->kind == TKind::CheckIn && step->time.isValid());
            const QString fault = Checked(r, [&] { return CheckBooks(r, figures); });
            if (!fault.isEmpty())
                return QStringLiteral("after step #%1: %2").arg(step->id).arg(fault);
        }
        if (const QString fault = Checked(r, [&] { return CheckBooks(r, true); }); !fault.isEmpty())
            return QStringLiteral("at the end: ") + fault;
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

    std::optional<TStep> Generate(TRun &r, std::mt19937_64 &rng, int id, int length)
    {
        if (id >= length)
            return std::nullopt;
        TFacts &f = r.facts;
        TStep s;
        s.id = id;
        if (Pg()) {
            s.clock = ServerNow();
        } else {
            // Each step at a later second, now and then in the same second as the one before.
            const int roll = Below(rng, 100);
            r.clock = r.clock.addSecs(roll < 5 ? 0 : roll < 60 ? Between(rng, 1, 120) : Between(rng, 121, 2400));
            s.clock = r.clock;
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
        if (!checkedOut.empty() && !r.untyped)
            choices.push_back({10, TKind::Undo});
        if (!checkedOut.empty())
            choices.push_back({3, TKind::Delete});
        if (!inHouse.empty() && !r.untyped)
            choices.push_back({4, TKind::Edit});
        if (inHouse.empty() && !f.bills.empty())
            choices.push_back({2, TKind::Reset});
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
        case TKind::Call: {
            s.room = Chance(rng, 6) ? kFrontDesk : Below(rng, r.twoRooms ? 2 : 1);
            s.account = Chance(rng, 6);
            // Ordinary local calls more often where some are free.
            s.table = !r.countAll && Chance(rng, 30) ? kLocalCallTable : Below(rng, int(std::size(kCallTables)));
            // Reported at once, late by minutes to an hour (the exchange reports a call when it ends, the capture
            // may lag), on a time the history used, earlier still, or stamped ahead by an exchange's fast clock.
            const int when = Below(rng, 100);
            if (when >= 40 && when < 70)
                s.time = now.addSecs(-Between(rng, 60, 3600));
            else if (when >= 70 && when < 85)
                s.time = Earlier(r, rng, now);
            else if (when >= 85 && when < 90)
                s.time = now.addSecs(-Between(rng, 3601, 3 * 3600));
            else if (when >= 90)
                s.time = now.addSecs(Between(rng, 1, 300));
            break;
        }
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
        case TKind::Reset:
            break;
        }
        return s;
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
            const int length = 6 + Below(rng, 16);
            r.base = r.clock = Pg() ? ServerNow() : At(kBase);
            QString fault = RunSteps(
                r,
                [&](TRun &run, int i) {
                    std::optional<TStep> step = Generate(run, rng, i, length);
                    if (step)
                        run.steps.push_back(*step);
                    return step;
                },
                &tally);
            ++tally.histories;
            if (fault.isEmpty())
                continue;
            ++tally.failed;
            if (tally.failed > 3)
                continue;
            const QString steps = r.log.join(QStringLiteral("\n  "));
            const std::vector<TStep> reduced = Reduce(r, r.steps, fault);
            ADD_FAILURE() << "history with seed " << r.seed << " (VEXO_PROPERTY_SEED=" << r.seed
                          << " VEXO_PROPERTY_HISTORIES=1 runs it alone), " << (r.twoRooms ? "two rooms" : "one room")
                          << (r.countAll ? "" : ", local calls within the free limit free") << ":\n  "
                          << steps.toStdString() << "\nleft to " << reduced.size() << " steps:\n  "
                          << r.log.join(QStringLiteral("\n  ")).toStdString() << "\n"
                          << fault.toStdString();
        }
        std::cout << "[ property ] " << (Pg() ? "PostgreSQL" : "SQLite") << ": " << tally.histories
                  << " histories from seed " << firstSeed << ", " << tally.steps << " steps, " << tally.failed
                  << " failed, " << tally.replayed << " replayed through the upgrade (" << tally.replayCalls
                  << " calls compared), " << timer.elapsed() << " ms\n";
        for (const auto &[what, n] : tally.outcomes)
            std::cout << "[ property ]   " << what.toStdString() << ": " << n << "\n";
    }

private:
    TPhoneUser m_users[3];
    TDHCXOption m_savedOption;
    bool m_optionSaved = false;
};

// Random histories, on SQLite with the workstation's clock fixed and moved on step by step, on the server at its
// own clock. A history of about fourteen steps takes a fifth of a second under the sanitizers on two busy cores
// (most of it in the record operations), so CI runs a hundred on each; VEXO_PROPERTY_HISTORIES runs more.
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
        void Call(const char *clock, int room, const char *started = nullptr)
        {
            TStep &s = Add(TKind::Call, clock);
            s.room = room;
            if (started)
                s.time = Time(started);
        }
        void CheckOut(const char *clock, int stay, const char *stated = nullptr)
        {
            TStep &s = Add(TKind::CheckOut, clock);
            s.stay = stay;
            if (stated)
                s.time = Time(stated);
        }
        void Move(const char *clock, int stay, int room, const char *stated)
        {
            TStep &s = Add(TKind::Move, clock);
            s.stay = stay;
            s.room = room;
            s.time = Time(stated);
        }
        void Undo(const char *clock, int stay) { Add(TKind::Undo, clock).stay = stay; }
    };
    // The calls on a stay's check-out record.
    TBits CheckOutBill(TRun &r, int stayStep)
    {
        const TStay *stay = r.facts.StayOfStep(stayStep);
        if (!stay)
            return ~TBits(0);
        TqvSqlParams p;
        p.Add("djlsh", stay->djlsh, ftInteger);
        return FigureBits(Float("select dhFei from LvKeJieZhangJiLu where djlsh = :djlsh", p));
    }
};

TEST_P(BillCallsHistories, CallsGivenBackByAnUndoAreBilledAtMostOnce)
{
    vexotest::FixedClock clock(At(kBase));
    struct Case {
        const char *what;
        std::function<void(TScript &, int &a, int &b)> steps;
        TBits aBill, bBill;
    };
    const Case cases[] = {
        // A's call at 10:00 is on A's first bill; undone, A's second bill is stated at 09:00 and leaves it; B,
        // whose check-in is typed 09:30, takes it; A's second check-out is undone and A leaves at 12:00.
        {"an undone bill's call taken by the next guest meanwhile",
         [](TScript &s, int &a, int &b) {
             a = s.CheckIn("08:00:00", 0);
             s.Call("10:00:00", 0);
             s.CheckOut("11:00:00", a);
             s.Undo("11:05:00", a);
             s.CheckOut("11:10:00", a, "09:00:00");
             b = s.CheckIn("11:15:00", 0, "09:30:00");
             s.CheckOut("11:40:00", b);
             s.Undo("11:45:00", a);
             s.CheckOut("12:00:00", a);
         },
         0, 1},
        // A moves from 101 to 102 at 09:00 with the time stated 12:00; A's call in 102 at 10:00 is A's.
        {"an arrival stated later than the move counts from the move",
         [](TScript &s, int &a, int &b) {
             a = s.CheckIn("08:00:00", 0);
             s.Move("09:00:00", a, 1, "12:00:00");
             s.Call("10:00:00", 1);
             s.CheckOut("12:30:00", a);
             b = a;
         },
         1, 1},
        // A leaves at 09:00 holding the call; B, whose check-in is typed back over it, leaves in the same
        // second. Then A's check-out is undone and A leaves again: B's closed time covers the call, so A's new
        // bill does not take it (no bill holds it: B's time was typed over A's).
        {"two bills of one second, the first undone",
         [](TScript &s, int &a, int &b) {
             a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", a);
             b = s.CheckIn("09:00:00", 0, "08:00:00");
             s.CheckOut("09:00:00", b);
             s.Undo("09:10:00", a);
             s.CheckOut("09:20:00", a);
         },
         0, 0},
        {"two bills of one second, the second undone",
         [](TScript &s, int &a, int &b) {
             a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", a);
             b = s.CheckIn("09:00:00", 0, "08:00:00");
             s.CheckOut("09:00:00", b);
             s.Undo("09:10:00", b);
             s.CheckOut("09:20:00", b);
         },
         1, 0},
        // A leaves at 09:00; B has the room 09:10 to 10:00; B's 09:50 call is reported at 10:05, after B's bill
        // closed; A's check-out is undone at 10:10 and A leaves at 10:20. Nobody typed a time. B's call is on no
        // bill: not on A's.
        {"a call reported after the next guest left, then an undo",
         [](TScript &s, int &a, int &b) {
             a = s.CheckIn("08:00:00", 0);
             s.Call("08:30:00", 0);
             s.CheckOut("09:00:00", a);
             b = s.CheckIn("09:10:00", 0);
             s.CheckOut("10:00:00", b);
             s.Call("10:05:00", 0, "09:50:00");
             s.Undo("10:10:00", a);
             s.CheckOut("10:20:00", a);
         },
         1, 0},
        // A leaves at 09:00; A's 08:55 call is reported at 09:05, the room empty; A's check-out is undone at
        // 09:30 and A leaves at 09:40: A pays his own call.
        {"a guest's own call reported after he left, then an undo",
         [](TScript &s, int &a, int &b) {
             a = s.CheckIn("08:00:00", 0);
             s.CheckOut("09:00:00", a);
             s.Call("09:05:00", 0, "08:55:00");
             s.Undo("09:30:00", a);
             s.CheckOut("09:40:00", a);
             b = a;
         },
         1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TScript script;
        int a = -1, b = -1;
        c.steps(script, a, b);
        TRun r;
        r.base = At(kBase);
        const QString fault = Replay(r, script.steps);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << "\n  "
                                     << r.log.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_EQ(BitsText(CheckOutBill(r, a)), BitsText(c.aBill)) << "A's bill";
        EXPECT_EQ(BitsText(CheckOutBill(r, b)), BitsText(c.bBill)) << "B's bill";
    }
}

INSTANTIATE_TEST_SUITE_P(Db, BillCallsHistories, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
