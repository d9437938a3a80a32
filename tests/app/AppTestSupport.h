#pragma once
// Fixtures of the composition root's tests: a fresh program folder with the embedded database built as
// start-up builds it, a recording prompt that answers questions from a queue, modal dialogs answered by
// timers, a fake of the call-record threads, and operators of a user group with chosen rights.
#include "app/UfrmVexoMain.h"
#include "app/UqvSubsystems.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvInstallSettings.h"
#include "core/UqvJfThreadControl.h"
#include "core/UqvPasswordHash.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/PromptScope.h"
#include "tests/support/VexoTestSupport.h"
#include "ui/Udmimagelist.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace apptest {

// Runs the event loop until the condition holds or ms pass; true when it held.
inline bool WaitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Saves a picture of the widget when $VEXO_UI_SNAPSHOT_DIR is set (for looking at the windows).
inline void Snapshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline void Pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Answers questions from a queue (true when it is empty) and records every message.
class RecordingPrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &caption, TqvMsgButtons, TqvMsgIcon) override
    {
        questions.push_back(text);
        captions.push_back(caption);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const QString &text, const QString &caption, TqvMsgIcon icon) override
    {
        told.push_back(text);
        captions.push_back(caption);
        icons.push_back(icon);
    }
    void ShowError(const QString &text) override { errors.push_back(text); }
    bool WasTold(const QString &text) const { return std::find(told.begin(), told.end(), text) != told.end(); }

    std::deque<bool> answers;
    std::vector<QString> questions;
    std::vector<QString> told;
    std::vector<QString> captions;
    std::vector<TqvMsgIcon> icons;
    std::vector<QString> errors;
};

using PromptScope = TPromptScope<RecordingPrompt>;

// Calls `answer` with the next modal dialog of the given class once it shows, from the dialog's loop, as a
// step of the test (tests/support/ModalSteps.h). Nothing happens when none shows.
template <class TDialog> void WhenModal(std::function<void(TDialog *)> answer)
{
    vexotest::OnNextModalOf<TDialog>(std::move(answer));
}

// The built-in administrator's name and the installation's initial password.
inline QString AdminName()
{
    return BuiltInAdministratorName();
}
inline QString AdminPassword()
{
    return qvinstall::AdminInitialPassword();
}

// The call-record threads, as the capture side will offer them.
class FakeJfThreads : public TqvJfThreadControl {
public:
    bool Running() const override { return running; }
    void Stop() override
    {
        calls.push_back("stop");
        running = false;
    }
    void Start() override
    {
        calls.push_back("start");
        running = true;
    }
    bool running = false;
    std::vector<std::string> calls;
};

// The application manager, the connection and image modules on a fresh program folder, brought up to
// date as start-up does; the main window is built by MakeMain once the edition is chosen.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvpassword::SetIterations(1000);
        folders = std::make_unique<vexotest::TempFolders>();
        prompts = std::make_unique<PromptScope>();
        app = std::make_unique<TqvVEXOAppMgr>();
        app->SetProductCode(8);
        dm = std::make_unique<TdmConnect>();
        images = std::make_unique<TdmImageList>();
        app->UpgradeDatabase(g_DbAccount.DataBaseName, true);
        auto threads = std::make_unique<FakeJfThreads>();
        jf = threads.get();
        SetJfThreadControl(std::move(threads));
    }

    void TearDown() override
    {
        main.reset();
        SetJfThreadControl(nullptr);
        SubsystemLinks() = TqvSubsystemLinks();
        images.reset();
        dm.reset();
        g_LoginUser.Clear();
        app.reset();
        prompts.reset();
        folders.reset();
        Pump();
    }

    // The main window of the edition (roGuestRoom or roCallBilling).
    TfrmVexoMain &MakeMain(int edition = roGuestRoom)
    {
        app->ClearEditionFlags();
        app->SetEditionFlag(edition);
        main = std::make_unique<TfrmVexoMain>();
        main->OnTerminate = [this] { ++terminated; };
        return *main;
    }

    void LoginAdmin() { ASSERT_TRUE(g_LoginUser.Login(AdminName(), AdminPassword())); }

    // A user group with the rights (menu-item names) allowed, and an operator of it.
    void AddOperator(const QString &name, const QString &password, const QString &group, const QStringList &rights,
                     const QString &operatorId = QString())
    {
        TqvUserGroup g;
        g.UserGroup = group;
        g.StrMemo = group;
        if (!UserGroupExists(group))
            AddUserGroup(g);
        QList<TqvRightRow> rows;
        int index = 0;
        for (const QString &right : rights)
            rows.append({right, right, index++, true});
        SaveGroupRights(group, rows);
        TqvSqlParams p;
        p.Add(QStringLiteral("strName"), name, ftString);
        p.Add(QStringLiteral("strPassword"), qvpassword::Hash(password), ftString);
        p.Add(QStringLiteral("UserGroup"), group, ftString);
        p.Add(QStringLiteral("OperatorId"), operatorId, ftString);
        g_SqlFunc->ExecSql(
            QStringLiteral("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, "
                           "OperatorId) values (:strName, '', :strPassword, :UserGroup, 0, 1, :OperatorId)"),
            p);
    }

    RecordingPrompt &Prompt() { return *prompts->prompt; }

    std::unique_ptr<vexotest::TempFolders> folders;
    std::unique_ptr<PromptScope> prompts;
    std::unique_ptr<TqvVEXOAppMgr> app;
    std::unique_ptr<TdmConnect> dm;
    std::unique_ptr<TdmImageList> images;
    std::unique_ptr<TfrmVexoMain> main;
    FakeJfThreads *jf = nullptr;
    int terminated = 0;
};

} // namespace apptest
