/*
 * Stores rated calls in their call tables and does the work that follows a commit.
 * TqvHuaDanStore::Store first tries the batch in one transaction, then repeats it with a save
 * point per call if that fails; rejected calls go to a file, while stored ones lead to cut
 * notices, monthly-statistics jobs and business-hall print-outs. Column widths from the database
 * decide which descriptive texts are shortened. The code also holds the lock between storing and
 * billing, the upgrade of the call tables, and the column set-up for call lists. The job sink is
 * shared by all threads behind a mutex.
 */
#include "rating/UHuaDanStore.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbCommon.h"
#include "platform/db/USqlDialect.h"
#include "rating/UExchangeClock.h"
#include "rating/UHdRejectFile.h"
#include "rating/URatingDb.h"
#include "rating/URatingStatus.h"
#include "rating/UShownMoney.h"
#include "rating/UYinYeTing.h"
#include "rating/UYueJieSuan.h"

#include <QMutex>
#include <QMutexLocker>

using ratingdb::ConnectionOrDefault;
using ratingdb::ErrorText;
using ratingdb::StoredText;

namespace {

// Guards g_jobSink. Callers copy the sink under the lock and call it after releasing, so a slow
// sink, or one that sets a new sink, cannot block here.
QMutex g_jobSinkLock;
TYueTongJiJobSink g_jobSink;

// The first key of the calls' bill lock (the second is 0).
constexpr int kCallBillLockClass = 20212;

void LockCalls(TADOConnection *connection, bool shared)
{
    TADOConnection *conn = ConnectionOrDefault(connection)->ForCurrentThread();
    // Only PostgreSQL takes this lock; on other databases the call does nothing.
    if (!conn->IsPostgres())
        return;
    // An advisory lock of this kind is held until the transaction ends, so it must be taken inside
    // the transaction it is to protect. Shared holders run side by side; the exclusive one waits
    // for them and keeps new ones out.
    conn->Execute(
        QStringLiteral(" select %1(%2, 0) ")
            .arg(shared ? QStringLiteral("pg_advisory_xact_lock_shared") : QStringLiteral("pg_advisory_xact_lock"))
            .arg(kCallBillLockClass));
}

// The placeholder names must match the parameters InsertHuaDan creates, including m_trkNum, m_bj,
// AreaName and Fxs, which differ from their columns Trk, callNum, callPlace and coefficient.
QString InsertSql(const QString &table)
{
    return QStringLiteral(" Insert into %1").arg(QLatin1Char(' ') + table + QLatin1Char(' ')) +
           QStringLiteral(" (PhoneNum,Account,AccountUser,BAccount,UserName,Dept,AgreeNum,Trk,callNum,    ") +
           QStringLiteral(" callPlace,startDateTime,Duration,coefficient,callMoney)  ") + QStringLiteral(" Values( ") +
           QStringLiteral(":PhoneNum,:Account,:AccountUser,:BAccount,:UserName,:Dept,:AgreeNum,:m_trkNum,:m_bj,") +
           QStringLiteral(":AreaName,:startDateTime,:Duration,:Fxs,:callMoney") + QStringLiteral(" ) ");
}

} // namespace

void SetYueTongJiJobSink(TYueTongJiJobSink sink)
{
    // Held during the move, so that no thread copies a half-assigned function.
    QMutexLocker lock(&g_jobSinkLock);
    g_jobSink = std::move(sink);
}

void YueTongJiMonthOf(const QDateTime &start, int settlementDay, int &year, int &month)
{
    const QDate d = start.date();
    YueTongJiMonthOfDay(d.year(), d.month(), d.day(), settlementDay, year, month);
}

void YueTongJiMonthOfDay(int y, int m, int day, int settlementDay, int &year, int &month)
{
    year = y;
    month = m;
    // The month's boundary is the settlement day, or its last day when it is shorter.
    const int days = QDate(y, m, 1).daysInMonth();
    // From the settlement day on, a call belongs to the next month: with day 26, 25 January stays
    // in month 1 and 26 January goes to month 2. Day 31 is lowered to 28 in February 2023, so 28
    // February already counts for March. The month is raised only when the first test holds, and
    // 13 becomes month 1 of the next year. For an invalid month days is 0 and the settlement day
    // is used unclamped.
    if (day >= (days > 0 ? qBound(1, settlementDay, days) : settlementDay) && ++month > 12) {
        month = 1;
        ++year;
    }
}

void LockCallsForStore(TADOConnection *connection)
{
    // Shared: several stores may write at once, but none while a bill holds the exclusive lock.
    LockCalls(connection, true);
}

void LockCallsForBill(TADOConnection *connection)
{
    // Exclusive: waits until running stores have ended their transactions and holds back new ones
    // until the bill's own transaction ends.
    LockCalls(connection, false);
}

// Writes the row exactly as handed over, without shortening texts; WriteCall passes it through
// CallAsStored first. It opens no transaction, so the caller's decides whether the row remains.
void InsertHuaDan(TADOConnection *connection, const TRatedHd &call, const QString &table)
{
    TADOConnection *conn = ConnectionOrDefault(connection)->ForCurrentThread();
    TParameters p;
    p.CreateParameter(QStringLiteral("PhoneNum"), ftString)->Value = StoredText(call.m_zj);
    p.CreateParameter(QStringLiteral("Account"), ftString)->Value = StoredText(call.m_zh);
    p.CreateParameter(QStringLiteral("AccountUser"), ftString)->Value = StoredText(call.m_zhUser);
    p.CreateParameter(QStringLiteral("BAccount"), ftBoolean)->Value = call.m_bZh;
    p.CreateParameter(QStringLiteral("UserName"), ftString)->Value = StoredText(call.User.UserName);
    p.CreateParameter(QStringLiteral("Dept"), ftString)->Value = StoredText(call.User.Dept);
    p.CreateParameter(QStringLiteral("AgreeNum"), ftString)->Value = StoredText(call.User.AgreeNum);
    p.CreateParameter(QStringLiteral("m_trkNum"), ftString)->Value = StoredText(call.m_trkNum);
    p.CreateParameter(QStringLiteral("m_bj"), ftString)->Value = StoredText(call.m_bj);
    p.CreateParameter(QStringLiteral("AreaName"), ftString)->Value = StoredText(call.AreaName);
    p.CreateParameter(QStringLiteral("startDateTime"), ftDateTime)->Value = call.m_qssj;
    p.CreateParameter(QStringLiteral("Duration"), ftString)->Value = StoredText(call.m_strThsc);
    p.CreateParameter(QStringLiteral("Fxs"), ftString)->Value = StoredText(call.m_strFxs);
    p.CreateParameter(QStringLiteral("callMoney"), ftFloat)->Value = call.m_huafei;
    try {
        conn->Execute(InsertSql(table), &p);
    } catch (const Exception &e) {
        // The caller's number is added because this text becomes the reason in the
        // rejected-records file.
        throw Exception(QStringLiteral("追加话单时出错，电话号码:%1,\r\n%2").arg(call.m_zj, e.Message()));
    }
}

// --- The texts of a call row ---------------------------------------------------------------------------

namespace {

// The columns of the descriptive texts and their captions (the call lists' labels), by TCallText.
struct TCallTextColumn {
    const char *column;
    const char *caption;
};
// The position is the TCallText value. DescriptiveTexts and the targets in CallAsStored list their
// texts in this same order, so a change here must be made in all of them.
constexpr TCallTextColumn kCallTextColumns[ctCallTexts] = {
    {"UserName", "用户名称"}, {"Dept", "部门名称"},      {"AgreeNum", "合同号"},      {"AccountUser", "帐号用户"},
    {"Trk", "中继"},          {"callPlace", "被叫地点"}, {"coefficient", "收费系数"},
};

int TextLimit(const TTableInfo &info, const char *column)
{
    const TColumnInfo *c = info.Find(QLatin1String(column));
    // 0 stands for no limit: the column is missing, is not a text column or reports no size.
    // LongerThan then never finds a text too long.
    return c && c->type == ftString && c->size > 0 ? c->size : 0;
}

bool LongerThan(QStringView text, int limit)
{
    // A character is one or two UTF-16 units: a text of no more units than the limit fits.
    return limit > 0 && text.size() > limit && TextCharacters(text.toString()) > limit;
}

// The first `limit` characters of the text (a character outside the basic plane is never cut in half).
QStringView LeadingCharacters(QStringView text, int limit)
{
    qsizetype at = 0;
    // For a letter, a surrogate pair and another letter with limit 2, at goes 0, 1, 3, and the
    // first three units are kept. A lone surrogate counts as one character, and a text that ends
    // early is returned whole.
    for (int n = 0; n < limit && at < text.size(); ++n)
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    return text.left(at);
}

} // namespace

TCallTexts DescriptiveTexts(const TRatedHd &call)
{
    return {call.User.UserName, call.User.Dept, call.User.AgreeNum, call.m_zhUser,
            call.m_trkNum,      call.AreaName,  call.m_strFxs};
}

TCallTexts DescriptiveTexts(const TqvRatedRow &row)
{
    // A row without a user gets this empty string for the name, department and agreement. It is
    // static, so a view of it does not outlive its text.
    static const QString none;
    const TPhoneUser *u = row.User;
    return {u ? u->UserName : none, u ? u->Dept : none, u ? u->AgreeNum : none, row.m_zhUser, row.m_trkNum,
            row.AreaName,           row.m_strFxs};
}

TqvCallTextLimits::TqvCallTextLimits(TADOConnection *connection, const QString &table)
{
    const TTableInfo info = ConnectionOrDefault(connection)->ForCurrentThread()->CachedTableInfo(table);
    for (int i = 0; i < ctCallTexts; ++i)
        m_limits[static_cast<size_t>(i)] = TextLimit(info, kCallTextColumns[i].column);
    // These four are kept apart from m_limits because their texts are never cut, only tested by
    // DecidingTextTooLong.
    m_phone = TextLimit(info, "PhoneNum");
    m_called = TextLimit(info, "callNum");
    m_account = TextLimit(info, "Account");
    m_duration = TextLimit(info, "Duration");
}

QStringView TqvCallTextLimits::Cut(TCallText text, QStringView value) const
{
    const int limit = m_limits[static_cast<size_t>(text)];
    // The result views the caller's own characters, so that text must live as long as the result
    // is used.
    return LongerThan(value, limit) ? LeadingCharacters(value, limit) : value;
}

QStringList TqvCallTextLimits::CutParts(const TCallTexts &texts) const
{
    QStringList parts;
    for (int i = 0; i < ctCallTexts; ++i) {
        const int limit = m_limits[static_cast<size_t>(i)];
        const QStringView text = texts[static_cast<size_t>(i)];
        // The same test as in Cut, so a part is listed exactly when its text is shortened. The
        // notice gives the full length and the number of characters kept.
        if (LongerThan(text, limit))
            parts << QStringLiteral("%1（%2 个字符，存前 %3 个）")
                         .arg(QString::fromUtf8(kCallTextColumns[i].caption))
                         .arg(TextCharacters(text.toString()))
                         .arg(limit);
    }
    return parts;
}

bool TqvCallTextLimits::DecidingTextTooLong(const TqvRatedRow &row) const
{
    // A shortened number, account or duration would be a different one, so the bulk path refuses
    // the row instead of cutting it.
    return LongerThan(row.m_zj, m_phone) || LongerThan(row.m_bj, m_called) || LongerThan(row.m_zh, m_account) ||
           LongerThan(row.m_strThsc, m_duration);
}

TRatedHd CallAsStored(const TRatedHd &call, const TqvCallTextLimits &limits, QStringList *cut)
{
    TRatedHd row = call;
    // Taken from the untouched call and not from row, so that writing into row below does not
    // disturb the texts being read.
    const TCallTexts texts = DescriptiveTexts(call);
    if (cut)
        *cut = limits.CutParts(texts);
    QString *targets[ctCallTexts] = {&row.User.UserName, &row.User.Dept, &row.User.AgreeNum, &row.m_zhUser,
                                     &row.m_trkNum,      &row.AreaName,  &row.m_strFxs};
    for (int i = 0; i < ctCallTexts; ++i) {
        const QStringView kept = limits.Cut(static_cast<TCallText>(i), texts[static_cast<size_t>(i)]);
        // A cut text is always shorter in units, so comparing sizes is enough to find it; the
        // others keep the copy they already have.
        if (kept.size() != texts[static_cast<size_t>(i)].size())
            *targets[i] = kept.toString();
    }
    return row;
}

QString CallTextCutNotice(const QString &caller, const QString &called, const QString &start, const QStringList &cut)
{
    return QStringLiteral("话单的%1过长，已截短保存：主叫 %2，被叫 %3，起始 %4")
        .arg(cut.join(QStringLiteral("、")), caller, called, start);
}

// --- TqvHuaDanStore -----------------------------------------------------------------------------------

TqvHuaDanStore::TqvHuaDanStore(TADOConnection *connection) : m_connection(ConnectionOrDefault(connection)) {}

int TqvHuaDanStore::WriteCall(TADOConnection *conn, const TRatedHd &call, QStringList &cut)
{
    // The widths come from the table this kind of call is stored in, since the call tables need
    // not agree on them.
    const QString table = HuaDanTableOfKind(call.m_hdKind);
    const TRatedHd row = CallAsStored(call, TqvCallTextLimits(conn, table), &cut);
    InsertHuaDan(conn, row, table);
    // The business-hall record is written on the same connection, so it stands or falls with the
    // call row. Its number is handed on for the print-out; other phones give 0.
    return row.User.bYingYeTing ? StoreYytRecord(conn, row) : 0;
}

// To be called only once the call's transaction is committed: it sends notices and prints, which a
// rollback could not take back.
void TqvHuaDanStore::AfterCommit(const TRatedHd &call, int lsh, const QStringList &cut)
{
    if (!cut.isEmpty())
        NotifyRatingStatus(
            TqvRatingEvent::TextCut,
            CallTextCutNotice(call.m_zj, call.m_bj, call.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), cut));
    if (call.User.Rule.BAutoYueTongJi) {
        // Copied so that the mutex is free again before the sink runs.
        TYueTongJiJobSink sink;
        {
            QMutexLocker lock(&g_jobSinkLock);
            sink = g_jobSink;
        }
        if (sink) {
            int year = 0, month = 0;
            YueTongJiMonthOf(call.m_qssj, call.User.Rule.Ri, year, month);
            sink(call.User, year, month);
        }
    }
    // A print-out needs the number that WriteCall got for the record; 0 means there is none.
    if (call.User.bYingYeTing && lsh > 0)
        PrintYytRecord(call, lsh);
}

// The result has one entry per call, in the order given. Failures to write do not raise; they end
// as false with a reason in m_lastReasons.
std::vector<bool> TqvHuaDanStore::Store(const std::vector<TRatedHd> &calls)
{
    const size_t n = calls.size();
    std::vector<bool> stored(n, false);
    std::vector<int> lsh(n, 0);
    std::vector<QString> reasons(n);
    std::vector<QStringList> cuts(n);
    if (n == 0)
        return stored;
    TADOConnection *conn = m_connection->ForCurrentThread();

    // First pass: the whole batch in one transaction, no save points; almost every batch ends here (a failure
    // rolls it back as it leaves the scope).
    bool done = false;
    try {
        TqvTransaction batch(conn);
        // Taken after the transaction has begun, since it lasts only as long as that.
        LockCallsForStore(conn);
        for (size_t i = 0; i < n; ++i)
            lsh[i] = WriteCall(conn, calls[i], cuts[i]);
        batch.Commit();
        done = true;
        // Set only after the commit, so a failure on the way leaves each call marked as not stored
        // for the second pass.
        std::fill(stored.begin(), stored.end(), true);
    } catch (const std::exception &) {
    }

    // Second pass: a save point per call, so that one call that cannot be written does not hold back the
    // others.
    if (!done) {
        // Numbers from the first pass belong to records that were rolled back and must not reach
        // the print-out.
        std::fill(lsh.begin(), lsh.end(), 0);
        try {
            TqvTransaction batch(conn);
            LockCallsForStore(conn);
            for (size_t i = 0; i < n; ++i) {
                // Nested in the batch's transaction: its rollback undoes this call alone, and its
                // commit is final only when the batch commits.
                TqvTransaction one(conn);
                try {
                    lsh[i] = WriteCall(conn, calls[i], cuts[i]);
                    one.Commit();
                    stored[i] = true;
                } catch (const std::exception &e) {
                    // Rolled back at once, so that the connection can go on with the next call.
                    one.Rollback();
                    reasons[i] = ErrorText(e);
                }
            }
            batch.Commit();
        } catch (const std::exception &e) {
            // The batch itself failed, so calls already marked as stored are lost too. If the
            // second of three calls was refused and the commit then fails, the first and third get
            // the commit's error and the second keeps its own reason.
            for (size_t i = 0; i < n; ++i)
                if (stored[i] || reasons[i].isEmpty()) {
                    stored[i] = false;
                    reasons[i] = QStringLiteral("保存话单时出错：\r\n") + ErrorText(e);
                }
        }
    }

    // Written after the transactions have ended, when the outcome of each call is final.
    for (size_t i = 0; i < n; ++i)
        if (!stored[i])
            RejectHd(calls[i].Record, calls[i].Kind, QStringLiteral("store"), reasons[i]);
    for (size_t i = 0; i < n; ++i) {
        if (!stored[i])
            continue;
        // The row is already committed, so an error here is only reported; it neither turns the
        // result to false nor stops the work for the remaining calls.
        try {
            AfterCommit(calls[i], lsh[i], cuts[i]);
        } catch (const std::exception &e) {
            NotifyRatingStatus(TqvRatingEvent::AfterStoreFailed,
                               QStringLiteral("话单已保存（主叫 %1），但月统计或营业厅打印出错：\r\n%2")
                                   .arg(calls[i].m_zj, ErrorText(e)));
        }
    }
    // The exchange's clock, by the batch's latest end: one read of the server's present a batch.
    const TRatedHd *latest = nullptr;
    QDateTime latestEnd;
    for (size_t i = 0; i < n; ++i) {
        // A call that starts at 10:00:00 and lasts 90 seconds ends at 10:01:30. Rejected calls and
        // invalid times are passed over, and of equal ends the first one is kept.
        const QDateTime end = calls[i].m_qssj.addSecs(calls[i].m_thsc);
        if (stored[i] && end.isValid() && (!latest || end > latestEnd)) {
            latest = &calls[i];
            latestEnd = end;
        }
    }
    if (latest)
        NoteStoredCallsEnd(latestEnd, latest->m_zj);
    // Kept for StoreOne, which turns the reason into an exception. An empty batch returns earlier
    // and leaves the former reasons in place.
    m_lastReasons = reasons;
    return stored;
}

void TqvHuaDanStore::StoreOne(const TRatedHd &call)
{
    const std::vector<bool> stored = Store({call});
    // By now Store has already put the call into the rejected-records file; the exception only
    // tells the caller as well.
    if (!stored.front())
        throw Exception(m_lastReasons.front());
}

void StoreRatedRecord(THuaDan &rater)
{
    // An unrated record has no charge or table yet, so it is refused before the database is
    // touched.
    if (!rater.IsRated())
        throw Exception(QStringLiteral("话单尚未计费，不能保存。"));
    TqvHuaDanStore().StoreOne(rater.RatedCall());
}

// --- Schema -------------------------------------------------------------------------------------------

void AddAccountUserColumns()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    // The column type depends on the database in use, so the dialect supplies its definition.
    const QString definition = sqldialect::NoCaseText(dmConnect->Dialect());
    for (const char *table :
         {"gjhd", "gnhd", "iphd", "teshuhuadan", "pthd", "Cominghd", "Wakehd", "nxhd", "hdChaXun"}) {
        const QString name = QLatin1String(table);
        // A database may lack some of these tables. Those are skipped, and AddFieldIfMissing lets
        // the step run again without harm to columns already there.
        if (dmConnect->TableExists(name))
            dmConnect->AddFieldIfMissing(name, QStringLiteral("AccountUser"), definition);
    }
}

void AddCallTableIndexes()
{
    if (!dmConnect || !g_SqlFunc)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    // The names are the program's own call tables, never input.
    for (const char *table : {"gjhd", "gnhd", "IPhd", "teshuhuadan", "pthd", "Cominghd", "Wakehd", "nxhd"}) {
        const QString name = QLatin1String(table);
        // IF NOT EXISTS makes a repeated run do nothing. The index serves searches for one caller
        // within a period, with the equality column before the range column.
        if (dmConnect->TableExists(name))
            g_SqlFunc->ExecSql(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_PhoneNum_startDateTime ON %1 "
                                              "(PhoneNum, startDateTime)")
                                   .arg(name));
    }
}

void RegisterCallAccountingUpgrade()
{
    // The three parts run in this order; an exception in one keeps the later ones from running.
    RegisterUpgradeStep(TqvUpgradeStep::CallAccounting, [] {
        AddAccountUserColumns();
        AddCallTableIndexes();
        AddYueJieSuanUniqueKey();
    });
}

// --- Column set-ups -----------------------------------------------------------------------------------

void SetupHuaDanColumns(TDataSet *ds)
{
    // Must be matched by EnableControls on each way out, hence the catch-all below that enables
    // them and passes the error on.
    ds->DisableControls();
    try {
        // Uses the field without a null test, so it is meant for columns that each call listing
        // has. BAccount and AccountUser are looked up with FindField instead, because a data set
        // may come without them.
        auto req = [&](const char *name, const char *label, int width) {
            TField *f = ds->FieldByName(QLatin1String(name));
            f->SetDisplayLabel(QString::fromUtf8(label));
            f->SetDisplayWidth(width);
            return f;
        };
        req("PhoneNum", "主叫号码", 12);
        req("UserName", "用户名称", 12);
        if (TField *f = ds->FindField(QStringLiteral("BAccount"))) {
            f->SetDisplayLabel(QStringLiteral("帐号话单"));
            f->SetDisplayWidth(4);
            f->SetAlignment(taCenter);
            f->OnGetText = &TdmConnect::BooleanGetText;
        }
        req("Account", "帐号", 12);
        if (TField *f = ds->FindField(QStringLiteral("AccountUser"))) {
            f->SetDisplayLabel(QStringLiteral("帐号用户"));
            f->SetDisplayWidth(14);
        }
        req("AgreeNum", "合同号", 12);
        req("Dept", "部门名称", 12);
        req("Trk", "中继", 4);
        req("callNum", "被叫号码", 20);
        req("callPlace", "被叫地点", 20);
        req("startDateTime", "起始日期时间", 20);
        req("Duration", "通话时长", 10)->SetAlignment(taRightJustify);
        req("coefficient", "收费系数", 4);
        TField *money = req("callMoney", "话费", 10);
        money->SetAlignment(taRightJustify);
        money->OnGetText = &CallMoneyGetText; // the charge as shown, rounded once
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

namespace {

void AddHuaDanFields(TqvStrItems<TQvCXField> &fields, const QStringList &names)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    TADOQuery q(dmConnect->ADOConnection.get());
    // The condition is never true: the query brings the columns of a call table without reading a
    // call.
    q.SQL.SetText(QStringLiteral(" select * from pthd where 1 = 0 "));
    q.Open();
    try {
        // Run first, so that the fields carry their captions when they are added.
        SetupHuaDanColumns(&q);
        for (int i = 0; i < q.FieldCount(); ++i) {
            TField *f = q.Fields()[i];
            if (!f->Visible())
                continue;
            // Names are compared without regard to case, so CallNum finds the column callNum. The
            // fields are added in the order of the table's columns, not of the names, and a name
            // without a column is silently left out.
            for (const QString &name : names)
                if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                    AddCXField(f, fields);
        }
    } catch (...) {
        // Closed here as well, so that an error does not leave the query open while it is passed
        // on.
        q.Close();
        throw;
    }
    q.Close();
}

} // namespace

void AddHuaDanQueryFields(TqvStrItems<TQvCXField> &fields)
{
    AddHuaDanFields(fields, {QStringLiteral("PhoneNum"), QStringLiteral("UserName"), QStringLiteral("CallNum"),
                             QStringLiteral("callPlace"), QStringLiteral("Dept"), QStringLiteral("Trk"),
                             QStringLiteral("AgreeNum"), QStringLiteral("Account"), QStringLiteral("callMoney")});
}

void AddHuaDanUserFields(TqvStrItems<TQvCXField> &fields)
{
    AddHuaDanFields(fields, {QStringLiteral("PhoneNum"), QStringLiteral("UserName"), QStringLiteral("Dept"),
                             QStringLiteral("AgreeNum")});
}

void QueueYueTongJiJob(const TPhoneUser &user, int year, int month)
{
    TYueTongJiJobSink sink;
    {
        QMutexLocker lock(&g_jobSinkLock);
        sink = g_jobSink;
    }
    // Without a sink the job is dropped silently. The sink runs in the caller's thread, and its
    // exceptions reach the caller.
    if (sink)
        sink(user, year, month);
}
