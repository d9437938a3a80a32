/*
 * Paints a captioned panel, mirrors its font and colour in an option object, and moves it between
 * a site and a tool window of its own. Colour changes run both ways through the option's OnChange,
 * and the equality tests in both setters end the circle. A non-null m_host means floating:
 * ManualFloat sets it, and ManualDock clears it before giving the window up.
 */
#include "ui/Uqvpanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

void TqvPanelOpt::SetBackColor(TColor color)
{
    if (color == m_backColor)
        return;
    const TColor previous = m_backColor;
    // Stored before the call, because the panel's handler reads the new colour back through
    // BackColor().
    m_backColor = color;
    if (OnChange)
        OnChange(this, previous);
}

// The window a floating panel lives in; it tells the panel when it goes.
class TqvFloatHost : public QWidget {
public:
    TqvFloatHost(TqvPanel *panel, QWidget *owner) : QWidget(owner, Qt::Tool), m_panel(panel) {}
    ~TqvFloatHost() override
    {
        // This runs before QWidget deletes its children, so a panel still inside finds m_host null
        // in its own destructor and leaves the dying window alone.
        if (m_panel)
            m_panel->m_host = nullptr;
    }

private:
    QPointer<TqvPanel> m_panel;
};

TqvPanel::TqvPanel(QWidget *parent) : QFrame(parent), m_opt(new TqvPanelOpt(this))
{
    m_opt->OnFontChange = [this](QObject *) { SetFont(m_opt->Font()); };
    m_opt->OnChange = [this](QObject *, TColor) { SetColor(m_opt->BackColor()); };
    setFrameShape(QFrame::NoFrame);
}

TqvPanel::~TqvPanel()
{
    // The option is a child object and outlives this destructor's body, so its handlers must no
    // longer reach the panel.
    m_opt->OnFontChange = nullptr;
    m_opt->OnChange = nullptr;
    if (m_host) {
        // The floating window goes with the panel.
        m_host->removeEventFilter(this);
        m_host->hide();
        m_host->deleteLater();
    }
}

void TqvPanel::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_opt->SetBackColor(color);
    update();
}

void TqvPanel::SetFont(const TqvFont &font)
{
    m_opt->TakeControlFont(*this, m_fontColor, font);
    update();
}

void TqvPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TqvPanel::SetShowCaption(bool show)
{
    m_showCaption = show;
    update();
}

void TqvPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_opt->SetFont(Font());
}

void TqvPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(m_color));
    if (m_showCaption && !m_caption.isEmpty()) {
        painter.setPen(ColorToQColor(m_fontColor));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
    // The base class opens its own painter on this widget, and only one may be active at a time.
    painter.end();
    QFrame::paintEvent(event);
}

void TqvPanel::ManualFloat(const QRect &screenRect)
{
    if (!m_host) {
        // The panel's present top-level window becomes the owner, so the floating window is
        // destroyed along with it.
        QWidget *owner = window() != this ? window() : nullptr;
        auto *host = new TqvFloatHost(this, owner);
        host->setObjectName(objectName() + QStringLiteral("FloatHost"));
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QWidget *site = parentWidget(); site && site->layout())
            site->layout()->removeWidget(this);
        setParent(host);
        layout->addWidget(this);
        host->installEventFilter(this);
        m_host = host;
    }
    m_host->setGeometry(screenRect);
    setVisible(true);
    if (OnFloating)
        OnFloating(this);
}

void TqvPanel::ShowFloatDlg(const QString &caption)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(width(), height());
    const int left = (screenSize.width() - width()) / 2;
    // A panel 300 high on a screen 1080 high gets top 390.
    const int top = (screenSize.height() - height()) / 2;
    ManualFloat(QRect(left, top, width(), height()));
    // An OnFloating handler may have docked the panel again, leaving no window to show.
    if (Floating() && m_host) {
        m_host->setWindowTitle(caption);
        m_host->show();
    }
    setVisible(true);
}

void TqvPanel::ManualDock(QWidget *site)
{
    QPointer<QWidget> host = m_host;
    // Clearing m_host and removing the filter first keeps OnHide from firing for a docking. The
    // panel must also leave the window before that is deleted, or it would be deleted as its
    // child.
    m_host = nullptr;
    if (host)
        host->removeEventFilter(this);
    setParent(site);
    if (site && site->layout())
        site->layout()->addWidget(this);
    setVisible(true);
    if (host)
        host->deleteLater();
}

bool TqvPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // Closing a window also hides it, so calling OnHide for Hide alone avoids a second call on
        // Close.
        if (event->type() == QEvent::Hide && OnHide)
            OnHide(this);
    }
    return QFrame::eventFilter(watched, event);
}
