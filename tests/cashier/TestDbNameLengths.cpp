// A name typed into a settings grid or a dialog is stored as far as its column holds, on SQLite and
// PostgreSQL alike: 300 characters typed with the keyboard into the 结帐方式 cell of the settlement styles and
// into the name cell of the suppliers, the cell stops taking them at the column's length and exactly that many
// are stored; every dialog's box of a text column stops typing at its column; a text longer than its column
// that reaches a dialog otherwise (a goods item's unit, a value stored before) is refused at its box, in the
// words of its caption, and nothing is stored.
#include "tests/cashier/CashierStayFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmBuZhang.h"
#include "cashier/forms/UfrmFuKuanJiLu.h"
#include "cashier/forms/UfrmJzStyleSet.h"
#include "cashier/forms/UfrmMoneyHandOver.h"
#include "cashier/forms/UfrmRewardApply.h"
#include "cashier/forms/Ufrmdanweizhichu.h"
#include "core/forms/UfrmSoftClient.h"
#include "core/forms/Ufrminnermailsend.h"
#include "frontdesk/forms/UfrmAddJddx.h"
#include "hotel/UDanWeiZhiChu.h"
#include "ui/UDBGridEh.h"
#include "warehouse/UxfDetail.h"
#include "warehouse/forms/UfrmAddWareInItem.h"
#include "warehouse/forms/UfrmVenderSetup.h"
#include "warehouse/forms/UfrmWareHouseSet.h"
#include "warehouse/forms/UfrmWareSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// 300 characters as a clerk might paste a long name: a company name repeated.
QString ThreeHundredCharacters()
{
    const QString part = QStringLiteral("北京东方国际旅行社有限公司上海分公司会议接待处"); // 23
    QString text;
    while (text.size() < 300)
        text += part;
    return text.left(300);
}

} // namespace

class NameLengths : public CashierStayTest {
protected:
    // The fixture's stay checked out, as its record.
    TRoomOption CheckedOutRecord()
    {
        stay.CalcCharges(true, dmConnect->GetServerTime());
        stay.jzYuan = QStringLiteral("收银员");
        stay.jzStyle = QStringLiteral("现金");
        stay.CheckOut();
        TRoomOption record;
        record.LoadByDjlsh(11, QStringLiteral("LvKeJieZhangJiLu"));
        return record;
    }
    // The program's balloon points into the control.
    static bool BalloonPointsAt(QWidget *control)
    {
        return control->rect().contains(control->mapFromGlobal(g_BalloonHintMgr->Balloon().TipPoint()));
    }
};

TEST_P(NameLengths, ThreeHundredCharactersTypedIntoANameCellStoreWhatTheColumnHolds)
{
    struct Window {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> make;
        const char *add;    // the button that begins a row (its first editable cell takes the keys)
        const char *store;  // the button that stores the row being typed
        const char *stored; // the name stored last
        int holds;          // the characters the column holds (the SQLite script's varchar)
    };
    const Window windows[] = {
        {"settlement styles", [] { return std::make_unique<TfrmJzStyleSet>(nullptr); }, "btnAdd", "btnApply",
         "select JzStyle as v from JzStyle where Id = (select max(Id) from JzStyle)", 50},
        {"suppliers", [] { return std::make_unique<TfrmVenderSetup>(nullptr); }, "tbnNew", "tbnNew",
         "select VenderName as v from Vender where VenderId = (select max(VenderId) from Vender)", 100},
    };
    const QString typed = ThreeHundredCharacters();
    for (const Window &window : windows) {
        SCOPED_TRACE(window.what);
        std::unique_ptr<QWidget> f = window.make();
        f->resize(900, 520);
        f->show();
        QApplication::setActiveWindow(f.get());
        vexotest::MouseClick(f, window.add);
        ASSERT_EQ(vexotest::GridRows(f, "DBGridEh1")->State(), dsInsert);
        vexotest::TypeKeys(vexotest::Find<TDBGridEh>(f, "DBGridEh1"), typed);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr) << "no cell editor took the keys";
        EXPECT_EQ(cell->text(), typed.left(window.holds)) << "the cell stops taking characters";
        Grab(*f, QStringLiteral("name-length-") + QString::fromLatin1(window.add));
        vexotest::MouseClick(f, window.store);
        EXPECT_TRUE(Prompt().errors.empty());
        QStringList stored;
        g_SqlFunc->QueryStrings(QString::fromUtf8(window.stored), QStringLiteral("v"), stored);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().size(), window.holds);
        EXPECT_EQ(stored.first(), typed.left(window.holds));
        vexotest::GridRows(f, "DBGridEh1")->Cancel();
    }
}

// Every dialog's box of a text column takes no more characters typed than the column holds: ten more typed
// than it holds leave exactly what it holds, on either back end.
TEST_P(NameLengths, EveryDialogsTextBoxStopsTypingAtItsColumn)
{
    TFuKuanJiLu payment;
    TMoneyHandOver handOver;
    TRewardJiLu claim;
    TDanWeiZhiChu expense;
    TWareHouse house;
    TxfKind kind;
    TWareHouseInItem row;
    struct Dialog {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> make;
        std::vector<std::pair<const char *, int>> boxes; // object name, the characters its column holds
    };
    const Dialog dialogs[] = {
        {"a payment",
         [&] { return std::make_unique<TfrmAddFuKuanJiLu>(nullptr, payment, stay); },
         {{"ComboBoxFuKuanStyle", 50}, {"EditFuKuanRen", 50}}},
        {"a hand-over item",
         [&] { return std::make_unique<TfrmHandOverItem>(nullptr, handOver); },
         {{"ComboBoxMoneyKind", 50}}},
        {"a commission claim",
         [&] { return std::make_unique<TfrmRewardModify>(nullptr, claim, 0); },
         {{"ComboBoxRewarder", 100}}},
        {"an expense",
         [&] { return std::make_unique<TfrmAddDanWeiZhiChu>(nullptr, expense); },
         {{"PayItemName", 100},
          {"InvoiceKind", 50},
          {"InvoiceNum", 50},
          {"Company", 100},
          {"Payee", 50},
          {"ExecuteBy", 50},
          {"PermitBy", 50}}},
        {"a reception object",
         [] { return std::make_unique<TfrmAddJddx>(nullptr, 0); },
         {{"ComboBoxJDDX", 100}, {"ComboBoxJzDanWei", 100}}},
        {"a warehouse",
         [&] { return std::make_unique<TfrmAddWareHouse>(nullptr, &house); },
         {{"EditHouseName", 100}, {"EditHousePlace", 100}}},
        {"a goods category",
         [&] { return std::make_unique<TfrmAddWareKind>(nullptr, &kind); },
         {{"EditWareKind", 100}}},
        {"a stock-in row",
         [&] { return std::make_unique<TfrmAddWareInItem>(nullptr, &row); },
         {{"ComboBoxVender", 100}, {"ComboBoxInvoiceKind", 100}, {"EditInvoiceNum", 100}, {"ComboBoxPermitBy", 100}}},
        {"the organisation",
         [] { return std::make_unique<TfrmSoftClient>(nullptr); },
         {{"EditClientName", 100}, {"EditPostCode", 20}, {"EditAddress", 200}}},
        {"a mail", [] { return std::make_unique<TfrmInnerMailSend>(nullptr); }, {{"EditMsgTitle", 200}}},
    };
    const QString typed = ThreeHundredCharacters();
    for (const Dialog &d : dialogs) {
        SCOPED_TRACE(d.what);
        std::unique_ptr<QWidget> dialog = d.make();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        for (const auto &[name, holds] : d.boxes) {
            QWidget *box = vexotest::Find(dialog, name);
            auto *combo = qobject_cast<QComboBox *>(box);
            auto *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(box);
            ASSERT_NE(edit, nullptr) << name;
            vexotest::ClickAndType(edit, typed.left(holds + 10));
            EXPECT_EQ(edit->text(), typed.left(holds)) << name;
        }
    }
}

// The make-up entry dialog takes 300 characters typed into its name and unit as far as the consumption
// row's columns hold them (100 and 20); what 确定 hands over is stored whole.
TEST_P(NameLengths, TheMakeUpEntryStopsEachTypedNameAtItsColumn)
{
    TRoomOption record = CheckedOutRecord();
    const QString typed = ThreeHundredCharacters();
    QString shownName, shownUnit;
    OnModal([&](QWidget *m) {
        const auto typeInto = [m](const char *box, const QString &text) {
            auto *edit = vexotest::Find<QLineEdit>(m, box);
            vexotest::ClickAndType(edit, text);
            return edit->text();
        };
        shownName = typeInto("EditXfMingCheng", typed);
        shownUnit = typeInto("EditUnitName", typed.left(40));
        typeInto("EditUnitPrice", QStringLiteral("12.5"));
        Grab(*m, QStringLiteral("makeup-long-names"));
        QTest::mouseClick(vexotest::Find<QDialogButtonBox>(m, "buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    TQiTaShouFei item;
    ASSERT_TRUE(EnterMakeUpCharge(nullptr, item));
    EXPECT_EQ(shownName, typed.left(100));
    EXPECT_EQ(shownUnit, typed.left(20));
    item.AssignStay(record);
    item.BChongZhang = true;
    item.RegTime = dmConnect->GetServerTime();
    item.Insert(false);
    QStringList stored;
    g_SqlFunc->QueryStrings(
        QStringLiteral("select xfMingCheng || '|' || UnitName as v from QiTaShouFei where djlsh = 11"),
        QStringLiteral("v"), stored);
    EXPECT_EQ(stored, QStringList{typed.left(100) + QLatin1Char('|') + typed.left(20)});
}

// 补帐 of a goods item whose unit is longer than a consumption row keeps (the catalogue's column holds 100,
// the consumption's 20): 确认 of the entry dialog refuses it at the unit's box, in its caption's words,
// before anything is asked or stored.
TEST_P(NameLengths, AMakeUpOfAGoodsUnitTheConsumptionCannotKeepIsRefusedAtItsBox)
{
    TRoomOption record = CheckedOutRecord();
    ware.UnitName = QString(50, QChar(0x74F6)); // 瓶
    TqvSqlParams unit;
    unit.Add(QStringLiteral("unit"), ware.UnitName, ftString);
    Exec("update xfDetailSet set UnitName = :unit where WareId = 31", unit);
    TfrmBuZhang window(nullptr, record);
    window.show();
    QString shownUnit, balloon;
    bool pointed = false, stayedOpen = false;
    size_t questions = 0;
    OnModal([&](QWidget *m) {
        vexotest::MouseClick(m, "btnSelWare");
        auto *unitBox = vexotest::Find<QLineEdit>(m, "EditUnitName");
        shownUnit = unitBox->text();
        questions = Prompt().questions.size();
        vexotest::MouseClick(m, "BitBtnOK");
        balloon = Balloon();
        pointed = BalloonPointsAt(unitBox);
        stayedOpen = m->isVisible();
        questions = Prompt().questions.size() - questions;
        Grab(*m, QStringLiteral("makeup-unit-too-long"));
        vexotest::MouseClick(m, "BitBtnCancel");
    });
    vexotest::Click(window, "tbnNew");
    EXPECT_EQ(shownUnit, ware.UnitName);
    EXPECT_EQ(balloon, QStringLiteral("\"计量单位\" 最多只能有 20 个字符，这里有 50 个。"));
    EXPECT_TRUE(pointed);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(questions, 0u) << "asked before the refusal";
    EXPECT_EQ(Count("select count(*) from QiTaShouFei where djlsh = 11"), 0);
}

// An expense stored with a longer item than its column keeps now, changed in another field: the record
// operation refuses the save, and the dialog says so at the item's box in its caption's words.
TEST_P(NameLengths, ARecordOperationsRefusalIsShownAtTheBoxOfItsColumn)
{
    Exec("insert into BuMenSheZhi (BuMenName) values ('客房部')");
    const QString older(120, QChar(0x9879)); // 项
    RawExec(QStringLiteral("insert into DanWeiZhiChu (djNum, BuMenName, PayItemName, PayOutMoney, ExecuteBy) values "
                           "(1, '客房部', '%1', 80, '李四')")
                .arg(older)); // as an older program stored it
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select * from DanWeiZhiChu where djNum = 1"));
    q.Open();
    TDanWeiZhiChu expense;
    expense.LoadFromDataSet(&q);
    q.Close();
    TfrmAddDanWeiZhiChu dialog(nullptr, expense);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *item = vexotest::Find<QLineEdit>(dialog, "PayItemName");
    ASSERT_EQ(item->text(), older); // shown whole
    auto *payee = vexotest::Find<QLineEdit>(dialog, "Payee");
    vexotest::ClickAndType(payee, QStringLiteral("张三"));
    vexotest::MouseClick(dialog, "btnOk");
    EXPECT_EQ(Balloon(), QStringLiteral("\"支出项目\" 最多只能有 100 个字符，这里有 120 个。"));
    EXPECT_TRUE(BalloonPointsAt(item));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().errors.back().toStdString();
    EXPECT_EQ(Count("select count(*) from DanWeiZhiChu where Payee = '张三'"), 0);
    Grab(dialog, QStringLiteral("expense-item-too-long"));
    Grab(g_BalloonHintMgr->Balloon(), QStringLiteral("expense-item-too-long-balloon"));
}

VEXO_HOTEL_DB_SUITE(NameLengths);
