#pragma once
// The fixture of the stay, room, team, charge and check-out tests: the hotel database fixture plus helpers
// that write the check-out policy, calls, consumption, deposits, room changes and rebates straight into
// their tables, and a command sink that records what the phone lock queues.
#include "core/ULoginUser.h"
#include "core/UqvJfThreadControl.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"
#include "rating/UPhoneUser.h"
#include "tests/hotel/HotelDbFixture.h"

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class StayDbTest : public HotelDbTest {
protected:
    // A data set over a table with the before-post check and after-insert defaults the hotel module puts on
    // its own data set of that table.
    std::unique_ptr<TADOQuery> DataSet(const QString &sql, TDataSetNotifyEvent beforePost,
                                       TDataSetNotifyEvent afterInsert = nullptr)
    {
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(sql);
        q->BeforePost = std::move(beforePost);
        q->AfterInsert = std::move(afterInsert);
        return q;
    }

    void TearDown() override
    {
        SetPhoneCmdSink(nullptr);
        SetJfThreadControl(nullptr);
        HotelDbTest::TearDown();
    }

    // The one row of djjzshezhi with the default day rules and the given accuracy / state after check-out.
    void SetPolicy(int moneyAccuracy = 0, int stateAfterCheckOut = 0, bool minimumDay = true)
    {
        Exec("delete from djjzshezhi");
        TqvSqlParams p;
        p.Add("m", QDateTime(QDate(1899, 12, 30), QTime(6, 0)), ftDateTime);
        p.Add("t1", QDateTime(QDate(1899, 12, 30), QTime(12, 0)), ftDateTime);
        p.Add("t2", QDateTime(QDate(1899, 12, 30), QTime(18, 0)), ftDateTime);
        p.Add("add", minimumDay, ftBoolean).Add("state", stateAfterCheckOut, ftInteger);
        p.Add("acc", moneyAccuracy, ftInteger).Add("lock", true, ftBoolean).Add("jx", false, ftBoolean);
        Exec("insert into djjzshezhi (Morning_reg_time, Morning_day, Jiesuan_time1, Add_day1, Jiesuan_time2, Add_day2, "
             "BDanRiJieZhangAdd, FangTaiAfterJieZhang, BLockPhoneAfterLeave, MoneyAccuracyType, BGuoLvJuXiang) values "
             "(:m, 1.0, :t1, 0.5, :t2, 1.0, :add, :state, :lock, :acc, :jx)",
             p);
        g_JzPolicyMgr.GetPolicy().Load();
    }

    // One call of a room's phone in a call table.
    void InsertCall(const QString &table, const QString &room, const QDateTime &start, double money,
                    bool account = false)
    {
        TqvSqlParams p;
        p.Add("UserName", room, ftString).Add("startDateTime", start, ftDateTime).Add("callMoney", money, ftFloat);
        p.Add("BAccount", account, ftBoolean);
        Exec(QStringLiteral("insert into %1 (PhoneNum, UserName, BAccount, startDateTime, callMoney) values "
                            "('8001', :UserName, :BAccount, :startDateTime, :callMoney)")
                 .arg(table),
             p);
    }

    void InsertConsumption(int djlsh, double money, const QDateTime &at, int teamId = 0)
    {
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger).Add("xfMoney", money, ftCurrency).Add("RegTime", at, ftDateTime);
        p.Add("Tuandui_id", teamId, ftInteger);
        Exec("insert into QiTaShouFei (djlsh, Tuandui_id, xfMingCheng, xfMoney, RegTime) values "
             "(:djlsh, :Tuandui_id, '餐饮', :xfMoney, :RegTime)",
             p);
    }

    void InsertDeposit(int djlsh, double money, int teamId = 0)
    {
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger).Add("YaJin", money, ftCurrency).Add("Tuandui_id", teamId, ftInteger);
        Exec("insert into YaJinJiLu (djlsh, Tuandui_id, YaJin, PayStyle) values (:djlsh, :Tuandui_id, :YaJin, '现金')",
             p);
    }

    void InsertRoomChange(int djlsh, const QString &oldRoom, const QDateTime &oldStart, const QDateTime &changedAt,
                          double days, double price, double fee, const QString &newRoom = QStringLiteral("999"))
    {
        TqvSqlParams p;
        p.Add("RegNumber", djlsh, ftInteger).Add("OldRoom", oldRoom, ftString).Add("OldRegTime", oldStart, ftDateTime);
        p.Add("NewRegTime", changedAt, ftDateTime).Add("ZhuSuTS", days, ftFloat).Add("OldFangJia", price, ftCurrency);
        p.Add("HuanFangFei", fee, ftCurrency).Add("NewRoom", newRoom, ftString);
        Exec("insert into HuanFangJiLu (RegNumber, Tuandui_id, OldRoom, OldRentStyle, OldRegTime, OldFangJia, ZhuSuTS, "
             "ZhuSuFei, DianHuaFei, HuanFangFei, NewRoom, NewRegTime) values (:RegNumber, 0, :OldRoom, 0, :OldRegTime, "
             ":OldFangJia, :ZhuSuTS, :HuanFangFei, 0, :HuanFangFei, :NewRoom, :NewRegTime)",
             p);
    }

    // What a desk enters through the model (the stay's row taken first, the roll-ups done): a meal of the
    // in-house stay, a deposit of the stay or of its team (Tuandui_id > 0).
    static void AddConsumption(const TRoomOption &stay, double money, const QDateTime &at = At("2024-05-02 10:30:00"))
    {
        TQiTaShouFei item;
        item.AssignStay(stay);
        item.xfMingCheng = QStringLiteral("餐饮");
        item.xfMoney = money;
        item.RegTime = at;
        item.Insert(true);
    }
    static void AddDeposit(const TRoomOption &stay, double money)
    {
        TYaJinOption deposit;
        deposit.AssignStay(stay);
        deposit.YaJin = money;
        deposit.PayStyle = QStringLiteral("现金");
        deposit.InsertInHouse(GetYaJinJiLuInsertSql());
    }

    // A new individual stay of a room as the check-in dialog fills it.
    TRoomOption NewStay(const QString &room, const QDateTime &djTime, int teamId = 0)
    {
        TFangJianInfo info;
        EXPECT_TRUE(info.LoadByRoomNum(room));
        TRoomOption stay;
        stay.AssignRoom(info);
        stay.Tuandui_id = teamId;
        stay.JDDX = teamId > 0 ? QStringLiteral("会议团") : QStringLiteral("散客");
        stay.djTime = djTime;
        stay.LeaveDate = djTime.addDays(1);
        stay.jzStyle = QStringLiteral("现金");
        stay.jzDanWei = QStringLiteral("个人");
        stay.djYuan = QStringLiteral("系统管理员");
        stay.GuestInfo.LvKeName = QStringLiteral("李四");
        return stay;
    }

    // A second operator, 收银乙 (password "1"), logged in as `user`: the one who takes money over.
    bool LogInSecondCashier(TLoginUser &user)
    {
        TqvSqlParams p;
        p.Add("no", false, ftBoolean);
        Exec("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, OperatorId) values "
             "('收银乙', '前台', '1', '前台组', :no, :no, '')",
             p);
        return user.Login(QStringLiteral("收银乙"), QStringLiteral("1"));
    }

    // Checks the stay in inside its own transaction.
    void CheckIn(TRoomOption &stay)
    {
        QvTransaction([&] { stay.CheckIn(); });
    }

    int RoomState(const QString &room)
    {
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString);
        return Int("select RoomState from FangJianSheZhi where RoomNum = :RoomNum", p);
    }
    int RoomDjlsh(const QString &room)
    {
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString);
        return Int("select djlsh from FangJianSheZhi where RoomNum = :RoomNum", p);
    }
    int Count(const QString &sql) { return Int(sql); }

    // Two guests of a room, each checked out and undone in turn, with a call in each part of their times:
    // the first in 5 hours ago (a call of 1 half an hour later) and out 4 hours ago; the second in at that
    // very second (a call of 16 at it), a call of 2 at 3.5 hours ago, out 3 hours ago; a call of 4 two hours
    // ago, the room empty (nobody's: the first was checked out until his undo); then the first undone and out
    // again, and the second undone: in house again.
    struct TUndoneInTurn {
        TRoomOption first, second; // the first as checked out again, the second as in house again
    };
    TUndoneInTurn UndoneInTurn(const QString &room)
    {
        QDateTime now = dmConnect->GetServerTime();
        now = now.addMSecs(-now.time().msec());
        const auto hoursAgo = [&now](double hours) { return now.addSecs(qint64(-hours * 3600)); };
        const auto checkOut = [](TRoomOption &stay, const QDateTime &at) {
            stay.CalcCharges(true, at);
            stay.jzYuan = QStringLiteral("收银员");
            stay.CheckOut();
            stay.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        };
        TUndoneInTurn h{NewStay(room, hoursAgo(5)), TRoomOption()};
        CheckIn(h.first);
        InsertCall("gjhd", room, hoursAgo(4.5), 1);
        checkOut(h.first, hoursAgo(4));
        h.second = NewStay(room, hoursAgo(4));
        CheckIn(h.second);
        InsertCall("gjhd", room, hoursAgo(4), 16);
        InsertCall("gnhd", room, hoursAgo(3.5), 2);
        checkOut(h.second, hoursAgo(3));
        InsertCall("IPhd", room, hoursAgo(2), 4);
        h.first.UndoCheckOut();
        h.first.LoadByDjlsh(h.first.djlsh, "RuZhuDengJi");
        checkOut(h.first, dmConnect->GetServerTime());
        h.second.UndoCheckOut();
        h.second.LoadByDjlsh(h.second.djlsh, "RuZhuDengJi");
        return h;
    }

    // Text of the exception the work raises ("" when it raises none).
    template <class Work> static QString Failure(Work work)
    {
        try {
            work();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

// The call-record threads as the capture side reports them (running or not).
class FakeJfThreads : public TqvJfThreadControl {
public:
    explicit FakeJfThreads(bool running) : m_running(running) {}
    bool Running() const override { return m_running; }
    void Stop() override
    {
        ++stops;
        m_running = false;
    }
    void Start() override
    {
        ++starts;
        m_running = true;
    }
    int stops = 0;
    int starts = 0;

private:
    bool m_running;
};
