/*
 * Lets the operator tick rooms for one reservation and stores the choice when it is confirmed. The
 * state lives in Rooms: LoadRooms fills it from the rooms table, taking the ticks from
 * SelRoomNums, FillViews shows it in a table and an icon list whose rows have the same indexes,
 * and FillSelRooms derives the side list, the count and SelRoomNums from it. ToggleRoom flips one
 * tick and brings the views and the side list into line. Confirm reads the ticked rooms again,
 * refuses unfit ones and hands the numbers to ReserveRooms. A refusal leaves the dialog open.
 */
#include "frontdesk/forms/UfrmSelectYuDingRoom.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/ui_UfrmSelectYuDingRoom.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UReservationSchema.h"
#include "hotel/URoomSchema.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvimagelist.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QPointer<TfrmSelectYuDingRoom> g_frmSelectYuDingRoom;

// Column order of the detail table; SetUpRoomColumns must list its titles in this order. Header
// clicks also use the column number as an index into SortFields, so the leading columns and the
// sort fields have to run in step.
enum { colRoomNum, colLevel, colPrice, colState, colCurJDDX, colCurLeave, colBookState, colBookJDDX, colBookArrive };

QString DateText(const QDateTime &value)
{
    // An unset date shows as empty text; besides invalid values that covers years up to 1900, such
    // as the 1899-12-30 that a zero OLE date stands for.
    return value.isValid() && value.date().year() > 1900 ? value.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                         : QString();
}

QIcon ImageIcon(int index)
{
    if (!dmImageList || !dmImageList->ImageListMenu16 || index < 0 || index >= dmImageList->ImageListMenu16->Count())
        return QIcon();
    return dmImageList->ImageListMenu16->Icon(index);
}

QIcon LargeIcon(int index)
{
    // Without a fitting large image the small list is tried with the same index.
    if (!dmImageList || !dmImageList->ImageListToolBar32 || index < 0 ||
        index >= dmImageList->ImageListToolBar32->Count())
        return ImageIcon(index);
    return dmImageList->ImageListToolBar32->Icon(index);
}

QIcon GlyphIcon(const QImage &glyph)
{
    return glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(glyph));
}

} // namespace

TfrmSelectYuDingRoom::TfrmSelectYuDingRoom(QWidget *owner, bool /*asMdiChild*/, const TYuDingInfo &reservation)
    : QDialog(owner), YuDingInfo(reservation), ui(std::make_unique<Ui::TfrmSelectYuDingRoom>())
{
    ui->setupUi(this);
    g_frmSelectYuDingRoom = this;
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    TakeControls();
    SetUpStatusBar();
    BindCommands();
    // The order from here matters: the reservation's room numbers must be read before LoadRooms
    // turns them into ticks, and SortIndex must be set before the header and the query use it.
    // Signals are connected last, so the filling does not reach the handlers.
    LoadReservation();
    SetUpSortFields();
    SetUpRoomColumns();
    // A failed read still opens the window, with the rooms read so far, so that a refresh can try
    // again.
    RunGuarded([this] { LoadRooms(); });
    FillViews();
    FillSelRooms();
    SetViewStyle(3);
    ConnectSignals();
    ui->Splitter1->setSizes({860, 200});
    if (QWidget *main = owner ? owner->window() : nullptr)
        move(main->geometry().center() - rect().center());
    CreateTraceInfo(this);
}

void TfrmSelectYuDingRoom::TakeControls()
{
    tbnViewStyle = ui->tbnViewStyle;
    tbnRefresh = ui->tbnRefresh;
    tbnOK = ui->tbnOK;
    tbnCancel = ui->tbnCancel;
    ComboBoxSortField = ui->ComboBoxSortField;
    lblEditIndx = ui->lblEditIndx;
    ListViewRooms = ui->ListViewRooms;
    ListViewRoomIcons = ui->ListViewRoomIcons;
    ListBoxSelRooms = ui->ListBoxSelRooms;
    StatusBar1 = ui->StatusBar1;
}

void TfrmSelectYuDingRoom::SetUpStatusBar()
{
    auto addPanel = [this](const QString &text, int width) {
        auto *l = new QLabel(text, StatusBar1);
        l->setMinimumWidth(width);
        StatusBar1->addWidget(l);
        return l;
    };
    addPanel(QStringLiteral("房间数"), 50);
    StatusRoomCount = addPanel(QString(), 60);
    StatusRoomCount->setObjectName(QStringLiteral("StatusRoomCount"));
    addPanel(QStringLiteral("已选房间数"), 70);
    StatusSelCount = addPanel(QString(), 60);
    StatusSelCount->setObjectName(QStringLiteral("StatusSelCount"));
}

void TfrmSelectYuDingRoom::BindCommands()
{
    PopupMenu1 = BuildMenu(this, QStringLiteral("PopupMenu1"),
                           {{"N1", "图标", "", [this](QWidget *) { SetViewStyle(0); }},
                            {"N4", "小图标", "", [this](QWidget *) { SetViewStyle(1); }},
                            {"N2", "列表", "", [this](QWidget *) { SetViewStyle(2); }},
                            {"N3", "详细", "", [this](QWidget *) { SetViewStyle(3); }}});
    BindButtons(this, {{"tbnViewStyle", "", "", [this](QWidget *) { SetViewStyle(3); }, 17, {}, 0, "PopupMenu1"},
                       {"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(); }, 37},
                       {"tbnOK", "", "", [this](QWidget *) { tbnOKClick(); }, 2},
                       {"tbnCancel", "", "", [this](QWidget *) { tbnCancelClick(); }, 3}});
}

void TfrmSelectYuDingRoom::LoadReservation()
{
    setWindowTitle(QStringLiteral("选择 ") + YuDingInfo.JDDX + QStringLiteral(" 的预定房间"));
    RunGuarded([this] {
        TqvSqlParams p;
        // The reservation number goes in as a parameter; the room numbers read into SelRoomNums
        // become the first set of ticks.
        p.Add(QStringLiteral("ydNumber"), YuDingInfo.ydNumber, ftInteger);
        g_SqlFunc->QueryStrings(QStringLiteral("select RoomNum from %1 where ydNumber = :ydNumber order by kfDengJi ")
                                    .arg(QLatin1String(reservationschema::kReservedRooms)),
                                QStringLiteral("RoomNum"), SelRoomNums, p);
    });
}

void TfrmSelectYuDingRoom::SetUpSortFields()
{
    SetupRoomListColumns(SortFields);
    SortFields.AssignTo(ComboBoxSortField);
    // Sorting starts with the second field; the same index selects the combo entry, the ORDER BY
    // column and the header's sort arrow.
    SortIndex = 1;
    ComboBoxSortField->setCurrentIndex(SortIndex);
}

void TfrmSelectYuDingRoom::SetUpRoomColumns()
{
    const struct {
        const char16_t *title;
        int width;
    } columns[] = {{u"房间号", 100},   {u"客房等级", 100},     {u"标准房价", 100},
                   {u"当前房态", 100}, {u"在住接待对象", 110}, {u"预计离店", 100},
                   {u"预定状态", 100}, {u"预定对象", 100},     {u"预定抵达", 100}};
    QStringList titles;
    for (const auto &c : columns)
        titles << QString::fromUtf16(c.title);
    ListViewRooms->setColumnCount(int(titles.size()));
    ListViewRooms->setHeaderLabels(titles);
    for (int i = 0; i < int(std::size(columns)); ++i)
        ListViewRooms->setColumnWidth(i, columns[i].width);
    ListViewRooms->headerItem()->setTextAlignment(colPrice, Qt::AlignRight | Qt::AlignVCenter);
    ListViewRooms->header()->setSectionsClickable(true);
    ListViewRooms->header()->setSortIndicatorShown(true);
    ListViewRooms->header()->setSortIndicator(SortIndex, Qt::AscendingOrder);
}

void TfrmSelectYuDingRoom::ConnectSignals()
{
    // activated fires for the operator's choice but not for setCurrentIndex, so ColumnClicked
    // calls the handler itself.
    connect(ComboBoxSortField, qOverload<int>(&QComboBox::activated), this,
            &TfrmSelectYuDingRoom::ComboBoxSortFieldSelect);
    connect(lblEditIndx, &QLineEdit::textChanged, this, &TfrmSelectYuDingRoom::lblEditIndxChange);
    connect(ListBoxSelRooms, &QListWidget::itemClicked, this, &TfrmSelectYuDingRoom::ListBoxSelRoomsClick);
    connect(ListViewRooms, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { ToggleRoom(ListViewRooms->indexOfTopLevelItem(item)); });
    connect(ListViewRoomIcons, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { ToggleRoom(ListViewRoomIcons->row(item)); });
    // A click on a room's tick box ticks it as a double click on its row does (the views are filled and
    // ticked by the window with their signals blocked, so only the operator's clicks arrive here).
    connect(ListViewRooms, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // itemChanged also comes for text and icon changes, so a toggle is made only when the box
        // and bSelected disagree.
        const int index = ListViewRooms->indexOfTopLevelItem(item);
        if (column == colRoomNum && index >= 0 && index < Rooms.size() &&
            (item->checkState(colRoomNum) == Qt::Checked) != Rooms[index].bSelected)
            ToggleRoom(index);
    });
    connect(ListViewRoomIcons, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = ListViewRoomIcons->row(item);
        if (index >= 0 && index < Rooms.size() && (item->checkState() == Qt::Checked) != Rooms[index].bSelected)
            ToggleRoom(index);
    });
    connect(ListViewRooms->header(), &QHeaderView::sectionClicked, this, &TfrmSelectYuDingRoom::ColumnClicked);
    connect(ListViewRooms->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (logical == SortIndex)
            ListViewRooms->header()->setSortIndicator(SortIndex, Qt::AscendingOrder);
    });
}

TfrmSelectYuDingRoom::~TfrmSelectYuDingRoom()
{
    // A later window may have taken over the pointer, and an older one that goes must not clear
    // it.
    if (g_frmSelectYuDingRoom == this)
        g_frmSelectYuDingRoom = nullptr;
}

QString TfrmSelectYuDingRoom::SortFieldName() const
{
    const TRoomListColumn *c = SortFields.GetItem(SortIndex);
    return c ? c->FieldName : QStringLiteral("kfDengJi");
}

void TfrmSelectYuDingRoom::LoadRooms()
{
    Rooms.clear();
    // The count shows what was read, also when reading fails.
    const auto showCount = qScopeGuard([this] { StatusRoomCount->setText(QString::number(Rooms.size())); });
    TADOQuery q(dmConnect->ADOConnection.get()); // a query of its own, closed when it goes
    // The sort column comes from the fixed list of sort fields only.
    q.SQL.SetText(QStringLiteral(" select * from %1 ").arg(QLatin1String(roomschema::kRooms)) +
                  QStringLiteral(" order by ") + SortFieldName());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TFangJianInfoEx room;
        room.LoadFromDataSet(&q);
        // Ticks are carried over by room number, not by index, so they survive a new sort order;
        // SelRoomNums must be up to date before this runs.
        room.bSelected = SelRoomNums.contains(room.RoomNum, Qt::CaseInsensitive);
        Rooms << room;
    }
}

void TfrmSelectYuDingRoom::FillViews()
{
    const QSignalBlocker b1(ListViewRooms), b2(ListViewRoomIcons);
    ListViewRooms->clear();
    ListViewRoomIcons->clear();
    const TFangTaiColor *colors = dmtolq ? &dmtolq->FangTaiColor() : nullptr;
    // Both views get one row per room in the order of Rooms. ToggleRoom, LocateRoom and the click
    // handlers use that shared index, so neither view may be sorted or filtered by itself.
    for (const TFangJianInfoEx &room : Rooms) {
        auto *item = new QTreeWidgetItem;
        const int state = room.RoomState;
        const bool inHouse = state == 1 || state == 2;
        item->setText(colRoomNum, room.RoomNum);
        item->setCheckState(colRoomNum, room.bSelected ? Qt::Checked : Qt::Unchecked);
        item->setText(colLevel, room.kfDengJi);
        item->setText(colPrice, QStringLiteral("￥%1").arg(room.RoomPrice, 0, 'f', 2));
        item->setTextAlignment(colPrice, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(colState, RoomStateName(state));
        if (colors) {
            item->setBackground(colState, ColorToQColor(colors->GetStateColor(state)));
            item->setForeground(colState, ColorToQColor(colors->GetStateFontColor(state)));
            if (inHouse && room.CurJddx.RentStyle == 1)
                item->setIcon(colState, GlyphIcon(colors->ClockGlyph));
        }
        // The two guest columns are filled for states 1 and 2; in other states they stay blank
        // whatever CurJddx holds.
        if (inHouse) {
            item->setText(colCurJDDX, room.CurJddx.CurJDDX);
            item->setText(colCurLeave, DateText(room.CurJddx.CurLeaveDate));
        }
        // A booking is shown only when another reservation holds it: in a window for reservation
        // 12, a room booked under 12 has these columns blank, while one booked under 15 shows its
        // state, customer and arrival.
        if (room.BookStyle != 0 && room.ydNumber != YuDingInfo.ydNumber) {
            item->setText(colBookState, room.BookStyle == 2 ? QStringLiteral("预定锁定") : QStringLiteral("预定"));
            if (colors)
                item->setIcon(colBookState, GlyphIcon(room.BookStyle == 2 ? colors->LockGlyph : colors->NoLockGlyph));
            item->setText(colBookJDDX, room.ydJDDX);
            item->setText(colBookArrive, DateText(room.ydArriveDate));
        }
        ListViewRooms->addTopLevelItem(item);

        static const int bigImages[] = {16, 17, 18, 20, 20, 19};
        static const int smallImages[] = {25, 85, 82, 83, 83, 84};
        // The tables have one entry for each state from 0 to 5; any other value takes entry 0.
        // State 3, for example, uses large image 20 or small image 83.
        const int s = state >= 0 && state <= 5 ? state : 0;
        auto *icon = new QListWidgetItem(room.RoomNum);
        // The size is chosen from m_viewStyle at fill time, so a change between large and small
        // icons needs a refill.
        icon->setIcon(m_viewStyle == 0 ? LargeIcon(bigImages[s]) : ImageIcon(smallImages[s]));
        icon->setCheckState(room.bSelected ? Qt::Checked : Qt::Unchecked);
        icon->setToolTip(QStringLiteral("%1 %2 %3").arg(room.RoomNum, room.kfDengJi, RoomStateName(state)));
        ListViewRoomIcons->addItem(icon);
    }
    ListViewRooms->header()->setSortIndicator(SortIndex, Qt::AscendingOrder);
}

void TfrmSelectYuDingRoom::FillSelRooms()
{
    // Rebuilt from the ticks as a whole, so the side list and SelRoomNums follow the order of
    // Rooms. A number without a room in Rooms drops out here.
    ListBoxSelRooms->clear();
    SelRoomNums.clear();
    for (const TFangJianInfoEx &room : Rooms)
        if (room.bSelected) {
            ListBoxSelRooms->addItem(QStringLiteral("%1(%2)").arg(room.RoomNum, room.kfDengJi));
            SelRoomNums << room.RoomNum;
        }
    StatusSelCount->setText(QString::number(SelRoomNums.size()));
}

void TfrmSelectYuDingRoom::SetViewStyle(int style)
{
    m_viewStyle = style;
    // The detail table needs no refill, since FillViews fills both views together and ToggleRoom
    // keeps their ticks alike.
    if (style == 3) {
        ui->StackViews->setCurrentWidget(ListViewRooms);
        return;
    }
    ListViewRoomIcons->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    // Style 0 shows large icons in a grid, 1 runs small ones in rows, 2 runs them in columns. The
    // empty QSize for styles 1 and 2 turns the fixed grid off.
    ListViewRoomIcons->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    ListViewRoomIcons->setWrapping(true);
    ListViewRoomIcons->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    ListViewRoomIcons->setGridSize(style == 0 ? QSize(80, 64) : QSize());
    const int current = CurrentRoomIndex();
    FillViews();
    if (current >= 0)
        ListViewRoomIcons->setCurrentRow(current);
    ui->StackViews->setCurrentWidget(ListViewRoomIcons);
}

int TfrmSelectYuDingRoom::CurrentRoomIndex() const
{
    if (m_viewStyle == 3)
        return ListViewRooms->currentItem() ? ListViewRooms->indexOfTopLevelItem(ListViewRooms->currentItem()) : -1;
    return ListViewRoomIcons->currentRow();
}

void TfrmSelectYuDingRoom::ToggleRoom(int index)
{
    if (index < 0 || index >= Rooms.size())
        return;
    TFangJianInfoEx &room = Rooms[index];
    // bSelected is flipped first and the views follow it. When the call comes from a click on a
    // tick box, that box already has the new state, and the blockers keep the other view's change
    // from coming back as a second toggle.
    room.bSelected = !room.bSelected;
    const Qt::CheckState check = room.bSelected ? Qt::Checked : Qt::Unchecked;
    if (QTreeWidgetItem *item = ListViewRooms->topLevelItem(index)) {
        const QSignalBlocker block(ListViewRooms);
        item->setCheckState(colRoomNum, check);
        ListViewRooms->setCurrentItem(item);
    }
    if (QListWidgetItem *item = ListViewRoomIcons->item(index)) {
        const QSignalBlocker block(ListViewRoomIcons);
        item->setCheckState(check);
        ListViewRoomIcons->setCurrentItem(item);
    }
    FillSelRooms();
}

bool TfrmSelectYuDingRoom::LocateRoom(const QString &roomNum)
{
    const QString key = roomNum.trimmed();
    if (key.isEmpty())
        return false;
    // The whole number must match apart from case: typing 80 does not move to 801, typing 801
    // does. Without a match both views keep their current row.
    for (int i = 0; i < Rooms.size(); ++i)
        if (Rooms[i].RoomNum.compare(key, Qt::CaseInsensitive) == 0) {
            if (QTreeWidgetItem *item = ListViewRooms->topLevelItem(i)) {
                ListViewRooms->setCurrentItem(item);
                ListViewRooms->scrollToItem(item);
            }
            if (QListWidgetItem *item = ListViewRoomIcons->item(i)) {
                ListViewRoomIcons->setCurrentItem(item);
                ListViewRoomIcons->scrollToItem(item);
            }
            return true;
        }
    return false;
}

void TfrmSelectYuDingRoom::tbnRefreshClick()
{
    const int current = CurrentRoomIndex();
    // The number is remembered because a new sort order or changed rooms can give the room another
    // index.
    const QString remembered = current >= 0 && current < Rooms.size() ? Rooms[current].RoomNum : QString();
    {
        TqvWaitCursor wait;
        RunGuarded([this] { LoadRooms(); });
        FillViews();
    }
    FillSelRooms();
    LocateRoom(remembered);
}

void TfrmSelectYuDingRoom::ComboBoxSortFieldSelect()
{
    const int index = ComboBoxSortField->currentIndex();
    if (!SortFields.GetItem(index))
        return;
    SortIndex = index;
    tbnRefreshClick();
}

void TfrmSelectYuDingRoom::ColumnClicked(int column)
{
    // A click on a column with no sort field changes nothing; the arrow is put back because Qt has
    // already moved it to the clicked column.
    if (column < 0 || column >= SortFields.Count()) {
        ListViewRooms->header()->setSortIndicator(SortIndex, Qt::AscendingOrder);
        return;
    }
    ComboBoxSortField->setCurrentIndex(column);
    ComboBoxSortFieldSelect();
}

void TfrmSelectYuDingRoom::lblEditIndxChange(const QString &text)
{
    LocateRoom(text.trimmed());
}

void TfrmSelectYuDingRoom::ListBoxSelRoomsClick()
{
    QListWidgetItem *item = ListBoxSelRooms->currentItem();
    if (!item)
        return;
    // The side list shows number and grade, so "801(A)" is cut back to "801" before the search.
    LocateRoom(item->text().section(QLatin1Char('('), 0, 0));
    if (m_viewStyle == 3)
        ListViewRooms->setFocus();
    else
        ListViewRoomIcons->setFocus();
}

void TfrmSelectYuDingRoom::Confirm()
{
    TYuDingRoom mark;
    mark.AssignReservation(YuDingInfo);
    // Check pass: nothing is written when a room is refused.
    QStringList chosen;
    for (TFangJianInfoEx &room : Rooms) {
        if (!room.bSelected)
            continue;
        // The room is read again because its state or booking may have changed since the list was
        // loaded; a room that can no longer be found is refused.
        TFangJianInfoEx fresh;
        if (!fresh.LoadByRoomNum(room.RoomNum)) {
            LocateRoom(room.RoomNum);
            throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(room.RoomNum));
        }
        // The tick is set on the new copy because it replaces the entry in Rooms, which later
        // toggles and a second confirm read.
        fresh.bSelected = true;
        room = fresh;
        if (room.RoomState == 3 || room.RoomState == 4) {
            LocateRoom(room.RoomNum);
            throw Exception(QStringLiteral("%1 房间为 %2 房 ,请重新安排预订房间。")
                                .arg(room.RoomNum, RoomStateName(room.RoomState)));
        }
        // A locked booking of another reservation refuses the room. With reservation 12 open,
        // BookStyle 2 under 15 throws, while BookStyle 2 under 12 or BookStyle 1 under 15 passes.
        if (room.BookStyle == 2 && room.ydNumber != mark.ydNumber) {
            LocateRoom(room.RoomNum);
            throw Exception(
                QStringLiteral("%1 房间已被 %2 锁定预订，请重新安排预订房间。").arg(room.RoomNum, room.ydJDDX));
        }
        chosen << room.RoomNum;
    }
    // One transaction: the reservation's rooms are replaced and marked, or nothing changes.
    {
        TqvWaitCursor wait;
        // With nothing ticked, chosen is empty and the call is still made. An exception goes up to
        // tbnOKClick, which then does not accept.
        ReserveRooms(YuDingInfo, chosen);
    }
}

void TfrmSelectYuDingRoom::tbnOKClick()
{
    if (!RunGuarded([this] { Confirm(); }))
        return; // the dialog stays open with the ticks
    accept();
}

void TfrmSelectYuDingRoom::tbnCancelClick()
{
    reject();
}

TfrmSelectYuDingRoom *frmSelectYuDingRoom()
{
    return g_frmSelectYuDingRoom.data();
}
