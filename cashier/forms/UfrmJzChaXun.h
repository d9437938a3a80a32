#pragma once
// The check-out records window: query mode "结帐查询、统计" and management mode "结帐记录管理" (reverse
// check-out, batch change of the paying organisation or settlement style, deletion with dependants,
// memos). A new window on every menu choice; it owns its query of LvKeJieZhangJiLu.
#include "hotel/URoomOption.h"
#include "hotel/USQLOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmJzChaXun;
}
class QComboBox;
class QDateEdit;
class QToolButton;
class TADOQuery;
class TDataSource;
class TDBGridEh;
class TDockedRoomHint;
class TqvBatchField;
class QLabel;

class TfrmJzChaXun : public QWidget {
    Q_OBJECT
public:
    explicit TfrmJzChaXun(QWidget *owner, bool manage = false);
    ~TfrmJzChaXun() override;

    void RunQuery();
    void FillValueList();
    bool BuildQueryOption();
    void ModifyColumn(bool jzDanWei);
    bool IsManageMode() const;

    // The login asked again before a correction (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;
    // The value picker of a batch change (SelectFieldValueForRecords; tests replace it).
    std::function<bool(QWidget *owner, TqvBatchField &field, QPoint at)> PickValue;

    TSQLOption Option;

private:
    void ComboBoxFieldChange();
    void tbnReverseClick();
    void tbnSelectAllClick();
    void tbnDeleteClick();
    void tbnTuanDuiMemoClick();
    void tbnModifyMemoClick();
    void tbnJzManageClick();
    void tbnJzTongJiClick();
    TDBGridEh *DBGridEh = nullptr;
    QComboBox *ComboBoxField = nullptr;
    QComboBox *ComboBoxCompare = nullptr;
    QComboBox *ComboBoxValue = nullptr;
    QDateEdit *DateTimePickerFrom = nullptr;
    QDateEdit *DateTimePickerTo = nullptr;
    std::unique_ptr<TADOQuery> qryJz; // rows of LvKeJieZhangJiLu
    std::unique_ptr<TDataSource> dsJz;

    void BindCommands();
    void AttachGridPopup();
    void SetToolPage(bool manage);
    bool CheckResultNotEmpty(QWidget *pressed);
    bool LoadCurrent();
    void Requery(bool keepPosition);
    void StateChanged();
    void CellClicked();
    void DockRecordHint();
    void RefreshRecordHint(int djlsh);
    // The serial numbers of the selected rows (the current row when none is selected), in the grid's
    // order; rooms, when given, receives the room of each. The grid keeps its selection.
    std::vector<int> SelectedNumbers(QStringList *rooms = nullptr);
    QString SortField() const;

    std::unique_ptr<Ui::TfrmJzChaXun> ui;
    TRoomOption m_stay;
    TTuanDuiInfo m_team;
    QLabel *m_count = nullptr;
    // The record information panel docked in PanelJzInfo (null until a record is clicked).
    std::unique_ptr<TDockedRoomHint> m_hint;
};

// A new window of the mode as an MDI child of the main window.
TfrmJzChaXun *ShowFrmJzChaXun(QWidget *mainWindow, bool manage);
// The last one created (null when it is gone).
TfrmJzChaXun *FrmJzChaXun();
