/*
 * Shows the rooms as a grid of panels, narrowed by a row of level tabs, and acts on a click by the
 * room's state. Each tab change closes, refilters and reopens the read-only table behind the grid.
 * A click loads the current row into the caller's TFangJianInfo, then either shows the guest hint
 * or hands the room to OnRoomSelected. That room object is held by pointer and must outlive the
 * window; a global pointer keeps track of the one window.
 */
#include "frontdesk/forms/UfrmSelNewRoom.h"

#include "core/UDataModule.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UqvFangTaiDBCtrlGridMgr.h"
#include "frontdesk/forms/ui_UfrmSelNewRoom.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomSchema.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"

#include <QCursor>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
QPointer<TfrmSelNewRoom> g_frmSelNewRoom;
} // namespace

TfrmSelNewRoom::TfrmSelNewRoom(QWidget *owner, TFangJianInfo *room)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      tbfangjianshezhi(qvdatamodule::Table(dmConnect->ADOConnection.get(), "tbfangjianshezhi", roomschema::kRooms)),
      dsfangjianshezhi(qvdatamodule::Source(tbfangjianshezhi.get(), "dsfangjianshezhi")),
      ui(std::make_unique<Ui::TfrmSelNewRoom>()), m_room(room)
{
    AttachRoomSettingsEvents(tbfangjianshezhi.get());
    // Set before the first Open, which LevelTabChanged does at the end of the constructor.
    tbfangjianshezhi->LockType = ltReadOnly;
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    TabControlKFDJ = ui->TabControlKFDJ;
    DBCtrlGridFangTai = ui->DBCtrlGridFangTai;
    setWindowTitle(QStringLiteral("选择入住房间"));
    OnRoomSelected = nullptr;
    m_gridMgr = new TftDBCtrlGridMgr(this, DBCtrlGridFangTai);
    DBCtrlGridFangTai->SetColCount(9);
    DBCtrlGridFangTai->SetRowCount(4);
    // Room for 9 columns of 76 and 4 rows of 67 pixels, 684 by 268 in all.
    DBCtrlGridFangTai->setMinimumSize(9 * 76, 4 * 67);
    DBCtrlGridFangTai->SetLabels({{QStringLiteral("RoomNum"), true},
                                  {QStringLiteral("RoomState"), false},
                                  {QStringLiteral("kfDengJi"), false},
                                  {QStringLiteral("RoomPrice"), false}});
    DBCtrlGridFangTai->SetDataSource(dsfangjianshezhi.get());
    DBCtrlGridFangTai->OnPanelClick = [this](TDBCtrlGrid *, const QPoint &at) { PanelClick(at); };
    TabControlKFDJ->setExpanding(false);
    TabControlKFDJ->setDrawBase(false);
    TabControlKFDJ->setStyleSheet(QStringLiteral(
        "QTabBar::tab { min-height: 25px; color: black; background: transparent; border: 1px solid transparent; "
        "padding: 0 8px; margin-right: 2px; }"
        "QTabBar::tab:selected { background: #FFFBF0; border: 1px solid #C8B890; }"));
    FillLevelTabs();
    connect(TabControlKFDJ, &QTabBar::currentChanged, this, [this] {
        if (!m_filling)
            LevelTabChanged();
    });
    // The tabs were filled before the signal was connected, so the first opening of the table is
    // done by hand.
    LevelTabChanged();
}

TfrmSelNewRoom::~TfrmSelNewRoom()
{
    // The members, table and data source among them, are destroyed before the base class deletes
    // the child widgets; detached here, the grid does not outlive its source while still bound to
    // it.
    DBCtrlGridFangTai->SetDataSource(nullptr);
}

void TfrmSelNewRoom::FillLevelTabs()
{
    // Removing and adding tabs emits currentChanged; the flag keeps the table from being reopened
    // for each of them.
    m_filling = true;
    while (TabControlKFDJ->count() > 0)
        TabControlKFDJ->removeTab(0);
    // Must stay at index 0: LevelTabChanged filters only for indexes above 0.
    TabControlKFDJ->addTab(QStringLiteral("所有房间"));
    QStringList levels;
    FillRoomLevels(levels);
    for (const QString &level : levels)
        TabControlKFDJ->addTab(level);
    TabControlKFDJ->setCurrentIndex(0);
    m_filling = false;
}

void TfrmSelNewRoom::LevelTabChanged()
{
    DBCtrlGridFangTai->SetPanelIndex(0);
    TADOTable *table = tbfangjianshezhi.get();
    table->Close();
    table->SetIndexName(QStringLiteral("RoomNum"));
    table->SetFilter(QString());
    table->SetFiltered(false);
    const int tab = TabControlKFDJ->currentIndex();
    if (tab > 0) {
        QString level = TabControlKFDJ->tabText(tab);
        // Quotes are doubled to stay inside the filter's literal: a level A'B gives kfDengJi =
        // 'A''B'.
        level.replace(QLatin1Char('\''), QStringLiteral("''"));
        table->SetFilter(QStringLiteral("kfDengJi = '%1'").arg(level));
        table->SetFiltered(true);
    }
    table->Open();
    QvProcessMessages();
}

void TfrmSelNewRoom::PanelClick(const QPoint &globalPos)
{
    TDataSet *ds = DBCtrlGridFangTai->DataSet();
    if (!ds || !ds->Active())
        return;
    // The caller's room is overwritten by each click, also when the room is not free. States 1 and
    // 2 then show the guest hint, 0 reports the room as chosen, and other states do nothing more.
    m_room->LoadFromDataSet(ds);
    if (m_room->RoomState == 1 || m_room->RoomState == 2) {
        m_stay.AssignRoom(*m_room);
        HotelWindowLinks().ShowGuestHint(this, m_stay, globalPos, true, dmConnect->GetServerTime());
    } else if (m_room->RoomState == 0) {
        if (OnRoomSelected)
            OnRoomSelected(this, *m_room);
    }
    QvProcessMessages();
}

void TfrmSelNewRoom::LocateRoom(const QString &roomNum)
{
    TDataSet *ds = DBCtrlGridFangTai->DataSet();
    if (ds && ds->Active())
        ds->Locate(QStringLiteral("RoomNum"), roomNum, TLocateOptions(loCaseInsensitive));
}

void TfrmSelNewRoom::PlaceInto(QWidget *parent)
{
    setWindowFlags(Qt::Widget);
    setParent(parent);
    if (!parent->layout()) {
        auto *layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(this);
    setPalette(parent->palette());
    // Changing the parent hides the widget, so it has to be shown again.
    show();
}

TfrmSelNewRoom *frmSelNewRoom()
{
    return g_frmSelNewRoom.data();
}

TfrmSelNewRoom *CreateFrmSelNewRoom(QWidget *owner, TFangJianInfo *room)
{
    // The old window goes before the new one is built, so two never exist together and the pointer
    // is null if the constructor throws.
    if (g_frmSelNewRoom)
        delete g_frmSelNewRoom.data();
    g_frmSelNewRoom = new TfrmSelNewRoom(owner, room);
    return g_frmSelNewRoom.data();
}
