#pragma once
// The fixture of the goods windows' tests: the small goods store of WareWorld, a prompt that answers and
// records, stand-ins for the pickers (a goods item and a warehouse chosen by the test) and for the print-outs
// (each call recorded), the renewed login answered by the test, and helpers that reach controls by name.
#include "core/Uqvprompt.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/PromptScope.h"
#include "tests/warehouse/WareWorld.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "warehouse/UHouseQueryOptions.h"
#include "warehouse/UWareReportLinks.h"
#include "warehouse/forms/UWarePickers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

class WarePrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        questions << text;
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told << text; }
    void ShowError(const QString &text) override { errors << text; }

    std::deque<bool> answers;
    QStringList questions, told, errors;
};

class WareFormTest : public WareWorldTest {
protected:
    void SetUp() override
    {
        WareWorldTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        prompts = std::make_unique<TPromptScope<WarePrompt>>();
        pickedWare = beer;
        pickedHouse = house1;
        WarePickers().SelectWare = [this](QWidget *, goods::TxfDetail &ware, bool stockedOnly, QPoint) {
            pickerAskedStocked = stockedOnly;
            ware = pickedWare;
            return true;
        };
        WarePickers().SelectWareHouse = [this](QWidget *, TWareHouse &house, QPoint) {
            house = pickedHouse;
            return true;
        };
        TWareReportLinks &r = WareReportLinks();
        r.PreviewWareInBill = [this](QWidget *, const TWareHouseInBill &b) {
            printed << QStringLiteral("in:") + b.InCode;
        };
        r.PreviewWareOutBill = [this](QWidget *, const TWareHouseOutBill &b) {
            printed << QStringLiteral("out:") + b.OutCode;
        };
        r.PreviewWareInBillList = [this](QWidget *, const THouseQueryOptions &o) {
            printed << QStringLiteral("inlist:") + o.Condition;
        };
        r.PreviewWareOutBillList = [this](QWidget *, const THouseQueryOptions &o) {
            printed << QStringLiteral("outlist:") + o.Condition;
        };
        r.PreviewStockState = [this](QWidget *, const THouseQueryOptions &o) {
            printed << QStringLiteral("state:") + o.Condition;
        };
    }
    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TfrmWareInBill") || w->inherits("TfrmWareOutBill") || w->inherits("TfrmWareHouse"))
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WarePickers() = TWarePickers();
        WareReportLinks() = TWareReportLinks();
        prompts.reset();
        WareWorldTest::TearDown();
    }

    WarePrompt &Prompt() { return *prompts->prompt; }

    template <class T = QAbstractButton> static T *Child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void Click(QWidget *w, const char *name)
    {
        if (auto *b = Child<QAbstractButton>(w, name))
            b->click();
        QCoreApplication::processEvents();
    }
    static QString Balloon() { return g_BalloonHintMgr->Balloon().Description; }
    static void ClearBalloon() { g_BalloonHintMgr->Balloon().Description.clear(); }

    // Runs `fn` on the next modal dialog that opens, once, as a step of the test (tests/support/ModalSteps.h);
    // the caller then starts what opens it.
    static void OnModal(std::function<void(QWidget *)> fn) { vexotest::OnNextModal(std::move(fn)); }

    // Saves a picture of the window when VEXO_GRAB_DIR names a folder (for looking at the windows).
    static void Grab(QWidget *w, const QString &name, QSize size = QSize())
    {
        const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
        if (dir.isEmpty() || !w)
            return;
        if (size.isValid())
            w->resize(size);
        w->show();
        QCoreApplication::processEvents();
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<TPromptScope<WarePrompt>> prompts;
    goods::TxfDetail pickedWare;
    TWareHouse pickedHouse;
    bool pickerAskedStocked = false;
    QStringList printed;
};
