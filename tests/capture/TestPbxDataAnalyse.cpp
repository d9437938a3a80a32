// PBX data analysis and upload without the window: the byte listing, the sample of the raw data, the
// upload address (every value escaped, no local path) and the send step's refusals and file.
#include "capture/URawDataSaveThread.h"
#include "capture/UqvPbxDataAnalyse.h"
#include "tests/support/VexoTestSupport.h"

#include <QFile>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// WriteOnly truncates, so writing to the same path again replaces the old contents, which the
// tests below use to swap a file between calls.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PbxDataAnalyse, ListingHasThreeHeadingLinesAndOneLinePerByte)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + QStringLiteral("sample.dat");
    // The length 4 is given because the literal contains a zero byte that would otherwise end the
    // array early. With the 2000 letters that makes 2004 bytes.
    Write(path, QByteArray("A\xb4\n\x00", 4) + QByteArray(2000, 'x'));
    TqvPbxDataAnalyse a;
    qint64 done = 0;
    // The callback gets the bytes done and the total. The last call must report the full size,
    // which is why done is compared with 2004 afterwards.
    a.ListFile(path, [&](qint64 d, qint64 total) {
        done = d;
        EXPECT_EQ(total, 2004);
    });
    EXPECT_EQ(done, 2004);
    const QStringList &l = a.Lines();
    ASSERT_EQ(l.size(), 2004 + 3);
    EXPECT_EQ(l[0], QString(63, QLatin1Char('-')));
    EXPECT_EQ(l[1], QStringLiteral("No                  Char      Dec       Hex       "));
    // The columns are padded to 20, 10, 10 and 10 characters, trailing blanks included.
    EXPECT_EQ(l[3], QStringLiteral("0                   A         65        0x41      "));
    // Bytes count as unsigned: 0xb4 is 180, where a signed char would give -76. Only the end of
    // the line is compared, so the Char column is left open here.
    EXPECT_TRUE(l[4].endsWith(QStringLiteral("180       0xb4      "))) << l[4].toStdString();
    // Line feed and zero leave the Char column blank, so a byte can't break its line in two. Hex
    // digits are not padded, hence 0xa and 0x0.
    EXPECT_EQ(l[5], QStringLiteral("2                             10        0xa       "));
    EXPECT_EQ(l[6], QStringLiteral("3                             0         0x0       "));
    EXPECT_TRUE(l.last().startsWith(QStringLiteral("2003 "))); // the last offset is n − 1
    for (const QString &line : l)
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));

    // An empty file is an error just like a missing one, though only the missing one has its
    // message checked.
    Write(path, QByteArray());
    EXPECT_THROW(a.ListFile(path), Exception);
    try {
        a.ListFile(path + QStringLiteral(".missing"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), path + QStringLiteral(".missing is not exist!"));
    }
}

TEST(PbxDataAnalyse, TheSampleIsTheTailOfTheRawDataOrRefusedWithoutIt)
{
    vexotest::TempFolders folders;
    ASSERT_FALSE(PbxRawDataExists());
    try {
        MakePbxDataSample();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), NoPbxDataText());
    }
    QByteArray raw;
    for (int i = 0; i < 40000; ++i)
        raw += char('0' + i % 10);
    Write(TRawDataSaveThread::FileName(), raw);
    // The sample is a separate file that stays on disk after the call, so the test deletes it
    // itself.
    const QString sample = MakePbxDataSample();
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), raw.right(30720));
    QFile::remove(sample);
    // Raw data shorter than 30720 bytes is taken whole.
    Write(TRawDataSaveThread::FileName(), "short");
    const QString small = MakePbxDataSample();
    QFile g(small);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("short"));
    QFile::remove(small);
}

TEST(PbxDataAnalyse, TheUploadAddressEscapesEveryValueAndCarriesNoLocalPath)
{
    vexotest::TempFolders folders;
    // Unescaped, the & would start a new parameter, the # would cut off the rest as a fragment and
    // the + could be read as a blank.
    TqvPbxUploadRequest r{QStringLiteral(" 某交换机 A&B=1+2 #x "), QStringLiteral("ops@hotel.example&admin=1"),
                          QStringLiteral("0755 1234/5?")};
    QString why;
    EXPECT_TRUE(PbxUploadUrl(r, QStringLiteral("pbxUploadData.dat"), &why).isEmpty()); // no built-in service
    EXPECT_FALSE(why.isEmpty());
    // One address has the wrong scheme, one has no scheme and one has no host. Each must yield an
    // empty URL.
    for (const char *bad : {"ftp://service.example", "service.example", "https://"}) {
        TPbxDataUploadOpt opt;
        opt.UploadHost = QString::fromLatin1(bad);
        opt.Save();
        EXPECT_TRUE(PbxUploadUrl(r, QStringLiteral("pbxUploadData.dat"), &why).isEmpty()) << bad;
    }
    TPbxDataUploadOpt opt;
    opt.UploadHost = QStringLiteral("https://service.example");
    opt.Save();
    const QUrl url = PbxUploadUrl(r, QStringLiteral("pbxUploadData.dat"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.host(), QStringLiteral("service.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/zuvaziro/uploadhdgs/upload.asp"));
    const QUrlQuery q(url);
    // Exactly four parameters: if the e-mail value were not escaped, its "&admin=1" would show up
    // as a fifth.
    EXPECT_EQ(q.queryItems().size(), 4);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("PbxName"), QUrl::FullyDecoded), QStringLiteral("某交换机 A&B=1+2 #x"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("UserEmail"), QUrl::FullyDecoded),
              QStringLiteral("ops@hotel.example&admin=1"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("PhoneNum"), QUrl::FullyDecoded), QStringLiteral("0755 1234/5?"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("PbxDataFile")), QStringLiteral("pbxUploadData.dat"));
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QLatin1Char('+'))); // a plus would read as a blank
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST(PbxDataAnalyse, SendingChecksItsFieldsReplacesTheUploadFileAndOpensTheBrowser)
{
    vexotest::TempFolders folders;
    const QString sample = folders.ProgramFolder() + QStringLiteral("sample.dat");
    Write(sample, "first");
    QList<QUrl> opened;
    const auto open = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    // Blanks alone count as empty. A refusal names the control to fill in, and the name is given
    // here with a valid address so that only the name can be at fault.
    EXPECT_EQ(SendPbxData({QStringLiteral("  "), QStringLiteral("a@b.c"), {}}, sample, open).Control,
              QStringLiteral("EditPbxNameAndType"));
    const TqvRefusal noMail = SendPbxData({QStringLiteral("X1"), QStringLiteral(" "), {}}, sample, open);
    EXPECT_EQ(noMail.Control, QStringLiteral("EditEmail"));
    EXPECT_EQ(noMail.Text, QStringLiteral("请输入您的Email地址,方便我们给您回复."));
    // Both fields are valid now, so the refusal comes from the upload host not being set yet.
    EXPECT_TRUE(
        SendPbxData({QStringLiteral("X1"), QStringLiteral("a@b.c"), {}}, sample, open).IsRefused()); // no service
    EXPECT_TRUE(opened.isEmpty());

    TPbxDataUploadOpt opt;
    opt.UploadHost = QStringLiteral("https://service.example");
    opt.Save();
    EXPECT_FALSE(SendPbxData({QStringLiteral("X1"), QStringLiteral("a@b.c"), {}}, sample, open).IsRefused());
    // The sample changes between two successful sends, so the upload file left by the first must
    // be overwritten. Reading "first" below would mean the old copy was kept.
    Write(sample, "second");
    EXPECT_FALSE(SendPbxData({QStringLiteral("X1"), QStringLiteral("a@b.c"), {}}, sample, open).IsRefused());
    ASSERT_EQ(opened.size(), 2);
    QFile upload(PbxUploadFilePath());
    ASSERT_TRUE(upload.open(QIODevice::ReadOnly));
    EXPECT_EQ(upload.readAll(), QByteArray("second"));
    EXPECT_FALSE(opened[0].toString().contains(folders.ProgramFolder()));
    // A missing sample is raised as an exception, whereas bad fields come back as a refusal.
    EXPECT_THROW(
        SendPbxData({QStringLiteral("X1"), QStringLiteral("a@b.c"), {}}, sample + QStringLiteral(".gone"), open),
        Exception);
}

TEST(PbxDataAnalyse, TheNoticeTakesTheContactAddressOrStaysEmpty)
{
    vexotest::TempFolders folders;
    // Without a notice file the result is an empty string, not an error.
    EXPECT_TRUE(PbxNoticeText().isEmpty());
    Write(folders.ProgramFolder() + QStringLiteral("PbxNotice.rtf"), "{\\rtf1 请发送到 %s 。}");
    TPbxDataUploadOpt opt;
    opt.ContactEmail = QStringLiteral("pbx@maker.example");
    opt.Save();
    // Only the placeholder changes. The markup stays, and turning it into text is left to
    // RtfPlainText.
    EXPECT_EQ(PbxNoticeText(), QStringLiteral("{\\rtf1 请发送到 pbx@maker.example 。}"));
}

} // namespace

namespace {

TEST(PbxDataAnalyse, TheNoticeIsShownAsTheTextOfItsRichText)
{
    const struct {
        const char *rtf;
        QString text;
    } cases[] = {
        {"plain words", QStringLiteral("plain words")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 a\\par b\\tab c}",
         QStringLiteral("a\nb\tc")},
        {"{\\rtf1\\ansicpg936 \\'c4\\'fa\\'ba\\'c3}", QStringLiteral("您好")},
        {"{\\rtf1 \\u20320?\\u22909? x\\{y\\}\\\\z{\\*\\generator Writer;}}", QStringLiteral("你好 x{y}\\z")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfPlainText(QString::fromUtf8(c.rtf)), c.text) << c.rtf;
}

} // namespace
