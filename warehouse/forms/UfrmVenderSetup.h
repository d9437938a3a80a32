#pragma once
// The supplier set-up "供货商设置": the suppliers of Vender in an editable grid with the note of the current
// one below it; docked into the hotel settings window. A row is checked before it is posted
// (CheckVenderBeforePost: a name is required, a new row gets its VenderId); a refusal is shown at the
// grid and the row stays in edit. Closing with a pending row asks whether to save it or discard it.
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

    TDBGridEh *DBGridEh1;
    TDBMemo *DBMemo1;
    QToolBar *ToolBarVender;
    std::unique_ptr<TADOQuery> adoVender;
    std::unique_ptr<TDataSource> dsVender;

    void tbnNewClick();
    void tbnDeleteClick();
    // A pending supplier: asked to save or discard; true when nothing is pending any more.
    bool ResolvePending();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmVenderSetup> ui;
};

// The set-up docked into the owner (a panel); it frees itself when closed.
TfrmVenderSetup *CreateFrmVenderSetup(QWidget *owner);
// The window while it exists, else null.
TfrmVenderSetup *frmVenderSetup();
