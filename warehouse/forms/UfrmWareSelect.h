#pragma once
// The goods picker "选择商品": goods categories on the left, the goods of the chosen category in the middle,
// a search by part of the goods name on the right. The consumption entry lets the operator charge any goods
// item; the stock-in row dialog offers stocked goods only. "商品设置" opens the catalogue set-up (right
// NWareSetup) and the picker offers the changed catalogue afterwards.
//
// The picker reads the catalogue through queries of its own, so it never disturbs a set-up window that is
// open meanwhile.
//
//     goods::TxfDetail ware;
//     if (SelectWare(this, &ware, false, edit->mapToGlobal(QPoint(0, edit->height()))))
//         item.AssignWare(ware);                       // every field of the chosen xfDetailSet row
#include "warehouse/UxfDetail.h"

#include <QDialog>
#include <QPoint>
#include <memory>
#include <vector>

namespace Ui {
class TfrmWareSelect;
}
class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmWareSelect : public QDialog {
    Q_OBJECT
public:
    // Called only by SelectWare: the picker for the caller's record, placed at the screen point.
    TfrmWareSelect(QWidget *owner, goods::TxfDetail *result, bool stockedOnly, QPoint at);
    ~TfrmWareSelect() override;

    goods::TxfDetail *ResultDetail; // the caller's record (not owned)
    bool StockedOnly;               // only stocked goods and the categories owning one

    // The categories again ("所有类别" first, current), and the goods of all of them.
    void LoadKindTree();
    // The goods of the node's category (all for "所有类别").
    void ShowKindWares(QTreeWidgetItem *node);
    // The goods whose name contains the typed text, listed on the right; the first one is located.
    void Search();
    // Moves the categories and the grid to the goods item of the result line.
    void LocateResult(int line);
    // The current goods item into the caller's record; closes with OK. Nothing while no item is shown.
    void Choose();
    // The catalogue set-up, modal, then the categories again.
    void EditWares();
    void ClearSearchResults();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Placed at the point again now that its frame is known, so that the frame stays inside the work area.
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidget *TreeViewXfKind;
    TDBGridEh *DBGridEh1;
    QAction *tbnTitle, *tbnSearchResult;
    QLineEdit *EditIndex;
    QPushButton *btnSearch;
    QListWidget *ListBoxSearchResult;
    QToolButton *SpeedButtonOk, *SpeedButtonEditWare, *SpeedButtonCancel;
    // The items shown in the grid (for tests and the caller's look).
    TADOQuery *Wares() const { return m_wares.get(); }

    void KindClicked(QTreeWidgetItem *node);
    QPoint m_at; // where the caller asked the top-left corner to go

    std::unique_ptr<Ui::TfrmWareSelect> ui;
    std::unique_ptr<TADOQuery> m_wares;
    std::unique_ptr<TDataSource> m_dsWares;
    std::vector<TxfKind> m_kinds;          // the record of each category node, by node index
    std::vector<goods::TxfDetail> m_found; // the record of each search result line that has one
};

// Shows the picker modally at the screen point (kept inside the work area); true when an item was chosen,
// which is then in *result (every column of its row). The record is unchanged otherwise.
bool SelectWare(QWidget *owner, goods::TxfDetail *result, bool stockedOnly, QPoint at);
// The picker while SelectWare shows it (for tests), else null.
TfrmWareSelect *frmWareSelect();
