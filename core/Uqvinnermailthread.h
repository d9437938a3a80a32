#pragma once
// Internal mail between operators: the mail record TqvInnerMail with its table access, the operations
// the mail box and compose windows call (send, reply and resend drafts, mark read, delete), and the
// polling thread TqvInnerMailThread that tells the main window about unread mail.
//
// Tables InnerMailSend (one row per mail in the sender's sent box) and InnerMailRecv (one row per
// receiver in the inbox) have the same columns; mailState, mailType, mailLevel, mailSendRange and
// mailSenderIp are read and written only when the table has them.
//
// Sending (main thread):
//     TqvMailDraft draft;
//     draft.mailTitle = EditMsgTitle->text(); draft.mailInfo = RichEditMsgInfo->toPlainText();
//     draft.mailSendRange = ComboBoxMsgSendRange->currentIndex(); draft.mailRecvBy = ComboBoxRecvBy->currentText();
//     draft.mailType = ComboBoxMsgType->currentIndex(); draft.mailLevel = ComboBoxMsgLevel->currentIndex();
//     if (const TqvRefusal refusal = CheckMailDraft(draft); refusal.IsRefused())
//         return ShowRefusal(this, refusal);        // the balloon at the control it names
//     if (!ask "确认要发送吗？") return;
//     const int stored = SendInnerMail(draft, [&](const QString &text) { progress.Step(text); });
//     if (stored > 0) tell kMailSentText;            // a failure raised instead: nothing was stored
// Reading (the mail box): OpenReceivedBox(query, operator) / OpenSentBox(query, operator), then
// TqvInnerMail::SetReceivedDisplay / SetSentDisplay on the opened query; MarkMailsRead(ids), then
// g_InnerMailThread->CheckNow(); DeleteReceivedMails(ids), DeleteSentMails(ids); ReplyDraft(mail) and
// ResendDraft(mail) fill the compose dialog; FillMailRecipients(range, list) fills its recipient box.
//
// The polling thread (the main window):
//     g_InnerMailThread = new TqvInnerMailThread(this);   // at construction
//     g_InnerMailThread->Start(this);                     // the window receives WM_QV_NEWMAIL events
//     g_InnerMailThread->CheckNow();                      // after every login
//     g_InnerMailThread->Stop();                          // at destruction (also done by the destructor)
// Every check reads on the thread's own database connection and hands its result to the main thread
// as a copied value through a queued call: WM_QV_NEWMAIL with WParam 1 (unread mail found) or 0 and
// LParam the notice text, sent to the target on the main thread. The thread never waits for the main
// thread, so stopping it never waits on an open window.
#include "core/UqvRefusal.h"
#include "core/Uqvmessages.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TADOQuery;
class TDataSet;

// Name tables by value; each of the first three ends with "未知".
extern const QStringList g_MailStateNames;     // 0 "新", 1 "已读", 2 "未知"
extern const QStringList g_MailTypeNames;      // 0 "个人邮件", 1 "公开邮件", 2 "未知"
extern const QStringList g_MailLevelNames;     // 0 "一般", 1 "重要", 2 "很重要", 3 "未知"
extern const QStringList g_MailSendRangeNames; // 0 "发给个人", 1 "发给部门的操作员", 2 "发给所有操作员"
// The table's name of a value; a value outside the table gives the table's last entry ("未知").
QString MailNameOf(const QStringList &names, int value);

// The recipient of a mail to every operator, as the sent box records it.
inline constexpr char16_t kAllOperatorsText[] = u"所有操作员";
// What the compose dialog shows after the mail was stored.
inline constexpr char16_t kMailSentText[] = u"邮件发送完毕。 ";

enum TqvMailSendRange { msrPerson = 0, msrDepartment = 1, msrAllOperators = 2 };

class TqvInnerMail {
public:
    // An empty record. Raises "object dmConnect is not exists when construct TqvInnerMail  " when the
    // connection module does not exist.
    TqvInnerMail();
    ~TqvInnerMail();
    TqvInnerMail(const TqvInnerMail &other);
    TqvInnerMail &operator=(const TqvInnerMail &other);

    int mailId = 0;
    int mailState = 0;     // 0 new (unread), 1 read
    int mailType = 0;      // 0 personal, 1 public
    int mailLevel = 0;     // 0 normal, 1 important, 2 very important
    int mailSendRange = 0; // 0 a person, 1 a department's operators, 2 all operators
    QString mailSendBy;    // the sender's operator name
    QString mailRecvBy;    // inbox: the receiver; sent box: the person, department or "所有操作员"
    QString mailTitle;     // as typed
    QString mailInfo;      // the message, as typed
    QDateTime mailCreateTime;
    QString mailSenderIp;

    // Numbers 0, texts empty, no time.
    void Clear();
    // The current row: mailId, the optional numbers present, the texts, the time, mailSenderIp when present.
    void LoadFromDataSet(TDataSet *dataSet);
    // Every column but mailId into the current row (insert or edit state); optional columns when present.
    void SaveToDataSet(TDataSet *dataSet) const;
    // One row in the sent box, respectively the inbox. False when the table does not exist or the row could
    // not be stored; the reason is then in `error`.
    bool InsertSent(QString *error = nullptr);
    bool InsertReceived(QString *error = nullptr);
    // The next unread mail of the operator after the one last shown (wrapping to the first), loaded into
    // the record; `lastShownMailId` becomes its id. False with the id 0 when there is none, the inbox does
    // not exist or cannot be read; false with the id unchanged while the calling thread's connection is in
    // a transaction.
    bool FetchNextUnread(int &lastShownMailId, const QString &operatorName);
    // The notice of the record (lines ended by "\r\n"); a public mail adds its content, cut after
    // kNoticeContentLimit characters with "……".
    QString NoticeText() const;
    static constexpr int kNoticeContentLimit = 2000;

    // Captions, widths and display texts of the mail columns of an open data set.
    static void SetFieldDisplay(TDataSet *dataSet);
    // SetFieldDisplay, then hides mailId, mailInfo, mailRecvBy and mailSendRange.
    static void SetReceivedDisplay(TDataSet *dataSet);
    // SetFieldDisplay, then hides mailId, mailInfo, mailSendBy, mailState and mailSendRange.
    static void SetSentDisplay(TDataSet *dataSet);

private:
    bool Insert(const QString &table, QString *error);
    std::unique_ptr<TADOQuery> m_query;
};

// --- What the compose dialog sends -----------------------------------------------------------------------

struct TqvMailDraft {
    QString mailTitle;      // as typed
    QString mailInfo;       // as typed
    int mailSendRange = -1; // TqvMailSendRange; -1 none chosen
    QString mailRecvBy;     // the operator, the department or "所有操作员"
    int mailType = 0;
    int mailLevel = 0;
};

// The checks of a draft, in order: a title, a recipient (one that is an operator or administrator when
// sent to a person), a content. Texts of title and content count when they hold more than blanks. A refusal
// names the control to point at (EditMsgTitle, ComboBoxRecvBy, RichEditMsgInfo).
TqvRefusal CheckMailDraft(const TqvMailDraft &draft);
// The receivers' names: the person; the operators of the department; every operator, then every
// administrator. Empty without a send range.
QStringList MailReceivers(const TqvMailDraft &draft);
// Sends the draft as the logged-in operator: one sent-box row naming the draft's recipient and one inbox
// row per receiver, all in one transaction, stamped with the server time and this workstation's address.
// Returns the number of inbox rows stored (0, nothing stored, when the department has no operators).
// Raises EqvRefused (the refusal's text trimmed) for a refused draft; raises when nobody is logged in and
// when the mail could not be stored (then nothing of it was). `progress` gets "正在发送信息，请稍后..." and one text
// per receiver.
int SendInnerMail(const TqvMailDraft &draft, const std::function<void(const QString &text)> &progress = {});
// The compose dialog's draft for a reply: "回复：" + title, type and level of the mail, to its sender
// (range 0), the content framed as the quoted mail.
TqvMailDraft ReplyDraft(const TqvInnerMail &mail);
// The draft for sending the mail again: title, type, level, range and recipient as sent, the content.
TqvMailDraft ResendDraft(const TqvInnerMail &mail);
// The recipient box of a send range: operator names (operators, then administrators), department names,
// or "所有操作员" alone.
void FillMailRecipients(int sendRange, QStringList &list);

// The boxes of an operator, ordered by mailId, opened on the query.
void OpenReceivedBox(TADOQuery &query, const QString &operatorName);
void OpenSentBox(TADOQuery &query, const QString &operatorName);
// Marks the inbox rows read (rows deleted meanwhile are skipped), in one transaction.
void MarkMailsRead(const QList<int> &mailIds);
// Deletes the rows of the inbox, respectively the sent box, in one transaction.
void DeleteReceivedMails(const QList<int> &mailIds);
void DeleteSentMails(const QList<int> &mailIds);

// --- The polling thread ---------------------------------------------------------------------------------

class TqvInnerMailPoller;

class TqvInnerMailThread : public QObject {
    Q_OBJECT
public:
    explicit TqvInnerMailThread(QObject *parent = nullptr);
    ~TqvInnerMailThread() override; // Stop()

    // Main thread. Nothing while a thread runs; else starts one that reports to `target` (WM_QV_NEWMAIL
    // events; null: only the NewMail signal) and returns once it runs.
    void Start(QObject *target);
    // Asks for a check at once (also before Start: the first check then runs at once).
    void CheckNow();
    bool IsStopped() const;
    // Main thread. Nothing when no thread runs; else ends it and waits for its end (at most one check
    // that is under way).
    void Stop();
    // The time between two checks; 30000 ms unless set (tests set a shorter one).
    void SetIntervalMs(int ms);
    int IntervalMs() const;
    // How many checks the thread has finished (tests wait for it).
    int CheckCount() const;
    // How many checks every mail thread of the process has finished (a test sees that a thread that was
    // stopped or destroyed finishes none afterwards).
    static int CheckCountOfAllThreads();

signals:
    // On the main thread, for each check that found the inbox: found 1 or 0 and the notice text.
    void NewMail(int found, const QString &notice);

private:
    friend class TqvInnerMailPoller;
    // Main thread: hands a check's result to the target and the signal.
    void Deliver(int found, const QString &notice);

    QPointer<QObject> m_target;
    std::unique_ptr<TqvInnerMailPoller> m_poller;
};

// The main window's mail thread (null while there is no main window).
extern TqvInnerMailThread *g_InnerMailThread;
