#pragma once
// The salesmen ("销售人员设置"): names (unique, not empty; usually an operator's), departments and remarks of
// table SalesMember, edited in the grid. Customers and commissions refer to a salesman by name only.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSalesMan;
}
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDBMemo;
class TDataSource;

class TfrmSalesMan : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSalesMan(QWidget *owner);
    ~TfrmSalesMan() override;

    // Closing saves a pending row first; a refused one is discarded and the window stays open.
    void done(int result) override;

private:
    TDBGridEh *DBGrid1;
    TDBMemo *DBMemo1;
    QToolButton *tbnRefresh, *tbnNew, *tbnDelete, *tbnApply, *tbnClose;
    std::unique_ptr<TADOQuery> tbSalesMember;
    std::unique_ptr<TDataSource> dsSalesMember;
    void tbnNewClick();
    void tbnDeleteClick();
    // Posts a pending row; a refused one is shown, discarded, and false returned.
    bool tbnApplyClick();
    void tbnRefreshClick();
    void StateChanged();

    std::unique_ptr<Ui::TfrmSalesMan> ui;
};

// The modal salesman editor.
void ShowSalesMen(QWidget *owner);
