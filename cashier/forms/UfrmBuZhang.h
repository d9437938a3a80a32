#pragma once
// Make-up charges of a checked-out stay (caption "补帐记录"): consumption charged after the check-out,
// marked BChongZhang, listed with the stay's check-out record beside them. When the window closes, the
// check-out record (and a team stay's team totals) is recomputed (ShowFrmBuZhang).
#include "cashier/UJieZhangLogic.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmBuZhang;
}
class QTabBar;
class QTableWidget;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmBuZhang : public QDialog {
    Q_OBJECT
public:
    TfrmBuZhang(QWidget *owner, TRoomOption &stay);
    ~TfrmBuZhang() override;

    // Asks for the new charge (the consumption entry dialog, ShowFrmAddLvKeXiaoFei, with the goods picker);
    // false when cancelled. Tests replace it.
    std::function<bool(QWidget *owner, TQiTaShouFei &item)> EnterCharge;

private:
    void tbnNewClick();
    void tbnRefreshClick(bool newRow);
    void tbnMemoClick();
    void TabControlLvKeInfoChange();
    QTabBar *TabControlLvKeInfo = nullptr;
    QTableWidget *PanelStringGrid = nullptr;
    TDBGridEh *DBGridEhBuZhang = nullptr;
    // The stay's make-up charges, oldest first (the window's own query).
    std::unique_ptr<TADOQuery> tbqitashoufei;
    std::unique_ptr<TDataSource> dsqitashoufei;

    void OpenList();
    void ShowGuest(int kind);

    std::unique_ptr<Ui::TfrmBuZhang> ui;
    TRoomOption &m_stay;
    TQiTaShouFei m_template;
    TJieZhangLogic m_desk;
};

// A small entry dialog of a make-up charge without the goods list (the window itself enters charges through
// the consumption entry dialog): name, unit, quantity, unit price and memo; the amount is checked
// (CheckMoneyInput) before it closes.
bool EnterMakeUpCharge(QWidget *owner, TQiTaShouFei &item);

// Right tbnChongZhang ("补帐"); the modal window; afterwards the check-out record is recomputed (its
// failure is shown after the window has gone).
void ShowFrmBuZhang(QWidget *owner, TRoomOption &stay);
// The open window, for tests (null when none).
TfrmBuZhang *FrmBuZhang();
