#pragma once
// The money hand-over list (caption "财务交接"): hand-overs by time range and person, the row's details as
// a hint, deletion after a fresh login and the right DeleteMoneyHandOver, the list or one row printed, and
// a new hand-over through the verification dialog "财务交接验证" (two operators' passwords, checked by the
// operators' hashed login). A new window on every menu choice; each window owns its query.
#include "core/ULoginUser.h"
#include "core/UqvList.h"
#include "hotel/UMoneyHandOver.h"
#include "reports/UpMoneyHandOver.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmMoneyHandOver;
class TfrmMoneyHandOverVerify;
} // namespace Ui
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TADOQuery;
class TDataSource;
class TDBGridEh;

// One item of a hand-over: amount, kind of money, remark.
class TfrmHandOverItem : public QDialog {
    Q_OBJECT
public:
    TfrmHandOverItem(QWidget *owner, TMoneyHandOver &item);
    // The item's amount, kind and remark in the inputs, for a change (a new item starts empty).
    void ShowItem();

private:
    void btnOkClick();
    QLineEdit *EditHandOverMoney = nullptr;
    QComboBox *ComboBoxMoneyKind = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TMoneyHandOver &m_item;
};

class TfrmMoneyHandOverVerify : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoneyHandOverVerify(QWidget *owner);
    ~TfrmMoneyHandOverVerify() override;

    void ResetVerification();
    void RefreshList();

    // Runs an item dialog modally (tests replace it to fill and confirm it).
    std::function<int(TfrmHandOverItem &dialog)> RunItemDialog;

    TqvItems<TMoneyHandOver> Items;
    TLoginUser HandOverUser;
    TLoginUser TakeOverUser;

    std::unique_ptr<Ui::TfrmMoneyHandOverVerify> ui;

private:
    void btnNewClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnHandOverVerfyClick();
    void btnTakeOverVerfyClick();
    QComboBox *ComboBoxHandOverPerson = nullptr;
    QComboBox *ComboBoxTakeOverPerson = nullptr;
    QLineEdit *EditHandOverPassword = nullptr;
    QLineEdit *EditTakeOverPassword = nullptr;
    QTreeWidget *ListViewHandOver = nullptr;
};

class TfrmMoneyHandOver : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMoneyHandOver(QWidget *owner);
    ~TfrmMoneyHandOver() override;

    void QueryHandOvers();
    void Print(bool current);
    QString RowHint(const QPoint &viewportPos);

    // The login asked again before a deletion (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;
    // Runs the verification dialog modally (tests replace it).
    std::function<int(TfrmMoneyHandOverVerify &dialog)> RunVerify;
    // Shows a report (the preview; tests replace it to export it).
    std::function<void(std::shared_ptr<TpMoneyHandOver>)> ShowReport;

    THandOverSearchOpt SearchOpt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tbnAddHandOverClick();
    void tbnDeleteClick();
    QDateEdit *DateFrom = nullptr;
    QDateEdit *DateTo = nullptr;
    QComboBox *ComboBoxField = nullptr;
    QComboBox *ComboBoxJiaoJieRen = nullptr;
    TDBGridEh *DBGridEhHandOver = nullptr;
    std::unique_ptr<TADOQuery> adoMoneyHandOver;
    std::unique_ptr<TDataSource> dsMoneyHandOver;

    std::unique_ptr<Ui::TfrmMoneyHandOver> ui;
    TMoneyHandOver m_row;
};

TfrmMoneyHandOver *ShowFrmMoneyHandOver(QWidget *mainWindow);
