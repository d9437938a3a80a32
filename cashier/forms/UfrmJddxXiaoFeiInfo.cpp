/*
 * Drives two linked lists: the reception objects in house with their totals, and the rooms of the
 * current one. A refresh takes the server time, has the desk logic recompute the stays at that
 * time and reopens the first query; from there, as after a move of its cursor, MasterScrolled sets
 * the title and OpenRooms reads the rooms. RefreshTime is shared by the recompute, the time label,
 * the charge window and two of the reports, so they refer to the same moment. Commands on a room
 * first copy its row into m_stay, and those for charges and deposits refresh the lists afterwards.
 */
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/UMemberLists.h"

#include "cashier/forms/ui_UfrmJddxXiaoFeiInfo.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStaySchema.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UPRoomList.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UPYaJinStyleMingXi.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpKeFangXiaoFeiMingXi.h"
#include "reports/UpfrmPreview.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>

namespace {

// The QPointer turns null by itself when the window is deleted, so the openers can test it without
// keeping count of closes.
QPointer<TfrmJddxXiaoFeiInfo> frmJddxXiaoFeiInfo;

// The order matters beyond looks: BtnReFreshClick freezes the first five columns, Tuandui_id to
// zsFei, so a column inserted among them pushes another out of the part that stays in view.
constexpr TqvColumnSpec kMasterColumns[] = {
    {"Tuandui_id", "团队编号"}, {"JDDX", "接待对象"}, {"RoomCnt", "房间数"},     {"FangJia", "房价合计"},
    {"zsFei", "住宿费"},        {"hfFei", "换房费"},  {"dhFei", "电话费"},       {"qtFei", "其它消费"},
    {"jzMoney", "消费合计"},    {"YaJin", "押金"},    {"LeftYaJin", "剩余押金"}, {"YingBu", "应补金额"}};
// The room columns; the sort column is always one of these.
constexpr TqvColumnSpec kJddxRoomColumns[] = {{"djlsh", "流水号", 0, colSortUp},
                                              {"RoomNum", "房间号"},
                                              {"JDDX", "接待对象"},
                                              {"jzDanWei", "结帐单位"},
                                              {"jzStyle", "结帐方式"},
                                              {"FangJia", "房价/天", 0, colSum},
                                              {"djTime", "登记时间"},
                                              {"LeaveDate", "预计离店"},
                                              {"RentStyle", "出租方式"},
                                              {"zsDays", "住宿天数或钟点数"},
                                              {"zsFei", "住宿费"},
                                              {"hfCiShu", "换房次数"},
                                              {"hfFei", "换房费"},
                                              {"dhFei", "电话费"},
                                              {"qtFei", "其它消费"},
                                              {"jzMoney", "消费合计"},
                                              {"YaJin", "押金"},
                                              {"LeftYaJin", "剩余押金"}};

} // namespace

// Builds the queries and grids and binds the commands, but opens no data: both lists stay closed
// until BtnReFreshClick runs. The queries come before the grids because the grids are attached to
// their data sources.
TfrmJddxXiaoFeiInfo::TfrmJddxXiaoFeiInfo(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmJddxXiaoFeiInfo>())
{
    ui->setupUi(this);
    // Closing the window deletes it, so code that may close it must not touch its members
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    DBGridEhJDDXMaster = ui->DBGridEhJDDXMaster;
    DBGridEhRooms = ui->DBGridEhRooms;
    EditLeftYaJin = ui->EditLeftYaJin;

    adoJDDXMasterDataSet = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsJddxMaster = std::make_unique<TDataSource>(adoJDDXMasterDataSet.get());
    tbzhusudengji = NewStayListQuery();
    dszhusudengji = std::make_unique<TDataSource>(tbzhusudengji.get());
    // A move to another reception object reloads the title and the rooms, whether the user or a
    // Locate in this code moved the cursor.
    adoJDDXMasterDataSet->AfterScroll = [this](TDataSet *) { MasterScrolled(); };
    // The format is set after each open, on the fields of the result just read. FindField gives
    // null for a column the result does not have, and such a column is passed over.
    adoJDDXMasterDataSet->AfterOpen = [](TDataSet *ds) {
        for (const char *money :
             {"FangJia", "zsFei", "hfFei", "dhFei", "qtFei", "jzMoney", "YaJin", "LeftYaJin", "YingBu"})
            if (TField *f = ds->FindField(QString::fromLatin1(money)))
                f->SetDisplayFormat(QStringLiteral("￥###,###,###,##0.00"));
    };

    DBGridEhJDDXMaster->SetReadOnly(true);
    DBGridEhJDDXMaster->SetOptions((DBGridEhJDDXMaster->Options() | dgRowSelect) & ~dgEditing);
    AddGridColumns(DBGridEhJDDXMaster, kMasterColumns);
    DBGridEhJDDXMaster->SetDataSource(dsJddxMaster.get());

    DBGridEhRooms->SetReadOnly(true);
    DBGridEhRooms->SetOptions((DBGridEhRooms->Options() | dgRowSelect) & ~dgEditing);
    // Lets a click on a title move the sort marker. RoomSortField reads that marker and OpenRooms
    // puts it into the query, so without this option the OnTitleClick handler would reopen the
    // rooms in the old order.
    DBGridEhRooms->SetOptionsEh(DBGridEhRooms->OptionsEh() | dghAutoSortMarking);
    AddGridColumns(DBGridEhRooms, kJddxRoomColumns);
    DBGridEhRooms->SetDataSource(dszhusudengji.get());
    DBGridEhRooms->SetFooterRowCount(1);
    DBGridEhRooms->SumList().SetActive(true);
    DBGridEhRooms->SetFrozenCols(5);
    // Individual guests whose deposit left is at or below the threshold are red; team rooms never.
    DBGridEhRooms->OnGetCellParams = [this](TDBGridEh *grid, TColumnEh *, TqvFont &font, TColor &, TGridDrawState) {
        // Cells can be painted while the rooms are closed or empty, as after an edit of the
        // threshold; there is then no row whose fields could be read.
        TDataSet *ds = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
        if (!ds || !ds->Active() || ds->IsEmpty())
            return;
        const int team = ds->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
        const double left = ds->FieldByName(QStringLiteral("LeftYaJin"))->AsCurrency();
        if (TJieZhangLogic::IsDepositLow(team, left, Threshold()))
            font.Color = clRed;
    };
    DBGridEhRooms->OnTitleClick = [this](TColumnEh *) { RunGuarded([this] { OpenRooms(); }); };

    ui->ToolBarXiaoFeiLayout->addStretch(1);
    ui->Splitter1->setStretchFactor(0, 2);
    ui->Splitter1->setStretchFactor(1, 3);
    m_count = new QLabel(this);
    m_time = new QLabel(this);
    ui->StatusBar1->addWidget(new QLabel(QStringLiteral("记录数："), this));
    ui->StatusBar1->addWidget(m_count, 1);
    ui->StatusBar1->addWidget(new QLabel(QStringLiteral("查询时间:"), this));
    ui->StatusBar1->addWidget(m_time, 2);

    connect(EditLeftYaJin, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { BtnReFreshClick(); }); });
    // textEdited fires for typing but not for setText, so the "0" that BtnReFreshClick may write
    // into the box does not come through here and close the rooms.
    connect(EditLeftYaJin, &QLineEdit::textEdited, this, [this] {
        // A new threshold leaves the rooms empty until the next refresh.
        tbzhusudengji->Close();
    });
    BindCommands();
    AttachRoomPopup();

    CreateTraceInfo(this);
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

// Ties the tool buttons to their work by object name. The ones wrapped in onStay act on the
// current row of the room list and do nothing while that list is closed or empty.
void TfrmJddxXiaoFeiInfo::BindCommands()
{
    // A command on the chosen room's stay, through the window the other side links in.
    const auto onStay = [this](std::function<void()> work) -> TqvActionHandler {
        // The returned handler holds its own copy of work, since it runs long after BindCommands
        // has returned. m_stay is reloaded at each click, so work sees the row that is current
        // then.
        return [this, work](QWidget *) {
            if (LoadCurrentStay())
                work();
        };
    };
    BindButtons(
        this,
        {
            {"BtnReFresh", "", "", [this](QWidget *) { BtnReFreshClick(); }},
            {"ButtonQiTaShouFei", "", "", onStay([this] {
                 // The charge window gets the time the list was computed at in place of the time
                 // stored in the row; the refresh after it brings new charges into both lists.
                 m_stay.jzTime = RefreshTime;
                 HotelWindowLinks().ShowFrmLvKeXiaoFei(this, m_stay);
                 BtnReFreshClick();
             })},
            {"tbnYaJinJiLu", "", "", onStay([this] {
                 HotelWindowLinks().ShowFrmYaJinJiLu(this, m_stay, nullptr);
                 BtnReFreshClick();
             })},
            {"tbnRoomInfo", "", "",
             onStay([this] { HotelWindowLinks().ShowRoomHint(m_stay, true, BelowLeft(ui->tbnRoomInfo)); })},
            {"tbnTuanDuiInfo", "", "",
             onStay([this] { HotelWindowLinks().ShowTeamHint(m_stay, true, BelowLeft(ui->tbnTuanDuiInfo)); })},
            {"tbnFindGuest", "", "",
             [this](QWidget *) {
                 HotelWindowLinks().ShowFrmFindGuest(
                     this, 0, ui->tbnFindGuest->mapToGlobal(QPoint(ui->tbnFindGuest->width(), 0)));
             }},
            {"tbnHuanFangJiLu", "", "", onStay([this] { PreviewHuanFangJiLuBiao(this, m_stay); })},
            // The in-house reports, printed by the report windows of the front desk's reports.
            {"tbnMingXiList", "", "", [this](QWidget *) { PreviewInHouseXiaoFeiMingXi(this); }},
            {"tbnXiaoFeiLeiJi", "", "",
             [this](QWidget *) {
                 PreviewInHouseTodayXiaoFeiMingXi(this);
                 ReopenMaster();
             }},
            {"tbnYaJinStyle", "", "", [this](QWidget *) { PreviewYaJinStyleMingXi(this); }},
            // The in-house room list in the order of the room list, and the consumption cards of every stay.
            {"tbnRoomList", "", "", [this](QWidget *) { PreviewRoomList(this, RoomSortField()); }},
            {"tbnXiaoFeiList", "", "",
             [this](QWidget *) {
                 // The cards are previewed just when the room list shows something; with closed or
                 // empty rooms the button does nothing.
                 if (tbzhusudengji->Active() && !tbzhusudengji->IsEmpty())
                     PreviewKeFangXiaoFeiMingXi(this);
             }},
            // The reception objects, paying organisations and settlement styles of everybody in house.
            {"btnJDDXList", "", "", [this](QWidget *) { PreviewInHouseJDDX(this); }},
            {"btnJzDanWei", "", "",
             [this](QWidget *) { ShowReportPreview(std::make_shared<TPJZDWMasterDetail>(this, RefreshTime)); }},
            {"btnJzStyle", "", "",
             [this](QWidget *) { ShowReportPreview(std::make_shared<TPJzStyleMasterDetail>(this, RefreshTime)); }},
            {"tbnXiaoFeiClose", "", "",
             [this](QWidget *) {
                 if (QWidget *holder = HoldingWindow())
                     holder->close();
             }},
        });
}

void TfrmJddxXiaoFeiInfo::AttachRoomPopup()
{
    // The rooms' pop-up menu: the guest search, the information buttons and the list's own buttons.
    AttachControlPopup(this, {DBGridEhRooms}, QStringLiteral("PopupMenu1"), [this] {
        return QList<QWidget *>{ui->ToolBarFindGuest, ui->ToolBarInfo, ui->ToolBarXiaoFei};
    });
}

TfrmJddxXiaoFeiInfo::~TfrmJddxXiaoFeiInfo()
{
    // Cleared at the start of the teardown, so FrmJddxXiaoFeiInfo already gives null while the
    // members and the base class are destroyed. The comparison keeps one window from clearing the
    // pointer of another.
    if (frmJddxXiaoFeiInfo == this)
        frmJddxXiaoFeiInfo = nullptr;
}

QWidget *TfrmJddxXiaoFeiInfo::HoldingWindow()
{
    QWidget *top = window();
    return top ? top : this;
}

double TfrmJddxXiaoFeiInfo::Threshold() const
{
    bool ok = false;
    const double v = EditLeftYaJin->text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// Recomputes and rereads everything. The current team is noted before the query closes, the server
// time is taken before the recompute that needs it, and the master opens after the recompute so
// that it shows the new totals.
void TfrmJddxXiaoFeiInfo::BtnReFreshClick()
{
    bool ok = false;
    // The number itself is dropped; the call just tells whether the text is valid, and if not the
    // box shows the 0 that Threshold would use anyway.
    EditLeftYaJin->text().trimmed().toDouble(&ok);
    if (!ok)
        EditLeftYaJin->setText(QStringLiteral("0"));
    // -1 stands for "no row to return to". An id of 0 is not a team but can still be a row of the
    // list, hence the test for >= 0 further down.
    int masterTeam = -1;
    if (adoJDDXMasterDataSet->Active() && !adoJDDXMasterDataSet->IsEmpty())
        masterTeam = adoJDDXMasterDataSet->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
    DBGridEhJDDXMaster->SetFrozenCols(0);
    adoJDDXMasterDataSet->Close();
    RefreshTime = dmConnect->GetServerTime();
    {
        // The block ends the wait cursor as soon as the recompute is done, also when it throws.
        TqvWaitCursor wait;
        m_desk.RecomputeInHouse(RefreshTime);
    }
    adoJDDXMasterDataSet->SQL.SetText(TJieZhangLogic::InHouseMasterSql());
    adoJDDXMasterDataSet->Open();
    // A team that left the house since the last refresh is not found; the result of Locate is not
    // needed, as MasterScrolled works with whatever row is current.
    if (masterTeam >= 0)
        adoJDDXMasterDataSet->Locate(QStringLiteral("Tuandui_id"), masterTeam);
    DBGridEhJDDXMaster->SetFrozenCols(5);
    // Called directly so that title, button and rooms are brought up to date even if opening and
    // locating moved no cursor, for example with an empty list.
    MasterScrolled();
}

// Rereads both lists and returns to the same team. RefreshTime is left alone, so the time label
// still shows the last refresh. If an edited threshold has closed the rooms, nothing is reopened
// and they stay empty until the next refresh.
void TfrmJddxXiaoFeiInfo::ReopenMaster()
{
    // The charges were recomputed by the report: the lists show them again, without a second recompute.
    if (!adoJDDXMasterDataSet->Active() || !tbzhusudengji->Active())
        return;
    const int masterTeam = adoJDDXMasterDataSet->IsEmpty()
                               ? -1
                               : adoJDDXMasterDataSet->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
    adoJDDXMasterDataSet->Close();
    adoJDDXMasterDataSet->Open();
    if (masterTeam >= 0)
        adoJDDXMasterDataSet->Locate(QStringLiteral("Tuandui_id"), masterTeam);
    MasterScrolled();
}

void TfrmJddxXiaoFeiInfo::MasterScrolled()
{
    if (!adoJDDXMasterDataSet->Active())
        return;
    const bool empty = adoJDDXMasterDataSet->IsEmpty();
    // An empty list gives team 0 and an empty name, so the team button goes grey and OpenRooms
    // runs with no reception object.
    const int team = empty ? 0 : adoJDDXMasterDataSet->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
    const QString jddx = empty ? QString() : adoJDDXMasterDataSet->FieldByName(QStringLiteral("JDDX"))->AsString();
    ui->TitleRooms->setText(QStringLiteral("“") + jddx + QStringLiteral("”在住房间列表"));
    ui->tbnTuanDuiInfo->setEnabled(team > 0);
    OpenRooms();
}

// The first marked column from the left decides. The name goes into the SQL text of OpenRooms and
// into the room list report, so it has to be a column of the stays table.
QString TfrmJddxXiaoFeiInfo::RoomSortField() const
{
    for (int i = 0; i < DBGridEhRooms->Columns().Count(); ++i) {
        TColumnEh *c = DBGridEhRooms->Columns()[i];
        if (c->Title.SortMarker() != smNoneEh)
            return c->FieldName();
    }
    return QStringLiteral("djlsh");
}

// Rebuilds the room query for the current master row and sort column, then returns to the stay
// that was current. Tuandui_id is not set here: the query takes it from the master's current row
// through its data source.
void TfrmJddxXiaoFeiInfo::OpenRooms()
{
    const QString sortField = RoomSortField();
    auto *rooms = tbzhusudengji.get();
    // Read before Close, because the row is gone afterwards; 0 means there was no current stay to
    // return to.
    int current = 0;
    if (rooms->Active() && !rooms->IsEmpty())
        current = rooms->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    rooms->Close();
    // A column name cannot be bound as a parameter and is inserted as text: with the marker on
    // RoomNum the query ends in "Order By RoomNum".
    rooms->SQL.SetText(QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id  Order By %2 ")
                           .arg(QLatin1String(stayschema::kInHouse), sortField));
    rooms->SetDataSource(dsJddxMaster.get());
    if (adoJDDXMasterDataSet->Active()) {
        rooms->Open();
        if (current > 0)
            rooms->Locate(QStringLiteral("djlsh"), current);
    }
    // A closed list leaves the count blank, while an open list without rooms shows 0.
    m_count->setText(rooms->Active() ? QString::number(rooms->RecordCount()) : QString());
    m_time->setText(RefreshTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// On false m_stay keeps the stay loaded last, so callers must not use it then.
bool TfrmJddxXiaoFeiInfo::LoadCurrentStay()
{
    auto *rooms = tbzhusudengji.get();
    if (!rooms->Active() || rooms->IsEmpty())
        return false;
    m_stay.LoadFromDataSet(rooms);
    return true;
}

// Goes to the stay's team first, since that move loads the team's rooms, and then to the stay
// among them. True means that the master list has rows; it does not promise that the room was
// found.
bool TfrmJddxXiaoFeiInfo::LocateStay(const TRoomOption &stay)
{
    if (!adoJDDXMasterDataSet->Active() || adoJDDXMasterDataSet->IsEmpty())
        return false;
    adoJDDXMasterDataSet->Locate(QStringLiteral("Tuandui_id"), stay.Tuandui_id);
    auto *rooms = tbzhusudengji.get();
    if (rooms->Active() && !rooms->IsEmpty())
        rooms->Locate(QStringLiteral("djlsh"), stay.djlsh);
    return true;
}

// Answers another window's request to show a stay. LParam carries the address of the sender's
// TRoomOption, which must live until the message is handled; Result 1 reports success, and the
// message counts as handled either way.
bool TfrmJddxXiaoFeiInfo::event(QEvent *event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_QV_LOCATESTAY)) {
        auto *m = static_cast<TqvMessageEvent *>(event);
        const auto *stay = MessageAddress<const TRoomOption>(m->LParam);
        if (stay && LocateStay(*stay))
            m->Result = 1;
        return true;
    }
    return QWidget::event(event);
}

TfrmJddxXiaoFeiInfo *FrmJddxXiaoFeiInfo()
{
    return frmJddxXiaoFeiInfo;
}

// The old window is deleted outright, not closed, so its destructor has run before the new one is
// made. Without asMdiChild the new window is returned unshown and with closed lists, and showing
// and filling it is left to others.
TfrmJddxXiaoFeiInfo *ShowFrmJddxXiaoFeiInfo(QWidget *mainWindow, bool asMdiChild)
{
    if (frmJddxXiaoFeiInfo) {
        delete frmJddxXiaoFeiInfo.data();
        frmJddxXiaoFeiInfo = nullptr;
    }
    QCoreApplication::processEvents();
    frmJddxXiaoFeiInfo = new TfrmJddxXiaoFeiInfo(mainWindow, asMdiChild);
    QCoreApplication::processEvents();
    if (asMdiChild) {
        frmJddxXiaoFeiInfo->show();
        RunGuarded([&] { frmJddxXiaoFeiInfo->BtnReFreshClick(); });
    }
    return frmJddxXiaoFeiInfo;
}
