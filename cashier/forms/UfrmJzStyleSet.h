#pragma once
// The settlement styles ("结帐方式设置"): the styles of JzStyle, each with the rule "结帐时须结清帐款"
// (BZeroYingBu), in the order every picker offers them. Names are typed into the grid, the flag is turned
// over by one click on its cell; "新增" stores a row being typed first; a move swaps two neighbouring styles in
// one transaction.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmJzStyleSet;
}
class QPushButton;
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmJzStyleSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJzStyleSet(QWidget *owner);
    ~TfrmJzStyleSet() override;

    void MoveRecord(bool up);

protected:
    void done(int result) override;

private:
    TDBGridEh *DBGridEh1;
    QPushButton *btnAdd, *btnDelete, *btnApply, *btnCancel, *btnHelp, *btnClose;
    QToolButton *btnMoveRecordPrior, *btnMoveRecordNext;
    std::unique_ptr<TADOQuery> AdoJzStyle;
    std::unique_ptr<TDataSource> dsJzStyle;
    void btnAddClick();
    bool btnApplyClick();
    void btnCancelClick();
    void btnDeleteClick();

    void Reopen(int locateId);
    std::unique_ptr<Ui::TfrmJzStyleSet> ui;
};

void ShowFrmJzStyleSet(QWidget *owner);
