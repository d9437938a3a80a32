// The goods store, as a hotel sets it up and uses it: in 商品设置 a category with two stocked goods, a
// warehouse and a supplier; a goods-in bill of both goods; a goods-out bill whose quantity the clerk first
// types above what the batch holds (the notice, and the quantity cut down to the stock); the stock state
// queried and its report saved as a PDF file and read back. And a guest's consumption picked from the
// goods, with the catalogue opened from the picker to add the item first.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyGrids.h"
#include "tests/journey/JourneyHotelData.h"
#include "tests/journey/JourneyReports.h"

#include "core/ULoginUser.h"
#include "ui/UDBGridEh.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The goods of the journey: name, unit, reference sale price, tax rate (%), reference cost, as typed into
// the catalogue; and what comes in.
struct TGoods {
    const char *name;
    const char *unit;
    const char *price;
    const char *taxRate;
    const char *cost;
    const char *inCount;
};
constexpr TGoods kWine{"红酒", "瓶", "38", "5", "20", "12"};
constexpr TGoods kBeer{"啤酒", "瓶", "8", "5", "3", "24"};

// The text of a cell of a bill's row grid (rows from 1, as the bill numbers them).
QString BillCell(int row, int col)
{
    auto *grid = qobject_cast<QTableWidget *>(TJourney::FindVisible(QStringLiteral("StringGrid1")));
    const QTableWidgetItem *item = grid ? grid->item(row - 1, col) : nullptr;
    return item ? item->text().trimmed() : QString();
}

// Types the text into a cell of a bill's row grid as a clerk does: a double click opens the cell's editor,
// the text replaces what it holds, Enter takes it.
void TypeIntoBillCell(TJourney &j, int row, int col, const QString &text)
{
    j.DoubleClick(j.CellPoint(QStringLiteral("StringGrid1"), row - 1, col));
    j.WaitFor(QStringLiteral("the editor of row %1, column %2 of the bill").arg(row).arg(col), [] {
        auto *grid = qobject_cast<QTableWidget *>(TJourney::FindVisible(QStringLiteral("StringGrid1")));
        QWidget *focus = QApplication::focusWidget();
        return grid && qobject_cast<QLineEdit *>(focus) && grid->isAncestorOf(focus);
    });
    j.Retype(text);
    j.Key("Return");
}

// 商品设置 of the settings window: a new goods item typed into the items grid, its 库存商品 cell ticked
// with a double click, 应用.
void AddGoods(TJourney &j, const TGoods &g)
{
    j.ClickOn(QStringLiteral("tbnNewXfDetail"));
    // 商品名称, 计量单位, 参考销售单价, 营业税率, 参考成本单价 from the first column on.
    j.Type(QString::fromUtf8(g.name) + QLatin1Char('\t') + QString::fromUtf8(g.unit) + QLatin1Char('\t') +
           QString::fromLatin1(g.price) + QLatin1Char('\t') + QString::fromLatin1(g.taxRate) + QLatin1Char('\t') +
           QString::fromLatin1(g.cost));
    j.Key("Return");
    const int row = j.OnMain([] {
        TDBGridEh *grid = GridOf(QStringLiteral("DBGridEhXfDetail"));
        return grid && grid->model() ? grid->model()->rowCount() - 1 : -1;
    });
    const int stockedColumn = j.OnMain([] {
        TDBGridEh *grid = GridOf(QStringLiteral("DBGridEhXfDetail"));
        for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
            if (const TColumnEh *col = grid->ColumnOfModelColumn(c); col && col->FieldName() == "BeWareHouse")
                return c;
        return -1;
    });
    if (row < 0 || stockedColumn < 0)
        j.Fail(QStringLiteral("the goods grid has no row or no 库存商品 column"));
    j.ClickCell(QStringLiteral("DBGridEhXfDetail"), row, stockedColumn, true);
    j.Shot(QStringLiteral("goods-") + QString::fromUtf8(g.name));
    j.ClickOn(QStringLiteral("tbnApplyDetail"));
    const QString name = QString::fromUtf8(g.name);
    if (!j.Within(
            [&] {
                return SqlIntNow(QStringLiteral("select count(*) from xfDetailSet where WareName = :n and "
                                                "BeWareHouse = :b and UnitPrice = :p and UnitCost = :c"),
                                 {{"n", name},
                                  {"b", true},
                                  {"p", QString::fromLatin1(g.price).toDouble()},
                                  {"c", QString::fromLatin1(g.cost).toDouble()}}) == 1;
            },
            5000))
        j.Fail(QStringLiteral("the goods item %1 was not stored as a stocked good at %2 (cost %3): \"%4\"")
                   .arg(name, QString::fromLatin1(g.price), QString::fromLatin1(g.cost),
                        SqlText(j, QStringLiteral("select WareName || '|' || coalesce(UnitName, '') || '|' || "
                                                  "cast(UnitPrice as varchar(20)) || '|' || cast(BeWareHouse as "
                                                  "varchar(5)) as v from xfDetailSet order by id desc"))));
}

// A row of the goods-in bill: 入库商品, the goods picked in the picker, the quantity, the supplier and the
// kind of voucher, 确认.
void AddInRow(TJourney &j, const TGoods &g)
{
    j.ClickOn(QStringLiteral("btnNewWareItem"));
    j.WaitShown(QStringLiteral("frmAddWareInItem"));
    j.ClickOn(QStringLiteral("btnWareName"));
    j.WaitShown(QStringLiteral("frmWareSelect"));
    j.Shot(QStringLiteral("picker-") + QString::fromUtf8(g.name));
    j.ClickItem(QStringLiteral("DBGridEh1"), QString::fromUtf8(g.name), true);
    j.WaitGone(QStringLiteral("frmWareSelect"));
    j.WaitFor(QStringLiteral("the goods %1 taken over with its prices").arg(QString::fromUtf8(g.name)), [&] {
        auto *name = qobject_cast<QLineEdit *>(TJourney::FindVisible(QStringLiteral("EditWareName")));
        auto *cost = qobject_cast<QLineEdit *>(TJourney::FindVisible(QStringLiteral("EditUnitCost")));
        return name && cost && name->text() == QString::fromUtf8(g.name) && cost->text() == QString::fromLatin1(g.cost);
    });
    j.Fill(QStringLiteral("EditInCount"), QString::fromLatin1(g.inCount));
    j.Pick(QStringLiteral("ComboBoxVender"), QStringLiteral("华联商贸"));
    j.Pick(QStringLiteral("ComboBoxInvoiceKind"), QStringLiteral("普通发票"));
    j.Shot(QStringLiteral("in-row-") + QString::fromUtf8(g.name));
    j.ClickOn(QStringLiteral("btnOk"));
    j.WaitGone(QStringLiteral("frmAddWareInItem"));
}

// The head of a bill: who handled the goods and who approved it (the administrator, typed).
void FillPeople(TJourney &j)
{
    j.Fill(QStringLiteral("ComboBoxExecuteBy"), BuiltInAdministratorName());
    j.Fill(QStringLiteral("ComboBoxPermitBy"), BuiltInAdministratorName());
}

// The bill's print-out after its save, looked at and closed.
void CloseBillPreview(TJourney &j, const QString &name)
{
    j.WaitShown(QStringLiteral("Tpfrmpreview"), 30000);
    j.Shot(name);
    j.ClickOn(QStringLiteral("tbnClose"));
    j.WaitGone(QStringLiteral("Tpfrmpreview"));
}

} // namespace

TEST(JourneyGoods, TheStoreSetUpStockedIssuedAndReported)
{
    RunProgram({}, [](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        // 商品管理 → 商品设置: the settings window with its goods pages, the catalogue first.
        j.Menu({QStringLiteral("NWareHouse"), QStringLiteral("NWareSetup")});
        j.WaitShown(QStringLiteral("DBGridEhXfKind"));
        j.Shot(QStringLiteral("catalogue"));

        // The category 酒水 (新增 → the name dialog).
        j.ClickOn(QStringLiteral("tbnNewKind"));
        j.WaitShown(QStringLiteral("frmAddWareKind"));
        j.Fill(QStringLiteral("EditWareKind"), QStringLiteral("酒水"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.WaitGone(QStringLiteral("frmAddWareKind"));
        if (SqlInt(j, QStringLiteral("select count(*) from xfKindSet where WareKind = '酒水'")) != 1)
            j.Fail(QStringLiteral("the category 酒水 was not stored"));
        AddGoods(j, kWine);
        AddGoods(j, kBeer);

        // 仓库设置: the warehouse 一号仓库.
        j.ClickItem(QStringLiteral("TreeViewSetOpt"), QStringLiteral("仓库设置"));
        j.WaitShown(QStringLiteral("frmWareHouseSet"));
        j.ClickOn(QStringLiteral("tbnAddNewHouse"));
        j.WaitShown(QStringLiteral("frmAddWareHouse"));
        j.Fill(QStringLiteral("EditHouseName"), QStringLiteral("一号仓库"));
        j.Fill(QStringLiteral("EditHousePlace"), QStringLiteral("地下一层"));
        j.Shot(QStringLiteral("warehouse"));
        j.ClickOn(QStringLiteral("ButtonOk"));
        j.WaitGone(QStringLiteral("frmAddWareHouse"));
        j.WaitFor(QStringLiteral("the warehouse 一号仓库 listed"),
                  [] { return RowsOf(QStringLiteral("DBGridEh1")) == 1; });

        // 供货商设置: the supplier 华联商贸, typed into a new row; closing the settings stores it without a question.
        j.ClickItem(QStringLiteral("TreeViewSetOpt"), QStringLiteral("供货商设置"));
        j.WaitShown(QStringLiteral("frmVenderSetup"));
        j.ClickOn(QStringLiteral("tbnNew"));
        j.Type(QStringLiteral("华联商贸"));
        j.Key("Return");
        j.Shot(QStringLiteral("supplier"));
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("TreeViewSetOpt"));
        if (SqlInt(j, QStringLiteral("select count(*) from Vender where VenderName = '华联商贸'")) != 1)
            j.Fail(QStringLiteral("the supplier 华联商贸 was not stored"));
        j.CheckMainWindow(QStringLiteral("goods-settings"));

        // 商品管理 → 商品入库、出库 → 商品入库: both goods into 一号仓库 from 华联商贸.
        j.Menu({QStringLiteral("NWareHouse"), QStringLiteral("NWareInOut")});
        j.WaitShown(QStringLiteral("DBGridEhWareHouseIn"));
        j.ClickOn(QStringLiteral("tbnAddWareIn"));
        j.WaitShown(QStringLiteral("lblInCode"));
        j.ClickOn(QStringLiteral("btnWareHouse"));
        j.WaitShown(QStringLiteral("tbnSelectHouse"));
        j.ClickItem(QStringLiteral("DBGridEh1"), QStringLiteral("一号仓库"));
        j.ClickOn(QStringLiteral("tbnSelectHouse"));
        j.WaitGone(QStringLiteral("tbnSelectHouse"));
        AddInRow(j, kWine);
        AddInRow(j, kBeer);
        FillPeople(j);
        // 12 × 20.00 = 240.00 and 24 × 3.00 = 72.00.
        if (BillCell(1, 5) != QStringLiteral("￥240.00") || BillCell(2, 5) != QStringLiteral("￥72.00"))
            j.Fail(QStringLiteral("the goods-in rows pay \"%1\" and \"%2\" (expected ￥240.00 and ￥72.00)")
                       .arg(j.OnMain([] { return BillCell(1, 5); }), j.OnMain([] { return BillCell(2, 5); })));
        j.Shot(QStringLiteral("in-bill"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.AnswerBox(QStringLiteral("确认要将入库单"), kOkButtons);
        j.LoginAgain();
        j.AnswerBox(QStringLiteral("商品入库完毕"));
        CloseBillPreview(j, QStringLiteral("in-bill-print"));
        j.WaitGone(QStringLiteral("lblInCode"));
        if (SqlFloat(j, QStringLiteral("select sum(PayMoney) from WareHouseInBill")) != 312.0 ||
            SqlInt(j, QStringLiteral("select count(*) from WareHouseIn where HouseName = '一号仓库' and Vender = "
                                     "'华联商贸' and InCount = CurCount")) != 2)
            j.Fail(QStringLiteral("the goods-in bill was not stored as 2 batches paying 312.00"));

        // The batches queried; 商品出库 docks the goods-out bill; a double click on a batch adds it.
        j.ClickOn(QStringLiteral("tbnQuery"));
        j.WaitFor(QStringLiteral("the two batches listed"),
                  [] { return RowsOf(QStringLiteral("DBGridEhWareHouseIn")) == 2; });
        j.ClickOn(QStringLiteral("tbnAddWareOut"));
        j.WaitShown(QStringLiteral("lblCKCode"));
        for (const TGoods &g : {kWine, kBeer}) {
            const int row = j.OnMain([&] {
                return RowWith(GridOf(QStringLiteral("DBGridEhWareHouseIn")), QStringLiteral("WareName"),
                               QString::fromUtf8(g.name));
            });
            j.ClickCell(QStringLiteral("DBGridEhWareHouseIn"), row, 4, true);
        }
        j.WaitFor(QStringLiteral("both batches in the goods-out bill"),
                  [] { return BillCell(1, 3) == QStringLiteral("红酒") && BillCell(2, 3) == QStringLiteral("啤酒"); });

        // 50 bottles of wine typed where the batch holds 12: the notice, and the quantity cut to 12.
        TypeIntoBillCell(j, 1, 5, QStringLiteral("50"));
        const QString notice = j.AnswerBox(QStringLiteral("当前库存为"));
        if (!notice.contains(QStringLiteral("'红酒' 当前库存为 12 瓶")))
            j.Fail(QStringLiteral("the notice of the stock says \"%1\"").arg(notice));
        j.WaitFor(QStringLiteral("the quantity cut to the 12 in stock, 12 × 38.00 = 456.00"), [] {
            return BillCell(1, 5) == QStringLiteral("12") && BillCell(1, 8) == QStringLiteral("￥456.00");
        });
        j.Shot(QStringLiteral("out-bill-clamped"));
        // The clerk takes 5 of them, and 10 beers.
        TypeIntoBillCell(j, 1, 5, QStringLiteral("5"));
        TypeIntoBillCell(j, 2, 5, QStringLiteral("10"));
        // 5 × 38.00 = 190.00; 10 × 8.00 = 80.00.
        j.WaitFor(QStringLiteral("the amounts 190.00 and 80.00"), [] {
            return BillCell(1, 8) == QStringLiteral("￥190.00") && BillCell(2, 8) == QStringLiteral("￥80.00");
        });
        j.Fill(QStringLiteral("ComboBoxCustomer"), QStringLiteral("餐饮部"));
        FillPeople(j);
        j.Shot(QStringLiteral("out-bill"));
        j.ClickOn(QStringLiteral("ButtonOkToWareOut"));
        j.AnswerBox(QStringLiteral("确认要将出库单"), kOkButtons);
        j.LoginAgain();
        j.AnswerBox(QStringLiteral("商品出库完毕"));
        CloseBillPreview(j, QStringLiteral("out-bill-print"));
        j.WaitGone(QStringLiteral("lblCKCode"));
        // Worked out by hand, tax kind 营业税 at 5 % of the sales:
        //   wine: cost 5 × 20 = 100, sales 190, profit 90, tax 9.50, after tax 80.50;
        //   beer: cost 10 × 3 = 30, sales 80, profit 50, tax 4.00, after tax 46.00;
        //   the bill: cost 130, sales 270, profit 140, tax 13.50, after tax 126.50.
        const QString bill = SqlText(
            j, QStringLiteral("select cast(PayMoney as varchar(20)) || '|' || cast(SellMoney as varchar(20)) || '|' || "
                              "cast(GainBeforeTax as varchar(20)) || '|' || cast(Tax as varchar(20)) || '|' || "
                              "cast(GainAfterTax as varchar(20)) || '|' || Customer as v from WareHouseOutBill"));
        const QStringList sums = bill.split(QLatin1Char('|'));
        if (sums.size() != 6 || !SameMoney(sums[0].toDouble(), 130) || !SameMoney(sums[1].toDouble(), 270) ||
            !SameMoney(sums[2].toDouble(), 140) || !SameMoney(sums[3].toDouble(), 13.5) ||
            !SameMoney(sums[4].toDouble(), 126.5) || sums[5] != QStringLiteral("餐饮部"))
            j.Fail(QStringLiteral("the goods-out bill as stored: \"%1\" (expected 130|270|140|13.5|126.5|餐饮部)")
                       .arg(bill));

        // 商品统计: the stock state of both goods; 12 − 5 = 7 bottles of wine, 24 − 10 = 14 beers left.
        j.ClickTab(QStringLiteral("PageControl1"), QStringLiteral("商品统计"));
        j.ClickOn(QStringLiteral("tbnStateQuery"));
        j.WaitFor(QStringLiteral("the stock state of both goods"),
                  [] { return RowsOf(QStringLiteral("DBGridEhWareHouseState")) == 2; });
        QString state;
        const bool figures = j.Within(
            [&] {
                TDBGridEh *grid = GridOf(QStringLiteral("DBGridEhWareHouseState"));
                const int wine = RowWith(grid, QStringLiteral("WareName"), QStringLiteral("红酒"));
                const int beer = RowWith(grid, QStringLiteral("WareName"), QStringLiteral("啤酒"));
                QStringList seen;
                for (int row : {wine, beer})
                    for (const char *field : {"InCount", "OutCount", "CurCount"})
                        seen << CellText(grid, row, QString::fromLatin1(field));
                for (const char *field : {"PayMoney", "SellMoney", "Tax", "GainAfterTax"})
                    seen << FooterOf(grid, QString::fromLatin1(field));
                state = seen.join(QLatin1Char('|'));
                // Received, issued, left per goods; the footers: paid 240 + 72 = 312, sold 270, tax 13.50,
                // after tax 126.50.
                return seen.mid(0, 6) == QStringList{"12", "5", "7", "24", "10", "14"} &&
                       SameMoney(MoneyOf(seen[6]), 312) && SameMoney(MoneyOf(seen[7]), 270) &&
                       SameMoney(MoneyOf(seen[8]), 13.5) && SameMoney(MoneyOf(seen[9]), 126.5);
            },
            5000);
        j.Shot(QStringLiteral("stock-state"));
        if (!figures)
            j.Fail(QStringLiteral("the stock state shows \"%1\" (expected 12|5|7|24|10|14|312|270|13.5|126.5)")
                       .arg(state));

        // 库存状态: the report saved as a PDF file and read back.
        j.ClickOn(QStringLiteral("tbnHouseStateReport"));
        j.WaitShown(QStringLiteral("Tpfrmpreview"), 30000);
        j.Shot(QStringLiteral("stock-report"));
        QTemporaryDir out;
        // pdftotext gives some characters as their compatibility forms (⼀ for 一): compared after NFKC.
        const QString report =
            SavePreviewAsPdf(j, out.filePath(QStringLiteral("stock.pdf"))).normalized(QString::NormalizationForm_KC);
        const QStringList lines = report.split(QLatin1Char('\n'));
        const auto lineOf = [&lines](const QString &goods) {
            for (const QString &l : lines)
                if (l.contains(goods))
                    return l.simplified();
            return QString();
        };
        const QString wineLine = lineOf(QStringLiteral("红酒"));
        const QString beerLine = lineOf(QStringLiteral("啤酒"));
        if (!report.contains(QStringLiteral("库存状态表")) || !wineLine.contains(QStringLiteral("一号仓库")) ||
            !wineLine.endsWith(QStringLiteral("瓶 12 7")) || !beerLine.endsWith(QStringLiteral("瓶 24 14")))
            j.Fail(QStringLiteral("the stock report read back does not show 红酒 12 → 7 and 啤酒 24 → 14:\n%1")
                       .arg(report.left(3000)));
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("Tpfrmpreview"));

        j.ClickOn(QStringLiteral("tbnStateClose"));
        j.WaitGone(QStringLiteral("DBGridEhWareHouseState"));
        j.CheckMainWindow(QStringLiteral("goods-window"));
        j.ExitProgram();
    });
}

TEST(JourneyGoods, AGuestsConsumptionPickedAfterTheCatalogueWasOpenedFromThePicker)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        const int djlsh = SeedStay(j, QStringLiteral("8103"), QStringLiteral("吴静"), 1);
        j.CheckMainWindow(QStringLiteral("login"));

        // 旅客登记 → 旅客消费 of the guest in 8103 → 新增旅客消费 → "…" (选择商品).
        OpenGoodsPicker(j);

        // 商品设置 from the picker: mineral water added to 酒水 and applied, then 关闭.
        j.ClickOn(QStringLiteral("SpeedButtonEditWare"));
        j.WaitShown(QStringLiteral("frmWareSetupHost"));
        j.WaitFor(QStringLiteral("the goods of 酒水 in the catalogue"),
                  [] { return RowsOf(QStringLiteral("DBGridEhXfDetail")) == 2; });
        AddGoods(j, {"矿泉水", "瓶", "5", "5", "2", ""});
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("frmWareSetupHost"));

        // Back in the picker, which takes input again and offers the new item.
        const bool pickerBack = j.Within(
            [] {
                QWidget *modal = QApplication::activeModalWidget();
                return modal && modal->objectName() == QLatin1String("frmWareSelect") && modal->isEnabled() &&
                       RowsOf(QStringLiteral("DBGridEh1")) == 3;
            },
            5000);
        j.Shot(QStringLiteral("picker-again"));
        if (!pickerBack) {
            std::fprintf(stderr, "journey: after 商品设置 → 关闭 the active modal window is \"%s\"\n",
                         qPrintable(j.ActiveModalTitle()));
            j.Fail(QStringLiteral(
                "freeze after 旅客消费 → 新增旅客消费 → … (选择商品) → 商品设置 → 关闭: the picker does not "
                "come back to take input"));
        }
        j.ClickItem(QStringLiteral("DBGridEh1"), QStringLiteral("矿泉水"), true);
        if (!j.Within([] { return TJourney::FindVisible(QStringLiteral("frmWareSelect")) == nullptr; }, 5000))
            j.Fail(
                QStringLiteral("freeze after 旅客消费 → 新增旅客消费 → … (选择商品) → 商品设置 → 关闭: a double click "
                               "on the new item in the picker does nothing"));

        // Its price comes with it; 3 bottles, 确认: 3 × 5.00 = 15.00, under the item's name and category.
        ConfirmConsumption(j, QStringLiteral("矿泉水"), 5.0, QStringLiteral("3"), [&] {
            if (SqlFloat(j, QStringLiteral("select sum(xfMoney) from QiTaShouFei where djlsh = :d"), {{"d", djlsh}}) !=
                    15.0 ||
                SqlInt(
                    j,
                    QStringLiteral("select count(*) from QiTaShouFei where djlsh = :d and xfMingCheng = '矿泉水' and "
                                   "WareKind = '酒水'"),
                    {{"d", djlsh}}) != 1)
                j.Fail(QStringLiteral("the consumption of 3 × 5.00 of mineral water was not stored for the stay %1")
                           .arg(djlsh));
        });
        j.ExitProgram();
    });
}
