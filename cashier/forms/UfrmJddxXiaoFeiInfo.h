#pragma once
// The in-house consumption and deposit reminder list (caption "客房消费、押金催缴"): the reception objects
// in house (all individual guests as one row, each team a row) with their totals, the rooms of the chosen
// object with every charge, the deposit and the deposit left; individual guests whose deposit left is at
// or below the typed threshold are shown in red. An MDI child of the main window, or borderless inside
// the registration desk's page (CreateFrmJddxXiaoFeiInfo).
#include "cashier/UJieZhangLogic.h"
#include "hotel/URoomOption.h"

#include <QDateTime>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmJddxXiaoFeiInfo;
}
class QLineEdit;
class QLabel;
class TADOQuery;
class TDataSource;
class TDBGridEh;

class TfrmJddxXiaoFeiInfo : public QWidget {
    Q_OBJECT
public:
    TfrmJddxXiaoFeiInfo(QWidget *owner, bool asMdiChild);
    ~TfrmJddxXiaoFeiInfo() override;

    // Reopens both lists as stored (after a report recomputed the stays), keeping the current team.
    void ReopenMaster();
    void OpenRooms();
    // The column the room list is sorted by ("djlsh" when none is marked).
    QString RoomSortField() const;
    bool LocateStay(const TRoomOption &stay);
    // The red-font rule for the current threshold (used by the room cells).
    double Threshold() const;

    QDateTime RefreshTime;

protected:
    bool event(QEvent *event) override;

private:
    friend TfrmJddxXiaoFeiInfo *ShowFrmJddxXiaoFeiInfo(QWidget *mainWindow, bool asMdiChild);

    void BtnReFreshClick();
    TDBGridEh *DBGridEhJDDXMaster = nullptr;
    TDBGridEh *DBGridEhRooms = nullptr;
    QLineEdit *EditLeftYaJin = nullptr;
    std::unique_ptr<TADOQuery> adoJDDXMasterDataSet;
    std::unique_ptr<TDataSource> dsJddxMaster;
    // The rooms of the current reception object: the list's own query, its master the reception objects.
    std::unique_ptr<TADOQuery> tbzhusudengji;
    std::unique_ptr<TDataSource> dszhusudengji;

    void BindCommands();
    void AttachRoomPopup();
    void MasterScrolled();
    bool LoadCurrentStay();
    QWidget *HoldingWindow();

    std::unique_ptr<Ui::TfrmJddxXiaoFeiInfo> ui;
    TJieZhangLogic m_desk;
    TRoomOption m_stay;
    QLabel *m_count = nullptr;
    QLabel *m_time = nullptr;
};

// Closes an open list, makes a new one (owner the main window) and, as an MDI child, refreshes it.
TfrmJddxXiaoFeiInfo *ShowFrmJddxXiaoFeiInfo(QWidget *mainWindow, bool asMdiChild);
// The open list (null when none).
TfrmJddxXiaoFeiInfo *FrmJddxXiaoFeiInfo();
