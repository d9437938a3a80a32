// The in-house guest query: the window opens on the guest's name with "包含"; typed values are searched
// literally (quotes, LIKE wildcards, surrounding blanks), numbers as numbers, date ranges over whole days;
// a blank value is refused; an empty result says so in red and still hands an empty stay on; the compact
// finder drives the window beneath it through the results.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/WindowControls.h"

#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "frontdesk/UFindGuestQuery.h"
#include "frontdesk/forms/Ufrmfindguest.h"
#include "hotel/URoomOption.h"
#include "platform/db/UADODataSet.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvmdichildmgr.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The window beneath: records the stays it is asked to locate.
class LocateReceiver : public QWidget {
public:
    // Room numbers in the order the messages arrive, so a test can check the sequence of moves as
    // well as their targets. A message with a null stay is kept as "?", which keeps it apart from
    // an empty stay, whose room is "".
    QStringList rooms;
    bool event(QEvent *e) override
    {
        if (int(e->type()) == WM_QV_LOCATESTAY) {
            auto *m = static_cast<TqvMessageEvent *>(e);
            // LParam carries a bare pointer to the stay, so the room number is copied out here and
            // the pointer is not kept after the event.
            auto *stay = static_cast<TRoomOption *>(m->LParam.value<void *>());
            rooms << (stay ? stay->RoomNum : QStringLiteral("?"));
            return true;
        }
        return QWidget::event(e);
    }
};

// Stands in for the message boxes so that no test waits for a click: questions are answered yes,
// and texts and errors are collected for the test to read.
class SilentPrompt : public TqvPrompt {
public:
    bool Ask(const QString &, const QString &, TqvMsgButtons, TqvMsgIcon) override { return true; }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told << text; }
    void ShowError(const QString &text) override { errors << text; }
    QStringList told, errors;
};

class FindGuest : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        auto p = std::make_unique<SilentPrompt>();
        // The raw pointer is taken before ownership moves into SetQvPrompt, so tests can still
        // read the collected texts. The prompt that was installed before is held in m_previous
        // until TearDown puts it back.
        prompt = p.get();
        m_previous = SetQvPrompt(std::move(p));
    }
    void TearDown() override
    {
        // The window goes first, while the database fixture, the main window setting and the
        // prompt it may use are still in place. Deleting is harmless when a test left no window
        // open, since deleting null does nothing.
        delete frmFindGuest();
        SetMdiMainWindow(nullptr, nullptr);
        SetQvPrompt(std::move(m_previous));
        BoardDbTest::TearDown();
    }
    // The seeded hotel plus guests whose names hold quotes and wildcards.
    void SeedGuests()
    {
        SeedHotel();
        StayRow s;
        // The times sit on the edges of the range 2 to 3 March: serial 11 falls on its first
        // second and 12 on its last, while 13 is one second too late and 14 one second too early.
        // Moving any of them weakens the date check.
        s.djlsh = 11, s.room = "101", s.guest = QStringLiteral("O'Brien"), s.djTime = At("2024-03-02 00:00:00");
        InsertStay(s);
        s.djlsh = 12, s.room = "108", s.guest = QStringLiteral("王_5%"), s.djTime = At("2024-03-03 23:59:59");
        InsertStay(s);
        s.djlsh = 13, s.room = "204", s.guest = QStringLiteral("王五"), s.djTime = At("2024-03-04 00:00:00");
        InsertStay(s);
        s.djlsh = 14, s.room = "301", s.guest = QStringLiteral(" 王小明 "), s.djTime = At("2024-03-01 23:59:59");
        InsertStay(s);
    }
    // Rooms found for the field, comparison and value (dates: from .. to).
    QStringList Found(TfrmFindGuest *form, const char *field, const char *cmp, const QString &value,
                      QDate from = QDate(), QDate to = QDate())
    {
        // The field is chosen before the comparison because changing the field also changes the
        // comparison: picking a date field sets it to "从". In the other order the caller's choice
        // could be overwritten.
        vexotest::Find<QComboBox>(form, "ComboBoxField")
            ->setCurrentIndex(form->Fields.IndexOf(QString::fromUtf8(field)));
        vexotest::Find<QComboBox>(form, "ComboBoxCompare")
            ->setCurrentIndex(form->CmpSymbols.IndexOf(QString::fromUtf8(cmp)));
        // A valid from date selects the date pickers and value is then ignored; otherwise the
        // value is typed as text.
        if (from.isValid()) {
            vexotest::Find<QDateEdit>(form, "DatePickerFrom")->setDate(from);
            vexotest::Find<QDateEdit>(form, "DatePickerTo")->setDate(to);
        } else {
            vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(value);
        }
        vexotest::Click(form, "tbnChaXun");
        QStringList rooms;
        TDataSet *q = vexotest::GridRows(form, "DBGridEhRooms");
        // A closed dataset means the query was refused. The marker keeps that apart from a query
        // that ran and found nothing, which returns an empty list.
        if (!q->Active())
            return {QStringLiteral("<closed>")};
        for (q->First(); !q->Eof(); q->Next())
            rooms << q->FieldByName("RoomNum")->AsString().trimmed();
        // Sorted as text, so expected lists are written in room order, whatever order the query
        // returns.
        rooms.sort();
        return rooms;
    }
    SilentPrompt *prompt = nullptr;

private:
    std::unique_ptr<TqvPrompt> m_previous;
};

TEST(FindGuestLike, WildcardsAreEscaped)
{
    // "!" is the escape character, so it must be doubled itself: % becomes !%, _ becomes !_ and !
    // becomes !!. The quote passes through unchanged, and the outer % signs make it a "contains"
    // pattern.
    EXPECT_EQ(FindGuestLikeValue(QStringLiteral("a%b_c!d'e")), QStringLiteral("%a!%b!_c!!d'e%"));
}

TEST_P(FindGuest, SearchesAsTypedAndLiterally)
{
    SeedGuests();
    ShowFrmFindGuest(nullptr, true);
    TfrmFindGuest *form = frmFindGuest();
    ASSERT_NE(form, nullptr);
    // Opens on the guest's name with "包含".
    const TQvCXField *field = form->Fields.GetItem(vexotest::Find<QComboBox>(form, "ComboBoxField")->currentIndex());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->FieldName.toLower(), QStringLiteral("lvkename"));
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxCompare")->currentText(), QStringLiteral("包含"));
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnFirst")->isEnabled());

    // Part of a name and Enter.
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("王"));
    // The key goes to the combo box's inner line edit, where typing takes place, so this covers
    // starting the query with Enter instead of the button.
    QTest::keyClick(vexotest::Find<QComboBox>(form, "ComboBoxValue")->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(vexotest::GridRows(form, "DBGridEhRooms")->Active());
    // Serials 12, 13 and 14 from SeedGuests match, together with one guest from SeedHotel, serial
    // 1, who comes first in the order by djlsh.
    EXPECT_EQ(form->RecordCount, 4);
    EXPECT_EQ(vexotest::Find<QLabel>(form, "StatusPanel1")->text(), QStringLiteral("4"));
    EXPECT_EQ(vexotest::Find<QLabel>(form, "StatusPanel2")->text(), QStringLiteral("第 1 条记录"));
    EXPECT_EQ(vexotest::Find<QLabel>(form, "StatusPanel4")->text(), QStringLiteral("1")) << "sorted by djlsh";
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnPrevious")->isEnabled());
    EXPECT_TRUE(vexotest::Find<QToolButton>(form, "tbnNext")->isEnabled());
    form->showNormal();
    form->resize(1100, 420);
    QApplication::processEvents();
    SnapshotWindow(form, QStringLiteral("findguest-full"));
    vexotest::Find<QToolButton>(form, "tbnLast")->click();
    EXPECT_EQ(vexotest::Find<QLabel>(form, "StatusPanel2")->text(), QStringLiteral("第 4 条记录"));
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnNext")->isEnabled());
    EXPECT_TRUE(vexotest::Find<QToolButton>(form, "tbnFirst")->isEnabled());

    const struct {
        // An empty rooms list expects a query that ran without a match, not a refused one. The two
        // rows for 王小明 form a pair: the stored name has a blank at each end, so "等于" finds it only
        // when the blanks are typed too. A "%" or "5%" acting as a wildcard would also return
        // other rooms than 108.
        const char *field, *cmp;
        QString value;
        QStringList rooms;
    } cases[] = {
        {"旅客姓名", "包含", QStringLiteral("'"), {"101"}},
        {"旅客姓名", "等于", QStringLiteral("O'Brien"), {"101"}},
        {"旅客姓名", "包含", QStringLiteral("_"), {"108"}},
        {"旅客姓名", "包含", QStringLiteral("5%"), {"108"}},
        {"旅客姓名", "包含", QStringLiteral("%"), {"108"}},
        {"旅客姓名", "等于", QStringLiteral(" 王小明 "), {"301"}},
        {"旅客姓名", "等于", QStringLiteral("王小明"), {}},
        {"旅客姓名", "不等于", QStringLiteral("王五"), {"101", "102", "103", "108", "202", "203", "301"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cmp) + " " + c.value.toStdString());
        const QString caption =
            form->Fields.GetItem(vexotest::Find<QComboBox>(form, "ComboBoxField")->currentIndex())->DisplayName;
        EXPECT_EQ(Found(form, caption.toUtf8().constData(), c.cmp, c.value), c.rooms);
    }
    // Numbers compare as numbers: 11 > 4 (as text it would not be).
    const int serial = [&] {
        // The field is looked up by its column name, so the test does not depend on the caption or
        // on its place in the list. The -1 stops the test at the assertion below instead of
        // selecting nothing.
        for (int i = 0; i < form->Fields.Count(); ++i)
            if (form->Fields.GetItem(i)->FieldName.compare("djlsh", Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }();
    ASSERT_GE(serial, 0);
    // Kept in a variable because Found receives a bare pointer into these bytes, which must stay
    // valid through the calls below.
    const QByteArray serialCaption = form->Fields.GetItem(serial)->DisplayName.toUtf8();
    EXPECT_EQ(Found(form, serialCaption.constData(), "大于", QStringLiteral("4")),
              (QStringList{"101", "108", "204", "301"}));
    // "包含" on a number matches its digits: serials 1, 11, 12, 13 and 14 all hold a 1, which gives
    // rooms 102, 101, 108, 204 and 301.
    EXPECT_EQ(Found(form, serialCaption.constData(), "包含", QStringLiteral("1")),
              (QStringList{"101", "102", "108", "204", "301"}));
    EXPECT_EQ(Found(form, serialCaption.constData(), "等于", QStringLiteral("x")), QStringList{"<closed>"});
    // value(0) yields an empty string if no error was collected, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(prompt->errors.value(0), QStringLiteral("请输入数字。"));

    // Dates: whole days at both ends.
    int dateField = -1;
    for (int i = 0; i < form->Fields.Count(); ++i)
        if (form->Fields.GetItem(i)->FieldName.compare("djTime", Qt::CaseInsensitive) == 0)
            dateField = i;
    ASSERT_GE(dateField, 0);
    const QByteArray dateCaption = form->Fields.GetItem(dateField)->DisplayName.toUtf8();
    // Selected directly, before Found is called, so that the switch from the value box to the date
    // panel and the preset comparison can be checked on their own.
    vexotest::Find<QComboBox>(form, "ComboBoxField")->setCurrentIndex(dateField);
    EXPECT_FALSE(vexotest::Find<QComboBox>(form, "ComboBoxValue")->isVisibleTo(form));
    EXPECT_TRUE(vexotest::Find<QWidget>(form, "PanelDateTime")->isVisibleTo(form));
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxCompare")->currentText(), QStringLiteral("从"));
    // Room 101 at 00:00:00 on the 2nd and room 108 at 23:59:59 on the 3rd are both inside.
    // Comparing with midnight of the 3rd as the upper end would lose 108.
    EXPECT_EQ(Found(form, dateCaption.constData(), "从", QString(), QDate(2024, 3, 2), QDate(2024, 3, 3)),
              (QStringList{"101", "108"}));
    // Changing a criterion closes the result.
    vexotest::Find<QDateEdit>(form, "DatePickerTo")->setDate(QDate(2024, 3, 4));
    EXPECT_FALSE(vexotest::GridRows(form, "DBGridEhRooms")->Active());
    EXPECT_TRUE(vexotest::Find<QLabel>(form, "StatusPanel1")->text().isEmpty());
}

TEST_P(FindGuest, BlankAndEmptyResultsAndTheCompactFinderDrivesTheWindowBeneath)
{
    SeedGuests();
    QMdiArea area;
    area.resize(900, 600);
    SetMdiMainWindow(&area, nullptr);
    // The subwindow takes ownership of the receiver, and the area owns the subwindow, so neither
    // is deleted by hand.
    auto *beneath = new LocateReceiver;
    QMdiSubWindow *sub = area.addSubWindow(beneath);
    area.show();
    sub->show();
    area.setActiveSubWindow(sub);
    // A precondition for the rest: the locate messages are expected in the active subwindow, so
    // without one the later checks would say nothing about the finder.
    ASSERT_EQ(area.activeSubWindow(), sub);

    ShowFrmFindGuest(nullptr, false, QPoint(100, 100));
    TfrmFindGuest *form = frmFindGuest();
    ASSERT_NE(form, nullptr);
    // The compact finder hides its grid, yet the grid's dataset still holds the results, which is
    // why GridRows is used below.
    EXPECT_FALSE(vexotest::Find<TDBGridEh>(form, "DBGridEhRooms")->isVisibleTo(form));
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnLvKeZiLiao")->isVisibleTo(form));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // Blanks only: refused, nothing queried.
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("   "));
    vexotest::Find<QToolButton>(form, "tbnChaXun")->click();
    EXPECT_FALSE(vexotest::GridRows(form, "DBGridEhRooms")->Active());
    EXPECT_TRUE(beneath->rooms.isEmpty());
    // No match: red text, empty count, navigation off, an empty stay handed on.
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("无此人"));
    vexotest::Find<QToolButton>(form, "tbnChaXun")->click();
    ASSERT_TRUE(vexotest::GridRows(form, "DBGridEhRooms")->Active());
    EXPECT_EQ(vexotest::Find<QLabel>(form, "StatusPanel2")->text(), QStringLiteral("没有找到符合条件的记录."));
    EXPECT_TRUE(vexotest::Find<QLabel>(form, "StatusPanel2")->styleSheet().contains("red"));
    EXPECT_TRUE(vexotest::Find<QLabel>(form, "StatusPanel1")->text().isEmpty());
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnNext")->isEnabled());
    // Exactly one message, with an empty room number. A null pointer would have been recorded as
    // "?", so this also proves that a real but empty stay was passed.
    EXPECT_EQ(beneath->rooms, QStringList{QString()});
    // Moving through the results moves the window beneath.
    beneath->rooms.clear();
    vexotest::Find<QComboBox>(form, "ComboBoxValue")->setEditText(QStringLiteral("王"));
    vexotest::Find<QToolButton>(form, "tbnChaXun")->click();
    vexotest::Find<QToolButton>(form, "tbnNext")->click();
    vexotest::Find<QToolButton>(form, "tbnNext")->click();
    vexotest::Find<QToolButton>(form, "tbnLast")->click();
    // The query lands on the first match, 102; two steps forward give 108 and 204, and the jump to
    // the end gives 301. Only the last four entries are compared, so earlier messages do not
    // matter.
    EXPECT_EQ(beneath->rooms.mid(beneath->rooms.size() - 4), (QStringList{"102", "108", "204", "301"}));
    SnapshotWindow(form, QStringLiteral("findguest-compact"));
    // Opening again replaces the window.
    QPointer<TfrmFindGuest> old = form;
    ShowFrmFindGuest(nullptr, false, QPoint(100, 100));
    // The guarded pointer turns null when the first window is destroyed, so form must not be used
    // from here on.
    EXPECT_TRUE(old.isNull());
    EXPECT_NE(frmFindGuest(), nullptr);
    EXPECT_TRUE(prompt->errors.isEmpty()) << prompt->errors.join("\n").toStdString();
}

} // namespace

VEXO_HOTEL_DB_SUITE(FindGuest);
