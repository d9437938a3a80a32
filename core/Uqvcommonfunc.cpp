/*
 * Connects the program to the desktop, the file system, other threads' windows and the system's
 * name and address data. Openings of web, mail and help addresses end in OpenWithDesktop, whose
 * answer the OrTell functions turn into a notice on the main thread. Failure comes back as false,
 * 0 or an empty text, except in ShellDeleteFile, which raises. The functions share no state of
 * their own, but the desktop opener, a message to another thread and the host lookup block their
 * caller while they wait.
 */
#include "core/Uqvcommonfunc.h"

#include "core/Uqvexefileinfo.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

// Opens an address or a file with the desktop's opener. "xdg-open" says by its exit status whether a
// program took it (it starts the browser, mail program or viewer); one still running after a few seconds
// is that program itself. Without xdg-open, Qt's own way.
bool OpenWithDesktop(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // The process object lives on the heap because the opener may outlast this call; it deletes
    // itself once finished. That deletion is deferred to the event loop, so the exit status can
    // still be read below.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    // A process that never started emits no finished signal, so it must be deleted here. The two
    // waits together can hold the caller for about six seconds.
    if (!process->waitForStarted(3000)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(3000))
        return true; // still running: the program it started holds it
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

// A notice through the program's prompt (the message box of the main thread).
void QvTellText(const QString &text)
{
    // On another thread, or before the application object exists, nothing is shown; the caller's
    // false result is then the only sign of the failure.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QvTell(text, TqvMsgIcon::Information);
}

} // namespace

namespace {
bool StartDetached(const QString &commandLine, const QString &workingFolder)
{
    // Splits at spaces and honours double quotes, so a program path containing spaces must be
    // quoted in the command line.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString GroupThousands(const QString &fixed)
{
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? fixed : fixed.left(point);
    const QString rest = point < 0 ? QString() : fixed.mid(point);
    // Works from the right so that an inserted comma does not shift the positions still to come:
    // "1234567.89" gets commas at 4 and then 1, giving "1,234,567.89". The text must carry no
    // sign, since a sign would be counted as a digit.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return whole + rest;
}

// The iconv name of a Windows code page.
QByteArray IconvName(int codePage)
{
    // The UTF-16 names state their byte order, so iconv writes no byte order mark. Other numbers
    // become a name such as "CP936"; one that iconv does not know makes iconv_open fail in
    // UnicodeToCodePage.
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

// Length of the UTF-8 sequence that begins with the byte.
int Utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // A continuation or invalid byte counts as 1, so a caller that skips by this length always
    // moves forward.
    return 1;
}
} // namespace

// --- Programs and the desktop ----------------------------------------------------------------------

bool RunElevated(const QString &exePath, const QString &parameters)
{
    if (exePath.isEmpty())
        return false;
    TqvWaitCursor cursor;
    return QProcess::startDetached(exePath, QProcess::splitCommand(parameters), QFileInfo(exePath).absolutePath());
}

bool RunBesideForm(QWidget *form, const QString &commandLine, bool noActivate)
{
    Q_UNUSED(form);
    Q_UNUSED(noActivate);
    return StartDetached(commandLine, QString());
}

bool ShellOpen(const QString &address)
{
    // Strict parsing rejects malformed text instead of repairing it. The scheme test below then
    // keeps local files and programs from being opened through an address, and an address with
    // nothing behind its scheme is refused too.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    bool allowed = false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        allowed = !url.host().isEmpty();
    else if (scheme == QLatin1String("mailto"))
        allowed = !url.path().isEmpty();
    if (!allowed)
        return false;
    return OpenWithDesktop(url);
}

bool ShellOpenOrTell(const QString &address)
{
    if (ShellOpen(address))
        return true;
    const QString text = address.trimmed().startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                             ? QCoreApplication::translate("vexo", "无法启动邮件程序。请用邮件程序给这个地址写信：")
                             : QCoreApplication::translate("vexo", "无法启动浏览器。请在浏览器中打开这个地址：");
    // The notice shows a mail address without its 7-character "mailto:" prefix, ready to be copied
    // into a mail program.
    QString shown = address.trimmed();
    if (shown.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        shown = shown.mid(7);
    QvTellText(text + QStringLiteral("\r\n\r\n") + shown);
    return false;
}

void ShellDeleteFile(QWidget *owner, const QString &path)
{
    Q_UNUSED(owner);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone reports false; the second test lets
    // such a link still be deleted.
    if (!info.exists() && !info.isSymLink())
        return;
    bool removed;
    // A link to a folder goes to the other branch, which removes the link itself and leaves the
    // folder it points to untouched.
    if (info.isDir() && !info.isSymLink()) {
        // A folder named by data never takes the file system's root or the user's home with it.
        const QString canonical = info.canonicalFilePath();
        // Both sides are compared in canonical form, so the home folder is also recognised when
        // the path reaches it through ".." or a link in a parent folder.
        if (canonical == QDir::rootPath() || canonical == QFileInfo(QDir::homePath()).canonicalFilePath())
            throw EqvFailedFileOperation(QStringLiteral("failed to delete file: %1 .").arg(path));
        removed = QDir(path).removeRecursively();
    } else {
        removed = QFile::remove(path);
    }
    if (!removed)
        throw EqvFailedFileOperation(QStringLiteral("failed to delete file: %1 .").arg(path));
}

bool BrowseForFolder(QWidget *owner, const QString &title, QString &folder)
{
    const QString start = QFileInfo(folder).isDir() ? folder : QString();
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, start);
    // Cancelling gives an empty text; `folder` then keeps the caller's value.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

void ShowHelpTopic(const QString &helpAddress)
{
    const qsizetype topic = helpAddress.indexOf(QLatin1String("::"));
    const QString file = topic < 0 ? helpAddress : helpAddress.left(topic);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

bool ShowHelpTopicOrTell(const QString &helpAddress)
{
    // Splits the address itself instead of calling ShowHelpTopic, which discards the opener's
    // answer that is needed here to decide on the notice.
    const qsizetype topic = helpAddress.indexOf(QLatin1String("::"));
    const QString file = topic < 0 ? helpAddress : helpAddress.left(topic);
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!file.isEmpty() && QFileInfo(file).isFile() && OpenWithDesktop(QUrl::fromLocalFile(path)))
        return true;
    const QString text = QFileInfo(file).isFile()
                             ? QCoreApplication::translate("vexo", "无法打开帮助文件。请用能显示它的程序打开这个文件：")
                             : QCoreApplication::translate("vexo", "帮助文件不存在：");
    QvTellText(text + QStringLiteral("\r\n\r\n") + path);
    return false;
}

qintptr SendMessageWithTimeout(QObject *window, int message, const QVariant &wParam, const QVariant &lParam)
{
    if (!window)
        return 0;
    // Waiting on the semaphore from the object's own thread would stop that thread from ever
    // handling the queued call, so the event is sent directly.
    if (window->thread() == QThread::currentThread()) {
        TqvMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(window, &event);
        return event.Result;
    }
    struct Reply {
        QSemaphore done;
        std::atomic<qintptr> result{0};
    };
    // The reply is shared between the waiting caller and the queued call. After a timeout the
    // caller leaves, but the message is not withdrawn: it may still be handled later and then
    // writes its result into memory that the call itself keeps alive. For the same reason the
    // parameters are captured by value.
    auto reply = std::make_shared<Reply>();
    QMetaObject::invokeMethod(
        window,
        [window, message, wParam, lParam, reply] {
            TqvMessageEvent event(message, wParam, lParam);
            QCoreApplication::sendEvent(window, &event);
            // The result is stored before the semaphore is released, so a woken caller reads the
            // finished value.
            reply->result = event.Result;
            reply->done.release();
        },
        Qt::QueuedConnection);
    // The 0 returned after a timeout cannot be told from a handler that answered 0. A window
    // destroyed before the queued call runs also ends here, since the call is dropped with it.
    if (!reply->done.tryAcquire(1, 5000))
        return 0;
    return reply->result;
}

void SendColouredText(QObject *window, const QString &text, const QColor &colour)
{
    if (!window || text.isEmpty())
        return;
    SendMessageWithTimeout(window, WM_QV_IDREADERINFO, colour, text);
}

// --- Paths and texts -------------------------------------------------------------------------------

QString IncludeTrailingChar(const QString &text, QChar ch)
{
    return text.endsWith(ch) ? text : text + ch;
}

QString RemoveTrailingChar(const QString &text, QChar ch)
{
    return !text.isEmpty() && text.endsWith(ch) ? text.left(text.size() - 1) : text;
}

void AppendBackslash(QString &path)
{
    // An empty path becomes "/", the root folder, so a caller with an unset path must test for
    // that first.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

QString GetExeBaseName()
{
    const QString name = QFileInfo(GetExeFileName()).fileName();
    // Cuts at the first dot, not the last: "app.1.bin" gives "app".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QByteArray UnicodeToCodePage(const QString &text, int codePage)
{
    iconv_t cd = iconv_open(IconvName(codePage).constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray input = text.toUtf8();
    QByteArray output;
    char *in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    char chunk[256];
    bool failed = false;
    // Converts in pieces of up to 256 output bytes. A full chunk stops iconv with E2BIG, which is
    // no failure: the bytes so far are appended and the next round continues at `in`. Any error
    // other than that or an unconvertible character drops the whole result.
    while (inLeft > 0 && !failed) {
        char *out = chunk;
        size_t outLeft = sizeof chunk;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(chunk, static_cast<qsizetype>(sizeof chunk - outLeft));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // A character the code page lacks (or a broken sequence): '?' in its place.
                const size_t skip = std::min<size_t>(inLeft, Utf8Length(static_cast<unsigned char>(*in)));
                in += skip;
                inLeft -= skip;
                output.append('?');
            } else if (errno != E2BIG) {
                failed = true;
            }
        }
    }
    if (!failed) {
        char *out = chunk;
        size_t outLeft = sizeof chunk;
        // A call without input makes iconv write whatever closing bytes a stateful encoding needs
        // to return to its initial state.
        iconv(cd, nullptr, nullptr, &out, &outLeft);
        output.append(chunk, static_cast<qsizetype>(sizeof chunk - outLeft));
    }
    iconv_close(cd);
    return failed ? QByteArray() : output;
}

QByteArray UnicodeToGbk(const QString &text)
{
    return UnicodeToCodePage(text, 936);
}

QString EscapeUrl(const QString &text)
{
    QString result;
    result.reserve(text.size() * 3);
    // Runs over UTF-16 units, so a character beyond U+FFFF yields two "%u" groups. Example: "a b中"
    // becomes "a%20b%u4e2d".
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if ((code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z'))
            result += c;
        else if (code >= 256)
            result += QStringLiteral("%u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        else
            result += QStringLiteral("%%1").arg(int(code), 2, 16, QLatin1Char('0'));
    }
    return result;
}

QString FormatByteSize(quint64 bytes)
{
    constexpr double kKb = 1024.0;
    const double size = static_cast<double>(bytes);
    auto format = [](double value, const char *unit) {
        return GroupThousands(QString::number(value, 'f', 2)) + QLatin1String(unit);
    };
    // The unit is chosen before rounding, so 1048575 bytes is still below 1 MB and shows as
    // "1,024.00 KB"; 1536 gives "1.50 KB". Sizes beyond the TB step stay in TB. The "B" has two
    // spaces so that it is as wide as the other units.
    if (size < kKb)
        return format(size, "  B");
    if (size < kKb * kKb)
        return format(size / kKb, " KB");
    if (size < kKb * kKb * kKb)
        return format(size / (kKb * kKb), " MB");
    if (size < kKb * kKb * kKb * kKb)
        return format(size / (kKb * kKb * kKb), " GB");
    return format(size / (kKb * kKb * kKb * kKb), " TB");
}

// --- System ----------------------------------------------------------------------------------------

QString LocalIpAddress()
{
    QString loopback;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        // The first IPv4 address that is not loop-back wins at once; a loop-back one is only
        // remembered. The host name lookup further down, which can block, is reached only when no
        // interface has an IPv4 address.
        if (!address.isLoopback())
            return address.toString().trimmed();
        if (loopback.isEmpty())
            loopback = address.toString().trimmed();
    }
    if (!loopback.isEmpty())
        return loopback;
    for (const QHostAddress &address : QHostInfo::fromName(QHostInfo::localHostName()).addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString().trimmed();
    return QString();
}

QString GetComputerNameText(int nameFormat)
{
    Q_UNUSED(nameFormat);
    return QSysInfo::machineHostName();
}

bool GetOsVersionInfo(TqvOsVersionInfo &info)
{
    info = TqvOsVersionInfo();
    // "6.8.0-45-generic" splits into 6, 8, 0, 45 and "generic", of which the first three are used.
    // `ok` depends on major and minor alone; a third part that is not a number leaves build at 0.
    // The name is filled in even when the numbers fail.
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    bool ok = parts.size() >= 2;
    if (ok) {
        info.major = parts[0].toInt(&ok);
        info.minor = ok ? parts[1].toInt(&ok) : 0;
        if (parts.size() >= 3)
            info.build = parts[2].toInt();
    }
    info.name = QSysInfo::prettyProductName();
    info.ok = ok;
    return ok;
}

bool IsVistaOrLater()
{
    return true;
}
bool IsBeforeVista()
{
    // Defined as the negation, so that the two answers cannot contradict each other.
    return !IsVistaOrLater();
}
