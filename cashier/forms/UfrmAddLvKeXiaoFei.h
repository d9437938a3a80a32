#pragma once
// The entry of one consumption item of a stay ("新增旅客消费", or "补旅客消费记录" for a make-up charge):
// a goods item is picked, price, quantity, date, unit cost and tax rate are edited, and on confirmation
// the caller's record holds the item. The dialog writes nothing; the caller stamps and inserts the record.
#include "hotel/UQiTaShouFei.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>

namespace Ui {
class TfrmAddLvKeXiaoFei;
}
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The goods picker of the store: (owner, the item to fill, stocked items only, screen point); true on OK.
using TSelectWareFunc = std::function<bool(QWidget *owner, TxfDetail &ware, bool stockedOnly, QPoint at)>;
// Installs the goods picker (the cashier's links do at start-up, core/UqvLink.h).
void SetSelectWare(TSelectWareFunc picker);
bool SelectWare(QWidget *owner, TxfDetail &ware, bool stockedOnly, QPoint at);

class TfrmAddLvKeXiaoFei : public QDialog {
    Q_OBJECT
public:
    TfrmAddLvKeXiaoFei(QWidget *owner, TQiTaShouFei &item);
    ~TfrmAddLvKeXiaoFei() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *EditWareName, *EditUnitName, *EditUnitPrice, *EditCount, *EditUnitCost, *EditTaxRate;
    QToolButton *btnSelWare;
    QSpinBox *UpDown1;
    QLabel *lblXfMoney;
    QDateEdit *DatePicker;
    QPushButton *BitBtnOK, *BitBtnCancel;
    void btnSelWareClick();
    void EditUnitPriceChange();
    void BitBtnOKClick();
    void BitBtnCancelClick();

    bool Refuse(QWidget *control, const QString &text);
    std::unique_ptr<Ui::TfrmAddLvKeXiaoFei> ui;
    TQiTaShouFei &m_item;
    TxfDetail m_ware;
};

// Shows the dialog modally over the item; true unless it was cancelled (the item then holds the entry).
bool ShowFrmAddLvKeXiaoFei(QWidget *owner, TQiTaShouFei &item);
