#pragma once
// The supplier set-up "供货商设置": the suppliers of Vender in an editable grid with the note of the current
// one below it; docked into the hotel settings window. A row is checked before it is posted
// (CheckVenderBeforePost: a name is required, a new row gets its VenderId); a refusal is shown at the
// grid and the row stays in edit. A row is posted when the operator leaves it in the grid and when the window
// closes (the settings window's "退出设置" closes it too); a refused row keeps the window open.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmVenderSetup;
}
class QToolBar;
class TADOQuery;
class TDBGridEh;
class TDBMemo;
class TDataSource;

class TfrmVenderSetup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVenderSetup(QWidget *owner);
    ~TfrmVenderSetup() override;

    // Posts a changed supplier row (an untouched new one is dropped); false when the post was refused.
    bool PostPending();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridEh1;
    TDBMemo *DBMemo1;
    QToolBar *ToolBarVender;
    std::unique_ptr<TADOQuery> adoVender;
    std::unique_ptr<TDataSource> dsVender;
    void tbnNewClick();
    void tbnDeleteClick();

    std::unique_ptr<Ui::TfrmVenderSetup> ui;
};

// The set-up docked into the owner (a panel); it frees itself when closed.
TfrmVenderSetup *CreateFrmVenderSetup(QWidget *owner);
// The window while it exists, else null.
TfrmVenderSetup *frmVenderSetup();
