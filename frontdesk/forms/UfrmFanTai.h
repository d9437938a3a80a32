#pragma once
// The room-status board ("房态查询"): every room of FangJianSheZhi as a coloured panel, filtered by room state
// and room level, with the counts per state under it; the starting point of the daily work on a room
// through its pop-up menu. One instance at most (ShowFrmFanTai).
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QPoint>
#include <QWidget>
#include <memory>

namespace Ui {
class Tfrmfantai;
}
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;
class TADOQuery;
class TDBCtrlGrid;
class TDataSource;
class TftDBCtrlGridMgr;
class TftStatusBarMgr;
class TqvMenuMgr;
class TqvStatusBar;

class Tfrmfantai : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmfantai(QWidget *owner);
    ~Tfrmfantai() override;

    TFangJianInfo FangJianInfo; // the room last taken from the grid (and re-located after each refresh)
    TRoomOption RoomOption;     // the stay of a pop-up action
    TTuanDuiInfo TuanDuiInfo;   // the team of a team check-out

    TftDBCtrlGridMgr *GridMgr() const { return m_gridMgr; }
    TftStatusBarMgr *StatusBarMgr() const { return m_statusBarMgr; }

    void RefreshFangTai();
    void DisplayFangTai();
    void LocateRoom(const TRoomOption &stay);
    void ShowGuestSearch();
    void FillStateTabs();
    void FillLevelTabs();
    // "刷新房态": the board query again, with the hourglass and without mouse tracing meanwhile.
    void Refresh();
    // "设置房态" from the tool button (fromMenu false) or the pop-up menu.
    void ModifyFangTai(bool fromMenu);
    // Grid columns and rows for the grid's size.
    void ResizeGrid();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTabBar *TabControlFangTai, *TabControlKFDJ;
    TDBCtrlGrid *DBCtrlGridFangTai;
    QToolButton *tbnRefresh, *tbnModifyFangTai, *tbnFindGuest;
    QCheckBox *CheckBoxTraceMouse;
    QLineEdit *LabeledEditRoomFind;
    TqvStatusBar *StatusBarFangTai;
    QMenu *PopMenu1;
    std::unique_ptr<TADOQuery> adoFangJian;
    std::unique_ptr<TDataSource> dsAdoFangJian;
    void StateTabChanged();
    void LevelTabChanged();
    // A click on a panel: remembers the panel and the point and pops the menu up there.
    void PanelClick(const QPoint &globalPos);
    // Rebuilds the pop-up menu for the current room (PopMenu1Popup); the menu is then shown by the caller.
    void PopMenu1Popup();
    // The pop-up menu's item of the name (null when absent).
    QAction *MenuItem(const QString &name) const;

    void TakeControls();
    void SetUpRoomQuery();
    void BindCommands();
    void SetUpRoomGrid();
    void SetUpTabs();
    void ConnectSignals();
    void RunAction(bool fromMenu, const std::function<void()> &action);
    bool LoadInHouseStay();
    void DoXiaoFei();
    void DoJieZhang();
    void DoRoomInfo();
    void DoLvKeXinXi();
    void DoTuanDuiInfo();
    void DoDengJi();
    void DoPhoneService();
    void AddMenuItem(const QString &name, const QString &caption, int image, bool enabled,
                     const std::function<void()> &action);

    std::unique_ptr<Ui::Tfrmfantai> ui;
    TftDBCtrlGridMgr *m_gridMgr = nullptr;
    TftStatusBarMgr *m_statusBarMgr = nullptr;
    TqvMenuMgr *m_menuMgr = nullptr;
    QPoint m_popPoint;
    int m_clickedPanel = -1;
    bool m_fillingTabs = false;
};

// Creates the board when it does not exist yet, then shows it.
void ShowFrmFanTai(QWidget *owner);
// The board while it exists, else null.
Tfrmfantai *frmfantai();
