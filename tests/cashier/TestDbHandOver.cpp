// The shift's money hand-over: items entered, the two operators verified by their own (hashed) login,
// the refusals, the save in one transaction, the list's search, deletion after the re-login and the
// printed list read back from its PDF.
#include "cashier/forms/UfrmMoneyHandOver.h"
#include "core/ULoginUser.h"
#include "platform/db/UADODataSet.h"
#include "reports/UqvReportExport.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Tests the shift's money hand-over from both ends: the dialog that collects items and verifies
// two operators, and the list that searches, prints and deletes saved rows. SetUp stores two
// operators whose passwords the dialog then checks; the list test plants its rows by SQL and needs
// no verification. Item dialogs, reports and the login question are answered through callbacks set
// before the click that triggers them. In the dialog the order is fixed: items first, then the
// giving side, then the taking side, then a confirmation, and only after that are rows written.
class HandOver : public CashierDbTest {
protected:
    void SetUp() override
    {
        CashierDbTest::SetUp();
        // A skip or failure in the base SetUp ends only that function, so it has to be checked
        // here before the database is used.
        if (IsSkipped() || HasFailure())
            return;
        AddOperator(QStringLiteral("收银甲"), QStringLiteral("Pass1"));
        // A Latin name, so that the test can type it in another case.
        AddOperator(QStringLiteral("Cashier"), QStringLiteral("Pass2"));
    }
    // The row is written by TLoginUser itself, so the password is stored in the program's own form
    // and not as a value made up by the test.
    void AddOperator(const QString &name, const QString &password)
    {
        TLoginUser u;
        u.strName = name;
        u.Dept = QStringLiteral("前台");
        u.UserGroup = QStringLiteral("前台组");
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        // The condition matches no row: the query supplies only the columns, ready for Append.
        q->SQL.SetText("select * from Users where 1 = 0");
        q->Open();
        q->Append();
        // Must stand between Append and Post, since it fills the fields of the pending row.
        u.WriteUserToDataSet(q.get(), password);
        q->Post();
    }
    static QLabel *Label(QWidget *w, const char *name) { return w->findChild<QLabel *>(QString::fromLatin1(name)); }
    // Adds an item through the item dialog.
    static void AddItem(TfrmMoneyHandOverVerify &v, const QString &amount, const QString &kind, const QString &memo)
    {
        // The callback refers to this call's arguments and stays installed after the return, so a
        // test must set its own RunItemDialog before it opens the item dialog in another way.
        v.RunItemDialog = [&](TfrmHandOverItem &d) {
            vexotest::Find<QLineEdit>(d, "EditHandOverMoney")->setText(amount);
            vexotest::Find<QComboBox>(d, "ComboBoxMoneyKind")->setEditText(kind);
            vexotest::Find<QPlainTextEdit>(d, "Memo1")->setPlainText(memo);
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            return d.result();
        };
        vexotest::Click(v, "btnNew");
    }
};

TEST_P(HandOver, TwoOperatorsVerifyAndTheItemsAreSavedTogether)
{
    TfrmMoneyHandOverVerify v(nullptr);
    // No items yet: nobody is verified.
    vexotest::Find<QComboBox>(v, "ComboBoxHandOverPerson")->setEditText(QStringLiteral("收银甲"));
    vexotest::Find<QLineEdit>(v, "EditHandOverPassword")->setText("Pass1");
    vexotest::Click(v, "btnHandOverVerfy");
    EXPECT_EQ(Balloon(), QStringLiteral("没有财务移交项，请先增加移交项。"));
    EXPECT_FALSE(v.HandOverUser.IsLoggedIn());

    // The item dialog's refusals; a new item's kind starts empty.
    QStringList balloons;
    v.RunItemDialog = [&](TfrmHandOverItem &d) {
        EXPECT_TRUE(vexotest::Find<QComboBox>(d, "ComboBoxMoneyKind")->currentText().isEmpty());
        // One dialog stays open through four bad entries: no amount, no kind, zero and a negative
        // amount. None is accepted, so the result returned below adds no item.
        for (const auto &[amount, kind] :
             std::vector<std::pair<QString, QString>>{{"", "人民币"}, {"100", ""}, {"0", "人民币"}, {"-3", "人民币"}}) {
            ClearBalloon();
            vexotest::Find<QLineEdit>(d, "EditHandOverMoney")->setText(amount);
            vexotest::Find<QComboBox>(d, "ComboBoxMoneyKind")->setEditText(kind);
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            balloons << Balloon();
        }
        return d.result();
    };
    vexotest::Click(v, "btnNew");
    // The messages for an empty amount and for "0" differ only in the final stop, "." against "。",
    // so they are two separate refusals.
    EXPECT_EQ(balloons, (QStringList{QStringLiteral("请输入移交金额."), QStringLiteral("请输入币种."),
                                     QStringLiteral("请输入移交金额。"), QStringLiteral("移交金额必须大于 0 。")}));
    EXPECT_EQ(v.Items.Count(), 0);
    AddItem(v, "1000", QStringLiteral("人民币"), QStringLiteral("备用金"));
    AddItem(v, "250.5", QStringLiteral("支票"), QString());
    AddItem(v, "80", QStringLiteral("代金券"), QString());
    ASSERT_EQ(v.Items.Count(), 3);
    // The list shows 1000 as currency, with sign, thousands separator and two decimals.
    EXPECT_EQ(vexotest::Find<QTreeWidget>(v, "ListViewHandOver")->topLevelItem(0)->text(1),
              QStringLiteral("￥1,000.00"));

    // Deleting a selected item; a change cancelled leaves the item as it was.
    vexotest::Find<QTreeWidget>(v, "ListViewHandOver")->topLevelItem(2)->setSelected(true);
    vexotest::Click(v, "btnDelete");
    ASSERT_EQ(v.Items.Count(), 2);
    vexotest::Find<QTreeWidget>(v, "ListViewHandOver")
        ->setCurrentItem(vexotest::Find<QTreeWidget>(v, "ListViewHandOver")->topLevelItem(1));
    // 999 is typed but the dialog is left with Rejected, so the item must still hold 250.5: the
    // input may reach it only on acceptance.
    v.RunItemDialog = [](TfrmHandOverItem &d) {
        vexotest::Find<QLineEdit>(d, "EditHandOverMoney")->setText("999");
        return int(QDialog::Rejected);
    };
    vexotest::Click(v, "btnModify");
    EXPECT_DOUBLE_EQ(v.Items.GetItem(1)->HandOverMoney, 250.5);

    // A wrong password fails and leaves the group red.
    vexotest::Find<QLineEdit>(v, "EditHandOverPassword")->setText("Pass9");
    vexotest::Click(v, "btnHandOverVerfy");
    EXPECT_EQ(Label(&v, "lblHandOverResult")->text(), QStringLiteral("没有通过验证."));
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("没有通过移交验证."));
    EXPECT_FALSE(v.HandOverUser.IsLoggedIn());
    // Take-over before the hand-over passed.
    vexotest::Click(v, "btnTakeOverVerfy");
    EXPECT_EQ(Balloon(), QStringLiteral("尚未通过移交验证."));
    vexotest::Find<QLineEdit>(v, "EditHandOverPassword")->setText("Pass1");
    vexotest::Click(v, "btnHandOverVerfy");
    EXPECT_EQ(Label(&v, "lblHandOverResult")->text(), QStringLiteral("通过验证."));
    // Once the giving side has passed, new items and its name are locked, so what was verified
    // stays as it was.
    EXPECT_FALSE(v.findChild<QPushButton *>("btnNew")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QComboBox>(v, "ComboBoxHandOverPerson")->isEnabled());
    // The same operator, in another case, on both sides.
    vexotest::Find<QComboBox>(v, "ComboBoxTakeOverPerson")->setEditText(QStringLiteral("收银甲"));
    // No password has been typed on this side yet, so the same-person check comes before the
    // password check.
    vexotest::Click(v, "btnTakeOverVerfy");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("移交人和接管人不能为同一个人。"));
    vexotest::Find<QComboBox>(v, "ComboBoxTakeOverPerson")->setEditText(QStringLiteral("CASHIER"));
    vexotest::Find<QLineEdit>(v, "EditTakeOverPassword")->setText("wrong");
    vexotest::Click(v, "btnTakeOverVerfy");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("没有通过接管验证."));
    // The giving side has passed, yet nothing may be stored before both sides pass and the
    // question is answered.
    EXPECT_EQ(Count("select count(*) from MoneyHandOver"), 0);
    // The operator logged in to the program stays who it was.
    EXPECT_EQ(g_LoginUser.strName, QStringLiteral("系统管理员"));

    // Both pass; No keeps the dialog, Yes saves.
    vexotest::Find<QLineEdit>(v, "EditTakeOverPassword")->setText("Pass2");
    // One answer is queued, a No for the first question; the second click finds the queue used up
    // and goes on to save.
    Prompt().answers = {false};
    vexotest::Click(v, "btnTakeOverVerfy");
    EXPECT_EQ(Label(&v, "lblTakeOverResult")->text(), QStringLiteral("接管验证已通过."));
    EXPECT_EQ(Count("select count(*) from MoneyHandOver"), 0);
    vexotest::Find<QLineEdit>(v, "EditTakeOverPassword")->setText("Pass2");
    vexotest::Click(v, "btnTakeOverVerfy");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("财务交接完毕."));
    EXPECT_EQ(v.result(), QDialog::Accepted);
    // The name was typed as CASHIER, but the row holds Cashier: the operator's stored name is
    // saved, not the typed text.
    EXPECT_EQ(Count("select count(*) from MoneyHandOver where HandOverPerson = '收银甲' and TakeOverPerson = "
                    "'Cashier'"),
              2);
    // Both items carry one time, so it is taken once for the whole hand-over and not per row.
    EXPECT_EQ(Count("select count(distinct HandOverTime) from MoneyHandOver"), 1);
    EXPECT_EQ(g_LoginUser.strName, QStringLiteral("系统管理员"));
}

TEST_P(HandOver, ListSearchDeleteAndPrint)
{
    // The list opens on the current day, so the rows are dated from the database server's clock.
    const QDateTime now = dmConnect->GetServerTime();
    auto add = [&](double money, const QString &from, const QString &to, const QDateTime &at) {
        TqvSqlParams p;
        p.Add("m", money, ftCurrency).Add("f", from, ftString).Add("t", to, ftString).Add("at", at, ftDateTime);
        Exec("insert into MoneyHandOver (HandOverMoney, MoneyKind, HandOverPerson, HandOverTime, TakeOverPerson, "
             "strMemo) values (:m, '人民币', :f, :at, :t, '')",
             p);
    };
    add(500, QStringLiteral("收银甲"), QStringLiteral("Cashier"), QDateTime(now.date(), QTime(8, 0)));
    add(700, QStringLiteral("Cashier"), QStringLiteral("收银甲"), QDateTime(now.date(), QTime(23, 59, 0)));
    // Yesterday's row must stay out of every list below, yet it counts whenever the whole table is
    // counted.
    add(900, QStringLiteral("收银甲"), QStringLiteral("Cashier"), QDateTime(now.date().addDays(-1), QTime(20, 0)));

    TfrmMoneyHandOver f(nullptr);
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhHandOver")->RecordCount(), 2); // the whole day, 00:00:00 to 23:59:59
    EXPECT_TRUE(f.SearchOpt.ConditionText.endsWith(QStringLiteral("，移交人=所有移交人")))
        << f.SearchOpt.ConditionText.toStdString();
    // Changing the text is enough to search again; no button is clicked.
    vexotest::Find<QComboBox>(f, "ComboBoxJiaoJieRen")->setEditText(QStringLiteral("收银甲"));
    // Only the 500 of today: the 900 has the same giver but is from yesterday.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhHandOver")->RecordCount(), 1);
    vexotest::Find<QComboBox>(f, "ComboBoxJiaoJieRen")->setEditText(QStringLiteral(" 收银甲"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhHandOver")->RecordCount(), 0); // compared as typed
    // Quotes in the name are plain data: the text matches no person and leaves the condition as it
    // is.
    vexotest::Find<QComboBox>(f, "ComboBoxJiaoJieRen")->setEditText(QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhHandOver")->RecordCount(), 0);
    vexotest::Find<QComboBox>(f, "ComboBoxJiaoJieRen")->setEditText(QString());
    // Switches the search to the taking person, which the printed list names further down. With
    // the name empty, both of today's rows remain.
    vexotest::Find<QComboBox>(f, "ComboBoxField")->setCurrentIndex(1);
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhHandOver")->RecordCount(), 2);

    // Printing the current row, then the list; both read back.
    QTemporaryDir dir;
    QStringList texts;
    f.ShowReport = [&](std::shared_ptr<TpMoneyHandOver> r) {
        // The files are 0.pdf and 1.pdf, as the text is added only after the export. An empty text
        // is added when pdftotext is missing, so the count still finds the second report.
        const QString pdf = dir.filePath(QString::number(texts.size()) + ".pdf");
        ExportReportToPdf(*r, pdf);
        texts << (QStandardPaths::findExecutable("pdftotext").isEmpty() ? QString() : rpttest::PdfText(pdf));
        if (texts.size() == 2)
            rpttest::PdfToPng(pdf, QStringLiteral("cashback_handover_pdf"));
    };
    // The last row is the 700, which the single-row print must contain and the first deletion
    // removes.
    vexotest::GridRows(f, "DBGridEhHandOver")->Last();
    const int lastId = vexotest::GridRows(f, "DBGridEhHandOver")->FieldByName("Id")->AsInteger();
    f.Print(true);
    f.Print(false);
    // Printing the whole list must leave the grid on the row it started from.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhHandOver")->FieldByName("Id")->AsInteger(), lastId);
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        EXPECT_TRUE(texts[0].contains(QStringLiteral("财务交接记录")));
        EXPECT_TRUE(texts[0].contains(QStringLiteral("700.00")));
        EXPECT_FALSE(texts[0].contains(QStringLiteral("500.00")));
        // The print of one row leaves out the search condition; only the list carries it.
        EXPECT_FALSE(texts[0].contains(QStringLiteral("所有接管人")));
        EXPECT_TRUE(texts[1].contains(QStringLiteral("500.00")));
        EXPECT_TRUE(texts[1].contains(QStringLiteral("接管人=所有接管人")));
    }
    Grab(&f, QStringLiteral("cashback_handover_list"));

    // Deleting: nothing selected, a cancelled login, then done.
    vexotest::Click(f, "tbnDelete");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("请选择要删除的记录，Ctrl键+鼠标左键可选多项。"));
    vexotest::Find<TDBGridEh>(f, "DBGridEhHandOver")->SelectedRows().SetCurrentRowSelected(true);
    bool allow = false;
    f.ConfirmLogin = [&] { return allow; };
    vexotest::Click(f, "tbnDelete");
    EXPECT_EQ(Count("select count(*) from MoneyHandOver"), 3);
    allow = true;
    // Marked again, so the second attempt does not depend on whether the cancelled one kept the
    // mark.
    vexotest::Find<TDBGridEh>(f, "DBGridEhHandOver")->SelectedRows().SetCurrentRowSelected(true);
    vexotest::Click(f, "tbnDelete");
    EXPECT_EQ(Count("select count(*) from MoneyHandOver"), 2);
    EXPECT_EQ(Count("select count(*) from MoneyHandOver where HandOverMoney = 700"), 0);

    // A plain click on a row marks it alone, and 删除 takes that row.
    f.resize(900, 500);
    f.show();
    // The window has to be shown and laid out before the click, because the cell's position is
    // read from the real geometry.
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents(); // laid out at its size
    auto *grid = vexotest::Find<TDBGridEh>(f, "DBGridEhHandOver");
    // The 500 is the only row of today left; the table also holds yesterday's.
    ASSERT_EQ(grid->Model()->rowCount(), 1); // the list's condition stands
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->Model()->index(0, 1)).center());
    // Read before the deletion, while the row still exists. ConfirmLogin goes on answering yes
    // from the step above.
    const int clicked = vexotest::GridRows(f, "DBGridEhHandOver")->FieldByName("Id")->AsInteger();
    vexotest::Click(f, "tbnDelete");
    // What remains is yesterday's 900, which the list never showed.
    EXPECT_EQ(Count("select count(*) from MoneyHandOver"), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from MoneyHandOver where Id = %1").arg(clicked)), 0);
}

TEST_P(HandOver, VerificationDialogPicture)
{
    TfrmMoneyHandOverVerify v(nullptr);
    AddItem(v, "1000", QStringLiteral("人民币"), QStringLiteral("早班备用金"));
    AddItem(v, "3250.5", QStringLiteral("支票"), QStringLiteral("工商银行 No.0012"));
    vexotest::Find<QComboBox>(v, "ComboBoxHandOverPerson")->setEditText(QStringLiteral("收银甲"));
    vexotest::Find<QLineEdit>(v, "EditHandOverPassword")->setText("Pass1");
    // Verified before the picture is taken, so it shows the passed result and the locked giving
    // side.
    vexotest::Click(v, "btnHandOverVerfy");
    Grab(&v, QStringLiteral("cashback_handover_verify"), QSize(640, 480));
    TMoneyHandOver item;
    TfrmHandOverItem d(nullptr, item);
    // The dialog is built directly and not through btnNew, so the test gives it its title.
    d.setWindowTitle(QStringLiteral("新增交接项"));
    Grab(&d, QStringLiteral("cashback_handover_item"), QSize());
    EXPECT_TRUE(v.HandOverUser.IsLoggedIn());
}

VEXO_HOTEL_DB_SUITE(HandOver);
