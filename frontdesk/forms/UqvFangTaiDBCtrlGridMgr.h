#pragma once
// TftDBCtrlGridMgr: paints a data-control grid of FangJianSheZhi rows as the room-status board shows them
// — each panel in the colours, font and glyphs of its room state (the shared TFangTaiColor of the hotel
// module, read at every paint) — and, while mouse tracing is on, makes the panel under the mouse current
// and gives the grid an HTML hint about the room's occupant and reservation.
#include "hotel/UFangJianInfo.h"
#include "ui/Uqvgdidraw.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>

#include "frontdesk/forms/UDBCtrlGrid.h"

class TftDBCtrlGridMgr : public QObject {
    Q_OBJECT
public:
    TftDBCtrlGridMgr(QObject *owner, TDBCtrlGrid *grid);
    ~TftDBCtrlGridMgr() override;

    bool TraceMouse() const { return m_trace; }
    void SetTraceMouse(bool on);
    // The panel's rectangle in grid client coordinates.
    QRect GetPanelRect(int index) const;

    void PaintPanel(TDBCtrlGrid *grid, int index);
    void PaintSelectedPanel(QPainter &canvas, QRect &rect);
    void GridMouseMove(int x, int y);
    void BuildHint();

    // The hint last built (also the grid's tool tip while it is shown).
    QString Hint() const { return m_hint; }

private:
    QPointer<TDBCtrlGrid> m_grid;
    TqvGdiDraw m_gdiDraw;
    TFangJianInfo m_room;
    bool m_trace = false;
    QString m_hint;
    QSet<QString> m_reported; // rooms whose invalid state was reported
};
