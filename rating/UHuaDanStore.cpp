#include "rating/UHuaDanStore.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/USqlDialect.h"
#include "rating/UHdRejectFile.h"
#include "rating/URatingDb.h"
#include "rating/UYinYeTing.h"
#include "rating/UYueJieSuan.h"

#include <QMutex>
#include <QMutexLocker>

using ratingdb::ConnectionOrDefault;
using ratingdb::ErrorText;
using ratingdb::StoredText;

namespace {

QMutex g_jobSinkLock;
TYueTongJiJobSink g_jobSink;

// The first key of the calls' bill lock (the second is 0).
constexpr int kCallBillLockClass = 20212;

void LockCalls(TADOConnection *connection, bool shared)
{
    TADOConnection *conn = ConnectionOrDefault(connection)->ForCurrentThread();
    if (!conn->IsPostgres())
        return;
    conn->Execute(
        QStringLiteral(" select %1(%2, 0) ")
            .arg(shared ? QStringLiteral("pg_advisory_xact_lock_shared") : QStringLiteral("pg_advisory_xact_lock"))
            .arg(kCallBillLockClass));
}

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
    if (day >= (days > 0 ? qBound(1, settlementDay, days) : settlementDay) && ++month > 12) {
        month = 1;
        ++year;
    }
}

void LockCallsForStore(TADOConnection *connection)
{
    LockCalls(connection, true);
}

void LockCallsForBill(TADOConnection *connection)
{
    LockCalls(connection, false);
}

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
        throw Exception(QStringLiteral("追加话单时出错，电话号码:%1,\r\n%2").arg(call.m_zj, e.Message()));
    }
}

// --- TqvHuaDanStore -----------------------------------------------------------------------------------

TqvHuaDanStore::TqvHuaDanStore(TADOConnection *connection) : m_connection(ConnectionOrDefault(connection)) {}

int TqvHuaDanStore::WriteCall(TADOConnection *conn, const TRatedHd &call)
{
    InsertHuaDan(conn, call, HuaDanTableOfKind(call.m_hdKind));
    return call.User.bYingYeTing ? StoreYytRecord(conn, call) : 0;
}

void TqvHuaDanStore::AfterCommit(const TRatedHd &call, int lsh)
{
    if (call.User.Rule.BAutoYueTongJi) {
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
    if (call.User.bYingYeTing && lsh > 0)
        PrintYytRecord(call, lsh);
}

std::vector<bool> TqvHuaDanStore::Store(const std::vector<TRatedHd> &calls)
{
    const size_t n = calls.size();
    std::vector<bool> stored(n, false);
    std::vector<int> lsh(n, 0);
    std::vector<QString> reasons(n);
    if (n == 0)
        return stored;
    TADOConnection *conn = m_connection->ForCurrentThread();

    // First pass: the whole batch in one transaction, no save points; almost every batch ends here (a failure
    // rolls it back as it leaves the scope).
    bool done = false;
    try {
        TqvTransaction batch(conn);
        LockCallsForStore(conn);
        for (size_t i = 0; i < n; ++i)
            lsh[i] = WriteCall(conn, calls[i]);
        batch.Commit();
        done = true;
        std::fill(stored.begin(), stored.end(), true);
    } catch (const std::exception &) {
    }

    // Second pass: a save point per call, so that one call that cannot be written does not hold back the
    // others.
    if (!done) {
        std::fill(lsh.begin(), lsh.end(), 0);
        try {
            TqvTransaction batch(conn);
            LockCallsForStore(conn);
            for (size_t i = 0; i < n; ++i) {
                TqvTransaction one(conn);
                try {
                    lsh[i] = WriteCall(conn, calls[i]);
                    one.Commit();
                    stored[i] = true;
                } catch (const std::exception &e) {
                    one.Rollback();
                    reasons[i] = ErrorText(e);
                }
            }
            batch.Commit();
        } catch (const std::exception &e) {
            for (size_t i = 0; i < n; ++i)
                if (stored[i] || reasons[i].isEmpty()) {
                    stored[i] = false;
                    reasons[i] = QStringLiteral("保存话单时出错：\r\n") + ErrorText(e);
                }
        }
    }

    for (size_t i = 0; i < n; ++i)
        if (!stored[i])
            RejectHd(calls[i].Record, calls[i].Kind, QStringLiteral("store"), reasons[i]);
    for (size_t i = 0; i < n; ++i) {
        if (!stored[i])
            continue;
        try {
            AfterCommit(calls[i], lsh[i]);
        } catch (const std::exception &e) {
            NotifyRatingStatus(TqvRatingEvent::AfterStoreFailed,
                               QStringLiteral("话单已保存（主叫 %1），但月统计或营业厅打印出错：\r\n%2")
                                   .arg(calls[i].m_zj, ErrorText(e)));
        }
    }
    m_lastReasons = reasons;
    return stored;
}

void TqvHuaDanStore::StoreOne(const TRatedHd &call)
{
    const std::vector<bool> stored = Store({call});
    if (!stored.front())
        throw Exception(m_lastReasons.front());
}

void StoreRatedRecord(THuaDan &rater)
{
    if (!rater.IsRated())
        throw Exception(QStringLiteral("话单尚未计费，不能保存。"));
    TqvHuaDanStore().StoreOne(rater.RatedCall());
}

// --- Schema -------------------------------------------------------------------------------------------

void AddAccountUserColumns()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    const QString definition = sqldialect::NoCaseText(dmConnect->Dialect());
    for (const char *table :
         {"gjhd", "gnhd", "iphd", "teshuhuadan", "pthd", "Cominghd", "Wakehd", "nxhd", "hdChaXun"}) {
        const QString name = QLatin1String(table);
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
        if (dmConnect->TableExists(name))
            g_SqlFunc->ExecSql(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_PhoneNum_startDateTime ON %1 "
                                              "(PhoneNum, startDateTime)")
                                   .arg(name));
    }
}

void RegisterCallAccountingUpgrade()
{
    RegisterUpgradeStep(TqvUpgradeStep::CallAccounting, [] {
        AddAccountUserColumns();
        AddCallTableIndexes();
        AddYueJieSuanUniqueKey();
    });
}

// --- Column set-ups -----------------------------------------------------------------------------------

void SetupHuaDanColumns(TDataSet *ds)
{
    ds->DisableControls();
    try {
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
        money->OnGetText = &TdmConnect::CurrencyGetText;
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
    q.SQL.SetText(QStringLiteral(" select * from pthd where 1 = 0 "));
    q.Open();
    try {
        SetupHuaDanColumns(&q);
        for (int i = 0; i < q.FieldCount(); ++i) {
            TField *f = q.Fields()[i];
            if (!f->Visible())
                continue;
            for (const QString &name : names)
                if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                    AddCXField(f, fields);
        }
    } catch (...) {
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
    if (sink)
        sink(user, year, month);
}
