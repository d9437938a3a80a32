// Organisation expenses: the department tree, adding (number drawn by the model), changing, deleting after
// the re-login, the refusals of the entry dialog and the statistics report read back from its PDF.
#include "cashier/forms/Ufrmdanweizhichu.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpDanWeiZhiChuTongJi.h"
#include "reports/UqvReportExport.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

// Walks one expenses window through its life in a single test, and each stage builds on the rows
// the stage before it left. Table rows are planted by SQL before the window is built; after that
// the test works through its tree, grid and buttons. The window's dialogs, report and login
// question are callbacks (RunDialog, ShowReport, ConfirmLogin), each assigned before the click
// that needs it. After a step the grid and the table are counted separately, since the grid shows
// only the chosen department.
class Expenses : public CashierDbTest {
protected:
    void Department(const QString &name)
    {
        TqvSqlParams p;
        p.Add("n", name, ftString);
        Exec("insert into BuMenSheZhi (BuMenName) values (:n)", p);
    }
};

TEST_P(Expenses, EnteredChangedDeletedAndTotalled)
{
    Department(QStringLiteral("客房部"));
    Department(QStringLiteral("餐饮部"));
    // No period is ever set in this test, so the planted row must fall inside the one the window
    // opens with. The day is taken from the database server, not from the local clock.
    const QDate today = dmConnect->GetServerTime().date();
    TqvSqlParams old;
    old.Add("t", QDateTime(today, QTime(0, 0)), ftDateTime);
    // Number 7 makes the next drawn number predictable, and the department is deliberately absent
    // from BuMenSheZhi, so it can reach the tree only through this expense.
    Exec("insert into DanWeiZhiChu (djNum, BuMenName, PayItemName, PayTime, PayOutMoney, ExecuteBy) values "
         "(7, '旧部门', '报纸', :t, 30, '老张')",
         old);

    Tfrmdanweizhichu f(nullptr);
    // Fetched once and used to the end of the test, so the tree's items must survive adding,
    // changing and deleting.
    QTreeWidgetItem *root = vexotest::Find<QTreeWidget>(f, "TreeViewBuMen")->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Two departments from BuMenSheZhi plus the one known only from the old expense.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("旧部门")); // after the departments of BuMenSheZhi
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 1);
    EXPECT_EQ(f.DepartmentText, QStringLiteral("所有部门"));

    // The entry dialog's refusals leave the dialog open and write nothing; a good entry gets number 8.
    QStringList balloons;
    // Stands in for running the dialog modally; the returned result tells the window whether to
    // store the entry.
    f.RunDialog = [&](TfrmAddDanWeiZhiChu &d) {
        vexotest::Find<QComboBox>(d, "BuMenName")
            ->setCurrentIndex(vexotest::Find<QComboBox>(d, "BuMenName")->findText(QStringLiteral("客房部")));
        vexotest::Find<QLineEdit>(d, "PayItemName")->setText(QStringLiteral("洗涤费"));
        vexotest::Find<QComboBox>(d, "ExecuteBy")->setEditText(QStringLiteral("小李"));
        // Both amounts are refused, but with different messages: "0" counts as no amount, "-12" as
        // one that is too small. The balloon is cleared first so that a click without a refusal
        // cannot pass on the previous text.
        for (const char *bad : {"0", "-12"}) {
            ClearBalloon();
            vexotest::Find<QLineEdit>(d, "PayOutMoney")->setText(QString::fromLatin1(bad));
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            balloons << Balloon();
        }
        vexotest::Find<QLineEdit>(d, "PayOutMoney")->setText("256.8");
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        return d.result();
    };
    vexotest::Find<QTreeWidget>(f, "TreeViewBuMen")->setCurrentItem(root->child(0));
    vexotest::Click(f, "tbnAdd");
    EXPECT_EQ(balloons, (QStringList{QStringLiteral("请输入支出金额."), QStringLiteral("支付金额必须大于 0 。")}));
    EXPECT_EQ(Count("select count(*) from DanWeiZhiChu"), 2);
    // The highest number was 7, so the new row gets 7 + 1 = 8.
    EXPECT_EQ(Count("select djNum from DanWeiZhiChu where PayItemName = '洗涤费'"), 8);
    EXPECT_EQ(f.DepartmentText, QStringLiteral("客房部")); // the node chosen for the new expense
    // The table holds two rows, but number 7 belongs to another department and is filtered out.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 1);

    // A change keeps the number.
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEh1")->Locate("djNum", 8));
    f.RunDialog = [](TfrmAddDanWeiZhiChu &d) {
        vexotest::Find<QLineEdit>(d, "PayOutMoney")->setText("300");
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        return d.result();
    };
    vexotest::Click(f, "tbnModify");
    EXPECT_DOUBLE_EQ(Float("select PayOutMoney from DanWeiZhiChu where djNum = 8"), 300.0);
    EXPECT_EQ(Count("select count(*) from DanWeiZhiChu"), 2);

    // The statistics of the whole list, read back from its PDF.
    vexotest::Find<QTreeWidget>(f, "TreeViewBuMen")->setCurrentItem(root);
    // setCurrentItem does not emit itemClicked, so the click is emitted by hand to make the window
    // query again.
    emit vexotest::Find<QTreeWidget>(f, "TreeViewBuMen")->itemClicked(root, 0);
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 2);
    QTemporaryDir dir;
    QString pdf;
    double total = 0;
    // total starts at 0, so the sum checked below also fails if the report is never handed over.
    f.ShowReport = [&](std::shared_ptr<TpDanWeiZhiChuTongJi> r) {
        total = r->PayMoney;
        pdf = dir.filePath("expenses.pdf");
        ExportReportToPdf(*r, pdf);
    };
    vexotest::Click(f, "tbnTongJi");
    // 30 of the old row plus the changed 300.
    EXPECT_DOUBLE_EQ(total, 330.0);
    // The text is checked only where pdftotext is installed; the total above is checked
    // everywhere.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        const QString text = rpttest::PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("单位支出统计"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("所有部门")));
        EXPECT_TRUE(text.contains(QStringLiteral("洗涤费")));
        EXPECT_TRUE(text.contains(QStringLiteral("￥330.00")) || text.contains(QStringLiteral("¥330.00")));
        rpttest::PdfToPng(pdf, QStringLiteral("cashback_expenses_pdf"));
    }
    Grab(&f, QStringLiteral("cashback_expenses"));

    // Deleting needs the login again.
    bool allow = false;
    // Reads allow by reference, so setting it to true later changes the answer without a new
    // callback.
    f.ConfirmLogin = [&] { return allow; };
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEh1")->Locate("djNum", 8));
    vexotest::Click(f, "tbnDelete");
    EXPECT_EQ(Count("select count(*) from DanWeiZhiChu"), 2);
    allow = true;
    vexotest::Click(f, "tbnDelete");
    EXPECT_EQ(Count("select count(*) from DanWeiZhiChu"), 1);
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 1);

    // One department; then an empty period.
    vexotest::Find<QTreeWidget>(f, "TreeViewBuMen")->setCurrentItem(root->child(1));
    emit vexotest::Find<QTreeWidget>(f, "TreeViewBuMen")->itemClicked(root->child(1), 0);
    EXPECT_EQ(f.DepartmentText, QStringLiteral("餐饮部"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh1")->RecordCount(), 0);
    vexotest::Click(f, "tbnTongJi");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("没有支出记录可统计."));
    vexotest::Click(f, "tbnModify");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("请先查询记录"));
}

VEXO_HOTEL_DB_SUITE(Expenses);
