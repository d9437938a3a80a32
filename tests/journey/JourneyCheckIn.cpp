// The registration desk: a walk-in guest gets a room, the guest's name, a room change, and a deposit paid
// in a style the clerk adds on the way; a team is entered as a reception object and gets a room; a guest
// in house buys something from the goods.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyHotelData.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace journey;

namespace {

const QStringList kNo = {QStringLiteral("否(N)"), QStringLiteral("No")};

// The desk opened from the main tool bar.
void OpenDesk(TJourney &j)
{
    j.ToolButton(QStringLiteral("tbnLvKeDengJi"));
    j.WaitShown(QStringLiteral("TabSheetSanKe"));
    j.Shot(QStringLiteral("registration"));
}

// The check-in dialog open (a new stay): the room chosen from its list, the settlement style and the
// paying party, 确认 and the question answered.
void ArrangeRoom(TJourney &j, const QString &room, bool individual)
{
    j.WaitShown(QStringLiteral("TfrmXiuGaiLvKeXinXi"));
    j.Pick(QStringLiteral("DBComboBoxRoomNum"), room);
    if (individual) {
        j.Pick(QStringLiteral("DBComboBoxJzStyle"), QStringLiteral("现金"));
        j.Fill(QStringLiteral("DBComboBoxJzDanWei"), QStringLiteral("个人"));
    }
    j.Shot(QStringLiteral("check-in-") + room);
    j.ClickOn(QStringLiteral("btnOk"));
    j.AnswerBox(QStringLiteral("确认安排 %1 房间").arg(room));
    j.WaitGone(QStringLiteral("TfrmXiuGaiLvKeXinXi"));
}

// The in-house stay of the room: "djlsh|Tuandui_id|RoomState|LvKeName" (empty without one).
QString StayOf(TJourney &j, const QString &room)
{
    return SqlText(
        j,
        QStringLiteral("select cast(s.djlsh as varchar(20)) || '|' || cast(s.Tuandui_id as varchar(20)) || "
                       "'|' || cast(r.RoomState as varchar(20)) || '|' || coalesce(s.LvKeName, '') as v from "
                       "RuZhuDengJi s join FangJianSheZhi r on r.RoomNum = s.RoomNum where s.RoomNum = :r"),
        {{"r", room}});
}

} // namespace

TEST(JourneyCheckIn, AGuestArrivesChangesRoomAndPaysADeposit)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        OpenDesk(j);

        // 安排房间: a walk-in guest in 8101.
        j.ClickAction(QStringLiteral("tbnSanKeDengJi"));
        ArrangeRoom(j, QStringLiteral("8101"), true);
        const QString stay = StayOf(j, QStringLiteral("8101"));
        if (stay.section(QLatin1Char('|'), 1, 2) != QLatin1String("0|1"))
            j.Fail(QStringLiteral("the stay of 8101 after 安排房间: \"%1\"").arg(stay));
        const int djlsh = stay.section(QLatin1Char('|'), 0, 0).toInt();

        // 旅客信息: the guest's name; no deposit yet, the clerk goes on without one.
        j.ClickAction(QStringLiteral("tbnXiuGaiSanKe"));
        j.WaitShown(QStringLiteral("TfrmXiuGaiLvKeXinXi"));
        j.Fill(QStringLiteral("DBEditName"), QStringLiteral("张伟"));
        j.Shot(QStringLiteral("guest-name"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.AnswerBox(QStringLiteral("押金"), kNo);
        j.WaitGone(QStringLiteral("TfrmXiuGaiLvKeXinXi"));
        if (StayOf(j, QStringLiteral("8101")).section(QLatin1Char('|'), 3) != QStringLiteral("张伟"))
            j.Fail(QStringLiteral("the guest's name was not stored: \"%1\"").arg(StayOf(j, QStringLiteral("8101"))));

        // 更换房间: 8101 → 8102, confirmed by a new login.
        j.ClickAction(QStringLiteral("tbnskHuanFang"));
        j.WaitShown(QStringLiteral("Tfrmhuanfang"));
        j.Pick(QStringLiteral("ComboBoxNewRoom"), QStringLiteral("8102"));
        j.Shot(QStringLiteral("room-change"));
        j.ClickOn(QStringLiteral("sbtnOk"));
        j.LoginAgain();
        j.AnswerBox(QStringLiteral("确认更换房间吗"));
        j.AnswerBox(QStringLiteral("换房完毕"));
        j.WaitGone(QStringLiteral("Tfrmhuanfang"));
        const QString moved = StayOf(j, QStringLiteral("8102"));
        if (moved.section(QLatin1Char('|'), 0, 0).toInt() != djlsh || !StayOf(j, QStringLiteral("8101")).isEmpty())
            j.Fail(QStringLiteral("after the room change: 8102 \"%1\", 8101 \"%2\"")
                       .arg(moved, StayOf(j, QStringLiteral("8101"))));
        if (SqlInt(j, QStringLiteral("select count(*) from HuanFangJiLu where RegNumber = :d"), {{"d", djlsh}}) != 1)
            j.Fail(QStringLiteral("no room-change record of the stay"));

        // 押金记录 → 押金记录 (新增押金记录) → 押金方式设置: a style added on the way, then 500 paid in it.
        j.ClickAction(QStringLiteral("tbnSanKeYaJin"));
        j.WaitShown(QStringLiteral("frmYaJinJiLu"));
        j.ClickOn(QStringLiteral("tbnAddYaJin"));
        j.WaitShown(QStringLiteral("frmAddYaJinJilu"));
        j.ClickOn(QStringLiteral("btnYaJinStyleSet"));
        j.WaitShown(QStringLiteral("frmYaJinStyle"));
        j.ClickOn(QStringLiteral("btnAdd"));
        const int newRow = j.OnMain([] {
            auto *grid = qobject_cast<QAbstractItemView *>(TJourney::FindVisible(QStringLiteral("DBGridEh1")));
            return grid && grid->model() ? grid->model()->rowCount() - 1 : -1;
        });
        j.ClickCell(QStringLiteral("DBGridEh1"), newRow, 0);
        j.Type(QStringLiteral("信用卡"));
        j.Shot(QStringLiteral("deposit-style-typed"));
        j.ClickOn(QStringLiteral("btnApply"));
        // The click reaches the window through the X server: the stored style is waited for.
        if (!j.Within(
                [] {
                    return g_SqlFunc->QueryInt(
                               QStringLiteral("select count(*) from YaJinStyle where PayStyle = '信用卡'")) == 1;
                },
                5000))
            j.Fail(QStringLiteral("no deposit style 信用卡 after 应用; the last one is \"%1\"")
                       .arg(SqlText(j, QStringLiteral("select PayStyle as v from YaJinStyle order by Id desc"))));
        j.ClickOn(QStringLiteral("btnClose"));
        j.WaitGone(QStringLiteral("frmYaJinStyle"));
        // Back in 新增押金记录, which takes input again and lists the new style.
        if (!j.Within(
                [] {
                    QWidget *modal = QApplication::activeModalWidget();
                    return modal && modal->objectName() == QLatin1String("frmAddYaJinJilu") && modal->isVisible() &&
                           modal->isEnabled();
                },
                5000)) {
            std::fprintf(stderr, "journey: after 押金方式设置 → 关闭 the active modal window is %s\n",
                         qPrintable(j.ActiveModalTitle()));
            j.Fail(
                QStringLiteral("freeze after 押金记录 → 新增押金记录 → 押金方式设置 → 新增 → 应用 → 关闭: every window "
                               "ignores input"));
        }
        j.Pick(QStringLiteral("ComboYaJinPayStyle"), QStringLiteral("信用卡"));
        j.Fill(QStringLiteral("EditYaJin"), QStringLiteral("500"));
        j.Shot(QStringLiteral("deposit"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.AnswerBox(QStringLiteral("确认追加该笔押金吗"));
        j.WaitGone(QStringLiteral("frmAddYaJinJilu"));
        const double deposit =
            SqlFloat(j, QStringLiteral("select YaJin from RuZhuDengJi where djlsh = :d"), {{"d", djlsh}});
        if (deposit != 500.0)
            j.Fail(QStringLiteral("the stay's deposit after paying 500: %1").arg(deposit));
        j.Shot(QStringLiteral("deposit-list"));
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("frmYaJinJiLu"));

        j.ClickAction(QStringLiteral("tbnCloseWindow"));
        j.WaitGone(QStringLiteral("TabSheetSanKe"));
        j.CheckMainWindow(QStringLiteral("registration"));
        j.ExitProgram();
    });
}

TEST(JourneyCheckIn, ATeamArrivesAndGetsARoom)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        OpenDesk(j);

        // 团队、会议登记 → 接待对象 (新增接待对象).
        j.ClickTab(QStringLiteral("PageControl"), QStringLiteral("团队、会议登记"));
        j.ClickAction(QStringLiteral("tbnNewJDDX"));
        j.WaitShown(QStringLiteral("TfrmAddJddx"));
        j.Fill(QStringLiteral("ComboBoxJDDX"), QStringLiteral("华东旅游团"));
        j.Shot(QStringLiteral("reception-object"));
        j.Pick(QStringLiteral("ComboBoxJzStyle"), QStringLiteral("挂帐"));
        j.Fill(QStringLiteral("ComboBoxJzDanWei"), QStringLiteral("华东旅行社"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.WaitGone(QStringLiteral("TfrmAddJddx"));
        const int team =
            SqlInt(j, QStringLiteral("select Tuandui_id from TuanDuiHuiYiDengJi where JDDX = '华东旅游团'"));
        if (team <= 0)
            j.Fail(QStringLiteral("the team 华东旅游团 was not stored"));

        // 房间 (安排房间) of the team page: 8201 for the team.
        j.ClickAction(QStringLiteral("tbnTuanDuiNewRoom"));
        ArrangeRoom(j, QStringLiteral("8201"), false);
        const QString stay = StayOf(j, QStringLiteral("8201"));
        if (stay.section(QLatin1Char('|'), 1, 2) != QStringLiteral("%1|2").arg(team))
            j.Fail(QStringLiteral("the team's stay in 8201: \"%1\"").arg(stay));

        j.ClickAction(QStringLiteral("tbnCloseWindow"));
        j.WaitGone(QStringLiteral("TabSheetSanKe"));
        j.CheckMainWindow(QStringLiteral("registration"));
        j.ExitProgram();
    });
}

TEST(JourneyCheckIn, AGuestBuysSomethingFromTheGoods)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        const int djlsh = SeedStay(j, QStringLiteral("8102"), QStringLiteral("周敏"), 1);
        j.CheckMainWindow(QStringLiteral("login"));

        // 旅客消费 of the guest in 8102 → 旅客消费 (新增旅客消费) → 选择商品: the wine, the first of the goods,
        // chosen by a double click; its price comes with it.
        OpenGoodsPicker(j);
        j.ClickCell(QStringLiteral("DBGridEh1"), 0, 0, true);
        j.WaitGone(QStringLiteral("frmWareSelect"));
        ConfirmConsumption(j, QStringLiteral("红酒"), kWinePrice, QStringLiteral("2"), [&] {
            if (SqlFloat(j, QStringLiteral("select sum(xfMoney) from QiTaShouFei where djlsh = :d"), {{"d", djlsh}}) !=
                    76.0 ||
                SqlText(j, QStringLiteral("select xfMingCheng as v from QiTaShouFei where djlsh = :d"),
                        {{"d", djlsh}}) != QStringLiteral("红酒"))
                j.Fail(QStringLiteral("the consumption of 2 × 38 of wine was not stored for the stay %1").arg(djlsh));
        });
        j.ExitProgram();
    });
}
