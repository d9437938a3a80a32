#pragma once
// The warehouses of WareHouseSet in two roles, chosen when the window is made:
// - set-up (mode 0, "仓库设置"): docked into the hotel settings window; warehouses are added, changed and
//   deleted through the dialog TfrmAddWareHouse and TWareHouse's record operations;
// - picker (mode 1, "选择仓库"): shown modally below the stock-in bill's warehouse box; "确认选择" or a double
//   click chooses the current row.
// The window lists the warehouses in a query of its own.
//
//     TWareHouse house;
//     if (SelectWareHouse(this, house, box->mapToGlobal(QPoint(0, box->height()))))
//         bill.HouseId = house.HouseId, bill.HouseName = house.HouseName;
#include "warehouse/UWareHouse.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmWareHouseSet;
}
class QLineEdit;
class QPushButton;
class QToolBar;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmWareHouseSet : public QWidget {
    Q_OBJECT
public:
    TfrmWareHouseSet(QWidget *owner, int mode);
    ~TfrmWareHouseSet() override;

    int Mode() const { return m_mode; }

    // The current row as a record; false when there is none.
    bool CurrentHouse(TWareHouse &house) const;

    // The dialog that edits a warehouse (tests replace it): true on "确认" with the texts in the record.
    std::function<bool(const QString &caption, TWareHouse &house)> ExecuteHouseDialog;

private:
    TDBGridEh *DBGridEh1;
    QToolBar *ToolBarHouse;
    std::unique_ptr<TADOQuery> adoWareHouseSet;
    std::unique_ptr<TDataSource> dsWareHouseSet;
    void tbnAddNewHouseClick();
    void tbnModifyClick();
    void tbnDelWareHouseClick();
    // Picker: the current row is the choice (the modal frame closes with OK).
    void tbnSelectHouseClick();

    void Reopen(int houseId);
    void Finish(bool chosen);

    std::unique_ptr<Ui::TfrmWareHouseSet> ui;
    int m_mode;
    QPointer<QDialog> m_host; // the modal frame of the picker
    friend bool SelectWareHouse(QWidget *owner, TWareHouse &house, QPoint at);
};

// The warehouse dialog "新增仓库" / "修改仓库": name, place and note of the caller's record. "确认" writes the
// trimmed texts into the record and closes when the name passes the check (an empty or taken name shows a
// balloon at EditHouseName and keeps the dialog open); "取消" puts the record back as it came.
class TfrmAddWareHouse : public QDialog {
    Q_OBJECT
public:
    TfrmAddWareHouse(QWidget *owner, TWareHouse *house);

    // Every way of cancelling puts the record back.
    void reject() override;

private:
    QLineEdit *EditHouseName, *EditHousePlace, *EditMemo;
    QPushButton *ButtonOk, *ButtonCancel;
    void ButtonOkClick();
    void ButtonCancelClick();

    TWareHouse *m_house;
    TWareHouse m_before;
};

// The set-up (mode 0) docked into the owner (a panel); it frees itself when closed.
TfrmWareHouseSet *CreateFrmWareHouseSet(QWidget *owner);
// The picker (mode 1) at the screen point; true with the chosen warehouse in `house`.
bool SelectWareHouse(QWidget *owner, TWareHouse &house, QPoint at);
// The window made last while it exists, else null.
TfrmWareHouseSet *frmWareHouseSet();
