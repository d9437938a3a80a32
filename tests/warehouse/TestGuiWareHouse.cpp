// The goods window, driven through its controls: the condition lists, the three queries (stock batches,
// stock-out rows, stock state) and their conditions, results closed when a condition changes, the bill
// windows docked below the batches, the print-outs of each tab, and the batch setting of saved rows with
// its renewed login, its right and its operation-log line.
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/UqvSubsystemLinks.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "tests/support/WindowControls.h"
#include "tests/warehouse/WareFormFixture.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvPickerSources.h"
#include "warehouse/forms/UWareBillGrid.h"
#include "warehouse/forms/UWareHouseLinks.h"
#include "warehouse/forms/UfrmWareHouse.h"
#include "warehouse/forms/UfrmWareInBill.h"
#include "warehouse/forms/UfrmWareOutBill.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Each test drives a real goods window through its named controls and then checks the grids, the
// recorded prompts and print-outs, or the database itself. SetUp saves one stock-out bill and
// opens the window in mode 0; Open replaces that window when a test needs another mode. Login and
// picker dialogs are answered by handlers set on the window, so after Open the picker handler must
// be given again, while the login handler is set by Open itself.
class GuiWareHouse : public WareFormTest {
protected:
    // The stock-out bill is saved before the window opens, so the window starts on stock that has
    // already been drawn: 10 of batch 1 and 2 of batch 3, all sold at 8.00.
    void SetUp() override
    {
        WareFormTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function. Without
        // this check the fixture would go on to save a bill and open a window on a setup that
        // never finished.
        if (IsSkipped() || HasFailure())
            return;
        outBill = SaveBeerOutBill();
        Open(0);
    }
    // The window goes before the base fixture is torn down. After an early return from SetUp the
    // pointer is still null, and deleting null does nothing.
    void TearDown() override
    {
        delete w.data();
        WareFormTest::TearDown();
    }
    void Open(int mode)
    {
        // The old window is deleted before the new one is made. Data set and grid pointers a test
        // took from the old window must be fetched again after this call.
        delete w.data();
        // Mode 0 goes through the constructor without a mode, so the tests also cover that
        // constructor's default.
        w = mode == 0 ? new TfrmWareHouse(nullptr) : new TfrmWareHouse(mode, nullptr);
        // The handler captures the fixture and reads loginAnswer when the window asks, so a test
        // may change the answer after the window is open.
        w->ConfirmLogin = [this] {
            ++loginsAsked;
            return loginAnswer;
        };
        w->resize(1100, 640);
        w->show();
    }

    QAction *Button(const char *name) const { return FormAction(w, QString::fromLatin1(name)); }
    // An ASSERT in a helper ends only the helper: a missing button is reported as a failure, but
    // the calling test runs on. The events are processed here so that queued work of the command
    // is done before the caller checks its result.
    void Press(const char *name)
    {
        QAction *a = Button(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    QComboBox *Box(const char *name) { return Child<QComboBox>(w, name); }
    // The item is found by its shown text, and a missing text fails instead of silently clearing
    // the list with index -1. Choosing the item that is already current emits no change signal, so
    // it does not count as a changed condition.
    void Choose(const char *box, const QString &text)
    {
        QComboBox *b = Box(box);
        const int i = b->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        b->setCurrentIndex(i);
    }
    static QStringList Items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // One column of the open data set, row by row.
    static QStringList Column(TDataSet *ds, const char *field)
    {
        // A closed data set gives an empty list. Reading moves the cursor of the same data set the
        // window uses, so it is put back on the first row at the end; a row located earlier is no
        // longer current afterwards.
        QStringList out;
        if (!ds->Active())
            return out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromLatin1(field))->AsString().trimmed();
        ds->First();
        return out;
    }
    // Adds up the column over all rows and leaves the cursor on the first one. Unlike Column it
    // does not test for a closed data set, so callers assert Active first.
    static double Sum(TDataSet *ds, const char *field)
    {
        double s = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            s += ds->FieldByName(QString::fromLatin1(field))->AsFloat();
        ds->First();
        return s;
    }
    // Selection works through the cursor: each value is located, which makes its row current, and
    // that row is then added to the selection. Earlier selections are cleared first, and the
    // cursor ends on the last value given.
    void SelectRows(TDBGridEh *grid, TDataSet *ds, const char *field, const QStringList &values)
    {
        grid->SelectedRows().Clear();
        for (const QString &v : values) {
            ASSERT_TRUE(ds->Locate(QString::fromLatin1(field), v)) << v.toStdString();
            grid->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    // The picker of a batch setting answered with `value` (or cancelled with an invalid one).
    void PickAnswers(const QVariant &value)
    {
        // The field name is noted before the answer is given, so it is recorded for a cancelled
        // picker too. The value is captured by copy and stays in force for later batch settings
        // until PickAnswers is called again.
        w->PickValue = [this, value](QWidget *, TqvBatchField &field, QPoint) {
            pickedField = field.FieldName();
            if (!value.isValid())
                return false;
            field.SetValue(value);
            return true;
        };
    }
    // The batch-setting lines of the operation log.
    QStringList BatchLogLines()
    {
        // Locals are destroyed in reverse order, so the reader goes before the object it was
        // given. The log is read afresh on each call, which lets a test compare the counts before
        // and after a step.
        QObject anchor;
        TTraceInfo reader(&anchor);
        QStringList lines;
        reader.LoadLog(lines);
        return lines.filter(QStringLiteral("批量设置"));
    }

    // A QPointer turns null when its window is destroyed, whoever destroys it, so deleting through
    // it again in Open or TearDown does no harm.
    QPointer<TfrmWareHouse> w;
    TWareHouseOutBill outBill;
    // Counts on over the whole test, also across windows, so checks compare it with a value taken
    // just before the step.
    int loginsAsked = 0;
    bool loginAnswer = true;
    QString pickedField;
};

TEST_P(GuiWareHouse, ANewWindowListsTheStockedGoodsAndQueriesNothing)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品出入库管理"));
    EXPECT_EQ(Items(Box("ComboBoxWareHouse")), QStringList({"所有仓库", "一号库", "二号库"}));
    EXPECT_EQ(Items(Box("ComboBoxWareKind")), QStringList({"所有类别", "饮料"}));
    EXPECT_EQ(Items(Box("ComboBoxWareName")), QStringList({"所有类别的所有商品", "啤酒", "矿泉水"}));
    EXPECT_FALSE(Child<QCheckBox>(w, "CheckBoxDate")->isChecked());
    EXPECT_EQ(Child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabWareHouseIn"));
    // Filling the condition lists must not open any of the three result sets; that takes a query
    // button.
    for (TDataSet *q : {vexotest::GridRows(w, "DBGridEhWareHouseIn"), vexotest::GridRows(w, "DBGridEhWareHouseOut"),
                        vexotest::GridRows(w, "DBGridEhWareHouseState")})
        EXPECT_FALSE(q->Active());

    // A category chosen lists its own goods under its name.
    Choose("ComboBoxWareKind", QStringLiteral("饮料"));
    EXPECT_EQ(Items(Box("ComboBoxWareName")), QStringList({"饮料的所有商品", "啤酒", "矿泉水"}));
    // Mode 1 only looks: nothing that changes stock shows.
    Open(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("商品查询"));
    // The check fails if a button is either visible or enabled; both must be off in this mode.
    for (const char *name : {"tbnAddWareIn", "tbnAddWareOut", "tbnModifyWareIn", "tbnWareInSelectAll",
                             "tbnWareOutModify", "tbnWareOutSelectAll"}) {
        ASSERT_NE(Button(name), nullptr) << name;
        EXPECT_FALSE(Button(name)->isVisible() || Button(name)->isEnabled()) << name;
    }
    // The query still works in mode 1. The menu is then built by a direct call on the opened data
    // set, with no right click needed.
    Press("tbnQuery");
    w->BuildPopupMenu(vexotest::GridRows(w, "DBGridEhWareHouseIn"));
    // The count keeps the loop from passing on nothing: the batch items must still be in the menu
    // and be disabled, whereas the stock-in command must be absent altogether.
    int batchItems = 0;
    for (QAction *a : vexotest::Find<QMenu>(w, "WarePopMenu")->actions())
        if (a->objectName().startsWith(QStringLiteral("miBatch"))) {
            ++batchItems;
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        } else {
            EXPECT_NE(a->objectName(), QStringLiteral("mitbnAddWareIn"));
        }
    EXPECT_EQ(batchItems, 4); // 进货单价, 销售单价, 税种, 税率
}

TEST_P(GuiWareHouse, TheStockQueryFollowsTheConditionsAndAnyChangeClosesIt)
{
    // The window is not reopened in this test, so this one pointer serves all the queries below.
    TDataSet *in = vexotest::GridRows(w, "DBGridEhWareHouseIn");
    Press("tbnQuery");
    ASSERT_TRUE(in->Active());
    EXPECT_EQ(Column(in, "djNum").size(), 4);
    // With each list on its "all" entry and the dates off there is no restriction to write, yet
    // the condition text still names all three lists.
    EXPECT_TRUE(w->QueryOptions.Where.isEmpty());
    EXPECT_EQ(w->QueryOptions.Condition,
              QStringLiteral(" 仓库：所有仓库 ;商品类别: 所有类别 ;商品名称: 所有类别的所有商品 "));

    struct Case {
        // A null ware leaves the goods list as it stands; only the first case uses it, while the
        // list is still on its first entry.
        const char *house, *ware;
        bool useDate;
        QDate from, to;
        QStringList batches; // "name count" of each batch
    };
    // The last two cases split the four batches by date with no overlap: three on 1 May, one from
    // 2 May on. Bill 2, stamped half a second before midnight, must appear in the first group and
    // not in the second.
    const Case cases[] = {
        {"一号库", nullptr, false, {}, {}, {"啤酒 10", "矿泉水 10", "矿泉水 30"}},
        {"所有仓库", "啤酒", false, {}, {}, {"啤酒 10", "啤酒 30"}},
        // One day covers the whole day: bill 2 was stamped at 23:59:59.5.
        {"所有仓库",
         "所有类别的所有商品",
         true,
         QDate(2024, 5, 1),
         QDate(2024, 5, 1),
         {"啤酒 10", "矿泉水 10", "啤酒 30"}},
        {"所有仓库", "所有类别的所有商品", true, QDate(2024, 5, 2), QDate(2024, 5, 9), {"矿泉水 30"}},
    };
    // Each case must differ from the one before in at least one control, because setting an
    // unchanged value signals nothing and the old result would stay open. The fourth case, for
    // instance, keeps house and goods and changes only the dates.
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QString::fromUtf8(c.house), QString::fromUtf8(c.ware ? c.ware : ""))
                         .toStdString());
        Choose("ComboBoxWareHouse", QString::fromUtf8(c.house));
        if (c.ware)
            Choose("ComboBoxWareName", QString::fromUtf8(c.ware));
        Child<QCheckBox>(w, "CheckBoxDate")->setChecked(c.useDate);
        if (c.useDate) {
            Child<QDateEdit>(w, "DateFromPicker")->setDate(c.from);
            Child<QDateEdit>(w, "DateToPicker")->setDate(c.to);
        }
        EXPECT_FALSE(in->Active()); // the last result went with the change
        Press("tbnQuery");
        ASSERT_TRUE(in->Active());
        QStringList got;
        for (in->First(); !in->Eof(); in->Next())
            got << in->FieldByName("WareName")->AsString().trimmed() + QLatin1Char(' ') +
                       in->FieldByName("InCount")->AsString();
        got.sort(); // rows of one bill come in no particular order
        QStringList expected = c.batches;
        expected.sort();
        EXPECT_EQ(got, expected);
        EXPECT_EQ(w->QueryOptions.UseDate, c.useDate);
    }
    // The text belongs to the last case, which has the dates switched on; the time range is
    // appended only then.
    EXPECT_TRUE(w->QueryOptions.Condition.contains(QStringLiteral("；入库时间：")));

    // A missing selection on the stock tab is shown at its list and nothing is queried.
    Box("ComboBoxWareName")->setCurrentIndex(-1);
    // Index -1 means nothing is chosen, which is not the same as the "all" entry at index 0.
    Press("tbnQuery");
    EXPECT_FALSE(in->Active());
    EXPECT_EQ(Balloon(), QStringLiteral("请选择商品名称。 "));
}

TEST_P(GuiWareHouse, TheStockOutAndStockStateTabsShowTheDrawnBeerWithItsProfit)
{
    auto *pages = Child<QTabWidget>(w, "PageControl1");
    pages->setCurrentWidget(Child<QWidget>(w, "TabWareHouseOut"));
    QCoreApplication::processEvents();
    // The tabs share one date condition, and its caption follows the tab shown.
    EXPECT_EQ(Child<QCheckBox>(w, "CheckBoxDate")->text(), QStringLiteral("出库日期从"));
    Press("tbnOutQuery");
    TDataSet *out = vexotest::GridRows(w, "DBGridEhWareHouseOut");
    ASSERT_TRUE(out->Active());
    EXPECT_EQ(Column(out, "OutCount"), QStringList({"10", "2"}));
    // Sold 12 × 8.00 = 96.00; paid 10 × 4.00 + 2 × 5.00 = 50.00; profit before tax 46.00; tax: batch 1 business
    // tax 5 % of the sale 80.00 = 4.00, batch 3 value-added tax 17 % of (16.00 − 10.00) = 1.02.
    EXPECT_NEAR(Sum(out, "SellMoney"), 96.00, 1e-9);
    // The cost comes from the batch each row was drawn from, not from an average: 12 bottles cost
    // 50.00 here because 10 came at 4.00 and 2 at 5.00.
    EXPECT_NEAR(Sum(out, "PayMoney"), 50.00, 1e-9);
    EXPECT_NEAR(Sum(out, "GainBeforeTax"), 46.00, 1e-9);
    EXPECT_NEAR(Sum(out, "Tax"), 5.02, 1e-9);
    // Profit before tax less tax: 46.00 − 5.02 = 40.98.
    EXPECT_NEAR(Sum(out, "GainAfterTax"), 40.98, 1e-9);
    Grab(w, QStringLiteral("ware_house_out"));

    // The stock tab hides the dates, and leaving it shows them again.
    pages->setCurrentWidget(Child<QWidget>(w, "TabWareHouseState"));
    QCoreApplication::processEvents();
    // Changing the tab counts as a changed condition, so the stock-out result is closed.
    EXPECT_FALSE(out->Active());
    EXPECT_FALSE(Child<QWidget>(w, "PanelDateCondition")->isVisible());
    Press("tbnStateQuery");
    TDataSet *state = vexotest::GridRows(w, "DBGridEhWareHouseState");
    ASSERT_TRUE(state->Active());
    QStringList rows;
    // One row stands for one kind of goods in one house, with its batches added up: the water
    // batches of 10 and 30 give 40. The last figure is what came in less what went out, as in 30 −
    // 2 = 28.
    for (state->First(); !state->Eof(); state->Next())
        rows << QStringLiteral("%1 %2 %3/%4/%5")
                    .arg(state->FieldByName("HouseName")->AsString().trimmed(),
                         state->FieldByName("WareName")->AsString().trimmed(),
                         QString::number(state->FieldByName("InCount")->AsInteger()),
                         QString::number(state->FieldByName("OutCount")->AsInteger()),
                         QString::number(state->FieldByName("CurCount")->AsInteger()));
    // Sorting goes by character code, and the expected list is written in that order, so a new
    // expected row must be put in its sorted place.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"一号库 啤酒 10/10/0", "一号库 矿泉水 40/0/40", "二号库 啤酒 30/2/28"}));
    // The state tab must reach the same total profit as the stock-out rows.
    EXPECT_NEAR(Sum(state, "GainAfterTax"), 40.98, 1e-9);
    Grab(w, QStringLiteral("ware_house_state"));
    pages->setCurrentWidget(Child<QWidget>(w, "TabWareHouseIn"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Child<QWidget>(w, "PanelDateCondition")->isVisible());

    // On the other tabs a missing selection is refused with its message.
    pages->setCurrentWidget(Child<QWidget>(w, "TabWareHouseOut"));
    // Here the refusal arrives as an error prompt, unlike on the stock tab, where it is a balloon
    // at the list.
    Box("ComboBoxWareKind")->setCurrentIndex(-1);
    Press("tbnOutQuery");
    EXPECT_FALSE(out->Active());
    EXPECT_TRUE(Prompt().errors.contains(QStringLiteral("请选择商品类别"))) << Prompt().errors.join('|').toStdString();
}

TEST_P(GuiWareHouse, ThePrintOutsTakeTheCurrentRowOrTheLastQuery)
{
    // Nothing is printed from a closed grid.
    for (const char *name :
         {"tbnHouseInBill", "tbnHouseInBillList", "tbnOutBill", "tbnHouseOutBillList", "tbnHouseStateReport"})
        Press(name);
    // A print command without an open result must do nothing at all; the buttons were all pressed
    // before any query.
    EXPECT_TRUE(printed.isEmpty()) << printed.join('|').toStdString();

    // This house holds a single batch, the beer of bill 2, and a single stock-out row drawn from
    // it. The current row is therefore certain, and the expected codes do not depend on row order.
    Choose("ComboBoxWareHouse", QStringLiteral("二号库"));
    Press("tbnQuery");
    Press("tbnHouseInBill");
    Press("tbnHouseInBillList");
    Child<QTabWidget>(w, "PageControl1")->setCurrentWidget(Child<QWidget>(w, "TabWareHouseOut"));
    Press("tbnOutQuery");
    auto *outGrid = Child<TDBGridEh>(w, "DBGridEhWareHouseOut");
    // The signal is emitted directly instead of simulating a mouse double click, so the test does
    // not depend on where the row is painted.
    emit outGrid->doubleClicked(outGrid->model()->index(0, 1)); // a double click prints the row's bill
    EXPECT_EQ(printed,
              QStringList({QStringLiteral("in:") + bill2.InCode,
                           QStringLiteral("inlist: 仓库：二号库 ;商品类别: 所有类别 ;商品名称: 所有类别的所有商品 "),
                           QStringLiteral("out:") + outBill.OutCode}));
}

TEST_P(GuiWareHouse, TheBillWindowsDockBelowTheBatchesAndADoubleClickFeedsTheStockOutBill)
{
    Press("tbnQuery");
    Press("tbnAddWareOut");
    TfrmWareOutBill *bill = FrmWareOutBill();
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->parentWidget(), Child<QWidget>(w, "PanelDockSite"));
    EXPECT_TRUE(Child<QWidget>(w, "PanelDockSite")->isVisible());
    EXPECT_FALSE(Button("tbnAddWareOut")->isEnabled());
    EXPECT_TRUE(Button("tbnAddWareIn")->isEnabled());

    // The batch under the double click goes into the stock-out bill instead of printing.
    TDataSet *in = vexotest::GridRows(w, "DBGridEhWareHouseIn");
    // Locate makes batch 3 the current row, and the double click below is sent for the grid's
    // current index.
    ASSERT_TRUE(in->Locate(QStringLiteral("djNum"), beerBatch3.djNum));
    auto *grid = Child<TDBGridEh>(w, "DBGridEhWareHouseIn");
    emit grid->doubleClicked(grid->currentIndex());
    QCoreApplication::processEvents();
    auto *rows = Child<QTableWidget>(bill, "StringGrid1");
    ASSERT_EQ(bill->Items.Count(), 1);
    EXPECT_EQ(BillCellText(rows, 1, 1), QString::number(beerBatch3.djNum));
    // The same double click would print the stock-in bill if no stock-out bill were open, so an
    // empty print list shows which path was taken.
    EXPECT_TRUE(printed.isEmpty());
    Grab(w, QStringLiteral("ware_house_docked"));

    // The stock-in bill docks beside it; each button comes back when its window goes.
    Press("tbnAddWareIn");
    ASSERT_NE(FrmWareInBill(), nullptr);
    EXPECT_FALSE(Button("tbnAddWareIn")->isEnabled());
    // Deleting the window directly skips the cancel question that closing a bill asks, and its
    // button must come back all the same.
    delete FrmWareInBill();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Button("tbnAddWareIn")->isEnabled());
    // The stock-out bill is still docked, so the panel stays; it hides only once the last bill
    // window has gone.
    EXPECT_TRUE(Child<QWidget>(w, "PanelDockSite")->isVisible());
    // The answer must be in place before close(), which asks its question during the call.
    Prompt().answers = {true};
    bill->close();
    EXPECT_EQ(Prompt().questions.last(), QStringLiteral("确认取消该出库单吗？"));
    // A deferred delete waits for control to return to an event loop, and the test runs none.
    // Pending deletes are therefore sent by hand before the window is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmWareOutBill(), nullptr);
    EXPECT_TRUE(Button("tbnAddWareOut")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(w, "PanelDockSite")->isVisible());
}

TEST_P(GuiWareHouse, ABatchSettingAsksTheLoginNeedsItsRightAndIsLogged)
{
    TDataSet *in = vexotest::GridRows(w, "DBGridEhWareHouseIn");
    auto *grid = Child<TDBGridEh>(w, "DBGridEhWareHouseIn");
    // Reads the stored costs from the database, not from the grid, so a change shown but not
    // saved, or saved but not shown, cannot mislead the comparison.
    const auto unitCosts = [this] {
        return QStringList(
            {Text(QStringLiteral("select UnitCost from WareHouseIn where djNum = %1").arg(beerBatch1.djNum)),
             Text(QStringLiteral("select UnitCost from WareHouseIn where djNum = %1").arg(beerBatch3.djNum))});
    };
    const QStringList before = unitCosts();

    // Refused at each gate: nothing is written and nothing is logged.
    struct Gate {
        const char *what;
        bool login;
        bool admin;
        bool granted;
        const char *told; // the message of the refusal, if any
    };
    // Each gate isolates one refusal. In the first the user is an administrator, so only the login
    // can stop the setting; in the second the login succeeds and the missing right must stop it.
    const Gate gates[] = {
        {"login refused", false, true, false, nullptr},
        {"no right", true, false, false, "没有 \"批量设置入库、出库商品\" 的操作权限"},
    };
    for (const Gate &g : gates) {
        SCOPED_TRACE(g.what);
        Press("tbnQuery");
        SelectRows(grid, in, "djNum", {QString::number(beerBatch1.djNum), QString::number(beerBatch3.djNum)});
        loginAnswer = g.login;
        g_LoginUser.isAdmin = g.admin;
        g_LoginUser.UserGroup = QStringLiteral("仓管");
        PickAnswers(6.0);
        // Prompts and log lines pile up over the gates, so the checks work with differences from
        // these counts.
        const int asked = loginsAsked, told = Prompt().told.size(), logged = BatchLogLines().size();
        w->BatchSetField(grid, QStringLiteral("UnitCost"));
        // The login is asked exactly once at both gates, including the one where the right is then
        // found missing.
        EXPECT_EQ(loginsAsked, asked + 1);
        EXPECT_EQ(unitCosts(), before);
        EXPECT_EQ(BatchLogLines().size(), logged);
        if (g.told) {
            ASSERT_EQ(Prompt().told.size(), told + 1);
            EXPECT_TRUE(Prompt().told.last().contains(QString::fromUtf8(g.told))) << Prompt().told.last().toStdString();
        }
    }

    // An operator of a group granted the right sets the cost of both beer batches: their amounts and the bills'
    // totals follow (bill 1: 10 × 6.00 + water 20.00 = 80.00; bill 2: 30 × 6.00 = 180.00).
    TqvSqlParams grant;
    // The flag is passed as a typed parameter, so the statement holds no boolean literal and its
    // text is the same for both back ends.
    grant.Add(QStringLiteral("CanUse"), true, ftBoolean);
    g_SqlFunc->ExecSql(QStringLiteral("insert into CaoZuoQuanXian (UserGroup, MenuItemName, BCanUse) "
                                      "values ('仓管', 'WareBatchSet', :CanUse)"),
                       grant);
    Press("tbnQuery");
    // The user is still the non-administrator of group 仓管 left by the last gate, and the picker
    // still answers 6.0. The new grant is thus the only thing that has changed since the refusal.
    SelectRows(grid, in, "djNum", {QString::number(beerBatch1.djNum), QString::number(beerBatch3.djNum)});
    loginAnswer = true;
    const int logged = BatchLogLines().size();
    w->BatchSetField(grid, QStringLiteral("UnitCost"));
    // Letter case is ignored because a database may report field names in its own case; PostgreSQL
    // folds unquoted names to lower case.
    EXPECT_EQ(pickedField.compare(QStringLiteral("UnitCost"), Qt::CaseInsensitive), 0) << pickedField.toStdString();
    EXPECT_NEAR(Float(QStringLiteral("select PayMoney from WareHouseIn where djNum = %1").arg(beerBatch1.djNum)), 60.0,
                1e-9);
    EXPECT_NEAR(Float(QStringLiteral("select PayMoney from WareHouseIn where djNum = %1").arg(beerBatch3.djNum)), 180.0,
                1e-9);
    EXPECT_NEAR(Float(QStringLiteral("select PayMoney from WareHouseInBill where InCode = '%1'").arg(bill1.InCode)),
                80.0, 1e-9);
    EXPECT_NEAR(Float(QStringLiteral("select PayMoney from WareHouseInBill where InCode = '%1'").arg(bill2.InCode)),
                180.0, 1e-9);
    // The water batch shares bill 1 with the first beer batch but was not selected, so its cost of
    // 2.00 must survive the recalculation of that bill.
    EXPECT_NEAR(Float(QStringLiteral("select UnitCost from WareHouseIn where djNum = %1").arg(waterBatch2.djNum)), 2.0,
                1e-9);
    // Two batches set in one go make one log line, which names the column by its caption and lists
    // both batch numbers.
    const QStringList lines = BatchLogLines();
    ASSERT_EQ(lines.size(), logged + 1);
    EXPECT_TRUE(lines.last().contains(QStringLiteral("进货单价")) &&
                lines.last().contains(QString::number(beerBatch1.djNum)) &&
                lines.last().contains(QString::number(beerBatch3.djNum)))
        << lines.last().toStdString();
    // The grid shows the stored rows again.
    ASSERT_TRUE(in->Active());
    // The rows are located again because the setting reloads the result, and the earlier cursor
    // position cannot be relied on.
    ASSERT_TRUE(in->Locate(QStringLiteral("djNum"), beerBatch3.djNum));
    EXPECT_NEAR(in->FieldByName("PayMoney")->AsFloat(), 180.0, 1e-9);

    // A stock-out row's price set likewise recomputes its sale, profit and tax (batch 3: 2 × 9.00 = 18.00,
    // profit 18.00 − 10.00 = 8.00, value-added tax 17 % = 1.36).
    g_LoginUser.isAdmin = true;
    Child<QTabWidget>(w, "PageControl1")->setCurrentWidget(Child<QWidget>(w, "TabWareHouseOut"));
    Press("tbnOutQuery");
    TDataSet *out = vexotest::GridRows(w, "DBGridEhWareHouseOut");
    auto *outGrid = Child<TDBGridEh>(w, "DBGridEhWareHouseOut");
    SelectRows(outGrid, out, "djNum", {QString::number(beerBatch3.djNum)});
    // Replaces the 6.0 still in force from the cost setting above.
    PickAnswers(9.0);
    w->BatchSetField(outGrid, QStringLiteral("UnitPrice"));
    ASSERT_TRUE(out->Locate(QStringLiteral("djNum"), beerBatch3.djNum));
    EXPECT_NEAR(out->FieldByName("SellMoney")->AsFloat(), 18.0, 1e-9);
    EXPECT_NEAR(out->FieldByName("Tax")->AsFloat(), 1.36, 1e-9);
    // Profit after tax is 8.00 − 1.36 = 6.64.
    EXPECT_NEAR(out->FieldByName("GainAfterTax")->AsFloat(), 6.64, 1e-9);
    // The bill total takes in the row that was not selected as well: 10 × 8.00 + 2 × 9.00 = 98.00.
    EXPECT_NEAR(
        Float(QStringLiteral("select SellMoney from WareHouseOutBill where OutCode = '%1'").arg(outBill.OutCode)), 98.0,
        1e-9);
}

TEST_P(GuiWareHouse, TheMenuCommandsOpenANewWindowEachTime)
{
    TqvSubsystemLinks links;
    InstallWareHouseLinks(links);
    QWidget main;
    // The query command appears twice on purpose: its second run must open another window, not
    // bring back the first.
    const struct {
        const char *command;
        int mode;
        const char *title;
    } commands[] = {{"NWareInOut", 0, "商品出入库管理"}, {"NWareQuery", 1, "商品查询"}, {"NWareQuery", 1, "商品查询"}};
    // The opened windows are kept alive until the end. Were one deleted in between, a new window
    // could get its address, and comparing pointers would prove nothing.
    QList<QPointer<TfrmWareHouse>> opened;
    for (const auto &c : commands) {
        ASSERT_TRUE(links.MenuCommands.contains(QString::fromLatin1(c.command))) << c.command;
        links.MenuCommands.value(QString::fromLatin1(c.command))(&main);
        TfrmWareHouse *last = FrmWareHouse();
        ASSERT_NE(last, nullptr);
        EXPECT_FALSE(opened.contains(last)) << c.command;
        EXPECT_EQ(last->Mode, c.mode);
        EXPECT_EQ(last->windowTitle(), QString::fromUtf8(c.title));
        opened << last;
    }
    // The windows are deleted while the main widget they were opened from still exists; a pointer
    // that has already turned null is harmless here.
    for (const QPointer<TfrmWareHouse> &f : opened)
        delete f.data();
    // The fixture's own window is still open at this point, so null also shows that the accessor
    // does not fall back to an earlier window.
    EXPECT_EQ(FrmWareHouse(), nullptr);
}

// Parameterised tests run only once their suite is instantiated, so a new TEST_P class needs a
// line like this too.
VEXO_WARE_DB_SUITE(GuiWareHouse);

} // namespace
