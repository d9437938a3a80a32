// Member points and rebates on SQLite and PostgreSQL: the point account earned from settled stays, shown
// by the points window with the available points the rebate dialogs allow; applications made, refused,
// modified and deleted through the application window; the audit through its state dialog with its
// refusals (another desk's audit, style 0 to paid out, a team already checked out), the clean-up and the
// print-outs.
#include "tests/cashier/AgreementFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmAgreePointsInfo.h"
#include "cashier/forms/UfrmAgreeRewardApply.h"
#include "cashier/forms/UfrmAgreeRewardAudit.h"
#include "cashier/forms/UfrmAgreeRewardEdit.h"
#include "hotel/UTuanDuiInfo.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPAgreeReward.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReportExport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UDBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

class MemberRebates : public AgreementTest {
protected:
    // Member HZ001 with 1000 points, 300 approved and 200 pending; its team 501 in house.
    void SeedAccount()
    {
        AddCustomer("HZ001", "杭州华东科技有限公司");
        AddSettled(201, "HZ001", 600.25);
        AddSettled(202, "HZ001", 399.75);
        AddMemberTeam(501, "华东科技年会", "HZ001");
        approvedId = AddReward("HZ001", 501, 300, 150, 2);
        pendingId = AddReward("HZ001", 501, 200, 100, 0);
    }
    TTuanDuiInfo Team(int id = 501)
    {
        TTuanDuiInfo team;
        team.Tuandui_id = id;
        team.JDDX = QStringLiteral("华东科技年会");
        team.AgreementCode = QStringLiteral("HZ001");
        return team;
    }
    // Fills the rebate dialog when it opens and confirms it.
    static void EnterRebate(const QString &points, const QString &amount, int style = 1)
    {
        OnModal([points, amount, style](QWidget *w) {
            auto *d = qobject_cast<TfrmAgreeRewardEdit *>(w);
            ASSERT_NE(d, nullptr);
            vexotest::Find<QLineEdit>(d, "EditReturnPoints")->setText(points);
            vexotest::Find<QLineEdit>(d, "EditAgreeReward")->setText(amount);
            vexotest::Find<QRadioButton>(d, style == 1 ? "RadioStyle1" : "RadioStyle0")->setChecked(true);
            vexotest::Find<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("年会返点"));
            vexotest::Find<QPushButton>(d, "btnOk")->click();
            if (d->isVisible())
                d->reject();
        });
    }
    int approvedId = 0, pendingId = 0;
};

TEST_P(MemberRebates, PointsAreRoundedHalfToEvenAndTheWindowShowsThePendingApart)
{
    AddCustomer("R1", "舍入会员");
    struct Case {
        double money;
        int points;
    } cases[] = {{999.5, 1000}, {998.5, 998}, {999.4, 999}, {0.0, 0}};
    int djlsh = 300;
    for (const Case &c : cases) {
        Exec("delete from LvKeJieZhangJiLu");
        if (c.money > 0)
            AddSettled(++djlsh, "R1", c.money);
        TAgreeReward r;
        r.AgreementCode = QStringLiteral("R1");
        r.CalcPoints();
        EXPECT_EQ(r.TotalPoints, c.points) << c.money;
    }

    SeedAccount();
    TAgreeReward reward;
    reward.AgreementCode = QStringLiteral("HZ001");
    TfrmAgreePointsInfo *w = ShowFrmAgreePointsInfo(nullptr, &reward, QPoint(40, 40));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reward.JDDX, QStringLiteral("杭州华东科技有限公司"));
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblTotalPoints")->text(), QStringLiteral("1000点"));
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblAuditedReturnPoints")->text(), QStringLiteral("300点"));
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblNotAuditedReturnPoints")->text(), QStringLiteral("200点"));
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblLeftPoints")->text(),
              QStringLiteral("500点")); // the model's value, as the dialogs allow
    EXPECT_EQ(vexotest::Find<QLabel>(w, "LabelTitle")->text(), QStringLiteral("杭州华东科技有限公司的积分信息"));
    Grab(*w, QStringLiteral("cashmem-points"));
    // A second opening replaces the first.
    QPointer<TfrmAgreePointsInfo> first = w;
    ShowFrmAgreePointsInfo(nullptr, &reward, QPoint(60, 60));
    EXPECT_TRUE(first.isNull());
    CloseFrmAgreePointsInfo();

    // A member without stays or applications has 0 everywhere; an unknown code says so and still opens.
    AddCustomer("EMPTY", "新会员");
    TAgreeReward none;
    none.AgreementCode = QStringLiteral("EMPTY");
    w = ShowFrmAgreePointsInfo(nullptr, &none, QPoint(0, 0));
    for (QLabel *l :
         {vexotest::Find<QLabel>(w, "lblTotalPoints"), vexotest::Find<QLabel>(w, "lblAuditedReturnPoints"),
          vexotest::Find<QLabel>(w, "lblNotAuditedReturnPoints"), vexotest::Find<QLabel>(w, "lblLeftPoints")})
        EXPECT_EQ(l->text(), QStringLiteral("0点"));
    TAgreeReward unknown;
    unknown.AgreementCode = QStringLiteral("NOPE");
    ShowFrmAgreePointsInfo(nullptr, &unknown, QPoint(0, 0));
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("编号为 NOPE 的会员(协议)客户不存在。"));
    CloseFrmAgreePointsInfo();
}

// Closes the next report preview once it shows, as a step of the test (tests/support/ModalSteps.h), after
// noting whether `window` was out of sight.
void CloseNextPreview(QObject *scope, QPointer<QWidget> window, bool *windowHidden)
{
    vexotest::OnNextWindowWhere([](QWidget *w) { return qobject_cast<Tpfrmpreview *>(w) != nullptr; },
                                [window, windowHidden](QWidget *w) {
                                    *windowHidden = window && !window->isVisible();
                                    qobject_cast<Tpfrmpreview *>(w)->FinishLayout();
                                    w->close();
                                },
                                scope);
}

// The application dialog (modal) steps aside for its application form and, with the points window, for the
// member's consumption detail: each time it comes back as the modal window (the points window with it)
// and takes clicks; once it is closed the window under it takes clicks again.
TEST_P(MemberRebates, ThePrintOutsOpenedFromTheApplicationDialogLeaveNothingBlocked)
{
    SeedAccount();
    QObject scope; // the watches below end with the test
    uitest::CountingWindow main(QStringLiteral("主窗口"));
    QPointer<TfrmAgreeRewardApply> dialog;
    bool formHidden = false, formBack = false, detailHidden = false, detailBack = false, pointsBack = false;
    // Back in an event loop after a print-out: the dialog's own modal run still goes on.
    const auto backInDialog = [&] {
        return dialog && QApplication::activeModalWidget() == dialog && dialog->isVisible();
    };
    uitest::OnNextModal(
        &scope,
        [&](QWidget *modal) {
            dialog = qobject_cast<TfrmAgreeRewardApply *>(modal);
            ASSERT_NE(dialog, nullptr);
            CloseNextPreview(&scope, dialog.data(), &formHidden);
            uitest::ClickAsUser(vexotest::Find<QToolButton>(dialog, "tbnPrint")); // returns once the preview is closed
            vexotest::OnNextTurn(
                [&] {
                    formBack = backInDialog();
                    if (!formBack)
                        return dialog ? dialog->reject() : void();
                    uitest::ClickAsUser(vexotest::Find<QToolButton>(dialog, "tbnViewPoints"));
                    TfrmAgreePointsInfo *points = FrmAgreePointsInfo();
                    ASSERT_NE(points, nullptr);
                    CloseNextPreview(&scope, dialog.data(), &detailHidden);
                    uitest::ClickAsUser(points->findChild<QAbstractButton *>(QStringLiteral("tbnXiaoFeiMingXi")));
                    vexotest::OnNextTurn(
                        [&] {
                            detailBack = backInDialog();
                            pointsBack = FrmAgreePointsInfo() && FrmAgreePointsInfo()->isVisible();
                            if (!dialog)
                                return;
                            uitest::ClickAsUser(vexotest::Find<QToolButton>(dialog, "tbnClose"));
                            if (dialog && dialog->isVisible())
                                dialog->reject();
                        },
                        &scope);
                },
                &scope);
        },
        &main);
    ShowFrmAgreeRewardApplyForStay(&main, Team());

    EXPECT_TRUE(formHidden) << "the dialog stayed in front of the application form";
    EXPECT_TRUE(formBack) << "the dialog's modal run ended with the application form";
    EXPECT_TRUE(detailHidden) << "the dialog stayed in front of the consumption detail";
    EXPECT_TRUE(detailBack) << "the dialog's modal run ended with the consumption detail";
    EXPECT_TRUE(pointsBack) << "the points window did not come back";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    uitest::ClickAsUser(main.button);
    EXPECT_EQ(main.clicks, 1) << "the window under the dialog is still blocked";
}

TEST_P(MemberRebates, ApplicationsStayWithinTheAvailablePointsAndArePositive)
{
    SeedAccount();
    const TTuanDuiInfo team = Team();
    TfrmAgreeRewardApply form(nullptr, &team);
    EXPECT_EQ(form.Title(), QStringLiteral("会员编号:HZ001  会员名称:华东科技年会 入住团对编号:501 "));
    ASSERT_EQ(vexotest::GridRows(form, "DBGridEhRewardJiLu")->RecordCount(), 2);
    Grab(form, QStringLiteral("cashmem-rebate-apply"), QSize(1000, 520));

    // Beyond the 500 available points, zero, negative or non-numeric: refused, nothing written.
    const struct {
        const char *points, *amount;
    } refused[] = {{"501", "100"}, {"0", "100"},  {"-50", "100"}, {"100", "0"},
                   {"100", "-20"}, {"1.5", "10"}, {"abc", "10"}};
    for (const auto &r : refused) {
        EnterRebate(QString::fromLatin1(r.points), QString::fromLatin1(r.amount));
        vexotest::Click(form, "tbnAddApply");
        EXPECT_EQ(Int("select count(*) from AgreeReward"), 2) << r.points << " " << r.amount;
    }
    // Every available point may be applied for; then nothing is left and the dialog does not open.
    EnterRebate(QStringLiteral("500"), QStringLiteral("250.00"));
    vexotest::Click(form, "tbnAddApply");
    EXPECT_EQ(Int("select count(*) from AgreeReward"), 3);
    EXPECT_EQ(Int("select count(*) from AgreeReward where ReturnPoints = 500 and AuditState = 0 and RewardStyle = 1 "
                  "and Tuandui_id = 501 and djYuan = '系统管理员'"),
              1);
    vexotest::Click(form, "tbnAddApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("会员 \"杭州华东科技有限公司\" 已经没有可用积分了。 "));

    // Another desk took points meanwhile: the model refuses what the dialog allowed.
    Exec("delete from AgreeReward where ReturnPoints = 500");
    TAgreeReward late;
    late.AssignTeam(team);
    late.ReturnPoints = 400;
    late.AgreeReward = 200;
    AddReward("HZ001", 501, 200, 100, 0);
    EXPECT_THROW(ApplyAgreeReward(late), Exception);
    EXPECT_EQ(Int("select count(*) from AgreeReward"), 3);
}

TEST_P(MemberRebates, ModifyingIsBoundByTheAvailablePointsAndAuditedOnesAreKept)
{
    SeedAccount();
    const TTuanDuiInfo team = Team();
    TfrmAgreeRewardApply form(nullptr, &team);
    TDataSet *q = vexotest::GridRows(form, "DBGridEhRewardJiLu");

    // The pending application of 200 may become at most 500 (its own points still count as pending).
    ASSERT_TRUE(q->Locate("Id", pendingId));
    EnterRebate(QStringLiteral("501"), QStringLiteral("200"));
    vexotest::Click(form, "tbnModifyApply");
    EXPECT_EQ(State("AgreeReward", "ReturnPoints", pendingId), 200);
    Exec(QStringLiteral("update AgreeReward set AuditState = 1 where Id = %1").arg(pendingId));
    RefreshDataSet(q);
    ASSERT_TRUE(q->Locate("Id", pendingId));
    EnterRebate(QStringLiteral("500"), QStringLiteral("200"), 0);
    vexotest::Click(form, "tbnModifyApply");
    EXPECT_EQ(State("AgreeReward", "ReturnPoints", pendingId), 500);
    EXPECT_EQ(State("AgreeReward", "AuditState", pendingId), 0); // back to waiting
    EXPECT_EQ(State("AgreeReward", "RewardStyle", pendingId), 0);

    // Cancelling changes nothing.
    ASSERT_TRUE(q->Locate("Id", pendingId));
    OnModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    vexotest::Click(form, "tbnModifyApply");
    EXPECT_EQ(State("AgreeReward", "ReturnPoints", pendingId), 500);

    // An approved one can be neither changed nor deleted.
    ASSERT_TRUE(q->Locate("Id", approvedId));
    vexotest::Click(form, "tbnModifyApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("当前审核状态为:审核已通过，已经不允许修改该记录。 "));
    vexotest::Click(form, "tbnDeleteApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("当前审核状态为:审核已通过，已经不允许删除该记录。 "));
    EXPECT_THROW(DeleteAgreeReward(approvedId), Exception);
    EXPECT_EQ(Int("select count(*) from AgreeReward"), 2);

    // A waiting one is deleted after the question.
    ASSERT_TRUE(q->Locate("Id", pendingId));
    vexotest::Click(form, "tbnDeleteApply");
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除当前记录吗？"));
    EXPECT_EQ(Int("select count(*) from AgreeReward"), 1);

    // Opened from the menu the window shows nothing until a member team is picked; a team without a
    // member code is refused.
    TfrmAgreeRewardApply empty(nullptr, nullptr);
    EXPECT_EQ(empty.Title(), QStringLiteral("请选择在住会员"));
    EXPECT_FALSE(vexotest::GridRows(empty, "DBGridEhRewardJiLu")->Active());
    // The list's heads are the program's own from the start, and stay so once a member's list is open.
    const auto heads = [&empty] {
        QStringList all;
        for (const auto &c : vexotest::Find<TDBGridEh>(empty, "DBGridEhRewardJiLu")->Columns())
            if (c->Visible())
                all << c->Title.Caption();
        return all;
    };
    const QStringList expectedHeads = {
        QStringLiteral("会员编号"), QStringLiteral("本次返点数"), QStringLiteral("本次返点金额"),
        QStringLiteral("返点方式"), QStringLiteral("审核状态"),   QStringLiteral("申请时间"),
        QStringLiteral("登记"),     QStringLiteral("审核"),       QStringLiteral("审核时间")};
    EXPECT_EQ(heads(), expectedHeads);
    Grab(empty, QStringLiteral("frmAgreeRewardApply-empty"), QSize(900, 500));
    vexotest::Click(empty, "tbnAddApply");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("请选择在住会员。"));
    HotelWindowLinks().SelectReceptionObject = [](QWidget *, TTuanDuiInfo &t, QPoint) {
        t.Tuandui_id = 502;
        t.JDDX = QStringLiteral("散客团");
        return true;
    };
    vexotest::Click(empty, "tbnSelectAgree");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("\"散客团\" 不是会员客户，不可以申请返点。 "));
    HotelWindowLinks().SelectReceptionObject = [this](QWidget *, TTuanDuiInfo &t, QPoint) {
        t = Team();
        return true;
    };
    vexotest::Click(empty, "tbnSelectAgree");
    EXPECT_EQ(vexotest::GridRows(empty, "DBGridEhRewardJiLu")->RecordCount(), 1);
    EXPECT_EQ(heads(), expectedHeads);
}

TEST_P(MemberRebates, TheAuditSetsStatesOnceAndRefusesWhatItMayNotChange)
{
    SeedAccount();
    AddCustomer("SH100", "上海浦江贸易公司");
    AddMemberTeam(601, "浦江贸易团", "SH100", "TuanDuiHuiYiJieZhangJiLu");
    const int leftOver = AddReward("SH100", 601, 100, 50, 0, 0, QStringLiteral("浦江贸易团"));
    const int cashed = AddReward("SH100", 601, 100, 50, 2, 0, QStringLiteral("浦江贸易团"));
    TfrmAgreeRewardAudit *audit = ShowFrmAgreeRewardAudit(nullptr);
    QPointer<TfrmAgreeRewardAudit> guard = audit;
    vexotest::Find<QDateEdit>(audit, "DatePickerFrom")->setDate(QDate::currentDate().addDays(-1));
    TDataSet *q = vexotest::GridRows(audit, "DBGridEhRewardJiLu");
    ASSERT_EQ(q->RecordCount(), 4);
    Grab(*audit, QStringLiteral("cashmem-rebate-audit"), QSize(1200, 600));

    // One member, and the states: unchecking all lists nothing.
    vexotest::Find<QComboBox>(audit, "ComboBoxAgreeCodeSelect")->setCurrentText(QStringLiteral("HZ001"));
    vexotest::Find<QComboBox>(audit, "ComboBoxAgreeCodeSelect")
        ->setCurrentIndex(vexotest::Find<QComboBox>(audit, "ComboBoxAgreeCodeSelect")->findText("HZ001"));
    EXPECT_EQ(q->RecordCount(), 2);
    for (int i = 0; i < 4; ++i)
        vexotest::Find<QListWidget>(audit, "CheckListBoxAudit")->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(q->RecordCount(), 0);
    for (int i = 0; i < 4; ++i)
        vexotest::Find<QListWidget>(audit, "CheckListBoxAudit")->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(audit->SqlOption.ConditionText.startsWith(QStringLiteral("会员编号: HZ001")));

    // To "审核已通过" through the dialog, which shows the model's point account.
    ASSERT_TRUE(q->Locate("Id", pendingId));
    OnModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmAgreeRewardAuditStateSet *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(vexotest::Find<QLabel>(d, "lblLeftPoints")->text(), QStringLiteral("500点"));
        EXPECT_EQ(vexotest::Find<QLabel>(d, "lblAgreeReward")->text(), QStringLiteral("￥100.00"));
        vexotest::Find<QPlainTextEdit>(d, "Memo")->setPlainText(QStringLiteral("同意"));
        vexotest::Find<QListWidget>(d, "ListBoxAuditState")->setCurrentRow(2);
        SaveGrab(*d, QStringLiteral("cashmem-rebate-audit-state"));
        vexotest::Find<QPushButton>(d, "btnOk")->click();
    });
    vexotest::Click(audit, "tbnAudit");
    EXPECT_EQ(State("AgreeReward", "AuditState", pendingId), 2);
    EXPECT_EQ(Int(QStringLiteral("select count(*) from AgreeReward where Id = %1 and Auditer = '系统管理员' and "
                                 "strMemo = '同意' and AuditTime is not null")
                      .arg(pendingId)),
              1);

    // Another desk audited the row after this window read it: refused, nothing changed.
    TAgreeReward loaded;
    ASSERT_TRUE(q->Locate("Id", approvedId));
    loaded.LoadFromDataSet(q);
    Exec(QStringLiteral("update AgreeReward set AuditState = 1, Auditer = '审核二' where Id = %1").arg(approvedId));
    TAgreeReward changed = loaded;
    changed.AuditState = 3;
    changed.Auditer = QStringLiteral("系统管理员");
    changed.AuditTime = QDateTime::currentDateTime();
    EXPECT_THROW(AuditAgreeReward(approvedId, loaded, changed), Exception);
    EXPECT_EQ(State("AgreeReward", "AuditState", approvedId), 1);

    // Style 0 can not be set to paid out by hand; the dialog says why and stays open.
    Exec(QStringLiteral("update AgreeReward set RewardStyle = 0 where Id = %1").arg(pendingId));
    RefreshDataSet(q);
    ASSERT_TRUE(q->Locate("Id", pendingId));
    OnModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmAgreeRewardAuditStateSet *>(w);
        vexotest::Find<QListWidget>(d, "ListBoxAuditState")->setCurrentRow(3);
        vexotest::Find<QPushButton>(d, "btnOk")->click();
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    vexotest::Click(audit, "tbnAudit");
    EXPECT_TRUE(Prompt().LastTold().contains(QStringLiteral("系统会在团队结帐时自动将审核状态设为: \"返点已兑现\"")));
    EXPECT_EQ(State("AgreeReward", "AuditState", pendingId), 2);

    // A style-0 application of a checked-out team is closed to the audit.
    vexotest::Find<QComboBox>(audit, "ComboBoxAgreeCodeSelect")->setCurrentIndex(0);
    ASSERT_TRUE(q->Locate("Id", cashed));
    vexotest::Click(audit, "tbnAudit");
    EXPECT_TRUE(Prompt().LastTold().contains(QStringLiteral("已经不可以修改这条返点记录。")));
    ASSERT_TRUE(q->Locate("Id", leftOver));
    vexotest::Click(audit, "tbnAudit");
    EXPECT_TRUE(Prompt().LastTold().endsWith(QStringLiteral("请通过记录清理删除该条返点申请。 ")));

    // The list report sums what the filter lists; the clean-up drops the left-over waiting application.
    audit->BuildFilter();
    auto report = NewAgreeRewardReport(1, audit->SqlOption);
    EXPECT_EQ(report->RowCount, 4);
    EXPECT_DOUBLE_EQ(report->Total, 350.0);
    // Printed to PDF (the SQLite and PostgreSQL runs go in parallel, so each in a folder of its own).
    QTemporaryDir pdfDir;
    ASSERT_TRUE(pdfDir.isValid());
    ExportReportToPdf(*report, pdfDir.filePath(QStringLiteral("cashmem-rebate-list.pdf")));
    vexotest::Click(audit, "tbnCleanReward");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("‘记录清理’完毕。 "));
    EXPECT_EQ(Int(QStringLiteral("select count(*) from AgreeReward where Id = %1").arg(leftOver)), 0);
    EXPECT_EQ(q->RecordCount(), 3);
    delete guard.data();
}

// Two desks at once on one member. Both apply for more than half of the last 500 points: the second waits
// for the first and is then refused, so exactly one application is stored, under the key its insert
// returned. Both audit the same application: the second waits and is then refused with the first one's
// audit, which stays.
TEST_P(MemberRebates, TwoDesksAtOnceOnOneMember)
{
    SeedAccount();
    // A later key of the member that a "largest key" lookup would take for the new row (on PostgreSQL).
    Exec("insert into AgreeReward (Id, Tuandui_id, AgreementCode, ReturnPoints, AgreeReward, AuditState, RewardStyle) "
         "values (1000, 501, 'HZ001', 0, 0, 3, 1)");
    TAgreeReward first, second;
    for (TAgreeReward *r : {&first, &second}) {
        r->AssignTeam(Team());
        r->AgreeReward = 100;
        r->RewardStyle = 1;
    }
    first.ReturnPoints = 400;
    second.ReturnPoints = 350;
    int firstId = 0;
    TSecondDesk desk;
    QvTransaction([&] {
        firstId = ApplyAgreeReward(first);
        desk.Start([&] { ApplyAgreeReward(second); });
        EXPECT_TRUE(desk.SeenWaiting()) << "the second desk did not wait for the first";
    });
    EXPECT_EQ(desk.Finish(), QStringLiteral("返点数不能大于可用积分（可用点数）。\r\n\r\n可用积分: 100 点"));
    EXPECT_EQ(Int("select count(*) from AgreeReward where ReturnPoints in (350, 400)"), 1);
    EXPECT_EQ(State("AgreeReward", "ReturnPoints", firstId), 400);
    TAgreeReward account;
    account.AgreementCode = QStringLiteral("HZ001");
    account.CalcPoints();
    EXPECT_EQ(account.AvailablePoints, 100);

    EXPECT_EQ(TwoAuditorsAtOnce("AgreeReward", pendingId, &TAgreeReward::AuditState, &AuditAgreeReward),
              QStringLiteral("该返点申请已经被 审核一 审核为:\"审核已通过\"，请刷新后重新审核。"));
    EXPECT_EQ(State("AgreeReward", "AuditState", pendingId), 2);
}

VEXO_HOTEL_DB_SUITE(MemberRebates);
