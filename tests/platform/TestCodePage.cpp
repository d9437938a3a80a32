/*
 * Checks the conversion between Unicode text and encoded bytes in both directions, the byte length
 * of a text, and the cutting of a text to a byte budget. The tests run tables of cases whose
 * expected bytes are mostly written as hexadecimal. A character that the code page lacks becomes
 * '?', and broken bytes become U+FFFD, whereas an unknown code page number raises ECodePageError.
 * Lengths and cuts are measured against the encoder's own results, so the functions must agree
 * with each other.
 */
#include "platform/UqvCodePage.h"
#include "tests/support/VexoTestSupport.h"

#include <QFile>

using namespace qvcodepage;

namespace {
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

TEST(CodePage, ChineseTextEncodesAsGbkAndGb18030)
{
    struct Case {
        QString text;
        QByteArray gbk;
        QByteArray gb18030;
    };
    const Case cases[] = {
        {QStringLiteral("话单格式设置"), Hex("bbb0b5a5b8f1cabdc9e8d6c3"), Hex("bbb0b5a5b8f1cabdc9e8d6c3")},
        {QStringLiteral("默认帐套 A1"), Hex("c4acc8cfd5caccd7204131"), Hex("c4acc8cfd5caccd7204131")},
        {QStringLiteral("€"), Hex("80"), Hex("a2e3")},            // Windows code page 936 has the euro at 0x80
        {QStringLiteral("ä"), "?", Hex("81308a31")},              // not in GBK
        {QString::fromUcs4(U"\U0001F600"), "?", Hex("9439fc36")}, // outside the BMP
        {QStringLiteral("T20050920083428 000324 8012"), "T20050920083428 000324 8012", "T20050920083428 000324 8012"},
        {QString(), QByteArray(), QByteArray()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Encode(c.text, kGbk), c.gbk) << c.text.toStdString();
        EXPECT_EQ(Encode(c.text, kGb18030), c.gb18030) << c.text.toStdString();
        // The way back is checked through GB18030 because GBK loses text: "ä" is encoded there as
        // '?' and could not be recovered.
        EXPECT_EQ(Decode(c.gb18030, kGb18030), c.text) << c.text.toStdString();
        EXPECT_EQ(EncodedLength(c.text, kGbk), c.gbk.size()) << c.text.toStdString();
    }
    EXPECT_EQ(Encode(QStringLiteral("中文"), kAnsi), Hex("d6d0cec4")) << "the ANSI code page is GBK";
    EXPECT_EQ(Decode(Hex("d6d0cec4")), QStringLiteral("中文"));
}

TEST(CodePage, ABrokenGbkSequenceBecomesOneReplacementCharacterPerByte)
{
    const QString fffd(QChar(0xFFFD));
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // A byte that cannot be paired is replaced alone and the next one is read afresh, so in D6 0A
    // the line feed survives and a record keeps its end.
    const Case cases[] = {
        {Hex("d6d0ff41"), QStringLiteral("中") + fffd + "A"}, // 0xFF begins nothing
        {Hex("d60a"), fffd + "\n"},                           // a lead byte before a line feed
        {Hex("41d6"), "A" + fffd},                            // cut off at the end
        {Hex("d6d0cec4"), QStringLiteral("中文")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Decode(c.bytes, kGbk), c.text) << c.bytes.toHex().toStdString();
    EXPECT_EQ(Decode(Hex("8130"), kGb18030), fffd + "0") << "an incomplete four-byte sequence";
}

TEST(CodePage, AReceiptLineIsCutOnACharacterBoundary)
{
    // The two Chinese characters take two bytes each and the rest one, 12 in all. A limit of 7
    // therefore leaves three bytes after 房费, which gives "Roo".
    const QString line = QStringLiteral("房费Room8012");
    struct Case {
        int maxBytes;
        QString expected;
    };
    const Case cases[] = {
        {0, QString()},
        {1, QString()}, // half of 房 does not fit
        {3, QStringLiteral("房")},
        {4, QStringLiteral("房费")},
        {7, QStringLiteral("房费Roo")},
        {12, line},
        {100, line},
        {-5, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CutToBytes(line, c.maxBytes), c.expected) << c.maxBytes;
        // A negative limit gives the empty text, whose length is 0, so the bound is raised to 0
        // for the case of -5.
        EXPECT_LE(EncodedLength(CutToBytes(line, c.maxBytes), kGb18030), std::max(0, c.maxBytes));
    }
    const QString withEmoji = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + "c";
    EXPECT_EQ(CutToBytes(withEmoji, 5), "ab") << "a four-byte character does not fit in three";
    EXPECT_EQ(CutToBytes(withEmoji, 6), QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"));
    EXPECT_EQ(CutToBytes(QStringLiteral("aä"), 2, kGbk), QStringLiteral("aä")) << "'?' takes one byte";
}

TEST(CodePage, RealRecordTextSurvivesTheRoundTrip)
{
    // Lines of tests' real data: ../shared/realdata/smdr/chinese-pbx-shenou-uso.txt (header comment).
    const QString text = QStringLiteral("申瓯USO管理软件接口串口转发方式; 主叫 内线号码 被叫 话单类型 话费");
    for (int codePage : {kGbk, kGb18030, kUtf8})
        EXPECT_EQ(Decode(Encode(text, codePage), codePage), text) << codePage;
    // Four Chinese characters make 8 bytes, and the space and two digits make 3 more.
    EXPECT_EQ(EncodedLength(QStringLiteral("话单类型 02"), kGbk), 11);
}

TEST(CodePage, UnknownCodePagesAreRefusedAndUtf8IsRecognised)
{
    EXPECT_THROW(Encode("x", 4242424), ECodePageError);
    EXPECT_THROW(Decode("x", -1), ECodePageError);
    EXPECT_EQ(Encode(QStringLiteral("é"), 1252), Hex("e9"));

    EXPECT_TRUE(IsValidUtf8(QByteArray()));
    EXPECT_TRUE(IsValidUtf8(QStringLiteral("默认帐套").toUtf8()));
    EXPECT_FALSE(IsValidUtf8(Hex("c4acc8cfd5caccd7"))) << "GBK bytes";
    // ED A0 80 has the bit pattern of a three-byte character but stands for U+D800, which UTF-8
    // does not allow.
    EXPECT_FALSE(IsValidUtf8(Hex("eda080"))) << "an encoded surrogate";
}
