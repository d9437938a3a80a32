// The hotel settings window driven by its controls: rooms set up and stored, the refusals of bad rooms
// (nothing half-saved), a room number typed stopping at the 20 characters of its rule, rooms that may not be
// deleted, the policy and phone fields refused while they hold no number, and a failed save that keeps the
// window open. SQLite and PostgreSQL.
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UfrmFangTaiColor.h"
#include "frontdesk/forms/UfrmKeFangSheZhi.h"
#include "frontdesk/forms/UfrmSelNewRoom.h"
#include "hotel/UqvJzPolicy.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "warehouse/forms/UfrmVenderSetup.h"
#include "warehouse/forms/UfrmWareSetup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

class SettingsWindow : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
    }
    static TDataSet *Rooms(Tfrmkefangshezhi &w) { return vexotest::GridRows(w, "DBGridRoomSet"); }
    int RoomCount() { return Int("select count(*) from FangJianSheZhi"); }

    // Types a new room's values into the appended row and presses 应用.
    void AddRoom(Tfrmkefangshezhi &w, const QString &room, double price = 198, int hourLimit = 5, int sdHour = 3)
    {
        vexotest::Find<QToolButton>(w, "tbnNewRoom")->click();
        ASSERT_EQ(Rooms(w)->State(), dsInsert);
        Rooms(w)->FieldByName("RoomNum")->SetAsString(room);
        Rooms(w)->FieldByName("kfDengJi")->SetAsString(QStringLiteral("标准间"));
        Rooms(w)->FieldByName("RoomPrice")->SetAsFloat(price);
        Rooms(w)->FieldByName("HourLimit")->SetAsInteger(hourLimit);
        Rooms(w)->FieldByName("sdHour")->SetAsInteger(sdHour);
        vexotest::Find<QToolButton>(w, "tbnApply")->click();
    }
};

TEST_P(SettingsWindow, RoomsSetUpInTheWindowAreStored)
{
    Tfrmkefangshezhi w(nullptr, 0);
    w.show();
    EXPECT_EQ(vexotest::Find<QTreeWidget>(w, "TreeViewSetOpt")->topLevelItemCount(), 8);
    EXPECT_EQ(vexotest::Find<QStackedWidget>(w, "PageControl")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabSheetKeFang"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客房设置"));
    AddRoom(w, QStringLiteral("8101"));
    AddRoom(w, QStringLiteral("8102"), 268);
    EXPECT_TRUE(Prompt().errors.empty());
    EXPECT_EQ(RoomCount(), 2);
    EXPECT_DOUBLE_EQ(Float("select RoomPrice from FangJianSheZhi where RoomNum = '8102'"), 268.0);
    EXPECT_EQ(vexotest::Find<QLabel>(w, "LabelRoomCount")->text(), QStringLiteral("2"));
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnApply")->isEnabled());

    // The state chooser writes and posts at once.
    ASSERT_TRUE(Rooms(w)->Locate(QStringLiteral("RoomNum"), QStringLiteral("8101")));
    w.ExecuteStateChooser = [](int &state, QPoint) {
        state = ftRepair;
        return true;
    };
    w.ChooseRoomState();
    EXPECT_EQ(Int("select RoomState from FangJianSheZhi where RoomNum = '8101'"), int(ftRepair));
    // Letting a room by hand is refused by the model's check, and nothing changes.
    w.ExecuteStateChooser = [](int &state, QPoint) {
        state = ftSanKe;
        return true;
    };
    EXPECT_THROW(w.ChooseRoomState(), Exception);
    EXPECT_EQ(Rooms(w)->State(), dsBrowse);
    EXPECT_EQ(Int("select RoomState from FangJianSheZhi where RoomNum = '8101'"), int(ftRepair));

    // The batch menu lists every column but the room number and its state.
    w.BuildBatchMenu();
    QStringList items;
    for (QAction *a : vexotest::Find<QMenu>(w, "PopupMenu1")->actions())
        if (a->objectName().startsWith(QLatin1String("Batch")))
            items << a->objectName();
    EXPECT_EQ(items, (QStringList{"BatchkfDengJi", "BatchBedCnt", "BatchRoomPrice", "BatchHourLimit", "BatchsdHour",
                                  "BatchsdPrice", "BatchPricePerHour"}));
    // Then the window's commands: copies of its buttons as they stand, the program's buttons apart.
    QStringList commands;
    const QList<QAction *> actions = vexotest::Find<QMenu>(w, "PopupMenu1")->actions();
    for (qsizetype i =
             actions.indexOf(
                 vexotest::Find<QMenu>(w, "PopupMenu1")->findChild<QAction *>(QStringLiteral("BatchPricePerHour"))) +
             1;
         i < actions.size(); ++i)
        commands << (actions[i]->isSeparator() ? QStringLiteral("-")
                                               : actions[i]->objectName() + (actions[i]->isEnabled() ? "" : "(off)"));
    EXPECT_EQ(commands, (QStringList{"-", "(off)", "-", "tbnRefresh", "tbnNewRoom", "tbnApply(off)", "tbnCancel(off)",
                                     "tbnDelRoom", "tbnSelectAll", "-", "tbnSoftClient", "tbnHelp", "tbnClose"}));
    vexotest::Find<QMenu>(w, "PopupMenu1")->popup(w.mapToGlobal(QPoint(20, 20)));
    GrabWindow(vexotest::Find<QMenu>(w, "PopupMenu1"), "popup-settings-rooms-batch");
    vexotest::Find<QMenu>(w, "PopupMenu1")->close();
    GrabWindow(&w, "settings-rooms");
    w.close();
}

// The check-in's room picker keeps its rooms, their level and their order while the settings window sorts
// its rooms by another column, adds a room and closes.
TEST_P(SettingsWindow, TheRoomPickerKeepsItsRoomsWhileTheSettingsAreEdited)
{
    InsertRoom(QStringLiteral("301"), QStringLiteral("豪华间"), 380);
    InsertRoom(QStringLiteral("102"), QStringLiteral("标准间"), 180);
    InsertRoom(QStringLiteral("101"), QStringLiteral("标准间"), 200);
    TFangJianInfo chosen;
    std::unique_ptr<TfrmSelNewRoom> picker(CreateFrmSelNewRoom(nullptr, &chosen));
    const int level = [&] {
        for (int i = 0; i < vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->count(); ++i)
            if (vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->tabText(i) == QStringLiteral("标准间"))
                return i;
        return -1;
    }();
    ASSERT_GT(level, 0);
    vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->setCurrentIndex(level);
    TDataSet *rooms = vexotest::Find<TDBCtrlGrid>(picker, "DBCtrlGridFangTai")->DataSet();
    const auto shown = [rooms] {
        QStringList numbers;
        if (!rooms->Active())
            return numbers;
        const TBookmark here = rooms->GetBookmark();
        for (rooms->First(); !rooms->Eof(); rooms->Next())
            numbers << rooms->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed();
        rooms->GotoBookmark(here);
        return numbers;
    };
    ASSERT_EQ(shown(), (QStringList{"101", "102"}));
    ASSERT_TRUE(rooms->Locate(QStringLiteral("RoomNum"), QStringLiteral("102")));
    {
        Tfrmkefangshezhi w(nullptr, 0);
        w.show();
        TColumnEh *price = vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->FieldColumns(QStringLiteral("RoomPrice"));
        ASSERT_NE(price, nullptr);
        vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->OnTitleClick(price);
        Rooms(w)->First();
        EXPECT_EQ(Rooms(w)->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed(), QStringLiteral("102"));
        AddRoom(w, QStringLiteral("103"));
        EXPECT_TRUE(Prompt().errors.empty());
        w.close();
    }
    EXPECT_EQ(shown(), (QStringList{"101", "102"}));
    EXPECT_EQ(rooms->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed(), QStringLiteral("102"));
}

// Each bad room is refused at the cell it names, in a balloon and in no box.
TEST_P(SettingsWindow, BadRoomsAreRefusedAndNothingIsHalfSaved)
{
    InsertRoom(QStringLiteral("A101"));
    Tfrmkefangshezhi w(nullptr, 0);
    w.resize(1100, 600);
    w.show();
    struct Case {
        const char *room;
        double price;
        int hourLimit;
        int sdHour;
        const char *field; // the cell the refusal names
    };
    const Case cases[] = {
        {"", 198, 5, 3, "RoomNum"},                      // empty
        {"a101", 198, 5, 3, "RoomNum"},                  // duplicate, ignoring case
        {"123456789012345678901", 198, 5, 3, "RoomNum"}, // too long
        {"8201", -1, 5, 3, "RoomPrice"},                 // negative price
        {"8202", 5e7, 5, 3, "RoomPrice"},                // absurd price
        {"8203", 198, 99, 3, "HourLimit"},               // absurd hour limit
        {"8204", 198, 5, -2, "sdHour"},                  // negative hours
        {"8205", 198, 3, 5, "sdHour"},                   // first period longer than the limit
    };
    for (const Case &c : cases) {
        const size_t errors = Prompt().errors.size();
        g_BalloonHintMgr->Balloon().HideHint();
        AddRoom(w, QString::fromUtf8(c.room), c.price, c.hourLimit, c.sdHour);
        EXPECT_EQ(Prompt().errors.size(), errors) << c.room;
        EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridRoomSet"), c.field,
                                            g_BalloonHintMgr->Balloon().Description))
            << c.room;
        EXPECT_EQ(Rooms(w)->State(), dsInsert) << c.room; // the row stays for correction
        vexotest::Find<QToolButton>(w, "tbnCancel")->click();
        EXPECT_EQ(RoomCount(), 1) << c.room;
    }
}

// "应用" on a new room whose number was left empty refuses it at its cell, in the words of every settings grid.
TEST_P(SettingsWindow, AnEmptyRoomNumberIsRefusedAtItsCell)
{
    Tfrmkefangshezhi w(nullptr, 0);
    w.resize(1100, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    vexotest::MouseClick(w, "tbnNewRoom");
    ASSERT_EQ(Rooms(w)->State(), dsInsert);
    vexotest::MouseClick(w, "tbnApply");
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridRoomSet"), "RoomNum",
                                        QStringLiteral("\"房间号\" 不能为空。")));
    EXPECT_EQ(Rooms(w)->State(), dsInsert);
    EXPECT_TRUE(Prompt().errors.empty());
    vexotest::MouseClick(w, "tbnCancel");
    EXPECT_EQ(RoomCount(), 0);
}

// A room number typed into the rooms grid stops at the 20 characters a room number may have (its column would
// hold 50): the cell shows what 应用 then stores, and nothing is refused.
TEST_P(SettingsWindow, TheRoomNumberCellStopsAtTheRuleOfRoomNumbers)
{
    Tfrmkefangshezhi w(nullptr, 0);
    w.resize(1100, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    vexotest::MouseClick(w, "tbnNewRoom");
    ASSERT_EQ(Rooms(w)->State(), dsInsert);
    const QString typed = QStringLiteral("A座行政楼东翼三层豪华商务套房第二十八号房间"); // 22 characters
    vexotest::TypeKeys(typed);
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr) << "no cell editor";
    EXPECT_EQ(cell->text(), typed.left(20));
    GrabWindow(&w, "settings-room-number-typed");
    QTest::keyClick(cell, Qt::Key_Return);
    Rooms(w)->FieldByName("kfDengJi")->SetAsString(QStringLiteral("豪华套房"));
    Rooms(w)->FieldByName("RoomPrice")->SetAsFloat(888);
    Rooms(w)->FieldByName("HourLimit")->SetAsInteger(5);
    Rooms(w)->FieldByName("sdHour")->SetAsInteger(3);
    g_BalloonHintMgr->Balloon().Description.clear();
    vexotest::MouseClick(w, "tbnApply");
    EXPECT_TRUE(g_BalloonHintMgr->Balloon().Description.isEmpty())
        << g_BalloonHintMgr->Balloon().Description.toStdString();
    EXPECT_TRUE(Prompt().errors.empty());
    EXPECT_EQ(Rooms(w)->State(), dsBrowse);
    QStringList stored;
    g_SqlFunc->QueryStrings(QStringLiteral("select RoomNum from FangJianSheZhi"), QStringLiteral("RoomNum"), stored);
    EXPECT_EQ(stored, QStringList{typed.left(20)});
    GrabWindow(&w, "settings-room-number-stored");
}

// "新增" while a room is being typed stores that room first and begins the next, whose number is what is typed
// next; a room that is refused stays, its refusal in a balloon at the grid, and none is begun.
TEST_P(SettingsWindow, AddingARoomStoresTheOneBeingTypedAndTypingGoesIntoTheNewRow)
{
    Tfrmkefangshezhi w(nullptr, 0);
    w.resize(1100, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    const auto describe = [&w](const QString &level) {
        Rooms(w)->FieldByName("kfDengJi")->SetAsString(level);
        Rooms(w)->FieldByName("RoomPrice")->SetAsFloat(198);
        Rooms(w)->FieldByName("HourLimit")->SetAsInteger(5);
        Rooms(w)->FieldByName("sdHour")->SetAsInteger(3);
    };
    vexotest::MouseClick(w, "tbnNewRoom");
    ASSERT_EQ(Rooms(w)->State(), dsInsert);
    vexotest::TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridRoomSet"), QStringLiteral("8101"));
    describe(QStringLiteral("标准间"));
    vexotest::MouseClick(w, "tbnNewRoom");
    ASSERT_EQ(Rooms(w)->State(), dsInsert) << "新增 began no row";
    EXPECT_EQ(Int("select count(*) from FangJianSheZhi where RoomNum = '8101'"), 1);
    vexotest::TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridRoomSet"), QStringLiteral("8101"));
    describe(QStringLiteral("标准间"));
    g_BalloonHintMgr->Balloon().Description.clear();
    const size_t errors = Prompt().errors.size();
    vexotest::MouseClick(w, "tbnNewRoom"); // taken: refused, the row stays
    EXPECT_EQ(Rooms(w)->State(), dsInsert);
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridRoomSet"), "RoomNum",
                                        QStringLiteral("\"房间号\" 8101 已经存在。")));
    EXPECT_EQ(Prompt().errors.size(), errors);
    EXPECT_EQ(RoomCount(), 1);
    vexotest::MouseClick(w, "tbnCancel");
    EXPECT_EQ(Rooms(w)->State(), dsBrowse);
}

TEST_P(SettingsWindow, RoomsInUseCannotBeDeleted)
{
    InsertRoom(QStringLiteral("101"));
    InsertRoom(QStringLiteral("102"));
    InsertRoom(QStringLiteral("103"));
    InsertRoom(QStringLiteral("104"));
    StayRow s;
    s.room = QStringLiteral("101");
    InsertStay(s);
    Exec("insert into YuDingRoom (ydNumber, RoomNum) values (3, '102')");
    Exec("update FangJianSheZhi set djlsh = 55 where RoomNum = '103'"); // a stale current stay

    Tfrmkefangshezhi w(nullptr, 0);
    // Nothing selected: told how to select.
    vexotest::Click(w, "tbnDelRoom");
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("请选择要删除的记录，Ctrl键+鼠标左键可选多项。"));

    for (const char *room : {"101", "102", "103"}) {
        vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->SelectedRows().Clear();
        ASSERT_TRUE(Rooms(w)->Locate(QStringLiteral("RoomNum"), QString::fromLatin1(room)));
        vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->SelectedRows().SetCurrentRowSelected(true);
        ASSERT_TRUE(Rooms(w)->Locate(QStringLiteral("RoomNum"), QStringLiteral("104")));
        vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->SelectedRows().SetCurrentRowSelected(true);
        const size_t errors = Prompt().errors.size();
        vexotest::Find<QToolButton>(w, "tbnDelRoom")->click();
        EXPECT_EQ(Prompt().errors.size(), errors + 1) << room;
        EXPECT_EQ(RoomCount(), 4) << room; // not even the free room of the selection went
    }
    // A free room goes after the question.
    vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->SelectedRows().Clear();
    ASSERT_TRUE(Rooms(w)->Locate(QStringLiteral("RoomNum"), QStringLiteral("104")));
    vexotest::Find<TDBGridEh>(w, "DBGridRoomSet")->SelectedRows().SetCurrentRowSelected(true);
    vexotest::Find<QToolButton>(w, "tbnDelRoom")->click();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除所选记录吗？"));
    EXPECT_EQ(RoomCount(), 3);
}

TEST_P(SettingsWindow, PolicyAndPhoneFieldsAreCheckedAndSavedOnApplyAndClose)
{
    Exec("delete from DHCXOption");
    auto *w = new Tfrmkefangshezhi(nullptr, 0);
    w->SelectPage(vexotest::Find<QWidget>(w, "TabSheetCanShu"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditNoonJzAddDays")->text(), QStringLiteral("0.5"));
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxJZFT")->currentText(), QStringLiteral("空"));
    // The four first phone categories are ticked and cannot be changed.
    ASSERT_EQ(vexotest::Find<QListWidget>(w, "CheckListBoxDHCXOpt")->count(), 5);
    EXPECT_EQ(vexotest::Find<QListWidget>(w, "CheckListBoxDHCXOpt")->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(vexotest::Find<QListWidget>(w, "CheckListBoxDHCXOpt")->item(0)->flags() & Qt::ItemIsEnabled);

    // A lone "-" or "." is refused, not stored as 0; the window stays open on the page.
    for (const char *bad : {"-", ".", "abc", "11"}) {
        vexotest::Find<QLineEdit>(w, "EditNoonJzAddDays")->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(w->SaveSettings()) << bad;
        EXPECT_FALSE(w->close()) << bad;
        EXPECT_EQ(vexotest::Find<QStackedWidget>(w, "PageControl")->currentWidget(),
                  vexotest::Find<QWidget>(w, "TabSheetCanShu"));
        EXPECT_DOUBLE_EQ(Float("select Add_day1 from djjzshezhi"), 0.5) << bad;
    }
    vexotest::Find<QLineEdit>(w, "EditNoonJzAddDays")->setText(QStringLiteral("1"));
    vexotest::Find<QLineEdit>(w, "EditShiHuaFreeLimit")->setText(QStringLiteral("."));
    EXPECT_FALSE(w->SaveSettings());
    EXPECT_EQ(Int("select count(*) from DHCXOption"), 0);
    vexotest::Find<QLineEdit>(w, "EditShiHuaFreeLimit")->setText(QString());

    // Cut-off times out of order are refused.
    vexotest::Find<QTimeEdit>(w, "DateTimePickerNoon")->setTime(QTime(19, 0));
    EXPECT_FALSE(w->SaveSettings());
    vexotest::Find<QTimeEdit>(w, "DateTimePickerNoon")->setTime(QTime(12, 30));
    // The morning time is capped at once.
    vexotest::Find<QTimeEdit>(w, "DateTimePickerMorningReg")->setTime(QTime(13, 0));
    EXPECT_EQ(vexotest::Find<QTimeEdit>(w, "DateTimePickerMorningReg")->time(), QTime(11, 59, 59));
    vexotest::Find<QTimeEdit>(w, "DateTimePickerMorningReg")->setTime(QTime(5, 0));
    vexotest::Find<QComboBox>(w, "ComboBoxJZFT")->setCurrentIndex(0); // 待清洁
    vexotest::Find<QListWidget>(w, "CheckListBoxDHCXOpt")->item(4)->setCheckState(Qt::Unchecked);
    GrabWindow(w, "settings-policy");

    vexotest::Find<QPushButton>(w, "btnApplyCanShu")->click();
    EXPECT_DOUBLE_EQ(Float("select Add_day1 from djjzshezhi"), 1.0);
    EXPECT_EQ(Int("select FangTaiAfterJieZhang from djjzshezhi"), int(ftWaitClean));
    EXPECT_EQ(g_JzPolicyMgr.GetPolicy().Jiesuan_time1.time(), QTime(12, 30));
    EXPECT_EQ(g_JzPolicyMgr.GetPolicy().Morning_reg_time.time(), QTime(5, 0));
    EXPECT_EQ(Int("select count(*) from DHCXOption"), 1);
    TDHCXOption stored;
    stored.LoadFromDb();
    EXPECT_TRUE(stored.bguoji && stored.bguonei && stored.bbendi && stored.bip);
    EXPECT_FALSE(stored.bshihua);
    EXPECT_DOUBLE_EQ(stored.ShiHuaFreeLimit, 0.0);

    // Closing saves again; the window goes.
    vexotest::Find<QLineEdit>(w, "EditAfterNoonJzAddDay")->setText(QStringLiteral("2"));
    EXPECT_TRUE(w->close());
    EXPECT_DOUBLE_EQ(Float("select Add_day2 from djjzshezhi"), 2.0);
    delete w;
}

TEST_P(SettingsWindow, PickListsAreEditedInPlaceAndPostedWhenThePageIsLeft)
{
    Tfrmkefangshezhi w(nullptr, 0);
    w.SelectPage(vexotest::Find<QWidget>(w, "TabSheetCommonOption"));
    auto *nation = w.findChild<TDBMemo *>(QStringLiteral("DBMemoNation"));
    ASSERT_NE(nation, nullptr);
    nation->insertPlainText(QStringLiteral("汉族\n回族"));
    w.SelectPage(vexotest::Find<QWidget>(w, "TabSheetKeFang"));
    EXPECT_EQ(Int("select count(*) from CommonOption"), 1);
    TCommonOption stored;
    EXPECT_EQ(stored.Nation.split(QRegularExpression(QStringLiteral("[\r\n]+"))),
              (QStringList{QStringLiteral("汉族"), QStringLiteral("回族")}));
    EXPECT_TRUE(w.close());
}

// The goods page set docks the catalogue, warehouse and supplier set-ups into its pages, each once and
// without its own close button; a pending goods item is asked about when the page or the window is left.
TEST_P(SettingsWindow, GoodsPageSetDocksTheGoodsSetUps)
{
    Exec("delete from djjzshezhi");
    Exec("insert into xfKindSet (kindId, WareKind) values (1, '饮料')");
    auto w = std::make_unique<Tfrmkefangshezhi>(nullptr, 1);
    w->resize(1000, 640);
    w->show();
    ASSERT_EQ(vexotest::Find<QTreeWidget>(w, "TreeViewSetOpt")->topLevelItemCount(), 3);
    EXPECT_EQ(vexotest::Find<QTreeWidget>(w, "TreeViewSetOpt")->topLevelItem(0)->text(0), QStringLiteral("商品设置"));
    EXPECT_EQ(vexotest::Find<QStackedWidget>(w, "PageControl")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabXiaoFeiItem"));
    const struct {
        QWidget *page;
        const char *panel, *form, *title;
    } pages[] = {
        {vexotest::Find<QWidget>(w, "TabXiaoFeiItem"), "PanelWareSet", "TfrmWareSetup", "商品资料设置"},
        {vexotest::Find<QWidget>(w, "TabSheetWareHouseSet"), "PanelWareHouseSet", "TfrmWareHouseSet", "仓库设置"},
        {vexotest::Find<QWidget>(w, "TabVenders"), "PanelVenders", "TfrmVenderSetup", "供货商设置"}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.form);
        w->SelectPage(p.page);
        w->SelectPage(p.page);
        auto *panel = w->findChild<QWidget *>(QString::fromLatin1(p.panel));
        ASSERT_NE(panel, nullptr);
        QList<QWidget *> docked;
        for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->inherits(p.form))
                docked << child;
        ASSERT_EQ(docked.size(), 1);
        EXPECT_TRUE(docked[0]->isVisible());
        EXPECT_EQ(docked[0]->windowTitle(), QString::fromUtf8(p.title));
        for (QLabel *label : panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(label->isVisible()) << label->text().toStdString();
        auto *close = docked[0]->findChild<QAction *>(QStringLiteral("tbnClose"));
        EXPECT_TRUE(!close || !close->isVisible());
        // No tool bar ends in a separator.
        for (QToolBar *bar : docked[0]->findChildren<QToolBar *>()) {
            QAction *last = nullptr;
            for (QAction *a : bar->actions())
                if (a->isVisible())
                    last = a;
            EXPECT_TRUE(!last || !last->isSeparator()) << bar->objectName().toStdString();
        }
        GrabWindow(w.get(), QStringLiteral("settings-goods-%1").arg(QString::fromLatin1(p.form)).toUtf8().constData());
    }

    // A goods item typed but not applied: leaving the window asks; "no" keeps neither the item nor a save
    // of the room settings, which were never loaded.
    w->SelectPage(vexotest::Find<QWidget>(w, "TabXiaoFeiItem"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the set-up closed when its page was left
    auto *catalogue = w->findChild<TfrmWareSetup *>();
    ASSERT_NE(catalogue, nullptr);
    auto *newItem = catalogue->findChild<QAction *>(QStringLiteral("tbnNewXfDetail"));
    ASSERT_NE(newItem, nullptr);
    newItem->trigger();
    vexotest::GridRows(catalogue, "DBGridEhXfDetail")->FieldByName("WareName")->SetAsString(QStringLiteral("可乐"));
    Prompt().answers = {false};
    const size_t asked = Prompt().questions.size();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(Prompt().questions.size(), asked + 1);
    EXPECT_EQ(Int("select count(*) from xfDetailSet"), 0);
    EXPECT_EQ(Int("select count(*) from djjzshezhi"), 0); // neither loaded nor saved
}

// A supplier row begun on the supplier page is posted when the page is left, as when the window closes; a
// refused row (no name) keeps the page, its refusal shown at the grid, until it is corrected.
TEST_P(SettingsWindow, LeavingTheSupplierPagePostsItsPendingRow)
{
    auto w = std::make_unique<Tfrmkefangshezhi>(nullptr, 1);
    w->resize(1000, 640);
    w->show();
    auto *pages = vexotest::Find<QStackedWidget>(w, "PageControl");
    auto *supplierPage = vexotest::Find<QWidget>(w, "TabVenders");
    auto *goodsPage = vexotest::Find<QWidget>(w, "TabXiaoFeiItem");
    for (const char *name : {"红星商贸", ""}) {
        SCOPED_TRACE(name);
        w->SelectPage(supplierPage);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmVenderSetup *venders = frmVenderSetup();
        ASSERT_NE(venders, nullptr);
        ASSERT_FALSE(venders->isHidden());
        auto *add = venders->findChild<QAction *>(QStringLiteral("tbnNew"));
        ASSERT_NE(add, nullptr);
        add->trigger();
        vexotest::GridRows(venders, "DBGridEh1")->FieldByName("VenderName")->SetAsString(QString::fromUtf8(name));
        vexotest::GridRows(venders, "DBGridEh1")->FieldByName("Area")->SetAsString(QStringLiteral("宁波"));
        w->SelectPage(goodsPage);
        if (*name) {
            EXPECT_EQ(pages->currentWidget(), goodsPage);
            EXPECT_EQ(Int("select count(*) from Vender where VenderName = '红星商贸' and Area = '宁波'"), 1);
        } else {
            EXPECT_EQ(pages->currentWidget(), supplierPage) << "a refused row lost its page";
            EXPECT_EQ(vexotest::GridRows(venders, "DBGridEh1")->State(), dsInsert);
            vexotest::GridRows(venders, "DBGridEh1")
                ->FieldByName("VenderName")
                ->SetAsString(QStringLiteral("蓝天商行"));
            w->SelectPage(goodsPage);
            EXPECT_EQ(pages->currentWidget(), goodsPage);
            EXPECT_EQ(Int("select count(*) from Vender where VenderName = '蓝天商行'"), 1);
        }
    }
    EXPECT_TRUE(w->close());
}

TEST_P(SettingsWindow, ColoursPageHostsTheColoursWindow)
{
    // The member page docks the cashier's member window (a stand-in here).
    TLinksScope links;
    HotelWindowLinks().CreateFrmAgreementCustomer = [](QWidget *owner, bool asMdiChild) -> QWidget * {
        EXPECT_FALSE(asMdiChild);
        auto *members = new QLabel(QStringLiteral("会员单位"), owner);
        members->setObjectName(QStringLiteral("frmAgreementCustomer"));
        return members;
    };
    Tfrmkefangshezhi w(nullptr, 0);
    w.SelectPage(vexotest::Find<QWidget>(w, "TabFangTaiColor"));
    // The colours window stays hidden; its own panel of the same name moved into the page's.
    auto *colours = vexotest::Find<TfrmFangTaiColor>(w, "frmFangTaiColor");
    EXPECT_TRUE(colours->isHidden());
    auto *page = vexotest::Find<QWidget>(w, "PanelFangTaiColor");
    EXPECT_NE(page->findChild<QFrame *>(QStringLiteral("PanelFangTaiColor"), Qt::FindDirectChildrenOnly), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("房态颜色、图标"));
    w.resize(1000, 640);
    GrabWindow(&w, "settings-colours");
    w.SelectPage(vexotest::Find<QWidget>(w, "TabSheetCommonOption"));
    GrabWindow(&w, "settings-picklists");
    w.SelectPage(vexotest::Find<QWidget>(w, "TabSheetAgree"));
    auto *members = w.findChild<QLabel *>(QStringLiteral("frmAgreementCustomer"));
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->parentWidget(), w.findChild<QWidget *>(QStringLiteral("PanelAgree")));
    EXPECT_FALSE(members->isHidden());
    EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("LabelAgreeNotAvailable"))->isHidden());
    GrabWindow(&w, "settings-agree");
    EXPECT_TRUE(w.close());
}

VEXO_HOTEL_DB_SUITE(SettingsWindow);
