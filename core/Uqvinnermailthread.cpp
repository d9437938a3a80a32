/*
 * Sends internal mail between operators through two database tables, opens the received and sent
 * boxes, and polls for unread mail in the background. A draft is checked, its receivers are worked
 * out, and one sent row plus one received row per receiver are written inside one transaction. The
 * polling thread keeps its own record and position, turns an unread row into a notice text, and
 * queues the result to the owning object, which passes it on as an event and a signal. Flags
 * shared with that thread are guarded by its mutex, and a restart must rearm it first.
 */
#include "core/Uqvinnermailthread.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvsqlfunc.h"
#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// In the three lists ending with "未知" the position is the stored value, so entries must not be
// reordered. The closing entry is what MailNameOf gives for a value outside the list.
const QStringList g_MailStateNames = {QStringLiteral("新"), QStringLiteral("已读"), QStringLiteral("未知")};
const QStringList g_MailTypeNames = {QStringLiteral("个人邮件"), QStringLiteral("公开邮件"), QStringLiteral("未知")};
const QStringList g_MailLevelNames = {QStringLiteral("一般"), QStringLiteral("重要"), QStringLiteral("很重要"),
                                      QStringLiteral("未知")};
const QStringList g_MailSendRangeNames = {QStringLiteral("发给个人"), QStringLiteral("发给部门的操作员"),
                                          QStringLiteral("发给所有操作员")};

// Reset by the destructor of the object it points to, so it does not dangle.
TqvInnerMailThread *g_InnerMailThread = nullptr;

namespace {
const QString kSendTable = QStringLiteral("InnerMailSend");
const QString kRecvTable = QStringLiteral("InnerMailRecv");

using C = TRecordColumn<TqvInnerMail>;
// mailId is the database's auto number: loaded, never written.
const C kMailColumns[] = {
    C::Int(
        "mailId", [](TqvInnerMail &r) -> int & { return r.mailId; }, cfNoSave),
    C::Int(
        "mailState", [](TqvInnerMail &r) -> int & { return r.mailState; }, cfOptional),
    C::Int(
        "mailType", [](TqvInnerMail &r) -> int & { return r.mailType; }, cfOptional),
    C::Int(
        "mailLevel", [](TqvInnerMail &r) -> int & { return r.mailLevel; }, cfOptional),
    C::Int(
        "mailSendRange", [](TqvInnerMail &r) -> int & { return r.mailSendRange; }, cfOptional),
    C::Text("mailSendBy", [](TqvInnerMail &r) -> QString & { return r.mailSendBy; }),
    C::Text("mailRecvBy", [](TqvInnerMail &r) -> QString & { return r.mailRecvBy; }),
    // Title and message are kept exactly as the operator typed them.
    C::Text(
        "mailTitle", [](TqvInnerMail &r) -> QString & { return r.mailTitle; }, cfLoadAsIs | cfTextAsIs),
    C::Text(
        "mailInfo", [](TqvInnerMail &r) -> QString & { return r.mailInfo; }, cfLoadAsIs | cfTextAsIs),
    C::Date("mailCreateTime", [](TqvInnerMail &r) -> QDateTime & { return r.mailCreateTime; }),
    C::Text(
        "mailSenderIp", [](TqvInnerMail &r) -> QString & { return r.mailSenderIp; }, cfOptional),
};

// Closes the query when the scope ends, also on failure.
struct TCloseOnExit {
    // Borrowed, not owned: the query must outlive this guard.
    TADOQuery *query;
    ~TCloseOnExit()
    {
        if (query)
            query->Close();
    }
};

bool DataSetEmpty(TField *sender)
{
    // No sender, no data set, a closed one and one without rows all count as empty, so NameText
    // does not ask the field for a value then.
    TDataSet *ds = sender ? sender->DataSet() : nullptr;
    return !ds || !ds->Active() || ds->IsEmpty();
}

// A display-text handler that shows the names of values 0 .. names.size()-1 and nothing else.
TFieldGetTextEvent NameText(QStringList names)
{
    // The handler holds its own copy of the names, because it runs long after the caller's list
    // may be gone.
    return [names](TField *sender, QString &text, bool) {
        text.clear();
        if (DataSetEmpty(sender) || sender->IsNull())
            return;
        const int value = sender->AsInteger();
        if (value >= 0 && value < names.size())
            text = names.at(value);
    };
}

void HideFields(TDataSet *dataSet, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (TField *f = dataSet->FindField(QLatin1String(name)))
            f->SetVisible(false);
}

void RunOnIds(const QString &sql, const QList<int> &mailIds)
{
    if (mailIds.isEmpty())
        return;
    // One transaction spans the whole list of ids instead of one for each id. The parameters are
    // built afresh in each round so that they hold a single mailId.
    QvTransaction([&] {
        for (const int id : mailIds) {
            TqvSqlParams p;
            p.Add(QStringLiteral("mailId"), id, ftInteger);
            g_SqlFunc->ExecSql(sql, p);
        }
    });
}

QString TextOf(const std::exception &e)
{
    // The program's own exceptions carry their message as a QString; other exceptions offer just
    // what(), read here as UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}
} // namespace

QString MailNameOf(const QStringList &names, int value)
{
    // This check also protects names.last(), which needs a non-empty list. With three names, value
    // 1 gives the second, while 3 or -1 gives the last.
    if (names.isEmpty())
        return QString();
    if (value >= 0 && value < names.size())
        return names.at(value);
    return names.last();
}

// --- TqvInnerMail -------------------------------------------------------------------------------------------

TqvInnerMail::TqvInnerMail()
{
    // The query is bound to the connection right here, so dmConnect must exist before the first
    // mail object is made.
    if (!dmConnect)
        throw Exception(QStringLiteral("object dmConnect is not exists when construct TqvInnerMail  "));
    m_query = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
}

TqvInnerMail::~TqvInnerMail() = default;

// Delegating to the default constructor gives the copy a query of its own; the assignment then
// brings over the values.
TqvInnerMail::TqvInnerMail(const TqvInnerMail &other) : TqvInnerMail()
{
    *this = other;
}

// Copies the mail's values and leaves m_query alone, so two objects do not share a cursor. A new
// mail field has to be added here, in Clear and in kMailColumns, or it is lost on the way.
TqvInnerMail &TqvInnerMail::operator=(const TqvInnerMail &other)
{
    if (this == &other)
        return *this;
    mailId = other.mailId;
    mailState = other.mailState;
    mailType = other.mailType;
    mailLevel = other.mailLevel;
    mailSendRange = other.mailSendRange;
    mailSendBy = other.mailSendBy;
    mailRecvBy = other.mailRecvBy;
    mailTitle = other.mailTitle;
    mailInfo = other.mailInfo;
    mailCreateTime = other.mailCreateTime;
    mailSenderIp = other.mailSenderIp;
    return *this;
}

void TqvInnerMail::Clear()
{
    mailId = mailState = mailType = mailLevel = mailSendRange = 0;
    mailSendBy.clear();
    mailRecvBy.clear();
    mailTitle.clear();
    mailInfo.clear();
    mailCreateTime = QDateTime();
    mailSenderIp.clear();
}

void TqvInnerMail::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kMailColumns, *this, dataSet);
}

void TqvInnerMail::SaveToDataSet(TDataSet *dataSet) const
{
    SaveColumns(kMailColumns, *this, dataSet);
}

// Adds this mail as a new row of the given table. Failures are reported by the return value and
// the optional error text instead of an exception. The number the database assigns is not read
// back, so mailId stays as it was.
bool TqvInnerMail::Insert(const QString &table, QString *error)
{
    if (!dmConnect->TableExists(table)) {
        if (error)
            *error = QStringLiteral("数据表 %1 不存在。").arg(table);
        return false;
    }
    TCloseOnExit closer{m_query.get()};
    try {
        m_query->Close();
        // The condition is false for every row: the result supplies the table's columns for Append
        // without fetching any mail.
        m_query->SQL.SetText(QStringLiteral(" select * from %1 where 1 = 0 ").arg(table));
        m_query->Open();
        m_query->Append();
        SaveToDataSet(m_query.get());
        m_query->Post();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = TextOf(e);
        return false;
    }
}

bool TqvInnerMail::InsertSent(QString *error)
{
    return Insert(kSendTable, error);
}

bool TqvInnerMail::InsertReceived(QString *error)
{
    return Insert(kRecvTable, error);
}

// Steps through the operator's unread mails, one per call, starting over after the last.
// lastShownMailId is the caller's position: it is set to the mail found and goes back to 0 when
// there is none or the query fails. During a transaction it is left untouched, so the round goes
// on later from the same place.
bool TqvInnerMail::FetchNextUnread(int &lastShownMailId, const QString &operatorName)
{
    // The connection of the calling thread: a transaction under way on it may hold rows that are not final.
    if (dmConnect->ADOConnection->ForCurrentThread()->InTransaction())
        return false;
    if (!m_query || !dmConnect->TableExists(kRecvTable)) {
        lastShownMailId = 0;
        return false;
    }
    TCloseOnExit closer{m_query.get()};
    try {
        m_query->Close();
        m_query->SQL.SetText(QStringLiteral(" select * from InnerMailRecv ") +
                             QStringLiteral(" where mailState = 0 and   mailRecvBy = :mailRecvBy ") +
                             QStringLiteral(" order by mailId "));
        m_query->Parameters.ParamByName(QStringLiteral("mailRecvBy"))->SetAsString(operatorName);
        m_query->Open();
    } catch (const std::exception &) {
        lastShownMailId = 0;
        return false;
    }
    if (m_query->IsEmpty()) {
        lastShownMailId = 0;
        return false;
    }
    m_query->First();
    // With unread mails 3, 5 and 9, position 5 leads to 9, and 9 wraps round to 3. If mail 5 has
    // been read or deleted meanwhile, Locate fails and the cursor stays on the first row, 3. With
    // a single unread mail, that one is found again on every call.
    if (lastShownMailId > 0 && m_query->Locate(QStringLiteral("mailId"), lastShownMailId)) {
        m_query->Next();
        if (m_query->Eof())
            m_query->First();
    }
    LoadFromDataSet(m_query.get());
    lastShownMailId = mailId;
    return true;
}

QString TqvInnerMail::NoticeText() const
{
    const QString end = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("发件人：") + mailSendBy + end;
    text += QStringLiteral("收件人：") + mailRecvBy + end;
    text += QStringLiteral("标  题：") + mailTitle + end;
    text += QStringLiteral("发信时间：") + QvDateTimeText(mailCreateTime) + end;
    text += QStringLiteral("重 要 性：") + MailNameOf(g_MailLevelNames, mailLevel) + end;
    text += QStringLiteral("邮件类型：") + MailNameOf(g_MailTypeNames, mailType) + end;
    // Type 1 is the public mail of g_MailTypeNames. For other types the notice stops at the header
    // lines and does not reveal the content.
    if (mailType == 1) {
        // A notice is a glimpse: a long public mail is read in the mail box.
        QString content = mailInfo;
        // A text exactly at the limit stays whole; a longer one is cut to the limit, and the
        // ellipsis comes on top of it.
        if (content.size() > kNoticeContentLimit)
            content = content.left(kNoticeContentLimit) + QStringLiteral("……");
        text += QStringLiteral("邮件内容：") + end + content + end;
    }
    return text;
}

void TqvInnerMail::SetFieldDisplay(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    struct Column {
        const char *name;
        const char16_t *caption;
        int width; // 0: the field's own
        const QStringList *names;
    };
    static const Column columns[] = {
        {"mailState", u"状态", 10, &g_MailStateNames},
        {"mailType", u"邮件类型", 10, &g_MailTypeNames},
        {"mailLevel", u"重要性", 10, &g_MailLevelNames},
        {"mailSendBy", u"发件人", 20, nullptr},
        {"mailRecvBy", u"收件人", 20, nullptr},
        {"mailTitle", u"标题", 40, nullptr},
        {"mailInfo", u"内容", 0, nullptr},
        {"mailCreateTime", u"发送时间", 20, nullptr},
        {"mailSenderIp", u"发送者IP地址", 15, nullptr},
    };
    for (const Column &c : columns) {
        // Fields the data set lacks are skipped, so one column table serves both boxes and
        // narrower queries.
        TField *f = dataSet->FindField(QLatin1String(c.name));
        if (!f)
            continue;
        f->SetDisplayLabel(QString::fromUtf16(c.caption));
        if (c.width > 0)
            f->SetDisplayWidth(c.width);
        if (c.names) {
            // The name tables end with "未知", which a column never shows.
            f->OnGetText = NameText(c.names->mid(0, c.names->size() - 1));
            f->SetAlignment(taCenter);
        }
    }
}

// Both boxes share the captions and widths, then hide what their view does not need. In the
// received box every row has the same recipient, so that column goes.
void TqvInnerMail::SetReceivedDisplay(TDataSet *dataSet)
{
    SetFieldDisplay(dataSet);
    if (dataSet)
        HideFields(dataSet, {"mailId", "mailInfo", "mailRecvBy", "mailSendRange"});
}

// The sender is the same in every row here. The state is hidden as well: a sent row is saved with
// 0, and MarkMailsRead changes InnerMailRecv alone.
void TqvInnerMail::SetSentDisplay(TDataSet *dataSet)
{
    SetFieldDisplay(dataSet);
    if (dataSet)
        HideFields(dataSet, {"mailId", "mailInfo", "mailSendBy", "mailState", "mailSendRange"});
}

// --- Sending and the boxes ------------------------------------------------------------------------------------

TqvRefusal CheckMailDraft(const TqvMailDraft &draft)
{
    // The first failed check decides the answer, which pairs the name of the input control with
    // the text to show. Blanks alone count as empty. An empty refusal at the end means the draft
    // may be sent.
    if (draft.mailTitle.trimmed().isEmpty())
        return {QStringLiteral("EditMsgTitle"), QStringLiteral("请输入标题。")};
    const QString recipient = draft.mailRecvBy.trimmed();
    if (recipient.isEmpty())
        return {QStringLiteral("ComboBoxRecvBy"), QStringLiteral("请选择收件人。 ")};
    // The operator may have been deleted since the recipient box was filled.
    if (draft.mailSendRange == msrPerson && !UserNameExists(recipient))
        return {QStringLiteral("ComboBoxRecvBy"),
                QStringLiteral("\"%1\" 不是本系统的操作员，可能已被删除，请重新选择收件人。").arg(recipient)};
    if (draft.mailInfo.trimmed().isEmpty())
        return {QStringLiteral("RichEditMsgInfo"), QStringLiteral("请输入邮件内容。")};
    return {};
}

// Turns the draft's range and recipient into operator names: the one person, everyone whose Dept
// matches, or all operators. An unknown range gives an empty list, which SendInnerMail answers
// with 0.
QStringList MailReceivers(const TqvMailDraft &draft)
{
    QStringList list;
    switch (draft.mailSendRange) {
    case msrPerson:
        list << draft.mailRecvBy.trimmed();
        break;
    case msrDepartment: {
        TqvSqlParams p;
        p.Add(QStringLiteral("Dept"), draft.mailRecvBy.trimmed(), ftString);
        g_SqlFunc->QueryStrings(QStringLiteral(" select strName from Users where Dept = :Dept "),
                                QStringLiteral("strName"), list, p);
        break;
    }
    case msrAllOperators:
        FillOperatorNames(list);
        break;
    default:
        break;
    }
    // Users without a name would otherwise receive a mail addressed to nobody.
    list.removeAll(QString());
    return list;
}

// Checks the draft, login and range before anything is written, then stores the mail and returns
// the number of receivers. A department with three operators gives one row in InnerMailSend, three
// in InnerMailRecv, and the result 3. A range outside the known ones or an empty receiver list
// returns 0 without an exception.
int SendInnerMail(const TqvMailDraft &draft, const std::function<void(const QString &text)> &progress)
{
    if (const TqvRefusal refusal = CheckMailDraft(draft); refusal.IsRefused())
        throw EqvRefused({refusal.Control, refusal.Text.trimmed()});
    if (!g_LoginUser.IsLoggedIn())
        throw Exception(QStringLiteral("系统已被锁定,请更换操作员。"));
    // Relies on msrPerson being the lowest and msrAllOperators the highest range value.
    if (draft.mailSendRange < msrPerson || draft.mailSendRange > msrAllOperators)
        return 0;
    const QStringList receivers = MailReceivers(draft);
    if (receivers.isEmpty())
        return 0;

    // One record serves all the rows: the common fields are filled once and just mailRecvBy
    // changes between inserts. The sent row and the received rows therefore carry the same
    // creation time, taken from the database server rather than this computer's clock.
    TqvInnerMail mail;
    mail.mailType = draft.mailType;
    mail.mailLevel = draft.mailLevel;
    mail.mailSendRange = draft.mailSendRange;
    mail.mailSendBy = g_LoginUser.strName;
    mail.mailTitle = draft.mailTitle;
    mail.mailInfo = draft.mailInfo;
    mail.mailCreateTime = dmConnect->GetServerTime();
    mail.mailSenderIp = LocalIpAddress();
    mail.mailState = 0;

    const auto failed = [](const QString &what, const QString &reason) {
        return Exception(QStringLiteral("%1失败，邮件没有发送。\r\n\r\n%2").arg(what, reason));
    };
    QvTransaction([&] {
        if (progress)
            progress(QStringLiteral("正在发送信息，请稍后..."));
        QString error;
        // The sent row keeps the recipient as chosen, which may be a department or the text for
        // all operators; the received rows carry the single names.
        mail.mailRecvBy =
            draft.mailSendRange == msrAllOperators ? QString::fromUtf16(kAllOperatorsText) : draft.mailRecvBy.trimmed();
        // Insert reports by return value, so its failure is turned into an exception here; that is
        // what makes the transaction end in failure rather than with some receivers served.
        if (!mail.InsertSent(&error))
            throw failed(QStringLiteral("保存已发邮件"), error);
        for (const QString &name : receivers) {
            mail.mailRecvBy = name;
            if (progress)
                progress(QStringLiteral("正在发送邮件给\"%1\"，请稍后...").arg(name));
            if (!mail.InsertReceived(&error))
                throw failed(QStringLiteral("发送邮件给\"%1\"").arg(name), error);
        }
    });
    return static_cast<int>(receivers.size());
}

// A reply goes to the sender alone, even when the mail was sent to a department or to everyone.
// The old text is quoted between two marker lines.
TqvMailDraft ReplyDraft(const TqvInnerMail &mail)
{
    TqvMailDraft draft;
    draft.mailTitle = QStringLiteral("回复：") + mail.mailTitle;
    draft.mailType = mail.mailType;
    draft.mailLevel = mail.mailLevel;
    draft.mailSendRange = msrPerson;
    draft.mailRecvBy = mail.mailSendBy;
    draft.mailInfo = QStringLiteral("====================回复以下内容=======================\r\n") + mail.mailInfo +
                     QStringLiteral("\r\n") + QStringLiteral("=======================================================");
    return draft;
}

TqvMailDraft ResendDraft(const TqvInnerMail &mail)
{
    TqvMailDraft draft;
    draft.mailTitle = mail.mailTitle;
    draft.mailType = mail.mailType;
    draft.mailLevel = mail.mailLevel;
    draft.mailSendRange = mail.mailSendRange;
    // A received row of a mail to everyone names one operator, so the text for all operators is
    // put back here to match the range.
    draft.mailRecvBy = mail.mailSendRange == msrAllOperators ? QString::fromUtf16(kAllOperatorsText) : mail.mailRecvBy;
    draft.mailInfo = mail.mailInfo;
    return draft;
}

// Offers the choices that fit the range; the chosen entry is what MailReceivers later expects in
// mailRecvBy. An unknown range leaves the list empty.
void FillMailRecipients(int sendRange, QStringList &list)
{
    list.clear();
    switch (sendRange) {
    case msrPerson:
        FillOperatorNames(list);
        break;
    case msrDepartment:
        FillDepartmentNames(list);
        break;
    case msrAllOperators:
        list << QString::fromUtf16(kAllOperatorsText);
        break;
    default:
        break;
    }
}

// Leaves the query open for the caller to browse and close. It is closed first because its SQL is
// being replaced.
void OpenReceivedBox(TADOQuery &query, const QString &operatorName)
{
    query.Close();
    query.SQL.SetText(QStringLiteral(" select * from InnerMailRecv where mailRecvBy =:mailRecvBy ") +
                      QStringLiteral(" order by mailId "));
    query.Parameters.ParamByName(QStringLiteral("mailRecvBy"))->SetAsString(operatorName);
    query.Open();
}

void OpenSentBox(TADOQuery &query, const QString &operatorName)
{
    query.Close();
    query.SQL.SetText(QStringLiteral(" select * from InnerMailSend where mailSendBy =:mailSendBy  order by mailId "));
    query.Parameters.ParamByName(QStringLiteral("mailSendBy"))->SetAsString(operatorName);
    query.Open();
}

// Marked mails no longer match the mailState = 0 condition of FetchNextUnread, so their notices
// stop.
void MarkMailsRead(const QList<int> &mailIds)
{
    RunOnIds(QStringLiteral(" update InnerMailRecv set mailState = 1 where mailId = :mailId "), mailIds);
}

// Removes the receiver's rows; the sender's copy in InnerMailSend stays.
void DeleteReceivedMails(const QList<int> &mailIds)
{
    RunOnIds(QStringLiteral(" delete from InnerMailRecv where mailId = :mailId "), mailIds);
}

void DeleteSentMails(const QList<int> &mailIds)
{
    RunOnIds(QStringLiteral(" delete from InnerMailSend where mailId = :mailId "), mailIds);
}

// --- The polling thread -------------------------------------------------------------------------------------

namespace {
// The checks finished by every mail thread of the process.
std::atomic<int> g_checksOfAllThreads{0};
} // namespace

// The worker behind TqvInnerMailThread. It sleeps until the interval passes or a flag is raised,
// and makes one check per round. Other threads talk to it through flags set under m_mutex, each
// followed by a notify.
class TqvInnerMailPoller : public QThread {
public:
    explicit TqvInnerMailPoller(TqvInnerMailThread *owner) : m_owner(owner) {}
    // A QThread must not be destroyed while it runs, so the destructor ends it and waits.
    ~TqvInnerMailPoller() override { Finish(); }

    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The flag outlasts the notify: a request made during a check is met by another check
            // right after it. Several requests before the next round merge into one.
            m_checkNow = true;
        }
        m_wake.notify_all();
    }
    void Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        wait();
    }
    void SetInterval(int ms)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_intervalMs = ms > 0 ? ms : 1;
        }
        m_wake.notify_all();
    }
    int Interval() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_intervalMs;
    }
    // Before a new start: no quit pending, and the first check waits for a request or the interval.
    void Rearm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_checkNow is left alone, so a CheckNow made before Start brings the first check at
        // once.
        m_quit = false;
    }
    bool Stopped() const { return m_stopped.load(); }
    int Checks() const { return m_checks.load(); }
    void MarkRunning() { m_stopped.store(false); }

protected:
    void run() override
    {
        int lastShownMailId = 0;
        std::unique_ptr<TqvInnerMail> mail;
        for (;;) {
            {
                // The lock covers the wait and the flags but not CheckMail, so callers of Wake or
                // SetInterval are not held up by the database. The interval is read once per
                // round; a change counts from the next wait.
                std::unique_lock<std::mutex> lock(m_mutex);
                const auto interval = std::chrono::milliseconds(m_intervalMs);
                m_wake.wait_for(lock, interval, [this] { return m_checkNow || m_quit; });
                // Quitting goes before a requested check, which is then dropped.
                if (m_quit)
                    break;
                m_checkNow = false;
            }
            CheckMail(mail, lastShownMailId);
            // Rounds are counted even when the check failed or found no table.
            ++m_checks;
            ++g_checksOfAllThreads;
        }
        // The order matters: the record's query goes before the thread's connections are released,
        // and m_stopped is set last, so that Stopped() also means the cleanup is done.
        mail.reset();
        TADOConnection::ReleaseThreadConnections();
        m_stopped.store(true);
    }

private:
    void CheckMail(std::unique_ptr<TqvInnerMail> &mail, int &lastShownMailId)
    {
        // A failure of one check (the database away, a table being rebuilt) leaves the thread running.
        try {
            if (!dmConnect || !dmConnect->TableExists(QStringLiteral("InnerMailRecv")))
                return;
            // Created on the first usable check, in this thread, because the constructor throws
            // without dmConnect; it is then kept for later rounds.
            if (!mail)
                mail = std::make_unique<TqvInnerMail>();
            // The name is copied under the login module's lock; nobody logged in finds nothing.
            const QString operatorName = CurrentOperatorName();
            const bool found = !operatorName.isEmpty() && mail->FetchNextUnread(lastShownMailId, operatorName);
            // The next operator to log in starts from the first unread mail.
            if (operatorName.isEmpty())
                lastShownMailId = 0;
            const QString notice = found ? mail->NoticeText() : QString();
            // The values are copied into the queued call; the thread does not wait for the main thread.
            TqvInnerMailThread *owner = m_owner;
            const int flag = found ? 1 : 0;
            // Deliver runs in the owner's thread. It is queued for empty results too, with flag 0
            // and no text, so listeners learn that nothing is unread. The owner is still alive
            // here, since its destructor waits for this thread.
            QMetaObject::invokeMethod(
                owner, [owner, flag, notice] { owner->Deliver(flag, notice); }, Qt::QueuedConnection);
        } catch (const std::exception &e) {
            qWarning("internal mail check failed: %s", e.what());
        }
    }

    TqvInnerMailThread *m_owner;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_checkNow = false;
    bool m_quit = false;
    int m_intervalMs = 30000;
    std::atomic<bool> m_stopped{true};
    std::atomic<int> m_checks{0};
};

TqvInnerMailThread::TqvInnerMailThread(QObject *parent)
    : QObject(parent), m_poller(std::make_unique<TqvInnerMailPoller>(this))
{
}

TqvInnerMailThread::~TqvInnerMailThread()
{
    Stop();
    if (g_InnerMailThread == this)
        g_InnerMailThread = nullptr;
}

// A call while the thread runs changes nothing, not even the target. Rearm has to come before
// start, or the quit flag left by an earlier Stop would end the new run at once; MarkRunning comes
// first too, so IsStopped is already false when this returns.
void TqvInnerMailThread::Start(QObject *target)
{
    if (m_poller->isRunning())
        return;
    m_target = target;
    m_poller->Rearm();
    m_poller->MarkRunning();
    m_poller->start();
}

void TqvInnerMailThread::CheckNow()
{
    m_poller->Wake();
}

bool TqvInnerMailThread::IsStopped() const
{
    return m_poller->Stopped();
}

// Returns once the thread has ended. A Deliver queued before that can still arrive afterwards.
void TqvInnerMailThread::Stop()
{
    if (!m_poller->isRunning())
        return;
    // The thread never waits for this one, so it ends after the check it may be running.
    m_poller->Finish();
}

void TqvInnerMailThread::SetIntervalMs(int ms)
{
    m_poller->SetInterval(ms);
}

int TqvInnerMailThread::IntervalMs() const
{
    return m_poller->Interval();
}

// Goes on counting across Stop and Start.
int TqvInnerMailThread::CheckCount() const
{
    return m_poller->Checks();
}

int TqvInnerMailThread::CheckCountOfAllThreads()
{
    return g_checksOfAllThreads.load();
}

void TqvInnerMailThread::Deliver(int found, const QString &notice)
{
    if (m_target) {
        // sendEvent handles the event before returning and does not take ownership, so it can live
        // on the stack. The target thus sees the result before the listeners of NewMail.
        TqvMessageEvent event(WM_QV_NEWMAIL, found, notice);
        QCoreApplication::sendEvent(m_target, &event);
    }
    emit NewMail(found, notice);
}
