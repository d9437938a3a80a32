/*
 * Shows the live state of the business hall's pay phones, one tree row per loaded phone. The
 * constructor loads the phones, builds the rows in the same order and only then starts the line
 * source, whose callback feeds UpdateLine. Row links a line key to its tree item through the
 * shared index. StopSource ends the watching from both closeEvent and the destructor.
 */
#include "rating/forms/Ufrmjiankong.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/forms/UFormKit.h"
#include "rating/forms/ui_Ufrmjiankong.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {
QPointer<Tfrmjiankong> frmjiankong; // the newest

// The state is kept as an int under this role in column 0; SetRowState writes it and RowState
// reads it back.
constexpr int kStateRole = Qt::UserRole + 1;

// The state pictures: a disc, green while idle, red in a call, grey without a billing box.
QIcon StateIcon(TYytRowState state)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == TYytRowState::Busy   ? QColor(200, 30, 30)
                          : state == TYytRowState::Idle ? QColor(30, 150, 60)
                                                        : QColor(150, 150, 150);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    // The disc spans 1.5 to 12.5 in a 14-pixel picture, which leaves room for the outline.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pixmap);
}

QString StateText(TYytRowState state)
{
    switch (state) {
    case TYytRowState::Busy:
        return QStringLiteral("通话中");
    case TYytRowState::Idle:
        return QStringLiteral("空闲");
    default:
        return QStringLiteral("无计费器");
    }
}
} // namespace

Tfrmjiankong::Tfrmjiankong(QWidget *owner, bool asMdiChild) : QWidget(owner), ui(std::make_unique<Ui::Tfrmjiankong>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_phones = LoadYytPhones(true);
    m_source = CreateYytLineSource();
    const TYytRowState initial = m_source ? TYytRowState::Idle : TYytRowState::NoBox;
    for (const TYytPhone &p : m_phones) {
        auto *row = new QTreeWidgetItem(ui->ListView1, {p.Key.PhoneNum, p.UserName, QString(), QString(), QString()});
        SetRowState(row, initial);
    }
    ui->ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents); // every column fits its texts
    if (!m_source)
        ui->Panel1->setText(QStringLiteral("营业厅电话：无计费器"));
    BindButtons(this, {{"BitBtnExit", "", "", [this](QWidget *) { close(); }}});
    frmjiankong = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    if (m_source) {
        TqvWaitCursor wait;
        // The callback holds a guarded pointer, so a state that arrives after the window is gone
        // is ignored.
        QPointer<Tfrmjiankong> self(this);
        m_source->Start(m_phones, [self](const TYytLineState &state) {
            if (self)
                self->UpdateLine(state);
        });
    }
}

// Covers a window destroyed without a close event, for example together with its parent.
Tfrmjiankong::~Tfrmjiankong()
{
    StopSource();
}

void Tfrmjiankong::closeEvent(QCloseEvent *event)
{
    StopSource();
    event->accept();
}

void Tfrmjiankong::StopSource()
{
    if (!m_source)
        return;
    TqvWaitCursor wait;
    // Moving the source out first makes a second call return at once, so closing and then
    // destroying stops it once. Watching() is false from here on.
    std::unique_ptr<TqvYytLineSource> source = std::move(m_source);
    try {
        source->Stop(); // the billing box polls again
    } catch (const std::exception &) {
        // the box side reports its own failures; the monitor closes regardless
    }
}

// Depends on tree items and m_phones having the same order: sorting the tree or removing a row
// would show states against the wrong phone.
QTreeWidgetItem *Tfrmjiankong::Row(const TYytLineKey &key) const
{
    for (size_t i = 0; i < m_phones.size(); ++i)
        if (m_phones[i].Key == key)
            return ui->ListView1->topLevelItem(static_cast<int>(i));
    return nullptr;
}

TYytRowState Tfrmjiankong::RowState(const QTreeWidgetItem *row) const
{
    return static_cast<TYytRowState>(row->data(0, kStateRole).toInt());
}

void Tfrmjiankong::SetRowState(QTreeWidgetItem *row, TYytRowState state)
{
    row->setData(0, kStateRole, static_cast<int>(state));
    row->setIcon(0, StateIcon(state));
    for (int c = 0; c < ui->ListView1->columnCount(); ++c)
        row->setToolTip(c, StateText(state));
}

bool Tfrmjiankong::UpdateLine(const TYytLineState &state)
{
    QTreeWidgetItem *row = Row(state.Key);
    if (!row)
        return false;
    SetRowState(row, state.Busy ? TYytRowState::Busy : TYytRowState::Idle);
    const QStringList texts = YytLineTexts(state);
    // Columns 0 and 1 keep the number and the user name, so texts[0] lands in column 2.
    for (int i = 0; i < texts.size(); ++i)
        row->setText(2 + i, texts[i]);
    // The panel's time moves on only when a state for a known row arrives; it is not a running
    // clock.
    if (dmConnect)
        ui->Panel1->setText(dmConnect->GetServerTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return true;
}

void ShowJianKong(QWidget *mainWindow)
{
    if (!g_App || !g_App->HasRunOpt(roBillingBox))
        return;
    // One monitor at a time: a second one would take the billing box over from the first, and closing
    // either would put the box back to polling under the other.
    if (frmjiankong) {
        frmjiankong->show();
        frmjiankong->activateWindow();
        return;
    }
    auto *form = new Tfrmjiankong(mainWindow, true);
    form->show();
}
