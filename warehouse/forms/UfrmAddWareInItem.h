#pragma once
// The row dialog of the goods-in bill: one stock-in row (goods item picked with the goods picker, stocked
// goods only; quantity, cost and sale price, tax kind and rate, supplier, voucher, note, approver and
// handler). It edits the caller's row directly and puts the row back as it was when cancelled.
//
//     TWareHouseInItem row;
//     if (EditWareInItem(this, row, QStringLiteral("新增入库商品"))) items.Add(row);
#include "warehouse/UWareHouseInBill.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAddWareInItem;
}

class TfrmAddWareInItem : public QDialog {
    Q_OBJECT
public:
    TfrmAddWareInItem(QWidget *owner, TWareHouseInItem *row);
    ~TfrmAddWareInItem() override;

    // The tax kinds offered: (name, value) in list order.
    QList<QPair<QString, int>> TaxKinds;
    TWareHouseInItem *Item;     // the caller's row, written directly
    TWareHouseInItem SavedItem; // the row as it was when the dialog opened

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void btnWareNameClick();
    void btnOkClick();
    void btnCancelClick();

    void LoadTaxKinds();
    void LoadVenderNames();
    void LoadOperatorNames();
    void ShowItem();

    std::unique_ptr<Ui::TfrmAddWareInItem> ui;
};

// Opens the dialog on the row, modal, with the caption; true when the row was accepted.
bool EditWareInItem(QWidget *owner, TWareHouseInItem &row, const QString &caption);
// The dialog while it runs; null otherwise.
TfrmAddWareInItem *FrmAddWareInItem();
