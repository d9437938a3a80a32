/*
 * Checks the general helper functions: texts and code pages, files, opening addresses, starting
 * programs, messages between threads and facts about the system. What would reach the desktop is
 * caught by UrlCatcher, and file tests work mostly in temporary folders. In the thread tests the
 * main thread plays the window's thread, so it must serve events, through WaitFor, for a worker's
 * message to be handled. Programs that are started run on their own, so their effect is waited for
 * through a marker file.
 */
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvexefileinfo.h"
#include "core/Uqvfilereadwrite.h"
#include "core/Uqvmessages.h"
#include "tests/support/VexoTestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// Catches what would be handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers for the schemes that ShellOpen must refuse as well, so a wrong call is recorded
    // here instead of opening something on the desktop.
    UrlCatcher()
    {
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // The handlers hold a pointer to this object, so they must be gone before it is.
    ~UrlCatcher() override
    {
        for (const char *scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Qt calls this by the name given at registration, which works just for slots and invokable
    // methods.
    Q_INVOKABLE void Open(const QUrl &url) { opened << url; }
    QList<QUrl> opened;

private:
    static constexpr const char *kSchemes[] = {"http", "https", "mailto", "file", "ftp", "javascript", "smb"};
};

namespace {
// Has neither a lock nor folders; it serves to open the web site and the support mail address.
class SiteApp : public TqvApp {
public:
    SiteApp()
    {
        InitAppId();
        InitFolders();
    }
    void InitAppId() override { SetAppId("{site}"); }
    void CreateStartupMutex() override {}
    void InitFolders() override {}
};

// A window that answers message 2034.
class MessageWindow : public QObject {
public:
    bool event(QEvent *e) override
    {
        // The message number is used as the event type. Events of other types go on to QObject,
        // which deals with queued calls among others.
        if (e->type() != QEvent::Type(WM_QV_IDREADERINFO))
            return QObject::event(e);
        auto *message = static_cast<TqvMessageEvent *>(e);
        colour = message->WParam.value<QColor>();
        text = message->LParam.toString();
        thread = QThread::currentThread();
        // This becomes the return value of SendMessageWithTimeout; 0 there means that no answer
        // came.
        message->Result = 1;
        ++count;
        return true;
    }
    QColor colour;
    QString text;
    QThread *thread = nullptr;
    int count = 0;
};

// A file that cannot be opened and an empty file give the same empty result.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The condition is tested before the clock, so one that already holds returns true at once.
// Serving events in between lets work queued for the main thread run while it waits.
bool WaitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
} // namespace

TEST(CommonFunc, TrailingCharacters)
{
    EXPECT_EQ(IncludeTrailingChar("/data/", '/'), "/data/");
    EXPECT_EQ(IncludeTrailingChar("/data", '/'), "/data/");
    EXPECT_EQ(IncludeTrailingChar("a=1", ';'), "a=1;");
    EXPECT_EQ(IncludeTrailingChar("", ';'), ";");
    // One character is removed, not the whole run of them, while IncludeTrailingChar does not
    // double one that is there.
    EXPECT_EQ(RemoveTrailingChar("a;;", ';'), "a;");
    EXPECT_EQ(RemoveTrailingChar("a", ';'), "a");
    EXPECT_EQ(RemoveTrailingChar("", ';'), "");
    QString path = "/var/lib";
    // The separator added is "/" despite the name, and a second call changes nothing.
    AppendBackslash(path);
    EXPECT_EQ(path, "/var/lib/");
    AppendBackslash(path);
    EXPECT_EQ(path, "/var/lib/");
}

TEST(CommonFunc, ExecutableNamesAndGuids)
{
    EXPECT_EQ(GetExeBaseName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().section('.', 0, 0));
    const QString guid = NewGuidText();
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(guid).hasMatch());
    EXPECT_NE(guid, NewGuidText());
}

TEST(CommonFunc, EscapeUrlCharacterByCharacter)
{
    struct Case {
        QString text, escaped;
    };
    // ASCII letters and digits stay. Other characters below 256 become % and two hex digits,
    // higher ones %u and four, from the character's code and not its UTF-8 bytes: "é" is U+00E9,
    // so %e9, and "中" is U+4E2D, so %u4e2d.
    const Case cases[] = {
        {" ", "%20"},     {"-", "%2d"}, {"_", "%5f"},  {"中", "%u4e2d"},
        {"aZ09", "aZ09"}, {"é", "%e9"}, {"\n", "%0a"}, {"a b-中", "a%20b%2d%u4e2d"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EscapeUrl(c.text), c.escaped) << c.text.toStdString();
}

TEST(CommonFunc, FormatByteSizeUnits)
{
    const quint64 kb = 1024;
    struct Case {
        quint64 bytes;
        QString text;
    };
    // The unit is chosen before rounding: one byte less than a megabyte is 1023.999 KB and prints
    // as 1,024.00 KB. TB is the last unit, so larger sizes just get a larger number.
    const Case cases[] = {
        {0, "0.00  B"},
        {1023, "1,023.00  B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {kb * kb - 1, "1,024.00 KB"},
        {kb * kb, "1.00 MB"},
        {kb * kb * kb, "1.00 GB"},
        {kb * kb * kb * kb, "1.00 TB"},
        {5 * kb * kb * kb * kb * kb, "5,120.00 TB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(CommonFunc, CodePages)
{
    EXPECT_EQ(UnicodeToGbk("中文"), QByteArray("\xD6\xD0\xCE\xC4"));
    // The literal is split because a hex escape takes all hex digits that follow; "A1" would
    // otherwise become part of \xE4.
    EXPECT_EQ(UnicodeToGbk("房间A1"), QByteArray("\xB7\xBF\xBC\xE4"
                                                 "A1"));
    // The emoji takes two UTF-16 units but yields a single question mark.
    EXPECT_EQ(UnicodeToGbk(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                             "b")),
              QByteArray("a?b")); // not in GBK
    EXPECT_EQ(UnicodeToCodePage("中", 65001), QByteArray("\xE4\xB8\xAD"));
    EXPECT_EQ(UnicodeToCodePage("é", 1252), QByteArray("\xE9"));
    // An unknown code page gives an empty result, the same as an empty text does.
    EXPECT_TRUE(UnicodeToCodePage("abc", 99999).isEmpty());
    EXPECT_TRUE(UnicodeToGbk("").isEmpty());
}

TEST(CommonFunc, ShellOpenOpensOnlyWebAndMailAddresses)
{
    UrlCatcher catcher;
    struct Case {
        QString address;
        bool opened;
    };
    // Blanks around the address are dropped and the case of the scheme does not matter. A scheme
    // with nothing behind it is refused, and so is a bare path.
    const Case cases[] = {
        {"https://www.vexo.example/", true},
        {" http://vexo.example/page?a=1 ", true},
        {"mailto:support@vexo.example", true},
        {"HTTPS://VEXO.EXAMPLE", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://vexo.example/", false},
        {"smb://server/share", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const Case &c : cases) {
        catcher.opened.clear();
        EXPECT_EQ(ShellOpen(c.address), c.opened) << c.address.toStdString();
        EXPECT_EQ(catcher.opened.size(), c.opened ? 1 : 0) << c.address.toStdString();
    }

    SiteApp app;
    catcher.opened.clear();
    app.OpenWebSite();
    app.SendSupportEmail();
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0].toString(), app.GetWebSite());
    EXPECT_EQ(catcher.opened[1].toString(), "mailto:" + app.GetSupportEmail());
}

TEST(CommonFunc, HelpTopicOpensAnExistingHelpFileOnly)
{
    UrlCatcher catcher;
    QTemporaryDir folder;
    // The part before "::" is the file to look for. As it does not exist yet, nothing is opened
    // and nothing is raised.
    ShowHelpTopic(folder.path() + "/tolq.chm::/tolq.htm#NightAudit");
    EXPECT_TRUE(catcher.opened.isEmpty());
    QFile file(folder.path() + "/tolq.chm");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ShowHelpTopic(folder.path() + "/tolq.chm::/tolq.htm#NightAudit");
    ASSERT_EQ(catcher.opened.size(), 1);
    // What is opened is the file alone; the page and the anchor are not part of the address.
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(folder.path() + "/tolq.chm"));
}

TEST(CommonFunc, ShellDeleteFileDeletesFilesAndFolders)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/a.dat";
    // The temporary object closes the file at the end of the statement, which leaves an empty
    // file.
    QFile(file).open(QIODevice::WriteOnly);
    const QString sub = folder.path() + "/backup/2026-01-02 030405";
    QDir().mkpath(sub);
    QFile(sub + "/t.cds").open(QIODevice::WriteOnly);

    // An empty name and a missing path are passed over without an exception.
    ShellDeleteFile(nullptr, "");
    ShellDeleteFile(nullptr, folder.path() + "/missing");
    ShellDeleteFile(nullptr, file);
    EXPECT_FALSE(QFile::exists(file));
    ShellDeleteFile(nullptr, sub);
    EXPECT_FALSE(QFileInfo::exists(sub));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/backup"));

    // HOME is pointed at a folder of the test, so that the refusal to delete the home folder is
    // tried without touching the real one. The trailing slash in the call must not hide that it is
    // the same folder.
    const QByteArray oldHome = qgetenv("HOME");
    const QString home = folder.path() + "/home";
    QDir().mkpath(home + "/documents");
    qputenv("HOME", QFile::encodeName(home));
    EXPECT_THROW(ShellDeleteFile(nullptr, home + "/"), EqvFailedFileOperation);
    // Put back before the further checks, since the variable belongs to the whole process.
    qputenv("HOME", oldHome);
    EXPECT_TRUE(QFileInfo::exists(home + "/documents"));

    try {
        ShellDeleteFile(nullptr, "/proc/version"); // cannot be deleted, not even by root
        FAIL() << "no exception";
    } catch (const EqvFailedFileOperation &e) {
        EXPECT_EQ(e.Message(), "failed to delete file: /proc/version .");
    }
}

TEST(CommonFunc, FileBytesRecordsAndTails)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/records.dat";
    char buffer[32] = {};
    // A value that is surely wrong, to show that a failed query sets the size to 0.
    qint64 size = 123;

    EXPECT_FALSE(ReadFileBytes("", buffer, 1));
    EXPECT_FALSE(ReadFileBytes(path, buffer, 1));
    EXPECT_FALSE(QueryFileSize(path, size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(QueryFileSize("", size));
    EXPECT_FALSE(WriteFileBytes("", "x", 1));

    ASSERT_TRUE(WriteFileBytes(path, "AAAABBBBCCCCDDDDxx", 18)); // four records of 4 bytes, 2 left over
    ASSERT_TRUE(WriteFileBytes(path, "AAAABBBBCCCC", 12));       // rewritten, not appended
    ASSERT_TRUE(AppendFileBytes(path, "DDDDxx", 6));
    EXPECT_TRUE(QueryFileSize(path, size));
    EXPECT_EQ(size, 18);
    EXPECT_TRUE(ReadFileBytes(path, buffer, 6));
    EXPECT_EQ(QByteArray(buffer, 6), "AAAABB");
    EXPECT_FALSE(ReadFileBytes(path, buffer, 19)); // fewer bytes than asked

    struct Case {
        qint64 recordSize, number;
        QByteArray record; // empty: false
    };
    // Record n starts at n * size and must fit completely. With size 6, record 2 covers bytes 12
    // to 17 and ends exactly at the file's 18 bytes; with size 4, record 4 starts at 16, where
    // just 2 bytes are left, and is refused.
    const Case cases[] = {
        {4, 0, "AAAA"}, {4, 3, "DDDD"},   {4, 4, ""},       {4, -1, ""},
        {0, 0, ""},     {6, 1, "BBCCCC"}, {6, 2, "DDDDxx"}, {6, 3, ""},
    };
    for (const Case &c : cases) {
        std::memset(buffer, 0, sizeof buffer);
        EXPECT_EQ(ReadFileRecord(path, buffer, c.recordSize, c.number), !c.record.isEmpty())
            << c.recordSize << "/" << c.number;
        if (!c.record.isEmpty()) {
            EXPECT_EQ(QByteArray(buffer, c.record.size()), c.record);
        }
    }
    EXPECT_FALSE(ReadFileRecord("", buffer, 4, 0));

    const QString target = folder.path() + "/tail.dat";
    // Appends the last 4 of the 18 bytes to a target that it creates.
    AppendFileTail(path, target, 4);
    EXPECT_EQ(ReadAll(target), "DDxx");
    // More than the file holds means the whole file: 4 + 18 = 22 bytes, a size that the missing
    // source and the copy onto itself below must leave as it is.
    AppendFileTail(path, target, 100);
    EXPECT_EQ(ReadAll(target), "DDxxAAAABBBBCCCCDDDDxx");
    AppendFileTail(folder.path() + "/missing", target, 4);
    AppendFileTail(target, target, 4); // the same file: nothing
    EXPECT_EQ(ReadAll(target).size(), 22);
    EXPECT_TRUE(AppendFileBytes(folder.path() + "/new.dat", "n", 1));
    EXPECT_EQ(ReadAll(folder.path() + "/new.dat"), "n");
}

TEST(CommonFunc, ReaderWaitsWhileAWriterHoldsTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/shared.dat";
    ASSERT_TRUE(WriteFileBytes(path, "1234", 4));
    // A lock taken with flock belongs to the open file and not to the process, so a reader in this
    // same process that opens the file itself has to wait too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0); // a writer at work
    std::atomic<bool> done{false};
    char buffer[4];
    std::thread reader([&] {
        EXPECT_TRUE(ReadFileBytes(path, buffer, 4));
        done = true;
    });
    // Gives the reader time to reach the lock; closing the descriptor then releases it.
    QThread::msleep(150);
    EXPECT_FALSE(done.load());
    ::close(fd);
    reader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(QByteArray(buffer, 4), "1234");
}

TEST(CommonFunc, PumpMessagesRunsTheThreadsEventsAndReportsAStopRequest)
{
    std::atomic<QObject *> context{nullptr};
    std::atomic<int> pumps{0};
    QThread *thread = QThread::create([&] {
        // Created on the worker thread, so calls queued for it run there, when PumpMessages serves
        // that thread's events.
        QObject local;
        context = &local;
        bool quit = false;
        while (!quit) {
            PumpMessages(&quit);
            ++pumps;
            QThread::msleep(1);
        }
        // Withdrawn before local is destroyed at the end of the function.
        context = nullptr;
    });
    thread->start();
    ASSERT_TRUE(WaitFor([&] { return context.load() != nullptr; }));
    std::atomic<bool> ran{false};
    QThread *ranOn = nullptr;
    QMetaObject::invokeMethod(
        context.load(),
        [&] {
            // Written before ran is set, so the main thread sees the value once it reads ran as
            // true.
            ranOn = QThread::currentThread();
            ran = true;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, thread);
    // The next PumpMessages reports this through quit, which ends the worker's loop and lets
    // wait() succeed.
    thread->requestInterruption();
    EXPECT_TRUE(thread->wait(5000));
    delete thread;

    bool quit = false;
    PumpMessages(&quit); // the main thread is never asked to stop this way
    EXPECT_FALSE(quit);
    PumpMessages(nullptr);
}

TEST(CommonFunc, MessagesFromWorkersAreHandledOnTheWindowsThread)
{
    MessageWindow window;
    EXPECT_EQ(SendMessageWithTimeout(nullptr, WM_QV_IDREADERINFO, 0, 0), 0);
    // Sent from the window's own thread, so it is handled within the call, without an event loop.
    EXPECT_EQ(SendMessageWithTimeout(&window, WM_QV_IDREADERINFO, QColor(Qt::red), "direct"), 1);
    EXPECT_EQ(window.thread, QThread::currentThread());

    std::atomic<bool> done{false};
    std::thread worker([&] {
        SendColouredText(&window, "读卡成功", QColor(0, 0, 128));
        SendColouredText(&window, "", Qt::red);     // nothing
        SendColouredText(nullptr, "lost", Qt::red); // nothing
        done = true;
    });
    // Must come before join(): the worker waits for this thread to handle its message, and a join
    // first would hold both until the time-out.
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    // The direct message and one coloured text. The empty text and the null target are not
    // delivered, so the window keeps the text and colour of the first.
    EXPECT_EQ(window.count, 2);
    EXPECT_EQ(window.text, "读卡成功");
    EXPECT_EQ(window.colour, QColor(0, 0, 128));
    EXPECT_EQ(window.thread, QThread::currentThread());
}

TEST(CommonFunc, SendingToAWindowWhoseThreadDoesNotAnswerGivesUpAfterFiveSeconds)
{
    MessageWindow window;
    qintptr result = -1;
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] { result = SendMessageWithTimeout(&window, WM_QV_IDREADERINFO, 0, "late"); });
    worker.join(); // this (the window's) thread handles no events meanwhile
    EXPECT_EQ(result, 0);
    // Slightly under five seconds, to leave room for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 4900);
    EXPECT_LT(timer.elapsed(), 9000);
    // The message outlives the sender's wait, so it must carry its own data; its text is still
    // readable here after the worker has ended.
    QCoreApplication::processEvents(); // the late message arrives, nobody waits for it
    EXPECT_EQ(window.text, "late");
}

TEST(CommonFunc, StartingPrograms)
{
    QTemporaryDir folder;
    const QString marker = folder.path() + "/started";
    EXPECT_TRUE(RunElevated("/bin/sh", "-c \"pwd > '" + marker + "'\""));
    // Waits for content, not for the file: the shell creates it for the redirection before pwd
    // writes to it.
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(marker).isEmpty(); }));
    // Both sides are resolved because /bin may be a link to another folder.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(ReadAll(marker).trimmed())).canonicalFilePath(),
              QFileInfo("/bin").canonicalFilePath()); // its own folder
    EXPECT_FALSE(RunElevated(folder.path() + "/no-such-program", ""));
    EXPECT_FALSE(RunElevated("", ""));

    const QString marker2 = folder.path() + "/beside";
    // Program and arguments come as one command line here, so the quoted part has to stay together
    // as one argument.
    EXPECT_TRUE(RunBesideForm(nullptr, "/bin/sh -c \"echo x > '" + marker2 + "'\"", true));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(marker2); }));
    EXPECT_FALSE(RunBesideForm(nullptr, "", false));
}

TEST(CommonFunc, SystemFacts)
{
    const QString ip = LocalIpAddress();
    // An empty address is accepted, as the machine may have no network; if there is one it must be
    // IPv4.
    if (!ip.isEmpty()) {
        EXPECT_EQ(QHostAddress(ip).protocol(), QAbstractSocket::IPv4Protocol) << ip.toStdString();
    }
    EXPECT_EQ(GetComputerNameText(), QSysInfo::machineHostName());
    TqvOsVersionInfo info;
    // An impossible value, to show that the call overwrites what the structure held.
    info.major = -5;
    EXPECT_TRUE(GetOsVersionInfo(info));
    EXPECT_TRUE(info.ok);
    EXPECT_GT(info.major, 0);
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_FALSE(IsBeforeVista());
}

TEST(CommonFunc, ExeFileInfoOfTheProgramAndOfOtherFiles)
{
    TqvExeFileInfo info;
    EXPECT_EQ(info.Major() + info.Minor() + info.Release() + info.Build(), 0);
    EXPECT_EQ(info.DateText(), "0-00-00 00:00:00");
    // Loads that find no file do not raise and leave the object empty.
    info.Load("");
    info.Load("/no/such/file");
    EXPECT_TRUE(info.FileName().isEmpty());

    info.Load(GetExeFileName());
    std::uint16_t major, minor, release, build;
    TqvExeFileInfo::ProgramVersion(major, minor, release, build);
    EXPECT_EQ(info.Major(), major);
    EXPECT_EQ(info.Minor(), minor);
    EXPECT_EQ(info.Release(), release);
    EXPECT_EQ(info.Build(), build);
    EXPECT_EQ(info.FileName(), GetExeFileName());
    const QDateTime written = QFileInfo(GetExeFileName()).lastModified();
    EXPECT_EQ(info.LastWriteTime(), written);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(info.DateText()).hasMatch());

    // The object still holds the program's version from above, so loading a file without one must
    // reset all four numbers to zero.
    info.Load("/bin/sh"); // no version of its own
    EXPECT_EQ(info.Major() + info.Minor() + info.Release() + info.Build(), 0);
}

#include "TestCommonFunc.moc"
