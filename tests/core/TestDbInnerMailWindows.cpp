// The mail box and the compose dialog on SQLite and PostgreSQL: refusals at their controls, sending,
// the receiver's box with marking read, answering, resending and deleting, and two workstations in two
// processes exchanging mail through the windows.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/InnerMailTestSupport.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/WindowControls.h"

#include "core/Uqvinnermailthread.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrminnermailmgr.h"
#include "core/forms/Ufrminnermailsend.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace mailwin {
// Both names serve as login name, as recipient in the compose dialog and as the value of
// mailRecvBy, so each must be spelled the same in all three uses.
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");
const QString kPassword = QStringLiteral("pw1");
// The title holds tags and an ampersand on purpose: a label that took it as rich text or as a
// shortcut mark would show something else than what was typed.
const QString kMarkupTitle = QStringLiteral("<b>302</b> 叫醒 & 交接");
// These two variables carry the setup to the second process. The first is "pg" or "sqlite", and
// while it is unset the child test skips itself; the second names the master database and is
// passed for PostgreSQL only.
const char kChildVar[] = "VEXO_MAILWIN_CHILD";
const char kChildMasterVar[] = "VEXO_MAILWIN_CHILD_MASTER";

int Count(const QString &sql)
{
    return g_SqlFunc->QueryInt(sql);
}

// The name is bound as a parameter instead of being put into the SQL text; Count takes finished
// SQL and suits fixed statements only.
int InboxCount(const QString &name)
{
    TqvSqlParams p;
    p.Add("who", name);
    return g_SqlFunc->QueryInt("select count(*) from InnerMailRecv where mailRecvBy = :who", p);
}

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of 0. A false result means more than ms milliseconds passed without it.
bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // qWait runs the event loop, so queued notices and deferred deletions are handled between
        // two checks. A plain sleep would block the very events the callers wait for.
        QTest::qWait(20);
    }
    return true;
}

// The last notice the stand-in main window received.
bool LastFound(const innermailtest::MailTarget &main, int found)
{
    // Only the newest notice counts, so an earlier one with the same number does not satisfy a
    // wait. The empty check must come first, because back() on an empty list is undefined.
    return !main.notices.empty() && main.notices.back().found == found;
}

// Fills the dialog as an operator would and presses "确认发送".
void Compose(TfrmInnerMailSend &w, int range, const QString &to, const QString &title, const QString &info)
{
    // The range comes first because it decides what the recipient box offers. Looking up the name
    // before that would search the old list.
    vexotest::Find<QComboBox>(w, "ComboBoxMsgSendRange")->setCurrentIndex(range);
    // A name that is not in the list gives -1 from findText, which leaves the box without a
    // choice; the draft without a recipient relies on this.
    vexotest::Find<QComboBox>(w, "ComboBoxRecvBy")
        ->setCurrentIndex(vexotest::Find<QComboBox>(w, "ComboBoxRecvBy")->findText(to));
    vexotest::Find<QLineEdit>(w, "EditMsgTitle")->setText(title);
    vexotest::Find<QPlainTextEdit>(w, "RichEditMsgInfo")->setPlainText(info);
    QTest::mouseClick(vexotest::Find<QPushButton>(w, "btnSend"), Qt::LeftButton);
}

// The call returns when the action's handler is done. If the handler opens a modal dialog, that is
// after the dialog closes, so a WhenModal handler has to be registered before this call.
void Trigger(QWidget *form, const char *action)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line, where
    // its own checks then fail.
    QAction *a = FormAction(form, QLatin1String(action));
    ASSERT_TRUE(a) << action;
    a->trigger();
}

// Selects the grid's rows whose title is the one given (as Ctrl+click does).
void SelectTitle(TDBGridEh *grid, const QString &title)
{
    // The old selection is dropped first, so exactly the matching rows end up selected. The loop
    // moves the data set itself and leaves it at the end, so a caller that needs a certain current
    // row must position it afterwards.
    TDataSet *set = grid->DataSet();
    grid->SelectedRows().Clear();
    for (set->First(); !set->Eof(); set->Next())
        if (set->FieldByName(QStringLiteral("mailTitle"))->AsString() == title)
            grid->SelectedRows().SetCurrentRowSelected(true);
}
} // namespace mailwin

namespace mw = mailwin;

// Each test starts with a fresh schema, two operators in the same department and 张三 logged in as
// the sender; a test that plays the receiver logs 李四 in itself.
class DbInnerMailWindows : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // The steps below all work through the database connection, so they are left out when the
        // base class did not provide one.
        if (!dm)
            return;
        UpgradeFreshDatabase(QStringLiteral("core"));
        innermailtest::AddMailOperator(mw::kZhang, QStringLiteral("前台"), mw::kPassword);
        innermailtest::AddMailOperator(mw::kLi, QStringLiteral("前台"), mw::kPassword);
        // Both operators belong to 前台, so 餐饮 exists as a department with nobody in it. The compose
        // test needs that for a mail that reaches no one.
        for (const QString &dept : {QStringLiteral("前台"), QStringLiteral("餐饮")}) {
            TqvSqlParams p;
            p.Add("n", dept);
            g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values (:n)"), p);
        }
        ASSERT_TRUE(g_LoginUser.Login(mw::kZhang, mw::kPassword));
    }
    void TearDown() override
    {
        // A test that stopped at a failed ASSERT can leave the box open. It is deleted before the
        // login is cleared and the base class tears down, while what the window works with still
        // exists.
        if (TfrmInnerMailMgr *box = InnerMailMgrWindow())
            delete box;
        g_LoginUser.Clear();
        CoreDbTest::TearDown();
    }
    // Answers are used up from the front, and a question without a prepared answer counts as Yes.
    // With {false}, the first question is refused and the second accepted.
    RecordingPrompt &Prompt() { return *prompts->prompt; }
};
VEXO_CORE_DB_SUITE(DbInnerMailWindows);

TEST_P(DbInnerMailWindows, ComposeRefusesAtTheControlAndSendsOnlyWhatItShould)
{
    // One dialog serves the whole test. That works because Compose sets range, recipient, title
    // and text anew for each draft, so nothing is carried over from the one before.
    TfrmInnerMailSend w;
    w.show();
    EXPECT_EQ(vexotest::Find<QLabel>(w, "LabelTitle")->text(), QStringLiteral("发新邮件"));
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxMsgSendRange")->count(), 3);
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxMsgType")->currentText(), QStringLiteral("个人邮件"));
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxMsgLevel")->count(), 3);
    EXPECT_NE(vexotest::Find<QComboBox>(w, "ComboBoxRecvBy")->findText(mw::kLi), -1);
    EXPECT_TRUE(vexotest::Find<QComboBox>(w, "ComboBoxRecvBy")->currentText().isEmpty()); // nobody chosen yet

    // Refused drafts: the balloon at the control, no question, nothing stored.
    TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
    // Each draft has a single fault and is otherwise complete, so the balloon can only come from
    // the check meant. The blank title and the blank text hold spaces and a line break, which must
    // count as empty.
    struct Refused {
        QString to, title, info;
        QWidget *control;
        QString text;
    } refused[] = {
        {mw::kLi, QStringLiteral("   "), QStringLiteral("正文"), vexotest::Find<QLineEdit>(w, "EditMsgTitle"),
         QStringLiteral("请输入标题。")},
        {QString(), QStringLiteral("标题"), QStringLiteral("正文"), vexotest::Find<QComboBox>(w, "ComboBoxRecvBy"),
         QStringLiteral("请选择收件人。 ")},
        {mw::kLi, QStringLiteral("标题"), QStringLiteral(" \n "), vexotest::Find<QPlainTextEdit>(w, "RichEditMsgInfo"),
         QStringLiteral("请输入邮件内容。")},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.text.toStdString());
        mw::Compose(w, msrPerson, r.to, r.title, r.info);
        EXPECT_EQ(balloon.Description, r.text);
        // The balloon has to point at the middle of the refused control in screen coordinates: for
        // a control 200 wide and 24 high that is its local point (100, 12), mapped to the screen.
        EXPECT_EQ(balloon.TipPoint(), r.control->mapToGlobal(QPoint(r.control->width() / 2, r.control->height() / 2)));
    }
    // No question was recorded, which shows that the checks run before the operator is asked to
    // confirm.
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(mw::Count("select count(*) from InnerMailRecv"), 0);

    // Answered No: nothing; a department without operators: nothing stored and nothing said.
    Prompt().answers = {false};
    mw::Compose(w, msrPerson, mw::kLi, mw::kMarkupTitle, QStringLiteral("请准时。"));
    mw::Compose(w, msrDepartment, QStringLiteral("餐饮"), mw::kMarkupTitle, QStringLiteral("请准时。"));
    EXPECT_EQ(Prompt().questions.size(), 2u);
    EXPECT_TRUE(Prompt().told.empty());
    EXPECT_EQ(mw::Count("select count(*) from InnerMailSend"), 0);

    // Sent: one row in each box, the title as typed; the dialog stays for a further mail.
    const QString body = QString(100000, QChar(u'长')); // a long message arrives whole
    mw::Compose(w, msrPerson, mw::kLi, mw::kMarkupTitle, body);
    // ASSERT rather than EXPECT, because the next line reads the first entry.
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told[0].text, QString::fromUtf16(kMailSentText));
    EXPECT_EQ(mw::Count("select count(*) from InnerMailSend"), 1);
    TqvSqlParams p;
    p.Add("t", mw::kMarkupTitle);
    // A mailState of 0 is an unread mail, and marking it read turns it into 1. The title is
    // compared in the database, so it must have been stored unchanged, tags included.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from InnerMailRecv where mailTitle = :t and mailState = 0", p), 1);
    QStringList info;
    g_SqlFunc->QueryStrings("select mailInfo from InnerMailRecv", "mailInfo", info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0], body);
    EXPECT_TRUE(w.isVisible());

    // To all operators: the recipient box holds that one entry and cannot be changed.
    vexotest::Find<QComboBox>(w, "ComboBoxMsgSendRange")->setCurrentIndex(msrAllOperators);
    EXPECT_EQ(vexotest::Find<QComboBox>(w, "ComboBoxRecvBy")->currentText(), QString::fromUtf16(kAllOperatorsText));
    EXPECT_FALSE(vexotest::Find<QComboBox>(w, "ComboBoxRecvBy")->isEnabled());
    // These two fields are filled only for the picture taken below; this mail is not sent.
    vexotest::Find<QLineEdit>(w, "EditMsgTitle")->setText(QStringLiteral("全体：明早开会"));
    vexotest::Find<QPlainTextEdit>(w, "RichEditMsgInfo")
        ->setPlainText(QStringLiteral("明早 8 点在三楼会议室开会，请各班组长准时参加。"));
    coretest::Grab(w, "frmInnerMailSend");
}

TEST_P(DbInnerMailWindows, TheReceiversBoxMarksReadAnswersDeletesAndResends)
{
    // The last number is the level: the 2 given here must come back as the level preselected in
    // the reply. Both mails are sent while 张三 is still logged in, which makes him their sender.
    SendInnerMail({mw::kMarkupTitle, QStringLiteral("302 房客人要求明早 7 点叫醒。"), msrPerson, mw::kLi, 0, 2});
    SendInnerMail({QStringLiteral("交班"), QStringLiteral("备用金已清点。"), msrPerson, mw::kLi, 1, 0});

    // Nobody logged in: the box does not open.
    g_LoginUser.Clear();
    ShowFrmInnerMailMgr(nullptr);
    EXPECT_EQ(InnerMailMgrWindow(), nullptr);
    ASSERT_FALSE(Prompt().told.empty());
    Prompt().told.clear();

    ASSERT_TRUE(g_LoginUser.Login(mw::kLi, mw::kPassword));
    TdmImageList images; // the envelope of new mail
    ShowFrmInnerMailMgr(nullptr);
    TfrmInnerMailMgr *w = InnerMailMgrWindow();
    ASSERT_TRUE(w);
    ShowFrmInnerMailMgr(nullptr); // a second call: the same window
    EXPECT_EQ(InnerMailMgrWindow(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("\"李四\" 的内部邮箱管理"));
    EXPECT_EQ(vexotest::Find<QToolButton>(w, "tbnRecvdTitle")->text(), QStringLiteral("\"李四\"的收件箱"));
    EXPECT_EQ(vexotest::Find<QTreeWidget>(w, "TreeViewMailOpt")->topLevelItemCount(), 2);
    // With the tab bar hidden, the navigator tree is what switches pages; its first entry opens
    // the received mail and its second the sent mail.
    EXPECT_FALSE(vexotest::Find<QTabWidget>(w, "PageControl1")->tabBar()->isVisible());
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEhRecvRecord")->RecordCount(), 2);
    vexotest::GridRows(w, "DBGridEhRecvRecord")->First();
    EXPECT_EQ(w->findChild<TDBText *>("DBTextRecvdMailTitle")->text(), mw::kMarkupTitle); // shown as typed
    EXPECT_EQ(w->findChild<TDBText *>("DBTextRecvdSendBy")->text(), mw::kZhang);
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEhRecvRecord")->FieldByName("mailState")->DisplayText(),
              QStringLiteral("新"));
    w->resize(1000, 620);
    coretest::Grab(*w, "frmInnerMailMgr");

    // Mark read: the selected mail and no other.
    mw::SelectTitle(vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord"), mw::kMarkupTitle);
    mw::Trigger(w, "tbnSetAsRead");
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认设置所选的邮件为已读状态吗？"));
    TqvSqlParams p;
    p.Add("t", mw::kMarkupTitle);
    // The two counts belong together: the selected mail is now 1 and exactly one mail is still 0,
    // so the other of the two was left alone.
    EXPECT_EQ(g_SqlFunc->QueryInt("select mailState from InnerMailRecv where mailTitle = :t", p), 1);
    EXPECT_EQ(mw::Count("select count(*) from InnerMailRecv where mailState = 0"), 1);

    // Answer the current mail: the dialog comes filled in; sending reaches the sender.
    mw::SelectTitle(vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord"), QString());
    vexotest::GridRows(w, "DBGridEhRecvRecord")->First();
    // These are filled inside the dialog handler and checked after it. If the dialog never opened
    // they stay empty and the checks fail, so a handler that did not run cannot go unnoticed.
    QString replyTitle, replyTo;
    // Registered before the action is triggered, because Trigger does not return while the dialog
    // is open.
    coretest::WhenModal<TfrmInnerMailSend>([&](TfrmInnerMailSend *d) {
        // Placed by the program, centred over the owner's window (see the journey of the mail for why).
        EXPECT_TRUE(d->testAttribute(Qt::WA_Moved));
        // The horizontal and vertical distances are added and may reach 2, which leaves one pixel
        // each way for halving odd window sizes.
        EXPECT_LE((d->frameGeometry().center() - w->window()->frameGeometry().center()).manhattanLength(), 2);
        replyTitle = vexotest::Find<QLabel>(d, "LabelTitle")->text();
        replyTo = vexotest::Find<QComboBox>(d, "ComboBoxRecvBy")->currentText();
        EXPECT_EQ(vexotest::Find<QLineEdit>(d, "EditMsgTitle")->text(), QStringLiteral("回复：") + mw::kMarkupTitle);
        EXPECT_EQ(vexotest::Find<QComboBox>(d, "ComboBoxMsgLevel")->currentIndex(), 2);
        // The quoted original also means that the text is not blank, so the reply can be sent
        // without typing anything.
        EXPECT_TRUE(vexotest::Find<QPlainTextEdit>(d, "RichEditMsgInfo")
                        ->toPlainText()
                        .contains(QStringLiteral("302 房客人要求明早 7 点叫醒。")));
        QTest::mouseClick(vexotest::Find<QPushButton>(d, "btnSend"), Qt::LeftButton);
        // Sending leaves the dialog open, so it must be closed here for the modal call, and with
        // it Trigger, to return.
        d->close();
    });
    mw::Trigger(w, "tbnReply");
    EXPECT_EQ(replyTitle, QStringLiteral("回复邮件"));
    EXPECT_EQ(replyTo, mw::kZhang);
    EXPECT_EQ(mw::InboxCount(mw::kZhang), 1);

    // Delete: a question, then the selected mail is gone from the table and the view.
    mw::SelectTitle(vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord"), mw::kMarkupTitle);
    // Refused once, then accepted: the first try must leave both rows, and the second, with no
    // prepared answer, counts as Yes.
    Prompt().answers = {false};
    mw::Trigger(w, "tbnDelRecvRecord");
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEhRecvRecord")->RecordCount(), 2);
    // Selected again so that the second try does not depend on what the refused one did to the
    // selection.
    mw::SelectTitle(vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord"), mw::kMarkupTitle);
    mw::Trigger(w, "tbnDelRecvRecord");
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除所选的邮件吗？"));
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEhRecvRecord")->RecordCount(), 1);
    // The row count above is what the window shows; this reads the table, so a row removed from
    // the view alone would be caught.
    EXPECT_EQ(mw::InboxCount(mw::kLi), 1);

    // The sent box through the navigator; resending the reply comes filled in.
    auto *navigator = vexotest::Find<QTreeWidget>(w, "TreeViewMailOpt");
    vexotest::ClickItem(navigator, navigator->topLevelItem(1));
    EXPECT_EQ(vexotest::Find<QTabWidget>(w, "PageControl1")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabSheetSended"));
    EXPECT_EQ(vexotest::Find<QToolButton>(w, "tbnSendedTitle")->text(), QStringLiteral("\"李四\"的已发邮件"));
    // The one sent mail is the reply 李四 just wrote; the two mails from 张三 must not appear here.
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEhSendRecord")->RecordCount(), 1);
    QString resendTitle, resendTo;
    coretest::WhenModal<TfrmInnerMailSend>([&](TfrmInnerMailSend *d) {
        resendTitle = vexotest::Find<QLabel>(d, "LabelTitle")->text();
        resendTo = vexotest::Find<QComboBox>(d, "ComboBoxRecvBy")->currentText();
        // Closed without sending, so the number of sent mails stays as it was for the later
        // comparison.
        d->close();
    });
    mw::Trigger(w, "tbnReSend");
    EXPECT_EQ(resendTitle, QStringLiteral("重发邮件"));
    EXPECT_EQ(resendTo, mw::kZhang);

    // The pop-up menu copies the active page's bar.
    ASSERT_TRUE(vexotest::Find<QMenu>(w, "PopupMenu1"));
    // The menu gets its items when it is about to show. Emitting the signal by hand triggers that
    // without opening a real pop-up, which would wait for input.
    emit vexotest::Find<QMenu>(w, "PopupMenu1")->aboutToShow();
    QStringList items;
    for (QAction *a : vexotest::Find<QMenu>(w, "PopupMenu1")->actions())
        if (!a->isSeparator())
            items << a->text();
    // The sent page is active at this point, so its resend action must be in the menu and the
    // reply action of the inbox must not.
    EXPECT_TRUE(items.contains(QStringLiteral("重发邮件")));
    EXPECT_FALSE(items.contains(QStringLiteral("回复来信")));

    // A reply to a sender who is no longer an operator opens without a recipient and stops at the balloon.
    vexotest::ClickItem(navigator, navigator->topLevelItem(0));
    ASSERT_EQ(vexotest::Find<QTabWidget>(w, "PageControl1")->currentWidget(),
              vexotest::Find<QWidget>(w, "TabSheetRecvd"));
    TqvSqlParams gone;
    gone.Add("n", mw::kZhang);
    // The mail left in the inbox came from 张三, so removing him from Users turns it into a mail
    // whose sender can no longer be picked as recipient.
    g_SqlFunc->ExecSql("delete from Users where strName = :n", gone);
    const int sent = mw::Count("select count(*) from InnerMailSend");
    // The expected result is an empty text, so the start value must be something else; otherwise
    // the check would pass even if the dialog had never opened.
    QString orphanTo = QStringLiteral("?");
    coretest::WhenModal<TfrmInnerMailSend>([&](TfrmInnerMailSend *d) {
        orphanTo = vexotest::Find<QComboBox>(d, "ComboBoxRecvBy")->currentText();
        QTest::mouseClick(vexotest::Find<QPushButton>(d, "btnSend"), Qt::LeftButton);
        d->close();
    });
    mw::Trigger(w, "tbnReply");
    EXPECT_TRUE(orphanTo.isEmpty());
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QStringLiteral("请选择收件人。 "));
    // Compared with the count taken before the reply, so it shows that this attempt added nothing,
    // whatever was sent earlier.
    EXPECT_EQ(mw::Count("select count(*) from InnerMailSend"), sent);

    mw::Trigger(w, "tbnSendBoxClose");
    // The window need not be gone when the close action returns, so the event loop runs until it
    // is, for 5 seconds at most.
    EXPECT_TRUE(mw::WaitFor([] { return InnerMailMgrWindow() == nullptr; }, 5000));
}

// --- Two workstations in two processes, through the windows ---------------------------------------------

// The rows a clerk selected with the mouse, as the inbox shows them, are what 设置为已读 and 删除 act on:
// the row of a plain click, Ctrl+clicked rows, and not a row Ctrl+clicked off again.
TEST_P(DbInnerMailWindows, MarkReadAndDeleteActOnTheRowsShownSelected)
{
    // All three share the same level, and the clicks below count on them being listed in the order
    // sent: row 0 is 早班交接, row 1 is 302 叫醒, row 2 is 会议室预订.
    for (const char *title : {"早班交接", "302 叫醒", "会议室预订"})
        SendInnerMail({QString::fromUtf8(title), QStringLiteral("请处理。"), msrPerson, mw::kLi, 0, 0});
    ASSERT_TRUE(g_LoginUser.Login(mw::kLi, mw::kPassword));
    TdmImageList images;
    ShowFrmInnerMailMgr(nullptr);
    TfrmInnerMailMgr *w = InnerMailMgrWindow();
    ASSERT_TRUE(w);
    w->resize(1000, 620);
    w->show();
    // The clicks are aimed by the rectangles of the cells, so the window must really be on screen
    // and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    TDBGridEh *grid = vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord");
    // visualRect gives coordinates within the viewport, which is also the widget that receives the
    // mouse in an item view, so the click is sent there and not to the grid itself.
    const auto click = [grid](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QRect cell = grid->visualRect(grid->Model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
    };
    // Gives -1 for no such mail, 0 for unread and 1 for read. max() yields a row even when nothing
    // matches, with null in it, and coalesce turns that null into -1.
    const auto state = [](const char *title) {
        TqvSqlParams p;
        p.Add("t", QString::fromUtf8(title));
        return g_SqlFunc->QueryInt("select coalesce(max(mailState), -1) from InnerMailRecv where mailTitle = :t", p);
    };

    click(1); // 302 叫醒, by a plain click
    coretest::Grab(*w, "frmInnerMailMgr-clicked");
    mw::Trigger(w, "tbnSetAsRead");
    // The message after << is evaluated only when the check fails, and then told has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(Prompt().told.empty()) << Prompt().told.front().text.toStdString();
    EXPECT_EQ(state("302 叫醒"), 1);
    EXPECT_EQ(state("早班交接"), 0);
    EXPECT_EQ(state("会议室预订"), 0);

    // A plain click replaces the earlier selection. If 302 叫醒 were still selected it would be
    // deleted too, and the count below would be 1 instead of 2.
    click(2); // 会议室预订
    mw::Trigger(w, "tbnDelRecvRecord");
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除所选的邮件吗？"));
    EXPECT_EQ(state("会议室预订"), -1);
    EXPECT_EQ(mw::InboxCount(mw::kLi), 2);

    // Two rows are left: 早班交接 at 0 and 302 叫醒 at 1. The three clicks select 0, select 1 and take 1
    // off again. Row 1 is then current but not selected, so a deletion that went by the current
    // row would remove the wrong mail.
    click(0, Qt::ControlModifier);
    click(1, Qt::ControlModifier);
    click(1, Qt::ControlModifier); // off again, though it stays the current row
    mw::Trigger(w, "tbnDelRecvRecord");
    EXPECT_EQ(state("早班交接"), -1);
    EXPECT_EQ(state("302 叫醒"), 1);
}

TEST_P(DbInnerMailWindows, TwoWorkstationsExchangeMailThroughTheWindows)
{
    // 李四's workstation is a second process on the same database: its mail box window reads 张三's mail
    // once told, marks it read, answers and deletes it.
    QProcess child;
    // The child gets the whole environment of this process plus the variables that tell it which
    // database to join.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(mw::kChildVar, Pg() ? "pg" : "sqlite");
    if (Pg())
        env.insert(mw::kChildMasterVar, master->Name());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is this same test program, limited by the filter to the one test that plays the
    // other workstation.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InnerMailWindowChild.Workstation"});
    ASSERT_TRUE(child.waitForStarted(30000));

    // Declared before the thread that reports to it, so it is destroyed after the thread, also
    // when an ASSERT ends the test early.
    innermailtest::MailTarget main;
    TqvInnerMailThread thread;
    // The short interval makes the thread look for mail every 200 ms, so the exchange does not
    // wait long between its steps.
    thread.SetIntervalMs(200);
    thread.Start(&main);
    {
        TfrmInnerMailSend w;
        mw::Compose(w, msrPerson, mw::kLi, QStringLiteral("请到前台"), QStringLiteral("有客人找你"));
        ASSERT_EQ(Prompt().told.size(), 1u);
    }
    // One new mail for 张三 can only be the answer. The 90 seconds cover the start of the other
    // process and its own wait of up to 60 seconds for the first mail.
    ASSERT_TRUE(mw::WaitFor([&] { return mw::LastFound(main, 1); }, 90000)) << "no answer from the other workstation";
    EXPECT_TRUE(main.Told(QStringLiteral("标  题：回复：请到前台\r\n")));
    // (The other workstation may have ended while this one waited for its answer.)
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    // A crash shows in the exit status and a failed check in the exit code, so both are needed to
    // know that the child's test passed.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // Read only after the child has ended, since it deletes the mail after answering; the answer
    // alone does not mean that the inbox is already empty.
    EXPECT_EQ(mw::InboxCount(mw::kLi), 0); // read and deleted there
    thread.Stop();
}

TEST(InnerMailWindowChild, Workstation)
{
    // In an ordinary run the variable is not set, and the test is skipped instead of logging in
    // without a prepared database.
    const QByteArray backend = qgetenv(mw::kChildVar);
    if (backend.isEmpty())
        GTEST_SKIP()
            << "runs as the second workstation of DbInnerMailWindows.TwoWorkstationsExchangeMailThroughTheWindows";
    qvpassword::SetIterations(1000);
    // This test has no fixture, so it builds its own surroundings. The edition flags and the
    // master database name are set before the connection object is created, so that it finds them
    // in place.
    TqvVEXOAppMgr app;
    app.SetEditionFlag(roGuestRoom);
    if (backend == "pg") {
        app.SetEditionFlag(roSqlServer);
        g_LoginParam.SetMasterDatabaseName(QString::fromUtf8(qgetenv(mw::kChildMasterVar)));
    }
    PromptScope prompts;
    TdmConnect dm;
    ASSERT_TRUE(g_LoginUser.Login(mw::kLi, mw::kPassword));

    innermailtest::MailTarget main;
    TqvInnerMailThread thread;
    thread.SetIntervalMs(200);
    // Through this pointer the mail box window can ask the thread for a new look as soon as mails
    // are marked read.
    g_InnerMailThread = &thread;
    thread.Start(&main);
    ASSERT_TRUE(mw::WaitFor([&] { return mw::LastFound(main, 1); }, 60000));
    EXPECT_TRUE(main.notices.back().text.contains(QStringLiteral("标  题：请到前台\r\n")));

    ShowFrmInnerMailMgr(nullptr);
    TfrmInnerMailMgr *w = InnerMailMgrWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(vexotest::GridRows(w, "DBGridEhRecvRecord")->RecordCount(), 1);
    mw::SelectTitle(vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord"), QStringLiteral("请到前台"));
    // Taken before the action, so that only a notice arriving after it can end the wait.
    const size_t before = main.notices.size();
    mw::Trigger(w, "tbnSetAsRead"); // asks the thread at once: no unread mail is left
    EXPECT_TRUE(mw::WaitFor([&] { return main.notices.size() > before && mw::LastFound(main, 0); }, 30000));

    // The prefilled reply is sent as it stands. Its title, 回复：请到前台, is what the first workstation
    // waits for, so the text must match there.
    coretest::WhenModal<TfrmInnerMailSend>([](TfrmInnerMailSend *d) {
        QTest::mouseClick(vexotest::Find<QPushButton>(d, "btnSend"), Qt::LeftButton);
        d->close();
    });
    mw::Trigger(w, "tbnReply");
    // Deleting works on the selected rows, so the mail is selected afresh after the reply. The
    // order matters too: once deleted, it could no longer be answered.
    mw::SelectTitle(vexotest::Find<TDBGridEh>(w, "DBGridEhRecvRecord"), QStringLiteral("请到前台"));
    mw::Trigger(w, "tbnDelRecvRecord");
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEhRecvRecord")->RecordCount(), 0);
    EXPECT_TRUE(prompts.prompt->errors.empty());
    // The window goes first because it may still use the thread. The thread is then stopped and
    // the global pointer cleared, as it would otherwise point to a local object that is gone after
    // the test.
    delete w;
    thread.Stop();
    g_InnerMailThread = nullptr;
    g_LoginUser.Clear();
}
