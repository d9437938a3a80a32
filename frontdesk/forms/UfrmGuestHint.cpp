/*
 * Shows one stay as a label-and-value grid whose content comes from a filler object chosen by
 * kind. The window works on a stay it does not own: SetHintKind swaps the filler, ShowGuest copies
 * and stamps the stay, and both paths end in the same FillGrid call. ShowGuestHint loads a room's
 * stay, computes its charges and feeds the single floating window, which draws from
 * g_floatingStay. Event filters let the borderless window be dragged by its title and hide it when
 * the mouse moves away.
 */
#include "frontdesk/forms/UfrmGuestHint.h"

#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "frontdesk/forms/UGuestHintMgr.h"
#include "frontdesk/forms/ui_UfrmGuestHint.h"
#include "hotel/URoomOption.h"
#include "hotel/UStaySchema.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<TfrmGuestHint> frmGuestHint;
// The window keeps a pointer to its stay, so the caller's object is copied here and need not live
// as long as the window.
TRoomOption g_floatingStay; // the stay of the floating window
const QColor kFormColor(128, 128, 255);
} // namespace

TfrmGuestHint::TfrmGuestHint(QWidget *owner, bool autoHide, TRoomOption *stay)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmGuestHint>()), m_stay(stay), m_autoHide(autoHide)
{
    ui->setupUi(this);
    PanelTitle = ui->PanelTitle;
    LabelTitle = ui->LabelTitle;
    tbnClose = ui->tbnClose;
    StringGrid1 = ui->StringGrid1;
    resize(265, 323);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColor);
    setPalette(pal);
    LabelTitle->setStyleSheet(QStringLiteral("color: white;"));
    StringGrid1->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(245,245,245); }"));
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(tbnClose, &QToolButton::clicked, this, &QWidget::hide);
    PanelTitle->installEventFilter(this);
    LabelTitle->installEventFilter(this);
    // Mouse moves outside the window go to other widgets, so the filter has to sit on the
    // application.
    if (autoHide)
        qApp->installEventFilter(this);
    SetHintKind(0);
}

TfrmGuestHint::~TfrmGuestHint()
{
    if (m_autoHide)
        qApp->removeEventFilter(this);
}

QString TfrmGuestHint::Title() const
{
    return LabelTitle->text();
}

void TfrmGuestHint::SetHintKind(int kind)
{
    m_kind = kind >= 0 && kind <= 2 ? kind : 0;
    m_hintMgr.reset();
    m_hintMgr = TGuestHintMgr::Create(m_kind);
    // A serial of 0 or less draws nothing, so such a window waits for its first ShowGuest.
    if (m_stay && m_stay->djlsh > 0)
        ShowGuest(*m_stay);
}

void TfrmGuestHint::ShowGuest(TRoomOption &stay)
{
    if (&stay != m_stay)
        *m_stay = stay;
    // Kinds 1 and 2 show checked-out stays, whose own jzTime must not be replaced by the current
    // time.
    if (m_kind == 0 && dmConnect)
        m_stay->jzTime = dmConnect->GetServerTime();
    LabelTitle->setText(QStringLiteral("旅客信息 No: %1 ").arg(m_stay->djlsh));
    m_hintMgr->FillGrid(StringGrid1, m_stay);
}

void TfrmGuestHint::SetTitleVisible(bool visible)
{
    PanelTitle->setVisible(visible);
}

void TfrmGuestHint::SetCloseVisible(bool visible)
{
    tbnClose->setVisible(visible);
}

void TfrmGuestHint::DockInto(QWidget *panel)
{
    setWindowFlags(Qt::Widget);
    setParent(panel);
    // A widget can hold just one layout, so the host's existing one is reused.
    if (!panel->layout()) {
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(this);
    setPalette(panel->palette());
    tbnClose->setVisible(false);
    show();
}

bool TfrmGuestHint::eventFilter(QObject *watched, QEvent *event)
{
    // Moving by the title.
    if ((watched == PanelTitle || watched == LabelTitle) && isWindow()) {
        if (event->type() == QEvent::MouseButtonPress) {
            mousePressEvent(static_cast<QMouseEvent *>(event));
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            mouseMoveEvent(static_cast<QMouseEvent *>(event));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    // Hiding when the mouse leaves: a move anywhere in the program more than 10 pixels outside the window.
    if (m_autoHide && event->type() == QEvent::MouseMove && isVisible() && this == frmGuestHint) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (!frameGeometry().adjusted(-10, -10, 10, 10).contains(at))
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmGuestHint::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isWindow()) {
        m_dragging = true;
        // Measured from the frame's corner because move() places the frame of a top-level window.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TfrmGuestHint::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void ShowGuestHint(QWidget *owner, TRoomOption &stay, QPoint at, bool autoHide, const QDateTime &now)
{
    {
        // The inner block ends the wait cursor before the window is shown, and also when an
        // exception leaves it.
        TqvWaitCursor wait;
        if (!stay.LoadByRoomNum(stay.RoomNum, QLatin1String(stayschema::kInHouse)))
            throw Exception(QStringLiteral("%1 房间没有在住旅客。").arg(stay.RoomNum));
        stay.CalcCharges(false, now);
        if (frmGuestHint)
            frmGuestHint->ShowGuest(stay);
        else {
            // The copy must come first: the constructor already draws this stay through
            // SetHintKind. Owner and autoHide count only at this creation; later calls just refill
            // the window.
            g_floatingStay = stay;
            frmGuestHint = new TfrmGuestHint(owner, autoHide, &g_floatingStay);
            frmGuestHint->setObjectName(QStringLiteral("frmGuestHint"));
        }
    }
    FitFormToWorkArea(frmGuestHint, at);
    ShowTopMostNoActivate(frmGuestHint);
    QvProcessMessages();
}

TfrmGuestHint *FloatingGuestHint()
{
    return frmGuestHint;
}
