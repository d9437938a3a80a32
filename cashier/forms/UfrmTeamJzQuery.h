#pragma once
// The team check-out query (caption "团队会议结帐查询"): checked-out teams found by the check-out time of
// their rooms and part of their name, each team's data and checked-out rooms, and the after-check-out
// actions of a room. A new window on every menu choice; it owns its two queries.
#include "hotel/URoomOption.h"
#include "hotel/USQLOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmTeamJzQuery;
}
class QComboBox;
class QDateEdit;
class TADOQuery;
class TDataSource;
class TDBGridEh;

class TfrmTeamJzQuery : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTeamJzQuery(QWidget *owner);
    ~TfrmTeamJzQuery() override;

    void FillJDDXList();
    void OpenTeamRooms();
    void CheckRoomsNotEmpty();

    TSQLOption Option;

private:
    void BitBtnQueryClick();
    void tbnXiaoFeiMingXiClick();
    void BitBtnModifyTdMemoClick();
    QComboBox *ComboBoxJDDX = nullptr;
    QDateEdit *DateFrom = nullptr;
    QDateEdit *DateTo = nullptr;
    TDBGridEh *DBGridJDDX = nullptr;
    TDBGridEh *DBGridEhRooms = nullptr;
    std::unique_ptr<TADOQuery> qryTeamJzJiLu;
    std::unique_ptr<TDataSource> dsTeamJzJiLu;
    std::unique_ptr<TADOQuery> qryLvKeJzJiLu;
    std::unique_ptr<TDataSource> dsLvKeJzJiLu;

    void BindCommands();
    void AttachRoomPopup();
    void TeamScrolled();
    void CloseResults();
    void LoadCurrentRoom();

    std::unique_ptr<Ui::TfrmTeamJzQuery> ui;
    TTuanDuiInfo m_team;
    TRoomOption m_stay;
};

// A new window as an MDI child of the main window.
TfrmTeamJzQuery *ShowFrmTeamJzQuery(QWidget *mainWindow);
TfrmTeamJzQuery *FrmTeamJzQuery();
