/*
 * Finds the SQL script files for a database dialect, decodes them and runs them. A file goes from
 * Base64 to text, is cut into batches at its GO lines, and the batches run in order inside one
 * transaction. The path functions only build names; they don't check that a folder exists.
 */
#include "core/UqvScriptRunner.h"

#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvFolders.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/USqlDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString GetScriptFolder(TqvScriptKind kind, TSqlDialect dialect)
{
    // A kind other than the three tested here gets the InitialData folder.
    const QString base = kind == TqvScriptKind::TableScript        ? QStringLiteral("ScriptData")
                         : kind == TqvScriptKind::TriggerScript    ? QStringLiteral("TriggerScript")
                         : kind == TqvScriptKind::StoredProcScript ? QStringLiteral("StoredProcScript")
                                                                   : QStringLiteral("InitialData");
    return qvfolders::InResourceFolder(base + QLatin1Char('/') + sqldialect::ScriptFolderName(dialect));
}

namespace {
TSqlDialect RunModeDialect()
{
    // Without an application object the answer is the dialect for non-server mode.
    return sqldialect::ForServerMode(g_App && (g_App->HasRunOpt(roSqlServer) || g_App->HasRunOpt(roSqlServerMaster)));
}
} // namespace

QString GetScriptDataDir()
{
    return GetScriptFolder(TqvScriptKind::TableScript, RunModeDialect());
}
QString GetTriggerScriptDir()
{
    return GetScriptFolder(TqvScriptKind::TriggerScript, RunModeDialect());
}
QString GetStoredProcScriptDir()
{
    return GetScriptFolder(TqvScriptKind::StoredProcScript, RunModeDialect());
}

QString FindScriptFile(const QString &folder, const QString &fileName)
{
    const QString exact = folder + QLatin1Char('/') + fileName;
    if (QFileInfo(exact).isFile())
        return exact;
    // The exact name was not found, so the folder is searched ignoring case, which matters on
    // case-sensitive file systems. No match returns an empty string.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : files)
        if (file.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + file;
    return QString();
}

QString ReadScriptFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The script file '%1' cannot be read: %2").arg(path, file.errorString()));
    QByteArray text = file.readAll();
    // Line breaks and spaces have to go first, because the strict decoding below stops at any
    // character outside the Base64 alphabet.
    text.replace(' ', QByteArray()).replace('\t', QByteArray()).replace('\r', QByteArray()).replace('\n', QByteArray());
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw Exception(QStringLiteral("The script file '%1' is not Base64 text.").arg(path));
    QByteArray bytes = *decoded;
    // A UTF-8 byte order mark would otherwise end up as a character in front of the first
    // statement.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

bool IsGoLine(const QString &trimmedLine)
{
    // The pattern is anchored and expects a trimmed line: "GO" and "go 5" match, "goto" and "go;"
    // don't. The number has no effect on how often a batch runs.
    static const QRegularExpression go(QStringLiteral(R"(^go(\s+\d+)?$)"), QRegularExpression::CaseInsensitiveOption);
    return go.match(trimmedLine).hasMatch();
}

QStringList SplitScriptBatches(const QString &script)
{
    QStringList batches;
    QString batch;
    // Blank batches are dropped, so GO lines in a row add nothing. "select 1", "GO", "GO", "select
    // 2" gives two batches.
    auto flush = [&]() {
        const QString done = batch.trimmed();
        if (!done.isEmpty())
            batches << done;
        batch.clear();
    };
    const QStringList lines = script.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (IsGoLine(line)) {
            flush();
            continue;
        }
        batch += QLatin1Char('\n') + line;
    }
    // The last batch needs no closing GO line.
    flush();
    return batches;
}

void RunSqlScriptText(TqvSqlFunc &executor, const QString &script, const QString &name)
{
    const QStringList batches = SplitScriptBatches(script);
    // A script with nothing but blank and GO lines returns before a transaction is opened.
    if (batches.isEmpty())
        return;
    TADOConnection *conn = executor.Connection()->ForCurrentThread();
    const int level = conn->BeginTrans();
    try {
        for (const QString &batch : batches)
            executor.ExecSql(batch);
        conn->CommitTrans();
    } catch (const Exception &e) {
        // Rolls back only while the transaction begun here is still open. If BeginTrans returned 2
        // and the level has since dropped to 1, a rollback would hit the caller's outer
        // transaction.
        if (conn->TransactionLevel() >= level) {
            // A failing rollback is swallowed so that the error reported is the one that stopped
            // the script.
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw EDatabaseError(QStringLiteral("Script %1 failed:\r\n%2").arg(name, e.Message()));
    }
}

void RunSqlScriptFile(TqvSqlFunc &executor, const QString &path)
{
    RunSqlScriptText(executor, ReadScriptFile(path), QFileInfo(path).fileName());
}

void RunSqlScriptFile(const QString &path)
{
    if (!g_SqlFunc)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    RunSqlScriptFile(*g_SqlFunc, path);
}

void ListFiles(const QString &folder, QStringList &target)
{
    // Cleared first, so a missing folder gives an empty list and not the caller's old entries.
    target.clear();
    QDir dir(folder);
    if (!dir.exists())
        return;
    target = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
