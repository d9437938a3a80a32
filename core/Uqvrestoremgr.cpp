/*
 * Replaces the data of the current account set with the tables saved in a backup folder, either
 * with questions to the operator (Restore) or without them for initial data (RestoreInitialData).
 * Both stop when CountBackupFiles finds nothing and otherwise hand over to ReplaceData. There a
 * list of Plan records, built before anything changes, carries each table's file and column
 * matching across the dropping and re-creating of the tables into the fill, where
 * TqvBackupFileReader yields rows and TRowWriter binds them. A failing table is undone by itself;
 * if the run then stops, the outer transaction is undone as well.
 */
#include "core/Uqvrestoremgr.h"

#include "core/ULoginUser.h"
#include "core/UQvBackupMgr.h"
#include "core/USchemaFunctions.h"
#include "core/UdmConnect.h"
#include "core/UqvBackupFile.h"
#include "core/UqvDbAccountSets.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UqvBulkInsert.h"
#include "ui/UqvProgressBar.h"
#include "ui/Uqvdatetimefunc.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <memory>
#include <optional>

namespace {

// Counts living TqvRestoreMgr objects, not calls of ReplaceData: a manager that is built but idle
// counts as 1. Atomic, so other threads may read it without a lock.
std::atomic<int> g_runningRestores{0};

bool IsSystemName(const QString &name)
{
    return name.contains(QLatin1String("dbo.sys"), Qt::CaseInsensitive);
}

// The table's file in the backup folder; the name is compared ignoring case, as the server lists its
// tables in lower case and the embedded database as they were created.
QString FileOf(const QString &folder, const QString &table)
{
    // The exact name is tried first and the folder listed only when that fails. With no match the
    // exact path comes back although no such file exists, so callers must test isFile themselves.
    const QString wanted = QStringLiteral("dbo.") + table;
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return dir.filePath(wanted);
}

int IndexOfName(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QString kFieldValueError =
    QStringLiteral("如果是恢复字段值时出错，有可能是备份数据的版本和当前版本相差太大的原因。\r\n\r\n");

// Writes the rows of one table through one prepared statement: on SQLite a bulk statement under the
// connection's handle, on the server a prepared query. Each value goes in by its kind (Put); on SQLite with
// the storage class the program has always written: Null, a null text and a null byte string NULL; Int and
// Bool integer (Bool 0/1); Double real; Bytes blob; every other kind text, a date-time without a trailing
// ".000". The server gets text (its input functions read every kind), byte strings excepted.
class TRowWriter {
public:
    // A statement that fails to prepare on the server raises here, before any row is read. The two
    // holders exclude each other: m_bulk set means SQLite, null means server, and Write and Put
    // choose by that.
    TRowWriter(TADOConnection *conn, bool server, const QString &sql, int columns)
    {
        if (server) {
            m_query = std::make_unique<QSqlQuery>(conn->Database());
            if (!m_query->prepare(sql))
                throw Exception(m_query->lastError().text());
        } else {
            m_bulk = std::make_unique<TqvBulkStatement>(conn, sql);
            // Sized once for all columns, so Put only replaces elements and the buffers of values
            // already bound for this row do not move.
            m_texts.resize(columns);
            m_bytes.resize(columns);
        }
    }

    // Writes the row's values of `sourceIndex`, in order; raises the database's text on failure.
    void Write(const QVector<TqvBackupValue> &row, const QList<int> &sourceIndex)
    {
        // The position in sourceIndex is the placeholder, its content the backup column. With
        // sourceIndex {2, 0} and the row (a, b, c), placeholder 0 gets c and placeholder 1 gets a;
        // b is not written.
        for (int i = 0; i < sourceIndex.size(); ++i)
            Put(i, row[sourceIndex[i]]);
        if (m_bulk) {
            try {
                m_bulk->Exec();
            } catch (const Exception &e) {
                throw Exception(kFieldValueError + e.Message());
            }
        } else if (!m_query->exec()) {
            throw Exception(kFieldValueError + m_query->lastError().text());
        }
    }

private:
    void Put(int i, const TqvBackupValue &v)
    {
        switch (v.kind) {
        case TqvBackupValueKind::Null:
            return m_bulk ? m_bulk->BindNull(i) : m_query->bindValue(i, QVariant());
        case TqvBackupValueKind::Bytes:
            if (!m_bulk)
                return m_query->bindValue(i, v.value.toByteArray());
            // Copied into the member first because the bind works on that buffer until Exec; a
            // temporary would be gone by then. A null array becomes NULL, an empty one that is not
            // null stays a blob.
            m_bytes[i] = v.value.toByteArray();
            return m_bytes[i].isNull() ? m_bulk->BindNull(i) : m_bulk->BindBytes(i, m_bytes[i]);
        case TqvBackupValueKind::Int:
            return m_bulk ? m_bulk->BindInt(i, v.value.toLongLong())
                          : m_query->bindValue(i, QString::number(v.value.toLongLong()));
        case TqvBackupValueKind::Double:
            // 17 significant digits are enough for every double to read back as the same value;
            // with fewer, the server could store a neighbouring number.
            return m_bulk ? m_bulk->BindDouble(i, v.value.toDouble())
                          : m_query->bindValue(i, QString::number(v.value.toDouble(), 'g', 17));
        case TqvBackupValueKind::Bool:
            return m_bulk ? m_bulk->BindBool(i, v.value.toBool())
                          : m_query->bindValue(i, v.value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        default:
            break;
        }
        if (!m_bulk)
            return m_query->bindValue(i, v.value.toString());
        m_texts[i] = v.value.toString();
        // A view, so cutting the tail leaves the kept string alone and copies nothing:
        // "10:20:30.000" is bound as "10:20:30", while "10:20:30.250" keeps its fraction.
        QStringView text = m_texts[i];
        if (v.kind == TqvBackupValueKind::DateTime && text.endsWith(QLatin1String(".000")))
            text.chop(4);
        // Asks the string and not the view, so that a null text becomes NULL and an empty one
        // stays an empty text.
        return m_texts[i].isNull() ? m_bulk->BindNull(i) : m_bulk->BindText(i, text);
    }

    // The texts and byte strings bound on SQLite, kept until the row is written (declared first: they
    // outlive the statement).
    QVector<QString> m_texts;
    QVector<QByteArray> m_bytes;
    std::unique_ptr<TqvBulkStatement> m_bulk;
    std::unique_ptr<QSqlQuery> m_query;
};

} // namespace

// What the fill needs to know about one table, worked out while the old tables still exist.
// destColumns and sourceIndex run in parallel and must grow together: {A, B} with {3, 0} fills A
// from backup column 3 and B from column 0.
struct TqvRestoreMgr::Plan {
    QString table;
    QString file;
    QStringList destColumns;
    QList<int> sourceIndex; // per destination column, the backup column
};

// Governs only the filling. ReplaceData still drops and re-creates these tables, except User,
// which its drop loop passes over, so User keeps its present rows.
bool IsRestoreSkippedTable(const QString &table)
{
    static const QStringList skipped{QStringLiteral("User"),
                                     QStringLiteral("HdChaXun"),
                                     QStringLiteral("HdTongJi"),
                                     QStringLiteral("XiaoFeiMingXiMaster"),
                                     QStringLiteral("XiaoFeiMingXiDetail"),
                                     QStringLiteral("JieZhangRiBao"),
                                     QStringLiteral("RiBaoBiao")};
    return IndexOfName(skipped, table.trimmed()) >= 0;
}

int GetRunningRestoreCount()
{
    return g_runningRestores.load();
}

TqvRestoreMgr::TqvRestoreMgr() : SafetyBackupDir(qvfolders::InProgramFolder(QStringLiteral("RestoreSafety")))
{
    ++g_runningRestores;
}

TqvRestoreMgr::~TqvRestoreMgr()
{
    --g_runningRestores;
}

QString TqvRestoreMgr::TableFailureText(const QString &table, const QString &error)
{
    // Without an application object the text is still built, with an empty address.
    const QString email = g_App ? g_App->GetSupportEmail() : QString();
    // Both values go in with one arg call, so a "%1" inside the database's error text is not taken
    // for a placeholder. The address is filled into its own literal before the pieces are joined,
    // for the same reason.
    return QStringLiteral(" Table Name:%1\r\n\r\n%2,\r\n\r\n").arg(table, error) +
           QStringLiteral("    您可以将备份数据压缩后发Email给我们，") +
           QStringLiteral("或请经销商和代理发Email给我们，如果数据还可以被恢复，") +
           QStringLiteral("我们会将恢复好的数据Email给您。\r\n\r\n") +
           QStringLiteral("   我们的Email地址是：%1\r\n\r\n").arg(email) +
           QStringLiteral("是否继续恢复剩余的备份表数据？");
}

// Tests only that a file is there under the table's current name; its content is checked later by
// ReplaceData.
int TqvRestoreMgr::CountBackupFiles(const QString &folder)
{
    QStringList names;
    dmConnect->ADOConnection->GetTableNames(names);
    int count = 0;
    for (QString name : std::as_const(names)) {
        name = name.trimmed();
        if (IsSystemName(name) || name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
            continue;
        if (QFileInfo(FileOf(folder, name)).isFile())
            ++count;
    }
    return count;
}

bool TqvRestoreMgr::ConfirmRestore(const QString &folder)
{
    // The backup folder carries its own account description; a missing entry falls back to the
    // default given here. The two accounts are only shown side by side, and a difference does not
    // stop the restore by itself.
    TIniFile ini(QDir(folder).filePath(QStringLiteral("DBAccount.ini")));
    const QString name =
        ini.ReadString(QStringLiteral("CurDBAccount"), QStringLiteral("AccountName"), QStringLiteral("默认帐套"));
    const QString db =
        ini.ReadString(QStringLiteral("CurDBAccount"), QStringLiteral("DataBaseName"), QStringLiteral("TesmoraDULV"));
    const QString text = QStringLiteral("备份帐套信息：\r\n    帐套名称：\"") + name +
                         QStringLiteral("\"; \r\n    数据库名：\"") + db +
                         QStringLiteral("\"。\r\n\r\n当前帐套信息：\r\n    帐套名称：\"") + g_DbAccount.AccountName +
                         QStringLiteral("\"; \r\n    数据库名：\"") + g_DbAccount.DataBaseName +
                         QStringLiteral("\"。\r\n\r\n请确认要将备份帐套的数据恢复为当前使用的帐套数据吗？");
    return QvAsk(text, TqvMsgButtons::OkCancel, TqvMsgIcon::Question);
}

bool TqvRestoreMgr::Restore(const QString &folder)
{
    m_folder = folder;
    // Comes before all questions, so a wrongly chosen folder is refused without asking the
    // operator to confirm anything.
    if (CountBackupFiles(folder) == 0) {
        QvTell(QStringLiteral("目录 \"%1\" 没有所需备份可供恢复，请选择含所需数据的备份目录.").arg(folder));
        return false;
    }
    if (dmConnect->IsServerMode()) {
        if (!ConfirmRestore(folder))
            return false;
        if (!QvAsk(QStringLiteral("请确认其他操作员已退出帐套 \"%1\"，确认继续吗？").arg(g_DbAccount.AccountName),
                   TqvMsgButtons::YesNo))
            return false;
    }
    if (!QvAsk(QStringLiteral("恢复数据将覆盖当前帐套的所有数据，确认继续吗？"), TqvMsgButtons::YesNo))
        return false;
    QElapsedTimer clock;
    // Started after the opening questions, so the time reported at the end leaves out the wait for
    // their answers.
    clock.start();
    try {
        ReplaceData(folder, true);
    } catch (const Exception &e) {
        QvTell(e.Message(), TqvMsgIcon::Warning);
        return false;
    }
    // Reached only when ReplaceData returned normally. The reset has to follow the replacement, as
    // it is meant for the restored data.
    if (InitSysAdminPwd)
        ResetAdministrator();
    QvTell(QStringLiteral("数据恢复和升级完毕，共耗时：%1 。")
               .arg(SecondsToText(static_cast<std::uint64_t>(clock.elapsed() / 1000))));
    return true;
}

QString TqvRestoreMgr::ReplaceData(const QString &folder, bool askOnTableFailure)
{
    TdmConnect &dm = *dmConnect;
    const bool server = dm.Dialect() == TSqlDialect::Postgres;
    const QString database = g_DbAccount.DataBaseName;
    // The table list, the column matching and the safety backup below must all concern the
    // account's own database, so the connection is put on it first.
    if (server)
        g_SqlFunc->UseDatabase(database);
    TADOConnection *conn = dm.ADOConnection.get();

    std::unique_ptr<TqvProgressBar> progress;
    // Widgets need a QApplication. Under a plain core application the pointer stays null, which is
    // why each use of the bar tests it.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        progress = std::make_unique<TqvProgressBar>(nullptr, 0, 1);
    // Returns only when the work is to go on; otherwise it raises the full failure text. Callers
    // can therefore simply continue after it. The bar is taken down while the question is open and
    // built anew afterwards.
    const auto askGoOn = [&](const QString &table, const QString &error) {
        const QString text = TableFailureText(table, error);
        if (!askOnTableFailure)
            throw Exception(text);
        progress.reset();
        if (!QvAsk(text, TqvMsgButtons::YesNo))
            throw Exception(text);
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            progress = std::make_unique<TqvProgressBar>(nullptr, 0, 1);
    };

    // 1. Every file read and checked, every table matched, before anything changes.
    TIniFile fieldMap(qvfolders::InResourceFolder(QStringLiteral("FieldMap.ini")));
    QStringList names;
    conn->GetTableNames(names);
    QList<Plan> plans;
    for (QString table : std::as_const(names)) {
        table = table.trimmed();
        if (table.isEmpty() || IsSystemName(table) || IsRestoreSkippedTable(table) || dm.IsView(table))
            continue;
        QString file = FileOf(folder, table);
        // The name the file's header must carry. For a table T whose OrgTblName is OldT, with no
        // file of its own, the file is dbo.OldT and the header has to say OldT, not T.
        QString savedAs = table;
        if (!QFileInfo(file).isFile()) {
            const QString old = fieldMap.ReadString(table, QStringLiteral("OrgTblName"), QString()).trimmed();
            if (old.isEmpty() || !QFileInfo(FileOf(folder, old)).isFile())
                continue; // the table stays empty
            file = FileOf(folder, old);
            savedAs = old;
        }
        if (progress)
            progress->StepIt(QStringLiteral("正在检查：") + table + QStringLiteral(",请稍候......"));
        TqvBackupFileReader::Validate(file); // raises: the whole restore is refused
        TqvBackupFileReader header(file);
        // Catches a file that was renamed or copied over another: its rows would otherwise go into
        // the wrong table wherever column names happen to agree.
        if (header.Table().compare(savedAs, Qt::CaseInsensitive) != 0)
            throw EqvBackupFileError(
                QStringLiteral("备份文件 \"%1\" 保存的是表 %2 的数据，与文件名不符。").arg(file, header.Table()));
        Plan plan;
        plan.table = table;
        plan.file = file;
        // Taken from the table as it stands before the drop. The insert built from it later needs
        // the creation scripts to produce these columns again.
        const TTableInfo info = conn->TableInfo(table);
        for (const TColumnInfo &column : info.columns) {
            // The column's own name wins; FieldMap.ini is asked only when the backup lacks it.
            // Backup columns that no current column asks for are silently left out.
            int source = IndexOfName(header.Columns(), column.name);
            if (source < 0) {
                const QString mapped = fieldMap.ReadString(table, column.name, QString()).trimmed();
                if (!mapped.isEmpty())
                    source = IndexOfName(header.Columns(), mapped);
            }
            if (source < 0)
                continue; // keeps its default
            plan.destColumns << column.name;
            plan.sourceIndex << source;
        }
        if (plan.destColumns.isEmpty()) {
            // Going on leaves the table out of the plans, so it is re-created but not filled.
            askGoOn(table, QStringLiteral("可能是备份数据的版本和当前版本相差太大的原因，") +
                               QStringLiteral("没有找到备份数据中对应的字段。"));
            continue;
        }
        plans << plan;
    }

    // 2. The safety backup of the data as it is.
    QString safety;
    // Stands after the checks, so a refused backup costs no safety copy, and before the first
    // drop, so a failure here can truthfully report unchanged data.
    if (TakeSafetyBackup) {
        try {
            safety = BackupTablesTo(CurrentAccountConnectionString(), SafetyBackupDir, dm.GetServerTime());
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("恢复前备份当前数据失败，数据没有改动：\r\n") + e.Message());
        }
    }

    // 3. Drop, re-create and fill in one transaction.
    dm.CloseConnection();
    if (server) {
        g_SqlFunc->UseDatabase(database);
        dm.EnsureServerExtensions();
    }
    // Listed again for the drop loop, which also takes the views and the skipped tables that the
    // planning loop passed over.
    conn->GetTableNames(names);
    std::optional<TqvBulkSettings> bulk;
    // The outer transaction spans everything from the first drop to the last row. This works
    // because both SQLite and PostgreSQL can roll back the dropping and creating of tables.
    conn->BeginTrans();
    try {
        for (const QString &name : std::as_const(names)) {
            if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
                continue;
            g_SqlFunc->ExecSql((dm.IsView(name) ? QStringLiteral(" Drop View ") : QStringLiteral(" Drop Table ")) +
                               name);
        }
        const QString scripts = dm.ScriptDataDir();
        QStringList files;
        // The scripts run in the order ListFiles gives. A script that fails ends the whole restore
        // through the outer handler; there is no question for it.
        ListFiles(scripts, files);
        for (const QString &file : std::as_const(files))
            RunSqlScriptFile(*g_SqlFunc, scripts + QLatin1Char('/') + file);

        // SQLite: a large page cache and memory map for the fill only (back to the connection's own values
        // before it commits or rolls back and closes).
        if (!server)
            bulk.emplace(conn);
        for (const Plan &plan : std::as_const(plans)) {
            conn->BeginTrans(); // a save point: a failing table goes back to empty
            try {
                TqvBackupFileReader reader(plan.file);
                QStringList marks;
                // One mark for each matched column, so three columns give "?,?,?"; TRowWriter
                // binds by position in the same order.
                for (int i = 0; i < plan.destColumns.size(); ++i)
                    marks << QStringLiteral("?");
                const QString sql =
                    QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(plan.table, plan.destColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
                TRowWriter writer(conn, server, sql, static_cast<int>(plan.destColumns.size()));
                if (progress)
                    progress->SetRange(0, 0, true);
                QVector<TqvBackupValue> row;
                quint64 written = 0;
                while (reader.Next(row)) {
                    writer.Write(row, plan.sourceIndex);
                    ++written;
                    // Runs inside the open transaction, so rows already reported may still be
                    // rolled back. An Exception raised by the callback counts as a failure of this
                    // table.
                    if (OnRowRestored)
                        OnRowRestored(plan.table, written);
                    // True for rows 1, 501, 1001 and so on: the bar moves at a table's first row
                    // and then once every 500.
                    if (progress && written % 500 == 1)
                        progress->StepIt(QStringLiteral("正在创建并效验：") + plan.table +
                                         QStringLiteral(",请稍候......"));
                }
                if (server)
                    SetIdentityInsert(plan.table, false);
                conn->CommitTrans();
            } catch (const Exception &e) {
                // Reader and writer are already destroyed here, so the statement is gone before
                // the save point is undone. The rollback must precede askGoOn: if that raises, the
                // exception leaves this handler for the outer one, and if it returns, the next
                // table starts from a clean level.
                conn->RollbackTrans();
                askGoOn(plan.table, e.Message());
            }
        }
        bulk.reset();
        conn->CommitTrans();
    } catch (...) {
        bulk.reset();
        if (conn->InTransaction()) {
            try {
                // A loop, because an exception of another type can leave both the table's save
                // point and the outer transaction open. An error during the rollback is swallowed
                // so that the rethrow below still delivers the original cause.
                while (conn->InTransaction())
                    conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        dm.CloseConnection();
        throw;
    }
    progress.reset();
    if (server)
        UpgradeDatabaseSchema(database, false);
    return safety;
}

// With questions off, the first table that cannot be matched or written raises, and the exception
// passes to the caller with the fill rolled back.
void RestoreInitialData(const QString &folder)
{
    TqvRestoreMgr mgr;
    if (mgr.CountBackupFiles(folder) == 0)
        return;
    mgr.TakeSafetyBackup = false;
    mgr.ReplaceData(folder, false);
}

void RunInitialDataScripts()
{
    const QString folder = GetScriptFolder(TqvScriptKind::InitialData, dmConnect->Dialect());
    QStringList files;
    ListFiles(folder, files);
    for (const QString &file : std::as_const(files))
        RunSqlScriptFile(*g_SqlFunc, folder + QLatin1Char('/') + file);
}

// The order matters: the restore drops and re-creates the tables, so rows inserted by the scripts
// beforehand would be lost. With no table files in the folder, the scripts alone supply the data.
void LoadInitialData(const QString &folder)
{
    RestoreInitialData(folder);
    RunInitialDataScripts();
}

void InstallInitialDataLoader()
{
    SetInitialDataLoader(&LoadInitialData);
}
