// The goods store's set-up windows on SQLite and PostgreSQL, driven by their controls: the catalogue
// (repair on opening, categories through their dialog, items in the grid with their check shown at the
// grid, renames that ask, refused deletes, save or discard on closing), the warehouses (set-up and picker)
// and the suppliers.
#include "tests/support/WindowControls.h"
#include "tests/warehouse/WareWindowFixture.h"

#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/UqvWindowPlacement.h"
#include "warehouse/forms/UfrmVenderSetup.h"
#include "warehouse/forms/UfrmWareHouseSet.h"
#include "warehouse/forms/UfrmWareSetup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <functional>

class WareSetupWindows : public WareWindowTest {
protected:
    // Types the text into the grid's cell of the field in the current row, as the cell editor does.
    static void Type(TDBGridEh *grid, const char *field, const QString &text)
    {
        TColumnEh *column = grid->FieldColumns(QString::fromLatin1(field));
        ASSERT_NE(column, nullptr) << field;
        const int row = grid->DataSet()->CurrentRow();
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(row, column->Index()), text)) << field;
    }
    // Answers the category dialog with the name and "确定" (and returns what it showed).
    static void AnswerKindDialog(const QString &name, QString *balloon = nullptr)
    {
        OnModal([name, balloon](QWidget *m) {
            auto *d = qobject_cast<TfrmAddWareKind *>(m);
            ASSERT_NE(d, nullptr);
            vexotest::Find<QLineEdit>(d, "EditWareKind")->setText(name);
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            if (balloon)
                *balloon = Balloon();
            if (d->isVisible())
                vexotest::Find<QPushButton>(d, "btnCancel")->click();
        });
    }
};

TEST_P(WareSetupWindows, OpeningRepairsTheCatalogueAndCategoriesGoThroughTheirDialog)
{
    // An item without a number and one whose category is gone, as older databases have them.
    const QString no = Sql("0", "false");
    Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName, UnitPrice, TaxRate, UnitCost, "
         "BeWareHouse) values (" +
         QString::number(drinks.kindId) + ", '饮料', 0, '果汁', '瓶', 6, 5, 3, " + no + ")");
    Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName, UnitPrice, TaxRate, UnitCost, "
         "BeWareHouse) values (77, '旧类', 50, '口香糖', '条', 2, 5, 1, " +
         no + ")");
    TfrmWareSetup f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品资料设置"));
    EXPECT_GT(Int("select WareId from xfDetailSet where WareName = '果汁'"), water.WareId);
    EXPECT_EQ(Text("select WareKind as t from xfDetailSet where WareName = '口香糖'"), QStringLiteral("未分类"));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("饮料"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhXfDetail")->RecordCount(), 3); // beer, water, juice of 饮料

    // A new category: empty or taken names are refused at the dialog's edit; a good one is current after.
    QString balloon;
    AnswerKindDialog(QStringLiteral("  "), &balloon);
    Command(&f, "tbnNewKind");
    EXPECT_EQ(balloon, QStringLiteral("请输入商品类别名称。"));
    AnswerKindDialog(QStringLiteral("饮料 "), &balloon);
    Command(&f, "tbnNewKind");
    EXPECT_EQ(balloon, QStringLiteral("商品类别名 '饮料' 已经存在。 "));
    AnswerKindDialog(QStringLiteral(" 香烟 "));
    Command(&f, "tbnNewKind");
    EXPECT_EQ(Int("select count(*) from xfKindSet where WareKind = '香烟'"), 1);
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("香烟"));
    EXPECT_TRUE(vexotest::GridRows(f, "DBGridEhXfDetail")->IsEmpty());

    // Renaming: an unchanged name asks nothing; the beer's category is in use (stock rows, a consumption):
    // asked, then carried into every copy; declining changes nothing.
    InsertConsumption(beer);
    vexotest::GridRows(f, "DBGridEhXfKind")->Locate("kindId", drinks.kindId);
    AnswerKindDialog(QStringLiteral("饮料"));
    Command(&f, "tbnModifyXfKind");
    EXPECT_TRUE(Prompt().questions.empty());
    Prompt().answers = {false};
    AnswerKindDialog(QStringLiteral("酒水饮料"));
    Command(&f, "tbnModifyXfKind");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(
        Prompt().questions[0],
        QStringLiteral("修改商品类别名称将同时修改商品出入库记录和旅客消费记录中相同类别标识的类别名称，确认继续吗？"));
    EXPECT_EQ(Text("select WareKind as t from xfKindSet where kindId = " + QString::number(drinks.kindId)),
              QStringLiteral("饮料"));
    AnswerKindDialog(QStringLiteral("酒水饮料"));
    Command(&f, "tbnModifyXfKind");
    for (const char *table : {"xfKindSet", "xfDetailSet", "WareHouseIn", "QiTaShouFei"})
        EXPECT_EQ(Int(QStringLiteral("select count(*) from %1 where WareKind = '饮料'").arg(QLatin1String(table))), 0)
            << table;
    EXPECT_EQ(Text("select WareKind as t from QiTaShouFei"), QStringLiteral("酒水饮料"));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("酒水饮料"));

    // Deleting: the category in use is refused with its message, and so is "未分类" while it holds items.
    Command(&f, "tbnDelKind");
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text,
              QStringLiteral("商品类 '酒水饮料' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    vexotest::GridRows(f, "DBGridEhXfKind")->Locate("WareKind", QStringLiteral("未分类"));
    Prompt().questions.clear();
    Command(&f, "tbnDelKind");
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("商品类 '未分类' 中还有商品，不允许删除，请先删除这些商品。"));
    EXPECT_EQ(Int("select count(*) from xfDetailSet where WareName = '口香糖'"), 1);
    Grab(f, QStringLiteral("ware-setup"));
}

TEST_P(WareSetupWindows, DeletingACategorySaysItsItemsMoveToUnsortedAndMovesThem)
{
    const TxfKind snacks = AddKind(QStringLiteral("零食"));
    AddWare(snacks, QStringLiteral("薯片"), QStringLiteral("袋"), 8, 5);
    AddWare(snacks, QStringLiteral("饼干"), QStringLiteral("盒"), 6, 3);
    const TxfKind empty = AddKind(QStringLiteral("香烟"));
    TfrmWareSetup f(nullptr);
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhXfKind")->Locate("kindId", snacks.kindId));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhXfDetail")->RecordCount(), 2);

    // The question says where the items go; declining changes nothing.
    const QString question =
        QStringLiteral("确认删除商品类 '零食' 吗？\n\n该类中的 2 种商品不会删除，将移到商品类 '未分类' 中。");
    Prompt().answers = {false};
    Command(&f, "tbnDelKind");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0], question);
    EXPECT_EQ(Int("select count(*) from xfKindSet where WareKind = '零食'"), 1);

    // The question as the clerk sees it (the program's own message box), then "确定".
    std::unique_ptr<TqvPrompt> recording = SetQvPrompt(nullptr);
    QString shown;
    OnModal([&](QWidget *m) {
        auto *box = qobject_cast<QMessageBox *>(m);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        Grab(*box, QStringLiteral("ware-setup-delete-kind-question"));
        box->button(QMessageBox::Ok)->click();
    });
    Command(&f, "tbnDelKind");
    SetQvPrompt(std::move(recording));
    EXPECT_EQ(shown, question);
    EXPECT_EQ(Int("select count(*) from xfKindSet where WareKind = '零食'"), 0);
    EXPECT_EQ(Int("select count(*) from xfDetailSet where WareKind = '未分类' and WareName in ('薯片', '饼干')"), 2);
    EXPECT_TRUE(vexotest::GridRows(f, "DBGridEhXfKind")->Locate("WareKind", QStringLiteral("未分类")));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhXfDetail")->RecordCount(), 2);

    // A category without items is asked about as before.
    Prompt().questions.clear();
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhXfKind")->Locate("kindId", empty.kindId));
    Command(&f, "tbnDelKind");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0], QStringLiteral("确认删除商品类 '香烟' 吗？"));
    EXPECT_EQ(Int("select count(*) from xfKindSet where WareKind = '香烟'"), 0);
}

TEST_P(WareSetupWindows, ItemsAreEditedInTheGridWithRefusalsShownThereAndPendingRowsAskedAbout)
{
    TfrmWareSetup f(nullptr);
    f.show();
    TDataSet *items = vexotest::GridRows(f, "DBGridEhXfDetail");
    EXPECT_TRUE(Enabled(&f, "tbnNewXfDetail"));
    EXPECT_FALSE(Enabled(&f, "tbnApplyDetail"));

    // A new item typed into the grid; while it is pending the category commands wait.
    Command(&f, "tbnNewXfDetail");
    EXPECT_TRUE(Enabled(&f, "tbnNewXfDetail")); // it stores the item being typed first
    EXPECT_FALSE(Enabled(&f, "tbnDelXfDetail"));
    EXPECT_FALSE(Enabled(&f, "tbnNewKind"));
    EXPECT_FALSE(Enabled(&f, "tbnModifyXfKind"));
    EXPECT_FALSE(Enabled(&f, "tbnDelKind"));
    EXPECT_TRUE(Enabled(&f, "tbnApplyDetail"));
    EXPECT_TRUE(Enabled(&f, "tbnCancelDetail"));
    EXPECT_FALSE(vexotest::Find<TDBGridEh>(f, "DBGridEhXfKind")->isEnabled());
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail"), "WareName", QStringLiteral(" 啤酒 "));
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail"), "UnitName", QStringLiteral("瓶"));
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail"), "UnitPrice", QStringLiteral("6"));
    // A taken name is shown at the grid, on the name's column; the row stays in insert state.
    ClearBalloon();
    Command(&f, "tbnApplyDetail");
    vexotest::PumpEvents(); // told once the grid stands on the refused row
    EXPECT_EQ(Balloon(), QStringLiteral("\"商品名称\" 啤酒 已经存在。"));
    EXPECT_EQ(items->State(), dsInsert);
    EXPECT_EQ(vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail")->SelectedField()->FieldName().toLower(), "warename");
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail"), "WareName", QStringLiteral("可乐"));
    Command(&f, "tbnApplyDetail");
    EXPECT_EQ(items->State(), dsBrowse);
    EXPECT_TRUE(Enabled(&f, "tbnNewKind"));
    EXPECT_TRUE(vexotest::Find<TDBGridEh>(f, "DBGridEhXfKind")->isEnabled());
    EXPECT_GT(Int("select WareId from xfDetailSet where WareName = '可乐'"), beer.WareId);
    EXPECT_EQ(Int("select kindId from xfDetailSet where WareName = '可乐'"), drinks.kindId);
    EXPECT_EQ(Int("select count(*) from xfDetailSet where WareName = '可乐' and BeWareHouse = " + Sql("0", "false")),
              1);

    // A click on the stocked-goods tick box toggles it and leaves the row in edit; a double click toggles it
    // once; Space on it toggles it.
    TDBGridEh *grid = vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail");
    items->Locate("WareName", QStringLiteral("可乐"));
    const auto cellOf = [&](const char *field) {
        return grid->visualRect(grid->model()->index(items->CurrentRow(), grid->FieldColumns(field)->Index())).center();
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellOf("BeWareHouse"));
    EXPECT_EQ(items->State(), dsEdit);
    EXPECT_TRUE(items->FieldByName("BeWareHouse")->AsBoolean());
    Grab(f, QStringLiteral("ware-setup-editing"));
    Command(&f, "tbnCancelDetail");
    EXPECT_FALSE(items->FieldByName("BeWareHouse")->AsBoolean());
    // A double click as the window system delivers it: press, release, double-click press, release.
    const QPoint tick = cellOf("BeWareHouse");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, tick);
    QMouseEvent second(QEvent::MouseButtonDblClick, tick, grid->viewport()->mapToGlobal(tick), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &second);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, tick);
    EXPECT_TRUE(items->FieldByName("BeWareHouse")->AsBoolean()) << "a double click toggles once";
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(items->FieldByName("BeWareHouse")->AsBoolean());
    Command(&f, "tbnCancelDetail");

    // Deleting: the beer is in stock rows and refused; the cola asks and goes.
    items->Locate("WareName", QStringLiteral("啤酒"));
    Command(&f, "tbnDelXfDetail");
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text,
              QStringLiteral("商品 '啤酒' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    items->Locate("WareName", QStringLiteral("可乐"));
    Prompt().questions.clear();
    Command(&f, "tbnDelXfDetail");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0], QStringLiteral(" 确认删除商品名称\" 可乐\" 吗？"));
    EXPECT_EQ(Int("select count(*) from xfDetailSet where WareName = '可乐'"), 0);

    // Closing with a pending row asks: a refused one keeps the window open, "no" discards it.
    Command(&f, "tbnNewXfDetail");
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEhXfDetail"), "WareName", QStringLiteral("雪碧"));
    Prompt().answers = {true};
    EXPECT_FALSE(f.close());
    vexotest::PumpEvents();
    EXPECT_EQ(Balloon(), QStringLiteral("\"计量单位\" 不能为空。"));
    EXPECT_EQ(items->State(), dsInsert);
    Prompt().answers = {false};
    EXPECT_TRUE(f.close());
    EXPECT_EQ(Int("select count(*) from xfDetailSet where WareName = '雪碧'"), 0);
}

// "新增" of the items and of the suppliers while a row is being typed stores that row first and begins the next,
// which takes what is typed next; a row that is refused stays, its refusal in a balloon at the cell it names
// (and in no box), and none is begun. A letter typed into a number cell is told at that cell alike.
TEST_P(WareSetupWindows, AddingAnItemOrASupplierStoresTheOneBeingTypedAndTypingGoesIntoTheNewRow)
{
    struct Window {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> make;
        const char *grid, *add;
        const char *typed;  // the first row, from its first column
        const char *stored; // counts the first row stored
        const char *next;   // typed into the next row, refused when that one is added to
        const char *field;  // the cell the refusal names
        const char *refusal;
        const char *number; // a number column of the stored row, where letters are typed; empty: none
        const char *letters;
    };
    const Window windows[] = {
        {"items", [] { return std::make_unique<TfrmWareSetup>(nullptr); }, "DBGridEhXfDetail", "tbnNewXfDetail",
         "Cola\tbottle", "select count(*) from xfDetailSet where WareName = 'Cola' and UnitName = 'bottle'", "Soda",
         "UnitName", "\"计量单位\" 不能为空。", "UnitPrice", "\"参考销售单价\" 须为金额，\"abc\" 不是金额。"},
        {"suppliers", [] { return std::make_unique<TfrmVenderSetup>(nullptr); }, "DBGridEh1", "tbnNew", "Hongxing",
         "select count(*) from Vender where VenderName = 'Hongxing'", "\tNingbo", "VenderName",
         "\"单位名称\" 不能为空。", "", ""},
    };
    for (const Window &window : windows) {
        SCOPED_TRACE(window.what);
        std::unique_ptr<QWidget> f = window.make();
        f->resize(900, 520);
        f->show();
        QApplication::setActiveWindow(f.get());
        TDataSet *rows = vexotest::GridRows(f, window.grid);
        auto *grid = vexotest::Find<TDBGridEh>(f, window.grid);
        const int before = rows->RecordCount();
        vexotest::MouseClick(f, window.add);
        ASSERT_EQ(rows->State(), dsInsert);
        vexotest::TypeKeys(grid, QString::fromUtf8(window.typed));
        vexotest::MouseClick(f, window.add);
        ASSERT_EQ(rows->State(), dsInsert) << "新增 began no row";
        EXPECT_EQ(Int(window.stored), 1);
        vexotest::TypeKeys(grid, QString::fromUtf8(window.next));
        ClearBalloon();
        vexotest::MouseClick(f, window.add); // refused: the row stays
        EXPECT_EQ(rows->State(), dsInsert);
        EXPECT_TRUE(vexotest::BalloonAtCell(grid, window.field, QString::fromUtf8(window.refusal)));
        EXPECT_TRUE(Prompt().errors.empty()) << "a box besides the balloon";
        EXPECT_EQ(rows->RecordCount(), before + 2);
        Grab(*f, QStringLiteral("ware-refused-%1").arg(QLatin1String(window.what)));
        rows->Cancel();
        if (!*window.number)
            continue;
        ClearBalloon();
        rows->Last(); // the row stored above
        vexotest::ClickCell(grid, rows->CurrentRow(), window.number);
        vexotest::TypeKeys(grid, QStringLiteral("abc"));
        vexotest::PressKey(grid, Qt::Key_Return);
        EXPECT_TRUE(vexotest::BalloonAtCell(grid, window.number, QString::fromUtf8(window.letters)));
        EXPECT_TRUE(Prompt().errors.empty()) << "a box besides the balloon";
        rows->Cancel();
    }
}

TEST_P(WareSetupWindows, NoCategoryMeansNoItem)
{
    Exec("delete from xfDetailSet");
    Exec("delete from xfKindSet");
    TfrmWareSetup f(nullptr);
    Command(&f, "tbnNewXfDetail");
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("请先增加商品类别。 "));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhXfDetail")->State(), dsBrowse);
}

// A category named with 100 characters is the current one: its name over the items is cut with "…" to the
// room of the title (whole in its tool tip) at every width of the window, the categories keep their pane,
// and a short name comes whole again.
TEST_P(WareSetupWindows, ALongCategoryNameIsCutInTheTitleAndTheCategoriesKeepTheirPane)
{
    const QString longKind = QStringLiteral(
        "行政楼层客房迷你吧进口酒水饮料、休闲零食、洗漱用品、一次性拖鞋、充电器与转换插头、儿童玩具、纪念品、"
        "本地特产、茶叶礼盒、月饼礼盒、鲜花果篮、雨伞及其他代售商品（按楼层分类，每月盘点，由房务中心统一补货");
    ASSERT_EQ(longKind.size(), 100);
    const TxfKind minibar = AddKind(longKind);
    AddWare(minibar, QStringLiteral("法国波尔多红葡萄酒"), QStringLiteral("瓶"), 298, 150);
    AddWare(minibar, QStringLiteral("苏格兰威士忌（小瓶）"), QStringLiteral("瓶"), 88, 40);
    TfrmWareSetup f(nullptr);
    f.resize(805, 483);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhXfKind")->Locate("kindId", minibar.kindId));
    auto *title = vexotest::Find<QAction>(f, "tbnTitle");
    auto *button = vexotest::Find<QToolButton>(f, "tbnTitle");
    auto *bar = vexotest::Find<QWidget>(f, "QvTitleToolBar1");
    auto *kinds = vexotest::Find<QWidget>(f, "PanelXfLeft");
    for (const int width : {805, 1200, 560, 805}) {
        SCOPED_TRACE(width);
        f.resize(width, 483);
        vexotest::PumpEvents(); // the bar takes its width, then the title its cut, then the bar lays it out
        EXPECT_EQ(f.width(), width) << "the title widened the window";
        EXPECT_EQ(title->toolTip(), longKind);
        const QString shown = title->text();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(longKind.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_GT(shown.size(), width / 40) << "the title has room for more of the name";
        EXPECT_TRUE(button->isVisible()) << "the title went into the bar's overflow";
        EXPECT_LE(button->fontMetrics().horizontalAdvance(shown), button->width() - 4) << shown.toStdString();
        EXPECT_LE(button->geometry().right(), bar->contentsRect().right());
        EXPECT_GE(kinds->width(), 150) << "the categories' pane shrank";
    }
    Grab(f, QStringLiteral("ware-setup-long-kind"));

    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhXfKind")->Locate("kindId", drinks.kindId));
    vexotest::PumpEvents();
    EXPECT_EQ(title->text(), QStringLiteral("饮料"));
    EXPECT_EQ(title->toolTip(), QStringLiteral("饮料"));
}

TEST_P(WareSetupWindows, WarehousesAreAddedRenamedAndDeletedAndPickedByADoubleClick)
{
    TfrmWareHouseSet f(nullptr, 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("仓库设置"));
    EXPECT_EQ(f.findChild<QAction *>("tbnSelectHouse"), nullptr);
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 2);
    const auto answer = [](const QString &name, const QString &place, QString *balloon = nullptr) {
        OnModal([=](QWidget *m) {
            auto *d = qobject_cast<TfrmAddWareHouse *>(m);
            ASSERT_NE(d, nullptr);
            vexotest::Find<QLineEdit>(d, "EditHouseName")->setText(name);
            vexotest::Find<QLineEdit>(d, "EditHousePlace")->setText(place);
            vexotest::Find<QPushButton>(d, "ButtonOk")->click();
            if (balloon)
                *balloon = Balloon();
            if (d->isVisible())
                vexotest::Find<QPushButton>(d, "ButtonCancel")->click();
        });
    };
    // Add: an empty or taken name stays in the dialog; a good one is stored with its creator.
    QString balloon;
    answer(QStringLiteral("  "), QString(), &balloon);
    Command(&f, "tbnAddNewHouse");
    EXPECT_EQ(balloon, QStringLiteral("请输入仓库名称。 "));
    answer(QStringLiteral("一号库"), QString(), &balloon);
    Command(&f, "tbnAddNewHouse");
    EXPECT_EQ(balloon, QStringLiteral("仓库名称： '一号库'  已经存在。  "));
    EXPECT_EQ(Int("select count(*) from WareHouseSet"), 2);
    answer(QStringLiteral(" 冷库 "), QStringLiteral("后院"));
    Command(&f, "tbnAddNewHouse");
    EXPECT_EQ(Text("select CreateBy as t from WareHouseSet where HouseName = '冷库'"), QStringLiteral("系统管理员"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->FieldByName("HouseName")->AsString(), QStringLiteral("冷库"));

    // Change: only the place asks nothing; renaming one with stock rows asks, then carries the name.
    vexotest::GridRows(f, "DBGridEh1")->Locate("HouseId", house1.HouseId);
    answer(QStringLiteral("一号库"), QStringLiteral("一楼东"));
    Command(&f, "tbnModify");
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(Text("select HousePlace as t from WareHouseSet where HouseId = " + QString::number(house1.HouseId)),
              QStringLiteral("一楼东"));
    answer(QStringLiteral("总库"), QStringLiteral("一楼东"));
    Command(&f, "tbnModify");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0],
              QStringLiteral("修改仓库名称将同时修改商品出入库记录中相同仓库标识的仓库名称，确认要修改吗？ "));
    for (const char *table : {"WareHouseIn", "WareHouseInBill"})
        EXPECT_EQ(Int(QStringLiteral("select count(*) from %1 where HouseName = '一号库'").arg(QLatin1String(table))),
                  0)
            << table;
    EXPECT_GT(Int("select count(*) from WareHouseIn where HouseName = '总库'"), 0);
    Grab(f, QStringLiteral("ware-houses"));

    // Delete: the one in use is refused with the message; the new one asks, "no" keeps it, "yes" deletes.
    Command(&f, "tbnDelWareHouse");
    ASSERT_FALSE(Prompt().errors.empty());
    EXPECT_EQ(Prompt().errors.back(), QStringLiteral("‘总库’已经在商品管理业务中使用，不允许删除！"));
    vexotest::GridRows(f, "DBGridEh1")->Locate("HouseName", QStringLiteral("冷库"));
    Prompt().answers = {false};
    Command(&f, "tbnDelWareHouse");
    EXPECT_EQ(Int("select count(*) from WareHouseSet"), 3);
    Command(&f, "tbnDelWareHouse");
    EXPECT_EQ(Int("select count(*) from WareHouseSet"), 2);
    // In set-up mode a double click chooses nothing.
    vexotest::Find<TDBGridEh>(f, "DBGridEh1")->OnDblClick(vexotest::Find<TDBGridEh>(f, "DBGridEh1"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->State(), dsBrowse);

    // Picker: a double click on a row chooses it; "关闭" chooses nothing.
    OnModal([&](QWidget *m) {
        auto *picker = m->findChild<TfrmWareHouseSet *>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择仓库"));
        EXPECT_EQ(m->windowTitle(), QStringLiteral("选择仓库"));
        EXPECT_EQ(picker->findChild<QAction *>("tbnAddNewHouse"), nullptr);
        vexotest::GridRows(picker, "DBGridEh1")->Locate("HouseId", house2.HouseId);
        Grab(*m, QStringLiteral("ware-house-picker"));
        vexotest::Find<TDBGridEh>(picker, "DBGridEh1")->OnDblClick(vexotest::Find<TDBGridEh>(picker, "DBGridEh1"));
    });
    TWareHouse chosen;
    ASSERT_TRUE(SelectWareHouse(nullptr, chosen, QPoint(20, 20)));
    EXPECT_EQ(chosen.HouseId, house2.HouseId);
    EXPECT_EQ(chosen.HouseName, QStringLiteral("二号库"));
    OnModal([&](QWidget *m) { Command(m, "tbnClose"); });
    EXPECT_FALSE(SelectWareHouse(nullptr, chosen, QPoint(20, 20)));
}

// The picker opens below the warehouse box of the goods-in bill. A box so low that the picker only just fits
// below it by the picker's own height does not push its frame off the screen: it opens whole.
TEST_P(WareSetupWindows, ThePickerBelowABoxAtTheFootOfTheScreenOpensWhole)
{
    TqvWindowPlacement placement;
    qApp->installEventFilter(&placement);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame;
    int height = 0;
    const auto pick = [&](QPoint below) {
        OnModal([&](QWidget *m) {
            frame = m->frameGeometry();
            height = m->height();
            Grab(*m, QStringLiteral("ware-house-picker-at-the-foot"));
            Command(m, "tbnClose");
        });
        TWareHouse chosen;
        EXPECT_FALSE(SelectWareHouse(nullptr, chosen, below));
    };
    pick(QPoint(area.left() + 60, area.top() + 20));
    ASSERT_GT(height, 100);
    pick(QPoint(area.left() + 60, area.y() + area.height() - height));
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                                      << " in " << area.width() << "x" << area.height();
}

// "新增仓库" typed as a clerk does: Enter on an empty name, on blanks and on a name taken says why at the name
// field, visibly, and keeps the dialog open with nothing stored; Esc then leaves.
TEST_P(WareSetupWindows, TheWarehouseDialogSaysAtItsNameFieldWhyANameIsNotTaken)
{
    TfrmWareHouseSet f(nullptr, 0);
    f.resize(640, 360);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    struct Typed {
        QString name;
        QString says;
    };
    const Typed typed[] = {
        {QString(), QStringLiteral("请输入仓库名称。 ")},
        {QStringLiteral("   "), QStringLiteral("请输入仓库名称。 ")},
        {QStringLiteral("一号库"), QStringLiteral("仓库名称： '一号库'  已经存在。  ")},
    };
    bool answered = false;
    OnModal([&](QWidget *m) {
        answered = true;
        auto *name = vexotest::Find<QLineEdit>(m, "EditHouseName");
        vexotest::ClickInto(name);
        for (const Typed &t : typed) {
            SCOPED_TRACE(t.name.toStdString());
            ClearBalloon();
            name->selectAll();
            vexotest::PressKey(name, Qt::Key_Delete);
            vexotest::TypeKeys(name, t.name);
            vexotest::PressKey(name, Qt::Key_Return);
            EXPECT_TRUE(vexotest::BalloonAt(name, t.says));
            EXPECT_TRUE(m->isVisible());
        }
        Grab(*m, QStringLiteral("ware-house-name-refused"));
        vexotest::PressKey(name, Qt::Key_Escape);
    });
    vexotest::MouseClick(&f, "tbnAddNewHouse");
    EXPECT_TRUE(answered);
    EXPECT_EQ(Int("select count(*) from WareHouseSet"), 2);
    EXPECT_TRUE(Prompt().told.empty() && Prompt().errors.empty());
}

TEST_P(WareSetupWindows, TheWarehouseDialogPutsTheRecordBackWhenCancelled)
{
    TWareHouse house = house1;
    TfrmAddWareHouse d(nullptr, &house);
    vexotest::Find<QLineEdit>(d, "EditHouseName")->setText(QStringLiteral("  "));
    vexotest::Find<QLineEdit>(d, "EditHousePlace")->setText(QStringLiteral("别处"));
    vexotest::Find<QPushButton>(d, "ButtonOk")->click();
    EXPECT_EQ(Balloon(), QStringLiteral("请输入仓库名称。 "));
    EXPECT_EQ(house.HouseName, QString());
    vexotest::Find<QPushButton>(d, "ButtonCancel")->click();
    EXPECT_EQ(house.HouseName, QStringLiteral("一号库"));
    EXPECT_EQ(house.HousePlace, QStringLiteral("一楼"));
}

TEST_P(WareSetupWindows, SuppliersAreKeptInTheGridAndAPendingOneIsPostedOnLeavingItsRowAndOnClosing)
{
    auto f = std::make_unique<TfrmVenderSetup>(nullptr);
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("供货商设置"));
    TDataSet *venders = vexotest::GridRows(f, "DBGridEh1");
    EXPECT_EQ(venders->RecordCount(), 1);
    // A supplier without a name is refused at the grid and stays in insert state.
    Command(f.get(), "tbnNew");
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), "Area", QStringLiteral("杭州"));
    ClearBalloon();
    try {
        venders->Post();
    } catch (const EAbort &) {
    }
    vexotest::PumpEvents();
    EXPECT_EQ(Balloon(), QStringLiteral("\"单位名称\" 不能为空。"));
    EXPECT_EQ(venders->State(), dsInsert);
    // The same name twice is allowed; the note is edited below the grid.
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), "VenderName", QStringLiteral("红星商贸"));
    vexotest::Find<TDBMemo>(f, "DBMemo1")->setPlainText(QStringLiteral("月结"));
    Grab(*f, QStringLiteral("ware-venders"));
    // Leaving the row saves it, without a question and with the window open.
    vexotest::Find<TDBGridEh>(f, "DBGridEh1")->setFocus();
    QTest::keyClick(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), Qt::Key_Up);
    EXPECT_EQ(venders->State(), dsBrowse);
    EXPECT_EQ(Int("select count(*) from Vender where VenderName = '红星商贸' and StrMemo = '月结'"), 1);
    EXPECT_EQ(Int("select count(*) from Vender where VenderName = '红星商贸'"), 2);
    EXPECT_EQ(Int("select max(VenderId) from Vender"), 2);

    // Closing saves a pending supplier too, without a question; an untouched new row goes away.
    Command(f.get(), "tbnNew");
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), "VenderName", QStringLiteral("蓝天商行"));
    EXPECT_TRUE(f->close());
    EXPECT_EQ(Int("select count(*) from Vender where VenderName = '蓝天商行'"), 1);
    f = std::make_unique<TfrmVenderSetup>(nullptr);
    Command(f.get(), "tbnNew");
    EXPECT_TRUE(f->close());
    EXPECT_EQ(Int("select count(*) from Vender"), 3);
    // A refused one keeps the window open with the reason at the grid, and nothing is lost.
    f = std::make_unique<TfrmVenderSetup>(nullptr);
    f->show();
    Command(f.get(), "tbnNew");
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), "Area", QStringLiteral("宁波"));
    ClearBalloon();
    EXPECT_FALSE(f->close());
    vexotest::PumpEvents();
    EXPECT_EQ(Balloon(), QStringLiteral("\"单位名称\" 不能为空。"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->State(), dsInsert);
    Type(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), "VenderName", QStringLiteral("东海贸易"));
    EXPECT_TRUE(f->close());
    EXPECT_EQ(Int("select count(*) from Vender where VenderName = '东海贸易' and Area = '宁波'"), 1);
    EXPECT_TRUE(Prompt().questions.empty());
    Exec("delete from Vender where VenderName <> '红星商贸'");

    // Deleting asks; an empty list asks and does nothing.
    f = std::make_unique<TfrmVenderSetup>(nullptr);
    Command(f.get(), "tbnDelete");
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除该记录吗？"));
    EXPECT_EQ(Int("select count(*) from Vender"), 1);
    Exec("delete from Vender");
    f = std::make_unique<TfrmVenderSetup>(nullptr);
    Command(f.get(), "tbnDelete");
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 0);
}

VEXO_WARE_DB_SUITE(WareSetupWindows);

// What is typed into the category and warehouse dialogs stops at the characters their columns hold: 300
// characters typed for a new category leave 100 in its box, and 确定 stores exactly those; a warehouse whose
// name was stored longer before is shown whole, and 确认 after taking one character off says at the name's
// box, in its caption's words, that it is still too long, and changes nothing.
TEST_P(WareSetupWindows, TypedNamesStopAtTheirColumnsAndALongerOneIsRefusedAtItsBox)
{
    QString typed;
    while (typed.size() < 300)
        typed += QStringLiteral("进口红葡萄酒及各类洋酒饮料");
    typed = typed.left(300);
    TfrmWareSetup f(nullptr);
    f.show();
    QString shown;
    OnModal([&](QWidget *m) {
        auto *name = vexotest::Find<QLineEdit>(m, "EditWareKind");
        vexotest::ClickAndType(name, typed);
        shown = name->text();
        Grab(*m, QStringLiteral("ware-kind-long-name"));
        vexotest::MouseClick(m, "btnOk");
    });
    Command(&f, "tbnNewKind");
    EXPECT_EQ(shown, typed.left(100));
    EXPECT_TRUE(Prompt().errors.empty());
    TqvSqlParams p;
    p.Add(QStringLiteral("name"), typed.left(100), ftString);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from xfKindSet where WareKind = :name", p.Params()), 1);

    const QString older(120, QChar(0x5E93)); // 库
    p.Add(QStringLiteral("older"), older, ftString);
    { // as an older program stored it, past the program's own check
        QSqlQuery raw(dmConnect->ADOConnection->Database());
        ASSERT_TRUE(raw.exec(QStringLiteral("update WareHouseSet set HouseName = '%1' where HouseId = %2")
                                 .arg(older)
                                 .arg(house2.HouseId)));
    }
    TfrmWareHouseSet houses(nullptr, 0);
    houses.show();
    vexotest::GridRows(houses, "DBGridEh1")->Locate("HouseId", house2.HouseId);
    QString balloon, kept;
    OnModal([&](QWidget *m) {
        auto *name = vexotest::Find<QLineEdit>(m, "EditHouseName");
        kept = name->text();
        vexotest::ClickInto(name);
        vexotest::PressKey(name, Qt::Key_End);
        vexotest::PressKey(name, Qt::Key_Backspace);
        vexotest::MouseClick(m, "ButtonOk");
        balloon = Balloon();
        EXPECT_TRUE(m->isVisible()) << "the dialog closed on a name too long";
        vexotest::MouseClick(m, "ButtonCancel");
    });
    Command(&houses, "tbnModify");
    EXPECT_EQ(kept, older);
    EXPECT_EQ(balloon, QStringLiteral("\"仓库名称\" 最多只能有 100 个字符，这里有 119 个。"));
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from WareHouseSet where HouseName = :older", p.Params()), 1);
}
