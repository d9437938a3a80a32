#pragma once
// The goods window: "商品出入库管理" (management, mode 0) and "商品查询" (query only, mode 1). Three tabs
// with one set of conditions (warehouse, category, goods item, stock-in or stock-out dates): the stock
// batches ("库存商品查询"), the stock-out rows ("商品出库记录") and the stock state ("商品统计"), each its
// own query of the window opened from the goods store's query functions (MakeWareInQuery, MakeWareOutQuery,
// MakeStockStateQuery). A condition changed closes the results, so a print-out or batch setting always
// works on what the conditions shown give. In management mode the goods-in and goods-out bill windows dock
// at the bottom of the first tab, and the price and tax of saved rows can be set for many selected rows at
// once: that asks for the login again, needs the right "WareBatchSet" of its own and is written to the
// operation log. The print-outs go through the goods print-out links.
//
//     ShowFrmWareHouse(mainWindow, 0);   // a new window each time, as an MDI child
#include "warehouse/UHouseQueryOptions.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UxfDetail.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TfrmWareHouse;
}
class QMenu;
class QToolBar;
class TADOQuery;
class TDataSet;
class TDataSource;
class TDBGridEh;
class TqvBatchField;
class TqvMenuMgr;
class TTraceInfo;

class TfrmWareHouse : public QWidget {
    Q_OBJECT
public:
    // Management mode, "商品出入库管理".
    explicit TfrmWareHouse(QWidget *owner);
    // The mode given (1: query only), "商品查询".
    TfrmWareHouse(int mode, QWidget *owner);
    ~TfrmWareHouse() override;

    int Mode = 0;
    THouseQueryOptions QueryOptions;       // the last query of this window, whichever tab ran it
    std::vector<TWareHouse> WareHouseList; // entry i of ComboBoxWareHouse
    std::vector<TxfKind> WareKindList;
    std::vector<goods::TxfDetail> WareNameList;

    // The login asked again before a batch setting (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;
    // The value picker of a batch setting (SelectFieldValueForRecords; tests replace it).
    std::function<bool(QWidget *owner, TqvBatchField &field, QPoint at)> PickValue;

    void SelectAll(TDBGridEh *grid);
    // Batch setting of a field of the selected rows (goods-in or goods-out grid).
    void BatchSetField(TDBGridEh *grid, const QString &fieldName);
    // Fills WarePopMenu for the data set of the active tab's grid (none: empty).
    void BuildPopupMenu(TDataSet *dataSet);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's queries of the three tabs.
    std::unique_ptr<TADOQuery> adoWareHouseIn, adoWareHouseOut, adoWareHouseState;
    void tbnQueryClick();
    void tbnOutQueryClick();
    void tbnStateQueryClick();
    void tbnAddWareInClick();
    void tbnAddWareOutClick();
    void tbnHouseInBillClick();
    void tbnHouseInBillListClick();
    void tbnOutBillClick();
    void tbnHouseOutBillListClick();
    void tbnHouseStateReportClick();
    QMenu *WarePopMenu() const { return m_popup; }

    void Init();
    void BuildToolBars();
    void SetupGrids();
    void LoadWareHouses();
    void LoadWareKinds();
    void LoadWareNames(int kindIndex);
    void ResetDateCondition();
    void CloseResults();
    void TabShown(int index);
    // The conditions shown; false (after the refusal the tab uses) when a box has no selection.
    bool ReadChoice(TWareQueryChoice &choice, bool balloons);
    void OpenQuery(TADOQuery *query, const QString &sql, const THouseQueryOptions &options);
    // One tab's query: the conditions shown (refused at a balloon or by an exception), sorted by the grid's
    // marked column, made by `make` into QueryOptions and opened.
    void RunQuery(TDBGridEh *grid, const QString &defaultSort, TADOQuery *query, bool balloons,
                  void (*make)(const TWareQueryChoice &, THouseQueryOptions &));
    void Dock(QWidget *bill, QToolBar *bar, const QString &buttonName);
    void Undocked(QObject *gone, const QString &buttonName);
    void GridDoubleClicked(TDBGridEh *grid);
    TDBGridEh *ActiveGrid() const;

    std::unique_ptr<Ui::TfrmWareHouse> ui;
    std::unique_ptr<TDataSource> dsWareHouseIn, dsWareHouseOut, dsWareHouseState;
    QToolBar *ToolBarWareIn = nullptr, *ToolBarWareOut = nullptr, *ToolBarHouseState = nullptr;
    QMenu *m_popup = nullptr;
    TqvMenuMgr *MenuMgr = nullptr;
    TTraceInfo *m_trace = nullptr;
    bool m_loading = false;
};

// A new goods window of the mode (0 management, 1 query) as an MDI child of the main window.
TfrmWareHouse *ShowFrmWareHouse(QWidget *mainWindow, int mode);
// The last one created (null when it is gone).
TfrmWareHouse *FrmWareHouse();
