/*
 * Runs the maintenance jobs in one common shape: questions where they apply, then scoped objects
 * for the wait cursor and the capture pause, then the database work, then the success message. A
 * refused question returns before anything is paused or changed. An exception from the work skips
 * the success message and releases the scoped objects on its way to the caller. The jobs reach the
 * database through the program's shared connection.
 */
#include "capture/UCaptureMaintenance.h"

#include "core/UCompactDatabase.h"
#include "core/UDBConnMgr.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"
#include "ui/Ufrmprogress.h"

#include <QApplication>
#include <QThread>

namespace {

// Without an application object every option reads as off.
bool HasOpt(int option)
{
    return g_App && g_App->HasRunOpt(option);
}

// The progress window on a desktop (none in a program without widgets).
std::unique_ptr<TfrmProgress> MaintenanceProgress(int steps)
{
    // The cast gives null for a plain QCoreApplication and also when there is no application
    // object, so the thread comparison after it never dereferences null. The comparison is needed
    // because widgets may be created only on the application's main thread.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    return std::make_unique<TfrmProgress>(nullptr, 0, steps, true);
}

// Turns a missing data module into an exception that the caller can report, in place of a null
// dereference.
TdmConnect &Connection()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return *dmConnect;
}

} // namespace

QStringList DuplicateFilterTables()
{
    // FilterDuplicateHuaDan pairs these by index with its list of display names; a table added
    // here needs its name at the same position there.
    return {QStringLiteral("gjhd"), QStringLiteral("gnhd"),     QStringLiteral("teshuhuadan"),
            QStringLiteral("iphd"), QStringLiteral("pthd"),     QStringLiteral("YinYeTingHD"),
            QStringLiteral("nxhd"), QStringLiteral("cominghd"), QStringLiteral("Wakehd")};
}

// With rows 3, 5 and 9, where 3 and 9 agree in all the given columns, the inner select yields 3
// and 5, so 9 is deleted. The columns must leave out id: with it every row would be a group of its
// own and nothing would go. The list must not be empty either, as "group by" needs at least one
// column.
QString RemoveDuplicateCallsSql(const QString &table, const QStringList &columns)
{
    // The table and its columns are the program's own names (the table list above, the columns of the
    // live table), never input.
    return QStringLiteral(" delete from %1 where id not in ( select min(id) from %1 group by %2 ) ")
        .arg(table, columns.join(QStringLiteral(", ")));
}

void FilterDuplicateHuaDan()
{
    if (!QvAsk(QStringLiteral("系统将停止所有计费相关的数据接收和处理，完成后重新启动,\r\n\r\n确认要过滤重复话单吗?"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    // Asked only with the server database, which other operators may be using at the same time.
    if (HasOpt(roSqlServer) &&
        !QvAsk(QStringLiteral("请确认其他操作员已退出‘%1’的操作，确认继续吗？").arg(g_DbAccount.AccountName),
               TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    QvProcessMessages();
    const QStringList tables = DuplicateFilterTables();
    const QStringList names = {QStringLiteral("GJHD"), QStringLiteral("GNHD"),     QStringLiteral("TeShuHuaDan"),
                               QStringLiteral("IPHD"), QStringLiteral("PTHD"),     QStringLiteral("YinYeTingHD"),
                               QStringLiteral("NXHD"), QStringLiteral("ComingHD"), QStringLiteral("Wakehd")};
    {
        // The order of these objects matters, since they are destroyed in reverse: the transaction
        // ends first, then the pause, and the progress window goes last. The capture therefore
        // does not resume while the transaction is still open. The block closes before the final
        // message, so the capture is not held while that waits for the operator.
        std::unique_ptr<TfrmProgress> progress = MaintenanceProgress(int(tables.size()));
        TqvWaitCursor wait;
        TqvJfThreadsPause pause;
        TdmConnect &dm = Connection();
        TqvTransaction transaction(dm.ADOConnection.get());
        for (qsizetype i = 0; i < tables.size(); ++i) {
            // Stepped before the table is checked, so the bar also advances for tables that are
            // skipped.
            if (progress)
                progress->Step(QStringLiteral("正在过滤%1的重复记录，请稍后....").arg(names[i]), 1);
            if (!dm.TableExists(tables[i]))
                continue;
            const QStringList columns = dm.IncludedFields(tables[i]);
            if (columns.isEmpty())
                continue;
            g_SqlFunc->ExecSql(RemoveDuplicateCallsSql(tables[i], columns));
        }
        // One commit after the loop; an exception in any table leaves before it.
        transaction.Commit();
    }
    QvTell(QStringLiteral("过滤完毕."), TqvMsgIcon::Information);
}

void ResetYytSerialNumbers()
{
    if (!QvAsk(QStringLiteral(
                   "营业厅流水号重置将删除电话营业厅\n以前的全部流水号话单,并使流水号\n重新从'1'开始，确认继续吗?"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    if (!QvAsk(QStringLiteral("重置营业厅流水号前 ，系统会停止计费相关的数据接收和处理，完成后重新启动，确认继续吗？"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    TqvWaitCursor wait;
    TqvJfThreadsPause pause;
    // False means that no script was found for the table; raising here keeps the success message
    // from appearing.
    if (!Connection().RecreateTable(QStringLiteral("YinYeTingHD")))
        throw Exception(QStringLiteral("The table YinYeTingHD has no script."));
    QvTell(QStringLiteral("营业厅流水号重置完毕。"), TqvMsgIcon::Information);
}

void CompactBillingDatabase()
{
    if (HasOpt(roSqlServer))
        return; // the server's database is the server's to maintain
    // The question warns of an interrupted capture, so it is asked only when one of the two
    // billing options is on; otherwise the work starts at once.
    if ((HasOpt(roCallBilling) || HasOpt(roBillingBox)) &&
        !QvAsk(QStringLiteral("优化数据库前 ，系统会停止计费相关的数据接收和处理，完成后重新启动，确认继续吗？"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    TqvWaitCursor wait;
    // The capture starts again only when it ran: the guest-room edition never had it running.
    TqvJfThreadsPause pause;
    // Closed only after the pause has begun: a statement from a running capture thread would open
    // the connection again under the compaction.
    Connection().ADOConnection->Close(); // opened again by the next statement
    if (CompactAccessDatabase(AccessDatabaseFileName(), QString()))
        QvTell(QStringLiteral("优化数据库成功."), TqvMsgIcon::Information);
}
