#pragma once
// The room-state statistics ("房态统计"): per room level the rooms in house (individual and team), in own
// use, under repair, waiting for cleaning and vacant, and the departures and arrivals expected today, with
// column sums, coloured in the board colours. Built into a work table that the window owns and shown through
// a query of its own.
#include "hotel/UFangJianInfo.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmFangTaiTongJi;
}
class QLabel;
class QMenu;
class QToolButton;
class TADOQuery;
class TDataSource;
class TDBGridEh;

class TfrmFangTaiTongJi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFangTaiTongJi(QWidget *owner);
    ~TfrmFangTaiTongJi() override;

    QDateTime StatTime;         // the moment of the last statistics
    TFangJianInfo FangJianInfo; // owns the statistics work table

    // Removes the border and fills the page it is placed into (the registration desk's "房态统计" page).
    void PlaceInto(QWidget *page);
    // Builds the statistics again and shows them ("刷新").
    void Refresh();

private:
    friend TfrmFangTaiTongJi *ShowFrmFangTaiTongJi(QWidget *owner);

    TDBGridEh *DBGridEhFtTongJi;
    QToolButton *tbnRefresh, *tbnFangTaiTongJi, *tbnFangTaiReport, *tbnEmptyRoomReport, *tbnClose;
    QLabel *StatusTimeLabel, *StatusTime;          // "刷新时间" and the time
    QMenu *PopupMenu1;                             // the tool buttons' commands
    std::unique_ptr<TADOQuery> adoRoomStateTongJi; // the statistics work table, read-only
    std::unique_ptr<TDataSource> dsRoomStateTongJi;
    void tbnCloseClick();
    QWidget *HostForm() const;

    void TakeControls();
    void SetUpStatusBar();
    void SetUpGrid();
    void BindCommands();
    // Runs a report's preview, shows its failure, and refreshes the statistics afterwards.
    void RunReport(const std::function<void()> &preview);

    std::unique_ptr<Ui::TfrmFangTaiTongJi> ui;
    QPointer<QWidget> m_host;
};

// Creates the statistics window into its global pointer when it does not exist, shows it and refreshes it.
TfrmFangTaiTongJi *ShowFrmFangTaiTongJi(QWidget *owner);
TfrmFangTaiTongJi *frmFangTaiTongJi();
