// The state list of the rebate and commission audit dialogs: every item is at least 24 pixels high and
// shows, in a 16-pixel cell at its left, the set-item picture for the selected state and the unset-item
// picture for the others; the cell follows the selection.
#include "cashier/forms/UMemberLists.h"
#include "ui/Udmimagelist.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kStates[4] = {QStringLiteral("等待审核"), QStringLiteral("需修改申请"), QStringLiteral("审核已通过"),
                            QStringLiteral("返点已兑现")};

// The 16 x 16 picture cell of a row as drawn in the list.
QImage PictureCell(QListWidget *list, int row, const QImage &grabbed)
{
    const QRect r = list->visualItemRect(list->item(row));
    const QPoint at = list->viewport()->mapTo(list, QPoint(r.left() + 2, r.top() + (r.height() - 16) / 2));
    return grabbed.copy(QRect(at * grabbed.devicePixelRatio(), QSize(16, 16))).convertToFormat(QImage::Format_RGB32);
}

// An image list picture over the given background, as the list draws it.
QImage OnBackground(int index, const QColor &back)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(back);
    QPainter p(&img);
    dmImageList->ImageListMenu16->Draw(p, 0, 0, index);
    return img;
}

class GuiAuditStateList : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dmImageList)
            images = std::make_unique<TdmImageList>();
    }
    std::unique_ptr<TdmImageList> images;
};

TEST_F(GuiAuditStateList, TheSelectedStateShowsTheSetPictureAndTheOthersTheUnsetOne)
{
    ASSERT_NE(OnBackground(64, Qt::white), OnBackground(65, Qt::white)); // two different pictures
    QWidget dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    layout->addWidget(list);
    dialog.resize(200, 160);
    const QColor back = dialog.palette().color(QPalette::Window);

    struct Case {
        int initial;  // the record's state when the list is filled
        int selected; // the state the auditor then picks (-1: none picked)
    };
    for (const Case c : {Case{0, -1}, Case{2, -1}, Case{1, 3}, Case{-1, -1}}) {
        FillStateList(list, kStates, c.initial);
        if (c.selected >= 0)
            list->setCurrentRow(c.selected);
        dialog.show();
        QApplication::processEvents();
        ASSERT_EQ(list->count(), 4);
        const QImage grabbed = list->grab().toImage();
        const int current = c.selected >= 0 ? c.selected : c.initial;
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(
                QStringLiteral("initial %1 selected %2 row %3").arg(c.initial).arg(c.selected).arg(row).toStdString());
            EXPECT_GE(list->visualItemRect(list->item(row)).height(), 24);
            const int expected = row == current ? 64 : 65;
            EXPECT_EQ(AuditStateImageIndex(row == current), expected);
            EXPECT_EQ(PictureCell(list, row, grabbed), OnBackground(expected, back));
        }
    }
}

} // namespace
