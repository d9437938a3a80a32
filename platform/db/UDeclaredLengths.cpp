/*
 * Answers how many characters a text column holds from lengths parsed out of the SQLite table
 * scripts. The first question decodes each script, picks the sized text columns out of its CREATE
 * TABLE statements and merges them into one table kept in memory; later questions are lookups in
 * it. The table and its loaded flag are shared by all threads and are touched only under one lock.
 */
#include "platform/db/UDeclaredLengths.h"

#include "platform/UqvFolders.h"
#include "platform/db/USqlDialect.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <mutex>

namespace dblength {

namespace {

// Guards both variables below, which must change together.
std::mutex g_lock;
bool g_loaded = false;
TDeclaredLengths g_lengths;

// The text of a script file as the build writes it: Base64 (line breaks allowed) of UTF-8, perhaps with a
// byte-order mark; empty when it is not such a file.
QString ScriptText(const QString &path)
{
    // A file that cannot be opened or decoded gives an empty text, which simply adds no lengths.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = file.readAll();
    // Decoding stops at the first character outside the Base64 alphabet, so the line breaks must
    // go first.
    text.replace(' ', QByteArray()).replace('\t', QByteArray()).replace('\r', QByteArray()).replace('\n', QByteArray());
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    QByteArray bytes = *decoded;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

TDeclaredLengths ReadScripts()
{
    TDeclaredLengths all;
    const QDir folder(
        qvfolders::InResourceFolder(QStringLiteral("ScriptData/") + sqldialect::ScriptFolderName(TSqlDialect::Sqlite)));
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        const TDeclaredLengths one = ParseDeclaredLengths(ScriptText(folder.filePath(name)));
        // Merges column by column, so a table named in two scripts keeps the columns of both; for
        // the same column the script read later wins.
        for (auto it = one.cbegin(); it != one.cend(); ++it)
            all[it.key()].insert(it.value());
    }
    return all;
}

// The part of `text` from `open` (an opening parenthesis) to its closing one, without both.
QString Parenthesised(const QString &text, int open)
{
    // Nested pairs are counted, so "(a varchar(50), b int)" gives "a varchar(50), b int" and does
    // not end after 50. Without a closing parenthesis the rest of the text is returned.
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('('))
            ++depth;
        else if (text[i] == QLatin1Char(')') && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return text.mid(open + 1);
}

} // namespace

TDeclaredLengths ParseDeclaredLengths(const QString &script)
{
    static const QRegularExpression table(QStringLiteral(R"(\bcreate\s+table\s+(\w+)\s*\()"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*(\w+)\s+(?:n?varchar|n?char|character\s+varying|character)\s*\(\s*(\d+)\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    TDeclaredLengths out;
    for (auto it = table.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QHash<QString, int> &columns = out[m.captured(1).toLower()];
        const QString body = Parenthesised(script, m.capturedEnd(0) - 1);
        int depth = 0;
        int start = 0;
        for (int i = 0; i <= body.size(); ++i) {
            // An imagined comma after the last character closes the last column like the others.
            const QChar c = i < body.size() ? body[i] : QLatin1Char(',');
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                // Only commas outside parentheses part columns: "Price decimal(10,2)" stays one
                // piece, and does not match as a text column.
                const QRegularExpressionMatch col = column.match(body.mid(start, i - start));
                if (col.hasMatch() && col.captured(2).toInt() > 0)
                    columns.insert(col.captured(1).toLower(), col.captured(2).toInt());
                start = i + 1;
            }
        }
    }
    return out;
}

int DeclaredTextLength(const QString &table, const QString &column)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_loaded) {
        // The lock is held while the scripts are read, so threads asking meanwhile wait and the
        // reading happens once, even when it finds nothing.
        g_lengths = ReadScripts();
        g_loaded = true;
    }
    const auto t = g_lengths.constFind(table.trimmed().toLower());
    return t == g_lengths.cend() ? 0 : t->value(column.trimmed().toLower(), 0);
}

void SetDeclaredLengths(TDeclaredLengths lengths)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Emptiness has to be asked before the move below empties the argument. Names must already be
    // in lower case, as the lookup lowers only its own arguments.
    g_loaded = !lengths.isEmpty();
    g_lengths = std::move(lengths);
}

} // namespace dblength
