/*
 * Pins down the date and time helpers on fixed inputs: text to and from seconds and day-fraction
 * durations, day and month bounds, timestamps, parsing, and the re-reading of a picker's shown
 * text.
 */
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvdatetimepicker.h"

#include <gtest/gtest.h>

TEST(DateTimeFunc, SecondsAndDurationsAsText)
{
    // Hours don't wrap into days: 90061 = 25 * 3600 + 61.
    EXPECT_EQ(SecondsToText(90061), QStringLiteral("25:01:01"));
    EXPECT_EQ(SecondsToText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(SecondsToText(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(DurationToText(1.5), QStringLiteral("36:00:00"));
    // Durations count in days; 59.9 seconds shows as 59, so the fraction is cut, not rounded.
    EXPECT_EQ(DurationToText(1.0 / 86400 * 59.9), QStringLiteral("00:00:59"));
}

// An unreadable part counts as zero while the others still add up, and blanks around numbers are
// ignored.
TEST(DateTimeFunc, TextToDurationReadsHoursMinutesSeconds)
{
    struct Case {
        const char *text;
        int seconds;
    } cases[] = {
        {"1:30:15", 3600 + 30 * 60 + 15},
        {"1:30", 3600 + 30}, // a single ':' gives hours and seconds
        {"45", 45},
        {"", 0},
        {" 2 : 5 : 7 ", 2 * 3600 + 5 * 60 + 7},
        {"x:10:5", 10 * 60 + 5},
        {"70000:0:0", 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(TextToDuration(QString::fromLatin1(c.text)) * 86400.0, c.seconds, 1e-6) << c.text;
}

TEST(DateTimeFunc, DayAndMonthBounds)
{
    QDateTime start, end;
    DayBounds(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)), start, end);
    EXPECT_EQ(start, QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)));
    // The day's end is its last whole second, inclusive, whereas a month ends at the first
    // midnight of the next one, here across the year's end.
    EXPECT_EQ(end, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    QDateTime first, next;
    MonthBounds(QDateTime(QDate(2023, 12, 17), QTime(8, 0)), first, next);
    EXPECT_EQ(first, QDateTime(QDate(2023, 12, 1), QTime(0, 0)));
    EXPECT_EQ(next, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
}

TEST(DateTimeFunc, TimestampTextIsSafeInNames)
{
    const QDateTime t(QDate(2024, 7, 8), QTime(9, 5, 3, 45));
    EXPECT_EQ(TimestampText(false, t), QStringLiteral("2024-07-08-09-05-03"));
    // Milliseconds are padded to three digits, 45 giving 045.
    EXPECT_EQ(TimestampText(true, t), QStringLiteral("2024-07-08-09-05-03-045"));
}

TEST(DateTimeFunc, StrToDateTimeReadsDatesTimesOrBoth)
{
    EXPECT_EQ(StrToDateTime(QStringLiteral("2024-01-02 03:04:05")), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(StrToDateTime(QStringLiteral("2024-01-02")), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    // A time alone lands on day zero, 1899-12-30.
    EXPECT_EQ(StrToDateTime(QStringLiteral("12:30:00")), QDateTime(QDate(1899, 12, 30), QTime(12, 30)));
    EXPECT_THROW(StrToDateTime(QStringLiteral("soon")), EConvertError);
}

TEST(GuiDateTimeFunc, ApplyPickerTextStoresTheShownText)
{
    // A null picker must be accepted.
    ApplyPickerText(nullptr);
    TqvDateTimePicker picker;
    picker.SetKind(dtkTime);
    picker.SetDateTime(QDateTime(QDate(2024, 1, 2), QTime(7, 0)));
    ApplyPickerText(&picker);
    // The time-only text carries no date, so 2024-01-02 gives way to day zero.
    EXPECT_EQ(picker.DateTime(), QDateTime(QDate(1899, 12, 30), QTime(7, 0)));
}
