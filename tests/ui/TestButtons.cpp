/*
 * Checks the push button, check box, radio button and speed button through their geometry, their
 * painted pixels and simulated mouse input. Each test sets up its widgets, shows them, and then
 * compares masks, colours, checked states or click counts. Colours are read from rendered images,
 * by single pixels or by counting, and each test also passes a widget to uitest::Snapshot under
 * its own name.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/UQvSpeedButton.h"
#include "ui/Uqvbutton.h"
#include "ui/Uqvcheckbox.h"
#include "ui/Uqvradiobutton.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using uitest::Pixel;

// Only exact matches count, and alpha is ignored. Smoothed glyph edges have blended colours and
// are left out, so callers compare with a low threshold and not with an exact number.
int CountColour(const QImage &img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += QColor::fromRgb(img.pixel(x, y)) == c;
    return n;
}
} // namespace

TEST(GuiButton, RoundedShapeFollowsTheSize)
{
    QWidget parent;
    auto *button = new TqvButton(QStringLiteral("确认"), &parent);
    button->resize(80, 25);
    parent.show();
    // A QRect built from two points includes both, so this one is 79 wide and 24 high inside the
    // 80 by 25 button.
    EXPECT_EQ(button->ButtonRgnRect(), QRect(QPoint(1, 1), QPoint(79, 24)));
    EXPECT_EQ(button->mask().boundingRect(), QRect(QPoint(1, 1), QPoint(79, 24)));
    // The bounding rectangle includes this point, so only the mask itself can show that the corner
    // is cut.
    EXPECT_FALSE(button->mask().contains(QPoint(1, 1))); // a rounded corner
    EXPECT_TRUE(button->mask().contains(QPoint(40, 12)));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    uitest::Snapshot(button, QStringLiteral("button"));
}

TEST(GuiCheckBox, DisabledCaptionIsSilverAndClicksToggle)
{
    QWidget parent;
    parent.resize(200, 30);
    auto *box = new TqvCheckBox(QStringLiteral("相加项（正数）"), &parent);
    box->setGeometry(0, 0, 200, 30);
    QFont f(QStringLiteral("宋体"));
    // Large bold strokes leave pixels of the pure font colour, which the exact match in
    // CountColour needs.
    f.setPixelSize(20);
    f.setBold(true);
    box->setFont(f);
    box->SetFontColor(clRed);
    parent.show();
    EXPECT_GT(CountColour(uitest::Render(box), QColor(255, 0, 0)), 10);
    // The middle of the 200 by 30 control is clicked and not the box, so the caption area has to
    // toggle it too.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 15));
    EXPECT_TRUE(box->isChecked());
    box->setEnabled(false);
    EXPECT_EQ(box->CaptionColor(), clSilver);
    const QImage disabled = uitest::Render(box);
    // No red at all may remain: the disabled caption drops the font colour instead of mixing it
    // in.
    EXPECT_EQ(CountColour(disabled, QColor(255, 0, 0)), 0);
    EXPECT_GT(CountColour(disabled, QColor(192, 192, 192)), 10);
    uitest::Snapshot(box, QStringLiteral("checkbox-disabled"));
}

TEST(GuiCheckBox, WordWrapWrapsAtTheCaptionWidth)
{
    TqvCheckBox box(QStringLiteral("一个很长很长的说明文字，需要在复选框里折成几行才能放下"));
    box.resize(120, 80);
    box.SetWordWrap(true);
    const QRect caption = box.CaptionRect();
    EXPECT_EQ(caption.x(), box.BoxRect().width());
    const QFontMetrics fm(box.font());
    // The text is measured again in the caption's width; a height above one line shows that it
    // breaks there.
    const QRect wrapped = fm.boundingRect(caption, Qt::TextWordWrap, box.text());
    EXPECT_GT(wrapped.height(), fm.height());
    box.show();
    uitest::Snapshot(&box, QStringLiteral("checkbox-wrap"));
}

TEST(GuiRadioButton, WithoutParentBackgroundErasesWithItsColour)
{
    QWidget parent;
    auto *a = new TqvRadioButton(QStringLiteral("相加项（正数）"), &parent);
    auto *b = new TqvRadioButton(QStringLiteral("相减项（负数）"), &parent);
    a->setGeometry(0, 0, 150, 24);
    b->setGeometry(0, 30, 150, 24);
    b->SetParentBackground(false);
    b->SetColor(clYellow);
    parent.show();
    // The last column near the top is clear of both the circle and the caption, so it shows the
    // bare background.
    EXPECT_EQ(Pixel(b, 149, 1), QColor(255, 255, 0));
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_TRUE(a->isChecked());
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_TRUE(b->isChecked());
    // The two buttons share a parent, so checking the second must clear the first.
    EXPECT_FALSE(a->isChecked());
    uitest::Snapshot(&parent, QStringLiteral("radiobuttons"));
}

TEST(GuiSpeedButton, GradientReversesWhileTheMouseIsOver)
{
    QWidget parent;
    parent.resize(120, 40);
    auto *button = new TQvSpeedButton(&parent);
    button->setText(QStringLiteral("查询"));
    button->setGeometry(0, 0, 120, 40);
    button->SetFlat(true);
    button->SetqvGradientStartColor(clRed);
    button->SetqvGradientEndColor(clBlue);
    parent.show();
    // Column 3 of 120 lies 2.5 percent along, close to the gradient's first colour: red now, blue
    // once the ends are swapped.
    const QColor before = Pixel(button, 3, 20);
    EXPECT_GT(before.red(), 200);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The event is sent straight to the button, so the result does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->MouseInControl());
    const QColor over = Pixel(button, 3, 20);
    EXPECT_GT(over.blue(), 200);
    EXPECT_LT(over.red(), 60);
    uitest::Snapshot(button, QStringLiteral("speedbutton-over"));
    QEvent leave(QEvent::Leave);
    // The enter event was made by hand, so its leave has to be sent as well to end the hover
    // state.
    QCoreApplication::sendEvent(button, &leave);
    button->SetqvGradientColor(false);
    QSignalSpy clicked(button, &QToolButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}
