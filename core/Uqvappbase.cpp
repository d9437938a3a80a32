#include "core/Uqvappbase.h"

#include "core/UTraceInfo.h"
#include "core/Uqvcommonfunc.h"
#include "platform/UqvFolders.h"
#include "platform/UqvInstanceGuard.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvtrayicon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

TqvApp *g_App = nullptr;
TqvOnAppMessageHooks g_AppMessageHooks;

namespace {
// --- Settings of the application object ----------------------------------------------------------
// The product titles by product code, one per edition or product of the maker. Start-up always
// selects code 8, the stand-alone guest-room management edition; the other codes belong to editions and
// products this program never selects.
struct ProductTitle {
    int code;
    const char16_t *title;
};
constexpr ProductTitle kProductTitles[] = {
    {1, u"话务计费系统（单机版）"}, {2, u"话务计费系统（网络版）"},  {4, u"酒店管理系统（单机版）"},
    {8, u"客房管理系统（单机版）"}, {16, u"客房管理系统（网络版）"}, {32, u"酒店管理系统（网络版）"},
    {64, u"直拨计费客房管理系统"},  {128, u"话务计费组件"},          {256, u"计费盒管理系统"},
    {512, u"话务数据采集系统"},     {1024, u"酒店管理接口系统"},
};
// The maker's web address and support e-mail address (placeholders under the program's own name).
constexpr char16_t kWebSite[] = u"https://www.vexo.example/";
constexpr char16_t kSupportEmail[] = u"support@vexo.example";

QString WithSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool ValidRunOpt(int option)
{
    return option >= kRunOptFirstBit && option <= kRunOptLastBit;
}
} // namespace

// --- Interface language ----------------------------------------------------------------------------

int GetInterfaceLanguageId()
{
    return static_cast<int>(GetCurrentLocale().Lcid);
}

// --- Helpers ---------------------------------------------------------------------------------------

bool IsSameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - u'a' + u'A');
        if (x != y)
            return false;
    }
    return true;
}

TTraceInfo *CreateTraceInfo(QObject *owner)
{
    return new TTraceInfo(owner);
}

bool IsAnyFormModal()
{
    return QApplication::activeModalWidget() != nullptr;
}

void InitComApartment()
{
    // No COM on Linux: nothing to initialise for the calling thread.
}

// --- TqvApp ----------------------------------------------------------------------------------------

TqvApp::TqvApp()
{
    m_exeFileInfo.Load(GetExeFileName());
    m_tempFolder = WithSlash(QDir::tempPath());
    g_App = this;
    // The operation log names the application by the product title of the running application object.
    SetTraceTitleProvider([] { return g_App ? g_App->GetProductTitle() : QString(); });
}

TqvApp::~TqvApp()
{
    m_instanceGuard.reset();
    m_startupMutex.reset();
    if (g_App == this)
        g_App = nullptr;
}

QString TqvApp::GetUacRequestText()
{
    if (GetInterfaceLanguageId() == 2052)
        return QStringLiteral("在启用了UAC(用户帐户控制)的Windows中，") +
               QStringLiteral("该程序需要您的许可将其设置为\"以管理员身份运行此程序\",") +
               QStringLiteral("避免不能写数据到应用程序的安装目录。\n\n ") + QStringLiteral("是否设置该选项？");
    return QStringLiteral("On Windows with enabled UAC(User account control), ") +
           QStringLiteral("this program requests your permission to set it to \"Run as an administrator\",") +
           QStringLiteral("avoiding can not write data to application's directory. ") +
           QStringLiteral("\n\nDo you allow to set it?");
}

void TqvApp::SetAppId(const QString &appId)
{
    if (appId != m_appId)
        m_appId = appId;
}

QString TqvApp::GetProductTitle()
{
    for (const ProductTitle &entry : kProductTitles)
        if (entry.code == m_productCode)
            return QString::fromUtf16(entry.title);
    return QString();
}

QString TqvApp::GetReservedText()
{
    return QString();
}
QChar TqvApp::GetReservedChar()
{
    return QLatin1Char('x');
}
void TqvApp::OpenWebSite()
{
    ShellOpenOrTell(GetWebSite());
}
QString TqvApp::GetWebSite()
{
    return QString::fromUtf16(kWebSite);
}
QString TqvApp::GetSupportEmail()
{
    return QString::fromUtf16(kSupportEmail);
}
void TqvApp::SendSupportEmail()
{
    ShellOpenOrTell(QStringLiteral("mailto:") + GetSupportEmail());
}

void TqvApp::SetEditionFlag(int option)
{
    if (!ValidRunOpt(option))
        return;
    TqvCsGuard guard(m_runOptLock);
    m_runOpts = TqvAppRunOpts(m_runOpts | (1u << option));
}

bool TqvApp::HasRunOpt(int option) const
{
    if (!ValidRunOpt(option))
        return false;
    TqvCsGuard guard(m_runOptLock);
    return (m_runOpts & (1u << option)) != 0;
}

void TqvApp::ClearEditionFlags()
{
    TqvCsGuard guard(m_runOptLock);
    m_runOpts = 0;
}

QString TqvApp::InstanceKey() const
{
    return m_appId + QLatin1Char('\n') + QDir::cleanPath(qvfolders::ProgramFolder());
}

QString TqvApp::DisplayIdentity()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return (QGuiApplication::platformName() + QLatin1Char(' ') + display).trimmed();
}

namespace {
// What a start sends the running instance: the main window's class and the display the start is on.
QString ActivationRequest(const QString &mainWindowClassName)
{
    return mainWindowClassName + QLatin1Char('\t') + TqvApp::DisplayIdentity();
}
} // namespace

TqvInstanceGuard &TqvApp::InstanceGuard()
{
    if (!m_instanceGuard) {
        m_instanceGuard = std::make_unique<TqvInstanceGuard>(InstanceKey(), GetExeFileName(), m_lockFolder);
        // The instance comes forward in any case; it answers that it did only when the asking start is on
        // its display (elsewhere the operator of that start would see nothing of it).
        m_instanceGuard->SetActivateHandler([this](const QString &request) {
            const QString windowClass = request.section(QLatin1Char('\t'), 0, 0);
            const QString display = request.section(QLatin1Char('\t'), 1).trimmed();
            const bool shown = ActivateMainWindow(windowClass);
            return shown && (display.isEmpty() || display == DisplayIdentity());
        });
    }
    return *m_instanceGuard;
}

bool TqvApp::ActivateRunningInstance(const QString &mainWindowClassName, bool activate)
{
    TqvInstanceGuard &guard = InstanceGuard();
    if (guard.Claim())
        return false;
    if (!activate)
        return true;
    return guard.AskRunningInstance(ActivationRequest(mainWindowClassName));
}

bool TqvApp::AskRunningInstance(const QString &mainWindowClassName, int timeoutMs)
{
    TqvInstanceGuard &guard = InstanceGuard();
    if (guard.IsOwner())
        return false;
    return guard.AskRunningInstance(ActivationRequest(mainWindowClassName), timeoutMs);
}

bool TqvApp::ActivateMainWindow(const QString &mainWindowClassName)
{
    const QByteArray className = mainWindowClassName.toLatin1();
    QWidget *target = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(className.constData())) {
            target = widget;
            break;
        }
    }
    // A dialog this instance waits at (the login while it starts, or any modal window) comes forward
    // itself; the main window stays hidden until the start-up shows it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (target && target->isVisible())
            ShowWindowWhole(target);
        ShowWindowWhole(modal);
        return true;
    }
    // A main window that its start-up has not shown yet (it marks it "qvStarted" false until then) stays hidden.
    if (!target)
        return false;
    if (const QVariant started = target->property("qvStarted"); started.isValid() && !started.toBool())
        return false;
    ShowWindowWhole(target);
    RestoreOnShowWindow();
    return true;
}

void TqvApp::ApplyLocaleFormats()
{
    // The program formats and reads dates and times with QV_DATE_FORMAT, QV_TIME_FORMAT and
    // QV_DATETIME_FORMAT everywhere; no process-wide locale setting is written, so threads never race
    // on it and the system locale stays as the user chose it.
}

bool TqvApp::IsUacEnabled()
{
    // No user-account control on Linux.
    return false;
}

bool TqvApp::NeedsRunAsAdmin()
{
    // Nothing to mark: the program writes only into folders of its own (see UqvFolders.h).
    return false;
}

bool TqvApp::AskRunAsAdmin()
{
    // Nothing to ask on Linux.
    return true;
}

QString TqvApp::GetVersionText() const
{
    return QString::asprintf("%d.%d.%d.%d", m_exeFileInfo.Major(), m_exeFileInfo.Minor(), m_exeFileInfo.Release(),
                             m_exeFileInfo.Build());
}

QString TqvApp::GetShortVersionText() const
{
    return QString::asprintf("%d.%d.%d", m_exeFileInfo.Major(), m_exeFileInfo.Minor(), m_exeFileInfo.Release());
}

QString TqvApp::GetFileTimeText()
{
    return m_exeFileInfo.DateText();
}

void TqvApp::ShowExceptionBox(QObject *sender, const std::exception &e)
{
    Q_UNUSED(sender);
    const auto *own = dynamic_cast<const Exception *>(&e);
    const QString text = own ? own->Message() : QString::fromLocal8Bit(e.what());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Prompt"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ExceptionBox"));
    ExecMessageBox(box);
}

void TqvApp::RestoreOnShowWindow()
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    if (active) {
        if (active->isMinimized())
            active->setWindowState(active->windowState() & ~Qt::WindowMinimized);
        active->raise();
        active->activateWindow();
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && (widget->windowFlags() & Qt::WindowStaysOnTopHint))
            widget->raise();
}

void TqvApp::SetStartupMutex(std::unique_ptr<TqvStartupLock> lock)
{
    m_startupMutex = std::move(lock);
}

// --- Application message hooks ---------------------------------------------------------------------

namespace {
class HookFilter : public QObject {
public:
    explicit HookFilter(TqvOnAppMessageHooks &hooks) : m_hooks(hooks) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return m_hooks.CallHooks(watched, event); }

private:
    TqvOnAppMessageHooks &m_hooks;
};
} // namespace

TqvOnAppMessageHooks::TqvOnAppMessageHooks() = default;

TqvOnAppMessageHooks::~TqvOnAppMessageHooks()
{
    TqvCsGuard guard(m_lock);
    m_hooks.clear();
    if (m_filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_filter.get());
    m_filter.reset();
}

void TqvOnAppMessageHooks::AddHook(const TqvAppMessageHook *hook)
{
    if (!hook)
        return;
    TqvCsGuard guard(m_lock);
    if (std::find(m_hooks.begin(), m_hooks.end(), hook) == m_hooks.end())
        m_hooks.push_back(hook);
    if (!m_filter && QCoreApplication::instance()) {
        m_filter = std::make_unique<HookFilter>(*this);
        QCoreApplication::instance()->installEventFilter(m_filter.get());
    }
}

void TqvOnAppMessageHooks::RemoveHook(const TqvAppMessageHook *hook)
{
    if (!hook)
        return;
    TqvCsGuard guard(m_lock);
    m_hooks.erase(std::remove(m_hooks.begin(), m_hooks.end(), hook), m_hooks.end());
    if (m_hooks.empty() && m_filter) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(m_filter.get());
        // Removed by a hook while the filter is dispatching: delete it once the dispatch is over.
        if (m_dispatchDepth > 0)
            m_filter.release()->deleteLater();
        else
            m_filter.reset();
    }
}

bool TqvOnAppMessageHooks::CallHooks(QObject *receiver, QEvent *event)
{
    TqvCsGuard guard(m_lock);
    bool handled = false;
    ++m_dispatchDepth;
    // A hook may add or remove hooks while it runs: walk a copy, skipping hooks removed meanwhile.
    const std::vector<const TqvAppMessageHook *> hooks = m_hooks;
    for (const TqvAppMessageHook *hook : hooks)
        if (std::find(m_hooks.begin(), m_hooks.end(), hook) != m_hooks.end() && *hook)
            (*hook)(receiver, event, handled);
    --m_dispatchDepth;
    return handled;
}

int TqvOnAppMessageHooks::Count() const
{
    TqvCsGuard guard(m_lock);
    return static_cast<int>(m_hooks.size());
}
