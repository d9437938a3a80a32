// The registration desk over a seeded hotel on SQLite and PostgreSQL: the lists of each page with their
// counts, the guards' balloons and the locked message, the windows of other parts reached through their
// openers (or told not available), the team page's in-place edit, the member rebate refused for an
// individual stay, the locate message, and moving a team room back to the individual guests.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "core/Uqvmessages.h"
#include "frontdesk/URegistrationDesk.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmAddJddx.h"
#include "frontdesk/forms/UfrmLvKeXinXi.h"
#include "frontdesk/forms/UfrmTurnToTuanDui.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "tests/frontdesk/ContextMenuProbe.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Opens the registration desk over the board fixture's database and gives each test an empty set
// of window openers. Those openers are globals, so a test sets the ones it needs and the fixture
// puts the former ones back.
class DeskDb : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        savedOpeners = FrontDeskOpeners();
        savedLinks = HotelWindowLinks();
        // Emptied after saving, so a command whose opener the test has not set cannot reach a
        // window left over from elsewhere.
        FrontDeskOpeners() = TFrontDeskOpeners();
        HotelWindowLinks() = THotelWindowLinks();
    }
    void TearDown() override
    {
        // The desk goes first, while the queries it shows and the openers it calls still exist. A
        // test may have deleted it already; this relies on the accessor giving null then, for
        // which delete does nothing.
        delete frmLvKeXinXi();
        // The balloon manager is shared between tests and may not have been created. Hiding its
        // balloon keeps one test's hint off the screen in the next.
        if (g_BalloonHintMgr)
            g_BalloonHintMgr->Balloon().hide();
        FrontDeskOpeners() = savedOpeners;
        HotelWindowLinks() = savedLinks;
        BoardDbTest::TearDown();
    }

    // Returns null when the desk refuses to open, so callers assert the result before using it.
    // The fixed size and the event pass give the grabs a settled layout.
    TfrmLvKeXinXi *OpenDesk()
    {
        TfrmLvKeXinXi *desk = ShowFrmLvKeXinXi(nullptr);
        if (desk) {
            desk->resize(1280, 720);
            QCoreApplication::processEvents();
        }
        return desk;
    }
    // Changing the page makes the desk load that page's lists, so afterwards `Stays()` and
    // `Teams()` answer for the new page. Both names are object names; a misspelt one gives a null
    // pointer here.
    static void ShowPage(TfrmLvKeXinXi *desk, const char *page)
    {
        auto *pc = desk->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        pc->setCurrentWidget(desk->findChild<QWidget *>(QString::fromLatin1(page)));
        QCoreApplication::processEvents();
    }
    static QString Label(TfrmLvKeXinXi *desk, const char *name)
    {
        return desk->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    // These are the data module's own queries, the same ones the desk works on. Moving their
    // cursor moves the desk's current row, and their SQL is what the desk last opened.
    TADOQuery *Stays() { return hotelModule->tbzhusudengji.get(); }
    TADOQuery *Teams() { return hotelModule->tbtuanduihuiyidengji.get(); }
    // Walks the shared query and ends on its first row, so a row located earlier is no longer
    // current afterwards. Padding around the room number is trimmed before comparison.
    QStringList StayRooms()
    {
        QStringList rooms;
        for (Stays()->First(); !Stays()->Eof(); Stays()->Next())
            rooms << Stays()->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed();
        Stays()->First();
        return rooms;
    }
    // With no message shown this gives an empty string, so a comparison fails plainly where
    // `back()` on an empty list would be undefined.
    QString LastTold() { return Prompt().told.empty() ? QString() : Prompt().told.back().text; }

    TFrontDeskOpeners savedOpeners;
    THotelWindowLinks savedLinks;
};

// Follows one seeded hotel through the desk's pages. The same four stays in house, 102 and 202
// individual, 103 and 203 of team 7, are split differently by each page.
TEST_P(DeskDb, PagesListTheirStaysWithCounts)
{
    SeedHotel();
    Exec("update RuZhuDengJi set GuestKind = 2 where djlsh = 3"); // 202 a foreign guest
    // What a desk shows on an ordinary day.
    TqvSqlParams p;
    // Dates are bound as typed parameters, so the test does not depend on how each database reads
    // a date literal.
    p.Add("LeaveDate", At("2024-03-04 12:00:00"), ftDateTime).Add("djTime", At("2024-03-01 09:30:00"), ftDateTime);
    Exec("update RuZhuDengJi set LeaveDate = :LeaveDate, zsRenShu = 2, YaJin = 500, Sex = '男', LevelOfGuest = '普通', "
         "strMemo = '需要无烟房，晚上十点后请勿打扰' where djlsh = 1",
         p);
    Exec("update TuanDuiHuiYiDengJi set djTime = :djTime, LeaveDate = :LeaveDate, YaJin = 3000, RenShu = 24, "
         "jddxPhone = '0571-87654321', FromWhere = '杭州', ToWhere = '黄山', jzFuZeRen = '陈导游', JieDaiRen = "
         "'系统管理员' where Tuandui_id = 7",
         p);
    // A stay of team 7 that has already checked out, kept in the table of settled stays. It makes
    // the team's counts differ: 3 rooms in all, 2 in house and 1 checked out.
    InsertStay({.djlsh = 9, .room = QStringLiteral("108"), .teamId = 7, .jddx = QStringLiteral("华东旅游团")},
               QStringLiteral("LvKeJieZhangJiLu"));
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("散客登记"));
    EXPECT_EQ(StayRooms(), (QStringList{QStringLiteral("102"), QStringLiteral("202")}));
    EXPECT_EQ(Label(desk, "SanKeCount"), QStringLiteral("2"));
    EXPECT_FALSE(vexotest::Find<QAction>(desk, "tbnTeamInfo")->isEnabled()); // an individual row
    EXPECT_FALSE(vexotest::Find<QAction>(desk, "tbnAgreeRewardApply")->isEnabled());
    GrabWindow(desk, "desk-individual", TGrabFirst::Resize);

    // A title click orders by that column, and the page keeps the order when shown again.
    TDBGridEh *grid = vexotest::Find<TDBGridEh>(desk, "DBGridEhSanKeRooms");
    // The marker on the first column is cleared so that the name column alone decides the order.
    // Setting markers from code does not run the query, hence the explicit reopening after it.
    grid->Columns()[0]->Title.SetSortMarker(smNoneEh);
    grid->FieldColumns(QStringLiteral("LvKeName"))->Title.SetSortMarker(smUpEh);
    desk->OpenStayQuery(TInHouseStays::Individuals);
    EXPECT_EQ(StayRooms(), (QStringList{QStringLiteral("102"), QStringLiteral("202")}));
    // The rooms come in the same sequence as before the sort, so the list alone could not prove
    // the new order; the SQL text does.
    EXPECT_TRUE(Stays()->SQL.Text().contains(QStringLiteral("order by LvKeName")));

    ShowPage(desk, "TabSheetTuanDui");
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("团队、会议登记"));
    ASSERT_TRUE(Teams()->Active());
    EXPECT_EQ(Teams()->RecordCount(), 1);
    EXPECT_EQ(StayRooms(), (QStringList{QStringLiteral("103"), QStringLiteral("203")}));
    EXPECT_EQ(Label(desk, "TeamAllRooms"), QStringLiteral("3"));
    EXPECT_EQ(Label(desk, "TeamInHouseRooms"), QStringLiteral("2"));
    EXPECT_EQ(Label(desk, "TeamCheckedOutRooms"), QStringLiteral("1"));
    EXPECT_TRUE(vexotest::Find<QAction>(desk, "tbnTeamInfo")->isEnabled());
    EXPECT_EQ(desk->findChild<TDBText *>(QStringLiteral("DBTextJDDX"))->text(), QStringLiteral("华东旅游团"));
    GrabWindow(desk, "desk-team", TGrabFirst::Resize);
    // A right click on a grid of the page offers exactly the page's own and the common commands, the two
    // bars apart, in the bars' order and states.
    const auto barItems = [](QToolBar *bar) {
        // A disabled command gets a suffix, so one comparison of lists covers text, order and
        // enabled state together.
        QStringList texts;
        for (QAction *a : bar->actions())
            texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral("(disabled)"));
        return texts;
    };
    // The expected menu is built from the live bars, with "-" for the separator between them, so
    // it holds for whatever state the current row gives the commands.
    const QStringList teamCommands = barItems(vexotest::Find<QToolBar>(desk, "ToolBarTuanDui")) +
                                     QStringList{QStringLiteral("-")} +
                                     barItems(vexotest::Find<QToolBar>(desk, "ToolBarCommon"));
    for (TDBGridEh *teamGrid :
         {vexotest::Find<TDBGridEh>(desk, "DBGridEhJDDX"), vexotest::Find<TDBGridEh>(desk, "DBGridEhTuanDuiRooms")}) {
        QStringList items;
        // The items are read inside the callback, while the menu is open. The result tells whether
        // a menu appeared at all, which the item list alone would not explain.
        EXPECT_TRUE(WithContextMenu(teamGrid, QPoint(40, 30), [&](QMenu *menu) {
            EXPECT_EQ(menu, vexotest::Find<QMenu>(desk, "PopupMenu1"));
            items = MenuItemTexts(menu);
            GrabWindow(menu, "desk-team-popup");
        })) << teamGrid->objectName().toStdString();
        EXPECT_EQ(items, teamCommands);
        // Fixed names back up the comparison above, which would also pass if bars and menu were
        // wrong in the same way. The last one must not turn up on the team page.
        EXPECT_TRUE(items.contains(QStringLiteral("转为散客")));
        EXPECT_TRUE(items.contains(QStringLiteral("房间信息")));
        EXPECT_FALSE(items.contains(QStringLiteral("散客报表")));
    }

    ShowPage(desk, "TabSheetLvKeFenLei");
    EXPECT_FALSE(Teams()->Active()); // only while the team page shows
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("所有旅客"));
    // This page lists individuals and team members together: 102, 103, 202 and 203.
    EXPECT_EQ(StayRooms().size(), 4);
    auto *tabs = desk->findChild<QTabBar *>(QStringLiteral("TabControlLvKeFenLei"));
    // Stay 3 was made foreign at the start, so this tab shows room 202 alone and the tab at index
    // 1 shows the other three of the four.
    tabs->setCurrentIndex(3);
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("外国旅客"));
    EXPECT_EQ(StayRooms(), QStringList{QStringLiteral("202")});
    EXPECT_EQ(Label(desk, "FenLeiCount"), QStringLiteral("1"));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(StayRooms().size(), 3);
    GrabWindow(desk, "desk-fenlei", TGrabFirst::Resize);

    ShowPage(desk, "TabFangTaiTongJi");
    GrabWindow(desk, "desk-tongji", TGrabFirst::Resize);
}

// The hotel is left unseeded on purpose: with empty lists, each command that needs a current stay
// or team has to stop at its guard.
TEST_P(DeskDb, GuardsStopActionsWithTheirWords)
{
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    int calls = 0;
    // The comma expression counts the call and then reports success. A count still at 0 at the end
    // proves that no guard let its command through.
    FrontDeskOpeners().EditGuestRegistration = [&](QWidget *, int) { return ++calls, true; };

    vexotest::Find<QAction>(desk, "tbnXiuGaiSanKe")->trigger();
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description,
              QStringLiteral("没有在住房间。\r\n可以单击按钮 \"+房间\" 安排房间。"));
    ShowPage(desk, "TabSheetLvKeFenLei");
    vexotest::Find<QAction>(desk, "tbnLvKeFileInfo")->trigger();
    // The edit command's balloon adds advice on how to assign a room; this page gives the bare
    // statement, so the two texts are checked apart.
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QStringLiteral("没有在住房间。"));
    ShowPage(desk, "TabSheetTuanDui");
    vexotest::Find<QAction>(desk, "tbnEditTuanDuiLvKe")->trigger();
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description,
              QStringLiteral("没有在住团队。\r\n可以单击按钮 \"+接待对象\" 新增团队。"));
    EXPECT_EQ(calls, 0);

    // Nobody logged in: the locked message, nothing opened.
    ShowPage(desk, "TabSheetSanKe");
    // The login is cleared once the desk is open, because without a user it would not open at all,
    // as the end of the test shows.
    g_LoginUser.Clear();
    vexotest::Find<QAction>(desk, "tbnSanKeDengJi")->trigger();
    EXPECT_EQ(LastTold(), QStringLiteral("系统已被锁定,请更换操作员。"));
    EXPECT_EQ(calls, 0);
    // With the first desk gone, the next call has to create one, so its null result is about
    // opening and not about a desk that already exists.
    delete desk;
    // Nor is the desk opened.
    EXPECT_EQ(ShowFrmLvKeXinXi(nullptr), nullptr);
}

// Goes through the desk's commands twice: first to see which opener each one reaches, then with
// openers that change data or record what they were given.
TEST_P(DeskDb, OtherWindowsGoThroughTheirOpeners)
{
    SeedHotel();
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    // Each command reaches its window through its opener, and only that one.
    QStringList reached;
    TFrontDeskOpeners &o = FrontDeskOpeners();
    THotelWindowLinks &h = HotelWindowLinks();
    // The comma expression notes the name and returns false, as a window closed without a change
    // does.
    o.EditGuestRegistration = [&](QWidget *, int) { return reached << "EditGuestRegistration", false; };
    o.ShowFrmHuanFang = [&](QWidget *) { return reached << "ShowFrmHuanFang", false; };
    o.ShowGuestHistory = [&](QWidget *, TDataSet *) { reached << "ShowGuestHistory"; };
    o.ShowTurnToTuanDui = [&](QWidget *, TRoomOption &) { return reached << "ShowTurnToTuanDui", false; };
    h.ShowFrmYaJinJiLu = [&](QWidget *, const TRoomOption &, const QRect *) { reached << "ShowFrmYaJinJiLu"; };
    h.ShowFrmJieZhangForRoom = [&](QWidget *, const TRoomOption &) { reached << "ShowFrmJieZhangForRoom"; };
    h.ShowFrmFindGuest = [&](QWidget *, int, QPoint) { reached << "ShowFrmFindGuest"; };
    // The individual page's commands. New and edit share one opener, so this table cannot tell
    // them apart; the mode numbers recorded further down do.
    const struct {
        const char *action;
        const char *opener;
    } commands[] = {{"tbnSanKeDengJi", "EditGuestRegistration"},   {"tbnXiuGaiSanKe", "EditGuestRegistration"},
                    {"tbnskHuanFang", "ShowFrmHuanFang"},          {"tbnSanKeYaJin", "ShowFrmYaJinJiLu"},
                    {"tbnLvKeJieZhang", "ShowFrmJieZhangForRoom"}, {"tbnGuestHistory", "ShowGuestHistory"},
                    {"tbnTurnToTeam", "ShowTurnToTuanDui"},        {"tbnFindGuest", "ShowFrmFindGuest"}};
    for (const auto &c : commands) {
        // Cleared before each command, and compared with a list of exactly one name, so a missing
        // call, a second call and a wrong opener all fail.
        reached.clear();
        vexotest::Find<QAction>(desk, c.action)->trigger();
        EXPECT_EQ(reached, QStringList{QString::fromLatin1(c.opener)}) << c.action;
    }

    // Set openers get the current stay and the mode, and the list is read again afterwards.
    QList<int> modes;
    // Plays an edit window that saves: it changes the guest's name in the table and returns true.
    // The new name can appear in `Stays()` only if the desk reads its list again.
    FrontDeskOpeners().EditGuestRegistration = [&](QWidget *owner, int mode) {
        EXPECT_EQ(owner, desk);
        modes << mode;
        Exec("update RuZhuDengJi set LvKeName = '王建国二' where djlsh = 1");
        return true;
    };
    QString checkedOutRoom;
    HotelWindowLinks().ShowFrmJieZhangForRoom = [&](QWidget *, const TRoomOption &stay) {
        checkedOutRoom = stay.RoomNum;
    };
    vexotest::Find<QAction>(desk, "tbnSanKeDengJi")->trigger();
    vexotest::Find<QAction>(desk, "tbnXiuGaiSanKe")->trigger();
    // On the individual page a new registration passes mode 0 and an edit passes mode 2.
    EXPECT_EQ(modes, (QList<int>{0, 2}));
    EXPECT_EQ(Stays()->FieldByName(QStringLiteral("LvKeName"))->AsString().trimmed(), QStringLiteral("王建国二"));
    vexotest::Find<QAction>(desk, "tbnLvKeJieZhang")->trigger();
    EXPECT_EQ(checkedOutRoom, QStringLiteral("102"));

    ShowPage(desk, "TabSheetTuanDui");
    int teamCheckOut = 0;
    HotelWindowLinks().ShowFrmJieZhangForTeam = [&](QWidget *, const TTuanDuiInfo &team) {
        teamCheckOut = team.Tuandui_id;
    };
    // The same kinds of command on the team page pass 1 for a new room and 3 for an edit. The list
    // keeps growing, so it must read 0, 2, 1, 3 at the end.
    vexotest::Find<QAction>(desk, "tbnTuanDuiNewRoom")->trigger();
    vexotest::Find<QAction>(desk, "tbnEditTuanDuiLvKe")->trigger();
    // The same check-out action led to the room opener on the individual page, with room 102; here
    // it must take the team opener, with team 7.
    vexotest::Find<QAction>(desk, "tbnLvKeJieZhang")->trigger();
    EXPECT_EQ(modes, (QList<int>{0, 2, 1, 3}));
    EXPECT_EQ(teamCheckOut, 7);
}

TEST_P(DeskDb, MemberRebateOnlyForATeamStay)
{
    SeedHotel();
    // Every stay gets a member code, so the command is enabled on both pages and its refusal has
    // to come from the team check.
    Exec("update RuZhuDengJi set AgreementCode = 'VIP1'");
    // The value -1 means not called. Zero would not do, because it is the team number of a stay
    // that belongs to no team.
    int applied = -1;
    HotelWindowLinks().ShowFrmAgreeRewardApplyForStay = [&](QWidget *, const TTuanDuiInfo &team) {
        applied = team.Tuandui_id;
    };
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    ShowPage(desk, "TabSheetTuanDui"); // the desk's working team is now team 7
    vexotest::Find<QAction>(desk, "tbnAgreeRewardApply")->trigger();
    EXPECT_EQ(applied, 7);

    applied = -1;
    ShowPage(desk, "TabSheetSanKe");
    // Enabling looks at the row's member code, not at its team, so the command can still be
    // triggered here and has to answer with a message.
    EXPECT_TRUE(vexotest::Find<QAction>(desk, "tbnAgreeRewardApply")->isEnabled());
    vexotest::Find<QAction>(desk, "tbnAgreeRewardApply")->trigger();
    EXPECT_EQ(applied, -1); // never the team last loaded
    EXPECT_EQ(LastTold(), QStringLiteral("102 房间不属于在住团队，不能申请会员返点。"));

    // Only stay 1, room 102, loses its code. It is the current row, and the action's state follows
    // the fetched data, so the refresh is needed before the check.
    Exec("update RuZhuDengJi set AgreementCode = '' where djlsh = 1");
    vexotest::Find<QAction>(desk, "tbnSanKeRefresh")->trigger();
    EXPECT_FALSE(vexotest::Find<QAction>(desk, "tbnAgreeRewardApply")->isEnabled()); // a row without a member code
}

// Follows one phone number through cancel and then apply. Each outcome is counted in the table
// itself, because the query would show the pending value as well.
TEST_P(DeskDb, TeamPageEditsTheTeamInPlace)
{
    SeedHotel();
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    ShowPage(desk, "TabSheetTuanDui");
    auto *phone = desk->findChild<TDBEdit *>(QStringLiteral("DBEditjddxPhone"));
    auto *apply = desk->findChild<QPushButton *>(QStringLiteral("btnTuanduiApply"));
    auto *cancel = desk->findChild<QPushButton *>(QStringLiteral("btnTuanduiCancel"));
    ASSERT_TRUE(phone && apply && cancel);
    // In browse state both buttons are off and the apply button has no hint; they follow the state
    // of the team query.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(apply->toolTip().isEmpty());
    GrabWindow(desk, "desk-team-browse", TGrabFirst::Resize);

    // The edit is made on the query, not typed into the control, so the buttons have to react to
    // the data and not to key presses.
    Teams()->Edit();
    Teams()->FieldByName(QStringLiteral("jddxPhone"))->SetAsString(QStringLiteral("0571-88886666"));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(apply->toolTip().isEmpty());
    GrabWindow(desk, "desk-team-edit");
    cancel->click();
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiDengJi where jddxPhone = '0571-88886666'"), 0);

    // The same value is entered again after the cancel, so the count going from 0 to 1 is the work
    // of the apply button.
    Teams()->Edit();
    Teams()->FieldByName(QStringLiteral("jddxPhone"))->SetAsString(QStringLiteral("0571-88886666"));
    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiDengJi where jddxPhone = '0571-88886666'"), 1);

    // A pending edit is posted when the page is left.
    Teams()->Edit();
    Teams()->FieldByName(QStringLiteral("RenShu"))->SetAsInteger(12);
    ShowPage(desk, "TabSheetSanKe");
    EXPECT_EQ(Int("select RenShu from TuanDuiHuiYiDengJi where Tuandui_id = 7"), 12);
}

// The desk has to pick the page from the stay it is given: it starts on the individual page, goes
// to the team page for 203 and returns for 202.
TEST_P(DeskDb, LocateMessageFindsTheStayOnItsPage)
{
    SeedHotel();
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    TRoomOption stay;
    stay.LoadByDjlsh(4, QStringLiteral("RuZhuDengJi")); // 203 of team 7
    // The message carries the address of the stay as an integer. `sendEvent` handles it before
    // returning, so the local object is still alive; a posted event could outlive it.
    TqvMessageEvent m(WM_QV_LOCATESTAY, 0, QVariant::fromValue(reinterpret_cast<quintptr>(&stay)));
    QCoreApplication::sendEvent(desk, &m);
    EXPECT_EQ(m.Result, 1);
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("团队、会议登记"));
    EXPECT_EQ(Stays()->FieldByName(QStringLiteral("djlsh"))->AsInteger(), 4);

    // A null address must be answered with 0 and leave the current row where it was, on stay 4.
    TqvMessageEvent none(WM_QV_LOCATESTAY, 0, QVariant::fromValue(quintptr(0)));
    QCoreApplication::sendEvent(desk, &none);
    EXPECT_EQ(none.Result, 0);
    EXPECT_EQ(Stays()->FieldByName(QStringLiteral("djlsh"))->AsInteger(), 4);

    // The same object is loaded again with the individual stay, and the team page is still
    // showing, so this message also has to change the page.
    stay.LoadByDjlsh(3, QStringLiteral("RuZhuDengJi")); // 202, individual
    TqvMessageEvent back(WM_QV_LOCATESTAY, 0, QVariant::fromValue(reinterpret_cast<quintptr>(&stay)));
    QCoreApplication::sendEvent(desk, &back);
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("散客登记"));
    EXPECT_EQ(Stays()->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed(), QStringLiteral("202"));
}

// The move is refused once and then accepted, with the team number read from the table after each.
TEST_P(DeskDb, TeamRoomTurnsIntoAnIndividualRoom)
{
    SeedHotel();
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    ShowPage(desk, "TabSheetTuanDui");
    // The action works on the current row. The list opens on 103, so stay 4, room 203, has to be
    // located first.
    ASSERT_TRUE(Stays()->Locate(QStringLiteral("djlsh"), 4));
    Prompt().answers = {false};
    vexotest::Find<QAction>(desk, "tbnTurnToSanKe")->trigger();
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where djlsh = 4"), 7);
    // Located again so that the second attempt does not depend on where the refused one left the
    // cursor.
    ASSERT_TRUE(Stays()->Locate(QStringLiteral("djlsh"), 4));
    // No answer is queued this time. The test relies on the prompt taking an unscripted question
    // as yes.
    vexotest::Find<QAction>(desk, "tbnTurnToSanKe")->trigger();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("要将 '203' 房间转为散客房间吗？"));
    // Team number 0 marks a stay that belongs to no team. The list and the count checked next must
    // drop the room without a manual refresh.
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where djlsh = 4"), 0);
    EXPECT_EQ(StayRooms(), QStringList{QStringLiteral("103")});
    EXPECT_EQ(Label(desk, "TeamInHouseRooms"), QStringLiteral("1"));
}

// The team page's status line shows the rooms of the team as they are after a check-out from the desk: after
// one room left, the counts of the team; after the whole team left, none (the team is no longer in house).
TEST_P(DeskDb, TheTeamStatusLineShowsTheTeamAfterItsCheckOut)
{
    SeedHotel();
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    ShowPage(desk, "TabSheetTuanDui");
    // Reads the three labels anew at each call, in the order all rooms, in house, checked out.
    const auto counts = [&] {
        return QStringList{Label(desk, "TeamAllRooms"), Label(desk, "TeamInHouseRooms"),
                           Label(desk, "TeamCheckedOutRooms")};
    };
    EXPECT_EQ(counts(), (QStringList{"2", "2", "0"}));
    // The check-out window, opened from the desk, checks the rooms out and sends the desk its message when
    // it closes.
    QStringList leaving;
    HotelWindowLinks().ShowFrmJieZhangForTeam = [&](QWidget *owner, const TTuanDuiInfo &team) {
        for (const QString &room : leaving) {
            TqvSqlParams p;
            p.Add("RoomNum", room, ftString);
            // The registration number is read before the row is deleted, because the settled stay
            // is stored under the same number.
            const int djlsh = Int("select djlsh from RuZhuDengJi where RoomNum = :RoomNum", p);
            InsertStay({.djlsh = djlsh, .room = room, .teamId = team.Tuandui_id, .jddx = team.JDDX},
                       QStringLiteral("LvKeJieZhangJiLu"));
            Exec("delete from RuZhuDengJi where RoomNum = :RoomNum", p);
            Exec("update FangJianSheZhi set RoomState = 0 where RoomNum = :RoomNum", p);
        }
        // Counted after the rooms have gone. The team's own row is deleted only with its last
        // room, so after the first step, with 203 still in house, it stays.
        if (CountTeamInHouseRooms(team.Tuandui_id) == 0)
            Exec(QStringLiteral("delete from TuanDuiHuiYiDengJi where Tuandui_id = %1").arg(team.Tuandui_id));
        // Posted, not sent, so the desk handles it after the command that opened this window has
        // returned. Qt takes ownership of the event and deletes it.
        QCoreApplication::postEvent(owner, new TqvMessageEvent(WM_QV_REFRESHDENGJI));
    };
    // When 103 leaves, the team has 2 rooms, 1 in house and 1 checked out. When 203 leaves too,
    // the labels must be blank and not 2, 0, 2, because the team has left the list.
    const struct {
        QStringList rooms;
        QStringList counts;
    } steps[] = {{{"103"}, {"2", "1", "1"}}, {{"203"}, {"", "", ""}}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.rooms.join(' ').toStdString());
        leaving = step.rooms;
        vexotest::Click(desk, "tbnLvKeJieZhang");
        // Delivers the refresh message posted by the opener; without this the labels could still
        // show the counts from before the check-out.
        vexotest::PumpEvents();
        EXPECT_EQ(counts(), step.counts);
    }
    EXPECT_EQ(Teams()->RecordCount(), 0);
    GrabWindow(desk, "desk-team-all-left", TGrabFirst::Resize);
}

// The team page's "接待对象" opens the reception-object dialog, and the individual page's "转入团队" the move
// dialog; what they store shows in the desk's lists at once.
TEST_P(DeskDb, ReceptionObjectAndMoveFromTheDesk)
{
    SeedHotel();
    // The dialog picks its payment style by index 0, so the list needs at least one entry to
    // choose from.
    Exec("insert into JzStyle (JzStyle) values ('现金')");
    // The fixture emptied the openers, so the two used here are connected to the real dialogs.
    FrontDeskOpeners().ShowReceptionObject = [](QWidget *owner, int mode, TTuanDuiInfo &team) {
        return ShowReceptionObject(owner, mode, team);
    };
    FrontDeskOpeners().ShowTurnToTuanDui = [](QWidget *owner, TRoomOption &stay) {
        return TurnRoomsIntoTeam(owner, stay);
    };
    TfrmLvKeXinXi *desk = OpenDesk();
    ASSERT_NE(desk, nullptr);
    ShowPage(desk, "TabSheetTuanDui");
    // Registered before the trigger, because the trigger does not return until the modal dialog
    // closes.
    vexotest::OnNextModal([](QWidget *) {
        auto *d = qobject_cast<TfrmAddJddx *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        vexotest::Find<QComboBox>(d, "ComboBoxJDDX")->setEditText(QStringLiteral("春季订货会"));
        vexotest::Find<QComboBox>(d, "ComboBoxJzStyle")->setCurrentIndex(0);
        vexotest::Find<QComboBox>(d, "ComboBoxJzDanWei")->setEditText(QStringLiteral("海天公司"));
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        // If the dialog refused the input and stayed open, it is closed here, so that the test
        // fails at its later checks and does not hang.
        if (QApplication::activeModalWidget() == d)
            d->reject();
    });
    vexotest::Find<QAction>(desk, "tbnNewJDDX")->trigger();
    EXPECT_EQ(Teams()->RecordCount(), 2);
    const int newTeam = Int("select Tuandui_id from TuanDuiHuiYiDengJi where JDDX = '春季订货会'");
    // The seeded team has number 7, so a new one must be higher. This also stops the test before
    // it goes on with a number that belongs to no new team.
    ASSERT_GT(newTeam, 7);

    ShowPage(desk, "TabSheetSanKe");
    ASSERT_TRUE(Stays()->Locate(QStringLiteral("djlsh"), 3)); // 202
    vexotest::OnNextModal([](QWidget *) {
        auto *d = qobject_cast<TfrmTurnToTuanDui *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // `value(0)` gives null when the name is not found, so the assert below reports a missing
        // team where indexing an empty list would be undefined.
        QTreeWidgetItem *item = vexotest::Find<QTreeWidget>(d, "ListViewJDDX")
                                    ->findItems(QStringLiteral("春季订货会"), Qt::MatchExactly)
                                    .value(0);
        ASSERT_NE(item, nullptr);
        vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->setCurrentItem(item);
        vexotest::Find<QAction>(d, "tbnOk")->trigger();
        if (QApplication::activeModalWidget() == d)
            d->reject();
    });
    vexotest::Find<QAction>(desk, "tbnTurnToTeam")->trigger();
    TqvSqlParams p;
    p.Add("Tuandui_id", newTeam, ftInteger);
    // The table is checked before the list: stay 3 must carry the new team's number. Room 202 then
    // has to be gone from the individual page, leaving 102.
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where djlsh = 3 and Tuandui_id = :Tuandui_id", p), 1);
    EXPECT_EQ(StayRooms(), QStringList{QStringLiteral("102")});
    EXPECT_EQ(Label(desk, "SanKeCount"), QStringLiteral("1"));
}

// A plain test without the fixture, since the rule is a static function of two values and needs
// neither a database nor a desk.
TEST(DeskRules, KeptRegistrationTime)
{
    const QDateTime stored(QDate(2024, 3, 1), QTime(14, 30));
    // With the same date the stored moment is kept, 14:30 included. With another date the old time
    // no longer applies, so 2 March gives 00:00 on that day.
    EXPECT_EQ(TRegistrationDesk::KeptRegistrationTime(stored, QDate(2024, 3, 1)), stored);
    EXPECT_EQ(TRegistrationDesk::KeptRegistrationTime(stored, QDate(2024, 3, 2)),
              QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
}

// Creates the instances of the parameterised tests for the databases; without it the `TEST_P`
// bodies above would not run. The plain DeskRules test does not depend on it.
VEXO_HOTEL_DB_SUITE(DeskDb);
