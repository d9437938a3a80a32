// Random histories of one or two rooms, each with its phone user: guests check in (at the moment, or with the
// time typed earlier), have their check-in time changed, make calls (stored at once, or later with their start
// in the past), move between the rooms, check out singly or with their team (the time stated as the moment,
// earlier or later), have a check-out undone (also again and again) or its record deleted. Every step runs
// through the record operation a window calls. A model kept here applies each step that was done by the rule
// of which bill holds a call, written out below and not taken from the program; after every step the books
// must agree with it. Each call costs its own power of two in fen, so a bill's figure says exactly which calls
// it holds.
//
// VEXO_PROPERTY_SEED sets the first history's seed (history i has seed + i), VEXO_PROPERTY_HISTORIES how many
// run. A failing history prints its seed, its steps and the shortest run of them found that still fails.
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UStayEdit.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UTuanDuiInfo.h"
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

// --- The model -------------------------------------------------------------------------------------------

// A bill: a stay's check-out (hf 0) or the room change (HuanFangJiLu.Id) that closed its time in a room.
struct TBill {
    int djlsh = 0;
    int hf = 0;
    auto operator<=>(const TBill &) const = default;
};

struct TCall {
    QString table;
    int id = 0;
    int user = 0; // 0, 1: the rooms; kFrontDesk
    bool account = false;
    QDateTime start;
    int storedStep = 0;
    // A call a guest's bill may hold: made on a room's phone, not under an account code.
    bool ForRoom() const { return user != kFrontDesk && !account; }
};

enum class TStayState { InHouse, CheckedOut, Deleted };

struct TStay {
    QString name; // A, B, … in the order of the check-ins
    int step = 0; // the step that checked it in: how steps name it
    int djlsh = 0;
    int team = 0;
    int room = 0;
    QDateTime djTime; // its check-in, or its arrival in the room, as typed
    QDateTime start;  // where its time in the room begins
    bool moved = false;
    TStayState state = TStayState::InHouse;
    QDateTime jzTime; // its last check-out as stated
};

// A stay's time in a room up to the bill that closed it, as stated, and the step that closed it.
struct TSegment {
    int room = 0;
    QDateTime from, to;
    int closedStep = 0;
    TBill bill;
};

// The rule: a bill, when it closes, takes the calls of its room made under no account code that started
// within the stay's time there — from its check-in or arrival to its departure as stated, both ends
// included, the arrival by a room change stated later than the change was written counting from that
// moment and a departure stated later than the bill closed ending at that moment — and that no bill holds.
// An undone check-out gives its calls back; a deleted check-out record keeps its bills' calls for good.
class TModel {
public:
    std::vector<TCall> calls;
    std::vector<std::optional<TBill>> holder; // by call
    std::vector<TStay> stays;
    std::map<TBill, bool> bills; // closed and not undone; true: its record was deleted
    std::map<TBill, QString> billNames;
    std::vector<TSegment> segments;

    TStay *StayOfStep(int step)
    {
        for (TStay &s : stays)
            if (s.step == step)
                return &s;
        return nullptr;
    }
    const TStay *StayOfStep(int step) const { return const_cast<TModel *>(this)->StayOfStep(step); }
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
    bool Covers(const TCall &c, int room, const QDateTime &from, const QDateTime &to) const
    {
        return c.ForRoom() && c.user == room && from <= c.start && c.start <= to;
    }
    TBits Take(const TBill &bill, int room, const QDateTime &from, const QDateTime &to)
    {
        TBits taken = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (!holder[i] && Covers(calls[i], room, from, to)) {
                holder[i] = bill;
                taken |= TBits(1) << i;
            }
        bills[bill] = false;
        return taken;
    }
    void Release(const TBill &bill)
    {
        for (auto &h : holder)
            if (h == bill)
                h.reset();
        bills.erase(bill);
    }
    void Keep(int djlsh)
    {
        for (auto &[bill, kept] : bills)
            if (bill.djlsh == djlsh)
                kept = true;
    }
    TBits Held(const TBill &bill) const
    {
        TBits bits = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (holder[i] == bill)
                bits |= TBits(1) << i;
        return bits;
    }
    TBits Free(int room, const QDateTime &from, const QDateTime &to) const
    {
        TBits bits = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (!holder[i] && Covers(calls[i], room, from, to))
                bits |= TBits(1) << i;
        return bits;
    }
    QString BillName(const TBill &bill) const
    {
        const auto it = billNames.find(bill);
        return it != billNames.end()
                   ? it->second
                   : QStringLiteral("the bill of stay %1 (room change %2)").arg(bill.djlsh).arg(bill.hf);
    }
    QString HolderName(const std::optional<TBill> &bill) const
    {
        return bill ? BillName(*bill) : QStringLiteral("no bill");
    }
};

// --- Steps -----------------------------------------------------------------------------------------------

enum class TKind { CheckIn, Call, CheckOut, TeamCheckOut, Move, Undo, Delete, Edit };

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

// A fault of the program: a failure no clerk should see, or the books against the rule.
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
        // Every ordinary local call counts (a free limit would leave some calls off every bill).
        TDHCXOption *shared = g_DhcxOptMgr.GetOption();
        m_savedOption = *shared;
        m_optionSaved = true;
        shared->bshihua = true;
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
        bool untyped = false; // nobody types a time, nothing is undone
        TModel model;
        std::vector<TStep> steps;
        QStringList log;
        QDateTime base;                 // where its clock began
        qint64 shift = 0;               // a replay on the server: its times moved by this many seconds
        QDateTime clock;                // SQLite: the clock of the last step
        QDateTime now;                  // the time of the last step
        std::vector<QDateTime> moments; // times the history has used (for steps on their boundaries)
        int lastOut = -1;               // the stay checked out last
        bool typed = false, undone = false;
        bool everyStep = true;                      // the charges of the stays in house checked after every step
        std::vector<std::optional<TBill>> postedTo; // by call, as the books hold it after the last check
    };

    // What all histories of a run did.
    struct TTally {
        int histories = 0, steps = 0, failed = 0;
        std::map<QString, int> outcomes;
    };

    static constexpr const char *kBase = "2024-05-01 08:00:00";

    QDateTime ServerNow()
    {
        QDateTime now = dmConnect->GetServerTime();
        return now.addMSecs(-now.time().msec());
    }

    // The books emptied for the next history (rooms free, serial counters as they are).
    void ClearBooks()
    {
        QvTransaction([&] {
            for (const char *table : {"ZhangDanHuaDan", "RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu",
                                      "TuanDuiHuiYiDengJi", "TuanDuiHuiYiJieZhangJiLu", "QiTaShouFei", "YaJinJiLu",
                                      "gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"})
                Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
            Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
        });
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

    // The bill closes over the stay's time in its room and takes the calls of it that no bill holds.
    TBits Close(TRun &r, const TStay &stay, const TBill &bill, const QString &name, const QDateTime &stated,
                const QDateTime &written, int step)
    {
        TModel &m = r.model;
        m.billNames[bill] = name;
        m.segments.push_back({stay.room, stay.start, stated, step, bill});
        r.moments.push_back(stated);
        r.moments.push_back(written);
        return m.Take(bill, stay.room, stay.start, std::min(stated, written));
    }

    QString StayText(const TStay &s) const
    {
        return QStringLiteral("%1 (djlsh %2, %3%4)")
            .arg(s.name)
            .arg(s.djlsh)
            .arg(UserName(s.room), s.team > 0 ? QStringLiteral(", team %1").arg(s.team) : QString());
    }

    // Runs one step through the record operations and applies it to the model when it was done.
    TOutcome Execute(TRun &r, const TStep &s, QString &what)
    {
        TModel &m = r.model;
        QDateTime now;
        if (Pg()) {
            now = ServerNow();
        } else {
            qvclock::SetFixedNow(s.clock);
            now = s.clock;
        }
        r.now = now;
        const bool typed = s.time.isValid();
        const QDateTime t = typed ? s.time.addSecs(r.shift) : now;
        const QString when = typed ? QStringLiteral("stated %1").arg(TimeText(t)) : QStringLiteral("at the moment");
        TStay *stay = s.stay >= 0 ? m.StayOfStep(s.stay) : nullptr;
        QString refusal;
        // A refusal where the rule gives one: a departure stated before the stay's check-in (or arrival), an
        // undo into a room let again.
        const auto refused = [&](bool justified) {
            if (!justified)
                throw TFault{QStringLiteral("refused although nothing stands in the way: ") + refusal};
            what = QStringLiteral("%1 %2 refused: %3").arg(QLatin1String(KindName(s.kind)), when, refusal);
            return TOutcome::Refused;
        };
        switch (s.kind) {
        case TKind::CheckIn: {
            if (m.InHouseIn(s.room))
                return TOutcome::Skipped;
            const int team = s.team ? (m.TeamInHouse() > 0 ? m.TeamInHouse() : NewTeam()) : 0;
            TRoomOption in = NewStay(UserName(s.room), t, team);
            if (!Try(refusal, [&] { CheckIn(in); }))
                return refused(false);
            TStay added;
            const int n = int(m.stays.size());
            added.name = QString(QChar(u'A' + n % 26)) + (n >= 26 ? QString::number(n / 26) : QString());
            added.step = s.id;
            added.djlsh = in.djlsh;
            added.team = team;
            added.room = s.room;
            added.djTime = added.start = t;
            m.stays.push_back(added);
            r.moments.push_back(t);
            r.typed = r.typed || typed;
            what = QStringLiteral("%1 checks in, %2").arg(StayText(added), when);
            return TOutcome::Done;
        }
        case TKind::Call: {
            if (m.calls.size() >= size_t(kMaxCalls))
                return TOutcome::Skipped;
            const int bit = int(m.calls.size());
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
            c.start = t;
            c.storedStep = s.id;
            m.calls.push_back(c);
            m.holder.emplace_back();
            r.moments.push_back(t);
            what = QStringLiteral("c%1: %2%3 %4 #%5 started %6")
                       .arg(bit)
                       .arg(UserName(s.room), s.account ? QStringLiteral(" under an account code") : QString(), c.table)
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
            const TBits bits =
                Close(r, *stay, {stay->djlsh, 0}, stay->name + QStringLiteral("'s check-out"), t, written, s.id);
            stay->state = TStayState::CheckedOut;
            stay->jzTime = t;
            r.lastOut = stay->step;
            r.typed = r.typed || typed;
            what = QStringLiteral("%1 checks out, %2: the rule's bill %3").arg(StayText(*stay), when, BitsText(bits));
            return TOutcome::Done;
        }
        case TKind::TeamCheckOut: {
            if (!stay || stay->state != TStayState::InHouse || stay->team == 0)
                return TOutcome::Skipped;
            std::vector<TStay *> leaving{stay};
            if (s.both)
                for (TStay &other : m.stays)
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
                return refused(std::any_of(m.stays.begin(), m.stays.end(), [&](const TStay &x) {
                    return x.state == TStayState::InHouse && x.team == stay->team && t < x.djTime;
                }));
            QStringList bills;
            for (TStay *x : leaving) {
                const QDateTime written = CheckOutWritten(x->djlsh);
                CheckWritten(written, now, "check-out record");
                const TBits bits =
                    Close(r, *x, {x->djlsh, 0}, x->name + QStringLiteral("'s check-out"), t, written, s.id);
                x->state = TStayState::CheckedOut;
                x->jzTime = t;
                r.lastOut = x->step;
                bills << StayText(*x) + QStringLiteral(": ") + BitsText(bits);
            }
            r.typed = r.typed || typed;
            what = QStringLiteral("team %1 checks out, %2: the rule's bills %3")
                       .arg(stay->team)
                       .arg(when, bills.join(QStringLiteral("; ")));
            return TOutcome::Done;
        }
        case TKind::Move: {
            if (!stay || stay->state != TStayState::InHouse || stay->room == s.room || m.InHouseIn(s.room))
                return TOutcome::Skipped;
            TRoomOption moving;
            moving.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
            if (!Try(refusal, [&] { ChangeStayRoom(moving, UserName(s.room), 180, t, QStringLiteral("前台"), 0); }))
                return refused(t < stay->djTime);
            const auto [hf, written] = LastRoomChange(stay->djlsh);
            CheckWritten(written, now, "room change");
            const QString from = UserName(stay->room);
            const TBits bits =
                Close(r, *stay, {stay->djlsh, hf},
                      QStringLiteral("%1's room change %2→%3 (#%4)").arg(stay->name, from, UserName(s.room)).arg(hf), t,
                      written, s.id);
            stay->room = s.room;
            stay->djTime = t;
            stay->start = t > written ? written : t;
            stay->moved = true;
            r.typed = r.typed || typed;
            what = QStringLiteral("%1 moves from %2, %3 (written %4): the rule's bill %5")
                       .arg(StayText(*stay), from, when, TimeText(written), BitsText(bits));
            return TOutcome::Done;
        }
        case TKind::Undo: {
            if (!stay || stay->state != TStayState::CheckedOut)
                return TOutcome::Skipped;
            TRoomOption record;
            record.LoadByDjlsh(stay->djlsh, "LvKeJieZhangJiLu");
            if (!Try(refusal, [&] { record.UndoCheckOut(); }))
                return refused(m.InHouseIn(stay->room) != nullptr || stay->jzTime.addDays(1) < now);
            m.Release({stay->djlsh, 0});
            stay->state = TStayState::InHouse;
            r.undone = true;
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
            m.Keep(stay->djlsh);
            stay->state = TStayState::Deleted;
            what = QStringLiteral("%1's check-out record deleted").arg(StayText(*stay));
            return TOutcome::Done;
        }
        case TKind::Edit: {
            if (!stay || stay->state != TStayState::InHouse || stay->moved)
                return TOutcome::Skipped;
            TRoomOption edited;
            edited.LoadByDjlsh(stay->djlsh, "RuZhuDengJi");
            const TRoomOption asRead = edited;
            edited.djTime = t;
            if (!Try(refusal, [&] { SaveEditedStay(edited, asRead); }))
                return refused(false);
            stay->djTime = stay->start = t;
            r.moments.push_back(t);
            r.typed = true;
            what = QStringLiteral("%1's check-in time changed to %2").arg(StayText(*stay), TimeText(t));
            return TOutcome::Done;
        }
        }
        return TOutcome::Skipped;
    }

    // The books against the model: the calls posted, the figures of the bills in force, the stays, and (with
    // inHouseFigures) the phone charges of the stays in house.
    QString CheckBooks(TRun &r, bool inHouseFigures)
    {
        TModel &m = r.model;
        std::map<std::pair<QString, int>, int> callOf;
        for (size_t i = 0; i < m.calls.size(); ++i)
            callOf[{m.calls[i].table.toLower(), m.calls[i].id}] = int(i);

        // The postings.
        QString fault;
        const auto fail = [&](const QString &text) {
            if (fault.isEmpty())
                fault = text;
        };
        r.postedTo.assign(m.calls.size(), std::nullopt);
        std::map<TBill, TBits> posted;
        ForRows("select HdTable, HdId, djlsh, HuanFangId, callMoney from ZhangDanHuaDan", [&](QSqlQuery &q) {
            const QString table = q.value(0).toString().trimmed();
            const int id = q.value(1).toInt();
            const TBill bill{q.value(2).toInt(), q.value(3).toInt()};
            const auto it = callOf.find({table.toLower(), id});
            if (it == callOf.end()) {
                fail(QStringLiteral("%1 holds %2 #%3, a call that is not stored").arg(m.BillName(bill), table).arg(id));
                return;
            }
            const int bit = it->second;
            if (r.postedTo[bit])
                fail(QStringLiteral("c%1 is posted twice: to %2 and to %3")
                         .arg(bit)
                         .arg(m.BillName(*r.postedTo[bit]), m.BillName(bill)));
            r.postedTo[bit] = bill;
            if (FigureBits(q.value(4).toDouble()) != TBits(1) << bit)
                fail(QStringLiteral("c%1 is posted to %2 at %3")
                         .arg(bit)
                         .arg(m.BillName(bill))
                         .arg(q.value(4).toDouble()));
            posted[bill] |= TBits(1) << bit;
        });
        if (!fault.isEmpty())
            return fault;

        // The figures of the bills in force.
        std::map<TBill, TBits> figures;
        std::set<int> checkedOut;
        ForRows("select djlsh, dhFei from LvKeJieZhangJiLu", [&](QSqlQuery &q) {
            checkedOut.insert(q.value(0).toInt());
            figures[{q.value(0).toInt(), 0}] = FigureBits(q.value(1).toDouble());
        });
        ForRows("select Id, RegNumber, DianHuaFei from HuanFangJiLu", [&](QSqlQuery &q) {
            figures[{q.value(1).toInt(), q.value(0).toInt()}] = FigureBits(q.value(2).toDouble());
        });
        // Bills whose records were deleted: their postings.
        std::map<TBill, TBits> kept;
        for (const auto &[bill, bits] : posted)
            if (!figures.count(bill))
                kept[bill] = bits;

        // 1. No call on two bills in force: the figures are disjoint.
        TBits seen = 0;
        std::map<int, TBill> firstHolder;
        for (const auto *group : {&figures, &kept})
            for (const auto &[bill, bits] : *group) {
                if (bits & seen) {
                    const int bit = std::countr_zero(bits & seen);
                    return QStringLiteral("c%1 is on two bills: %2 and %3 (figure %4)")
                        .arg(bit)
                        .arg(m.BillName(firstHolder[bit]), m.BillName(bill), BitsText(bits));
                }
                for (int bit = 0; bit < 64; ++bit)
                    if ((bits >> bit) & 1)
                        firstHolder[bit] = bill;
                seen |= bits;
            }
        // 2. Each figure is the sum of its postings and the rule's set.
        for (const auto &[bill, bits] : figures) {
            const TBits sum = posted.count(bill) ? posted.at(bill) : 0;
            if (bits != sum)
                return QStringLiteral("%1 shows %2 but its postings are %3")
                    .arg(m.BillName(bill), BitsText(bits), BitsText(sum));
            if (!m.bills.count(bill) || m.bills.at(bill))
                return QStringLiteral("%1 %2 is in the books, the rule has no such bill in force")
                    .arg(m.BillName(bill), BitsText(bits));
            if (bits != m.Held(bill))
                return QStringLiteral("%1 holds %2, the rule says %3")
                    .arg(m.BillName(bill), BitsText(bits), BitsText(m.Held(bill)));
        }
        for (const auto &[bill, bits] : kept)
            if (!m.bills.count(bill) || !m.bills.at(bill))
                return QStringLiteral("%1 holds %2 though its record is gone and was not deleted")
                    .arg(m.BillName(bill), BitsText(bits));
        for (const auto &[bill, isKept] : m.bills)
            if (!isKept && !figures.count(bill))
                return QStringLiteral("%1 is not in the books").arg(m.BillName(bill));
        for (size_t i = 0; i < m.calls.size(); ++i)
            if (r.postedTo[i] != m.holder[i])
                return QStringLiteral("c%1 is posted to %2, the rule gives it to %3")
                    .arg(i)
                    .arg(m.HolderName(r.postedTo[i]), m.HolderName(m.holder[i]));

        // The stays where the model has them.
        std::map<int, QString> inHouse;
        ForRows("select djlsh, RoomNum from RuZhuDengJi",
                [&](QSqlQuery &q) { inHouse[q.value(0).toInt()] = q.value(1).toString().trimmed(); });
        for (const TStay &s : m.stays) {
            const bool in = s.state == TStayState::InHouse, out = s.state == TStayState::CheckedOut;
            if (in != inHouse.count(s.djlsh) || (in && inHouse.at(s.djlsh) != UserName(s.room)) ||
                out != bool(checkedOut.count(s.djlsh)))
                return QStringLiteral("%1 is not where the steps left it (in house: %2, checked out: %3)")
                    .arg(StayText(s), in ? QStringLiteral("yes") : QStringLiteral("no"),
                         out ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        if (!inHouseFigures)
            return QString();
        // 4. A stay in house is charged for the calls of its time that no bill holds.
        for (const TStay &s : m.stays) {
            if (s.state != TStayState::InHouse)
                continue;
            const QDateTime to = std::max(r.now, s.djTime);
            TRoomOption stay;
            stay.LoadByDjlsh(s.djlsh, "RuZhuDengJi");
            stay.CalcCharges(false, to);
            const TBits expected = m.Free(s.room, s.start, to);
            if (FigureBits(stay.dhFei) != expected)
                return QStringLiteral("%1 in house up to %2 is charged %3, the rule's calls are %4")
                    .arg(StayText(s), TimeText(to), BitsText(FigureBits(stay.dhFei)), BitsText(expected));
        }
        return QString();
    }

    // 3. Where nobody typed a time and nothing was undone: a call made in a room while a guest had it, and
    // stored before his bill closed, is on that bill (the first of them to close, where two stays' times
    // touch in one second).
    QString CheckOwnCalls(const TRun &r)
    {
        const TModel &m = r.model;
        for (size_t i = 0; i < m.calls.size(); ++i) {
            const TCall &c = m.calls[i];
            const TSegment *first = nullptr;
            for (const TSegment &seg : m.segments)
                if (c.ForRoom() && c.user == seg.room && seg.from <= c.start && c.start <= seg.to &&
                    c.storedStep < seg.closedStep && (!first || seg.closedStep < first->closedStep))
                    first = &seg;
            if (first && r.postedTo[i] != first->bill)
                return QStringLiteral("c%1, made in %2's time and stored before the bill closed, is on %3")
                    .arg(i)
                    .arg(m.BillName(first->bill), m.HolderName(r.postedTo[i]));
        }
        return QString();
    }

    // Runs the steps `next` hands out on emptied books; returns the first fault (empty: none).
    QString RunSteps(TRun &r, const std::function<std::optional<TStep>(TRun &, int)> &next, TTally *tally)
    {
        ClearBooks();
        r.model = TModel();
        r.log.clear();
        r.moments.clear();
        r.lastOut = -1;
        r.typed = r.undone = false;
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
            const QString fault = Checked(r, figures);
            if (!fault.isEmpty())
                return QStringLiteral("after step #%1: %2").arg(step->id).arg(fault);
        }
        if (const QString fault = Checked(r, true); !fault.isEmpty())
            return QStringLiteral("at the end: ") + fault;
        if (!r.typed && !r.undone)
            return CheckOwnCalls(r);
        return QString();
    }
    QString Checked(TRun &r, bool inHouseFigures)
    {
        try {
            return CheckBooks(r, inHouseFigures);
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
        TModel &m = r.model;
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
        std::vector<TStay *> inHouse, single, team, unmoved, checkedOut;
        std::vector<int> freeRooms;
        for (int room = 0; room < (r.twoRooms ? 2 : 1); ++room)
            if (!m.InHouseIn(room))
                freeRooms.push_back(room);
        for (TStay &stay : m.stays) {
            if (stay.state == TStayState::InHouse) {
                inHouse.push_back(&stay);
                (stay.team > 0 ? team : single).push_back(&stay);
                if (!stay.moved)
                    unmoved.push_back(&stay);
            } else if (stay.state == TStayState::CheckedOut) {
                checkedOut.push_back(&stay);
            }
        }
        const auto pick = [&](const std::vector<TStay *> &stays) {
            return stays[size_t(Below(rng, int(stays.size())))];
        };
        std::vector<std::pair<int, TKind>> choices;
        if (m.calls.size() < size_t(kMaxCalls))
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
        if (!unmoved.empty() && !r.untyped)
            choices.push_back({4, TKind::Edit});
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
            s.table = Below(rng, int(std::size(kCallTables)));
            const int when = Below(rng, 100);
            if (when >= 35)
                s.time = when < 60 ? Earlier(r, rng, now) : now.addSecs(-Between(rng, 1, 3 * 3600));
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
                Chance(rng, 60) && m.StayOfStep(r.lastOut) && m.StayOfStep(r.lastOut)->state == TStayState::CheckedOut
                    ? r.lastOut
                    : pick(checkedOut)->step;
            break;
        case TKind::Delete:
            s.stay = pick(checkedOut)->step;
            break;
        case TKind::Edit:
            s.stay = pick(unmoved)->step;
            s.time = Chance(rng, 15) ? now : Earlier(r, rng, now);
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
                          << ":\n  " << steps.toStdString() << "\nleft to " << reduced.size() << " steps:\n  "
                          << r.log.join(QStringLiteral("\n  ")).toStdString() << "\n"
                          << fault.toStdString();
        }
        std::cout << "[ property ] " << (Pg() ? "PostgreSQL" : "SQLite") << ": " << tally.histories
                  << " histories from seed " << firstSeed << ", " << tally.steps << " steps, " << tally.failed
                  << " failed, " << timer.elapsed() << " ms\n";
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
TEST_P(BillCallsProperty, RandomHistoriesKeepEveryCallOnTheBillTheRuleGivesIt)
{
    RunHistories(100);
}

VEXO_HOTEL_DB_SUITE(BillCallsProperty);

// Histories written out: faults of the rule that decided from the stays' times instead of the calls posted.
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
        void Call(const char *clock, int room) { Add(TKind::Call, clock).room = room; }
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
    TBits CheckOutBill(const TRun &r, int stayStep)
    {
        const TStay *stay = r.model.StayOfStep(stayStep);
        if (!stay)
            return ~TBits(0);
        TqvSqlParams p;
        p.Add("djlsh", stay->djlsh, ftInteger);
        return FigureBits(Float("select dhFei from LvKeJieZhangJiLu where djlsh = :djlsh", p));
    }
};

TEST_P(BillCallsHistories, CallsGivenBackByAnUndoAreBilledOnce)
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
        // second. Then A's check-out is undone and A leaves again: the call is on A's bill alone.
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
         1, 0},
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
