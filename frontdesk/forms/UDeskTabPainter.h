#pragma once
// The registration desk's page tabs, drawn by the desk itself: each tab shows its page's picture of the
// 32-pixel tool-bar image list (the picture with the page's index) beside its caption. The active tab lies
// on the page's colour with its picture at full size and the caption black at 10 points; the others on the
// colour behind the page control with a 20 x 20 picture and the caption silver at 9 points.
#include <QObject>
#include <QPointer>

class QTabBar;

class QTabWidget;

class TDeskTabPainter : public QObject {
    Q_OBJECT
public:
    // Draws the tabs of the page control from now on (the painter belongs to the page control).
    explicit TDeskTabPainter(QTabWidget *pageControl);

    // The picture of a page: its index in the tool-bar image list.
    static int PageImageIndex(int page) { return page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PageControlDrawTab(int index, bool active);

    QTabWidget *m_pages;
    QPointer<QTabBar> m_bar;
};
