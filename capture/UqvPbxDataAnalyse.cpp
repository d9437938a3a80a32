/*
 * Lists a raw-data file byte by byte, cuts a sample from the end of the received data and passes
 * that sample on for analysis. SendPbxData checks the request, builds the address from the saved
 * options, copies the sample into the documents folder and opens the address, which carries the
 * file's name but not its bytes. The notice is an RTF file with the contact address filled in, and
 * RtfPlainText reduces such RTF to bare text.
 */
#include "capture/UqvPbxDataAnalyse.h"

#include "capture/URawDataSaveThread.h"
#include "core/Uqvappbase.h"
#include "core/Uqvfilereadwrite.h"
#include "platform/Exception.h"
#include "platform/UqvCodePage.h"
#include "platform/UqvFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

// --- the listing -------------------------------------------------------------------------------------------

QString TqvPbxDataAnalyse::HeadingLine()
{
    return QString::asprintf("%-20s%-10s%-10s%-10s", "No", "Char", "Dec", "Hex");
}

// Columns are 20, 10, 10 and 10 wide, as in HeadingLine. Offset 5 with byte 0x41 gives "5", "A",
// "65" and "0x41", each padded with blanks. Control bytes show as a blank so that they can't break
// the row, and each byte is decoded alone, so a character of two bytes never appears whole.
QString TqvPbxDataAnalyse::ByteLine(qint64 offset, quint8 byte)
{
    QString ch;
    if (byte < 0x20 || byte == 0x7F)
        ch = QStringLiteral(" ");
    else
        ch = qvcodepage::Decode(QByteArray(1, char(byte)));
    return QString::asprintf("%-20lld", static_cast<long long>(offset)) + ch.leftJustified(10, QLatin1Char(' ')) +
           QString::asprintf("%-10d%-#10x", int(byte), unsigned(byte));
}

void TqvPbxDataAnalyse::ListFile(const QString &path, const std::function<void(qint64, qint64)> &progress)
{
    // Cleared before the checks: a missing file leaves no lines, an empty one leaves just the
    // three heading lines.
    m_lines.clear();
    if (!QFileInfo::exists(path))
        throw Exception(path + QStringLiteral(" is not exist!"));
    const QString rule(63, QLatin1Char('-'));
    m_lines << rule << HeadingLine() << rule;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral(" CreateFile() failed. \" ") + path);
    // The size is taken once, so bytes appended during the listing are left out.
    const qint64 total = f.size();
    if (total == 0)
        throw Exception(QStringLiteral("The file: ") + path + QStringLiteral(" is empty."));
    m_lines.reserve(int(total) + 3);
    constexpr qint64 kBlock = 65536;
    qint64 offset = 0;
    while (offset < total) {
        // A file of 70000 bytes is read as 65536 and then 4464 bytes, with progress told after
        // each block.
        const QByteArray block = f.read(qMin(kBlock, total - offset));
        // An empty read before the total is reached would otherwise repeat forever.
        if (block.isEmpty())
            throw Exception(QStringLiteral("MapViewOfFile failed."));
        for (const char c : block)
            m_lines << ByteLine(offset++, quint8(c));
        if (progress)
            progress(offset, total);
    }
}

// --- the sample ----------------------------------------------------------------------------------------------

QString NoPbxDataText()
{
    return QStringLiteral("没有收到数据，请检查数据接收方式及参数设置是否正确，然后多收几条含话单的数据。");
}

bool PbxRawDataExists()
{
    return QFileInfo(TRawDataSaveThread::FileName()).isFile();
}

QString MakePbxDataSample()
{
    if (!PbxRawDataExists())
        throw Exception(NoPbxDataText());
    QTemporaryFile sample(QDir::temp().filePath(QStringLiteral("pbxXXXXXX.tmp")));
    // The file must outlive this object because its path is returned; removing it is left to the
    // caller.
    sample.setAutoRemove(false);
    if (!sample.open())
        throw Exception(QStringLiteral("无法建立临时文件：%1").arg(sample.errorString()));
    const QString path = sample.fileName();
    // Closed first, as AppendFileTail works on the file by its path.
    sample.close();
    AppendFileTail(TRawDataSaveThread::FileName(), path, kPbxDataSampleBytes);
    return path;
}

// --- upload --------------------------------------------------------------------------------------------------

TPbxDataUploadOpt::TPbxDataUploadOpt() : TqvCaptureOptBase(QStringLiteral("PbxDataUploadOpt"))
{
    // Each new object reads the saved options, so the temporaries made below see the latest
    // values.
    Load();
}

void TPbxDataUploadOpt::Load()
{
    // Cleared first, so a key that can't be opened leaves both empty instead of keeping old
    // values.
    UploadHost.clear();
    ContactEmail.clear();
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    UploadHost = StringOr("UploadHost", QString());
    ContactEmail = StringOr("ContactEmail", QString());
}

void TPbxDataUploadOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteString(QStringLiteral("UploadHost"), UploadHost);
    Reg().WriteString(QStringLiteral("ContactEmail"), ContactEmail);
}

QString PbxNoticeText()
{
    QFile f(qvfolders::InProgramFolder(QStringLiteral("PbxNotice.rtf")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    // The address is text in the notice, never markup of it.
    QString contact = TPbxDataUploadOpt().ContactEmail;
    // The backslash must be escaped first. Done last, it would double the backslashes just put
    // before the braces, turning "\{" into "\\{".
    contact.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('{'), QStringLiteral("\\{"))
        .replace(QLatin1Char('}'), QStringLiteral("\\}"));
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, contact);
    return text;
}

// Walks the text once with a stack holding one skip flag per open group. Text without the RTF
// signature comes back unchanged.
QString RtfPlainText(const QString &rtf)
{
    if (!rtf.startsWith(QLatin1String("{\\rtf")))
        return rtf;
    QString out;
    QByteArray bytes; // \'hh bytes waiting to be decoded together (a character may take two)
    // Must run before anything else is added to out, or the waiting bytes would land behind later
    // text. Braces, line breaks and formatting words don't flush, so a two-byte character split by
    // them still decodes whole.
    const auto flush = [&] {
        if (!bytes.isEmpty())
            out += qvcodepage::Decode(bytes), bytes.clear();
    };
    // The bottom entry stands for the text outside all groups and is never popped, so back() stays
    // valid even with surplus closing braces.
    std::vector<bool> skipStack{false};
    int skipAfterUnicode = 0;
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf[i];
        const bool skip = skipStack.back();
        if (c == QLatin1Char('{')) {
            // An inner group inherits the flag, so everything nested in a skipped group is skipped
            // too.
            skipStack.push_back(skip);
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (skipStack.size() > 1)
                skipStack.pop_back();
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = rtf[i + 1];
            if (next == QLatin1Char('\'') && i + 3 < n) {
                bool ok = false;
                const int value = rtf.mid(i + 2, 2).toInt(&ok, 16);
                // With the loop's own step this passes the four characters of \'hh; a pair that
                // isn't hexadecimal is dropped.
                i += 3;
                if (ok && !skip) {
                    if (skipAfterUnicode > 0)
                        --skipAfterUnicode;
                    else
                        bytes.append(char(value));
                }
                continue;
            }
            if (!next.isLetter()) { // \\, \{, \}, \* and the like
                ++i;
                // \* marks the rest of its group as skipped, up to the closing brace.
                if (next == QLatin1Char('*'))
                    skipStack.back() = true;
                else if (!skip && next != QLatin1Char('\n') && next != QLatin1Char('\r'))
                    flush(), out += next;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && rtf[j].isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < n && (rtf[k] == QLatin1Char('-') || rtf[k].isDigit()))
                ++k;
            while (k < n && rtf[k].isDigit())
                ++k;
            const int param = rtf.mid(j, k - j).toInt();
            if (k < n && rtf[k] == QLatin1Char(' '))
                ++k;
            i = k - 1;
            static const QStringList kDestinations = {"fonttbl", "colortbl",  "stylesheet",
                                                      "info",    "pict",      "header",
                                                      "footer",  "listtable", "listoverridetable"};
            // These groups hold tables, pictures or page data instead of body text. The flag ends
            // with the group.
            if (kDestinations.contains(word))
                skipStack.back() = true;
            if (skip)
                continue;
            if (word == QLatin1String("par") || word == QLatin1String("line"))
                flush(), out += QLatin1Char('\n');
            else if (word == QLatin1String("tab"))
                flush(), out += QLatin1Char('\t');
            else if (word == QLatin1String("u"))
                flush(), out += QChar(char16_t(param < 0 ? param + 65536 : param)), skipAfterUnicode = 1;
            continue;
        }
        // Raw line breaks only wrap the RTF source; real ones come from \par and \line.
        if (skip || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (skipAfterUnicode > 0) {
            --skipAfterUnicode;
            continue;
        }
        flush();
        out += c;
    }
    flush();
    return out.trimmed();
}

QString PbxUploadFilePath()
{
    // The application's own folder setting wins; the system's documents folder serves when there
    // is no application object or the setting is empty.
    QString documents = g_App ? g_App->GetDocumentsFolder() : QString();
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("pbxUploadData.dat"));
}

// An empty URL means refusal, with the reason in why unless that is null. The configured address
// needs a host and the http or https scheme.
QUrl PbxUploadUrl(const TqvPbxUploadRequest &request, const QString &uploadFileName, QString *why)
{
    const QString host = TPbxDataUploadOpt().UploadHost.trimmed();
    QUrl url(host, QUrl::StrictMode);
    if (host.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty()) {
        if (why)
            *why = host.isEmpty()
                       ? QStringLiteral("没有设置交换机数据分析服务的网址。")
                       : QStringLiteral("交换机数据分析服务的网址 %1 不是有效的 http 或 https 网址。").arg(host);
        return QUrl();
    }
    // Replaces any path typed with the configured address, as setQuery does with a query.
    url.setPath(QStringLiteral("/zuvaziro/uploadhdgs/upload.asp"));
    // Values are percent-encoded so that their own "&" or "=" can't split the query: "A&B" is sent
    // as "A%26B". The result is pure ASCII, which makes fromLatin1 below sufficient.
    const auto item = [](const char *key, const QString &value) {
        return QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    };
    const QByteArray query = item("PbxName", request.PbxNameAndType.trimmed()) + '&' +
                             item("UserEmail", request.Email.trimmed()) + '&' +
                             item("PhoneNum", request.Phone.trimmed()) + '&' + item("PbxDataFile", uploadFileName);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// Input and address are checked before any file is touched. A refusal names the input field
// concerned, or none when the cause lies elsewhere; an empty refusal means success.
TqvRefusal SendPbxData(const TqvPbxUploadRequest &request, const QString &samplePath,
                       const std::function<bool(const QUrl &)> &open)
{
    if (request.PbxNameAndType.trimmed().isEmpty())
        return {QStringLiteral("EditPbxNameAndType"), QStringLiteral("请输入交换机的名称和型号.")};
    if (request.Email.trimmed().isEmpty())
        return {QStringLiteral("EditEmail"), QStringLiteral("请输入您的Email地址,方便我们给您回复.")};
    QString why;
    const QString upload = PbxUploadFilePath();
    const QUrl url = PbxUploadUrl(request, QFileInfo(upload).fileName(), &why);
    if (url.isEmpty())
        return {QString(), why};
    QDir().mkpath(QFileInfo(upload).absolutePath());
    // QFile::copy doesn't overwrite, so the file of an earlier upload has to go first.
    if (QFile::exists(upload))
        QFile::remove(upload);
    QFile::copy(samplePath, upload);
    if (!QFile::exists(upload))
        throw Exception(QStringLiteral("要发送的交换机数据文件\" ") + upload + QStringLiteral("\" 不存在."));
    // A caller may pass its own open function; without one the desktop's default handler takes the
    // address.
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    if (!opened)
        return {QString(), QStringLiteral("无法用浏览器打开 %1").arg(url.toString())};
    return {};
}
