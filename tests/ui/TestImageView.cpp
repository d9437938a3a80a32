// The image view: zoom and placement, the mouse selection, crop and applied zoom, loading and saving
// through the image kit, and hostile picture files.
#include "platform/UqvImageKit.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uimageview.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <openjpeg.h>

namespace {

// The view with its dialogs and boxes answered by the test.
class TestView : public TImageView {
public:
    QStringList messages;
    QString openAnswer;
    int openAnswerFilter = 0;
    QString seenInitialDir;
    int seenOpenFilter = 0;
    QString saveAnswer;
    int saveAnswerFilter = 0;
    int seenSaveFilter = 0;

protected:
    // filterIndex goes both ways: the offered value is recorded before the answer overwrites it.
    // An empty return value stands for a cancelled dialog.
    QString PromptOpenFile(const QString &, int &filterIndex, const QString &initialDir) override
    {
        seenInitialDir = initialDir;
        seenOpenFilter = filterIndex;
        if (openAnswerFilter > 0)
            filterIndex = openAnswerFilter;
        return openAnswer;
    }
    QString PromptSaveFile(const QString &, int &filterIndex) override
    {
        seenSaveFilter = filterIndex;
        if (saveAnswerFilter > 0)
            filterIndex = saveAnswerFilter;
        return saveAnswer;
    }
    // Keeps the text instead of opening a box, which would block the test; an empty list proves
    // that a failure was silent.
    void ShowMessage(const QString &text, const QString &, bool) override { messages << text; }
};

// Four quadrants of known colours, w x h.
QImage Quadrants(int w = 100, int h = 80)
{
    // Red top-left, green bottom-left, blue top-right, yellow bottom-right. At the default 100 x
    // 80 the quadrants meet at 50, 40, so a pixel's colour tells which part of the picture it came
    // from.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         x < w / 2 ? (y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                   : (y < h / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    return img;
}

// Takes points of the zoomed picture and adds the picture's top-left on the canvas, so tests need
// not know where it is centred. buttons is the state after the event, hence none for a release,
// while the changed button is still the left one; a move has no changed button.
void Mouse(TImageView &view, QEvent::Type type, QPoint zoomPoint, Qt::MouseButtons buttons)
{
    const QPoint at = zoomPoint + view.ZoomImageRect().topLeft();
    QMouseEvent e(type, QPointF(at), QPointF(view.Canvas()->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Canvas(), &e);
}

// sendEvent delivers at once, so the selection can be checked as soon as this returns. The move to
// the halfway point makes the selection follow more than one step before the release.
void Drag(TImageView &view, QPoint from, QPoint to)
{
    Mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

bool WriteJp2(const QString &path, const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof parms);
    for (auto &p : parms) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(img.width());
        p.h = OPJ_UINT32(img.height());
        p.prec = 8;
    }
    opj_image_t *image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    image->x1 = OPJ_UINT32(img.width());
    image->y1 = OPJ_UINT32(img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // OpenJPEG keeps each component as its own plane of ints, so one packed pixel is split
            // over three arrays at the same index.
            const QRgb c = img.pixel(x, y);
            const int i = y * img.width() + x;
            image->comps[0].data[i] = qRed(c);
            image->comps[1].data[i] = qGreen(c);
            image->comps[2].data[i] = qBlue(c);
        }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.cp_disto_alloc = 1;
    params.tcp_rates[0] = 0; // lossless
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &params, image);
    opj_stream_t *stream = opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_FALSE);
    // Each step needs the one before it, and the chain stops at the first that fails, also when
    // the stream could not be opened.
    const bool ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    // Closes the file, so that it is complete before a test reads it. Codec and image are released
    // on failure too.
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

// A BMP whose header claims width x height and that holds no pixels.
void WriteBmpHeader(const QString &path, int width, int height)
{
    // A 14 byte file header and a 40 byte info header, so pixel data would start at 54. Fields
    // left at 0 include the compression, which means plain RGB.
    QByteArray d(54, '\0');
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(54, d.data() + 10);
    qToLittleEndian<quint32>(40, d.data() + 14);
    qToLittleEndian<qint32>(width, d.data() + 18);
    qToLittleEndian<qint32>(height, d.data() + 22);
    qToLittleEndian<quint16>(1, d.data() + 26);
    qToLittleEndian<quint16>(24, d.data() + 28);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d);
}

} // namespace

TEST(GuiImageView, ZoomRedrawsCancelsTheSelectionAndPlacesThePicture)
{
    TestView view;
    view.resize(300, 300);
    view.show();
    // Attached before the picture is set: the count of 1 after the first zoom also shows that
    // setting a picture does not report a zoom change.
    QSignalSpy zoomed(&view, &TImageView::OnZoomChanged);
    view.SetSrcPicture(Quadrants());
    EXPECT_EQ(view.GetZoomImageWidth(), 100);
    EXPECT_EQ(view.GetZoomImageHeight(), 80);
    // Smaller than the view: centred, and centred again after a resize.
    const QSize client = view.viewport()->size();
    EXPECT_EQ(view.ZoomImageRect().topLeft(), QPoint((client.width() - 100) / 2, (client.height() - 80) / 2));
    view.resize(400, 260);
    uitest::Pump();
    const QSize client2 = view.viewport()->size();
    EXPECT_EQ(view.ZoomImageRect().topLeft(), QPoint((client2.width() - 100) / 2, (client2.height() - 80) / 2));

    Drag(view, QPoint(10, 10), QPoint(40, 30));
    ASSERT_TRUE(view.HasSelection());
    view.SetZoom(800);
    // The selection is held in zoomed coordinates, which mean something else at a new zoom.
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(zoomed.count(), 1);
    EXPECT_EQ(view.GetZoomImageWidth(), 800);
    EXPECT_EQ(view.GetZoomImageHeight(), 640);
    EXPECT_EQ(view.ZoomImageRect().topLeft(), QPoint(0, 0)); // larger: top-left, with scroll bars
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    view.SetZoom(800); // the same value: nothing
    EXPECT_EQ(zoomed.count(), 1);

    // Zoom 0: an empty zoomed picture, on which no selection can be made.
    view.SetZoom(0);
    EXPECT_EQ(view.GetZoomImageWidth(), 0);
    Drag(view, QPoint(0, 0), QPoint(5, 5));
    EXPECT_FALSE(view.HasSelection());
    uitest::Snapshot(&view, QStringLiteral("imageview_zoom0"));
}

TEST(GuiImageView, DraggingSelectsNormalisesClampsAndPressingOutsideStartsAgain)
{
    TestView view;
    view.resize(300, 300);
    view.show();
    view.SetSrcPicture(Quadrants());
    QSignalSpy has(&view, &TImageView::OnHasSelectionChanged);

    // Right to left and beyond the picture: normalised and clamped on release, then blinking.
    Drag(view, QPoint(90, 70), QPoint(-30, 20));
    ASSERT_TRUE(view.HasSelection());
    // The drag ran from 90, 70 to -30, 20: the corners are swapped so that left is less than
    // right, and -30 is clamped to 0.
    EXPECT_EQ(view.SelectionRect(), (TqvSelRect{0, 20, 90, 70}));
    EXPECT_TRUE(view.BlinkTimerActive());
    ASSERT_EQ(has.count(), 1);
    EXPECT_TRUE(has.at(0).at(0).toBool());

    // Zones: corners, sides, inside, outside.
    EXPECT_EQ(view.SelectImageCursor(QPoint(1, 21)), cpTopLeft);
    // A corner need not be hit exactly: 89, 69 is one pixel off the corner at 90, 70 and still
    // counts as the corner, not as the inside.
    EXPECT_EQ(view.SelectImageCursor(QPoint(89, 69)), cpBottomRight);
    EXPECT_EQ(view.SelectImageCursor(QPoint(45, 20)), cpTop);
    EXPECT_EQ(view.SelectImageCursor(QPoint(90, 45)), cpRight);
    EXPECT_EQ(view.SelectImageCursor(QPoint(45, 45)), cpInside);
    EXPECT_EQ(view.SelectImageCursor(QPoint(95, 5)), cpOutside);

    // Moving it by the inside, then pulling its bottom-right corner.
    Drag(view, QPoint(45, 45), QPoint(50, 40));
    // Moved by 5, -5 with its size kept: 0 + 5, 20 - 5, 90 + 5, 70 - 5.
    EXPECT_EQ(view.SelectionRect(), (TqvSelRect{5, 15, 95, 65}));
    Drag(view, QPoint(94, 64), QPoint(80, 60));
    // The corner moves by the distance dragged and does not jump to the pointer. Gripped at 94, 64
    // and pulled by -14, -4, the corner at 95, 65 ends at 81, 61.
    EXPECT_EQ(view.SelectionRect(), (TqvSelRect{5, 15, 81, 61}));

    // A press outside cancels; the drag from there draws a new one.
    Mouse(view, QEvent::MouseButtonPress, QPoint(97, 3), Qt::LeftButton);
    // Checked after the press alone, before any move, because the press itself has to drop the old
    // selection and stop the blinking.
    EXPECT_FALSE(view.HasSelection());
    EXPECT_FALSE(view.BlinkTimerActive());
    Mouse(view, QEvent::MouseMove, QPoint(99, 10), Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, QPoint(99, 10), Qt::NoButton);
    EXPECT_EQ(view.SelectionRect(), (TqvSelRect{97, 3, 99, 10}));

    // Selection off: the mouse does nothing.
    view.CancelSelection();
    // The selection was cancelled first, so that finding none afterwards proves the drag was
    // ignored.
    view.SetBEnableSelection(false);
    Drag(view, QPoint(10, 10), QPoint(40, 40));
    EXPECT_FALSE(view.HasSelection());
}

TEST(GuiImageView, CropAtTwiceTheSizeTakesHalfTheSelectionFromThePicture)
{
    TestView view;
    view.resize(400, 400);
    view.show();
    view.SetSrcPicture(Quadrants());
    EXPECT_FALSE(view.CropSelection());
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_TRUE(view.messages[0].startsWith(QStringLiteral("Please select a area to crop")));

    view.SetZoom(200);
    Drag(view, QPoint(80, 60), QPoint(120, 100)); // 40 x 40 at 200 % around the centre
    // The selection is divided by the zoom before it is cut out: 80 to 120 by 60 to 100 at 200 %
    // is 40 to 60 by 30 to 50 of the picture, 20 x 20 pixels lying across the centre at 50, 40.
    ASSERT_TRUE(view.CropSelection());
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(view.Picture().size(), QSize(20, 20));
    EXPECT_EQ(view.Bitmap().pixel(0, 0), qRgb(255, 0, 0));     // from (40, 30): top-left quadrant
    EXPECT_EQ(view.Bitmap().pixel(19, 19), qRgb(255, 255, 0)); // from (59, 49): bottom-right
    EXPECT_EQ(view.GetZoomImageWidth(), 40);                   // still shown at 200 %
}

TEST(GuiImageView, ApplyZoomMakesTheShownPictureThePicture)
{
    TestView view;
    view.resize(300, 300);
    view.show();
    view.SetSrcPicture(Quadrants());
    QSignalSpy zoomed(&view, &TImageView::OnZoomChanged);
    view.SetZoom(50);
    view.ApplyZoomImage();
    // The scaled copy becomes the picture and the zoom goes back to 100, so the same 50 x 40 stays
    // on screen. That reset is the second zoom report, after the one from SetZoom.
    EXPECT_EQ(view.Zoom(), 100.0);
    EXPECT_EQ(view.Picture().size(), QSize(50, 40));
    EXPECT_EQ(view.GetZoomImageWidth(), 50);
    EXPECT_EQ(zoomed.count(), 2);
    view.ApplyZoomImage(); // at 100: nothing changes
    EXPECT_EQ(zoomed.count(), 2);
    EXPECT_EQ(view.Picture().size(), QSize(50, 40));
}

TEST(GuiImageView, LoadsEveryOfferedFormatAndRemembersFolderAndFilter)
{
    QTemporaryDir dir;
    const QImage pic = Quadrants(64, 48);
    const QString png = dir.filePath(QStringLiteral("a.png")), jpg = dir.filePath(QStringLiteral("b.jpg")),
                  bmp = dir.filePath(QStringLiteral("c.bmp")), tif = dir.filePath(QStringLiteral("d.tif")),
                  jp2 = dir.filePath(QStringLiteral("e.jp2")), gif = dir.filePath(QStringLiteral("f.gif"));
    ASSERT_TRUE(pic.save(png));
    ASSERT_TRUE(pic.save(jpg));
    ASSERT_TRUE(pic.save(bmp));
    TqvImageKit kit;
    kit.SetImage(pic);
    ASSERT_TRUE(kit.Save(tif, TqvImageKit::ifTif)) << kit.LastError().toStdString();
    ASSERT_TRUE(WriteJp2(jp2, pic));
    QFile::copy(png, gif); // a PNG under a .gif name: decoded by its content

    TestView view;
    view.resize(200, 200);
    for (const QString &file : {png, jpg, bmp, tif, jp2, gif}) {
        // Clears the last file's picture, as all files hold the same one and a load that did
        // nothing would otherwise pass.
        view.ClearImage();
        ASSERT_TRUE(view.LoadFromFileName(file)) << file.toStdString();
        EXPECT_EQ(view.Picture().size(), QSize(64, 48)) << file.toStdString();
        // The quadrants of a 64 x 48 picture meet at 32, 24, so 50, 40 is yellow. The limits are
        // loose because JPEG is lossy.
        const QRgb c = view.Bitmap().pixel(50, 40); // yellow quadrant
        EXPECT_GT(qRed(c), 200) << file.toStdString();
        EXPECT_LT(qBlue(c), 60) << file.toStdString();
    }

    // An extension the kit does not know: nothing, and nothing shown.
    const QString pcx = dir.filePath(QStringLiteral("g.pcx"));
    QFile::copy(png, pcx);
    view.SetSrcPicture(QImage());
    // The content is a valid PNG, so it is the extension alone that gets the file refused, unlike
    // the .gif name above, which is accepted.
    EXPECT_FALSE(view.LoadFromFileName(pcx));
    EXPECT_TRUE(view.Picture().isNull());
    EXPECT_TRUE(view.messages.isEmpty());

    // The dialog: first the first filter and no folder; then the folder and filter of the last file.
    view.openAnswer = tif;
    // The user's pick goes back through the reference and has to be offered again at the next
    // opening, which the second call checks with 8.
    view.openAnswerFilter = 8;
    view.LoadFromFile();
    EXPECT_EQ(view.seenOpenFilter, 1);
    EXPECT_TRUE(view.seenInitialDir.isEmpty());
    EXPECT_EQ(view.Picture().size(), QSize(64, 48));
    view.openAnswer.clear(); // cancelled
    view.openAnswerFilter = 0;
    view.LoadFromFile();
    EXPECT_EQ(view.seenOpenFilter, 8);
    EXPECT_EQ(QDir(view.seenInitialDir), QDir(dir.path()));
}

TEST(GuiImageView, HostilePictureFilesAreRefusedAndLeaveThePicture)
{
    QTemporaryDir dir;
    TestView view;
    view.SetSrcPicture(Quadrants());
    const QImage before = view.Picture();

    // Not a picture, damaged, and huge.
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture at all\n");
    f.close();
    const QString png = dir.filePath(QStringLiteral("full.png"));
    ASSERT_TRUE(Quadrants(300, 300).save(png));
    QFile full(png);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // A third of the file keeps the valid PNG start, so the damage shows only while decoding.
    c.write(bytes.left(bytes.size() / 3));
    c.close();
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    // Claims 400 million pixels, about 1.2 GB at 24 bits, from a file of 54 bytes.
    WriteBmpHeader(huge, 20000, 20000);
    const QString damagedTif = dir.filePath(QStringLiteral("bad.tif"));
    QFile t(damagedTif);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The length is given because the literal holds zero bytes, which would otherwise end it
    // early.
    t.write(QByteArray("II*\0\x08\0\0\0\xff\xff", 10));
    t.close();
    const QString damagedJp2 = dir.filePath(QStringLiteral("bad.jp2"));
    QFile j(damagedJp2);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(QByteArray("\0\0\0\x0c", 4) + QByteArray("jP  \r\n\x87\n garbage"));
    j.close();

    for (const QString &file : {text, cut, huge, damagedTif, damagedJp2}) {
        EXPECT_FALSE(view.LoadFromFileName(file)) << file.toStdString();
        EXPECT_EQ(view.Picture(), before) << file.toStdString();
        TqvImageKit kit;
        // The same file straight through the kit, which has to leave an error text where the view
        // only returns false.
        EXPECT_FALSE(kit.Load(file, TqvImageKit::FormatFromExtension(QFileInfo(file).suffix())));
        EXPECT_FALSE(kit.LastError().isEmpty()) << file.toStdString();
    }
    TqvImageKit kit;
    // The false result was checked in the loop; only the reason matters here, that the size was
    // refused and not the missing pixels.
    kit.Load(huge, TqvImageKit::ifBmp);
    EXPECT_TRUE(kit.LastError().contains(QStringLiteral("too large"))) << kit.LastError().toStdString();
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST(GuiImageView, SavingTakesTheFilterExtensionOrRefusesAnUnknownOne)
{
    QTemporaryDir dir;
    TestView view;
    view.SetSrcPicture(Quadrants());

    // No extension while the png filter is chosen: written as png.
    view.saveAnswer = dir.filePath(QStringLiteral("guest"));
    // Filter 3 is png, and a name without an extension gets that of the chosen filter.
    view.saveAnswerFilter = 3;
    view.SaveToFileDlg();
    EXPECT_EQ(view.seenSaveFilter, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("guest.png"))));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("guest.png"))).size(), QSize(100, 80));

    // An unknown extension: the message, nothing written.
    view.saveAnswer = dir.filePath(QStringLiteral("guest.xyz"));
    // Filter 3 is still chosen, yet png is not appended: an extension that is there but unknown is
    // refused, not replaced.
    view.SaveToFileDlg();
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0], QStringLiteral("Please specify a valid file extension."));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("guest.xyz"))));

    // tif is reduced to 8 bits and read back; jpg loaded pictures offer the jpg filter.
    ASSERT_TRUE(view.SaveToFileName(dir.filePath(QStringLiteral("g.TIF")), 1));
    TqvImageKit kit;
    ASSERT_TRUE(kit.Load(dir.filePath(QStringLiteral("g.TIF")), TqvImageKit::ifTif)) << kit.LastError().toStdString();
    EXPECT_EQ(kit.Image().size(), QSize(100, 80));
    EXPECT_EQ(QColor(kit.Image().pixel(75, 60)), QColor(255, 255, 0));
    ASSERT_TRUE(view.SaveToFileName(dir.filePath(QStringLiteral("g.jpg")), 1));
    ASSERT_TRUE(view.LoadFromFileName(dir.filePath(QStringLiteral("g.jpg"))));
    // An empty answer cancels the dialog; it is opened only to see which filter is offered for a
    // picture loaded from a jpg.
    view.saveAnswer.clear();
    view.saveAnswerFilter = 0;
    view.SaveToFileDlg();
    EXPECT_EQ(view.seenSaveFilter, 2);
}
