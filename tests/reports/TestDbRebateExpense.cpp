// The member rebate print-outs and the expense statistics over seeded rows, read back from their PDFs: a
// team's application form (small paper, no condition, no totals, every caption over its value), the
// audit list (condition on the first page only, the rebate total and the count at the end, none without
// rows, several pages), and the expense statistics (organisation, department, period, the seven column
// heads, the approver's own column, the total in its mask and the count; a period without rows totals 0).
#include "core/UdmConnect.h"
#include "hotel/UAgreeReward.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPAgreeReward.h"
#include "reports/UpDanWeiZhiChuTongJi.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/hotel/HotelDbFixture.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

// The insert helpers write rows straight into the tables, the tests build a report from a
// TSQLOption over them, and Pdf turns the report into a file whose text is searched. What is
// checked is therefore the printed page, along with a few values such as title, paper and total
// that the report object already holds before it is printed.
class RebateExpenseReports : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The report manager is a global that outlives a single test, so papers it remembers are
        // dropped before the page sizes are checked.
        g_ReportMgr.ForgetMemoryPapers();
    }

    // The defaults describe an application not yet audited: no auditor, no audit time and no memo.
    // The registrar is fixed, so the tests can look for 前台甲 in the printed row.
    void InsertRebate(const QString &code, const QString &jddx, int team, int points, double amount, const char *djTime,
                      int state, int style, const QString &auditer = QString(), const char *auditTime = nullptr,
                      const QString &memo = QString())
    {
        TqvSqlParams p;
        p.Add("code", code, ftString).Add("jddx", jddx, ftString).Add("team", team, ftInteger);
        p.Add("points", points, ftInteger).Add("amount", amount, ftFloat).Add("dj", At(djTime), ftDateTime);
        p.Add("state", state, ftInteger).Add("style", style, ftInteger).Add("auditer", auditer, ftString);
        // Without an audit time a null value that still has the date-time type is bound, so the
        // column becomes NULL and not some date.
        p.Add("at", auditTime ? QVariant(At(auditTime)) : QVariant(QMetaType(QMetaType::QDateTime)), ftDateTime);
        p.Add("memo", memo, ftString);
        // Id is not given here, although the list test sorts by it and selects no rows with Id <
        // 0.
        Exec("insert into AgreeReward (AgreementCode, JDDX, Tuandui_id, ReturnPoints, AgreeReward, djTime, djYuan, "
             "AuditState, RewardStyle, Auditer, AuditTime, strMemo) values (:code, :jddx, :team, :points, :amount, "
             ":dj, '前台甲', :state, :style, :auditer, :at, :memo)",
             p);
    }

    // One time serves as both payment time and registration time, because :t is used twice. Payee
    // and registrar are fixed, while handler and approver are separate arguments, so a report that
    // mixes up those two columns is noticed.
    void InsertExpense(int djNum, const QString &dept, const QString &item, const char *payTime, double money,
                       const QString &executeBy, const QString &permitBy)
    {
        TqvSqlParams p;
        p.Add("n", djNum, ftInteger).Add("dept", dept, ftString).Add("item", item, ftString);
        p.Add("t", At(payTime), ftDateTime).Add("m", money, ftFloat).Add("e", executeBy, ftString);
        p.Add("p", permitBy, ftString);
        Exec("insert into DanWeiZhiChu (djNum, BuMenName, PayItemName, PayTime, PayOutMoney, Payee, ExecuteBy, "
             "PermitBy, djTime, djYuan) values (:n, :dept, :item, :t, :m, '收款人', :e, :p, :t, '登记员乙')",
             p);
    }

    // The window's option for a period (and a department when given).
    static TSQLOption ExpenseOption(const QDate &from, const QDate &to, const QString &dept = QString())
    {
        TSQLOption o;
        // The text begins with "and" because it continues a where clause that it does not hold
        // itself. Its two placeholders must have the same names as the parameters added below.
        o.Condition = QStringLiteral(" and PayTime between :fromtime and :totime ");
        o.FromTime = QDateTime(from, QTime(0, 0));
        // The last second of the day keeps expenses of the closing date inside the period; a bound
        // of midnight would drop those made later that day.
        o.ToTime = QDateTime(to, QTime(23, 59, 59));
        o.Params().Add(QStringLiteral("fromtime"), o.FromTime, ftDateTime);
        o.Params().Add(QStringLiteral("totime"), o.ToTime, ftDateTime);
        // An empty department means no filter at all, not a search for an empty name.
        if (!dept.isEmpty()) {
            o.Condition += QStringLiteral(" and BuMenName = :BuMenName ");
            o.Params().Add(QStringLiteral("BuMenName"), dept, ftString);
        }
        return o;
    }

    // The name becomes the file name in the test's own directory, so two reports in one test need
    // different names or the second replaces the first. A picture of the pages is made as well,
    // under a name with its own prefix.
    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = m_dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        rpttest::PdfToPng(file, QStringLiteral("rebate_expense_") + name);
        return file;
    }

    // GoogleTest builds a new fixture object for each test, so each one gets its own directory,
    // removed when the object is destroyed.
    QTemporaryDir m_dir;
};

TEST_P(RebateExpenseReports, TeamApplicationFormPrintsEveryCaptionOverItsValueWithoutTotals)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Two applications of team 7 and one of team 8: the query asks for team 7, so the third must
    // not appear on the form.
    InsertRebate("VIP01", "华东旅游团", 7, 200, 100, "2024-05-01 10:00:00", 2, 1, "审核甲", "2024-05-02 09:30:00",
                 "第一次返点");
    // Not audited, so the state name is expected right behind the captions, with nothing from the
    // audit time or auditor. Amount and points run together once blanks are removed: ￥250.50 and
    // 500 are searched as ￥250.50500.
    InsertRebate("VIP01", "华东旅游团", 7, 500, 250.5, "2024-05-03 16:20:00", 0, 0);
    InsertRebate("VIP02", "江南商务团", 8, 80, 40, "2024-05-04 08:00:00", 0, 0);
    TSQLOption o;
    o.SQL = QStringLiteral(" select * from AgreeReward where Tuandui_id =") + QString::number(7);
    // Set on purpose although the form has no place for it; the text is among those that must be
    // absent below.
    o.ConditionText = QStringLiteral("不应打印的条件");
    // The first argument picks the layout: 0 gives the application form, 1 the list with condition
    // and totals.
    auto report = NewAgreeRewardReport(0, o);
    EXPECT_EQ(report->ReportTitle, QStringLiteral("会员返点申请"));
    EXPECT_NEAR(report->PageSizeMm().width(), 210, 0.5);
    EXPECT_NEAR(report->PageSizeMm().height(), 120, 0.5);
    const QString pdf = Pdf(*report, QStringLiteral("form"));
    // Blanks are taken out of both the printed text and the expected text, so the comparison
    // depends on the order of the words and not on how wide the gaps between columns come out.
    const QString flat = NoSpace(rpttest::PdfText(pdf));
    const QString heads1 = NoSpace(QStringLiteral("会员编号 会员名称（接待对象） 团队编号 申请时间 申请登记"));
    const QString heads2 = NoSpace(QStringLiteral("审核时间 审核 审核状态 返点金额 返点数 返点方式"));
    // Two, one for each application of the team: the captions are repeated with every record
    // instead of standing once at the top of the page.
    EXPECT_EQ(flat.count(heads1), 2) << flat.toStdString();
    EXPECT_EQ(flat.count(heads2), 2) << flat.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("VIP01 华东旅游团 7 2024-05-01 10:00:00 前台甲"))))
        << flat.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("2024-05-02 09:30:00 审核甲 ") + AgreeAuditStateName(2) +
                                      QStringLiteral(" ￥100.00 200 ") + RewardStyleName(1))))
        << flat.toStdString();
    // An application not yet audited: no audit time or auditor.
    EXPECT_TRUE(
        flat.contains(heads2 + NoSpace(AgreeAuditStateName(0) + QStringLiteral("￥250.50500") + RewardStyleName(0))))
        << flat.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("备注 第一次返点"))));
    EXPECT_TRUE(flat.contains(QStringLiteral("页码:1")));
    EXPECT_TRUE(flat.contains(QStringLiteral("制表:系统管理员")));
    EXPECT_TRUE(flat.contains(QStringLiteral("主管签名:")));
    EXPECT_TRUE(flat.contains(QStringLiteral("制表时间:")));
    // 会员名称 is searched with its colon, because the caption 会员名称（接待对象） is rightly on the form and
    // would match the bare words.
    for (const char *absent : {"查询条件", "不应打印的条件", "返点金额合计", "记录数", "江南商务团", "会员名称:"})
        EXPECT_FALSE(flat.contains(QString::fromUtf8(absent))) << absent;
}

TEST_P(RebateExpenseReports, ListPrintsConditionOnFirstPageAndTotalsAtTheEnd)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // 30 applications of 10, 20, … 300 yuan: 4650 in all, over several pages.
    for (int i = 1; i <= 30; ++i)
        InsertRebate(QStringLiteral("VIP%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i), i,
                     i * 100, i * 10.0, "2024-05-01 10:00:00", 2, 1, "审核甲", "2024-05-02 09:30:00");
    TSQLOption o;
    o.SQL = QStringLiteral(" select * from AgreeReward order by Id");
    // Two lines with an empty one between them; both are looked for on the first page.
    o.ConditionText = QStringLiteral("会员编号: 所有会员\r\n\r\n审核状态包含: 审核已通过√");
    auto report = NewAgreeRewardReport(1, o);
    EXPECT_EQ(report->ReportTitle, QStringLiteral("会员返点记录列表"));
    EXPECT_NEAR(report->PageSizeMm().height(), 297, 0.5);
    // The total is there before a page has been printed: 10 × (1 + … + 30) = 10 × 465 = 4650.
    EXPECT_DOUBLE_EQ(report->Total, 4650.0);
    const QString pdf = Pdf(*report, QStringLiteral("list"));
    const int pages = rpttest::PdfPages(pdf);
    // Fatal, because the checks below contradict each other on a single page, where the first page
    // would also be the one with the totals.
    ASSERT_GE(pages, 2);
    const QString first = NoSpace(rpttest::PdfText(pdf, 1));
    EXPECT_TRUE(first.contains(QStringLiteral("会员返点记录列表")));
    EXPECT_TRUE(first.contains(NoSpace(QStringLiteral("查询条件 会员编号: 所有会员")))) << first.toStdString();
    EXPECT_TRUE(first.contains(NoSpace(QStringLiteral("审核状态包含: 审核已通过√"))));
    EXPECT_FALSE(first.contains(QStringLiteral("返点金额合计")));
    for (int p = 2; p <= pages; ++p) {
        const QString text = NoSpace(rpttest::PdfText(pdf, p));
        EXPECT_FALSE(text.contains(QStringLiteral("查询条件"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("页码:%1").arg(p))) << p;
        // Compares two truth values, so it fails both when the total is missing on the last page
        // and when it appears on an earlier one.
        EXPECT_EQ(text.contains(QStringLiteral("返点金额合计")), p == pages) << p;
    }
    const QString last = NoSpace(rpttest::PdfText(pdf, pages));
    EXPECT_TRUE(last.contains(NoSpace(QStringLiteral("返点金额合计￥4,650.00")))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("记录数:30")));
    const QString all = NoSpace(rpttest::PdfText(pdf));
    // Code, member and team stand next to each other, so for i = 3 the text is VIP03会员33: member
    // 会员3, then team 3.
    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("VIP%1会员%2%3").arg(i, 2, 10, QLatin1Char('0')).arg(i).arg(i))) << i;

    // A list without rows prints its heads and condition but no totals.
    TSQLOption none;
    // The 30 rows are still in the table; the condition alone leaves the result empty.
    none.SQL = QStringLiteral(" select * from AgreeReward where Id < 0");
    none.ConditionText = QStringLiteral("空的条件");
    auto empty = NewAgreeRewardReport(1, none);
    const QString emptyText = NoSpace(rpttest::PdfText(Pdf(*empty, QStringLiteral("empty"))));
    EXPECT_TRUE(emptyText.contains(QStringLiteral("查询条件空的条件"))) << emptyText.toStdString();
    EXPECT_FALSE(emptyText.contains(QStringLiteral("返点金额合计")));
    EXPECT_FALSE(emptyText.contains(QStringLiteral("记录数")));
}

TEST_P(RebateExpenseReports, ExpenseStatisticsPrintsHeadsRowsTotalAndCount)
{
    RPT_REQUIRE_TOOL("pdftotext");
    InsertExpense(1, QStringLiteral("客房部"), QStringLiteral("洗涤费"), "2024-05-03 00:00:00", 120,
                  QStringLiteral("李四"), QStringLiteral("王经理"));
    InsertExpense(2, QStringLiteral("餐饮部"), QStringLiteral("采购蔬菜"), "2024-05-20 00:00:00", 1114.5,
                  QStringLiteral("赵六"), QStringLiteral("钱总"));
    // One second after the period ends, with the department, handler and approver of the first
    // expense, so the date alone keeps it out.
    InsertExpense(3, QStringLiteral("客房部"), QStringLiteral("六月的支出"), "2024-06-01 00:00:00", 999,
                  QStringLiteral("李四"), QStringLiteral("王经理"));
    // The department text is only what the heading shows; the filtering is done by the option, so
    // the two have to be given in agreement. The rows must be in place already, as PayMoney is
    // read straight after construction: 120 + 1114.5 = 1234.5.
    TpDanWeiZhiChuTongJi report(nullptr, QStringLiteral("所有部门"),
                                ExpenseOption(QDate(2024, 5, 1), QDate(2024, 5, 31)));
    EXPECT_EQ(report.ReportTitle, QStringLiteral("单位支出统计"));
    EXPECT_DOUBLE_EQ(report.PayMoney, 1234.5);
    const QMarginsF m = report.page.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 10, 0.1);
    EXPECT_NEAR(m.top(), 10, 0.1);
    EXPECT_NEAR(m.right(), 10, 0.1);
    EXPECT_NEAR(m.bottom(), 15, 0.1);
    const QString flat = NoSpace(rpttest::PdfText(Pdf(report, QStringLiteral("expenses"))));
    // The row amounts have group commas and the total has none: ￥1,114.50 in the row, ￥1234.50 at
    // the end. The payee is not among the seven columns, so the handler follows the amount
    // directly.
    for (const QString &s :
         {QStringLiteral("单位支出统计页码:1"), NoSpace(QStringLiteral("单位名称 ") + dmConnect->GetClientName()),
          QStringLiteral("部门名称所有部门"), QStringLiteral("支出日期2024-05-01至2024-05-31"),
          QStringLiteral("登记序号支出项目支出日期支出金额经手人批准人登记员"),
          // The handler and the approver each in their own column.
          QStringLiteral("1洗涤费2024-05-03￥120.00李四王经理登记员乙"),
          QStringLiteral("2采购蔬菜2024-05-20￥1,114.50赵六钱总登记员乙"), QStringLiteral("￥1234.50记录数:2"),
          QStringLiteral("制表时间：") + NoSpace(report.PrintTimeText), QStringLiteral("制表：系统管理员")})
        EXPECT_TRUE(flat.contains(NoSpace(s))) << s.toStdString() << "\n" << flat.toStdString();
    EXPECT_FALSE(flat.contains(QStringLiteral("六月的支出")));
    // Two departments are in the result, and the heading must still show the text passed in and
    // not the department of a row.
    EXPECT_FALSE(flat.contains(QStringLiteral("部门名称客房部")));

    // One department; and a period without expenses totals 0.
    TpDanWeiZhiChuTongJi dept(nullptr, QStringLiteral("客房部"),
                              ExpenseOption(QDate(2024, 5, 1), QDate(2024, 6, 30), QStringLiteral("客房部")));
    // The period now runs to the end of June, which lets in the expense of 1 June: 120 + 999 =
    // 1119, without the 1114.5 of the other department.
    EXPECT_DOUBLE_EQ(dept.PayMoney, 1119.0);
    const QString deptText = NoSpace(rpttest::PdfText(Pdf(dept, QStringLiteral("dept"))));
    EXPECT_TRUE(deptText.contains(QStringLiteral("部门名称客房部")));
    EXPECT_TRUE(deptText.contains(NoSpace(QStringLiteral("￥1119.00记录数:2")))) << deptText.toStdString();
    EXPECT_FALSE(deptText.contains(QStringLiteral("采购蔬菜")));
    TpDanWeiZhiChuTongJi empty(nullptr, QStringLiteral("所有部门"),
                               ExpenseOption(QDate(2023, 1, 1), QDate(2023, 1, 31)));
    EXPECT_DOUBLE_EQ(empty.PayMoney, 0.0);
    const QString emptyText = NoSpace(rpttest::PdfText(Pdf(empty, QStringLiteral("none"))));
    EXPECT_TRUE(emptyText.contains(QStringLiteral("登记序号支出项目支出日期支出金额经手人批准人登记员")));
    // Unlike the rebate list, this report keeps its closing line when there are no rows.
    EXPECT_TRUE(emptyText.contains(NoSpace(QStringLiteral("￥0.00记录数:0")))) << emptyText.toStdString();
}

VEXO_HOTEL_DB_SUITE(RebateExpenseReports);

} // namespace
