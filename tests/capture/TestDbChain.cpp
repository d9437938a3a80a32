// The whole chain on SQLite and PostgreSQL: real record lines over a pseudo-terminal and over TCP (server
// and client) arrive as stored calls, once each; raw data kept and recovered; duplicates refused; PBX
// commands, forwarding and monthly jobs; bad input survived.
#include "capture/UCmdSendThread.h"
#include "capture/UHdExtractThread.h"
#include "capture/URawDataSaveThread.h"
#include "capture/USerialThread.h"
#include "capture/UTcpRecv.h"
#include "capture/UYueTongJiThread.h"
#include "core/UTraceInfo.h"
#include "rating/UExchangeClock.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "tests/capture/CaptureTestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>

using namespace capturetest;

namespace {

class CaptureChain : public CaptureDbTest {
protected:
    // The Avaya part A stream: every line with CR LF.
    static QByteArray Stream(const QList<QByteArray> &lines)
    {
        QByteArray s;
        for (const QByteArray &l : lines)
            s += l + "\r\n";
        return s;
    }
    bool AllHandled(int expected)
    {
        return WaitFor([&] { return StoredCalls() + RejectedCalls() >= expected; }, 60000);
    }
};

TEST_P(CaptureChain, SerialStreamOverAPtyIsStoredOnceWithItsUserAndCost)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    InsertUser(ratingtest::User(QStringLiteral("217"), QStringLiteral("8217"), QStringLiteral("客房部"), QString()));
    UseSerialPort(pty.Name());
    const QList<QByteArray> lines = AvayaLines();
    const QSet<QString> expected = ExpectedCalls(lines);
    ASSERT_GT(expected.size(), 100);
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }))
        << comm->All().toStdString();

    // Junk before, between and after; lines cut at random points.
    QByteArray stream = QByteArray("\x00\xff\xfe garbage without end ", 21) + QByteArray(1200, 'x') + "\n";
    stream += Stream(lines.mid(0, 60));
    stream += QByteArray("\f  Date     Time   Ext CO Dial Number\r\n\xb5\xe7\xbb\xb0\r\n");
    stream += Stream(lines.mid(60));
    QRandomGenerator rng(20);
    for (qsizetype i = 0; i < stream.size();) {
        const qsizetype n = 1 + rng.bounded(300);
        pty.Write(stream.mid(i, n));
        i += n;
    }
    ASSERT_TRUE(AllHandled(expected.size())) << StoredCalls() << " stored of " << expected.size();
    StopAllJfThreads();
    ExpectExactlyOnce(expected);

    // The trunk call of room 8217: its called number, start, duration and cost.
    TqvSqlParams p;
    p.Add(QStringLiteral("callNum"), QStringLiteral("600988600"));
    int rows = 0;
    for (int kind = 0; kind < 8; ++kind)
        rows +=
            g_SqlFunc->QueryInt(QStringLiteral("select count(*) from %1 where PhoneNum = '217' and UserName = '8217' "
                                               "and callNum = :callNum and Duration = '00:01:01'")
                                    .arg(HuaDanTableOfKind(kind)),
                                p);
    EXPECT_EQ(rows, 1);
    // Every byte that came is in the raw-data file, in order.
    QFile raw(TRawDataSaveThread::FileName());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), stream);
}

// A record whose trunk text is longer than the trunk column (the trunk call of room 8217 from the Avaya
// sample, its trunk device written out at length: 30 characters, the column holds 20) is billed: stored with
// the trunk cut to its column, said once in the communication window, its line kept whole in the raw data.
// Received again it is refused by the duplicate guard as stored already, not stored a second time.
TEST_P(CaptureChain, ACallWhoseTrunkTextIsLongerThanItsColumnIsStoredOnceAndSaidOnce)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    InstallCaptureChain(); // the rating side's notices go to the communication window
    InsertUser(ratingtest::User(QStringLiteral("217"), QStringLiteral("8217"), QStringLiteral("客房部"), QString()));
    QByteArray line = AvayaLines().value(3);
    ASSERT_TRUE(line.contains(",T9005,")) << line.constData();
    const QByteArray trunk = "T9005-SIP-TRUNK-GROUP-NORTH-01";
    ASSERT_EQ(trunk.size(), 30);
    line.replace(",T9005,", "," + trunk + ",");
    {
        auto format = CreateCurrentHdgs();
        TqvFetchedHd r;
        ASSERT_EQ(ParseHdLine(format.get(), KeepPrintable(line), r), 0);
        ASSERT_EQ(r.m_trkNum, QString::fromLatin1(trunk)); // the field is the trunk
    }
    UseSerialPort(pty.Name());
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }))
        << comm->All().toStdString();
    pty.Write(line + "\r\n");
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() + RejectedCalls() >= 1; })) << comm->All().toStdString();
    EXPECT_EQ(RejectedCalls(), 0) << comm->All().toStdString();
    const auto stored = [] {
        QStringList rows;
        for (int kind = 0; kind < 8; ++kind)
            g_SqlFunc->QueryStrings(QStringLiteral("select Trk || '|' || UserName || '|' || callNum as r from %1 "
                                                   "where PhoneNum = '217' and callMoney > 0")
                                        .arg(HuaDanTableOfKind(kind)),
                                    QStringLiteral("r"), rows);
        return rows;
    };
    EXPECT_EQ(stored(), QStringList{QString::fromLatin1(trunk.left(20)) + QStringLiteral("|8217|600988600")});
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("中继（30 个字符，存前 20 个）")); }))
        << comm->All().toStdString();

    pty.Write(line + "\r\n");
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("话单已存在")); })) << comm->All().toStdString();
    StopAllJfThreads();
    EXPECT_EQ(StoredCalls(), 1);
    EXPECT_EQ(RejectedCalls(), 0);
    EXPECT_EQ(comm->CountOf(QStringLiteral("中继（30 个字符")), 1);
    QFile raw(TRawDataSaveThread::FileName());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll().count(line), 2);
}

// An exchange whose clock runs 95 s ahead of the server's: its call, stored as it arrives, is told in the
// communication window (in the colour of a fault) and in the operation log; the next call of the same clock
// tells nothing more. On SQLite the workstation's clock is the server's and is fixed.
TEST_P(CaptureChain, AnExchangeClockAheadIsToldInTheCommunicationWindowAndTheLogOnce)
{
    std::optional<vexotest::FixedClock> clock;
    if (GetParam() == CoreBackend::Sqlite)
        clock.emplace(QDateTime(QDate(2024, 3, 4), QTime(12, 0, 0)));
    ForgetExchangeClockNotice();
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    InstallCaptureChain(); // the rating side's notices go to the communication window and the log
    InsertUser(ratingtest::User(QStringLiteral("217"), QStringLiteral("8217"), QStringLiteral("客房部"), QString()));
    // The trunk call of room 8217 (61 s), stamped to end `ahead` seconds after the server's present.
    const auto stamped = [this](qint64 ahead) {
        QByteArray line = AvayaLines().value(3);
        const QDateTime start = dm->GetServerTime().addSecs(ahead - 61);
        return line.replace(0, 19, start.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toLatin1()) + "\r\n";
    };
    UseSerialPort(pty.Name());
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }))
        << comm->All().toStdString();

    const QString said = QStringLiteral("交换机的时钟比服务器快约 ");
    pty.Write(stamped(95));
    ASSERT_TRUE(WaitFor([&] { return comm->Has(said); })) << comm->All().toStdString();
    QString notice;
    for (const auto &l : comm->lines)
        if (l.first.contains(said)) {
            notice = l.first;
            EXPECT_EQ(l.second, kCommColorError);
        }
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("快约 (\\d+) 秒，请校准交换机的时钟。\r\n话单结束于  ：[-0-9 :]+（主叫 217）"))
            .match(notice);
    ASSERT_TRUE(m.hasMatch()) << notice.toStdString();
    // Exactly on the fixed clock; on PostgreSQL the server's clock moves on while the line travels.
    EXPECT_LE(m.captured(1).toInt(), 95) << notice.toStdString();
    EXPECT_GE(m.captured(1).toInt(), clock ? 95 : 85) << notice.toStdString();

    // The same clock a little later: stored, and nothing more said (what was posted before the sign is shown).
    pty.Write(stamped(90));
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() == 2; })) << comm->All().toStdString();
    PostCommInfo(QStringLiteral("-- sign --"));
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("-- sign --")); }));
    StopAllJfThreads();
    EXPECT_EQ(comm->CountOf(said), 1) << comm->All().toStdString();

    // The operation log holds the notice once, as a line of the system's capture.
    QObject anchor;
    TTraceInfo reader(&anchor);
    QStringList lines;
    reader.LoadLog(lines);
    QStringList logged;
    for (const QString &line : lines)
        if (line.contains(said))
            logged << line;
    ASSERT_EQ(logged.size(), 1) << lines.join(QString()).toStdString();
    // The window's lines are one line of the log.
    EXPECT_TRUE(logged.front().contains(QStringLiteral("系统，").leftJustified(16) + QStringLiteral("话单采集。 ") +
                                        QString(notice).replace(QStringLiteral("\r\n"), QStringLiteral(" "))))
        << logged.front().toStdString();
    ForgetExchangeClockNotice();
}

TEST_P(CaptureChain, LinesReceivedButNotStoredAreTakenAtTheNextStartAndNeverTwice)
{
    UseRecvStyle(rsTcpClient); // no peer: nothing else arrives
    const QList<QByteArray> lines = AvayaLines().mid(1, 40);
    const QSet<QString> expected = ExpectedCalls(lines);
    // What a previous run received: all in the raw file, handled up to the end of line 10.
    QByteArray stream = Stream(lines);
    qsizetype tenth = 0;
    for (int i = 0; i < 10; ++i)
        tenth = stream.indexOf('\n', tenth) + 1;
    {
        QFile f(TRawDataSaveThread::FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stream + "2017/07/04 10:00:00,00:0"); // and the start of a line cut by the end
    }
    {
        QFile f(TRawDataSaveThread::MarkFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(tenth));
    }
    // The first ten calls are stored already: the guard refuses them if they come again.
    const QSet<QString> firstTen = ExpectedCalls(lines.mid(0, 10));
    StartPbxThreads();
    ASSERT_TRUE(AllHandled(expected.size() - firstTen.size()));
    EXPECT_TRUE(comm->Has(QStringLiteral("未处理")));
    StopAllJfThreads();
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size() - firstTen.size());

    // Restarted: nothing again. The handled position is at the cut line: the start takes only its 24
    // bytes, and a stop handles what was queued before the threads end.
    comm->lines.clear();
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("上次运行收到但未处理的 24 字节")); }))
        << comm->All().toStdString();
    StopAllJfThreads();
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size() - firstTen.size());

    // The same lines fed again by hand: the duplicate guard refuses every stored one, a rejected one goes
    // back to the rejected records, and the first, joined to the cut line the start took, is no record and
    // is kept. Done once each of the 30 lines had its answer.
    const int before = StoredCalls(), rejectedBefore = RejectedCalls();
    comm->lines.clear();
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_HdExtractThread.load() != nullptr; }));
    const QByteArray again = Stream(lines.mid(10));
    g_HdExtractThread.load()->AddBytes(again.constData(), again.size());
    const auto answered = [&] {
        return comm->CountOf(QStringLiteral("话单已存在")) + comm->CountOf(QStringLiteral("不能按当前话单格式")) +
               RejectedCalls() - rejectedBefore;
    };
    ASSERT_TRUE(WaitFor([&] { return answered() >= lines.size() - 10; })) << comm->All().toStdString();
    StopAllJfThreads();
    EXPECT_EQ(StoredCalls(), before);
    EXPECT_EQ(answered(), lines.size() - 10);
    EXPECT_EQ(KeptUnparsedLines().size(), 1);
}

TEST_P(CaptureChain, ALineTakenAgainWhoseCallWasRejectedIsNeitherStoredNorRejectedTwice)
{
    UseRecvStyle(rsTcpClient); // no peer: nothing else arrives
    const QList<QByteArray> lines = AvayaLines().mid(1, 6);
    const QSet<QString> expected = ExpectedCalls(lines);
    ASSERT_EQ(expected.size(), lines.size());
    // The last run rejected the first call and ended before it recorded the line as handled.
    auto format = CreateCurrentHdgs();
    TqvFetchedHd first;
    ASSERT_EQ(ParseHdLine(format.get(), KeepPrintable(lines.first()), first), 0);
    RejectHd(first, TRaterKind::Pbx, QStringLiteral("rate"), QStringLiteral("no tariff then"));
    {
        QFile f(TRawDataSaveThread::FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Stream(lines));
    }
    {
        QFile f(TRawDataSaveThread::MarkFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0");
    }
    StartPbxThreads();
    ASSERT_TRUE(HandledThrough(Stream(lines).size())) << comm->All().toStdString();
    StopAllJfThreads();
    EXPECT_TRUE(comm->Has(QStringLiteral("待处理话单文件中"))) << comm->All().toStdString();
    EXPECT_EQ(RejectedCalls(), 1);
    EXPECT_EQ(StoredCalls(), expected.size() - 1);
    // Re-rating stores it once.
    const TReRateResult again = ReRateRejectedHd();
    EXPECT_EQ(again.Stored, 1);
    ExpectExactlyOnce(expected);
}

TEST_P(CaptureChain, LinesTheRunningFormatCannotReadAreReportedKeptAndTakenOnceAFormatReadsThem)
{
    const QList<QByteArray> lines = AvayaLines().mid(1, 40);
    const QSet<QString> expected = ExpectedCalls(lines); // by the Avaya format
    ASSERT_EQ(expected.size(), lines.size());
    // The running format reads fields between semicolons: none of the Avaya lines is a record of it.
    {
        ThdgsOfSep semicolons;
        SetAvaya(semicolons);
        semicolons.FieldSeparator = QStringLiteral(";");
        semicolons.HdFieldExtractStyle = hesBySeparator;
        semicolons.MachineName = QStringLiteral("分号分隔");
        ASSERT_TRUE(semicolons.SaveToRegistry());
    }
    int port = StartTcpServerChain();
    ASSERT_GT(port, 0);
    TcpExchange exchange;
    ASSERT_TRUE(exchange.Connect(port));
    exchange.Send(lines);
    // Every line handled: reported one by one and kept, none stored; the handled position moved only once
    // they were kept.
    ASSERT_TRUE(HandledThrough(exchange.Sent())) << comm->All().toStdString();
    QStringList printable;
    for (const QByteArray &l : lines)
        printable << KeepPrintable(l);
    EXPECT_EQ(KeptUnparsedLines().join(QLatin1Char('\n')).toStdString(),
              printable.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(StoredCalls() + RejectedCalls(), 0);
    ASSERT_TRUE(WaitFor([&] { return comm->CountOf(QStringLiteral("不能按当前话单格式")) == lines.size(); }))
        << comm->All().toStdString();

    // Killed before the position reached the disk: the lines come again at the start and are kept once.
    StopAllJfThreads();
    {
        QFile mark(TRawDataSaveThread::MarkFileName());
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mark.write("0");
    }
    StartPbxThreads();
    ASSERT_TRUE(HandledThrough(exchange.Sent()));
    StopAllJfThreads();
    EXPECT_EQ(KeptUnparsedLines().join(QLatin1Char('\n')).toStdString(),
              printable.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(StoredCalls() + RejectedCalls(), 0);

    // The format that reads them is saved for use: at the start the kept lines are billed, once.
    InstallAvayaFormat();
    port = StartTcpServerChain();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() + RejectedCalls() >= expected.size(); }))
        << comm->All().toStdString();
    ASSERT_TRUE(WaitFor([] { return KeptUnparsedLines().isEmpty(); }));
    StopAllJfThreads();
    ExpectExactlyOnce(expected);
    // and never again
    StartPbxThreads();
    StopAllJfThreads(); // a stop handles every line queued first
    ExpectExactlyOnce(expected);
}

TEST_P(CaptureChain, ALineThatCannotBeKeptHoldsTheHandledPositionBeforeIt)
{
    // The file of kept lines cannot be written (a folder stands in its place).
    ASSERT_TRUE(QDir().mkpath(QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("UnparsedHd.txt"))));
    const QList<QByteArray> calls = AvayaLines().mid(1, 6);
    const QSet<QString> expected = ExpectedCalls(calls);
    ASSERT_EQ(expected.size(), 6);
    int port = StartTcpServerChain();
    ASSERT_GT(port, 0);
    TcpExchange exchange;
    ASSERT_TRUE(exchange.Connect(port));
    exchange.Send(calls.mid(0, 3));
    const qint64 before = exchange.Sent();
    exchange.Send({QByteArray("THIS LINE IS NO CALL")});
    exchange.Send(calls.mid(3));
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() + RejectedCalls() == 6; })) << comm->All().toStdString();
    ASSERT_TRUE(WaitFor([&] { return g_RawDataSaveThread.load()->ProcessedPos() == before; }));
    StopAllJfThreads();
    {
        QFile mark(TRawDataSaveThread::MarkFileName());
        ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
        EXPECT_EQ(mark.readAll(), QByteArray::number(before)); // not past the line
    }
    EXPECT_TRUE(comm->Has(QStringLiteral("无法写入待处理话单行文件"))) << comm->All().toStdString();

    // Writable again: the next start takes the line (and the calls after it, refused as stored).
    ASSERT_TRUE(QDir(QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("UnparsedHd.txt"))).removeRecursively());
    port = StartTcpServerChain();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(HandledThrough(exchange.Sent()));
    StopAllJfThreads();
    EXPECT_EQ(KeptUnparsedLines(), QStringList{QStringLiteral("THIS LINE IS NO CALL")});
    ExpectExactlyOnce(expected);
}

TEST_P(CaptureChain, DuplicateGuardLooksCallsUpThroughTheCallTablesIndex)
{
    const bool sqlite = GetParam() == CoreBackend::Sqlite;
    const auto indexCount = [&] {
        TqvSqlParams p;
        p.Add(QStringLiteral("name"), QStringLiteral("ix_gjhd_phonenum_startdatetime"), ftString);
        return g_SqlFunc->QueryInt(
            sqlite ? QStringLiteral("select count(*) from sqlite_master where type = 'index' and lower(name) = :name")
                   : QStringLiteral("select count(*) from pg_indexes where indexname = :name"),
            p);
    };
    ASSERT_EQ(indexCount(), 1);
    // A call table made without it gets it from the upgrade.
    g_SqlFunc->ExecSql(QStringLiteral("DROP INDEX IX_gjhd_PhoneNum_startDateTime"));
    ASSERT_EQ(indexCount(), 0);
    AddCallTableIndexes();
    EXPECT_EQ(indexCount(), 1);
    AddCallTableIndexes(); // and once only
    EXPECT_EQ(indexCount(), 1);
    if (sqlite) {
        TqvSqlParams p;
        p.Add(QStringLiteral("PhoneNum"), QStringLiteral("217"), ftString)
            .Add(QStringLiteral("callNum"), QStringLiteral("600988600"), ftString)
            .Add(QStringLiteral("Trk"), QStringLiteral("9"), ftString)
            .Add(QStringLiteral("startDateTime"), QDateTime(QDate(2017, 7, 4), QTime(10, 0)), ftDateTime)
            .Add(QStringLiteral("Duration"), QStringLiteral("00:01:01"), ftString);
        QStringList plan;
        g_SqlFunc->QueryStrings(QStringLiteral("EXPLAIN QUERY PLAN ") + HuaDanAlreadyStoredSql(QStringLiteral("gjhd")),
                                QStringLiteral("detail"), plan, p);
        EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QStringLiteral("USING INDEX IX_gjhd_PhoneNum_startDateTime")))
            << plan.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_P(CaptureChain, TcpServerTakesAllowedPeersOnlyAndStoresTheirLines)
{
    UseRecvStyle(rsTcpServer);
    {
        TTcpServerRecvOpt opt;
        opt.SrvPort = 0; // any free port
        opt.BindAddress = QStringLiteral("127.0.0.1");
        opt.Save();
    }
    TCmdOpt cmd;
    cmd.cmdSendStyle = cssText;
    cmd.cmdBeginSendHd = QStringLiteral("SMDR");
    InstallAvayaFormat(cmd);
    const QList<QByteArray> lines = AvayaLines().mid(1, 50);
    const QSet<QString> expected = ExpectedCalls(lines);
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    const quint16 port = quint16(g_TcpServerRecvThread.load()->ListenPort());

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(peer.waitForConnected(5000));
    ASSERT_TRUE(WaitFor([&] { return peer.bytesAvailable() >= 4 || peer.waitForReadyRead(10); }));
    EXPECT_EQ(peer.readAll(), QByteArray("SMDR")); // the start command reaches the peer
    QTcpSocket idle;                               // connects and never sends
    idle.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(idle.waitForConnected(5000));
    const QByteArray stream = Stream(lines);
    for (qsizetype i = 0; i < stream.size(); i += 777) {
        peer.write(stream.mid(i, 777));
        peer.flush();
        QCoreApplication::processEvents();
    }
    peer.waitForBytesWritten(5000);
    ASSERT_TRUE(AllHandled(expected.size()));
    EXPECT_TRUE(comm->Has(QStringLiteral("与本机接收线程成功连接")));
    StopAllJfThreads();
    ExpectExactlyOnce(expected);

    // A loopback peer that the list does not name is refused and logged.
    {
        TTcpServerRecvOpt opt;
        opt.AllowedPeers = QStringLiteral("10.1.2.3");
        opt.Save();
    }
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, quint16(g_TcpServerRecvThread.load()->ListenPort()));
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write(Stream(AvayaLines().mid(60, 5)));
    stranger.flush();
    // The refusal line is the sign: a refused peer's connection is dropped unread.
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("不在允许列表中")); }));
    StopAllJfThreads();
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size());
}

TEST_P(CaptureChain, TcpServerOnEveryAddressNamesPeersByIPv4AndSaysInChineseWhyItCannotListen)
{
    UseRecvStyle(rsTcpServer);
    {
        TTcpServerRecvOpt opt;
        opt.SrvPort = 0;
        opt.BindAddress.clear(); // every address, IPv6 and IPv4
        opt.AllowedPeers = QStringLiteral("127.0.0.1");
        opt.Save();
    }
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(g_TcpServerRecvThread.load()->ListenPort()));
    ASSERT_TRUE(peer.waitForConnected(5000));
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("与本机接收线程成功连接")); }))
        << comm->All().toStdString();
    EXPECT_TRUE(comm->Has(QStringLiteral("话单发送端 127.0.0.1:"))) << comm->All().toStdString();
    EXPECT_FALSE(comm->Has(QStringLiteral("::ffff:"))) << comm->All().toStdString();
    EXPECT_EQ(TcpPeerText(QHostAddress(QStringLiteral("::ffff:10.1.2.3")), 5000), QStringLiteral("10.1.2.3:5000"));
    EXPECT_EQ(TcpPeerText(QHostAddress(QStringLiteral("fe80::1")), 5000), QStringLiteral("[fe80::1]:5000"));
    StopAllJfThreads();

    // A port another program holds: said in the operator's language, tried again later.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any));
    {
        TTcpServerRecvOpt opt;
        opt.SrvPort = other.serverPort();
        opt.Save();
    }
    comm->lines.clear();
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("已被本机其它程序占用")); }))
        << comm->All().toStdString();
    EXPECT_FALSE(comm->Has(QStringLiteral("The bound address"))) << comm->All().toStdString();
    EXPECT_EQ(g_TcpServerRecvThread.load()->ListenPort(), 0);
    StopAllJfThreads();
}

TEST_P(CaptureChain, TcpClientConnectsSendsItsCommandsAndStoresWhatComes)
{
    QTcpServer exchange;
    ASSERT_TRUE(exchange.listen(QHostAddress::LocalHost));
    UseRecvStyle(rsTcpClient);
    {
        TTcpClientRecvOpt opt;
        opt.Host = QStringLiteral("127.0.0.1");
        opt.Port = exchange.serverPort();
        opt.Save();
    }
    TCmdOpt cmd;
    cmd.cmdSendStyle = cssHexBytes;
    cmd.cmdBeginSendHd = QStringLiteral("0x1B 0x40");
    cmd.cmdStopSendHd = QStringLiteral("3");
    InstallAvayaFormat(cmd);
    const QList<QByteArray> lines = AvayaLines().mid(100);
    const QSet<QString> expected = ExpectedCalls(lines);
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return exchange.hasPendingConnections() || exchange.waitForNewConnection(10); }));
    std::unique_ptr<QTcpSocket> conn(exchange.nextPendingConnection());
    ASSERT_TRUE(WaitFor([&] { return conn->bytesAvailable() >= 2 || conn->waitForReadyRead(10); }));
    EXPECT_EQ(conn->readAll(), QByteArray("\x1b\x40"));
    conn->write(Stream(lines));
    conn->flush();
    ASSERT_TRUE(AllHandled(expected.size()));
    StopAllJfThreads();
    ASSERT_TRUE(WaitFor([&] { return conn->bytesAvailable() >= 1 || conn->waitForReadyRead(10); }, 5000));
    EXPECT_EQ(conn->readAll(), QByteArray("\x03")); // the stop command left before the connection closed
    ExpectExactlyOnce(expected);
}

TEST_P(CaptureChain, PbxCommandsReachThePtyByteForByteAndLinesAreForwarded)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    UseSerialPort(pty.Name());
    TCmdOpt cmd;
    cmd.cmdSendStyle = cssHexBytes;
    cmd.cmdBeginSendHd = QStringLiteral("0x1B  0x40");
    cmd.cmdInterval = 50;
    InstallAvayaFormat(cmd);
    QTcpServer station; // the station the lines are forwarded to
    ASSERT_TRUE(station.listen(QHostAddress::LocalHost));
    {
        TTcpClientFwdOpt fwd;
        fwd.BForwardByTcp = true;
        fwd.RemoteSrvIp = QStringLiteral("127.0.0.1");
        fwd.RemoteSrvPort = station.serverPort();
        fwd.Save();
    }
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return station.hasPendingConnections() || station.waitForNewConnection(10); }));
    std::unique_ptr<QTcpSocket> fwd(station.nextPendingConnection());
    // The begin command, however the port hands its bytes over.
    QByteArray begin;
    ASSERT_TRUE(WaitFor(
        [&] {
            begin += pty.Read();
            return begin.size() >= 2;
        },
        10000));
    EXPECT_EQ(begin, QByteArray("\x1b\x40"));
    ASSERT_TRUE(QueuePbxCmd(QStringLiteral("1 2 0xFF")));
    ASSERT_TRUE(QueuePbxCmd(QStringLiteral("65 66")));
    QByteArray got;
    ASSERT_TRUE(WaitFor([&] {
        got += pty.Read();
        return got.size() >= 5;
    }));
    EXPECT_EQ(got, QByteArray("\x01\x02\xff\x41\x42", 5));

    const QList<QByteArray> lines = AvayaLines().mid(1, 3);
    pty.Write(Stream(lines));
    QByteArray forwarded;
    ASSERT_TRUE(WaitFor([&] {
        if (fwd->bytesAvailable() || fwd->waitForReadyRead(5))
            forwarded += fwd->readAll();
        return forwarded.count('\r') >= 3;
    }));
    QByteArray expected;
    for (const QByteArray &l : lines)
        expected += KeepPrintable(l).toLatin1() + "\n\r\n";
    EXPECT_EQ(forwarded, expected);
    StopAllJfThreads();
}

TEST_P(CaptureChain, MonthlyJobRunsAfterItsCallIsStored)
{
    TPhoneUser u = ratingtest::User(QStringLiteral("211"), QStringLiteral("8211"), QString(), QString());
    u.Rule.BAutoYueTongJi = true;
    u.Rule.Ri = 1;
    InsertUser(u);
    std::vector<QString> jobs;
    TYueTongJiThread::SetRunner([&](const TPhoneUser &user, int year, int month) {
        jobs.push_back(QStringLiteral("%1 %2-%3 stored=%4").arg(user.PhoneNum).arg(year).arg(month).arg(StoredCalls()));
    });
    UseRecvStyle(rsTcpClient);
    InstallCaptureChain(); // the store step hands the job to the monthly thread
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_HdExtractThread.load() != nullptr; }));
    const QByteArray line = AvayaLines()[8] + "\r\n"; // 211 calling 215 on 2017-07-03
    ASSERT_TRUE(line.startsWith("2017/07/03 07:31:58,00:01:16,4,211")) << line.constData();
    g_HdExtractThread.load()->AddBytes(line.constData(), line.size());
    ASSERT_TRUE(WaitFor([&] { return !jobs.empty(); })) << comm->All().toStdString();
    StopAllJfThreads();
    TYueTongJiThread::SetRunner(nullptr);
    SetJfThreadControl(nullptr);
    SetPhoneCmdSink(nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].startsWith(QStringLiteral("211 2017-8 stored=1")) ||
                jobs[0].startsWith(QStringLiteral("211 2017-7 stored=1")))
        << jobs[0].toStdString();
}

TEST_P(CaptureChain, JunkForMinutesAndAVanishingPortLeaveTheChainRunning)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    UseSerialPort(pty.Name());
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }));
    // A few megabytes of junk, with line ends among them, then one real line.
    QRandomGenerator rng(7);
    QByteArray junk(4 << 20, '\0');
    for (char &c : junk)
        c = char(rng.bounded(256));
    for (qsizetype i = 0; i < junk.size(); i += 65536)
        pty.Write(junk.mid(i, 65536));
    const QList<QByteArray> real = AvayaLines().mid(1, 1);
    pty.Write("\n" + Stream(real));
    ASSERT_TRUE(AllHandled(1));
    const int handled = StoredCalls() + RejectedCalls();
    EXPECT_LE(handled, 1 + 5) << "junk lines parsed as calls";
    // The device goes away: reported, the chain still stops in time.
    pty.CloseSlave();
    pty.CloseMaster();
    EXPECT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("出错，已关闭")); }, 10000)) << comm->All().toStdString();
    StopAllJfThreads();
    EXPECT_EQ(JfThreadCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, CaptureChain, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, CaptureChain, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

} // namespace
