// The internal mail between two operators of one workstation: the administrator writes to 王芳; when she
// logs in the notice of new mail comes up; she marks the mail read, answers it and deletes it; back as the
// administrator, the notice of her answer, which is in the inbox.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyGrids.h"
#include "tests/journey/JourneyHotelData.h"

#include "core/ULoginUser.h"
#include "ui/UDBGridEh.h"

#include <QApplication>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The text of the visible notice window (the tray pop-up) that holds `part`, empty when none does (main
// thread).
QString NoticeWith(const QString &part)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmTrayPopupWindow") && w->isVisible())
            if (auto *text = w->findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
                text && text->toPlainText().contains(part))
                return text->toPlainText();
    return QString();
}

// Waits for the notice of new mail from the sender with the title.
void WaitForMailNotice(TJourney &j, const QString &sender, const QString &title)
{
    QString notice;
    const bool seen = j.Within(
        [&] {
            notice = NoticeWith(QStringLiteral("发件人：") + sender);
            return notice.contains(title);
        },
        15000);
    j.Shot(QStringLiteral("notice"));
    if (!seen)
        j.Fail(QStringLiteral("no notice of the new mail \"%1\" from %2 after the login").arg(title, sender));
}

// The mail box from the main tool bar, its inbox listing `mails` rows.
void OpenMailBox(TJourney &j, int mails)
{
    j.ToolButton(QStringLiteral("tbnInnerMsg"));
    j.WaitShown(QStringLiteral("DBGridEhRecvRecord"));
    j.WaitFor(QStringLiteral("%1 mails in the inbox").arg(mails),
              [mails] { return RowsOf(QStringLiteral("DBGridEhRecvRecord")) == mails; });
}

void CloseMailBox(TJourney &j, const QString &after)
{
    j.ClickOn(QStringLiteral("tbnRecvBoxClose"));
    j.WaitGone(QStringLiteral("DBGridEhRecvRecord"));
    j.CheckMainWindow(after);
}

// 确认发送, the question, the notice that it went; the dialog stays for another mail and is closed.
void SendMail(TJourney &j)
{
    j.ClickOn(QStringLiteral("btnSend"));
    j.AnswerBox(QStringLiteral("确认要发送吗"), kYesButtons);
    j.AnswerBox(QStringLiteral("邮件发送完毕"));
    j.ClickOn(QStringLiteral("btnClose"));
    j.WaitGone(QStringLiteral("btnSend"));
}

// A plain click on the inbox's only mail, then the tool button: the mail is what it works on (its
// question comes up, not the request to pick a mail first).
void ClickMailThen(TJourney &j, const QString &button, const QString &question, const char *what)
{
    j.ClickCell(QStringLiteral("DBGridEhRecvRecord"), 0, 1);
    j.ClickOn(button);
    QString box;
    if (!j.BoxWithin(5000, &box))
        j.Fail(QStringLiteral("%1 with the mail clicked shows nothing").arg(QString::fromUtf8(what)));
    if (!box.contains(question)) {
        j.AnswerBox(box);
        j.Fail(QStringLiteral("%1 after a plain click on the mail answers \"%2\": a plain click does not pick the mail")
                   .arg(QString::fromUtf8(what), box));
    }
    j.AnswerBox(question, kYesButtons);
}

} // namespace

TEST(JourneyMail, TwoOperatorsWriteReadAnswerAndDelete)
{
    RunProgram({}, [](TJourney &j) {
        SeedOperator(j, QStringLiteral("王芳"), QStringLiteral("wf2024"));
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        const QString admin = BuiltInAdministratorName();
        const QString title = QStringLiteral("明早接机");

        // 内部邮箱 → 发新邮件 to 王芳.
        OpenMailBox(j, 0);
        j.ClickOn(QStringLiteral("tbnSendNewMail"));
        j.WaitShown(QStringLiteral("btnSend"));
        j.ExpectInPlace(QStringLiteral("btnSend")); // the dialog without a frame, where it shows
        j.Fill(QStringLiteral("EditMsgTitle"), title);
        j.ClickOn(QStringLiteral("RichEditMsgInfo"));
        j.Type(QStringLiteral("请安排车辆，8:00 去机场接张总。"));
        j.Pick(QStringLiteral("ComboBoxRecvBy"), QStringLiteral("王芳"));
        j.Shot(QStringLiteral("compose"));
        SendMail(j);
        if (SqlInt(j,
                   QStringLiteral("select count(*) from InnerMailRecv where mailRecvBy = '王芳' and mailState = 0 and "
                                  "mailSendBy = :a and mailTitle = :t"),
                   {{"a", admin}, {"t", title}}) != 1 ||
            SqlInt(j, QStringLiteral("select count(*) from InnerMailSend where mailRecvBy = '王芳'")) != 1)
            j.Fail(QStringLiteral("the mail to 王芳 was not stored in her inbox and the sent box"));
        CloseMailBox(j, QStringLiteral("mail-sent"));

        // 更换操作员: 王芳; the notice of her new mail.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NChangeCZY")});
        j.LoginAgain(QStringLiteral("王芳"), QStringLiteral("wf2024"));
        WaitForMailNotice(j, admin, title);
        j.CheckMainWindow(QStringLiteral("login-wangfang"));

        // She reads it and marks it read.
        OpenMailBox(j, 1);
        j.Shot(QStringLiteral("inbox"));
        ClickMailThen(j, QStringLiteral("tbnSetAsRead"), QStringLiteral("确认设置所选的邮件为已读状态吗"),
                      "设置为已读");
        j.WaitFor(QStringLiteral("the mail marked read"), [] {
            return SqlIntNow(QStringLiteral(
                       "select count(*) from InnerMailRecv where mailRecvBy = '王芳' and mailState = 1")) == 1;
        });

        // 回复来信: her answer above the quoted mail.
        j.ClickOn(QStringLiteral("tbnReply"));
        j.WaitShown(QStringLiteral("btnSend"));
        j.ExpectInPlace(QStringLiteral("btnSend"));
        const QString replyTitle = j.OnMain([] {
            QWidget *edit = TJourney::FindVisible(QStringLiteral("EditMsgTitle"));
            return edit ? edit->property("text").toString() : QString();
        });
        if (replyTitle != QStringLiteral("回复：") + title)
            j.Fail(QStringLiteral("the answer's title reads \"%1\"").arg(replyTitle));
        j.ClickOn(QStringLiteral("RichEditMsgInfo"));
        j.Key("Home", ModCtrl);
        j.Type(QStringLiteral("好的，车已安排。\n"));
        j.Shot(QStringLiteral("reply"));
        SendMail(j);

        // She deletes the mail she has answered.
        ClickMailThen(j, QStringLiteral("tbnDelRecvRecord"), QStringLiteral("确认删除所选的邮件吗"), "删除");
        j.WaitFor(QStringLiteral("the inbox empty"), [] { return RowsOf(QStringLiteral("DBGridEhRecvRecord")) == 0; });
        if (SqlInt(j, QStringLiteral("select count(*) from InnerMailRecv where mailRecvBy = '王芳'")) != 0)
            j.Fail(QStringLiteral("the deleted mail is still in 王芳's inbox"));
        CloseMailBox(j, QStringLiteral("mail-answered"));

        // Back as the administrator: the notice of her answer, and the answer in the inbox.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NChangeCZY")});
        j.LoginAgain();
        WaitForMailNotice(j, QStringLiteral("王芳"), QStringLiteral("回复：") + title);
        OpenMailBox(j, 1);
        const QString answer = j.OnMain([] {
            TDBGridEh *grid = GridOf(QStringLiteral("DBGridEhRecvRecord"));
            return CellText(grid, 0, QStringLiteral("mailSendBy")) + QLatin1Char('|') +
                   CellText(grid, 0, QStringLiteral("mailTitle"));
        });
        j.Shot(QStringLiteral("answer"));
        if (answer != QStringLiteral("王芳|回复：") + title ||
            SqlText(j, QStringLiteral("select mailInfo as v from InnerMailRecv where mailRecvBy = :a"), {{"a", admin}})
                    .indexOf(QStringLiteral("好的，车已安排。")) != 0)
            j.Fail(QStringLiteral("the administrator's inbox shows \"%1\"").arg(answer));
        CloseMailBox(j, QStringLiteral("answer-read"));
        j.ExitProgram();
    });
}
