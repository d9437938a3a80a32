/*
 * Builds, updates and paints a status bar of twelve panels in label and value pairs. The
 * constructor adds the panels in table order, which is what makes the enum indexes valid. Setters
 * keep their value in a member, return early when it is unchanged, and otherwise pass any text to
 * the panel and ask for a repaint; DrawPanel later paints from the panel's text and m_newMail.
 * MouseMove picks the tooltip by the panel under the cursor.
 */
#include "frontdesk/forms/UQvHotelStatusBarMgr.h"
#include "ui/html/UqvHtmlEscape.h"

#include "core/UqvDbAccount.h"
#include "core/Uqvappbase.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvgdidraw.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
struct PanelDef {
    int width;
    const char16_t *text;
};
// Label, then value; the reserved pair keeps the panel numbers the main window writes to.
constexpr PanelDef kHotelPanels[TqvStatusBarMainMgr::PanelCount] = {
    {45, u"操作员"}, {80, u""}, {60, u"登入时间"}, {120, u""}, {60, u"话单格式"}, {180, u""},
    {0, u""},        {0, u""},  {60, u"帐套信息"}, {120, u""}, {55, u"内部邮箱"}, {50, u""},
};
constexpr int kMailImage = 89;

// Labels sit at even indexes and values at odd ones, so PanelMail (11) is a value and
// PanelMailLabel (10) is not.
bool IsValuePanel(int index)
{
    return index % 2 == 1;
}
} // namespace

TqvStatusBarMainMgr::TqvStatusBarMainMgr(TqvStatusBar *Bar, QObject *Owner) : TqvStatusBarBaseMgr(Bar, Owner)
{
    if (!Bar)
        return;
    Bar->ClearPanels();
    // The widths as laid out, widened where the bar's font needs more room for a label or a login time.
    const QFontMetrics metrics(Bar->font());
    for (int i = 0; i < PanelCount; ++i) {
        const QString text = QString::fromUtf16(kHotelPanels[i].text);
        int width = kHotelPanels[i].width;
        // A width of 0 is not widened, which keeps the reserved pair out of sight; value panels
        // have no text yet and skip this step.
        if (width > 0 && !text.isEmpty())
            width = std::max(width, metrics.horizontalAdvance(text) + 10);
        // The time panel is still empty here, so a full date and time is measured instead; if that
        // takes 133 pixels the panel becomes 143 wide rather than 120.
        if (i == PanelLoginTime)
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 10);
        Bar->AddPanel(width, text, psOwnerDraw);
    }
    Bar->setToolTip(QString());
    Bar->setMouseTracking(true);
}

TqvStatusBarMainMgr::~TqvStatusBarMainMgr() = default;

// The count goes up even without a bar, so RepaintCount() reflects the setter calls that changed
// something.
void TqvStatusBarMainMgr::Repaint()
{
    ++m_repaints;
    if (StatusBar())
        StatusBar()->update();
}

void TqvStatusBarMainMgr::SetOperatorName(const QString &text)
{
    if (text == m_operator)
        return;
    m_operator = text;
    if (StatusBar())
        StatusBar()->SetPanelText(PanelOperator, text);
    Repaint();
}

void TqvStatusBarMainMgr::SetLoginTime(const QDateTime &time)
{
    if (time == m_loginTime)
        return;
    m_loginTime = time;
    if (StatusBar())
        StatusBar()->SetPanelText(PanelLoginTime, time.isValid() ? QvDateTimeText(time) : QString());
    Repaint();
}

void TqvStatusBarMainMgr::SetAccountName(const QString &text)
{
    if (text == m_account)
        return;
    m_account = text;
    if (StatusBar())
        StatusBar()->SetPanelText(PanelAccount, text);
    Repaint();
}

void TqvStatusBarMainMgr::SetMailText(const QString &text)
{
    if (text == m_mail)
        return;
    m_mail = text;
    if (StatusBar())
        StatusBar()->SetPanelText(PanelMail, text);
    Repaint();
}

// No panel text changes here; DrawPanel reads the flag when it next paints the envelope.
void TqvStatusBarMainMgr::SetNewMail(bool newMail)
{
    if (newMail == m_newMail)
        return;
    m_newMail = newMail;
    Repaint();
}

void TqvStatusBarMainMgr::DrawPanel(TqvStatusBar *StatusBar, TqvStatusPanel *Panel, const QRect &Rect)
{
    QPainter *canvas = StatusBar ? StatusBar->Canvas() : nullptr;
    if (canvas && Panel) {
        // Font and pen changes are undone by the restore below, so they do not leak into the next
        // panel.
        canvas->save();
        QFont font = canvas->font();
        font.setBold(false);
        font.setItalic(false);
        canvas->setFont(font);
        canvas->setPen(IsValuePanel(Panel->Index) ? ColorToQColor(clNavy) : QColor(Qt::black));
        if (IsValuePanel(Panel->Index)) {
            // A sunken frame around the value.
            QRect frame = Rect;
            Frame3D(*canvas, frame, clBtnShadow, clBtnHighlight, 1);
        }
        int left = Rect.left() + 1;
        if (Panel->Index == PanelMail) {
            if (dmImageList)
                dmImageList->ImageListMenu16->Draw(*canvas, Rect.left(), Rect.top() + (Rect.height() - 16) / 2,
                                                   kMailImage, m_newMail);
            // Leaves room for the 16 pixel icon: with Rect.left() at 100 the mail text starts at
            // 117, other text at 101.
            left = Rect.left() + 16 + 1;
        }
        const QRect text(left, Rect.top(), Rect.right() - left, Rect.height());
        const QString shown = canvas->fontMetrics().elidedText(Panel->Text, Qt::ElideRight, text.width());
        canvas->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        canvas->restore();
    }
    // The base class runs last, also when there was no canvas or panel to paint on.
    TqvStatusBarBaseMgr::DrawPanel(StatusBar, Panel, Rect);
}

void TqvStatusBarMainMgr::MouseMove(QObject *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X,
                                    int Y)
{
    auto *bar = qobject_cast<TqvStatusBar *>(Sender);
    if (bar) {
        QString hint;
        const QPoint at(X, Y);
        if (GetStatusPanelRect(bar, PanelComm).contains(at)) {
            if (TqvStatusPanel *panel = bar->Panel(PanelComm))
                hint = HtmlEscape(panel->Text); // plain text, shown by the hint renderer
        } else if (GetStatusPanelRect(bar, PanelAccount).contains(at)) {
            hint = g_DbAccount.GetHintHtml();
        } else if (GetStatusPanelRect(bar, PanelMail).contains(at)) {
            hint = QStringLiteral("<center><h4>内部邮箱</h4><br><hr color=red></center><br>") +
                   QStringLiteral("双击该状态区进入“内部邮箱管理”");
        } else if (GetStatusPanelRect(bar, PanelOperator).contains(at)) {
            hint = QStringLiteral("<center><h4>当前操作员</h4><br><hr color=red></center><br>") +
                   QStringLiteral("双击该状态区可以“更换操作员”");
        }
        // Set on each move over the bar, so going from a panel with a hint to one without clears
        // the old text; labels and PanelLoginTime give an empty hint.
        bar->setToolTip(hint);
    }
    TqvStatusBarBaseMgr::MouseMove(Sender, Buttons, Shift, X, Y);
}
