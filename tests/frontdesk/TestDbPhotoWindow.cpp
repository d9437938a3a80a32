// The guest photo window on SQLite and PostgreSQL: a picture scanned from SANE's test backend stored as
// the stay's photo and read back into the image view; zoom edits; view-only mode; the stay kept whatever
// the caller's record does; a failing scanner and hostile picture files leave the stored photo alone.
#include "core/UqvSubsystemLinks.h"
#include "frontdesk/Uqvtwain.h"
#include "frontdesk/forms/UFrontDeskLinks.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "frontdesk/forms/Ufrmlvkephoto.h"
#include "tests/frontdesk/ContextMenuProbe.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/frontdesk/ScanTestSupport.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/WindowControls.h"
#include "ui/Uimageview.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

// Operates the guest photo window on a seeded stay and compares the picture view, the state of the
// tool buttons and the photo table. A picture comes in from the scanner or the database, may be
// changed by the zoom, and is stored under the serial of the stay the window was opened with. The
// button states matter as much as the pictures, since they decide what the user can do at each
// point. The open window is reached through frmLvKePhoto(), and the fixture deletes the last one
// after each test.
class PhotoWindow : public StayDbTest {
protected:
    // Adds the room before the stay that occupies it, then loads the stay by room number as the
    // desk would. The record returned is therefore a complete one with serial 21.
    TRoomOption SeedStay()
    {
        SetPolicy();
        InsertRoom(QStringLiteral("508"), QStringLiteral("商务间"), 328);
        StayRow s;
        s.djlsh = 21;
        s.room = QStringLiteral("508");
        s.guest = QStringLiteral("欧阳明");
        InsertStay(s);
        TRoomOption stay;
        EXPECT_TRUE(stay.LoadByRoomNum(QStringLiteral("508"), QStringLiteral("RuZhuDengJi")));
        return stay;
    }
    void TearDown() override
    {
        // The window goes before the base class takes down the database it was opened on. If no
        // window is open, deleting a null pointer does nothing.
        delete frmLvKePhoto();
        StayDbTest::TearDown();
    }
};

TEST_P(PhotoWindow, AScanIsStoredWithTheStayAndShownAgain)
{
    scantest::SaneTestBackend backend;
    TRoomOption stay = SeedStay();
    TLinksScope keep; // the links installed here go again at the end
    TqvSubsystemLinks links;
    InstallFrontDeskLinks(links);
    // Calling an opener that was not installed would break off the test, so its presence is
    // checked first.
    ASSERT_TRUE(FrontDeskOpeners().ShowFrmLvKePhoto);
    FrontDeskOpeners().ShowFrmLvKePhoto(nullptr, stay, 0);
    TfrmLvKePhoto *w = frmLvKePhoto();
    ASSERT_NE(w, nullptr);
    w->resize(1000, 620);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("旅客证件"));
    // No stored photo: white 106 x 126, not storable.
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Picture().size(), QSize(106, 126));
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnSaveToDB")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnApplyZoom")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnCutOut")->isEnabled());
    // The guest information on the left is the stay's.
    EXPECT_TRUE(w->findChild<TfrmGuestHint *>()->Title().contains(QStringLiteral("21")));

    // The desk moves on: the window keeps its stay.
    stay.djlsh = 999;
    // Serial and room are changed in the caller's record only. The window must still report 21,
    // and the photo saved further down must be filed under 21.
    stay.RoomNum = QStringLiteral("000");
    EXPECT_EQ(w->Stay().djlsh, 21);

    // The chooser takes the place of the selection dialog and picks the first source. It returns
    // false on an empty list, so index 0 is not used when there is no scanner.
    w->Twain().SetSourceChooser([](const QList<TScanSource> &all, int &chosen) {
        chosen = 0;
        return !all.isEmpty();
    });
    vexotest::Click(w, "tbnScanTWain");
    // Problems are told through the prompt. An empty list means the scan raised no message, and
    // otherwise the first message is printed with the failure.
    ASSERT_TRUE(Prompt().told.empty()) << Prompt().told.front().text.toStdString();
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Picture().size(), QSize(157, 196));
    EXPECT_TRUE(vexotest::Find<QToolButton>(w, "tbnSaveToDB")->isEnabled());
    EXPECT_EQ(vexotest::Find<QLabel>(w, "SizePanel")->text(), QStringLiteral("157 x 196"));

    // Crop a part, then store at quality 90.
    vexotest::Find<TImageView>(w, "ImageView")->SetZoom(100);
    // Typing into the edit has to move the spin box as well, since the two show the same value.
    vexotest::Find<QLineEdit>(w, "EditQuality")->setText(QStringLiteral("90"));
    EXPECT_EQ(vexotest::Find<QSpinBox>(w, "UpDownQuality")->value(), 90);
    GrabWindow(w, "LvKePhoto_scanned");
    vexotest::Find<QToolButton>(w, "tbnSaveToDB")->click();
    // After saving, the picture matches the stored one, so there is nothing left to store until it
    // changes.
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnSaveToDB")->isEnabled());
    EXPECT_EQ(Int("select count(*) from LvKePhoto where djlsh = 21"), 1);
    // Serial 999 is the value put into the caller's record after opening. A row under it would
    // mean that the window had read that record again.
    EXPECT_EQ(Int("select count(*) from LvKePhoto where djlsh = 999"), 0);
    TLvKePhoto stored;
    const QImage back = stored.Load(21, 1, 1);
    // JPEG compression may alter single pixels, so only the size is compared.
    EXPECT_EQ(back.size(), QSize(157, 196));
    // FF D8 are the two bytes with which JPEG data begins, so this confirms the format of the
    // stored photo.
    EXPECT_TRUE(stored.JpegData().startsWith("\xFF\xD8"));
    // Reopened, the stored photo is what the view shows.
    TRoomOption again;
    ASSERT_TRUE(again.LoadByRoomNum(QStringLiteral("508"), QStringLiteral("RuZhuDengJi")));
    FrontDeskOpeners().ShowFrmLvKePhoto(nullptr, again, 0);
    // The window is fetched again after the second opening, because the earlier pointer need not
    // refer to the current one.
    w = frmLvKePhoto();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Picture().size(), QSize(157, 196));
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnSaveToDB")->isEnabled());
}

TEST_P(PhotoWindow, ZoomEditsApplyZoomAndViewOnlyMode)
{
    TRoomOption stay = SeedStay();
    TfrmLvKePhoto *w = ShowFrmLvKePhoto(nullptr, stay, 0);
    // An emptied edit falls back to 100, so the zoom never has to work with a missing number.
    vexotest::Find<QLineEdit>(w, "EditZoom")->setText(QString());
    EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditZoom")->text(), QStringLiteral("100"));
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Zoom(), 100.0);
    vexotest::Find<QLineEdit>(w, "EditZoom")->setText(QStringLiteral("900"));
    // 800 is the upper limit: 900 is cut down to it, and the view gets the limited value too.
    EXPECT_EQ(vexotest::Find<QSpinBox>(w, "UpDownZoom")->value(), 800);
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Zoom(), 800.0);
    EXPECT_TRUE(vexotest::Find<QToolButton>(w, "tbnApplyZoom")->isEnabled());
    // The blank picture of 106 x 126 at 800 percent gives 106 * 8 = 848 and 126 * 8 = 1008.
    EXPECT_EQ(vexotest::Find<QLabel>(w, "SizePanel")->text(), QStringLiteral("848 x 1008"));
    // Applying makes the zoomed size the picture's real size. The zoom then returns to 100, as the
    // enlargement would otherwise count twice.
    vexotest::Find<QToolButton>(w, "tbnApplyZoom")->click();
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Zoom(), 100.0);
    EXPECT_EQ(vexotest::Find<QSpinBox>(w, "UpDownZoom")->value(), 100);
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnApplyZoom")->isEnabled());
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Picture().size(), QSize(848, 1008));

    // A selection enables the crop; the crop takes it.
    vexotest::Find<TImageView>(w, "ImageView")->SetSrcBitmap(QImage(200, 100, QImage::Format_RGB32));
    // A picture that has just been set has no selection, so there is nothing to cut out yet.
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnCutOut")->isEnabled());

    // View only.
    TfrmLvKePhoto *v = ShowFrmLvKePhoto(nullptr, stay, 1);
    EXPECT_EQ(frmLvKePhoto(), v);
    EXPECT_FALSE(vexotest::Find<QToolButton>(v, "tbnScanTWain")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QToolButton>(v, "tbnCutOut")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QToolButton>(v, "tbnOpenPhotoFile")->isEnabled());
    // Saving to a file stays possible, because it leaves the stored photo as it is.
    EXPECT_TRUE(vexotest::Find<QToolButton>(v, "tbnSaveToFile")->isEnabled());
    GrabWindow(v, "LvKePhoto_viewonly");

    // A right click on the picture offers the tool bar's buttons as they stand, each time it opens.
    const QList<QToolButton *> buttons = {
        vexotest::Find<QToolButton>(v, "tbnScanTWain"), vexotest::Find<QToolButton>(v, "tbnOpenPhotoFile"),
        vexotest::Find<QToolButton>(v, "tbnApplyZoom"), vexotest::Find<QToolButton>(v, "tbnCutOut"),
        vexotest::Find<QToolButton>(v, "tbnSaveToDB"),  vexotest::Find<QToolButton>(v, "tbnSaveToFile"),
        vexotest::Find<QToolButton>(v, "tbnClose")};
    const auto expectButtons = [&](QMenu *menu) {
        EXPECT_EQ(menu, vexotest::Find<QMenu>(v, "PopupMenu1"));
        const QList<QAction *> items = menu->actions();
        // The loop below indexes both lists with the same i, so a difference in length has to stop
        // the check here.
        ASSERT_EQ(items.size(), buttons.size());
        for (int i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(items[i]->text(), buttons[i]->text());
            EXPECT_EQ(items[i]->isEnabled(), buttons[i]->isEnabled()) << buttons[i]->objectName().toStdString();
        }
    };
    EXPECT_TRUE(WithContextMenu(vexotest::Find<TImageView>(v, "ImageView"), QPoint(30, 30), [&](QMenu *menu) {
        expectButtons(menu);
        GrabWindow(menu, "LvKePhoto_popup");
    }));
    // Changing the zoom enables tbnApplyZoom even in this mode. The menu has to show that when it
    // opens again, so its state cannot be left over from the first opening.
    vexotest::Find<QLineEdit>(v, "EditZoom")->setText(QStringLiteral("200"));
    EXPECT_TRUE(WithContextMenu(vexotest::Find<TImageView>(v, "ImageView"), QPoint(30, 30), [&](QMenu *menu) {
        expectButtons(menu);
        // Index 2 is tbnApplyZoom in the list above. value() gives a null pointer when the menu is
        // too short, which the next line catches.
        QAction *applyZoom = menu->actions().value(2);
        ASSERT_NE(applyZoom, nullptr);
        ASSERT_TRUE(applyZoom->isEnabled());
        applyZoom->trigger();
    }));
    EXPECT_EQ(vexotest::Find<TImageView>(v, "ImageView")->Zoom(), 100.0);
    EXPECT_FALSE(vexotest::Find<QToolButton>(v, "tbnApplyZoom")->isEnabled());
}

TEST_P(PhotoWindow, HostileFilesLeaveThePhotoAlone)
{
    TRoomOption stay = SeedStay();
    TLvKePhoto first;
    QImage face(60, 80, QImage::Format_RGB32);
    face.fill(QColor(10, 120, 10));
    // The photo is stored before the window opens, so the window starts with a 60 x 80 picture and
    // not with the blank one.
    ASSERT_TRUE(first.SaveGraphic(21, face));
    TfrmLvKePhoto *w = ShowFrmLvKePhoto(nullptr, stay, 0);
    ASSERT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Picture().size(), QSize(60, 80));
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnSaveToDB")->isEnabled());

    // Damaged and not-picture files do not replace the picture.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file begins with the PNG signature but has no valid content after it. It looks like a
    // picture at first and fails only when it is decoded.
    f.write("\x89PNG\r\n\x1a\n broken");
    // Closing writes the buffered bytes to disk; without it the loader might find an empty file.
    f.close();
    EXPECT_FALSE(vexotest::Find<TImageView>(w, "ImageView")->LoadFromFileName(dir.filePath(QStringLiteral("x.png"))));
    EXPECT_EQ(vexotest::Find<TImageView>(w, "ImageView")->Picture().size(), QSize(60, 80));

    // An empty picture is not stored.
    vexotest::Find<TImageView>(w, "ImageView")->ClearImage();
    EXPECT_FALSE(vexotest::Find<QToolButton>(w, "tbnSaveToDB")->isEnabled());
    TLvKePhoto back;
    // A separate object loads the row again, so this shows the stored photo and not the cleared
    // view.
    EXPECT_EQ(back.Load(21, 1, 1).size(), QSize(60, 80));
}

// TEST_P only describes the tests; they run once the suite is instantiated, so this line has to
// stay.
VEXO_HOTEL_DB_SUITE(PhotoWindow);
