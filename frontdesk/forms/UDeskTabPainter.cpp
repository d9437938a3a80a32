/*
 * Replaces the painting of a page control's tab bar by filtering the bar's paint events. The tab
 * bar still does the layout and supplies rectangles, captions and the current index; eventFilter
 * clears the bar and calls PageControlDrawTab for each tab, the current one last. Without the
 * image list the tabs show captions only.
 */
#include "frontdesk/forms/UDeskTabPainter.h"

#include "ui/Udmimagelist.h"

#include <QEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

TDeskTabPainter::TDeskTabPainter(QTabWidget *pageControl) : QObject(pageControl), m_pages(pageControl)
{
    QTabBar *bar = m_pages->tabBar();
    // Becomes null when the bar is destroyed, so eventFilter can compare it without going through
    // m_pages.
    m_bar = bar;
    if (dmImageList) {
        TqvImageList *images = dmImageList->ImageListToolBar32;
        // The icons only give the tabs their height; the painter draws the pictures itself.
        m_pages->setIconSize(QSize(images->Width(), images->Height()));
        for (int i = 0; i < m_pages->count(); ++i)
            m_pages->setTabIcon(i, images->Icon(PageImageIndex(i)));
    }
    bar->installEventFilter(this);
    // A change of page redraws every tab (the inactive ones change their look too).
    connect(m_pages, &QTabWidget::currentChanged, bar, qOverload<>(&QWidget::update));
}

bool TDeskTabPainter::eventFilter(QObject *watched, QEvent *event)
{
    // Only paint events of the tab bar (the page control may be half destroyed when other events come).
    if (event->type() != QEvent::Paint || watched != m_bar.data())
        return QObject::eventFilter(watched, event);
    QTabBar *bar = m_bar;
    QPainter painter(bar);
    painter.fillRect(bar->rect(),
                     m_pages->parentWidget() ? m_pages->parentWidget()->palette().window() : bar->palette().window());
    // Ended here because PageControlDrawTab opens its own painter on the bar, and Qt allows one
    // active painter per device.
    painter.end();
    for (int i = 0; i < bar->count(); ++i)
        if (i != bar->currentIndex())
            PageControlDrawTab(i, false);
    // The index is -1 when there are no tabs.
    if (bar->currentIndex() >= 0)
        PageControlDrawTab(bar->currentIndex(), true);
    // Stops the event, otherwise the bar would paint its own tabs over these.
    return true;
}

void TDeskTabPainter::PageControlDrawTab(int index, bool active)
{
    QTabBar *bar = m_pages->tabBar();
    QPainter painter(bar);
    QRect r = bar->tabRect(index);
    const TqvImageList *images = dmImageList ? dmImageList->ImageListToolBar32 : nullptr;
    const int imageWidth = images ? images->Width() : 0;
    QFont font = bar->font();
    if (active) {
        // Reaches 2 pixels below the tab's rectangle.
        painter.fillRect(r.adjusted(0, 0, 0, 2), m_pages->palette().window());
        if (images)
            images->Draw(painter, r.left() + 2, r.top() + 2, PageImageIndex(index));
        font.setPointSize(10);
        painter.setPen(Qt::black);
    } else {
        const QWidget *parent = m_pages->parentWidget();
        painter.fillRect(r, parent ? parent->palette().window() : bar->palette().window());
        if (images)
            painter.drawImage(QRect(r.left() + 2, r.top() + 2, 20, 20), images->Image(PageImageIndex(index)));
        font.setPointSize(9);
        painter.setPen(QColor(192, 192, 192));
    }
    painter.setFont(font);
    // The caption starts at the same place in both states, 36 pixels in for pictures 32 wide, so
    // it does not shift when a tab becomes active.
    const QRect text(QPoint(r.left() + 2 + imageWidth + 2, r.top() + 2), r.bottomRight());
    const int flags = (bar->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                      Qt::TextSingleLine;
    painter.drawText(text, flags, bar->tabText(index));
}
