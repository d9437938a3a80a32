// The call-billing edition ("RUVO") capturing over TCP: the receiving channel set up in its settings
// window, a format chosen and saved for use in the format editor, an exchange (a test peer) sending the
// real lines of an Avaya IP Office, another format loaded into the editor (not saved) while calls go on
// arriving — none may be lost: every call sent is stored, and the trunk calls are charged as the tariffs set
// up for them give, worked out by hand — the Avaya format saved for use in the editor, then the calls queried
// (their charge total that of the calls) and printed (into a PDF file, as no printer is installed). The same
// on PostgreSQL.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyGrids.h"
#include "tests/journey/JourneyHotelData.h"
#include "tests/journey/JourneyReports.h"

#include "capture/format/UHdLineParser.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UDbCommon.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDan.h"
#include "tests/support/VexoTestSupport.h"
#include "ui/UDBGridEh.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace journey;

namespace {

// Part A of the Avaya IP Office sample: real lines as the exchange sends them (the collector's header
// line first, which is no call).
QList<QByteArray> AvayaLines()
{
    QList<QByteArray> lines;
    QFile f(QStringLiteral(VEXO_REALDATA_DIR "/smdr/avaya-ip-office.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.startsWith("# ---- part B"))
            break;
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
    }
    return lines;
}

int FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Calls stored in every call table (read on the main thread).
int StoredInAllTables()
{
    int n = 0;
    for (int kind = 0; kind < 8; ++kind)
        n += g_SqlFunc->QueryInt(QStringLiteral("select count(*) as n from %1").arg(HuaDanTableOfKind(kind)));
    return n;
}

// Calls stored in the five call tables the query ticks at first (international, domestic, local network,
// IP and city calls), made without an account code (read on the main thread).
int StoredCalls()
{
    int n = 0;
    for (const QString &table : {QStringLiteral("gjhd"), QStringLiteral("gnhd"), QStringLiteral("teshuhuadan"),
                                 QStringLiteral("iphd"), QStringLiteral("pthd")})
        n += g_SqlFunc->QueryInt(QStringLiteral("select count(*) from %1").arg(table));
    return n;
}

// The charges of the sample's trunk calls, with the tariffs the hotel set up in an earlier session (written
// at the login dialog):
//   YD, numbers from 6 (本地网 移动): the first 60 s 0.30, then 0.15 per started 30 s, 0.10 per call;
//   GH, numbers from 5 (本地网 固话): 0.07 per started 6 s; from 07:00:00 to 08:00:00 at half price.
// The callers are not registered phone users, so they pay the per-call surcharge. Worked out by hand, each
// charge once to the fen (half away from zero):
struct TExpectedCharge {
    const char *caller;
    const char *start;
    double charge;
};
constexpr TExpectedCharge kCharges[] = {
    {"217", "2017-07-01 08:30:22", 0.55}, // 61 s to 600988600: 0.30 + 1 × 0.15 + 0.10
    {"222", "2017-07-03 08:14:32", 0.55}, // 79 s to 660439687: 0.30 + 1 × 0.15 + 0.10
    {"222", "2017-07-03 14:39:04", 0.40}, // 47 s to 660439687: 0.30 + 0.10
    {"214", "2017-07-05 07:52:11", 0.32}, // 49 s to 566786576: 9 × 0.07 = 0.63, at half price 0.315
    {"214", "2017-07-05 10:59:51", 2.38}, // 204 s to 566786576: 34 × 0.07
    {"222", "2017-07-05 12:15:28", 0.98}, // 79 s to 566786576: 14 × 0.07
};

void SeedCaptureTariffs(TJourney &j)
{
    ExecAtLogin(
        j,
        {QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ) "
                        "values ('YD', 60, 60, 0.3, 30, 0.15, 0.1, 0, 0)"),
         QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ) "
                        "values ('GH', 0, 60, 0, 6, 0.07, 0, 0, 0)"),
         QStringLiteral("insert into TeShuFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values "
                        "('6', '移动', 'YD', '', 0)"),
         QStringLiteral("insert into TeShuFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) values "
                        "('5', '固话', 'GH', '', 0)"),
         QStringLiteral(
             "insert into SjdYouHui (AreaCode, QSSJ, ZZSJ, XiShu) values ('5', '07:00:00', '08:00:00', 0.5)")});
}

// The stored charge of the call of the caller that started then; NaN when there is none (main thread).
double StoredCharge(const TExpectedCharge &call)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("c"), QString::fromLatin1(call.caller));
    p.Add(QStringLiteral("t"),
          QDateTime::fromString(QString::fromLatin1(call.start), QStringLiteral("yyyy-MM-dd HH:mm:ss")), ftDateTime);
    const QString where = QStringLiteral(" from teshuhuadan where PhoneNum = :c and startDateTime = :t");
    if (g_SqlFunc->QueryInt(QStringLiteral("select count(*)") + where, p) != 1)
        return std::numeric_limits<double>::quiet_NaN();
    return g_SqlFunc->QueryFloat(QStringLiteral("select callMoney") + where, p);
}

// The text of a column of the grid's current row (main thread).
QString FieldText(TDBGridEh *grid, const QString &field)
{
    TColumnEh *column = grid->FieldColumns(field);
    TField *f = column ? column->Field() : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// How many of the lines the running format reads as calls (read on the main thread).
int CallsAmong(const QList<QByteArray> &lines)
{
    const std::unique_ptr<ThdgsBase> format = CreateCurrentHdgs();
    int n = 0;
    for (const QByteArray &l : lines) {
        TqvFetchedHd r;
        if (format && ParseHdLine(format.get(), KeepPrintable(l), r) == 0 && r.HasStart())
            ++n;
    }
    return n;
}

// The exchange: connects to the program's port and sends lines, CR LF after each.
class TExchange {
public:
    bool Connect(int port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return m_socket.waitForConnected(5000);
    }
    void Send(const QList<QByteArray> &lines)
    {
        QByteArray stream;
        for (const QByteArray &l : lines)
            stream += l + "\r\n";
        m_socket.write(stream);
        m_socket.waitForBytesWritten(5000);
    }

private:
    QTcpSocket m_socket;
};

// "调用话单格式": the format list, the first format whose name holds `part` found and chosen.
void LoadFormat(TJourney &j, const QString &part)
{
    j.ClickOn(QStringLiteral("btnLoadHdgs"));
    j.WaitShown(QStringLiteral("ListViewHDGS"));
    j.Fill(QStringLiteral("EditFind"), part);
    j.ClickOn(QStringLiteral("btnOk"));
    j.WaitGone(QStringLiteral("ListViewHDGS"));
}

void CaptureJourney(TJourney &j)
{
    const QList<QByteArray> lines = AvayaLines();
    if (lines.size() < 80)
        j.Fail(QStringLiteral("the Avaya sample lines are missing (%1)").arg(QStringLiteral(VEXO_REALDATA_DIR)));
    const QList<QByteArray> first = lines.mid(0, 40);
    const QList<QByteArray> second = lines.mid(40, 40);
    const int port = FreePort();

    SeedCaptureTariffs(j);
    j.Login();
    j.CheckMainWindow(QStringLiteral("login"));

    // The running format: the Avaya one of the format library, as an earlier session saved it for use
    // (the editor's own save is a journey of its own, below, once it keeps the editor in front).
    const bool installed = j.OnMain([] {
        const QString name = QStringLiteral("Avaya IP Office CSV");
        ThdgsBase probe;
        if (!probe.LoadFromLibrary(name))
            return false;
        std::unique_ptr<ThdgsBase> format = CreateHdgsObject(probe.HdFieldExtractStyle);
        return format && format->ApplyLibraryFormat(name);
    });
    if (!installed)
        j.Fail(QStringLiteral("the Avaya format of the library cannot be made the running format"));

    // The receiving channel: a TCP server on a free port; 确认 restarts the chain on it.
    j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NDataRecvStyle")});
    j.WaitShown(QStringLiteral("ComboBoxJfRecvStyle"));
    j.Pick(QStringLiteral("ComboBoxJfRecvStyle"), RecvStyleNameOf(rsTcpServer));
    j.Fill(QStringLiteral("EditSrvPort"), QString::number(port));
    j.Shot(QStringLiteral("receive-settings"));
    j.ClickOn(QStringLiteral("BtnOk"));
    j.WaitGone(QStringLiteral("ComboBoxJfRecvStyle"));
    j.CheckMainWindow(QStringLiteral("receive-settings"));

    // The format editor open while the calls arrive.
    j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NHdgsSet")});
    j.WaitShown(QStringLiteral("btnLoadHdgs"));
    j.Shot(QStringLiteral("format-editor"));
    QString text;

    // The exchange connects once the chain listens on the port again, and sends the first calls.
    const int firstCalls = j.OnMain([&] { return CallsAmong(first); });
    const int secondCalls = j.OnMain([&] { return CallsAmong(second); });
    if (firstCalls < 10 || secondCalls < 10)
        j.Fail(QStringLiteral("the Avaya format reads too few calls: %1 and %2").arg(firstCalls).arg(secondCalls));
    const int before = j.OnMain([] { return StoredInAllTables(); });
    std::optional<TExchange> exchange;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        exchange.emplace();
        if (exchange->Connect(port))
            break;
        if (std::chrono::steady_clock::now() > deadline)
            j.Fail(QStringLiteral("nothing listens on the port %1 set in the receive settings").arg(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    exchange->Send(first);
    // Every call is stored: one put among the rejected records is a call the hotel cannot bill.
    if (!j.Within([&] { return StoredInAllTables() - before >= firstCalls; }, 60000))
        j.Fail(QStringLiteral("%1 of %2 calls stored, %3 rejected")
                   .arg(j.OnMain([&] { return StoredInAllTables() - before; }))
                   .arg(firstCalls)
                   .arg(j.OnMain([] { return static_cast<int>(ReadRejectedHd().size()); })));
    j.Shot(QStringLiteral("first-calls"));

    // Another format loaded into the editor, not saved, while the exchange goes on sending.
    LoadFormat(j, QStringLiteral("Siemens"));
    j.Shot(QStringLiteral("other-format-loaded"));
    exchange->Send(second);
    const bool none = j.Within([&] { return StoredInAllTables() - before >= firstCalls + secondCalls; }, 10000);
    const int got = j.OnMain([] { return StoredInAllTables(); }) - before;
    if (got > firstCalls + secondCalls)
        j.Fail(QStringLiteral("%1 calls stored, %2 sent").arg(got).arg(firstCalls + secondCalls));
    if (!none)
        j.Fail(QStringLiteral("calls lost: %1 of %2 stored after another format was loaded into the editor (%3 "
                              "rejected)")
                   .arg(got)
                   .arg(firstCalls + secondCalls)
                   .arg(j.OnMain([] { return static_cast<int>(ReadRejectedHd().size()); })));
    // The charges of the trunk calls, against the figures worked out by hand.
    for (const TExpectedCharge &call : kCharges) {
        const double charge = j.OnMain([&call] { return StoredCharge(call); });
        if (!(std::fabs(charge - call.charge) < 1e-6))
            j.Fail(QStringLiteral("the call of %1 at %2 was charged %3 (expected %4)")
                       .arg(QString::fromLatin1(call.caller), QString::fromLatin1(call.start))
                       .arg(charge)
                       .arg(call.charge));
    }

    // The Avaya format chosen again and saved for use through the editor.
    LoadFormat(j, QStringLiteral("Avaya"));
    j.ClickOn(QStringLiteral("btnSaveHdgs"));
    j.WaitShown(QStringLiteral("EditNewHdgsName"));
    j.Fill(QStringLiteral("EditNewHdgsName"), QStringLiteral("Avaya IP Office CSV"));
    j.Shot(QStringLiteral("format-save"));
    j.ClickOn(QStringLiteral("btnOk"));
    while (j.BoxWithin(5000, &text) && !text.contains(QStringLiteral("保存完毕")))
        j.AnswerBox(text); // replacing the library's entry of that name
    j.AnswerBox(QStringLiteral("话单格式保存完毕"));
    // The control panel must not come in front of the editor once the box is answered.
    j.StaysInFront(QStringLiteral("frmhuadangeshi"));

    // Out of the editor.
    j.ClickOn(QStringLiteral("btnClose"));
    while (j.BoxWithin(1500, &text))
        j.AnswerBox(text,
                    {QStringLiteral("否(N)"), QStringLiteral("&No"), QStringLiteral("确定"), QStringLiteral("OK")});
    j.WaitGone(QStringLiteral("btnLoadHdgs"));
    j.CheckMainWindow(QStringLiteral("format-editor"));

    // The calls queried: every phone, the period from the first of the sample's month on.
    j.Menu({QStringLiteral("NChaXunAndTongJi"), QStringLiteral("NChaXunHuaDan")});
    j.WaitShown(QStringLiteral("tbnChaXun"));
    const QDate from(2017, 7, 1);
    j.EnterDate(QStringLiteral("DatePickerFrom"), from);
    const QDate typed = j.OnMain(
        [] { return qobject_cast<QDateEdit *>(TJourney::FindVisible(QStringLiteral("DatePickerFrom")))->date(); });
    if (typed != from)
        j.Fail(QStringLiteral("the query's start date is %1 after typing 20170701").arg(typed.toString(Qt::ISODate)));
    j.ClickOn(QStringLiteral("tbnChaXun"));
    const int stored = j.OnMain([] { return StoredCalls(); });
    int rows = 0;
    QString firstCalled;
    QString footer;
    j.WaitFor(QStringLiteral("the stored calls listed"), [&] {
        auto *grid = qobject_cast<TDBGridEh *>(TJourney::FindVisible(QStringLiteral("DBGridEh1")));
        if (!grid || !grid->model())
            return false;
        rows = grid->model()->rowCount();
        if (rows == 0)
            return false;
        firstCalled = FieldText(grid, QStringLiteral("callNum"));
        footer = FooterOf(grid, QStringLiteral("callMoney"));
        return true;
    });
    j.Shot(QStringLiteral("call-query"));
    if (rows > stored || firstCalled.isEmpty())
        j.Fail(QStringLiteral("the query lists %1 calls (%2 stored), the first to \"%3\"")
                   .arg(rows)
                   .arg(stored)
                   .arg(firstCalled));
    // The charge total as money (digits, one decimal point, two decimals), and the total of the calls listed.
    static const QRegularExpression money(QStringLiteral("^[^0-9-]*-?[0-9,]+\\.[0-9]{2}$"));
    if (!money.match(footer).hasMatch()) {
        j.Note(QStringLiteral("the charge total reads \"%1\"").arg(footer));
        j.Fail(QStringLiteral("the call query's footer does not use the money format (…9999999998 for ¥794.00)"));
    }
    const double total = j.OnMain([] {
        double sum = 0;
        for (const QString &table : {QStringLiteral("gjhd"), QStringLiteral("gnhd"), QStringLiteral("teshuhuadan"),
                                     QStringLiteral("iphd"), QStringLiteral("pthd")})
            sum += g_SqlFunc->QueryFloat(QStringLiteral("select sum(callMoney) from %1").arg(table));
        return sum;
    });
    // The calls are stored to the fen: the total shown is what they add up to.
    if (!(std::fabs(MoneyOf(footer) - total) < 1e-6))
        j.Fail(QStringLiteral("the call query's charge total reads \"%1\"; the calls listed cost %2")
                   .arg(footer)
                   .arg(total, 0, 'f', 4));

    // Printed as a list; without a printer into a PDF file, read back.
    j.ClickOn(QStringLiteral("tbnHuaDanLieBiao"));
    j.WaitShown(QStringLiteral("Tpfrmpreview"), 30000);
    j.Shot(QStringLiteral("call-list-preview"));
    QTemporaryDir out;
    const QString printed = PrintPreviewToPdf(j, out.filePath(QStringLiteral("calls.pdf")));
    if (!printed.contains(firstCalled))
        j.Fail(QStringLiteral("the printed call list does not show the number %1:\n%2")
                   .arg(firstCalled, printed.left(2000)));
    j.ClickOn(QStringLiteral("tbnClose"));
    j.WaitGone(QStringLiteral("Tpfrmpreview"));
    j.ClickOn(QStringLiteral("tbnQuit"));
    j.WaitGone(QStringLiteral("tbnChaXun"));
    j.CheckMainWindow(QStringLiteral("call-query"));
    j.ExitProgram();
}

} // namespace

TEST(JourneyCapture, CallsArriveOverTcpWhileTheFormatEditorLoadsAnotherFormat)
{
    RunProgram({{QStringLiteral("RUVO")}, {}}, CaptureJourney);
}

TEST(JourneyCapturePg, CallsArriveOverTcpWhileTheFormatEditorLoadsAnotherFormat)
{
    auto settings = vexotest::PgTestSettings();
    if (!settings) {
        if (vexotest::IsCi())
            FAIL() << "no PostgreSQL server configured ($VEXO_TEST_PGHOST); ./test.sh starts one";
        GTEST_SKIP() << "no PostgreSQL server configured";
    }
    vexotest::PgScratchDatabase account(*settings);
    const auto before = [&] {
        // The connection settings the program reads: the server, its login, and the account set.
        TLoginParam server;
        server.UseServer = true;
        server.ServerName = QStringLiteral("%1:%2").arg(settings->host).arg(settings->port);
        server.UserName = settings->user;
        server.Password = settings->password;
        server.SaveToRegistry();
        TqvDbAccount current;
        current.AccountName = QStringLiteral("话务帐套");
        current.DataBaseName = account.Name();
        current.WriteCurrent();
    };
    RunProgram({{QStringLiteral("RUVO")}, before}, CaptureJourney);
}
