/*
 * A one-line label that cuts its text to the room it has and paints the cut form itself. TextRoom
 * gives the drawable area, ShownText fits the text to it, and both painting and IsCut build on
 * that, so the tip text always agrees with what is drawn. Nothing is cached: a new size, font or
 * text counts at the next call. The size hints cap what the label asks of its layout.
 */
#include "ui/Uqvelidedlabel.h"

#include "ui/Uqvcombobox.h"

#include <QPainter>
#include <QStyle>

namespace {

// The room of a text this many characters long at least: a label never shrinks below a few characters.
constexpr int kLeastCharacters = 4;

} // namespace

TqvElidedLabel::TqvElidedLabel(QWidget *parent) : TqvElidedLabel(QString(), parent) {}

TqvElidedLabel::TqvElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Markup in a name is shown literally, so the text measured and cut is the text drawn.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The label takes the room left beside the other controls of its row; it asks for no more than the limit.
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
}

QRect TqvElidedLabel::TextRoom() const
{
    const int m = margin();
    QRect room = contentsRect().adjusted(m, m, -m, -m);
    // The indent applies on the side the text is aligned to, and not at all when centred.
    // Left-aligned, 100 wide with margin 2 and indent 5 leaves 100 - 4 - 5 = 91.
    if (indent() > 0) {
        if (alignment() & Qt::AlignRight)
            room.setRight(room.right() - indent());
        else if (!(alignment() & Qt::AlignHCenter))
            room.setLeft(room.left() + indent());
    }
    return room;
}

QString TqvElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRoom().width());
}

bool TqvElidedLabel::IsCut() const
{
    return ShownText() != text();
}

QSize TqvElidedLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    // What the hint holds beyond the text, such as margins, is kept apart so that the limit caps
    // the text alone: a hint of 310 for a text of 300 with a limit of 200 gives 10 + 200 = 210.
    const int chrome = hint.width() - fontMetrics().horizontalAdvance(text());
    hint.setWidth(std::min(hint.width(), chrome + qvcombo::TextWidthLimit(fontMetrics())));
    return hint;
}

QSize TqvElidedLabel::minimumSizeHint() const
{
    QSize least = QLabel::minimumSizeHint();
    const int chrome = least.width() - fontMetrics().horizontalAdvance(text());
    // Measured with a full-width ideograph, so that four wide characters fit; a shorter text keeps
    // its own smaller minimum.
    const int few = fontMetrics().horizontalAdvance(QString(kLeastCharacters, QChar(0x4E00)));
    least.setWidth(std::min(least.width(), chrome + few));
    return least;
}

void TqvElidedLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // QLabel's own painting is not called, since it would draw the uncut text; the frame therefore
    // has to be drawn here.
    drawFrame(&painter);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, TextRoom(), static_cast<int>(align), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

namespace qvlabel {

QString ElidedLabelFullText(const QWidget *widget)
{
    // The cast gives null for a null pointer as well as for another kind of widget, and both lead
    // to an empty string.
    const auto *label = qobject_cast<const TqvElidedLabel *>(widget);
    return label && label->IsCut() ? label->text() : QString();
}

} // namespace qvlabel
