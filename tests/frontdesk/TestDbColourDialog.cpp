// The board colours window: colours, fonts and glyphs chosen through its dialogs are saved at once and
// read back; cancelling changes nothing; the defaults answer; a damaged stored row is repaired with a
// message. SQLite and PostgreSQL.
#include "frontdesk/forms/UfrmFangTaiColor.h"
#include "hotel/UFangTaiColor.h"
#include "tests/hotel/HotelDbFixture.h"
#include "tests/support/WindowControls.h"
#include "ui/Uqvcolor.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
// The stored row as a fresh record reads it.
struct Stored {
    // Each construction loads the row again, so a `Stored()` written after a click shows what
    // reached the table, not what the window or the shared record holds in memory.
    Stored() { colours.Load(); }
    TFangTaiColor colours;
};
} // namespace

class ColourDialog : public HotelDbTest {};

// Every handler here replaces a real dialog, so the clicks run through without a modal window.
// Each value is checked in the table straight after its click, since the window has no separate
// save step.
TEST_P(ColourDialog, ColoursAndFontsAreSavedAtOnceAndReloaded)
{
    TfrmFangTaiColor w(nullptr);
    QString title;
    // The colour goes in and out through the reference, and the returned true means the user
    // accepted it. The same handler serves the next three buttons, so the captured title is what
    // tells that each button asked for its own colour.
    w.ExecuteColorDialog = [&](QColor &color, const QString &t) {
        title = t;
        color = QColor(10, 20, 30);
        return true;
    };
    w.findChild<QPushButton *>(QStringLiteral("btnSanKe"))->click();
    EXPECT_EQ(title, QStringLiteral("散客房的背景色"));
    EXPECT_EQ(Stored().colours.SanKeColor, static_cast<TColor>(RGBRef(10, 20, 30)));
    // The sample label must follow the new colour as well, or the window would show a look that
    // differs from the stored one.
    EXPECT_EQ(vexotest::Find<QLabel>(w, "lblSanKe")->palette().color(QPalette::Window), QColor(10, 20, 30));

    w.findChild<QPushButton *>(QStringLiteral("btnRepairFontColor"))->click();
    EXPECT_EQ(title, QStringLiteral("维修房的字体颜色"));
    EXPECT_EQ(Stored().colours.RepairFontColor, static_cast<TColor>(RGBRef(10, 20, 30)));
    w.findChild<QPushButton *>(QStringLiteral("btnSelBorder"))->click();
    EXPECT_EQ(title, QStringLiteral("选中房间时的边框颜色"));
    EXPECT_EQ(Stored().colours.SelBorderColor, static_cast<TColor>(RGBRef(10, 20, 30)));

    w.ExecuteFontDialog = [&](QFont &font, const QString &t) {
        title = t;
        font = QFont(QStringLiteral("黑体"));
        font.setPixelSize(20);
        font.setBold(true);
        return true;
    };
    w.findChild<QPushButton *>(QStringLiteral("btnEmptyFont"))->click();
    EXPECT_EQ(title, QStringLiteral("空房的字体"));
    // One named record serves both font checks, so they look at the same load.
    const Stored after;
    EXPECT_EQ(after.colours.EmptyFont.FaceName(), QStringLiteral("黑体"));
    // Bold set on the QFont comes back as 700, the LOGFONT weight for bold, so the conversion
    // between the two font types is covered too.
    EXPECT_EQ(after.colours.EmptyFont.lfWeight, 700);

    // Cancelled dialogs change neither the record nor the table.
    w.ExecuteColorDialog = [](QColor &color, const QString &) {
        color = Qt::red;
        return false;
    };
    w.ExecuteFontDialog = [](QFont &, const QString &) { return false; };
    w.findChild<QPushButton *>(QStringLiteral("btnSanKe"))->click();
    w.findChild<QPushButton *>(QStringLiteral("btnSanKeFont"))->click();
    // The shared record is checked besides the table: a cancelled colour left in memory would be
    // written by the next save.
    EXPECT_EQ(dmtolq->FangTaiColor().SanKeColor, static_cast<TColor>(RGBRef(10, 20, 30)));
    EXPECT_EQ(Stored().colours.SanKeColor, static_cast<TColor>(RGBRef(10, 20, 30)));

    // "取系统默认值" answered No keeps the look; Yes restores the defaults.
    Prompt().answers = {false};
    vexotest::Find<QPushButton>(w, "btnDefaultSetup")->click();
    EXPECT_EQ(Stored().colours.SanKeColor, static_cast<TColor>(RGBRef(10, 20, 30)));
    Prompt().answers = {true};
    vexotest::Find<QPushButton>(w, "btnDefaultSetup")->click();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("要使用系统默认值吗?"));
    // The cancelled dialog also offered red, but the checks in between still read 10, 20, 30, so
    // this red can come only from the defaults.
    EXPECT_EQ(Stored().colours.SanKeColor, clRed);
    EXPECT_EQ(Stored().colours.EmptyFont.FaceName(), QStringLiteral("宋体"));
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    // Pending repaints run first so that the picture shows the restored defaults. With the
    // variable unset the path is empty and no file is written.
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(QStringLiteral("colours.png")));
}

TEST_P(ColourDialog, AGlyphKeepsTheTopLeftOfALargerPicture)
{
    QTemporaryDir dir;
    // Blue with a red 16 by 16 corner tells cropping from scaling. Cropped, pixel (15, 15) is red;
    // shrunk by half, it would come from around (30, 30) of the source and be blue.
    QImage big(32, 32, QImage::Format_RGB32);
    big.fill(Qt::blue);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            big.setPixel(x, y, qRgb(255, 0, 0));
    const QString file = dir.filePath(QStringLiteral("clock.png"));
    ASSERT_TRUE(big.save(file));
    TfrmFangTaiColor w(nullptr);
    QString title;
    w.ExecutePictureDialog = [&](const QString &t, const QString &) {
        title = t;
        return file;
    };
    vexotest::Find<QToolButton>(w, "sbtnClock")->click();
    EXPECT_EQ(title, QStringLiteral("钟点房图标符号...       "));
    const Stored s;
    // The size is asserted before the pixel is read, because (15, 15) lies outside a smaller or
    // empty image.
    ASSERT_EQ(s.colours.ClockGlyph.size(), QSize(16, 16));
    EXPECT_EQ(QColor(s.colours.ClockGlyph.pixel(15, 15)), QColor(255, 0, 0));

    // A file that is no picture leaves the glyph and the table as they were, with the error shown.
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing flushes the text to disk, so the window meets a file with wrong content and not an
    // empty one.
    f.close();
    w.ExecutePictureDialog = [&](const QString &, const QString &) { return bad; };
    vexotest::Find<QToolButton>(w, "sbtnClock")->click();
    EXPECT_FALSE(Prompt().errors.empty());
    EXPECT_EQ(QColor(Stored().colours.ClockGlyph.pixel(15, 15)), QColor(255, 0, 0));
}

TEST_P(ColourDialog, ADamagedStoredRowIsRepairedWithAMessage)
{
    // A sound colour that differs from the default is saved first. If the repair reset the whole
    // row, this field would come back red and the last check would fail.
    dmtolq->FangTaiColor().SanKeColor = static_cast<TColor>(RGBRef(1, 2, 3));
    dmtolq->FangTaiColor().Save();
    TqvSqlParams p;
    // The values go straight into the table, past the record's own Save. The number has bits set
    // above the low 24 that three 8-bit channels fill, and the font blob is zero throughout, so it
    // carries no face name.
    p.Add("c", static_cast<qint64>(0x12345678), ftLargeint).Add("f", QByteArray(92, '\0'), ftBlob);
    Exec("update FangTaiColor set TuanDuiColor = :c, EmptyFont = :f", p);

    TfrmFangTaiColor w(nullptr);
    // No button has been clicked yet, so the repair and its message belong to opening the window.
    // The assert also protects the `back()` call below, which is undefined on an empty list.
    ASSERT_FALSE(Prompt().told.empty());
    const QString message = Prompt().told.back().text;
    EXPECT_TRUE(message.contains(QStringLiteral("团队房的背景色"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("空房的字体"))) << message.toStdString();
    // The fresh load shows that the repaired values were written back and not just used in memory.
    const Stored s;
    EXPECT_EQ(s.colours.TuanDuiColor, clFuchsia);
    EXPECT_EQ(s.colours.EmptyFont.FaceName(), QStringLiteral("宋体"));
    EXPECT_EQ(s.colours.SanKeColor, static_cast<TColor>(RGBRef(1, 2, 3))); // what was sound stays
}

VEXO_HOTEL_DB_SUITE(ColourDialog);
