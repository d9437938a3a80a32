/*
 * Copies the tables of a database and three configuration files into a new time-stamped folder,
 * and keeps one registry record per backup for listing and deleting. Control runs from
 * TqvBackupThread through RunBackup to BackupTablesTo, while progress comes back through a
 * callback. The folder is made first and the record written last; a raised Exception removes the
 * folder on its way out. The folder's name ties the parts together: it is the record's key, and
 * its pattern is checked again before a folder is deleted.
 */
#include "core/UQvBackupMgr.h"

#include "core/UdmConnect.h"
#include "core/UqvBackupFile.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvFolders.h"
#include "platform/UqvRegistry.h"
#include "platform/db/UADOConnection.h"
#include "ui/Ufrmtraypopupwindow.h"
#include "ui/UqvProgressBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <atomic>

namespace {

// Counts nested scopes, not backups: while a single worker copies tables it stands at 3, one each
// from TqvBackupThread, RunBackup and BackupTablesTo. Only the comparison with zero is meaningful.
std::atomic<int> g_runningBackups{0};

class TRunningBackup {
public:
    TRunningBackup() { ++g_runningBackups; }
    ~TRunningBackup() { --g_runningBackups; }
};

QString FolderNameOf(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

// The configuration files copied into every backup: source below the program folder, name in the backup.
const QList<QPair<QString, QString>> &ConfigFiles()
{
    static const QList<QPair<QString, QString>> files{
        {QStringLiteral("data/hdgeshi"), QStringLiteral("hdgeshi")},
        {QStringLiteral("data/pbx.xml"), QStringLiteral("pbx.xml")},
        {QStringLiteral("DBAccount.ini"), QStringLiteral("DBAccount.ini")},
    };
    return files;
}

// "dbo." alone has size 4 and is refused, since a table name must follow; "dbo.x" passes. A new
// kind of file in the backups must be accepted here too, or IsBackupFolder rejects the folder and
// Delete refuses it.
bool IsBackupFileName(const QString &name)
{
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive) && name.size() > 4)
        return true;
    for (const auto &f : ConfigFiles())
        if (name.compare(f.second, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void RemoveFolder(const QString &path)
{
    // An empty path would make QDir mean the current directory, which must not be removed.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

} // namespace

// --- TqvBackupItem ---------------------------------------------------------------------------------------

TqvBackupItem::TqvBackupItem(const QString &backDir, const QDateTime &backTime) : BackTime(backTime), BackDir(backDir)
{
}

void TqvBackupItem::SetAccount(const TqvDbAccount &account)
{
    AccountName = account.AccountName;
    DataBaseName = account.DataBaseName;
    strMemo = account.strMemo;
}

QString TqvBackupItem::KeyName() const
{
    // cleanPath drops a trailing slash; without it fileName() of "D/2024-05-01-18-30-00/" would be
    // empty and the key would be the list key itself.
    return QFileInfo(QDir::cleanPath(BackDir)).fileName();
}

void TqvBackupItem::Save() const
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    const QString key = TqvBackupItems::ListKey() + QLatin1Char('\\') + KeyName();
    if (!reg.OpenKey(key, true))
        throw Exception(QStringLiteral("Failed to open key ") + key);
    reg.WriteString(QStringLiteral("BackDir"), QDir::cleanPath(BackDir));
    reg.WriteDateTime(QStringLiteral("BackTime"), BackTime);
    reg.WriteString(QStringLiteral("AccountName"), AccountName);
    reg.WriteString(QStringLiteral("DataBaseName"), DataBaseName);
    reg.WriteString(QStringLiteral("strMemo"), strMemo);
}

void TqvBackupItem::Load(const QString &keyPath)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(keyPath, true))
        throw Exception(QStringLiteral("Failed to open key :") + keyPath);
    BackDir = reg.ReadString(QStringLiteral("BackDir"));
    // A record without this value keeps the BackTime the object had, which is invalid on a fresh
    // item.
    if (reg.ValueExists(QStringLiteral("BackTime")))
        BackTime = reg.ReadDateTime(QStringLiteral("BackTime"));
    AccountName = reg.ReadString(QStringLiteral("AccountName"));
    DataBaseName = reg.ReadString(QStringLiteral("DataBaseName"));
    strMemo = reg.ReadString(QStringLiteral("strMemo"));
}

bool TqvBackupItem::IsValid() const
{
    return !BackDir.isEmpty() && QFileInfo(BackDir).isDir();
}

// --- TqvBackupItems --------------------------------------------------------------------------------------

TqvBackupItems::TqvBackupItems()
{
    Load();
}

TqvBackupItems::~TqvBackupItems() = default;

QString TqvBackupItems::ListKey()
{
    return QStringLiteral("\\SoftWare\\TesmoraSoft\\BackUpList\\") + GetExeBaseName();
}

void TqvBackupItems::Load()
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    const QString key = ListKey();
    if (!reg.OpenKey(key, true))
        throw Exception(QStringLiteral("Failed to open key ") + key);
    m_items.Clear();
    for (const QString &raw : reg.GetKeyNames()) {
        const QString name = raw.trimmed();
        auto item = std::make_unique<TqvBackupItem>();
        item->Load(key + QLatin1Char('\\') + name);
        m_items.AddObject(name, std::move(item));
    }
}

TqvBackupItem *TqvBackupItems::Get(int index) const
{
    if (index < 0 || index >= m_items.Count())
        return nullptr;
    return m_items.Objects(index);
}

bool TqvBackupItems::IsValid(int index) const
{
    const TqvBackupItem *item = Get(index);
    return item && item->IsValid();
}

// Works in the order folder, record, list entry, so a backup whose folder could not be removed
// stays listed. A record whose folder is already gone skips the first step.
void TqvBackupItems::Delete(int index)
{
    TqvBackupItem *item = Get(index);
    if (!item)
        return;
    if (item->IsValid()) {
        if (!IsBackupFolder(item->BackDir))
            throw Exception(QStringLiteral("目录 \"%1\" 不是备份目录（名称或内容不符），未删除。").arg(item->BackDir));
        ShellDeleteFile(nullptr, item->BackDir);
    }
    // Looks at the disk again instead of relying on the delete call: while the folder exists, its
    // record is kept.
    if (item->IsValid())
        return;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Uses the list's own string, not KeyName(), so a record with an empty or different BackDir
    // still loses the right key.
    const QString key = ListKey() + QLatin1Char('\\') + m_items.Strings(index);
    if (reg.KeyExists(key))
        reg.DeleteKey(key);
    m_items.Delete(index);
}

void TqvBackupItems::DeleteInvalid()
{
    // Runs from the end because Delete closes the gap: removing index 2 moves 3 to 2, which an
    // upward loop would skip.
    for (int i = Count() - 1; i >= 0; --i) {
        TqvBackupItem *item = Get(i);
        if (!item)
            break;
        if (!item->IsValid())
            Delete(i);
    }
}

// --- TqvBackupOpt ----------------------------------------------------------------------------------------

TqvBackupOpt::TqvBackupOpt()
    : StartDateTime(QDate::currentDate(), QTime(18, 30, 0)),
      m_BackDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
    if (m_BackDir.isEmpty())
        m_BackDir = QDir::homePath();
    QDir().mkpath(m_BackDir);
}

bool TqvBackupOpt::operator==(const TqvBackupOpt &o) const
{
    return BAutoBackUp == o.BAutoBackUp && BPopupDialog == o.BPopupDialog && StartDateTime == o.StartDateTime &&
           Days == o.Days && m_BackDir.compare(o.m_BackDir, Qt::CaseInsensitive) == 0;
}

void TqvBackupOpt::Validate()
{
    if (Days <= 0)
        Days = 1;
    if (!QFileInfo(m_BackDir).isDir())
        m_BackDir = QDir::rootPath();
    if (!BAutoBackUp)
        BPopupDialog = false;
}

// --- folders ---------------------------------------------------------------------------------------------

bool IsBackupFolderName(const QString &name)
{
    // Checks digits and lengths, not the calendar: "2024-99-99-99-99-99" matches too. The suffix
    // covers the "-2" to "-999" that MakeBackupFolder appends.
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}(-\\d{1,4})?$"));
    return re.match(name).hasMatch();
}

bool IsBackupFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || !IsBackupFolderName(info.fileName()))
        return false;
    // Hidden and System entries are listed too, so a file that a plain listing leaves out still
    // makes the folder fail the test.
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (entries.isEmpty())
        return false;
    for (const QFileInfo &e : entries)
        if (!e.isFile() || e.isSymLink() || !IsBackupFileName(e.fileName()))
            return false;
    return true;
}

// --- the backup ------------------------------------------------------------------------------------------

namespace {

// Makes the new folder; "-2", "-3" … when the name is taken. mkdir fails on an existing folder, so two
// backups can never share one.
QString MakeBackupFolder(const QString &directory, const QDateTime &time)
{
    if (!QDir().mkpath(directory))
        throw Exception(QStringLiteral("无法创建备份目录 \"%1\"，请检查目录是否可写。").arg(directory));
    const QDir dir(directory);
    const QString base = FolderNameOf(time);
    // For 2024-05-01-18-30-00 the names tried are that one, then the same with "-2", "-3" and so
    // on up to "-999".
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        // Neither another folder nor another backup's record (kept by folder name) may have the name.
        if (dir.exists(name) ||
            TRegistry(HKEY_LOCAL_MACHINE).KeyExists(TqvBackupItems::ListKey() + QLatin1Char('\\') + name))
            continue;
        if (dir.mkdir(name))
            return QDir::cleanPath(dir.absoluteFilePath(name));
        // If the name exists now, something else took it after the check above and the next number
        // is tried. If not, the directory refuses new folders and further tries would not help.
        if (!dir.exists(name))
            throw Exception(QStringLiteral("无法在 \"%1\" 下创建备份子目录，请检查目录是否可写。").arg(directory));
    }
    throw Exception(QStringLiteral("无法在 \"%1\" 下创建备份子目录。").arg(directory));
}

// Turns a failure that QSqlQuery reports only by its return value into an exception, which starts
// the cleanup in BackupTablesTo.
void Exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw Exception(QStringLiteral("%1\r\n%2").arg(sql, q.lastError().text()));
}

} // namespace

QString BackupTablesTo(const QString &connectionString, const QString &directory, const QDateTime &time,
                       const TqvBackupProgress &progress)
{
    TRunningBackup running;
    // Stands outside the try block: when this raises, there is no new folder to remove.
    const QString folder = MakeBackupFolder(directory, time);
    try {
        TADOConnection conn(connectionString);
        QSqlDatabase db = conn.Database();
        const bool pg = conn.IsPostgres();
        QSqlQuery control(db);
        // Must come before the first table is read, or the files could show different moments. It
        // is sent as plain SQL because the isolation level is part of the statement.
        Exec(control,
             pg ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") : QStringLiteral("BEGIN DEFERRED"));
        try {
            QStringList names;
            conn.GetTableNames(names);
            const QStringList views = db.tables(QSql::Views);
            QStringList tables;
            for (QString name : std::as_const(names)) {
                name = name.trimmed();
                if (name.isEmpty() || name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
                    continue;
                bool view = false;
                for (const QString &v : views)
                    view = view || v.compare(name, Qt::CaseInsensitive) == 0;
                if (!view)
                    tables << name;
            }
            int done = 0;
            for (const QString &table : std::as_const(tables)) {
                if (progress)
                    progress(static_cast<int>(tables.size()), done,
                             QStringLiteral("正在备份 %1 ，如果备份表的数据量较大，则需要一定时间，请耐心等候...")
                                 .arg(table));
                const TTableInfo info = conn.TableInfo(table);
                QStringList order;
                for (int i = 1; i <= info.columns.size(); ++i)
                    order << QString::number(i);
                QSqlQuery q(db);
                // Forward-only spares Qt from caching the rows already read, which matters for
                // large tables.
                q.setForwardOnly(true);
                // Numeric values then arrive as strings, keeping digits that a double would lose.
                if (pg)
                    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
                // The table name comes from the database's own list; ordering by every column position
                // makes the file the same for the same rows.
                Exec(q, QStringLiteral("select * from %1%2")
                            .arg(table, order.isEmpty() ? QString()
                                                        : QStringLiteral(" order by ") + order.join(QLatin1Char(','))));
                std::unique_ptr<TqvBackupFileWriter> writer;
                const QSqlRecord rec = q.record();
                QVector<TqvBackupValue> row(rec.count());
                while (q.next()) {
                    // The file is created at the first row, so a table without rows leaves none.
                    if (!writer) {
                        QStringList columns;
                        for (int i = 0; i < rec.count(); ++i)
                            columns << rec.fieldName(i);
                        writer = std::make_unique<TqvBackupFileWriter>(
                            QDir(folder).filePath(QStringLiteral("dbo.") + table), table, columns);
                    }
                    for (int i = 0; i < rec.count(); ++i)
                        row[i] = BackupValueFromVariant(q.value(i));
                    writer->WriteRow(row);
                }
                // next() returns false at the end and on an error alike; without this test a
                // broken read would pass as a complete, shorter table.
                if (q.lastError().isValid())
                    throw Exception(QStringLiteral("读取表 %1 失败：%2").arg(table, q.lastError().text()));
                if (writer)
                    writer->Finish();
                ++done;
            }
            // With 3 tables, done is 0, 1 and 2 in the calls before each table and 3 here, where
            // the empty text marks the end.
            if (progress)
                progress(static_cast<int>(tables.size()), done, QString());
            QSqlQuery end(db);
            end.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery end(db);
            end.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (const Exception &) {
        // Unwinding has destroyed the writer and the connection by now, so neither is still in use
        // while the folder is removed.
        RemoveFolder(folder);
        throw;
    }
    return folder;
}

QString CurrentAccountConnectionString()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("数据库连接尚未建立。"));
    // The connection string is read from this connection below, so it must point at the account's
    // database first.
    if (dmConnect->IsServerMode())
        g_SqlFunc->UseDatabase(g_DbAccount.DataBaseName);
    dmConnect->ADOConnection->Database(); // makes sure the connection string is set
    return dmConnect->ADOConnection->ConnectionString();
}

TqvBackupItem RunBackup(const QString &directory, const QString &connectionString, const TqvBackupProgress &progress)
{
    TRunningBackup running;
    const QString conn = connectionString.isEmpty() ? CurrentAccountConnectionString() : connectionString;
    // One time serves both the folder name and the record: the server's clock when there is a
    // connection object, else the local one.
    const QDateTime time = dmConnect ? dmConnect->GetServerTime() : QDateTime::currentDateTime();
    const QString folder = BackupTablesTo(conn, directory, time, progress);
    try {
        for (const auto &f : ConfigFiles()) {
            const QString source = qvfolders::InProgramFolder(f.first);
            if (!QFileInfo(source).isFile())
                continue;
            const QString target = QDir(folder).filePath(f.second);
            QFile::remove(target);
            QFile in(source);
            if (!in.copy(target))
                throw Exception(QStringLiteral("复制配置文件 \"%1\" 到备份目录失败：%2").arg(source, in.errorString()));
        }
        TqvBackupItem item(folder, time);
        item.SetAccount(g_DbAccount);
        item.Save();
        return item;
    } catch (const Exception &) {
        // BackupTablesTo cleans up after its own failures only; once it has returned, the folder
        // is this function's to remove.
        RemoveFolder(folder);
        throw;
    }
}

int GetRunningBackupCount()
{
    return g_runningBackups.load();
}

// --- the worker ------------------------------------------------------------------------------------------

TqvBackupThread::TqvBackupThread(bool createSuspended, const QString &backDir)
    : m_backDir(backDir), m_connectionString(CurrentAccountConnectionString())
{
    // Counted here and not in run(), so the thread counts from its creation. Had fetching the
    // connection string raised, neither this line nor the destructor would run, and the count
    // stays balanced.
    ++g_runningBackups;
    // With this object as context, the lambda runs on the thread that owns it, not on the worker.
    // The order matters: the window goes first, BackupDone is emitted while ResultFolder() and
    // ErrorText() can still be read, and deletion comes last. A thread that is never started does
    // not get here, so its holder must delete it.
    connect(this, &QThread::finished, this, [this] {
        m_progress.reset();
        emit BackupDone(m_error.isEmpty());
        if (!m_error.isEmpty())
            ShowTrayPopup(QStringLiteral("消息窗口提示"), m_error, 20000);
        deleteLater();
    });
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_progress = std::make_unique<TqvProgressBar>(nullptr, 0, 1);
    if (!createSuspended)
        start();
}

TqvBackupThread::~TqvBackupThread()
{
    // A QThread must not be destroyed while it runs, and the count may drop only after run() has
    // ended.
    wait();
    --g_runningBackups;
}

void TqvBackupThread::run()
{
    setObjectName(QStringLiteral("qvBackUp{03A85600-2BBC-4300-82EB-3F27F94A0F17}"));
    // An exception leaving run() would end the program, so it becomes m_error; the finished
    // handler takes an empty m_error as success.
    try {
        TqvProgressBar *bar = m_progress.get();
        int lastTotal = -1;
        const TqvBackupItem item =
            RunBackup(m_backDir, m_connectionString, [bar, &lastTotal](int total, int, const QString &text) {
                if (!bar)
                    return;
                if (total != lastTotal) {
                    bar->SetRange(0, total, false);
                    lastTotal = total;
                }
                // The closing call has no text and makes no step, so 3 tables give 3 steps.
                if (!text.isEmpty())
                    bar->StepIt(text);
            });
        m_folder = item.BackDir;
    } catch (const Exception &e) {
        m_error = e.Message();
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
    }
    // Reached after success and failure alike, and called on the worker because it is this
    // thread's connections that are released.
    TADOConnection::ReleaseThreadConnections();
}

TqvBackupThread *StartBackupThread(const QString &backDir)
{
    return new TqvBackupThread(false, backDir);
}
