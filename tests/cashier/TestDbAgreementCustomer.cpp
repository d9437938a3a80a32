// The agreement-customer window and the salesman editor on SQLite and PostgreSQL: customers posted through
// the window with the model's checks (a code taken in any letter case is refused), deleted with their member
// prices, the price grid following the customer, the index search, the clean-up of orphan prices on
// closing, and the docked page; salesmen with unique names.
#include "tests/cashier/AgreementFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UCashierLinks.h"
#include "cashier/forms/UfrmAgreementCustomer.h"
#include "cashier/forms/UfrmSalesMan.h"
#include "core/UqvSubsystemLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

class AgreementCustomerWindow : public AgreementTest {
protected:
    void SeedCustomers()
    {
        AddCustomer("HZ001", "杭州华东科技有限公司");
        AddCustomer("HZ002", "杭州西湖旅行社");
        AddCustomer("M%01", "百分号会员");
        AddCustomer("SH100", "上海浦江贸易公司", "王销售");
        AddPrice("HZ001", "豪华单人间", 298);
        AddPrice("HZ002", "豪华单人间", 318);
    }
    QString CurrentCode(TfrmAgreementCustomer &f)
    {
        return vexotest::GridRows(f, "DBGridEhAgreeMember")->FieldByName("AgreementCode")->AsString().trimmed();
    }
};

TEST_P(AgreementCustomerWindow, CustomersArePostedWithTheModelChecksAndDeletedWithTheirPrices)
{
    SeedCustomers();
    TfrmAgreementCustomer form(nullptr, false);
    TDataSet *customers = vexotest::GridRows(form, "DBGridEhAgreeMember");
    TDataSet *prices = vexotest::GridRows(form, "DBGridAgreePrice");
    ASSERT_EQ(customers->RecordCount(), 4);
    EXPECT_EQ(CurrentCode(form), QStringLiteral("HZ001"));
    EXPECT_EQ(prices->RecordCount(), 1); // the prices of the row under the cursor
    EXPECT_DOUBLE_EQ(prices->FieldByName("FangJia")->AsCurrency(), 298.0);
    Grab(form, QStringLiteral("cashmem-agreement-customers"), QSize(1150, 620));

    // A new customer: the price grid is off while it is inserted; a code taken in another letter case is
    // refused and the row stays for correction; a new code posts, and its price list starts empty.
    vexotest::Find<QToolButton>(form, "tbnAdd")->click();
    EXPECT_EQ(customers->State(), dsInsert);
    EXPECT_FALSE(vexotest::Find<TDBGridEh>(form, "DBGridAgreePrice")->isEnabled());
    EXPECT_TRUE(vexotest::Find<QToolButton>(form, "tbnAdd")->isEnabled()); // it stores the row being typed first
    EXPECT_TRUE(vexotest::Find<QToolButton>(form, "tbnApply")->isEnabled());
    customers->FieldByName("AgreementCode")->SetAsString("hz001");
    customers->FieldByName("JDDX")->SetAsString("重复编号公司");
    ClearBalloon();
    vexotest::Click(form, "tbnApply");
    EXPECT_EQ(Balloon(), QStringLiteral("\"会员(协议)编号\" hz001 已经存在。"));
    EXPECT_EQ(customers->State(), dsInsert);
    customers->FieldByName("AgreementCode")->SetAsString("NB200");
    customers->FieldByName("JDDX")->SetAsString(" ");
    vexotest::Click(form, "tbnApply");
    EXPECT_EQ(Balloon(), QStringLiteral("\"会员名称.协议单位\" 不能为空。"));
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    customers->FieldByName("JDDX")->SetAsString("宁波港务集团");
    vexotest::Click(form, "tbnApply");
    EXPECT_EQ(customers->State(), dsBrowse);
    EXPECT_TRUE(vexotest::Find<TDBGridEh>(form, "DBGridAgreePrice")->isEnabled());
    EXPECT_EQ(prices->RecordCount(), 0);
    EXPECT_EQ(Int("select count(*) from AgreementCustomer"), 5);

    // A price row takes the customer's code.
    vexotest::Find<QPushButton>(form, "BitBtnAdd")->click();
    prices->FieldByName("RoomLevel")->SetAsString("豪华单人间");
    prices->FieldByName("FangJia")->SetAsCurrency(280);
    prices->Post();
    EXPECT_EQ(Int("select count(*) from AgreementRoomPrice where AgreementCode = 'NB200'"), 1);

    // Delete with nothing selected warns and deletes nothing.
    vexotest::Find<QToolButton>(form, "tbnDelete")->click();
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("请选择要删除的会员(协议)客户，Ctrl+鼠标左键可选多项。"));
    EXPECT_EQ(Int("select count(*) from AgreementCustomer"), 5);

    // Three selected customers go with their prices, in one step; the list is read again.
    for (const char *code : {"HZ001", "HZ002", "NB200"}) {
        ASSERT_TRUE(customers->Locate("AgreementCode", QString::fromLatin1(code)));
        vexotest::Find<TDBGridEh>(form, "DBGridEhAgreeMember")->SelectedRows().SetCurrentRowSelected(true);
    }
    Prompt().answers = {false};
    vexotest::Find<QToolButton>(form, "tbnDelete")->click();
    EXPECT_EQ(Int("select count(*) from AgreementCustomer"), 5); // answered No
    vexotest::Find<QToolButton>(form, "tbnDelete")->click();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("真的删除所选的会员(协议)客户吗？"));
    EXPECT_EQ(Int("select count(*) from AgreementCustomer"), 2);
    EXPECT_EQ(Int("select count(*) from AgreementRoomPrice"), 0);
    EXPECT_EQ(customers->RecordCount(), 2);
}

TEST_P(AgreementCustomerWindow, IndexFindsACodeBeginningIgnoringCaseAndTakesWildcardsAsText)
{
    SeedCustomers();
    TfrmAgreementCustomer form(nullptr, false);
    struct Case {
        const char *typed;
        const char *expected;
    } cases[] = {{"sh", "SH100"}, {"hz00", "HZ001"}, {"HZ002", "HZ002"},
                 {"m%", "M%01"},  {"%", "M%01"},     {"_Z", "M%01"} /* no code begins with "_Z": the position stays */};
    for (const Case &c : cases) {
        vexotest::Find<QLineEdit>(form, "LabeledEditIndx")->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(CurrentCode(form), QString::fromUtf8(c.expected)) << c.typed;
    }
}

TEST_P(AgreementCustomerWindow, ClosingRemovesOrphanPricesAndTheSettingsPageGetsTheWindow)
{
    SeedCustomers();
    AddPrice("GONE", "豪华单人间", 100);
    TqvSubsystemLinks links;
    InstallCashierLinks(links);
    ASSERT_TRUE(links.MenuCommands.contains(QStringLiteral("NAgreementCustomer")));
    ASSERT_TRUE(HotelWindowLinks().CreateFrmAgreementCustomer);
    QWidget page;
    QWidget *docked = HotelWindowLinks().CreateFrmAgreementCustomer(&page, false);
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(docked->parentWidget(), &page);
    EXPECT_EQ(FrmAgreementCustomer(), docked);
    delete docked;
    EXPECT_EQ(FrmAgreementCustomer(), nullptr);
    EXPECT_EQ(Int("select count(*) from AgreementRoomPrice"), 2);
    EXPECT_EQ(Int("select count(*) from AgreementRoomPrice where AgreementCode = 'GONE'"), 0);
}

// "新增" while a customer is being typed stores that customer first and begins the next, whose code is what is
// typed next; a customer that is refused stays, its refusal in a balloon at the grid, and none is begun.
TEST_P(AgreementCustomerWindow, AddingACustomerStoresTheOneBeingTypedAndTypingGoesIntoTheNewRow)
{
    SeedCustomers();
    TfrmAgreementCustomer form(nullptr, false);
    form.resize(1150, 620);
    form.show();
    QApplication::setActiveWindow(&form);
    TDataSet *customers = vexotest::GridRows(form, "DBGridEhAgreeMember");
    vexotest::MouseClick(form, "tbnAdd");
    ASSERT_EQ(customers->State(), dsInsert);
    vexotest::TypeKeys(vexotest::Find<TDBGridEh>(form, "DBGridEhAgreeMember"), QStringLiteral("NB300\t宁波港务"));
    vexotest::MouseClick(form, "tbnAdd");
    ASSERT_EQ(customers->State(), dsInsert) << "新增 began no row";
    EXPECT_EQ(Int("select count(*) from AgreementCustomer where AgreementCode = 'NB300' and JDDX = '宁波港务'"), 1);
    vexotest::TypeKeys(vexotest::Find<TDBGridEh>(form, "DBGridEhAgreeMember"), QStringLiteral("NB301"));
    ClearBalloon();
    vexotest::MouseClick(form, "tbnAdd"); // no name: refused, the row stays
    EXPECT_EQ(customers->State(), dsInsert);
    EXPECT_EQ(customers->FieldByName("AgreementCode")->AsString(), QStringLiteral("NB301"));
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(form, "DBGridEhAgreeMember"), "JDDX",
                                        QStringLiteral("\"会员名称.协议单位\" 不能为空。")));
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_EQ(Int("select count(*) from AgreementCustomer"), 5);
    Grab(form, QStringLiteral("cashmem-agreement-refused"), QSize(1150, 620));
    vexotest::MouseClick(form, "tbnCancel");
    EXPECT_EQ(customers->State(), dsBrowse);
}

// The customers' and their prices' refusals stand at the cell they name, in the caption of its column, whichever
// way the row is stored (新增, 应用, the clerk leaving the row), and a letter in the price cell alike; nothing is
// told in a box.
TEST_P(AgreementCustomerWindow, EachRefusalStandsAtTheCellItNames)
{
    SeedCustomers();
    TfrmAgreementCustomer form(nullptr, false);
    form.resize(1150, 620);
    form.show();
    QApplication::setActiveWindow(&form);
    auto *members = vexotest::Find<TDBGridEh>(form, "DBGridEhAgreeMember");
    auto *prices = vexotest::Find<TDBGridEh>(form, "DBGridAgreePrice");
    struct TCase {
        const char *what;
        std::function<void()> type; // real clicks and keys
        TDBGridEh *grid;
        const char *field;
        const char *told;
    } cases[] = {
        {"no code, 应用",
         [&] {
             vexotest::MouseClick(form, "tbnAdd");
             vexotest::TypeKeys(members, QStringLiteral("\t无编号公司"));
             vexotest::MouseClick(form, "tbnApply");
         },
         members, "AgreementCode", "\"会员(协议)编号\" 不能为空。"},
        {"a code in use in another case, 新增",
         [&] {
             vexotest::MouseClick(form, "tbnAdd");
             vexotest::TypeKeys(members, QStringLiteral("hz002\t重复公司"));
             vexotest::MouseClick(form, "tbnAdd");
         },
         members, "AgreementCode", "\"会员(协议)编号\" hz002 已经存在。"},
        {"no name, the row left",
         [&] {
             vexotest::MouseClick(form, "tbnAdd");
             vexotest::TypeKeys(members, QStringLiteral("NB500"));
             vexotest::PressKey(members, Qt::Key_Return);
             QTest::keyClick(members, Qt::Key_Up);
         },
         members, "JDDX", "\"会员名称.协议单位\" 不能为空。"},
        {"a price without its room level",
         [&] {
             vexotest::ClickCell(members, 0, "JDDX"); // HZ001 and its one price
             vexotest::MouseClick(form, "BitBtnAdd");
             vexotest::TypeKeys(prices, QStringLiteral("\t280"));
             vexotest::MouseClick(form, "BitBtnAdd");
         },
         prices, "RoomLevel", "\"客房等级\" 不能为空。"},
        {"letters for a price",
         [&] {
             vexotest::ClickCell(prices, 0, "FangJia");
             vexotest::TypeKeys(prices, QStringLiteral("abc"));
             vexotest::PressKey(prices, Qt::Key_Return);
         },
         prices, "FangJia", "\"会员房价\" 须为金额，\"abc\" 不是金额。"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        ClearBalloon();
        Prompt().told.clear();
        Prompt().errors.clear();
        c.type();
        EXPECT_TRUE(vexotest::BalloonAtCell(c.grid, c.field, QString::fromUtf8(c.told)));
        EXPECT_TRUE(Prompt().told.empty() && Prompt().errors.empty()) << "told in a box";
        if (QLatin1String(c.field) == QLatin1String("AgreementCode"))
            Grab(form, QStringLiteral("cashmem-agreement-code-refused"), QSize(1150, 620));
        for (TDBGridEh *g : {prices, members})
            if (TDataSet *ds = g->DataSet(); ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Cancel();
    }
    EXPECT_EQ(Int("select count(*) from AgreementCustomer"), 4);
    EXPECT_EQ(Int("select count(*) from AgreementRoomPrice"), 2);
}

TEST_P(AgreementCustomerWindow, SalesmenHaveUniqueNamesAndABadRowIsDiscardedOnClose)
{
    AddSalesMan("李销售");
    AddSalesMan("王销售", "市场部");
    TfrmSalesMan form(nullptr);
    TDataSet *q = vexotest::GridRows(form, "DBGrid1");
    ASSERT_EQ(q->RecordCount(), 2);
    Grab(form, QStringLiteral("cashmem-salesmen"), QSize(520, 380));

    // A name that exists (in any letter case) is refused and the new row discarded.
    vexotest::Find<QToolButton>(form, "tbnNew")->click();
    q->FieldByName("SalesMan")->SetAsString("王销售");
    vexotest::Click(form, "tbnApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("销售员 王销售 已经存在."));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Int("select count(*) from SalesMember"), 2);

    // Keeping one's own name is accepted; taking another's is refused.
    ASSERT_TRUE(q->Locate("SalesMan", QStringLiteral("李销售")));
    q->Edit();
    q->FieldByName("Department")->SetAsString("大客户部");
    vexotest::Click(form, "tbnApply");
    EXPECT_EQ(q->FieldByName("SalesMan")->AsString().trimmed(), QStringLiteral("李销售")); // the saved row selected
    q->Edit();
    q->FieldByName("SalesMan")->SetAsString("王销售");
    vexotest::Click(form, "tbnApply");
    EXPECT_EQ(Int("select count(*) from SalesMember where SalesMan = '李销售'"), 1);

    // A valid pending row is saved by closing; an invalid one keeps the window open once.
    vexotest::Find<QToolButton>(form, "tbnNew")->click();
    q->FieldByName("SalesMan")->SetAsString("陈销售");
    form.show();
    form.done(QDialog::Accepted);
    EXPECT_EQ(Int("select count(*) from SalesMember where SalesMan = '陈销售'"), 1);
    form.show();
    vexotest::Find<QToolButton>(form, "tbnNew")->click();
    q->FieldByName("SalesMan")->SetAsString("");
    form.done(QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("销售员不能为空."));
    form.done(QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Int("select count(*) from SalesMember"), 3);
}

VEXO_HOTEL_DB_SUITE(AgreementCustomerWindow);
