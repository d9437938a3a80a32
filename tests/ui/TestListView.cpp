/*
 * Tests the column headers of the list view: sort arrows, header images, the creation callback and
 * divider drags. The tests that need columns get a view from one helper with five of them, change
 * header state by column index and read it back from the column objects. Sort mark and header
 * image exclude each other, so setting one is checked by what became of the other. The drag test
 * sends real mouse events to the header's viewport, for which the views must be shown first.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvlistview.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// Valid column indexes are 0 to 4; column 2 is right-aligned, column 3 centred, the others keep
// the default. The widths add up to 480 and the view is 520 wide, so the dividers are in sight
// without scrolling.
std::unique_ptr<TqvListView> FiveColumns()
{
    auto view = std::make_unique<TqvListView>();
    view->AddColumn(QStringLiteral("房间号"), 100);
    view->AddColumn(QStringLiteral("客房等级"), 100);
    view->AddColumn(QStringLiteral("标准房价"), 100, taRightJustify);
    view->AddColumn(QStringLiteral("当前房态"), 80, taCenter);
    view->AddColumn(QStringLiteral("在住接待对象"), 100);
    view->resize(520, 200);
    return view;
}
} // namespace

// 5 and -1 lie just outside 0 to 4. A refused call returns false and must leave all marks at 0, so
// the loop runs before the valid call on column 4.
TEST(GuiListView, SortMarkOnAColumnOutsideTheRangeIsRefused)
{
    auto view = FiveColumns();
    EXPECT_FALSE(view->SetColumnSortMark(5, HDF_SORTUP));
    EXPECT_FALSE(view->SetColumnSortMark(-1, HDF_SORTUP));
    // The cast picks the overload that takes a column; a bare nullptr would not say which type is
    // meant.
    EXPECT_FALSE(view->SetColumnSortMark(static_cast<TListColumn *>(nullptr), HDF_SORTUP));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(view->Column(i)->SortMark(), 0);
    EXPECT_TRUE(view->SetColumnSortMark(4, HDF_SORTUP));
    EXPECT_EQ(view->Column(4)->SortMark(), HDF_SORTUP);
}

TEST(GuiListView, SortArrowAndHeaderImageReplaceEachOther)
{
    // Declared before the view, so the image lists outlive the view that uses them.
    TdmImageList images;
    auto view = FiveColumns();
    view->SetHeaderImages(images.ImageListMenu16);
    ASSERT_TRUE(view->SetColumnSortMark(0, HDF_SORTUP));
    ASSERT_TRUE(view->SetColumnImageIdx(0, 5));
    EXPECT_EQ(view->Column(0)->SortMark(), 0);
    EXPECT_EQ(view->Column(0)->HeaderImage(), 5);
    EXPECT_TRUE(view->Column(0)->ImageOnRight()); // left-aligned: image right of the caption
    // Column 2 is right-aligned, so here the image goes to the left of the caption.
    ASSERT_TRUE(view->SetColumnImageIdx(2, 5));
    EXPECT_FALSE(view->Column(2)->ImageOnRight());
    ASSERT_TRUE(view->SetColumnSortMark(0, HDF_SORTUP));
    EXPECT_EQ(view->Column(0)->HeaderImage(), -1);
    view->show();
    uitest::Snapshot(view.get(), QStringLiteral("listview"));
    // At this point column 0 has a sort arrow and column 2 an image; the call is expected to
    // remove the arrow as well, despite its name.
    view->ClearAllColumnImageIdx();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(view->Column(i)->SortMark(), 0);
        EXPECT_EQ(view->Column(i)->HeaderImage(), -1);
        EXPECT_EQ(view->Column(i)->ImageIndex(), -1);
    }
}

TEST(GuiListView, CreateWndFiresAfterTheHeaderImagesAreSet)
{
    TdmImageList images;
    TqvListView view;
    view.SetHeaderImages(images.ImageListMenu16);
    int created = 0;
    // The handler must be set before CreateWnd is called. It checks the image list from inside the
    // callback, so a list assigned only afterwards would show up here.
    view.OnCreateWnd = [&](QObject *sender) {
        EXPECT_EQ(sender, &view);
        EXPECT_EQ(view.HeaderImages(), images.ImageListMenu16);
        ++created;
    };
    view.CreateWnd();
    EXPECT_EQ(created, 1);
}

TEST(GuiListView, DividerDragFiresEndTrackOnceForThatListOnly)
{
    auto view = FiveColumns();
    auto other = FiveColumns();
    std::vector<int> tracked;
    // Only the first view gets a handler, so an entry added by a drag in the second would mean
    // that the two headers are mixed up.
    view->OnColumnHeaderEndTrack = [&](TListColumn *column) { tracked.push_back(column->Index()); };
    view->show();
    other->show();
    QHeaderView *header = view->HeaderControl();
    // Right edge of column 1. With columns 100 wide it is 200: the press at 199 is close enough to
    // grab the divider, and the release at 220 widens that column, so index 1 is reported.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1);
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 1, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 20, y));
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0], 1);
    // A drag in another list view's header does not reach this one.
    QHeaderView *otherHeader = other->HeaderControl();
    // Both views have the same columns, so the edge worked out for the first fits this header too.
    QTest::mousePress(otherHeader->viewport(), Qt::LeftButton, {}, QPoint(edge - 1, y));
    QTest::mouseRelease(otherHeader->viewport(), Qt::LeftButton, {}, QPoint(edge + 10, y));
    EXPECT_EQ(tracked.size(), 1u);
    // A click in the middle of a section is no divider drag.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(50, y));
    EXPECT_EQ(tracked.size(), 1u);
}
