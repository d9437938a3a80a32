/*
 * Keeps the hotel's rooms in m_rooms and shows them twice, in a report and in an icon list, where
 * row i of either view stands for m_rooms[i]. A tick lives in the room's bSelected: ToggleRoom
 * changes it, FillItem paints it, and RebuildSelectedRooms derives m_selected, the side list and
 * the tick count from it. A reload runs the other way, LoadRooms taking the ticks back from
 * m_selected by room number, so m_selected must not be rebuilt until the rooms are loaded. OK
 * turns the ticked numbers into stays, asks for confirmation and checks them in before the dialog
 * is accepted.
 */
#include "frontdesk/forms/UfrmBatAddRoom.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/UBatchCheckIn.h"
#include "frontdesk/forms/ui_UfrmBatAddRoom.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomSchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "ui/Udmimagelist.h"
#include "ui/Ufrmprogress.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvlistview.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

namespace {
// A QPointer turns null by itself when ShowFrmBatAddRoom destroys the dialog, so frmBatAddRoom()
// cannot hand out a dangling pointer.
QPointer<TfrmBatAddRoom> g_frmBatAddRoom;

// These positions follow the order of the AddColumn calls in BuildColumns and must move with them.
constexpr int kStateColumn = 3;
constexpr int kBookColumn = 6;

// Gives an index into ImageListToolBar32 when large, else into ImageListMenu16, so the two numbers
// are not interchangeable. State 1, for example, is 17 large and 85 small. States 3 and 4 share a
// picture, and a state outside 0 to 4 gets the default one.
int IconOf(int state, bool large)
{
    switch (state) {
    case 0:
        return large ? 16 : 25;
    case 1:
        return large ? 17 : 85;
    case 2:
        return large ? 18 : 82;
    case 3:
    case 4:
        return large ? 20 : 83;
    default:
        return large ? 19 : 84;
    }
}
} // namespace

// Throws when the team is no longer in house, which is why ShowFrmBatAddRoom constructs the dialog
// under RunGuarded. The order matters: BuildColumns reads the sort fields, FillItems needs both
// the columns and the loaded rooms, and the handlers are connected last so that the first filling
// does not reach them.
TfrmBatAddRoom::TfrmBatAddRoom(QWidget *owner, int teamId)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmBatAddRoom>()), m_teamId(teamId)
{
    ui->setupUi(this);
    ComboBoxSortField = ui->ComboBoxSortField;
    lblEditIndx = ui->lblEditIndx;
    tbnViewStyle = ui->tbnViewStyle;
    tbnRefresh = ui->tbnRefresh;
    tbnOK = ui->tbnOK;
    tbnCancel = ui->tbnCancel;
    ListViewRooms = ui->ListViewRooms;
    ListViewRoomIcons = ui->ListViewRoomIcons;
    ListBoxSelRooms = ui->ListBoxSelRooms;
    StatusBar1 = ui->StatusBar1;
    m_views = ui->StackedViews;
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setSizes({780, 200});

    if (m_teamId > 0) {
        TTuanDuiInfo team;
        if (!team.LoadByTeamId(m_teamId, QLatin1String(teamschema::kInHouse)))
            throw Exception(QStringLiteral("接待对象已经不存在。"));
        m_jddx = team.JDDX;
        setWindowTitle(QStringLiteral("批量追加接待对象：") + m_jddx + QStringLiteral(" 的房间"));
    } else {
        m_jddx = QStringLiteral("散客");
        setWindowTitle(QStringLiteral("批量追加散客房间"));
    }
    SetupStatusBarAndViewMenu();

    ListViewRooms->setRootIsDecorated(false);
    ListViewRooms->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewRooms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewRooms->setUniformRowHeights(true);
    ListViewRoomIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewRoomIcons->setResizeMode(QListView::Adjust);

    FillSortFields();
    BuildColumns();
    LoadRooms();
    FillItems();
    m_panels[1]->setText(QString::number(m_rooms.size()));
    RebuildSelectedRooms();

    ConnectHandlers();
    CreateTraceInfo(this);
}

void TfrmBatAddRoom::SetupStatusBarAndViewMenu()
{
    // The panels work in pairs, a caption followed by its value: m_panels[1] takes the number of
    // rooms and m_panels[3] the number of ticked ones. Both are addressed by position, so a new
    // panel belongs at the end.
    for (const QString &caption : {QStringLiteral("房间数"), QString(), QStringLiteral("选择房间数"), QString()}) {
        auto *panel = new QLabel(caption, StatusBar1);
        panel->setMinimumWidth(80);
        StatusBar1->addWidget(panel);
        m_panels << panel;
    }

    PopupMenu1 = BuildMenu(this, QStringLiteral("PopupMenu1"),
                           {{"N1", "图标", "", [this](QWidget *) { SetViewStyle(0); }, -1, {}, faCheckable},
                            {"N2", "小图标", "", [this](QWidget *) { SetViewStyle(1); }, -1, {}, faCheckable},
                            {"N3", "列表", "", [this](QWidget *) { SetViewStyle(2); }, -1, {}, faCheckable},
                            {"N4", "详细", "", [this](QWidget *) { SetViewStyle(3); }, -1, {}, faCheckable}});
    N1 = FormAction(this, QStringLiteral("N1"));
    N2 = FormAction(this, QStringLiteral("N2"));
    N3 = FormAction(this, QStringLiteral("N3"));
    N4 = FormAction(this, QStringLiteral("N4"));
    auto *group = new QActionGroup(this); // one view style at a time
    for (QAction *a : {N1, N2, N3, N4})
        group->addAction(a);
    // Matches the initial m_viewStyle of 3, the report.
    N4->setChecked(true);
    tbnViewStyle->setMenu(PopupMenu1);
}

void TfrmBatAddRoom::ConnectHandlers()
{
    // The activated signal comes only from a user's choice, not from setCurrentIndex.
    // FillSortFields and ListViewRoomsColumnClick can therefore set the index without starting a
    // reload.
    connect(ComboBoxSortField, &QComboBox::activated, this, [this] { ComboBoxSortFieldSelect(); });
    connect(lblEditIndx, &QLineEdit::textChanged, this, [this](const QString &t) { LocateRoom(t.trimmed()); });
    connect(tbnRefresh, &QToolButton::clicked, this, &TfrmBatAddRoom::tbnRefreshClick);
    connect(tbnOK, &QToolButton::clicked, this, &TfrmBatAddRoom::tbnOKClick);
    connect(tbnCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(ListViewRooms, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { ToggleRoom(ListViewRooms->indexOfTopLevelItem(item)); });
    connect(ListViewRoomIcons, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { ToggleRoom(ListViewRoomIcons->row(item)); });
    // A click on a room's tick box ticks it as a double click on its row does (with the same refusals).
    connect(ListViewRooms, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // itemChanged also fires when FillItem writes texts, icons and ticks. m_filling shuts
        // those out, and the comparison with bSelected lets through only a box that really differs
        // from the room, so a change of another kind toggles nothing.
        const int index = ListViewRooms->indexOfTopLevelItem(item);
        if (!m_filling && column == 0 && index >= 0 && index < m_rooms.size() &&
            (item->checkState(0) == Qt::Checked) != m_rooms[index].bSelected)
            ToggleRoom(index);
    });
    connect(ListViewRoomIcons, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = ListViewRoomIcons->row(item);
        if (!m_filling && index >= 0 && index < m_rooms.size() &&
            (item->checkState() == Qt::Checked) != m_rooms[index].bSelected)
            ToggleRoom(index);
    });
    connect(ListViewRooms->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewRoomsColumnClick(column); });
    // Sets the sort mark again on the sort column once its width has been dragged. This relies on
    // column i and sort field i being the same room field.
    ListViewRooms->OnColumnHeaderEndTrack = [this](TListColumn *column) {
        if (column && column->Index() < m_sortFields.Count() &&
            m_sortFields.GetItem(column->Index())->FieldName.compare(m_sortField, Qt::CaseInsensitive) == 0)
            ListViewRooms->SetColumnSortMark(column, HDF_SORTUP);
    };
    // The rows of this box are the keys of m_selected as RebuildSelectedRooms wrote them, so the
    // row number serves as the index there.
    connect(ListBoxSelRooms, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = ListBoxSelRooms->row(item);
        if (const TFangJianInfoEx *room = m_selected.GetItem(row)) {
            LocateRoom(room->RoomNum);
            ListViewRooms->setFocus();
        }
    });
}

// Defined here because the header only declares Ui::TfrmBatAddRoom, and unique_ptr needs the
// complete type to delete it.
TfrmBatAddRoom::~TfrmBatAddRoom() = default;

// Gives an empty text for a panel number out of range.
QString TfrmBatAddRoom::StatusText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TfrmBatAddRoom::FillSortFields()
{
    SetupRoomListColumns(m_sortFields);
    ComboBoxSortField->clear();
    for (int i = 0; i < m_sortFields.Count(); ++i)
        ComboBoxSortField->addItem(m_sortFields.GetItem(i)->DisplayLabel);
    // Entry 1 and m_sortField must name the same field, or the box would show a different order
    // from the one LoadRooms uses.
    ComboBoxSortField->setCurrentIndex(1);
    m_sortField = QStringLiteral("kfDengJi");
}

// Runs again on each refresh, because the sort mark has to move to the column now sorted by. The
// first columns stand in the order of m_sortFields, so the loop marks column i by the name of
// field i and stops at the shorter of the two lists.
void TfrmBatAddRoom::BuildColumns()
{
    ListViewRooms->ClearColumns();
    ListViewRooms->AddColumn(QStringLiteral("房间号"), 100);
    ListViewRooms->AddColumn(QStringLiteral("客房等级"), 100);
    ListViewRooms->AddColumn(QStringLiteral("标准房价"), 100, taRightJustify);
    ListViewRooms->AddColumn(QStringLiteral("当前房态"), 80);
    ListViewRooms->AddColumn(QStringLiteral("在住接待对象"), 100);
    ListViewRooms->AddColumn(QStringLiteral("预计离店"), 80);
    ListViewRooms->AddColumn(QStringLiteral("预定状态"), 80);
    ListViewRooms->AddColumn(QStringLiteral("预定对象"), 100);
    ListViewRooms->AddColumn(QStringLiteral("预定抵达"), 80);
    ListViewRooms->ClearAllColumnImageIdx();
    for (int i = 0; i < m_sortFields.Count() && i < ListViewRooms->ColumnCount(); ++i) {
        ListViewRooms->SetColumnSortMark(i, 0);
        if (m_sortFields.GetItem(i)->FieldName.compare(m_sortField, Qt::CaseInsensitive) == 0)
            ListViewRooms->SetColumnSortMark(i, HDF_SORTUP);
    }
}

void TfrmBatAddRoom::LoadRooms()
{
    m_rooms.clear();
    if (m_sortField.trimmed().isEmpty())
        m_sortField = QStringLiteral("kfDengJi");
    // The sort field comes from the fixed list of room columns, never from typed input.
    bool known = false;
    // A column name in "order by" cannot be bound as a parameter, so it is put into the SQL text.
    // Only a name found in m_sortFields gets that far; another one is replaced by kfDengJi.
    for (int i = 0; i < m_sortFields.Count(); ++i)
        known = known || m_sortFields.GetItem(i)->FieldName == m_sortField;
    if (!known)
        m_sortField = QStringLiteral("kfDengJi");
    TADOQuery q(dmConnect->ADOConnection.get()); // a query of its own, closed when it goes
    q.SQL.SetText(QStringLiteral("select * from %1 order by %2 ").arg(QLatin1String(roomschema::kRooms), m_sortField));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TFangJianInfoEx room;
        room.LoadFromDataSet(&q);
        // The tick is found again by room number, not by position, so it survives a new sort
        // order. On the first load m_selected is still empty and no room is ticked.
        room.bSelected = IsRoomSelected(room.RoomNum);
        m_rooms.append(room);
    }
}

// Writes room index into its item in both views, which must already exist. Since ToggleRoom reuses
// the items, every cell is written each time, with an empty text or icon where nothing applies, so
// that no old value stays behind.
void TfrmBatAddRoom::FillItem(int index)
{
    // Keeps the itemChanged handlers quiet while the items are written; the earlier value comes
    // back even if something throws.
    const QScopedValueRollback<bool> filling(m_filling, true);
    const TFangJianInfoEx &room = m_rooms.at(index);
    const bool inHouse = room.RoomState == 1 || room.RoomState == 2;
    QTreeWidgetItem *item = ListViewRooms->topLevelItem(index);
    item->setText(0, room.RoomNum);
    item->setCheckState(0, room.bSelected ? Qt::Checked : Qt::Unchecked);
    item->setText(1, room.kfDengJi);
    item->setText(2, dbfmt::FormatFloat(QStringLiteral("￥###########0.00"), room.RoomPrice));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(kStateColumn, RoomStateName(room.RoomState));
    // Colours are fetched for states 0 to 5 only; a room in another state leaves the cell's
    // colours untouched.
    if (room.RoomState >= 0 && room.RoomState <= 5) {
        const TFangTaiColor &c = dmtolq->FangTaiColor();
        item->setBackground(kStateColumn, ColorToQColor(c.GetStateColor(room.RoomState)));
        item->setForeground(kStateColumn, ColorToQColor(c.GetStateFontColor(room.RoomState)));
    }
    if (inHouse && room.CurJddx.RentStyle == 1 && dmImageList)
        item->setIcon(kStateColumn, dmImageList->ImageListMenu16->Icon(80));
    else
        item->setIcon(kStateColumn, QIcon());
    item->setText(4, inHouse ? room.CurJddx.CurJDDX : QString());
    item->setText(5, inHouse && room.CurJddx.CurLeaveDate.isValid()
                         ? room.CurJddx.CurLeaveDate.date().toString(QStringLiteral("yyyy-MM-dd"))
                         : QString());
    // BookStyle 0 means no reservation and leaves columns 6 to 8 empty. Value 2 shows 预定锁定 with
    // icon 81, any other value 预定 with icon 49.
    const bool booked = room.BookStyle != 0;
    item->setText(kBookColumn,
                  !booked ? QString() : (room.BookStyle == 2 ? QStringLiteral("预定锁定") : QStringLiteral("预定")));
    if (booked && dmImageList)
        item->setIcon(kBookColumn, dmImageList->ImageListMenu16->Icon(room.BookStyle == 2 ? 81 : 49));
    else
        item->setIcon(kBookColumn, QIcon());
    item->setText(7, booked ? room.ydJDDX : QString());
    item->setText(8, booked && room.ydArriveDate.isValid()
                         ? room.ydArriveDate.date().toString(QStringLiteral("yyyy-MM-dd"))
                         : QString());

    QListWidgetItem *icon = ListViewRoomIcons->item(index);
    icon->setText(room.RoomNum);
    icon->setCheckState(room.bSelected ? Qt::Checked : Qt::Unchecked);
    // Only view style 0 uses the 32-pixel images, so the icons depend on m_viewStyle and
    // SetViewStyle has to fill the items again.
    if (dmImageList)
        icon->setIcon(m_viewStyle == 0 ? dmImageList->ImageListToolBar32->Icon(IconOf(room.RoomState, true))
                                       : dmImageList->ImageListMenu16->Icon(IconOf(room.RoomState, false)));
}

void TfrmBatAddRoom::FillItems()
{
    ListViewRooms->clear();
    ListViewRoomIcons->clear();
    for (int i = 0; i < m_rooms.size(); ++i) {
        // Both items are created before FillItem, which looks them up by index. Each is owned by
        // the widget passed to it and goes with that widget's clear().
        new QTreeWidgetItem(ListViewRooms);
        new QListWidgetItem(ListViewRoomIcons);
        FillItem(i);
    }
}

// Looks in m_selected as last rebuilt, not at the bSelected flags, because LoadRooms calls it when
// the old flags are already gone.
bool TfrmBatAddRoom::IsRoomSelected(const QString &roomNum) const
{
    for (int i = 0; i < m_selected.Count(); ++i)
        if (m_selected.GetItem(i)->RoomNum.compare(roomNum, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds each ticked room under a key of number and level: room 301 of level A becomes "301(A)". The
// keys fill the side list and later the question asked by tbnOKClick.
int TfrmBatAddRoom::RebuildSelectedRooms()
{
    m_selected.Clear();
    for (const TFangJianInfoEx &room : m_rooms)
        if (room.bSelected)
            m_selected.Add(QStringLiteral("%1(%2)").arg(room.RoomNum, room.kfDengJi), room);
    QStringList keys;
    m_selected.AssignTo(keys);
    ListBoxSelRooms->clear();
    ListBoxSelRooms->addItems(keys);
    m_panels[3]->setText(QString::number(m_selected.Count()));
    return m_selected.Count();
}

// Asks the view that is showing, as each has its own current item; -1 when there is none.
int TfrmBatAddRoom::CurrentIndex() const
{
    if (m_viewStyle == 3) {
        QTreeWidgetItem *item = ListViewRooms->currentItem();
        return item ? ListViewRooms->indexOfTopLevelItem(item) : -1;
    }
    return ListViewRoomIcons->currentRow();
}

void TfrmBatAddRoom::ToggleRoom(int index)
{
    if (index < 0 || index >= m_rooms.size())
        return;
    TFangJianInfoEx &room = m_rooms[index];
    QTreeWidgetItem *item = ListViewRooms->topLevelItem(index);
    const QRect r = ListViewRooms->visualItemRect(item);
    // Without a row rectangle the balloon appears at the top left corner of the list.
    const QPoint at = ListViewRooms->viewport()->mapToGlobal(r.isEmpty() ? QPoint(0, 0) : r.center());
    if (room.bSelected)
        room.bSelected = false; // a ticked room let meanwhile by another desk can still be unticked
    else if (room.RoomState != 0)
        g_BalloonHintMgr->ShowHintAt(
            QString(), QStringLiteral("%1房间为 %2 房，不可以选择。 ").arg(room.RoomNum, RoomStateName(room.RoomState)),
            at.x(), at.y());
    else if (room.BookStyle == 2)
        g_BalloonHintMgr->ShowHintAt(
            QString(), QStringLiteral("%1房间已经被 %2 锁定预订，不可以选择。 ").arg(room.RoomNum, room.ydJDDX), at.x(),
            at.y());
    else
        room.bSelected = !room.bSelected;
    // Needed after a refusal too: a click has already changed the tick box, and this sets it back
    // to bSelected.
    FillItem(index);
    // The room becomes current in both views, so a change of view keeps the place.
    ListViewRooms->setCurrentItem(item);
    ListViewRoomIcons->setCurrentRow(index);
    RebuildSelectedRooms();
}

// Needs the whole number, ignoring case and outer blanks. While "30" is typed on the way to "301"
// the current row stays put, unless there is a room 30. Without a match nothing moves.
void TfrmBatAddRoom::LocateRoom(const QString &roomNum)
{
    const QString text = roomNum.trimmed();
    for (int i = 0; i < m_rooms.size(); ++i)
        if (m_rooms[i].RoomNum.trimmed().compare(text, Qt::CaseInsensitive) == 0) {
            QTreeWidgetItem *item = ListViewRooms->topLevelItem(i);
            ListViewRooms->setCurrentItem(item);
            ListViewRooms->scrollToItem(item, QAbstractItemView::EnsureVisible);
            ListViewRoomIcons->setCurrentRow(i);
            ListViewRoomIcons->scrollToItem(ListViewRoomIcons->item(i));
            return;
        }
}

void TfrmBatAddRoom::tbnRefreshClick()
{
    const int index = CurrentIndex();
    // The number is kept rather than the index, because a new sort order can put another room at
    // the same position.
    const QString remembered = index >= 0 && index < m_rooms.size() ? m_rooms[index].RoomNum : QString();
    {
        TqvWaitCursor wait;
        // LoadRooms comes first as it can reset m_sortField, which BuildColumns then marks. It
        // also reads the old m_selected, so RebuildSelectedRooms has to wait until after it.
        LoadRooms();
        BuildColumns();
        FillItems();
        m_panels[1]->setText(QString::number(m_rooms.size()));
    }
    RebuildSelectedRooms();
    LocateRoom(remembered);
}

void TfrmBatAddRoom::ComboBoxSortFieldSelect()
{
    const TRoomListColumn *field = m_sortFields.GetItem(ComboBoxSortField->currentIndex());
    if (!field)
        return;
    m_sortField = field->FieldName.trimmed();
    tbnRefresh->click();
}

void TfrmBatAddRoom::ListViewRoomsColumnClick(int column)
{
    // Only the first five columns sort; a click on columns 5 to 8 does nothing. The column number
    // doubles as the index in the sort box.
    if (column < 0 || column > 4)
        return;
    ComboBoxSortField->setCurrentIndex(column);
    ComboBoxSortFieldSelect();
}

// m_viewStyle is set first because FillItem chooses the icon size by it. Style 3 can return early:
// the report is kept up to date by every FillItem and does not depend on the icon size.
void TfrmBatAddRoom::SetViewStyle(int style)
{
    m_viewStyle = style;
    (style == 0 ? N1 : style == 1 ? N2 : style == 2 ? N3 : N4)->setChecked(true);
    if (style == 3) {
        m_views->setCurrentWidget(ListViewRooms);
        return;
    }
    ListViewRoomIcons->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    ListViewRoomIcons->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    ListViewRoomIcons->setWrapping(true);
    ListViewRoomIcons->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    // An empty QSize takes the fixed grid away again, letting the items use their own size.
    ListViewRoomIcons->setGridSize(style == 0 ? QSize(84, 64) : QSize());
    for (int i = 0; i < m_rooms.size(); ++i)
        FillItem(i);
    m_views->setCurrentWidget(ListViewRoomIcons);
}

// A refused room is handled inside the guarded work, so it counts as having run and the list is
// refreshed once only. Any other exception leaves through RunGuarded, which then returns false and
// brings on the refresh at the end. Answering the question with Cancel changes nothing and leaves
// the dialog open.
void TfrmBatAddRoom::tbnOKClick()
{
    const bool ran = RunGuarded([this] {
        const TRoomOption templateStay =
            BatchTemplateStay(m_teamId, dmConnect->GetServerTime(), g_LoginUser.GetOperatorIdOrName());
        QStringList rooms;
        for (int i = 0; i < m_selected.Count(); ++i)
            rooms << m_selected.GetItem(i)->RoomNum;
        QList<TRoomOption> stays;
        QString refusedRoom;
        try {
            stays = BuildBatchStays(templateStay, rooms, &refusedRoom);
        } catch (const EqvRefused &e) {
            // The list shows the room as it is now, located; its tick can be taken off.
            tbnRefreshClick();
            LocateRoom(refusedRoom);
            ListViewRooms->setFocus();
            QvShowError(e.Message());
            return;
        }
        QString lines;
        for (int i = 0; i < ListBoxSelRooms->count(); ++i)
            lines += ListBoxSelRooms->item(i)->text() + QStringLiteral("\r\n");
        // The name and the room list go in with one arg call, so a "%3" inside the name is not
        // taken for a placeholder.
        if (!QvAsk(QStringLiteral("确认要加入下列 %1 间房间给 '%2' 吗？\r\n\r\n%3")
                       .arg(stays.size())
                       .arg(templateStay.JDDX, lines),
                   TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
            return;
        {
            // The block closes the progress window before the dialog is accepted. Its range is the
            // number of stays, and each room reported by CheckInBatch moves it by one.
            TfrmProgress progress(this, 0, static_cast<int>(stays.size()), true);
            CheckInBatch(stays, [&progress](int, const QString &room) {
                progress.Step(QStringLiteral("正在安排房间 %1 请稍候...").arg(room), 1);
            });
        }
        accept();
    });
    if (!ran)
        tbnRefreshClick(); // nothing of the batch was written; the ticks stay for another try
}

TfrmBatAddRoom *frmBatAddRoom()
{
    return g_frmBatAddRoom.data();
}

// Returns false alike for a missing login or right, a dialog that could not be built and a
// cancelled one.
bool ShowFrmBatAddRoom(QWidget *owner, int teamId)
{
    if (!g_LoginUser.CheckLoggedIn() ||
        !g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return false;
    std::unique_ptr<TfrmBatAddRoom> form;
    if (!RunGuarded([&] { form = std::make_unique<TfrmBatAddRoom>(owner, teamId); }))
        return false;
    g_frmBatAddRoom = form.get();
    return form->exec() == QDialog::Accepted;
}
