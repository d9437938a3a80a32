// The start window, the About box and the reseller details window.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/WindowControls.h"

#include "core/Uqvoemmgr.h"
#include "core/forms/UfrmAbout.h"
#include "core/forms/UfrmOemSet.h"
#include "core/forms/UfrmStartWindow.h"
#include "ui/Udmimagelist.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Saves a picture of the window when $VEXO_UI_SNAPSHOT_DIR is set (for looking at it).
void Snapshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    // An unset variable reads as an empty string, so an ordinary run neither grabs nor writes
    // anything.
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

using coretest::WhenModal;

// Fixture that adds an image list and a folder for picture files to the database fixture. The
// folder belongs to the test object, so a path handed out by Picture stays usable for the whole
// test.
class GuiAboutBox : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        Upgrade();
        app->SetProductCode(8);
        images = std::make_unique<TdmImageList>();
    }
    // Undoes SetUp in reverse order. An ASSERT that fails returns from the test at once, and the
    // picture test leaves its second start window open, so the window is closed here before the
    // image list and the base fixture go.
    void TearDown() override
    {
        CloseStartWindow();
        images.reset();
        CoreDbTest::TearDown();
    }
    // A picture file of the given size in its own folder.
    QString Picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The name is the same for each call, so a second picture in one test would overwrite the
        // first.
        const QString path = pictures.filePath("start.png");
        image.save(path);
        return path;
    }

    std::unique_ptr<TdmImageList> images;
    QTemporaryDir pictures;
};

} // namespace

TEST_P(GuiAboutBox, StartWindowShowsTitleAndVersionWithoutAPicture)
{
    ShowStartWindow();
    ASSERT_NE(FrmStartWindow(), nullptr);
    EXPECT_EQ(FrmStartWindow()->size(), QSize(521, 321));
    EXPECT_FALSE(FrmStartWindow()->ShowsPicture());
    EXPECT_TRUE(vexotest::Find<QLabel>(FrmStartWindow(), "LabelTitle")->isVisible());
    EXPECT_EQ(vexotest::Find<QLabel>(FrmStartWindow(), "LabelTitle")->text(), "客房管理系统（单机版）");
    EXPECT_EQ(vexotest::Find<QLabel>(FrmStartWindow(), "LabelVersion")->text(), app->GetShortVersionText());
    // Both centred.
    for (QLabel *label : {vexotest::Find<QLabel>(FrmStartWindow(), "LabelTitle"),
                          vexotest::Find<QLabel>(FrmStartWindow(), "LabelVersion")})
        EXPECT_LE(std::abs(label->geometry().center().x() - 521 / 2), 1);
    // The gradient: teal at the top.
    const QImage shot = FrmStartWindow()->grab().toImage();
    // Row 3 lies slightly inside the gradient, so green and blue get a tolerance of 2 around 128,
    // while red has to be exactly 0.
    const QColor top(shot.pixel(260, 3));
    EXPECT_EQ(top.red(), 0);
    EXPECT_NEAR(top.green(), 128, 2);
    EXPECT_NEAR(top.blue(), 128, 2);
    CloseStartWindow();
    EXPECT_EQ(FrmStartWindow(), nullptr);
}

// A window start-up asks in opens over the start window: the start window is no stay-on-top window and steps
// aside while such a window is open; the login and message boxes, which stay on top themselves, leave it.
TEST_P(GuiAboutBox, StartWindowStepsAsideForAWindowThatAsks)
{
    // Handling one event can queue another, so a single pass might check the window before it has
    // reacted; five passes let such chains run out.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    ShowStartWindow();
    ASSERT_NE(FrmStartWindow(), nullptr);
    EXPECT_FALSE(FrmStartWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    {
        // The inner block destroys this dialog at its end, so the next one is tried with no other
        // test window around.
        QDialog topMost(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        topMost.show();
        settle();
        EXPECT_TRUE(FrmStartWindow()->isVisible());
    }
    settle();
    auto *asking = new QDialog; // the account-set window, say
    asking->show();
    settle();
    // Stepping aside means hidden, not destroyed: the pointer must still be set while isVisible()
    // is false.
    ASSERT_NE(FrmStartWindow(), nullptr);
    EXPECT_FALSE(FrmStartWindow()->isVisible());
    asking->close();
    delete asking;
    settle();
    EXPECT_TRUE(FrmStartWindow()->isVisible());
    CloseStartWindow();
}

TEST_P(GuiAboutBox, StartWindowShowsOnlyTheStoredPictureWhileItsFileExists)
{
    TQvStartGraph graph;
    // ShowStartWindow takes no argument, so the window learns the file name from what SetFileName
    // stores, not from this object.
    graph.SetFileName(Picture(520, 320));
    ShowStartWindow();
    EXPECT_TRUE(FrmStartWindow()->ShowsPicture());
    EXPECT_FALSE(vexotest::Find<QLabel>(FrmStartWindow(), "LabelTitle")->isVisible());
    EXPECT_FALSE(vexotest::Find<QLabel>(FrmStartWindow(), "LabelVersion")->isVisible());
    CloseStartWindow();

    // Only the file goes; the stored name stays. The second window must then fall back to its
    // labels without telling the operator anything.
    QFile::remove(graph.FileName);
    ShowStartWindow();
    EXPECT_FALSE(FrmStartWindow()->ShowsPicture());
    EXPECT_TRUE(Prompt().told.empty());
}

TEST_P(GuiAboutBox, AboutBoxShowsItsOwnPageUntilAResellerIsSet)
{
    QString page;
    QStringList cells;
    int lastRow = 0, emailRow = 0;
    // The step has to be registered before ShowAbout, which blocks until the window is closed by
    // accept(). Texts and heights are copied into locals because FrmAbout() is null afterwards.
    WhenModal<TfrmAbout>([&](TfrmAbout *about) {
        page = vexotest::Find<QTabWidget>(about, "PageControl")->currentWidget()->objectName();
        for (int row = 0; row < TfrmAbout::RowCount; ++row)
            cells << vexotest::Find<QTableWidget>(about, "StringGridAbout")->item(row, 0)->text() + "|" +
                         vexotest::Find<QTableWidget>(about, "StringGridAbout")->item(row, 1)->text();
        lastRow = vexotest::Find<QTableWidget>(about, "StringGridAbout")->rowHeight(TfrmAbout::RowLast);
        Snapshot(about, QStringLiteral("about"));
        emailRow = vexotest::Find<QTableWidget>(about, "StringGridAbout")->rowHeight(TfrmAbout::RowEmail);
        EXPECT_EQ(about->windowTitle(), "关于客房管理系统（单机版）");
        about->accept();
    });
    ShowAbout(nullptr);
    EXPECT_EQ(FrmAbout(), nullptr);
    EXPECT_EQ(page, "TabSheetAbout");
    // Each entry is label, bar, value. The last row has two empty cells and so gives a lone "|".
    EXPECT_EQ(cells, QStringList({"版本号:|" + app->GetVersionText(), "创建时间:|" + app->GetFileTimeText(),
                                  "网址:|" + app->GetWebSite(), "Email:|" + app->GetSupportEmail(), "|"}));
    // The last row is 1.4 times as high as the Email row: 30 pixels there would mean 42 here.
    EXPECT_EQ(lastRow, qRound(emailRow * 1.4));

    TSoftVender vender;
    // The saved company name alone turns the box from its own page to the reseller page at the
    // next opening.
    vender.CompanyName = QStringLiteral("某某软件公司");
    vender.Save();
    QString company, version;
    WhenModal<TfrmAbout>([&](TfrmAbout *about) {
        page = vexotest::Find<QTabWidget>(about, "PageControl")->currentWidget()->objectName();
        company = vexotest::Find<QLabel>(about, "lblCompanyName")->text();
        Snapshot(about, QStringLiteral("about-reseller"));
        version = vexotest::Find<QLabel>(about, "lblSoftver")->text();
        about->accept();
    });
    ShowAbout(nullptr);
    EXPECT_EQ(page, "TabSheetOem");
    EXPECT_EQ(company, "某某软件公司");
    EXPECT_EQ(version, app->GetVersionText());
}

TEST_P(GuiAboutBox, ResellerWindowSavesDetailsAndCancelRemovesThePicture)
{
    WhenModal<TfrmOemSet>([](TfrmOemSet *oem) {
        EXPECT_EQ(oem->windowTitle(), "Oem设置");
        // The blanks around the name are there on purpose: the saved value below must come back
        // without them.
        vexotest::Find<QLineEdit>(oem, "EditCompanyName")->setText(QStringLiteral("  代理商甲 "));
        vexotest::Find<QLineEdit>(oem, "EditPhoneNum")->setText(QStringLiteral("0571-1234567"));
        // In this window btnClose is the button that saves; btnCancel, used further down, is the
        // one that drops the picture.
        vexotest::Find<QPushButton>(oem, "btnClose")->click();
    });
    ShowOemSet(nullptr);
    EXPECT_EQ(FrmOemSet(), nullptr);
    TSoftVender saved;
    EXPECT_EQ(saved.CompanyName, "代理商甲");
    EXPECT_EQ(saved.PhoneNum, "0571-1234567");

    TQvStartGraph graph;
    graph.SetFileName(Picture(100, 80));
    QString hint;
    WhenModal<TfrmOemSet>([&](TfrmOemSet *oem) {
        hint = vexotest::Find<QLabel>(oem, "Image1")->toolTip();
        Snapshot(oem, QStringLiteral("oem-set"));
        EXPECT_EQ(vexotest::Find<QLineEdit>(oem, "EditCompanyName")->text(), "代理商甲");
        vexotest::Find<QPushButton>(oem, "btnCancel")->click();
    });
    ShowOemSet(nullptr);
    EXPECT_EQ(hint, graph.FileName);
    // A new object is used for the reading, so the empty name comes from the store and not from
    // the fields of graph.
    EXPECT_EQ(TQvStartGraph().ReadFileName(), "");
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiAboutBox, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
