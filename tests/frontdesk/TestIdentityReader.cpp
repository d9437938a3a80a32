// The ID-card reader classes: the text block's decoding on real bytes, the nation table, the reader
// settings file, and reading a card through our own reader library loaded from the configured path.
#include "core/Uqvmessages.h"
#include "frontdesk/UqvIdReader.h"
#include "tests/frontdesk/IdentityTestSupport.h"
#include "tests/support/VexoTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The owner window of a reader: records the coloured lines.
class LineSink : public QObject {
public:
    struct Line {
        QString text;
        QColor colour;
    };
    QList<Line> lines;
    bool event(QEvent *e) override
    {
        if (int(e->type()) == WM_QV_IDREADERINFO) {
            auto *m = static_cast<TqvMessageEvent *>(e);
            lines << Line{m->LParam.toString(), m->WParam.value<QColor>()};
            m->Result = 1;
            return true;
        }
        return QObject::event(e);
    }
    int Red() const
    {
        int n = 0;
        for (const Line &l : lines)
            n += l.colour == IdInfoRed() ? 1 : 0;
        return n;
    }
    QString All() const
    {
        QStringList t;
        for (const Line &l : lines)
            t << l.text;
        return t.join(QLatin1Char('\n'));
    }
};

// A reader that only parses.
class ParseOnlyReader : public TqvIdReader {
public:
    using TqvIdReader::TqvIdReader;
    bool Open() override { return true; }
    void Close() override {}
    bool Read() override { return true; }
    bool ParseText() override { return ParseIdText(TextBlock); }
    bool LoadPhoto() override { return false; }
};

} // namespace

TEST(IdentityText, TheTextBlockBecomesTheEightFields)
{
    vexotest::TempFolders folders;
    LineSink sink;
    ParseOnlyReader r(&sink);
    idtest::Card card;
    ASSERT_EQ(idtest::TextBlock(card).size(), 256);
    ASSERT_TRUE(r.ParseIdText(idtest::TextBlock(card)));
    EXPECT_EQ(r.Name.trimmed(), QStringLiteral("张三丰"));
    EXPECT_EQ(r.Name.size(), 15); // as stored, blanks and all
    EXPECT_EQ(r.Sex, QStringLiteral("男"));
    EXPECT_EQ(r.Nation, QStringLiteral("汉"));
    EXPECT_EQ(r.Birth, QStringLiteral("1980-01-01"));
    EXPECT_EQ(r.Address.trimmed(), QStringLiteral("浙江省杭州市西湖区文三路100号"));
    EXPECT_EQ(r.IdNum, QStringLiteral("330106198001011234"));
    EXPECT_EQ(r.Dept.trimmed(), QStringLiteral("杭州市公安局西湖分局"));
    EXPECT_EQ(r.IdentityPeriod, QStringLiteral("2010-01-01---2020-01-01"));
    EXPECT_TRUE(sink.lines.isEmpty());

    // Sex by the national standard; nation codes outside the table are empty; a text end date is cut
    // into the same pieces.
    struct Case {
        QString sex, nation, end, wantSex, wantNation, wantPeriodEnd;
    };
    const Case cases[] = {
        {"2", "56", "20300615", "女", "基诺", "2030-06-15"},
        {"0", "00", "长期", "未知", "", "长期  -  -  "},
        {"9", "57", "20300615", "未知", "", "2030-06-15"},
        {"1", "96", "20300615", "男", "", "2030-06-15"},
        {"1", "97", "20300615", "男", "其他", "2030-06-15"},
        {"1", "98", "20300615", "男", "外国血统中国籍人士", "2030-06-15"},
        {"1", "99", "20300615", "男", "", "2030-06-15"},
        {"1", "x2", "20300615", "男", "", "2030-06-15"},
    };
    for (const Case &c : cases) {
        card.sex = c.sex;
        card.nation = c.nation;
        card.periodEnd = c.end;
        ASSERT_TRUE(r.ParseIdText(idtest::TextBlock(card)));
        EXPECT_EQ(r.Sex, c.wantSex) << c.sex.toStdString();
        EXPECT_EQ(r.Nation, c.wantNation) << c.nation.toStdString();
        EXPECT_EQ(r.IdentityPeriod, QStringLiteral("2010-01-01---") + c.wantPeriodEnd) << c.end.toStdString();
    }
}

TEST(IdentityText, ShortTruncatedOrNonUtf16BlocksAreRefused)
{
    vexotest::TempFolders folders;
    LineSink sink;
    ParseOnlyReader r(&sink);
    const QByteArray good = idtest::TextBlock(idtest::Card());
    QByteArray truncated = good;
    truncated.replace(120, truncated.size() - 120, QByteArray(truncated.size() - 120, '\0')); // zeros after 60 units
    QByteArray unpaired = good;
    qToLittleEndian<quint16>(0xD800, unpaired.data() + 2 * 30); // a lone high surrogate in the address
    // Single-byte text padded with zero bytes where UTF-16 belongs.
    const QByteArray latin = QByteArray("ZHANG SAN 1 01 19800101").leftJustified(256, '\0');
    for (const QByteArray &bad : {good.left(219), QByteArray(), truncated, unpaired, latin}) {
        sink.lines.clear();
        EXPECT_FALSE(r.ParseIdText(bad));
        EXPECT_TRUE(r.Name.isEmpty());
        EXPECT_TRUE(r.IdNum.isEmpty());
        EXPECT_EQ(sink.Red(), 1);
    }
    // Exactly 220 bytes is the whole layout.
    EXPECT_TRUE(r.ParseIdText(good.left(220)));
}

TEST(IdentityText, SettingsFileIsReadCheckedAndWrittenWhole)
{
    vexotest::TempFolders folders;
    TIdReaderCfg cfg;
    LoadIdReaderCfg(cfg); // no file: defaults
    EXPECT_EQ(cfg.ReaderIndex, 0);
    EXPECT_EQ(cfg.ConnStyle, 1);
    struct Case {
        TIdReaderCfg saved;
        TIdReaderCfg want;
    };
    const Case cases[] = {
        {{0, 0, 16, 16}, {0, 0, 16, 16}},
        {{3, 2, 17, 17}, {0, 1, 0, 0}},
        {{-1, -1, -1, -1}, {0, 1, 0, 0}},
        {{0, 1, 5, 3}, {0, 1, 5, 3}},
    };
    for (const Case &c : cases) {
        SaveIdReaderCfg(c.saved);
        EXPECT_EQ(QFileInfo(IdReaderCfgPath()).size(), 16);
        TIdReaderCfg read;
        LoadIdReaderCfg(read);
        ValidateIdReaderCfg(read, 1);
        EXPECT_EQ(read.ReaderIndex, c.want.ReaderIndex);
        EXPECT_EQ(read.ConnStyle, c.want.ConnStyle);
        EXPECT_EQ(read.ComIndex, c.want.ComIndex);
        EXPECT_EQ(read.UsbIndex, c.want.UsbIndex);
    }
    // Little-endian on disk.
    SaveIdReaderCfg({0, 1, 2, 0x0102});
    QFile f(IdReaderCfgPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toHex(), QByteArray("00000000010000000200000002010000"));
}

TEST(DeviceIdentityReader, WithoutAConfiguredLibraryTheReaderSaysSo)
{
    vexotest::TempFolders folders;
    LineSink sink;
    TCvr100Reader r(&sink);
    EXPECT_FALSE(r.LibraryLoaded());
    r.Info.ConnStyle = 1;
    EXPECT_FALSE(r.Open());
    EXPECT_EQ(sink.Red(), 1);
    EXPECT_TRUE(sink.All().contains(QStringLiteral("没有配置身份证阅读器程序库"))) << sink.All().toStdString();

    // A relative path is not loaded.
    TIdReaderLibCfg relative;
    relative.ReaderLibrary = QStringLiteral("libtermb.so");
    TCvr100Reader r2(&sink, relative);
    EXPECT_FALSE(r2.LibraryLoaded());
    EXPECT_TRUE(r2.LibraryError().contains(QStringLiteral("完整路径")));
}

TEST(DeviceIdentityReader, ReadsACardThroughTheConfiguredLibrary)
{
    vexotest::TempFolders folders;
    idtest::CardReaderScope card;
    LineSink sink;
    TqvStrItems<TqvIdReader> readers;
    TIdReaderCfg cfg;
    SaveIdReaderCfg({0, 1, 0, 0});
    AddCvr100Reader(&sink, readers, cfg);
    ASSERT_EQ(readers.Count(), 1);
    auto *r = dynamic_cast<TCvr100Reader *>(readers.GetItem(readers.ItemIndex));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->LibraryLoaded()) << r->LibraryError().toStdString();
    EXPECT_EQ(r->Info.Name, QStringLiteral("华视Cvr-100"));

    // An earlier guest's photo is gone before the new card is decoded.
    idtest::WriteFile(r->PhotoPath, "old photo");
    ASSERT_TRUE(r->Open()) << sink.All().toStdString();
    ASSERT_TRUE(r->Read()) << sink.All().toStdString();
    r->Close();
    EXPECT_EQ(QFileInfo(r->RawPhotoPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(QFileInfo(r->PhotoPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    ASSERT_TRUE(r->ParseText());
    ASSERT_TRUE(r->LoadPhoto());
    EXPECT_EQ(r->IdNum, QStringLiteral("330106198001011234"));
    EXPECT_EQ(r->Photo.size(), QSize(102, 126));
    EXPECT_EQ(QColor(r->Photo.pixel(50, 60)), QColor(30, 60, 200));
    // The card's files are deleted once imported.
    EXPECT_FALSE(QFile::exists(r->RawPhotoPath));
    EXPECT_FALSE(QFile::exists(r->PhotoPath));
    EXPECT_EQ(sink.Red(), 0) << sink.All().toStdString();
    // USB automatic search: 1001 answers first; the photo library is asked for USB (2).
    const QStringList calls = card.Calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("CVR_InitComm 1001")));
    EXPECT_TRUE(calls.contains(QStringLiteral("GetBmp 2")));
    EXPECT_TRUE(calls.contains(QStringLiteral("CVR_ReadBaseMsg 1")));
}

TEST(DeviceIdentityReader, SearchPortsDecoderErrorsAndNoCard)
{
    vexotest::TempFolders folders;
    idtest::CardReaderScope card;
    LineSink sink;
    TCvr100Reader r(&sink);
    ASSERT_TRUE(r.LibraryLoaded());

    // RS-232 on COM7 only: the automatic search tries 1..7 and stops; the antenna goes on and off.
    idtest::CardReaderScope::Set("VEXO_IDCARD_PORT", QStringLiteral("7"));
    r.Info.ConnStyle = 0;
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(card.Calls().filter(QStringLiteral("CVR_InitComm")).size(), 7);
    // No reader on the chosen port: one red line.
    r.Info.ComIndex = 3;
    EXPECT_FALSE(r.Open());
    EXPECT_TRUE(sink.All().contains(QStringLiteral("没有找到身份证阅读器")));

    // A decoder failure is a red line; the read still succeeds, without a photo.
    sink.lines.clear();
    idtest::CardReaderScope::Set("VEXO_IDCARD_GETBMP", QStringLiteral("-4"));
    ASSERT_TRUE(r.Read());
    EXPECT_TRUE(sink.All().contains(QStringLiteral("解码身份证照片时出错。\r\nwlt文件格式错误")));
    EXPECT_TRUE(card.Calls().contains(QStringLiteral("CVR_Ant 1")));
    EXPECT_TRUE(card.Calls().contains(QStringLiteral("CVR_Ant 0")));
    EXPECT_FALSE(r.LoadPhoto());
    EXPECT_TRUE(sink.All().contains(QStringLiteral("身份证照片文件不存在。")));

    // No card within the waits: exactly one red line, false, and the window kept alive meanwhile.
    sink.lines.clear();
    idtest::CardReaderScope::Set("VEXO_IDCARD_NOCARD", QStringLiteral("1"));
    r.SearchWaits = 3;
    r.SearchSliceMs = 40;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(r.Read());
    EXPECT_GE(t.elapsed(), 110);
    EXPECT_EQ(sink.Red(), 1);
    EXPECT_TRUE(sink.All().contains(QStringLiteral("请把身份证移走，然后重读一次。")));
    EXPECT_EQ(card.Calls().filter(QStringLiteral("CVR_Authenticate")).size(), 4)
        << card.Calls().join(QLatin1Char(',')).toStdString();
}
