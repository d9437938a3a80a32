/*
 * Lets the operator pick one of a set of permitted states for a single room. ShowSetRoomState
 * turns away rooms and operators that may not proceed before a window exists, then builds the
 * dialog and runs it modally. The dialog fills its list widget from m_items, and the delegate that
 * draws the lines asks the dialog for the state behind a row and for its colours. The row number
 * is the link between widget and m_items, so both must keep the same order.
 */
#include "frontdesk/forms/UfrmSetRoomState.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "frontdesk/forms/ui_UfrmSetRoomState.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelEnums.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// A guarded pointer, because the dialog is deleted when its modal run ends; it then reads as null
// instead of dangling.
QPointer<TfrmSetRoomState> frmSetRoomState;

// Draws a line of the list in the colours and font of its state.
class TStateLineDelegate : public QStyledItemDelegate {
public:
    explicit TStateLineDelegate(TfrmSetRoomState *form) : QStyledItemDelegate(form), m_form(form) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int state = m_form->StateOfLine(index.row());
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, m_form->palette().window());
        const bool selected = option.state & QStyle::State_Selected;
        if (dmImageList)
            dmImageList->ImageListMenu16->Draw(*painter, r.left() + 2, r.top() + r.height() / 2 - 8,
                                               selected ? 64 : 65);
        // Leaves 16 pixels for the icon and 4 for a gap: a line of 160 by 24 gives a text box of
        // 140 by 20.
        const QRect text(r.left() + 16 + 4, r.top() + 2, r.width() - 20, r.height() - 4);
        if (state >= 0 && state <= 5) {
            const TFangTaiColor &c = m_form->Colors();
            painter->fillRect(text, ColorToQColor(c.GetStateColor(state)));
            painter->setPen(ColorToQColor(c.GetStateFontColor(state)));
            painter->setFont(c.GetStateFont(state).ToFont());
        }
        // The frame needs a navy pen, so the state's font colour is set again afterwards;
        // otherwise the text of a selected line would be navy too.
        if (selected) {
            QPen pen(ColorToQColor(clNavy));
            pen.setWidth(2);
            painter->setPen(pen);
            painter->drawRect(text.adjusted(1, 1, -1, -1));
            if (state >= 0 && state <= 5)
                painter->setPen(ColorToQColor(m_form->Colors().GetStateFontColor(state)));
        }
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int state = m_form->StateOfLine(index.row());
        int h = 24;
        // Adds the 2 pixels that paint leaves above and below the text: a font 30 high gives a
        // line of 34, while a font 18 high keeps the minimum of 24.
        if (state >= 0 && state <= 5)
            h = std::max(h, QFontMetrics(m_form->Colors().GetStateFont(state).ToFont()).height() + 4);
        return QSize(option.rect.width(), h);
    }

private:
    TfrmSetRoomState *m_form;
};
} // namespace

// The room is kept as a pointer, so the caller's record must outlive the dialog.
TfrmSetRoomState::TfrmSetRoomState(QWidget *owner, const QSet<int> &states, TFangJianInfo *room)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmSetRoomState>()), m_room(room),
      m_colors(std::make_unique<TFangTaiColor>())
{
    ui->setupUi(this);
    ListBoxFangTai = ui->ListBoxFangTai;
    BitBtnOk = ui->BitBtnOk;
    BitBtnCancel = ui->BitBtnCancel;
    setAttribute(Qt::WA_DeleteOnClose);
    ui->GroupBox1->setTitle(m_room->RoomNum + QStringLiteral(" 房态设置为"));
    ListBoxFangTai->setItemDelegate(new TStateLineDelegate(this));
    ListBoxFangTai->setFrameShape(QFrame::NoFrame);
    QPalette pal = ListBoxFangTai->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    ListBoxFangTai->setPalette(pal);
    FillRoomStateItems(states, m_items);
    for (int i = 0; i < m_items.Count(); ++i)
        ListBoxFangTai->addItem(RoomStateName(m_items.GetItem(i)->State));
    // Allows 26 pixels a line plus 6, but at least 98: three states need 84 and get 98, five get
    // 136.
    ListBoxFangTai->setMinimumHeight(std::max(98, m_items.Count() * 26 + 6));
    ListBoxFangTai->setMinimumWidth(160);
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.GetItem(i)->State == m_room->RoomState)
            ListBoxFangTai->setCurrentRow(i);
    connect(BitBtnOk, &QPushButton::clicked, this, &TfrmSetRoomState::BitBtnOkClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBoxFangTai, &QListWidget::itemDoubleClicked, this, [this] { BitBtnOkClick(); });
    CreateTraceInfo(this);
}

TfrmSetRoomState::~TfrmSetRoomState() = default;

int TfrmSetRoomState::StateOfLine(int line) const
{
    // Row -1 (nothing current) and rows past the end give -1, which the delegate draws without
    // state colours.
    if (line < 0 || line >= m_items.Count())
        return -1;
    return m_items.GetItem(line)->State;
}

void TfrmSetRoomState::BitBtnOkClick()
{
    const int line = ListBoxFangTai->currentRow();
    // A line can be current without being selected; OK then does nothing and the dialog stays
    // open.
    if (line < 0 || !ListBoxFangTai->currentItem() || !ListBoxFangTai->currentItem()->isSelected())
        return;
    m_room->RoomState = StateOfLine(line);
    accept();
}

bool ShowSetRoomState(QWidget *owner, TFangJianInfo &room, const QSet<int> &states, QPoint at)
{
    if (!states.contains(room.RoomState)) {
        QvTell(QStringLiteral("您不能设置 %1 房的房态。").arg(RoomStateName(room.RoomState)));
        return false;
    }
    if (!g_LoginUser.CheckRight(QStringLiteral("NSetFangTai"), QStringLiteral("设置房态")))
        return false;
    bool ok = false;
    frmSetRoomState = new TfrmSetRoomState(owner, states, &room);
    frmSetRoomState->adjustSize();
    // Comes after adjustSize, so that the final size is what gets fitted at the point.
    FitFormToWorkArea(frmSetRoomState, at);
    // With delete-on-close set, exec deletes the dialog before it returns, so the outcome must
    // come from its return value.
    ok = frmSetRoomState->exec() == QDialog::Accepted;
    frmSetRoomState = nullptr;
    QvProcessMessages();
    return ok;
}

TfrmSetRoomState *CurrentSetRoomStateForm()
{
    return frmSetRoomState.data();
}
