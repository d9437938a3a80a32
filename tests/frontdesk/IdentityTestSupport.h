#pragma once
// A resident identity card for the ID-card tests: its 256-byte UTF-16LE text block built by the card's
// layout, a raw photo block and the decoded photo, written to files that our own reader library
// (tests/frontdesk/idreader) serves; the reader settings pointing at that library.
#include "frontdesk/UqvIdReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace idtest {

struct Card {
    QString name = QStringLiteral("张三丰");
    QString sex = QStringLiteral("1");
    QString nation = QStringLiteral("01");
    QString birth = QStringLiteral("19800101");
    QString address = QStringLiteral("浙江省杭州市西湖区文三路100号");
    QString idNum = QStringLiteral("330106198001011234");
    QString dept = QStringLiteral("杭州市公安局西湖分局");
    QString periodStart = QStringLiteral("20100101");
    QString periodEnd = QStringLiteral("20200101");
};

// The field filled up with blanks to its length (cut when longer).
inline QString Field(const QString &text, int length)
{
    return text.left(length).leftJustified(length, QLatin1Char(' '));
}

// 128 code units: the 110 of the layout and 18 reserved blanks, as the reader delivers them.
inline QByteArray TextBlock(const Card &c)
{
    const QString text = Field(c.name, 15) + Field(c.sex, 1) + Field(c.nation, 2) + Field(c.birth, 8) +
                         Field(c.address, 35) + Field(c.idNum, 18) + Field(c.dept, 15) + Field(c.periodStart, 8) +
                         Field(c.periodEnd, 8) + QString(18, QLatin1Char(' '));
    QByteArray out(text.size() * 2, '\0');
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out.data() + 2 * i);
    return out;
}

// The card's photo as the photo library decodes it: 102 x 126, a blue face on white.
inline QImage CardPhoto()
{
    QImage img(102, 126, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 30; y < 90; ++y)
        for (int x = 25; x < 77; ++x)
            img.setPixel(x, y, qRgb(30, 60, 200));
    return img;
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Points our reader library at the card's files for its lifetime, and the reader settings at the library.
class CardReaderScope {
public:
    explicit CardReaderScope(const QByteArray &textBlock = TextBlock(Card()), bool configure = true)
    {
        WriteFile(dir.filePath(QStringLiteral("card.txt")), textBlock);
        WriteFile(dir.filePath(QStringLiteral("card.wlt")), QByteArray(1024, '\x5a'));
        CardPhoto().save(dir.filePath(QStringLiteral("card.bmp")), "BMP");
        Set("VEXO_IDCARD_TEXT", dir.filePath(QStringLiteral("card.txt")));
        Set("VEXO_IDCARD_PHOTO", dir.filePath(QStringLiteral("card.wlt")));
        Set("VEXO_IDCARD_BMP", dir.filePath(QStringLiteral("card.bmp")));
        Set("VEXO_IDCARD_LOG", dir.filePath(QStringLiteral("calls.log")));
        qunsetenv("VEXO_IDCARD_NOCARD");
        qunsetenv("VEXO_IDCARD_PORT");
        qunsetenv("VEXO_IDCARD_GETBMP");
        if (configure) {
            TIdReaderLibCfg libs;
            libs.ReaderLibrary = QStringLiteral(VEXO_TEST_IDREADER_LIB);
            libs.PhotoLibrary = QStringLiteral(VEXO_TEST_IDREADER_LIB);
            libs.Save();
        }
    }
    ~CardReaderScope()
    {
        for (const char *v : {"VEXO_IDCARD_TEXT", "VEXO_IDCARD_PHOTO", "VEXO_IDCARD_BMP", "VEXO_IDCARD_LOG",
                              "VEXO_IDCARD_NOCARD", "VEXO_IDCARD_PORT", "VEXO_IDCARD_GETBMP"})
            qunsetenv(v);
        QFile::remove(TIdReaderLibCfg::FilePath());
    }
    static void Set(const char *name, const QString &value) { qputenv(name, value.toLocal8Bit()); }
    QStringList Calls() const
    {
        QFile f(dir.filePath(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

} // namespace idtest
