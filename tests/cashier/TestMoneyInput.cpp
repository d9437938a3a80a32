// The check of amounts typed by a clerk: numbers only, no more decimals than the money accuracy, nothing
// above 10,000,000 either way; accepted values rounded as the hotel keeps them.
#include "cashier/UqvMoneyInput.h"

#include <gtest/gtest.h>

// Each case gives a text, the decimals allowed and the expected outcome; the messages for two of
// the errors follow.
TEST(MoneyInput, AmountsAreCheckedByTheAccuracyAndTheLimit)
{
    using E = TqvMoneyInputError;
    struct Case {
        const char *text;
        int decimals;
        E error;
        // Compared only for accepted texts; the 0 in the refused cases is a filler.
        double value;
    };
    // Zeros at the end do not count as decimals: 12.50 passes with one decimal allowed, while
    // 12.345 fails with two. The limit itself is accepted, so 10000000 passes and 10000000.01 is
    // too large.
    const Case cases[] = {
        {"", 2, E::Empty, 0},
        {"   ", 2, E::Empty, 0},
        {"-", 2, E::NotNumber, 0},
        {".", 2, E::NotNumber, 0},
        {"1e3", 2, E::NotNumber, 0},
        {"12,5", 2, E::NotNumber, 0},
        {"1.2.3", 2, E::NotNumber, 0},
        {"12.345", 2, E::TooManyDecimals, 0},
        {"12.5", 0, E::TooManyDecimals, 0},
        {"12.50", 1, E::None, 12.5},
        {"12.500", 2, E::None, 12.5},
        {" -0.05 ", 2, E::None, -0.05},
        {".5", 2, E::None, 0.5},
        {"10000000", 2, E::None, 1e7},
        {"10000000.01", 2, E::TooLarge, 0},
        {"-10000001", 2, E::TooLarge, 0},
        {"0.1", 2, E::None, 0.1},
        {"300", 0, E::None, 300},
    };
    for (const Case &c : cases) {
        const TqvMoneyInput r = ParseMoneyInput(QString::fromUtf8(c.text), c.decimals);
        EXPECT_EQ(r.Error, c.error) << '"' << c.text << '"';
        if (c.error == E::None) {
            EXPECT_DOUBLE_EQ(r.Value, c.value) << c.text;
        }
    }
    // For an empty text the caller's own prompt comes back unchanged; the decimals message is
    // built from the accuracy, here 0.
    EXPECT_EQ(MoneyInputMessage(E::Empty, QStringLiteral("请输入消费单价."), 2), QStringLiteral("请输入消费单价."));
    EXPECT_EQ(MoneyInputMessage(E::TooManyDecimals, QString(), 0), QStringLiteral("金额只能精确到元，不能有小数."));
}
