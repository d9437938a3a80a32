// The scanner client over SANE's test backend: choosing a source, acquiring one colour picture, a
// cancelled choice, no device, and a device failing during the scan.
#include "frontdesk/Uqvtwain.h"
#include "tests/frontdesk/ScanTestSupport.h"

#include <QObject>
#include <gtest/gtest.h>

TEST(DeviceScan, AcquiresOnePictureFromTheChosenSource)
{
    scantest::SaneTestBackend backend;
    QObject window;
    EXPECT_THROW(TQvTwain(nullptr), Exception);
    TQvTwain twain(&window);
    ASSERT_TRUE(twain.ManagerOpen()) << twain.LastError().toStdString();
    QList<TScanSource> offered;
    twain.SetSourceChooser([&](const QList<TScanSource> &all, int &chosen) {
        offered = all;
        chosen = 0;
        return true;
    });
    QList<QImage> pictures;
    twain.SetImageCallback([&](const QImage &p) { pictures << p; });
    ASSERT_TRUE(twain.ChooseSource()) << twain.LastError().toStdString();
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(twain.Source().Name, QStringLiteral("test:0"));
    ASSERT_TRUE(twain.Acquire()) << twain.LastError().toStdString();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(157, 196));

    // Unloaded, the choice raises; loaded again a cancelled choice starts nothing.
    twain.UnloadManager();
    EXPECT_THROW(twain.ChooseSource(), Exception);
    twain.LoadManager(&window);
    twain.SetSourceChooser([](const QList<TScanSource> &, int &) { return false; });
    EXPECT_FALSE(twain.ChooseSource());
    EXPECT_FALSE(twain.SourceChosen());
    EXPECT_EQ(pictures.size(), 1);
}

TEST(DeviceScan, ADeviceFailingDuringTheScanGivesAClearErrorAndNoPicture)
{
    scantest::SaneTestBackend backend("SANE_STATUS_IO_ERROR");
    QObject window;
    TQvTwain twain(&window);
    int pictures = 0;
    twain.SetImageCallback([&](const QImage &) { ++pictures; });
    ASSERT_TRUE(twain.ChooseSource()) << twain.LastError().toStdString();
    EXPECT_FALSE(twain.Acquire());
    EXPECT_TRUE(twain.LastError().startsWith(QStringLiteral("扫描中断"))) << twain.LastError().toStdString();
    EXPECT_EQ(pictures, 0);
}
