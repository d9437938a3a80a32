// The window kit's copies of buttons appended to a menu that already has items of its own: push buttons as
// well as tool buttons, a separator at each separator line listed, nothing for a hidden button.
#include "core/forms/UFormKit.h"
#include "ui/Uqvmenumgr.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QStringList Items(const QMenu &menu)
{
    QStringList items;
    for (const QAction *a : menu.actions())
        items << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(disabled)")));
    return items;
}

template <class Button> Button *NewButton(QWidget *bar, const char *name, const QString &caption)
{
    auto *b = new Button(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    return b;
}

QFrame *NewLine(QWidget *bar)
{
    auto *line = new QFrame(bar);
    line->setFrameShape(QFrame::VLine);
    return line;
}

} // namespace

TEST(GuiFormKitCopies, CopiesFollowTheMenusOwnItemsWithTheBarsLinesAsSeparators)
{
    QWidget form;
    QWidget bar(&form);
    QPushButton *query = NewButton<QPushButton>(&bar, "tbnChaXun", QStringLiteral("查询"));
    QFrame *line = NewLine(&bar);
    QToolButton *print = NewButton<QToolButton>(&bar, "tbnPrint", QStringLiteral("打印"));
    QToolButton *hidden = NewButton<QToolButton>(&bar, "tbnHidden", QStringLiteral("隐藏"));
    QPushButton *close = NewButton<QPushButton>(&bar, "tbnClose", QStringLiteral("关闭"));
    hidden->setVisible(false);
    print->setEnabled(false);
    int queried = 0;
    QObject::connect(query, &QPushButton::clicked, [&] { ++queried; });

    QMenu popup(&form);
    popup.addAction(QStringLiteral("功能菜单↓"))->setEnabled(false);
    TqvMenuMgr manager(&form);
    AddBarCopies(manager, &popup, {query, line, print, hidden, close});
    EXPECT_EQ(Items(popup), (QStringList{"功能菜单↓(disabled)", "查询", "-", "打印(disabled)", "关闭"}));
    EXPECT_EQ(popup.actions()[1]->objectName(), "tbnChaXun");
    EXPECT_EQ(popup.actions()[4]->objectName(), "tbnClose");
    popup.actions()[1]->trigger();
    EXPECT_EQ(queried, 1);

    // Appended again after a line of the window's own: the items already there stay.
    popup.addSeparator();
    AddBarCopies(manager, &popup, {close});
    EXPECT_EQ(Items(popup), (QStringList{"功能菜单↓(disabled)", "查询", "-", "打印(disabled)", "关闭", "-", "关闭"}));

    // Filling from the list clears first; a bar after a line gets no second separator.
    QWidget tools(&form);
    NewButton<QToolButton>(&tools, "tbnHelp", QStringLiteral("帮助"));
    FillPopupFromBars(manager, &popup, {query, NewLine(&bar), &tools, close});
    EXPECT_EQ(Items(popup), (QStringList{"查询", "-", "帮助", "-", "关闭"}));
}
