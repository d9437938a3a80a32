#pragma once
// TftStatusBarMgr: the status bar under the room-status board — the room count of each state, the reserved
// rooms with and without lock, and the occupancy rate; the count of each state painted in that state's
// board colours. g_FangTaiTabNames: the captions of the board's state tabs.
#include "frontdesk/UFangTaiBoard.h"
#include "ui/Uqvstatusbarbasemgr.h"

extern const QStringList &g_FangTaiTabNames;

class TftStatusBarMgr : public TqvStatusBarBaseMgr {
    Q_OBJECT
public:
    TftStatusBarMgr(TqvStatusBar *Bar, QObject *Owner);

    void InitPanels();
    // Recounts the rooms and rewrites every panel.
    void UpdateCounts();
    const TFangTaiCounts &Counts() const { return m_counts; }

    void DrawPanel(TqvStatusBar *StatusBar, TqvStatusPanel *Panel, const QRect &Rect) override;

private:
    TFangTaiCounts m_counts;
};
