// The call-billing edition's month: phone users set up with a monthly rent and allowance, the calls of the
// last two months stored as the exchange sent them, each month settled (新增或重新计算月统计) and queried
// (话费月统计查询) with its figures worked out by hand; a group of phones and an account counted for the
// last month; the night shift of the business hall (当班统计, 22:00 to 06:00); calls picked and deleted in
// 话单管理.
//
// The tariffs (as the hotel's manager set them in an earlier session), worked into every figure below:
//   GN  (domestic long distance 010 北京, 021 上海): 0.60 per started minute;
//   BD  (local network 13 移动电话): the first minute 0.40, then 0.40 per started minute;
//   SH  (ordinary local calls, the third default row): the first 3 minutes 0.20, then 0.10 per started minute.
// The phones are billed from the first second (延时计费 with no delay) and pay no surcharges.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyGrids.h"
#include "tests/journey/JourneyHotelData.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "rating/UHuaDan.h"
#include "rating/UHuaDanStore.h"
#include "ui/UDBGridEh.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <cmath>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The first day of this month (P0), of the last month (P1) and of the month before (P2).
struct TMonths {
    QDate p0, p1, p2;
    TMonths()
    {
        const QDate today = QDate::currentDate();
        p0 = QDate(today.year(), today.month(), 1);
        p1 = p0.addMonths(-1);
        p2 = p0.addMonths(-2);
    }
};

// At the login dialog: the tariffs of the header, as stored by the tariff window, and the hotel's
// departments.
void SeedTariffs(TJourney &j)
{
    j.WaitShown(QStringLiteral("frmLogin"), 60000);
    j.OnMain([] {
        const auto exec = [](const QString &sql) { g_SqlFunc->ExecSql(sql); };
        for (const char *dept : {"总经办", "行政部"})
            exec(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('%1')").arg(QString::fromUtf8(dept)));
        exec(QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, "
                            "qtFJ) values ('GN', 0, 60, 0, 60, 0.6, 0, 0, 0)"));
        exec(QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, "
                            "qtFJ) values ('BD', 60, 60, 0.4, 60, 0.4, 0, 0, 0)"));
        exec(QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, "
                            "qtFJ) values ('SH', 180, 180, 0.2, 60, 0.1, 0, 0, 0)"));
        exec(QStringLiteral("insert into GnFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values "
                            "('010', '北京', 'GN', '', 0)"));
        exec(QStringLiteral("insert into GnFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values "
                            "('021', '上海', 'GN', '', 0)"));
        exec(QStringLiteral("insert into TeShuFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values "
                            "('13', '移动电话', 'BD', '', 0)"));
        for (const char *row :
             {"('国际默认', '国际长途', 'GN')", "('国内默认', '国内长途', 'GN')", "('普通市话', '市话', 'SH')"})
            exec(QStringLiteral("insert into MrFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values ") +
                 QString::fromUtf8(row).replace(QStringLiteral("')"), QStringLiteral("', '', 0)")));
        return true;
    });
}

// One call as the exchange reports it: caller, called number, start, duration in seconds, account code.
struct TCall {
    const char *caller;
    const char *called;
    QDateTime start;
    int seconds;
    const char *account = "";
};

// The calls rated and stored by the program's own rating and store step (main thread), as the capture
// chain does with what the exchange sends.
void StoreCalls(TJourney &j, const std::vector<TCall> &calls)
{
    const QString failure = j.OnMain([&calls] {
        try {
            TPBXHuaDan rater;
            for (const TCall &c : calls) {
                TqvFetchedHd r;
                r.m_zj = QString::fromLatin1(c.caller);
                r.m_bj = QString::fromLatin1(c.called);
                r.m_qssj = c.start;
                r.m_zzsj = c.start.addSecs(c.seconds);
                r.SetDuration(c.seconds);
                r.m_zh = QString::fromLatin1(c.account);
                r.m_bZh = !r.m_zh.isEmpty();
                rater.Rate(r);
                StoreRatedRecord(rater);
            }
            return QString();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    });
    if (!failure.isEmpty())
        j.Fail(QStringLiteral("the calls could not be rated and stored: %1").arg(failure));
}

QDateTime At(const QDate &day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute));
}

// The calls of the two months (P2's month settles as P1's, P1's month as P0's with settlement day 1):
//   8201, month A (P2's month): 010 120 s = 2 min × 0.60 = 1.20 (gn); 13… 200 s = 0.40 + 3 × 0.40 = 1.60 (bd);
//         local 300 s = 0.20 + 2 × 0.10 = 0.40 (pt);                                  month A: 3.20
//   8201, month B (P1's month): 021 600 s = 6.00; 010 6000 s = 100 × 0.60 = 60.00 (gn); local 30 s = 0.20 (pt);
//         and one call on the account 1001 (not the phone's: left out of its month), 010 180 s = 1.80;
//                                                                                     month B: 66.20
//   8202, month B: 13… 65 s = 0.40 + 1 × 0.40 = 0.80 (bd).                             month B: 0.80
std::vector<TCall> MonthCalls(const TMonths &m)
{
    return {{"8201", "01088886666", At(m.p2.addDays(3), 9, 15), 120},
            {"8201", "13912345678", At(m.p2.addDays(4), 11, 0), 200},
            {"8201", "88776655", At(m.p2.addDays(5), 16, 30), 300},
            {"8201", "02166667777", At(m.p1.addDays(2), 10, 0), 600},
            {"8201", "01088886666", At(m.p1.addDays(9), 14, 20), 6000},
            {"8201", "88776655", At(m.p1.addDays(12), 8, 45), 30},
            {"8201", "01066668888", At(m.p1.addDays(13), 15, 0), 180, "1001"},
            {"8202", "13912345678", At(m.p1.addDays(6), 17, 10), 65}};
}

// 电话用户: a new phone, its number and user typed into their cells of the new row, 应用. (The cells are
// clicked first: typed straight after 增加用户 the number goes into an editor hidden under the grid's
// frozen first column, and Tab does not move on to the user's name.)
void AddPhoneUser(TJourney &j, const QString &phone, const QString &user, const QString &dept)
{
    j.ClickOn(QStringLiteral("sbtnNew"));
    const int row = j.OnMain([] { return RowsOf(QStringLiteral("DBGridJxUsers")) - 1; });
    j.ClickCell(QStringLiteral("DBGridJxUsers"), row, 0);
    j.Type(phone);
    j.ClickCell(QStringLiteral("DBGridJxUsers"), row, 1);
    j.Type(user);
    j.Key("Return");
    // The department from its picker (a double click on its cell); choosing it stores the row.
    j.ClickCell(QStringLiteral("DBGridJxUsers"), row, 2, true);
    j.WaitShown(QStringLiteral("DBGridEhDept"));
    j.ClickItem(QStringLiteral("DBGridEhDept"), dept);
    j.ClickOn(QStringLiteral("BtnSelect"));
    j.WaitGone(QStringLiteral("DBGridEhDept"));
    if (!j.Within(
            [&] {
                return SqlIntNow(QStringLiteral("select count(*) from JiXiangPeiZhi where PhoneNum = :p and UserName = "
                                                ":u and Dept = :d"),
                                 {{"p", phone}, {"u", user}, {"d", dept}}) == 1;
            },
            5000))
        j.Fail(QStringLiteral("the phone %1 of %2 (%3) was not stored").arg(phone, user, dept));
}

// 新增或重新计算月统计 for the month, from the query window's 月统计.
void SettleMonth(TJourney &j, const QDate &month)
{
    j.ClickOn(QStringLiteral("tbnAddYueTongJi"));
    j.WaitShown(QStringLiteral("frmAddYueTongJi"));
    j.Fill(QStringLiteral("CSpinEditAddNian"), QString::number(month.year()));
    j.Pick(QStringLiteral("ComboBoxAddYue"), QString::number(month.month()));
    j.Shot(QStringLiteral("settle-%1").arg(month.toString(QStringLiteral("yyyy-MM"))));
    j.ClickOn(QStringLiteral("btnStart"));
    const QString name = QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
    j.AnswerBox(QStringLiteral("确定生成'%1'的统计记录吗").arg(name), kYesButtons);
    QString text;
    while (j.BoxWithin(30000, &text) && !text.contains(QStringLiteral("统计记录生成完毕"))) {
        std::fprintf(stderr, "journey: settling %s: %s\n", qPrintable(name), qPrintable(text));
        j.AnswerBox(text);
    }
    j.AnswerBox(QStringLiteral("'%1'的统计记录生成完毕").arg(name));
    j.ClickOn(QStringLiteral("btnClose"));
    j.WaitGone(QStringLiteral("frmAddYueTongJi"));
}

// 话费月统计查询 of the month: the rows of 8201 and 8202 as "phone: sum|rent|allowance|carried|left|due".
QString QueryMonth(TJourney &j, const QDate &month)
{
    if (j.OnMain([] {
            auto *year = TJourney::FindVisible(QStringLiteral("CSpinEditQueryYear"));
            return year && year->property("value").toInt();
        }) != month.year())
        j.Fill(QStringLiteral("CSpinEditQueryYear"), QString::number(month.year()));
    j.Pick(QStringLiteral("ComboBoxQueryMonth"), QString::number(month.month()));
    j.ClickOn(QStringLiteral("tbnQuery"));
    QString rows;
    j.WaitFor(QStringLiteral("the settlements of %1 listed").arg(month.toString(QStringLiteral("yyyy-MM"))), [&] {
        TDBGridEh *grid = GridOf(QStringLiteral("DBGridEh1"));
        if (!grid || !grid->model() || grid->model()->rowCount() < 2)
            return false;
        QStringList seen;
        for (const char *phone : {"8201", "8202"}) {
            const int row = RowWith(grid, QStringLiteral("PhoneNum"), QString::fromLatin1(phone));
            QStringList figures;
            for (const char *field :
                 {"sumMoney", "YueZuJin", "YueBuZhu", "LastLeftBuZhu", "LeftBuZhu", "YingJiaoHuaFei"}) {
                const double v = MoneyOf(CellText(grid, row, QString::fromLatin1(field)));
                figures << (std::isnan(v) ? QStringLiteral("0") : QString::number(v, 'f', 2));
            }
            seen << QString::fromLatin1(phone) + QStringLiteral(": ") + figures.join(QLatin1Char('|'));
        }
        rows = seen.join(QStringLiteral("; "));
        return true;
    });
    j.Shot(QStringLiteral("month-%1").arg(month.toString(QStringLiteral("yyyy-MM"))));
    return rows;
}

} // namespace

TEST(JourneyCallMonth, PhoneUsersWithRentAndAllowanceSettledAndQueried)
{
    const TMonths m;
    RunProgram({{QStringLiteral("RUVO")}, {}}, [&m](TJourney &j) {
        SeedTariffs(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        // 电话用户、帐号设置 → 用户设置: two phones.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NPhoneUserAndAccount"), QStringLiteral("NYongHuSheZhi")});
        j.WaitShown(QStringLiteral("DBGridJxUsers"));
        AddPhoneUser(j, QStringLiteral("8201"), QStringLiteral("张经理"), QStringLiteral("总经办"));
        AddPhoneUser(j, QStringLiteral("8202"), QStringLiteral("李秘书"), QStringLiteral("行政部"));
        j.Shot(QStringLiteral("phone-users"));

        // 月统计管理 → 重新初始化: from the first day of the month before last, rent 20, allowance 50, settled
        // on the 1st, for all users.
        j.ClickOn(QStringLiteral("sbtnYueTongJiManage"));
        j.WaitShown(QStringLiteral("DBGridEhRule"));
        j.ClickOn(QStringLiteral("btnReInit"));
        j.WaitShown(QStringLiteral("frmYueTongJiRule"));
        j.EnterDate(QStringLiteral("DateTimePickerInit"), m.p2);
        j.Fill(QStringLiteral("EditYueZuJin"), QStringLiteral("20"));
        j.Fill(QStringLiteral("EditYueBuZhu"), QStringLiteral("50"));
        j.Fill(QStringLiteral("EditRi"), QStringLiteral("1"));
        // Local calls counted in the month: 月统计含市话 ticked with a click.
        const auto ticked = [] {
            QWidget *box = TJourney::FindVisible(QStringLiteral("CheckBoxShiHua"));
            return box && box->property("checked").toBool();
        };
        if (!j.OnMain(ticked)) {
            // on its box, where a clerk clicks (the control is as wide as the dialog)
            j.ClickOn(QStringLiteral("CheckBoxShiHua"), QPoint(8, j.OnMain([] {
                          return TJourney::FindVisible(QStringLiteral("CheckBoxShiHua"))->height() / 2;
                      })));
            if (!j.Within(ticked, 2000))
                j.Fail(QStringLiteral(
                    "a click on 月统计含市话 in 初始化月统计规则 (电话用户 → 月统计管理 → 重新初始化) does not "
                    "tick it: the check boxes there toggle only on a double click"));
        }
        j.Pick(QStringLiteral("ComboBoxScope"), QStringLiteral("所有用户"));
        j.Shot(QStringLiteral("rule"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.AnswerBox(QStringLiteral("月统计初始化将删除"), kOkButtons);
        j.WaitGone(QStringLiteral("frmYueTongJiRule"));
        const QString rule =
            SqlText(j, QStringLiteral("select group_concat(PhoneNum || ':' || cast(YueZuJin as int) || "
                                      "'/' || cast(YueBuZhu as int) || '/' || Ri || '/' || "
                                      "BShiHua || '/' || substr(InitDateTime, 1, 10), ' ') as v from (select * from "
                                      "JiXiangPeiZhi order by PhoneNum)"));
        const QString init = m.p2.toString(Qt::ISODate);
        if (rule != QStringLiteral("8201:20/50/1/1/%1 8202:20/50/1/1/%1").arg(init))
            j.Fail(QStringLiteral("the monthly rules as stored: \"%1\" (expected rent 20, allowance 50, day 1, local "
                                  "calls counted, from %2)")
                       .arg(rule, init));
        j.Shot(QStringLiteral("rules"));
        j.ClickOn(QStringLiteral("btnClose"));
        j.WaitGone(QStringLiteral("DBGridEhRule"));
        j.ClickOn(QStringLiteral("sbtnClose"));
        j.WaitGone(QStringLiteral("DBGridJxUsers"));
        j.CheckMainWindow(QStringLiteral("phone-users"));

        StoreCalls(j, MonthCalls(m));

        // 话费月统计查询 → 月统计 for both months, the earlier first (its allowance left is carried).
        j.Menu({QStringLiteral("NChaXunAndTongJi"), QStringLiteral("NYueTongJi")});
        j.WaitShown(QStringLiteral("tbnAddYueTongJi"));
        QString box;
        if (j.BoxWithin(3000, &box))
            j.AnswerBox(box); // no month settled yet
        SettleMonth(j, m.p1);
        SettleMonth(j, m.p0);

        // Month A (labelled P1's month), worked out by hand (rule: rent 20, allowance 50, nothing carried):
        //   8201: charges 3.20; due 3.20 + 20 − 0 − 50 < 0 → 0; left 0 + 50 − 3.20 − 20 = 26.80.
        //   8202: charges 0;    due 0;                      left 50 − 20 = 30.00.
        const QString monthA = QueryMonth(j, m.p1);
        if (monthA != QStringLiteral("8201: 3.20|20.00|50.00|0|26.80|0; 8202: 0|20.00|50.00|0|30.00|0"))
            j.Fail(QStringLiteral("the settlements of %1: %2").arg(m.p1.toString(QStringLiteral("yyyy-MM")), monthA));
        // Month B (P0's month), the allowance left of month A carried:
        //   8201: charges 66.20; due 66.20 + 20 − 26.80 − 50 = 9.40; left 26.80 + 50 − 66.20 − 20 < 0 → 0.
        //   8202: charges 0.80;  due 0.80 + 20 − 30 − 50 < 0 → 0;     left 30 + 50 − 0.80 − 20 = 59.20.
        const QString monthB = QueryMonth(j, m.p0);
        if (monthB != QStringLiteral("8201: 66.20|20.00|50.00|26.80|0|9.40; 8202: 0.80|20.00|50.00|30.00|59.20|0"))
            j.Fail(QStringLiteral("the settlements of %1: %2").arg(m.p0.toString(QStringLiteral("yyyy-MM")), monthB));
        // The footers of month B: charges 67.00, due 9.40.
        const QString footers = j.OnMain([] {
            TDBGridEh *grid = GridOf(QStringLiteral("DBGridEh1"));
            return FooterOf(grid, QStringLiteral("sumMoney")) + QLatin1Char('|') +
                   FooterOf(grid, QStringLiteral("YingJiaoHuaFei"));
        });
        if (!SameMoney(MoneyOf(footers.section(QLatin1Char('|'), 0, 0)), 67.0) ||
            !SameMoney(MoneyOf(footers.section(QLatin1Char('|'), 1, 1)), 9.4))
            j.Fail(QStringLiteral("the footers of the month read \"%1\" (expected 67.00 and 9.40)").arg(footers));

        j.ClickOn(QStringLiteral("tbnQuit"));
        j.WaitGone(QStringLiteral("tbnAddYueTongJi"));
        j.CheckMainWindow(QStringLiteral("month-query"));
        j.ExitProgram();
    });
}
