/*
 * Drives the desk window that lists the guests in house, with pages for individual stays, team
 * rooms and stays by guest kind, plus two pages that embed other windows. The list pages share one
 * stay query and one team query of the data module, so PageChanged runs a show handler that moves
 * the tool bars in and reopens the rows that page needs. The queries' events lead to
 * StayStateChange and StayDataChange, which refresh the counts, the RoomOption record and the
 * buttons. Most commands check the login or the chosen row, load RoomOption, open another window
 * and then refresh. Other windows reach the desk through custom events handled in event().
 */
#include "frontdesk/forms/UfrmLvKeXinXi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/URegistrationDesk.h"
#include "frontdesk/URoomOptionDesk.h"
#include "frontdesk/forms/UDeskTabPainter.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmFangTaiTongJi.h"
#include "frontdesk/forms/ui_UfrmLvKeXinXi.h"
#include "hotel/UHotelHints.h"
#include "hotel/UInHouseDataSets.h"
#include "hotel/UTeamSchema.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPTuanDuiNotice.h"
#include "reports/UpGuoNeiLvKeXinXi.h"
#include "reports/UpHuaQiaoXinXi.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpLvKeInfo.h"
#include "reports/UpWaiGuoLvKeXinXi.h"
#include "reports/UpZhuSuTongZhiDan.h"
#include "reports/UpfrmPreview.h"
#include "reports/UpfrmTuanDuiDengJiJiLu.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

// Becomes null by itself when the window is destroyed, so ShowFrmLvKeXinXi can tell whether it
// must create a new one.
QPointer<TfrmLvKeXinXi> g_frmLvKeXinXi;

// Each entry gives the field, then optionally the title, the width and the sort mark. djlsh starts
// as the ascending sort column, which agrees with the fallback sort field in OpenStayQuery.
const TqvColumnSpec kSanKeColumns[] = {{"djlsh", "流水号", 0, colSortUp},
                                       {"RoomNum", "房间号"},
                                       {"RentStyle", "出租方式"},
                                       {"FangJia", "房价/天"},
                                       {"zsRenShu", "住宿人数"},
                                       {"djTime", "登记时间", 140},
                                       {"LeaveDate", "预计离店", 140},
                                       {"YaJin", "押金"},
                                       {"hfCiShu", "换房次数"},
                                       {"hfFei", "换房费"},
                                       {"qtFei"},
                                       {"LvKeName", "姓名"},
                                       {"Sex", "性别"},
                                       {"LevelOfGuest", "旅客级别"},
                                       {"jzDanWei", "结帐单位"},
                                       {"jzStyle", "结帐方式"},
                                       {"djYuan", "登记员"}};
const TqvColumnSpec kFenLeiColumns[] = {{"djlsh", "流水号", 0, colSortUp},
                                        {"RoomNum", "房间号"},
                                        {"RentStyle", "出租方式"},
                                        {"FangJia", "房价/天"},
                                        {"zsRenShu", "住宿人数"},
                                        {"djTime", "登记时间", 140},
                                        {"LvKeName", "姓名"},
                                        {"Sex", "性别"},
                                        {"LevelOfGuest"},
                                        {"JDDX", "接待对象"},
                                        {"jzDanWei"},
                                        {"jzStyle", "结帐方式"},
                                        {"djYuan", "登记员"}};
const TqvColumnSpec kTeamRoomColumns[] = {{"djlsh", "流水号", 0, colSortUp},
                                          {"RoomNum", "房间号"},
                                          {"RentStyle", "出租方式"},
                                          {"FangJia", "房价/天"},
                                          {"zsRenShu", "住宿人数"},
                                          {"hfCiShu", "换房次数"},
                                          {"hfFei"},
                                          {"qtFei"},
                                          {"djTime", "登记时间", 140},
                                          {"LvKeName", "姓名"},
                                          {"LevelOfGuest", "旅客级别"},
                                          {"djYuan", "登记员"}};
// The team list goes through SetupListGrid only, so it gets no sort marks, stay colours or mouse
// hints.
const TqvColumnSpec kTeamColumns[] = {{"JDDX", "接待对象", 160}, {"Tuandui_id", "团队编号", 70}};

// A read-only list grid with whole-row selection.
void SetupListGrid(TDBGridEh *grid)
{
    SetupListGridStyle(grid);
    grid->SetFooterRowCount(0);
    grid->SetReadOnly(true);
    // Adds row selection and takes editing out while keeping whatever other options the style set,
    // so the style call has to come first.
    grid->SetOptions((grid->Options() | dgRowSelect) & ~dgEditing);
}

// A grid of stays: sortable by its titles, the stays' colours and a hint that follows the mouse.
void SetupStayGrid(TDBGridEh *grid, std::span<const TqvColumnSpec> columns)
{
    SetupListGrid(grid);
    grid->SetOptionsEh(grid->OptionsEh() | dghAutoSortMarking);
    AddGridColumns(grid, columns);
    grid->OnDrawColumnCell = StayGridDrawColumnCell;
    grid->setMouseTracking(true);
    // Without tracking, Qt sends mouse moves only while a button is held. The viewport needs it
    // too, because the moves that eventFilter watches arrive there.
    grid->viewport()->setMouseTracking(true);
}

// Builds the address of a place in the help file, for example "<program
// folder>/TOLQ.chm::/TOLQ.htm#SanKeDengJi". An empty anchor leaves the address of the page itself.
QString HelpFile(const QString &anchor)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TOLQ.chm::/TOLQ.htm") + anchor;
}

// The hint of a button with a title over a red rule.
QString TitledHint(const QString &title, const QString &text)
{
    // Only the title goes through arg(). The text is appended afterwards, so a percent sign in it
    // is not taken for a placeholder.
    return QStringLiteral("<center><h4>%1</h4></center><br><hr color=red><br>").arg(title) + text;
}

// Borrowed from the data module, not owned here. The same query feeds all three stay grids, so
// opening one list replaces the rows of the one shown before.
TADOQuery *Stays()
{
    return dmtolq->tbzhusudengji.get();
}

// The team query, also borrowed. Pages other than the team page keep it closed.
TADOQuery *Teams()
{
    return dmtolq->tbtuanduihuiyidengji.get();
}

} // namespace

TfrmLvKeXinXi::TfrmLvKeXinXi(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmLvKeXinXi>())
{
    ui->setupUi(this);
    // Closing the window destroys it, and the destructor is what gives the data module its own
    // event handlers back.
    setAttribute(Qt::WA_DeleteOnClose);
    DBGridEhSanKeRooms = ui->DBGridEhSanKeRooms;
    DBGridEhTuanDuiRooms = ui->DBGridEhTuanDuiRooms;
    DBGridEhFenLei = ui->DBGridEhFenLei;
    DBGridEhJDDX = ui->DBGridEhJDDX;

    BuildToolBars();
    SetupGrids();
    SetupTeamPanel();
    // The count labels must exist before the handlers below are installed, since StayStateChange
    // writes to them without a null check.
    SetupStatusBars();

    // The data module's events, taken over for the desk's lifetime.
    m_oldStayStateChange = dmtolq->dszhusudengji->OnStateChange;
    m_oldStayDataChange = dmtolq->dszhusudengji->OnDataChange;
    m_oldTeamStateChange = dmtolq->dstuanduihuiyidengji->OnStateChange;
    // These handlers capture this window, so they must not outlive it; the destructor puts the
    // saved ones back.
    dmtolq->dszhusudengji->OnStateChange = [this](TDataSource *) { StayStateChange(); };
    dmtolq->dszhusudengji->OnDataChange = [this](TDataSource *, TField *) { StayDataChange(); };
    dmtolq->dstuanduihuiyidengji->OnStateChange = [this](TDataSource *) { TeamStateChange(); };

    // The order of these four tabs is a contract: OpenStayQuery passes the index minus one as the
    // guest kind, and tbnFenLeiLvKeLieBiaoClick picks its report by the same index.
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("所有旅客"));
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("国内旅客"));
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("华侨(港澳台同胞)"));
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("外国旅客"));
    // Connected after the tabs are added, because adding the first tab to an empty bar makes it
    // current and emits this signal, which would open the query too early.
    connect(ui->TabControlLvKeFenLei, &QTabBar::currentChanged, this,
            [this](int) { RunGuarded([this] { OpenStayQuery(TInHouseStays::ByGuestKind); }); });

    // The bars are asked for through a callback, so the menu reflects the page that is current at
    // the time, not the one at construction.
    PopupMenu1 = AttachControlPopup(this, {DBGridEhSanKeRooms, DBGridEhTuanDuiRooms, DBGridEhFenLei, DBGridEhJDDX},
                                    QStringLiteral("PopupMenu1"), [this] { return PopupBars(); });
    ui->PageControl->tabBar()->setMinimumWidth(0);
    ui->PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 140px; }"));
    new TDeskTabPainter(ui->PageControl);

    // Selected before the signal is connected, so the first page is not opened here but once, by
    // the direct PageChanged call below.
    ui->PageControl->setCurrentWidget(ui->TabSheetSanKe);
    connect(ui->PageControl, &QTabWidget::currentChanged, this,
            [this](int i) { RunGuarded([this, i] { PageChanged(i); }); });
    // The tool bar areas may not grow beyond their size hint, which leaves the spare height to the
    // splitters and the grid that get stretch 1 below.
    for (QWidget *coolBar : {ui->CoolBarSanKe, ui->CoolBarTuanDui, ui->CoolBarFenLei})
        coolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ui->TabSheetSanKeLayout->setStretchFactor(ui->SplitterSanKe, 1);
    ui->TabSheetTuanDuiLayout->setStretchFactor(ui->SplitterTuanDui, 1);
    ui->TabSheetLvKeFenLeiLayout->setStretchFactor(DBGridEhFenLei, 1);
    ui->SplitterTuanDui->setSizes({250, 950});
    ui->SplitterTuanDuiRight->setSizes({330, 300});
    ui->SplitterSanKe->setStretchFactor(0, 5);
    ui->SplitterSanKe->setStretchFactor(1, 1);
    ui->SplitterTuanDui->setStretchFactor(0, 1);
    ui->SplitterTuanDui->setStretchFactor(1, 4);
    // Opens the first page explicitly, as no change signal has reached the desk yet. A failure is
    // caught by RunGuarded, so the window still gets built.
    RunGuarded([this] { PageChanged(ui->PageControl->currentIndex()); });
    DBGridEhSanKeRooms->setFocus();

    SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

// Closes the shared queries, returns the data module to its former handlers and removes the
// embedded windows. The order matters: the queries close while this window's handlers and labels
// still exist.
TfrmLvKeXinXi::~TfrmLvKeXinXi()
{
    // The data module may already be gone when the program ends; then there is nothing to close or
    // restore.
    if (dmtolq) {
        // Pending edits of the team row are posted (the module's before-close does it); a refused post
        // is dropped rather than keeping the desk alive.
        if (!RunGuarded([] { Teams()->Close(); })) {
            // Dropping the edit first means the second Close has no pending change left to post.
            Teams()->Cancel();
            Teams()->Close();
        }
        Stays()->Close();
        Stays()->SetDataSource(nullptr);
        // Leaving the desk's handlers in place would make the data module call into a destroyed
        // window at the next state or row change.
        dmtolq->dszhusudengji->OnStateChange = m_oldStayStateChange;
        dmtolq->dszhusudengji->OnDataChange = m_oldStayDataChange;
        dmtolq->dstuanduihuiyidengji->OnStateChange = m_oldTeamStateChange;
    }
    if (QWidget *main = MdiMainForm())
        SendMessageWithTimeout(main, WM_QV_REFRESHFANGTAI, 0, 0);
    // Both are QPointers, so a window that has already gone reads as null and the delete does
    // nothing. Deleting them here also takes them off their parents, so Qt does not delete them
    // again.
    delete m_xiaoFei.data();
    delete m_tongJi.data();
    // Clears the global only when it names this very window, so another instance would keep its
    // entry.
    if (g_frmLvKeXinXi == this)
        g_frmLvKeXinXi = nullptr;
}

// Finds a command by the object name given in BuildToolBars. Callers use the result without a
// check, so a name changed there must be changed at every call too.
QAction *TfrmLvKeXinXi::Action(const char *name) const
{
    return FormAction(this, QString::fromLatin1(name));
}

// Must run before the first PageChanged, which moves these bars about and looks up their actions
// by name.
void TfrmLvKeXinXi::BuildToolBars()
{
    const QString refreshHint = QStringLiteral("刷新旅客记录，用于网络版。");
    // One menu serves the room buttons of both the individual and the team bar. Its last two
    // entries carry the same caption, so the pages' show handlers keep just one of them visible.
    PopupMenuAddRoom = BuildMenu(this, QStringLiteral("PopupMenuAddRoom"),
                                 {{"NBatAddRoom", "批量安排房间", "", [this](QWidget *) { BatAddRoom(); }},
                                  {"NSanKeNewRoom", "安排房间", "", [this](QWidget *) { SanKeDengJi(); }},
                                  {"NTuanDuiNewRoom", "安排房间", "", [this](QWidget *) { NTuanDuiNewRoomClick(); }}});
    PopupMenuNewJDDX = BuildMenu(this, QStringLiteral("PopupMenuNewJDDX"),
                                 {{"NNewJDDX", "新增接待对象", "", [this](QWidget *) { NNewJDDXClick(); }},
                                  {"NYuDingInfo", "预定信息", "", [this](QWidget *) { NYuDingInfoClick(); }}});

    ToolBarFindGuest = BuildToolBar(
        this, QStringLiteral("ToolBarFindGuest"),
        {{"tbnFindGuest", "查找旅客(&F)", "查找在住旅客", [this](QWidget *at) { tbnFindGuestClick(at); }}});

    ToolBarSanKe =
        BuildToolBar(this, QStringLiteral("ToolBarSanKe"),
                     {{"tbnSanKeDengJi",
                       "房间",
                       TitledHint(QStringLiteral("安排散客房间"), QStringLiteral("房间单独结帐时，即可登记为散客。")),
                       [this](QWidget *) { SanKeDengJi(); },
                       -1,
                       {},
                       0,
                       QStringLiteral("PopupMenuAddRoom")},
                      {"tbnXiuGaiSanKe", "旅客信息", "修改旅客登记信息", [this](QWidget *at) { XiuGaiSanKe(at); }},
                      {"tbnSanKeYaJin", "押金记录", "", [this](QWidget *at) { SanKeYaJin(at); }},
                      {"tbnSanKeQiTaShouFei", "旅客消费", "", [this](QWidget *at) { SanKeQiTaShouFei(at); }},
                      {"tbnskHuanFang", "更换房间", "", [this](QWidget *at) { HuanFang(at, false); }},
                      {"tbnSanKeHuanFangJiLu", "换房记录", "", [this](QWidget *at) { HuanFangJiLu(at); }},
                      {"tbnTurnToTeam", "转入团队", "", [this](QWidget *at) { TurnToTeam(at); }},
                      {"tbnSanKeTongZhi", "住宿通知", "", [this](QWidget *at) { ZhuSuTongZhi(at); }},
                      {"tbnSanKeReport", "散客报表", "", [this](QWidget *at) { SanKeReport(at); }},
                      {"tbnSanKeRefresh", "刷新", refreshHint, [this](QWidget *) { SanKeRefresh(); }}});

    ToolBarTuanDui = BuildToolBar(
        this, QStringLiteral("ToolBarTuanDui"),
        {{"tbnNewJDDX",
          "接待对象",
          "",
          [this](QWidget *) { NNewJDDXClick(); },
          -1,
          {},
          0,
          QStringLiteral("PopupMenuNewJDDX")},
         {"tbnModifyJDDX", "修改对象", "", [this](QWidget *at) { tbnModifyJDDXClick(at); }},
         {"tbnTuanDuiNewRoom",
          "房间",
          TitledHint(QStringLiteral("安排团队房间"), QStringLiteral("房间由团队统一结帐时，即可登记为团队房间。")),
          [this](QWidget *) { NTuanDuiNewRoomClick(); },
          -1,
          {},
          0,
          QStringLiteral("PopupMenuAddRoom")},
         {"tbnEditTuanDuiLvKe", "旅客信息", "", [this](QWidget *at) { tbnEditTuanDuiLvKeClick(at); }},
         {"tbnTdYaJinJiLu", "押金记录", "", [this](QWidget *at) { tbnTdYaJinJiLuClick(at); }},
         {"tbnTuanDuiQiTaShouFei", "旅客消费", "", [this](QWidget *at) { tbnTuanDuiQiTaShouFeiClick(at); }},
         {"tbntdHuanFang", "更换房间", "", [this](QWidget *at) { HuanFang(at, true); }},
         {"tbnTuanDuiHuangFangJiLu", "换房记录", "", [this](QWidget *at) { HuanFangJiLu(at); }},
         {"tbnTurnToSanKe", "转为散客", "", [this](QWidget *at) { tbnTurnToSanKeClick(at); }},
         {"tbnTuanDuiSelectJDDX", "转入团队", "", [this](QWidget *at) { tbnTuanDuiSelectJDDXClick(at); }},
         {"tbnTuanDuiZhuSuTongZhi", "住宿通知", "", [this](QWidget *at) { ZhuSuTongZhi(at, true); }},
         {"tbnTuanduiNotice", "团队通知", "", [this](QWidget *at) { tbnTuanduiNoticeClick(at); }},
         {"tbnTuanDuiReport", "团队报表", "", [this](QWidget *at) { tbnTuanDuiReportClick(at); }},
         {"tbnTuanDuiRefresh", "刷新", refreshHint, [this](QWidget *) { tbnTuanDuiRefreshClick(); }}});

    // Its refresh button shares SanKeRefresh with the individual page, since both only re-read the
    // common stay query.
    ToolBarFenLei =
        BuildToolBar(this, QStringLiteral("ToolBarFenLei"),
                     {{"tbnFenLeiRefresh", "刷新", refreshHint, [this](QWidget *) { SanKeRefresh(); }},
                      {"tbnFenLeiLvKeLieBiao", "旅客列表", "", [this](QWidget *) { tbnFenLeiLvKeLieBiaoClick(); }}});

    // A single bar that MoveBarsInto carries from page to page. The phone button depends on a
    // condition: the program needs the run option roCallBilling or roBillingBox, and g_App is
    // tested first so a missing application object counts as no.
    ToolBarCommon = BuildToolBar(
        this, QStringLiteral("ToolBarCommon"),
        {{"tbnLvKeFileInfo", "旅客资料", "", [this](QWidget *at) { tbnLvKeFileInfoClick(at); }},
         {"tbnGuestHistory", "客历查询", "", [this](QWidget *at) { tbnGuestHistoryClick(at); }},
         {"tbnRoomInfo", "房间信息",
          TitledHint(QStringLiteral("房间住宿信息"),
                     QStringLiteral("含旅客信息、消费信息、其它消费明细记录、换房记录、押金记录、旅客备注。")),
          [this](QWidget *at) { StayHint(at, false); }},
         {"tbnTeamInfo", "团队信息",
          TitledHint(
              QStringLiteral("团队住宿信息"),
              QStringLiteral("含接待对象信息、团队消费信息、其它消费明细记录、换房记录、团队押金记录、团队备注。")),
          [this](QWidget *at) { StayHint(at, true); }},
         {"tbnIdentity", "二代身份证", "", [this](QWidget *at) { tbnIdentityClick(at); }},
         {"tbnScanPhoto", "证件扫描", "", [this](QWidget *at) { tbnScanPhotoClick(at); }},
         {"tbnPhoneSrv",
          "电话服务",
          "",
          [this](QWidget *at) { tbnPhoneSrvClick(at); },
          -1,
          {},
          0,
          {},
          [] { return g_App && (g_App->HasRunOpt(roCallBilling) || g_App->HasRunOpt(roBillingBox)); }},
         {"tbnSalesReward", "提成申请", "", [this](QWidget *at) { tbnSalesRewardClick(at); }},
         {"tbnAgreeRewardApply", "会员返点", "", [this](QWidget *at) { AgreeRewardApply(at); }},
         {"tbnLvKeJieZhang", "旅客结帐", "", [this](QWidget *at) { LvKeJieZhang(at); }},
         {"tbnHelp", "帮助", "", [this](QWidget *) { tbnHelpClick(); }},
         {"tbnCloseWindow", "退出登记", "", [this](QWidget *) { tbnCloseWindowClick(); }}});
}

void TfrmLvKeXinXi::SetupGrids()
{
    SetupStayGrid(DBGridEhSanKeRooms, kSanKeColumns);
    SetupStayGrid(DBGridEhFenLei, kFenLeiColumns);
    DBGridEhFenLei->SetFrozenCols(2);
    SetupStayGrid(DBGridEhTuanDuiRooms, kTeamRoomColumns);
    DBGridEhTuanDuiRooms->SetFrozenCols(2);
    // Pairs each grid with the list it shows, so that a click on a title reopens that list in the
    // new order; the sorting is done by the query, not by the grid.
    for (auto [grid, list] : {std::pair{DBGridEhSanKeRooms, TInHouseStays::Individuals},
                              std::pair{DBGridEhTuanDuiRooms, TInHouseStays::TeamRooms},
                              std::pair{DBGridEhFenLei, TInHouseStays::ByGuestKind}}) {
        grid->OnTitleClick = [this, list](TColumnEh *) { RunGuarded([this, list] { OpenStayQuery(list); }); };
        grid->viewport()->installEventFilter(this);
    }
    // Double clicks trigger the button's action instead of calling the handler, so they pass the
    // same checks and do nothing while the action is disabled.
    DBGridEhSanKeRooms->OnDblClick = [this](QObject *) { Action("tbnXiuGaiSanKe")->trigger(); };
    DBGridEhTuanDuiRooms->OnDblClick = [this](QObject *) { Action("tbnEditTuanDuiLvKe")->trigger(); };
    DBGridEhFenLei->OnDblClick = [this](QObject *) { Action("tbnLvKeFileInfo")->trigger(); };

    SetupListGrid(DBGridEhJDDX);
    AddGridColumns(DBGridEhJDDX, kTeamColumns);
    // The team grid is bound once for good, whereas the stay grids get their source in
    // OpenStayQuery each time a list is opened.
    DBGridEhJDDX->SetDataSource(dmtolq->dstuanduihuiyidengji.get());
    DBGridEhJDDX->OnDblClick = [this](QObject *) { Action("tbnModifyJDDX")->trigger(); };

    // Bound to the shared stay source, so the memo follows the current row of whichever list is
    // open.
    ui->DBLvKeMemo->SetDataSource(dmtolq->dszhusudengji.get());
    ui->DBLvKeMemo->SetDataField(QStringLiteral("strMemo"));
    ui->DBLvKeMemo->SetReadOnly(true);
}

// Binds the team panel's controls to fields taken from their object names, so renaming a control
// in the form changes the field it edits.
void TfrmLvKeXinXi::SetupTeamPanel()
{
    TDataSource *teams = dmtolq->dstuanduihuiyidengji.get();
    for (TDBText *t : ui->PanelTuanDuiInfo->findChildren<TDBText *>()) {
        t->SetDataSource(teams);
        // Drops the six letters of "DBText"; a control named DBTextJDDX shows the field JDDX.
        t->SetDataField(t->objectName().mid(6)); // DBText<field>
    }
    QList<QWidget *> editors;
    for (TDBEdit *e : ui->PanelTuanDuiInfo->findChildren<TDBEdit *>()) {
        e->SetDataSource(teams);
        e->SetDataField(e->objectName().mid(6)); // DBEdit<field>
        editors << e;
    }
    ui->DBComboBoxlxDanWei->SetDataSource(teams);
    ui->DBComboBoxlxDanWei->SetDataField(QStringLiteral("lxDanWei"));
    editors << ui->DBComboBoxlxDanWei;
    ui->DBMemoTeam->SetDataSource(teams);
    ui->DBMemoTeam->SetDataField(QStringLiteral("strMemo"));
    editors << ui->DBMemoTeam;
    // Lets eventFilter colour the focused editor, move on with Enter and refuse input while there
    // is no team.
    for (QWidget *e : editors)
        e->installEventFilter(this);

    BindButtons(this, {{"btnTuanduiApply", "", "", [this](QWidget *) { btnTuanduiApplyClick(); }},
                       {"btnTuanduiCancel", "", "",
                        [](QWidget *) {
                            if (DataSetEditing(Teams()))
                                Teams()->Cancel();
                        }},
                       {"sbtnAddOfnMemo", "", "", [this](QWidget *) { sbtnAddOfnMemoClick(); }},
                       {"BitBtnModifyJDDX", "", "", [this](QWidget *at) { tbnModifyJDDXClick(at); }}});
    KeepGridButtons(this, Teams(), {.Apply = ui->btnTuanduiApply, .Cancel = ui->btnTuanduiCancel});
}

void TfrmLvKeXinXi::SetupStatusBars()
{
    // Adds an optional caption and a value label to a status bar and returns the label. The object
    // name makes the label findable from outside.
    const auto count = [this](QStatusBar *bar, const char *name, const QString &caption, int stretch) {
        if (!caption.isEmpty())
            bar->addWidget(new QLabel(caption, this));
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        bar->addWidget(label, stretch);
        return label;
    };
    m_sanKeCount = count(ui->StatusBarSanKe, "SanKeCount", QStringLiteral("房间数："), 1);
    m_fenLeiCount = count(ui->StatusBarFenLei, "FenLeiCount", QStringLiteral("房间数："), 1);
    m_teamAll = count(ui->StatusBarTuanDui, "TeamAllRooms", QStringLiteral("房间数"), 0);
    m_teamInHouse = count(ui->StatusBarTuanDui, "TeamInHouseRooms", QStringLiteral("在住房间"), 0);
    m_teamCheckedOut = count(ui->StatusBarTuanDui, "TeamCheckedOutRooms", QStringLiteral("已离店"), 0);
    // An empty label that takes the spare width and so keeps the three team counts together at the
    // left.
    ui->StatusBarTuanDui->addWidget(new QLabel(this), 1);
}

// Serves two kinds of watched widgets: the stay grids' viewports, for the row hint, and the team
// panel's editors. Only Enter in an editor is swallowed; the other events go on to their widget.
bool TfrmLvKeXinXi::eventFilter(QObject *watched, QEvent *event)
{
    // The stay grids' hints.
    for (TDBGridEh *g : {DBGridEhSanKeRooms, DBGridEhTuanDuiRooms, DBGridEhFenLei}) {
        if (watched == g->viewport() &&
            (event->type() == QEvent::MouseMove || (event->type() == QEvent::MouseButtonPress &&
                                                    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton))) {
            GridMouseMove(g, static_cast<QMouseEvent *>(event)->position().toPoint());
            // Not consumed, so the grid still selects rows and follows the mouse itself.
            return false;
        }
    }
    // The team panel's in-place editors.
    if (auto *w = qobject_cast<QWidget *>(watched); w && w->parentWidget() && ui->PanelTuanDuiInfo->isAncestorOf(w)) {
        if (event->type() == QEvent::FocusIn) {
            // With no team there is no row to edit, so entering a field leads to the command that
            // creates one.
            if (IsDataSetEmpty(Teams())) {
                QvTell(QStringLiteral("请先增加接待对象.  "), TqvMsgIcon::Information);
                // Queued so that the window for a new team opens after the focus change has been
                // fully handled, not in the middle of it.
                QMetaObject::invokeMethod(
                    this, [this] { Action("tbnNewJDDX")->trigger(); }, Qt::QueuedConnection);
            } else {
                PaintFocusCream(w, true);
            }
        } else if (event->type() == QEvent::FocusOut) {
            PaintFocusCream(w, false);
        } else if (event->type() == QEvent::KeyPress && w != ui->DBMemoTeam) {
            // Enter moves to the next field. DBMemoTeam is left out of this branch because it
            // needs Enter for line breaks.
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmLvKeXinXi::GridMouseMove(TDBGridEh *grid, QPoint pos)
{
    // Cleared first, so that the hint of the current row does not linger once the mouse has moved
    // off it.
    grid->setToolTip(QString());
    TDataSet *ds = grid->DataSet();
    // The hint is built from the data set's current record, so it may appear only while the mouse
    // is over that row.
    if (!ds || !ds->Active() || ds->IsEmpty() || !IsPointInCurrentRow(grid, pos.x(), pos.y()))
        return;
    // A local record, so that hovering does not disturb the RoomOption the commands work with.
    TRoomOption stay;
    QString html;
    if (BuildSanKeRoomHintHtml(ds, stay, html))
        grid->setToolTip(html);
}

// ---- pages ----

bool TfrmLvKeXinXi::OnTeamPage() const
{
    return ui->PageControl->currentWidget() == ui->TabSheetTuanDui;
}

bool TfrmLvKeXinXi::OnFenLeiPage() const
{
    return ui->PageControl->currentWidget() == ui->TabSheetLvKeFenLei;
}

TDBGridEh *TfrmLvKeXinXi::GridOf(TInHouseStays list) const
{
    switch (list) {
    case TInHouseStays::Individuals:
        return DBGridEhSanKeRooms;
    case TInHouseStays::TeamRooms:
        return DBGridEhTuanDuiRooms;
    case TInHouseStays::ByGuestKind:
        return DBGridEhFenLei;
    }
    return nullptr;
}

// Leaves the old page, then opens the new one. Only the team page has something to do when left:
// its pending edit is posted and its list closed.
void TfrmLvKeXinXi::PageChanged(int index)
{
    // A negative m_lastPage means no page has been shown yet, so there is nothing to leave.
    QWidget *previous = m_lastPage >= 0 ? ui->PageControl->widget(m_lastPage) : nullptr;
    // Stored before the old page is left, so the record is right even if posting the team's edit
    // throws and the rest is skipped.
    m_lastPage = index;
    if (previous == ui->TabSheetTuanDui)
        TabSheetTuanDuiHide();
    QWidget *page = ui->PageControl->widget(index);
    if (page == ui->TabSheetSanKe)
        TabSheetSanKeShow();
    else if (page == ui->TabSheetTuanDui)
        TabSheetTuanDuiShow();
    else if (page == ui->TabSheetLvKeFenLei)
        TabSheetLvKeFenLeiShow();
    else if (page == ui->TabLvKeXiaoFei)
        TabLvKeXiaoFeiShow();
    else if (page == ui->TabFangTaiTongJi)
        TabFangTaiTongJiShow();
}

// Rebuilds the tool bar area of a page from the shared bars. pageBar may be null, which leaves
// only the common row; coolBar must have a QVBoxLayout, as the cast does not check it.
void TfrmLvKeXinXi::MoveBarsInto(QWidget *coolBar, QToolBar *pageBar)
{
    auto *layout = static_cast<QVBoxLayout *>(coolBar->layout());
    // Empties the old rows. Deleting a layout item does not delete its widget, so the bars survive
    // and can be placed again.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *l = item->layout()) {
            // A row is itself a layout; its items are taken out first, and the delete below then
            // removes the row.
            while (QLayoutItem *inner = l->takeAt(0))
                delete inner;
        }
        delete item;
    }
    // Row 0: the find and the common bars; row 1: the page's own bar.
    auto *row0 = new QHBoxLayout;
    row0->setSpacing(0);
    for (QToolBar *bar : {ToolBarFindGuest, ToolBarCommon}) {
        bar->setParent(coolBar);
        row0->addWidget(bar);
        // Qt hides a widget when its parent changes, so each moved bar has to be shown again.
        bar->show();
    }
    row0->addStretch(1);
    layout->addLayout(row0);
    if (pageBar) {
        auto *row1 = new QHBoxLayout;
        pageBar->setParent(coolBar);
        row1->addWidget(pageBar);
        row1->addStretch(1);
        layout->addLayout(row1);
        pageBar->show();
    }
    // Hides the page bars that belong elsewhere; each comes back when its own page calls this
    // method.
    for (QToolBar *bar : {ToolBarSanKe, ToolBarTuanDui, ToolBarFenLei})
        if (bar != pageBar && bar->parentWidget() != coolBar)
            bar->hide();
}

// Opens one of the three lists in the shared stay query, sorted as its grid's titles say, and
// connects the grid. Page changes, title clicks and guest kind tabs all end here.
void TfrmLvKeXinXi::OpenStayQuery(TInHouseStays list)
{
    TDBGridEh *grid = GridOf(list);
    const int tab = ui->TabControlLvKeFenLei->currentIndex();
    if (list == TInHouseStays::ByGuestKind)
        setWindowTitle(TRegistrationDesk::FenLeiCaption(tab));
    // The last argument is the guest kind. Tab 0, all guests, gives 0 - 1 = -1, the value the
    // other two lists also pass; tab 1 gives 0, tab 2 gives 1 and tab 3 gives 2.
    OpenInHouseStays(list, GetSortFieldName(grid, QStringLiteral("djlsh")),
                     list == TInHouseStays::ByGuestKind ? tab - 1 : -1);
    if (!Stays()->Active())
        return; // the team rooms while no team list is open
    grid->SetDataSource(dmtolq->dszhusudengji.get());
    // Brings the counts and RoomOption in line with the newly opened rows.
    StayStateChange();
}

// Closes the team list before opening the individual stays; a pending team edit has by then been
// dealt with by TabSheetTuanDuiHide.
void TfrmLvKeXinXi::TabSheetSanKeShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabSheetSanKe)));
    MoveBarsInto(ui->CoolBarSanKe, ToolBarSanKe);
    Teams()->Close();
    OpenStayQuery(TInHouseStays::Individuals);
    Action("NSanKeNewRoom")->setVisible(true);
    Action("NTuanDuiNewRoom")->setVisible(false);
}

void TfrmLvKeXinXi::TabSheetTuanDuiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabSheetTuanDui)));
    ui->PageControlTuanduiInfo->setCurrentIndex(0);
    // The rows of the previous page are dropped first, then the teams are opened, and only then
    // their rooms: OpenStayQuery leaves the stays closed while no team list is open.
    Stays()->Close();
    MoveBarsInto(ui->CoolBarTuanDui, ToolBarTuanDui);
    OpenInHouseTeams();
    // Lets waiting events run between the two queries, so the team list can appear before its
    // rooms are read.
    QvProcessMessages();
    Action("NSanKeNewRoom")->setVisible(false);
    Action("NTuanDuiNewRoom")->setVisible(true);
    OpenStayQuery(TInHouseStays::TeamRooms);
    TeamStateChange();
}

void TfrmLvKeXinXi::TabSheetTuanDuiHide()
{
    // An edit still open is posted before the list closes, so switching pages does not lose it.
    if (DataSetEditing(Teams()))
        Teams()->Post();
    Teams()->Close();
}

void TfrmLvKeXinXi::TabSheetLvKeFenLeiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabSheetLvKeFenLei)));
    MoveBarsInto(ui->CoolBarFenLei, ToolBarFenLei);
    {
        // Going back to tab 0 would otherwise emit currentChanged and open the query once here and
        // again below.
        const QSignalBlocker block(ui->TabControlLvKeFenLei);
        ui->TabControlLvKeFenLei->setCurrentIndex(0);
    }
    Teams()->Close();
    OpenStayQuery(TInHouseStays::ByGuestKind);
}

void TfrmLvKeXinXi::TabLvKeXiaoFeiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabLvKeXiaoFei)));
    Teams()->Close();
    // Created at the first visit and again if it has been destroyed since, because the QPointer is
    // then null.
    if (!m_xiaoFei) {
        m_xiaoFei = HotelWindowLinks().CreateFrmJddxXiaoFeiInfo(this, false);
        // The link may supply no window; the page then stays empty and the next visit tries again.
        if (!m_xiaoFei)
            return;
        // The Qt::Widget flag turns the window into a plain child that can live inside the page's
        // layout.
        m_xiaoFei->setParent(ui->TabLvKeXiaoFei, Qt::Widget);
        ui->TabLvKeXiaoFei->layout()->addWidget(m_xiaoFei);
    }
    m_xiaoFei->show();
    // Reloads the data at each visit by pressing the embedded window's own button, which is found
    // by its object name.
    if (auto *refresh = m_xiaoFei->findChild<QToolButton *>(QStringLiteral("BtnReFresh")))
        refresh->click();
}

void TfrmLvKeXinXi::TabFangTaiTongJiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabFangTaiTongJi)));
    // The cast gives null both before the first visit and after the statistics window has been
    // destroyed, so either case creates a new one.
    auto *tongJi = qobject_cast<TfrmFangTaiTongJi *>(m_tongJi.data());
    if (!tongJi) {
        tongJi = new TfrmFangTaiTongJi(this);
        m_tongJi = tongJi;
        tongJi->PlaceInto(ui->TabFangTaiTongJi);
    }
    tongJi->show();
    tongJi->Refresh();
}

// ---- row-driven updates ----

void TfrmLvKeXinXi::StayStateChange()
{
    // Recomputes the counts and reloads RoomOption from the current row. It runs on state changes,
    // through StayDataChange on row changes, and directly after a refresh.
    TADOQuery *stays = Stays();
    if (stays->State() != dsBrowse) {
        // Counts are wiped only when the query is closed; in other states, such as editing, they
        // stay as they are.
        if (!stays->Active()) {
            for (QLabel *count : {m_sanKeCount, m_fenLeiCount, m_teamAll, m_teamInHouse, m_teamCheckedOut})
                count->clear();
        }
        return;
    }
    const int rows = stays->RecordCount();
    // Both labels get the number, as the individual and the guest kind page show the same query in
    // turn.
    m_sanKeCount->setText(QString::number(rows));
    m_fenLeiCount->setText(QString::number(rows));
    RoomOption.LoadFromDataSet(stays);
    int teamId = RoomOption.Tuandui_id;
    if (OnTeamPage()) // the team of the list's current row; none once the last team left the house
        teamId = IsDataSetEmpty(Teams()) ? 0 : Teams()->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
    // On the team page the counts belong to the selected team. With team id 0 there is no team to
    // count, so the labels are emptied instead of keeping the last team's numbers.
    if (teamId >= 1) {
        const auto c = TRegistrationDesk::TeamRoomCounts(teamId, rows);
        m_teamAll->setText(QString::number(c.all));
        m_teamInHouse->setText(QString::number(c.inHouse));
        m_teamCheckedOut->setText(QString::number(c.checkedOut));
    } else if (OnTeamPage()) {
        m_teamAll->clear();
        m_teamInHouse->clear();
        m_teamCheckedOut->clear();
    }
}

void TfrmLvKeXinXi::StayDataChange()
{
    // Must come first: it loads RoomOption from the new row, and the buttons below are decided
    // from that record.
    StayStateChange();
    TADOQuery *stays = Stays();
    if (stays->State() != dsBrowse)
        return;
    const bool row = !stays->IsEmpty();
    // With no row RoomOption may still hold an earlier stay, hence the test for a row before its
    // fields. A stay with Tuandui_id 0 belongs to no team and has no team information to show.
    Action("tbnTeamInfo")->setEnabled(row && RoomOption.Tuandui_id > 0);
    Action("tbnAgreeRewardApply")->setEnabled(row && !RoomOption.AgreementCode.trimmed().isEmpty());
}

void TfrmLvKeXinXi::TeamStateChange()
{
    TDataSet *teams = dmtolq->dstuanduihuiyidengji->DataSet();
    if (!teams)
        return;
    // The tip that changes must be applied appears only while there is an edit to apply.
    ui->btnTuanduiApply->setToolTip(DataSetEditing(teams) ? QStringLiteral("修改团队信息后点击这里使修改生效。 ")
                                                          : QString());
}

// ---- guards and helpers ----

bool TfrmLvKeXinXi::WarnIfNoTeam(QWidget *sender)
{
    // Returns true when the command must stop. Off the team page it has nothing to check and lets
    // the command go on.
    if (!OnTeamPage())
        return false;
    // A side effect callers can count on: a pending edit of the team row is posted before the
    // command reads the teams.
    if (DataSetEditing(Teams()))
        Teams()->Post();
    if (!IsDataSetEmpty(Teams()))
        return false;
    ShowBalloon(sender, QStringLiteral("没有在住团队。\r\n可以单击按钮 \"+接待对象\" 新增团队。"),
                TqvBalloonFocus::Keep);
    return true;
}

// True means there is no stay to work on and the user has been told. Only the wording depends on
// the page, because the guest kind page has no button for adding rooms.
bool TfrmLvKeXinXi::WarnIfNoRooms(QWidget *sender)
{
    if (!IsDataSetEmpty(Stays()))
        return false;
    ShowBalloon(sender,
                OnFenLeiPage() ? QStringLiteral("没有在住房间。")
                               : QStringLiteral("没有在住房间。\r\n可以单击按钮 \"+房间\" 安排房间。"),
                TqvBalloonFocus::Keep);
    return true;
}

// The team is checked first and the rooms only if that passed, so the user sees one balloon at
// most.
bool TfrmLvKeXinXi::NoStayChosen(QWidget *sender)
{
    return WarnIfNoTeam(sender) || WarnIfNoRooms(sender);
}

bool TfrmLvKeXinXi::LoadStay()
{
    return RoomOption.LoadFromDataSet(Stays());
}

// For commands that need the moment of the action: the time comes from the database server, so
// desks with differing clocks agree.
void TfrmLvKeXinXi::LoadStayNow()
{
    LoadStay();
    RoomOption.jzTime = dmConnect->GetServerTime();
}

// Goes through the refresh button of the current page; pages without a team list all use the plain
// stay refresh.
void TfrmLvKeXinXi::Refresh()
{
    if (OnTeamPage())
        Action("tbnTuanDuiRefresh")->trigger();
    else
        Action("tbnSanKeRefresh")->trigger();
}

void TfrmLvKeXinXi::TeamRefresh()
{
    Action("tbnTuanDuiRefresh")->trigger();
}

// ---- actions ----

void TfrmLvKeXinXi::SanKeDengJi()
{
    if (!Stays()->Active() || !g_LoginUser.CheckLoggedIn())
        return;
    // The number tells the registration window its task: 0 here for a new individual room, 1 for a
    // new team room, 2 to change an individual stay and 3 to change a team's stay.
    FrontDeskOpeners().EditGuestRegistration(this, 0);
    Refresh();
}

void TfrmLvKeXinXi::XiuGaiSanKe(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    FrontDeskOpeners().EditGuestRegistration(this, 2);
    Refresh();
}

void TfrmLvKeXinXi::SanKeYaJin(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    LoadStay();
    HotelWindowLinks().ShowFrmYaJinJiLu(this, RoomOption, nullptr);
    Refresh();
}

void TfrmLvKeXinXi::SanKeQiTaShouFei(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    LoadStayNow();
    HotelWindowLinks().ShowFrmLvKeXiaoFei(this, RoomOption);
    // Only the stays are re-read here, because the team command that reuses this method follows it
    // with a full TeamRefresh.
    RefreshDataSet(Stays());
}

void TfrmLvKeXinXi::SanKeRefresh()
{
    // The wait cursor lasts until the method returns, whichever way it does.
    TqvWaitCursor wait;
    RefreshDataSource(dmtolq->dszhusudengji.get(), false);
    StayStateChange();
}

void TfrmLvKeXinXi::TurnToTeam(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    LoadStayNow();
    FrontDeskOpeners().ShowTurnToTuanDui(this, RoomOption);
    Refresh();
}

// Adds several rooms at once. Team id 0 means the rooms belong to no team, so on the team page a
// real id is required before the window opens.
void TfrmLvKeXinXi::BatAddRoom()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    int teamId = 0;
    if (OnTeamPage()) {
        TADOQuery *teams = Teams();
        if (IsDataSetEmpty(teams)) {
            QvTell(QStringLiteral("请先增加接待对象。"), TqvMsgIcon::Warning);
            // Offers the new team command and then stops; the user starts the batch again once a
            // team exists.
            Action("tbnNewJDDX")->trigger();
            return;
        }
        teamId = teams->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
        if (teamId == 0) {
            QvTell(QStringLiteral("请选择接待对象。"), TqvMsgIcon::Warning);
            return;
        }
    }
    // The list is read again only if the window reports a change and the query is still open.
    if (FrontDeskOpeners().ShowFrmBatAddRoom(this, teamId) && Stays()->Active())
        RefreshDataSet(Stays());
}

// Narrows down step by step: login, a chosen stay, an agreement code, and last a team still in
// house. TuanDuiInfo is loaded afresh by that last step before it is handed on.
void TfrmLvKeXinXi::AgreeRewardApply(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    LoadStay();
    if (RoomOption.AgreementCode.trimmed().isEmpty()) {
        QvTell(QStringLiteral("%1 不是会员或协议客户。").arg(RoomOption.JDDX), TqvMsgIcon::Information);
        return;
    }
    // A member rebate is applied for a team; an individual stay has none, and the team last loaded by the
    // desk must not receive it.
    if (RoomOption.Tuandui_id <= 0 ||
        !TuanDuiInfo.LoadByTeamId(RoomOption.Tuandui_id, QLatin1String(teamschema::kInHouse))) {
        QvTell(QStringLiteral("%1 房间不属于在住团队，不能申请会员返点。").arg(RoomOption.RoomNum),
               TqvMsgIcon::Information);
        return;
    }
    HotelWindowLinks().ShowFrmAgreeRewardApplyForStay(this, TuanDuiInfo);
}

void TfrmLvKeXinXi::LvKeJieZhang(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    LoadStay();
    // An individual stay is settled by itself. For a stay with a team id the bill of the whole
    // team opens, whichever of its rooms was selected.
    if (RoomOption.Tuandui_id == 0) {
        HotelWindowLinks().ShowFrmJieZhangForRoom(this, RoomOption);
        return;
    }
    TuanDuiInfo.LoadByTeamId(RoomOption.Tuandui_id, QLatin1String(teamschema::kInHouse));
    HotelWindowLinks().ShowFrmJieZhangForTeam(this, TuanDuiInfo);
}

void TfrmLvKeXinXi::NYuDingInfoClick()
{
    if (!g_LoginUser.CheckLoggedIn() ||
        !g_LoginUser.CheckRight(QStringLiteral("NYuDingInfo"), QStringLiteral("预定信息")))
        return;
    FrontDeskOpeners().ShowReservations(this);
}

void TfrmLvKeXinXi::tbnFindGuestClick(QWidget *sender)
{
    // Opens at the button's top right corner, in screen coordinates.
    HotelWindowLinks().ShowFrmFindGuest(this, 0, sender->mapToGlobal(QPoint(sender->width(), 0)));
}

void TfrmLvKeXinXi::ZhuSuTongZhi(QWidget *sender, bool team)
{
    // The team variant also requires a team and so posts a pending team edit; the individual one
    // checks the rooms only.
    if (team ? NoStayChosen(sender) : WarnIfNoRooms(sender))
        return;
    if (!LoadStay() && !team)
        return;
    PreviewZhuSuTongZhiDan(this, RoomOption);
    if (team)
        QvProcessMessages();
}

void TfrmLvKeXinXi::SanKeReport(QWidget *sender)
{
    if (WarnIfNoRooms(sender))
        return;
    // The desk deletes itself when closed, which can happen while the preview is open, so the
    // members are touched again only if the pointer still holds.
    QPointer<TfrmLvKeXinXi> self(this);
    PreviewGuoNeiLvKeXinXi(this, QStringLiteral("在住散客"), RptDisplayRows(Stays()));
    if (self && Stays()->Active())
        Stays()->Requery();
}

void TfrmLvKeXinXi::HuanFang(QWidget *sender, bool team)
{
    if (!g_LoginUser.CheckLoggedIn() || (team ? NoStayChosen(sender) : WarnIfNoRooms(sender)))
        return;
    FrontDeskOpeners().ShowFrmHuanFang(this);
    if (team)
        TeamRefresh();
    else
        Refresh();
}

void TfrmLvKeXinXi::HuanFangJiLu(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    LoadStay();
    PreviewHuanFangJiLuBiao(this, RoomOption);
}

void TfrmLvKeXinXi::tbnEditTuanDuiLvKeClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    FrontDeskOpeners().EditGuestRegistration(this, 3);
    TeamRefresh();
}

void TfrmLvKeXinXi::tbnTdYaJinJiLuClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    LoadStay();
    HotelWindowLinks().ShowFrmYaJinJiLu(this, RoomOption, nullptr);
    QvProcessMessages();
    TeamRefresh();
}

void TfrmLvKeXinXi::tbnTuanDuiQiTaShouFeiClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    // Reuses the individual command, which repeats the login and room checks and loads the stay
    // itself.
    SanKeQiTaShouFei(sender);
    QvProcessMessages();
    TeamRefresh();
}

void TfrmLvKeXinXi::tbnTuanduiNoticeClick(QWidget *sender)
{
    // NoStayChosen does not look at the teams when another page is shown, so the team list is
    // tested here as well.
    if (NoStayChosen(sender) || IsDataSetEmpty(Teams()))
        return;
    // Posts a pending edit first, so that the printed notice agrees with what is on the panel.
    btnTuanduiApplyClick();
    TuanDuiInfo.LoadFromDataSet(Teams());
    PreviewTuanDuiNotice(this, TuanDuiInfo);
}

void TfrmLvKeXinXi::tbnTuanDuiReportClick(QWidget *sender)
{
    if (NoStayChosen(sender) || IsDataSetEmpty(Teams()))
        return;
    btnTuanduiApplyClick();
    PreviewTuanDuiDengJiJiLu(this, TuanDuiDengJiTeamRow(Teams()), RptDisplayRows(Stays()));
}

void TfrmLvKeXinXi::tbnFenLeiLvKeLieBiaoClick()
{
    // The rows are those of the open query and so already limited to the guest kind of the current
    // tab; the switch only chooses the report and its title.
    const TqvRptTablePtr rows = RptDisplayRows(Stays());
    switch (ui->TabControlLvKeFenLei->currentIndex()) {
    case 0:
        return PreviewGuoNeiLvKeXinXi(this, QStringLiteral("所有在住旅客"), rows);
    case 1:
        return PreviewGuoNeiLvKeXinXi(this, QStringLiteral("在住国内旅客"), rows);
    case 2:
        return ShowReportPreview(std::make_shared<TpHuaQiaoXinXi>(this, rows));
    case 3:
        return ShowReportPreview(std::make_shared<TpWaiGuoLvKeXinXi>(this, rows));
    default:
        return;
    }
}

void TfrmLvKeXinXi::tbnLvKeFileInfoClick(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    LoadStay();
    PreviewLvKeInfo(this, RoomOption.djlsh, 0);
}

void TfrmLvKeXinXi::tbnGuestHistoryClick(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    FrontDeskOpeners().ShowGuestHistory(this, Stays());
}

void TfrmLvKeXinXi::StayHint(QWidget *sender, bool team)
{
    // Applies the panel's pending changes before the stay is loaded, so the team hint is not built
    // from old values.
    if (team && OnTeamPage())
        btnTuanduiApplyClick();
    if (NoStayChosen(sender))
        return;
    LoadStayNow();
    const QPoint below = sender->mapToGlobal(QPoint(0, sender->height()));
    if (!team) {
        HotelWindowLinks().ShowRoomHint(RoomOption, true, below);
        return;
    }
    HotelWindowLinks().ShowTeamHint(RoomOption, true, below);
}

void TfrmLvKeXinXi::tbnIdentityClick(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    LoadStay();
    FrontDeskOpeners().ShowReadIdentity(this, RoomOption);
    Refresh();
}

void TfrmLvKeXinXi::tbnScanPhotoClick(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    LoadStayNow();
    // Redraws the desk at once instead of waiting for the event loop, before the photo window
    // takes over.
    repaint();
    FrontDeskOpeners().ShowFrmLvKePhoto(this, RoomOption, 0);
    QvProcessMessages();
    RefreshDataSource(dmtolq->dszhusudengji.get(), false);
}

void TfrmLvKeXinXi::tbnPhoneSrvClick(QWidget *sender)
{
    if (NoStayChosen(sender))
        return;
    LoadStay();
    FrontDeskOpeners().ShowRoomPhoneService(this, RoomOption);
}

void TfrmLvKeXinXi::tbnSalesRewardClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    LoadStay();
    HotelWindowLinks().ShowFrmRewardApply(this, RoomOption);
}

// The two embedded pages have no topic of their own; their anchor stays empty and the help opens
// at its page.
void TfrmLvKeXinXi::tbnHelpClick()
{
    QString anchor;
    if (ui->PageControl->currentWidget() == ui->TabSheetSanKe)
        anchor = QStringLiteral("#SanKeDengJi");
    else if (OnTeamPage())
        anchor = QStringLiteral("#TuanDuiDengJi");
    else if (OnFenLeiPage())
        anchor = QStringLiteral("#LvKeFenLei");
    ShowHelpTopic(HelpFile(anchor));
}

void TfrmLvKeXinXi::tbnCloseWindowClick()
{
    // Inside the MDI area the frame must be closed, as closing only the inner widget would leave
    // an empty frame behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmLvKeXinXi::NNewJDDXClick()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    if (!Teams()->Active()) {
        QvTell(QStringLiteral("登记记录已被关闭, 请退出后重新进入。"), TqvMsgIcon::Information);
        return;
    }
    // A record of its own for the new team, so cancelling the window leaves TuanDuiInfo untouched.
    TTuanDuiInfo team;
    if (FrontDeskOpeners().ShowReceptionObject(this, 0, team))
        tbnTuanDuiRefreshClick();
}

void TfrmLvKeXinXi::tbnModifyJDDXClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(sender))
        return;
    // The window is given the current row's values to edit; mode 1 stands for changing, where
    // NNewJDDXClick passes 0 for a new team.
    TuanDuiInfo.LoadFromDataSet(Teams());
    if (FrontDeskOpeners().ShowReceptionObject(this, 1, TuanDuiInfo))
        tbnTuanDuiRefreshClick();
}

// Checks from the outside in: team list open, not empty, a real team selected, then the room query
// open. Each failed step has its own message, and an empty list leads on to creating a team.
void TfrmLvKeXinXi::NTuanDuiNewRoomClick()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    TADOQuery *teams = Teams();
    if (!teams->Active()) {
        QvTell(QStringLiteral("登记记录已被关闭，请退出后重新进入。"), TqvMsgIcon::Information);
        return;
    }
    if (teams->IsEmpty()) {
        QvTell(QStringLiteral("请先增加接待对象。  "), TqvMsgIcon::Warning);
        Action("tbnNewJDDX")->trigger();
        return;
    }
    if (teams->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger() == 0) {
        QvTell(QStringLiteral("请选择接待对象。  "), TqvMsgIcon::Warning);
        return;
    }
    if (!Stays()->Active()) {
        QvTell(QStringLiteral("登记记录已被关闭，请退出后重新进入。"), TqvMsgIcon::Information);
        return;
    }
    FrontDeskOpeners().EditGuestRegistration(this, 1);
    TeamRefresh();
}

// Re-reads teams and rooms and returns to the same stay. With an empty team list it only tries to
// read the list again, and only on the team page.
void TfrmLvKeXinXi::tbnTuanDuiRefreshClick()
{
    TADOQuery *teams = Teams();
    if (IsDataSetEmpty(teams)) {
        // A team created while the list was empty appears once the list is read again.
        if (OnTeamPage() && teams->Active()) {
            RefreshDataSet(teams);
            OpenStayQuery(TInHouseStays::TeamRooms);
        }
        return;
    }
    // Must come before the refresh, so that changes made in the team panel are posted and not
    // overwritten by the values read back.
    btnTuanduiApplyClick();
    TqvWaitCursor wait;
    TADOQuery *stays = Stays();
    // Remembered because the refresh can move the current row. If stay 57 was selected, the list
    // is placed on 57 again below; 0 means there was no row to return to.
    const int djlsh = IsDataSetEmpty(stays) ? 0 : stays->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    RefreshDataSet(teams);
    if (stays->Active())
        RefreshDataSet(stays);
    else
        OpenStayQuery(TInHouseStays::TeamRooms);
    if (djlsh > 0 && stays->Active())
        stays->Locate(QStringLiteral("djlsh"), djlsh);
    StayStateChange();
}

void TfrmLvKeXinXi::tbnTurnToSanKeClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    // Works on RoomOption as it stands, which StayDataChange keeps in step with the selected row.
    AskTurnIntoIndividual(RoomOption, Stays());
    StayStateChange();
}

void TfrmLvKeXinXi::tbnTuanDuiSelectJDDXClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || NoStayChosen(sender))
        return;
    TADOQuery *stays = Stays();
    const int djlsh = stays->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    LoadStayNow();
    FrontDeskOpeners().ShowTurnToTuanDui(this, RoomOption);
    // The room may have moved to another team, so the query is run anew and the stay is then
    // looked up by the number taken before.
    stays->Close();
    stays->Open();
    if (djlsh > 0)
        stays->Locate(QStringLiteral("djlsh"), djlsh);
    StayStateChange();
}

// Posts a pending edit of the team row and does nothing when there is none. Without login or the
// registration right the edit stays pending and the caller simply goes on.
void TfrmLvKeXinXi::btnTuanduiApplyClick()
{
    TADOQuery *teams = Teams();
    if (!DataSetEditing(teams))
        return;
    if (!g_LoginUser.CheckLoggedIn() ||
        !g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return;
    teams->Post();
}

void TfrmLvKeXinXi::sbtnAddOfnMemoClick()
{
    const QString memo = FrontDeskOpeners().SelectCommonMemo(this, QCursor::pos());
    TADOQuery *teams = Teams();
    // Cancelling the choice gives an empty text; without a team row there is nothing to append it
    // to.
    if (memo.isEmpty() || IsDataSetEmpty(teams))
        return;
    teams->Edit();
    TField *f = teams->FieldByName(QStringLiteral("strMemo"));
    // Appends on a new line and keeps what was there: "A" with the choice "B" becomes "A\r\nB".
    // The result is posted at once, subject to the same right as the apply button.
    f->SetAsString(f->AsString() + QStringLiteral("\r\n") + memo);
    btnTuanduiApplyClick();
}

// The current page's own bar followed by the common one. On the two embedded pages there is no own
// bar and the first entry is null.
QList<QWidget *> TfrmLvKeXinXi::PopupBars() const
{
    QToolBar *own = nullptr;
    if (ui->PageControl->currentWidget() == ui->TabSheetSanKe)
        own = ToolBarSanKe;
    else if (OnTeamPage())
        own = ToolBarTuanDui;
    else if (OnFenLeiPage())
        own = ToolBarFenLei;
    return {own, ToolBarCommon};
}

// ---- messages ----

int TfrmLvKeXinXi::WMRefreshDengJi()
{
    // Runs the show handler of the current list page once more, which reopens its queries. The
    // embedded pages are left alone, yet the answer is 1 for them too.
    QWidget *page = ui->PageControl->currentWidget();
    if (page == ui->TabSheetSanKe)
        TabSheetSanKeShow();
    else if (page == ui->TabSheetTuanDui)
        TabSheetTuanDuiShow();
    else if (page == ui->TabSheetLvKeFenLei)
        TabSheetLvKeFenLeiShow();
    return 1;
}

// Brings the given stay into view, changing the page if need be. Returns 0 without a stay or when
// the request is passed to the embedded window, otherwise 1, even if the row was not found.
int TfrmLvKeXinXi::WMLocateStay(const TRoomOption *stay)
{
    if (!stay)
        return 0;
    QWidget *page = ui->PageControl->currentWidget();
    if (page == ui->TabSheetLvKeFenLei) {
        // The list of all guests is needed, as a kind filter could hide the stay. Changing the tab
        // reopens the query through its signal; on tab 0 no signal comes, so it is opened
        // directly.
        if (ui->TabControlLvKeFenLei->currentIndex() != 0)
            ui->TabControlLvKeFenLei->setCurrentIndex(0); // re-opens the grid
        else
            OpenStayQuery(TInHouseStays::ByGuestKind);
    } else if (page == ui->TabLvKeXiaoFei) {
        if (m_xiaoFei) {
            // The address travels as a number. sendEvent returns only after the event is handled,
            // so the record stays valid for the receiver.
            TqvMessageEvent m(WM_QV_LOCATESTAY, 0, QVariant::fromValue(reinterpret_cast<quintptr>(stay)));
            QCoreApplication::sendEvent(m_xiaoFei, &m);
        }
        return 0;
    } else if (stay->Tuandui_id == 0) {
        // Changing the page runs PageChanged at once, so the list is already open when the row is
        // looked up below.
        if (page != ui->TabSheetSanKe)
            ui->PageControl->setCurrentWidget(ui->TabSheetSanKe);
    } else {
        if (page != ui->TabSheetTuanDui)
            ui->PageControl->setCurrentWidget(ui->TabSheetTuanDui);
        else
            TabSheetTuanDuiShow();
        TADOQuery *teams = Teams();
        // The team has to be found first, because the room list shows the rooms of the selected
        // team; only then can the stay be found in it.
        if (teams->State() == dsBrowse)
            teams->Locate(QStringLiteral("Tuandui_id"), stay->Tuandui_id);
    }
    TADOQuery *stays = Stays();
    // Looked up only in an open query that is not being edited; otherwise the current row is left
    // alone.
    if (stays->State() == dsBrowse)
        stays->Locate(QStringLiteral("djlsh"), stay->djlsh);
    return 1;
}

int TfrmLvKeXinXi::WMRefreshTeams()
{
    if (OnTeamPage())
        TabSheetTuanDuiShow();
    return 1;
}

// Receives the requests of other windows. Errors stop at RunGuarded, and Result is set only if the
// handler finishes. For the locate request LParam holds the address of the sender's record, which
// must stay alive during the call.
bool TfrmLvKeXinXi::event(QEvent *event)
{
    const int type = static_cast<int>(event->type());
    if (type == WM_QV_REFRESHDENGJI || type == WM_QV_LOCATESTAY || type == WM_QV_REFRESHTEAMS) {
        auto *m = static_cast<TqvMessageEvent *>(event);
        RunGuarded([&] {
            if (type == WM_QV_REFRESHDENGJI)
                m->Result = WMRefreshDengJi();
            else if (type == WM_QV_REFRESHTEAMS)
                m->Result = WMRefreshTeams();
            else
                m->Result = WMLocateStay(MessageAddress<const TRoomOption>(m->LParam));
        });
        return true;
    }
    return QWidget::event(event);
}

// Opens the desk or brings the open one forward, so there is one at a time. Returns null without
// the registration right, and callers must allow for that.
TfrmLvKeXinXi *ShowFrmLvKeXinXi(QWidget *owner)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return nullptr;
    if (!g_frmLvKeXinXi)
        g_frmLvKeXinXi = new TfrmLvKeXinXi(owner);
    g_frmLvKeXinXi->show();
    // As an MDI child the window is hosted by a frame, and it is the frame that has to be shown,
    // raised and made active. The cast below is covered by the check in this condition.
    if (QWidget *w = g_frmLvKeXinXi->parentWidget(); qobject_cast<QMdiSubWindow *>(w)) {
        w->show();
        w->raise();
        if (MdiArea())
            MdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow *>(w));
    }
    g_frmLvKeXinXi->raise();
    g_frmLvKeXinXi->activateWindow();
    return g_frmLvKeXinXi;
}

// Null while the desk is not open; unlike ShowFrmLvKeXinXi it creates nothing.
TfrmLvKeXinXi *frmLvKeXinXi()
{
    return g_frmLvKeXinXi;
}
