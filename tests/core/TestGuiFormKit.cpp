// The window kit: the guard, the restore scope, the action table with its tool bars, menus, bound buttons
// and pop-ups, the column spec on grids and on data sets, and the balloon.
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/ModalSteps.h"

#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbCommon.h"
#include "platform/db/UField.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvimagelist.h"
#include "ui/Uqvmenumgr.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>
#include <type_traits>

namespace {

using KitPrompts = TPromptScope<RecordingPrompt>;

// Saves a picture of the window when $VEXO_UI_SNAPSHOT_DIR is set (for looking at it).
void KitSnapshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    // Without the variable the snapshot calls in the tests below cost nothing and leave no files.
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// --- the guard ------------------------------------------------------------------------------------------

TEST(FormKitGuard, AFailureBecomesTheOperatorsMessageAndTheResultSaysSo)
{
    struct Case {
        const char *what;
        std::function<void()> work;
        bool ranThrough;
        QStringList shown;
    };
    // EAbort is not swallowed silently: its text is shown like that of the other exceptions.
    // Standard exceptions are shown with their what() text.
    const Case cases[] = {
        {"nothing raised", [] {}, true, {}},
        {"the program's exception", [] { throw Exception(QStringLiteral("房间不存在。")); }, false, {"房间不存在。"}},
        {"a named exception", [] { throw EAbort(QStringLiteral("已取消")); }, false, {"已取消"}},
        {"a standard exception", [] { throw std::runtime_error("disk full"); }, false, {"disk full"}},
    };
    for (const Case &c : cases) {
        // A new prompt for each case, so the list of errors starts empty and the comparison covers
        // this case alone.
        KitPrompts prompts;
        EXPECT_EQ(RunGuarded(c.work), c.ranThrough) << c.what;
        EXPECT_EQ(QStringList(prompts.prompt->errors.begin(), prompts.prompt->errors.end()), c.shown) << c.what;
    }
}

TEST(FormKitGuard, NestedGuardsShowAFailureOnceAndTheOuterWorkGoesOn)
{
    KitPrompts prompts;
    bool after = false;
    // The inner guard handles its exception completely, so the outer guard sees work that ran to
    // its end. It returns true and shows no second message.
    const bool outer = RunGuarded([&] {
        EXPECT_FALSE(RunGuarded([] { throw Exception(QStringLiteral("内层")); }));
        after = true;
    });
    EXPECT_TRUE(outer);
    EXPECT_TRUE(after);
    ASSERT_EQ(prompts.prompt->errors.size(), 1u);
    EXPECT_EQ(prompts.prompt->errors[0], "内层");
}

TEST(FormKitGuard, WhatIsNoStandardExceptionPassesToTheApplicationsHandler)
{
    KitPrompts prompts;
    // An int does not derive from std::exception, so the guard lets it through unshown to whoever
    // called it.
    EXPECT_THROW(RunGuarded([] { throw 42; }), int);
    EXPECT_TRUE(prompts.prompt->errors.empty());
}

TEST(FormKitRefusal, ARefusalIsTrueOnlyWithATextAndTravelsWholeInItsException)
{
    EXPECT_FALSE(TqvRefusal{}.IsRefused());
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_FALSE((TqvRefusal{QStringLiteral("EditName"), QString()}.IsRefused())); // a control alone refuses nothing
    EXPECT_TRUE((TqvRefusal{QString(), QStringLiteral("请先增加商品类别。")}.IsRefused()));
    EXPECT_NO_THROW(RaiseIfRefused({QStringLiteral("EditName"), QString()}));
    try {
        RaiseIfRefused({QStringLiteral("EditName"), QStringLiteral("名称重复。")});
        // Reached only if RaiseIfRefused returned; without this line a refusal that raises nothing
        // would pass the test.
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception &e) { // an Exception like any other: its message is the refusal's text
        EXPECT_EQ(e.Message(), "名称重复。");
        // The handler catches by reference to the base class, so the object keeps its real type
        // and the cast can get at the control's name.
        const auto *refused = dynamic_cast<const EqvRefused *>(&e);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->Refusal().Control, "EditName");
        EXPECT_EQ(refused->Refusal().Text, "名称重复。");
    }
}

TEST(FormKitGuard, ARefusalWithoutAWindowIsShownAsAnyOtherFailure)
{
    KitPrompts prompts;
    EXPECT_FALSE(RunGuarded([] { throw EqvRefused({QStringLiteral("EditName"), QStringLiteral("名称重复。")}); }));
    // The two runners differ in where the text goes: RunGuarded uses the error box, RunTelling the
    // ordinary notice. Hence one entry in errors and one in told.
    EXPECT_FALSE(RunTelling([] { throw EqvRefused({QStringLiteral("EditName"), QStringLiteral("已有该分组。")}); }));
    ASSERT_EQ(prompts.prompt->errors.size(), 1u);
    EXPECT_EQ(prompts.prompt->errors[0], "名称重复。");
    ASSERT_EQ(prompts.prompt->told.size(), 1u);
    EXPECT_EQ(prompts.prompt->told[0].text, "已有该分组。");
    // No guard here was given a window, and none may be left registered after the guards have
    // ended.
    EXPECT_EQ(TqvGuardWindow::Current(), nullptr);
}

// --- the scope guards -----------------------------------------------------------------------------------

static_assert(std::is_nothrow_destructible_v<TqvOnFailure> && std::is_nothrow_destructible_v<TqvAtExit>);

TEST(FormKitScopeGuards, OnFailureRunsOnlyForAnExceptionAndAtExitAlwaysAndNeitherRaises)
{
    enum Leave { Ordinary, EarlyReturn, Failure };
    struct Case {
        const char *what;
        bool atExit; // TqvAtExit, else TqvOnFailure
        Leave leave;
        bool actionFails;
        bool ran;
        const char *leaves; // what leaves the scope; null for nothing
        const char *shown;  // what the operator is shown; null for nothing
    };
    // When work and action both fail, the work's exception is the one that leaves the scope and
    // the action's text is not shown. The action's failure is shown only when the scope is left
    // without an exception, as in the last row.
    const Case cases[] = {
        {"on failure, ordinary exit", false, Ordinary, false, false, nullptr, nullptr},
        {"on failure, early return", false, EarlyReturn, false, false, nullptr, nullptr},
        {"on failure, exception", false, Failure, false, true, "work", nullptr},
        {"on failure, exception, the action fails too", false, Failure, true, true, "work", nullptr},
        {"at exit, ordinary exit", true, Ordinary, false, true, nullptr, nullptr},
        {"at exit, early return", true, EarlyReturn, false, true, nullptr, nullptr},
        {"at exit, exception", true, Failure, false, true, "work", nullptr},
        {"at exit, exception, the action fails too", true, Failure, true, true, "work", nullptr},
        {"at exit, ordinary exit, the action fails", true, Ordinary, true, true, nullptr, "restore"},
    };
    for (const Case &c : cases) {
        KitPrompts prompts;
        bool ran = false;
        bool after = false;
        std::string left;
        const auto action = [&] {
            // Set before the throw, so a failing action still counts as having run.
            ran = true;
            if (c.actionFails)
                throw Exception(QStringLiteral("restore"));
        };
        // The guard type cannot be deduced from an argument, because there is none, so the calls
        // below name operator() with the type.
        const auto scope = [&]<class Guard>() {
            // The guard's destructor runs the action on each way out of this lambda. During an
            // exception a second one escaping the destructor would end the program, which is why
            // the assertion above the test demands destructors that do not throw.
            Guard guard(action);
            if (c.leave == EarlyReturn)
                return;
            if (c.leave == Failure)
                throw std::runtime_error("work");
            // Reached on the ordinary way out only, which proves that the other two cases really
            // left early.
            after = true;
        };
        try {
            if (c.atExit)
                scope.template operator()<TqvAtExit>();
            else
                scope.template operator()<TqvOnFailure>();
        } catch (const std::exception &e) {
            left = e.what();
        }
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(after, c.leave == Ordinary) << c.what;
        // An empty string stands for "nothing left the scope", the same as a null in the table.
        EXPECT_EQ(left, c.leaves ? c.leaves : "") << c.what;
        EXPECT_EQ(QStringList(prompts.prompt->errors.begin(), prompts.prompt->errors.end()),
                  c.shown ? QStringList{QString::fromLatin1(c.shown)} : QStringList())
            << c.what;
    }
}

// --- the action table -----------------------------------------------------------------------------------

// A window with an edit, two buttons of its "layout" and a row of tool buttons made by hand.
class GuiFormKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("frmTest"));
        auto *layout = new QHBoxLayout(form.get());
        edit = new QLineEdit(form.get());
        edit->setObjectName(QStringLiteral("EditName"));
        layout->addWidget(edit);
        save = new QPushButton(QStringLiteral("保存"), form.get());
        save->setObjectName(QStringLiteral("btnSave"));
        layout->addWidget(save);
        row = new QWidget(form.get());
        row->setObjectName(QStringLiteral("ToolBarRow"));
        auto *rowLayout = new QHBoxLayout(row);
        for (const char *name : {"tbnFirst", "tbnSecond"}) {
            auto *b = new QToolButton(row);
            b->setObjectName(QLatin1String(name));
            // Drops the three letters "tbn", so tbnFirst is labelled "First". The pop-up tests
            // below look for these texts.
            b->setText(QLatin1String(name).mid(3));
            rowLayout->addWidget(b);
        }
        layout->addWidget(row);
    }

    // The widget each handler was pointed at, in the order of the calls. It is declared before the
    // form, so it outlives the form and the handlers that refer to it.
    QList<QWidget *> calls;
    std::unique_ptr<QWidget> form;
    QLineEdit *edit = nullptr;
    QPushButton *save = nullptr;
    QWidget *row = nullptr;
    KitPrompts prompts;
};

TEST_F(GuiFormKit, ToolBarAndMenuComeFromOneTableAndRunTheirHandlersThroughTheGuard)
{
    // The enabling condition of tbnCheck captures this by reference, so it sees the later change.
    bool enabled = false;
    // The menu is built before the bar, because the bar's first entry refers to it by the name
    // "PopupMenuAddRoom". An entry with just "-" becomes a separator, and one with an empty
    // handler is still a menu item.
    QMenu *rooms = BuildMenu(form.get(), "PopupMenuAddRoom",
                             {{"NBatAddRoom", "批量安排房间", "", [&](QWidget *at) { calls << at; }},
                              {"-"},
                              {"NSanKeNewRoom", "安排房间", "", {}}});
    QToolBar *bar = BuildToolBar(
        form.get(), "ToolBarSanKe",
        {{"tbnSanKeDengJi", "房间", "", [&](QWidget *at) { calls << at; }, 8, {}, 0, "PopupMenuAddRoom"},
         {"-"},
         {"tbnXiuGaiSanKe", "旅客信息", "修改旅客登记信息",
          [](QWidget *) { throw Exception(QStringLiteral("没有在住房间。")); }, -1, QKeySequence(Qt::Key_F3)},
         {"tbnCheck",
          "锁定",
          "",
          [&](QWidget *at) { calls << at; },
          -1,
          {},
          faCheckable,
          {},
          [&] { return enabled; }}});
    // BuildToolBar leaves placing the bar to its caller, so it is put into the layout here.
    form->layout()->addWidget(bar);
    form->show();
    KitSnapshot(form.get(), QStringLiteral("form-kit-tool-bar"));

    EXPECT_EQ(bar->objectName(), "ToolBarSanKe");
    EXPECT_EQ(rooms->objectName(), "PopupMenuAddRoom");
    // Separators are actions too: two items and one line make 3 here, three buttons and one line
    // make 4 on the bar.
    ASSERT_EQ(rooms->actions().size(), 3);
    EXPECT_TRUE(rooms->actions()[1]->isSeparator());
    ASSERT_EQ(bar->actions().size(), 4);
    EXPECT_TRUE(bar->actions()[1]->isSeparator());

    // Actions and their tool buttons carry the entries' names; a drop-down button offers its menu.
    QAction *room = FormAction(form.get(), "tbnSanKeDengJi");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->text(), "房间");
    EXPECT_EQ(ImageIndexOf(room), 8);
    EXPECT_EQ(room->menu(), rooms);
    // The action and its button share the name; the type given to findChild picks the button.
    auto *roomButton = form->findChild<QToolButton *>("tbnSanKeDengJi");
    ASSERT_NE(roomButton, nullptr);
    EXPECT_EQ(ActionButton(form.get(), room), roomButton);
    // In this mode the button has two parts: the main part triggers the action, the arrow opens
    // the menu.
    EXPECT_EQ(roomButton->popupMode(), QToolButton::MenuButtonPopup);
    QAction *guest = FormAction(form.get(), "tbnXiuGaiSanKe");
    EXPECT_EQ(guest->toolTip(), "修改旅客登记信息");
    EXPECT_EQ(guest->shortcut(), QKeySequence(Qt::Key_F3));

    // A click runs the handler pointed at the button; a menu item at the window.
    QTest::mouseClick(roomButton, Qt::LeftButton, {}, QPoint(4, roomButton->height() / 2));
    FormAction(form.get(), "NBatAddRoom")->trigger();
    // The button gets itself as the place of the command. The menu item has no widget that stays
    // on screen, so its handler gets the form.
    EXPECT_EQ(calls, (QList<QWidget *>{roomButton, form.get()}));

    // A failing handler becomes the operator's message.
    form->findChild<QToolButton *>("tbnXiuGaiSanKe")->click();
    ASSERT_EQ(prompts.prompt->errors.size(), 1u);
    EXPECT_EQ(prompts.prompt->errors[0], "没有在住房间。");

    // The enabling condition when built and again on request; a checkable button stays down.
    QAction *check = FormAction(form.get(), "tbnCheck");
    EXPECT_TRUE(check->isCheckable());
    EXPECT_FALSE(check->isEnabled());
    // Changing the variable alone does nothing: the condition is asked again only when
    // UpdateFormActions runs.
    enabled = true;
    UpdateFormActions(form.get());
    EXPECT_TRUE(check->isEnabled());
    // Triggering a checkable action switches its state as well as running the handler.
    check->trigger();
    EXPECT_TRUE(check->isChecked());
}

TEST_F(GuiFormKit, BoundButtonsKeepTheirLayoutTextAndAMissingOneIsRefused)
{
    // An empty text in the entry keeps the one the button already has, while a given text replaces
    // it: btnSave stays "保存" but tbnFirst becomes "第一".
    BindButtons(form.get(), {{"btnSave", "", "保存修改", [&](QWidget *at) { calls << at; }, 2},
                             {"tbnFirst", "第一", "", [&](QWidget *at) { calls << at; }}});
    EXPECT_EQ(save->text(), "保存");
    EXPECT_EQ(save->toolTip(), "保存修改");
    EXPECT_EQ(ImageIndexOf(save), 2);
    EXPECT_EQ(form->findChild<QToolButton *>("tbnFirst")->text(), "第一");
    save->click();
    form->findChild<QToolButton *>("tbnFirst")->click();
    EXPECT_EQ(calls, (QList<QWidget *>{save, form->findChild<QToolButton *>("tbnFirst")}));

    // A name that matches no button raises instead of being skipped, so a mistyped entry shows up
    // as soon as the window is built.
    EXPECT_THROW(BindButtons(form.get(), {{"btnGone", "", "", {}}}), Exception);
}

TEST_F(GuiFormKit, APopupCopiesTheBarsButtonsAndItsItemsRunTheirHandlers)
{
    // The two disabled buttons get that way differently: tbnTeamInfo through a condition that is
    // false, tbnFirst by a direct call. The pop-up must copy both states.
    QToolBar *bar = BuildToolBar(
        form.get(), "ToolBarCommon",
        {{"tbnRoomInfo", "房间信息", "", [&](QWidget *at) { calls << at; }},
         {"tbnTeamInfo", "团队信息", "", [&](QWidget *at) { calls << at; }, -1, {}, 0, {}, [] { return false; }}});
    form->layout()->addWidget(bar);
    // Only tbnSecond gets a handler. tbnFirst stays unbound and is copied into the pop-up all the
    // same.
    BindButtons(form.get(), {{"tbnSecond", "", "", [&](QWidget *at) { calls << at; }}});
    form->findChild<QToolButton *>("tbnFirst")->setEnabled(false);
    form->show();

    TqvMenuMgr manager(form.get());
    QMenu popup(form.get());
    // One source is a real tool bar, the other a plain widget holding tool buttons. Each gives a
    // group of its own, with a separator between them.
    FillPopupFromBars(manager, &popup, {bar, row});
    // popup() returns at once, unlike exec(), so the test goes on with the menu open.
    popup.popup(form->mapToGlobal(QPoint(0, 0)));
    KitSnapshot(&popup, QStringLiteral("form-kit-popup"));
    popup.hide();
    QStringList texts;
    for (QAction *item : popup.actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(texts, (QStringList{"房间信息", "团队信息", "-", "First", "Second"}));
    EXPECT_TRUE(popup.actions()[0]->isEnabled());
    // Positions count the separator: 0 and 1 come from the bar, 2 is the line, 3 and 4 are First
    // and Second.
    EXPECT_FALSE(popup.actions()[1]->isEnabled());
    EXPECT_FALSE(popup.actions()[3]->isEnabled());

    // A copy runs the handler of its button, pointed at the button.
    popup.actions()[0]->trigger();
    popup.actions()[4]->trigger();
    EXPECT_EQ(calls, (QList<QWidget *>{form->findChild<QToolButton *>("tbnRoomInfo"),
                                       form->findChild<QToolButton *>("tbnSecond")}));

    // Rebuilt, the pop-up holds the copies once.
    FillPopupFromBars(manager, &popup, {bar});
    EXPECT_EQ(popup.actions().size(), 2);

    // The bars are given as a function and not as a list, so they are asked for when the menu is
    // about to show.
    QMenu *attached = AttachBarPopup(form.get(), "PopupMenu1", [this] { return QList<QWidget *>{row}; });
    EXPECT_EQ(attached->objectName(), "PopupMenu1");
    EXPECT_EQ(form->contextMenuPolicy(), Qt::CustomContextMenu);
    // Emitting the signal by hand fills the menu without opening it, so no loop has to be ended.
    emit attached->aboutToShow();
    EXPECT_EQ(attached->actions().size(), 2);
}

// Right-clicks the control at the point (viewport coordinates for a scrolling control) and hands the menu that
// opened to the check while it is open; false when none opened.
bool RightClick(QWidget *control, QPoint at, const std::function<void(QMenu *)> &check)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(control);
    // A scrolling control shows its rows in a viewport, and that is the widget that receives mouse
    // and context events. Positions must be given in its coordinates too.
    QWidget *target = area ? area->viewport() : control;
    bool opened = false;
    QTimer inLoop; // the menu runs a loop of its own until it closes
    inLoop.setSingleShot(true);
    // Captures locals by reference, which holds because the timer is itself a local and cannot
    // fire once the function has returned.
    QObject::connect(&inLoop, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            opened = true;
            vexotest::RunModalStep(menu, [&] { check(menu); }); // a failure closes the menu
            // Closing the menu ends its loop, and only then does sendEvent below return.
            menu->close();
        }
    });
    // Started before the event is sent, because sendEvent does not come back while the menu is
    // open; the timer fires inside the menu's loop. If no menu opens, the function returns before
    // the timer could fire, and the result stays false.
    inLoop.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return opened;
}

TEST_F(GuiFormKit, AControlsPopupOpensAtTheClickWithTheBarsCommandsAsTheyStandThen)
{
    QToolBar *bar =
        BuildToolBar(form.get(), "ToolBarCommon", {{"tbnRoomInfo", "房间信息", "", [&](QWidget *at) { calls << at; }}});
    form->layout()->addWidget(bar);
    BindButtons(form.get(), {{"tbnFirst", "", "", [&](QWidget *at) { calls << at; }}});
    auto *hidden = new QToolButton(form.get());
    hidden->setText(QStringLiteral("关闭"));
    // An explicit hide is kept when the form is shown later, whereas a button merely not shown yet
    // would appear with the form.
    hidden->setVisible(false);
    auto *grid = new TDBGridEh(form.get());
    auto *picture = new QLabel(QStringLiteral("照片"), form.get());
    form->layout()->addWidget(grid);
    form->layout()->addWidget(picture);
    QToolButton *first = form->findChild<QToolButton *>("tbnFirst");
    QToolButton *second = form->findChild<QToolButton *>("tbnSecond");
    second->setEnabled(false);
    form->resize(640, 240);
    form->show();

    int filled = 0;
    // One menu serves both controls. The function is called at each opening, which the counter
    // checks further down.
    QMenu *popup = AttachControlPopup(form.get(), {grid, picture}, "PopupMenu1", [&] {
        ++filled;
        return QList<QWidget *>{first, second, hidden, bar};
    });
    EXPECT_EQ(popup->objectName(), "PopupMenu1");
    EXPECT_EQ(popup->parentWidget(), form.get());
    EXPECT_EQ(form->contextMenuPolicy(), Qt::DefaultContextMenu); // only the controls have it

    // Single buttons form one group (a hidden one gives nothing), the bar another; the states of the moment.
    const auto texts = [](QMenu *menu) {
        QStringList list;
        for (QAction *item : menu->actions())
            list << (item->isSeparator() ? QStringLiteral("-")
                                         : item->text() + (item->isEnabled() ? "" : "(disabled)"));
        return list;
    };
    QStringList shown;
    const QPoint at(20, 15);
    ASSERT_TRUE(RightClick(grid, at, [&](QMenu *menu) {
        EXPECT_EQ(menu, popup);
        // The grid's point is relative to its viewport and not to its frame; for the label below,
        // the control itself is the reference.
        EXPECT_EQ(menu->pos(), grid->viewport()->mapToGlobal(at)); // the click point in the grid's rows
        shown = texts(menu);
        KitSnapshot(menu, QStringLiteral("form-kit-control-popup"));
    }));
    // The hidden button leaves neither an item nor a gap. The two single buttons share one group
    // although they are separate entries in the list.
    EXPECT_EQ(shown, (QStringList{"First", "Second(disabled)", "-", "房间信息"}));
    // The items stay in the menu after it closes, until the next filling, and carry the names of
    // the buttons they copy.
    EXPECT_EQ(popup->actions()[0]->objectName(), "tbnFirst");

    // Changed between two openings, so the second one must show the button's state at that time
    // and not the one copied earlier.
    second->setEnabled(true);
    ASSERT_TRUE(RightClick(picture, at, [&](QMenu *menu) {
        EXPECT_EQ(menu->pos(), picture->mapToGlobal(at));
        shown = texts(menu);
        menu->actions()[0]->trigger(); // runs the button's handler, pointed at the button
    }));
    EXPECT_EQ(shown, (QStringList{"First", "Second", "-", "房间信息"}));
    // Two right-clicks, two fillings: the list was not built when the pop-up was attached, nor
    // twice for one opening.
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(calls, QList<QWidget *>{first});

    // A failure while the menu is built is the operator's message.
    QMenu *failing = AttachControlPopup(form.get(), {edit}, "PopupMenu2",
                                        []() -> QList<QWidget *> { throw Exception(QStringLiteral("没有工具栏。")); });
    // The function raises while the signal is being delivered. The guard has to catch it there,
    // and the operator gets the text in the error box.
    emit failing->aboutToShow();
    ASSERT_EQ(prompts.prompt->errors.size(), 1u);
    EXPECT_EQ(prompts.prompt->errors[0], "没有工具栏。");
}

TEST_F(GuiFormKit, BalloonsPointAtTheControlAndTakeTheFocusUnlessKept)
{
    form->show();
    // hasFocus() is true only in the active window, so the focus checks below depend on this.
    QApplication::setActiveWindow(form.get());
    // The focus starts on the other control, so finding it on the edit afterwards proves that the
    // balloon moved it.
    save->setFocus();
    // The one balloon of the program, shared by all callers: each call overwrites text and
    // position, so the reference can be kept and read after every step.
    TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();

    ShowBalloon(edit, QStringLiteral("请输入名称。"));
    EXPECT_EQ(balloon.Description, "请输入名称。");
    EXPECT_TRUE(balloon.Title.isEmpty());
    // The tip points at the middle of the control in screen coordinates.
    EXPECT_EQ(balloon.TipPoint(), edit->mapToGlobal(QPoint(edit->width() / 2, edit->height() / 2)));
    EXPECT_TRUE(edit->hasFocus());

    save->setFocus();
    // The refusal names its control by object name, and the form is searched for it. Keep leaves
    // the focus on the save button.
    ShowRefusal(form.get(), {QStringLiteral("EditName"), QStringLiteral("名称重复。")}, TqvBalloonFocus::Keep);
    EXPECT_EQ(balloon.Description, "名称重复。");
    EXPECT_TRUE(save->hasFocus());

    // A control the form lacks: the balloon points at the form.
    ShowRefusal(form.get(), {QStringLiteral("EditGone"), QStringLiteral("无此控件")}, TqvBalloonFocus::Keep);
    EXPECT_EQ(balloon.TipPoint(), form->mapToGlobal(QPoint(form->width() / 2, form->height() / 2)));
}

TEST_F(GuiFormKit, ARefusalRaisedInAnActionIsTheBalloonAtItsControlInTheActionsWindow)
{
    // A second page holds another edit; a dialog of the window has an edit of the same name as the window's.
    auto *pages = new QTabWidget(form.get());
    pages->addTab(new QLabel(QStringLiteral("基本信息")), QStringLiteral("基本"));
    auto *other = new QWidget;
    auto *hidden = new QLineEdit(other);
    // This edit lies on the second page, which is not in front at the start, so a balloon can only
    // point at it after the page has been changed.
    hidden->setObjectName(QStringLiteral("EditMemo"));
    pages->addTab(other, QStringLiteral("其它"));
    form->layout()->addWidget(pages);
    QWidget dialog;
    auto *dialogEdit = new QLineEdit(&dialog);
    // The same name as the edit of the form: only the window of the guard decides which of the two
    // is meant.
    dialogEdit->setObjectName(QStringLiteral("EditName"));
    form->show();
    dialog.show();
    QApplication::setActiveWindow(form.get());
    TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
    const auto middle = [](QWidget *w) { return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)); };

    // One button is bound once and runs whatever work holds at the time, so each step below only
    // has to replace the function.
    std::function<void()> work;
    BindButtons(form.get(), {{"btnSave", "", "", [&](QWidget *) { work(); }}});
    const auto refused = [](const char *control, const char *text) {
        // Control names are plain ASCII, but the texts are Chinese and have to be decoded as
        // UTF-8.
        return EqvRefused({QLatin1String(control), QString::fromUtf8(text)});
    };

    // The action's own refusal: at the control of the window, which takes the focus; no error box.
    save->setFocus();
    work = [&] { throw refused("EditName", "名称重复。"); };
    save->click();
    EXPECT_EQ(balloon.Description, "名称重复。");
    EXPECT_EQ(balloon.TipPoint(), middle(edit));
    EXPECT_TRUE(edit->hasFocus());

    // A guard inside the action without a window of its own points into the action's window, bringing the
    // page that holds the control to the front; the action goes on after it.
    bool after = false;
    work = [&] {
        // The inner guard uses up the refusal and returns false, so the action's own guard never
        // sees it and the next line still runs.
        EXPECT_FALSE(RunGuarded([&] { throw refused("EditMemo", "备注太长。"); }));
        after = true;
    };
    save->click();
    EXPECT_TRUE(after);
    EXPECT_EQ(pages->currentWidget(), other);
    EXPECT_EQ(balloon.Description, "备注太长。");
    EXPECT_EQ(balloon.TipPoint(), middle(hidden));

    // A guard of another window inside the action points into that window.
    work = [&] { RunGuarded(&dialog, [&] { throw refused("EditName", "请输入姓名。"); }); };
    save->click();
    EXPECT_EQ(balloon.Description, "请输入姓名。");
    EXPECT_EQ(balloon.TipPoint(), middle(dialogEdit));

    EXPECT_TRUE(prompts.prompt->errors.empty());

    // A refusal naming no control, or one the window lacks, is shown as any other failure: the error box, or
    // the notice of RunTelling.
    work = [&] { throw refused("", "没有选择房间。"); };
    save->click();
    work = [&] { throw refused("EditGone", "仓库已经不存在。"); };
    save->click();
    // RunTelling handles the refusal before it reaches the action's guard, so its text goes to
    // told and the errors below stay at two.
    work = [&] { RunTelling([&] { throw refused("EditGone", "已有该分组。"); }); };
    save->click();
    EXPECT_EQ(QStringList(prompts.prompt->errors.begin(), prompts.prompt->errors.end()),
              (QStringList{QStringLiteral("没有选择房间。"), QStringLiteral("仓库已经不存在。")}));
    ASSERT_FALSE(prompts.prompt->told.empty());
    EXPECT_EQ(prompts.prompt->told.back().text, "已有该分组。");
    EXPECT_EQ(balloon.Description, "请输入姓名。"); // no balloon since
    // Each guard takes its window back when it ends, failed or not, so after all these nested ones
    // none is left.
    EXPECT_EQ(TqvGuardWindow::Current(), nullptr);
}

// --- the column spec -------------------------------------------------------------------------------------

constexpr TqvColumnSpec kKitColumns[] = {{"djlsh", "流水号", 60, colSortUp},
                                         {"RoomNum", "房间号", 0, colCenter},
                                         {"FangJia", "房价|合计", 0, colSum | colRight},
                                         {"djNum", "", 0, colLeft | colHidden}};

TEST(GuiFormKitGrid, GridColumnsComeFromTheSpecTable)
{
    TDBGridEh grid;
    AddGridColumns(&grid, kKitColumns);
    // The hidden column counts as well: it exists in the grid and is only not shown.
    ASSERT_EQ(grid.Columns().Count(), 4);
    TColumnEh *number = grid.Columns()[0];
    EXPECT_EQ(number->FieldName(), "djlsh");
    EXPECT_EQ(number->Title.Caption(), "流水号");
    EXPECT_EQ(number->Width(), 60);
    EXPECT_EQ(number->Title.SortMarker(), smUpEh);
    TColumnEh *price = grid.Columns()[2];
    // The caption keeps its bar; AddGridColumns passes the text on as it stands in the table.
    EXPECT_EQ(price->Title.Caption(), "房价|合计");
    EXPECT_EQ(price->Footer().ValueType, fvtSum);
    EXPECT_EQ(price->Alignment(), taRightJustify);
    // A column without a sort flag gets no marker, so the marker of the first column is not a
    // default.
    EXPECT_EQ(grid.Columns()[1]->Title.SortMarker(), smNoneEh);
    EXPECT_EQ(grid.Columns()[1]->Alignment(), taCenter);
    EXPECT_FALSE(grid.Columns()[3]->Visible());
    EXPECT_EQ(grid.Columns()[3]->Alignment(), taLeftJustify);

    // The name is matched without regard to case or to blanks around it, and the result points
    // into the table itself, not to a copy. An unknown name gives null instead of raising.
    EXPECT_EQ(FindColumnSpec(kKitColumns, " FANGJIA "), &kKitColumns[2]);
    EXPECT_EQ(FindColumnSpec(kKitColumns, "jzMoney"), nullptr);
}

class FormKitFields : public CoreDbTest {};

TEST_P(FormKitFields, FieldsTakeTheSpecAndAMissingRequiredFieldRaisesWithTheControlsEnabledAgain)
{
    TADOQuery q(dm->ADOConnection.get());
    // Constants without a table give the query known fields and one row, so no stored data is
    // needed.
    q.SQL.SetText(QStringLiteral("select 7 as djNum, 1234.5 as PayOutMoney, 'x' as StrMemo"));
    q.Open();
    // The query has no ModifyYuan. Its entry is marked colOptional, so applying the specs passes
    // over it without raising.
    constexpr TqvColumnSpec fields[] = {{"djNum", "登记序号", 0, colLeft},
                                        {"PayOutMoney", "支付金额", 15, colMoney},
                                        {"StrMemo", "备注", 0, colHidden | colCenter},
                                        {"ModifyYuan", "修改员", 0, colOptional}};
    ApplyFieldSpecs(&q, fields);
    // The controls are disabled only while the specs are applied; left that way, bound grids would
    // no longer follow the data set.
    EXPECT_FALSE(q.ControlsDisabled());
    TField *number = q.FieldByName("djNum");
    EXPECT_EQ(number->DisplayLabel(), "登记序号");
    EXPECT_EQ(number->Alignment(), taLeftJustify);
    TField *money = q.FieldByName("PayOutMoney");
    EXPECT_EQ(money->DisplayWidth(), 15);
    // colMoney gives the currency sign, grouped thousands and two decimals, so 1234.5 is shown as
    // ￥1,234.50.
    EXPECT_EQ(money->DisplayText(), "￥1,234.50");
    EXPECT_EQ(q.FieldByName("StrMemo")->DisplayLabel(), "备注");
    EXPECT_FALSE(q.FieldByName("StrMemo")->Visible());
    EXPECT_EQ(q.FieldByName("StrMemo")->Alignment(), taCenter);

    // jzMoney is neither in the query nor marked optional, so it raises. It stands second, so that
    // the entry before it has already been applied.
    constexpr TqvColumnSpec missing[] = {{"djNum", "序号"}, {"jzMoney", "结帐金额"}};
    EXPECT_THROW(ApplyFieldSpecs(&q, missing), Exception);
    // The controls must be enabled again on the way out by exception too, not only after success.
    EXPECT_FALSE(q.ControlsDisabled());
    EXPECT_EQ(number->DisplayLabel(), "序号"); // applied up to the missing one
}

// The field tests run on both database kinds, since each may report the types of such constants in
// its own way while the expected labels, widths and texts are the same.
INSTANTIATE_TEST_SUITE_P(Db, FormKitFields, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, FormKitFields, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

} // namespace
