#pragma once
// The hand-counted month of the call-accounting database tests: three phone users with their monthly
// rules, a dozen calls across February and March 2024 (account calls, an internal call, a phone without a
// user) and three phone accounts; helpers that read statistics and settlement rows back as text.
#include "tests/rating/TestRatingDbFixture.h"

#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdTongJi.h"
#include "rating/UYueJieSuan.h"

namespace monthtest {
using namespace ratingtest;

struct Call {
    const char *table;
    const char *phone;
    const char *start;
    double money;
    const char *account = "";
    const char *callNum = "02088886666";
};

// The calls of the fixture. Settlement of March 2024:
//  8001 (day 21, rent 20, allowance 50, local calls in): February without calls leaves 30 of the allowance;
//       March 2024-02-21 00:00 .. 2024-03-21 00:00 excluded: gj 30, gn 10 (at the very start), ip 3,
//       pt 1.5 → 44.5; last 30, due 0, left 15.5 (due 14.5 without February's row).
//  8002 (day 31, allowance 50, no local calls): February 2024-01-31 .. 2024-02-29: bd 6 → left 44;
//       March 2024-02-29 .. 2024-03-31: gn 4 → last 44, due 0, left 90.
const Call kCalls[] = {
    {"gjhd", "8001", "2024-03-01 10:00:00", 30},
    {"gjhd", "8001", "2024-03-21 00:00:00", 5},       // April's
    {"gjhd", "8001", "2024-03-02 11:00:00", 7, "A1"}, // by account code A1
    {"gnhd", "8001", "2024-02-21 00:00:00", 10},
    {"gnhd", "8002", "2024-02-29 09:00:00", 4},
    {"teshuhuadan", "8002", "2024-02-28 23:59:59", 6},
    {"IPhd", "8001", "2024-03-10 08:00:00", 3},
    {"IPhd", "8002", "2024-03-11 08:00:00", 8, "A2"}, // by account code A2
    {"pthd", "8001", "2024-03-05 12:00:00", 1.5},
    {"pthd", "8002", "2024-03-05 12:00:00", 2},
    {"nxhd", "8001", "2024-03-03 12:00:00", 9},                       // internal: never counted
    {"gjhd", "8004", "2024-03-04 12:00:00", 12, "", "0085212345678"}, // a phone of no selection
};

class MonthDbTest : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        AddUser("8001", QStringLiteral("张三"), QStringLiteral("前厅"), 21, "2024-01-01 00:00:00", 20, 50, true);
        AddUser("8002", QStringLiteral("李四"), QString(), 31, "2023-06-01 00:00:00", 0, 50, false);
        AddUser("8003", QStringLiteral("王五"), QStringLiteral("前厅"), 0, "2024-01-01 00:00:00", 0, 0, true);
        for (const Call &c : kCalls)
            AddCall(c);
        Exec("insert into tel_zhanghao (Account, AccountUser) values ('A1', '甲'), ('A2', '乙'), ('A3', '丙')", {});
    }

    void AddUser(const QString &phone, const QString &name, const QString &dept, int ri, const char *init, double rent,
                 double allowance, bool shiHua)
    {
        TqvSqlParams p;
        p.Add("PhoneNum", phone).Add("UserName", name).Add("Ri", ri, ftInteger);
        p.Add("Dept", dept.isNull() ? QVariant() : QVariant(dept), ftString);
        p.Add("Init", At(QLatin1String(init)), ftDateTime).Add("Rent", rent, ftCurrency);
        p.Add("Allowance", allowance, ftCurrency).Add("ShiHua", shiHua, ftBoolean);
        Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, Ri, InitDateTime, YueZuJin, YueBuZhu, BShiHua) "
             "values (:PhoneNum, :UserName, :Dept, :Ri, :Init, :Rent, :Allowance, :ShiHua)",
             p);
    }

    void AddCall(const Call &c)
    {
        TqvSqlParams p;
        p.Add("PhoneNum", QLatin1String(c.phone)).Add("Account", QLatin1String(c.account));
        p.Add("BAccount", *c.account != 0, ftBoolean).Add("callNum", QLatin1String(c.callNum));
        p.Add("start", At(QLatin1String(c.start)), ftDateTime).Add("money", c.money, ftFloat);
        Exec(QStringLiteral("insert into %1 (PhoneNum, Account, AccountUser, BAccount, UserName, Dept, AgreeNum, "
                            "Trk, callNum, callPlace, startDateTime, Duration, coefficient, callMoney) values "
                            "(:PhoneNum, :Account, '', :BAccount, 'u', 'd', '', '1', :callNum, 'x', :start, "
                            "'00:01:00', '1', :money)")
                 .arg(QLatin1String(c.table)),
             p);
    }

    // "PhoneNum cs/money ... sum" of each row of a statistics work table, in PhoneNum or Account order.
    QStringList StatRows(const TDHCXOption &o, bool byAccount = false)
    {
        QStringList out;
        for (const THdTongJi &r : HuaFeiListRows(o, byAccount).Rows)
            out << QStringLiteral("%1|%2|%3 gj%4/%5 gn%6/%7 bd%8/%9 ip%10/%11 pt%12/%13 =%14")
                       .arg(byAccount ? r.Account : r.PhoneNum, byAccount ? r.AccountUser : r.UserName, r.Dept)
                       .arg(r.gjCS)
                       .arg(r.gjMoney)
                       .arg(r.gnCS)
                       .arg(r.gnMoney)
                       .arg(r.bdCS)
                       .arg(r.bdMoney)
                       .arg(r.ipCS)
                       .arg(r.ipMoney)
                       .arg(r.ptCS)
                       .arg(r.ptMoney)
                       .arg(r.sumMoney);
        return out;
    }

    // The settlement rows of a month: "phone period counts money sum rent allowance last left due".
    QStringList MonthRows(int year, int month)
    {
        QStringList out;
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText("select * from YueJieSuan where Nian = :Nian and Yue = :Yue order by PhoneNum");
        TqvSqlParams p;
        p.Add("Nian", year, ftInteger).Add("Yue", month, ftInteger);
        q.Parameters.AssignValues(*p.Params());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TYueJieSuan r;
            r.LoadFromDataSet(&q);
            out << QStringLiteral("%1 %2..%3 %4/%5/%6/%7/%8 %9/%10/%11/%12/%13 =%14 rent%15 allow%16 last%17 left%18 "
                                  "due%19")
                       .arg(r.PhoneNum, r.QSSJ.toString("yyyy-MM-dd HH:mm"), r.ZZSJ.toString("yyyy-MM-dd HH:mm"))
                       .arg(r.gjCS)
                       .arg(r.gnCS)
                       .arg(r.bdCS)
                       .arg(r.ipCS)
                       .arg(r.ptCS)
                       .arg(r.gjMoney)
                       .arg(r.gnMoney)
                       .arg(r.bdMoney)
                       .arg(r.ipMoney)
                       .arg(r.ptMoney)
                       .arg(r.sumMoney)
                       .arg(r.YueZuJin)
                       .arg(r.YueBuZhu)
                       .arg(r.LastLeftBuZhu)
                       .arg(r.LeftBuZhu)
                       .arg(r.YingJiaoHuaFei);
        }
        q.Close();
        return out;
    }

    static TqvCmpSymbol Cmp(const char *symbol, const char *caption)
    {
        return TqvCmpSymbol(0, QLatin1String(symbol), QString::fromUtf8(caption));
    }
};

} // namespace monthtest
