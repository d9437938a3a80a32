#pragma once
// The seeded hotel of the board tests with what the check-in dialog needs: settlement styles, a recording
// prompt, the in-house stays and teams opened as the registration desk opens them, and a way to drive a
// modal dialog from inside its own event loop.
#include "tests/core/TestDbCoreFixture.h"
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"

#include "platform/db/UADODataSet.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

class CheckInDbTest : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SeedHotel();
        for (const char *style : {"现金", "挂帐"}) {
            TqvSqlParams p;
            p.Add("JzStyle", QString::fromUtf8(style), ftString).Add("BZeroYingBu", true, ftBoolean);
            Exec("insert into JzStyle (JzStyle, BZeroYingBu) values (:JzStyle, :BZeroYingBu)", p);
        }
        prompt = std::make_unique<PromptScope>();
    }
    void TearDown() override
    {
        prompt.reset();
        BoardDbTest::TearDown();
    }

    RecordingPrompt &Prompt() { return *prompt->prompt; }

    // The in-house stays of one statement, positioned on the stay of the room.
    TADOQuery *OpenStays(const QString &room = QString())
    {
        TADOQuery *q = hotelModule->tbzhusudengji.get();
        q->Close();
        q->SQL.SetText(QStringLiteral("select * from RuZhuDengJi order by RoomNum"));
        q->Open();
        if (!room.isEmpty())
            q->Locate(QStringLiteral("RoomNum"), room);
        return q;
    }
    TADOQuery *OpenTeam(int teamId)
    {
        TADOQuery *q = hotelModule->tbtuanduihuiyidengji.get();
        q->Close();
        q->Open();
        q->Locate(QStringLiteral("Tuandui_id"), teamId);
        return q;
    }

    // Runs `work` once a new modal window has started its event loop (the window's construction may let
    // events run before that), as a step of the test (tests/support/ModalSteps.h).
    static void WhenShown(std::function<void()> work)
    {
        vexotest::OnNextModal([work = std::move(work)](QWidget *) { work(); }, QApplication::activeModalWidget());
    }

    QString Text(const QString &sql)
    {
        QStringList values;
        g_SqlFunc->QueryStrings(sql, QStringLiteral("v"), values);
        return values.value(0);
    }

    std::unique_ptr<PromptScope> prompt;
};
