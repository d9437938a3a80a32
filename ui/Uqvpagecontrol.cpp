/*
 * Masks the tab widget to its visible rectangle at every resize: 200 by 100 pixels show as 198 by
 * 99.
 */
#include "ui/Uqvpagecontrol.h"

#include <QRegion>

TqvPageControl::TqvPageControl(QWidget *parent) : QTabWidget(parent)
{
    setDocumentMode(false);
}

void TqvPageControl::SetPageCtrlRgn()
{
    const QRect r = PageCtrlRgnRect();
    if (r.isEmpty())
        clearMask();
    else
        setMask(QRegion(r));
}

void TqvPageControl::resizeEvent(QResizeEvent *event)
{
    SetPageCtrlRgn();
    QTabWidget::resizeEvent(event);
}
