#pragma once
// The deposit style set-up ("押金方式设置"): the styles of YaJinStyle with their mode (added, positive /
// subtracted, negative) and their order. Names are typed into the grid; a mode is set only through the
// picker "选择押金累计模式" (TfrmSelYaJinOpMode). "新增" stores a row being typed first. A move swaps two
// neighbouring styles in one transaction.
#include "hotel/UYaJinOption.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmYaJinStyle;
}
class QPushButton;
class QRadioButton;
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmYaJinStyle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYaJinStyle(QWidget *owner);
    ~TfrmYaJinStyle() override;

    void MoveRecord(bool up);
    // The mode picker over the current row; the chosen mode is written into the row (posted later).
    void PickOpMode();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridEh1;
    QPushButton *btnAdd, *btnDelete, *btnApply, *btnCancel, *btnHelp, *btnClose;
    QToolButton *btnMoveRecordPrior, *btnMoveRecordNext;
    std::unique_ptr<TADOQuery> AdoYaJinStyle;
    std::unique_ptr<TDataSource> dsYaJinStyle;
    void btnAddClick();
    // True when nothing is pending any more (posted, or nothing to post).
    bool btnApplyClick();
    void btnCancelClick();
    void btnDeleteClick();

    void Reopen(int locateId);
    std::unique_ptr<Ui::TfrmYaJinStyle> ui;
    TYaJinStyle m_style;
};

class TfrmSelYaJinOpMode : public QDialog {
    Q_OBJECT
public:
    TfrmSelYaJinOpMode(QWidget *owner, int *mode);

private:
    QRadioButton *qvRadioYaJinPlusMode, *qvRadioYaJinMinusMode;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    int *m_mode;
};

void ShowFrmYaJinStyle(QWidget *owner);
