// The consumption list of a stay and its entry dialog on SQLite and PostgreSQL: an item picked from the
// goods list is entered, stored with the stay's total and made current by its own key; bad amounts are
// refused at the field with the input kept; a stay checked out by another desk gets no item; the goods item
// is taken as it is when the entry is stored, and a delete of it by another desk waits or is waited for.
#include "tests/cashier/CashierStayFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmLvKeXiaoFei.h"
#include "cashier/forms/UfrmYaJinJiLu.h"
#include "platform/db/UADODataSet.h"
#include "tests/hotel/SecondDesk.h"
#include "ui/UDBGridEh.h"
#include "warehouse/UxfDetail.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// A click on the title of the grid's column (by its place among the grid's columns).
void ClickTitle(TDBGridEh *grid, int column)
{
    const TColumnEh *wanted = grid->Columns()[column];
    QHeaderView *header = grid->horizontalHeader();
    for (int section = 0; section < grid->Model()->columnCount(); ++section)
        if (grid->ColumnOfModelColumn(section) == wanted) {
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return;
        }
    ADD_FAILURE() << "no title of column " << column;
}

} // namespace

class ConsumptionWindows : public CashierStayTest {
protected:
    int Items() { return Int("select count(*) from QiTaShouFei"); }
    double StayTotal()
    {
        TqvSqlParams p;
        p.Add("djlsh", 11, ftInteger);
        return Float("select qtFei from RuZhuDengJi where djlsh = :djlsh", p);
    }
    // Two of the picked goods item for the stay, as the entry dialog leaves them for the list to store.
    TQiTaShouFei TwoBeers() const
    {
        TQiTaShouFei item;
        item.AssignStay(stay);
        item.AssignWare(ware);
        item.UnitCount = 2;
        item.xfMoney = 25.0;
        item.RegTime = At("2024-03-01 20:00:00");
        return item;
    }
    // Fills the open entry dialog: the goods item, the count, then confirms.
    static void Enter(QWidget *modal, const QString &count, const QString &price = QString())
    {
        auto *dialog = qobject_cast<TfrmAddLvKeXiaoFei *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QToolButton *>("btnSelWare")->click();
        if (!price.isEmpty())
            dialog->findChild<QLineEdit *>("EditUnitPrice")->setText(price);
        dialog->findChild<QLineEdit *>("EditCount")->setText(count);
        dialog->findChild<QPushButton *>("BitBtnOK")->click();
        if (dialog->isVisible())
            dialog->reject();
    }
};

TEST_P(ConsumptionWindows, AnItemIsEnteredStoredWithTheTotalAndBecomesCurrent)
{
    InsertConsumption(11, 20.0, At("2024-03-01 18:00:00"));
    TfrmLvKeXiaoFei form(nullptr, stay);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("旅客消费信息"));
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControlRoomXiaoFei")->currentWidget(),
              vexotest::Find<QWidget>(form, "TabRoomXiaoFei"));
    ASSERT_NE(form.findChild<TfrmYaJinJiLu *>(), nullptr);
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControlRoomXiaoFei")->widget(1)->objectName(),
              QStringLiteral("TabYaJinJiLu"));

    OnModal([](QWidget *m) { Enter(m, QStringLiteral("3")); }, &form);
    form.findChild<QAction *>("tbnAppend")->trigger();
    EXPECT_TRUE(Prompt().errors.empty()) << (Prompt().errors.empty() ? "" : Prompt().errors.front().toStdString());
    ASSERT_EQ(Items(), 2);
    const int newId = Int("select max(Id) from QiTaShouFei");
    EXPECT_DOUBLE_EQ(Float("select xfMoney from QiTaShouFei where xfMingCheng = '青岛啤酒'"), 37.5);
    EXPECT_DOUBLE_EQ(StayTotal(), 57.5);
    EXPECT_EQ(Int("select UnitCount from QiTaShouFei where xfMingCheng = '青岛啤酒'"), 3);
    EXPECT_EQ(Int("select WareId from QiTaShouFei where xfMingCheng = '青岛啤酒'"), 31);
    // The goods item's tax rate 5.4 was shown as a whole percent and stored so; Tax stays 0.
    EXPECT_DOUBLE_EQ(Float("select TaxRate from QiTaShouFei where xfMingCheng = '青岛啤酒'"), 5.0);
    EXPECT_DOUBLE_EQ(Float("select Tax from QiTaShouFei where xfMingCheng = '青岛啤酒'"), 0.0);
    // The confirmation lists what is stored.
    ASSERT_FALSE(Prompt().questions.empty());
    EXPECT_TRUE(Prompt().questions.back().contains(QStringLiteral("消费名称: 青岛啤酒")));
    EXPECT_TRUE(Prompt().questions.back().contains(QStringLiteral("消费金额: ￥37.50")));
    // The new row is current, found by its own key; the footer sums the list; the totals at the left follow.
    EXPECT_EQ(vexotest::GridRows(form, "DBGridEhQtFei")->FieldByName("Id")->AsInteger(), newId);
    EXPECT_EQ(vexotest::GridRows(form, "DBGridEhQtFei")->RecordCount(), 2);
    EXPECT_TRUE(vexotest::Find<QLabel>(form, "lblGuestInfo")->text().contains(QStringLiteral("57.50")));
    Grab(form, QStringLiteral("cashier-consumption-list"), QSize(1000, 480));

    // A title click orders the list by that column.
    ClickTitle(vexotest::Find<TDBGridEh>(form, "DBGridEhQtFei"), 4);
    vexotest::GridRows(form, "DBGridEhQtFei")->First();
    EXPECT_DOUBLE_EQ(vexotest::GridRows(form, "DBGridEhQtFei")->FieldByName("xfMoney")->AsFloat(), 20.0);
}

TEST_P(ConsumptionWindows, BadInputIsRefusedAtTheFieldWithTheInputKeptAndNothingStored)
{
    TQiTaShouFei item;
    item.AssignStay(stay);
    TfrmAddLvKeXiaoFei dialog(nullptr, item);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增旅客消费"));
    EXPECT_EQ(vexotest::Find<QDateEdit>(dialog, "DatePicker")->date(), dmConnect->GetServerTime().date());
    // Nothing picked yet: the name is asked for.
    vexotest::Find<QPushButton>(dialog, "BitBtnOK")->click();
    EXPECT_EQ(Balloon(), QStringLiteral("请输入消费名称."));
    vexotest::Find<QToolButton>(dialog, "btnSelWare")->click();
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->text(), QStringLiteral("12.50"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditTaxRate")->text(), QStringLiteral("5"));
    EXPECT_EQ(vexotest::Find<QLabel>(dialog, "lblXfMoney")->text(), QStringLiteral("￥12.50"));
    Grab(dialog, QStringLiteral("cashier-consumption-entry"));

    struct Case {
        const char *price, *count, *field, *balloon;
    };
    const Case cases[] = {
        {"", "1", "EditUnitPrice", "请输入消费单价."},
        {"abc", "1", "EditUnitPrice", "请输入正确的金额数字."},
        {"12.345", "1", "EditUnitPrice", "金额最多只能有 2 位小数."},
        {"10000000.01", "1", "EditUnitPrice", "金额不能超过 10,000,000."},
        {"5000", "2001", "EditCount", "消费金额不能超过 10,000,000."},
        {"12.5", "x", "EditCount", "请输入正确的消费数量."},
    };
    for (const Case &c : cases) {
        ClearBalloon();
        vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->setText(QString::fromUtf8(c.price));
        vexotest::Find<QLineEdit>(dialog, "EditCount")->setText(QString::fromUtf8(c.count));
        vexotest::Find<QPushButton>(dialog, "BitBtnOK")->click();
        EXPECT_EQ(Balloon(), QString::fromUtf8(c.balloon)) << c.price << " x " << c.count;
        EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->text(), QString::fromUtf8(c.price));
        EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditCount")->text(), QString::fromUtf8(c.count));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Rules raised after the input was accepted: a zero amount, the sign against the goods settings.
    struct Raised {
        const char *price, *count, *error;
    };
    const Raised raised[] = {
        {"0.00", "1", "消费金额不能为零."},
        {"-3", "1", "商品设置中该项消费为正数，请检查消费单价或商品设置是否正确。 "},
    };
    for (const Raised &r : raised) {
        Prompt().errors.clear();
        vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->setText(QString::fromUtf8(r.price));
        vexotest::Find<QLineEdit>(dialog, "EditCount")->setText(QString::fromUtf8(r.count));
        vexotest::Find<QPushButton>(dialog, "BitBtnOK")->click();
        ASSERT_EQ(Prompt().errors.size(), 1u) << r.price;
        EXPECT_EQ(Prompt().errors.front(), QString::fromUtf8(r.error));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // A negative count with a positive price is accepted (only the price is compared); empty cost and
    // rate become 0; "No" in the confirmation keeps the dialog open.
    vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->setText("12.5");
    vexotest::Find<QLineEdit>(dialog, "EditCount")->setText("-2");
    vexotest::Find<QLineEdit>(dialog, "EditUnitCost")->clear();
    vexotest::Find<QLineEdit>(dialog, "EditTaxRate")->clear();
    Prompt().answers = {false};
    vexotest::Find<QPushButton>(dialog, "BitBtnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditUnitCost")->text(), QStringLiteral("0"));
    vexotest::Find<QPushButton>(dialog, "BitBtnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(item.xfMoney, -25.0);
    EXPECT_DOUBLE_EQ(item.TaxRate, 0.0);
    EXPECT_EQ(item.xfDate.time(), QTime(0, 0));
    EXPECT_EQ(Items(), 0); // the dialog itself writes nothing

    // A reserved charge name is refused with its message.
    ware.WareName = QStringLiteral("押金");
    TQiTaShouFei other;
    TfrmAddLvKeXiaoFei reserved(nullptr, other);
    vexotest::Find<QToolButton>(reserved, "btnSelWare")->click();
    Prompt().errors.clear();
    vexotest::Find<QPushButton>(reserved, "BitBtnOK")->click();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors.front().contains(QStringLiteral("由系统保留使用")));
}

// The quantity and the price typed over what is selected in them, by real keys: Ctrl+A then "-3" gives a
// quantity of -3 (not -13), and a field tabbed into (its text selected) takes "-5" as -5 (not -512.50).
TEST_P(ConsumptionWindows, AQuantityOrPriceTypedOverTheSelectionReplacesIt)
{
    TQiTaShouFei item;
    item.AssignStay(stay);
    TfrmAddLvKeXiaoFei dialog(nullptr, item);
    vexotest::Find<QToolButton>(dialog, "btnSelWare")->click();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(vexotest::Find<QLineEdit>(dialog, "EditCount")->text(), QStringLiteral("1"));
    vexotest::Find<QLineEdit>(dialog, "EditCount")->setFocus();
    vexotest::PressKey(vexotest::Find<QLineEdit>(dialog, "EditCount"), Qt::Key_End);
    vexotest::PressKey(vexotest::Find<QLineEdit>(dialog, "EditCount"), Qt::Key_A, Qt::ControlModifier);
    vexotest::TypeKeys(vexotest::Find<QLineEdit>(dialog, "EditCount"), QStringLiteral("-3"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditCount")->text(), QStringLiteral("-3"));
    vexotest::Find<QLineEdit>(dialog, "EditUnitName")->setFocus();
    vexotest::PressKey(vexotest::Find<QLineEdit>(dialog, "EditUnitName"),
                       Qt::Key_Tab); // into the price, its text selected
    ASSERT_TRUE(vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->hasFocus());
    vexotest::TypeKeys(vexotest::Find<QLineEdit>(dialog, "EditUnitPrice"), QStringLiteral("-5"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditUnitPrice")->text(), QStringLiteral("-5"));
    EXPECT_EQ(vexotest::Find<QLabel>(dialog, "lblXfMoney")->text(), QStringLiteral("￥15.00"));
}

TEST_P(ConsumptionWindows, AStayCheckedOutByAnotherDeskGetsNoItemAndTheClerkIsTold)
{
    TfrmLvKeXiaoFei form(nullptr, stay);
    CheckOutElsewhere(11);
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("2")); }, &form);
    vexotest::Find<QAction>(form, "tbnAppend")->trigger();
    EXPECT_EQ(Items(), 0);
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors.front(), QStringLiteral("8101 房间已经不在入住房间中，不能再登记消费。"));
    EXPECT_EQ(vexotest::GridRows(form, "DBGridEhQtFei")->RecordCount(), 0);
}

TEST_P(ConsumptionWindows, AGoodsItemIsTakenAsItIsWhenTheConsumptionIsStored)
{
    TfrmLvKeXiaoFei form(nullptr, stay);
    // Picked, then renamed by another desk before the entry is stored: the item's name of now is stored.
    Exec("update xfDetailSet set WareName = '青岛纯生', UnitName = '听' where WareId = 31");
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("2")); }, &form);
    vexotest::Find<QAction>(form, "tbnAppend")->trigger();
    EXPECT_TRUE(Prompt().errors.empty()) << (Prompt().errors.empty() ? "" : Prompt().errors.front().toStdString());
    EXPECT_EQ(
        Int("select count(*) from QiTaShouFei where WareId = 31 and xfMingCheng = '青岛纯生' and UnitName = '听'"), 1);

    // Picked, then deleted by another desk (before any consumption named it): refused, nothing stored.
    Exec("delete from QiTaShouFei");
    Exec("delete from xfDetailSet where WareId = 31");
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("2")); }, &form);
    vexotest::Find<QAction>(form, "tbnAppend")->trigger();
    EXPECT_EQ(Items(), 0);
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors.front(), QStringLiteral("商品 '青岛啤酒' 已经被删除，请重新选择商品。"));
}

TEST_P(ConsumptionWindows, AConsumptionWaitsForADeleteOfItsGoodsItemAndIsRefused)
{
    TQiTaShouFei item = TwoBeers();
    TSecondDesk secondDesk;
    QvTransaction([&] {
        DeleteWare(ware.WareId); // deleted, not yet committed
        secondDesk.Start([&] { item.Insert(true); });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the consumption did not wait for the delete";
    });
    EXPECT_EQ(secondDesk.Finish(), QStringLiteral("商品 '青岛啤酒' 已经被删除，请重新选择商品。"));
    EXPECT_EQ(Items(), 0);
    EXPECT_DOUBLE_EQ(StayTotal(), 0.0);
}

TEST_P(ConsumptionWindows, AGoodsItemIsNotDeletedUnderAConsumptionBeingStored)
{
    TQiTaShouFei item = TwoBeers();
    TSecondDesk secondDesk;
    QvTransaction([&] {
        item.Insert(true); // stored, not yet committed
        secondDesk.Start([&] { DeleteWare(ware.WareId); });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the delete did not wait for the consumption";
    });
    EXPECT_EQ(secondDesk.Finish(),
              QStringLiteral("商品 '青岛啤酒' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    EXPECT_EQ(Items(), 1);
    EXPECT_EQ(Int("select count(*) from xfDetailSet where WareId = 31"), 1);
}

VEXO_HOTEL_DB_SUITE(ConsumptionWindows);
