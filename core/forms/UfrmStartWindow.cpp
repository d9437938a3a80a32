/*
 * Shows a splash window during start-up, with either the product title and version or the
 * reseller's picture, and a progress panel over both. ShowStartWindow() creates and paints it, and
 * CloseStartWindow() destroys it. Start-up work may run without returning to the event loop, so
 * ShowProgress() paints and handles events itself. An event filter on the application watches
 * other windows open and close, and hides this one while a window that would lie beneath it is
 * visible.
 */
#include "core/forms/UfrmStartWindow.h"

#include "core/Uqvappbase.h"
#include "core/Uqvoemmgr.h"
#include "platform/Exception.h"
#include "ui/Ufrmprogress.h"
#include "ui/Uqvcolor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<TfrmStartWindow> frmStartWindow;
} // namespace

TfrmStartWindow *FrmStartWindow()
{
    return frmStartWindow;
}

namespace {
// One pixel larger each way than the 520x320 picture that the reseller window previews.
constexpr int kWidth = 521;
constexpr int kHeight = 321;
// The labels of the two hardware models put in front of the version.
constexpr char16_t kModelALabel[] = u"A型";
constexpr char16_t kModelBLabel[] = u"B型";
} // namespace

TfrmStartWindow::TfrmStartWindow(QWidget *owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStartWindow"));
    // Closing just hides the window; the object lives on until CloseStartWindow() deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);

    LabelTitle = new QLabel(this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(30);
    title.setBold(true);
    LabelTitle->setFont(title);
    LabelTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    QFont version(QStringLiteral("宋体"));
    version.setPixelSize(14);
    LabelVersion->setFont(version);
    LabelVersion->setStyleSheet(QStringLiteral("color: #e0f0f0; background: transparent;"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();

    // A missing picture is normal and leaves the title and version visible. A file that is there
    // but cannot be decoded throws out of the constructor.
    TQvStartGraph graph;
    const QString picture = graph.ReadFileName();
    if (!picture.isEmpty() && QFileInfo(picture).isFile()) {
        QImageReader reader(picture);
        const QImage image = reader.read();
        if (image.isNull())
            throw Exception(QStringLiteral("%1: %2").arg(picture, reader.errorString()));
        LabelTitle->hide();
        LabelVersion->hide();
        // Inset by one pixel on each side, 519x319 at (1, 1), so the raised edge drawn by
        // paintEvent() stays visible around the picture.
        Image1->setGeometry(1, 1, kWidth - 2, kHeight - 2);
        Image1->setAlignment(Qt::AlignCenter);
        Image1->setScaledContents(false);
        Image1->setPixmap(QPixmap::fromImage(image));
        Image1->show();
        m_picture = true;
    }

    LabelTitle->setText(g_App ? g_App->GetProductTitle() : QString());
    LabelVersion->setText(VersionLine());
    // The labels must have their final size before they are centred. A title 301 wide goes to x =
    // 260 - 150 = 110; with a height of 36 the version line sits at y = 112 + 36 + 18 = 166.
    LabelTitle->adjustSize();
    LabelVersion->adjustSize();
    LabelTitle->move(kWidth / 2 - LabelTitle->width() / 2, 112);
    LabelVersion->move(kWidth / 2 - LabelVersion->width() / 2, 112 + LabelTitle->height() + 18);
    // Built after Image1, since Qt stacks later children above earlier ones and the panel has to
    // cover the picture.
    BuildProgressPanel();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    // The windows start-up asks in (the connection settings, the account sets, a message) come first.
    qApp->installEventFilter(this);
}

void TfrmStartWindow::BuildProgressPanel()
{
    // Below the version, over the picture too; a darker ground keeps the white text legible on either.
    PanelProgress = new QFrame(this);
    PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
    PanelProgress->setStyleSheet(QStringLiteral("#PanelProgress { background: rgba(0, 0, 0, 90); border-radius: 3px; }"
                                                "QLabel { color: white; background: transparent; }"));
    // Gives x 16, y 221, width 489 and height 84. The panel ends at 305, which leaves the same 16
    // pixels below it as at the sides.
    PanelProgress->setGeometry(16, kHeight - 100, kWidth - 32, 84);
    auto *rows = new QVBoxLayout(PanelProgress);
    rows->setContentsMargins(10, 6, 10, 8);
    rows->setSpacing(6);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    LabelProgress = new QLabel(PanelProgress);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setFont(font);
    LabelProgress->setWordWrap(true);
    LabelProgress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rows->addWidget(LabelProgress, 1);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    GaugeProgress = new TqvGauge(PanelProgress);
    GaugeProgress->setObjectName(QStringLiteral("GaugeProgress"));
    GaugeProgress->setFixedHeight(17);
    bar->addWidget(GaugeProgress, 1);
    LabelProgressCount = new QLabel(PanelProgress);
    LabelProgressCount->setObjectName(QStringLiteral("LabelProgressCount"));
    LabelProgressCount->setFont(font);
    LabelProgressCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(LabelProgressCount);
    rows->addLayout(bar);
    PanelProgress->hide();
}

// Expects to be called repeatedly from running work, once per step. It handles events before it
// returns, so posted calls, StepAsideForAskingWindows() among them, can run inside it.
void TfrmStartWindow::ShowProgress(const QString &text, int done, int total)
{
    LabelProgress->setText(text);
    LabelProgressCount->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
    // The range is set again only when the total changes; within one run just the position moves.
    if (GaugeProgress->MaxValue() != total)
        GaugeProgress->SetRange(0, total);
    GaugeProgress->SetProgress(done);
    PanelProgress->show();
    // Laid out and painted now (a posted update would wait for the next call); then the desktop's requests and
    // the posted events. Timers wait with keys and clicks: no other work (a timed backup) starts in the middle.
    PanelProgress->layout()->activate();
    PanelProgress->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

void TfrmStartWindow::HideProgress()
{
    PanelProgress->hide();
}

// Installed on the application, so it sees the events of other objects too. It reacts to top-level
// windows and dialogs alone; menus, tooltips and child widgets are passed over. The event itself
// goes on to its receiver.
bool TfrmStartWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // isWidgetType() has to hold before the static_cast below, as the filter also receives objects
    // that are not widgets.
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Destroy) && watched != this &&
        watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType kind = widget->windowType();
        if (widget->isWindow() && (kind == Qt::Window || kind == Qt::Dialog))
            QMetaObject::invokeMethod(this, &TfrmStartWindow::StepAsideForAskingWindows, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Skips windows that stay on top, which show above the start window without its help. The kind
// test matches the one in eventFilter(), so what triggers a check is also what the check counts.
bool TfrmStartWindow::AWindowAsks() const
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        const Qt::WindowType kind = w->windowType();
        if ((kind == Qt::Window || kind == Qt::Dialog) && !(w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

void TfrmStartWindow::StepAsideForAskingWindows()
{
    // A window on top of all others (the login, a message box) shows over the start window anyway; any other
    // window would open under it, so the start window steps aside while one is open and comes back after.
    if (AWindowAsks()) {
        // The flag is set only if the window was visible, so one hidden for another reason is not
        // brought back. With two windows open, the first hides it, the second changes nothing, and
        // it returns when the last one has closed.
        if (isVisible()) {
            hide();
            m_steppedAside = true;
        }
    } else if (m_steppedAside) {
        m_steppedAside = false;
        show();
    }
}

// Clears the shared pointer before the base class destructors run, so that FrmStartWindow() does
// not return a window being destroyed.
TfrmStartWindow::~TfrmStartWindow()
{
    if (frmStartWindow == this)
        frmStartWindow = nullptr;
}

// Each label is put in front of the text so far. With both options set, a version 1.2 reads "B型 A型
// 1.2". Without g_App the line is empty.
QString TfrmStartWindow::VersionLine()
{
    if (!g_App)
        return QString();
    QString text = g_App->GetShortVersionText();
    if (g_App->HasRunOpt(roModelA))
        text = QString::fromUtf16(kModelALabel) + QLatin1Char(' ') + text;
    if (g_App->HasRunOpt(roModelB))
        text = QString::fromUtf16(kModelBLabel) + QLatin1Char(' ') + text;
    return text;
}

// Draws the ground first and the edge over it; the labels, the picture and the panel are child
// widgets and paint themselves on top.
void TfrmStartWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Background: teal at the top to the desktop colour at the bottom; then a raised edge.
    m_draw.GradientFillRect(painter, rect(), static_cast<TColor>(0x808000), clBackground, 1);
    QRect edge = rect();
    Frame3D(painter, edge, clBtnHighlight, clBtnShadow, 1);
}

void TfrmStartWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
}

// Reuses an existing window. The repaint() draws it at once, without waiting for an event loop
// that start-up may not have reached. Keys and clicks are held back, but timers can fire here,
// unlike in ShowProgress().
void ShowStartWindow()
{
    if (!frmStartWindow)
        frmStartWindow = new TfrmStartWindow();
    frmStartWindow->show();
    frmStartWindow->raise();
    frmStartWindow->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Can be called when no window exists, since deleting a null pointer does nothing.
void CloseStartWindow()
{
    delete frmStartWindow;
    frmStartWindow = nullptr;
}
