/*
 * Shows the logged-in operator's received and sent mail as two pages, each with a grid and bound
 * detail fields on one data source over one query. A click in the tree sets the page index, and
 * the page change then opens that page's box; when the inbox is already the current page, the
 * constructor opens it itself. Marking and deleting turn the grid's selection into mail ids, while
 * replying and resending load the current row into a mail object; after each of them the box is
 * refreshed. A weak pointer holds the single window for the show and close functions.
 */
#include "core/forms/Ufrminnermailmgr.h"

#include "core/UDataSetHelpers.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvinnermailthread.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrminnermailsend.h"
#include "core/forms/ui_Ufrminnermailmgr.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// Does not own the window. It turns null by itself when the window is destroyed, so no code has to
// reset it.
QPointer<TfrmInnerMailMgr> frmInnerMailMgr;

// Indexes into ImageListMenu16. The inbox node and the new-mail mark in the grid use the same
// picture, 89.
constexpr int kNewMailImage = 89;
constexpr int kInboxImage = 89;
constexpr int kSentBoxImage = 48;

// The navigator's drawing: the selected node in the highlight colour over its whole row, its picture at
// the left and its text in white; the others as usual.
class TMailNavigatorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes over the whole drawing of a selected node, so the picture, font and shortening of the
    // text that the base class would handle are done here by hand.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!(option.state & QStyle::State_Selected))
            return QStyledItemDelegate::paint(painter, option, index);
        const QRect row = option.rect;
        painter->save();
        // The background goes first, as it would cover a picture or text drawn before it.
        painter->fillRect(row, ColorToQColor(clHighlight));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const int imageSize = 16;
        if (!icon.isNull())
            icon.paint(painter,
                       QRect(row.left() + 2, row.top() + (row.height() - imageSize) / 2, imageSize, imageSize));
        painter->setPen(Qt::white);
        painter->setFont(option.font);
        // The text starts 22 px from the left: 2 px margin, 16 px picture, 4 px gap. A row 100 px
        // wide leaves 100 - 22 - 2 = 76 px, and the text is shortened to that same width. The
        // indent stays when the node has no picture, so the texts line up.
        const QRect text = row.adjusted(imageSize + 6, 0, -2, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // The view draws its other nodes with the same painter, so the white pen and the font must
        // not stay set.
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Gives each row at least 10 px more than the font's height: a font 15 px high needs 25
        // px, unless the base class already asks for more.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 10));
        return size;
    }
};

// Without the image list the result is a null icon, which the delegate's paint skips.
QIcon MenuImage(int index)
{
    return dmImageList ? dmImageList->ImageListMenu16->Icon(index) : QIcon();
}

QString Quoted(const QString &name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}
} // namespace

TfrmInnerMailMgr *InnerMailMgrWindow()
{
    return frmInnerMailMgr.data();
}

// The control pointers have no initial value in the header, so nothing may use them before they
// are copied from ui here. The queries need dmConnect with its connection, and the data sources
// need the queries, hence the order below.
TfrmInnerMailMgr::TfrmInnerMailMgr(QWidget *owner)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmInnerMailMgr>()), m_mail(std::make_unique<TqvInnerMail>())
{
    ui->setupUi(this);
    // Closing destroys the window, so the next ShowFrmInnerMailMgr builds a new one with new
    // queries.
    setAttribute(Qt::WA_DeleteOnClose);
    TreeViewMailOpt = ui->TreeViewMailOpt;
    PageControl1 = ui->PageControl1;
    TabSheetRecvd = ui->TabSheetRecvd;
    TabSheetSended = ui->TabSheetSended;
    tbnRecvdTitle = ui->tbnRecvdTitle;
    tbnSendedTitle = ui->tbnSendedTitle;
    DBGridEhRecvRecord = ui->DBGridEhRecvRecord;
    DBGridEhSendRecord = ui->DBGridEhSendRecord;
    for (QToolButton *title : {tbnRecvdTitle, tbnSendedTitle}) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }

    adoQueryRecv = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    adoQuerySend = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsRecv = std::make_unique<TDataSource>(adoQueryRecv.get());
    dsSend = std::make_unique<TDataSource>(adoQuerySend.get());
    // Each opening (a refresh too) sets up the columns of its box.
    adoQueryRecv->AfterOpen = [](TDataSet *set) {
        // The bound controls are held still while the columns change. The guard lets them go when
        // the function is left, by an exception too, so the grid cannot stay frozen.
        set->DisableControls();
        TqvAtExit enable([set] { set->EnableControls(); });
        TqvInnerMail::SetReceivedDisplay(set);
    };
    adoQuerySend->AfterOpen = [](TDataSet *set) {
        set->DisableControls();
        TqvAtExit enable([set] { set->EnableControls(); });
        TqvInnerMail::SetSentDisplay(set);
    };
    SetupGrid(DBGridEhRecvRecord, dsRecv.get());
    SetupGrid(DBGridEhSendRecord, dsSend.get());
    // Only the inbox gets its own cell drawing; the sent box keeps the grid's.
    DBGridEhRecvRecord->OnDrawColumnCell = [this](TDBGridEh *, const QRect &rect, int dataCol, TColumnEh *column,
                                                  TGridDrawState state) {
        DrawStateCell(rect, dataCol, column, state);
    };
    // Ties each text field below the grids to its box's source. Every name has to be the object
    // name of a TDBText in the form, as the pointer from findChild is used straight away.
    const struct {
        const char *name;
        TDataSource *source;
        const char *field;
    } texts[] = {
        {"DBTextRecvdSendBy", dsRecv.get(), "mailSendBy"},   {"DBTextRecvdRecvBy", dsRecv.get(), "mailRecvBy"},
        {"DBTextRecvdMailTitle", dsRecv.get(), "mailTitle"}, {"DBTextSendedSendBy", dsSend.get(), "mailSendBy"},
        {"DBTextSendedRecvBy", dsSend.get(), "mailRecvBy"},  {"DBTextSendedMailTitle", dsSend.get(), "mailTitle"}};
    for (const auto &t : texts) {
        auto *text = findChild<TDBText *>(QLatin1String(t.name));
        text->SetDataSource(t.source);
        text->SetDataField(QLatin1String(t.field));
    }
    ui->DBRichEditRecvdInfo->SetDataSource(dsRecv.get());
    ui->DBRichEditRecvdInfo->SetDataField(QStringLiteral("mailInfo"));
    ui->DBRichEditSendedInfo->SetDataSource(dsSend.get());
    ui->DBRichEditSendedInfo->SetDataField(QStringLiteral("mailInfo"));
    for (TDBMemo *memo : {ui->DBRichEditRecvdInfo, ui->DBRichEditSendedInfo})
        memo->SetReadOnly(true);
    // Qt takes the two numbers as weights for the space there is: 780 px would be split into about
    // 480 and 300.
    for (auto *splitter : {ui->RecvdSplitter, ui->SendedSplitter})
        splitter->setSizes({320, 200});

    BuildToolBars();
    // The lambda looks at the current page each time it is called, so it answers with the bar of
    // the page showing at that moment. The bars must exist by then, so they are built first.
    PopupMenu1 = AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] {
        return QList<QWidget *>{PageControl1->currentWidget() == TabSheetSended ? ToolBarSend : ToolBarRecv};
    });

    const QString name = g_LoginUser.strName;
    setWindowTitle(Quoted(name) + QStringLiteral(" 的内部邮箱管理"));
    // A view does not take ownership of its delegate; the tree as parent is what frees it.
    TreeViewMailOpt->setItemDelegate(new TMailNavigatorDelegate(TreeViewMailOpt));
    connect(TreeViewMailOpt, &QTreeWidget::itemClicked, this,
            [this] { RunGuarded([this] { TreeViewMailOptClick(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        RunGuarded([this] {
            if (PageControl1->currentWidget() == TabSheetSended)
                TabSheetSendedShow();
            else
                TabSheetRecvdShow();
        });
    });
    BuildNavigator();
    if (PageControl1->currentWidget() == TabSheetRecvd) // already the page: no change to report
        TabSheetRecvdShow();
    SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

// The queries and sources are members and go as soon as this body ends, whereas the grids are
// child widgets that live on until QWidget's destructor. Detached here, they no longer refer to a
// freed source. The sources are declared after the queries and are therefore destroyed before
// them.
TfrmInnerMailMgr::~TfrmInnerMailMgr()
{
    // The views go before their queries.
    DBGridEhRecvRecord->SetDataSource(nullptr);
    DBGridEhSendRecord->SetDataSource(nullptr);
}

// The common list style comes first, since the options below are built on what it leaves set:
// whole rows, several at a time, still marked without the focus, and no editing.
void TfrmInnerMailMgr::SetupGrid(TDBGridEh *grid, TDataSource *source)
{
    SetupListGridStyle(grid);
    grid->SetFooterRowCount(0);
    grid->SetReadOnly(true);
    grid->SetOptions((grid->Options() | dgRowSelect | dgMultiSelect | dgAlwaysShowSelection) &
                     ~(dgEditing | dgConfirmDelete));
    grid->SetDataSource(source);
}

void TfrmInnerMailMgr::BuildToolBars()
{
    ToolBarRecv =
        BuildToolBar(this, QStringLiteral("ToolBarRecv"),
                     {{"tbnRecvRefresh", "刷新", "刷新收件箱", [this](QWidget *) { tbnRecvRefreshClick(); }},
                      {"tbnSendNewMail", "发新邮件", "发送新邮件", [this](QWidget *) { tbnSendNewMailClick(); }},
                      {"tbnSetAsRead", "设置为已读", "设置为已读后，系统消息窗口不再提示该来信。",
                       [this](QWidget *) { tbnSetAsReadClick(); }},
                      {"tbnReply", "回复来信", "回复选择的来信。", [this](QWidget *) { tbnReplyClick(); }},
                      {"tbnDelRecvRecord", "删除", "删除选择的信件。", [this](QWidget *) { tbnDelRecvRecordClick(); }},
                      {"-", "", "", {}},
                      {"tbnRecvBoxClose", "退出", "退出内部信箱。", [this](QWidget *) { close(); }}});
    ToolBarSend =
        BuildToolBar(this, QStringLiteral("ToolBarSend"),
                     {{"tbnSendedRefresh", "刷新", "刷新", [this](QWidget *) { tbnSendedRefreshClick(); }},
                      {"ToolButton1", "发新邮件", "发送新邮件", [this](QWidget *) { ToolButton1Click(); }},
                      {"tbnReSend", "重发邮件", "重新发送选择的邮件", [this](QWidget *) { tbnReSendClick(); }},
                      {"tbnDelSendRecord", "删除", "删除选择的邮件", [this](QWidget *) { tbnDelSendRecordClick(); }},
                      {"-", "", "", {}},
                      {"tbnSendBoxClose", "退出", "退出内部信箱", [this](QWidget *) { close(); }}});
    // Each bar stands under its page's title.
    static_cast<QVBoxLayout *>(TabSheetRecvd->layout())->insertWidget(1, ToolBarRecv);
    // Index 1 is the place after the first item of the page's layout. The cast is unchecked, so
    // both pages need a vertical box layout in the form.
    static_cast<QVBoxLayout *>(TabSheetSended->layout())->insertWidget(1, ToolBarSend);
}

// Makes one node for each page, with the page's index stored in Qt::UserRole; that number is what
// TreeViewMailOptClick goes by. Pages added to the form get a node without a change here.
void TfrmInnerMailMgr::BuildNavigator()
{
    // The tree stands in for the page tabs.
    TreeViewMailOpt->clear();
    const int images[] = {kInboxImage, kSentBoxImage};
    for (int i = 0; i < PageControl1->count(); ++i) {
        auto *node = new QTreeWidgetItem(TreeViewMailOpt, {PageControl1->tabText(i)});
        node->setData(0, Qt::UserRole, i);
        // Page 0 takes the inbox picture; page 1 and any later one take the sent box's, since
        // std::min keeps the index within the array.
        node->setIcon(0, MenuImage(images[std::min(i, 1)]));
    }
    PageControl1->tabBar()->hide();
    if (QTreeWidgetItem *first = TreeViewMailOpt->topLevelItem(0)) {
        // Setting the current item sends no itemClicked, so the handler is called directly to
        // bring the page in line with the tree.
        TreeViewMailOpt->setCurrentItem(first);
        TreeViewMailOptClick();
    }
}

// For the second node the stored index 1 becomes the current page, and currentChanged then runs
// TabSheetSendedShow. A click on the node of the page already showing changes no index and so does
// not open the box again.
void TfrmInnerMailMgr::TreeViewMailOptClick()
{
    if (QTreeWidgetItem *node = TreeViewMailOpt->currentItem())
        PageControl1->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
}

void TfrmInnerMailMgr::TabSheetRecvdShow()
{
    // The name is read at each showing of the page, so title and box belong to the operator logged
    // in at that time.
    const QString name = g_LoginUser.strName;
    tbnRecvdTitle->setText(Quoted(name) + QStringLiteral("的收件箱"));
    DBGridEhRecvRecord->setFocus();
    OpenReceivedBox(*adoQueryRecv, name);
}

void TfrmInnerMailMgr::TabSheetSendedShow()
{
    const QString name = g_LoginUser.strName;
    tbnSendedTitle->setText(Quoted(name) + QStringLiteral("的已发邮件"));
    DBGridEhSendRecord->setFocus();
    OpenSentBox(*adoQuerySend, name);
}

void TfrmInnerMailMgr::tbnRecvRefreshClick()
{
    RefreshDataSource(dsRecv.get(), true);
}

void TfrmInnerMailMgr::tbnSendedRefreshClick()
{
    RefreshDataSource(dsSend.get(), true);
}

// Walks through the selection by moving the query's own cursor, so the box is left on the last row
// visited, not on the row that was current before. With three rows selected and one of them gone,
// two ids come back; the list can also be empty.
QList<int> TfrmInnerMailMgr::SelectedMailIds(TDBGridEh *grid)
{
    TDataSet *set = grid->DataSet();
    QList<int> ids;
    TBookmarkListEh &rows = grid->ShownSelectedRows();
    for (int i = 0; i < rows.Count(); ++i) {
        const TBookmark mark = rows[i];
        if (!set->BookmarkValid(mark))
            continue; // deleted meanwhile
        set->GotoBookmark(mark);
        // m_mail is only a scratch object here: each row overwrites the one before, and the id is
        // all that is kept.
        m_mail->LoadFromDataSet(set);
        ids << m_mail->mailId;
    }
    return ids;
}

void TfrmInnerMailMgr::tbnSetAsReadClick()
{
    // A closed or empty box ends this without a word; only a filled box with nothing selected gets
    // the hint.
    if (!adoQueryRecv->Active() || adoQueryRecv->IsEmpty())
        return;
    // What the grid shows as selected (a row chosen by a plain click too) is what is marked.
    if (DBGridEhRecvRecord->ShownSelectedRows().Count() == 0)
        return QvTell(QStringLiteral("请选择要设置的邮件，Ctrl键+鼠标左键可以进行多选。"));
    if (!QvAsk(QStringLiteral("确认设置所选的邮件为已读状态吗？"), TqvMsgButtons::YesNo))
        return;
    // The ids are collected before the refresh, as the selection's bookmarks refer to the rows as
    // they are loaded now. The mail thread is asked to check last, once the marks are stored; it
    // may not exist.
    MarkMailsRead(SelectedMailIds(DBGridEhRecvRecord));
    tbnRecvRefreshClick();
    if (g_InnerMailThread)
        g_InnerMailThread->CheckNow();
}

// False means that nothing was deleted and the caller need not refresh: no open box, no selection,
// or the question answered with no. `inbox` has to fit `grid`, because it alone decides which
// delete function receives the grid's ids.
bool TfrmInnerMailMgr::DeleteSelected(TDBGridEh *grid, bool inbox)
{
    if (!grid->DataSet() || !grid->DataSet()->Active())
        return false;
    // What the grid shows as selected (a row chosen by a plain click too) is what is deleted.
    if (grid->ShownSelectedRows().Count() == 0) {
        QvTell(QStringLiteral("请选择要删除的邮件，Ctrl键加鼠标左键可以进行多选。"));
        return false;
    }
    if (!QvAsk(QStringLiteral("确认删除所选的邮件吗？"), TqvMsgButtons::YesNo))
        return false;
    const QList<int> ids = SelectedMailIds(grid);
    if (inbox)
        DeleteReceivedMails(ids);
    else
        DeleteSentMails(ids);
    return true;
}

void TfrmInnerMailMgr::tbnDelRecvRecordClick()
{
    if (DeleteSelected(DBGridEhRecvRecord, true)) {
        tbnRecvRefreshClick();
        if (g_InnerMailThread)
            g_InnerMailThread->CheckNow(); // unread mail may have gone with them
    }
}

void TfrmInnerMailMgr::tbnDelSendRecordClick()
{
    if (DeleteSelected(DBGridEhSendRecord, false))
        tbnSendedRefreshClick();
}

// Works on the box's current row, not on the selection: with three rows selected, one mail is
// answered. `mode` is a TfrmInnerMailSend::TMode passed as a number, since this class's header
// does not know that type.
void TfrmInnerMailMgr::AnswerCurrentMail(TADOQuery *box, int mode, TDataSource *refresh)
{
    if (!box->Active() || box->IsEmpty())
        return;
    TqvInnerMail mail;
    mail.LoadFromDataSet(box);
    // The dialog gives back no result, so the box is refreshed after a cancelled one as well.
    ShowMailDialog(this, static_cast<TfrmInnerMailSend::TMode>(mode), mail);
    RefreshDataSource(refresh, true);
}

void TfrmInnerMailMgr::tbnReplyClick()
{
    AnswerCurrentMail(adoQueryRecv.get(), TfrmInnerMailSend::Reply, dsRecv.get());
}

void TfrmInnerMailMgr::tbnReSendClick()
{
    AnswerCurrentMail(adoQuerySend.get(), TfrmInnerMailSend::Resend, dsSend.get());
}

// Differs from ToolButton1Click only in the box refreshed afterwards, the one whose bar holds the
// button. The sent box is opened anew anyway when its page is next chosen.
void TfrmInnerMailMgr::tbnSendNewMailClick()
{
    ShowNewMailDialog(this);
    tbnRecvRefreshClick();
}

void TfrmInnerMailMgr::ToolButton1Click()
{
    ShowNewMailDialog(this);
    tbnSendedRefreshClick();
}

void TfrmInnerMailMgr::DrawStateCell(const QRect &rect, int, TColumnEh *column, int state)
{
    // The state column: a new mail in red (white on the selection) with the envelope beside its text.
    TField *field = column ? column->Field() : nullptr;
    // The grid calls this for every column; leaving here keeps the others as they were drawn.
    if (!field || field->FieldName().compare(QLatin1String("mailState"), Qt::CaseInsensitive) != 0)
        return;
    TGridCanvas *canvas = DBGridEhRecvRecord->Canvas();
    const bool unread = field->AsInteger() == 0;
    // Clears the cell first, so the text below is not drawn over one already there.
    canvas->FillRect(rect);
    if (unread)
        canvas->Font.Color = clRed;
    // Has to follow the red: an unread mail in a selected row is set to red and then to white,
    // while a read one outside the selection keeps the canvas's colour.
    if (state & gdSelected)
        canvas->Font.Color = clWhite;
    const QString text = field->DisplayText();
    canvas->DrawText(rect, text, column->Alignment());
    // An empty box gets no envelope, whatever number its state field gives.
    if (unread && !adoQueryRecv->IsEmpty() && dmImageList && canvas->Painter) {
        // Reckons from the cell's middle, as for centred text: with left 100, width 80 and a text
        // of 30 px, x is 100 + 40 + 15 + 2 = 157, just right of the text.
        const int x = rect.left() + rect.width() / 2 + canvas->TextWidth(text) / 2 + 2;
        dmImageList->ImageListMenu16->Draw(*canvas->Painter, x, rect.top(), kNewMailImage);
    }
}

void ShowFrmInnerMailMgr(QWidget *owner)
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    if (TfrmInnerMailMgr *open = frmInnerMailMgr.data()) {
        // As an MDI child the window sits in a subwindow, which the MDI area has to activate; the
        // calls below act on the mail box itself.
        if (TqvMdiChildMgr *child = MdiChildMgrOf(open); child && child->SubWindow() && MdiArea())
            MdiArea()->setActiveSubWindow(child->SubWindow());
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    TqvWaitCursor wait;
    // The pointer is set only after the constructor has finished, so InnerMailMgrWindow still
    // returns null while the first box is being opened.
    frmInnerMailMgr = new TfrmInnerMailMgr(owner);
    frmInnerMailMgr->show();
}

void CloseFrmInnerMailMgr()
{
    // Nothing is freed here: close() leads to the deletion through WA_DeleteOnClose, and that
    // clears the pointer.
    if (TfrmInnerMailMgr *open = frmInnerMailMgr.data())
        open->close();
}
