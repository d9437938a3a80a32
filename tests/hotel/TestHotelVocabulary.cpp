// The hotel's fixed vocabularies and the rounding of money (no database).
#include "hotel/UHotelEnums.h"
#include "hotel/UqvJzPolicy.h"

#include <gtest/gtest.h>

TEST(HotelMoney, RoundsTheDecimalValueHalvesAwayFromZero)
{
    struct Case {
        double value;
        int accuracy;
        double expected;
    };
    // Accuracy 0 keeps two decimals, 1 keeps one and 2 none; the out-of-range 7 and -1 round like
    // 0. The double nearest 1.005 lies just below it, so scaling by 100 and rounding would give
    // 1.00, not the expected 1.01.
    const Case cases[] = {
        {0.125, 0, 0.13}, {-0.005, 0, -0.01}, {1.005, 0, 1.01},  {2.675, 0, 2.68}, {1234.5649, 0, 1234.56},
        {1.05, 1, 1.1},   {3.04, 1, 3.0},     {-1.05, 1, -1.1},  {2.5, 2, 3.0},    {2.4999, 2, 2.0},
        {-2.5, 2, -3.0},  {1.005, 7, 1.01},   {1.005, -1, 1.01}, {0.0049, 0, 0.0}, {-0.004, 0, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(QvRoundMoney(c.value, c.accuracy), c.expected) << c.value << " / " << c.accuracy;
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the table above cannot catch a negative
    // zero.
    EXPECT_FALSE(std::signbit(QvRoundMoney(-0.004, 0))); // no "-0.00"
}

TEST(HotelVocabulary, NamesOfStatesAccuraciesAndKinds)
{
    // The position in the array is the state's number, so the order matters.
    const char *states[] = {"空", "散客", "团队", "维修", "自用", "待清洁"};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(RoomStateName(s), QString::fromUtf8(states[s]));
    EXPECT_EQ(RoomStateName(6), QStringLiteral("未知的房态值"));
    EXPECT_EQ(RoomStateName(-1), QStringLiteral("未知的房态值"));
    EXPECT_EQ(MoneyAccuracyName(1), QStringLiteral("精确到'角'"));
    EXPECT_TRUE(MoneyAccuracyName(3).isEmpty());
    EXPECT_TRUE(MoneyAccuracyName(-1).isEmpty());

    // The row added beforehand takes index 0, which puts accuracy type 0 at index 1, hence the
    // type + 1 below.
    TqvStrItems<TMoneyAccuracyItem> items;
    items.Add(QStringLiteral("kept"), TMoneyAccuracyItem());
    FillMoneyAccuracyItems(items);
    ASSERT_EQ(items.Count(), 4); // not cleared first
    for (int type = 0; type < 3; ++type) {
        EXPECT_EQ(items.GetItem(type + 1)->AccuracyType, type);
        EXPECT_EQ(items.GetList().Strings(type + 1), MoneyAccuracyName(type));
    }
    EXPECT_EQ(TMoneyAccuracyItem().Name, QStringLiteral("精确到'分'"));
}

TEST(HotelVocabulary, HourlySettingsStartWithTheirDefaults)
{
    // Values unlike the defaults, so that SetDefaults has to overwrite them; Hours and HourPrice
    // go back to zero.
    THourRentOption h;
    h.HourLimit = 9;
    h.Hours = 4;
    h.HourPrice = 80;
    const THourRentOption copy = h;
    EXPECT_EQ(copy.HourLimit, 9);
    EXPECT_EQ(copy.Hours, 4);
    h.SetDefaults();
    EXPECT_EQ(h.HourLimit, 5);
    EXPECT_EQ(h.sdHour, 3);
    EXPECT_DOUBLE_EQ(h.sdPrice, 50.0);
    EXPECT_DOUBLE_EQ(h.PricePerHour, 15.0);
    EXPECT_EQ(h.Hours, 0);
    EXPECT_DOUBLE_EQ(h.HourPrice, 0.0);
}
