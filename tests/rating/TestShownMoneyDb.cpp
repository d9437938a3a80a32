// A call's charge as shown, worked out in SQL (the sums of the statistics and the settlement) and in C++ (the
// rows the lists and print-outs show), is the same fen on SQLite and PostgreSQL, rounded once on its decimal
// value: for amounts on a half fen, a few units of the last place off it (what a rating's multiplications
// leave), for amounts that a rounding to four places first would carry over the half fen (0.33495 is 0.33,
// not 0.3350 and so 0.34) and for negative, zero and large amounts. The quick road of ShownMoney (the double
// away from a half fen) gives what the decimal rounding gives.
#include "tests/rating/TestRatingDbFixture.h"

#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/UShownMoney.h"

#include <cmath>
#include <vector>

using namespace ratingtest;

class CallMoneyAsShown : public RatingDbTest {
protected:
    // Stores the amounts as calls of gjhd (ids in order) and reads each back as the SQL shows it.
    std::vector<double> ShownBySql(const std::vector<double> &amounts)
    {
        QvTransaction([&] {
            for (double money : amounts) {
                TqvSqlParams p;
                p.Add("money", money, ftFloat);
                Exec("insert into gjhd (PhoneNum, BAccount, startDateTime, callMoney) "
                     "values ('8001', :No, :start, :money)",
                     p.Add("No", false, ftBoolean).Add("start", At("2024-03-01 10:00:00"), ftDateTime));
            }
        });
        std::vector<double> shown;
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral("select %1 as shown from gjhd order by id").arg(ShownCallMoneySql("callMoney")));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            shown.push_back(q.FieldByName("shown")->AsFloat());
        return shown;
    }
};

TEST_P(CallMoneyAsShown, SqlShowsEachCallAsTheListsDo)
{
    // The rule itself, worked out by hand: the decimal value to the fen, once, halves away from zero.
    const struct {
        double money, shown;
    } cases[] = {
        {0.125, 0.13},
        {0.3349, 0.33},
        {0.33495, 0.33}, // not through 0.3350
        {0.334949, 0.33},
        {0.335, 0.34},
        {1.005, 1.01}, // 1.00499999999999989… as a double
        {2.675, 2.68},
        {1.4849999999999994, 1.49}, // 1.485 a few units of the last place low
        {9050.354999999996, 9050.36},
        {0.0049, 0.0},
        {0.00495, 0.0},
        {0.0050, 0.01},
        {-0.125, -0.13},
        {-1.005, -1.01},
        {0.0, 0.0},
        {1e-9, 0.0},
        {123456.785, 123456.79},
        {99999999.995, 100000000.0},
    };
    std::vector<double> amounts;
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(ShownCallMoney(c.money), c.shown) << c.money;
        EXPECT_DOUBLE_EQ(ShownCallMoney(-c.money), -c.shown) << -c.money;
        amounts.push_back(c.money);
    }
    // Around every half fen of 0 .. 2 yuan and of some larger amounts, on it and up to three units of the last
    // place either side; the same around the currency value's half fen (k.kk495).
    for (double base : {0.0, 17.0, 2048.0, 98765.0})
        for (int k = 0; k < 200; k += base == 0.0 ? 1 : 37)
            for (double offset : {0.005, 0.00495}) {
                double x = base + k / 100.0 + offset;
                for (int i = 0; i < 3; ++i)
                    x = std::nextafter(x, 0.0);
                for (int i = 0; i < 7; ++i, x = std::nextafter(x, 1e9))
                    amounts.push_back(x);
            }
    const std::vector<double> shown = ShownBySql(amounts);
    ASSERT_EQ(shown.size(), amounts.size());
    double total = 0;
    int differ = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        EXPECT_EQ(ShownCallMoney(amounts[i]), dbfmt::RoundTo(amounts[i], 2))
            << QString::number(amounts[i], 'g', 17).toStdString();
        total += ShownCallMoney(amounts[i]);
        if (shown[i] != ShownCallMoney(amounts[i]) && ++differ <= 10)
            ADD_FAILURE() << QString::number(amounts[i], 'g', 17).toStdString() << " SQL " << shown[i] << " C++ "
                          << ShownCallMoney(amounts[i]);
    }
    EXPECT_EQ(differ, 0);
    // The sum adds the calls as shown, whole fen.
    EXPECT_DOUBLE_EQ(
        g_SqlFunc->QueryFloat(QStringLiteral("select %1 from gjhd").arg(ShownCallMoneySumSql("callMoney"))),
        ShownMoney(total));
    EXPECT_DOUBLE_EQ(ShownCallMoneyTotal(" select * from gjhd order by id "), ShownMoney(total));
}

VEXO_RATING_DB_SUITE(CallMoneyAsShown);
