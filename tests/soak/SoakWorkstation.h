#pragma once
// One workstation of the soak in a process of its own: its own program and user folders, the server
// edition on the run's account set (the login settings and the current account set written as the
// database administration program writes them), dmConnect, the call-accounting and hotel data modules and
// the administrator logged in — what start-up builds before the windows open.
//
// The questions of the logic are answered yes (the clerk confirms), but for the offer to register a deposit
// when a guest's registration is edited (the clerk edits and does not take a deposit); the last notice is
// kept, since a window's refusal may come as one.
#include "core/UDBConnMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/Uqvvexoappmgr.h"
#include "hotel/Udmtolq.h"
#include "rating/Udmodule.h"
#include "tests/soak/SoakRun.h"
#include "tests/support/PromptScope.h"
#include "tests/support/VexoTestSupport.h"

#include <memory>

class TSoakPrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        return !text.contains(QStringLiteral("是否继续登记押金"));
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told = text; }
    void ShowError(const QString &text) override { told = text; }
    // The last notice; the caller empties it before an operation.
    QString told;
};

class TSoakWorkstation {
public:
    explicit TSoakWorkstation(const TSoakRun &run);
    ~TSoakWorkstation();
    TSoakWorkstation(const TSoakWorkstation &) = delete;
    TSoakWorkstation &operator=(const TSoakWorkstation &) = delete;

    TSoakPrompt &Prompt() { return *m_prompts.prompt; }

private:
    vexotest::TempFolders m_folders;
    TPromptScope<TSoakPrompt> m_prompts;
    TqvVEXOAppMgr m_app;
    std::unique_ptr<TdmConnect> m_dm;
    std::unique_ptr<Tdmodule> m_calls;
    std::unique_ptr<Tdmtolq> m_hotel;
};
