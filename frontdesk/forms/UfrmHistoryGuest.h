#pragma once
// The guest history "客历查询": searches the checked-out stays for earlier visits of the current in-house
// guest, shows them in a grid and copies a former guest's identity into the current registration. As an MDI
// child of the registration desk (copying disabled) or embedded in the check-in dialog's history page, where
// a copy writes into the dialog's stay row and tells the dialog (message 4037).
#include "core/Uqvsqlfunc.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QToolButton;
class TADOQuery;
class TDataSet;
class TDataSource;
class TDBGridEh;
class TqvStatusBar;
class TTraceInfo;
namespace Ui {
class TfrmHistoryGuest;
}

class TfrmHistoryGuest : public QWidget {
    Q_OBJECT
public:
    // Raises "没有选择在住旅客." without a current guest (missing, closed or empty data set).
    TfrmHistoryGuest(QWidget *owner, bool mdiChild, TDataSet *guestDataSet);
    ~TfrmHistoryGuest() override;

    TqvStrItems<TQvCXField> Fields;
    TqvStrItems<TqvCmpSymbol> CmpSymbols;

    // Embeds the window into a parent (no border, filling it, no close button); the host receives 4037.
    void PlaceInto(QWidget *parent, QWidget *hostForm);

private:
    QComboBox *ComboBoxField, *ComboBoxCompare, *ComboBoxValue;
    QWidget *PanelDateTime;
    QLabel *LabelJZTime;
    QDateEdit *DateTimePickerFrom, *DateTimePickerTo;
    QToolButton *tbnChaXun, *tbnLvKeZiLiao, *tbnCopyInfo, *tbnClose;
    TDBGridEh *DBGridEhHistory;
    TqvStatusBar *StatusBarJilu;
    QMenu *PopupMenu1;
    std::unique_ptr<TADOQuery> tblvkejiezhangjilu; // the checked-out stays found, read-only
    std::unique_ptr<TDataSource> dslvkejiezhangjilu;
    QWidget *HostForm() const { return m_hostForm; }
    void tbnChaXunClick();
    void tbnLvKeZiLiaoClick();
    void tbnCopyInfoClick();
    void tbnCloseClick();
    void ComboBoxFieldChange();
    void CriteriaChanged();

    void PrepareFromGuest();
    void FillValueSuggestions(const QString &column);

    std::unique_ptr<Ui::TfrmHistoryGuest> ui;
    TDataSet *m_guests;
    QWidget *m_hostForm;
    bool m_mdiChild;
    TTraceInfo *m_trace = nullptr;
};

// The history window while it exists, else null.
TfrmHistoryGuest *frmHistoryGuest();
// Opens the history as an MDI child of the desk over the in-house stays (an existing one is closed first).
void ShowGuestHistory(QWidget *desk, TDataSet *stays);
