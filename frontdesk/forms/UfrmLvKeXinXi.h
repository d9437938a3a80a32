#pragma once
// The registration desk "住宿登记": the in-house individual guests, the teams with their rooms (edited in
// place), all guests by guest kind, the embedded consumption and deposit summary and the room-state
// statistics; its tool bars start the front desk's work on a stay. A singleton MDI child opened by
// ShowFrmLvKeXinXi (right NLvKeDengJi). It stores nothing itself: every change goes through the dialogs
// and windows it opens. Messages (core/Uqvmessages.h): WM_QV_REFRESHDENGJI re-shows the active list
// page, WM_QV_LOCATESTAY (LParam a TRoomOption's address) locates a stay, WM_QV_REFRESHTEAMS re-shows the
// team page.
#include "hotel/UInHouseDataSets.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "platform/db/UDbCommon.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmLvKeXinXi;
}
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class TDBGridEh;
class TDataSet;

class TfrmLvKeXinXi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLvKeXinXi(QWidget *owner);
    ~TfrmLvKeXinXi() override;

    // The working records (reloaded before each action).
    TRoomOption RoomOption;
    TTuanDuiInfo TuanDuiInfo;

    void OpenStayQuery(TInHouseStays list);
    // Guards: true when the action must stop (the balloon was shown at the sender).
    bool WarnIfNoTeam(QWidget *sender);
    bool WarnIfNoRooms(QWidget *sender);
    bool NoStayChosen(QWidget *sender); // either of the two

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Controls by their names (also found with findChild).
    TDBGridEh *DBGridEhSanKeRooms, *DBGridEhTuanDuiRooms, *DBGridEhFenLei, *DBGridEhJDDX;
    QToolBar *ToolBarFindGuest, *ToolBarCommon, *ToolBarSanKe, *ToolBarTuanDui, *ToolBarFenLei;
    QMenu *PopupMenuAddRoom, *PopupMenuNewJDDX, *PopupMenu1;
    QAction *Action(const char *name) const;
    // Page handlers.
    void TabSheetSanKeShow();
    void TabSheetTuanDuiShow();
    void TabSheetTuanDuiHide();
    void TabSheetLvKeFenLeiShow();
    void TabLvKeXiaoFeiShow();
    void TabFangTaiTongJiShow();
    // The message handlers (results as the messages answer).
    int WMRefreshDengJi();
    int WMLocateStay(const TRoomOption *stay);
    int WMRefreshTeams();

    void BuildToolBars();
    // The bars the grids' pop-up menu offers: the active page's own (none on the other pages), then the
    // common bar.
    QList<QWidget *> PopupBars() const;
    void MoveBarsInto(QWidget *coolBar, QToolBar *pageBar);
    void SetupGrids();
    void SetupTeamPanel();
    void SetupStatusBars();
    void StayStateChange();
    void StayDataChange();
    void TeamStateChange();
    bool LoadStay();
    void LoadStayNow();
    void Refresh();
    void TeamRefresh();
    bool OnTeamPage() const;
    bool OnFenLeiPage() const;
    TDBGridEh *GridOf(TInHouseStays list) const;
    void GridMouseMove(TDBGridEh *grid, QPoint pos);
    void PageChanged(int index);

    // Actions (sender: the control the command came from, where a balloon points).
    void SanKeDengJi();
    void XiuGaiSanKe(QWidget *sender);
    void SanKeYaJin(QWidget *sender);
    void SanKeQiTaShouFei(QWidget *sender);
    void SanKeRefresh();
    void TurnToTeam(QWidget *sender);
    void BatAddRoom();
    void AgreeRewardApply(QWidget *sender);
    void LvKeJieZhang(QWidget *sender);
    void NNewJDDXClick();
    void tbnModifyJDDXClick(QWidget *sender);
    void NTuanDuiNewRoomClick();
    void tbnTuanDuiRefreshClick();
    void tbnTurnToSanKeClick(QWidget *sender);
    void tbnTuanDuiSelectJDDXClick(QWidget *sender);
    void btnTuanduiApplyClick();
    void sbtnAddOfnMemoClick();
    void NYuDingInfoClick();
    void tbnFindGuestClick(QWidget *sender);
    void ZhuSuTongZhi(QWidget *sender, bool team = false);
    void SanKeReport(QWidget *sender);
    void HuanFang(QWidget *sender, bool team);
    void HuanFangJiLu(QWidget *sender);
    void tbnEditTuanDuiLvKeClick(QWidget *sender);
    void tbnTdYaJinJiLuClick(QWidget *sender);
    void tbnTuanDuiQiTaShouFeiClick(QWidget *sender);
    void tbnTuanduiNoticeClick(QWidget *sender);
    void tbnTuanDuiReportClick(QWidget *sender);
    void tbnFenLeiLvKeLieBiaoClick();
    void tbnLvKeFileInfoClick(QWidget *sender);
    void tbnGuestHistoryClick(QWidget *sender);
    void StayHint(QWidget *sender, bool team); // the room's or the team's information
    void tbnIdentityClick(QWidget *sender);
    void tbnScanPhotoClick(QWidget *sender);
    void tbnPhoneSrvClick(QWidget *sender);
    void tbnSalesRewardClick(QWidget *sender);
    void tbnHelpClick();
    void tbnCloseWindowClick();

    std::unique_ptr<Ui::TfrmLvKeXinXi> ui;
    TDataSourceNotifyEvent m_oldTeamStateChange, m_oldStayStateChange;
    TDataChangeEvent m_oldStayDataChange;
    QLabel *m_sanKeCount = nullptr, *m_fenLeiCount = nullptr;
    QLabel *m_teamAll = nullptr, *m_teamInHouse = nullptr, *m_teamCheckedOut = nullptr;
    QPointer<QWidget> m_xiaoFei;
    QPointer<QWidget> m_tongJi;
    int m_lastPage = -1;
};

// Opens the desk (right NLvKeDengJi, "旅客登记"), or brings the open one forward; null when refused.
TfrmLvKeXinXi *ShowFrmLvKeXinXi(QWidget *owner);
// The open desk (null when none).
TfrmLvKeXinXi *frmLvKeXinXi();
