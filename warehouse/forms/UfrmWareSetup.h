#pragma once
// The goods catalogue set-up "商品资料设置": categories on the left (added, renamed and deleted through the
// small dialog TfrmAddWareKind), the items of the current category on the right, edited in the grid and
// saved with "应用". It is docked into the goods page of the hotel settings window, or shown modally from
// the goods picker.
//
// The window owns its two queries (the categories, and the items following the current category); an
// item is posted through its before-post check CheckxfDetailBeforePost, and a refused post is shown at the
// grid with the row kept in edit. Closing with a pending item asks whether to save it or discard it.
//
//     TfrmWareSetup *page = CreateFrmWareSetup(panel);     // docked: the panel's layout takes it
//     ShowWareSetupModal(owner);                            // modal, returns when it is closed
#include "core/UqvRefusal.h"
#include "core/forms/UqvInputBox.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmWareSetup;
}
class QAction;
class QToolBar;
class TADOQuery;
class TDBGridEh;
class TDataSource;
class TxfKind;

class TfrmWareSetup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWareSetup(QWidget *owner);
    ~TfrmWareSetup() override;

    // A pending item: asked to save or discard (ResolvePendingRow); true when nothing is pending any more.
    bool ResolvePending();

    // The dialog that edits a category name (tests replace it): true on "确定" with the name in kind.
    std::function<bool(const QString &caption, TxfKind &kind, int kindId)> ExecuteKindDialog;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridEhXfKind, *DBGridEhXfDetail;
    QToolBar *ToolBarXfKind, *ToolBarXfDetail;
    QAction *tbnTitle;
    std::unique_ptr<TADOQuery> adoxfKindSet; // the categories
    std::unique_ptr<TDataSource> dsxfKindSet;
    std::unique_ptr<TADOQuery> adoxfDetailSet; // the items of the current category
    std::unique_ptr<TDataSource> dsxfDetailSet;
    void tbnNewKindClick();
    void tbnModifyXfKindClick();
    void tbnDelKindClick();
    void tbnNewXfDetailClick();
    void tbnApplyDetailClick();
    void tbnCancelDetailClick();
    void tbnDelXfDetailClick();

    void BuildToolBars();
    void CreateDataSets();
    void SetUpKindGrid();
    void SetUpDetailGrid();
    void ShowKindTitle();
    void ReopenKinds(int kindId);
    void RequestClose();

    std::unique_ptr<Ui::TfrmWareSetup> ui;
    friend void ShowWareSetupModal(QWidget *owner);
    QPointer<QDialog> m_host; // the modal frame when shown from the picker
};

// The category name dialog "新增商品类别" / "修改商品类别", the program's input box: the edit (EditWareKind) shows
// the kind's name; "确定" takes the edit's trimmed text into the kind once the check (when given) accepts it,
// else the check's refusal shows as a balloon at the edit and the dialog stays open; "取消" leaves the kind
// unchanged.
class TfrmAddWareKind : public TqvInputBox {
    Q_OBJECT
public:
    TfrmAddWareKind(QWidget *owner, TxfKind *kind, std::function<TqvRefusal(const QString &)> check = {});
};

// The set-up docked into the owner (a panel); it frees itself when closed.
TfrmWareSetup *CreateFrmWareSetup(QWidget *owner);
// The set-up in a modal frame over the owner; returns when it is closed.
void ShowWareSetupModal(QWidget *owner);
// The set-up window made last while it exists, else null.
TfrmWareSetup *frmWareSetup();
