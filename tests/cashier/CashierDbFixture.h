/*
 * Runs cashier tests with known settlement styles and without real message boxes. SetUp adds the
 * prompt, emptied window links and exactly two styles to the stay database; a test then drives
 * windows through Child and Click and reads the outcome from Prompt(), Balloon() or Money.
 * TearDown destroys leftover windows first, while prompt, links and database are still there, and
 * only then restores the rest.
 */
#pragma once
// The fixture of the cashier's tests: the stay fixture of the hotel tests, the settlement styles, a prompt
// that answers and records, and helpers that reach the windows' controls by object name.
#include "core/Uqvprompt.h"
#include "hotel/UJzStyle.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "tests/cashier/FrontDeskStandIns.h"
#include "tests/cashier/GrabToFolder.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/PromptScope.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <deque>
#include <vector>

class CashierPrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        questions.push_back(text);
        // An empty queue means Yes, so a test queues answers only up to the last No it needs.
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told.push_back(text); }
    void ShowError(const QString &text) override { errors.push_back(text); }
    QString LastTold() const { return told.empty() ? QString() : told.back(); }
    QString LastError() const { return errors.empty() ? QString() : errors.back(); }

    std::deque<bool> answers;
    std::vector<QString> questions;
    std::vector<QString> told;
    std::vector<QString> errors;
};

class CashierDbTest : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        prompts = std::make_unique<TPromptScope<CashierPrompt>>();
        savedLinks = HotelWindowLinks();
        HotelWindowLinks() = THotelWindowLinks();
        OfferNoFrontDeskPanels();
        EnsureJzStyleTable();
        // Removes whatever rows the table already holds, so that the two styles below are the only
        // ones: one with BZeroYingBu off, one with it on.
        Exec("delete from JzStyle");
        AddStyle(QStringLiteral("现金"), false);
        AddStyle(QStringLiteral("挂帐"), true);
    }
    void TearDown() override
    {
        // Deleting one window can take another in the list with it. QPointer then turns null, and
        // deleting null does nothing, where a plain pointer would be deleted twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TfrmJieZhang") || w->inherits("TfrmJddxXiaoFeiInfo") || w->inherits("TfrmBuZhang"))
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // Carries out pending deleteLater calls now, as no event loop may run again before the
        // base's TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (prompts)
            HotelWindowLinks() = savedLinks;
        prompts.reset();
        StayDbTest::TearDown();
    }

    void AddStyle(const QString &name, bool zeroRule)
    {
        TqvSqlParams p;
        p.Add("n", name, ftString).Add("z", zeroRule, ftBoolean);
        Exec("insert into JzStyle (JzStyle, BZeroYingBu) values (:n, :z)", p);
    }

    template <class T = QAbstractButton> static T *Child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void Click(QWidget *w, const char *name)
    {
        // click() does nothing on a disabled button and reports nothing, so a test that depends on
        // the click should check its effect.
        if (auto *b = Child<QAbstractButton>(w, name))
            b->click();
        QCoreApplication::processEvents();
    }
    static QString Balloon() { return g_BalloonHintMgr->Balloon().Description; }
    // Call this before the step under test, so that a text left by an earlier step can't pass for
    // a new one.
    static void ClearBalloon() { g_BalloonHintMgr->Balloon().Description.clear(); }

    double Money(const QString &sql, int djlsh)
    {
        // The statement must name its parameter :d and yield a single number.
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger);
        return Float(sql, p);
    }

    // Saves a picture of the window when VEXO_GRAB_DIR names a folder (for looking at the windows).
    static void Grab(QWidget *w, const QString &name, QSize size = QSize(1200, 760))
    {
        // SaveGrab tests the variable too, but leaving here also spares ordinary runs the resizing
        // and showing of the window.
        if (qEnvironmentVariable("VEXO_GRAB_DIR").isEmpty() || !w)
            return;
        if (size.isValid())
            w->resize(size);
        w->show();
        QCoreApplication::processEvents();
        SaveGrab(*w, name);
    }

    CashierPrompt &Prompt() { return *prompts->prompt; }

    std::unique_ptr<TPromptScope<CashierPrompt>> prompts;
    THotelWindowLinks savedLinks;
};
