/*
 * Lists the deposits of a stay, or of its team, with their sum, and lets the user add and print
 * them. The constructor copies the stay, hands it to Record and opens the list through Record, so
 * one object decides what is shown and is passed to the entry dialog. Adding a deposit ends in
 * Refresh, which reads the list again, renews the sum and informs a holding window. The same class
 * runs as a modal dialog or as an embedded page; window() tells the two apart, being the form
 * itself in the first case and the holder in the second.
 */
#include "cashier/forms/UfrmYaJinJiLu.h"

#include "cashier/forms/UfrmAddYaJinJilu.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmYaJinJiLu.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpYaJinJiLu.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QPointer<TfrmYaJinJiLu> frmYaJinJiLu;
const TColor kMoneyGreen = clMoneyGreen;
} // namespace

TfrmYaJinJiLu::TfrmYaJinJiLu(QWidget *owner, const TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmYaJinJiLu>()), m_stay(stay)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A team number other than 0 makes this a team list. With 12 the title bar shows the JDDX name
    // and 12; with 0 it shows the stay's djlsh, room and guest.
    const bool team = IsTeam();
    setWindowTitle(team ? QStringLiteral(" 团队押金记录") : QStringLiteral(" 散客押金记录"));

    TitleToolBar = new TQvTitleToolBar(this);
    TitleToolBar->setObjectName(QStringLiteral("TitleToolBar"));
    // In the guest title the first arg call fills %1 and the second fills %2 and %3 in one pass,
    // so a percent sign in a room number is not taken for a place marker.
    const QString title =
        team ? QStringLiteral("接待对象:%1     团队编号:%2  ").arg(m_stay.JDDX.trimmed()).arg(m_stay.Tuandui_id)
             : QStringLiteral("流水号:%1    房间号:%2    旅客姓名:%3    ")
                   .arg(m_stay.djlsh)
                   .arg(m_stay.RoomNum.trimmed(), m_stay.GuestInfo.LvKeName.trimmed());
    TitleToolBar->SetFont(TqvFont(TitleToolBar->font(), clWhite));
    tbnTitle = TitleToolBar->AddButton(QStringLiteral("tbnTitle"), title);
    TitleToolBar->Loaded();
    // Goes to position 0, above whatever the form's layout already holds; the tool bar and the
    // grid are appended below it.
    ui->mainLayout->insertWidget(0, TitleToolBar);

    ToolBar1 =
        BuildToolBar(this, QStringLiteral("ToolBar1"),
                     {{"tbnAddYaJin", "押金记录", "追加押金", [this](QWidget *) { tbnAddYaJinClick(); }},
                      {"tbnRefresh", "刷新", "刷新押金记录，用于网络版。", [this](QWidget *) { Refresh(); }},
                      {"-"},
                      {"tbnPrnCurRec", "当前记录", "打印当前押金记录。", [this](QWidget *) { PrintDeposits(true); }},
                      {"tbnPrnAll", "所有记录", "打印所有押金记录。", [this](QWidget *) { PrintDeposits(false); }},
                      {"-"},
                      {"tbnHelp", "帮助", "帮助", [](QWidget *) { ShowCashierHelp(QStringLiteral("YaJinJiLu")); }},
                      {"tbnClose", "关闭", "关闭", [this](QWidget *) { tbnCloseClick(); }}});
    ui->mainLayout->addWidget(ToolBar1);
    // The actions are looked up by the names given to BuildToolBar above, so this must follow it
    // and the names must agree. tbnAddYaJin is needed later to place the entry dialog under its
    // button.
    tbnAddYaJin = FormAction(this, QStringLiteral("tbnAddYaJin"));
    tbnRefresh = FormAction(this, QStringLiteral("tbnRefresh"));
    tbnPrnCurRec = FormAction(this, QStringLiteral("tbnPrnCurRec"));
    tbnPrnAll = FormAction(this, QStringLiteral("tbnPrnAll"));
    tbnHelp = FormAction(this, QStringLiteral("tbnHelp"));
    tbnClose = FormAction(this, QStringLiteral("tbnClose"));

    // Record must know the stay before it opens the list, as it selects the rows.
    Record.AssignStay(m_stay);
    tbYaJin = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsYaJin = std::make_unique<TDataSource>(tbYaJin.get());
    Record.OpenDepositList(tbYaJin.get(), 0);

    DBGridEhYaJinJiLu = new TDBGridEh(this);
    DBGridEhYaJinJiLu->setObjectName(QStringLiteral("DBGridEhYaJinJiLu"));
    DBGridEhYaJinJiLu->SetReadOnly(true);
    DBGridEhYaJinJiLu->SetOptions((DBGridEhYaJinJiLu->Options() | dgRowSelect) & ~dgEditing);
    DBGridEhYaJinJiLu->SetDataSource(dsYaJin.get());
    static constexpr TqvColumnSpec columns[] = {{"RegTime", "登记时间", 150},
                                                {"djYuan", "登记员", 90},
                                                {"YaJin", "押金", 120, colSum},
                                                {"PayStyle", "支付方式", 110},
                                                {"JDDX", "接待对象", 110}};
    AddGridColumns(DBGridEhYaJinJiLu, columns);
    DBGridEhYaJinJiLu->SetFooterRowCount(1);
    DBGridEhYaJinJiLu->SetFooterColor(kMoneyGreen);
    // The column is found by its field name, so AddGridColumns has to run first.
    DBGridEhYaJinJiLu->FieldColumns(QStringLiteral("YaJin"))->Footer().DisplayFormat =
        QStringLiteral("￥###,###,###,##0.00");
    DBGridEhYaJinJiLu->SumList().SetActive(true);
    DBGridEhYaJinJiLu->setMinimumSize(560, 220);
    ui->mainLayout->addWidget(DBGridEhYaJinJiLu, 1);

    CreateTraceInfo(this);
}

TfrmYaJinJiLu::~TfrmYaJinJiLu()
{
    // The grid is a child widget and is destroyed after the data source member, so it has to let
    // go of it here.
    DBGridEhYaJinJiLu->SetDataSource(nullptr);
    Record.CloseDepositList(tbYaJin.get());
}

void TfrmYaJinJiLu::EmbedInto(QWidget *parent)
{
    // Plain widget flags replace the tool window flags set in the constructor, so the form loses
    // its frame and becomes part of the parent.
    setParent(parent, Qt::Widget);
    if (parent) {
        // An existing layout of the parent is reused; a new one gets no margins, so that the list
        // fills the page.
        if (!parent->layout()) {
            auto *layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(this);
        setAutoFillBackground(false);
    }
    // Needed because setParent hides a widget.
    show();
}

void TfrmYaJinJiLu::tbnAddYaJinClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeYaJin"), QStringLiteral("登记旅客押金")))
        return;
    int newId = 0;
    {
        // The inner block destroys the dialog before the list is refreshed; its new key is copied
        // out beforehand. A cancelled dialog leaves without a refresh.
        TfrmAddYaJinJilu dialog(this, Record, m_stay);
        dialog.adjustSize();
        QWidget *button = ToolBar1->widgetForAction(tbnAddYaJin);
        // Opens under the lower left corner of the button. If the action has no widget on the tool
        // bar, the corner of this window serves instead.
        QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
        FitFormToWorkArea(&dialog, at);
        dialog.move(at);
        if (dialog.exec() == QDialog::Rejected)
            return;
        newId = dialog.NewId();
    }
    Refresh(newId);
}

void TfrmYaJinJiLu::Refresh(int newId)
{
    TqvWaitCursor wait;
    RunGuarded([&] {
        Record.OpenDepositList(tbYaJin.get(), 0);
        if (newId > 0)
            tbYaJin->Locate(QStringLiteral("Id"), newId);
        // Follows the reload, so that the sum in the footer is made from the new rows.
        DBGridEhYaJinJiLu->SumList().RecalcAll();
    });
    // The window that holds this page refreshes its own lists and totals.
    if (QWidget *holder = window(); holder && holder != this) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. The holder has handled it by the time Refresh returns.
        TqvMessageEvent message(WM_QV_REFRESHXIAOFEI);
        QApplication::sendEvent(holder, &message);
    }
}

void TfrmYaJinJiLu::PrintDeposits(bool currentOnly)
{
    TADOQuery *q = tbYaJin.get();
    if (!q->Active())
        return;
    // An id of 0 asks for the whole list. With the current row at Id 37, printing the current
    // record passes 37 and printing everything passes 0; an empty list also gives 0.
    const int id = currentOnly && !q->IsEmpty() ? q->FieldByName(QStringLiteral("Id"))->AsInteger() : 0;
    {
        TqvHiddenWhileNested aside(window());
        RunGuarded([&] { PreviewYaJinJiLu(this, m_stay, id); });
    }
    QvProcessMessages();
}

void TfrmYaJinJiLu::tbnCloseClick()
{
    // As a page this closes the window that holds it, and as a dialog the form itself.
    window()->close();
}

void ShowFrmYaJinJiLu(QWidget *owner, const TRoomOption &stay, const QRect *place)
{
    std::unique_ptr<TfrmYaJinJiLu> form;
    {
        // The wait cursor covers building and placing the form and ends before exec starts to wait
        // for the user.
        TqvWaitCursor wait;
        form = std::make_unique<TfrmYaJinJiLu>(owner, stay);
        frmYaJinJiLu = form.get();
        form->adjustSize();
        // Placed at the point when one is given; otherwise it opens centred on the window it was opened
        // from, as every window does (InstallWindowPlacement).
        if (place) {
            // Just the top left corner of the rectangle counts; its size is ignored.
            QPoint at = place->topLeft();
            FitFormToWorkArea(form.get(), at);
            form->move(at);
        }
    }
    form->exec();
    // Destroyed before the pending messages are processed, so the form and its query are gone by
    // then.
    form.reset();
    QvProcessMessages();
}

QWidget *CreateFrmYaJinJiLu(QWidget *owner, const TRoomOption &stay)
{
    // No smart pointer here: the form is a child of the owner, which deletes it with its other
    // children.
    auto *form = new TfrmYaJinJiLu(owner, stay);
    frmYaJinJiLu = form;
    form->EmbedInto(owner);
    return form;
}
