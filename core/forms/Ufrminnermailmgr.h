#pragma once
// The operator's mail box ("… 的内部邮箱管理"): the inbox and the sent box, chosen in the tree on the left,
// each a grid over its own query with the current mail below it. Reading, marking read, deleting,
// answering and resending go through the mail operations of core/Uqvinnermailthread.h; composing opens
// the compose dialog (Ufrminnermailsend.h). A singleton MDI child opened by ShowFrmInnerMailMgr.
#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmInnerMailMgr;
}
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TADOQuery;
class TDBGridEh;
class TDataSource;
class TqvInnerMail;

class TfrmInnerMailMgr : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInnerMailMgr(QWidget *owner = nullptr);
    ~TfrmInnerMailMgr() override;

private:
    QTreeWidget *TreeViewMailOpt;
    QTabWidget *PageControl1;
    QWidget *TabSheetRecvd, *TabSheetSended;
    QToolButton *tbnRecvdTitle, *tbnSendedTitle;
    QToolBar *ToolBarRecv = nullptr, *ToolBarSend = nullptr;
    TDBGridEh *DBGridEhRecvRecord, *DBGridEhSendRecord;
    QMenu *PopupMenu1 = nullptr;
    std::unique_ptr<TADOQuery> adoQueryRecv, adoQuerySend;
    std::unique_ptr<TDataSource> dsRecv, dsSend;
    // The pages as they are shown: the title, the focus, the box opened for the logged-in operator.
    void TabSheetRecvdShow();
    void TabSheetSendedShow();
    // The node of the tree chosen: its page.
    void TreeViewMailOptClick();
    void tbnRecvRefreshClick();
    void tbnSendedRefreshClick();
    void tbnSetAsReadClick();
    void tbnDelRecvRecordClick();
    void tbnDelSendRecordClick();
    void tbnReplyClick();
    void tbnReSendClick();
    void tbnSendNewMailClick();
    void ToolButton1Click();

    void BuildToolBars();
    void BuildNavigator();
    void SetupGrid(TDBGridEh *grid, TDataSource *source);
    void DrawStateCell(const QRect &rect, int dataCol, class TColumnEh *column, int state);
    // The mailId of the grid's selected rows that are still there.
    QList<int> SelectedMailIds(TDBGridEh *grid);
    bool DeleteSelected(TDBGridEh *grid, bool inbox);
    // The compose dialog for the box's current mail (reply or resend), then the view refreshed.
    void AnswerCurrentMail(TADOQuery *box, int mode, TDataSource *refresh);
    std::unique_ptr<Ui::TfrmInnerMailMgr> ui;
    std::unique_ptr<TqvInnerMail> m_mail;
};

// Opens the logged-in operator's mail box (brings an open one to the front); nothing without a login.
void ShowFrmInnerMailMgr(QWidget *owner);
// Closes the mail box when it is open.
void CloseFrmInnerMailMgr();
TfrmInnerMailMgr *InnerMailMgrWindow();
