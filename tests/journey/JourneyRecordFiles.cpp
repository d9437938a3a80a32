// The call-billing edition reading the call-record files an exchange writes (receive style 4, the Huawei
// C&C08's *.bil files of 118-byte records): chosen in the receive settings, the folder's records read at
// once, records appended while the program runs read as they come, records appended while it is closed read
// after the restart, and every call stored once.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyHotelData.h"

#include "capture/format/UqvDataRecvStyle.h"
#include "tests/support/VexoTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// One C&C08 record as the exchange writes it: start and end as year − 2000, month, day, hour, minute and
// second at 8 and 14; caller (8 bytes) and called number (10 bytes) as digits packed two to a byte, high
// nibble first, filled with F, at 26 and 38; the trunk as a 16-bit little-endian number at 62.
QByteArray Cc08Record(const char *caller, const char *called, const QDateTime &start, int seconds, int trunk)
{
    QByteArray r(118, '\0');
    const auto time = [&r](int at, const QDateTime &t) {
        const int parts[] = {t.date().year() - 2000, t.date().month(),  t.date().day(),
                             t.time().hour(),        t.time().minute(), t.time().second()};
        for (int i = 0; i < 6; ++i)
            r[at + i] = static_cast<char>(parts[i]);
    };
    const auto packed = [&r](int at, int size, const char *digits) {
        const QByteArray hex = QByteArray(digits).leftJustified(size * 2, 'f');
        for (int i = 0; i < size; ++i)
            r[at + i] = static_cast<char>(hex.mid(2 * i, 2).toInt(nullptr, 16));
    };
    time(8, start);
    time(14, start.addSecs(seconds));
    packed(26, 8, caller);
    packed(38, 10, called);
    r[62] = static_cast<char>(trunk & 0xff);
    r[63] = static_cast<char>(trunk >> 8);
    return r;
}

// The n-th call of the journey: from 8201, every ten minutes from yesterday 09:00, a minute and more long.
QByteArray Call(int n)
{
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(9, 0));
    return Cc08Record("8201", n % 2 ? "01088886666" : "88776655", start.addSecs(600 * n), 60 + 15 * n, 3);
}

// Appends the calls first .. last − 1 to the record file, as the exchange appends them.
void Append(const QString &file, int first, int last)
{
    QFile f(file);
    if (!f.open(QIODevice::Append))
        throw std::runtime_error("cannot write the record file");
    for (int n = first; n < last; ++n)
        f.write(Call(n));
}

// The calls of 8201 stored, and how many distinct start times they have (read on the main thread).
QString CallsOf8201()
{
    const QString calls = QStringLiteral("(select startDateTime from pthd where PhoneNum = '8201' union all "
                                         "select startDateTime from gnhd where PhoneNum = '8201')");
    return QStringLiteral("%1 calls, %2 start times")
        .arg(SqlIntNow(QStringLiteral("select count(*) from %1 c").arg(calls)))
        .arg(SqlIntNow(QStringLiteral("select count(distinct startDateTime) from %1 c").arg(calls)));
}

void WaitForCalls(TJourney &j, int n, const QString &when)
{
    const QString expected = QStringLiteral("%1 calls, %1 start times").arg(n);
    QString seen;
    if (!j.Within(
            [&] {
                seen = CallsOf8201();
                return seen == expected;
            },
            20000))
        j.Fail(QStringLiteral("%1: %2 stored (expected %3, each once)").arg(when, seen, expected));
}

} // namespace

TEST(JourneyRecordFiles, RecordsReadWhileRunningAndAfterARestartStoredOnce)
{
    vexotest::TempFolders folders;
    QTemporaryDir exchange;
    const QString fileA = exchange.filePath(QStringLiteral("B0001.bil"));
    const QString fileB = exchange.filePath(QStringLiteral("B0002.bil"));
    // Written by the exchange before the program reads the folder: calls 0 and 1.
    Append(fileA, 0, 2);

    RunProgram({{QStringLiteral("RUVO")}, {}, &folders, QStringLiteral("first")}, [&](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        // 话单接收及转发设置: 交换机端话单文件, the folder chosen, the C&C08's files.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NDataRecvStyle")});
        j.WaitShown(QStringLiteral("ComboBoxJfRecvStyle"));
        j.Pick(QStringLiteral("ComboBoxJfRecvStyle"), RecvStyleNameOf(rsPbxFile));
        j.ClickOn(QStringLiteral("btnChooseFilePath"));
        j.AnswerFileDialog(exchange.path());
        j.Pick(QStringLiteral("ComboBoxPbxType"), PbxHdFileTypeNameOf(0));
        j.Shot(QStringLiteral("record-files"));
        j.ClickOn(QStringLiteral("BtnOk"));
        j.WaitGone(QStringLiteral("ComboBoxJfRecvStyle"));
        j.CheckMainWindow(QStringLiteral("receive-settings"));
        WaitForCalls(j, 2, QStringLiteral("the records in the folder when it was chosen"));

        // The exchange appends calls 2 to 4 and starts a second file with call 5.
        Append(fileA, 2, 5);
        WaitForCalls(j, 5, QStringLiteral("after three records were appended"));
        Append(fileB, 5, 6);
        WaitForCalls(j, 6, QStringLiteral("after a second record file was written"));
        j.Shot(QStringLiteral("calls"));
        j.ExitProgram();
    });
    if (::testing::Test::HasFailure() || ::testing::Test::IsSkipped())
        return;

    // While the program is closed the exchange appends calls 6 and 7.
    Append(fileA, 6, 8);

    RunProgram({{QStringLiteral("RUVO")}, {}, &folders, QStringLiteral("restart")}, [&](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        WaitForCalls(j, 8, QStringLiteral("after the restart, with two records appended while the program was closed"));
        // Once a record appended now is stored, everything before it has been read: still each call once.
        Append(fileB, 8, 9);
        WaitForCalls(j, 9, QStringLiteral("after one more record"));
        j.Shot(QStringLiteral("calls"));
        j.ExitProgram();
    });
}
