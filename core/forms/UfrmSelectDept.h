#pragma once
// The department list and pick ("选择部门"): keeps the departments (BuMenSheZhi, through a query of its own
// with the department rules of AttachDepartmentEvents; names typed into the grid, checked by
// ValidateDepartment at post) and returns the one chosen.
#include "core/ULoginUser.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSelectDept;
}
class QLabel;
class QPushButton;
class QStatusBar;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmSelectDept : public QDialog {
    Q_OBJECT
public:
    TfrmSelectDept(QWidget *owner, TBuMenOpt *dept);
    ~TfrmSelectDept() override;

protected:
    void done(int result) override;

private:
    QStatusBar *StatusBar;
    QLabel *StatusText, *StatusCount; // panels 0 and 1
    TDBGridEh *DBGridEhDept;
    QPushButton *BtnSelect, *BtnSoftClient, *BtnNew, *BtnDelete, *BtnClose, *BtnApply, *BtnCancel;
    // The window's departments (" select * from BuMenSheZhi order by Id") and the grid's source.
    std::unique_ptr<TADOQuery> qryDept;
    std::unique_ptr<TDataSource> dsDept;
    void BtnSelectClick();
    void BtnNewClick();
    void BtnDeleteClick();
    void BtnApplyClick();
    void BtnCancelClick();
    void StateChanged();

    std::unique_ptr<Ui::TfrmSelectDept> ui;
    void OpenDepartments();

    TBuMenOpt *m_dept;
};

// The modal department pick placed at `at` (screen coordinates, kept inside the work area); true on OK,
// when `dept` holds the chosen name.
bool SelectDept(QWidget *owner, TBuMenOpt &dept, const QPoint &at);
