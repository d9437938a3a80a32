#pragma once
// The reservations window "预定信息": expected arrivals (a team, a meeting, any named reception object),
// their reserved rooms, and the conversion of a reservation into an in-house team whose rooms are all
// checked in at once. It owns its reservation list (adoYuDingInfo, edited in place) and the reserved rooms
// of its current row (tbYuDingRoom). One window at most (ShowReservations).
#include "hotel/UAgreeCustomer.h"
#include "hotel/UYuDingInfo.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmYuDingInfo;
}
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabBar;
class QToolButton;
class TADOQuery;
class TDataSet;
class TDataSource;
class TDBGridEh;
class TDBComboBox;
class TqvDBDateTimeEdit;

class TfrmYuDingInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYuDingInfo(QWidget *owner);
    ~TfrmYuDingInfo() override;

    TYuDingInfo YuDingInfo;       // the reservation at the current row
    TAgreeCustomer AgreeCustomer; // its member customer
    QString TabCaptions[2];       // "所有预定记录", "今日抵达预订"

    // (Re)opens the list of the selected tab.
    void OpenList();
    // Reads the reserved rooms of the current reservation again (when they are shown).
    void ReopenRooms();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend void ShowReservations(QWidget *owner);

    QToolButton *tbnRefresh, *tbnNewYuDing, *tbnModifyYuDing, *tbnApply, *tbnCancel, *tbnDelYuDing, *tbnNewRoom,
        *tbnDelRoom, *tbnTurnToZzJDDX, *tbnHelp, *tbnClose;
    QTabBar *TabControlYuDing;
    QLineEdit *LabelEditIndex;
    QCheckBox *CheckBoxAgreement;
    QPushButton *ButtonAgreement;
    QToolButton *spBtnMemo;
    TDBGridEh *DBGridYdInfo, *DBGridYdRooms;
    QStatusBar *StatusBarYdJiLu, *StatusBarYuDingRoom;
    QLabel *StatusYdCount, *StatusRoomCount; // panel 1 of each status bar
    QMenu *PopupMenu1;                       // the tool buttons' commands
    // The reservations of the selected tab and the reserved rooms of the current one.
    std::unique_ptr<TADOQuery> adoYuDingInfo;
    std::unique_ptr<TDataSource> dsYuDingInfo;
    std::unique_ptr<TADOQuery> tbYuDingRoom;
    std::unique_ptr<TDataSource> dsYuDingRoom;
    void tbnRefreshClick();
    void tbnNewYuDingClick();
    void tbnModifyYuDingClick();
    void tbnApplyClick();
    void tbnCancelClick();
    void tbnDelYuDingClick();
    void tbnNewRoomClick();
    void tbnDelRoomClick();
    void tbnTurnToZzJDDXClick();
    void tbnHelpClick();
    void tbnCloseClick();
    void TabControlYuDingChange();

    void AfterScroll(TDataSet *dataSet);
    void ListStateChanged();
    void RoomsStateChanged();
    void CheckBoxAgreementClick();
    void ButtonAgreementClick();
    void spBtnMemoClick();
    void IndexChanged(const QString &text);
    void FillPickLists();
    void SetEditing(bool editing);
    // Posts a pending edit; with an empty list shows the balloon at the button; false then.
    bool NeedReservation(QWidget *button);
    bool NeedRooms(QWidget *button);
    bool IsEditing() const;
    QString RoomSortField() const;
    TADOQuery *List() const { return adoYuDingInfo.get(); }
    TADOQuery *Rooms() const { return tbYuDingRoom.get(); }
    void TakeControls();
    void SetUpDataSets();
    void BindCommands();
    void SetUpTabs();
    void SetupStatusBars();
    void SetupGrids();
    void BindFields();

    std::unique_ptr<Ui::TfrmYuDingInfo> ui;
    TDBComboBox *m_jddx, *m_jzDanWei, *m_jzStyle, *m_lxDanWei, *m_ydStyle, *m_prePayStyle;
    TqvDBDateTimeEdit *m_arrived, *m_leave;
    QList<QWidget *> m_fieldControls;
};

// Brings the rooms of every reservation and the rooms' marks up to date, then shows the window (created
// once). Checks the operator's right NYuDingInfo.
void ShowReservations(QWidget *owner);
void RefreshAllReservationRooms();
// The reserved rooms and marks of the reservation at the data set's current row; nothing for a missing,
// closed or empty data set.
void RefreshReservationRooms(TDataSet *dataSet);
TfrmYuDingInfo *frmYuDingInfo();
