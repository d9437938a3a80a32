#pragma once
// The goods-out bill entry "商品出库单": who receives the goods (Customer), handler and approver, and one
// row per stock batch drawn from. The goods window docks it and hands it its stock-batch query; each row is
// taken from that query's current batch (quantity 1, the batch's prices); the quantity, sale price and
// note are typed into the grid. A typed quantity is checked when the cell is committed: anything but a whole
// number of at least 1 is refused at the cell (a balloon; the entry stays there and the row keeps its
// quantity, and confirming stops at that cell before it asks anything); more than the batch has left is cut
// down to what it has, with a warning. Confirming checks the quantities and the head (balloons), asks, asks for
// the login again and saves by the record operation (SaveWareHouseOutBill), which draws the code and
// refuses a bill that would overdraw a batch (another desk may have drawn from it meanwhile): the refusal
// is shown at the grid's row and the bill stays for another try. After the save the window shows the
// saved code, prints the bill and closes; closing a bill with rows asks first.
//
//     auto *bill = new TfrmWareOutBill(dockSite, batchQuery);   // hidden; the caller docks and shows it
#include "core/UqvList.h"
#include "warehouse/UWareHouseInBill.h"
#include "warehouse/UWareHouseOutBill.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmWareOutBill;
}
class TDataSet;
class TTraceInfo;

class TfrmWareOutBill : public QWidget {
    Q_OBJECT
public:
    TfrmWareOutBill(QWidget *owner, TDataSet *batches);
    ~TfrmWareOutBill() override;

    TWareHouseInItem Batch;            // the batch last read from Batches
    TWareHouseOutBill Bill;            // the head; OutCode shows the code the bill would get now
    TqvItems<TWareHouseOutItem> Items; // the rows: grid row r shows entry r - 1

    // The login asked again before the save (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;

    // Takes a committed cell text into the row's record (quantity, sale price, note); a quantity that is no
    // whole number of at least 1 stays in its cell, refused there.
    void TakeCellText(int row, int col, const QString &text);
    QString SavedOutCode() const { return m_saved ? Bill.OutCode : QString(); }
    int CurrentRow() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDataSet *Batches; // the goods window's stock batches (not owned)
    void ButtonAddToWareOutClick();
    void btnDelWareItemClick();
    void ButtonOkToWareOutClick();

    void SetupGrid();
    void ShowOutCode();
    void ShowItemInRow(int row, const TWareHouseOutItem &item);
    void ShowSellMoney(int row, const TWareHouseOutItem &item);
    void SetCell(int row, int col, const QString &text);
    void PointAtOverdrawnRow(const QString &text);
    void PointAtCountCell(int row, const QString &text);

    std::unique_ptr<Ui::TfrmWareOutBill> ui;
    TTraceInfo *m_trace = nullptr;
    bool m_saved = false;
    bool m_closing = false; // closed or being destroyed: committed cells are no longer taken
};

// The window while it exists (the goods window creates it); null otherwise.
TfrmWareOutBill *FrmWareOutBill();
