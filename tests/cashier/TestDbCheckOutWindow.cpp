// The check-out window driven by its controls: one guest settled, checked out and billed (the bill read
// back from its PDF), the refusals of the confirmation, two desks on one stay, the stay's call list and its
// total (each charge rounded once, the heading ending where the list does), the deposit records centred on
// the window, a team checked out room by room and then whole, the registration desk's list around a check-out
// it opened, another room chosen after one was settled, and a check-out time typed before the room is chosen.
#include "cashier/forms/UCashierLinks.h"
#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "cashier/forms/UfrmJieZhang.h"
#include "cashier/forms/UfrmLvKeXiaoFei.h"
#include "cashier/forms/UfrmYaJinJiLu.h"
#include "core/UqvSubsystemLinks.h"
#include "frontdesk/forms/UfrmLvKeXinXi.h"
#include "hotel/UStayCalls.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "reports/UpHuaDanLieBiao.h"
#include "reports/UpJieZhangJiLu.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReportExport.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/UqvWindowPlacement.h"
#include "ui/Uqvcombobox.h"
#include "ui/Uqvdatetimepicker.h"
#include "ui/Uqvmdichildmgr.h"
#include "warehouse/forms/UfrmWareSelect.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

class CheckOutWindow : public CashierDbTest {
protected:
    // Room 101 with guest 张三 in house since 2024-03-01 14:00 at 180 a day, 35.50 of consumption and a
    // deposit of 100.
    void SeedGuest()
    {
        SetPolicy();
        InsertRoom("101");
        StayRow s;
        s.djlsh = 11;
        InsertStay(s);
        InsertConsumption(11, 35.5, At("2024-03-02 09:00:00"));
        InsertDeposit(11, 100.0);
    }
    TfrmJieZhang *OpenOnRoom(const QString &room, const QDateTime &at)
    {
        TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
        f->ConfirmLogin = [] { return true; };
        f->ShowBill = [this](int djlsh, QWidget *) { billed.push_back(djlsh); };
        vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->setEditText(room);
        vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->SetDateTime(at);
        Click(f, "tbnSanKeJieSuan");
        return f;
    }
    std::vector<int> billed;
    // The window on the screen at a clerk's size, its bills going to `billed`, the login answered by `login`.
    TfrmJieZhang *ShowOnScreen(std::function<bool()> login = [] { return true; })
    {
        TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
        f->ConfirmLogin = std::move(login);
        f->ShowBill = [this](int djlsh, QWidget *) { billed.push_back(djlsh); };
        f->resize(1200, 760);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }

    // `main` shown with an MDI area at `geometry` (only its size when it has no position), the MDI parent of the
    // windows the test opens, as the program's main window is.
    static void ShowMdiMain(QMainWindow &main, const QRect &geometry)
    {
        auto *area = new QMdiArea(&main);
        main.setCentralWidget(area);
        if (geometry.topLeft().isNull())
            main.resize(geometry.size());
        else
            main.setGeometry(geometry);
        main.show();
        SetMdiMainWindow(area, &main);
    }
    // The check-out window opened in `main` (ShowMdiMain), its login question answered yes.
    static TfrmJieZhang *ShowCheckOutIn(QMainWindow &main, const QRect &geometry)
    {
        ShowMdiMain(main, geometry);
        TfrmJieZhang *f = ShowFrmJieZhang(&main);
        f->ConfirmLogin = [] { return true; };
        return f;
    }

    // A check-out time typed into 结算时间 as the clerk types it: a click at the start of its text, then the keys.
    static void TypeCheckOutTime(TqvDateTimePicker *picker, const QString &time)
    {
        auto *text = picker->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(6, text->height() / 2));
        vexotest::TypeKeys(picker, time);
        vexotest::PumpEvents();
        ASSERT_EQ(picker->text(), time);
    }

    // A consumption item and a deposit entered at another desk through the model.
    void OtherDeskAdds(const QString &room, double item, double deposit)
    {
        TRoomOption stay;
        ASSERT_TRUE(stay.LoadByRoomNum(room, "RuZhuDengJi"));
        AddConsumption(stay, item, At("2024-03-03 10:40:00"));
        AddDeposit(stay, deposit);
    }
    // Team 7 "会议团" with its rooms in house since 2024-03-01 14:00 at 180 a day and a team deposit of 200,
    // on the team page settled at 2024-03-03 11:00; the team bills shown go to teamBills.
    TfrmJieZhang *OpenTeam(std::initializer_list<const char *> rooms)
    {
        SetPolicy();
        InsertTeam(7, QStringLiteral("会议团"));
        int n = 20;
        for (const char *room : rooms) {
            InsertRoom(room);
            StayRow s;
            s.djlsh = ++n;
            s.room = QString::fromLatin1(room);
            s.teamId = 7;
            s.jddx = QStringLiteral("会议团");
            InsertStay(s);
        }
        InsertDeposit(0, 200.0, 7);
        TTuanDuiInfo team;
        EXPECT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
        // The team page opens settled at the server time; settle again at a fixed time.
        TfrmJieZhang *f = ShowFrmJieZhangForTeam(nullptr, team);
        EXPECT_NE(f, nullptr);
        if (!f)
            return nullptr;
        f->ConfirmLogin = [] { return true; };
        f->ShowTeamBill = [this](int teamId, QWidget *) { teamBills.push_back(teamId); };
        vexotest::Find<TqvDateTimePicker>(f, "TuanDuiDtPicker")->SetDateTime(At("2024-03-03 11:00:00"));
        Click(f, "tbnTuanDuiJieSuan");
        return f;
    }
    std::vector<int> teamBills;

    // The text of a report exported to PDF (pdftotext, compatibility forms folded).
    static QString PdfText(TqvReport &&report) { return PdfText(report); }
    static QString PdfText(TqvReport &report)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        ExportReportToPdf(report, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        // The PDF's CJK font maps some characters to their compatibility forms (⾦ for 金).
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }
};

TEST_P(CheckOutWindow, SingleGuestIsCheckedOutAndItsBillPrintsWhatIsStored)
{
    SeedGuest();
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    // Settled: two days of 180, the consumption and the deposit.
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("zsFei")->AsFloat(), 360.0);
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("YingBu")->AsFloat(), 295.5);
    Grab(f, QStringLiteral("checkout_single"));

    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    Click(f, "tbnSanKeJieZhang");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_TRUE(
        Prompt().questions[0].startsWith(QStringLiteral("结帐房间：101 \r\n旅客姓名：张三 \r\n\r\n结帐方式：现金")));
    // Room 101 has no extension: there is no phone to lock and nothing more to say.
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("房间 101 结帐完毕。  "));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    EXPECT_EQ(vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->count(), 0);
    ASSERT_EQ(billed, std::vector<int>{11});

    // The stored record is what was settled; the bill prints it.
    EXPECT_DOUBLE_EQ(Money("select jzMoney from LvKeJieZhangJiLu where djlsh = :d", 11), 395.5);
    EXPECT_DOUBLE_EQ(Money("select YingBu from LvKeJieZhangJiLu where djlsh = :d", 11), 295.5);
    const QString text = PdfText(TpJieZhangJiLu(11));
    for (const char *column : {"zsFei", "qtFei", "jzMoney", "YaJin", "YingBu", "FangJia"}) {
        const QString figure = FormatYuan(
            Money(QStringLiteral("select %1 from LvKeJieZhangJiLu where djlsh = :d").arg(QLatin1String(column)), 11));
        EXPECT_TRUE(text.contains(figure.normalized(QString::NormalizationForm_KC)))
            << column << " " << figure.toStdString() << "\n"
            << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("结帐方式 现金")));
    EXPECT_TRUE(text.contains(QStringLiteral("结帐时间 2024-03-03 11:00:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("张三")));
}

// Inside the main window, "确认结帐" ends with the bill of the stay in the preview, an MDI child beside the
// check-out window; closing it returns to the check-out window.
TEST_P(CheckOutWindow, CheckOutShowsTheBillInThePreview)
{
    SeedGuest();
    QMainWindow main;
    TfrmJieZhang *f = ShowCheckOutIn(main, QRect(0, 0, 1100, 800));
    auto *area = static_cast<QMdiArea *>(main.centralWidget());
    vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->setEditText(QStringLiteral("101"));
    vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->SetDateTime(At("2024-03-03 11:00:00"));
    Click(f, "tbnSanKeJieSuan");
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    QString title;
    int pages = 0;
    bool closed = false;
    vexotest::PollingStep watch([&] {
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *preview = qobject_cast<Tpfrmpreview *>(sub->widget());
                preview && !preview->Generating() && !closed) {
                closed = true;
                title = preview->Report()->ReportTitle;
                pages = preview->Report()->PageCount();
                main.grab().save(QDir::temp().filePath(QStringLiteral("checkout_bill_preview.png")));
                vexotest::Click(preview, "tbnClose");
            }
    });
    Click(f, "tbnSanKeJieZhang");
    watch.Stop();
    SetMdiMainWindow(nullptr, nullptr);
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    EXPECT_EQ(title, QStringLiteral("旅客结帐记录"));
    EXPECT_GE(pages, 1);
    f->close();
}

TEST_P(CheckOutWindow, TheDeskOpensTheWindowSettledOnTheRoomThroughTheLinks)
{
    SeedGuest();
    TqvSubsystemLinks links;
    InstallCashierLinks(links);
    EXPECT_TRUE(links.MenuCommands.contains(QStringLiteral("NLvKeJieZhang")));
    EXPECT_TRUE(links.MenuCommands.contains(QStringLiteral("NZzJddxXiaoFei")));
    ASSERT_TRUE(HotelWindowLinks().ShowFrmJieZhangForRoom);
    ASSERT_TRUE(HotelWindowLinks().CreateFrmJddxXiaoFeiInfo);
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum("101", "RuZhuDengJi"));
    HotelWindowLinks().ShowFrmJieZhangForRoom(nullptr, stay);
    TfrmJieZhang *f = FrmJieZhang();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->currentText(), QStringLiteral("101"));
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("djlsh")->AsInteger(), 11);
    // A team room typed into the room box is sent to the team page.
    InsertTeam(7, QStringLiteral("会议团"));
    InsertRoom("201");
    StayRow t;
    t.djlsh = 21;
    t.room = QStringLiteral("201");
    t.teamId = 7;
    t.jddx = QStringLiteral("会议团");
    InsertStay(t);
    vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->setEditText(QStringLiteral("201"));
    Click(f, "tbnSanKeJieSuan");
    EXPECT_EQ(Balloon(), QStringLiteral("201 房间为团队房间，\r\n接待对象是: \"会议团\"，\r\n请使用团队会议结帐。"));
}

TEST_P(CheckOutWindow, ConfirmationRefusalsStoreNothing)
{
    SeedGuest();
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    ClearBalloon();
    // No style chosen.
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->setCurrentIndex(-1);
    Click(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Balloon(), QStringLiteral("请选择结帐方式。 "));
    // A style with the zero rule while 295.50 is still owed.
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("挂帐")));
    Click(f, "tbnSanKeJieZhang");
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors[0].contains(QStringLiteral("尚未结清该旅客款项")));
    EXPECT_TRUE(Prompt().errors[0].contains(QStringLiteral("请通过按钮\"押金记录\"加收旅客款项: ￥295.50")));
    // A style deleted by another desk meanwhile.
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    Exec("delete from JzStyle where JzStyle = '现金'");
    Click(f, "tbnSanKeJieZhang");
    EXPECT_TRUE(Balloon().contains(QStringLiteral("已经不存在")));
    AddStyle(QStringLiteral("现金"), false);
    // A new check-out time after settling needs a new settling.
    vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->setDateTime(At("2024-03-03 12:00:00")); // as typed
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    Click(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Balloon(), QStringLiteral("请先结算费用。   "));
    // A check-out time before the arrival.
    vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->SetDateTime(At("2024-02-28 12:00:00"));
    Click(f, "tbnSanKeJieSuan");
    EXPECT_EQ(Balloon(), QStringLiteral("结算时间不能早于登记时间。"));
    EXPECT_EQ(Prompt().errors.size(), 1u) << "the refusal at the time picker came in a box";
    // Cancelling the question or the login stores nothing.
    vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->SetDateTime(At("2024-03-03 11:00:00"));
    Click(f, "tbnSanKeJieSuan");
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    Prompt().answers = {false};
    Click(f, "tbnSanKeJieZhang");
    f->ConfirmLogin = [] { return false; };
    Click(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    EXPECT_TRUE(billed.empty());
    // Unknown room, empty room, a team's room.
    for (const auto &[room, balloon] : std::vector<std::pair<QString, QString>>{
             {QString(), QStringLiteral("请输入或选择结帐房间。   ")},
             {QStringLiteral("999"), QStringLiteral("没有 999 房间。")},
         }) {
        vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->setEditText(room);
        Click(f, "tbnSanKeJieSuan");
        EXPECT_EQ(Balloon(), balloon);
    }
}

// A consumption and a deposit entered at another desk between "结算费用" and "确认结帐": the check-out is
// refused before anything is asked, in the program's notice, which says what changed; nothing is stored; the
// room stays chosen, settling again shows the new total, and the bill of the check-out that follows prints
// what is stored.
TEST_P(CheckOutWindow, AnEntryOfAnotherDeskAfterSettlingIsNotCheckedOutUnseen)
{
    SeedGuest();
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    int logins = 0;
    f->ConfirmLogin = [&logins] {
        ++logins;
        return true;
    };
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("YingBu")->AsFloat(), 295.5);
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    OtherDeskAdds("101", 24.5, 300);

    Click(f, "tbnSanKeJieZhang");
    EXPECT_TRUE(Prompt().errors.empty()) << "told in the error box: " << Prompt().LastError().toStdString();
    EXPECT_TRUE(Prompt().questions.empty()) << "refused only after the question";
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(Prompt().LastTold(),
              QStringLiteral("101 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。\r\n\r\n"
                             "消费：结算时 1 笔，￥35.50；现在 2 笔，￥60.00。\r\n"
                             "押金：结算时 1 笔，￥100.00；现在 2 笔，￥400.00。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    EXPECT_EQ(RoomState("101"), 1);
    EXPECT_TRUE(billed.empty());
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_EQ(vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->currentText(), QStringLiteral("101"));
    Grab(f, QStringLiteral("checkout_single_refused"));

    // Settled again: 360 + 35.50 + 24.50 against 400 of deposits.
    Click(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("qtFei")->AsFloat(), 60.0);
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("YingBu")->AsFloat(), 20.0);
    Click(f, "tbnSanKeJieZhang");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_EQ(billed, std::vector<int>{11});
    EXPECT_DOUBLE_EQ(Money("select qtFei from LvKeJieZhangJiLu where djlsh = :d", 11), 60.0);
    EXPECT_DOUBLE_EQ(Money("select YaJin from LvKeJieZhangJiLu where djlsh = :d", 11), 400.0);
    EXPECT_DOUBLE_EQ(Money("select YingBu from LvKeJieZhangJiLu where djlsh = :d", 11), 20.0);
    const QString text = PdfText(TpJieZhangJiLu(11));
    for (const char *column : {"qtFei", "jzMoney", "YaJin", "YingBu"}) {
        const QString figure = FormatYuan(
            Money(QStringLiteral("select %1 from LvKeJieZhangJiLu where djlsh = :d").arg(QLatin1String(column)), 11));
        EXPECT_TRUE(text.contains(figure.normalized(QString::NormalizationForm_KC))) << column;
    }
    // The items printed add up to the stored other consumption.
    const QString itemSum = QStringLiteral("其它消费合计：￥60.00").normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(itemSum)) << text.toStdString();
}

// A call of the room stored while the clerk answers the question and logs in: only the check-out itself can
// see it. It is refused in the program's notice ("提示"), which says how many calls there are and what they
// cost, not in the error box; nothing is stored and the bill is settled again.
TEST_P(CheckOutWindow, ACallStoredWhileTheClerkConfirmsIsToldInTheProgramsNotice)
{
    SeedGuest();
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    f->ConfirmLogin = [this] {
        TqvSqlParams p;
        p.Add("t", At("2024-03-02 20:00:00"), ftDateTime).Add("a", false, ftBoolean);
        Exec("insert into gjhd (PhoneNum, UserName, BAccount, startDateTime, callMoney) "
             "values ('8101', '101', :a, :t, 12.5)",
             p);
        return true;
    };
    vexotest::Pick(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle"), QStringLiteral("现金"));
    Click(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Prompt().questions.size(), 1u);
    EXPECT_TRUE(Prompt().errors.empty()) << "told in the error box: " << Prompt().LastError().toStdString();
    EXPECT_EQ(Prompt().LastTold(),
              QStringLiteral("101 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。\r\n\r\n"
                             "话单：结算时 0 条，￥0.00；现在 1 条，￥12.50。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_TRUE(billed.empty());
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
}

// The clerk picks room 101 (the window sets 结算时间, nobody types it). The exchange's clock runs ahead: the
// guest's call, made and stored before the pick, is stamped two seconds after it. 结算费用 and 确认结帐 come once
// that stamp has passed. A time nobody typed is "now": the call is settled, shown and on the guest's bill, and the
// page shows the time it was settled at.
TEST_P(CheckOutWindow, ACallStampedAfterThePickIsSettledAndBilledWithTheGuestWhoMadeIt)
{
    SeedGuest();
    TfrmJieZhang *f = ShowOnScreen();
    auto *room = vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom");
    auto *picker = vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker");
    vexotest::ClickAndType(room->lineEdit(), QStringLiteral("101"));
    vexotest::PumpEvents();
    const QDateTime picked = picker->DateTime();
    ASSERT_GE(picked, dmConnect->GetServerTime().addSecs(-2)) << "the pick did not set the time";
    const QDateTime stamp = picked.addSecs(2);
    TqvSqlParams p;
    p.Add("t", stamp, ftDateTime).Add("a", false, ftBoolean);
    Exec("insert into gjhd (PhoneNum, UserName, BAccount, startDateTime, callMoney) values ('8101', '101', :a, :t, "
         "12.5)",
         p);
    while (dmConnect->GetServerTime() <= stamp)
        QTest::qWait(50);
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active()) << Balloon().toStdString();
    EXPECT_EQ(vexotest::Find<QLineEdit>(f, "DBEditdhFei")->text(), QStringLiteral("￥12.50"));
    EXPECT_GT(picker->DateTime(), stamp) << "settled at the pick: " << picker->text().toStdString();
    EXPECT_EQ(vexotest::Find<QLineEdit>(f, "DBEditjzTime")->text(), picker->text());
    Grab(f, QStringLiteral("checkout_ahead_call_settled"));
    vexotest::Pick(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle"), QStringLiteral("现金"));
    vexotest::MouseClick(f, "tbnSanKeJieZhang");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_EQ(billed, std::vector<int>{11}) << Prompt().LastTold().toStdString();
    EXPECT_DOUBLE_EQ(Money("select dhFei from LvKeJieZhangJiLu where djlsh = :d", 11), 12.5);
    EXPECT_EQ(Count("select count(*) from ZhangDanHuaDan where djlsh = 11"), 1);
}

// The room picked, and 结算费用 a second or two later; a call of the guest made and stored (the exchange's clock
// exact) after it, while the clerk confirms: the check-out is refused in the program's notice naming the call;
// 结算费用 again bills it, and 确认结帐 then stores the bill with it. Nobody typed the time.
TEST_P(CheckOutWindow, TheCallARefusalNamesIsBilledWhenTheClerkSettlesAgain)
{
    SeedGuest();
    TfrmJieZhang *f = ShowOnScreen([this] {
        if (Count("select count(*) from gjhd") == 0) {
            QDateTime made = dmConnect->GetServerTime();
            made = made.addMSecs(-made.time().msec());
            TqvSqlParams p;
            p.Add("t", made, ftDateTime).Add("a", false, ftBoolean);
            Exec("insert into gjhd (PhoneNum, UserName, BAccount, startDateTime, callMoney) "
                 "values ('8101', '101', :a, :t, 4)",
                 p);
        }
        return true;
    });
    vexotest::ClickAndType(vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->lineEdit(), QStringLiteral("101"));
    vexotest::PumpEvents();
    const QDateTime picked = vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->DateTime();
    while (dmConnect->GetServerTime() <= picked.addSecs(1))
        QTest::qWait(50);
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active()) << Balloon().toStdString();
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("dhFei")->AsFloat(), 0.0);
    vexotest::Pick(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle"), QStringLiteral("现金"));
    vexotest::MouseClick(f, "tbnSanKeJieZhang");
    EXPECT_TRUE(Prompt().errors.empty()) << "told in the error box: " << Prompt().LastError().toStdString();
    EXPECT_TRUE(Prompt().LastTold().endsWith(QStringLiteral("话单：结算时 0 条，￥0.00；现在 1 条，￥4.00。")))
        << Prompt().LastTold().toStdString();
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    ASSERT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());

    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active()) << Balloon().toStdString();
    EXPECT_EQ(vexotest::Find<QLineEdit>(f, "DBEditdhFei")->text(), QStringLiteral("￥4.00"))
        << "settling again drops the call the refusal named";
    vexotest::MouseClick(f, "tbnSanKeJieZhang");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_EQ(billed, std::vector<int>{11}) << Prompt().LastTold().toStdString();
    EXPECT_DOUBLE_EQ(Money("select dhFei from LvKeJieZhangJiLu where djlsh = :d", 11), 4);
}

TEST_P(CheckOutWindow, AStayCheckedOutByAnotherDeskMeanwhileIsRefused)
{
    SeedGuest();
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    // The other desk checks the same stay out and lets the room to the next guest.
    TRoomOption other;
    ASSERT_TRUE(other.LoadByRoomNum("101", "RuZhuDengJi"));
    other.jzYuan = QStringLiteral("另一台");
    other.jzStyle = QStringLiteral("现金");
    other.CheckOut();
    Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0 where RoomNum = '101'");
    StayRow next;
    next.djlsh = 12;
    next.guest = QStringLiteral("李四");
    next.djTime = At("2024-03-03 10:30:00");
    InsertStay(next);

    Click(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Prompt().LastError(), QStringLiteral("101 房间已经不在入住房间中。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 1);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where djlsh = 12"), 1);
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_TRUE(billed.empty());
}

TEST_P(CheckOutWindow, CallListHoldsTheRoomsChargedCallsOfTheStay)
{
    SeedGuest();
    // Ordinary calls off with a free limit of 0.50: only the dearer ones are charged, so only they are listed.
    Exec("delete from DHCXOption");
    {
        TqvSqlParams p;
        p.Add("on", true, ftBoolean);
        p.Add("off", false, ftBoolean);
        p.Add("limit", 0.5, ftCurrency);
        Exec("insert into DHCXOption (bguoji, bguonei, bbendi, bip, bshihua, bZhangHao, ShiHuaFreeLimit) "
             "values (:on, :on, :on, :on, :off, :on, :limit)",
             p);
    }
    struct Call {
        const char *table;
        const char *room;
        bool account;
        const char *at;
        double money;
        bool listed;
    };
    const Call calls[] = {
        {"gjhd", "101", false, "2024-03-02 10:00:00", 12.5, true},
        {"gjhd", "101", true, "2024-03-02 11:00:00", 9.0, false},        // made with an account code
        {"gnhd", "101", false, "2024-02-28 10:00:00", 3.0, false},       // before the check-in
        {"gjhd", "101", false, "2024-03-03 11:30:00", 7.0, false},       // after the check-out time
        {"IPhd", "102", false, "2024-03-02 10:00:00", 1.0, false},       // another room
        {"teshuhuadan", "101", false, "2024-03-03 10:59:00", 0.8, true}, // the last minute of the stay
        {"pthd", "101", false, "2024-03-02 12:00:00", 0.2, false},       // free ordinary call
        {"pthd", "101", false, "2024-03-02 13:00:00", 1.2, true},        // above the free limit
    };
    for (const Call &c : calls) {
        TqvSqlParams p;
        p.Add("room", QString::fromLatin1(c.room), ftString);
        p.Add("acc", c.account, ftBoolean);
        p.Add("at", At(c.at), ftDateTime);
        p.Add("money", c.money, ftFloat);
        Exec(QStringLiteral("insert into %1 (PhoneNum, UserName, BAccount, callNum, startDateTime, Duration, "
                            "callMoney) values ('8101', :room, :acc, '0101234567', :at, '00:02:00', :money)")
                 .arg(QLatin1String(c.table)),
             p);
    }
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    QString table, condition, printed;
    QList<double> listed;
    f->ShowCalls = [&](TDHCXOption &option, QWidget *) {
        table = option.strTableName;
        condition = option.CxTiaoJian;
        QStringList money;
        g_SqlFunc->QueryStrings(QStringLiteral("select callMoney from %1 order by startDateTime").arg(table),
                                QStringLiteral("callMoney"), money);
        for (const QString &m : money)
            listed.push_back(m.toDouble());
        if (printed.isEmpty())
            printed = PdfText(TpHuaDanLieBiao(nullptr, option));
    };
    Click(f, "tbnSanKeHuaDanCX");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(listed, (QList<double>{12.5, 1.2, 0.8}));
    EXPECT_EQ(condition, QStringLiteral("房 间 号：101\r\n\r\n查询话单：国际长途√ 国内长途√ 本地网电话√ IP电话√ "
                                        "\r\n\r\n起止时间：从 2024-03-01 14:00:00 至 2024-03-03 11:00:00"));
    // The list prints the room, the kinds and the period, and the listed calls.
    EXPECT_TRUE(printed.contains(QStringLiteral("房 间 号:101"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024-03-01 14:00:00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("¥12.50"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("¥14.50"))) << printed.toStdString();
    // A second list replaces the first work table.
    const QString first = table;
    Click(f, "tbnSanKeHuaDanCX");
    EXPECT_NE(table, first);
    EXPECT_FALSE(dmConnect->TableExists(first));
}

// The stay's call list totals the charges as it prints them, each to the fen: calls of 0.845, 0.125 and
// 1.005 print 0.85 + 0.13 + 1.01 = 1.99 (stored 1.975).
TEST_P(CheckOutWindow, TheCallListTotalsTheChargesItPrints)
{
    SeedGuest();
    Exec("delete from DHCXOption");
    {
        TqvSqlParams p;
        p.Add("on", true, ftBoolean).Add("off", false, ftBoolean).Add("limit", 0.5, ftCurrency);
        Exec("insert into DHCXOption (bguoji, bguonei, bbendi, bip, bshihua, bZhangHao, ShiHuaFreeLimit) "
             "values (:on, :on, :on, :on, :off, :on, :limit)",
             p);
    }
    const std::pair<const char *, double> calls[] = {
        {"2024-03-02 10:00:00", 0.845}, {"2024-03-02 10:10:00", 0.125}, {"2024-03-02 10:20:00", 1.005}};
    for (const auto &[at, money] : calls) {
        TqvSqlParams p;
        p.Add("acc", false, ftBoolean).Add("at", At(at), ftDateTime).Add("money", money, ftFloat);
        Exec("insert into gjhd (PhoneNum, UserName, BAccount, callNum, startDateTime, Duration, callMoney) "
             "values ('8101', '101', :acc, '0085212345678', :at, '00:02:00', :money)",
             p);
    }
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    double total = -1;
    QString printed;
    f->ShowCalls = [&](TDHCXOption &option, QWidget *) {
        total = TpHuaDanLieBiao(nullptr, option).Total();
        printed = PdfText(TpHuaDanLieBiao(nullptr, option));
    };
    Click(f, "tbnSanKeHuaDanCX");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_DOUBLE_EQ(total, 1.99);
    for (const char *money : {"¥0.85", "¥0.13", "¥1.01", "¥1.99"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(money))) << money << "\n" << printed.toStdString();
}

// "查询话单" of a guest whose check-out time is still to come, in the preview as the clerk sees it: each call's
// charge rounded once, as the total adds it (a charge of 0.33495 stored by an older version prints ¥0.33,
// not ¥0.34 by way of 0.3350, beside ¥4,096.00, and the list totals ¥4,096.33), and the heading ends where
// the list does, at the present moment, not at the check-out time typed.
TEST_P(CheckOutWindow, TheCallListPrintsEachChargeRoundedOnceAndEndsItsHeadingAtThePresent)
{
    SeedGuest();
    const struct {
        const char *table, *number, *place, *at;
        double money;
    } calls[] = {{"gjhd", "0085223456789", "香港", "2024-03-02 10:00:00", 4096.0},
                 {"teshuhuadan", "075588886666", "深圳市", "2024-03-02 11:05:00", 0.33495}};
    for (const auto &c : calls) {
        TqvSqlParams p;
        p.Add("acc", false, ftBoolean).Add("number", QString::fromLatin1(c.number), ftString);
        p.Add("place", QString::fromUtf8(c.place), ftString).Add("at", At(c.at), ftDateTime);
        p.Add("money", c.money, ftFloat);
        Exec(QStringLiteral("insert into %1 (PhoneNum, UserName, BAccount, callNum, callPlace, startDateTime, "
                            "Duration, callMoney) values ('8101', '101', :acc, :number, :place, :at, '00:02:00', "
                            ":money)")
                 .arg(QLatin1String(c.table)),
             p);
    }
    InstallDateFieldSectionClicks(); // as the program does at start-up
    QMainWindow main;
    TfrmJieZhang *f = ShowCheckOutIn(main, QRect(0, 0, 1200, 800));
    auto *area = static_cast<QMdiArea *>(main.centralWidget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The room typed, then tomorrow's check-out time, then 结算费用.
    auto *room = vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom");
    vexotest::ClickAndType(room->lineEdit(), QStringLiteral("101"));
    auto *picker = vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker");
    const QString tomorrow = dmConnect->GetServerTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TypeCheckOutTime(picker, tomorrow);
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active()) << Balloon().toStdString();

    QStringList shown;
    double total = -1;
    QString printed;
    QObject scope;
    auto *watch = new QTimer(&scope);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [&] {
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *preview = qobject_cast<Tpfrmpreview *>(sub->widget()); preview && !preview->Generating()) {
                watch->stop();
                auto *list = dynamic_cast<TpHuaDanLieBiao *>(preview->Report().get());
                if (list) {
                    const int money = list->table->columns.indexOf(QStringLiteral("callMoney"));
                    for (const auto &row : list->table->rows)
                        shown << row[static_cast<size_t>(money)].toString();
                    total = list->Total();
                    printed = PdfText(*list);
                }
                if (const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR"); !dir.isEmpty())
                    main.grab().save(QDir(dir).filePath(QStringLiteral("checkout_call_list_preview.png")));
                vexotest::Click(preview, "tbnClose");
            }
    });
    watch->start();
    const QDateTime before = PresentMoment();
    vexotest::MouseClick(f, "tbnSanKeHuaDanCX");
    const QDateTime after = PresentMoment();
    SetMdiMainWindow(nullptr, nullptr);
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("￥4,096.00"), QStringLiteral("￥0.33")}));
    EXPECT_DOUBLE_EQ(total, 4096.33);
    for (const char *money : {"¥4,096.00", "¥0.33", "¥4,096.33"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(money))) << money << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("¥0.34"))) << printed.toStdString();
    // 起止时间：从 the check-in 至 the present moment of the list.
    const QRegularExpressionMatch heading =
        QRegularExpression(QStringLiteral("起止时间:\\s*从\\s*(\\S+ \\S+)\\s*至\\s*(\\S+ \\S+)")).match(printed);
    ASSERT_TRUE(heading.hasMatch()) << printed.toStdString();
    EXPECT_EQ(heading.captured(1), QStringLiteral("2024-03-01 14:00:00"));
    const QDateTime end = QDateTime::fromString(heading.captured(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(end >= before && end <= after)
        << heading.captured(2).toStdString() << " is not the present of the list (typed " << tomorrow.toStdString()
        << ")";
    f->close();
}

// "押金记录" opens " 散客押金记录" centred on the window it was opened from and whole on the screen, not at
// the settle button in the screen's corner: the check-out window as the program shows it, maximised in the
// main window.
TEST_P(CheckOutWindow, TheDepositRecordsOpenCentredOnTheirOwner)
{
    SeedGuest();
    Exec("update YaJinJiLu set RegTime = '2024-03-01 14:05:00', djYuan = '王芳' where djlsh = 11");
    HotelWindowLinks().ShowFrmYaJinJiLu = [](QWidget *owner, const TRoomOption &stay, const QRect *place) {
        ShowFrmYaJinJiLu(owner, stay, place);
    };
    TqvWindowPlacement placement; // as the program places its windows
    qApp->installEventFilter(&placement);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("客房管理系统"));
    TfrmJieZhang *f =
        ShowCheckOutIn(main, QRect(screen.x() + 40, screen.y() + 20, screen.width() * 3 / 4, screen.height() * 3 / 4));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->setEditText(QStringLiteral("101"));
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());

    QRect frame;
    QString caption;
    QObject scope;
    auto *watch = new QTimer(&scope);
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        watch->stop();
        frame = modal->frameGeometry();
        caption = modal->windowTitle();
        if (const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR"); !dir.isEmpty()) {
            QImage picture(main.frameGeometry().united(frame).size(), QImage::Format_ARGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            const QPoint origin = main.frameGeometry().united(frame).topLeft();
            painter.drawPixmap(main.geometry().topLeft() - origin, main.grab());
            painter.drawPixmap(modal->geometry().topLeft() - origin, modal->grab());
            painter.end();
            picture.save(QDir(dir).filePath(QStringLiteral("checkout_deposit_records.png")));
        }
        modal->close();
    });
    watch->start();
    vexotest::MouseClick(f, "tbnYaJinJiLu");
    SetMdiMainWindow(nullptr, nullptr);
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_EQ(caption, QStringLiteral(" 散客押金记录"));
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    EXPECT_LE((frame.center() - main.frameGeometry().center()).manhattanLength(), 2)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    f->close();
}

// A check-out time the clerk typed before choosing the room is the one the room is settled at, however the room
// is chosen (clicked in the drop-down, the down arrow, typed); once the guest has left, the next room chosen
// takes the server's time again.
TEST_P(CheckOutWindow, ACheckOutTimeTypedBeforeTheRoomIsChosenStaysAndIsSettled)
{
    InstallDateFieldSectionClicks(); // as the program does at start-up
    SeedGuest();
    InsertRoom("102");
    StayRow b;
    b.djlsh = 12;
    b.room = QStringLiteral("102");
    b.guest = QStringLiteral("李四");
    b.djTime = At("2024-03-02 16:00:00");
    InsertStay(b);
    TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
    f->ConfirmLogin = [] { return true; };
    f->ShowBill = [this](int djlsh, QWidget *) { billed.push_back(djlsh); };
    f->resize(1200, 760);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    auto *room = vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom");
    auto *picker = vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker");
    const auto jzTime = [f] { return vexotest::Find<QLineEdit>(f, "DBEditjzTime")->text(); };
    struct Way {
        const char *name;
        const char *typed;
        const char *room;
        std::function<void()> choose;
    };
    const Way ways[] = {
        {"clicked in the drop-down", "2024-03-03 09:30:00", "101",
         [room] {
             QTest::mouseClick(room, Qt::LeftButton, {}, QPoint(room->width() - 6, room->height() / 2));
             ASSERT_TRUE(room->view()->isVisible());
             const QRect rect = room->view()->visualRect(room->model()->index(room->findText("101"), 0));
             QTest::mouseMove(room->view()->viewport(), rect.topLeft() + QPoint(2, 2));
             QTest::mouseMove(room->view()->viewport(), rect.center());
             QTest::qWait(QApplication::doubleClickInterval() + 20);
             QTest::mouseClick(room->view()->viewport(), Qt::LeftButton, {}, rect.center());
             vexotest::PumpEvents();
         }},
        {"the down arrow in the box", "2024-03-03 10:15:00", "102",
         [room] {
             QTest::keyClick(room->lineEdit(), Qt::Key_Down);
             vexotest::PumpEvents();
         }},
        {"typed", "2024-03-03 10:45:00", "101",
         [room] {
             vexotest::ClickInto(room->lineEdit());
             vexotest::PressKey(room->lineEdit(), Qt::Key_A, Qt::ControlModifier);
             vexotest::TypeKeys(room->lineEdit(), QStringLiteral("101"));
             vexotest::PumpEvents();
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        TypeCheckOutTime(picker, QString::fromLatin1(way.typed));
        way.choose();
        ASSERT_EQ(room->currentText(), QString::fromLatin1(way.room));
        EXPECT_EQ(picker->text(), QString::fromLatin1(way.typed)) << "the time typed was not kept";
        vexotest::MouseClick(f, "tbnSanKeJieSuan");
        ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active()) << Balloon().toStdString();
        EXPECT_EQ(jzTime(), QString::fromLatin1(way.typed));
        TRoomOption saved;
        ASSERT_TRUE(saved.LoadByRoomNum(QString::fromLatin1(way.room), "RuZhuDengJi"));
        EXPECT_EQ(saved.jzTime, At(way.typed));
        if (way.name == ways[0].name)
            Grab(f, QStringLiteral("checkout_typed_time_settled"));
    }

    // 101 checked out at the time typed; 102 chosen next is settled at the server's time of its choice.
    vexotest::Pick(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle"), QStringLiteral("现金"));
    vexotest::MouseClick(f, "tbnSanKeJieZhang");
    ASSERT_EQ(billed, std::vector<int>{11}) << Prompt().LastError().toStdString();
    TRoomOption stored;
    stored.LoadByDjlsh(11, QStringLiteral("LvKeJieZhangJiLu"));
    EXPECT_EQ(stored.jzTime, At("2024-03-03 10:45:00"));
    const QDateTime before = dmConnect->GetServerTime().addSecs(-1);
    vexotest::ClickAndType(room->lineEdit(), QStringLiteral("102"));
    vexotest::PumpEvents();
    EXPECT_GE(picker->DateTime(), before) << picker->text().toStdString();
    EXPECT_LE(picker->DateTime(), dmConnect->GetServerTime().addSecs(1)) << picker->text().toStdString();
}

TEST_P(CheckOutWindow, TeamRoomByRoomThenWhole)
{
    TfrmJieZhang *f = OpenTeam({"201", "202", "203"});
    ASSERT_NE(f, nullptr);
    // Only room 203 has an extension.
    Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept) values ('8203', '203', '客房')");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_EQ(vexotest::Find<QLabel>(f, "lblWjzCnt")->text(), QStringLiteral("3"));
    Grab(f, QStringLiteral("checkout_team"));

    // The style with the zero rule does not stop an early check-out of one room.
    vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")->findText(QStringLiteral("挂帐")));
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Locate("RoomNum", QStringLiteral("201")));
    Click(f, "tbnTuanDuiRoomJieZhang");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    // 201 has no phone to lock: nothing is said of phones.
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("房间: 201  结帐完毕。   "));
    EXPECT_EQ(vexotest::Find<QLabel>(f, "lblJzCnt")->text(), QStringLiteral("1"));
    EXPECT_EQ(vexotest::Find<QLabel>(f, "lblWjzCnt")->text(), QStringLiteral("2"));
    // The team's statement follows every check-out of its rooms.
    EXPECT_EQ(teamBills, (std::vector<int>{7}));

    // All the others under the zero rule: refused while the team owes money.
    Click(f, "tbnTuanDuiJieSuan");
    Click(f, "tbnTuanDuiAllJieZhang");
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors[0].contains(QStringLiteral("尚未结清 \"会议团\"  的款项")));
    EXPECT_TRUE(Prompt().errors[0].contains(QStringLiteral("加收该团队款项")));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 2);

    // Another desk checks room 202 out meanwhile: the whole check-out is refused, nothing stored.
    vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")->findText(QStringLiteral("现金")));
    Prompt().answers = {true};
    // The second desk acts while the question is asked: simulate with a prompt answer hook.
    {
        TTuanDuiInfo other;
        ASSERT_TRUE(other.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
        TRoomOption s202;
        ASSERT_TRUE(s202.LoadByRoomNum("202", "RuZhuDengJi"));
        TqvStrItems<TRoomOption> list;
        list.Add("202", s202);
        // The window still shows 202 in house (its list is built when the button is pressed), so build the
        // list first, then let the other desk win before the transaction.
        TJieZhangLogic desk;
        TqvStrItems<TRoomOption> mine;
        TTuanDuiInfo mineTeam = other;
        desk.FillTeamRoomList(mineTeam, nullptr, QDateTime(), QStringLiteral("甲"), mine);
        other.CheckOutRooms(list);
        EXPECT_EQ(Failure([&] { desk.CheckOutTeamRooms(mineTeam, mine, QStringLiteral("甲")); }),
                  QStringLiteral("202 房间已经不在入住房间中。"));
        EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    }

    // The remaining room leaves with "全部结帐": the team is done and the page emptied.
    Click(f, "tbnTuanDuiJieSuan");
    vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")->findText(QStringLiteral("现金")));
    Click(f, "tbnTuanDuiAllJieZhang");
    ASSERT_EQ(Prompt().errors.size(), 1u) << Prompt().LastError().toStdString();
    EXPECT_TRUE(Prompt().LastTold().startsWith(QStringLiteral("接待对象 \"会议团\" 结帐完毕。  ")));
    // No exchange sender runs here: the phone of 203 stays unlocked, and the message says so.
    EXPECT_TRUE(Prompt().LastTold().endsWith(
        QStringLiteral("\r\n\r\n电话命令没有发送（话单采集没有运行），房间 203 的电话没有锁定。")))
        << Prompt().LastTold().toStdString();
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi"), 0);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where Tuandui_id = 7"), 3);
    // The style of the last check-out is the style of the whole team.
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzStyle = '现金'"), 3);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7 and jzStyle = '现金'"), 1);
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiXiaoFei")->Active());
    EXPECT_TRUE(vexotest::Find<QLabel>(f, "lblRoomCnt")->text().isEmpty());
    EXPECT_EQ(teamBills, (std::vector<int>{7, 7}));
}

// The same on the team page: a consumption of a room and a deposit of the team entered at another desk after
// the team was settled refuse "全部结帐" (the room's bill moved); nothing is stored, the rooms close until the
// team is settled again, and the team's checked-out record then holds the new totals.
TEST_P(CheckOutWindow, AnEntryOfAnotherDeskAfterSettlingTheTeamIsNotCheckedOutUnseen)
{
    TfrmJieZhang *f = OpenTeam({"201", "202"});
    ASSERT_NE(f, nullptr);
    // Two rooms of two days at 180, less the team's deposit of 200.
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiXiaoFei")->FieldByName("YingBu")->AsFloat(), 520.0);
    vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle")->findText(QStringLiteral("现金")));
    OtherDeskAdds("202", 30, 150);

    Click(f, "tbnTuanDuiAllJieZhang");
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_TRUE(Prompt().questions.empty()) << "refused only after the question";
    EXPECT_EQ(Prompt().LastTold(),
              QStringLiteral("202 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。\r\n\r\n"
                             "消费：结算时 0 笔，￥0.00；现在 1 笔，￥30.00。"));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 2);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 0);
    EXPECT_TRUE(teamBills.empty());
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    Click(f, "tbnTuanDuiAllJieZhang");
    EXPECT_EQ(Balloon(), QStringLiteral("请先结算费用."));

    Click(f, "tbnTuanDuiJieSuan");
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiXiaoFei")->FieldByName("YingBu")->AsFloat(), 400.0);
    Click(f, "tbnTuanDuiAllJieZhang");
    EXPECT_TRUE(Prompt().LastTold().startsWith(QStringLiteral("接待对象 \"会议团\" 结帐完毕。  ")));
    EXPECT_EQ(teamBills, (std::vector<int>{7}));
    const auto team7 = [this](const char *column) {
        TqvSqlParams p;
        p.Add("t", 7, ftInteger);
        return Float(
            QStringLiteral("select %1 from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = :t").arg(QLatin1String(column)),
            p);
    };
    EXPECT_DOUBLE_EQ(team7("qtFei"), 30.0);
    EXPECT_DOUBLE_EQ(team7("YaJin"), 350.0);
    EXPECT_DOUBLE_EQ(team7("jzMoney"), 750.0);
    EXPECT_DOUBLE_EQ(team7("YingBu"), 400.0);
    EXPECT_DOUBLE_EQ(Money("select qtFei from LvKeJieZhangJiLu where djlsh = :d", 22), 30.0);
}

// One room of a team checked out early ("房间结帐") after another desk corrected its registration: refused before
// the question and the login; settled again, the room leaves.
TEST_P(CheckOutWindow, ATeamRoomWhoseRegistrationChangedIsRefusedBeforeAnythingIsAsked)
{
    TfrmJieZhang *f = OpenTeam({"201", "202"});
    ASSERT_NE(f, nullptr);
    int logins = 0;
    f->ConfirmLogin = [&logins] {
        ++logins;
        return true;
    };
    vexotest::Pick(vexotest::Find<QComboBox>(f, "ComboTuanDuiJzStyle"), QStringLiteral("现金"));
    Exec("update RuZhuDengJi set djTime = '2024-03-01 18:00:00' where djlsh = 21");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Locate("RoomNum", QStringLiteral("201")));
    Click(f, "tbnTuanDuiRoomJieZhang");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("201 房间的旅客登记信息在结算后有变动，请重新结算费用。"));
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());

    Click(f, "tbnTuanDuiJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Locate("RoomNum", QStringLiteral("201")));
    Click(f, "tbnTuanDuiRoomJieZhang");
    EXPECT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where djlsh = 21"), 1);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
}

// As the program ships (the cashier's links installed): 旅客消费 → 新增 → 选择商品 opens the goods store's
// picker; the wine found there is entered twice, shown in the stay's list, settled with the stay and
// printed on its bill.
TEST_P(CheckOutWindow, AGoodsItemPickedAtTheDeskIsInTheStaysListAndOnItsBill)
{
    SeedGuest();
    TqvSqlParams goods;
    goods.Add("no", false, ftBoolean);
    Exec("insert into xfKindSet (kindId, WareKind) values (3, '酒水')");
    Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareCode, WareName, UnitName, UnitPrice, TaxRate, "
         "UnitCost, BeWareHouse) values (3, '酒水', 41, 'JS041', '啤酒', '瓶', 8, 5, 4, :no)",
         goods);
    Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareCode, WareName, UnitName, UnitPrice, TaxRate, "
         "UnitCost, BeWareHouse) values (3, '酒水', 42, 'JS042', '长城红酒', '瓶', 38, 5, 20, :no)",
         goods);
    TqvSubsystemLinks links;
    InstallCashierLinks(links);
    struct PickerReset {
        ~PickerReset() { SetSelectWare(nullptr); }
    } pickerReset;
    ASSERT_TRUE(HotelWindowLinks().ShowFrmLvKeXiaoFei);

    // Each step runs on the next modal window other than the one it was started from.
    QObject scope;
    const auto onModal = [&scope](QWidget *except, std::function<void(QWidget *)> fn) {
        uitest::OnNextModal(&scope, std::move(fn), except);
    };
    QStringList listed;
    onModal(nullptr, [&](QWidget *m) {
        auto *list = qobject_cast<TfrmLvKeXiaoFei *>(m);
        ASSERT_NE(list, nullptr);
        onModal(list, [&](QWidget *m) {
            auto *entry = qobject_cast<TfrmAddLvKeXiaoFei *>(m);
            ASSERT_NE(entry, nullptr);
            onModal(entry, [&](QWidget *m) {
                auto *picker = qobject_cast<TfrmWareSelect *>(m);
                ASSERT_NE(picker, nullptr);
                vexotest::Find<QLineEdit>(picker, "EditIndex")->setText(QStringLiteral("红酒"));
                vexotest::Find<QPushButton>(picker, "btnSearch")->click();
                ASSERT_EQ(vexotest::Find<QListWidget>(picker, "ListBoxSearchResult")->count(), 1);
                vexotest::Find<TDBGridEh>(picker, "DBGridEh1")
                    ->OnDblClick(vexotest::Find<TDBGridEh>(picker, "DBGridEh1"));
            });
            Child(entry, "btnSelWare")->click();
            EXPECT_EQ(Child<QLineEdit>(entry, "EditUnitPrice")->text().toDouble(), 38.0);
            Child<QLineEdit>(entry, "EditCount")->setText(QStringLiteral("2"));
            Grab(entry, QStringLiteral("checkout_goods_entry"), QSize());
            Click(entry, "BitBtnOK");
            if (entry->isVisible())
                entry->reject();
        });
        list->findChild<QAction *>(QStringLiteral("tbnAppend"))->trigger();
        for (vexotest::GridRows(list, "DBGridEhQtFei")->First(); !vexotest::GridRows(list, "DBGridEhQtFei")->Eof();
             vexotest::GridRows(list, "DBGridEhQtFei")->Next())
            listed << vexotest::GridRows(list, "DBGridEhQtFei")->FieldByName("xfMingCheng")->AsString();
        Grab(list, QStringLiteral("checkout_goods_list"), QSize(1000, 480));
        list->close();
    });
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum("101", "RuZhuDengJi"));
    HotelWindowLinks().ShowFrmLvKeXiaoFei(nullptr, stay);
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("长城红酒"))) << listed.join(' ').toStdString();

    // The stored item is the goods item as picked.
    TqvSqlParams p;
    p.Add("d", 11, ftInteger);
    EXPECT_EQ(Int("select count(*) from QiTaShouFei where djlsh = :d and xfMingCheng = '长城红酒' and WareId = 42 "
                  "and KindId = 3 and WareKind = '酒水' and UnitName = '瓶' and UnitCount = 2",
                  p),
              1);
    EXPECT_DOUBLE_EQ(Money("select xfMoney from QiTaShouFei where djlsh = :d and WareId = 42", 11), 76.0);

    // Settled with the earlier 35.50 and printed on the bill.
    TfrmJieZhang *f = OpenOnRoom("101", At("2024-03-03 11:00:00"));
    EXPECT_DOUBLE_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("qtFei")->AsFloat(), 111.5);
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    Click(f, "tbnSanKeJieZhang");
    ASSERT_EQ(billed, std::vector<int>{11});
    EXPECT_DOUBLE_EQ(Money("select qtFei from LvKeJieZhangJiLu where djlsh = :d", 11), 111.5);
    const QString text = PdfText(TpJieZhangJiLu(11));
    // (The PDF's font prints 长 as a radical form that folds to no other character.)
    const QString line = text.section(QStringLiteral("城红酒"), 1, 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral("瓶"))) << text.toStdString();
    EXPECT_TRUE(line.contains(FormatYuan(76.0).normalized(QString::NormalizationForm_KC))) << text.toStdString();
}

// The registration desk opens the check-out on one of its stays, the guest is checked out and the window
// closed: the desk's list kept its rows while the check-out worked and reads itself again afterwards.
TEST_P(CheckOutWindow, TheDeskListStaysRightAroundACheckOutItOpened)
{
    SeedGuest();
    InsertRoom("102");
    StayRow other;
    other.djlsh = 12;
    other.room = QStringLiteral("102");
    other.guest = QStringLiteral("李四");
    InsertStay(other);
    TqvSubsystemLinks links;
    InstallCashierLinks(links);
    QMainWindow main;
    ShowMdiMain(main, QRect(0, 0, 1280, 800));
    TfrmLvKeXinXi *desk = ShowFrmLvKeXinXi(&main);
    ASSERT_NE(desk, nullptr);
    QCoreApplication::processEvents();
    TADOQuery *deskStays = dmtolq->tbzhusudengji.get();
    const auto deskRooms = [deskStays] {
        QStringList rooms;
        if (!deskStays->Active())
            return rooms;
        const int at = deskStays->FieldByName("djlsh")->AsInteger();
        for (deskStays->First(); !deskStays->Eof(); deskStays->Next())
            rooms << deskStays->FieldByName("RoomNum")->AsString().trimmed();
        deskStays->Locate("djlsh", at);
        rooms.sort();
        return rooms;
    };
    ASSERT_EQ(deskRooms(), QStringList({"101", "102"}));
    ASSERT_TRUE(deskStays->Locate("djlsh", 11));

    Click(desk, "tbnLvKeJieZhang");
    TfrmJieZhang *f = FrmJieZhang();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->FieldByName("djlsh")->AsInteger(), 11);
    // The settled stay is the window's own: the desk still lists both rooms.
    EXPECT_EQ(deskRooms(), QStringList({"101", "102"}));
    f->ConfirmLogin = [] { return true; };
    f->ShowBill = [](int, QWidget *) {};
    vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->findText(QStringLiteral("现金")));
    Click(f, "tbnSanKeJieZhang");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_EQ(Count("select count(*) from RuZhuDengJi where djlsh = 11"), 0);

    QPointer<TfrmJieZhang> gone(f);
    f->close();
    for (int i = 0; i < 500 && (gone || deskRooms() != QStringList({"102"})); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(deskRooms(), QStringList({"102"}));
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    Grab(desk, QStringLiteral("checkout_desk_after"));
    delete desk;
    SetMdiMainWindow(nullptr, nullptr);
}

// Room 101 (张三) settled "now" (no time typed), then room 102 (李四, style 挂帐, extension 8102) chosen in the
// room box, each way a clerk chooses it: nothing of 101 stays on the page, the check-out time is the server's at
// the choice, the box shows 102's style and phones, and "结算费用" then shows 102's stay settled at the present
// of the settling (a time nobody typed is "now"), which the picker then shows. A room without a guest, or none,
// shows no style.
TEST_P(CheckOutWindow, AnotherRoomChosenShowsNothingOfTheStayBeforeAndIsSettledAtTheTimeItWasChosen)
{
    SeedGuest();
    InsertRoom("102");
    InsertRoom("103");
    StayRow b;
    b.djlsh = 12;
    b.room = QStringLiteral("102");
    b.guest = QStringLiteral("李四");
    b.djTime = At("2024-03-02 16:00:00");
    b.fangJia = 220.0;
    b.jzStyle = QStringLiteral("挂帐");
    InsertStay(b);
    InsertConsumption(12, 12.0, At("2024-03-02 20:00:00"));
    InsertDeposit(12, 500.0);
    Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept) values ('8102', '102', '客房')");

    TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
    f->resize(1200, 760);
    f->show();
    auto *room = vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom");
    auto *picker = vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker");
    auto *style = vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle");
    const auto shown = [f](const char *field) {
        return vexotest::Find<QLineEdit>(f, (QByteArray("DBEdit") + field).constData())->text();
    };
    const char *figures[] = {"RoomNum", "LvKeName", "djTime", "jzTime", "zsDays", "FangJia", "zsFei",
                             "qtFei",   "jzMoney",  "YaJin",  "YingBu", "djYuan", "jzDanWei"};
    // The drop-down opened with the mouse, the pointer moved onto the room and the room clicked; the list
    // ignores a release that comes sooner than a double click after it opened, as none from a hand does.
    const auto clickInList = [room](const QString &text) {
        QTest::mouseClick(room, Qt::LeftButton, {}, QPoint(room->width() - 6, room->height() / 2));
        ASSERT_TRUE(room->view()->isVisible());
        const QModelIndex item = room->model()->index(room->findText(text), 0);
        ASSERT_TRUE(item.isValid()) << text.toStdString();
        const QRect rect = room->view()->visualRect(item);
        const QPoint at = rect.center();
        QTest::mouseMove(room->view()->viewport(), rect.topLeft() + QPoint(2, 2));
        QTest::mouseMove(room->view()->viewport(), at);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(room->view()->viewport(), Qt::LeftButton, {}, at);
        vexotest::PumpEvents();
        ASSERT_FALSE(room->view()->isVisible());
    };
    const auto typeRoom = [room](const QString &text) {
        vexotest::ClickInto(room->lineEdit());
        vexotest::PressKey(room->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        vexotest::TypeKeys(room->lineEdit(), text);
        vexotest::PumpEvents();
    };
    struct Way {
        const char *name;
        std::function<void()> choose102;
    };
    const Way ways[] = {
        {"clicked in the drop-down", [&] { clickInList(QStringLiteral("102")); }},
        {"the down arrow in the box",
         [&] {
             vexotest::ClickInto(room->lineEdit());
             vexotest::PressKey(room->lineEdit(), Qt::Key_Down);
             vexotest::PumpEvents();
         }},
        {"typed", [&] { typeRoom(QStringLiteral("102")); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // 101 settled now (Enter in the room box).
        clickInList(QStringLiteral("101"));
        ASSERT_EQ(room->currentText(), QStringLiteral("101"));
        style->setCurrentIndex(style->findText(QStringLiteral("现金")));
        vexotest::PressKey(room->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(shown("RoomNum"), QStringLiteral("101"));
        ASSERT_EQ(shown("jzTime"), picker->text());

        const QDateTime before = dmConnect->GetServerTime().addSecs(-1);
        way.choose102();
        const QDateTime after = dmConnect->GetServerTime().addSecs(1);
        ASSERT_EQ(room->currentText(), QStringLiteral("102"));
        EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
        for (const char *field : figures)
            EXPECT_EQ(shown(field), QString()) << field;
        EXPECT_TRUE(vexotest::Find<TDBMemo>(f, "DBMemoSanKe")->toPlainText().isEmpty());
        EXPECT_GE(picker->DateTime(), before) << picker->text().toStdString();
        EXPECT_LE(picker->DateTime(), after) << picker->text().toStdString();
        EXPECT_EQ(style->currentText(), QStringLiteral("挂帐"));
        ASSERT_EQ(vexotest::Find<QListWidget>(f, "ListBoxRoomPhone")->count(), 1);
        EXPECT_EQ(vexotest::Find<QListWidget>(f, "ListBoxRoomPhone")->item(0)->text(), QStringLiteral("8102"));
        // "确认结帐" still asks for the settling of 102 first.
        ClearBalloon();
        vexotest::MouseClick(f, "tbnSanKeJieZhang");
        EXPECT_EQ(Balloon(), QStringLiteral("请先结算费用。   "));
        if (way.name == ways[0].name)
            Grab(f, QStringLiteral("checkout_room_chosen"));

        // Settled: 102's stay at the present of the settling, which the picker shows.
        const QDateTime settling = dmConnect->GetServerTime().addSecs(-1);
        vexotest::MouseClick(f, "tbnSanKeJieSuan");
        ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
        EXPECT_GE(picker->DateTime(), settling) << picker->text().toStdString();
        EXPECT_LE(picker->DateTime(), dmConnect->GetServerTime().addSecs(1)) << picker->text().toStdString();
        const QString chosenAt = picker->text();
        EXPECT_EQ(shown("RoomNum"), QStringLiteral("102"));
        EXPECT_EQ(shown("LvKeName"), QStringLiteral("李四"));
        EXPECT_EQ(shown("djTime"), QStringLiteral("2024-03-02 16:00:00"));
        EXPECT_EQ(shown("jzTime"), chosenAt);
        EXPECT_EQ(shown("FangJia"), QStringLiteral("￥220.00"));
        EXPECT_EQ(shown("qtFei"), QStringLiteral("￥12.00"));
        EXPECT_EQ(shown("YaJin"), QStringLiteral("￥500.00"));
        TRoomOption saved;
        ASSERT_TRUE(saved.LoadByRoomNum("102", "RuZhuDengJi"));
        EXPECT_EQ(saved.jzTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), chosenAt);
        EXPECT_EQ(shown("YingBu"), FormatYuan(saved.YingBu));
        if (way.name == ways[0].name)
            Grab(f, QStringLiteral("checkout_room_chosen_settled"));
    }

    // A room without a guest, and the box emptied: no style, no phone, the time of the change; settling
    // the empty room is refused.
    for (const auto &[typed, refusal] : {std::pair{QStringLiteral("103"), QStringLiteral("103 房间没有旅客在住。  ")},
                                         std::pair{QString(), QStringLiteral("请输入或选择结帐房间。   ")}}) {
        SCOPED_TRACE(typed.toStdString());
        clickInList(QStringLiteral("102"));
        const QDateTime before = dmConnect->GetServerTime().addSecs(-1);
        if (typed.isEmpty()) {
            vexotest::PressKey(room->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            vexotest::PressKey(room->lineEdit(), Qt::Key_Backspace);
        } else {
            typeRoom(typed);
        }
        ASSERT_EQ(room->currentText(), typed);
        EXPECT_EQ(style->currentIndex(), -1);
        EXPECT_EQ(vexotest::Find<QListWidget>(f, "ListBoxRoomPhone")->count(), 0);
        EXPECT_GE(picker->DateTime(), before);
        vexotest::PressKey(room->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Balloon(), refusal);
        EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    }
}

// Typed and clicked as a clerk does: a check-out time before the arrival is refused at the time picker, not in a
// box; a registration another desk changed after the settling refuses "确认结帐" before the question and the
// login are asked; and once the guest is checked out the page shows no room and the server's time, nothing of
// the stay that left.
TEST_P(CheckOutWindow, RefusalsComeAtTheirControlBeforeAnythingIsAskedAndTheCheckOutLeavesNoTimeBehind)
{
    InstallDateFieldSectionClicks(); // as the program does at start-up
    SeedGuest();
    int logins = 0;
    TfrmJieZhang *f = ShowOnScreen([&logins] {
        ++logins;
        return true;
    });
    auto *room = vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom");
    auto *picker = vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker");
    vexotest::ClickAndType(room->lineEdit(), QStringLiteral("101"));
    TypeCheckOutTime(picker, QStringLiteral("2024-02-28 12:00:00"));
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    EXPECT_TRUE(vexotest::BalloonAt(picker, QStringLiteral("结算时间不能早于登记时间。")));
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    if (const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR"); !dir.isEmpty())
        g_BalloonHintMgr->Balloon().grab().save(QDir(dir).filePath(QStringLiteral("checkout_time_refused.png")));
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());

    TypeCheckOutTime(picker, QStringLiteral("2024-03-03 11:00:00"));
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    vexotest::Pick(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle"), QStringLiteral("现金"));
    // Another desk corrects the check-in time after the bill was settled.
    Exec("update RuZhuDengJi set djTime = '2024-03-01 16:00:00' where djlsh = 11");
    vexotest::MouseClick(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("101 房间的旅客登记信息在结算后有变动，请重新结算费用。"));
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(logins, 0) << "the password was asked for a check-out that is refused";
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEhTuanDuiRooms")->Active());
    EXPECT_EQ(room->currentText(), QStringLiteral("101"));

    // Settled again, it is checked out after the question and the login.
    vexotest::MouseClick(f, "tbnSanKeJieSuan");
    vexotest::MouseClick(f, "tbnSanKeJieZhang");
    EXPECT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(logins, 1);
    ASSERT_EQ(billed, std::vector<int>{11});
    TRoomOption stored;
    stored.LoadByDjlsh(11, QStringLiteral("LvKeJieZhangJiLu"));
    EXPECT_EQ(stored.jzTime, At("2024-03-03 11:00:00"));
    // The page shows what is so after the check-out: no room, no style, the time to check out at now.
    const QDateTime now = dmConnect->GetServerTime();
    EXPECT_LE(std::abs(picker->DateTime().secsTo(now)), 5) << picker->text().toStdString();
    EXPECT_TRUE(room->currentText().isEmpty());
    EXPECT_EQ(vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle")->currentIndex(), -1);
    Grab(f, QStringLiteral("checkout_single_after"));
}

// A settlement style of 300 characters in the database (stored so by an older program) leaves both style boxes
// of the check-out window as wide as short styles do: the long style is cut in the box and told whole in its
// tool tip.
TEST_P(CheckOutWindow, TheStyleBoxesKeepTheirWidthWithALongStyle)
{
    SeedGuest();
    const auto widths = [] {
        TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
        f->resize(1200, 760);
        f->show();
        vexotest::PumpEvents();
        std::vector<int> w;
        for (const char *box : {"ComboSanKeJzStyle", "ComboTuanDuiJzStyle"}) {
            auto *b = vexotest::Find<QComboBox>(f, box);
            w.push_back(b->width());
            w.push_back(b->sizeHint().width());
        }
        return w;
    };
    const std::vector<int> normal = widths();
    delete FrmJieZhang();
    QString longStyle;
    while (longStyle.size() < 300)
        longStyle += QStringLiteral("北京东方国际旅行社有限公司协议月结挂帐");
    longStyle.truncate(300);
    Exec(QStringLiteral("insert into JzStyle (JzStyle) values ('%1')").arg(longStyle)); // as stored before
    EXPECT_EQ(widths(), normal);
    TfrmJieZhang *f = FrmJieZhang();
    ASSERT_NE(f, nullptr);
    auto *box = vexotest::Find<QComboBox>(f, "ComboSanKeJzStyle");
    vexotest::Pick(box, longStyle);
    vexotest::PumpEvents();
    EXPECT_EQ(box->width(), normal[0]);
    EXPECT_EQ(qvcombo::ComboBoxFullText(box, QPoint(4, 4)), longStyle);
    Grab(f, QStringLiteral("checkout_long_style"));
}

VEXO_HOTEL_DB_SUITE(CheckOutWindow);
