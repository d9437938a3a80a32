// Phone-service commands built from a phone user's values: both send styles, the values of the phone-user
// table checked before they go into a command, the order of a phone's service commands, and queueing only
// in the editions that send commands.
#include "core/Uqvvexoappmgr.h"
#include "platform/db/UDbFormat.h"
#include "rating/UPhoneUser.h"
#include "tests/support/VexoTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds phone-service command strings from phone users held in memory and compares the exact
// text. Format supplies the patterns and the send style, Phone wraps them in a phone user, and
// BuildPhoneServiceCmd or SendServiceCmds turns that into commands. The fixture installs a sink
// that records whatever is queued in sent, so a test can check the returned text and the queue
// separately. The edition flag set in SetUp must be in place before a command can reach the sink.
TPhoneCmdFormat Format(int style, const QString &callRight = "CR PortNum CallRight",
                       const QString &wake = "WK PortNum HH MM SS", const QString &dnd = "DND PortNum",
                       const QString &dndOff = "NODND PortNum", const QString &lock = "LOCK PortNum",
                       const QString &unlock = "UNLOCK PortNum")
{
    TPhoneCmdFormat f;
    f.CmdOpt.cmdSendStyle = style;
    f.CmdOpt.cmdCallRightFormat = callRight;
    f.CmdOpt.cmdWakeCallFormat = wake;
    f.CmdOpt.cmdFreeDisturbFormat = dnd;
    f.CmdOpt.cmdCloseFreeDisturbFmt = dndOff;
    f.CmdOpt.cmdLockPhoneFormat = lock;
    f.CmdOpt.cmdUnlockPhoneFormat = unlock;
    // One bit per pattern that is present: 1 call class, 2 wake-up, 4 do-not-disturb, 8 lock.
    // Leaving only wake empty gives 1 | 4 | 8 = 13. The two switching-off patterns have no bit of
    // their own.
    f.CmdAvailable = (callRight.isEmpty() ? 0u : 1u) | (wake.isEmpty() ? 0u : 2u) | (dnd.isEmpty() ? 0u : 4u) |
                     (lock.isEmpty() ? 0u : 8u);
    f.HuanHang = 10;
    return f;
}

TPhoneUser Phone(int style, int port = 18, int callRight = 10)
{
    TPhoneUser u;
    u.PhoneNum = "8001";
    u.UserName = "801";
    u.PortNum = port;
    u.CallRight = callRight;
    u.SetCmdFormat(Format(style));
    return u;
}

QDateTime WakeAt(int h, int m, int s)
{
    // Only the time of day matters to the HH, MM and SS placeholders; the date is the database's
    // day zero.
    return QDateTime(dbfmt::DayZero(), QTime(h, m, s));
}

class PhoneCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TqvVEXOAppMgr>();
        app->SetEditionFlag(roCallBilling);
        // The lambda captures the fixture, so TearDown has to remove the sink before the fixture
        // is destroyed.
        SetPhoneCmdSink([this](const QString &cmd) {
            sent << cmd;
            return true;
        });
    }
    void TearDown() override
    {
        SetPhoneCmdSink(nullptr);
        app.reset();
    }
    vexotest::TempFolders folders;
    std::unique_ptr<TqvVEXOAppMgr> app;
    QStringList sent;
};

} // namespace

TEST_F(PhoneCommands, ValuesInBothSendStyles)
{
    struct Case {
        int style, port, right;
        const char *pattern;
        const char *expected;
    };
    // Style 0 writes bytes in hex, low byte first: 300 is 0x12C and becomes "0x2c 0x1", while port
    // 0 becomes a bare "00". Style 1 writes plain decimal. A pattern may hold several
    // placeholders.
    const Case cases[] = {
        {0, 18, 10, "PortNum", "0x12"},   {0, 0, 10, "PortNum", "00"},    {0, 300, 10, "PortNum", "0x2c 0x1"},
        {0, 18, 10, "CallRight", "0x0A"}, {1, 18, 10, "PortNum", "18"},   {1, 0, 10, "PortNum", "0"},
        {1, 300, 10, "PortNum", "300"},   {1, 18, 10, "CallRight", "10"}, {1, 18, 10, "PhoneNum UserName", "8001 801"},
    };
    for (const Case &c : cases) {
        const QString cmd = BuildPhoneServiceCmd(Phone(c.style, c.port, c.right), QString::fromLatin1(c.pattern));
        EXPECT_EQ(cmd, QString::fromLatin1(c.expected)) << c.pattern << " style " << c.style;
    }
    TPhoneUser u = Phone(0);
    u.WakeTime = WakeAt(7, 5, 0);
    EXPECT_EQ(BuildPhoneServiceCmd(u, "HH MM SS"), QStringLiteral("0x07 0x05 0x00"));
    u.SetCmdFormat(Format(1));
    EXPECT_EQ(BuildPhoneServiceCmd(u, "HH MM SS"), QStringLiteral("7 5 0"));
    // Nine table cases plus the two wake-up commands: building a command also queues it.
    EXPECT_EQ(sent.size(), 11);
}

TEST_F(PhoneCommands, BadValuesFromThePhoneUserTableAreRefusedNeverSent)
{
    struct Case {
        const char *what;
        std::function<void(TPhoneUser &)> spoil;
        const char *pattern;
    };
    const Case cases[] = {
        {"phone number with letters", [](TPhoneUser &u) { u.PhoneNum = "80a1"; }, "X PhoneNum"},
        {"user name with a line feed", [](TPhoneUser &u) { u.UserName = "801\nLOCK 1"; }, "X UserName"},
        {"user name with a blank in byte style", [](TPhoneUser &u) { u.UserName = "8 01"; }, "X UserName"},
        {"port out of range", [](TPhoneUser &u) { u.PortNum = 70000; }, "X PortNum"},
        {"negative port", [](TPhoneUser &u) { u.PortNum = -1; }, "X PortNum"},
        {"call class over one byte", [](TPhoneUser &u) { u.CallRight = 256; }, "X CallRight"},
    };
    for (const Case &c : cases) {
        // A fresh phone for each case, so that one spoiled value cannot cause the next refusal.
        TPhoneUser u = Phone(0);
        c.spoil(u);
        try {
            BuildPhoneServiceCmd(u, QString::fromLatin1(c.pattern));
            ADD_FAILURE() << c.what << ": built";
        } catch (const EPhoneCmdRefused &e) {
            // The message must name the phone as it stands after spoiling, so the first case looks
            // for "80a1".
            EXPECT_TRUE(e.Message().contains(u.PhoneNum)) << c.what;
        }
    }
    EXPECT_TRUE(sent.isEmpty());
    // A wake-up placeholder without a wake-up time is refused as well.
    EXPECT_THROW(BuildPhoneServiceCmd(Phone(1), "HH:MM"), EPhoneCmdRefused);
    // Any other send style builds nothing.
    TPhoneUser other = Phone(0);
    // Unlike a bad value, an unknown style raises nothing: the result is empty and the queue stays
    // untouched.
    other.SetCmdFormat(Format(5));
    EXPECT_TRUE(BuildPhoneServiceCmd(other, "PortNum").isEmpty());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PhoneCommands, ServiceCommandsOfAPhone)
{
    TPhoneUser u = Phone(1, 5, 3);
    u.WakeTime = WakeAt(6, 30, 0);
    u.BFreeDisturb = true;
    u.BLockPhone = false;
    u.SendServiceCmds();
    // The call class goes out first and is repeated after UNLOCK. In the second run below, LOCK
    // comes last and no repeat follows.
    EXPECT_EQ(sent, QStringList({"CR 5 3", "WK 5 6 30 0", "DND 5", "UNLOCK 5", "CR 5 3"}));

    sent.clear();
    u.WakeTime = QDateTime();
    u.BFreeDisturb = false;
    u.BLockPhone = true;
    u.SendServiceCmds();
    EXPECT_EQ(sent, QStringList({"CR 5 3", "NODND 5", "LOCK 5"}));

    // A format without a wake-up pattern never sends one; one refused value sends nothing at all.
    sent.clear();
    u.SetCmdFormat(Format(1, "CR PortNum CallRight", ""));
    u.WakeTime = WakeAt(6, 30, 0);
    u.UserName = "bad\rname";
    // The user name has to appear in a pattern for its carriage return to be met while the command
    // is built.
    u.SetCmdFormat(Format(1, "CR PortNum CallRight UserName", ""));
    EXPECT_THROW(u.SendServiceCmds(), EPhoneCmdRefused);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PhoneCommands, OnlyEditionsThatSendCommandsQueueThem)
{
    // Drops the billing flag from SetUp, so that the guest-room flag stands alone.
    app->ClearEditionFlags();
    app->SetEditionFlag(roGuestRoom);
    // The text is still built and returned; only the queueing depends on the edition.
    EXPECT_EQ(BuildPhoneServiceCmd(Phone(1), "LOCK PortNum"), QStringLiteral("LOCK 18"));
    EXPECT_TRUE(sent.isEmpty());
    app->SetEditionFlag(roComComponent);
    BuildPhoneServiceCmd(Phone(1), "LOCK PortNum");
    EXPECT_EQ(sent, QStringList({"LOCK 18"}));
}
