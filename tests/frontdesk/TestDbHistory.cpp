// The guest history: the search prepared from the current guest, searches by text and by date, and the copy
// of a former guest into the current registration (refused in the desk's stand-alone window).
#include "tests/frontdesk/CheckInDbFixture.h"
#include "tests/support/WindowControls.h"

#include "core/Uqvmessages.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmHistoryGuest.h"
#include "tests/frontdesk/ContextMenuProbe.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvstatusbar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Counts the guest-copied messages it receives.
class Host : public QWidget {
public:
    int copied = 0;
    // Returning true marks the message as handled. Everything else must go on to QWidget, which
    // does its showing, painting and layout through this function.
    bool event(QEvent *e) override
    {
        if (e->type() == static_cast<QEvent::Type>(WM_QV_GUESTCOPIED)) {
            ++copied;
            return true;
        }
        return QWidget::event(e);
    }
};

// Adds three checked-out stays, 11, 12 and 13, to the check-in fixture. Stay 11 shares its ID
// number with the current stay 1, which is what lets a search prepared from the current guest find
// exactly one former stay.
class History : public CheckInDbTest {
protected:
    void SetUp() override
    {
        CheckInDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Former stays: 王建国 twice (one with the ID number of the current guest), 王芳, 李四.
        StayRow s;
        // One StayRow is reused: each line changes serial, room and guest, and the other fields
        // carry over to the next insert.
        s.djlsh = 11, s.room = "301", s.guest = QStringLiteral("王建国");
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        s.djlsh = 12, s.room = "201", s.guest = QStringLiteral("王芳");
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        s.djlsh = 13, s.room = "101", s.guest = QStringLiteral("李四");
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        // Thirty days back falls within the two years from which the form draws its suggestions.
        // The time is set to 11:00 and not midnight, so that a search by day has to cover the
        // hours of the day as well.
        const QDateTime recent = QDateTime::currentDateTime().addDays(-30);
        TqvSqlParams p;
        p.Add("jzTime", QDateTime(recent.date(), QTime(11, 0)), ftDateTime);
        // No where clause: all three former stays get the same check-out time, hence the count of
        // 3 in the date search.
        Exec("update LvKeJieZhangJiLu set jzTime = :jzTime", p);
        // Only stay 11 gets identity details. NativePlace and GuestKind are the values the copy
        // test later looks for in the current stay.
        Exec("update LvKeJieZhangJiLu set zjNumber = '110101199003071234', zjMingCheng = '身份证', Sex = '男', "
             "GuestKind = 1, NativePlace = '广东' where djlsh = 11");
        Exec("update RuZhuDengJi set zjNumber = '110101199003071234' where djlsh = 1");
        // Kept from the same clock reading as the stored times, so a test running over midnight
        // still searches the right day.
        checkedOutDay = recent.date();
    }
    QDate checkedOutDay;
};

TEST_P(History, SearchPreparedFromTheCurrentGuest)
{
    // Room 102 holds stay 1, the one SetUp gave the shared ID number.
    TADOQuery *stays = OpenStays(QStringLiteral("102"));
    TfrmHistoryGuest form(nullptr, false, stays);
    form.resize(900, 420);
    // The current guest has an ID number, so the form opens on that field with the number already
    // entered, and the search can run without any typing.
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxField")->currentText(), QStringLiteral("证件号码"));
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxValue")->currentText(), QStringLiteral("110101199003071234"));
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxCompare")->currentText(), QStringLiteral("包含"));
    EXPECT_GE(vexotest::Find<QComboBox>(form, "ComboBoxValue")->count(), 1); // suggestions of the last two years
    vexotest::Click(form, "tbnChaXun");
    // The second panel shows the number of rows found, as text.
    EXPECT_EQ(vexotest::Find<TqvStatusBar>(form, "StatusBarJilu")->Panel(1)->Text, QStringLiteral("1"));
    ASSERT_TRUE(vexotest::GridRows(form, "DBGridEhHistory")->Active());
    EXPECT_EQ(vexotest::GridRows(form, "DBGridEhHistory")->FieldByName(QStringLiteral("djlsh"))->AsInteger(), 11);
    // An unset variable reads as empty, so no picture is written in an ordinary run.
    if (const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR"); !dir.isEmpty())
        form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/history.png"));

    // Changing the criteria drops the result.
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("王"));
    EXPECT_FALSE(vexotest::GridRows(form, "DBGridEhHistory")->Active());
    // An empty panel means that no search stands; a search that ran and found nothing shows "0",
    // as further down.
    EXPECT_TRUE(vexotest::Find<TqvStatusBar>(form, "StatusBarJilu")->Panel(1)->Text.isEmpty());

    // "包含" 王 on the name finds every name containing it.
    vexotest::Pick(vexotest::Find<QComboBox>(form, "ComboBoxField"), QStringLiteral("旅客姓名"));
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("王"));
    vexotest::Click(form, "tbnChaXun");
    // 王建国 and 王芳 contain the character, 李四 does not: 2 of the 3 former stays.
    EXPECT_EQ(vexotest::Find<TqvStatusBar>(form, "StatusBarJilu")->Panel(1)->Text, QStringLiteral("2"));

    // A date column offers only 从 and searches whole days.
    vexotest::Pick(vexotest::Find<QComboBox>(form, "ComboBoxField"), QStringLiteral("结帐时间"));
    // The form is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the box would appear if the form did.
    EXPECT_FALSE(vexotest::Find<QComboBox>(form, "ComboBoxValue")->isVisibleTo(&form));
    ASSERT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxCompare")->count(), 1);
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxCompare")->currentText(), QStringLiteral("从"));
    // From and to are the same day while the stays ended at 11:00. An upper bound of that day's
    // midnight would find 0; the expected 3 shows that the last day counts in full.
    vexotest::Find<QDateEdit>(form, "DateTimePickerFrom")->setDate(checkedOutDay);
    vexotest::Find<QDateEdit>(form, "DateTimePickerTo")->setDate(checkedOutDay);
    vexotest::Click(form, "tbnChaXun");
    EXPECT_EQ(vexotest::Find<TqvStatusBar>(form, "StatusBarJilu")->Panel(1)->Text, QStringLiteral("3"));
    // The range now starts one day after the check-outs, so the lower bound must leave all three
    // out.
    vexotest::Find<QDateEdit>(form, "DateTimePickerFrom")->setDate(checkedOutDay.addDays(1));
    vexotest::Find<QDateEdit>(form, "DateTimePickerTo")->setDate(checkedOutDay.addDays(2));
    vexotest::Click(form, "tbnChaXun");
    EXPECT_EQ(vexotest::Find<TqvStatusBar>(form, "StatusBarJilu")->Panel(1)->Text, QStringLiteral("0"));

    // A value typed as SQL is only ever a value.
    vexotest::Pick(vexotest::Find<QComboBox>(form, "ComboBoxField"), QStringLiteral("旅客姓名"));
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("' or 1=1 --"));
    // Pasted into the statement, this text would make the condition true for each row and give 3.
    // Bound as a value it is only looked for inside the names, none of which contains it.
    vexotest::Click(form, "tbnChaXun");
    EXPECT_EQ(vexotest::Find<TqvStatusBar>(form, "StatusBarJilu")->Panel(1)->Text, QStringLiteral("0"));
}

TEST_P(History, FormerGuestCopiedIntoTheRegistration)
{
    TADOQuery *stays = OpenStays(QStringLiteral("102"));
    Host host;
    auto *form = new TfrmHistoryGuest(&host, false, stays);
    // The host stands in for both the page and the host form, so the guest-copied message arrives
    // in Host::event and can be counted.
    form->PlaceInto(&host, &host);
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnClose")->isVisibleTo(&host));
    // Embedded, the grid's pop-up menu offers no closing either.
    QStringList items;
    // The texts are gathered while the menu is open, inside the callback; the comparison waits
    // until it has closed.
    EXPECT_TRUE(WithContextMenu(vexotest::Find<TDBGridEh>(form, "DBGridEhHistory"), QPoint(40, 30),
                                [&](QMenu *menu) { items = MenuItemTexts(menu); }));
    EXPECT_EQ(items, QStringList({QStringLiteral("查询"), QStringLiteral("旅客资料"), QStringLiteral("复制资料")}));
    // Runs on the prepared ID number, which makes stay 11 the row to copy from.
    vexotest::Click(form, "tbnChaXun");
    // The answer is laid out first, because the question comes up during the click on the copy
    // button.
    Prompt().answers = {true};
    // The copy goes into a record already being edited. It remains pending there, which is why
    // Cancel below can take it back.
    stays->Edit();
    vexotest::Click(form, "tbnCopyInfo");
    EXPECT_EQ(host.copied, 1);
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("旅客资料复制完毕，请核对资料是否准确。"));
    // Both this and the guest kind come from stay 11, while the serial checked next must remain 1
    // and not become 11.
    EXPECT_EQ(stays->FieldByName(QStringLiteral("NativePlace"))->AsString(), QStringLiteral("广东"));
    EXPECT_EQ(stays->FieldByName(QStringLiteral("GuestKind"))->AsInteger(), 1);
    EXPECT_EQ(stays->FieldByName(QStringLiteral("djlsh"))->AsInteger(), 1); // the stay keeps its serial
    // No photo was stored for the former stay: none is made for the current one.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from LvKePhoto")), 0);
    // Drops the copied fields, so the second form starts from the stored record again.
    stays->Cancel();
    delete form;

    // Answering no copies nothing.
    auto *again = new TfrmHistoryGuest(&host, false, stays);
    vexotest::Click(again, "tbnChaXun");
    Prompt().answers = {false};
    vexotest::Click(again, "tbnCopyInfo");
    // Still the 1 from the first copy: a refused copy sends no message.
    EXPECT_EQ(host.copied, 1);
    delete again;
}

TEST_P(History, StandAloneWindowCannotCopyAndNeedsAGuest)
{
    TADOQuery *stays = OpenStays(QStringLiteral("102"));
    // Opened through the desk's own function, the form becomes the shared window that
    // frmHistoryGuest() returns.
    ShowGuestHistory(nullptr, stays);
    ASSERT_NE(frmHistoryGuest(), nullptr);
    EXPECT_FALSE(vexotest::Find<QToolButton>(frmHistoryGuest(), "tbnCopyInfo")->isEnabled());
    // A right click on the grid offers the same commands in the same states.
    QStringList items;
    EXPECT_TRUE(WithContextMenu(vexotest::Find<TDBGridEh>(frmHistoryGuest(), "DBGridEhHistory"), QPoint(40, 30),
                                [&](QMenu *menu) {
                                    // The menu that pops up must be the form's own PopupMenu1, not
                                    // a copy with states of its own.
                                    EXPECT_EQ(menu, vexotest::Find<QMenu>(frmHistoryGuest(), "PopupMenu1"));
                                    items = MenuItemTexts(menu);
                                    GrabWindow(menu, "history-popup");
                                }));
    // Compared with the embedded form, the copy command is greyed and a closing command is added.
    EXPECT_EQ(items, QStringList({QStringLiteral("查询"), QStringLiteral("旅客资料"),
                                  QStringLiteral("复制资料(disabled)"), QStringLiteral("关闭")}));
    // Deleting the window must also clear the shared pointer, or the next caller of
    // frmHistoryGuest() would get a dead object.
    delete frmHistoryGuest();
    EXPECT_EQ(frmHistoryGuest(), nullptr);
    // The window is gone before its stays are deleted. The dataset reopened next has no record,
    // which is the case the constructor has to refuse.
    Exec("delete from RuZhuDengJi");
    stays = OpenStays();
    try {
        TfrmHistoryGuest form(nullptr, false, stays);
        FAIL() << "a history without a current guest";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("没有选择在住旅客."));
    }
}

VEXO_HOTEL_DB_SUITE(History);

} // namespace
