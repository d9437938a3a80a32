// The goods-out bill entry, driven through its controls: batches taken from the stock-batch query, the
// quantity checked when its cell is committed (anything but a whole number of at least 1 refused at the cell
// before the save asks anything; left by Tab without a money balloon), prices and notes typed, and the save
// drawing across two batches with tax and profit, or refused at the grid when another desk drew from a batch
// meanwhile.
#include "tests/support/WindowControls.h"
#include "tests/warehouse/WareFormFixture.h"
#include "warehouse/forms/UWareBillGrid.h"
#include "warehouse/forms/UfrmWareOutBill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

const QString kNoCount = QStringLiteral("出库数量只能输入大于 0 的整数。");

class GuiWareOutBill : public WareFormTest {
protected:
    void SetUp() override
    {
        WareFormTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        batches = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        batches->SQL.SetText(QStringLiteral("select * from WareHouseIn order by djNum"));
        batches->Open();
        bill = new TfrmWareOutBill(nullptr, batches.get());
        bill->ConfirmLogin = [] { return true; };
        bill->show();
        grid = Child<QTableWidget>(bill, "StringGrid1");
    }
    void TearDown() override
    {
        delete bill.data();
        batches.reset();
        WareFormTest::TearDown();
    }

    // Takes the batch into the bill as the goods window does: it becomes the query's current row.
    void AddBatch(int djNum)
    {
        ASSERT_TRUE(batches->Locate(QStringLiteral("djNum"), djNum));
        Click(bill, "ButtonAddToWareOut");
    }
    // Types the text into the cell's editor; Enter commits it unless asked not to.
    void Type(int row, int col, const QString &text, bool commit = true)
    {
        grid->setCurrentCell(row - 1, col);
        if (!Editor())
            grid->editItem(grid->item(row - 1, col));
        QLineEdit *editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        vexotest::PressKey(editor, Qt::Key_Delete);
        bool ascii = true;
        for (QChar ch : text)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            vexotest::TypeKeys(editor, text);
        else
            editor->insert(text); // the test library types ASCII only
        if (commit)
            vexotest::PressKey(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The open cell editor; null when none is open.
    QLineEdit *Editor() const
    {
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    QString Cell(int row, int col) const { return BillCellText(grid, row, col); }
    // The program's balloon says the text with its tail in the cell (data row from 1), the grid's current cell.
    ::testing::AssertionResult BalloonAtCell(int row, int col, const QString &text) const
    {
        vexotest::PumpEvents();
        const TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
        if (!balloon.isVisible())
            return ::testing::AssertionFailure() << "no balloon shows (\"" << text.toStdString() << "\" expected)";
        if (balloon.Description != text)
            return ::testing::AssertionFailure() << "the balloon says \"" << balloon.Description.toStdString() << "\"";
        if (grid->currentRow() != row - 1 || grid->currentColumn() != col)
            return ::testing::AssertionFailure()
                   << "the current cell is row " << grid->currentRow() + 1 << ", column " << grid->currentColumn();
        const QRect rect = grid->visualItemRect(grid->item(row - 1, col));
        const QPoint tip = grid->viewport()->mapFromGlobal(balloon.TipPoint());
        if (!rect.contains(tip))
            return ::testing::AssertionFailure()
                   << "the balloon points at (" << tip.x() << ", " << tip.y() << "), off the cell";
        return ::testing::AssertionSuccess();
    }
    void FillHead()
    {
        Child<QComboBox>(bill, "ComboBoxCustomer")->setCurrentText(QStringLiteral("308房 王先生"));
        Child<QComboBox>(bill, "ComboBoxExecuteBy")->setCurrentText(QStringLiteral("李四"));
        Child<QComboBox>(bill, "ComboBoxPermitBy")->setCurrentText(QStringLiteral("王五"));
    }

    std::unique_ptr<TADOQuery> batches;
    QPointer<TfrmWareOutBill> bill;
    QTableWidget *grid = nullptr;
};

TEST_P(GuiWareOutBill, BatchesAreTakenFromTheQueryOnceEachWhileTheyHaveStock)
{
    Click(bill, "ButtonOkToWareOut");
    EXPECT_EQ(Prompt().errors.last(), QStringLiteral("请先加入要出库的商品。 "));
    AddBatch(beerBatch1.djNum);
    ASSERT_EQ(bill->Items.Count(), 1);
    EXPECT_EQ(Cell(1, 1), QString::number(beerBatch1.djNum));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("一号库"));
    EXPECT_EQ(Cell(1, 5), QStringLiteral("1"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("￥4.00"));
    EXPECT_EQ(Cell(1, 7), QStringLiteral("8"));
    EXPECT_EQ(Cell(1, 8), QStringLiteral("￥8.00"));
    EXPECT_EQ(Cell(1, 9), QStringLiteral("营业税"));
    // Only the quantity, price and note cells take typing.
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(bool(grid->item(0, c)->flags() & Qt::ItemIsEditable), c == 5 || c == 7 || c == 11) << c;

    AddBatch(beerBatch1.djNum);
    EXPECT_EQ(Prompt().errors.last(),
              QStringLiteral("入库序号为 %1  的商品 '啤酒' 已经加入到出库单中。").arg(beerBatch1.djNum));
    // A batch drawn empty by another bill is refused, also when the query still shows stock.
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(waterBatch2, 10, 3));
    TWareHouseOutBill other = OutHead();
    SaveWareHouseOutBill(other, rows);
    AddBatch(waterBatch2.djNum);
    EXPECT_EQ(Prompt().errors.last(),
              QStringLiteral("入库序号为 %1  的商品 '矿泉水' 库存为零。 ").arg(waterBatch2.djNum));
    EXPECT_EQ(bill->Items.Count(), 1);

    batches->Close();
    Click(bill, "ButtonAddToWareOut");
    EXPECT_EQ(Prompt().errors.last(), QStringLiteral("请先查询库存中要出库的商品."));
}

TEST_P(GuiWareOutBill, TypedCellsAreTakenWhenCommitted)
{
    AddBatch(beerBatch1.djNum);
    // Typing 50 does nothing until the cell is committed; then it is cut to the 10 the batch has.
    Type(1, 5, QStringLiteral("50"), false);
    EXPECT_TRUE(Prompt().told.isEmpty());
    EXPECT_EQ(bill->Items.GetItem(0)->OutCount, 1);
    ASSERT_NE(Editor(), nullptr);
    vexotest::PressKey(Editor(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits the editor in a queued call
    ASSERT_FALSE(Prompt().told.isEmpty());
    EXPECT_EQ(Prompt().told.last(),
              QStringLiteral("入库序号为: %1 的商品 '啤酒' 当前库存为 10 瓶 。 ").arg(beerBatch1.djNum));
    EXPECT_EQ(bill->Items.GetItem(0)->OutCount, 10);
    EXPECT_EQ(Cell(1, 5), QStringLiteral("10"));
    EXPECT_EQ(Cell(1, 8), QStringLiteral("￥80.00"));

    struct Case {
        int col;
        const char *typed;
        int count;
        double price;
        const char *memo;
        const char *money;
    } cases[] = {
        {5, "99999999999", 10, 8, "", "￥80.00"}, // more than a count holds is cut to the stock too
        {5, " 6 ", 6, 8, "", "￥48.00"},
        {7, "9.5", 6, 9.5, "", "￥57.00"},
        {7, "-", 6, 9.5, "", "￥57.00"},          // no number: the price stays
        {7, "", 6, 0, "", "￥0.00"},              // a cleared price is 0
        {11, "  冰镇  ", 6, 0, "冰镇", "￥0.00"}, // the note trimmed
    };
    for (const Case &c : cases) {
        Type(1, c.col, QString::fromUtf8(c.typed));
        const TWareHouseOutItem &r = *bill->Items.GetItem(0);
        EXPECT_EQ(r.OutCount, c.count) << c.typed;
        EXPECT_DOUBLE_EQ(r.UnitPrice, c.price) << c.typed;
        EXPECT_EQ(r.strMemo, QString::fromUtf8(c.memo)) << c.typed;
        EXPECT_EQ(Cell(1, 8), QString::fromUtf8(c.money)) << c.typed;
    }
    // Deleting the only row leaves the caption row and one empty data row.
    Click(bill, "btnDelWareItem");
    EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认删除第 1 行吗？"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(bill->Items.Count(), 0);
}

// The quantity's cell editor types over what Ctrl+A selected in it: "-3" over the 1 shown is -3, not -13.
TEST_P(GuiWareOutBill, AQuantityTypedOverTheSelectionInItsCellReplacesIt)
{
    AddBatch(beerBatch1.djNum);
    grid->setCurrentCell(0, 5);
    grid->editItem(grid->item(0, 5));
    QLineEdit *editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), QStringLiteral("1"));
    vexotest::PressKey(editor, Qt::Key_End);
    vexotest::PressKey(editor, Qt::Key_A, Qt::ControlModifier);
    vexotest::TypeKeys(editor, QStringLiteral("-3"));
    EXPECT_EQ(editor->text(), QStringLiteral("-3"));
    // And a quantity the batch has: 3 over the whole text.
    vexotest::PressKey(editor, Qt::Key_A, Qt::ControlModifier);
    vexotest::TypeKeys(editor, QStringLiteral("3"));
    vexotest::PressKey(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits the editor in a queued call
    EXPECT_EQ(bill->Items.GetItem(0)->OutCount, 3);
}

// The quantity cell left by Tab, as a clerk leaves it: a quantity the batch has goes through without a word
// (no balloon, no box).
TEST_P(GuiWareOutBill, AQuantityTabbedOutOfShowsNoBalloon)
{
    AddBatch(beerBatch1.djNum); // 10 in the batch
    for (const char *typed : {"10", "3"}) {
        SCOPED_TRACE(typed);
        g_BalloonHintMgr->Balloon().HideHint();
        ClearBalloon();
        grid->setCurrentCell(0, 5);
        grid->editItem(grid->item(0, 5));
        QLineEdit *editor = Editor();
        ASSERT_NE(editor, nullptr);
        vexotest::PressKey(editor, Qt::Key_A, Qt::ControlModifier);
        vexotest::TypeKeys(editor, QString::fromLatin1(typed));
        EXPECT_EQ(editor->text(), QString::fromLatin1(typed));
        QTest::keyClick(editor, Qt::Key_Tab);
        vexotest::PumpEvents(); // the delegate commits the editor in a queued call
        EXPECT_FALSE(g_BalloonHintMgr->Balloon().isVisible()) << Balloon().toStdString();
        EXPECT_TRUE(Balloon().isEmpty()) << Balloon().toStdString();
        EXPECT_EQ(bill->Items.GetItem(0)->OutCount, QString::fromLatin1(typed).toInt());
        EXPECT_EQ(Cell(1, 5), QString::fromLatin1(typed));
        EXPECT_NE(grid->currentColumn(), 5) << "Tab left the quantity";
    }
    EXPECT_TRUE(Prompt().told.isEmpty()) << Prompt().told.join('|').toStdString();
}

// A quantity that is no whole number of at least 1 is refused at its cell, in words of a quantity, however the
// clerk leaves the cell (Enter, Tab, or a click on "确认出库" straight away): the entry stays in the cell, the
// row keeps its quantity, and "确认出库" points at the cell again without asking anything or asking for the
// login. Every box is real here: one that shows fails the test. Once the cell holds a good quantity the bill
// goes through.
TEST_P(GuiWareOutBill, AQuantityThatIsNoWholeNumberIsRefusedAtItsCellBeforeAnythingIsAsked)
{
    AddBatch(beerBatch1.djNum);      // 10 left at 8.00
    AddBatch(beerBatch3.djNum);      // 30 left
    Type(2, 7, QStringLiteral("9")); // sold at 9.00
    FillHead();
    prompts.reset(); // the program's own boxes from here on
    vexotest::ModalStepScope noBox(
        [](QWidget *w) { ADD_FAILURE() << "a window showed: " << vexotest::DescribeWindow(w); });
    bill->ConfirmLogin = [] {
        ADD_FAILURE() << "the login was asked";
        return false;
    };

    enum class Leave { Enter, Tab, ClickOk };
    const char *const refused[] = {"-3", "0", "00", "abc", "1e9", "1.5", "+2", "", " "};
    for (const char *typed : refused) {
        for (const Leave leave : {Leave::Enter, Leave::Tab, Leave::ClickOk}) {
            SCOPED_TRACE(std::string("\"") + typed + "\", left by " +
                         (leave == Leave::Enter ? "Enter"
                          : leave == Leave::Tab ? "Tab"
                                                : "a click on 确认出库"));
            g_BalloonHintMgr->Balloon().HideHint();
            ClearBalloon();
            Type(2, 5, QString::fromLatin1(typed), false);
            if (leave != Leave::ClickOk) {
                vexotest::PressKey(Editor(), leave == Leave::Enter ? Qt::Key_Return : Qt::Key_Tab);
                EXPECT_TRUE(BalloonAtCell(2, 5, kNoCount));
                g_BalloonHintMgr->Balloon().HideHint();
                ClearBalloon();
            }
            vexotest::MouseClick(bill, "ButtonOkToWareOut");
            ASSERT_FALSE(bill.isNull());
            EXPECT_TRUE(BalloonAtCell(2, 5, kNoCount));
            EXPECT_EQ(bill->Items.GetItem(1)->OutCount, 1);
            EXPECT_EQ(Cell(2, 5), QString::fromLatin1(typed));
            EXPECT_EQ(Cell(2, 8), QStringLiteral("￥9.00"));
        }
    }
    EXPECT_EQ(Int("select count(*) from WareHouseOut"), 0);

    // A good quantity in its place: taken at once, and the bill goes to its question and the login.
    g_BalloonHintMgr->Balloon().HideHint();
    ClearBalloon();
    Type(2, 5, QStringLiteral("3"));
    EXPECT_TRUE(Balloon().isEmpty()) << Balloon().toStdString();
    EXPECT_EQ(bill->Items.GetItem(1)->OutCount, 3);
    EXPECT_EQ(Cell(2, 5), QStringLiteral("3"));
    EXPECT_EQ(Cell(2, 8), QStringLiteral("￥27.00"));
    Grab(bill, QStringLiteral("ware-out-bill-quantity"), QSize(900, 300));
    prompts = std::make_unique<TPromptScope<WarePrompt>>();
    bool loginAsked = false;
    bill->ConfirmLogin = [&loginAsked] { return loginAsked = true; };
    vexotest::MouseClick(bill, "ButtonOkToWareOut");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bill.isNull());
    EXPECT_EQ(Prompt().questions.size(), 1);
    EXPECT_TRUE(loginAsked);
    EXPECT_EQ(Int("select OutCount from WareHouseOut where djNum = " + QString::number(beerBatch3.djNum)), 3);
    EXPECT_EQ(Int("select OutCount from WareHouseOut where djNum = " + QString::number(beerBatch1.djNum)), 1);
}

TEST_P(GuiWareOutBill, ABillDrawsAcrossTwoBatchesWithTaxAndProfit)
{
    AddBatch(beerBatch1.djNum); // 10 left at 4.00, business tax 5 %
    AddBatch(beerBatch3.djNum); // 30 left at 5.00, value-added tax 17 %
    Type(1, 5, QStringLiteral("10"));
    Type(2, 5, QStringLiteral("5"));
    Type(2, 7, QStringLiteral("9"));
    Click(bill, "ButtonOkToWareOut");
    EXPECT_EQ(Balloon(), QStringLiteral("请输入用户名称。"));
    FillHead();
    Grab(bill, QStringLiteral("ware_out_bill"), QSize(900, 300));
    const QString shown = bill->Bill.OutCode;
    Click(bill, "ButtonOkToWareOut");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(bill.isNull()) << Prompt().errors.join(" | ").toStdString();
    EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认要将出库单 ") + shown + QStringLiteral(" 的商品出库吗？"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("out:") + shown});

    // Batch 1: cost 40, sales 80, before tax 40, tax 80 x 5 % = 4, after tax 36.
    // Batch 3: cost 25, sales 45, before tax 20, tax (45 - 25) x 17 % = 3.4, after tax 16.6.
    TqvSqlParams p;
    p.Add("c", shown, ftString);
    const struct {
        const char *column;
        double value;
    } sums[] = {{"PayMoney", 65}, {"SellMoney", 125}, {"GainBeforeTax", 60}, {"Tax", 7.4}, {"GainAfterTax", 52.6}};
    for (const auto &s : sums) {
        const QString col = QString::fromLatin1(s.column);
        EXPECT_NEAR(g_SqlFunc->QueryFloat("select " + col + " from WareHouseOutBill where OutCode = :c", p), s.value,
                    1e-6)
            << s.column;
        EXPECT_NEAR(g_SqlFunc->QueryFloat("select sum(" + col + ") from WareHouseOut where OutCode = :c", p), s.value,
                    1e-6)
            << s.column;
    }
    EXPECT_NEAR(Float("select Tax from WareHouseOut where djNum = " + QString::number(beerBatch3.djNum)), 3.4, 1e-6);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = " + QString::number(beerBatch1.djNum)), 0);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = " + QString::number(beerBatch3.djNum)), 25);
    EXPECT_EQ(Text("select Customer as t from WareHouseOutBill where OutCode = '" + shown + "'"),
              QStringLiteral("308房 王先生"));
}

TEST_P(GuiWareOutBill, AnOverdrawFoundByTheSaveIsShownAtTheRowAndTheBillStays)
{
    AddBatch(beerBatch1.djNum);
    AddBatch(beerBatch3.djNum);
    Type(2, 5, QStringLiteral("20"));
    FillHead();
    // Another desk issues 15 of batch 3 after the quantity was typed.
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(beerBatch3, 15, 9));
    TWareHouseOutBill other = OutHead();
    SaveWareHouseOutBill(other, rows);

    const int before = Int("select count(*) from WareHouseOut");
    Click(bill, "ButtonOkToWareOut");
    ASSERT_FALSE(bill.isNull());
    EXPECT_TRUE(
        Balloon().startsWith(QStringLiteral("入库序号为: %1 的商品 '啤酒' 当前库存为 15 瓶 。").arg(beerBatch3.djNum)))
        << Balloon().toStdString();
    EXPECT_EQ(bill->CurrentRow(), 2);
    EXPECT_EQ(bill->Items.Count(), 2);
    EXPECT_EQ(Int("select count(*) from WareHouseOut"), before);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = " + QString::number(beerBatch1.djNum)), 10);
    // Typing the quantity again is cut to what is left; then the save goes through.
    Type(2, 5, QStringLiteral("20"));
    EXPECT_EQ(bill->Items.GetItem(1)->OutCount, 15);
    Click(bill, "ButtonOkToWareOut");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bill.isNull());
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = " + QString::number(beerBatch3.djNum)), 0);
}

// The window goes with a quantity typed into a cell editor still open: destroyed outright (its dock going), or
// closed by the operator, who confirms dropping the bill. Nothing typed reaches a window on its way out.
TEST_P(GuiWareOutBill, TheWindowGoesSafelyWithACellEditorOpen)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "destroyed");
        if (!bill) {
            bill = new TfrmWareOutBill(nullptr, batches.get());
            bill->show();
            grid = Child<QTableWidget>(bill, "StringGrid1");
        }
        AddBatch(beerBatch1.djNum);
        Type(1, 5, QStringLiteral("50"), false);
        ASSERT_NE(Editor(), nullptr);
        QPointer<QLineEdit> editor = Editor();
        if (closed) {
            EXPECT_TRUE(bill->close());
            EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认取消该出库单吗？"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete bill.data();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(bill.isNull());
        EXPECT_TRUE(editor.isNull());
        EXPECT_TRUE(Prompt().told.isEmpty()) << Prompt().told.join('|').toStdString(); // the 50 was not checked
    }
}

VEXO_WARE_DB_SUITE(GuiWareOutBill);

} // namespace
