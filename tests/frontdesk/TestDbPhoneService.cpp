// The room phone service: of a room's two extensions only the selected one is changed and commanded; the
// wake-up time is stored as a fraction of a day and queued; unlocking repeats the call right; a format with
// only a call-right pattern offers only that; the dialog says the commands were queued, or that the capture
// side does not run; the direct-dial page stores the dial right and the deposit control on the chosen stay.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/WindowControls.h"

#include "core/UqvJfThreadControl.h"
#include "frontdesk/forms/UfrmRoomPhoneSrv.h"
#include "hotel/URoomOption.h"
#include "platform/db/UDbFormat.h"
#include "rating/UPhoneUser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Checks the room phone form by operating its controls and comparing three results: the commands
// handed to a recording sink, the extension rows in the database and the messages shown. The
// fixture gives room 102 two extensions on ports 21 and 22, so a change that strays to the wrong
// one is noticed. A small thread control plays the running capture side and counts how often it is
// stopped and started. The sink, the thread control and the dial-right setter are installed
// program-wide, so they have to be taken out again after each test.
class RunningThreads : public TqvJfThreadControl {
public:
    bool Running() const override { return running; }
    // Stop and Start change the state and also count the calls, so a test can tell a stop followed
    // by a restart from no call at all.
    void Stop() override { running = false, ++stops; }
    void Start() override { running = true, ++starts; }
    bool running = true;
    int stops = 0, starts = 0;
};

// Builds the command patterns. The form replaces the words PortNum, CallRight, HH and MM with
// values, so "CR PortNum CallRight" becomes "CR 22 3" for port 22 and right 3. With onlyCallRight
// the other patterns stay empty.
TPhoneCmdFormat AllCommands(bool onlyCallRight = false)
{
    TPhoneCmdFormat f;
    f.CmdOpt.cmdSendStyle = 1;
    f.CmdOpt.cmdCallRightFormat = QStringLiteral("CR PortNum CallRight");
    if (!onlyCallRight) {
        f.CmdOpt.cmdWakeCallFormat = QStringLiteral("WK PortNum HH MM");
        f.CmdOpt.cmdFreeDisturbFormat = QStringLiteral("DND PortNum");
        f.CmdOpt.cmdCloseFreeDisturbFmt = QStringLiteral("NODND PortNum");
        f.CmdOpt.cmdLockPhoneFormat = QStringLiteral("LOCK PortNum");
        f.CmdOpt.cmdUnlockPhoneFormat = QStringLiteral("UNLOCK PortNum");
    }
    // The mask has to agree with the patterns filled in above: 1 goes with the call right alone,
    // 15 sets the four lowest bits for the full set.
    f.CmdAvailable = onlyCallRight ? 1u : 15u;
    f.HuanHang = 10;
    return f;
}

// The levels run 1, 2, 3 in list order, so index n in the combo box stands for level n + 1. The
// tests use this when they select index 2 and expect 3.
QList<TCallRightItem> Rights()
{
    QList<TCallRightItem> rights;
    for (const auto &[level, text] : {std::pair{1, "市话"}, std::pair{2, "国内长途"}, std::pair{3, "国际长途"}}) {
        TCallRightItem r;
        r.CallRight = level;
        r.strMemo = QString::fromUtf8(text);
        rights << r;
    }
    return rights;
}

class PhoneService : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        // A skip or failure in the base SetUp returns only from that function. Without this check
        // the seeding below would run without a usable database.
        if (IsSkipped() || HasFailure())
            return;
        // The sink holds this, so it must not outlive the fixture. Returning true reports each
        // command as accepted.
        SetPhoneCmdSink([this](const QString &cmd) {
            sent << cmd;
            return true;
        });
        SeedHotel();
        Phone("8102", "102", 21);
        Phone("8112", "102", 22);
        stay.LoadByRoomNum(QStringLiteral("102"), QStringLiteral("RuZhuDengJi"));
    }
    void TearDown() override
    {
        // These hooks outlive a single test. The setter installed by the dial-right test refers to
        // a list local to that test, which is already gone here, so it must not be called again.
        SetPhoneCmdSink(nullptr);
        SetJfThreadControl(nullptr);
        SetRoomDialRightSetter(nullptr);
        BoardDbTest::TearDown();
    }
    // Each extension starts with call right 1, unlocked, reachable and without a wake-up time,
    // which is the state the tests compare against.
    void Phone(const QString &number, const QString &user, int port)
    {
        TqvSqlParams p;
        p.Add("PhoneNum", number, ftString).Add("UserName", user, ftString).Add("PortNum", port, ftInteger);
        // The flag is bound as a boolean, so the statement needs no true or false literal that
        // would have to suit the database in use. The one parameter serves both flag columns.
        p.Add("Off", false, ftBoolean);
        Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, PortNum, CallRight, BLockPhone, BFreeDisturb) "
             "values (:PhoneNum, :UserName, '客房', :PortNum, 1, :Off, :Off)",
             p);
    }
    // Reads the row afresh on each call, so the checks see what was stored and not the form's own
    // copy.
    TPhoneUser User(const QString &number)
    {
        TPhoneUser u;
        u.LoadByPhoneNum(number);
        return u;
    }

    QStringList sent;
    TRoomOption stay;
};

TEST_P(PhoneService, SelectedExtensionOnly)
{
    app->SetEditionFlag(roCallBilling);
    // The form receives pointers to the format and the rights. Both are declared before it and are
    // therefore destroyed after it.
    const TPhoneCmdFormat format = AllCommands();
    const QList<TCallRightItem> rights = Rights();
    TfrmRoomPhoneSrv form(nullptr, &stay, &format, &rights);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("电话服务"));
    EXPECT_EQ(vexotest::Find<QToolButton>(form, "tbnTitle")->text(), QStringLiteral("电话服务  客房:102"));
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControl1")->currentWidget(),
              vexotest::Find<QWidget>(form, "TabSheetCallBilling"));
    ASSERT_EQ(vexotest::Find<QListWidget>(form, "ListBoxRoomPhone")->count(), 2);
    EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBoxRoomPhone")->currentRow(), 0);
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxCallRight")->currentText(), QStringLiteral("市话"));
    EXPECT_TRUE(vexotest::Find<QPushButton>(form, "BitBtnSendCmd")->isEnabled());
    EXPECT_EQ(vexotest::Find<QSpinBox>(form, "CSpinEditHour")->maximum(), 23);

    // The second extension: international calls, a wake-up call at 06:30, do not disturb, unlocked.
    vexotest::ClickRow(vexotest::Find<QListWidget>(form, "ListBoxRoomPhone"), 1);
    EXPECT_EQ(form.PhoneUser().PhoneNum, QStringLiteral("8112"));
    vexotest::Find<QComboBox>(form, "ComboBoxCallRight")->setCurrentIndex(2);
    vexotest::Find<QCheckBox>(form, "CheckBoxWakeCall")->setChecked(true);
    vexotest::Find<QSpinBox>(form, "CSpinEditHour")->setValue(6);
    vexotest::Find<QSpinBox>(form, "CSpinEditMin")->setValue(30);
    vexotest::Find<QCheckBox>(form, "CheckBoxFreeDisturb")->setChecked(true);
    vexotest::Find<QCheckBox>(form, "CheckBoxLockPhone")->setChecked(false);
    // A picture is saved only if the environment variable names a folder; ordinary runs skip this.
    if (const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR"); !dir.isEmpty()) {
        form.show();
        QApplication::processEvents();
        form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/phone_service.png"));
    }
    // Nobody serves the command queue: the dialog says the commands were not sent.
    vexotest::Click(form, "BitBtnSendCmd");
    // All commands carry port 22, the second extension. Hour and minute go out as plain numbers, 6
    // and 30, and the call right is sent a second time after UNLOCK.
    EXPECT_EQ(sent, QStringList({"CR 22 3", "WK 22 6 30", "DND 22", "UNLOCK 22", "CR 22 3"}));
    ASSERT_FALSE(prompts->prompt->told.empty());
    EXPECT_TRUE(prompts->prompt->told.back().text.contains(QStringLiteral("话单采集没有运行")));
    EXPECT_FALSE(prompts->prompt->told.back().text.contains(QStringLiteral("发送完毕")));
    const TPhoneUser second = User(QStringLiteral("8112"));
    EXPECT_EQ(second.CallRight, 3);
    EXPECT_EQ(second.strKTState, QStringLiteral("国际长途"));
    // 06:30 is 6.5 of 24 hours, and 6.5 / 24 = 0.2708333. The tolerance allows for rounding in the
    // stored number.
    EXPECT_NEAR(dbfmt::DateTimeToDouble(second.WakeTime), 0.2708333, 1e-6);
    EXPECT_TRUE(second.BFreeDisturb);
    EXPECT_FALSE(second.BLockPhone);
    // The other extension of the same room must still have its starting values.
    const TPhoneUser first = User(QStringLiteral("8102"));
    EXPECT_EQ(first.CallRight, 1);
    EXPECT_FALSE(first.HasWakeTime());
    EXPECT_FALSE(first.BFreeDisturb);

    // With the capture side running: queued, and said so. No wake-up call and locked.
    SetJfThreadControl(std::make_unique<RunningThreads>());
    // The sink keeps adding to the list, so the commands of the first click have to go before the
    // second is compared.
    sent.clear();
    vexotest::Find<QCheckBox>(form, "CheckBoxWakeCall")->setChecked(false);
    vexotest::Find<QCheckBox>(form, "CheckBoxLockPhone")->setChecked(true);
    vexotest::Click(form, "BitBtnSendCmd");
    // Do not disturb is still ticked from before and is sent again. A cleared wake-up call sends
    // nothing but removes the stored time, and LOCK is not followed by a repeated call right.
    EXPECT_EQ(sent, QStringList({"CR 22 3", "DND 22", "LOCK 22"}));
    EXPECT_TRUE(prompts->prompt->told.back().text.contains(QStringLiteral("已加入发送队列")));
    EXPECT_FALSE(User(QStringLiteral("8112")).HasWakeTime());
    EXPECT_TRUE(User(QStringLiteral("8112")).BLockPhone);
}

TEST_P(PhoneService, FormatAndEditionDecideWhatIsOffered)
{
    app->SetEditionFlag(roCallBilling);
    app->SetEditionFlag(roBillingBox);
    const TPhoneCmdFormat onlyRight = AllCommands(true);
    const QList<TCallRightItem> rights = Rights();
    {
        // Both editions: the call-billing page; only the call right is offered, sent and stored.
        TfrmRoomPhoneSrv form(nullptr, &stay, &onlyRight, &rights);
        EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControl1")->currentWidget(),
                  vexotest::Find<QWidget>(form, "TabSheetCallBilling"));
        EXPECT_TRUE(vexotest::Find<QComboBox>(form, "ComboBoxCallRight")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QCheckBox>(form, "CheckBoxWakeCall")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QSpinBox>(form, "CSpinEditHour")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QCheckBox>(form, "CheckBoxFreeDisturb")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QCheckBox>(form, "CheckBoxLockPhone")->isEnabled());
        // setChecked() works on a disabled box too. The tick is set on purpose: an option that is
        // not offered must be neither sent nor stored, even when its box is ticked.
        vexotest::Find<QCheckBox>(form, "CheckBoxLockPhone")->setChecked(true);
        vexotest::Find<QComboBox>(form, "ComboBoxCallRight")->setCurrentIndex(1);
        vexotest::Click(form, "BitBtnSendCmd");
        // The first extension, port 21, is selected on opening, and index 1 stands for level 2.
        EXPECT_EQ(sent, QStringList({"CR 21 2"}));
        EXPECT_EQ(User(QStringLiteral("8102")).CallRight, 2);
        EXPECT_FALSE(User(QStringLiteral("8102")).BLockPhone);
    }
    {
        // A room without extensions: nothing to send.
        TRoomOption vacant;
        // Only the room number is set, and no extension was added for room 101, so the list stays
        // empty.
        vacant.RoomNum = QStringLiteral("101");
        TfrmRoomPhoneSrv form(nullptr, &vacant, &onlyRight, &rights);
        EXPECT_EQ(vexotest::Find<QListWidget>(form, "ListBoxRoomPhone")->count(), 0);
        EXPECT_FALSE(vexotest::Find<QPushButton>(form, "BitBtnSendCmd")->isEnabled());
        sent.clear();
        vexotest::Find<QPushButton>(form, "BitBtnSendCmd")->click(); // disabled: does nothing
        EXPECT_TRUE(sent.isEmpty());
    }
}

TEST_P(PhoneService, DirectDialRightAndDepositControlOfTheStay)
{
    app->SetEditionFlag(roBillingBox);
    // Ownership passes to SetJfThreadControl on the next line. The plain pointer is kept only to
    // read the counters while the control is installed.
    auto *threads = new RunningThreads;
    SetJfThreadControl(std::unique_ptr<TqvJfThreadControl>(threads));
    QList<QPair<int, QString>> written;
    SetRoomDialRightSetter([&written](int right, const QString &room) {
        written << qMakePair(right, room);
        return true;
    });
    const TPhoneCmdFormat format = AllCommands();
    const QList<TCallRightItem> rights = Rights();
    TfrmRoomPhoneSrv form(nullptr, &stay, &format, &rights);
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControl1")->currentWidget(),
              vexotest::Find<QWidget>(form, "TabSheetBillingBox"));
    EXPECT_EQ(vexotest::Find<QButtonGroup>(form, "RadioGroupBHQXButtons")->checkedId(), stay.DialRight);
    EXPECT_TRUE(vexotest::Find<QCheckBox>(form, "DBCheckBoxYJCZ")->isEnabled());
    // The button ids are the dial rights themselves, so button 3 has to arrive as 3 in the setter
    // and in the DialRight column.
    vexotest::Find<QButtonGroup>(form, "RadioGroupBHQXButtons")->button(3)->setChecked(true);
    vexotest::Find<QCheckBox>(form, "DBCheckBoxYJCZ")->setChecked(true);
    vexotest::Click(form, "BitBtnOkSet");
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], qMakePair(3, QStringLiteral("102")));
    // One stop and one start show that the capture side is halted once for the change, and it must
    // be running again afterwards.
    EXPECT_EQ(threads->stops, 1);
    EXPECT_EQ(threads->starts, 1);
    EXPECT_TRUE(threads->running);
    // Stored on the chosen stay by its serial, and on no other.
    EXPECT_EQ(Int("select DialRight from RuZhuDengJi where djlsh = 1"), 3);
    TqvSqlParams on;
    on.Add("on", true, ftBoolean);
    // The two counts belong together: one row in the whole table has the control on, and that row
    // is stay 1, so no other stay was touched.
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where bYaJinControl = :on", on), 1);
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where djlsh = 1 and bYaJinControl = :on", on), 1);
    // A vacant room has no stay whose deposit control could be set.
    TRoomOption vacant;
    vacant.RoomNum = QStringLiteral("101");
    TfrmRoomPhoneSrv other(nullptr, &vacant, &format, &rights);
    EXPECT_FALSE(vexotest::Find<QCheckBox>(other, "DBCheckBoxYJCZ")->isEnabled());
}

} // namespace

VEXO_HOTEL_DB_SUITE(PhoneService);
