// The room-status board: its query per tab, the pop-up menu's enabled states per room state, the state
// setter with its refusals (also when another desk changed the room meanwhile), the status-bar counts, the
// resize rule, locating a stay (WM_QV_LOCATESTAY), and the board hint.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "core/Uqvmessages.h"
#include "frontdesk/UFangTaiBoard.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "frontdesk/forms/UfrmSetRoomState.h"
#include "frontdesk/forms/UqvFangTaiDBCtrlGridMgr.h"
#include "frontdesk/forms/UqvFangTaiStatusBarMgr.h"
#include "platform/db/UADODataSet.h"
#include "ui/Uqvstatusbar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// ---- widget-free rules ------------------------------------------------------------------------------------

TEST(FangTaiBoardRules, StateTabFilters)
{
    // The tab number is not the room state: tab 5 asks for state 5, tab 6 for state 4 and tab 7
    // for state 3, while tab 8 ignores the state and asks for a reservation number. The rows for
    // -1 and 9 lie outside the nine tabs and must fall back to the filter of tab 0.
    const struct {
        int tab;
        const char *filter;
    } cases[] = {{0, " RoomState >= 0 "},  {1, " RoomState = 0 "}, {2, " RoomState in ( 1,2 )"},
                 {3, " RoomState = 1 "},   {4, " RoomState = 2 "}, {5, " RoomState = 5 "},
                 {6, " RoomState = 4 "},   {7, " RoomState = 3 "}, {8, " ydNumber > 0 "},
                 {-1, " RoomState >= 0 "}, {9, " RoomState >= 0 "}};
    for (const auto &c : cases) {
        const TFangTaiQuery q = BuildFangTaiQuery(c.tab, 0, QString());
        // The whole statement is compared, so the blanks around each filter count too. The
        // condition on kfDengJi drops rooms without a level, and the order by RoomNum is what the
        // room lists further down rely on.
        EXPECT_EQ(q.Sql, QStringLiteral("select * from FangJianSheZhi where ") + QLatin1String(c.filter) +
                             QStringLiteral(" and kfDengJi <>'' order by RoomNum "))
            << c.tab;
        EXPECT_FALSE(q.HasLevel);
    }
    // A level is bound, never written into the statement.
    const TFangTaiQuery q = BuildFangTaiQuery(1, 2, QStringLiteral("豪华'间"));
    // Level tab 2 stands for a real level, so the query must ask for a parameter. The quote inside
    // the name would end an SQL string literal if it were pasted in; bound, it comes back
    // unchanged in Level.
    EXPECT_TRUE(q.HasLevel);
    EXPECT_EQ(q.Level, QStringLiteral("豪华'间"));
    EXPECT_FALSE(q.Sql.contains(QStringLiteral("豪华")));
    EXPECT_TRUE(q.Sql.contains(QStringLiteral("kfDengJi = :kfDengJi")));
    EXPECT_EQ(FangTaiLevelTabZeroCaption(0), QStringLiteral("所有客房等级"));
    EXPECT_EQ(FangTaiLevelTabZeroCaption(5), QStringLiteral("所有待清洁房"));
}

TEST(FangTaiBoardRules, MenuStatesPerRoomState)
{
    // state: set state, registration, occupied items, team info
    const struct {
        // State 0 is the one state that allows registration, 1 and 2 open the guest items, and 2
        // alone adds the team item. Setting the state is allowed exactly where no guest is in the
        // room: 0, 3, 4 and 5.
        int state;
        bool setState, dengJi, occupied, team;
    } cases[] = {{0, true, true, false, false},  {1, false, false, true, false}, {2, false, false, true, true},
                 {3, true, false, false, false}, {4, true, false, false, false}, {5, true, false, false, false}};
    for (const auto &c : cases) {
        TFangJianInfo room;
        room.RoomState = c.state;
        const TFangTaiMenuStates m = FangTaiMenuStates(room);
        EXPECT_EQ(m.SetState, c.setState) << c.state;
        EXPECT_EQ(m.DengJi, c.dengJi) << c.state;
        EXPECT_EQ(m.XiaoFei, c.occupied) << c.state;
        EXPECT_EQ(m.JieZhang, c.occupied) << c.state;
        EXPECT_EQ(m.RoomInfo, c.occupied) << c.state;
        EXPECT_EQ(m.LvKeXinXi, c.occupied) << c.state;
        EXPECT_EQ(m.TuanDuiInfo, c.team) << c.state;
        EXPECT_TRUE(m.FindGuest);
    }
}

TEST(FangTaiBoardRules, OccupancyAndCounts)
{
    TFangTaiCounts none;
    // With no rooms at all the share has no divisor, and the text must still be a plain zero. A
    // count of zero, in contrast, is shown as empty text.
    EXPECT_EQ(FormatOccupancy(none), QStringLiteral("00.00%"));
    EXPECT_EQ(FormatRoomCount(0), QString());
    EXPECT_EQ(FormatRoomCount(12), QStringLiteral("12"));
    TFangTaiCounts c;
    // 37 + 2 + 1 gives 40 rooms, of which 2 + 1 = 3 are occupied: 3 / 40 = 7.5 %, padded to two
    // digits before the point. At 40 of 40 the text grows to three digits instead of being cut.
    c.Empty = 37, c.SanKe = 2, c.TuanDui = 1;
    EXPECT_EQ(c.All(), 40);
    EXPECT_EQ(FormatOccupancy(c), QStringLiteral("07.50%"));
    TFangTaiCounts full;
    full.SanKe = 30, full.TuanDui = 10;
    EXPECT_EQ(FormatOccupancy(full), QStringLiteral("100.00%"));
    // Reserved rooms are counted in their state and among the reserved, not twice among all rooms.
    TFangTaiCounts booked;
    // The 1 locked and 2 unlocked reservations add up to 3 in Booked(), but All() stays at the 3
    // vacant rooms; adding the reservations in would give 6.
    booked.Empty = 3, booked.BookLock = 1, booked.BookNoLock = 2;
    EXPECT_EQ(booked.All(), 3);
    EXPECT_EQ(booked.Booked(), 3);
}

TEST(FangTaiBoardRules, GridSizeRule)
{
    // A panel takes at least 76 x 67 pixels: 760 / 76 = 10 columns and 335 / 67 = 5 rows. A grid
    // smaller than one panel still gets 1 x 1, and 150 panels each way are cut to 100.
    EXPECT_EQ(FangTaiGridSize(760, 335), QSize(10, 5));
    EXPECT_EQ(FangTaiGridSize(10, 10), QSize(1, 1));
    EXPECT_EQ(FangTaiGridSize(76 * 150, 67 * 150), QSize(100, 100));
}

TEST(FangTaiBoardRules, PanelHint)
{
    TFangJianInfo room;
    room.RoomState = 0;
    room.BookStyle = 2;
    room.ydJDDX = QStringLiteral("<b>张</b>先生");
    room.ydArriveDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    // The hint is markup in which the a tags are its own, so a name that contains tags has to
    // arrive escaped or it would change the formatting. A vacant room with a reservation gets the
    // reservation lines and no line about a guest in house.
    const QString hint = BuildFangTaiHint(room);
    EXPECT_FALSE(hint.contains(QStringLiteral("在住对象")));
    EXPECT_TRUE(hint.contains(QStringLiteral("<br>\r\n预定对象：<a>&lt;b&gt;张&lt;/b&gt;先生</a>\r\n")))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("预计抵达：<a>2024-03-05</a>")));
    // Rooms in these states with neither guest nor reservation have nothing to tell, and the hint
    // is then an empty string rather than empty markup.
    for (int state : {3, 4, 5}) {
        TFangJianInfo plain;
        plain.RoomState = state;
        EXPECT_TRUE(BuildFangTaiHint(plain).isEmpty()) << state;
    }
    TFangJianInfo let;
    let.RoomState = 1;
    let.CurJddx.CurJDDX = QStringLiteral("散客");
    let.CurJddx.CurLeaveDate = QDateTime(QDate(2024, 3, 8), QTime(0, 0));
    EXPECT_TRUE(BuildFangTaiHint(let).contains(QStringLiteral("在住对象：<a>散客</a>\r\n预计离店：<a>2024-03-08</a>")));
}

// ---- the board on a database ------------------------------------------------------------------------------

class RoomStatusBoard : public BoardDbTest {
protected:
    void TearDown() override
    {
        // The board is deleted before the fixture's own teardown, so that it does not outlive what
        // the fixture set up. The check is needed because a test may never open it, as
        // SetterDialogLinesAndOk does.
        if (Tfrmfantai *b = frmfantai())
            delete b;
        BoardDbTest::TearDown();
    }
    Tfrmfantai *Open()
    {
        // The rooms are seeded before the window is shown, so its first load already finds them.
        // The fixed size and the processed events settle the grid's layout, on which PanelRect and
        // the simulated clicks depend.
        SeedHotel();
        ShowFrmFanTai(nullptr);
        Tfrmfantai *board = frmfantai();
        board->resize(1000, 640);
        QApplication::processEvents();
        return board;
    }
    static QStringList Rooms(Tfrmfantai *board)
    {
        QStringList rooms;
        TDataSet *ds = vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai");
        // The walk moves the grid's own data set and leaves it at the end, so a test that needs a
        // particular current room has to call Locate afterwards.
        for (ds->First(); !ds->Eof(); ds->Next())
            rooms << ds->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed();
        return rooms;
    }
    static bool Locate(Tfrmfantai *board, const QString &room)
    {
        // This moves the current record, and the grid's PanelIndex follows it. It finds only rooms
        // that the chosen tabs show, so the result is worth asserting before going on.
        return vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->Locate(QStringLiteral("RoomNum"), room);
    }
    // Clicks the board's current panel as the operator does: the pop-up menu opens there.
    static QMenu *ClickCurrentPanel(Tfrmfantai *board)
    {
        auto *grid = vexotest::Find<TDBCtrlGrid>(board, "DBCtrlGridFangTai");
        // The click goes to the panel of the current record, so the caller locates the room first.
        // The menu is returned whether or not it opened; visibility is for the test to check.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->PanelRect(grid->PanelIndex()).center());
        return vexotest::Find<QMenu>(board, "PopMenu1");
    }
    RecordingPrompt &Prompt() { return *prompts->prompt; }
};

TEST_P(RoomStatusBoard, ShowsTheRoomsOfEachTab)
{
    Tfrmfantai *board = Open();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->windowTitle(), QStringLiteral("房态查询"));
    ASSERT_EQ(vexotest::Find<QTabBar>(board, "TabControlFangTai")->count(), 9);
    EXPECT_EQ(vexotest::Find<QTabBar>(board, "TabControlKFDJ")->tabText(0), QStringLiteral("所有客房等级"));
    // Tab 0 shows 14 rooms, which the state tabs split without overlap: 6 vacant, 4 occupied, 1, 1
    // and 2. Tab 8 cuts across them, as 202 is both reserved and occupied. Room 999 is in none of
    // the lists.
    const struct {
        int tab;
        QStringList rooms;
    } cases[] = {
        {0, {"101", "102", "103", "104", "105", "106", "107", "108", "201", "202", "203", "204", "301", "302"}},
        {1, {"101", "107", "108", "201", "204", "301"}},
        {2, {"102", "103", "202", "203"}},
        {3, {"102", "202"}},
        {4, {"103", "203"}},
        {5, {"106"}},
        {6, {"105"}},
        {7, {"104", "302"}},
        {8, {"107", "201", "202"}},
    };
    for (const auto &c : cases) {
        vexotest::Find<QTabBar>(board, "TabControlFangTai")->setCurrentIndex(c.tab);
        EXPECT_EQ(Rooms(board), c.rooms) << c.tab;
        // The first level tab carries the name of the chosen state tab, so its caption must change
        // with every switch.
        if (c.tab > 0)
            EXPECT_EQ(vexotest::Find<QTabBar>(board, "TabControlKFDJ")->tabText(0),
                      QStringLiteral("所有") + g_FangTaiTabNames.at(c.tab));
    }
    // The level tabs: a level alone; the room without a level never shows.
    vexotest::Find<QTabBar>(board, "TabControlFangTai")->setCurrentIndex(0);
    QStringList levels;
    // The captions are collected first because the order of the levels is not part of the test:
    // the three names are looked up by text and only the leading entry has a fixed place.
    for (int i = 0; i < vexotest::Find<QTabBar>(board, "TabControlKFDJ")->count(); ++i)
        levels << vexotest::Find<QTabBar>(board, "TabControlKFDJ")->tabText(i);
    ASSERT_EQ(levels.size(), 4);
    EXPECT_EQ(levels.at(0), QStringLiteral("所有客房等级"));
    for (const char16_t *level : {u"商务套房", u"标准间", u"豪华间"})
        EXPECT_TRUE(levels.contains(QString::fromUtf16(level)));
    vexotest::Find<QTabBar>(board, "TabControlKFDJ")->setCurrentIndex(levels.indexOf(QStringLiteral("豪华间")));
    EXPECT_EQ(Rooms(board), QStringList({"201", "202", "203", "204"}));
    // Changing the state tab must put the level tab back to the first one. If the level chosen
    // above stayed in force, only 201 and 204 would be listed instead of all six vacant rooms.
    vexotest::Find<QTabBar>(board, "TabControlFangTai")->setCurrentIndex(1);
    EXPECT_EQ(vexotest::Find<QTabBar>(board, "TabControlKFDJ")->currentIndex(), 0);
    EXPECT_EQ(Rooms(board), QStringList({"101", "107", "108", "201", "204", "301"}));
}

TEST_P(RoomStatusBoard, StatusBarCountsTheStates)
{
    Tfrmfantai *board = Open();
    TqvStatusBar *bar = vexotest::Find<TqvStatusBar>(board, "StatusBarFangTai");
    // The 24 panels are 12 pairs, with the caption at the even index and its value at the odd one
    // after it.
    ASSERT_EQ(bar->PanelCount(), 24);
    auto text = [bar](int i) { return bar->Panel(i)->Text; };
    // 15 rooms (999 too: the status bar counts every room), 7 vacant, 4 in house.
    EXPECT_EQ(text(0), QStringLiteral("房间数"));
    EXPECT_EQ(text(1), QStringLiteral("15"));
    // The states add up to the total: 7 vacant, 2 and 2 occupied, 1, 1 and 2 make 15. The 3
    // reserved rooms are counted again apart from that, split into 1 and 2. The occupancy is 4 /
    // 15 = 26.67 %.
    EXPECT_EQ(text(3), QStringLiteral("7"));
    EXPECT_EQ(text(5), QStringLiteral("4"));
    EXPECT_EQ(text(7), QStringLiteral("2"));
    EXPECT_EQ(text(9), QStringLiteral("2"));
    EXPECT_EQ(text(11), QStringLiteral("1"));
    EXPECT_EQ(text(13), QStringLiteral("1"));
    EXPECT_EQ(text(15), QStringLiteral("2"));
    EXPECT_EQ(text(17), QStringLiteral("3"));
    EXPECT_EQ(text(19), QStringLiteral("1"));
    EXPECT_EQ(text(21), QStringLiteral("2"));
    EXPECT_EQ(text(23), QStringLiteral("26.67%"));
    GrabWindow(board, "board");
}

TEST_P(RoomStatusBoard, MenuFollowsTheRoomState)
{
    Tfrmfantai *board = Open();
    const struct {
        const char *room;
        bool setState, dengJi, occupied, team;
    } cases[] = {{"101", true, true, false, false},  {"102", false, false, true, false},
                 {"103", false, false, true, true},  {"104", true, false, false, false},
                 {"105", true, false, false, false}, {"106", true, false, false, false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(Locate(board, QString::fromLatin1(c.room)));
        QMenu *menu = ClickCurrentPanel(board);
        EXPECT_TRUE(menu->isVisible()) << c.room;
        const QString room = QString::fromLatin1(c.room);
        // A missing action reads as disabled. That cannot hide a wrong name, since each action
        // looked up here is expected to be enabled for at least one of the rooms.
        auto enabled = [menu](const char *name) {
            auto *a = menu->findChild<QAction *>(QString::fromLatin1(name));
            return a && a->isEnabled();
        };
        EXPECT_EQ(enabled("tbnModifyFangTai"), c.setState) << c.room;
        EXPECT_EQ(enabled("NLvKeDengJi"), c.dengJi) << c.room;
        for (const char *n : {"NXiaoFeiJiLu", "NLvKeJieZhang", "NRoomInfo", "NLvKeXinXi"})
            EXPECT_EQ(enabled(n), c.occupied) << c.room << n;
        EXPECT_EQ(enabled("NTuanDuiInfo"), c.team) << c.room;
        EXPECT_TRUE(enabled("NFindGuest"));
        EXPECT_TRUE(enabled("tbnRefresh"));
        // The click must also have loaded the clicked room into the board's own record, not just
        // opened the menu.
        EXPECT_EQ(board->FangJianInfo.RoomNum, room);
        // The menu is closed after each room, so that the visibility check of the next round
        // proves a new click opened it.
        menu->hide();
    }
    // The menu pops up at the clicked panel.
    ASSERT_TRUE(Locate(board, QStringLiteral("103")));
    QMenu *menu = ClickCurrentPanel(board);
    EXPECT_TRUE(menu->isVisible());
    if (const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR"); !dir.isEmpty())
        menu->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/board_menu.png"));
    menu->hide();
    // Items of windows built elsewhere go through their openers.
    {
        TLinksScope links;
        int desks = 0;
        FrontDeskOpeners().ShowFrmLvKeXinXi = [&](QWidget *) { ++desks; };
        ASSERT_TRUE(Locate(board, QStringLiteral("101")));
        ClickCurrentPanel(board)->hide();
        vexotest::Find<QAction>(menu, "NLvKeDengJi")->trigger();
        EXPECT_EQ(desks, 1);
    }
    // An empty board opens no menu.
    auto *states = vexotest::Find<QTabBar>(board, "TabControlFangTai");
    auto *levels = vexotest::Find<QTabBar>(board, "TabControlKFDJ");
    // The state tab is set before the level, because switching it resets the level to the first
    // tab. Tab 6 lists only room 105, and the level chosen next leaves no row.
    states->setCurrentIndex(6);
    for (int i = 0; i < levels->count(); ++i)
        if (levels->tabText(i) == QStringLiteral("商务套房")) // no own-use room there
            levels->setCurrentIndex(i);
    EXPECT_TRUE(vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->IsEmpty());
    // With no record there is no current panel to aim at, so the click goes to a fixed point near
    // the top left corner, where a first panel would lie.
    QTest::mouseClick(vexotest::Find<TDBCtrlGrid>(board, "DBCtrlGridFangTai"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(20, 20));
    EXPECT_FALSE(menu->isVisible());
}

// Answers the state setter: picks the line of `state` (or none) and presses OK, after `meanwhile` ran.
void AnswerSetter(int state, std::function<void()> meanwhile = nullptr, QStringList *offered = nullptr)
{
    // The answer is registered before the dialog exists, because opening it blocks the caller. The
    // lambda runs later and therefore copies its arguments; the list behind offered must still be
    // alive when the dialog opens.
    vexotest::OnNextModal([state, meanwhile, offered](QWidget *) {
        TfrmSetRoomState *form = CurrentSetRoomStateForm();
        ASSERT_NE(form, nullptr);
        if (offered)
            for (int i = 0; i < vexotest::Find<QListWidget>(form, "ListBoxFangTai")->count(); ++i)
                *offered << vexotest::Find<QListWidget>(form, "ListBoxFangTai")->item(i)->text();
        for (int i = 0; i < vexotest::Find<QListWidget>(form, "ListBoxFangTai")->count(); ++i)
            if (form->StateOfLine(i) == state)
                vexotest::Find<QListWidget>(form, "ListBoxFangTai")->setCurrentRow(i);
        // This runs after the choice and before OK, so the foreign change falls between the
        // board's reading of the room and the setter's attempt to write.
        if (meanwhile)
            meanwhile();
        vexotest::Find<QPushButton>(form, "BitBtnOk")->click();
    });
}

TEST_P(RoomStatusBoard, SetterChangesTheStateOfAFreeRoom)
{
    Tfrmfantai *board = Open();
    // Each state the board allows, from vacant and back.
    const int steps[] = {3, 4, 5, 0};
    for (int to : steps) {
        ASSERT_TRUE(Locate(board, QStringLiteral("101")));
        QStringList offered;
        AnswerSetter(to, nullptr, &offered);
        board->ModifyFangTai(false);
        // The state is checked twice, in the database and further down in the grid's row, so both
        // the write and the reload are covered. The two guest states are never among the lines
        // offered.
        EXPECT_EQ(StateOf("101"), to);
        EXPECT_EQ(offered, QStringList({"空", "维修", "自用", "待清洁"}));
        ASSERT_TRUE(Locate(board, QStringLiteral("101")));
        EXPECT_EQ(vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")
                      ->FieldByName(QStringLiteral("RoomState"))
                      ->AsInteger(),
                  to);
    }
    EXPECT_TRUE(Prompt().told.empty());
    EXPECT_TRUE(Prompt().errors.empty());
}

TEST_P(RoomStatusBoard, SetterRefusesOccupiedRoomsAndRacesWithOtherDesks)
{
    Tfrmfantai *board = Open();
    // An occupied room: the setter's own refusal, no dialog.
    ASSERT_TRUE(Locate(board, QStringLiteral("102")));
    board->ModifyFangTai(false);
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("您不能设置 散客 房的房态。"));
    ASSERT_TRUE(Locate(board, QStringLiteral("103")));
    board->ModifyFangTai(false);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("您不能设置 团队 房的房态。"));

    // Another desk puts the room under repair while this one chooses own use.
    ASSERT_TRUE(Locate(board, QStringLiteral("108")));
    // The board still holds 108 as vacant when OK is pressed. The setter must notice the stored 3,
    // leave it in place of its own 4, and name the new state in the message.
    AnswerSetter(4, [this] { SetState("108", 3); });
    board->ModifyFangTai(false);
    EXPECT_EQ(StateOf("108"), 3);
    EXPECT_TRUE(Prompt().told.back().text.contains(QStringLiteral("已经被其他操作员改为 \"维修\"")))
        << Prompt().told.back().text.toStdString();
    ASSERT_TRUE(Locate(board, QStringLiteral("108")));
    EXPECT_EQ(vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")
                  ->FieldByName(QStringLiteral("RoomState"))
                  ->AsInteger(),
              3); // reloaded

    // Another desk lets the room while this one chooses waiting for cleaning.
    ASSERT_TRUE(Locate(board, QStringLiteral("204")));
    // Here the other desk adds a stay, which turns the room to state 1. The refusal has its own
    // wording for this case, and it arrives as a message to the operator, not as an error.
    AnswerSetter(5, [this] {
        StayRow s;
        s.djlsh = 9, s.room = "204", s.guest = QStringLiteral("周杰");
        InsertStay(s);
    });
    board->ModifyFangTai(false);
    EXPECT_EQ(StateOf("204"), 1);
    EXPECT_TRUE(Prompt().told.back().text.contains(QStringLiteral("安排了旅客")));
    ASSERT_TRUE(Locate(board, QStringLiteral("204")));
    EXPECT_EQ(vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")
                  ->FieldByName(QStringLiteral("RoomState"))
                  ->AsInteger(),
              1);
    EXPECT_TRUE(Prompt().errors.empty());
}

TEST_P(RoomStatusBoard, SetterDialogLinesAndOk)
{
    SeedHotel();
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum(QStringLiteral("104")));
    // All six states from the settings window, the current one preselected; OK without a line stays open.
    QStringList offered;
    bool stayedOpen = false;
    vexotest::OnNextModal([&](QWidget *) {
        TfrmSetRoomState *form = CurrentSetRoomStateForm();
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < vexotest::Find<QListWidget>(form, "ListBoxFangTai")->count(); ++i)
            offered << vexotest::Find<QListWidget>(form, "ListBoxFangTai")->item(i)->text();
        EXPECT_EQ(form->StateOfLine(vexotest::Find<QListWidget>(form, "ListBoxFangTai")->currentRow()), 3);
        vexotest::Find<QListWidget>(form, "ListBoxFangTai")->clearSelection();
        // Clearing the selection alone removes the highlight but keeps the current row; row -1 is
        // what leaves the list without a choice.
        vexotest::Find<QListWidget>(form, "ListBoxFangTai")->setCurrentRow(-1);
        vexotest::Find<QPushButton>(form, "BitBtnOk")->click();
        // The visibility is read between the two clicks, since Cancel closes the form. Cancel is
        // also what ends the modal call and makes it return false.
        stayedOpen = form->isVisible();
        vexotest::Find<QPushButton>(form, "BitBtnCancel")->click();
    });
    EXPECT_FALSE(ShowSetRoomState(nullptr, room, {0, 1, 2, 3, 4, 5}, QPoint(100, 100)));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(offered, QStringList({"空", "散客", "团队", "维修", "自用", "待清洁"}));
    EXPECT_EQ(room.RoomState, 3); // cancelled: unchanged
}

TEST_P(RoomStatusBoard, LocatesAStayAndResizes)
{
    Tfrmfantai *board = Open();
    // Tab 7 shows only 104 and 302. Room 203 is not among them, so locating its stay has to switch
    // back to the tab with all rooms.
    vexotest::Find<QTabBar>(board, "TabControlFangTai")->setCurrentIndex(7);
    // WM_QV_LOCATESTAY without a stay changes nothing and answers 1.
    TqvMessageEvent empty(WM_QV_LOCATESTAY, 0, QVariant::fromValue<quintptr>(0));
    QCoreApplication::sendEvent(board, &empty);
    EXPECT_EQ(empty.Result, 1);
    EXPECT_EQ(vexotest::Find<QTabBar>(board, "TabControlFangTai")->currentIndex(), 7);
    TRoomOption stay;
    stay.RoomNum = QStringLiteral("203");
    // The event carries the bare address of a local object. That holds because sendEvent returns
    // only after the board has handled it; a posted event could be delivered when the object is
    // gone.
    TqvMessageEvent locate(WM_QV_LOCATESTAY, 0, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&stay)));
    QCoreApplication::sendEvent(board, &locate);
    EXPECT_EQ(locate.Result, 1);
    EXPECT_EQ(vexotest::Find<QTabBar>(board, "TabControlFangTai")->currentIndex(), 0);
    EXPECT_EQ(
        vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->FieldByName(QStringLiteral("RoomNum"))->AsString(),
        QStringLiteral("203"));
    // Typing in the room index jumps only on an exact number.
    vexotest::Find<QLineEdit>(board, "LabeledEditRoomFind")->setText(QStringLiteral("30"));
    EXPECT_EQ(
        vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->FieldByName(QStringLiteral("RoomNum"))->AsString(),
        QStringLiteral("203"));
    vexotest::Find<QLineEdit>(board, "LabeledEditRoomFind")->setText(QStringLiteral("301"));
    EXPECT_EQ(
        vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->FieldByName(QStringLiteral("RoomNum"))->AsString(),
        QStringLiteral("301"));
    // The grid's panels follow its size.
    TDBCtrlGrid *grid = vexotest::Find<TDBCtrlGrid>(board, "DBCtrlGridFangTai");
    board->resize(1200, 700);
    QApplication::processEvents();
    // The expected numbers come from the grid's own size after the layout has run, not from the
    // window's, because the other controls take part of the space.
    const QSize expected = FangTaiGridSize(grid->width(), grid->height());
    EXPECT_EQ(grid->ColCount(), expected.width());
    EXPECT_EQ(grid->RowCount(), expected.height());
}

TEST_P(RoomStatusBoard, TracingGivesTheRoomHint)
{
    Tfrmfantai *board = Open();
    TDBCtrlGrid *grid = vexotest::Find<TDBCtrlGrid>(board, "DBCtrlGridFangTai");
    ASSERT_TRUE(board->GridMgr()->TraceMouse());
    // Panel of 107 (reserved and locked, vacant): only the reservation lines.
    ASSERT_TRUE(Locate(board, QStringLiteral("107")));
    // The panel of 107 is remembered while that room is current, then 101 is made current. Only
    // the mouse movement can then bring 107 back, which shows that tracing moves the record as
    // well as the hint.
    const int index = grid->PanelIndex();
    ASSERT_GE(index, 0);
    ASSERT_TRUE(Locate(board, QStringLiteral("101")));
    const QPoint centre = grid->PanelRect(index).center();
    board->GridMgr()->GridMouseMove(centre.x(), centre.y());
    EXPECT_EQ(
        vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->FieldByName(QStringLiteral("RoomNum"))->AsString(),
        QStringLiteral("107"));
    EXPECT_TRUE(board->GridMgr()->Hint().contains(QStringLiteral("&lt;b&gt;张")));
    EXPECT_FALSE(board->GridMgr()->Hint().contains(QStringLiteral("在住对象")));
    // Outside every panel: no hint, the room stays.
    board->GridMgr()->GridMouseMove(grid->width() - 1, grid->height() - 1);
    EXPECT_TRUE(board->GridMgr()->Hint().isEmpty());
    EXPECT_EQ(
        vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->FieldByName(QStringLiteral("RoomNum"))->AsString(),
        QStringLiteral("107"));
    // Tracing off (check box): moving changes nothing.
    vexotest::Find<QCheckBox>(board, "CheckBoxTraceMouse")->click();
    EXPECT_FALSE(board->GridMgr()->TraceMouse());
    // With tracing on, the first panel would make its own room current; 107 staying current shows
    // that the check box is obeyed.
    const QPoint first = grid->PanelRect(0).center();
    board->GridMgr()->GridMouseMove(first.x(), first.y());
    EXPECT_EQ(
        vexotest::GridRows<TDBCtrlGrid>(board, "DBCtrlGridFangTai")->FieldByName(QStringLiteral("RoomNum"))->AsString(),
        QStringLiteral("107"));
    // The whole board paints.
    const QImage shot = board->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(grid->PaintedPanels(), 0);
    if (const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/board_%1.png").arg(Pg() ? "pg" : "sqlite"));
    // A state outside 0..5 (written behind the board's back) is reported once, not on every paint.
    SetState("301", 7);
    board->DisplayFangTai();
    board->grab();
    board->grab();
    QApplication::processEvents();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors.front().contains(QStringLiteral("not a correct value")));
}

// Tests written with TEST_P run only once their suite is instantiated, which happens here; the
// plain rules at the top need no database and run without it.
VEXO_HOTEL_DB_SUITE(RoomStatusBoard);

} // namespace
