/*
 * Cuts the button to a rounded shape with a mask that SetButtonRgn rebuilds at each resize, so
 * that nothing of the button shows outside the corners.
 */
#include "ui/Uqvbutton.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>

TqvButton::TqvButton(QWidget *parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

TqvButton::TqvButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TqvButton::SetButtonRgn()
{
    const QRect r = ButtonRgnRect();
    // A button one pixel wide or high leaves no rectangle, so it goes unmasked.
    if (r.isEmpty()) {
        clearMask();
        return;
    }
    QBitmap shape(size());
    shape.fill(Qt::color0);
    {
        // The painter must end before the bitmap is used as the mask.
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(r, 2.5, 2.5);
    }
    setMask(shape);
}

void TqvButton::resizeEvent(QResizeEvent *event)
{
    SetButtonRgn();
    QPushButton::resizeEvent(event);
}

void TqvButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QPushButton::changeEvent(event);
}
