#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvdatetimepicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(GuiDateTimePicker, ZeroDateUnchecksInsteadOfFailing)
{
    for (bool checkbox : {false, true}) {
        TqvDateTimePicker picker;
        picker.SetShowCheckbox(checkbox);
        picker.SetDateTime(QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
        EXPECT_NO_THROW(picker.SetDate(DateTimeZero()));
        EXPECT_FALSE(picker.Checked());
        EXPECT_TRUE(IsZeroDateTime(picker.DateTime()));
    }
}

TEST(GuiDateTimePicker, SetTimeKeepsTheDateAndIgnoresAnEqualTime)
{
    TqvDateTimePicker picker;
    picker.SetKind(dtkTime);
    picker.SetDateTime(QDateTime(QDate(2024, 5, 6), QTime(8, 30, 0)));
    picker.SetTime(QDateTime(QDate(2030, 1, 1), QTime(8, 30, 0)));
    EXPECT_EQ(picker.DateTime(), QDateTime(QDate(2024, 5, 6), QTime(8, 30, 0)));
    picker.SetTime(QDateTime(QDate(2030, 1, 1), QTime(17, 0, 5)));
    EXPECT_EQ(picker.DateTime(), QDateTime(QDate(2024, 5, 6), QTime(17, 0, 5)));
    EXPECT_TRUE(picker.Checked());
}

TEST(GuiDateTimePicker, SetTimeGivingZeroStoresZeroAndUnchecks)
{
    TqvDateTimePicker picker;
    picker.SetKind(dtkTime);
    picker.SetDateTime(QDateTime(DateTimeZero().date(), QTime(9, 0)));
    picker.SetTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(IsZeroDateTime(picker.DateTime()));
    EXPECT_FALSE(picker.Checked());
}

TEST(GuiDateTimePicker, RefusedValueRaisesAndKeepsThePreviousOne)
{
    TqvDateTimePicker picker;
    const QDateTime before(QDate(2024, 1, 2), QTime(3, 4, 5));
    picker.SetDateTime(before);
    EXPECT_THROW(picker.SetDateTime(QDateTime(QDate(1600, 1, 1), QTime(0, 0))), ECommonCalendarError);
    EXPECT_THROW(picker.SetDate(QDateTime(QDate(1700, 1, 1), QTime(0, 0))), EDateTimeError);
    EXPECT_EQ(picker.DateTime(), before);
    try {
        picker.SetDateTime(QDateTime(QDate(1600, 1, 1), QTime(0, 0)));
    } catch (const ECommonCalendarError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to set calendar date or time"));
    }
}

TEST(GuiDateTimePicker, HandlerSeesTheTypedTime)
{
    TqvDateTimePicker picker;
    picker.SetKind(dtkTime);
    picker.SetDateTime(QDateTime(DateTimeZero().date(), QTime(0, 0)));
    QTime seen;
    int calls = 0;
    picker.OnChange = [&](QObject *sender) {
        ++calls;
        seen = static_cast<TqvDateTimePicker *>(sender)->DateTime().time();
    };
    picker.Loaded();
    picker.show();
    picker.setFocus();
    vexotest::AwaitFocus(&picker); // its focus-in selects a section of its own
    picker.setSelectedSection(QDateTimeEdit::HourSection);
    vexotest::TypeKeys(&picker, QStringLiteral("123000"));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(seen, QTime(12, 30, 0));
    EXPECT_EQ(picker.text(), QStringLiteral("12:30:00"));
    uitest::Snapshot(&picker, QStringLiteral("datetimepicker"));

    // A handler given after loading replaces the reading of the text.
    int later = 0;
    picker.OnChange = [&](QObject *) { ++later; };
    vexotest::PressKey(&picker, Qt::Key_Up);
    EXPECT_EQ(later, 1);
}

TEST(GuiDateTimePicker, ClearingTheCheckBoxNotifies)
{
    TqvDateTimePicker picker;
    picker.SetShowCheckbox(true);
    int calls = 0;
    picker.OnChange = [&](QObject *) { ++calls; };
    auto *box = picker.findChild<QCheckBox *>();
    ASSERT_NE(box, nullptr);
    box->setChecked(false);
    EXPECT_FALSE(picker.Checked());
    EXPECT_EQ(calls, 1);
}

// Typing into a date picker: the year or month typed over its selected section becomes the value's (the
// text is read back into the value, so a date-only format leaves the time of day at 0); a format with a
// date and a time (the check-out time) takes a typed hour too.
TEST(GuiDateTimePicker, TypedYearMonthAndHourBecomeTheValue)
{
    const struct {
        const char *format;
        QDateTimeEdit::Section section;
        const char *typed;
        QDateTime want;
    } cases[] = {
        {"yyyy-MM-dd", QDateTimeEdit::YearSection, "2025", QDateTime(QDate(2025, 3, 3), QTime(0, 0))},
        {"yyyy-MM-dd", QDateTimeEdit::MonthSection, "12", QDateTime(QDate(2024, 12, 3), QTime(0, 0))},
        {"yyyy-MM-dd HH:mm:ss", QDateTimeEdit::YearSection, "2023", QDateTime(QDate(2023, 3, 3), QTime(11, 0))},
        {"yyyy-MM-dd HH:mm:ss", QDateTimeEdit::HourSection, "09", QDateTime(QDate(2024, 3, 3), QTime(9, 0))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.typed);
        TqvDateTimePicker picker;
        picker.SetFormat(QString::fromLatin1(c.format));
        picker.SetDateTime(QDateTime(QDate(2024, 3, 3), QTime(11, 0)));
        int changes = 0;
        picker.OnChange = [&changes](QObject *) { ++changes; };
        picker.Loaded();
        picker.show();
        picker.setFocus();
        vexotest::AwaitFocus(&picker); // its focus-in selects a section of its own
        picker.setSelectedSection(c.section);
        vexotest::TypeKeys(&picker, QString::fromLatin1(c.typed));
        auto shown = [&picker] {
            return (picker.DateTime().toString(Qt::ISODate) + QStringLiteral(" shown ") + picker.text()).toStdString();
        };
        EXPECT_EQ(picker.DateTime(), c.want) << shown();
        // Leaving the control keeps what was typed.
        picker.clearFocus();
        EXPECT_EQ(picker.DateTime(), c.want) << shown();
        EXPECT_GT(changes, 0);
    }
}

// A clerk clicks into a date field and types the digits of a date: the click selects the section under
// it, and each full section moves on to the next one, so the whole date (year included) is taken. The
// windows' own QDateEdit fields and the program's picker behave alike; a second click into a field that
// has the focus selects the section clicked there.
TEST(GuiDateTimePicker, DigitsTypedAfterAClickSetTheWholeDate)
{
    InstallDateFieldSectionClicks();
    const struct {
        bool picker;  // the program's picker, else a plain QDateEdit
        bool focused; // the field has the focus before the click
        bool atDay;   // clicked in the day section, else at the field's left edge
        const char *typed;
        QDate want;
    } cases[] = {
        {false, false, false, "20170701", QDate(2017, 7, 1)},
        {true, false, false, "20170701", QDate(2017, 7, 1)},
        {false, true, true, "03", QDate(2024, 3, 3)},
        {true, false, true, "28", QDate(2024, 3, 28)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.picker ? "picker " : "QDateEdit ") + (c.focused ? "focused " : "") +
                     (c.atDay ? "day " : "left ") + c.typed);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        layout->addWidget(before);
        QDateTimeEdit *field = nullptr;
        if (c.picker) {
            auto *picker = new TqvDateTimePicker(&window);
            picker->SetDateTime(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
            picker->Loaded();
            field = picker;
        } else {
            auto *edit = new QDateEdit(&window);
            edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            edit->setCalendarPopup(true);
            edit->setDate(QDate(2024, 3, 9));
            field = edit;
        }
        layout->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (c.focused)
            field->setFocus(Qt::TabFocusReason);
        else
            before->setFocus();
        auto *text = field->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        // A point inside the day ("09" of "2024-03-09"): where the cursor would go between its digits.
        int x = 8;
        if (c.atDay)
            while (x < text->width() && text->cursorPositionAt(QPoint(x, text->height() / 2)) < 9)
                ++x;
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, text->height() / 2));
        vexotest::AwaitFocus(field); // the click gave it the focus
        vexotest::TypeKeys(field, QString::fromLatin1(c.typed));
        vexotest::PressKey(field, Qt::Key_Tab);
        const QString want = c.want.toString(Qt::ISODate);
        EXPECT_EQ(field->date().toString(Qt::ISODate), want) << "shown: " << field->text().toStdString();
        if (c.picker)
            EXPECT_EQ(static_cast<TqvDateTimePicker *>(field)->Date().toString(Qt::ISODate), want);
    }
}

// A clerk types a time or a date as it is written, with its separators ("22:00:00") or without them
// ("220000"), after clicking into the field, tabbing into it or with the cursor put before its first digit:
// a section typed in full moves on by itself and the separator typed after it does not skip the next one;
// digits typed at a cursor replace the section there (hours 13 to 23 included); an empty field (its blank
// special text) is typed from its first section.
TEST(GuiDateTimePicker, ATimeOrDateTypedWithOrWithoutSeparatorsIsTaken)
{
    InstallDateFieldSectionClicks();
    enum Field { Time, Picker, Date, DateTime, Blank };
    enum Entry { Click, Tab, Cursor };
    const QDateTime start(QDate(2024, 3, 9), QTime(9, 15, 30));
    const struct {
        Field field;
        Entry entry;
        const char *typed;
        QDateTime want;
    } cases[] = {
        {Time, Click, "22:00:00", QDateTime(start.date(), QTime(22, 0))},
        {Time, Tab, "220000", QDateTime(start.date(), QTime(22, 0))},
        {Time, Cursor, "13:45:00", QDateTime(start.date(), QTime(13, 45))},
        {Time, Cursor, "23", QDateTime(start.date(), QTime(23, 15, 30))},
        {Time, Click, "9:5:3", QDateTime(start.date(), QTime(9, 5, 3))},
        {Time, Tab, "08:30", QDateTime(start.date(), QTime(8, 30, 30))},
        {Picker, Click, "06:00:00", QDateTime(start.date(), QTime(6, 0))},
        {Picker, Cursor, "1830", QDateTime(start.date(), QTime(18, 30, 30))},
        {Date, Cursor, "2017-7-1", QDateTime(QDate(2017, 7, 1), QTime())},
        {Date, Click, "2017-07-01", QDateTime(QDate(2017, 7, 1), QTime())},
        {DateTime, Tab, "2024-03-05 22:00:00", QDateTime(QDate(2024, 3, 5), QTime(22, 0))},
        {DateTime, Cursor, "20240305220000", QDateTime(QDate(2024, 3, 5), QTime(22, 0))},
        {Blank, Click, "2031-07-02 12:00", QDateTime(QDate(2031, 7, 2), QTime(12, 0))},
        {Blank, Tab, "203107021200", QDateTime(QDate(2031, 7, 2), QTime(12, 0))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + std::to_string(c.entry) + " " + c.typed);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        layout->addWidget(before);
        QDateTimeEdit *field = nullptr;
        TqvDateTimePicker *picker = nullptr;
        switch (c.field) {
        case Time:
            field = new QTimeEdit(&window);
            field->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            break;
        case Picker:
            field = picker = new TqvDateTimePicker(&window);
            picker->SetKind(dtkTime);
            break;
        case Date:
            field = new QDateEdit(&window);
            field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            field->setCalendarPopup(true);
            break;
        case DateTime:
            field = new QDateTimeEdit(&window);
            field->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        case Blank: // as the reservation's date fields show an empty date
            field = new QDateTimeEdit(&window);
            field->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
            field->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
            field->setSpecialValueText(QStringLiteral(" "));
            break;
        }
        if (picker) {
            picker->SetDateTime(start);
            picker->Loaded();
        } else {
            field->setDateTime(c.field == Blank ? field->minimumDateTime() : start);
        }
        layout->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        auto *text = field->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        if (c.entry == Tab) {
            vexotest::PressKey(before, Qt::Key_Tab);
        } else {
            QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(6, text->height() / 2));
            if (c.entry == Cursor)
                vexotest::PressKey(field, Qt::Key_Home);
        }
        vexotest::AwaitFocus(field); // the keys go into the field
        // As a keyboard types them: Shift goes down on its own before a ":".
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            if (ch == u':') {
                QTest::keyPress(field, Qt::Key_Shift);
                QTest::keyClick(field, ch.toLatin1(), Qt::ShiftModifier);
                QTest::keyRelease(field, Qt::Key_Shift);
            } else {
                QTest::keyClick(field, ch.toLatin1());
            }
        }
        vexotest::PressKey(field, Qt::Key_Tab);
        // A time field keeps a day of its own (the picker reads a typed time into day zero), a date field a
        // time of its own: only what the field shows counts.
        const auto shownPart = [&c](const QDateTime &v) {
            const QString text = c.field == Time || c.field == Picker ? v.time().toString(Qt::ISODate)
                                 : c.field == Date                    ? v.date().toString(Qt::ISODate)
                                                   : v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return text.toStdString();
        };
        EXPECT_EQ(shownPart(picker ? picker->DateTime() : field->dateTime()), shownPart(c.want))
            << "shown: " << field->text().toStdString();
    }
}
