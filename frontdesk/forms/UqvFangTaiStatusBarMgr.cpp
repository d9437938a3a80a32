/*
 * Builds a bar of 24 panels, twelve pairs of label and value, and fills the values from room
 * counts loaded afresh at each update. Label i sits at panel 2i and its value at 2i + 1. The
 * values are drawn by DrawPanel, which finds the state colours by panel index. A change in the
 * order of kBoardPanels therefore has to be carried into the values array and into StateOfPanel.
 */
#include "frontdesk/forms/UqvFangTaiStatusBarMgr.h"

#include "hotel/Udmtolq.h"
#include "ui/Uqvcolor.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

const QStringList &g_FangTaiTabNames = FangTaiTabNames();

namespace {
struct TPanelDef {
    const char16_t *label;
    int labelWidth;
};
// Label panels with their widths; each is followed by its value panel (32 wide, the occupancy 60).
constexpr TPanelDef kBoardPanels[12] = {
    {u"房间数", 40}, {u"空房", 40},   {u"在住房间", 55}, {u"散客房", 42},   {u"团队房", 42},   {u"待清洁", 42},
    {u"自用房", 42}, {u"维修房", 42}, {u"预定房", 42},   {u"预定锁定", 55}, {u"预定无锁", 55}, {u"住宿率", 50},
};
// Value panel -> room state whose colours it takes.
int StateOfPanel(int index)
{
    // Panel 3 is the value of pair (3 - 1) / 2 = 1, the empty rooms. Totals, reservations and the
    // occupancy give -1 and keep the default text colour without a fill.
    switch (index) {
    case 3:
        return 0;
    case 7:
        return 1;
    case 9:
        return 2;
    case 11:
        return 5;
    case 13:
        return 4;
    case 15:
        return 3;
    default:
        return -1;
    }
}
} // namespace

TftStatusBarMgr::TftStatusBarMgr(TqvStatusBar *Bar, QObject *Owner) : TqvStatusBarBaseMgr(Bar, Owner)
{
    InitPanels();
}

void TftStatusBarMgr::InitPanels()
{
    TqvStatusBar *bar = StatusBar();
    if (!bar)
        return;
    // Clearing first lets InitPanels run again without doubling the panels.
    bar->ClearPanels();
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < 12; ++i) {
        const QString label = QString::fromUtf16(kBoardPanels[i].label);
        // The table width is a minimum: a label measuring 60 pixels in the bar's font gets 68
        // instead of 40.
        bar->AddPanel(std::max(kBoardPanels[i].labelWidth, metrics.horizontalAdvance(label) + 8), label, psText);
        const int valueWidth = i == 11 ? std::max(60, metrics.horizontalAdvance(QStringLiteral("100.00%")) + 8)
                                       : std::max(32, metrics.horizontalAdvance(QStringLiteral("0000")) + 8);
        bar->AddPanel(valueWidth, QString(), psOwnerDraw);
    }
    StretchLastPanel();
}

void TftStatusBarMgr::UpdateCounts()
{
    if (QCoreApplication::closingDown())
        return;
    TqvStatusBar *bar = StatusBar();
    // Stored before the bar is checked, so Counts() is current even without a bar.
    m_counts = LoadFangTaiCounts();
    if (!bar)
        return;
    const TFangTaiCounts &c = m_counts;
    // The order follows kBoardPanels. The twelfth value is missing here because it is a rate and
    // not a count; it goes to panel 23 below.
    const int values[11] = {c.All(),  c.Empty,  c.InHouse(), c.SanKe,    c.TuanDui,   c.WaitClean,
                            c.ZiYong, c.Repair, c.Booked(),  c.BookLock, c.BookNoLock};
    for (int i = 0; i < 12; ++i)
        bar->SetPanelText(2 * i, QString::fromUtf16(kBoardPanels[i].label));
    for (int i = 0; i < 11; ++i)
        bar->SetPanelText(2 * i + 1, FormatRoomCount(values[i]));
    bar->SetPanelText(23, FormatOccupancy(c));
    StretchLastPanel();
    // Old and new size are equal: the event makes the bar run its resize handling at once,
    // although its size has not changed.
    QResizeEvent resize(bar->size(), bar->size());
    QCoreApplication::sendEvent(bar, &resize);
    bar->update();
}

void TftStatusBarMgr::DrawPanel(TqvStatusBar *StatusBar, TqvStatusPanel *Panel, const QRect &Rect)
{
    QPainter *canvas = StatusBar ? StatusBar->Canvas() : nullptr;
    if (canvas && Panel) {
        canvas->save();
        QColor text = ColorToQColor(clNavy);
        const int state = StateOfPanel(Panel->Index);
        if (state >= 0 && dmtolq) {
            const TFangTaiColor &colors = dmtolq->FangTaiColor();
            canvas->fillRect(Rect, ColorToQColor(colors.GetStateColor(state)));
            text = ColorToQColor(colors.GetStateFontColor(state));
        }
        canvas->setPen(text);
        // One pixel is kept free on the left and right, and the text is shortened with an ellipsis
        // to that reduced width.
        const QRect r = Rect.adjusted(1, 0, -1, 0);
        canvas->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         canvas->fontMetrics().elidedText(Panel->Text, Qt::ElideRight, r.width()));
        canvas->restore();
    }
    TqvStatusBarBaseMgr::DrawPanel(StatusBar, Panel, Rect);
}
