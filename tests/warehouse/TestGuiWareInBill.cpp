// The goods-in bill entry, driven through its controls: rows added, changed and deleted in the row dialog,
// the head's checks, and the save with its code, batches and print-out.
#include "tests/warehouse/WareFormFixture.h"
#include "warehouse/forms/UWareBillGrid.h"
#include "warehouse/forms/UfrmAddWareInItem.h"
#include "warehouse/forms/UfrmWareInBill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Drives the goods-in bill window through its controls and compares three things: the rows in
// Items, the text in the grid and what the database stores. AddRow goes through the modal row
// dialog, so its steps are handed to OnModal before the click that opens it. A saved or closed
// window is deleted later by the event loop, so the tests flush deferred deletes before they ask
// whether it is gone.
class GuiWareInBill : public WareFormTest {
protected:
    void SetUp() override
    {
        WareFormTest::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it is tested
        // again here before a window is made.
        if (IsSkipped() || HasFailure())
            return;
        bill = new TfrmWareInBill;
        // The comma expression counts the call and then answers true, so a test can tell how often
        // the login was asked.
        bill->ConfirmLogin = [this] { return ++logins, true; };
        bill->show();
        grid = Child<QTableWidget>(bill, "StringGrid1");
    }

    // Adds a row through the dialog: the picked item, then `fill` on the dialog, then 确认 (or 取消).
    void AddRow(const goods::TxfDetail &ware, std::function<void(QWidget *)> fill = {}, bool ok = true)
    {
        pickedWare = ware;
        // The dialog blocks inside the click on btnNewWareItem, so its steps must be registered
        // first. They capture by copy, `fill` and `ok` included.
        OnModal([=](QWidget *d) {
            Click(d, "btnWareName");
            if (fill)
                fill(d);
            Click(d, ok ? "btnOk" : "btnCancel");
        });
        Click(bill, "btnNewWareItem");
    }
    static void SetText(QWidget *d, const char *name, const QString &text) { Child<QLineEdit>(d, name)->setText(text); }
    // Rows count from 1 here, as in CurrentRow, while QTableWidget counts from 0: Cell(1, 1) is
    // the grid's item(0, 1).
    QString Cell(int row, int col) const { return BillCellText(grid, row, col); }

    // Turns null by itself when the window is destroyed. `grid` is a plain pointer into that
    // window and must not be used after that.
    QPointer<TfrmWareInBill> bill;
    QTableWidget *grid = nullptr;
    int logins = 0;
};

TEST_P(GuiWareInBill, ANewBillShowsTheCodeItWouldGetAndOneEmptyRow)
{
    const QString today = dmConnect->GetServerTime().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(Child<QLabel>(bill, "lblInCode")->text(), QStringLiteral(" RK-%1-0001 ").arg(today));
    EXPECT_EQ(bill->windowTitle(), QStringLiteral("商品入库单"));
    // The captions are in the header and not counted, so this is the empty data row, which
    // CurrentRow calls 1.
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->columnCount(), 13);
    EXPECT_EQ(bill->CurrentRow(), 1);
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral("付款金额"));
    // No operator or administrator is made by opening the bill or its row dialog.
    const int users = Int("select count(*) from Users"), admins = Int("select count(*) from GuanLiYuan");
    AddRow(beer, {}, false);
    EXPECT_EQ(Int("select count(*) from Users"), users);
    EXPECT_EQ(Int("select count(*) from GuanLiYuan"), admins);
}

TEST_P(GuiWareInBill, RowsAreAddedChangedAndDeletedThroughTheDialog)
{
    AddRow(beer, [&](QWidget *d) {
        // The picked item: quantity 1, its prices and tax rate; the chosen tax kind stays.
        EXPECT_TRUE(pickerAskedStocked);
        // AddRow has already clicked btnWareName when this step runs, so the fields hold the
        // picked item's values and not the dialog's initial ones.
        EXPECT_EQ(Child<QLineEdit>(d, "EditUnitName")->text(), QStringLiteral("瓶"));
        EXPECT_EQ(Child<QSpinBox>(d, "UnitCountUpDown")->value(), 1);
        EXPECT_EQ(Child<QLineEdit>(d, "EditUnitCost")->text(), QStringLiteral("4.5"));
        EXPECT_EQ(Child<QLineEdit>(d, "EditUnitPrice")->text(), QStringLiteral("8"));
        Child<QSpinBox>(d, "UnitCountUpDown")->setValue(24);
        SetText(d, "EditUnitCost", QStringLiteral("4.25"));
        Child<QComboBox>(d, "ComboBoxTaxKind")->setCurrentIndex(1);
        // Typed with spaces around it; the row must hold the name trimmed.
        Child<QComboBox>(d, "ComboBoxVender")->setCurrentText(QStringLiteral(" 红星商贸 "));
    });
    ASSERT_EQ(bill->Items.Count(), 1);
    const TWareHouseInItem &r = *bill->Items.GetItem(0);
    EXPECT_EQ(r.InCount, 24);
    // 24 x 4.25 = 102.00, from the typed cost; the item's own 4.5 would give 108.
    EXPECT_DOUBLE_EQ(r.PayMoney, 102.0);
    EXPECT_EQ(r.TaxKind, 1);
    EXPECT_EQ(r.Vender, QStringLiteral("红星商贸"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("啤酒"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("￥4.25"));
    EXPECT_EQ(Cell(1, 5), QStringLiteral("￥102.00"));
    EXPECT_EQ(Cell(1, 7), QStringLiteral("增值税"));
    EXPECT_EQ(Cell(1, 8), QStringLiteral("5.00%"));

    AddRow(water);
    AddRow(beer, {}, false); // the third row cancelled: two rows stay
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(bill->Items.Count(), 2);
    EXPECT_EQ(bill->EntryState, TfrmWareInBill::esIdle);

    // Changing a row and cancelling, after another item was picked, leaves the row exactly as it was.
    grid->setCurrentCell(0, 1);
    // Set directly and not through AddRow, which would click the button for a new row.
    pickedWare = water;
    OnModal([](QWidget *d) {
        Click(d, "btnWareName");
        Click(d, "btnCancel");
    });
    Click(bill, "btnModifyWare");
    EXPECT_EQ(bill->Items.GetItem(0)->WareName, QStringLiteral("啤酒"));
    EXPECT_EQ(bill->Items.GetItem(0)->InCount, 24);
    EXPECT_EQ(bill->EntryState, TfrmWareInBill::esIdle);

    // Deleting the first row asks, moves the second up and renumbers.
    Click(bill, "btnDelWareItem");
    EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认删除第 1 行的入库商品吗？"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("矿泉水"));
    Click(bill, "btnDelWareItem"); // the only row: one empty data row stays
    EXPECT_EQ(grid->rowCount(), 1);
    // The grid still shows one row here, so Items and not the grid's row count tells that the bill
    // is empty.
    EXPECT_EQ(bill->Items.Count(), 0);
    EXPECT_TRUE(Cell(1, 1).isEmpty());
    // Adding the first row and cancelling leaves the one empty row.
    AddRow(beer, {}, false);
    EXPECT_EQ(grid->rowCount(), 1);
    Click(bill, "btnModifyWare");
    EXPECT_EQ(Prompt().errors.last(), QStringLiteral("请先加入要入库的商品!"));
}

TEST_P(GuiWareInBill, TheRowDialogRefusesMissingInputAtItsControl)
{
    struct Case {
        const char *control;
        QString text;
        const char *balloon;
    } cases[] = {
        {"EditUnitCost", QString(), "请输入进货单价."},
        {"EditUnitPrice", QString(), "请输入销售单价."},
        {"EditTaxRate", QString(), "请输入税率."},
        {"EditUnitCost", QStringLiteral("-"), "请输入进货单价."}, // no number: refused, nothing taken
        {"EditTaxRate", QStringLiteral("."), "请输入税率."},
    };
    QStringList balloons;
    bool stayedOpen = true;
    pickedWare = beer;
    OnModal([&](QWidget *d) {
        Click(d, "btnOk"); // nothing picked yet
        balloons << Balloon();
        Click(d, "btnWareName");
        for (const Case &c : cases) {
            // All three fields get good values before each case, so only the case's own control
            // can be refused. Otherwise the cost cleared by the first case would still be empty in
            // the second and answer for it.
            SetText(d, "EditUnitCost", QStringLiteral("4"));
            SetText(d, "EditUnitPrice", QStringLiteral("8"));
            SetText(d, "EditTaxRate", QStringLiteral("5"));
            SetText(d, c.control, c.text);
            // Several cases expect the same words, so a balloon left from an earlier one could
            // pass for this one's.
            ClearBalloon();
            Click(d, "btnOk");
            balloons << Balloon();
            stayedOpen = stayedOpen && d->isVisible();
        }
        Click(d, "btnCancel");
    });
    Click(bill, "btnNewWareItem");
    QStringList expected = {QStringLiteral("请输入商品名称.")};
    for (const Case &c : cases)
        expected << QString::fromUtf8(c.balloon);
    // One balloon for the missing item and one per case, compared in order.
    EXPECT_EQ(balloons, expected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(bill->Items.Count(), 0);
}

TEST_P(GuiWareInBill, TheSaveChecksTheHeadThenStoresTheBillWithItsBatchesAndPrintsIt)
{
    // Without rows, then without a warehouse (names missing too), then without the names.
    Click(bill, "btnOk");
    EXPECT_EQ(Balloon(), QStringLiteral("请先加入要入库的商品。"));
    AddRow(beer, [&](QWidget *d) { Child<QSpinBox>(d, "UnitCountUpDown")->setValue(12); });
    AddRow(water, [&](QWidget *d) {
        Child<QSpinBox>(d, "UnitCountUpDown")->setValue(48);
        SetText(d, "EditUnitCost", QStringLiteral("1.25"));
    });
    // Warehouse and both names are missing now; the warehouse must be reported first.
    Click(bill, "btnOk");
    EXPECT_EQ(Balloon(), QStringLiteral(" 请选择仓库. "));
    pickedHouse = house2;
    Click(bill, "btnWareHouse");
    EXPECT_EQ(Child<QLineEdit>(bill, "EditWareHouse")->text(), QStringLiteral("二号库"));
    Click(bill, "btnOk");
    EXPECT_EQ(Balloon(), QStringLiteral(" 请选择经办人. "));
    Child<QComboBox>(bill, "ComboBoxExecuteBy")->setCurrentText(QStringLiteral("张三"));
    Click(bill, "btnOk");
    EXPECT_EQ(Balloon(), QStringLiteral(" 请选择批准人. "));
    Child<QComboBox>(bill, "ComboBoxPermitBy")->setCurrentText(QStringLiteral("王经理"));

    // A declined question and a cancelled login store nothing.
    const int bills = Int("select count(*) from WareHouseInBill");
    // One answer for one question: the first click is declined, the second is not and so gets as
    // far as the login, which refuses.
    Prompt().answers = {false};
    Click(bill, "btnOk");
    bill->ConfirmLogin = [] { return false; };
    Click(bill, "btnOk");
    EXPECT_EQ(Int("select count(*) from WareHouseInBill"), bills);

    // Another desk saves a bill meanwhile: the code shown is taken, the save draws the next one.
    const QString shown = bill->Bill.InCode;
    // Stored in house1, so the query by '二号库' below cannot find this bill in place of the one
    // under test.
    SaveInBill(house1, {InRow(water, 1, 1.0)});
    bill->ConfirmLogin = [this] { return ++logins, true; };
    Click(bill, "btnOk");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the final save counts. Had the declined question still led to the login, the counting
    // handler in place then would have made this 2.
    EXPECT_EQ(logins, 1);
    ASSERT_TRUE(bill.isNull()) << "the window closes after the save";
    // The question comes before the save and names the code shown; the closing message names the
    // code really drawn.
    EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认要将入库单 %1 的商品入库吗？").arg(shown));
    const QString code =
        Text("select InCode as t from WareHouseInBill where HouseName = '二号库' order by InCode desc");
    EXPECT_NE(code, shown);
    EXPECT_EQ(Prompt().told.last(), QStringLiteral("商品入库完毕。 \r\n入库单号：%1").arg(code));
    EXPECT_EQ(printed, QStringList{QStringLiteral("in:") + code});

    TqvSqlParams p;
    p.Add("c", code, ftString);
    // 54 + 60 = 114: the beer at its own cost, the water at the typed one.
    EXPECT_DOUBLE_EQ(g_SqlFunc->QueryFloat("select PayMoney from WareHouseInBill where InCode = :c", p),
                     12 * 4.5 + 48 * 1.25);
    // One batch per row, each with its full quantity still in stock.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from WareHouseIn where InCode = :c and CurCount = InCount", p), 2);
    // 12 + 48 = 60, all in the warehouse picked in the head.
    EXPECT_EQ(g_SqlFunc->QueryInt("select sum(InCount) from WareHouseIn where InCode = :c and HouseId = " +
                                      QString::number(house2.HouseId),
                                  p),
              60);
    EXPECT_EQ(Text("select ExecuteBy as t from WareHouseInBill where InCode = '" + code + "'"), QStringLiteral("张三"));
}

TEST_P(GuiWareInBill, AGoodsItemDeletedMeanwhileIsShownAtTheRowsAndTheBillStaysOpen)
{
    const goods::TxfDetail cola = AddWare(drinks, QStringLiteral("可乐"), QStringLiteral("罐"), 5, 2);
    AddRow(beer);
    AddRow(cola);
    Click(bill, "btnWareHouse");
    Child<QComboBox>(bill, "ComboBoxExecuteBy")->setCurrentText(QStringLiteral("张三"));
    Child<QComboBox>(bill, "ComboBoxPermitBy")->setCurrentText(QStringLiteral("王经理"));
    DeleteWare(cola.WareId); // another desk; the cola is on no bill yet
    const int bills = Int("select count(*) from WareHouseInBill");
    Click(bill, "btnOk");
    EXPECT_EQ(Balloon(), QStringLiteral("商品 '可乐' 已经被删除，入库单没有保存。"));
    // The beer row was good, yet nothing is stored: one deleted item stops the whole bill.
    EXPECT_EQ(Int("select count(*) from WareHouseInBill"), bills);
    ASSERT_FALSE(bill.isNull());
    EXPECT_TRUE(bill->isVisible());
    EXPECT_EQ(bill->Items.Count(), 2);
}

TEST_P(GuiWareInBill, ClosingABillWithRowsAsksFirst)
{
    AddRow(beer);
    // Answers only the question raised by btnCancel; the later close() has no scripted answer and
    // goes through.
    Prompt().answers = {false};
    Click(bill, "btnCancel");
    EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认取消该入库单吗？"));
    ASSERT_FALSE(bill.isNull());
    EXPECT_TRUE(bill->isVisible());
    Grab(bill, QStringLiteral("ware_in_bill"), QSize(900, 400));
    bill->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bill.isNull());
}

// TEST_P tests run only for a suite that is instantiated, so this must name the fixture class.
VEXO_WARE_DB_SUITE(GuiWareInBill);

} // namespace
