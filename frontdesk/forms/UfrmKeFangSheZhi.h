#pragma once
// The hotel settings window (Tfrmkefangshezhi, "系统设置"): the room list, the check-out policy, the phone
// options of rooms and the guest pick lists, with the board colours and the set-up windows of other parts
// as pages. Page set 0 shows every page, page set 1 only the goods pages.
//
// Number fields are checked when they are left and again before saving: a text that is no number (a lone
// "-" or ".") or out of range is refused with a balloon at the field. The policy, the phone options, the
// pick lists and a pending room row are saved by "应用" on the parameter page and when the window closes;
// a save that fails shows its error and the window stays open on the page concerned.
#include "core/UqvStringList.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "platform/db/UDbCommon.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class Tfrmkefangshezhi;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class TqvMenuMgr;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TADOTable;
class TDataSource;
class TDBGridEh;
class TDBMemo;
class TfrmFangTaiColor;

class Tfrmkefangshezhi : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmkefangshezhi(QWidget *owner, int pageSet = 0);
    ~Tfrmkefangshezhi() override;

    int PageSet() const { return m_pageSet; }
    // Makes the page active (also selects its node).
    void SelectPage(QWidget *page);

    // Saves what the window edits (see the unit's head); false, with the error shown and its page active,
    // when something is refused or fails.
    bool SaveSettings();
    bool SavePolicy();
    bool SavePhoneOptions();
    bool SavePickLists();

    void ChooseRoomState();
    void ChooseRoomGrade();
    // Runs a chooser on the current room and, when it chose, stores the room's row.
    void ChooseForRoom(const std::function<bool(TFangJianInfo &room)> &choose);
    // Rebuilds the batch-set menu.
    void BuildBatchMenu();

    // The choosers of the room grid (tests replace them): true with the choice unless cancelled.
    std::function<bool(int &state, QPoint at)> ExecuteStateChooser;
    std::function<bool(QString &grade, QPoint at)> ExecuteGradeChooser;

    TqvMenuMgr *PopupMenuMgr; // the batch menu's copies of the buttons

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The room page's commands.
    void tbnRefreshClick();
    void tbnNewRoomClick();
    void tbnApplyClick();
    void tbnCancelClick();
    void tbnDelRoomClick();
    void tbnSelectAllClick();
    QTreeWidget *TreeViewSetOpt;
    QStackedWidget *PageControl;
    QToolButton *tbnTitle, *tbnSoftClient, *tbnHelp, *tbnClose, *tbnSetTitle;
    QWidget *TabSheetKeFang, *TabSheetCanShu, *TabSheetCommonOption, *TabFangTaiColor, *TabSheetAgree, *TabXiaoFeiItem,
        *TabSheetWareHouseSet, *TabVenders;
    QWidget *PanelCanShu, *PanelOption, *PanelFangTaiColor, *PanelAgree, *PanelWareSet, *PanelWareHouseSet,
        *PanelVenders;
    TDBGridEh *DBGridRoomSet;
    QLineEdit *EditRoomIndx;
    QToolButton *tbnRefresh, *tbnNewRoom, *tbnApply, *tbnCancel, *tbnDelRoom, *tbnSelectAll, *tbnBatProcess;
    QLabel *LabelRoomCount;
    QMenu *PopupMenu1;
    QTimeEdit *DateTimePickerMorningReg, *DateTimePickerNoon, *DateTimePickerAfterNoon;
    QLineEdit *EditMoringRegAddDay, *EditNoonJzAddDays, *EditAfterNoonJzAddDay, *EditShiHuaFreeLimit;
    QCheckBox *CheckBoxBDanRiJieZhangAdd, *CheckBoxBLockPhoneAfterLeave;
    QComboBox *ComboBoxMoneyAccuracyType, *ComboBoxJZFT;
    QListWidget *CheckListBoxDHCXOpt;
    QPushButton *btnYaJinStyle, *btnJzStyle, *btnApplyCanShu;
    TfrmFangTaiColor *FangTaiColor = nullptr; // created when its page is first shown
    // The window's rooms (edited in the grid, ordered by the clicked title) and the pick lists' one row.
    std::unique_ptr<TADOTable> tbfangjianshezhi;
    std::unique_ptr<TDataSource> dsfangjianshezhi;
    std::unique_ptr<TADOTable> tbCommonOpt;
    std::unique_ptr<TDataSource> dsoption;

    void TakeControls();
    void SetUpDataSets();
    void SetUpChoosers();
    void ConnectHandlers();
    void BuildTree();
    void PageShown(QWidget *page);
    void SelectNode(QWidget *page);
    void DockGoodsWindow(QWidget *panel, QWidget *form);
    void LoadPolicy();
    void LoadPhoneOptions();
    void SetupRoomGrid();
    void RoomStateChanged();
    void OpenPickLists();
    bool CheckNumber(QLineEdit *edit, double max, double &value);
    QPoint CellPoint() const;

    std::unique_ptr<Ui::Tfrmkefangshezhi> ui;
    int m_pageSet;
    QWidget *m_currentPage = nullptr;
    TqvStrItems<TqvFtItem> m_stateItems;
    TqvStrItems<TMoneyAccuracyItem> m_accuracyItems;
    QPointer<QWidget> m_agreement; // the docked agreement-customer window; null again once it is closed
    // The docked goods windows: the catalogue, the warehouses, the suppliers; null again once closed.
    QPointer<QWidget> m_wareSetup, m_wareHouseSet, m_venderSetup;
};

// Opens the settings window as an MDI child of the main window (page set 0 full, 1 goods) and returns it;
// an open one is brought forward.
Tfrmkefangshezhi *ShowFrmKeFangSheZhi(QWidget *mainWindow, int pageSet);
