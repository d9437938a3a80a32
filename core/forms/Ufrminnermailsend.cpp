/*
 * Composes one internal mail in a frameless modal dialog, blank or filled from an existing mail as
 * a reply or a resend. A draft carries the contents both ways: ShowDraft spreads it over the
 * controls, and Draft gathers it from them for checking and sending. The recipient list depends on
 * the send range, so it is filled after the range is set and before a recipient is chosen. Sending
 * goes through the checks, a question and the search for receivers before anything is stored, and
 * it leaves the dialog open.
 */
#include "core/forms/Ufrminnermailsend.h"

#include "core/ULoginUser.h"
#include "core/Uqvinnermailthread.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/ui_Ufrminnermailsend.h"
#include "ui/Udmimagelist.h"
#include "ui/Ufrmprogress.h"
#include "ui/Ugradientpanel.h"
#include "ui/Uqvcolor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
// Refers to the dialog without owning it; RunMailDialog owns it, and this turns null once the
// dialog is gone.
QPointer<TfrmInnerMailSend> frmInnerMailSend;
constexpr int kComposeImage = 89;
} // namespace

TfrmInnerMailSend *InnerMailSendWindow()
{
    return frmInnerMailSend.data();
}

// `mail` is read only while the constructor runs and may be null. Reply or Resend without a mail
// gives a blank new one.
TfrmInnerMailSend::TfrmInnerMailSend(QWidget *owner, TMode mode, const TqvInnerMail *mail)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmInnerMailSend>())
{
    ui->setupUi(this);
    PanelTitle = ui->PanelTitle;
    Image1 = ui->Image1;
    LabelTitle = ui->LabelTitle;
    SpeedButton1 = ui->SpeedButton1;
    EditMsgTitle = ui->EditMsgTitle;
    RichEditMsgInfo = ui->RichEditMsgInfo;
    ComboBoxMsgSendRange = ui->ComboBoxMsgSendRange;
    ComboBoxRecvBy = ui->ComboBoxRecvBy;
    ComboBoxMsgType = ui->ComboBoxMsgType;
    ComboBoxMsgLevel = ui->ComboBoxMsgLevel;
    btnSend = ui->btnSend;
    btnClose = ui->btnClose;

    PanelTitle->SetqvGradientStartColor(clHighlight);
    PanelTitle->SetqvGradientEndColor(clBtnFace);
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    if (dmImageList)
        Image1->setPixmap(dmImageList->ImageListMenu16->Icon(kComposeImage).pixmap(16, 16));
    for (QWidget *grip :
         {static_cast<QWidget *>(PanelTitle), static_cast<QWidget *>(Image1), static_cast<QWidget *>(LabelTitle)})
        grip->installEventFilter(this);

    BindButtons(this, {{"btnSend", "", "", [this](QWidget *) { btnSendClick(); }},
                       {"btnClose", "", "退出内部信箱", [this](QWidget *) { close(); }},
                       {"SpeedButton1", "", "", [this](QWidget *) { close(); }}});
    connect(ComboBoxMsgSendRange, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { FillRecipients(); }); });

    // Must come before ShowDraft, which picks entries by index and by name and would find none in
    // empty lists.
    FillChoiceLists();
    // The title takes what its column holds; a reply's or copy's title longer than that is shown whole and
    // refused at sending.
    LimitToColumn(EditMsgTitle, QStringLiteral("InnerMailSend"), QStringLiteral("mailTitle"), ui->Label1->text());
    if (mail && mode == Reply) {
        LabelTitle->setText(QStringLiteral("回复邮件"));
        ShowDraft(ReplyDraft(*mail));
    } else if (mail && mode == Resend) {
        LabelTitle->setText(QStringLiteral("重发邮件"));
        ShowDraft(ResendDraft(*mail));
    } else {
        LabelTitle->setText(QStringLiteral("发新邮件"));
    }
    setWindowTitle(LabelTitle->text());
    // The size has to be set before the centring, which reckons with it: the middle of a 560 by
    // 460 window is (279, 229), so over an owner centred at (800, 500) the top left corner goes to
    // (521, 271).
    resize(560, 460);
    // Centred over the owner's window by the program itself, a place the window manager keeps as given. Left
    // to the window manager (as Qt's own centring of a dialog leaves it), a window without a frame was mapped
    // at the corner first and moved then, and Qt took it to stand at 0,0 while it showed centred.
    if (QWidget *over = owner ? owner->window() : nullptr)
        move(over->frameGeometry().center() - rect().center());
}

TfrmInnerMailSend::~TfrmInnerMailSend() = default;

void TfrmInnerMailSend::FillChoiceLists()
{
    // Clearing and refilling the range box would report index changes, each one filling the
    // recipients; blocked, they are filled once, by the call at the end.
    const QSignalBlocker block(ComboBoxMsgSendRange);
    ComboBoxMsgType->clear();
    // Offers the first two types, and below the first three levels. Both parts start at 0, so an
    // index in the box is also the index in the full list of names.
    ComboBoxMsgType->addItems(g_MailTypeNames.mid(0, 2));
    ComboBoxMsgLevel->clear();
    ComboBoxMsgLevel->addItems(g_MailLevelNames.mid(0, 3));
    ComboBoxMsgSendRange->clear();
    ComboBoxMsgSendRange->addItems(g_MailSendRangeNames);
    ComboBoxMsgType->setCurrentIndex(0);
    ComboBoxMsgLevel->setCurrentIndex(0);
    ComboBoxMsgSendRange->setCurrentIndex(0);
    FillRecipients();
}

void TfrmInnerMailSend::FillRecipients()
{
    // The index itself serves as the range value, so g_MailSendRangeNames has to keep the order of
    // the msr constants.
    const int range = ComboBoxMsgSendRange->currentIndex();
    QStringList names;
    FillMailRecipients(range, names);
    ComboBoxRecvBy->clear();
    ComboBoxRecvBy->setEnabled(true);
    ComboBoxRecvBy->addItems(names);
    // For all operators there is nothing to choose: the first entry is set and the box locked.
    // Otherwise the selection is cleared, since Qt selects the first entry added to an empty box
    // and that would pass for the user's choice.
    if (range == msrAllOperators) {
        ComboBoxRecvBy->setCurrentIndex(0);
        ComboBoxRecvBy->setEnabled(false);
    } else {
        ComboBoxRecvBy->setCurrentIndex(-1);
    }
}

// The order matters: FillRecipients clears the recipient, so the draft's recipient can only be set
// after it. With the range's signal blocked, the list is filled once, by the direct call.
void TfrmInnerMailSend::ShowDraft(const TqvMailDraft &draft)
{
    EditMsgTitle->setText(draft.mailTitle);
    ComboBoxMsgType->setCurrentIndex(draft.mailType);
    ComboBoxMsgLevel->setCurrentIndex(draft.mailLevel);
    {
        const QSignalBlocker block(ComboBoxMsgSendRange);
        ComboBoxMsgSendRange->setCurrentIndex(draft.mailSendRange);
    }
    FillRecipients();
    if (draft.mailSendRange != msrAllOperators)
        ComboBoxRecvBy->setCurrentIndex(ComboBoxRecvBy->findText(draft.mailRecvBy)); // -1: no longer listed
    RichEditMsgInfo->setPlainText(draft.mailInfo);
}

// Type, level and range go in as the boxes' indexes, -1 where nothing is chosen, and the recipient
// as its shown text.
TqvMailDraft TfrmInnerMailSend::Draft() const
{
    TqvMailDraft draft;
    draft.mailTitle = EditMsgTitle->text();
    draft.mailInfo = RichEditMsgInfo->toPlainText();
    draft.mailSendRange = ComboBoxMsgSendRange->currentIndex();
    draft.mailRecvBy = ComboBoxRecvBy->currentText();
    draft.mailType = ComboBoxMsgType->currentIndex();
    draft.mailLevel = ComboBoxMsgLevel->currentIndex();
    return draft;
}

void TfrmInnerMailSend::btnSendClick()
{
    // The same draft is checked and later sent, so what is sent is what passed the check.
    const TqvMailDraft draft = Draft();
    if (const TqvRefusal refusal = CheckMailDraft(draft); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    if (const TqvRefusal refusal = CheckColumnBoxes(this); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    if (!QvAsk(QStringLiteral("确认要发送吗？"), TqvMsgButtons::YesNo))
        return;
    // This list only shows whether there is anyone to send to and how long the progress runs, with
    // four receivers giving 5; SendInnerMail gets the draft, not the list.
    const QStringList receivers = MailReceivers(draft);
    if (receivers.isEmpty())
        return; // a department without operators: nothing to send
    int stored = 0;
    {
        // The inner block ends the progress window before the closing message comes up.
        TfrmProgress progress(this, 1, static_cast<int>(receivers.size()) + 1, true);
        stored = SendInnerMail(draft, [&progress](const QString &text) { progress.Step(text, 1); });
    }
    if (stored > 0)
        QvTell(QString::fromUtf16(kMailSentText));
}

// Needed on the picture and the text as well as the panel, as each of them gets its own mouse
// events. For events of other kinds the cast gives null and they go to the base class.
bool TfrmInnerMailSend::eventFilter(QObject *watched, QEvent *event)
{
    // The title panel, its picture and its text drag the window.
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (mouse && (watched == PanelTitle || watched == Image1 || watched == LabelTitle)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                // Keeps the grip point fixed under the mouse: pressed at (530, 280) with the
                // window at (521, 271), the offset is (9, 9), and a move to (600, 300) puts the
                // window at (591, 291).
                m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        case QEvent::MouseMove:
            // The held button is checked too, so a release that never arrived here does not leave
            // the window following the mouse.
            if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
                move(mouse->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInnerMailSend::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A window without a frame of the system: a raised 3D border of its own.
    QPainter painter(this);
    // A one-pixel pen draws the right and bottom lines just outside a rectangle's width and
    // height; one less keeps them inside the window.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(ColorToQColor(clBtnFace));
    painter.drawRect(r);
    // Drawn after the light frame, so that the shadow replaces its bottom and right lines.
    painter.setPen(ColorToQColor(clBtnShadow));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawRect(r.adjusted(1, 1, -1, -1));
}

namespace {
// exec() returns only when the dialog is closed, so the caller's `mail` outlives its use, and the
// dialog is destroyed on leaving. Without a login nothing opens.
void RunMailDialog(QWidget *owner, TfrmInnerMailSend::TMode mode, const TqvInnerMail *mail)
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    std::unique_ptr<TfrmInnerMailSend> dialog(new TfrmInnerMailSend(owner, mode, mail));
    frmInnerMailSend = dialog.get();
    dialog->exec();
}
} // namespace

void ShowNewMailDialog(QWidget *owner)
{
    RunMailDialog(owner, TfrmInnerMailSend::NewMail, nullptr);
}

void ShowMailDialog(QWidget *owner, TfrmInnerMailSend::TMode mode, const TqvInnerMail &mail)
{
    RunMailDialog(owner, mode, &mail);
}
