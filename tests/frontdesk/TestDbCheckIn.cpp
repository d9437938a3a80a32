// The check-in and guest-edit dialog on the seeded hotel: an individual and a team room checked in, a
// registration edited, the refusals that leave the dialog open with nothing written, and another desk's
// change or check-out of the same stay while the dialog was open.
#include "tests/frontdesk/CheckInDbFixture.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "frontdesk/forms/UfrmHistoryGuest.h"
#include "frontdesk/forms/UfrmSelNewRoom.h"
#include "frontdesk/forms/UfrmXiuGaiLvKeXinXi.h"
#include "hotel/URoomOption.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBCtrls.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The dialog tests share one order: OpenStays, then the clerk's actions handed to WhenShown, then
// EditGuestRegistration, which shows the dialog and returns true only when the stay was saved. The
// actions must be registered first, because that call does not return until the dialog is closed.
// What was stored is read back from the database afterwards.
class CheckIn : public CheckInDbTest {
public:
    using CheckInDbTest::Prompt;
    // Only records a failure and can still return null: a fatal assertion cannot be used in a
    // function that returns a value. Callers therefore repeat the check with ASSERT_NE before they
    // touch the dialog.
    TfrmXiuGaiLvKeXinXi *Dialog()
    {
        TfrmXiuGaiLvKeXinXi *d = frmXiuGaiLvKeXinXi();
        EXPECT_NE(d, nullptr);
        return d;
    }
    // Goes past the widgets to the current row of the shared stays dataset, so OpenStays must have
    // run. A test that writes here without the dialog calls Edit on the dataset first.
    TField *Field(const char *name) { return hotelModule->tbzhusudengji->FieldByName(QLatin1String(name)); }
    // Settlement data as the clerk picks them.
    void Settle(TfrmXiuGaiLvKeXinXi *d, const QString &style = QStringLiteral("现金"),
                const QString &payer = QStringLiteral("个人"))
    {
        // Field and box are both set, so that the record and the screen agree. The style must be
        // an entry of its list: findText gives -1 for an unknown text, and that index clears the
        // choice.
        Field("jzStyle")->SetAsString(style);
        vexotest::Find<TDBComboBox>(d, "DBComboBoxJzStyle")
            ->setCurrentIndex(vexotest::Find<TDBComboBox>(d, "DBComboBoxJzStyle")->findText(style));
        Field("jzDanWei")->SetAsString(payer);
        vexotest::Find<TDBComboBox>(d, "DBComboBoxJzDanWei")->setCurrentText(payer);
    }
    // A room number typed into the room box and Enter pressed, as the clerk chooses a room by hand.
    static void TypeRoom(TfrmXiuGaiLvKeXinXi *d, const QString &room)
    {
        // The text alone chooses nothing; it is the Enter that makes the dialog take the room, as
        // the "typed without Enter" case below shows.
        auto *box = vexotest::Find<TDBComboBox>(d, "DBComboBoxRoomNum");
        box->setCurrentText(room);
        QTest::keyClick(box, Qt::Key_Return);
    }
    int StaysIn(const QString &room)
    {
        // Counts rows instead of loading one, so a stay written twice would show as 2.
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString);
        return Int("select count(*) from RuZhuDengJi where RoomNum = :RoomNum", p);
    }
};

TEST_P(CheckIn, IndividualRoomFromTheBoardsRoom)
{
    OpenStays();
    // A failed ASSERT inside the lambda leaves only the lambda, not the test. The flag is set
    // after those assertions, so the body can tell that the dialog was really worked through.
    bool checked = false;
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("安排散客房间"));
        // A new stay hides the domestic guest page and starts on the room board; editing an
        // existing stay is the reverse, see RegistrationEdited.
        EXPECT_FALSE(
            vexotest::Find<QTabWidget>(d, "PageControl")
                ->isTabVisible(
                    vexotest::Find<QTabWidget>(d, "PageControl")->indexOf(vexotest::Find<QWidget>(d, "TabGuoNei"))));
        EXPECT_EQ(vexotest::Find<QTabWidget>(d, "PageControl")->currentWidget(),
                  vexotest::Find<QWidget>(d, "TabFangTai"));
        EXPECT_EQ(d->Stay().RoomNum, QStringLiteral("101")); // chosen by the board
        EXPECT_DOUBLE_EQ(Field("FangJia")->AsFloat(), 180.0);
        // The default departure keeps the time of day until it is saved: registered on the 5th at
        // 14:20, it is the 6th at 14:20 here, and the 6th at 00:00 in the stored row checked
        // below.
        EXPECT_EQ(d->Stay().LeaveDate, d->Stay().djTime.addDays(1));
        Settle(d);
        d->resize(820, 600);
        SnapshotWindow(d, QStringLiteral("checkin_new"));
        checked = true;
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(EditGuestRegistration(nullptr, xmNewSanKe, QStringLiteral("101")));
    ASSERT_TRUE(checked);
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0], QStringLiteral("确认安排 101 房间给 ‘散客’ 吗？"));
    EXPECT_EQ(StaysIn("101"), 1);
    // State 1 is a room taken by an individual. A team room gets 2 in the picker test, and a room
    // left alone by a refusal keeps 0.
    EXPECT_EQ(StateOf("101"), 1);
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("101"), QStringLiteral("RuZhuDengJi")));
    EXPECT_EQ(stay.Tuandui_id, 0);
    EXPECT_EQ(stay.JDDX, QStringLiteral("散客"));
    EXPECT_EQ(stay.jzStyle, QStringLiteral("现金"));
    EXPECT_EQ(stay.jzDanWei, QStringLiteral("个人"));
    // The exact number is left open; what matters is that it is a new one and that the room's own
    // row in FangJianSheZhi points to the same stay.
    EXPECT_GT(stay.djlsh, 4);
    EXPECT_EQ(stay.LeaveDate.time(), QTime(0, 0)); // the date only
    EXPECT_EQ(Int(QStringLiteral("select djlsh from FangJianSheZhi where RoomNum = '101'")), stay.djlsh);
    // The global pointer must be cleared once the dialog has closed, otherwise the next opening
    // could work on a dead form.
    EXPECT_EQ(frmXiuGaiLvKeXinXi(), nullptr);
}

// A departure picked before the registration is stored as the day after it, as before; the clerk is now
// told so before the confirmation, and the dialog shows the date stored.
TEST_P(CheckIn, DepartureBeforeTheArrivalIsCorrectedAndTheClerkIsTold)
{
    OpenStays();
    QDateTime registered;
    QDate shownAfter;
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        // Taken from the stay itself, not from the clock, because the expected message quotes this
        // time to the minute.
        registered = d->Stay().djTime;
        Settle(d);
        // Registered on 5 March, the clerk picks 3 March; the dialog must change that to 6 March,
        // the day after the registration.
        vexotest::Find<QDateEdit>(d, "DBDateTimeLeaveDate")->setDate(registered.date().addDays(-2));
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        // Read straight after the click, still inside the lambda: when EditGuestRegistration
        // returns, the dialog can no longer be reached.
        shownAfter = vexotest::Find<QDateEdit>(d, "DBDateTimeLeaveDate")->date();
    });
    EXPECT_TRUE(EditGuestRegistration(nullptr, xmNewSanKe, QStringLiteral("101")));
    const QDate nextDay = registered.date().addDays(1);
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.front().text, QStringLiteral("预计离店日期 %1 早于登记时间 %2，已改为 %3。")
                                              .arg(registered.date().addDays(-2).toString(QStringLiteral("yyyy-MM-dd")),
                                                   registered.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                                   nextDay.toString(QStringLiteral("yyyy-MM-dd"))));
    ASSERT_EQ(Prompt().questions.size(), 1u); // and still asked to confirm
    EXPECT_EQ(shownAfter, nextDay);
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("101"), QStringLiteral("RuZhuDengJi")));
    // Compares date and time together, so the corrected departure must also be stored at midnight.
    EXPECT_EQ(stay.LeaveDate, QDateTime(nextDay, QTime(0, 0)));
}

TEST_P(CheckIn, TeamRoomChosenInThePicker)
{
    OpenStays();
    // The team must be opened before the dialog, which takes its title, the stay's team number and
    // the name of the receiving party from it.
    OpenTeam(7);
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("安排华东旅游团的房间"));
        // A team's settlement is not the clerk's to choose, so this test never calls Settle; the
        // paying organisation is stored as 团队 without any input.
        EXPECT_FALSE(vexotest::Find<TDBComboBox>(d, "DBComboBoxJzStyle")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QPushButton>(d, "btnSelJzStyle")->isEnabled());
        TFangJianInfo room;
        ASSERT_TRUE(room.LoadByRoomNum(QStringLiteral("204")));
        // Calls the dialog's handler directly with a room loaded from the database, which keeps
        // this test free of mouse and layout. The real click on a tile is covered by the next
        // test.
        d->RoomPicked(frmSelNewRoom(), room);
        EXPECT_EQ(vexotest::Find<TDBComboBox>(d, "DBComboBoxRoomNum")->currentText(), QStringLiteral("204"));
        EXPECT_DOUBLE_EQ(Field("FangJia")->AsFloat(), 280.0);
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(EditGuestRegistration(nullptr, xmNewTuanDui));
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("204"), QStringLiteral("RuZhuDengJi")));
    EXPECT_EQ(stay.Tuandui_id, 7);
    EXPECT_EQ(stay.JDDX, QStringLiteral("华东旅游团"));
    EXPECT_EQ(stay.jzDanWei, QStringLiteral("团队"));
    EXPECT_EQ(StateOf("204"), 2);
}

// What the clerk typed before clicking a room in the picker stays: the paying organisation, the settlement
// style and the departure; the room brings only its own number and price.
TEST_P(CheckIn, WhatWasTypedStaysWhenARoomIsClickedInThePicker)
{
    OpenStays();
    const QString payer = QStringLiteral("杭州海天贸易有限公司");
    QDate leave;
    bool clicked = false;
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        // Qt gives keyboard focus only within the active window. Without this wait the typed keys
        // and the focus changes between boxes would not take the path they take for a clerk.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        auto *payerBox = vexotest::Find<TDBComboBox>(d, "DBComboBoxJzDanWei");
        payerBox->setFocus();
        // Typed key by key and not written with Settle, because the point is whether text entered
        // by hand survives the refresh that a room choice causes.
        vexotest::TypeKeys(payerBox, payer);
        auto *styleBox = vexotest::Find<TDBComboBox>(d, "DBComboBoxJzStyle");
        styleBox->setFocus();
        // End jumps to the last entry of the list. The assertion after it makes sure this is 挂帐
        // before the later comparisons rely on it.
        vexotest::PressKey(styleBox, Qt::Key_End);
        ASSERT_EQ(styleBox->currentText(), QStringLiteral("挂帐"));
        auto *leaveBox = vexotest::Find<QDateEdit>(d, "DBDateTimeLeaveDate");
        // The default is the arrival plus one day, so this is the arrival plus four. A departure
        // reset by the room choice would therefore be noticed.
        leave = leaveBox->date().addDays(3);
        leaveBox->setDate(leave);
        // A click on the tile of room 108.
        TDBCtrlGrid *tiles = vexotest::Find<TDBCtrlGrid>(frmSelNewRoom(), "DBCtrlGridFangTai");
        // Locate moves the dataset to room 108, and the events processed next let the grid follow.
        // Only then does PanelIndex point at the right tile for the click.
        ASSERT_TRUE(tiles->DataSet()->Locate(QStringLiteral("RoomNum"), QStringLiteral("108")));
        QApplication::processEvents();
        QTest::mouseClick(tiles, Qt::LeftButton, Qt::NoModifier, tiles->PanelRect(tiles->PanelIndex()).center());
        QApplication::processEvents();
        EXPECT_EQ(vexotest::Find<TDBComboBox>(d, "DBComboBoxRoomNum")->currentText(), QStringLiteral("108"));
        EXPECT_DOUBLE_EQ(Field("FangJia")->AsFloat(), 180.0);
        EXPECT_EQ(payerBox->currentText(), payer);
        EXPECT_EQ(styleBox->currentText(), QStringLiteral("挂帐"));
        EXPECT_EQ(leaveBox->date(), leave);
        SnapshotWindow(d, QStringLiteral("checkin_room_clicked_after_typing"));
        clicked = true;
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    // No room is passed here, so 108 can only have come from the click in the picker.
    EXPECT_TRUE(EditGuestRegistration(nullptr, xmNewSanKe));
    ASSERT_TRUE(clicked);
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("108"), QStringLiteral("RuZhuDengJi")));
    EXPECT_EQ(stay.jzDanWei, payer);
    EXPECT_EQ(stay.jzStyle, QStringLiteral("挂帐"));
    EXPECT_EQ(stay.LeaveDate.date(), leave);
}

// Each case: what the clerk does in the dialog of a new individual room, then presses 确认; the dialog
// stays open, the expected message (if any) is told and nothing is written.
struct Refusal {
    const char *name;
    // The fixture is passed in because the lambdas in the table capture nothing; they reach
    // Settle, Field and Prompt through it.
    std::function<void(CheckIn *, TfrmXiuGaiLvKeXinXi *)> act;
    // Compared in full with every message told. Empty means that the text is not checked, while
    // the open dialog and the unchanged database still are.
    QString told;
};

TEST_P(CheckIn, RefusalsLeaveTheDialogOpenAndWriteNothing)
{
    const std::vector<Refusal> cases = {
        {"typed without Enter",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d);
             vexotest::Find<TDBComboBox>(d, "DBComboBoxRoomNum")->setFocus();
             vexotest::TypeKeys(vexotest::Find<TDBComboBox>(d, "DBComboBoxRoomNum"), QStringLiteral("108"));
         },
         QStringLiteral("请选择房间号,别忘了在您手工输入房间号后需要按回车键选择房间，\r\n\r\n") +
             QStringLiteral("从房态栏选择房间或从房间号栏的下拉列表选择房间不需要按回车键。")},
        {"occupied room",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d);
             TypeRoom(d, QStringLiteral("102"));
         },
         QStringLiteral("102 房间为 散客 房，请重新安排房间。")},
        {"locked reservation",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d);
             // The guest's name in this reservation contains markup characters, and the message
             // has to carry them unchanged.
             TypeRoom(d, QStringLiteral("107"));
         },
         QStringLiteral("107 房间已被 <b>张</b>先生 锁定预定，抵达时间为：2024-03-05 ，请重新安排房间。")},
        {"reservation declined",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d);
             // Queued before the room is typed, because the question about the reservation comes
             // at the room choice and not at 确认.
             t->Prompt().answers = {false};
             TypeRoom(d, QStringLiteral("201"));
             // Declining leaves no room chosen, which is why 确认 then gives the same message as a
             // number typed without Enter.
             EXPECT_TRUE(d->Stay().RoomNum.isEmpty());
         },
         QStringLiteral("请选择房间号,别忘了在您手工输入房间号后需要按回车键选择房间，\r\n\r\n") +
             QStringLiteral("从房态栏选择房间或从房间号栏的下拉列表选择房间不需要按回车键。")},
        {"no settlement style",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             // Settle would fill in the style as well, so only the paying organisation is set
             // here.
             t->Field("jzDanWei")->SetAsString(QStringLiteral("个人"));
             vexotest::Find<TDBComboBox>(d, "DBComboBoxJzDanWei")->setCurrentText(QStringLiteral("个人"));
             TypeRoom(d, QStringLiteral("108"));
         },
         QString()},
        {"no paying organisation",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d, QStringLiteral("现金"), QString());
             TypeRoom(d, QStringLiteral("108"));
         },
         QString()},
        {"negative price",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d);
             TypeRoom(d, QStringLiteral("108"));
             // Must come after the room: choosing a room brings its own price, which would replace
             // the -5.
             t->Field("FangJia")->SetAsFloat(-5);
         },
         QString()},
        {"confirmation cancelled",
         [](CheckIn *t, TfrmXiuGaiLvKeXinXi *d) {
             t->Settle(d);
             TypeRoom(d, QStringLiteral("108"));
             // This No is meant for the confirmation that 确认 raises, after everything else has
             // been accepted.
             t->Prompt().answers = {false};
         },
         QString()},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt outlives each round. Old messages could satisfy the next case's check, and an
        // unused answer could reply to the wrong question, so both are cleared along with
        // reopening the stays.
        OpenStays();
        Prompt().told.clear();
        Prompt().answers.clear();
        const int before = Int(QStringLiteral("select count(*) from RuZhuDengJi"));
        bool stillOpen = false;
        WhenShown([&] {
            TfrmXiuGaiLvKeXinXi *d = Dialog();
            ASSERT_NE(d, nullptr);
            c.act(this, d);
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            // Noted before the cancel, which is needed in any case: the dialog has stayed open,
            // and EditGuestRegistration returns only once it closes.
            stillOpen = d->isVisible();
            vexotest::Find<QPushButton>(d, "btnCancel")->click();
        });
        EXPECT_FALSE(EditGuestRegistration(nullptr, xmNewSanKe));
        EXPECT_TRUE(stillOpen);
        if (!c.told.isEmpty()) {
            ASSERT_FALSE(Prompt().told.empty());
            // Any message may match, not just the last: a refusal told at the room choice can be
            // followed by another one when 确认 is pressed.
            EXPECT_TRUE(std::any_of(Prompt().told.begin(), Prompt().told.end(), [&](const RecordingPrompt::Message &m) {
                return m.text == c.told;
            })) << Prompt().told.back().text.toStdString();
        }
        EXPECT_EQ(Int(QStringLiteral("select count(*) from RuZhuDengJi")), before);
        // Room 108 is the one used by the cases that get furthest, so it would be the first to
        // show a partial check-in.
        EXPECT_EQ(StateOf("108"), 0);
        // Cancelling must also drop the row begun for the new stay, not leave the shared dataset
        // in insert state.
        EXPECT_NE(hotelModule->tbzhusudengji->State(), dsInsert);
    }
}

TEST_P(CheckIn, RoomRefusalMessagesAtTheRoomChoice)
{
    // The box names the room's state when it is chosen, before 确认.
    OpenStays();
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        TypeRoom(d, QStringLiteral("104"));
        // The box has to stay usable after the first refusal. As 确认 is never pressed, exactly two
        // messages are expected, in the order typed.
        TypeRoom(d, QStringLiteral("555"));
        vexotest::Find<QPushButton>(d, "btnCancel")->click();
    });
    EditGuestRegistration(nullptr, xmNewSanKe);
    ASSERT_EQ(Prompt().told.size(), 2u);
    EXPECT_EQ(Prompt().told[0].text, QStringLiteral("104 房间为 维修 房，请重新安排房间。"));
    EXPECT_EQ(Prompt().told[1].text, QStringLiteral("房间设置中没有该房间：555 。"));
}

TEST_P(CheckIn, RegistrationEdited)
{
    OpenStays(QStringLiteral("102"));
    // Starts the total at 0, so that the 35 found at the end can only come from the other desk's
    // update. A dialog that wrote back its own total would lose it.
    Exec("update RuZhuDengJi set qtFei = 0 where djlsh = 1");
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("房间 102 的旅客信息，接待对象：散客"));
        // An existing stay cannot be moved to another room from here.
        EXPECT_FALSE(vexotest::Find<TDBComboBox>(d, "DBComboBoxRoomNum")->isEnabled());
        EXPECT_EQ(vexotest::Find<QTabWidget>(d, "PageControl")->currentWidget(),
                  vexotest::Find<QWidget>(d, "TabGuoNei"));
        EXPECT_FALSE(
            vexotest::Find<QTabWidget>(d, "PageControl")
                ->isTabVisible(
                    vexotest::Find<QTabWidget>(d, "PageControl")->indexOf(vexotest::Find<QWidget>(d, "TabFangTai"))));
        Field("LvKeName")->SetAsString(QStringLiteral("王建华"));
        Field("zjNumber")->SetAsString(QStringLiteral("110101199003071234"));
        // Consumption entered at another desk meanwhile: its total is not the dialog's to overwrite.
        Exec("update RuZhuDengJi set qtFei = 35 where djlsh = 1");
        d->resize(820, 600);
        SnapshotWindow(d, QStringLiteral("checkin_modify"));
        // Answers the deposit question that follows 确认. Declining it does not undo the edit: the
        // call still returns true and the new name is stored.
        Prompt().answers = {false}; // no deposit now
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(EditGuestRegistration(nullptr, xmModifySanKe));
    ASSERT_FALSE(Prompt().questions.empty());
    EXPECT_EQ(Prompt().questions[0], QStringLiteral("尚未登记 旅客 的押金，是否继续登记押金？"));
    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    EXPECT_EQ(stay.GuestInfo.LvKeName, QStringLiteral("王建华"));
    EXPECT_EQ(stay.GuestInfo.zjNumber, QStringLiteral("110101199003071234"));
    EXPECT_DOUBLE_EQ(stay.qtFei, 35.0);
    EXPECT_EQ(StateOf("102"), 1);
}

TEST_P(CheckIn, AnotherDesksChangeMeanwhileIsRefused)
{
    OpenStays(QStringLiteral("102"));
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        // This desk changes the name and the other one the sex, so no column is changed by both.
        // The save is refused all the same, since the check concerns the registration as a whole.
        Field("LvKeName")->SetAsString(QStringLiteral("王建华"));
        // The second desk edits the same stay and saves first.
        Exec("update RuZhuDengJi set Sex = '女', djYuan = '李会计' where djlsh = 1");
        Prompt().answers = {false};
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        EXPECT_TRUE(d->isVisible());
        vexotest::Find<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_FALSE(EditGuestRegistration(nullptr, xmModifySanKe));
    // This refusal arrives as an error, whereas a stay checked out meanwhile is reported among the
    // told messages.
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors[0], QStringLiteral("流水号为 1 的旅客信息已经被操作员 李会计 修改过，请取消本次操作。"));
    // Nothing of the refused edit may reach the table: the old name stands, and so does the other
    // desk's change.
    EXPECT_EQ(Text(QStringLiteral("select LvKeName as v from RuZhuDengJi where djlsh = 1")), QStringLiteral("王建国"));
    EXPECT_EQ(Text(QStringLiteral("select Sex as v from RuZhuDengJi where djlsh = 1")), QStringLiteral("女"));
}

TEST_P(CheckIn, StayCheckedOutMeanwhileIsRefused)
{
    OpenStays(QStringLiteral("102"));
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        Field("LvKeName")->SetAsString(QStringLiteral("王建华"));
        TRoomOption other;
        // Loaded from the table, so it does not hold the name just typed in the dialog. That is
        // why the check-out record below still has 王建国.
        other.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
        // Set before the move, because the refusal names the operator who settled the room.
        other.jzYuan = QStringLiteral("张出纳");
        other.MoveToCheckedOut(GetCheckOutInsertSql(), 5);
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        EXPECT_TRUE(d->isVisible());
        vexotest::Find<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_FALSE(EditGuestRegistration(nullptr, xmModifySanKe));
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("102 房间已被操作员'张出纳'结帐."));
    EXPECT_EQ(Int(QStringLiteral("select count(*) from RuZhuDengJi where djlsh = 1")), 0);
    EXPECT_EQ(Text(QStringLiteral("select LvKeName as v from LvKeJieZhangJiLu where djlsh = 1")),
              QStringLiteral("王建国"));
}

TEST_P(CheckIn, PostOfAnEditedStayRowDetectsAnotherDesk)
{
    // No dialog is involved: the check belongs to the dataset's Post, so other code that edits a
    // stay through it is covered too.
    TADOQuery *stays = OpenStays(QStringLiteral("102"));
    // A change of this desk alone is posted; a consumption total changed meanwhile does not stand in its way.
    stays->Edit();
    Field("LvKeName")->SetAsString(QStringLiteral("王建华"));
    // Runs between Edit and Post, when the dataset already holds the older total. The post must
    // neither be refused nor depend on that value.
    Exec("update RuZhuDengJi set qtFei = 12 where djlsh = 1");
    stays->Post();
    EXPECT_EQ(Text(QStringLiteral("select LvKeName as v from RuZhuDengJi where djlsh = 1")), QStringLiteral("王建华"));

    // Another desk edits the registration: the post is refused and the row stays in edit state.
    stays = OpenStays(QStringLiteral("102"));
    stays->Edit();
    // Gives this desk a change of its own to post; the other desk then alters different columns,
    // with its operator in djYuan for the message.
    Field("Sex")->SetAsString(QStringLiteral("男"));
    Exec("update RuZhuDengJi set FromWhere = '上海', djYuan = '李会计' where djlsh = 1");
    try {
        stays->Post();
        // Reached only if Post did not throw. It marks the failure without stopping, so the later
        // checks still run.
        ADD_FAILURE() << "posted over another desk's change";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("流水号为 1 的旅客信息已经被操作员 李会计 修改过，请取消本次操作。"));
    }
    // A refused post keeps the row open for the caller to deal with, so each refusal here is
    // followed by Cancel before the dataset is used again.
    EXPECT_EQ(stays->State(), dsEdit);
    stays->Cancel();
    EXPECT_EQ(Text(QStringLiteral("select FromWhere as v from RuZhuDengJi where djlsh = 1")), QStringLiteral("上海"));

    // Checked out meanwhile.
    stays = OpenStays(QStringLiteral("102"));
    stays->Edit();
    Field("Sex")->SetAsString(QStringLiteral("男"));
    // The row is simply deleted, with no check-out record written, and the message expected gives
    // the stay and the room but no operator.
    Exec("delete from RuZhuDengJi where djlsh = 1");
    try {
        stays->Post();
        ADD_FAILURE() << "posted a stay that left";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("流水号为1, 房间号为 102 的旅客可能已经被其他操作员结帐。"));
    }
    stays->Cancel();
}

TEST_P(CheckIn, FormerGuestCopiedFromTheHistoryPage)
{
    StayRow former;
    // Has the same name as the guest now in 102, because the history page searches by that name.
    former.djlsh = 30, former.room = "301", former.guest = QStringLiteral("王建国");
    InsertStay(former, QStringLiteral("LvKeJieZhangJiLu"));
    // GuestKind 1 differs from the kind the dialog opens with, so copying it must also switch the
    // page, not just fill in fields.
    Exec("update LvKeJieZhangJiLu set GuestKind = 1, NativePlace = '香港', rjDiDian = '罗湖' where djlsh = 30");
    OpenStays(QStringLiteral("102"));
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        vexotest::Find<QTabWidget>(d, "PageControl")->setCurrentWidget(vexotest::Find<QWidget>(d, "TabHistory"));
        // Looked up under the page only after the page has been made current.
        TfrmHistoryGuest *history = vexotest::Find<QWidget>(d, "TabHistory")->findChild<TfrmHistoryGuest *>();
        ASSERT_NE(history, nullptr);
        EXPECT_TRUE(vexotest::Find<QToolButton>(history, "tbnCopyInfo")->isEnabled());
        vexotest::Click(history, "tbnChaXun"); // by the name: 王建国
        // Agrees to the copy. The answers are replaced again before 确认, where the next question is
        // about the deposit and wants a No.
        Prompt().answers = {true};
        vexotest::Click(history, "tbnCopyInfo");
        // The dialog shows the overseas Chinese page with the copied data.
        EXPECT_EQ(vexotest::Find<QTabWidget>(d, "PageControl")->currentWidget(),
                  vexotest::Find<QWidget>(d, "TabHuaQiao"));
        EXPECT_EQ(vexotest::Find<TDBComboBox>(d, "DBComboBoxGuestKind")->currentIndex(), 1);
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("DBEditHqNativePlace"))->text(), QStringLiteral("香港"));
        d->resize(820, 600);
        SnapshotWindow(d, QStringLiteral("checkin_huaqiao"));
        Prompt().answers = {false}; // no deposit now
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(EditGuestRegistration(nullptr, xmModifySanKe));
    // The copied data must reach the stay in the table, not only the boxes on the screen.
    EXPECT_EQ(Int(QStringLiteral("select GuestKind from RuZhuDengJi where djlsh = 1")), 1);
    EXPECT_EQ(Text(QStringLiteral("select NativePlace as v from RuZhuDengJi where djlsh = 1")), QStringLiteral("香港"));
}

TEST_P(CheckIn, PagesDockWhatTheirOpenersCreate)
{
    TLinksScope links;
    QString identityRoom;
    // Set before the dialog opens, since the opener is called for the identity page. The label it
    // returns has the page as parent, so it is found there and destroyed along with it.
    FrontDeskOpeners().CreateReadIdentity = [&](QWidget *page, TRoomOption &stay) -> QWidget * {
        identityRoom = stay.RoomNum;
        auto *reader = new QLabel(QStringLiteral("二代身份证"), page);
        reader->setObjectName(QStringLiteral("IdentityReader"));
        return reader;
    };
    OpenStays(QStringLiteral("102"));
    WhenShown([&] {
        TfrmXiuGaiLvKeXinXi *d = Dialog();
        ASSERT_NE(d, nullptr);
        auto *pages = vexotest::Find<QTabWidget>(d, "PageControl");
        auto *identity = vexotest::Find<QWidget>(d, "TabIdentity");
        pages->setCurrentWidget(identity);
        auto *reader = identity->findChild<QLabel *>(QStringLiteral("IdentityReader"));
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(reader->isVisible());
        // Trimmed, so that padding around the room number does not count as a difference.
        EXPECT_EQ(identityRoom.trimmed(), QStringLiteral("102"));
        pages->setCurrentWidget(vexotest::Find<QWidget>(d, "TabHistory"));
        d->resize(820, 600);
        SnapshotWindow(d, QStringLiteral("checkin_history"));
        vexotest::Find<QPushButton>(d, "btnCancel")->click();
    });
    EditGuestRegistration(nullptr, xmModifySanKe);
    // Cancelling an edit must also release the row; an edit left open would be carried into the
    // next use of the shared dataset.
    EXPECT_NE(hotelModule->tbzhusudengji->State(), dsEdit);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so the
// fixture has to be named here.
VEXO_HOTEL_DB_SUITE(CheckIn);

} // namespace
