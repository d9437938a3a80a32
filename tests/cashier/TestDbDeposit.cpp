// Deposits of a stay or a team on SQLite and PostgreSQL: the entry dialog with the sign rule of its style,
// the records window alone and embedded in the consumption list, refusals of bad amounts and of stays or
// teams no longer in house, the style chosen again after the style set-up, and the deposit receipt printed
// to PDF with its sum (a net refund prints its real sum).
#include "tests/cashier/CashierStayFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmAddYaJinJilu.h"
#include "cashier/forms/UfrmLvKeXiaoFei.h"
#include "cashier/forms/UfrmYaJinJiLu.h"
#include "cashier/forms/UfrmYaJinStyle.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpYaJinJiLu.h"
#include "reports/UqvReportExport.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UqvWindowPlacement.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class DepositWindows : public CashierStayTest {
protected:
    // A text as pdftotext gives it back (compatibility forms folded: ￥ as ¥, ： as :).
    static QString Pdf(const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_KC); }
    void SetUp() override
    {
        CashierStayTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Exec("delete from YaJinStyle");
        AddStyle("现金", 0);
        AddStyle("信用卡", 0);
        AddStyle("退押金", 1);
    }
    void AddStyle(const char *name, int mode)
    {
        TqvSqlParams p;
        p.Add("PayStyle", QString::fromUtf8(name), ftString).Add("YaJinOpMode", mode, ftInteger);
        Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values (:PayStyle, :YaJinOpMode)", p);
    }
    int StyleId(const char *name)
    {
        TqvSqlParams p;
        p.Add("PayStyle", QString::fromUtf8(name), ftString);
        return Int("select Id from YaJinStyle where PayStyle = :PayStyle", p);
    }
    int Deposits() { return Int("select count(*) from YaJinJiLu"); }
    double StayDeposit()
    {
        TqvSqlParams p;
        p.Add("djlsh", 11, ftInteger);
        return Float("select YaJin from RuZhuDengJi where djlsh = :djlsh", p);
    }
    // Fills the open deposit dialog and confirms.
    static void Enter(QWidget *modal, const QString &amount, const QString &style)
    {
        auto *dialog = qobject_cast<TfrmAddYaJinJilu *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>("EditYaJin")->setText(amount);
        auto *combo = dialog->findChild<QComboBox *>("ComboYaJinPayStyle");
        combo->setCurrentIndex(combo->findText(style));
        dialog->findChild<QPushButton *>("btnOk")->click();
        if (dialog->isVisible())
            dialog->reject();
    }
};

TEST_P(DepositWindows, DepositsAreEnteredListedAndReachTheConsumptionListTotals)
{
    TfrmYaJinJiLu records(nullptr, stay);
    EXPECT_EQ(records.windowTitle(), QStringLiteral(" 散客押金记录"));
    EXPECT_EQ(vexotest::Find<QAction>(records, "tbnTitle")->text(),
              QStringLiteral("流水号:11    房间号:8101    旅客姓名:王小明    "));
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("500"), QStringLiteral("现金")); }, &records);
    vexotest::Find<QAction>(records, "tbnAddYaJin")->trigger();
    EXPECT_TRUE(Prompt().errors.empty()) << (Prompt().errors.empty() ? "" : Prompt().errors.front().toStdString());
    ASSERT_EQ(Deposits(), 1);
    EXPECT_DOUBLE_EQ(StayDeposit(), 500.0);
    EXPECT_EQ(Prompt().questions.back(),
              QStringLiteral("押金金额：￥500.00\r\n\r\n押金方式：\"现金\"\r\n\r\n确认追加该笔押金吗？"));
    EXPECT_EQ(vexotest::GridRows(records, "DBGridEhYaJinJiLu")->RecordCount(), 1);
    EXPECT_EQ(vexotest::GridRows(records, "DBGridEhYaJinJiLu")->FieldByName("Id")->AsInteger(),
              Int("select max(Id) from YaJinJiLu"));

    // Embedded in the consumption list, a new movement reaches the guest totals at once.
    TfrmLvKeXiaoFei list(nullptr, stay);
    ASSERT_NE(vexotest::Find<TfrmYaJinJiLu>(list, "frmYaJinJiLu"), nullptr);
    EXPECT_TRUE(vexotest::Find<QLabel>(list, "lblGuestInfo")->text().contains(QStringLiteral("500.00")));
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("-120.50"), QStringLiteral("退押金")); }, &list);
    vexotest::Find<QAction>(vexotest::Find<TfrmYaJinJiLu>(list, "frmYaJinJiLu"), "tbnAddYaJin")->trigger();
    EXPECT_DOUBLE_EQ(StayDeposit(), 379.5);
    EXPECT_TRUE(vexotest::Find<QLabel>(list, "lblGuestInfo")->text().contains(QStringLiteral("379.50")))
        << vexotest::Find<QLabel>(list, "lblGuestInfo")->text().toStdString();
    EXPECT_EQ(vexotest::GridRows(list, "DBGridEhYaJinJiLu")->RecordCount(), 2);
    vexotest::Find<QTabWidget>(list, "PageControlRoomXiaoFei")
        ->setCurrentWidget(vexotest::Find<QWidget>(list, "TabYaJinJiLu"));
    Grab(list, QStringLiteral("cashier-consumption-deposits-page"), QSize(1000, 420));
    Grab(records, QStringLiteral("cashier-deposit-records"), QSize(700, 320));
    // "关闭" on the embedded page closes the whole consumption list.
    list.show();
    vexotest::Find<QAction>(vexotest::Find<TfrmYaJinJiLu>(list, "frmYaJinJiLu"), "tbnClose")->trigger();
    EXPECT_FALSE(list.isVisible());
}

// A refund typed over an amount as a clerk does (Ctrl+A, then "-155") is -155 in the question and in the
// stored deposit, not the old amount with the new one appended.
TEST_P(DepositWindows, ARefundTypedOverTheSelectedAmountReplacesIt)
{
    TYaJinOption record;
    record.AssignStay(stay);
    TfrmAddYaJinJilu dialog(nullptr, record, stay);
    vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->findText(QStringLiteral("退押金")));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    vexotest::Find<QLineEdit>(dialog, "EditYaJin")->setFocus();
    vexotest::TypeKeys(vexotest::Find<QLineEdit>(dialog, "EditYaJin"), QStringLiteral("155"));
    vexotest::PressKey(vexotest::Find<QLineEdit>(dialog, "EditYaJin"), Qt::Key_A, Qt::ControlModifier);
    vexotest::TypeKeys(vexotest::Find<QLineEdit>(dialog, "EditYaJin"), QStringLiteral("-155"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditYaJin")->text(), QStringLiteral("-155"));
    vexotest::PressKey(vexotest::Find<QLineEdit>(dialog, "EditYaJin"), Qt::Key_Return); // Enter confirms
    ASSERT_FALSE(Prompt().questions.empty());
    EXPECT_TRUE(Prompt().questions.back().startsWith(QStringLiteral("押金金额：-￥155.00")))
        << Prompt().questions.back().toStdString();
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where YaJin = -155"), 1);
}

TEST_P(DepositWindows, BadAmountsAndSignsAreRefusedWithTheInputKeptAndNothingStored)
{
    TYaJinOption record;
    record.AssignStay(stay);
    TfrmAddYaJinJilu dialog(nullptr, record, stay);
    ASSERT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->count(), 3);
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->currentText(), QStringLiteral("现金"));
    // The picker lists the styles with their modes; the one chosen there goes into the combo.
    OnModal(
        [](QWidget *m) {
            auto *list = m->findChild<QTreeWidget *>("ListView1");
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->topLevelItemCount(), 3);
            EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("相减项(负数)"));
            EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
            Grab(*m, QStringLiteral("cashier-deposit-style-picker"));
            list->setCurrentItem(list->topLevelItem(2));
            m->findChild<QPushButton *>("btnOk")->click();
        },
        &dialog);
    vexotest::Find<QToolButton>(dialog, "btnSelStyle")->click();
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->currentText(), QStringLiteral("退押金"));
    vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->setCurrentIndex(0);
    // Enter in the amount confirms (here: asks for the amount).
    ClearBalloon();
    QTest::keyClick(vexotest::Find<QLineEdit>(dialog, "EditYaJin"), Qt::Key_Return);
    EXPECT_EQ(Balloon(), QStringLiteral("请输入要追加的押金."));
    Grab(dialog, QStringLiteral("cashier-deposit-entry"));
    struct Case {
        const char *amount, *balloon;
    };
    const Case cases[] = {
        {"", "请输入要追加的押金."},
        {"abc", "请输入要追加的押金."},
        {"1.234", "金额最多只能有 2 位小数."},
        {"10000000.5", "金额不能超过 10,000,000."},
    };
    for (const Case &c : cases) {
        ClearBalloon();
        vexotest::Find<QLineEdit>(dialog, "EditYaJin")->setText(QString::fromUtf8(c.amount));
        vexotest::Find<QPushButton>(dialog, "btnOk")->click();
        EXPECT_EQ(Balloon(), QString::fromUtf8(c.balloon)) << c.amount;
        EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditYaJin")->text(), QString::fromUtf8(c.amount));
    }
    vexotest::Find<QLineEdit>(dialog, "EditYaJin")->setText("0.00");
    vexotest::Find<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(Balloon(), QStringLiteral("不允许追加 0 押金"));
    EXPECT_TRUE(vexotest::Find<QLineEdit>(dialog, "EditYaJin")->text().isEmpty());
    struct Sign {
        const char *amount, *style, *error;
    };
    const Sign signs[] = {
        {"-50", "现金", "押金方式：\"现金\" 必须输入正数,如果押金方式设置有误，请和管理人员联系."},
        {"50", "退押金", "押金方式：\"退押金\" 必须输入负数,如果押金方式设置有误，请和管理人员联系."},
    };
    // The sign the style asks for is told at the amount, and nothing is asked.
    dialog.show();
    for (const Sign &s : signs) {
        Prompt().errors.clear();
        Prompt().questions.clear();
        vexotest::Find<QLineEdit>(dialog, "EditYaJin")->setText(QString::fromUtf8(s.amount));
        vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")
            ->setCurrentIndex(
                vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->findText(QString::fromUtf8(s.style)));
        vexotest::Find<QPushButton>(dialog, "btnOk")->click();
        EXPECT_TRUE(vexotest::BalloonAt(vexotest::Find<QLineEdit>(dialog, "EditYaJin"), QString::fromUtf8(s.error)));
        EXPECT_TRUE(Prompt().errors.empty());
        EXPECT_TRUE(Prompt().questions.empty());
        EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditYaJin")->text(), QString::fromUtf8(s.amount));
    }
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Deposits(), 0);

    // With an empty style table the combo is empty and storing asks for a style.
    Exec("delete from YaJinStyle");
    TfrmAddYaJinJilu empty(nullptr, record, stay);
    EXPECT_EQ(vexotest::Find<QComboBox>(empty, "ComboYaJinPayStyle")->count(), 0);
    Prompt().errors.clear();
    vexotest::Find<QLineEdit>(empty, "EditYaJin")->setText("100");
    vexotest::Find<QPushButton>(empty, "btnOk")->click();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors.front(), QStringLiteral("请选择押金方式。"));
    EXPECT_EQ(Deposits(), 0);
}

// The amount takes an amount's characters only, typed or pasted, and says why at the field when it refuses
// one; a refund style with a positive amount is refused at the amount before anything is asked, and the
// minus typed then makes it a refund that is stored.
TEST_P(DepositWindows, TheAmountTakesOnlyMoneyAndTellsEveryRefusalAtTheAmount)
{
    TYaJinOption record;
    record.AssignStay(stay);
    TfrmAddYaJinJilu dialog(nullptr, record, stay);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *amount = vexotest::Find<QLineEdit>(dialog, "EditYaJin");
    amount->setFocus();
    const QString noAmount = QStringLiteral("金额只能输入数字、小数点和负号。");

    vexotest::TypeKeys(amount, QStringLiteral("5a;'0"));
    EXPECT_EQ(amount->text(), QStringLiteral("50"));
    EXPECT_TRUE(vexotest::BalloonAt(amount, noAmount));
    EXPECT_TRUE(vexotest::Find<QLabel>(dialog, "lblYaJin")->text().endsWith(QStringLiteral("50.00")))
        << vexotest::Find<QLabel>(dialog, "lblYaJin")->text().toStdString();
    SaveGrabWithBalloon(dialog, QStringLiteral("cashier-deposit-entry-refused-key"));

    // Pasted over the whole amount: a text that is no amount leaves the amount as it was; an amount is taken.
    struct Paste {
        const char *clipboard, *amount;
        bool refused;
    };
    const Paste pastes[] = {
        {"5a;'0", "50", true}, {"12 元", "50", true}, {"-1-2", "50", true}, {"120.5", "120.5", false}};
    for (const Paste &p : pastes) {
        ClearBalloon();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(p.clipboard));
        vexotest::PressKey(amount, Qt::Key_A, Qt::ControlModifier);
        vexotest::PressKey(amount, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(amount->text(), QString::fromUtf8(p.amount)) << p.clipboard;
        if (p.refused)
            EXPECT_TRUE(vexotest::BalloonAt(amount, noAmount)) << p.clipboard;
        else
            EXPECT_TRUE(Balloon().isEmpty()) << p.clipboard;
    }

    // 退押金 is a subtracting style: a positive amount is refused at the amount when Enter confirms.
    auto *style = vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle");
    style->setFocus();
    vexotest::PressKey(style, Qt::Key_End);
    ASSERT_EQ(style->currentText(), QStringLiteral("退押金"));
    amount->setFocus();
    vexotest::PressKey(amount, Qt::Key_Return);
    EXPECT_TRUE(vexotest::BalloonAt(
        amount, QStringLiteral("押金方式：\"退押金\" 必须输入负数,如果押金方式设置有误，请和管理人员联系.")));
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_TRUE(Prompt().errors.empty());
    EXPECT_EQ(Deposits(), 0);
    SaveGrabWithBalloon(dialog, QStringLiteral("cashier-deposit-entry-refund-sign"));

    // The minus typed anywhere goes in front; Enter then asks and stores the refund.
    vexotest::PressKey(amount, Qt::Key_End);
    vexotest::PressKey(amount, Qt::Key_Minus);
    EXPECT_EQ(amount->text(), QStringLiteral("-120.5"));
    vexotest::PressKey(amount, Qt::Key_Return);
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_TRUE(Prompt().questions.front().startsWith(QStringLiteral("押金金额：-￥120.50")))
        << Prompt().questions.front().toStdString();
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where YaJin = -120.5"), 1);
}

// Opened from a window of the desk without a place to go, the records window opens centred on the window it
// came from and whole on the screen; its caption is the individual stay's, leading blank as it stands.
TEST_P(DepositWindows, TheRecordsWindowOpensWholeAndCentredOnTheWindowItCameFrom)
{
    TqvWindowPlacement placement;
    qApp->installEventFilter(&placement);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setWindowTitle(QStringLiteral("客房管理系统"));
    main.setGeometry(area.x() + 40, area.y() + 20, area.width() * 3 / 5, area.height() * 3 / 4);
    auto *desk = new QWidget(&main); // the desk inside the main window
    desk->setGeometry(10, 10, 200, 120);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QRect frame;
    QString caption;
    OnModal(
        [&](QWidget *m) {
            frame = m->frameGeometry();
            caption = m->windowTitle();
            Grab(*m, QStringLiteral("cashier-deposit-records-placed"));
            m->close();
        },
        &main);
    ShowFrmYaJinJiLu(desk, stay, nullptr);
    EXPECT_EQ(caption, QStringLiteral(" 散客押金记录"));
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE((frame.center() - main.frameGeometry().center()).manhattanLength(), 2)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST_P(DepositWindows, StaysAndTeamsThatLeftTheHouseGetNoDeposit)
{
    TYaJinOption record;
    record.AssignStay(stay);
    TfrmAddYaJinJilu dialog(nullptr, record, stay);
    CheckOutElsewhere(11);
    vexotest::Find<QLineEdit>(dialog, "EditYaJin")->setText("300");
    vexotest::Find<QPushButton>(dialog, "btnOk")->click();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors.front(), QStringLiteral("8101 房间已经不在入住房间中，不能再登记押金。"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(dialog, "EditYaJin")->text(), QStringLiteral("300"));
    EXPECT_EQ(Deposits(), 0);

    // A team member's window keeps the team's deposits: no room and no guest, both team totals.
    InsertRoom(QStringLiteral("8102"));
    InsertTeam(7, QStringLiteral("华东医药年会"));
    InsertTeam(7, QStringLiteral("华东医药年会"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    StayRow member;
    member.djlsh = 12;
    member.room = QStringLiteral("8102");
    member.teamId = 7;
    member.jddx = QStringLiteral("华东医药年会");
    member.guest = QStringLiteral("李建国");
    InsertStay(member);
    TRoomOption memberStay;
    memberStay.LoadByDjlsh(12, QStringLiteral("RuZhuDengJi"));
    TfrmYaJinJiLu team(nullptr, memberStay);
    EXPECT_EQ(team.windowTitle(), QStringLiteral(" 团队押金记录"));
    EXPECT_EQ(vexotest::Find<QAction>(team, "tbnTitle")->text(),
              QStringLiteral("接待对象:华东医药年会     团队编号:7  "));
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("2000"), QStringLiteral("信用卡")); }, &team);
    vexotest::Find<QAction>(team, "tbnAddYaJin")->trigger();
    ASSERT_EQ(Deposits(), 1);
    EXPECT_EQ(Int("select djlsh from YaJinJiLu"), 0);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from YaJinJiLu where RoomNum = '' or RoomNum is null"), 1);
    EXPECT_DOUBLE_EQ(Float("select YaJin from TuanDuiHuiYiDengJi where Tuandui_id = 7"), 2000.0);
    EXPECT_DOUBLE_EQ(Float("select YaJin from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 2000.0);
    Grab(team, QStringLiteral("cashier-deposit-records-team"), QSize(700, 300));

    // The whole team checked out by another desk: refused.
    Exec("delete from TuanDuiHuiYiDengJi where Tuandui_id = 7");
    Prompt().errors.clear();
    OnModal([](QWidget *m) { Enter(m, QStringLiteral("100"), QStringLiteral("现金")); }, &team);
    vexotest::Find<QAction>(team, "tbnAddYaJin")->trigger();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors.front().contains(QStringLiteral("华东医药年会")))
        << Prompt().errors.front().toStdString();
    EXPECT_EQ(Deposits(), 1);
}

TEST_P(DepositWindows, TheChosenStyleIsFoundAgainByNameOrKeyAfterTheStyleSetUp)
{
    TYaJinOption record;
    TfrmAddYaJinJilu dialog(nullptr, record, stay);
    vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->findText("信用卡"));
    // Moved up: the same style, now first.
    const int first = StyleId("现金");
    EXPECT_EQ(MoveYaJinStyle(StyleId("信用卡"), true), first);
    EXPECT_EQ(StyleId("信用卡"), first);
    dialog.ReloadStyles();
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->currentIndex(), 0);
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->currentText(), QStringLiteral("信用卡"));
    // Renamed: found by its key.
    Exec("update YaJinStyle set PayStyle = '银行卡' where PayStyle = '信用卡'");
    dialog.ReloadStyles();
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->currentText(), QStringLiteral("银行卡"));
    // Deleted: none is chosen, and storing asks for a style.
    Exec("delete from YaJinStyle where PayStyle = '银行卡'");
    dialog.ReloadStyles();
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->currentIndex(), -1);
    EXPECT_EQ(vexotest::Find<QComboBox>(dialog, "ComboYaJinPayStyle")->count(), 2);
}

// 押金记录 → 新增押金记录 → 押金方式设置 → 新增 → 应用 → 关闭: the entry dialog comes back as the modal window
// with the new style listed, still takes a deposit, and afterwards no window of the program is left blocked.
TEST_P(DepositWindows, TheStyleSetUpOpenedFromTheEntryDialogLeavesNothingBlocked)
{
    QObject scope; // the watches below end with the test
    uitest::CountingWindow mainWindow(QStringLiteral("主窗口"));

    TfrmYaJinJiLu records(&mainWindow, stay);
    records.show();

    QPointer<QWidget> entry;
    bool backInEntry = false, entryShown = false, entryEnabled = false;
    QStringList stylesAfterSetUp;
    uitest::OnNextModal(
        &scope,
        [&](QWidget *dialog) {
            entry = dialog;
            uitest::OnNextModal(
                &scope,
                [&](QWidget *setUp) {
                    auto *form = qobject_cast<TfrmYaJinStyle *>(setUp);
                    ASSERT_NE(form, nullptr);
                    uitest::ClickAsUser(vexotest::Find<QPushButton>(form, "btnAdd"));
                    vexotest::GridRows(form, "DBGridEh1")->FieldByName("PayStyle")->SetAsString(QStringLiteral("支票"));
                    uitest::ClickAsUser(vexotest::Find<QPushButton>(form, "btnApply"));
                    uitest::ClickAsUser(vexotest::Find<QPushButton>(form, "btnClose"));
                    // Back in the entry dialog's own run once the set-up is gone.
                    uitest::WhenGone(&scope, setUp, [&] {
                        if (!entry)
                            return;
                        backInEntry = QApplication::activeModalWidget() == entry;
                        entryShown = entry->isVisible();
                        entryEnabled = entry->isEnabled();
                        auto *combo = entry->findChild<QComboBox *>("ComboYaJinPayStyle");
                        for (int i = 0; i < combo->count(); ++i)
                            stylesAfterSetUp << combo->itemText(i);
                        Enter(entry, QStringLiteral("300"), QStringLiteral("支票"));
                    });
                },
                dialog);
            uitest::ClickAsUser(dialog->findChild<QPushButton *>("btnYaJinStyleSet"));
        },
        &records);
    vexotest::Find<QAction>(records, "tbnAddYaJin")->trigger();

    EXPECT_TRUE(Prompt().errors.empty()) << (Prompt().errors.empty() ? "" : Prompt().errors.front().toStdString());
    EXPECT_TRUE(backInEntry) << "the entry dialog's modal run ended with the set-up";
    EXPECT_TRUE(entryShown);
    EXPECT_TRUE(entryEnabled);
    EXPECT_TRUE(stylesAfterSetUp.contains(QStringLiteral("支票"))) << stylesAfterSetUp.join(',').toStdString();
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where PayStyle = '支票'"), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The records window and the main window take clicks again.
    uitest::ClickAsUser(mainWindow.button);
    EXPECT_EQ(mainWindow.clicks, 1) << "the main window is still blocked";
}

TEST_P(DepositWindows, TheReceiptPrintsTheMovementsAndTheRealSumOfANetRefund)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TqvSqlParams p;
    auto deposit = [this](double money, const char *style, const char *at) {
        TqvSqlParams q;
        q.Add("YaJin", money, ftCurrency).Add("PayStyle", QString::fromUtf8(style), ftString);
        q.Add("RegTime", At(at), ftDateTime);
        Exec("insert into YaJinJiLu (djlsh, RoomNum, LvKeName, Tuandui_id, JDDX, YaJin, PayStyle, djYuan, RegTime) "
             "values (11, '8101', '王小明', 0, '散客', :YaJin, :PayStyle, '系统管理员', :RegTime)",
             q);
    };
    deposit(500.0, "现金", "2024-03-01 14:05:00");
    deposit(-600.0, "退押金", "2024-03-02 09:30:00");
    QTemporaryDir dir;
    {
        TpYaJinJiLu all(0, stay);
        EXPECT_DOUBLE_EQ(all.SumYaJin, -100.0);
        const QString file = dir.filePath("all.pdf");
        ExportReportToPdf(all, file);
        const QString text = rpttest::Squeeze(rpttest::PdfText(file));
        for (const char *expected : {"押金记录", "流水号:11", "房间号:8101", "旅客姓名:王小明", "登记时间", "支付方式",
                                     "2024-03-01 14:05:00", "￥500.00", "退押金", "合计：", "旅客签名:", "制表时间:"})
            EXPECT_TRUE(text.contains(Pdf(expected))) << expected << "\n" << text.toStdString();
        // The net refund prints its real sum.
        EXPECT_TRUE(text.contains(Pdf("合计： -￥100.00"))) << text.toStdString();
        rpttest::PdfToPng(file, QStringLiteral("cashier-deposit-receipt"));
    }
    {
        // One movement: no sum line.
        const int id = Int("select min(Id) from YaJinJiLu");
        TpYaJinJiLu one(id, stay);
        const QString file = dir.filePath("one.pdf");
        ExportReportToPdf(one, file);
        const QString text = rpttest::Squeeze(rpttest::PdfText(file));
        EXPECT_TRUE(text.contains(Pdf("￥500.00")));
        EXPECT_FALSE(text.contains(QStringLiteral("退押金")));
        EXPECT_FALSE(text.contains(QStringLiteral("合计")));
    }
    {
        // Fully refunded: the sum 0 prints as 0.
        deposit(100.0, "现金", "2024-03-02 10:00:00");
        TpYaJinJiLu zero(0, stay);
        EXPECT_EQ(zero.SumText, QStringLiteral("￥0.00"));
    }
    (void)p;
}

VEXO_HOTEL_DB_SUITE(DepositWindows);
