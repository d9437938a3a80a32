// The money of a stock-out row: cost, sales, profit before tax, tax by the tax kind, profit after tax,
// computed in this order without rounding.
#include "warehouse/UWareHouseOutBill.h"

#include <gtest/gtest.h>

TEST(WareOutMoney, TaxByKindAndProfit)
{
    const struct {
        int count;
        double cost, price, rate;
        int kind;
        double pay, sell, before, tax, after;
    } cases[] = {
        {2, 3.00, 5.00, 5, 0, 6, 10, 4, 0.50, 3.50},    // business tax on the sales
        {2, 3.00, 5.00, 5, 1, 6, 10, 4, 0.20, 3.80},    // value-added tax on the margin
        {2, 3.00, 5.00, 5, 2, 6, 10, 4, 0, 4},          // income tax: none on the row
        {2, 3.00, 5.00, 5, 7, 6, 10, 4, 0, 4},          // an unknown kind: none
        {1, 5.00, 3.00, 10, 1, 5, 3, -2, -0.20, -1.80}, // sold below cost: a negative value-added tax
    };
    for (const auto &c : cases) {
        TWareHouseOutItem r;
        r.OutCount = c.count;
        r.UnitCost = c.cost;
        r.UnitPrice = c.price;
        r.TaxRate = c.rate;
        r.TaxKind = c.kind;
        r.CalcAll();
        EXPECT_DOUBLE_EQ(r.PayMoney, c.pay) << c.kind;
        EXPECT_DOUBLE_EQ(r.SellMoney, c.sell) << c.kind;
        EXPECT_DOUBLE_EQ(r.GainBeforeTax, c.before) << c.kind;
        EXPECT_NEAR(r.Tax, c.tax, 1e-12) << c.kind;
        EXPECT_NEAR(r.GainAfterTax, c.after, 1e-12) << c.kind;
    }
}

TEST(WareOutMoney, TheHeadKeepsItsTimeAsText)
{
    const struct {
        QDateTime time;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7)), "2024-05-01 09:05:07"},
        {QDateTime(QDate(2024, 5, 1), QTime(0, 0)), "2024-05-01"},
        {QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7)), "09:05:07"},
        {QDateTime(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WareTimeText(c.time), QString::fromLatin1(c.text));
    TWareHouseOutBill bill;
    bill.OutTime = QStringLiteral("2024-05-01 09:05:07");
    EXPECT_EQ(bill.OutDateTime(), QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7)));
    TWareHouseOutItem row;
    row.AssignBill(bill);
    EXPECT_EQ(row.OutTime, bill.OutDateTime());
}
