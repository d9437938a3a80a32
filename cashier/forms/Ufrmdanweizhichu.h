#pragma once
// Organisation expenses (caption "单位支出"): the organisation and its departments as a tree beside the
// expenses of the chosen department (or all) paid within a date range; adding, changing (right
// ModifyDanWeiZhiChu) and deleting (re-login and right DeleteDanWeiZhiChu) expenses through the model,
// and the statistics report. A new window on every menu choice; it owns its query of DanWeiZhiChu.
#include "hotel/UDanWeiZhiChu.h"
#include "hotel/USQLOption.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class Tfrmdanweizhichu;
}
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TADOQuery;
class TDataSource;
class TDBGridEh;

class TfrmAddDanWeiZhiChu : public QDialog {
    Q_OBJECT
public:
    TfrmAddDanWeiZhiChu(QWidget *owner, TDanWeiZhiChu &record);
    void FillPickLists();

private:
    void btnOkClick();
    QComboBox *BuMenName = nullptr;
    QLineEdit *PayItemName = nullptr;
    QLineEdit *PayOutMoney = nullptr;
    QLineEdit *InvoiceKind = nullptr;
    QLineEdit *InvoiceNum = nullptr;
    QLineEdit *Company = nullptr;
    QLineEdit *Payee = nullptr;
    QComboBox *ExecuteBy = nullptr;
    QComboBox *PermitBy = nullptr;
    QLineEdit *StrMemo = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TDanWeiZhiChu &m_record;
};

class Tfrmdanweizhichu : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmdanweizhichu(QWidget *owner);
    ~Tfrmdanweizhichu() override;

    void QueryExpenses();

    // The login asked again before a deletion (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;
    // Runs the entry dialog modally (tests replace it to fill and confirm it).
    std::function<int(TfrmAddDanWeiZhiChu &dialog)> RunDialog;
    // Shows the statistics report (the preview; tests replace it to export it).
    std::function<void(std::shared_ptr<class TpDanWeiZhiChuTongJi>)> ShowReport;

    TSQLOption Option;
    QString DepartmentText;

private:
    void tbnAddClick();
    void tbnModifyClick();
    void tbnDeleteClick();
    void tbnTongJiClick();
    QTreeWidget *TreeViewBuMen = nullptr;
    QDateEdit *DatePickerFrom = nullptr;
    QDateEdit *DatePickerTo = nullptr;
    TDBGridEh *DBGridEh1 = nullptr;
    std::unique_ptr<TADOQuery> adoDanWeiZhiChu;
    std::unique_ptr<TDataSource> dsDanWeiZhiChu;

    void FillDepartmentTree();
    bool ListEmpty() const;

    std::unique_ptr<Ui::Tfrmdanweizhichu> ui;
    QTreeWidgetItem *m_node = nullptr;
    TDanWeiZhiChu m_record;
};

Tfrmdanweizhichu *ShowFrmDanWeiZhiChu(QWidget *mainWindow);
