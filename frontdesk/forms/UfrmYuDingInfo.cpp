/*
 * Runs the reservations window: a list of reservations, an edit page bound to the list's current
 * row, and a grid of the rooms reserved for it. Moving in the list loads the row into YuDingInfo,
 * its agreement into AgreeCustomer, and reopens the rooms. The new and modify commands only put
 * the list into insert or edit state; the list's state change then switches the controls, and
 * applying gathers, checks and posts the row. ShowReservations is the way in: it refreshes the
 * rooms of all reservations first, and only then creates the window or brings the open one up to
 * date.
 */
#include "frontdesk/forms/UfrmYuDingInfo.h"

#include "core/UDataModule.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmSelectYuDingRoom.h"
#include "frontdesk/forms/UqvDBDateTimeEdit.h"
#include "frontdesk/forms/ui_UfrmYuDingInfo.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UJzStyle.h"
#include "hotel/UReservationSchema.h"
#include "hotel/URoomOption.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"
#include "ui/Ufrmprogress.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Does not own the window, which deletes itself on closing; the pointer then turns null by itself,
// and ShowReservations takes that as the sign to create a new one.
QPointer<TfrmYuDingInfo> g_frmYuDingInfo;

// The right asked for on opening the window and again by the commands that add, change, apply or
// delete a reservation, add or delete its rooms, or convert it.
const char *const kRight = "NYuDingInfo";

QString NoReservationText()
{
    return QStringLiteral("没有预定对象。\r\n") + QStringLiteral("可以单击\"增加预定\"按钮新增预定对象。");
}

QString NoRoomsText()
{
    return QStringLiteral("没有安排预定房间。\r\n") + QStringLiteral("可以单击\"安排房间\"按钮安排预定房间。");
}

// The reserved rooms: as reserved, and the room as it is now.
const TqvColumnSpec kRoomColumns[] = {{"RoomNum", "预定信息|房间号", 70},        {"kfDengJi", "预定信息|客房等级", 90},
                                      {"ArrivedDate", "预定信息|抵达日期", 130}, {"BookStyle", "预定信息|锁定", 50},
                                      {"CurState", "当前状态|房态", 70},         {"CurJDDX", "当前状态|接待对象", 120},
                                      {"CurLeaveDate", "当前状态|预计离店", 130}};
// The order matters for the first entry: SetupGrids freezes one column, so JDDX stays in view
// while the others scroll sideways.
const TqvColumnSpec kListColumns[] = {
    {"JDDX", "接待对象", 150},    {"ArrivedDate", "抵达时间", 130}, {"LeaveDate", "预计离店", 130},
    {"RenShu", "人数", 45},       {"zsStandard", "住宿标准", 120},  {"lxRen", "联系人", 70},
    {"lxPhone", "联系电话", 100}, {"PrePay", "预付金额", 80},       {"ydNumber", "预定号", 60}};

// The room-state cell of the reserved rooms in the board's colours.
void RoomStateCellParams(TDBGridEh *grid, TColumnEh *column, TqvFont &font, TColor &background, TGridDrawState state)
{
    if (!column || column->FieldName().compare(QLatin1String("CurState"), Qt::CaseInsensitive) != 0)
        return;
    TDataSet *ds = grid->DataSet();
    // Selected rows keep the grid's own selection colours; painting them by state as well would
    // hide which rooms are marked for deletion.
    if (!ds || !ds->Active() || ds->IsEmpty() || (state & gdSelected))
        return;
    TField *f = ds->FindField(QStringLiteral("CurState"));
    if (!f)
        return;
    // The colours are looked up by the numeric state of the field, not by its displayed text.
    const int s = f->AsInteger();
    background = dmtolq->FangTaiColor().GetStateColor(s);
    font.Color = dmtolq->FangTaiColor().GetStateFontColor(s);
}

} // namespace

// --- refreshing the reserved rooms ------------------------------------------------------------------------

void RefreshReservationRooms(TDataSet *ds)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // A local copy of the current row is used, so the data set is only read here and neither its
    // position nor its state changes. That lets RefreshAllReservationRooms pass the very query it
    // is walking.
    TYuDingInfo r;
    r.LoadFromDataSet(ds);
    TqvSqlParams p;
    p.Add(QStringLiteral("ydNumber"), r.ydNumber, ftInteger);
    // The count only sizes the progress bar. Three reserved rooms give a range of 3; a reservation
    // without rooms gives 0, which is raised to 1 so that the range is never empty.
    const int count = g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from %1 where ydNumber = :ydNumber ")
                                              .arg(QLatin1String(reservationschema::kReservedRooms)),
                                          p);
    {
        TfrmProgress progress(nullptr, 0, std::max(count, 1), false);
        RefreshReservedRooms(r, [&](const QString &room) {
            progress.Step(QStringLiteral("正在刷新房间 %1 的相关信息，请稍候...").arg(room), 1);
        });
    }
}

void RefreshAllReservationRooms()
{
    TqvWaitCursor wait;
    // Walked on a list of its own, so that an open reservations window keeps its list and current row.
    TADOQuery list(dmConnect->ADOConnection.get());
    list.SQL.SetText(
        QStringLiteral(" select * from %1 order by ydNumber ").arg(QLatin1String(reservationschema::kReservations)));
    list.Open();
    // An error is not caught here: it ends the walk and reaches the caller, and ShowReservations
    // then does not open the window.
    for (list.First(); !list.Eof(); list.Next())
        RefreshReservationRooms(&list);
    list.Close();
}

// --- the window --------------------------------------------------------------------------------------------

TfrmYuDingInfo::TfrmYuDingInfo(QWidget *owner)
    : QWidget(owner, Qt::Window),
      adoYuDingInfo(qvdatamodule::Query(
          dmConnect->ADOConnection.get(), "adoYuDingInfo",
          QStringLiteral("select * from %1 order by ydNumber").arg(QLatin1String(reservationschema::kReservations)))),
      dsYuDingInfo(qvdatamodule::Source(adoYuDingInfo.get(), "dsYuDingInfo")),
      tbYuDingRoom(qvdatamodule::Query(dmConnect->ADOConnection.get(), "tbYuDingRoom")),
      dsYuDingRoom(qvdatamodule::Source(tbYuDingRoom.get(), "dsYuDingRoom")), ui(std::make_unique<Ui::TfrmYuDingInfo>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The order of the calls below counts. TakeControls fills the pointers that the other steps
    // use, and the status labels must exist before SetUpDataSets attaches the state handlers that
    // write to them. The tabs must be in place before OpenList, which reads the selected one.
    TakeControls();
    SetupStatusBars();
    TabCaptions[0] = QStringLiteral("所有预定记录");
    TabCaptions[1] = QStringLiteral("今日抵达预订");
    SetupGrids();
    BindFields();
    // These two accept only entries of their lists, which FillPickLists loads further down; the
    // kinds of booking below are a fixed list.
    m_jzStyle->SetStyle(csDropDownList);
    m_prePayStyle->SetStyle(csDropDownList);
    m_ydStyle->SetItems({QStringLiteral("电话预定"), QStringLiteral("当面预定"), QStringLiteral("协议单位"),
                         QStringLiteral("传真预定"), QStringLiteral("合同预定"), QStringLiteral("旅行社预定"),
                         QStringLiteral("合作单位预定")});
    SetUpDataSets();
    ui->PageControlEditOrBrowse->setCurrentIndex(0);
    FillPickLists();
    BindCommands();
    SetUpTabs();
    // A failed opening leaves the window usable with a closed list; refreshing or adding a
    // reservation tries to open it again.
    RunGuarded([this] { OpenList(); });
    // Called directly so that the controls start read-only and the counts are right even if the
    // list could not be opened and no state change was raised.
    ListStateChanged();
    RoomsStateChanged();
    CreateTraceInfo(this);
    SetAsMDIChildForm(this);
    ui->SplitterMain->setSizes({420, 680});
    ui->SplitterRight->setSizes({420, 220});
}

// Copies the pointers of the generated form into the members, so it must run straight after
// setupUi. The widgets still belong to the window; nothing here is to be deleted.
void TfrmYuDingInfo::TakeControls()
{
    tbnRefresh = ui->tbnRefresh;
    tbnNewYuDing = ui->tbnNewYuDing;
    tbnModifyYuDing = ui->tbnModifyYuDing;
    tbnApply = ui->tbnApply;
    tbnCancel = ui->tbnCancel;
    tbnDelYuDing = ui->tbnDelYuDing;
    tbnNewRoom = ui->tbnNewRoom;
    tbnDelRoom = ui->tbnDelRoom;
    tbnTurnToZzJDDX = ui->tbnTurnToZzJDDX;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;
    TabControlYuDing = ui->TabControlYuDing;
    LabelEditIndex = ui->LabelEditIndex;
    CheckBoxAgreement = ui->CheckBoxAgreement;
    ButtonAgreement = ui->ButtonAgreement;
    spBtnMemo = ui->spBtnMemo;
    DBGridYdInfo = ui->DBGridYdInfo;
    DBGridYdRooms = ui->DBGridYdRooms;
    StatusBarYdJiLu = ui->StatusBarYdJiLu;
    StatusBarYuDingRoom = ui->StatusBarYuDingRoom;
    m_jddx = ui->DBComboBoxJDDX;
    m_jzDanWei = ui->DBComboBoxJzDanWei;
    m_jzStyle = ui->DBComboBoxJzStyle;
    m_lxDanWei = ui->DBComboBoxLxDanWei;
    m_ydStyle = ui->DBComboBoxYdStyle;
    m_prePayStyle = ui->DBComboBoxPrePayStyle;
    m_arrived = ui->DateTimeArrivedDate;
    m_leave = ui->DateTimeLeaveDate;
}

void TfrmYuDingInfo::SetUpDataSets()
{
    AttachReservationListEvents(List());
    AttachReservedRoomsEvents(Rooms(), dsYuDingInfo.get());
    // Each move to another reservation reloads YuDingInfo and the agreement and reopens the room
    // grid. It must be attached before the first OpenList, or the window would start without the
    // first row's rooms.
    List()->AfterScroll = [this](TDataSet *ds) { AfterScroll(ds); };
    // While a reservation is typed the list, its tabs and every other command wait.
    KeepGridButtons(this, List(),
                    {.Delete = tbnDelYuDing,
                     .Apply = tbnApply,
                     .Cancel = tbnCancel,
                     // a reservation is begun only from the list, on its edit page
                     .BrowseOnly = {tbnNewYuDing, tbnModifyYuDing, tbnTurnToZzJDDX, tbnNewRoom, tbnDelRoom, tbnRefresh,
                                    DBGridYdInfo, TabControlYuDing}});
    // The single place from which the edit page is locked and unlocked: insert, edit, post and
    // cancel all change the state, so no command needs to call SetEditing itself.
    dsYuDingInfo->OnStateChange = [this](TDataSource *) { ListStateChanged(); };
    dsYuDingRoom->OnStateChange = [this](TDataSource *) { RoomsStateChanged(); };
}

void TfrmYuDingInfo::BindCommands()
{
    // Widgets are named by string here, so renaming one in the form needs the same change in this
    // table; the compiler does not notice a mismatch.
    BindButtons(this, {{"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(); }, 37},
                       {"tbnNewYuDing", "", "", [this](QWidget *) { tbnNewYuDingClick(); }, 0},
                       {"tbnModifyYuDing", "", "", [this](QWidget *) { tbnModifyYuDingClick(); }, 1},
                       {"tbnApply", "", "", [this](QWidget *) { tbnApplyClick(); }, 2},
                       {"tbnCancel", "", "", [this](QWidget *) { tbnCancelClick(); }, 3},
                       {"tbnDelYuDing", "", "", [this](QWidget *) { tbnDelYuDingClick(); }, 4},
                       {"tbnNewRoom", "", "安排预定房间", [this](QWidget *) { tbnNewRoomClick(); }, 8},
                       {"tbnDelRoom", "", "", [this](QWidget *) { tbnDelRoomClick(); }, 4},
                       {"tbnTurnToZzJDDX", "", "转为在住接待对象", [this](QWidget *) { tbnTurnToZzJDDXClick(); }, 17},
                       {"tbnHelp", "", "", [this](QWidget *) { tbnHelpClick(); }, 10},
                       {"tbnClose", "", "", [this](QWidget *) { tbnCloseClick(); }, 6},
                       {"CheckBoxAgreement", "", "", [this](QWidget *) { CheckBoxAgreementClick(); }},
                       {"ButtonAgreement", "", "", [this](QWidget *) { ButtonAgreementClick(); }},
                       {"spBtnMemo", "", "", [this](QWidget *) { spBtnMemoClick(); }}});
    PopupMenu1 =
        AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] { return QList<QWidget *>{ui->ToolBarTop}; });
    // Connected to every change of the text, so the list follows the search box letter by letter.
    connect(LabelEditIndex, &QLineEdit::textChanged, this, &TfrmYuDingInfo::IndexChanged);
}

void TfrmYuDingInfo::SetUpTabs()
{
    // Tab 0 selected.
    {
        // The first tab added becomes current and would signal a change. The signals are blocked
        // and the handler is connected only afterwards, so filling the bar does not load the list;
        // the constructor does that once, later.
        const QSignalBlocker block(TabControlYuDing);
        TabControlYuDing->addTab(TabCaptions[0]);
        TabControlYuDing->addTab(TabCaptions[1]);
        TabControlYuDing->setCurrentIndex(0);
    }
    connect(TabControlYuDing, &QTabBar::currentChanged, this, &TfrmYuDingInfo::TabControlYuDingChange);
}

void TfrmYuDingInfo::SetupStatusBars()
{
    // Each bar: its title, then the count.
    const auto count = [](QStatusBar *bar, const QString &title, const char *name) {
        auto *caption = new QLabel(title, bar);
        caption->setMinimumWidth(80);
        bar->addWidget(caption);
        auto *label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(60);
        bar->addWidget(label, 1);
        return label;
    };
    // The labels are children of their bars and are destroyed with them; the members only point at
    // them so that the state handlers can set the text.
    StatusYdCount = count(StatusBarYdJiLu, QStringLiteral("预定记录数"), "StatusYdCount");
    StatusRoomCount = count(StatusBarYuDingRoom, QStringLiteral("预定房间数"), "StatusRoomCount");
}

void TfrmYuDingInfo::SetupGrids()
{
    TDBGridEh *rooms = DBGridYdRooms;
    rooms->SetDataSource(dsYuDingRoom.get());
    // Several rooms can be selected at once because tbnDelRoomClick deletes the whole selection.
    // The reservation list below has no multiple selection, as its commands work on the current
    // row.
    rooms->SetOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection |
                      dgMultiSelect);
    rooms->SetUseMultiTitle(true);
    AddGridColumns(rooms, kRoomColumns);
    rooms->OnGetCellParams = RoomStateCellParams;
    rooms->OnTitleClick = [this](TColumnEh *column) {
        if (!column)
            return;
        // Sorting is ascending only. The marker on the title is the record of the chosen order:
        // AfterScroll reads it back through RoomSortField when it reopens the rooms. While a
        // reservation is being edited AfterScroll returns early, so the new order shows only at
        // the next reopening.
        column->Title.SetSortMarker(smUpEh);
        AfterScroll(List());
    };

    TDBGridEh *list = DBGridYdInfo;
    list->SetDataSource(dsYuDingInfo.get());
    list->SetOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    list->SetReadOnly(true);
    AddGridColumns(list, kListColumns);
    list->SetFrozenCols(1);
}

void TfrmYuDingInfo::BindFields()
{
    TDataSource *source = dsYuDingInfo.get();
    // Pairs each control with its column of the reservations table. A control of a new class needs
    // a branch in the chain below and another in SetEditing, else it is neither bound nor locked.
    const struct {
        QWidget *control;
        const char *field;
    } bindings[] = {{m_jddx, "JDDX"},
                    {m_arrived, "ArrivedDate"},
                    {m_leave, "LeaveDate"},
                    {ui->DBEditJddxPhone, "jddxPhone"},
                    {ui->DBEditJddxEmail, "jddxEmail"},
                    {ui->DBEditFromWhere, "FromWhere"},
                    {ui->DBEditToWhere, "ToWhere"},
                    {ui->DBEditRenShu, "RenShu"},
                    {ui->DBEditManCount, "ManCount"},
                    {ui->DBEditWomenCount, "WomenCount"},
                    {m_jzDanWei, "jzDanWei"},
                    {m_jzStyle, "jzStyle"},
                    {ui->DBEditJieZhangRen, "JieZhangRen"},
                    {ui->DBCheckBoxBeLockRoom, "BeLockRoom"},
                    {m_lxDanWei, "lxDanWei"},
                    {ui->DBEditLxRen, "lxRen"},
                    {ui->DBEditLxPhone, "lxPhone"},
                    {ui->DBEditLxEmail, "lxEmail"},
                    {m_ydStyle, "ydStyle"},
                    {ui->DBMemoStrMemo, "strMemo"},
                    {ui->DBEditPrePay, "PrePay"},
                    {m_prePayStyle, "PrePayStyle"},
                    {ui->DBTextAgreementCode, "AgreementCode"},
                    {ui->DBTextDengJiYuan, "DengJiYuan"},
                    {ui->DBTextYdTime, "ydTime"}};
    for (const auto &b : bindings) {
        const QString field = QLatin1String(b.field);
        if (auto *e = qobject_cast<TDBEdit *>(b.control)) {
            e->SetDataSource(source);
            e->SetDataField(field);
        } else if (auto *c = qobject_cast<TDBComboBox *>(b.control)) {
            c->SetDataSource(source);
            c->SetDataField(field);
        } else if (auto *m = qobject_cast<TDBMemo *>(b.control)) {
            m->SetDataSource(source);
            m->SetDataField(field);
        } else if (auto *k = qobject_cast<TDBCheckBox *>(b.control)) {
            k->SetDataSource(source);
            k->SetDataField(field);
        } else if (auto *t = qobject_cast<TDBText *>(b.control)) {
            t->SetDataSource(source);
            t->SetDataField(field);
            continue; // read-only anyway
        } else if (auto *d = qobject_cast<TqvDBDateTimeEdit *>(b.control)) {
            d->SetDataSource(source);
            d->SetDataField(field);
        }
        // The controls collected here are the ones SetEditing locks and unlocks. The display texts
        // skip this line.
        m_fieldControls << b.control;
    }
}

TfrmYuDingInfo::~TfrmYuDingInfo()
{
    // The grids are child widgets and outlive the data members, because the base class destroys
    // them last. They must let go of the data sources here or they would point at destroyed
    // objects.
    DBGridYdInfo->SetDataSource(nullptr);
    DBGridYdRooms->SetDataSource(nullptr);
    // The handlers come off before the data sets are closed; closing changes their state and would
    // otherwise call back into a window that is being taken down.
    dsYuDingInfo->OnStateChange = nullptr;
    dsYuDingRoom->OnStateChange = nullptr;
    List()->AfterScroll = nullptr;
    Rooms()->Close();
    List()->Close();
    // Asks the main window to refresh its room display. The event is sent, not posted, so it is
    // handled before this call returns and may live on the stack.
    if (QWidget *main = MdiMainForm()) {
        TqvMessageEvent refresh(WM_QV_REFRESHFANGTAI);
        QCoreApplication::sendEvent(main, &refresh);
    }
}

// Loads the list for the selected tab, sorted by arrival, and replaces the query text set in the
// constructor. Errors pass to the caller, so call it inside RunGuarded. It closes the list first,
// which would lose a row still being edited.
void TfrmYuDingInfo::OpenList()
{
    TADOQuery *q = List();
    q->Close();
    if (TabControlYuDing->currentIndex() == 1) {
        q->SQL.SetText(QStringLiteral(" select * from %1    ").arg(QLatin1String(reservationschema::kReservations)) +
                       QStringLiteral(" where ArrivedDate between :fromtime and :totime ") +
                       QStringLiteral(" order by ArrivedDate       "));
        // Today is taken from the server, so workstations with a wrong clock show the same
        // arrivals. The range takes in both ends: an arrival at 00:00 or 14:00 today is listed,
        // one at 00:00 tomorrow is not.
        const QDate today = dmConnect->GetServerTime().date();
        q->Parameters.ParamByName(QStringLiteral("fromtime"))->Value = QDateTime(today, QTime(0, 0, 0));
        q->Parameters.ParamByName(QStringLiteral("totime"))->Value = QDateTime(today, QTime(23, 59, 59));
    } else {
        q->SQL.SetText(QStringLiteral(" select * from %1 order by ArrivedDate ")
                           .arg(QLatin1String(reservationschema::kReservations)));
    }
    q->Open();
    // With no rows there is no record to move to, so the handler is called by hand; its empty
    // branch clears the previous reservation and closes its rooms.
    if (q->IsEmpty())
        AfterScroll(q);
}

QString TfrmYuDingInfo::RoomSortField() const
{
    return GetSortFieldName(DBGridYdRooms, QStringLiteral("kfDengJi"));
}

// Brings YuDingInfo, AgreeCustomer and the room grid in line with the list's current row. It is
// also called directly after a refresh or a title click, when the row has not moved but the rooms
// must be read again.
void TfrmYuDingInfo::AfterScroll(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    if (ds->IsEmpty()) {
        YuDingInfo.Clear();
        AgreeCustomer = TAgreeCustomer();
        Rooms()->Close();
        RoomsStateChanged();
        return;
    }
    // In insert or edit state YuDingInfo holds values that belong to the open edit, such as the
    // number kept for a new reservation, and a reload from the row would overwrite them.
    if (ds->State() != dsBrowse)
        return;
    YuDingInfo.Clear();
    YuDingInfo.LoadFromDataSet(ds);
    // Reset before loading, so that a row without an agreement, or a failed load, does not keep
    // the customer of the previous row.
    AgreeCustomer = TAgreeCustomer();
    if (!YuDingInfo.AgreementCode.isEmpty())
        RunGuarded([this] { AgreeCustomer.LoadByCode(YuDingInfo.AgreementCode); });
    RunGuarded([this] { OpenReservedRooms(Rooms(), RoomSortField()); });
    RoomsStateChanged();
}

// Reads the rooms again without touching the list, so a reservation being typed keeps its input.
// Rooms that were closed stay closed.
void TfrmYuDingInfo::ReopenRooms()
{
    if (!Rooms()->Active())
        return;
    RunGuarded([this] {
        Rooms()->Close();
        Rooms()->Open();
    });
}

bool TfrmYuDingInfo::IsEditing() const
{
    return DataSetEditing(List());
}

// Locks or unlocks the edit page. Combos and check boxes are also disabled outside editing, while
// edits, memos and date fields stay enabled and only become read-only.
void TfrmYuDingInfo::SetEditing(bool editing)
{
    DBGridYdRooms->SetReadOnly(editing);
    for (QWidget *w : m_fieldControls) {
        if (auto *e = qobject_cast<TDBEdit *>(w))
            e->SetReadOnly(!editing);
        else if (auto *c = qobject_cast<TDBComboBox *>(w)) {
            c->SetReadOnly(!editing);
            c->setEnabled(editing);
        } else if (auto *m = qobject_cast<TDBMemo *>(w))
            m->SetReadOnly(!editing);
        else if (auto *k = qobject_cast<TDBCheckBox *>(w)) {
            k->SetReadOnly(!editing);
            k->setEnabled(editing);
        } else if (auto *d = qobject_cast<TqvDBDateTimeEdit *>(w))
            d->SetReadOnly(!editing);
    }
    CheckBoxAgreement->setEnabled(editing);
    // Choosing an agreement needs both an open edit and the ticked box. CheckBoxAgreementClick
    // applies the same condition, and the two must stay in step.
    ButtonAgreement->setEnabled(editing && CheckBoxAgreement->isChecked());
    spBtnMemo->setEnabled(editing);
    ui->LabelPrePayNote->setVisible(!editing);
    ui->LabelEditState->setText(
        editing ? (List()->State() == dsInsert ? QStringLiteral("增加预定") : QStringLiteral("修改预定"))
                : QStringLiteral("预定信息"));
}

void TfrmYuDingInfo::ListStateChanged()
{
    const bool editing = IsEditing();
    SetEditing(editing);
    // During an edit the count keeps its last value, so a row just appended is not counted until
    // it is posted. A closed list shows no number at all, which differs from an open list with 0
    // rows.
    if (!editing && List()->Active())
        StatusYdCount->setText(QString::number(List()->RecordCount()));
    else if (!List()->Active())
        StatusYdCount->clear();
    RoomsStateChanged();
}

void TfrmYuDingInfo::RoomsStateChanged()
{
    TADOQuery *rooms = Rooms();
    if (rooms->Active() && rooms->State() == dsBrowse)
        StatusRoomCount->setText(QString::number(rooms->RecordCount()));
    else if (!rooms->Active())
        StatusRoomCount->clear();
}

void TfrmYuDingInfo::FillPickLists()
{
    // Suggestions come from the checked-out teams registered in the last 365 days by the server's
    // clock; both queries share the same two parameters.
    const QDateTime now = dmConnect->GetServerTime();
    TqvSqlParams p;
    p.Add(QStringLiteral("fromtime"), now.addDays(-365), ftDateTime);
    p.Add(QStringLiteral("totime"), now, ftDateTime);
    QStringList names, units;
    // Each group of lists has its own guard, so one that fails to load does not stop the others
    // from being filled. The combos then get whatever had been collected.
    RunGuarded([&] {
        g_SqlFunc->QueryStrings(
            QStringLiteral(" select distinct JDDX from %1 ").arg(QLatin1String(teamschema::kCheckedOut)) +
                QStringLiteral(" Where djTime between :fromtime and :totime ") + QStringLiteral(" order by JDDX ASC "),
            QStringLiteral("JDDX"), names, p);
        g_SqlFunc->QueryStrings(
            QStringLiteral(" select distinct lxDanWei from %1 ").arg(QLatin1String(teamschema::kCheckedOut)) +
                QStringLiteral(" Where lxDanWei is not null and lxDanWei<>'' ") +
                QStringLiteral(" and djTime between :fromtime and :totime ") +
                QStringLiteral(" order by lxDanWei ASC "),
            QStringLiteral("lxDanWei"), units, p);
    });
    m_jddx->SetItems(names);
    m_lxDanWei->SetItems(units);
    TCommonOption option;
    QStringList payers;
    // One payer per line. The pattern takes a run of line breaks as one separator, and lines of
    // spaces are dropped: \"A\", an empty line and \" B \" give the two entries A and B.
    for (const QString &line : option.jzDanWei.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!line.trimmed().isEmpty())
            payers << line.trimmed();
    m_jzDanWei->SetItems(payers);
    QStringList styles;
    RunGuarded([&] {
        TqvStrItems<TJzStyle> jz;
        FillJzStyles(jz);
        for (int i = 0; i < jz.Count(); ++i)
            styles << jz.GetItem(i)->JzStyle.trimmed();
    });
    m_jzStyle->SetItems(styles);
    QStringList deposits;
    RunGuarded([&] {
        TqvStrItems<TYaJinStyle> yj;
        LoadYaJinStyles(yj);
        for (int i = 0; i < yj.Count(); ++i)
            deposits << yj.GetItem(i)->PayStyle.trimmed();
    });
    m_prePayStyle->SetItems(deposits);
}

// The gate for commands that need a stored reservation. True means that no edit is open and the
// list has a current row; otherwise the operator has been told and the command must stop.
bool TfrmYuDingInfo::NeedReservation(QWidget *button)
{
    TADOQuery *list = List();
    // An edit still open is posted first, so the command works on stored data. If posting fails
    // the row stays in edit and the command does not run.
    if (IsEditing() && !RunGuarded([list] { list->Post(); }))
        return false;
    if (!list->Active() || list->IsEmpty()) {
        ShowBalloon(button, NoReservationText(), TqvBalloonFocus::Keep);
        return false;
    }
    return true;
}

bool TfrmYuDingInfo::NeedRooms(QWidget *button)
{
    TADOQuery *rooms = Rooms();
    // Closed rooms count as no rooms, because AfterScroll closes them when the list is empty.
    if (!rooms->Active() || rooms->IsEmpty()) {
        ShowBalloon(button, NoRoomsText(), TqvBalloonFocus::Keep);
        return false;
    }
    return true;
}

void TfrmYuDingInfo::TabControlYuDingChange()
{
    // OpenList would close the list and with it drop the row being typed, so the change of tab is
    // ignored during an edit.
    if (IsEditing())
        return;
    RunGuarded([this] { OpenList(); });
    ListStateChanged();
}

// Reads the list again and then the rooms of its current row. The list comes first because
// RefreshReservationRooms takes the reservation from that row.
void TfrmYuDingInfo::tbnRefreshClick()
{
    TADOQuery *list = List();
    if (!list->Active()) {
        // ShowReservations may have walked and closed the list meanwhile.
        RunGuarded([this] { OpenList(); });
    } else {
        RunGuarded([&] { RefreshDataSource(dsYuDingInfo.get(), false); });
    }
    if (DBGridYdRooms->DataSource() && !list->IsEmpty()) {
        RunGuarded([&] { RefreshReservationRooms(list); });
        // The refresh does not necessarily move the list, so the handler is called by hand to load
        // YuDingInfo and the refreshed rooms again.
        AfterScroll(list);
    }
    ListStateChanged();
}

void TfrmYuDingInfo::tbnNewYuDingClick()
{
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    ui->PageControlEditOrBrowse->setFocus();
    RunGuarded([this] {
        TADOQuery *list = List();
        if (!list->Active())
            OpenList();
        // Appending puts the list into insert state, which unlocks the edit page through the state
        // handler. The defaults must come after it, as they are written into the new row.
        list->Append();
        YuDingInfo.Clear();
        YuDingInfo.BeLockRoom = false;
        const QDateTime now = dmConnect->GetServerTime();
        YuDingInfo.ydTime = now;
        // The default stay is one night counted in whole days: from 00:00 today to 00:00 tomorrow,
        // by the server's clock.
        YuDingInfo.ArrivedDate = QDateTime(now.date(), QTime(0, 0));
        YuDingInfo.LeaveDate = YuDingInfo.ArrivedDate.addDays(1);
        YuDingInfo.SaveToDataSet(list);
    });
    CheckBoxAgreement->setChecked(false);
    // Called directly because setChecked signals nothing when the box was already clear, and the
    // customer of the row shown before would then stay in AgreeCustomer.
    CheckBoxAgreementClick();
    ui->PageControlEditOrBrowse->setCurrentIndex(0);
    m_jddx->setFocus();
}

void TfrmYuDingInfo::tbnModifyYuDingClick()
{
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    ui->PageControlEditOrBrowse->setFocus();
    if (!NeedReservation(tbnModifyYuDing))
        return;
    TADOQuery *list = List();
    YuDingInfo.LoadFromDataSet(list);
    // The box must be set before the row goes into edit: the state change raised by Edit enables
    // the agreement button by whether the box is ticked. A code made only of spaces counts as no
    // agreement.
    CheckBoxAgreement->setChecked(!YuDingInfo.AgreementCode.trimmed().isEmpty());
    CheckBoxAgreementClick();
    RunGuarded([list] { list->Edit(); });
    ui->PageControlEditOrBrowse->setCurrentIndex(0);
    m_jddx->setFocus();
}

// Takes the row with the typed input into YuDingInfo, completes and checks it there, writes it
// back and posts. On a refusal or a failed post the row stays in edit state, so the operator can
// correct it and apply again.
void TfrmYuDingInfo::tbnApplyClick()
{
    TADOQuery *list = List();
    if (!IsEditing())
        return;
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    ui->ScrollBox->setFocus();
    // Pending texts of the controls reach the row first.
    RunGuarded([list] { list->UpdateRecord(); });
    // Loading from the row replaces every loaded field, the number included. For a new reservation
    // the number held in memory is put back; for an existing one the row's number stands.
    const int ydNumber = YuDingInfo.ydNumber;
    YuDingInfo.LoadFromDataSet(list);
    if (list->State() == dsInsert)
        YuDingInfo.ydNumber = ydNumber;
    // An agreement counts only if the box is ticked and a customer is actually loaded. In any
    // other case the code and the salesman are cleared, so neither is stored without the other's
    // source.
    if (!CheckBoxAgreement->isChecked() || AgreeCustomer.AgreementCode.trimmed().isEmpty()) {
        YuDingInfo.AgreementCode.clear();
        YuDingInfo.SalesMan.clear();
    } else {
        // The question appears only when the prefix is suggested at all; otherwise the customer is
        // assigned without a prefix.
        const bool prefix = YuDingInfo.MemberPrefixSuggested(AgreeCustomer) &&
                            QvAsk(QStringLiteral("是否在接待对象名称前加上会员名称 ‘%1’？").arg(AgreeCustomer.JDDX),
                                  TqvMsgButtons::YesNo);
        YuDingInfo.AssignAgreementCustomer(AgreeCustomer, prefix);
    }
    // Set at each apply, so after a modification the reservation carries the operator who saved it
    // last. If this fails, the value read from the row is kept and saving goes on.
    RunGuarded([this] { YuDingInfo.DengJiYuan = g_LoginUser.GetOperatorIdOrName(); });
    if (const TqvRefusal refusal = YuDingInfo.CheckInput(); refusal.IsRefused())
        return ShowRefusal(this, refusal); // its page to the front
    const bool saved = RunGuarded([&] {
        YuDingInfo.SaveToDataSet(list);
        list->Post();
    });
    if (!saved)
        return; // the row stays in edit state with the operator's input
    ui->ScrollBox->verticalScrollBar()->setValue(0);
    tbnRefreshClick();
}

void TfrmYuDingInfo::tbnCancelClick()
{
    if (IsEditing())
        RunGuarded([this] { List()->Cancel(); });
    ui->ScrollBox->verticalScrollBar()->setValue(0);
    // Cancelling restores only the row. The refresh also reloads YuDingInfo and AgreeCustomer,
    // which may still hold what was entered or chosen during the edit.
    tbnRefreshClick();
}

void TfrmYuDingInfo::tbnDelYuDingClick()
{
    if (!NeedReservation(tbnDelYuDing))
        return;
    YuDingInfo.LoadFromDataSet(List());
    if (!QvAsk(QStringLiteral("确定删除 %1 的预定记录吗？").arg(YuDingInfo.JDDX), TqvMsgButtons::YesNo))
        return;
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    // Deletes by reservation number rather than through the grid's data set, so the list must be
    // read again afterwards. That happens after a failure too, so the grid shows what is really
    // stored.
    RunGuarded([this] { DeleteReservation(YuDingInfo.ydNumber); });
    tbnRefreshClick();
}

void TfrmYuDingInfo::tbnNewRoomClick()
{
    if (!NeedReservation(tbnNewRoom))
        return;
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    {
        // The dialog works on a copy taken from the row, which leaves the window's YuDingInfo as
        // it was.
        TYuDingInfo current;
        current.LoadFromDataSet(List());
        TfrmSelectYuDingRoom dialog(this, false, current);
        dialog.exec();
    }
    // The result of the dialog is not looked at: the rooms are read again however it was closed.
    RunGuarded([this] { OpenReservedRooms(Rooms(), RoomSortField()); });
    RoomsStateChanged();
}

void TfrmYuDingInfo::tbnDelRoomClick()
{
    // NeedRooms is reached only when there is a reservation, so the operator sees one balloon at a
    // time.
    if (!NeedReservation(tbnDelRoom) || !NeedRooms(tbnDelRoom))
        return;
    if (DBGridYdRooms->ShownSelectedRows().Count() == 0) { // a plain click chooses the row it marks
        QvTell(QStringLiteral("请选择要删除的预定房间，Ctrl+鼠标左键可选多项。"), TqvMsgIcon::Warning);
        return;
    }
    if (!QvAsk(QStringLiteral("确定删除所选的预定房间吗？"), TqvMsgButtons::YesNo))
        return;
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    RunGuarded([this] {
        DBGridYdRooms->SelectedRows().Delete();
        RefreshDataSet(Rooms());
    });
    RoomsStateChanged();
}

// Converts in two passes: the first checks the rooms and fills team and stays, the second writes
// from these two. Keep the question between them, so that it is put only once every check has
// passed.
void TfrmYuDingInfo::tbnTurnToZzJDDXClick()
{
    if (!NeedReservation(tbnTurnToZzJDDX) || !NeedRooms(tbnTurnToZzJDDX))
        return;
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), windowTitle()))
        return;
    TADOQuery *list = List();
    // The room states are brought up to date first, and the conversion stops if that fails, so the
    // checks do not run on old states. AfterScroll then reloads the rooms that are counted below.
    if (!RunGuarded([list] { RefreshReservationRooms(list); }))
        return;
    AfterScroll(list);
    YuDingInfo.LoadFromDataSet(list);
    TTuanDuiInfo team;
    QList<TRoomOption> stays;
    const int roomCount = Rooms()->Active() ? Rooms()->RecordCount() : 0;
    // The check pass: nothing written yet.
    bool checked;
    {
        DBGridYdRooms->setEnabled(false);
        TfrmProgress progress(this, 0, std::max(roomCount, 1), false);
        checked = RunGuarded([&] {
            PrepareReservationConversion(YuDingInfo, dmConnect->GetServerTime(), team, stays, [&](const QString &room) {
                progress.Step(QStringLiteral("正在检查房间 %1 ，请稍候...").arg(room), 1);
            });
        });
        // Reached after a failure as well, since the guard turns an error into false; the grid
        // therefore never stays disabled.
        DBGridYdRooms->setEnabled(true);
    }
    if (!checked)
        return;
    if (!QvAsk(QStringLiteral("是否将接待对象 \"%1\" 转为在住对象？").arg(YuDingInfo.JDDX), TqvMsgButtons::YesNo))
        return;
    bool converted;
    {
        DBGridYdRooms->setEnabled(false);
        TfrmProgress progress(this, 0, std::max(int(stays.size()), 1), false);
        converted = RunGuarded([&] {
            TurnReservationIntoTeam(YuDingInfo, team, stays, [&](const QString &room) {
                progress.Step(QStringLiteral("正在将 \"%1\" 房间转为在住房间，请稍候...").arg(room), 1);
            });
        });
        DBGridYdRooms->setEnabled(true);
    }
    tbnRefreshClick();
    if (!converted)
        return;
    QvProcessMessages();
    QvTell(QStringLiteral("接待对象：%1 已经成功转为在住对象.").arg(YuDingInfo.JDDX));
    tbnRefreshClick();
    // The registration desk, when open, shows the new team: it is told by its message.
    if (QWidget *desk = FrontDeskOpeners().RegistrationDesk()) {
        TqvMessageEvent teams(WM_QV_REFRESHTEAMS);
        QCoreApplication::sendEvent(desk, &teams);
    }
}

void TfrmYuDingInfo::tbnHelpClick()
{
    ShowHelpTopic(QStringLiteral("tolq.chm::/tolq.htm#YuDingXinXi"));
}

void TfrmYuDingInfo::tbnCloseClick()
{
    // Inside the main window the form sits in a frame of its own; closing the frame takes both
    // away, whereas a free-standing window closes itself.
    if (QMdiSubWindow *sub = MdiChildMgrOf(this) ? MdiChildMgrOf(this)->SubWindow() : nullptr)
        sub->close();
    else
        close();
}

void TfrmYuDingInfo::closeEvent(QCloseEvent *event)
{
    // An open edit is saved on closing, not dropped. If it cannot be posted the window stays open
    // with the input still in the row.
    if (IsEditing() && !RunGuarded([this] { List()->Post(); })) {
        event->ignore();
        return;
    }
    Rooms()->Close();
    List()->Close();
    event->accept();
}

void TfrmYuDingInfo::CheckBoxAgreementClick()
{
    ButtonAgreement->setEnabled(CheckBoxAgreement->isChecked() && IsEditing());
    // Unticking forgets the customer at once, so ticking the box again does not bring the old one
    // back; it only enables the button for a new choice.
    if (!CheckBoxAgreement->isChecked()) {
        AgreeCustomer = TAgreeCustomer();
        YuDingInfo.AgreementCode.clear();
        YuDingInfo.SalesMan.clear();
    }
}

void TfrmYuDingInfo::ButtonAgreementClick()
{
    if (!CheckBoxAgreement->isChecked())
        return;
    TAgreeCustomer chosen;
    // The picker receives the present code and fills in the same object. AgreeCustomer is replaced
    // only after a confirmed choice, so backing out changes nothing.
    chosen.AgreementCode = YuDingInfo.AgreementCode;
    const QPoint at = m_jddx->mapToGlobal(QPoint(0, m_jddx->height()));
    if (!HotelWindowLinks().SelectAgreement(this, chosen, at))
        return;
    AgreeCustomer = chosen;
    TADOQuery *list = List();
    RunGuarded([&] {
        // Texts still pending in the controls must reach the row before it is loaded; otherwise
        // writing YuDingInfo back below would replace them with the older values.
        list->UpdateRecord();
        YuDingInfo.LoadFromDataSet(list);
        const bool prefix = YuDingInfo.MemberPrefixSuggested(AgreeCustomer) &&
                            QvAsk(QStringLiteral("是否在接待对象名称前加上会员名称 ‘%1’？").arg(AgreeCustomer.JDDX),
                                  TqvMsgButtons::YesNo);
        YuDingInfo.AssignAgreementCustomer(AgreeCustomer, prefix);
        const QDate today = dmConnect->GetServerTime().date();
        // An invalid date or a year up to 1900 counts as not entered. With both dates missing,
        // arrival becomes 00:00 today and departure 00:00 tomorrow; with an arrival given,
        // departure follows one day after it at the same time.
        if (!YuDingInfo.ArrivedDate.isValid() || YuDingInfo.ArrivedDate.date().year() <= 1900)
            YuDingInfo.ArrivedDate = QDateTime(today, QTime(0, 0));
        if (!YuDingInfo.LeaveDate.isValid() || YuDingInfo.LeaveDate.date().year() <= 1900)
            YuDingInfo.LeaveDate = YuDingInfo.ArrivedDate.addDays(1);
        // Writes to the row without posting: the choice becomes permanent only with apply, and
        // cancel still undoes it.
        YuDingInfo.SaveToDataSet(list);
    });
}

void TfrmYuDingInfo::spBtnMemoClick()
{
    if (!List()->Active() || List()->IsEmpty())
        return;
    const QString memo = FrontDeskOpeners().SelectCommonMemo(this, QCursor::pos()).trimmed();
    // Checked after the picker has closed, since the remark may only be changed in an open edit;
    // otherwise the choice is dropped.
    if (memo.isEmpty() || !IsEditing())
        return;
    RunGuarded([&] {
        TField *f = List()->FieldByName(QStringLiteral("strMemo"));
        const QString old = f->AsString();
        // A first remark is stored as it is; a further one goes on a new line below, so \"A\"
        // followed by \"B\" becomes two lines and nothing typed is lost.
        f->SetAsString(old.isEmpty() ? memo : old + QStringLiteral("\r\n") + memo);
    });
}

void TfrmYuDingInfo::IndexChanged(const QString &text)
{
    TADOQuery *list = List();
    // Searching moves the current row, so it is off during an edit, when the row being typed must
    // stay current.
    if (!list->Active() || list->IsEmpty() || IsEditing())
        return;
    const QString key = text.trimmed();
    if (key.isEmpty())
        return;
    // Finds a row whose JDDX begins with the typed text in any case: \"ab\" finds \"ABC\". A hit
    // moves the list, and AfterScroll then loads that reservation and its rooms.
    RunGuarded([&] { list->Locate(QStringLiteral("JDDX"), key, loCaseInsensitive | loPartialKey); });
}

// --- opening ----------------------------------------------------------------------------------------------

void ShowReservations(QWidget *owner)
{
    if (!g_LoginUser.CheckRight(QLatin1String(kRight), QStringLiteral("预定信息")))
        return;
    // The rooms of all reservations are refreshed before anything is shown; if that fails the
    // window is neither created nor raised.
    if (!RunGuarded([] { RefreshAllReservationRooms(); }))
        return;
    // Three cases: no window yet, so one is created and loads itself; an open window that is
    // browsing or closed, which is refreshed in full; and one with an edit in progress, where only
    // the rooms are read again.
    if (!g_frmYuDingInfo) {
        g_frmYuDingInfo = new TfrmYuDingInfo(owner);
    } else if (TADOQuery *list = g_frmYuDingInfo->adoYuDingInfo.get(); list->State() == dsBrowse || !list->Active()) {
        // The rooms were refreshed under the window: show its list current again (reopened when closed).
        g_frmYuDingInfo->tbnRefreshClick();
    } else {
        g_frmYuDingInfo->ReopenRooms(); // a reservation being edited keeps its input
    }
    g_frmYuDingInfo->show();
    g_frmYuDingInfo->raise();
    g_frmYuDingInfo->activateWindow();
}

TfrmYuDingInfo *frmYuDingInfo()
{
    // Null before the first opening and again once the window has been closed and deleted, so
    // callers must test it.
    return g_frmYuDingInfo.data();
}
