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

    // Four phones of the department 客房 whose calls cost half fens, so that the calls as shown (each to the
    // fen) add up to more than their stored charges rounded: settlement day 21, counted from 2024-01-01,
    // local calls in. One call per amount, on 2024-03-05 (in March's statistics and in the settlement month
    // 2024-02-21 .. 2024-03-21); February's rows leave the allowance in the last column:
    //          gj     gn     bd     ip     pt    | rent    allowance | left in February
    //   8101  0.845  0.125  0.335  1.005  0.665  | 10.005  2.125     |  0.33
    //   8102  0.125  0.845  0.665  0.335  1.005  |  5.125  0.335     |  0.20
    //   8103  0.845                              |  0.125  0.10      | 20.725
    //   8104         0.125                       |  0       1.005     |  3.335
    // Each phone's charges add its calls as shown: 8101 0.85 + 0.13 + 0.34 + 1.01 + 0.67 = 3.00 (2.975 stored),
    // 8102 3.00, 8103 0.85, 8104 0.13.
    // March settled (due = sum + rent − last − allowance, left = last + allowance − sum − rent, neither below 0):
    //   8101 due 3.00 + 10.005 − 0.33 − 2.125 = 10.55, left 0
    //   8102 due 3.00 + 5.125 − 0.20 − 0.335 = 7.59, left 0
    //   8103 due 0, left 20.725 + 0.10 − 0.85 − 0.125 = 19.85
    //   8104 due 0, left 3.335 + 1.005 − 0.13 − 0 = 4.21
    // The rows as shown, to the fen (half away from zero), and each column's total, the amounts as shown added
    // (in brackets the stored amounts' total rounded):
    //   gj   0.85 + 0.13 + 0.85          =  1.83
    //   gn   0.13 + 0.85 + 0.13          =  1.11
    //   bd   0.34 + 0.67                 =  1.01
    //   ip   1.01 + 0.34                 =  1.35
    //   pt   0.67 + 1.01                 =  1.68
    //   sum  3.00 + 3.00 + 0.85 + 0.13   =  6.98
    //   rent 10.01 + 5.13 + 0.13 + 0     = 15.27  (15.255 → 15.26)
    //   allowance 2.13 + 0.34 + 0.10 + 1.01 = 3.58 (3.565 → 3.57)
    //   last 0.33 + 0.20 + 20.73 + 3.34  = 24.60  (24.59)
    //   left 0 + 0 + 19.85 + 4.21        = 24.06
    //   due  10.55 + 7.59 + 0 + 0        = 18.14
    // A settlement row of a phone of 客房 for a month of 2024 (settled on the 21st), between the times given.
    static TYueJieSuan MonthRow(const QString &phone, const QString &name, int month, const char *from, const char *to)
    {
        TYueJieSuan row;
        row.PhoneNum = phone;
        row.UserName = name;
        row.Dept = QStringLiteral("客房");
        row.Nian = 2024;
        row.Yue = month;
        row.Ri = 21;
        row.QSSJ = At(from);
        row.ZZSJ = At(to);
        return row;
    }

    void AddHalfFenPhones()
    {
        const struct {
            const char *phone, *name;
            double rent, allowance, leftInFebruary;
            double money[5]; // gj, gn, bd, ip, pt
        } phones[] = {
            {"8101", "赵六", 10.005, 2.125, 0.33, {0.845, 0.125, 0.335, 1.005, 0.665}},
            {"8102", "钱七", 5.125, 0.335, 0.20, {0.125, 0.845, 0.665, 0.335, 1.005}},
            {"8103", "孙八", 0.125, 0.10, 20.725, {0.845, 0, 0, 0, 0}},
            {"8104", "周九", 0, 1.005, 3.335, {0, 0.125, 0, 0, 0}},
        };
        const char *tables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd"};
        for (const auto &p : phones) {
            AddUser(QLatin1String(p.phone), QString::fromUtf8(p.name), QStringLiteral("客房"), 21,
                    "2024-01-01 00:00:00", p.rent, p.allowance, true);
            for (int i = 0; i < 5; ++i)
                if (p.money[i] != 0)
                    AddCall({tables[i], p.phone, "2024-03-05 10:00:00", p.money[i]});
            TYueJieSuan february = MonthRow(QLatin1String(p.phone), QString::fromUtf8(p.name), 2, "2024-01-21 00:00:00",
                                            "2024-02-21 00:00:00");
            february.YueBuZhu = p.allowance;
            february.LeftBuZhu = p.leftInFebruary;
            february.Save();
        }
    }

    // Phone 8201 (吴十, department 总机, settled on the 21st from 2024-01-01, local calls in, no rent and no
    // allowance) whose calls, stored unrounded before charges were rounded when rated, show other money than
    // they store: four calls of 0.125, 0.13 each as shown, and one of 0.33495, 0.33 as shown (rounded once, not
    // through 0.3350), one in each billed call table from 2024-03-02 to 2024-03-06 (in March's statistics and
    // in the settlement month 2024-02-21 .. 2024-03-21). Shown and added they make 0.85; stored and rounded
    // after adding 0.83 (0.83495). The same five charges again made with
    // the account code A8 (丁) on 2024-03-07 .. 2024-03-11, and as five business-hall records of 2024-03-05
    // by 张三 on 8201.
    static constexpr double kOneFigureShown = 0.85;
    static constexpr double kOneFigureStored = 0.83495;
    void AddOneFigurePhone()
    {
        AddUser("8201", QStringLiteral("吴十"), QStringLiteral("总机"), 21, "2024-01-01 00:00:00", 0, 0, true);
        const struct {
            const char *table;
            double money;
        } calls[] = {{"gjhd", 0.125}, {"gnhd", 0.125}, {"teshuhuadan", 0.33495}, {"IPhd", 0.125}, {"pthd", 0.125}};
        Exec("insert into tel_zhanghao (Account, AccountUser) values ('A8', '丁')", {});
        for (int i = 0; i < 5; ++i) {
            const QByteArray day = QStringLiteral("2024-03-%1 10:00:00").arg(2 + i, 2, 10, QLatin1Char('0')).toLatin1();
            const QByteArray accountDay =
                QStringLiteral("2024-03-%1 10:00:00").arg(7 + i, 2, 10, QLatin1Char('0')).toLatin1();
            AddCall({calls[i].table, "8201", day.constData(), calls[i].money});
            AddCall({calls[i].table, "8201", accountDay.constData(), calls[i].money, "A8"});
            TqvSqlParams p;
            p.Add("LSH", 101 + i, ftInteger).Add("money", calls[i].money, ftFloat);
            p.Add("start", At(QStringLiteral("2024-03-05 1%1:00:00").arg(i)), ftDateTime);
            Exec("insert into YinYeTingHD (LSH, CZY, PhoneNum, UserName, callNum, callPlace, startDateTime, Duration, "
                 "coefficient, callMoney) values (:LSH, '张三', '8201', '吴十', '02088886666', '广州市', :start, "
                 "'00:01:00', '100%', :money)",
                 p);
        }
    }

    // "PhoneNum cs/money ... sum" of each row of a statistics work table as the print-outs take it (charges to
    // the fen), in PhoneNum or Account order.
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
