#pragma once
// The fixture of the goods windows' tests on SQLite ("Db/…") and PostgreSQL ("Pg/…"): the small goods
// store of WareWorld, a driver for the modal dialogs the windows open, the balloon's last text, and
// pictures of the windows (saved as <$VEXO_GRAB_DIR>/<name>.png when that folder is named).
#include "tests/support/ModalSteps.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/warehouse/WareWorld.h"
#include "ui/Udmimagelist.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QToolButton>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>

class WareWindowTest : public WareWorldTest {
protected:
    void SetUp() override
    {
        WareWorldTest::SetUp();
        images = std::make_unique<TdmImageList>(); // the windows' pictures, as start-up makes them
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        images.reset();
        WareWorldTest::TearDown();
    }

    // Runs `fn` on the next modal dialog that shows (other than `except`), once, as a step of the test
    // (tests/support/ModalSteps.h); the caller then starts what opens it.
    static void OnModal(std::function<void(QWidget *)> fn, QWidget *except = nullptr)
    {
        vexotest::OnNextModal(std::move(fn), except);
    }

    static QString Balloon() { return g_BalloonHintMgr->Balloon().Description; }
    static void ClearBalloon() { g_BalloonHintMgr->Balloon().Description.clear(); }

    // Clicks the command of a window: a bound button, or the action of a tool bar entry.
    static void Command(QWidget *form, const char *name)
    {
        const QString n = QString::fromLatin1(name);
        if (auto *action = form->findChild<QAction *>(n)) {
            ASSERT_TRUE(action->isEnabled()) << name;
            action->trigger();
        } else if (auto *button = form->findChild<QAbstractButton *>(n)) {
            button->click();
        } else {
            FAIL() << "no command " << name;
        }
        QCoreApplication::processEvents();
    }
    static bool Enabled(QWidget *form, const char *name)
    {
        auto *action = form->findChild<QAction *>(QString::fromLatin1(name));
        return action && action->isEnabled();
    }

    static void Grab(QWidget &w, const QString &name, QSize size = QSize())
    {
        if (size.isValid())
            w.resize(size);
        w.show();
        QTest::qWait(30);
        const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
        if (!dir.isEmpty())
            w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<TdmImageList> images;
};
