/*
 * Fills, shows, saves and prints a frameless window of text about a stay or a team. The openers at
 * the end pick a kind number and go through OpenPanel, which keeps one shared window and calls its
 * ShowInfo; there a TRoomHintMgr made for the kind writes into the rich edit's document and
 * supplies the title. Saving and printing work on what the last ShowInfo left: document, title,
 * m_kind and m_stay. A docked panel has a hidden window of its own behind it, whose event filter
 * and ShowInfo go on serving the widgets after the host has taken them.
 */
#include "frontdesk/forms/UfrmRoomHint.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/URoomHintMgr.h"
#include "frontdesk/forms/ui_UfrmRoomHint.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/Exception.h"
#include "reports/UPRichEdit.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

namespace {
// Becomes null by itself when the window is deleted, so the next OpenPanel builds a new one.
QPointer<TfrmRoomHint> frmRoomHint;

// The constructor only stores the kind and ignores the stay; the text comes from ShowInfo, so the
// first opening and each later one take the same path.
void OpenPanel(const TRoomOption &stay, bool show, QPoint at, int kind)
{
    if (!frmRoomHint) {
        frmRoomHint = new TfrmRoomHint(nullptr, kind, stay);
        frmRoomHint->setObjectName(QStringLiteral("frmRoomHint"));
    }
    frmRoomHint->ShowInfo(stay, show, at, kind);
}

// A stay without a team (Tuandui_id 0 or below) gives 1, one with a team, say 12, gives 3.
int CheckedOutKind(const TRoomOption &stay)
{
    return stay.Tuandui_id <= 0 ? 1 : 3;
}

// The hidden window stays with the panel for its text builder, saving and printing; the panel lives in
// the host's layout from the moment the host takes it, so both go when this does.
class TDockedRoomHintPanel : public TDockedRoomHint {
public:
    // The window and its panel PanelHint, which the host takes.
    TDockedRoomHintPanel(std::unique_ptr<TfrmRoomHint> window, QFrame *panel, const TRoomOption &stay)
        : m_window(std::move(window)), m_panel(panel)
    {
        m_window->setObjectName(QStringLiteral("frmRoomHintDocked"));
        ShowCheckedOut(stay);
    }
    // Runs before the members are destroyed, so the panel goes while m_window still exists. If the
    // host has freed the panel already, the QPointer is null and the delete does nothing.
    ~TDockedRoomHintPanel() override { delete m_panel.data(); }

    QWidget *Panel() const override { return m_panel; }
    // Refills the text with show false: the window itself stays hidden while its widgets in the
    // host change.
    void ShowCheckedOut(const TRoomOption &stay) override
    {
        if (m_panel) // gone with a host that was freed first
            m_window->ShowInfo(stay, false, QPoint(), CheckedOutKind(stay));
    }

private:
    std::unique_ptr<TfrmRoomHint> m_window;
    QPointer<QFrame> m_panel;
};
} // namespace

TfrmRoomHint::TfrmRoomHint(QWidget *owner, int kind, const TRoomOption &)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      ui(std::make_unique<Ui::TfrmRoomHint>()), m_kind(kind)
{
    ui->setupUi(this);
    PanelHint = ui->PanelHint;
    PanelTitle = ui->PanelTitle;
    LabelTitle = ui->LabelTitle;
    RichEditHint = ui->RichEditHint;
    sbtnSave = ui->sbtnSave;
    sbtnPrint = ui->sbtnPrint;
    sbtnClose = ui->sbtnClose;
    // Together with Qt::WindowDoesNotAcceptFocus this leaves the keyboard with the window the
    // operator is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(641, 374);
    PanelTitle->setStyleSheet(QStringLiteral(
        "#PanelTitle { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #008080, stop:1 #c0dcc0); }"
        "#LabelTitle { color: white; }"));
    RichEditHint->setStyleSheet(QStringLiteral("QTextEdit { background: #fffbf0; }"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    RichEditHint->document()->setDefaultFont(font);
    // Kept as a plain QObject address so that eventFilter can compare it without calling
    // viewport() on an edit that may be half destroyed.
    m_textViewport = RichEditHint->viewport();
    // The viewport reports the mouse entering, the edit its first showing, and the title bar with
    // its label the dragging; eventFilter tells them apart by address.
    m_textViewport->installEventFilter(this);
    RichEditHint->installEventFilter(this);
    PanelTitle->installEventFilter(this);
    LabelTitle->installEventFilter(this);
    hide();

    // The path of folder and proposed name together opens the dialog in that folder with the name
    // filled in. An empty result means cancelled, which sbtnSaveClick relies on.
    ExecuteSaveDialog = [this](const QString &proposed, const QString &folder) {
        QFileDialog dialog(this, QStringLiteral("保存文件为..."), QDir(folder).filePath(proposed),
                           QStringLiteral("(*.rtf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("rtf"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.raise();
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    OpenFile = [](const QString &fileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); };

    BindButtons(this, {{"sbtnSave", "", "", [this](QWidget *) { sbtnSaveClick(); }},
                       {"sbtnPrint", "", "", [this](QWidget *) { sbtnPrintClick(); }}});
    // Hides only: window and text stay for the next opener to refill.
    connect(sbtnClose, &QToolButton::clicked, this, &QWidget::hide);
}

TfrmRoomHint::~TfrmRoomHint() = default;

QString TfrmRoomHint::Title() const
{
    return LabelTitle->text();
}

void TfrmRoomHint::ShowInfo(const TRoomOption &stay, bool show, QPoint at, int kind)
{
    // Hidden before the rebuild, so an exception from BuildHint cannot leave an old or
    // half-written text on the screen.
    hide();
    m_kind = kind;
    m_stay = stay;
    RichEditHint->clear();
    // The old manager is destroyed before the new one is made; a plain assignment would build the
    // new one first. The new one is given the member copy m_stay, which lives on after the
    // caller's stay is gone.
    m_hintMgr.reset();
    m_hintMgr = TRoomHintMgr::Create(kind, m_stay);
    if (m_hintMgr) {
        m_hintMgr->BuildHint(RichEditHint->document()); // errors reach the caller; the panel stays hidden
        LabelTitle->setText(m_hintMgr->Title);
    }
    // The edit's own cursor was pushed to the end by the text written before it; the view follows that
    // cursor when it is laid out, so it goes back to the start.
    RichEditHint->moveCursor(QTextCursor::Start);
    // Placed first and shown second, so the window does not appear at its old position and then
    // jump.
    if (show) {
        FitFormToWorkArea(this, at);
        ShowTopMostNoActivate(this);
    }
    RichEditHint->verticalScrollBar()->setValue(0);
    RichEditHint->horizontalScrollBar()->setValue(0);
    setVisible(show);
    // With show false, as for a docked panel, the close button disappears too; it would hide this
    // window, not the panel in the host.
    sbtnClose->setVisible(show);
    QvProcessMessages();
    // Set last: a mouse entry handled while messages are processed above would clear the flag, and
    // the later resets in eventFilter would not happen.
    m_scrollResetPending = true;
}

void TfrmRoomHint::sbtnSaveClick()
{
    QString folder = g_App ? g_App->GetDocumentsFolder() : QString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = RoomHintFileName(m_kind, m_stay, LabelTitle->text());
    QString file = ExecuteSaveDialog(proposed, folder);
    if (file.isEmpty())
        return;
    // A name typed without a suffix, such as room8, becomes room8.rtf; a name that has one is
    // kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".rtf");
    // QSaveFile writes to a temporary file and puts it in place at commit, so an existing file
    // keeps its content when opening, writing or committing fails. The conditions run in that
    // order and the first failure throws with its error text.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(DocumentToRtf(*RichEditHint->document())) < 0 || !out.commit())
        throw Exception(QStringLiteral("不能保存文件 %1：%2").arg(QDir::toNativeSeparators(file), out.errorString()));
    if (QFileInfo::exists(file))
        OpenFile(file);
}

void TfrmRoomHint::sbtnPrintClick()
{
    PrintRichEdit(this, RichEditHint, RoomHintReportTitle(m_kind, m_stay, LabelTitle->text()));
}

bool TfrmRoomHint::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: a docking host may be tearing the panel down while its events still come here.
    if (watched == RichEditHint && event->type() == QEvent::Show && m_scrollResetPending) {
        // Shown by a docking host: the edit scrolls to its cursor at its first showing, before the host has
        // given it its size; the fresh text goes back to its top-left corner once that is done.
        QTimer::singleShot(0, this, [this] {
            // Tested again because the mouse may have entered, and cleared the flag, before the
            // timer fired. The flag is left set here, so the first mouse entry still resets the
            // view once more.
            if (m_scrollResetPending) {
                RichEditHint->verticalScrollBar()->setValue(0);
                RichEditHint->horizontalScrollBar()->setValue(0);
            }
        });
    }
    if (watched == m_textViewport && event->type() == QEvent::Enter) {
        window()->raise();
        // Only the first entry after a fill scrolls back and clears the flag; from then on the
        // reader's own scroll position is kept.
        if (m_scrollResetPending) {
            RichEditHint->verticalScrollBar()->setValue(0);
            RichEditHint->horizontalScrollBar()->setValue(0);
            m_scrollResetPending = false;
        }
    }
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
    // In a docked panel the title's window is the host's, so the test fails and dragging there
    // does not move this hidden window.
    if (mouse && (watched == PanelTitle || watched == LabelTitle) && PanelTitle->window() == this) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_dragging = true;
            // The grip point relative to the frame: frame at (100, 50) and press at (130, 60) give
            // (30, 10); a move to (200, 90) then puts the frame at (170, 80).
            m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            move(me->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRoomHint::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The three-dimensional frame: light on the top and left, shadow on the bottom and right.
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const QPalette &pal = palette();
    // Three nested rings, each one pixel further in. The shadow lines are drawn after the light
    // ones and so take the two corners they share.
    for (int i = 0; i < 3; ++i) {
        const QRect f = r.adjusted(i, i, -i, -i);
        p.setPen(pal.color(QPalette::Button));
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    }
}

void ShowRoomHint(const TRoomOption &stay, bool show, QPoint at)
{
    OpenPanel(stay, show, at, 0);
}

void ShowTeamHint(const TRoomOption &stay, bool show, QPoint at)
{
    if (stay.Tuandui_id == 0)
        return;
    OpenPanel(stay, show, at, 2);
}

void ShowCheckedOutHint(const TRoomOption &stay, bool show, QPoint at)
{
    OpenPanel(stay, show, at, CheckedOutKind(stay));
    if (!frmRoomHint)
        throw Exception(QStringLiteral("没有足够的内存分配来存储接待对象的提示信息"));
}

TfrmRoomHint *RoomHintPanel()
{
    return frmRoomHint;
}

std::unique_ptr<TDockedRoomHint> CreateDockedCheckedOutHint(const TRoomOption &stay)
{
    auto window = std::make_unique<TfrmRoomHint>(nullptr, CheckedOutKind(stay), stay);
    // Read before the move below, after which the local window pointer is null.
    QFrame *panel = window->PanelHint;
    return std::make_unique<TDockedRoomHintPanel>(std::move(window), panel, stay);
}
