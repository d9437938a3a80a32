#pragma once
// The in-house guest query "在住旅客查询": in-house stays whose chosen column compares with a typed value
// (or, for a date-time column, lies within a range of days). Every change of the current result row hands
// that stay to the active MDI window (WM_QV_LOCATESTAY), so that the board, the registration desk or the
// consumption list moves to it. Two presentations: the full window (an MDI child with the result grid) and
// the compact finder (a small stay-on-top bar over the window that opened it). One window at most.
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmFindGuest;
}
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class TADOQuery;
class TDataSet;
class TDataSource;
class TDBGridEh;
class TQvTitleToolBar;

class TfrmFindGuest : public QWidget {
    Q_OBJECT
public:
    // fullWindow: the MDI child with the grid; else the compact finder.
    TfrmFindGuest(QWidget *owner, bool fullWindow);
    ~TfrmFindGuest() override;

    bool FullWindow;
    TqvStrItems<TQvCXField> Fields;
    TqvStrItems<TqvCmpSymbol> CmpSymbols;
    TRoomOption RoomOption; // the current stay, handed to the window beneath
    int RecordCount = 0;

    // Closes the result and empties the status panels 1, 2, 4 and 6.
    void CloseResult();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QComboBox *ComboBoxField, *ComboBoxCompare, *ComboBoxValue;
    QWidget *PanelDateTime;
    QDateEdit *DatePickerFrom, *DatePickerTo;
    QToolButton *tbnChaXun, *tbnLvKeZiLiao, *tbnClose, *tbnFirst, *tbnPrevious, *tbnNext, *tbnLast;
    TDBGridEh *DBGridEhRooms;
    QStatusBar *StatusBar1;
    QLabel *Panels[7];
    TQvTitleToolBar *TitleBar = nullptr;
    QMenu *PopupMenu1;
    std::unique_ptr<TADOQuery> adoRooms;
    std::unique_ptr<TDataSource> dsRooms;
    void ComboBoxFieldChange();
    void tbnChaXunClick();
    void tbnLvKeZiLiaoClick();
    void tbnCloseClick();

    void TakeControls();
    void BindCommands();
    void SetUpStatusBar();
    void SetUpResultGrid();
    void LoadFieldList();
    void ConnectSignals();
    void SetUpPresentation();
    void RowChanged(TDataSet *dataSet);
    void UpdateNavigator();
    void ClearPanels();
    void SetNotFound(bool notFound);
    void CompactSize();
    QString SortColumn() const;

    std::unique_ptr<Ui::TfrmFindGuest> ui;
};

// Opens the query (right NFindGuest): closes an open one, creates a new one for the owner; the compact
// finder is placed at the screen point, kept inside the work area and on top.
void ShowFrmFindGuest(QWidget *owner, bool fullWindow, QPoint at = QPoint());
TfrmFindGuest *frmFindGuest();
