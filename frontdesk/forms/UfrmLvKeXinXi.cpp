#include "frontdesk/forms/UfrmLvKeXinXi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvGuarded.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "frontdesk/URegistrationDesk.h"
#include "frontdesk/forms/UDeskTabPainter.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmFangTaiTongJi.h"
#include "frontdesk/forms/ui_UfrmLvKeXinXi.h"
#include "hotel/UHotelHints.h"
#include "hotel/URoomOptionDesk.h"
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
#include "ui/Uqvmenumgr.h"
#include "ui/html/UqvBalloonHintMgr.h"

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

QPointer<TfrmLvKeXinXi> g_frmLvKeXinXi;

struct TCol {
    const char *field;
    const char *caption; // empty: the data set's own caption
};

const TCol kSanKeColumns[] = {{"djlsh", "流水号"},
                              {"RoomNum", "房间号"},
                              {"RentStyle", "出租方式"},
                              {"FangJia", "房价/天"},
                              {"zsRenShu", "住宿人数"},
                              {"djTime", "登记时间"},
                              {"LeaveDate", "预计离店"},
                              {"YaJin", "押金"},
                              {"hfCiShu", "换房次数"},
                              {"hfFei", "换房费"},
                              {"qtFei", ""},
                              {"LvKeName", "姓名"},
                              {"Sex", "性别"},
                              {"LevelOfGuest", "旅客级别"},
                              {"jzDanWei", "结帐单位"},
                              {"jzStyle", "结帐方式"},
                              {"djYuan", "登记员"}};
const TCol kFenLeiColumns[] = {{"djlsh", "流水号"},    {"RoomNum", "房间号"},    {"RentStyle", "出租方式"},
                               {"FangJia", "房价/天"}, {"zsRenShu", "住宿人数"}, {"djTime", "登记时间"},
                               {"LvKeName", "姓名"},   {"Sex", "性别"},          {"LevelOfGuest", ""},
                               {"JDDX", "接待对象"},   {"jzDanWei", ""},         {"jzStyle", "结帐方式"},
                               {"djYuan", "登记员"}};
const TCol kTeamRoomColumns[] = {{"djlsh", "流水号"},
                                 {"RoomNum", "房间号"},
                                 {"RentStyle", "出租方式"},
                                 {"FangJia", "房价/天"},
                                 {"zsRenShu", "住宿人数"},
                                 {"hfCiShu", "换房次数"},
                                 {"hfFei", ""},
                                 {"qtFei", ""},
                                 {"djTime", "登记时间"},
                                 {"LvKeName", "姓名"},
                                 {"LevelOfGuest", "旅客级别"},
                                 {"djYuan", "登记员"}};

void AddColumns(TDBGridEh *grid, const TCol *cols, size_t n)
{
    SetupListGridStyle(grid);
    grid->SetFooterRowCount(0);
    grid->SetReadOnly(true);
    grid->SetOptions((grid->Options() | dgRowSelect) & ~dgEditing);
    grid->SetOptionsEh(grid->OptionsEh() | dghAutoSortMarking);
    for (size_t i = 0; i < n; ++i) {
        const QByteArray field(cols[i].field);
        const int width = field == "djTime" || field == "LeaveDate" ? 140 : -1; // a whole date and time
        grid->Columns().Add(QString::fromLatin1(field), QString::fromUtf8(cols[i].caption), width);
    }
    grid->Columns()[0]->Title.SetSortMarker(smUpEh);
    grid->OnDrawColumnCell = StayGridDrawColumnCell;
    grid->setMouseTracking(true);
    grid->viewport()->setMouseTracking(true);
}

bool NotAvailable(bool has, const QString &caption)
{
    if (!has)
        HotelWindowNotAvailable(caption);
    return !has;
}

QString HelpFile(const QString &anchor)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TOLQ.chm::/TOLQ.htm") + anchor;
}

} // namespace

TfrmLvKeXinXi::TfrmLvKeXinXi(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmLvKeXinXi>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    DBGridEhSanKeRooms = ui->DBGridEhSanKeRooms;
    DBGridEhTuanDuiRooms = ui->DBGridEhTuanDuiRooms;
    DBGridEhFenLei = ui->DBGridEhFenLei;
    DBGridEhJDDX = ui->DBGridEhJDDX;

    BuildToolBars();
    SetupGrids();
    SetupTeamPanel();

    // The data module's events, taken over for the desk's lifetime.
    m_oldStayStateChange = dmtolq->dszhusudengji->OnStateChange;
    m_oldStayDataChange = dmtolq->dszhusudengji->OnDataChange;
    m_oldTeamStateChange = dmtolq->dstuanduihuiyidengji->OnStateChange;
    dmtolq->dszhusudengji->OnStateChange = [this](TDataSource *) { StayStateChange(); };
    dmtolq->dszhusudengji->OnDataChange = [this](TDataSource *, TField *) { StayDataChange(); };
    dmtolq->dstuanduihuiyidengji->OnStateChange = [this](TDataSource *) { TeamStateChange(); };

    Action("tbnPhoneSrv")->setEnabled(g_App && (g_App->HasRunOpt(roCallBilling) || g_App->HasRunOpt(roBillingBox)));

    m_sanKeCount = new QLabel(this);
    ui->StatusBarSanKe->addWidget(new QLabel(QStringLiteral("房间数："), this));
    ui->StatusBarSanKe->addWidget(m_sanKeCount, 1);
    m_fenLeiCount = new QLabel(this);
    ui->StatusBarFenLei->addWidget(new QLabel(QStringLiteral("房间数："), this));
    ui->StatusBarFenLei->addWidget(m_fenLeiCount, 1);
    m_teamAll = new QLabel(this);
    m_teamInHouse = new QLabel(this);
    m_teamCheckedOut = new QLabel(this);
    m_teamAll->setObjectName(QStringLiteral("TeamAllRooms"));
    m_teamInHouse->setObjectName(QStringLiteral("TeamInHouseRooms"));
    m_teamCheckedOut->setObjectName(QStringLiteral("TeamCheckedOutRooms"));
    m_sanKeCount->setObjectName(QStringLiteral("SanKeCount"));
    m_fenLeiCount->setObjectName(QStringLiteral("FenLeiCount"));
    ui->StatusBarTuanDui->addWidget(new QLabel(QStringLiteral("房间数"), this));
    ui->StatusBarTuanDui->addWidget(m_teamAll);
    ui->StatusBarTuanDui->addWidget(new QLabel(QStringLiteral("在住房间"), this));
    ui->StatusBarTuanDui->addWidget(m_teamInHouse);
    ui->StatusBarTuanDui->addWidget(new QLabel(QStringLiteral("已离店"), this));
    ui->StatusBarTuanDui->addWidget(m_teamCheckedOut);
    ui->StatusBarTuanDui->addWidget(new QLabel(this), 1);

    ui->TabControlLvKeFenLei->addTab(QStringLiteral("所有旅客"));
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("国内旅客"));
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("华侨(港澳台同胞)"));
    ui->TabControlLvKeFenLei->addTab(QStringLiteral("外国旅客"));
    connect(ui->TabControlLvKeFenLei, &QTabBar::currentChanged, this,
            [this](int) { Guarded([this] { OpenStayQuery(TDeskGrid::FenLei); }); });

    m_menuMgr = std::make_unique<TqvMenuMgr>(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (TDBGridEh *g : {DBGridEhSanKeRooms, DBGridEhTuanDuiRooms, DBGridEhFenLei, DBGridEhJDDX}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &at) {
            Guarded([this] { PopupMenu1Popup(); });
            PopupMenu1->exec(g->viewport()->mapToGlobal(at));
        });
    }
    ui->PageControl->tabBar()->setMinimumWidth(0);
    ui->PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 140px; }"));
    new TDeskTabPainter(ui->PageControl);
    SetToolButtonHints();

    ui->PageControl->setCurrentWidget(ui->TabSheetSanKe);
    connect(ui->PageControl, &QTabWidget::currentChanged, this,
            [this](int i) { Guarded([this, i] { PageChanged(i); }); });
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
    Guarded([this] { PageChanged(ui->PageControl->currentIndex()); });
    DBGridEhSanKeRooms->setFocus();

    SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

TfrmLvKeXinXi::~TfrmLvKeXinXi()
{
    if (dmtolq) {
        // Pending edits of the team row are posted (the module's before-close does it); a refused post
        // is dropped rather than keeping the desk alive.
        try {
            dmtolq->tbtuanduihuiyidengji->Close();
        } catch (const Exception &e) {
            QvShowError(e.Message());
            dmtolq->tbtuanduihuiyidengji->Cancel();
            dmtolq->tbtuanduihuiyidengji->Close();
        }
        dmtolq->adoRoomStateTongJi->Close();
        dmtolq->tbqitashoufei->Close();
        dmtolq->tbzhusudengji->Close();
        dmtolq->tbzhusudengji->SetDataSource(nullptr);
        dmtolq->dszhusudengji->OnStateChange = m_oldStayStateChange;
        dmtolq->dszhusudengji->OnDataChange = m_oldStayDataChange;
        dmtolq->dstuanduihuiyidengji->OnStateChange = m_oldTeamStateChange;
    }
    if (QWidget *main = MdiMainForm())
        SendMessageWithTimeout(main, WM_QV_REFRESHFANGTAI, 0, 0);
    delete m_xiaoFei.data();
    delete m_tongJi.data();
    if (g_frmLvKeXinXi == this)
        g_frmLvKeXinXi = nullptr;
}

QAction *TfrmLvKeXinXi::Action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name));
}

QWidget *TfrmLvKeXinXi::ButtonOf(const char *name) const
{
    QAction *a = Action(name);
    if (!a)
        return nullptr;
    for (QToolBar *bar : {ToolBarFindGuest, ToolBarCommon, ToolBarSanKe, ToolBarTuanDui, ToolBarFenLei})
        if (QWidget *w = bar->widgetForAction(a))
            return w;
    return nullptr;
}

QAction *TfrmLvKeXinXi::AddButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    bar->addAction(a);
    if (QWidget *w = bar->widgetForAction(a))
        w->setObjectName(a->objectName());
    return a;
}

void TfrmLvKeXinXi::Connect(const char *name, std::function<void(QWidget *)> handler)
{
    QAction *a = Action(name);
    Q_ASSERT(a);
    connect(a, &QAction::triggered, this, [this, name, handler] {
        QWidget *sender = ButtonOf(name);
        Guarded([&] { handler(sender ? sender : this); });
    });
}

void TfrmLvKeXinXi::BuildToolBars()
{
    auto newBar = [this](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->setMovable(false);
        return bar;
    };
    ToolBarFindGuest = newBar("ToolBarFindGuest");
    ToolBarCommon = newBar("ToolBarCommon");
    ToolBarSanKe = newBar("ToolBarSanKe");
    ToolBarTuanDui = newBar("ToolBarTuanDui");
    ToolBarFenLei = newBar("ToolBarFenLei");

    PopupMenuAddRoom = new QMenu(this);
    PopupMenuAddRoom->setObjectName(QStringLiteral("PopupMenuAddRoom"));
    for (auto [name, text] : {std::pair{"NBatAddRoom", "批量安排房间"}, std::pair{"NSanKeNewRoom", "安排房间"},
                              std::pair{"NTuanDuiNewRoom", "安排房间"}}) {
        QAction *a = PopupMenuAddRoom->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
    }
    PopupMenuNewJDDX = new QMenu(this);
    PopupMenuNewJDDX->setObjectName(QStringLiteral("PopupMenuNewJDDX"));
    for (auto [name, text] : {std::pair{"NNewJDDX", "新增接待对象"}, std::pair{"NYuDingInfo", "预定信息"}}) {
        QAction *a = PopupMenuNewJDDX->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
    }

    AddButton(ToolBarFindGuest, "tbnFindGuest", QStringLiteral("查找旅客(&F)"), QStringLiteral("查找在住旅客"));

    AddButton(ToolBarSanKe, "tbnSanKeDengJi", QStringLiteral("房间"))->setMenu(PopupMenuAddRoom);
    AddButton(ToolBarSanKe, "tbnXiuGaiSanKe", QStringLiteral("旅客信息"), QStringLiteral("修改旅客登记信息"));
    AddButton(ToolBarSanKe, "tbnSanKeYaJin", QStringLiteral("押金记录"));
    AddButton(ToolBarSanKe, "tbnSanKeQiTaShouFei", QStringLiteral("旅客消费"));
    AddButton(ToolBarSanKe, "tbnskHuanFang", QStringLiteral("更换房间"));
    AddButton(ToolBarSanKe, "tbnSanKeHuanFangJiLu", QStringLiteral("换房记录"));
    AddButton(ToolBarSanKe, "tbnTurnToTeam", QStringLiteral("转入团队"));
    AddButton(ToolBarSanKe, "tbnSanKeTongZhi", QStringLiteral("住宿通知"));
    AddButton(ToolBarSanKe, "tbnSanKeReport", QStringLiteral("散客报表"));
    AddButton(ToolBarSanKe, "tbnSanKeRefresh", QStringLiteral("刷新"), QStringLiteral("刷新旅客记录，用于网络版。"));

    AddButton(ToolBarTuanDui, "tbnNewJDDX", QStringLiteral("接待对象"))->setMenu(PopupMenuNewJDDX);
    AddButton(ToolBarTuanDui, "tbnModifyJDDX", QStringLiteral("修改对象"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiNewRoom", QStringLiteral("房间"))->setMenu(PopupMenuAddRoom);
    AddButton(ToolBarTuanDui, "tbnEditTuanDuiLvKe", QStringLiteral("旅客信息"));
    AddButton(ToolBarTuanDui, "tbnTdYaJinJiLu", QStringLiteral("押金记录"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiQiTaShouFei", QStringLiteral("旅客消费"));
    AddButton(ToolBarTuanDui, "tbntdHuanFang", QStringLiteral("更换房间"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiHuangFangJiLu", QStringLiteral("换房记录"));
    AddButton(ToolBarTuanDui, "tbnTurnToSanKe", QStringLiteral("转为散客"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiSelectJDDX", QStringLiteral("转入团队"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiZhuSuTongZhi", QStringLiteral("住宿通知"));
    AddButton(ToolBarTuanDui, "tbnTuanduiNotice", QStringLiteral("团队通知"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiReport", QStringLiteral("团队报表"));
    AddButton(ToolBarTuanDui, "tbnTuanDuiRefresh", QStringLiteral("刷新"),
              QStringLiteral("刷新旅客记录，用于网络版。"));

    AddButton(ToolBarFenLei, "tbnFenLeiRefresh", QStringLiteral("刷新"), QStringLiteral("刷新旅客记录，用于网络版。"));
    AddButton(ToolBarFenLei, "tbnFenLeiLvKeLieBiao", QStringLiteral("旅客列表"));

    AddButton(ToolBarCommon, "tbnLvKeFileInfo", QStringLiteral("旅客资料"));
    AddButton(ToolBarCommon, "tbnGuestHistory", QStringLiteral("客历查询"));
    AddButton(ToolBarCommon, "tbnRoomInfo", QStringLiteral("房间信息"));
    AddButton(ToolBarCommon, "tbnTeamInfo", QStringLiteral("团队信息"));
    AddButton(ToolBarCommon, "tbnIdentity", QStringLiteral("二代身份证"));
    AddButton(ToolBarCommon, "tbnScanPhoto", QStringLiteral("证件扫描"));
    AddButton(ToolBarCommon, "tbnPhoneSrv", QStringLiteral("电话服务"));
    AddButton(ToolBarCommon, "tbnSalesReward", QStringLiteral("提成申请"));
    AddButton(ToolBarCommon, "tbnAgreeRewardApply", QStringLiteral("会员返点"));
    AddButton(ToolBarCommon, "tbnLvKeJieZhang", QStringLiteral("旅客结帐"));
    AddButton(ToolBarCommon, "tbnHelp", QStringLiteral("帮助"));
    AddButton(ToolBarCommon, "tbnCloseWindow", QStringLiteral("退出登记"));

    for (QToolBar *bar : {ToolBarSanKe, ToolBarTuanDui})
        for (QAction *a : bar->actions())
            if (a->menu())
                if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
                    b->setPopupMode(QToolButton::MenuButtonPopup);

    // ---- the individual page ----
    auto sanKeNewRoom = [this](QWidget *) { SanKeDengJi(); };
    Connect("tbnSanKeDengJi", sanKeNewRoom);
    connect(Action("NSanKeNewRoom"), &QAction::triggered, this, [this] { Guarded([this] { SanKeDengJi(); }); });
    Connect("tbnXiuGaiSanKe", [this](QWidget *) { XiuGaiSanKe(); });
    Connect("tbnSanKeYaJin", [this](QWidget *s) { SanKeYaJin(s); });
    Connect("tbnSanKeQiTaShouFei", [this](QWidget *s) { SanKeQiTaShouFei(s); });
    Connect("tbnSanKeTongZhi", [this](QWidget *s) {
        if (!WarnIfNoRooms(s) && LoadStay())
            PreviewZhuSuTongZhiDan(this, RoomOption);
    });
    Connect("tbnSanKeReport", [this](QWidget *s) {
        if (WarnIfNoRooms(s))
            return;
        QPointer<TfrmLvKeXinXi> self(this);
        PreviewGuoNeiLvKeXinXi(this, QStringLiteral("在住散客"));
        if (self && dmtolq->tbzhusudengji->Active())
            dmtolq->tbzhusudengji->Requery();
    });
    Connect("tbnSanKeRefresh", [this](QWidget *) { SanKeRefresh(); });
    Connect("tbnskHuanFang", [this](QWidget *s) {
        if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(s))
            return;
        if (NotAvailable(bool(FrontDeskOpeners().ShowFrmHuanFang), QStringLiteral("更换房间")))
            return;
        FrontDeskOpeners().ShowFrmHuanFang(this);
        Refresh();
    });
    auto huanFangJiLu = [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        PreviewHuanFangJiLuBiao(this, RoomOption);
    };
    Connect("tbnSanKeHuanFangJiLu", huanFangJiLu);
    Connect("tbnTuanDuiHuangFangJiLu", huanFangJiLu);
    Connect("tbnTurnToTeam", [this](QWidget *s) { TurnToTeam(s); });
    connect(Action("NBatAddRoom"), &QAction::triggered, this, [this] { Guarded([this] { BatAddRoom(); }); });

    // ---- the team page ----
    Connect("tbnNewJDDX", [this](QWidget *) { NNewJDDXClick(); });
    connect(Action("NNewJDDX"), &QAction::triggered, this, [this] { Guarded([this] { NNewJDDXClick(); }); });
    connect(Action("NYuDingInfo"), &QAction::triggered, this, [this] {
        Guarded([this] {
            if (!g_LoginUser.CheckLoggedIn() ||
                !g_LoginUser.CheckRight(QStringLiteral("NYuDingInfo"), QStringLiteral("预定信息")))
                return;
            if (NotAvailable(bool(FrontDeskOpeners().ShowReservations), QStringLiteral("预定信息")))
                return;
            FrontDeskOpeners().ShowReservations(this);
        });
    });
    Connect("tbnModifyJDDX", [this](QWidget *s) { tbnModifyJDDXClick(s); });
    Connect("tbnTuanDuiNewRoom", [this](QWidget *) { NTuanDuiNewRoomClick(); });
    connect(Action("NTuanDuiNewRoom"), &QAction::triggered, this,
            [this] { Guarded([this] { NTuanDuiNewRoomClick(); }); });
    Connect("tbnEditTuanDuiLvKe", [this](QWidget *s) {
        if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        if (NotAvailable(bool(FrontDeskOpeners().EditGuestRegistration), QStringLiteral("旅客信息")))
            return;
        FrontDeskOpeners().EditGuestRegistration(this, 3);
        TeamRefresh();
    });
    Connect("tbnTdYaJinJiLu", [this](QWidget *s) {
        if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        if (NotAvailable(bool(HotelWindowLinks().ShowFrmYaJinJiLu), QStringLiteral("押金记录")))
            return;
        HotelWindowLinks().ShowFrmYaJinJiLu(this, RoomOption, nullptr);
        QvProcessMessages();
        TeamRefresh();
    });
    Connect("tbnTuanDuiQiTaShouFei", [this](QWidget *s) {
        if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        SanKeQiTaShouFei(s);
        QvProcessMessages();
        TeamRefresh();
    });
    Connect("tbnTuanDuiZhuSuTongZhi", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        PreviewZhuSuTongZhiDan(this, RoomOption);
        QvProcessMessages();
    });
    Connect("tbnTuanduiNotice", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s) || IsDataSetEmpty(dmtolq->tbtuanduihuiyidengji.get()))
            return;
        btnTuanduiApplyClick();
        TuanDuiInfo.LoadFromDataSet(dmtolq->tbtuanduihuiyidengji.get());
        PreviewTuanDuiNotice(this, TuanDuiInfo);
    });
    Connect("tbnTuanDuiReport", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s) || IsDataSetEmpty(dmtolq->tbtuanduihuiyidengji.get()))
            return;
        btnTuanduiApplyClick();
        PreviewTuanDuiDengJiJiLu(this);
    });
    Connect("tbnTuanDuiRefresh", [this](QWidget *) { tbnTuanDuiRefreshClick(); });
    Connect("tbntdHuanFang", [this](QWidget *s) {
        if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        if (NotAvailable(bool(FrontDeskOpeners().ShowFrmHuanFang), QStringLiteral("更换房间")))
            return;
        FrontDeskOpeners().ShowFrmHuanFang(this);
        TeamRefresh();
    });
    Connect("tbnTurnToSanKe", [this](QWidget *s) { tbnTurnToSanKeClick(s); });
    Connect("tbnTuanDuiSelectJDDX", [this](QWidget *s) { tbnTuanDuiSelectJDDXClick(s); });

    // ---- the classification page ----
    Connect("tbnFenLeiRefresh", [this](QWidget *) { SanKeRefresh(); });
    Connect("tbnFenLeiLvKeLieBiao", [this](QWidget *) {
        switch (ui->TabControlLvKeFenLei->currentIndex()) {
        case 0:
            return PreviewGuoNeiLvKeXinXi(this, QStringLiteral("所有在住旅客"));
        case 1:
            return PreviewGuoNeiLvKeXinXi(this, QStringLiteral("在住国内旅客"));
        case 2:
            return ShowReportPreview(std::make_shared<TpHuaQiaoXinXi>(this));
        case 3:
            return ShowReportPreview(std::make_shared<TpWaiGuoLvKeXinXi>(this));
        default:
            return;
        }
    });

    // ---- the common and find bars ----
    Connect("tbnFindGuest", [this](QWidget *s) {
        if (NotAvailable(bool(HotelWindowLinks().ShowFrmFindGuest), QStringLiteral("查找旅客")))
            return;
        HotelWindowLinks().ShowFrmFindGuest(this, 0, s->mapToGlobal(QPoint(s->width(), 0)));
    });
    Connect("tbnLvKeFileInfo", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        PreviewLvKeInfo(this, RoomOption.djlsh, 0);
    });
    Connect("tbnGuestHistory", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        if (NotAvailable(bool(FrontDeskOpeners().ShowGuestHistory), QStringLiteral("客历查询")))
            return;
        FrontDeskOpeners().ShowGuestHistory(this, dmtolq->tbzhusudengji.get());
    });
    Connect("tbnRoomInfo", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStayNow();
        if (NotAvailable(bool(HotelWindowLinks().ShowRoomHint), QStringLiteral("房间信息")))
            return;
        HotelWindowLinks().ShowRoomHint(RoomOption, true, s->mapToGlobal(QPoint(0, s->height())));
    });
    Connect("tbnTeamInfo", [this](QWidget *s) {
        if (OnTeamPage())
            btnTuanduiApplyClick();
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStayNow();
        if (NotAvailable(bool(HotelWindowLinks().ShowTeamHint), QStringLiteral("团队信息")))
            return;
        HotelWindowLinks().ShowTeamHint(RoomOption, true, s->mapToGlobal(QPoint(0, s->height())));
    });
    Connect("tbnIdentity", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        if (NotAvailable(bool(FrontDeskOpeners().ShowReadIdentity), QStringLiteral("二代身份证")))
            return;
        FrontDeskOpeners().ShowReadIdentity(this, RoomOption);
        Refresh();
    });
    Connect("tbnScanPhoto", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStayNow();
        repaint();
        if (NotAvailable(bool(FrontDeskOpeners().ShowFrmLvKePhoto), QStringLiteral("证件扫描")))
            return;
        FrontDeskOpeners().ShowFrmLvKePhoto(this, RoomOption, 0);
        QvProcessMessages();
        RefreshDataSource(dmtolq->dszhusudengji.get(), false);
    });
    Connect("tbnPhoneSrv", [this](QWidget *s) {
        if (WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        if (NotAvailable(bool(FrontDeskOpeners().ShowRoomPhoneService), QStringLiteral("电话服务")))
            return;
        FrontDeskOpeners().ShowRoomPhoneService(this, RoomOption);
    });
    Connect("tbnSalesReward", [this](QWidget *s) {
        if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(s) || WarnIfNoRooms(s))
            return;
        LoadStay();
        if (NotAvailable(bool(HotelWindowLinks().ShowFrmRewardApply), QStringLiteral("提成申请")))
            return;
        HotelWindowLinks().ShowFrmRewardApply(this, RoomOption);
    });
    Connect("tbnAgreeRewardApply", [this](QWidget *s) { AgreeRewardApply(s); });
    Connect("tbnLvKeJieZhang", [this](QWidget *s) { LvKeJieZhang(s); });
    Connect("tbnHelp", [this](QWidget *) {
        QString anchor;
        if (ui->PageControl->currentWidget() == ui->TabSheetSanKe)
            anchor = QStringLiteral("#SanKeDengJi");
        else if (OnTeamPage())
            anchor = QStringLiteral("#TuanDuiDengJi");
        else if (OnFenLeiPage())
            anchor = QStringLiteral("#LvKeFenLei");
        ShowHelpTopic(HelpFile(anchor));
    });
    Connect("tbnCloseWindow", [this](QWidget *) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
}

void TfrmLvKeXinXi::SetToolButtonHints()
{
    const QString head = QStringLiteral("<center><h4>%1</h4></center><br><hr color=red><br>");
    auto hint = [&](const char *name, const QString &title, const QString &text) {
        if (QAction *a = Action(name))
            a->setToolTip(head.arg(title) + text);
    };
    hint("tbnSanKeDengJi", QStringLiteral("安排散客房间"), QStringLiteral("房间单独结帐时，即可登记为散客。"));
    hint("tbnTuanDuiNewRoom", QStringLiteral("安排团队房间"),
         QStringLiteral("房间由团队统一结帐时，即可登记为团队房间。"));
    hint("tbnRoomInfo", QStringLiteral("房间住宿信息"),
         QStringLiteral("含旅客信息、消费信息、其它消费明细记录、换房记录、押金记录、旅客备注。"));
    hint("tbnTeamInfo", QStringLiteral("团队住宿信息"),
         QStringLiteral("含接待对象信息、团队消费信息、其它消费明细记录、换房记录、团队押金记录、团队备注。"));
}

void TfrmLvKeXinXi::SetupGrids()
{
    AddColumns(DBGridEhSanKeRooms, kSanKeColumns, std::size(kSanKeColumns));
    AddColumns(DBGridEhFenLei, kFenLeiColumns, std::size(kFenLeiColumns));
    DBGridEhFenLei->SetFrozenCols(2);
    AddColumns(DBGridEhTuanDuiRooms, kTeamRoomColumns, std::size(kTeamRoomColumns));
    DBGridEhTuanDuiRooms->SetFrozenCols(2);
    for (auto [grid, kind] :
         {std::pair{DBGridEhSanKeRooms, TDeskGrid::SanKe}, std::pair{DBGridEhTuanDuiRooms, TDeskGrid::TuanDuiRooms},
          std::pair{DBGridEhFenLei, TDeskGrid::FenLei}}) {
        grid->OnTitleClick = [this, kind](TColumnEh *) { Guarded([this, kind] { OpenStayQuery(kind); }); };
        grid->viewport()->installEventFilter(this);
    }
    DBGridEhSanKeRooms->OnDblClick = [this](QObject *) { Action("tbnXiuGaiSanKe")->trigger(); };
    DBGridEhTuanDuiRooms->OnDblClick = [this](QObject *) { Action("tbnEditTuanDuiLvKe")->trigger(); };
    DBGridEhFenLei->OnDblClick = [this](QObject *) { Action("tbnLvKeFileInfo")->trigger(); };

    SetupListGridStyle(DBGridEhJDDX);
    DBGridEhJDDX->SetFooterRowCount(0);
    DBGridEhJDDX->SetReadOnly(true);
    DBGridEhJDDX->SetOptions((DBGridEhJDDX->Options() | dgRowSelect) & ~dgEditing);
    DBGridEhJDDX->Columns().Add(QStringLiteral("JDDX"), QStringLiteral("接待对象"), 160);
    DBGridEhJDDX->Columns().Add(QStringLiteral("Tuandui_id"), QStringLiteral("团队编号"), 70);
    DBGridEhJDDX->SetDataSource(dmtolq->dstuanduihuiyidengji.get());
    DBGridEhJDDX->OnDblClick = [this](QObject *) { Action("tbnModifyJDDX")->trigger(); };

    ui->DBLvKeMemo->SetDataSource(dmtolq->dszhusudengji.get());
    ui->DBLvKeMemo->SetDataField(QStringLiteral("strMemo"));
    ui->DBLvKeMemo->SetReadOnly(true);
}

void TfrmLvKeXinXi::SetupTeamPanel()
{
    TDataSource *teams = dmtolq->dstuanduihuiyidengji.get();
    for (TDBText *t : ui->PanelTuanDuiInfo->findChildren<TDBText *>()) {
        t->SetDataSource(teams);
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
    for (QWidget *e : editors)
        e->installEventFilter(this);

    connect(ui->btnTuanduiApply, &QPushButton::clicked, this, [this] { Guarded([this] { btnTuanduiApplyClick(); }); });
    connect(ui->btnTuanduiCancel, &QPushButton::clicked, this, [] {
        Guarded([] {
            TADOQuery *t = dmtolq->tbtuanduihuiyidengji.get();
            if (t->State() == dsEdit || t->State() == dsInsert)
                t->Cancel();
        });
    });
    connect(ui->sbtnAddOfnMemo, &QPushButton::clicked, this, [this] { Guarded([this] { sbtnAddOfnMemoClick(); }); });
    connect(ui->BitBtnModifyJDDX, &QPushButton::clicked, this,
            [this] { Guarded([this] { tbnModifyJDDXClick(ui->BitBtnModifyJDDX); }); });
}

bool TfrmLvKeXinXi::eventFilter(QObject *watched, QEvent *event)
{
    // The stay grids' hints.
    for (TDBGridEh *g : {DBGridEhSanKeRooms, DBGridEhTuanDuiRooms, DBGridEhFenLei}) {
        if (watched == g->viewport() &&
            (event->type() == QEvent::MouseMove || (event->type() == QEvent::MouseButtonPress &&
                                                    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton))) {
            GridMouseMove(g, static_cast<QMouseEvent *>(event)->position().toPoint());
            return false;
        }
    }
    // The team panel's in-place editors.
    if (auto *w = qobject_cast<QWidget *>(watched); w && w->parentWidget() && ui->PanelTuanDuiInfo->isAncestorOf(w)) {
        if (event->type() == QEvent::FocusIn) {
            if (IsDataSetEmpty(dmtolq->tbtuanduihuiyidengji.get())) {
                QvTell(QStringLiteral("请先增加接待对象.  "), TqvMsgIcon::Information);
                QMetaObject::invokeMethod(
                    this, [this] { Action("tbnNewJDDX")->trigger(); }, Qt::QueuedConnection);
            } else {
                PaintFocusCream(w, true);
            }
        } else if (event->type() == QEvent::FocusOut) {
            PaintFocusCream(w, false);
        } else if (event->type() == QEvent::KeyPress && w != ui->DBMemoTeam) {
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
    grid->setToolTip(QString());
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || !IsPointInCurrentRow(grid, pos.x(), pos.y()))
        return;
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

TDBGridEh *TfrmLvKeXinXi::GridOf(TDeskGrid grid) const
{
    switch (grid) {
    case TDeskGrid::SanKe:
        return DBGridEhSanKeRooms;
    case TDeskGrid::TuanDuiRooms:
        return DBGridEhTuanDuiRooms;
    case TDeskGrid::FenLei:
        return DBGridEhFenLei;
    }
    return nullptr;
}

void TfrmLvKeXinXi::PageChanged(int index)
{
    QWidget *previous = m_lastPage >= 0 ? ui->PageControl->widget(m_lastPage) : nullptr;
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

void TfrmLvKeXinXi::MoveBarsInto(QWidget *coolBar, QToolBar *pageBar)
{
    auto *layout = static_cast<QVBoxLayout *>(coolBar->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *l = item->layout()) {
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
    for (QToolBar *bar : {ToolBarSanKe, ToolBarTuanDui, ToolBarFenLei})
        if (bar != pageBar && bar->parentWidget() != coolBar)
            bar->hide();
}

void TfrmLvKeXinXi::OpenStayQuery(TDeskGrid grid)
{
    TDBGridEh *g = GridOf(grid);
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    const QString order = GetSortFieldName(g, QStringLiteral("djlsh"));
    stays->Close();
    stays->SetDataSource(nullptr);
    const int tab = ui->TabControlLvKeFenLei->currentIndex();
    if (grid == TDeskGrid::TuanDuiRooms)
        stays->SetDataSource(dmtolq->dstuanduihuiyidengji.get());
    if (grid == TDeskGrid::FenLei)
        setWindowTitle(TRegistrationDesk::FenLeiCaption(tab));
    stays->SetFiltered(false);
    stays->SQL.SetText(TRegistrationDesk::StayQuerySql(grid, order, tab));
    if (grid == TDeskGrid::FenLei && tab > 0)
        stays->Parameters.ParamByName(QStringLiteral("GuestKind"))->Value = tab - 1;
    if (grid == TDeskGrid::TuanDuiRooms && !dmtolq->tbtuanduihuiyidengji->Active())
        return;
    stays->Open();
    g->SetDataSource(dmtolq->dszhusudengji.get());
    StayStateChange();
}

void TfrmLvKeXinXi::TabSheetSanKeShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabSheetSanKe)));
    MoveBarsInto(ui->CoolBarSanKe, ToolBarSanKe);
    dmtolq->tbtuanduihuiyidengji->Close();
    OpenStayQuery(TDeskGrid::SanKe);
    Action("NSanKeNewRoom")->setVisible(true);
    Action("NTuanDuiNewRoom")->setVisible(false);
}

void TfrmLvKeXinXi::TabSheetTuanDuiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabSheetTuanDui)));
    ui->PageControlTuanduiInfo->setCurrentIndex(0);
    dmtolq->tbzhusudengji->Close();
    MoveBarsInto(ui->CoolBarTuanDui, ToolBarTuanDui);
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    teams->Close();
    teams->SetFiltered(false);
    teams->SQL.SetText(TRegistrationDesk::TeamListSql());
    teams->Open();
    QvProcessMessages();
    Action("NSanKeNewRoom")->setVisible(false);
    Action("NTuanDuiNewRoom")->setVisible(true);
    OpenStayQuery(TDeskGrid::TuanDuiRooms);
    TeamStateChange();
}

void TfrmLvKeXinXi::TabSheetTuanDuiHide()
{
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    if (teams->State() == dsEdit || teams->State() == dsInsert)
        teams->Post();
    teams->Close();
}

void TfrmLvKeXinXi::TabSheetLvKeFenLeiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabSheetLvKeFenLei)));
    MoveBarsInto(ui->CoolBarFenLei, ToolBarFenLei);
    {
        const QSignalBlocker block(ui->TabControlLvKeFenLei);
        ui->TabControlLvKeFenLei->setCurrentIndex(0);
    }
    dmtolq->tbtuanduihuiyidengji->Close();
    OpenStayQuery(TDeskGrid::FenLei);
}

void TfrmLvKeXinXi::TabLvKeXiaoFeiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabLvKeXiaoFei)));
    dmtolq->tbtuanduihuiyidengji->Close();
    if (!m_xiaoFei) {
        if (NotAvailable(bool(HotelWindowLinks().CreateFrmJddxXiaoFeiInfo), QStringLiteral("消费及押金列表")))
            return;
        m_xiaoFei = HotelWindowLinks().CreateFrmJddxXiaoFeiInfo(this, false);
        if (!m_xiaoFei)
            return;
        m_xiaoFei->setParent(ui->TabLvKeXiaoFei, Qt::Widget);
        ui->TabLvKeXiaoFei->layout()->addWidget(m_xiaoFei);
    }
    m_xiaoFei->show();
    if (auto *refresh = m_xiaoFei->findChild<QToolButton *>(QStringLiteral("BtnReFresh")))
        refresh->click();
}

void TfrmLvKeXinXi::TabFangTaiTongJiShow()
{
    setWindowTitle(ui->PageControl->tabText(ui->PageControl->indexOf(ui->TabFangTaiTongJi)));
    auto *tongJi = qobject_cast<TfrmFangTaiTongJi *>(m_tongJi.data());
    if (!tongJi) {
        tongJi = new TfrmFangTaiTongJi(this);
        m_tongJi = tongJi;
        tongJi->PlaceInto(ui->TabFangTaiTongJi);
    }
    tongJi->show();
    tongJi->tbnRefresh->click();
}

// ---- row-driven updates ----

void TfrmLvKeXinXi::StayStateChange()
{
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    if (stays->State() != dsBrowse) {
        if (!stays->Active()) {
            m_sanKeCount->setText(QString());
            m_fenLeiCount->setText(QString());
        }
        return;
    }
    const int rows = stays->RecordCount();
    m_sanKeCount->setText(QString::number(rows));
    m_fenLeiCount->setText(QString::number(rows));
    RoomOption.LoadFromDataSet(stays);
    int teamId = RoomOption.Tuandui_id;
    if (OnTeamPage() && !IsDataSetEmpty(dmtolq->tbtuanduihuiyidengji.get()))
        teamId = dmtolq->tbtuanduihuiyidengji->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
    if (teamId >= 1) {
        const auto c = TRegistrationDesk::TeamRoomCounts(teamId, rows);
        m_teamAll->setText(QString::number(c.all));
        m_teamInHouse->setText(QString::number(c.inHouse));
        m_teamCheckedOut->setText(QString::number(c.checkedOut));
    }
}

void TfrmLvKeXinXi::StayDataChange()
{
    StayStateChange();
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    if (stays->State() != dsBrowse)
        return;
    const bool row = !stays->IsEmpty();
    Action("tbnTeamInfo")->setEnabled(row && RoomOption.Tuandui_id > 0);
    Action("tbnAgreeRewardApply")->setEnabled(row && !RoomOption.AgreementCode.trimmed().isEmpty());
}

void TfrmLvKeXinXi::TeamStateChange()
{
    TDataSet *teams = dmtolq->dstuanduihuiyidengji->DataSet();
    if (!teams)
        return;
    const bool editing = teams->State() == dsEdit || teams->State() == dsInsert;
    ui->btnTuanduiApply->setEnabled(editing);
    ui->btnTuanduiCancel->setEnabled(editing);
    ui->btnTuanduiApply->setToolTip(editing ? QStringLiteral("修改团队信息后点击这里使修改生效。 ") : QString());
}

// ---- guards and helpers ----

bool TfrmLvKeXinXi::WarnIfNoTeam(QWidget *sender)
{
    if (!OnTeamPage())
        return false;
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    if (teams->State() == dsEdit || teams->State() == dsInsert)
        teams->Post();
    if (!IsDataSetEmpty(teams))
        return false;
    g_BalloonHintMgr->ShowControlHint(sender, QString(),
                                      QStringLiteral("没有在住团队。\r\n可以单击按钮 \"+接待对象\" 新增团队。"));
    return true;
}

bool TfrmLvKeXinXi::WarnIfNoRooms(QWidget *sender)
{
    if (!IsDataSetEmpty(dmtolq->tbzhusudengji.get()))
        return false;
    g_BalloonHintMgr->ShowControlHint(sender, QString(),
                                      OnFenLeiPage()
                                          ? QStringLiteral("没有在住房间。")
                                          : QStringLiteral("没有在住房间。\r\n可以单击按钮 \"+房间\" 安排房间。"));
    return true;
}

bool TfrmLvKeXinXi::LoadStay()
{
    return RoomOption.LoadFromDataSet(dmtolq->tbzhusudengji.get());
}

void TfrmLvKeXinXi::LoadStayNow()
{
    LoadStay();
    RoomOption.jzTime = dmConnect->GetServerTime();
}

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
    if (!dmtolq->tbzhusudengji->Active() || !g_LoginUser.CheckLoggedIn())
        return;
    if (NotAvailable(bool(FrontDeskOpeners().EditGuestRegistration), QStringLiteral("安排房间")))
        return;
    FrontDeskOpeners().EditGuestRegistration(this, 0);
    Refresh();
}

void TfrmLvKeXinXi::XiuGaiSanKe()
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(ButtonOf("tbnXiuGaiSanKe")))
        return;
    if (NotAvailable(bool(FrontDeskOpeners().EditGuestRegistration), QStringLiteral("旅客信息")))
        return;
    FrontDeskOpeners().EditGuestRegistration(this, 2);
    Refresh();
}

void TfrmLvKeXinXi::SanKeYaJin(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    LoadStay();
    if (NotAvailable(bool(HotelWindowLinks().ShowFrmYaJinJiLu), QStringLiteral("押金记录")))
        return;
    HotelWindowLinks().ShowFrmYaJinJiLu(this, RoomOption, nullptr);
    Refresh();
}

void TfrmLvKeXinXi::SanKeQiTaShouFei(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    LoadStayNow();
    if (NotAvailable(bool(HotelWindowLinks().ShowFrmLvKeXiaoFei), QStringLiteral("旅客消费")))
        return;
    HotelWindowLinks().ShowFrmLvKeXiaoFei(this, RoomOption);
    RefreshDataSet(dmtolq->tbzhusudengji.get());
}

void TfrmLvKeXinXi::SanKeRefresh()
{
    TqvWaitCursor wait;
    RefreshDataSource(dmtolq->dszhusudengji.get(), false);
    StayStateChange();
}

void TfrmLvKeXinXi::TurnToTeam(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoRooms(sender))
        return;
    LoadStayNow();
    if (NotAvailable(bool(FrontDeskOpeners().ShowTurnToTuanDui), QStringLiteral("转入团队")))
        return;
    FrontDeskOpeners().ShowTurnToTuanDui(this, RoomOption);
    Refresh();
}

void TfrmLvKeXinXi::BatAddRoom()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    int teamId = 0;
    if (OnTeamPage()) {
        TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
        if (IsDataSetEmpty(teams)) {
            QvTell(QStringLiteral("请先增加接待对象。"), TqvMsgIcon::Warning);
            Action("tbnNewJDDX")->trigger();
            return;
        }
        teamId = teams->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
        if (teamId == 0) {
            QvTell(QStringLiteral("请选择接待对象。"), TqvMsgIcon::Warning);
            return;
        }
    }
    if (NotAvailable(bool(FrontDeskOpeners().ShowFrmBatAddRoom), QStringLiteral("批量安排房间")))
        return;
    if (FrontDeskOpeners().ShowFrmBatAddRoom(this, teamId) && dmtolq->tbzhusudengji->Active())
        RefreshDataSet(dmtolq->tbzhusudengji.get());
}

void TfrmLvKeXinXi::AgreeRewardApply(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(sender) || WarnIfNoRooms(sender))
        return;
    LoadStay();
    if (RoomOption.AgreementCode.trimmed().isEmpty()) {
        QvTell(QStringLiteral("%1 不是会员或协议客户。").arg(RoomOption.JDDX), TqvMsgIcon::Information);
        return;
    }
    // A member rebate is applied for a team; an individual stay has none, and the team last loaded by the
    // desk must not receive it.
    if (RoomOption.Tuandui_id <= 0 ||
        !TuanDuiInfo.LoadByTeamId(RoomOption.Tuandui_id, QStringLiteral("TuanDuiHuiYiDengJi"))) {
        QvTell(QStringLiteral("%1 房间不属于在住团队，不能申请会员返点。").arg(RoomOption.RoomNum),
               TqvMsgIcon::Information);
        return;
    }
    if (NotAvailable(bool(HotelWindowLinks().ShowFrmAgreeRewardApplyForStay), QStringLiteral("会员返点")))
        return;
    HotelWindowLinks().ShowFrmAgreeRewardApplyForStay(this, TuanDuiInfo);
}

void TfrmLvKeXinXi::LvKeJieZhang(QWidget *sender)
{
    if (WarnIfNoTeam(sender) || WarnIfNoRooms(sender))
        return;
    LoadStay();
    if (RoomOption.Tuandui_id == 0) {
        if (NotAvailable(bool(HotelWindowLinks().ShowFrmJieZhangForRoom), QStringLiteral("旅客结帐")))
            return;
        HotelWindowLinks().ShowFrmJieZhangForRoom(this, RoomOption);
        return;
    }
    TuanDuiInfo.LoadByTeamId(RoomOption.Tuandui_id, QStringLiteral("TuanDuiHuiYiDengJi"));
    if (NotAvailable(bool(HotelWindowLinks().ShowFrmJieZhangForTeam), QStringLiteral("旅客结帐")))
        return;
    HotelWindowLinks().ShowFrmJieZhangForTeam(this, TuanDuiInfo);
}

void TfrmLvKeXinXi::NNewJDDXClick()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    if (!dmtolq->tbtuanduihuiyidengji->Active()) {
        QvTell(QStringLiteral("登记记录已被关闭, 请退出后重新进入。"), TqvMsgIcon::Information);
        return;
    }
    if (NotAvailable(bool(FrontDeskOpeners().ShowReceptionObject), QStringLiteral("接待对象")))
        return;
    TTuanDuiInfo team;
    if (FrontDeskOpeners().ShowReceptionObject(this, 0, team))
        tbnTuanDuiRefreshClick();
}

void TfrmLvKeXinXi::tbnModifyJDDXClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(sender))
        return;
    if (NotAvailable(bool(FrontDeskOpeners().ShowReceptionObject), QStringLiteral("修改对象")))
        return;
    TuanDuiInfo.LoadFromDataSet(dmtolq->tbtuanduihuiyidengji.get());
    if (FrontDeskOpeners().ShowReceptionObject(this, 1, TuanDuiInfo))
        tbnTuanDuiRefreshClick();
}

void TfrmLvKeXinXi::NTuanDuiNewRoomClick()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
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
    if (!dmtolq->tbzhusudengji->Active()) {
        QvTell(QStringLiteral("登记记录已被关闭，请退出后重新进入。"), TqvMsgIcon::Information);
        return;
    }
    if (NotAvailable(bool(FrontDeskOpeners().EditGuestRegistration), QStringLiteral("安排房间")))
        return;
    FrontDeskOpeners().EditGuestRegistration(this, 1);
    TeamRefresh();
}

void TfrmLvKeXinXi::tbnTuanDuiRefreshClick()
{
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    if (IsDataSetEmpty(teams)) {
        // A team created while the list was empty appears once the list is read again.
        if (OnTeamPage() && teams->Active()) {
            RefreshDataSet(teams);
            OpenStayQuery(TDeskGrid::TuanDuiRooms);
        }
        return;
    }
    btnTuanduiApplyClick();
    TqvWaitCursor wait;
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    const int djlsh = IsDataSetEmpty(stays) ? 0 : stays->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    RefreshDataSet(teams);
    if (stays->Active())
        RefreshDataSet(stays);
    else
        OpenStayQuery(TDeskGrid::TuanDuiRooms);
    if (djlsh > 0 && stays->Active())
        stays->Locate(QStringLiteral("djlsh"), djlsh);
    StayStateChange();
}

void TfrmLvKeXinXi::tbnTurnToSanKeClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(sender) || WarnIfNoRooms(sender))
        return;
    AskTurnIntoIndividual(RoomOption, dmtolq->tbzhusudengji.get());
    StayStateChange();
}

void TfrmLvKeXinXi::tbnTuanDuiSelectJDDXClick(QWidget *sender)
{
    if (!g_LoginUser.CheckLoggedIn() || WarnIfNoTeam(sender) || WarnIfNoRooms(sender))
        return;
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    const int djlsh = stays->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    LoadStayNow();
    if (NotAvailable(bool(FrontDeskOpeners().ShowTurnToTuanDui), QStringLiteral("转入团队")))
        return;
    FrontDeskOpeners().ShowTurnToTuanDui(this, RoomOption);
    stays->Close();
    stays->Open();
    if (djlsh > 0)
        stays->Locate(QStringLiteral("djlsh"), djlsh);
    StayStateChange();
}

void TfrmLvKeXinXi::btnTuanduiApplyClick()
{
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    if (teams->State() != dsEdit && teams->State() != dsInsert)
        return;
    if (!g_LoginUser.CheckLoggedIn() ||
        !g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return;
    teams->Post();
}

void TfrmLvKeXinXi::sbtnAddOfnMemoClick()
{
    if (NotAvailable(bool(FrontDeskOpeners().SelectCommonMemo), QStringLiteral("常用备注")))
        return;
    const QString memo = FrontDeskOpeners().SelectCommonMemo(this, QCursor::pos());
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    if (memo.isEmpty() || IsDataSetEmpty(teams))
        return;
    teams->Edit();
    TField *f = teams->FieldByName(QStringLiteral("strMemo"));
    f->SetAsString(f->AsString() + QStringLiteral("\r\n") + memo);
    btnTuanduiApplyClick();
}

void TfrmLvKeXinXi::PopupMenu1Popup()
{
    m_menuMgr->SetMenu(PopupMenu1);
    QToolBar *own = nullptr;
    if (ui->PageControl->currentWidget() == ui->TabSheetSanKe)
        own = ToolBarSanKe;
    else if (OnTeamPage())
        own = ToolBarTuanDui;
    else if (OnFenLeiPage())
        own = ToolBarFenLei;
    m_menuMgr->AddToolBarToMenu(this, own, true);
    m_menuMgr->NewBottomLine(this);
    m_menuMgr->AddToolBarToMenu(this, ToolBarCommon, false);
}

// ---- messages ----

int TfrmLvKeXinXi::WMRefreshDengJi()
{
    QWidget *page = ui->PageControl->currentWidget();
    if (page == ui->TabSheetSanKe)
        TabSheetSanKeShow();
    else if (page == ui->TabSheetTuanDui)
        TabSheetTuanDuiShow();
    else if (page == ui->TabSheetLvKeFenLei)
        TabSheetLvKeFenLeiShow();
    return 1;
}

int TfrmLvKeXinXi::WMLocateStay(const TRoomOption *stay)
{
    if (!stay)
        return 0;
    QWidget *page = ui->PageControl->currentWidget();
    if (page == ui->TabSheetLvKeFenLei) {
        if (ui->TabControlLvKeFenLei->currentIndex() != 0)
            ui->TabControlLvKeFenLei->setCurrentIndex(0); // re-opens the grid
        else
            OpenStayQuery(TDeskGrid::FenLei);
    } else if (page == ui->TabLvKeXiaoFei) {
        if (m_xiaoFei) {
            TqvMessageEvent m(WM_QV_LOCATESTAY, 0, QVariant::fromValue(reinterpret_cast<quintptr>(stay)));
            QCoreApplication::sendEvent(m_xiaoFei, &m);
        }
        return 0;
    } else if (stay->Tuandui_id == 0) {
        if (page != ui->TabSheetSanKe)
            ui->PageControl->setCurrentWidget(ui->TabSheetSanKe);
    } else {
        if (page != ui->TabSheetTuanDui)
            ui->PageControl->setCurrentWidget(ui->TabSheetTuanDui);
        else
            TabSheetTuanDuiShow();
        TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
        if (teams->State() == dsBrowse)
            teams->Locate(QStringLiteral("Tuandui_id"), stay->Tuandui_id);
    }
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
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

bool TfrmLvKeXinXi::event(QEvent *event)
{
    const int type = static_cast<int>(event->type());
    if (type == WM_QV_REFRESHDENGJI || type == WM_QV_LOCATESTAY || type == WM_QV_REFRESHTEAMS) {
        auto *m = static_cast<TqvMessageEvent *>(event);
        Guarded([&] {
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

TfrmLvKeXinXi *ShowFrmLvKeXinXi(QWidget *owner)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return nullptr;
    if (!g_frmLvKeXinXi)
        g_frmLvKeXinXi = new TfrmLvKeXinXi(owner);
    g_frmLvKeXinXi->show();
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

TfrmLvKeXinXi *frmLvKeXinXi()
{
    return g_frmLvKeXinXi;
}
