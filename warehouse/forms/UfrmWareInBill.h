#pragma once
// The goods-in bill entry "商品入库单": the bill head (warehouse, handler, approver) and one row per goods
// item received, each row a stock batch once the bill is saved. The goods window docks it; rows are added
// and changed in the row dialog (TfrmAddWareInItem). Confirming checks the head (balloons at the controls),
// asks, asks for the login again and saves the bill by its record operation (SaveWareHouseInBill), which
// draws the bill's code in its transaction: the window then shows that code, prints the bill and closes.
// Closing a bill that has rows asks first; the bill is lost only when the operator agrees.
//
//     auto *bill = new TfrmWareInBill(dockSite);   // hidden; the caller docks and shows it
#include "core/UqvList.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UWareHouseInBill.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmWareInBill;
}
class TTraceInfo;

class TfrmWareInBill : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWareInBill(QWidget *owner = nullptr);
    ~TfrmWareInBill() override;

    enum TEntryState { esIdle, esAdding, esModifying };

    TWareHouse House;                 // the chosen warehouse; empty until one is picked
    TWareHouseInBill Bill;            // the head; InCode shows the code the bill would get now
    TqvItems<TWareHouseInItem> Items; // the rows: grid row r shows entry r - 1
    TEntryState EntryState = esIdle;

    // The login asked again before the save (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;

    // The bill's code the save drew; empty before a successful save.
    QString SavedInCode() const { return m_saved ? Bill.InCode : QString(); }
    // Current data row (from 1); 0 when the grid has none.
    int CurrentRow() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnNewWareItemClick();
    void btnModifyWareClick();
    void btnDelWareItemClick();
    void btnOkClick();
    void btnWareHouseClick();

    void SetupGrid();
    void LoadOperatorNames();
    void ShowInCode();
    void ShowItemInRow(int row, const TWareHouseInItem &item);
    void SetCurrentRow(int row);
    void Repaint();

    std::unique_ptr<Ui::TfrmWareInBill> ui;
    TTraceInfo *m_trace = nullptr;
    bool m_saved = false;
};

// The window while it exists (the goods window creates it); null otherwise.
TfrmWareInBill *FrmWareInBill();
