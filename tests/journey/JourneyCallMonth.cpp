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
    QStringList sql;
    for (const char *dept : {"总经办", "行政部"})
        sql << QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('%1')").arg(QString::fromUtf8(dept));
    for (const char *code : {"('GN', 0, 60, 0, 60, 0.6, 0, 0, 0)", "('BD', 60, 60, 0.4, 60, 0.4, 0, 0, 0)",
                             "('SH', 180, 180, 0.2, 60, 0.1, 0, 0, 0)"})
        sql << QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, "
                              "qtFJ) values ") +
                   QString::fromLatin1(code);
    const std::pair<const char *, const char *> areas[] = {
        {"GnFeiLv", "('010', '北京', 'GN', '', 0)"},          {"GnFeiLv", "('021', '上海', 'GN', '', 0)"},
        {"TeShuFeiLv", "('13', '移动电话', 'BD', '', 0)"},    {"MrFeiLv", "('国际默认', '国际长途', 'GN', '', 0)"},
        {"MrFeiLv", "('国内默认', '国内长途', 'GN', '', 0)"}, {"MrFeiLv", "('普通市话', '市话', 'SH', '', 0)"}};
    for (const auto &[table, row] : areas)
        sql << QStringLiteral("insert into %1 (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values %2")
                   .arg(QLatin1String(table), QString::fromUtf8(row));
    ExecAtLogin(j, sql);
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

// At the login dialog, with the tariffs: the two phones as the 电话用户 window stored them, and the business
// hall's pay phone 8208 (no print-out).
void SeedPhones(TJourney &j)
{
    SeedTariffs(j);
    ExecAtLogin(j, {QStringLiteral(
                       "insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, bYingYeTing) values ('8201', "
                       "'张经理', '总经办', 0), ('8202', '李秘书', '行政部', 0), ('8208', '营业厅', '总经办', 1)")});
}

// The pay phone's calls around last night (day D = yesterday), the operator on duty storing them:
//   D 21:30  local 200 s  = 0.20 + 1 × 0.10   = 0.30   before the night shift
//   D 23:15  010   90 s   = 2 × 0.60          = 1.20   in the night shift
//   D+1 02:40 13…  125 s  = 0.40 + 2 × 0.40   = 1.20   in the night shift
//   D+1 06:30 local 60 s  = 0.20               = 0.20   after it
// The night shift from 22:00:00 to 06:00:00: 2 calls, 2.40.
std::vector<TCall> NightCalls(const QDate &d)
{
    return {{"8208", "88776655", At(d, 21, 30), 200},
            {"8208", "01088886666", At(d, 23, 15), 90},
            {"8208", "13912345678", At(d.addDays(1), 2, 40), 125},
            {"8208", "88776655", At(d.addDays(1), 6, 30), 60}};
}

// The text of the grid's row for the key: its fields joined by "|", numbers with two decimals (an empty cell
// is 0.00).
QString RowFigures(TDBGridEh *grid, const QString &keyField, const QString &key, const QStringList &fields)
{
    const int row = RowWith(grid, keyField, key);
    if (row < 0)
        return QString();
    QStringList figures;
    for (const QString &f : fields) {
        const QString text = CellText(grid, row, f);
        const double v = MoneyOf(text);
        figures << (text.isEmpty() ? QStringLiteral("0.00") : std::isnan(v) ? text : QString::number(v, 'f', 2));
    }
    return figures.join(QLatin1Char('|'));
}

// A click on the grid's add button and the new row it appends (the click is handled a moment later on a
// loaded machine: typing before the row is there would write over the row before it).
int AppendRow(TJourney &j, const QString &button, const QString &grid)
{
    const int before = j.OnMain([&grid] { return RowsOf(grid); });
    j.ClickOn(button);
    j.WaitFor(QStringLiteral("a new row in %1").arg(grid), [&] { return RowsOf(grid) == before + 1; });
    return before;
}

// 电话用户: a new phone, its number and user typed into their cells of the new row, 应用. (The cells are
// clicked first: typed straight after 增加用户 the number goes into an editor hidden under the grid's
// frozen first column, and Tab does not move on to the user's name.)
void AddPhoneUser(TJourney &j, const QString &phone, const QString &user, const QString &dept)
{
    const int row = AppendRow(j, QStringLiteral("sbtnNew"), QStringLiteral("DBGridJxUsers"));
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
            j.ClickBox(QStringLiteral("CheckBoxShiHua"));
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

TEST(JourneyCallMonth, AGroupAnAccountTheNightShiftAndCallsDeleted)
{
    const TMonths m;
    const QDate night = QDate::currentDate().addDays(-1);
    RunProgram({{QStringLiteral("RUVO")}, {}}, [&](TJourney &j) {
        SeedPhones(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        // 电话用户、帐号设置 → 帐号设置: the account 1001 of 王总.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NPhoneUserAndAccount"), QStringLiteral("NPhoneAccount")});
        j.WaitShown(QStringLiteral("frmzhanghao"));
        const int row = AppendRow(j, QStringLiteral("btnAdd"), QStringLiteral("DBGrid1"));
        j.ClickCell(QStringLiteral("DBGrid1"), row, 0);
        j.Type(QStringLiteral("1001"));
        j.ClickCell(QStringLiteral("DBGrid1"), row, 1);
        j.Type(QStringLiteral("王总"));
        j.Key("Return");
        j.ClickOn(QStringLiteral("btnApply"));
        if (!j.Within(
                [] {
                    return SqlIntNow(QStringLiteral("select count(*) from tel_zhanghao where Account = '1001' and "
                                                    "AccountUser = '王总'")) == 1;
                },
                5000))
            j.Fail(QStringLiteral("the account 1001 of 王总 was not stored"));
        j.Shot(QStringLiteral("account"));
        j.ClickOn(QStringLiteral("btnClose"));
        j.WaitGone(QStringLiteral("frmzhanghao"));
        j.CheckMainWindow(QStringLiteral("accounts"));

        std::vector<TCall> calls = MonthCalls(m);
        for (const TCall &c : NightCalls(night))
            calls.push_back(c);
        StoreCalls(j, calls);

        // 自定义分组查询: the group 管理层 of 8201 and 8202, counted over the last month.
        j.Menu({QStringLiteral("NChaXunAndTongJi"), QStringLiteral("NFenZuChaXun")});
        j.WaitShown(QStringLiteral("DBGridJxUser"));
        j.ClickOn(QStringLiteral("sbtnAddGroup"));
        // The keys go to the box once the window manager has handed it the focus (a moment after it opened,
        // longer on a loaded machine).
        j.WaitFor(QStringLiteral("the box 增加新组 active, its field with the focus"), [] {
            QWidget *box = QApplication::activeModalWidget();
            return box && box->windowTitle() == QStringLiteral("增加新组") && QApplication::activeWindow() == box &&
                   box->isAncestorOf(QApplication::focusWidget());
        });
        j.Type(QStringLiteral("管理层"));
        j.Key("Return");
        j.WaitFor(QStringLiteral("the group 管理层 listed"),
                  [] { return RowsOf(QStringLiteral("DBGridGroupName")) == 1; });
        // A double click on a phone adds it, and so does "<" for the phone clicked (beside the list, clear of the
        // notice of the reloaded tariffs in the corner of the screen).
        j.ClickItem(QStringLiteral("DBGridJxUser"), QStringLiteral("8201"), true);
        j.ClickItem(QStringLiteral("DBGridJxUser"), QStringLiteral("8202"));
        j.ClickOn(QStringLiteral("sbtnAddUser"));
        j.WaitFor(QStringLiteral("both phones in the group"),
                  [] { return RowsOf(QStringLiteral("DBGridGroupUser")) == 2; });
        j.EnterDate(QStringLiteral("DatePickerFrom"), m.p1);
        j.EnterDate(QStringLiteral("DatePickerTo"), m.p0.addDays(-1));
        j.Shot(QStringLiteral("group"));
        j.ClickOn(QStringLiteral("btnQuery"));
        j.WaitShown(QStringLiteral("frmFenZuTongJi"));
        // The last month, worked out by hand (the account call left out): 8201 gn 2 calls 66.00, pt 1 call 0.20,
        // in all 66.20; 8202 bd 1 call 0.80.
        const QStringList fields = {QStringLiteral("gnCS"),    QStringLiteral("bdCS"),    QStringLiteral("ptCS"),
                                    QStringLiteral("gnMoney"), QStringLiteral("bdMoney"), QStringLiteral("ptMoney"),
                                    QStringLiteral("sumMoney")};
        QString group;
        const bool groupFigures = j.Within(
            [&] {
                TDBGridEh *grid = GridOf(QStringLiteral("DBGridEh1"));
                group = RowFigures(grid, QStringLiteral("PhoneNum"), QStringLiteral("8201"), fields) +
                        QStringLiteral("; ") +
                        RowFigures(grid, QStringLiteral("PhoneNum"), QStringLiteral("8202"), fields);
                return group ==
                       QStringLiteral("2.00|0.00|1.00|66.00|0.00|0.20|66.20; 0.00|1.00|0.00|0.00|0.80|0.00|0.80");
            },
            5000);
        j.Shot(QStringLiteral("group-result"));
        if (!groupFigures)
            j.Fail(QStringLiteral("the group statistic shows \"%1\" (expected 2.00|0.00|1.00|66.00|0.00|0.20|66.20; "
                                  "0.00|1.00|0.00|0.00|0.80|0.00|0.80)")
                       .arg(group));
        j.ClickOn(QStringLiteral("tbnQuit"));
        j.WaitGone(QStringLiteral("frmFenZuTongJi"));
        j.ClickOn(QStringLiteral("btnClose"));
        j.WaitGone(QStringLiteral("DBGridJxUser"));
        j.CheckMainWindow(QStringLiteral("group"));

        // 帐号统计 over the last month: the account 1001, one domestic call of 180 s = 3 × 0.60 = 1.80.
        j.Menu({QStringLiteral("NChaXunAndTongJi"), QStringLiteral("NZhangHaoTongJi")});
        j.WaitShown(QStringLiteral("DBGridEh"));
        j.EnterDate(QStringLiteral("DatePickerFrom"), m.p1);
        j.EnterDate(QStringLiteral("DatePickerTo"), m.p0.addDays(-1));
        j.ClickOn(QStringLiteral("tbnQuery"));
        QString account;
        const bool accountFigures = j.Within(
            [&] {
                account =
                    RowFigures(GridOf(QStringLiteral("DBGridEh")), QStringLiteral("Account"), QStringLiteral("1001"),
                               {QStringLiteral("AccountUser"), QStringLiteral("gnCS"), QStringLiteral("gnMoney"),
                                QStringLiteral("sumMoney")});
                return account == QStringLiteral("王总|1.00|1.80|1.80");
            },
            5000);
        j.Shot(QStringLiteral("account-result"));
        if (!accountFigures)
            j.Fail(QStringLiteral("the account statistic shows \"%1\" (expected 王总|1.00|1.80|1.80)").arg(account));
        j.ClickOn(QStringLiteral("tbnQuit"));
        j.WaitGone(QStringLiteral("DBGridEh"));
        j.CheckMainWindow(QStringLiteral("account-statistic"));

        // 当班、当日、日期段统计: 当班统计 of last night, from 22:00:00 to 06:00:00.
        j.Menu({QStringLiteral("NDianHuaYYT"), QStringLiteral("N48")});
        j.WaitShown(QStringLiteral("sbtnChaXun"));
        j.ClickBox(QStringLiteral("RadioButtonDangBan"));
        j.EnterDate(QStringLiteral("DatePickerDangBan"), night);
        j.EnterTime(QStringLiteral("TimePickerFrom"), QTime(22, 0));
        j.EnterTime(QStringLiteral("TimePickerTo"), QTime(6, 0));
        j.Shot(QStringLiteral("night-shift"));
        j.ClickOn(QStringLiteral("sbtnChaXun"));
        QString shift;
        const bool nightFigures = j.Within(
            [&] {
                TDBGridEh *grid = GridOf(QStringLiteral("DBGridEh1"));
                if (!grid || !grid->model())
                    return false;
                QStringList seen;
                double total = 0;
                for (int r = 0; r < grid->model()->rowCount(); ++r) {
                    seen << CellText(grid, r, QStringLiteral("startDateTime"));
                    total += MoneyOf(CellText(grid, r, QStringLiteral("callMoney")));
                }
                shift = seen.join(QStringLiteral(", ")) + QStringLiteral(" = ") + QString::number(total, 'f', 2);
                return seen.size() == 2 && SameMoney(total, 2.40);
            },
            5000);
        j.Shot(QStringLiteral("night-shift-result"));
        if (!nightFigures)
            j.Fail(QStringLiteral(
                       "当班统计 of %1 from 22:00:00 to 06:00:00 lists \"%2\" (expected the calls of 23:15 and 02:40, "
                       "2.40): a night shift that passes midnight selects nothing")
                       .arg(night.toString(Qt::ISODate), shift));
        j.ClickOn(QStringLiteral("sbtnClose"));
        j.WaitGone(QStringLiteral("sbtnChaXun"));
        j.CheckMainWindow(QStringLiteral("night-shift"));

        // 话单管理: the calls from last night on listed; the two outside the night shift picked (a click, then
        // Ctrl and a click) and deleted after the warning and a new login.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NHuaDanGuanLi")});
        j.WaitShown(QStringLiteral("tbnDelete"));
        j.EnterDate(QStringLiteral("DateTimePickerFrom"), night);
        j.ClickOn(QStringLiteral("tbnQuery"));
        j.WaitFor(QStringLiteral("the four calls from last night on listed"),
                  [] { return RowsOf(QStringLiteral("DBGridEh1")) == 4; });
        const auto rowAt = [&j](const QString &time) {
            return j.OnMain([&time] {
                TDBGridEh *grid = GridOf(QStringLiteral("DBGridEh1"));
                for (int r = 0; grid && r < grid->model()->rowCount(); ++r)
                    if (CellText(grid, r, QStringLiteral("startDateTime")).contains(time))
                        return r;
                return -1;
            });
        };
        j.Click(j.CellPoint(QStringLiteral("DBGridEh1"), rowAt(QStringLiteral(" 21:30")), 1));
        j.ClickWith(j.CellPoint(QStringLiteral("DBGridEh1"), rowAt(QStringLiteral(" 06:30")), 1), ModCtrl);
        j.Shot(QStringLiteral("calls-picked"));
        const int picked = j.OnMain([] {
            TDBGridEh *grid = GridOf(QStringLiteral("DBGridEh1"));
            return grid ? grid->SelectedRows().Count() : -1;
        });
        if (picked != 2)
            j.Fail(QStringLiteral(
                       "%1 of the two calls picked in 话单管理 (a click on the 21:30 call, then Ctrl and a click on "
                       "the 06:30 one): a plain click selects no row of a grid that selects several")
                       .arg(picked));
        j.ClickOn(QStringLiteral("tbnDelete"));
        QString box;
        if (!j.BoxWithin(5000, &box))
            j.Fail(QStringLiteral("删除 with two calls picked shows nothing"));
        if (!box.contains(QStringLiteral("请谨慎考虑"))) {
            j.AnswerBox(box);
            j.Fail(
                QStringLiteral("删除 with two calls picked (a click, then Ctrl and a click) answers \"%1\"").arg(box));
        }
        j.AnswerBox(QStringLiteral("请谨慎考虑，是否要删除所选择的话单"), kOkButtons);
        j.LoginAgain();
        j.WaitFor(QStringLiteral("the two calls of the night shift left in the list"),
                  [] { return RowsOf(QStringLiteral("DBGridEh1")) == 2; });
        j.Shot(QStringLiteral("calls-deleted"));
        // Gone from the call tables: of the pay phone's four calls the two of the night shift are left.
        const QString left =
            SqlText(j, QStringLiteral("select group_concat(substr(startDateTime, 12, 5), ' ') as v from "
                                      "(select startDateTime from pthd where PhoneNum = '8208' union all "
                                      "select startDateTime from gnhd where PhoneNum = '8208' union all "
                                      "select startDateTime from teshuhuadan where PhoneNum = '8208' "
                                      "order by 1)"));
        if (left != QStringLiteral("23:15 02:40"))
            j.Fail(QStringLiteral("the pay phone's calls left after the deletion: \"%1\" (expected 23:15 02:40)")
                       .arg(left));
        j.ClickOn(QStringLiteral("tbnQuit"));
        j.WaitGone(QStringLiteral("tbnDelete"));
        j.CheckMainWindow(QStringLiteral("call-records"));
        j.ExitProgram();
    });
}
