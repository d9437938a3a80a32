// The timed-backup settings and policy: defaults and corrections, the registry record, the due times,
// and what happens when the timer falls due (question, refusals, a stop while the question is open).
#include "tests/core/TestDbCoreFixture.h"

#include "core/UQvBackUpPolicy.h"
#include "core/UQvBackupMgr.h"
#include "core/Uqvrestoremgr.h"

// Gives each test its own temporary folders and a recording prompt, which takes its answers from a
// queue and keeps the questions it was asked.
class BackupPolicy : public ::testing::Test {
protected:
    vexotest::TempFolders folders;
    PromptScope prompts;
};

TEST_F(BackupPolicy, OptionsValidateAndCompare)
{
    TqvBackupOpt o;
    EXPECT_FALSE(o.BAutoBackUp);
    EXPECT_TRUE(o.BPopupDialog);
    EXPECT_EQ(o.StartDateTime.time(), QTime(18, 30));
    EXPECT_EQ(o.Days, 1);
    EXPECT_TRUE(QFileInfo(o.m_BackDir).isDir());
    TqvBackupOpt same = o;
    same.m_BackDir = o.m_BackDir.toUpper();
    // The expected result is computed, not fixed at true, because upper-casing can change more
    // than case: a folder with "ß" becomes "SS" and is a different path.
    EXPECT_EQ(o == same, o.m_BackDir.compare(same.m_BackDir, Qt::CaseInsensitive) == 0);
    o.Days = -3;
    o.m_BackDir = folders.ProgramFolder() + "missing";
    // Corrects the values in place instead of raising: -3 days becomes 1, the missing folder
    // becomes the root, and the question is switched off.
    o.Validate();
    EXPECT_EQ(o.Days, 1);
    EXPECT_EQ(o.m_BackDir, QDir::rootPath());
    EXPECT_FALSE(o.BPopupDialog);
}

TEST_F(BackupPolicy, SettingsAreKeptInTheRegistryAndTheDueTimesFollowTheStartTime)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(18, 30));
    // Just the time of day of start counts here: at 18:29 the backup is due a minute later, at
    // 18:31 it is due the next day.
    EXPECT_EQ(TqvBackUpPolicy::FirstDueTime(QDateTime(QDate(2026, 5, 5), QTime(18, 29)), start),
              QDateTime(QDate(2026, 5, 5), QTime(18, 30)));
    EXPECT_EQ(TqvBackUpPolicy::FirstDueTime(QDateTime(QDate(2026, 5, 5), QTime(18, 31)), start),
              QDateTime(QDate(2026, 5, 6), QTime(18, 30)));

    {
        TqvBackUpPolicy off;
        EXPECT_FALSE(off.IsRunning()); // timed backup off: no timer
        off.Opts.BAutoBackUp = true;
        off.Opts.BPopupDialog = false;
        off.Opts.Days = 30;
        off.Opts.m_BackDir = folders.ProgramFolder();
        off.Save();
        off.Start();
        EXPECT_TRUE(off.IsRunning());
        EXPECT_GT(off.NextDue(), QDateTime::currentDateTime());
        off.Stop();
        EXPECT_FALSE(off.IsRunning());
    }
    // Neither a load nor Start() is called: the constructor reads the saved settings and, with
    // timed backup on, starts the timer.
    TqvBackUpPolicy loaded;
    EXPECT_TRUE(loaded.Opts.BAutoBackUp);
    EXPECT_FALSE(loaded.Opts.BPopupDialog);
    EXPECT_EQ(loaded.Opts.Days, 30);
    EXPECT_TRUE(loaded.IsRunning());
}

TEST_F(BackupPolicy, DueTimeAsksStartsOrRefuses)
{
    TqvBackUpPolicy policy;
    QStringList started;
    // Takes the place of a real backup and notes the folder it was asked to use.
    policy.StartBackup = [&](const QString &dir) { started << dir; };
    policy.Opts.BAutoBackUp = true;
    policy.Opts.BPopupDialog = true;
    policy.Opts.m_BackDir = folders.ProgramFolder();
    policy.Start();

    // One No is queued for the first question. The timer's handler is called directly, so the test
    // does not wait for a due time.
    prompts.prompt->answers = {false};
    policy.BackupTimerApc();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(prompts.prompt->questions.back(), QStringLiteral("这是由备份策略启动的定时备份提醒，是否进行数据备份？"));
    policy.BackupTimerApc(); // the queue is empty: yes
    EXPECT_EQ(started.size(), 1);

    {
        // The existence of this object is what counts as a running restore; the block ends it
        // before the next step.
        TqvRestoreMgr restore; // a restore runs: nothing, not even the question
        const auto asked = prompts.prompt->questions.size();
        policy.BackupTimerApc();
        EXPECT_EQ(prompts.prompt->questions.size(), asked);
        EXPECT_EQ(started.size(), 1);
    }

    // The policy stopped while its question is open: the answer counts as No and nothing waits.
    class StoppingPrompt : public RecordingPrompt {
    public:
        TqvBackUpPolicy *policy = nullptr;
        bool Ask(const QString &text, const QString &c, TqvMsgButtons b, TqvMsgIcon i) override
        {
            // Stops first and then answers from an empty queue, which means yes. That started
            // stays at 1 is therefore due to the stop, not to the answer.
            policy->Stop();
            return RecordingPrompt::Ask(text, c, b, i);
        }
    };
    auto stopping = std::make_unique<StoppingPrompt>();
    stopping->policy = &policy;
    auto previous = SetQvPrompt(std::move(stopping));
    policy.BackupTimerApc();
    SetQvPrompt(std::move(previous));
    EXPECT_EQ(started.size(), 1);
    EXPECT_FALSE(policy.IsRunning());

    policy.Opts.BPopupDialog = false;
    // With the question switched off the handler starts the backup at once, even though the policy
    // was stopped above.
    policy.BackupTimerApc();
    EXPECT_EQ(started.size(), 2);
}
