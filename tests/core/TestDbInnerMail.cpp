// Internal mail: the record and its tables, sending with its refusals, the boxes, and the polling thread
// that tells the receiver's workstation (a thread on its own connection, and a second process).
#include "tests/core/InnerMailTestSupport.h"
#include "tests/core/TestDbCoreFixture.h"

#include "core/Uqvinnermailthread.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTextEdit>
#include <QThread>
#include <functional>

using innermailtest::AddMailOperator;
using innermailtest::MailTarget;
using innermailtest::MailWaitFor;

namespace {
// 张三 and 李四 both belong to 前台 while 王五 belongs to 客房, so a mail to the department 前台 has two
// receivers, the sender 张三 being one of them. The second workstation process logs in with the same
// name and password constants.
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");
const QString kWang = QStringLiteral("王五");
const QString kMailPassword = QStringLiteral("pw1");

// Sets the range, recipient, title and body and leaves type and level at the draft's defaults. The
// sender is not part of a draft: a sent mail carries the name of whoever is logged in.
TqvMailDraft Draft(int range, const QString &to, const QString &title = QStringLiteral("晚班交接"),
                   const QString &info = QStringLiteral("302 房客人要求明早 7 点叫醒。"))
{
    TqvMailDraft d;
    d.mailSendRange = range;
    d.mailRecvBy = to;
    d.mailTitle = title;
    d.mailInfo = info;
    return d;
}

// Table and column are pasted into the SQL text, so they must be names spelled in the tests; the
// operator's name is bound as a parameter. The ids come back ascending, which lets callers take
// first() as the oldest mail and last() as the newest. With no matching row the list is empty, and
// neither first() nor last() may be called on it.
QList<int> Ids(const QString &table, const QString &column, const QString &name)
{
    QStringList list;
    TqvSqlParams p;
    p.Add("who", name);
    g_SqlFunc->QueryStrings(QStringLiteral("select mailId from %1 where %2 = :who order by mailId").arg(table, column),
                            "mailId", list, p);
    QList<int> ids;
    for (const QString &s : list)
        ids << s.toInt();
    return ids;
}

QStringList Column(const QString &sql, const QString &column)
{
    QStringList list;
    g_SqlFunc->QueryStrings(sql, column, list);
    return list;
}

// Reads the one inbox row of that id.
TqvInnerMail LoadInboxRow(int mailId)
{
    // Runs on the main thread's connection, not on that of a polling thread. The id has to be one
    // that exists, since the record is filled from the query's current row without a check for an
    // empty result.
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select * from InnerMailRecv where mailId = :mailId");
    q.Parameters.ParamByName("mailId")->SetAsInteger(mailId);
    q.Open();
    TqvInnerMail mail;
    mail.LoadFromDataSet(&q);
    return mail;
}
} // namespace

// Gives each case an upgraded database with three operators and 张三 logged in, and holds the
// polling thread a case may start.
class DbInnerMail : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Returning from the base SetUp does not end this one, so without dm the steps below have
        // to be left out here.
        if (!dm)
            return;
        UpgradeFreshDatabase(QStringLiteral("core"));
        AddMailOperator(kZhang, QStringLiteral("前台"), kMailPassword);
        AddMailOperator(kLi, QStringLiteral("前台"), kMailPassword);
        AddMailOperator(kWang, QStringLiteral("客房"), kMailPassword);
        // Cases that log nobody else in send as 张三, so a failed login ends the set-up here instead
        // of showing up later as refused sends.
        ASSERT_TRUE(g_LoginUser.Login(kZhang, kMailPassword));
    }
    void TearDown() override
    {
        // The polling thread reads the database on a connection of its own. Destroying it first
        // stops it before the base class takes down what it works on.
        thread.reset();
        CoreDbTest::TearDown();
    }
    // A mail in the inbox as another workstation stored it.
    int Receive(const QString &to, const QString &title, int type = 0, int state = 0)
    {
        // Writes straight into the inbox table: there is no row in the sent box and no login is
        // involved, so the sender can be 王五 while 张三 is logged in.
        TqvInnerMail mail;
        mail.mailSendBy = kWang;
        mail.mailRecvBy = to;
        mail.mailTitle = title;
        mail.mailInfo = QStringLiteral("内容 ") + title;
        mail.mailType = type;
        mail.mailState = state;
        mail.mailLevel = 1;
        mail.mailCreateTime = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
        QString error;
        EXPECT_TRUE(mail.InsertReceived(&error)) << error.toStdString();
        // The row just stored has the highest id among this receiver's mails, so it stands last in
        // the ascending list.
        return Ids("InnerMailRecv", "mailRecvBy", to).last();
    }
    // Makes later inserts into the table fail in the database itself, with the word "refused" in
    // the error on both backends so that a case can look for it. Call it once per case: SQLite
    // keeps trigger names unique across the database, so a second table could not get a trigger of
    // the same name.
    void Refuse(const QString &table)
    {
        if (Pg()) {
            g_SqlFunc->ExecSql("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger AS $$ "
                               "BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
            g_SqlFunc->ExecSql("CREATE TRIGGER trg_refuse BEFORE INSERT ON " + table +
                               " FOR EACH ROW EXECUTE FUNCTION refuse_write()");
        } else {
            // ABORT undoes the failing statement but leaves an open transaction and its earlier
            // statements standing. If a sent-box row disappears after such a failure, it is
            // because the sending code rolled it back.
            g_SqlFunc->ExecSql("CREATE TRIGGER trg_refuse BEFORE INSERT ON " + table +
                               " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }
    // Makes a new thread object, destroying the one before it, and sets its interval without
    // starting it. The reference holds until the fixture's pointer is reset or this is called
    // again.
    TqvInnerMailThread &Thread(int intervalMs)
    {
        thread = std::make_unique<TqvInnerMailThread>();
        thread->SetIntervalMs(intervalMs);
        return *thread;
    }

    std::unique_ptr<TqvInnerMailThread> thread;
};
VEXO_CORE_DB_SUITE(DbInnerMail);

TEST_P(DbInnerMail, SendingStoresOneSentRowAndOneInboxRowPerReceiver)
{
    // Asked from the database instead of spelled out, so operators that SetUp did not add are
    // expected as receivers too.
    QStringList everybody;
    FillOperatorNames(everybody);
    struct Case {
        int range;
        QString to;
        QString sentTo; // the sent box's recipient
        QStringList receivers;
    };
    // The second case is the first with blanks around the name: they are trimmed before the
    // recipient is looked up and stored. A department or "所有操作员" stays as one name in the sent
    // box, while the inbox gets a row per person.
    const Case cases[] = {
        {msrPerson, kLi, kLi, {kLi}},
        {msrPerson, QStringLiteral("  ") + kLi + QStringLiteral(" "), kLi, {kLi}},
        {msrDepartment, QStringLiteral("前台"), QStringLiteral("前台"), {kZhang, kLi}},
        {msrAllOperators, QStringLiteral("所有操作员"), QStringLiteral("所有操作员"), everybody},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        // Both boxes are emptied first, so the counts and ids below belong to this case alone.
        g_SqlFunc->ExecSql("delete from InnerMailSend");
        g_SqlFunc->ExecSql("delete from InnerMailRecv");
        std::vector<QString> steps;
        const int stored = SendInnerMail(Draft(c.range, c.to), [&](const QString &t) { steps.push_back(t); });
        EXPECT_EQ(stored, c.receivers.size());
        EXPECT_EQ(Column("select mailRecvBy from InnerMailSend", "mailRecvBy"), QStringList{c.sentTo});
        QStringList inbox = Column("select mailRecvBy from InnerMailRecv order by mailId", "mailRecvBy");
        QStringList expected = c.receivers;
        // Both lists are sorted because the order in which receivers get their rows is left open.
        inbox.sort();
        expected.sort();
        EXPECT_EQ(inbox, expected);
        // There is one opening text and then one per receiver: the two operators of 前台 give three
        // texts.
        EXPECT_EQ(steps.size(), size_t(c.receivers.size()) + 1);
        EXPECT_EQ(steps.front(), QStringLiteral("正在发送信息，请稍后..."));
        EXPECT_TRUE(steps.back().startsWith(QStringLiteral("正在发送邮件给\"")));
        const TqvInnerMail row = LoadInboxRow(Ids("InnerMailRecv", "mailRecvBy", c.receivers.first()).first());
        EXPECT_EQ(row.mailSendBy, kZhang);
        EXPECT_EQ(row.mailState, 0);
        // The inbox row keeps the range the mail was sent with, so a mail to a department is still
        // marked as such in one person's inbox.
        EXPECT_EQ(row.mailSendRange, c.range);
        EXPECT_TRUE(row.mailCreateTime.isValid());
    }

    // A department without operators: nothing stored, nothing said.
    g_SqlFunc->ExecSql("delete from InnerMailSend");
    g_SqlFunc->ExecSql("delete from InnerMailRecv");
    EXPECT_EQ(SendInnerMail(Draft(msrDepartment, QStringLiteral("财务"))), 0);
    EXPECT_EQ(Count("InnerMailSend") + Count("InnerMailRecv"), 0);
    EXPECT_TRUE(Prompt().told.empty());
}

TEST_P(DbInnerMail, RefusedDraftsSayWhyAndStoreNothing)
{
    // 赵六 is added and deleted again, so the cases cover a name that was once an operator's as well
    // as one that never was. Both get the same refusal.
    AddMailOperator(QStringLiteral("赵六"), QStringLiteral("前台"), kMailPassword);
    g_SqlFunc->ExecSql(QStringLiteral("delete from Users where strName = '赵六'"));
    struct Case {
        TqvMailDraft draft;
        const char *control;
        QString text;
    };
    // Each draft has a single fault and is otherwise complete, so the refusal can come from no
    // other field. Blanks, tabs and line breaks alone count as empty.
    const Case cases[] = {
        {Draft(msrPerson, kLi, QStringLiteral("  \t")), "EditMsgTitle", QStringLiteral("请输入标题。")},
        {Draft(msrPerson, QStringLiteral("  ")), "ComboBoxRecvBy", QStringLiteral("请选择收件人。 ")},
        {Draft(msrPerson, QStringLiteral("没有这个人")), "ComboBoxRecvBy",
         QStringLiteral("\"没有这个人\" 不是本系统的操作员，可能已被删除，请重新选择收件人。")},
        {Draft(msrPerson, QStringLiteral("赵六")), "ComboBoxRecvBy",
         QStringLiteral("\"赵六\" 不是本系统的操作员，可能已被删除，请重新选择收件人。")},
        {Draft(msrPerson, kLi, QStringLiteral("标题"), QStringLiteral(" \r\n ")), "RichEditMsgInfo",
         QStringLiteral("请输入邮件内容。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The same draft goes through the check, which names the control to correct, and then
        // through the send, which has to refuse it by itself for callers that did not check.
        const TqvRefusal refusal = CheckMailDraft(c.draft);
        EXPECT_EQ(refusal.Control, QLatin1String(c.control));
        EXPECT_EQ(refusal.Text, c.text);
        try {
            SendInnerMail(c.draft);
            ADD_FAILURE() << "a refused draft was sent";
        } catch (const Exception &e) {
            // The exception carries the refusal's text without outer blanks: "请选择收件人。 " from the
            // check arrives as "请选择收件人。".
            EXPECT_EQ(e.Message(), c.text.trimmed());
        }
    }
    EXPECT_EQ(Count("InnerMailSend") + Count("InnerMailRecv"), 0);

    // Nobody logged in: nothing is sent in anybody's name.
    g_LoginUser.Clear();
    // The draft is a valid one, so the exception can come only from the missing login.
    EXPECT_THROW(SendInnerMail(Draft(msrPerson, kLi)), Exception);
    EXPECT_EQ(Count("InnerMailSend") + Count("InnerMailRecv"), 0);
}

TEST_P(DbInnerMail, AnInsertThatFailsIsReportedAndLeavesNoHalfSentMail)
{
    // The inbox alone refuses. The sent box still accepts its row, which makes a half-stored mail
    // possible if sending does not undo it.
    Refuse("InnerMailRecv");
    TqvInnerMail single;
    single.mailSendBy = kZhang;
    single.mailRecvBy = kLi;
    QString error;
    // Storing a single record reports a failure through its result and the error text, whereas
    // SendInnerMail below throws.
    EXPECT_FALSE(single.InsertReceived(&error));
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();

    try {
        SendInnerMail(Draft(msrDepartment, QStringLiteral("前台")));
        ADD_FAILURE() << "the failed mail counted as sent";
    } catch (const Exception &e) {
        // The message is checked in pieces: its opening, its end and the database's own reason.
        // The receiver's name in between is left out, as either operator of 前台 may be the first to
        // fail.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("发送邮件给\""))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"失败，邮件没有发送。"))) << e.what();
        EXPECT_TRUE(e.Message().contains("refused")) << e.what();
    }
    // The sent-box row went with the failed inbox rows.
    EXPECT_EQ(Count("InnerMailSend"), 0);
    EXPECT_EQ(Count("InnerMailRecv"), 0);

    // Without the sent box nothing is stored either, and the reason names the table.
    g_SqlFunc->ExecSql("drop table InnerMailSend");
    // The refusing trigger still stands on the inbox, so a message that names InnerMailSend also
    // shows that the sent box is written before the inbox.
    try {
        SendInnerMail(Draft(msrPerson, kLi));
        ADD_FAILURE() << "sent without a sent box";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("InnerMailSend")) << e.what();
    }
}

TEST_P(DbInnerMail, ALongBodyAndMarkupInTheTitleArriveAsTyped)
{
    // The loop appends whole phrases until the body has at least 1024 * 1024 = 1048576 UTF-16
    // units. The text then ends in a blank, and it has line breaks, indentation and a tag near its
    // start, so trimming or converting it would show in the comparison.
    QString body = QStringLiteral("第一行\r\n  缩进的第二行 <i>不是标记</i>\r\n");
    while (body.size() < 1024 * 1024)
        body += QStringLiteral("客房部通知：0123456789 abcdefghij ");
    // The outer blanks of a title are kept, unlike those of a recipient.
    const QString title = QStringLiteral("  <b>紧急</b> & <script>alert(1)</script> ");
    TqvMailDraft draft = Draft(msrPerson, kLi, title, body);
    draft.mailType = 1; // public: the notice carries the content
    draft.mailLevel = 2;
    ASSERT_EQ(SendInnerMail(draft), 1);

    const TqvInnerMail row = LoadInboxRow(Ids("InnerMailRecv", "mailRecvBy", kLi).first());
    EXPECT_EQ(row.mailTitle, title);
    EXPECT_EQ(row.mailInfo.size(), body.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of a million characters
    // when they differ. The sizes above give a readable hint first.
    EXPECT_TRUE(row.mailInfo == body);

    // The notice shows a glimpse of the content; the tray notice shows the markup as text.
    const QString notice = row.NoticeText();
    EXPECT_TRUE(notice.contains(QStringLiteral("标  题：") + title + QStringLiteral("\r\n")));
    EXPECT_TRUE(notice.endsWith(body.left(TqvInnerMail::kNoticeContentLimit) + QStringLiteral("……\r\n")));
    TfrmTrayPopupWindow *popup = ShowTrayPopupWindow(QStringLiteral("您有新的邮件"), notice, 20000);
    ASSERT_TRUE(popup);
    // If the title were taken as markup, the plain text would read "紧急" without its tags. Finding
    // the tags here means they were escaped on the way.
    EXPECT_TRUE(popup->RichEdit1()->toPlainText().contains(QStringLiteral("<b>紧急</b> & <script>alert(1)</script>")));
    delete popup;
}

TEST_P(DbInnerMail, EachCheckReportsTheNextUnreadMailUntilItIsRead)
{
    TqvInnerMail mail;
    // This id goes in as the mail reported last and comes back as the one reported now, so it must
    // be kept between calls. Zero means that nothing has been reported yet.
    int last = 0;
    EXPECT_FALSE(mail.FetchNextUnread(last, kLi)); // empty inbox
    EXPECT_EQ(last, 0);

    const int first = Receive(kLi, QStringLiteral("甲"));
    Receive(kLi, QStringLiteral("已读的"), 0, 1);
    Receive(kZhang, QStringLiteral("别人的"));
    const int second = Receive(kLi, QStringLiteral("乙"));
    std::vector<int> seen;
    // Four checks over two unread mails show the round: from 0 to the first, past the read one to
    // the second, then from the end back to the first and on to the second. The mail of 张三 never
    // turns up.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(mail.FetchNextUnread(last, kLi));
        seen.push_back(last);
        EXPECT_EQ(mail.mailId, last);
    }
    EXPECT_EQ(seen, (std::vector<int>{first, second, first, second}));

    MarkMailsRead({first});
    for (int i = 0; i < 2; ++i) {
        // With the first mail read, the second is the only one left, and the round comes back to
        // it at each check.
        ASSERT_TRUE(mail.FetchNextUnread(last, kLi));
        EXPECT_EQ(last, second);
    }

    // While the calling thread's connection is inside a transaction nothing is reported and the id stays.
    dmConnect->ADOConnection->BeginTrans();
    EXPECT_FALSE(mail.FetchNextUnread(last, kLi));
    EXPECT_EQ(last, second);
    dmConnect->ADOConnection->RollbackTrans();

    g_SqlFunc->ExecSql("drop table InnerMailRecv");
    // A missing table gives false without an exception and sets the id back to 0. The open
    // transaction above left the id alone, so the round could go on from there.
    EXPECT_FALSE(mail.FetchNextUnread(last, kLi));
    EXPECT_EQ(last, 0);
}

TEST_P(DbInnerMail, TheNoticeNamesTheMailAndAPublicMailAddsItsContent)
{
    // The notice is built from the record's fields alone, so nothing is stored here. The type is
    // not set at first and reads as a personal mail.
    TqvInnerMail mail;
    mail.mailSendBy = kWang;
    mail.mailRecvBy = kLi;
    mail.mailTitle = QStringLiteral("会议");
    mail.mailInfo = QStringLiteral("三点开会");
    mail.mailCreateTime = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    mail.mailLevel = 2;
    const QString head =
        QStringLiteral("发件人：王五\r\n收件人：李四\r\n标  题：会议\r\n发信时间：2026-05-06 07:08:09\r\n"
                       "重 要 性：很重要\r\n");
    EXPECT_EQ(mail.NoticeText(), head + QStringLiteral("邮件类型：个人邮件\r\n"));
    mail.mailType = 1;
    EXPECT_EQ(mail.NoticeText(), head + QStringLiteral("邮件类型：公开邮件\r\n邮件内容：\r\n三点开会\r\n"));
    // Numbers outside the name lists read "未知". An unknown type also keeps the content out of the
    // notice, which ends with the type line.
    mail.mailType = 7;
    mail.mailLevel = -1;
    EXPECT_TRUE(mail.NoticeText().contains(QStringLiteral("重 要 性：未知\r\n")));
    EXPECT_TRUE(mail.NoticeText().endsWith(QStringLiteral("邮件类型：未知\r\n")));
}

TEST_P(DbInnerMail, TablesWithoutTheOptionalColumnsStillCarryMail)
{
    // Sql takes the SQLite wording first and the PostgreSQL one second.
    const QString text = Sql("varchar(200)", "citext");
    const QString key = Sql("INTEGER PRIMARY KEY AUTOINCREMENT", "serial PRIMARY KEY");
    for (const char *table : {"InnerMailSend", "InnerMailRecv"}) {
        g_SqlFunc->ExecSql(QStringLiteral("drop table %1").arg(QLatin1String(table)));
        // These tables have no columns for type, level, range or sender address. The text type %3
        // is filled in at four places.
        g_SqlFunc->ExecSql(QStringLiteral("create table %1 (mailId %2, mailState int, mailSendBy %3, mailRecvBy %3, "
                                          "mailTitle %3, mailInfo %3, mailCreateTime %4)")
                               .arg(QLatin1String(table), key, text, Sql("datetime", "timestamp(0)")));
    }
    ASSERT_EQ(SendInnerMail(Draft(msrPerson, kLi)), 1);
    TqvInnerMail mail;
    int last = 0;
    ASSERT_TRUE(mail.FetchNextUnread(last, kLi));
    EXPECT_EQ(mail.mailTitle, QStringLiteral("晚班交接"));
    EXPECT_EQ(mail.mailSendBy, kZhang);
    // A column the table lacks leaves its field empty and does not stop the mail from loading.
    EXPECT_TRUE(mail.mailSenderIp.isEmpty());
    EXPECT_EQ(Count("InnerMailSend"), 1);
}

TEST_P(DbInnerMail, TheBoxesShowTheOperatorsRowsAndMarkAndDeleteOnlyTheChosenOnes)
{
    const int a = Receive(kLi, QStringLiteral("甲"));
    const int b = Receive(kLi, QStringLiteral("乙"));
    const int gone = Receive(kLi, QStringLiteral("丙"));
    Receive(kZhang, QStringLiteral("别人的"));
    DeleteReceivedMails({gone});
    MarkMailsRead({a, gone}); // a row deleted meanwhile is skipped

    TADOQuery q(dmConnect->ADOConnection.get());
    OpenReceivedBox(q, kLi);
    TqvInnerMail::SetReceivedDisplay(&q);
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("mailState")->DisplayLabel(), QStringLiteral("状态"));
    EXPECT_FALSE(q.FieldByName("mailInfo")->Visible());
    // The receiver is hidden because the rows of this box all belong to the one operator. In the
    // sent box below it is the sender that is hidden, for the same reason.
    EXPECT_FALSE(q.FieldByName("mailRecvBy")->Visible());
    EXPECT_TRUE(q.FieldByName("mailSendBy")->Visible());
    q.First();
    EXPECT_EQ(q.FieldByName("mailId")->AsInteger(), a);
    EXPECT_EQ(q.FieldByName("mailState")->DisplayText(), QStringLiteral("已读"));
    EXPECT_EQ(q.FieldByName("mailLevel")->DisplayText(), QStringLiteral("重要"));
    q.Next();
    EXPECT_EQ(q.FieldByName("mailState")->DisplayText(), QStringLiteral("新"));
    q.Close();

    // Besides its sent-box row, this puts a new mail into 李四's inbox, which is the one still
    // counted there at the end.
    SendInnerMail(Draft(msrPerson, kLi, QStringLiteral("发出的")));
    OpenSentBox(q, kZhang);
    TqvInnerMail::SetSentDisplay(&q);
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_FALSE(q.FieldByName("mailState")->Visible());
    EXPECT_FALSE(q.FieldByName("mailSendBy")->Visible());
    const int sent = q.FieldByName("mailId")->AsInteger();
    q.Close();

    DeleteReceivedMails({a, b});
    // The sent box and the inbox are separate copies: deleting the sender's row leaves the
    // receiver's mail in place.
    DeleteSentMails({sent});
    EXPECT_EQ(Ids("InnerMailRecv", "mailRecvBy", kLi).size(), 1); // only the new mail "发出的"
    EXPECT_EQ(Ids("InnerMailRecv", "mailRecvBy", kZhang).size(), 1);
    EXPECT_EQ(Count("InnerMailSend"), 0);
}

TEST_P(DbInnerMail, RepliesAndResendsStartFromTheMail)
{
    TqvInnerMail mail;
    mail.mailSendBy = kWang;
    mail.mailRecvBy = QStringLiteral("所有操作员");
    mail.mailSendRange = msrAllOperators;
    mail.mailTitle = QStringLiteral("停电");
    mail.mailInfo = QStringLiteral("今晚十点停电");
    mail.mailType = 1;
    mail.mailLevel = 2;

    const TqvMailDraft reply = ReplyDraft(mail);
    EXPECT_EQ(reply.mailTitle, QStringLiteral("回复：停电"));
    // The original went to all operators, but the answer goes to its sender alone. Type and level
    // are carried over.
    EXPECT_EQ(reply.mailSendRange, msrPerson);
    EXPECT_EQ(reply.mailRecvBy, kWang);
    EXPECT_EQ(reply.mailType, 1);
    EXPECT_EQ(reply.mailLevel, 2);
    EXPECT_EQ(reply.mailInfo,
              QStringLiteral("====================回复以下内容=======================\r\n今晚十点停电\r\n"
                             "======================================================="));
    const TqvMailDraft resend = ResendDraft(mail);
    EXPECT_EQ(resend.mailRecvBy, QStringLiteral("所有操作员"));
    EXPECT_EQ(resend.mailSendRange, msrAllOperators);
    EXPECT_EQ(resend.mailInfo, mail.mailInfo);
    // "所有操作员" is no operator's name, yet it passes the check because the range says that the mail
    // is for everybody.
    EXPECT_FALSE(CheckMailDraft(resend).IsRefused());

    QStringList list;
    // One list goes through three fills, and the last expects exactly one entry, so a fill has to
    // replace what the list held before.
    FillMailRecipients(msrPerson, list);
    EXPECT_TRUE(list.contains(kLi) && list.contains(QStringLiteral("系统管理员")));
    g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('客房')"));
    FillMailRecipients(msrDepartment, list);
    EXPECT_TRUE(list.contains(QStringLiteral("客房")));
    FillMailRecipients(msrAllOperators, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("所有操作员")});
}

TEST_P(DbInnerMail, TheReceiversThreadIsToldWithinItsIntervalThenReadsAndDeletes)
{
    // 张三 sends on the main thread's connection; 李四's workstation is the polling thread on its own.
    g_LoginUser.Clear();
    ASSERT_TRUE(g_LoginUser.Login(kLi, kMailPassword));
    MailTarget window;
    TqvInnerMailThread &mailThread = Thread(300);
    mailThread.Start(&window);
    EXPECT_FALSE(mailThread.IsStopped());
    // A check that finds nothing is reported too. Waiting for that first notice proves the thread
    // is running and the inbox empty before the mail is sent.
    ASSERT_TRUE(MailWaitFor([&] { return !window.notices.empty(); }, 10000));
    EXPECT_EQ(window.notices.back().found, 0);

    // The login is shared by the whole process, so the main thread becomes 张三 for the send and 李四
    // again afterwards, while the polling goes on.
    g_LoginUser.Clear();
    ASSERT_TRUE(g_LoginUser.Login(kZhang, kMailPassword));
    SendInnerMail(Draft(msrPerson, kLi, QStringLiteral("给李四")));
    g_LoginUser.Clear();
    ASSERT_TRUE(g_LoginUser.Login(kLi, kMailPassword));
    QElapsedTimer told;
    told.start();
    ASSERT_TRUE(MailWaitFor([&] { return window.Found() > 0; }, 10000));
    // One interval plus five seconds of slack for a slow machine, 5300 ms in all.
    EXPECT_LT(told.elapsed(), 300 + 5000);
    const MailTarget::Notice notice = window.notices.back();
    EXPECT_TRUE(notice.text.startsWith(QStringLiteral("发件人：张三\r\n收件人：李四\r\n标  题：给李四\r\n")));

    // Marked read and asked at once: the next check finds nothing.
    MarkMailsRead(Ids("InnerMailRecv", "mailRecvBy", kLi));
    // An interval of an hour rules out the regular polling as the source of the next notice, so
    // CheckNow has to wake the thread.
    mailThread.SetIntervalMs(3600 * 1000);
    const size_t before = window.notices.size();
    mailThread.CheckNow();
    // The size taken before the request keeps an older notice from passing for the answer. A late
    // notice that still reports the mail is waited past until one with 0 arrives.
    ASSERT_TRUE(MailWaitFor([&] { return window.notices.size() > before && window.notices.back().found == 0; }, 10000));
    DeleteReceivedMails(Ids("InnerMailRecv", "mailRecvBy", kLi));
    EXPECT_EQ(Count("InnerMailRecv"), 0);
    mailThread.Stop();
    EXPECT_TRUE(mailThread.IsStopped());
}

TEST_P(DbInnerMail, StartingStoppingAndAskingAreSafeInAnyOrder)
{
    MailTarget window;
    TqvInnerMailThread &mailThread = Thread(3600 * 1000);
    mailThread.Stop(); // never started: nothing
    EXPECT_TRUE(mailThread.IsStopped());

    // A check asked for right after the start is not lost; a second start starts nothing.
    Receive(kZhang, QStringLiteral("早到的"));
    mailThread.Start(&window);
    mailThread.Start(&window);
    mailThread.CheckNow();
    ASSERT_TRUE(MailWaitFor([&] { return window.Found() == 1; }, 10000));
    // With an hour between checks, the one counted is the one asked for. A second running thread
    // or a further check on starting would raise the number.
    EXPECT_EQ(mailThread.CheckCount(), 1);

    // Without an inbox the checks go on but say nothing.
    g_SqlFunc->ExecSql("drop table InnerMailRecv");
    const size_t before = window.notices.size();
    mailThread.CheckNow();
    ASSERT_TRUE(MailWaitFor([&] { return mailThread.CheckCount() == 2; }, 10000));
    // Serves what may still be queued for the window, so the unchanged size below means that no
    // notice was sent, not that one is late.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.notices.size(), before);

    // Stopped and started again, it still reports.
    mailThread.Stop();
    dmConnect->CreateMissingTables(DatabaseName()); // the inbox again
    Receive(kZhang, QStringLiteral("再来一封"));
    mailThread.Start(&window);
    mailThread.CheckNow();
    // The first mail went with the dropped table and the new inbox holds one mail, so 2 is the
    // earlier find plus this one.
    ASSERT_TRUE(MailWaitFor([&] { return window.Found() == 2; }, 10000));
}

TEST_P(DbInnerMail, StoppingNeverWaitsForTheMainThreadAndAGoneWindowGetsNothing)
{
    Receive(kZhang, QStringLiteral("没人看的"));
    // How many checks the mail threads finish while another thread runs one whole check of its own: a
    // sign that a stopped or destroyed thread ran none in that time.
    const auto checksBesidesAnotherThreadsCheck = [] {
        // The counter covers all mail threads, so the helper subtracts its own check from the
        // growth: 5 before, 6 after and 1 of its own leave 0 for the others. It stops its thread
        // before reading the counters, so they cannot move in between.
        const int before = TqvInnerMailThread::CheckCountOfAllThreads();
        TqvInnerMailThread other;
        other.SetIntervalMs(3600 * 1000);
        other.Start(nullptr);
        other.CheckNow();
        EXPECT_TRUE(MailWaitFor([&] { return other.CheckCount() == 1; }, 10000));
        other.Stop();
        return TqvInnerMailThread::CheckCountOfAllThreads() - before - other.CheckCount();
    };
    auto window = std::make_unique<MailTarget>();
    TqvInnerMailThread &mailThread = Thread(3600 * 1000);
    mailThread.Start(window.get());
    mailThread.CheckNow();
    // The main thread serves no events (a window busy or gone): the check still ends ...
    QElapsedTimer timer;
    timer.start();
    // A plain sleep serves no events, unlike MailWaitFor, under which the notices reach the
    // window. If a check needed the main thread to finish, this loop would run into its ten
    // seconds.
    while (mailThread.CheckCount() < 1 && timer.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(mailThread.CheckCount(), 1);
    // ... and the stop returns at once, with the notice still waiting for the main thread; the thread
    // has ended and checks no more, even when asked (below).
    timer.restart();
    mailThread.Stop();
    // Far below the interval of an hour, so a stop that waited out the interval would fail here.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(mailThread.IsStopped());
    EXPECT_TRUE(window->notices.empty());
    // The window goes before the notice is served: nothing reaches it, nothing breaks.
    window.reset();
    QCoreApplication::processEvents();
    mailThread.CheckNow();
    EXPECT_EQ(checksBesidesAnotherThreadsCheck(), 0);
    EXPECT_EQ(mailThread.CheckCount(), 1);

    // The thread object itself going with a notice pending (and a check asked for) is just as safe: its
    // destructor stops it as quickly, the pending notice reaches nobody and no check runs after it.
    int delivered = 0;
    QObject receiver;
    // No window is passed to the next start, so the signal itself is counted to see whether a
    // notice still arrives.
    QObject::connect(&mailThread, &TqvInnerMailThread::NewMail, &receiver, [&delivered] { ++delivered; });
    mailThread.Start(nullptr);
    mailThread.CheckNow();
    timer.restart();
    // The count goes on across a restart: one check from the first run plus this one makes 2.
    while (mailThread.CheckCount() < 2 && timer.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(mailThread.CheckCount(), 2);
    mailThread.CheckNow();
    timer.restart();
    // Destroys the object behind mailThread, so the reference must not be used from here on. The
    // last check therefore relies on the counter of all threads.
    thread.reset();
    EXPECT_LT(timer.elapsed(), 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(checksBesidesAnotherThreadsCheck(), 0);
}

// --- Two workstations in two processes ----------------------------------------------------------------------

namespace {
// The first variable marks the process as the second workstation and names the backend; the other
// carries the master database's name and is set for PostgreSQL only.
const char kChildVar[] = "VEXO_MAIL_CHILD";
const char kChildMasterVar[] = "VEXO_MAIL_CHILD_MASTER";
} // namespace

TEST_P(DbInnerMail, TwoWorkstationsInTwoProcessesExchangeMail)
{
    // 李四's workstation is a second process on the same database: it waits for 张三's mail, reads it,
    // answers, marks it read and deletes it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVar, Pg() ? "pg" : "sqlite");
    if (Pg())
        env.insert(kChildMasterVar, master->Name());
    child.setProcessEnvironment(env);
    // The child's output goes straight to this process's own, so its failures can be read in the
    // same log and no pipe has to be emptied.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is this same test program, narrowed to the one test that plays the other
    // workstation.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InnerMailChild.Workstation"});
    ASSERT_TRUE(child.waitForStarted(30000));

    MailTarget window;
    TqvInnerMailThread &mailThread = Thread(200);
    mailThread.Start(&window);
    // The child may still be starting up. The mail waits in the inbox until its first check, so
    // the two need no further agreement on time.
    SendInnerMail(Draft(msrPerson, kLi, QStringLiteral("请到前台"), QStringLiteral("有客人找你")));

    // The answer reaches this workstation through its own thread.
    ASSERT_TRUE(MailWaitFor([&] { return window.Found() > 0; }, 90000)) << "no answer from the other workstation";
    EXPECT_TRUE(window.Told(QStringLiteral("标  题：回复：请到前台\r\n")));
    // (The other workstation may have ended while this one waited for its answer.)
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    // A failed expectation in the child gives a non-zero exit code, which makes this case fail as
    // well.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(Ids("InnerMailRecv", "mailRecvBy", kLi).isEmpty()); // read and deleted there
    EXPECT_EQ(Ids("InnerMailSend", "mailSendBy", kLi).size(), 1);
}

// A plain test without the fixture, as it must work on the parent's database and not make one of
// its own. In an ordinary run the variable is not set and the test skips itself.
TEST(InnerMailChild, Workstation)
{
    const QByteArray backend = qgetenv(kChildVar);
    if (backend.isEmpty())
        GTEST_SKIP() << "runs as the second workstation of DbInnerMail.TwoWorkstationsInTwoProcessesExchangeMail";
    qvpassword::SetIterations(1000);
    TqvVEXOAppMgr app;
    app.SetEditionFlag(roGuestRoom);
    // The backend and the master database's name are settled before TdmConnect is made below.
    if (backend == "pg") {
        app.SetEditionFlag(roSqlServer);
        g_LoginParam.SetMasterDatabaseName(QString::fromUtf8(qgetenv(kChildMasterVar)));
    }
    PromptScope prompts;
    TdmConnect dm;
    // 李四 was added by the parent's SetUp, so this login also shows that both processes work on the
    // same database.
    ASSERT_TRUE(g_LoginUser.Login(kLi, kMailPassword));

    MailTarget window;
    TqvInnerMailThread mailThread;
    mailThread.SetIntervalMs(200);
    mailThread.Start(&window);
    ASSERT_TRUE(MailWaitFor([&] { return window.Found() > 0; }, 60000));
    EXPECT_TRUE(window.Told(QStringLiteral("标  题：请到前台\r\n")));

    const QList<int> ids = Ids("InnerMailRecv", "mailRecvBy", kLi);
    ASSERT_EQ(ids.size(), 1);
    TqvInnerMail mail = LoadInboxRow(ids.first());
    EXPECT_EQ(mail.mailInfo, QStringLiteral("有客人找你"));
    EXPECT_EQ(SendInnerMail(ReplyDraft(mail)), 1);
    // Marked read first and deleted only after a check has found nothing, so it is the read mark
    // that silences the notice and not the missing row. The answer is already out by then, which
    // is why the parent waits for this process to end before it looks for the deleted mail.
    MarkMailsRead(ids);
    const size_t before = window.notices.size();
    mailThread.CheckNow();
    ASSERT_TRUE(MailWaitFor([&] { return window.notices.size() > before && window.notices.back().found == 0; }, 30000));
    DeleteReceivedMails(ids);
    mailThread.Stop();
    g_LoginUser.Clear();
}

TEST(InnerMail, TheRecordNeedsTheConnectionModule)
{
    // The case holds only while no connection module exists in the process, so one left behind by
    // another test would stop it here.
    ASSERT_EQ(dmConnect, nullptr);
    try {
        TqvInnerMail mail;
        ADD_FAILURE() << "made without a connection module";
    } catch (const Exception &e) {
        // The text is compared exactly, with the two blanks at its end.
        EXPECT_EQ(e.Message(), QStringLiteral("object dmConnect is not exists when construct TqvInnerMail  "));
    }
    EXPECT_EQ(MailNameOf(g_MailLevelNames, 2), QStringLiteral("很重要"));
    // A number past the end of the names and one below zero both give "未知", so a stray value from
    // the database can be shown.
    EXPECT_EQ(MailNameOf(g_MailLevelNames, 9), QStringLiteral("未知"));
    EXPECT_EQ(MailNameOf(g_MailStateNames, -1), QStringLiteral("未知"));
}
