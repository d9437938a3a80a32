// The goods picker on SQLite and PostgreSQL, driven by its controls: categories and their goods, stocked
// goods only, the search (wildcards taken literally, a hit in another category located by its own item),
// choosing and cancelling, the catalogue set-up opened from it, and its place and width on the screen (a long
// category's name cut in its title).
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "tests/warehouse/WareWindowFixture.h"

#include "ui/UDBGridEh.h"
#include "ui/Uqvmdichildmgr.h"
#include "warehouse/forms/UfrmWareSelect.h"
#include "warehouse/forms/UfrmWareSetup.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class WarePickerWindow : public WareWindowTest {
protected:
    void SetUp() override
    {
        WareWindowTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // A second category with one stocked and one unstocked item; the gift box's name begins with the
        // beer's and it comes first in row order.
        snacks = AddKind(QStringLiteral("零食"));
        giftBox = AddWare(snacks, QStringLiteral("啤酒礼盒"), QStringLiteral("盒"), 88, 60, 5, false);
        AddWare(snacks, QStringLiteral("薯片%装"), QStringLiteral("袋"), 6, 3.5, 5, true);
        // 啤酒 (beer) again, now after the gift box in row order.
        Exec("update xfDetailSet set id = id + 100 where WareName = '啤酒'");
        AddKind(QStringLiteral("空类别"));
    }
    static QStringList Nodes(TfrmWareSelect &f)
    {
        QStringList out;
        for (int i = 0; i < vexotest::Find<QTreeWidget>(f, "TreeViewXfKind")->topLevelItemCount(); ++i)
            out << vexotest::Find<QTreeWidget>(f, "TreeViewXfKind")->topLevelItem(i)->text(0);
        return out;
    }
    static QStringList GridNames(TfrmWareSelect &f)
    {
        QStringList out;
        TDataSet *q = vexotest::GridRows(f, "DBGridEh1");
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("WareName")->AsString();
        q->First();
        return out;
    }
    static void ClickNode(TfrmWareSelect &f, const QString &text)
    {
        const QList<QTreeWidgetItem *> found =
            vexotest::Find<QTreeWidget>(f, "TreeViewXfKind")->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        vexotest::Find<QTreeWidget>(f, "TreeViewXfKind")->setCurrentItem(found.first());
        emit vexotest::Find<QTreeWidget>(f, "TreeViewXfKind")->itemClicked(found.first(), 0);
    }
    TxfKind snacks;
    goods::TxfDetail giftBox;
};

TEST_P(WarePickerWindow, CategoriesShowTheirGoodsAndStockedOnlyLeavesTheOthersOut)
{
    goods::TxfDetail result;
    TfrmWareSelect f(nullptr, &result, false, QPoint(0, 0));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("选择商品"));
    EXPECT_EQ(Nodes(f), (QStringList{"所有类别", "饮料", "零食", "空类别"}));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("所有类别"));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnSearchResult")->text(), QStringLiteral("商品搜索"));
    EXPECT_EQ(GridNames(f), (QStringList{"矿泉水", "啤酒礼盒", "薯片%装", "啤酒"}));
    EXPECT_EQ(vexotest::Find<TDBGridEh>(f, "DBGridEh1")->Columns()[0]->Title.Caption(), QStringLiteral("商品名称"));
    ClickNode(f, QStringLiteral("零食"));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("零食"));
    EXPECT_EQ(GridNames(f), (QStringList{"啤酒礼盒", "薯片%装"}));
    ClickNode(f, QStringLiteral("空类别"));
    EXPECT_TRUE(GridNames(f).isEmpty());
    Grab(f, QStringLiteral("ware-picker-empty-kind"));

    TfrmWareSelect stocked(nullptr, &result, true, QPoint(0, 0));
    EXPECT_EQ(Nodes(stocked), (QStringList{"所有类别", "饮料", "零食"}));
    EXPECT_EQ(GridNames(stocked), (QStringList{"矿泉水", "薯片%装", "啤酒"}));
    ClickNode(stocked, QStringLiteral("零食"));
    EXPECT_EQ(GridNames(stocked), (QStringList{"薯片%装"}));
}

TEST_P(WarePickerWindow, TheSearchListsHitsTakesWildcardsLiterallyAndLocatesTheFoundItem)
{
    goods::TxfDetail result;
    TfrmWareSelect f(nullptr, &result, false, QPoint(0, 0));
    const auto search = [&](const QString &text) {
        vexotest::Find<QLineEdit>(f, "EditIndex")->setText(text);
        QTest::keyClick(vexotest::Find<QLineEdit>(f, "EditIndex"), Qt::Key_Return);
        QStringList lines;
        for (int i = 0; i < vexotest::Find<QListWidget>(f, "ListBoxSearchResult")->count(); ++i)
            lines << vexotest::Find<QListWidget>(f, "ListBoxSearchResult")->item(i)->text();
        return lines;
    };
    f.show();
    EXPECT_EQ(search(QStringLiteral("  ")), QStringList{"请输入商品名称中包含的字或词。"});
    EXPECT_TRUE(vexotest::Find<QLineEdit>(f, "EditIndex")->hasFocus() || !QApplication::focusWidget());
    EXPECT_EQ(search(QStringLiteral("%")), QStringList{"薯片%装"});
    EXPECT_EQ(search(QStringLiteral("_")), QStringList{"没有找到满足条件商品！"});
    // Typing empties the result list at once.
    vexotest::Find<QLineEdit>(f, "EditIndex")->setText(QStringLiteral("啤"));
    EXPECT_EQ(vexotest::Find<QListWidget>(f, "ListBoxSearchResult")->count(), 0);

    // Both hits are listed; the first, in the other category, is located at once; the second is the beer
    // itself, not the gift box whose name begins with it.
    EXPECT_EQ(search(QStringLiteral("啤酒")), (QStringList{"啤酒礼盒", "啤酒"}));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("零食"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->FieldByName("WareName")->AsString(), QStringLiteral("啤酒礼盒"));
    emit vexotest::Find<QListWidget>(f, "ListBoxSearchResult")
        ->itemClicked(vexotest::Find<QListWidget>(f, "ListBoxSearchResult")->item(1));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("饮料"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->FieldByName("WareName")->AsString(), QStringLiteral("啤酒"));
    EXPECT_EQ(vexotest::Find<QTreeWidget>(f, "TreeViewXfKind")->currentItem()->text(0), QStringLiteral("饮料"));
    Grab(f, QStringLiteral("ware-picker-search"));

    // A message line locates nothing; while the category shown has no goods, nothing is searched.
    search(QStringLiteral("  "));
    emit vexotest::Find<QListWidget>(f, "ListBoxSearchResult")
        ->itemClicked(vexotest::Find<QListWidget>(f, "ListBoxSearchResult")->item(0));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->FieldByName("WareName")->AsString(), QStringLiteral("啤酒"));
    ClickNode(f, QStringLiteral("空类别"));
    EXPECT_TRUE(search(QStringLiteral("啤酒")).isEmpty());
}

TEST_P(WarePickerWindow, ChoosingFillsTheRecordAndCancellingOrAnEmptyGridLeaveItAsItWas)
{
    // Through SelectWare, as the callers open it: the double click on the found beer chooses it.
    goods::TxfDetail result;
    OnModal([&](QWidget *m) {
        auto *f = qobject_cast<TfrmWareSelect *>(m);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(frmWareSelect(), f);
        vexotest::Find<QLineEdit>(f, "EditIndex")->setText(QStringLiteral("啤酒"));
        vexotest::Find<QPushButton>(f, "btnSearch")->click();
        emit vexotest::Find<QListWidget>(f, "ListBoxSearchResult")
            ->itemClicked(vexotest::Find<QListWidget>(f, "ListBoxSearchResult")->item(1));
        vexotest::Find<TDBGridEh>(f, "DBGridEh1")->OnDblClick(vexotest::Find<TDBGridEh>(f, "DBGridEh1"));
    });
    ASSERT_TRUE(SelectWare(nullptr, &result, false, QPoint(10, 10)));
    EXPECT_EQ(frmWareSelect(), nullptr);
    EXPECT_EQ(result.WareId, beer.WareId);
    EXPECT_EQ(result.kindId, drinks.kindId);
    EXPECT_EQ(result.WareKind, QStringLiteral("饮料"));
    EXPECT_EQ(result.WareName, QStringLiteral("啤酒"));
    EXPECT_EQ(result.UnitName, QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(result.UnitPrice, 8.0);
    EXPECT_DOUBLE_EQ(result.UnitCost, 4.5);
    EXPECT_DOUBLE_EQ(result.TaxRate, 5.0);
    EXPECT_TRUE(result.BeWareHouse);

    // "选择" on an empty category chooses nothing and the picker stays; "取消" leaves the record alone.
    OnModal([&](QWidget *m) {
        auto *f = qobject_cast<TfrmWareSelect *>(m);
        ASSERT_NE(f, nullptr);
        ClickNode(*f, QStringLiteral("空类别"));
        vexotest::Find<QToolButton>(f, "SpeedButtonOk")->click();
        EXPECT_TRUE(f->isVisible());
        vexotest::Find<QToolButton>(f, "SpeedButtonCancel")->click();
    });
    EXPECT_FALSE(SelectWare(nullptr, &result, false, QPoint(10, 10)));
    EXPECT_EQ(result.WareName, QStringLiteral("啤酒"));

    // "选择" with the stocked water current.
    OnModal([&](QWidget *m) {
        auto *f = qobject_cast<TfrmWareSelect *>(m);
        ASSERT_NE(f, nullptr);
        vexotest::Find<QToolButton>(f, "SpeedButtonOk")->click();
    });
    ASSERT_TRUE(SelectWare(nullptr, &result, true, QPoint(10, 10)));
    EXPECT_EQ(result.WareName, QStringLiteral("矿泉水"));
}

TEST_P(WarePickerWindow, TheSetUpOpenedFromThePickerNeedsItsRightAndItsChangesAreOffered)
{
    goods::TxfDetail result;
    TfrmWareSelect f(nullptr, &result, false, QPoint(0, 0));
    f.show();
    // Without the right nothing opens.
    g_LoginUser.Clear();
    vexotest::Find<QToolButton>(f, "SpeedButtonEditWare")->click();
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));

    // With it the set-up shows modally in place of the picker; a category added there is offered after.
    OnModal([&](QWidget *host) {
        EXPECT_FALSE(f.isVisible());
        auto *setup = host->findChild<TfrmWareSetup *>();
        ASSERT_NE(setup, nullptr);
        setup->ExecuteKindDialog = [](const QString &, TxfKind &kind, int) {
            kind.WareKind = QStringLiteral("香烟");
            return true;
        };
        Command(setup, "tbnNewKind");
        Command(setup, "tbnClose");
    });
    vexotest::Find<QToolButton>(f, "SpeedButtonEditWare")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Nodes(f).last(), QStringLiteral("香烟"));
    EXPECT_EQ(vexotest::Find<QAction>(f, "tbnTitle")->text(), QStringLiteral("所有类别"));
}

// From a modal dialog (as the consumption entry opens it): 选择商品 → 商品设置 → an item added → 关闭. The
// picker comes back as the modal window offering the new item and takes the choice; the dialog under it
// and, once both are gone, the window under them take clicks again.
TEST_P(WarePickerWindow, TheSetUpOpenedFromTheModalPickerLeavesNothingBlocked)
{
    QObject scope; // the watches below end with the test
    uitest::CountingWindow main(QStringLiteral("主窗口"));
    QDialog entry(&main);
    entry.setObjectName(QStringLiteral("entry"));
    auto *pick = new QPushButton(QStringLiteral("..."), &entry);
    auto *ok = new QPushButton(QStringLiteral("确认"), &entry);
    ok->move(0, 40);
    QObject::connect(ok, &QPushButton::clicked, &entry, &QDialog::accept);
    goods::TxfDetail result;
    bool chosen = false;
    QObject::connect(pick, &QPushButton::clicked, &entry,
                     [&] { chosen = SelectWare(&entry, &result, false, entry.mapToGlobal(QPoint(0, 30))); });

    QPointer<TfrmWareSelect> picker;
    bool backInPicker = false, pickerShown = false, entryBack = false;
    QStringList offered;
    // The dialog under the picker closed by its own button (by code when it takes no clicks any more).
    const auto closeEntry = [&] {
        entryBack = QApplication::activeModalWidget() == &entry;
        uitest::ClickAsUser(ok);
        if (entry.isVisible())
            entry.reject();
    };
    uitest::OnNextModal(
        &scope,
        [&](QWidget *) {
            uitest::OnNextModal(
                &scope,
                [&](QWidget *modal) {
                    picker = qobject_cast<TfrmWareSelect *>(modal);
                    ASSERT_NE(picker, nullptr);
                    uitest::OnNextModalHolding<TfrmWareSetup>(&scope, [&](QWidget *host) {
                        auto *setup = host->findChild<TfrmWareSetup *>();
                        ASSERT_NE(setup, nullptr);
                        Command(setup, "tbnNewXfDetail");
                        vexotest::GridRows(setup, "DBGridEhXfDetail")
                            ->FieldByName("WareName")
                            ->SetAsString(QStringLiteral("苏打水"));
                        vexotest::GridRows(setup, "DBGridEhXfDetail")
                            ->FieldByName("UnitName")
                            ->SetAsString(QStringLiteral("瓶"));
                        vexotest::GridRows(setup, "DBGridEhXfDetail")->FieldByName("UnitPrice")->SetAsFloat(4);
                        Command(setup, "tbnApplyDetail");
                        Command(setup, "tbnClose");
                    });
                    uitest::ClickAsUser(vexotest::Find<QToolButton>(
                        picker, "SpeedButtonEditWare")); // returns once the set-up is closed
                    // Back in an event loop: the picker's own run still goes on.
                    vexotest::OnNextTurn(
                        [&] {
                            if (!picker || QApplication::activeModalWidget() != picker)
                                return closeEntry();
                            backInPicker = true;
                            pickerShown = picker->isVisible() && picker->isEnabled();
                            offered = GridNames(*picker);
                            vexotest::GridRows(picker, "DBGridEh1")
                                ->Locate(QStringLiteral("WareName"), QStringLiteral("苏打水"));
                            uitest::ClickAsUser(vexotest::Find<QToolButton>(picker, "SpeedButtonOk"));
                            uitest::WhenGone(&scope, picker, closeEntry);
                        },
                        &scope);
                },
                &entry);
            uitest::ClickAsUser(pick);
        },
        &main);
    entry.exec();

    EXPECT_TRUE(backInPicker) << "the picker's modal run ended with the set-up";
    EXPECT_TRUE(pickerShown);
    EXPECT_TRUE(offered.contains(QStringLiteral("苏打水"))) << offered.join(',').toStdString();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(result.WareName, QStringLiteral("苏打水"));
    EXPECT_TRUE(entryBack) << "the dialog under the picker does not take input";
    EXPECT_EQ(entry.result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    uitest::ClickAsUser(main.button);
    EXPECT_EQ(main.clicks, 1) << "the window under the dialogs is still blocked";
}

TEST_P(WarePickerWindow, APickerOpenedAtTheScreensCornerStaysInsideTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    goods::TxfDetail result;
    TfrmWareSelect f(nullptr, &result, false, area.bottomRight() - QPoint(5, 5));
    EXPECT_TRUE(area.contains(f.frameGeometry().topLeft()));
    EXPECT_LE(f.pos().x() + f.width(), area.right() + 1);
    EXPECT_LE(f.pos().y() + f.height(), area.bottom() + 1);
}

// A category of 100 characters, as long as its column takes, clicked in the list: the title shows its name cut
// with "…" and whole in the tool tip, and the picker, opened near the screen's right edge, keeps its width and
// every button of it on the screen.
TEST_P(WarePickerWindow, ALongCategoryIsCutInTheTitleAndThePickerStaysOnTheScreen)
{
    const QString longKind = QStringLiteral(
        "行政楼层客房迷你吧进口酒水饮料、休闲零食、洗漱用品、一次性拖鞋、充电器与转换插头、儿童玩具、纪念品、"
        "本地特产、茶叶礼盒、月饼礼盒、鲜花果篮、雨伞及其他代售商品（按楼层分类，每月盘点，由房务中心统一补货");
    ASSERT_EQ(longKind.size(), 100);
    AddWare(AddKind(longKind), QStringLiteral("进口红酒"), QStringLiteral("瓶"), 168, 90, 5, true);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto onScreen = [&](const QWidget *w, const char *name) {
        const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(area.contains(at)) << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                       << at.height();
    };
    goods::TxfDetail result;
    bool seen = false;
    OnModal([&](QWidget *m) {
        auto *f = qobject_cast<TfrmWareSelect *>(m);
        ASSERT_NE(f, nullptr);
        auto *tree = vexotest::Find<QTreeWidget>(f, "TreeViewXfKind");
        const QList<QTreeWidgetItem *> node = tree->findItems(longKind, Qt::MatchExactly);
        ASSERT_EQ(node.size(), 1);
        tree->scrollToItem(node.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node.first()).center());
        for (int i = 0; i < 5; ++i) // the layouts take the new title, inner ones first
            QCoreApplication::processEvents();
        ASSERT_EQ(GridNames(*f), QStringList{"进口红酒"});
        auto *title = vexotest::Find<QAction>(f, "tbnTitle");
        EXPECT_EQ(title->toolTip(), longKind);
        EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
        EXPECT_TRUE(longKind.startsWith(title->text().chopped(1))) << title->text().toStdString();
        EXPECT_LE(f->width(), 684 + 20);
        EXPECT_TRUE(area.contains(f->frameGeometry())) << f->frameGeometry().x() << "," << f->frameGeometry().width();
        auto *bar = vexotest::Find<QWidget>(f, "QvTitleToolBar2");
        onScreen(bar, "商品搜索");
        onScreen(vexotest::Find<QWidget>(f, "SpeedButtonOk"), "选择");
        onScreen(vexotest::Find<QWidget>(f, "SpeedButtonEditWare"), "商品设置");
        onScreen(vexotest::Find<QWidget>(f, "SpeedButtonCancel"), "取消");
        Grab(*f, QStringLiteral("ware-picker-long-kind"));
        seen = true;
        QTest::mouseClick(vexotest::Find<QToolButton>(f, "SpeedButtonCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(SelectWare(nullptr, &result, false, QPoint(area.right() - 100, area.top() + 40)));
    EXPECT_TRUE(seen);
}

VEXO_WARE_DB_SUITE(WarePickerWindow);
