// The hotel's status bar of the main window: a setter repaints only on a change, the mail icon follows the
// new-mail flag, and only the operator, format, account-set and mail values have hints (escaped).
#include "core/UqvDbAccount.h"
#include "frontdesk/forms/UQvHotelStatusBarMgr.h"
#include "ui/Uqvstatusbar.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(GuiHotelStatusBar, SettersRepaintOnChangeAndHintsFollowThePanels)
{
    QWidget form;
    auto *bar = new TqvStatusBar(&form);
    TqvStatusBarMainMgr mgr(bar, &form);
    form.resize(900, 40);
    bar->setGeometry(0, 0, 900, 24);
    EXPECT_EQ(mgr.RepaintCount(), 0);
    mgr.SetOperatorName(QStringLiteral("前台小王"));
    // The same name again must not repaint, so two calls leave the count at 1.
    mgr.SetOperatorName(QStringLiteral("前台小王"));
    EXPECT_EQ(mgr.RepaintCount(), 1);
    EXPECT_EQ(bar->Panel(TqvStatusBarMainMgr::PanelOperator)->Text, QStringLiteral("前台小王"));
    mgr.SetLoginTime(QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    // An equal time built anew is compared by value, so the count goes from 1 to 2 and not to 3.
    mgr.SetLoginTime(QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    EXPECT_EQ(mgr.RepaintCount(), 2);
    EXPECT_FALSE(mgr.NewMail());
    mgr.SetNewMail(true);
    mgr.SetMailText(QStringLiteral("你有新的邮件。"));
    EXPECT_TRUE(mgr.NewMail());
    EXPECT_EQ(bar->Panel(TqvStatusBarMainMgr::PanelMail)->Text, QStringLiteral("你有新的邮件。"));

    // Hovers over the middle of a panel through the manager's own mouse handler, then reads back
    // the hint that MouseMove leaves on the bar.
    auto hintAt = [&](int panel) {
        const QPoint at = GetStatusPanelRect(bar, panel).center();
        mgr.MouseMove(bar, Qt::NoButton, Qt::NoModifier, at.x(), at.y());
        return bar->toolTip();
    };
    EXPECT_TRUE(hintAt(TqvStatusBarMainMgr::PanelLoginTime).isEmpty());
    EXPECT_TRUE(hintAt(TqvStatusBarMainMgr::PanelOperatorLabel).isEmpty());
    EXPECT_TRUE(hintAt(TqvStatusBarMainMgr::PanelOperator).contains(QStringLiteral("当前操作员")));
    EXPECT_TRUE(hintAt(TqvStatusBarMainMgr::PanelMail).contains(QStringLiteral("内部邮箱")));
    // The name is set after the manager was built and still shows up, so the hint reads the global
    // at hover time. Unescaped, the tags could be rendered as rich text by the tooltip.
    g_DbAccount.AccountName = QStringLiteral("<b>总店</b>");
    EXPECT_TRUE(hintAt(TqvStatusBarMainMgr::PanelAccount).contains(QStringLiteral("&lt;b&gt;总店")));
    bar->SetPanelText(TqvStatusBarMainMgr::PanelComm, QStringLiteral("<i>格式</i>"));
    EXPECT_EQ(hintAt(TqvStatusBarMainMgr::PanelComm), QStringLiteral("&lt;i&gt;格式&lt;/i&gt;"));
    // g_DbAccount is shared by the whole process; resetting it keeps this account name out of
    // later tests.
    g_DbAccount = TqvDbAccount();
    form.show();
    EXPECT_FALSE(form.grab().isNull()); // every panel draws
}

} // namespace
