// Salesman commissions on SQLite and PostgreSQL: applications of a single guest's stay and of a team made,
// refused, modified and deleted through the application window; the audit with its state dialog, the final
// state, the refusal of an application audited meanwhile by another desk, and the print-outs.
#include "tests/cashier/AgreementFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmRewardApply.h"
#include "cashier/forms/UfrmRewardAudit.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPRewardJiLu.h"
#include "reports/UqvReportExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

class Commissions : public AgreementTest {
protected:
    void SetUp() override
    {
        AgreementTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        AddSalesMan("李销售");
        AddSalesMan("王销售");
    }
    static void EnterClaim(const QString &rewarder, const QString &amount)
    {
        OnModal([rewarder, amount](QWidget *w) {
            auto *d = qobject_cast<TfrmRewardModify *>(w);
            ASSERT_NE(d, nullptr);
            vexotest::Find<QComboBox>(d, "ComboBoxRewarder")->setCurrentText(rewarder);
            vexotest::Find<QLineEdit>(d, "EditReward")->setText(amount);
            vexotest::Find<QPlainTextEdit>(d, "Memo")->setPlainText(QStringLiteral("介绍入住"));
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            if (d->isVisible())
                d->reject();
        });
    }
};

TEST_P(Commissions, AStaysAndATeamsApplicationsAreMadeWithPositiveAmounts)
{
    // A single guest's stay keeps its stay and room.
    TfrmRewardApply single(nullptr, stay);
    EXPECT_EQ(single.Title(), QStringLiteral("流水号:11   房间号:8101   接待对象:散客"));
    const struct {
        const char *rewarder, *amount, *message;
    } refused[] = {{"  ", "50", "提成人员不能为空。 "},
                   {"李销售", "", "提成金额不能为零。 "},
                   {"李销售", "0", "提成金额不能为零。 "},
                   {"李销售", "-30", "提成金额必须大于零。 "}};
    for (const auto &r : refused) {
        EnterClaim(QString::fromUtf8(r.rewarder), QString::fromLatin1(r.amount));
        vexotest::Click(single, "tbnAddApply");
        EXPECT_EQ(Prompt().LastTold(), QString::fromUtf8(r.message)) << r.amount;
    }
    EnterClaim(QStringLiteral("李销售"), QStringLiteral("88.50"));
    vexotest::Click(single, "tbnAddApply");
    EXPECT_EQ(Int("select count(*) from RewardJiLu where djlsh = 11 and RoomNum = '8101' and Tuandui_id = 0 and "
                  "Rewarder = '李销售' and RewardState = 0"),
              1);
    EXPECT_EQ(vexotest::GridRows(single, "DBGridEhRewardJiLu")->RecordCount(), 1);
    Grab(single, QStringLiteral("cashmem-commission-apply"), QSize(1000, 480));

    // A team's stay, opened from any of its rooms, lists and makes the team's applications.
    InsertTeam(700, QStringLiteral("江南旅游团"));
    AddClaim(0, QString(), 700, QStringLiteral("王销售"), 120, 0, QStringLiteral("江南旅游团"));
    TRoomOption room;
    room.djlsh = 31;
    room.RoomNum = QStringLiteral("8203");
    room.Tuandui_id = 700;
    room.JDDX = QStringLiteral("江南旅游团");
    TfrmRewardApply team(nullptr, room);
    EXPECT_EQ(team.Title(), QStringLiteral("接待对象:江南旅游团    团队编号:700"));
    EXPECT_EQ(vexotest::GridRows(team, "DBGridEhRewardJiLu")->RecordCount(), 1);
    EnterClaim(QStringLiteral("李销售"), QStringLiteral("200"));
    vexotest::Click(team, "tbnAddApply");
    EXPECT_EQ(
        Int("select count(*) from RewardJiLu where Tuandui_id = 700 and djlsh = 0 and coalesce(RoomNum, '') = ''"), 2);
    EXPECT_EQ(vexotest::GridRows(team, "DBGridEhRewardJiLu")->RecordCount(), 2);

    // The application form of the team lists all its applications and prints no sums.
    auto form = NewRewardJiLuReport(0, [&] {
        TSQLOption o;
        o.SQL = QStringLiteral(" select * from RewardJiLu where Tuandui_id = :t ");
        o.Params().Add(QStringLiteral("t"), 700, ftInteger);
        return o;
    }());
    EXPECT_EQ(form->RowCount, 2);
    EXPECT_EQ(form->FindBand(QStringLiteral("SummaryBand1")), nullptr);
}

TEST_P(Commissions, ModifyingReturnsToWaitingAndAuditedOnesAreKept)
{
    const int waiting = AddClaim(11, "8101", 0, QStringLiteral("李销售"), 50, 1);
    const int approved = AddClaim(11, "8101", 0, QStringLiteral("王销售"), 60, 2);
    TfrmRewardApply form(nullptr, stay);
    TDataSet *q = vexotest::GridRows(form, "DBGridEhRewardJiLu");
    ASSERT_TRUE(q->Locate("Id", waiting));
    EnterClaim(QStringLiteral("王销售"), QStringLiteral("75"));
    vexotest::Click(form, "tbnModifyApply");
    EXPECT_EQ(Int(QStringLiteral("select count(*) from RewardJiLu where Id = %1 and RewardState = 0 and Rewarder = "
                                 "'王销售' and Reward = 75 and djYuan = '系统管理员'")
                      .arg(waiting)),
              1);
    ASSERT_TRUE(q->Locate("Id", approved));
    vexotest::Click(form, "tbnModifyApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("当前审核状态为:审核已通过，已经不允许修改该记录！"));
    vexotest::Click(form, "tbnDeleteApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("当前审核状态为:审核已通过，已经不允许删除该记录！"));
    EXPECT_THROW(DeleteRewardClaim(approved), Exception);
    ASSERT_TRUE(q->Locate("Id", waiting));
    Prompt().answers = {false};
    vexotest::Click(form, "tbnDeleteApply");
    EXPECT_EQ(Int("select count(*) from RewardJiLu"), 2);
    vexotest::Click(form, "tbnDeleteApply");
    EXPECT_EQ(Int("select count(*) from RewardJiLu"), 1);
}

TEST_P(Commissions, TheAuditAsksSetsTheStateAndPaidOutIsFinal)
{
    const int first = AddClaim(11, "8101", 0, QStringLiteral("李销售"), 50, 0);
    const int second = AddClaim(12, "8102", 0, QStringLiteral("王销售"), 70.5, 0);
    TfrmRewardAudit *audit = ShowFrmRewardAudit(nullptr);
    QPointer<TfrmRewardAudit> guard = audit;
    TfrmRewardAudit *other = ShowFrmRewardAudit(nullptr); // a second opening gives a second window
    EXPECT_NE(other, audit);
    delete other;
    vexotest::Find<QDateEdit>(audit, "DatePickerFrom")->setDate(QDate::currentDate().addDays(-1));
    TDataSet *q = vexotest::GridRows(audit, "DBGridEh1");
    ASSERT_EQ(q->RecordCount(), 2);
    Grab(*audit, QStringLiteral("cashmem-commission-audit"), QSize(1200, 600));
    vexotest::Find<QComboBox>(audit, "ComboBoxRewarderSelect")
        ->setCurrentIndex(
            vexotest::Find<QComboBox>(audit, "ComboBoxRewarderSelect")->findText(QStringLiteral("王销售")));
    EXPECT_EQ(q->RecordCount(), 1);
    vexotest::Find<QComboBox>(audit, "ComboBoxRewarderSelect")->setCurrentIndex(0);

    // The state unchanged still asks, then stores the auditor, time and memo.
    ASSERT_TRUE(q->Locate("Id", first));
    OnModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmRewardStateSet *>(w);
        ASSERT_NE(d, nullptr);
        vexotest::Find<QPlainTextEdit>(d, "Memo")->setPlainText(QStringLiteral("核对无误"));
        SaveGrab(*d, QStringLiteral("cashmem-commission-audit-state"));
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    vexotest::Click(audit, "tbnAudit");
    EXPECT_EQ(Prompt().questions.back(),
              QStringLiteral("\r\n该申请当前审核状态为:'等待审核'，\r\n\r\n确认要将审核状态改为:'等待审核' 吗？"));
    EXPECT_EQ(
        Int(QStringLiteral("select count(*) from RewardJiLu where Id = %1 and Auditer = '系统管理员' and strMemo = "
                           "'核对无误' and AuditTime is not null")
                .arg(first)),
        1);

    // Paid out warns that it is final; then the audit is refused.
    ASSERT_TRUE(q->Locate("Id", first));
    OnModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmRewardStateSet *>(w);
        vexotest::Find<QListWidget>(d, "ListBoxAudit")->setCurrentRow(3);
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    vexotest::Click(audit, "tbnAudit");
    EXPECT_TRUE(Prompt().questions.back().contains(QStringLiteral("后系统将视为永久状态，不允许再做修改！")));
    EXPECT_EQ(State("RewardJiLu", "RewardState", first), 3);
    ASSERT_TRUE(q->Locate("Id", first));
    vexotest::Click(audit, "tbnAudit");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("该提成已经兑现，已经不再允许修改！"));

    // Audited meanwhile by another desk: refused, the other desk's state stays.
    ASSERT_TRUE(q->Locate("Id", second));
    TRewardJiLu loaded;
    loaded.LoadFromDataSet(q);
    Exec(QStringLiteral("update RewardJiLu set RewardState = 2, Auditer = '审核二' where Id = %1").arg(second));
    TRewardJiLu mine = loaded;
    mine.RewardState = 1;
    mine.Auditer = QStringLiteral("系统管理员");
    EXPECT_THROW(AuditRewardClaim(second, loaded, mine), Exception);
    EXPECT_EQ(State("RewardJiLu", "RewardState", second), 2);

    // The list report: the total and the count of what the filter lists; nothing when none is checked.
    audit->BuildFilter();
    auto list = NewRewardJiLuReport(1, audit->SqlOption);
    EXPECT_EQ(list->RowCount, 2);
    EXPECT_DOUBLE_EQ(list->Total, 120.5);
    EXPECT_NE(list->FindBand(QStringLiteral("SummaryBand1")), nullptr);
    // Printed to PDF (the SQLite and PostgreSQL runs go in parallel, so each in a folder of its own).
    QTemporaryDir pdfDir;
    ASSERT_TRUE(pdfDir.isValid());
    ExportReportToPdf(*list, pdfDir.filePath(QStringLiteral("cashmem-commission-list.pdf")));
    for (int i = 0; i < 4; ++i)
        vexotest::Find<QListWidget>(audit, "CheckListBoxAudit")->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(q->RecordCount(), 0);
    delete guard.data();
}

// Two auditors on one claim at once: the second waits for the first and is then refused with the first one's
// audit, which stays.
TEST_P(Commissions, TwoAuditorsOnOneClaimAtOnce)
{
    const int id = AddClaim(11, "8101", 0, QStringLiteral("李销售"), 50, 0);
    EXPECT_EQ(TwoAuditorsAtOnce("RewardJiLu", id, &TRewardJiLu::RewardState, &AuditRewardClaim),
              QStringLiteral("该提成申请已经被 审核一 审核为:'审核已通过'，请刷新后重新审核。"));
    EXPECT_EQ(State("RewardJiLu", "RewardState", id), 2);
    EXPECT_EQ(Int(QStringLiteral("select count(*) from RewardJiLu where Id = %1 and Auditer = '审核一'").arg(id)), 1);
}

VEXO_HOTEL_DB_SUITE(Commissions);
