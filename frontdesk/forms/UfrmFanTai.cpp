/*
 * Shows the rooms as panels of a grid fed by adoFangJian, a query chosen by a tab bar for the
 * state and one for the level. DisplayFangTai opens that query; tab changes and commands reach it
 * through Refresh, which stops mouse tracing while the data is replaced. A click on a panel copies
 * the room into FangJianInfo and rebuilds the pop-up menu, whose commands work from that copy and
 * read the stay into RoomOption when they need it. Wherever the code itself moves or refills tabs
 * it sets m_fillingTabs, so that the tab signals do not start further queries.
 */
#include "frontdesk/forms/UfrmFanTai.h"
#include "frontdesk/forms/UFrontDeskFormParts.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/UFangTaiBoard.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmSetRoomState.h"
#include "frontdesk/forms/UqvFangTaiDBCtrlGridMgr.h"
#include "frontdesk/forms/UqvFangTaiStatusBarMgr.h"
#include "frontdesk/forms/ui_UfrmFanTai.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvimagelist.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

namespace {
// The window deletes itself on closing, which makes this pointer null; ShowFrmFanTai then builds a
// new one.
QPointer<Tfrmfantai> g_frmfantai;

// Restores the hourglass and mouse tracing however the work ends.
class TTraceOff {
public:
    // The check box is read when the guard ends, not when it starts, so a change made to it during
    // the work is respected.
    TTraceOff(TftDBCtrlGridMgr *mgr, QCheckBox *box) : m_mgr(mgr), m_box(box) { m_mgr->SetTraceMouse(false); }
    ~TTraceOff() { m_mgr->SetTraceMouse(m_box->isChecked()); }

private:
    TftDBCtrlGridMgr *m_mgr;
    QCheckBox *m_box;
};
} // namespace

// The order matters. TakeControls supplies the pointers the other steps use, SetUpRoomGrid makes
// the two managers needed by ConnectSignals and DisplayFangTai, and the tabs must be filled before
// the first query is built from them. Room states are normalised before the display so that it
// already shows the corrected rows.
Tfrmfantai::Tfrmfantai(QWidget *owner)
    : QWidget(owner), adoFangJian(std::make_unique<TADOQuery>(dmConnect->ADOConnection.get())),
      dsAdoFangJian(std::make_unique<TDataSource>(adoFangJian.get())), ui(std::make_unique<Ui::Tfrmfantai>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TakeControls();
    SetUpRoomQuery();
    // The pop-up menu (shown only by a panel click).
    PopMenu1 = new QMenu(this);
    PopMenu1->setObjectName(QStringLiteral("PopMenu1"));
    m_popPoint = QPoint();
    // -1 stands for no panel clicked yet; RunAction and ModifyFangTai then leave the grid's
    // current panel alone.
    m_clickedPanel = -1;
    BindCommands();
    SetUpRoomGrid();
    // Room states and reservation marks brought up to date.
    NormalizeRoomStates();
    ClearStaleReservationMarks();
    SetUpTabs();
    ConnectSignals();
    CreateTraceInfo(this);
    SetAsMDIChildForm(this);
    DisplayFangTai();
}

void Tfrmfantai::TakeControls()
{
    TabControlFangTai = ui->TabControlFangTai;
    TabControlKFDJ = ui->TabControlKFDJ;
    DBCtrlGridFangTai = ui->DBCtrlGridFangTai;
    tbnRefresh = ui->tbnRefresh;
    tbnModifyFangTai = ui->tbnModifyFangTai;
    tbnFindGuest = ui->tbnFindGuest;
    CheckBoxTraceMouse = ui->CheckBoxTraceMouse;
    LabeledEditRoomFind = ui->LabeledEditRoomFind;
    StatusBarFangTai = ui->StatusBarFangTai;
}

void Tfrmfantai::SetUpRoomQuery()
{
    adoFangJian->Name = QStringLiteral("adoFangJian");
    dsAdoFangJian->Name = QStringLiteral("dsAdoFangJian");
    // Runs after every open, so the captions are set again each time DisplayFangTai reopens the
    // query. The controls are held meanwhile to spare the grid the single changes.
    adoFangJian->AfterOpen = [](TDataSet *ds) {
        ds->DisableControls();
        SetFangJianSheZhiCaptions(ds);
        ds->EnableControls();
    };
}

void Tfrmfantai::BindCommands()
{
    // The image numbers 37, 3 and 35 are repeated in PopMenu1Popup for the same commands; change
    // them together.
    BindButtons(this, {{"tbnRefresh", "", "", [this](QWidget *) { Refresh(); }, 37},
                       {"tbnModifyFangTai", "", "", [this](QWidget *) { ModifyFangTai(false); }, 3},
                       {"tbnFindGuest", "", "", [this](QWidget *) { ShowGuestSearch(); }, 35}});
}

void Tfrmfantai::SetUpRoomGrid()
{
    m_statusBarMgr = new TftStatusBarMgr(StatusBarFangTai, this);
    m_gridMgr = new TftDBCtrlGridMgr(this, DBCtrlGridFangTai);
    DBCtrlGridFangTai->SetLabels({{QStringLiteral("RoomNum"), true},
                                  {QStringLiteral("RoomState"), false},
                                  {QStringLiteral("kfDengJi"), false},
                                  {QStringLiteral("RoomPrice"), false}});
    DBCtrlGridFangTai->SetDataSource(dsAdoFangJian.get());
    DBCtrlGridFangTai->OnPanelClick = [this](TDBCtrlGrid *, const QPoint &at) { PanelClick(at); };
}

void Tfrmfantai::SetUpTabs()
{
    for (QTabBar *bar : {TabControlFangTai, TabControlKFDJ}) {
        bar->setExpanding(false);
        bar->setDrawBase(false);
        bar->setUsesScrollButtons(true);
        bar->setElideMode(Qt::ElideNone);
    }
    TabControlFangTai->setStyleSheet(QStringLiteral(
        "QTabBar::tab { min-width: 90px; min-height: 25px; font-size: 9pt; color: gray; background: palette(button); "
        "border: 1px solid palette(mid); border-bottom: none; padding: 0 6px; }"
        "QTabBar::tab:selected { color: black; background: palette(button); font-weight: normal; "
        "border-bottom: 1px solid palette(button); }"));
    TabControlKFDJ->setStyleSheet(QStringLiteral(
        "QTabBar::tab { min-height: 25px; font-size: 9pt; color: black; background: transparent; border: 1px solid "
        "transparent; padding: 0 8px; margin-right: 2px; }"
        "QTabBar::tab:selected { background: #FFFBF0; border: 1px solid #C8B890; }"
        "QTabBar::tab:hover:!selected { border: 1px solid palette(mid); }"));
    // Filled before the signals are connected. The m_fillingTabs test in the handlers is for
    // later, when RefreshFangTai fills the bars again.
    FillStateTabs();
    FillLevelTabs();
    connect(TabControlFangTai, &QTabBar::currentChanged, this, [this] {
        if (!m_fillingTabs)
            StateTabChanged();
    });
    connect(TabControlKFDJ, &QTabBar::currentChanged, this, [this] {
        if (!m_fillingTabs)
            LevelTabChanged();
    });
}

void Tfrmfantai::ConnectSignals()
{
    // Mouse tracing on.
    CheckBoxTraceMouse->setChecked(true);
    // setChecked does not emit clicked, so tracing has to be switched on here as well.
    m_gridMgr->SetTraceMouse(true);
    connect(CheckBoxTraceMouse, &QCheckBox::clicked, this,
            [this] { m_gridMgr->SetTraceMouse(CheckBoxTraceMouse->isChecked()); });
    connect(LabeledEditRoomFind, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Each change of the text searches at once, and it overwrites the room number in the
        // RoomOption shared with the menu commands.
        RoomOption.RoomNum = text;
        LocateRoom(RoomOption);
    });
}

Tfrmfantai::~Tfrmfantai()
{
    // The grid is a child widget and is destroyed only after this object's members, so it must let
    // go of the data source before that and the query are gone.
    DBCtrlGridFangTai->SetDataSource(nullptr);
    if (adoFangJian)
        adoFangJian->Close();
}

Tfrmfantai *frmfantai()
{
    return g_frmfantai.data();
}

// Keeps a single board: an open window is brought to the front, and the owner then plays no part.
void ShowFrmFanTai(QWidget *owner)
{
    if (!g_frmfantai)
        g_frmfantai = new Tfrmfantai(owner);
    g_frmfantai->show();
    g_frmfantai->raise();
}

void Tfrmfantai::FillStateTabs()
{
    // Removing, adding and selecting tabs all can emit currentChanged; without the flag each of
    // them could run the query.
    m_fillingTabs = true;
    while (TabControlFangTai->count() > 0)
        TabControlFangTai->removeTab(0);
    for (const QString &name : g_FangTaiTabNames)
        TabControlFangTai->addTab(name);
    TabControlFangTai->setCurrentIndex(0);
    m_fillingTabs = false;
}

// Tab 0 stands for all levels and the levels read from the data follow it. DisplayFangTai passes
// the text of the chosen tab to BuildFangTaiQuery, so these captions are data as well as labels.
void Tfrmfantai::FillLevelTabs()
{
    m_fillingTabs = true;
    while (TabControlKFDJ->count() > 0)
        TabControlKFDJ->removeTab(0);
    TabControlKFDJ->addTab(QStringLiteral("所有客房等级"));
    QStringList levels;
    FillRoomLevels(levels);
    for (const QString &level : levels)
        TabControlKFDJ->addTab(level);
    TabControlKFDJ->setCurrentIndex(0);
    m_fillingTabs = false;
}

// The thorough refresh: it also normalises the room states, clears stale reservation marks, and
// reloads the tabs and colours. Both tab bars return to tab 0, whereas Refresh keeps the user's
// choice.
void Tfrmfantai::RefreshFangTai()
{
    if (QCoreApplication::closingDown())
        return;
    // The grid is detached while the query closes, so it does not follow a data set that is going
    // away.
    DBCtrlGridFangTai->SetDataSource(nullptr);
    adoFangJian->Close();
    DBCtrlGridFangTai->SetDataSource(dsAdoFangJian.get());
    NormalizeRoomStates();
    ClearStaleReservationMarks();
    FillStateTabs();
    FillLevelTabs();
    if (dmtolq)
        dmtolq->FangTaiColor().Load();
    DisplayFangTai();
}

// Builds the query from the two tabs, opens it and returns to the room last taken into
// FangJianInfo, if there is one. Failures are thrown on with a heading in front of the reason; the
// callers decide how to show them.
void Tfrmfantai::DisplayFangTai()
{
    if (QCoreApplication::closingDown())
        return;
    int stateTab = TabControlFangTai->currentIndex();
    // Covers -1, which a tab bar without tabs reports, as well as an index past the known states;
    // both fall back to tab 0.
    if (stateTab < 0 || stateTab >= kFangTaiTabCount) {
        m_fillingTabs = true;
        TabControlFangTai->setCurrentIndex(0);
        m_fillingTabs = false;
        stateTab = 0;
    }
    const int levelTab = TabControlKFDJ->currentIndex();
    const TFangTaiQuery q = BuildFangTaiQuery(stateTab, levelTab, TabControlKFDJ->tabText(levelTab));
    adoFangJian->DisableControls();
    try {
        adoFangJian->Close();
        adoFangJian->SQL.SetText(q.Sql);
        // The parameter is bound only if the query has a level condition. The level's text thus
        // stays out of the SQL.
        if (q.HasLevel) {
            TParameter *p = adoFangJian->Parameters.ParamByName(QStringLiteral("kfDengJi"));
            p->DataType = ftString;
            p->SetAsString(q.Level);
        }
        adoFangJian->Prepared = true;
        adoFangJian->Open();
        if (!FangJianInfo.RoomNum.isEmpty())
            adoFangJian->Locate(QStringLiteral("RoomNum"), FangJianInfo.RoomNum,
                                TLocateOptions(loCaseInsensitive | loPartialKey));
        adoFangJian->EnableControls();
    } catch (const Exception &e) {
        // The controls must be released on the failing paths too, or the grid would stay frozen
        // after the message.
        adoFangJian->EnableControls();
        throw Exception(QStringLiteral("房态显示失败。\r\n") + e.Message());
    } catch (const std::exception &e) {
        adoFangJian->EnableControls();
        throw Exception(QStringLiteral("房态显示失败。\r\n") + QString::fromUtf8(e.what()));
    }
    TabControlFangTai->update();
    m_statusBarMgr->UpdateCounts();
}

void Tfrmfantai::Refresh()
{
    const bool tracing = CheckBoxTraceMouse->isChecked();
    m_gridMgr->SetTraceMouse(false);
    // Puts tracing back as the check box had it at the start, even if DisplayFangTai throws.
    const TqvAtExit trace([&] { m_gridMgr->SetTraceMouse(tracing); });
    TqvWaitCursor wait;
    DisplayFangTai();
}

void Tfrmfantai::StateTabChanged()
{
    // A new state starts again at level tab 0, whose caption depends on the state. The flag keeps
    // that move from running LevelTabChanged, which would query a second time.
    m_fillingTabs = true;
    TabControlKFDJ->setCurrentIndex(0);
    TabControlKFDJ->setTabText(0, FangTaiLevelTabZeroCaption(TabControlFangTai->currentIndex()));
    m_fillingTabs = false;
    // Guarded because this runs from a Qt signal, and an exception must not pass through Qt's
    // event handling.
    RunGuarded([this] { Refresh(); });
}

void Tfrmfantai::LevelTabChanged()
{
    RunGuarded([this] { Refresh(); });
}

// Switches to state tab 0 when another one is showing, then looks for the room by its number. A
// number that is not found raises no message.
void Tfrmfantai::LocateRoom(const TRoomOption &stay)
{
    if (TabControlFangTai->currentIndex() != 0) {
        // The signal is held back and StateTabChanged called directly, so the query is reopened
        // once, before Locate runs.
        m_fillingTabs = true;
        TabControlFangTai->setCurrentIndex(0);
        m_fillingTabs = false;
        StateTabChanged();
    }
    if (adoFangJian->Active() && !adoFangJian->IsEmpty())
        adoFangJian->Locate(QStringLiteral("RoomNum"), stay.RoomNum);
}

void Tfrmfantai::ShowGuestSearch()
{
    QPoint at = TabControlKFDJ->mapToGlobal(QPoint(0, 0));
    // Moves 90 right and 25 up from the top left corner of the level tabs: a bar at (200, 150)
    // gives (290, 125).
    at += QPoint(90, -25);
    HotelWindowLinks().ShowFrmFindGuest(this, 0, at);
}

bool Tfrmfantai::event(QEvent *event)
{
    if (static_cast<int>(event->type()) == WM_QV_LOCATESTAY) {
        auto *message = static_cast<TqvMessageEvent *>(event);
        // The message carries the stay's address, which is used only during this call. Without an
        // address nothing is located, yet the message is still answered with 1.
        if (const TRoomOption *stay = MessageAddress<const TRoomOption>(message->LParam))
            LocateRoom(*stay);
        message->Result = 1;
        return true;
    }
    return QWidget::event(event);
}

void Tfrmfantai::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ResizeGrid();
}

void Tfrmfantai::ResizeGrid()
{
    const QRect area = DBCtrlGridFangTai->rect();
    // The QSize holds counts, not pixels: its width is the number of columns and its height the
    // number of rows that FangTaiGridSize gives for the area.
    const QSize size = FangTaiGridSize(area.width(), area.height());
    DBCtrlGridFangTai->SetColCount(size.width());
    DBCtrlGridFangTai->SetRowCount(size.height());
    if (m_statusBarMgr && adoFangJian->Active())
        m_statusBarMgr->UpdateCounts();
}

void Tfrmfantai::PanelClick(const QPoint &globalPos)
{
    // Panel and point are kept in members because popup() returns at once, and the chosen command
    // runs later, when the grid's current panel may have changed.
    m_clickedPanel = DBCtrlGridFangTai->PanelIndex();
    m_popPoint = globalPos;
    PopMenu1Popup();
    PopMenu1->popup(globalPos);
    QvProcessMessages();
}

// Returns null when the menu has no such entry, as with NRoomPhoneSrv when neither phone option is
// set.
QAction *Tfrmfantai::MenuItem(const QString &name) const
{
    for (QAction *a : PopMenu1->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void Tfrmfantai::AddMenuItem(const QString &name, const QString &caption, int image, bool enabled,
                             const std::function<void()> &action)
{
    QAction *item = PopMenu1->addAction(MenuIcon16(image), caption);
    item->setObjectName(name);
    SetImageIndex(item, image);
    item->setEnabled(enabled);
    // The action is copied into the handler, so it outlives this call, and it runs through
    // RunAction with tracing off and errors caught.
    connect(item, &QAction::triggered, this, [this, action] { RunAction(true, action); });
    PopMenu1->addSeparator();
}

void Tfrmfantai::PopMenu1Popup()
{
    // The program's menu look with the shared 16-pixel menu images.
    if (!m_menuMgr) {
        m_menuMgr = new TqvMenuMgr(this);
        m_menuMgr->SetMenu(PopMenu1);
        if (dmImageList)
            m_menuMgr->SetImageList(dmImageList->ImageListMenu16);
    }
    // The menu is built anew for each click; clear() also deletes the old actions together with
    // their connections. With no room to show it stays empty.
    PopMenu1->clear();
    if (!adoFangJian->Active() || adoFangJian->IsEmpty())
        return;
    // This copy of the current row is what the commands work on, so a later move in the data set
    // does not change the room they act for.
    FangJianInfo.LoadFromDataSet(adoFangJian.get());
    const TFangTaiMenuStates m = FangTaiMenuStates(FangJianInfo);
    QAction *refresh = PopMenu1->addAction(MenuIcon16(37), tbnRefresh->text());
    refresh->setObjectName(QStringLiteral("tbnRefresh"));
    SetImageIndex(refresh, 37);
    refresh->setEnabled(tbnRefresh->isEnabled());
    connect(refresh, &QAction::triggered, this, [this] { RunGuarded([this] { Refresh(); }); });
    PopMenu1->addSeparator();
    QAction *modify = PopMenu1->addAction(MenuIcon16(3), tbnModifyFangTai->text());
    modify->setObjectName(QStringLiteral("tbnModifyFangTai"));
    SetImageIndex(modify, 3);
    modify->setEnabled(m.SetState && tbnModifyFangTai->isEnabled());
    // Connected directly rather than through RunAction, since ModifyFangTai stops the tracing,
    // selects the panel and catches errors itself.
    connect(modify, &QAction::triggered, this, [this] { ModifyFangTai(true); });
    PopMenu1->addSeparator();
    AddMenuItem(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记"), 7, m.DengJi, [this] { DoDengJi(); });
    AddMenuItem(QStringLiteral("NXiaoFeiJiLu"), QStringLiteral("旅客消费"), 36, m.XiaoFei, [this] { DoXiaoFei(); });
    AddMenuItem(QStringLiteral("NLvKeJieZhang"), QStringLiteral("旅客结帐"), 8, m.JieZhang, [this] { DoJieZhang(); });
    AddMenuItem(QStringLiteral("NRoomInfo"), QStringLiteral("房间信息"), 35, m.RoomInfo, [this] { DoRoomInfo(); });
    AddMenuItem(QStringLiteral("NLvKeXinXi"), QStringLiteral("旅客信息"), 35, m.LvKeXinXi, [this] { DoLvKeXinXi(); });
    AddMenuItem(QStringLiteral("NTuanDuiInfo"), QStringLiteral("团队信息"), 35, m.TuanDuiInfo,
                [this] { DoTuanDuiInfo(); });
    if (g_App && (g_App->HasRunOpt(roCallBilling) || g_App->HasRunOpt(roBillingBox)))
        AddMenuItem(QStringLiteral("NRoomPhoneSrv"), QStringLiteral("电话服务"), 16, m.PhoneSrv,
                    [this] { DoPhoneService(); });
    AddMenuItem(QStringLiteral("NFindGuest"), QStringLiteral("查找旅客"), 35, m.FindGuest,
                [this] { ShowGuestSearch(); });
}

void Tfrmfantai::RunAction(bool fromMenu, const std::function<void()> &action)
{
    TTraceOff trace(m_gridMgr, CheckBoxTraceMouse);
    // Makes the clicked panel current again, as it may have changed while the menu was open.
    if (fromMenu && m_clickedPanel >= 0)
        DBCtrlGridFangTai->SetPanelIndex(m_clickedPanel);
    QvProcessMessages();
    RunGuarded(action);
}

// Reads the in-house stay of the clicked room into RoomOption. On false the user has been told and
// the board read again, so the caller just returns.
bool Tfrmfantai::LoadInHouseStay()
{
    if (RoomOption.LoadByRoomNum(FangJianInfo.RoomNum, QLatin1String(stayschema::kInHouse)))
        return true;
    // The board showed the room occupied, but its guest has left meanwhile.
    QvTell(QStringLiteral("%1 房间现在没有在住的旅客，房态已经重新读取。").arg(FangJianInfo.RoomNum));
    Refresh();
    return false;
}

void Tfrmfantai::DoDengJi()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    FrontDeskOpeners().ShowFrmLvKeXinXi(MdiMainForm());
}

void Tfrmfantai::DoXiaoFei()
{
    if (!LoadInHouseStay())
        return;
    // The time comes from the database server, so that it does not depend on the clock of this
    // desk.
    RoomOption.jzTime = dmConnect->GetServerTime();
    HotelWindowLinks().ShowFrmLvKeXiaoFei(this, RoomOption);
    Refresh();
}

void Tfrmfantai::DoJieZhang()
{
    if (!LoadInHouseStay())
        return;
    // A team number of 0 or less means the stay belongs to no team and the room is settled alone;
    // with number 12, team 12 is loaded and settled as a whole.
    if (RoomOption.Tuandui_id <= 0) {
        HotelWindowLinks().ShowFrmJieZhangForRoom(this, RoomOption);
        return;
    }
    TuanDuiInfo.LoadByTeamId(RoomOption.Tuandui_id, QLatin1String(teamschema::kInHouse));
    HotelWindowLinks().ShowFrmJieZhangForTeam(this, TuanDuiInfo);
}

void Tfrmfantai::DoRoomInfo()
{
    if (!LoadInHouseStay())
        return;
    HotelWindowLinks().ShowRoomHint(RoomOption, true, m_popPoint);
}

void Tfrmfantai::DoLvKeXinXi()
{
    // Does not go through LoadInHouseStay: the room data comes from the copy made when the menu
    // was opened.
    const QDateTime now = dmConnect->GetServerTime();
    RoomOption.AssignRoom(FangJianInfo);
    HotelWindowLinks().ShowGuestHint(this, RoomOption, m_popPoint, false, now);
}

void Tfrmfantai::DoTuanDuiInfo()
{
    if (!LoadInHouseStay())
        return;
    HotelWindowLinks().ShowTeamHint(RoomOption, true, m_popPoint);
}

void Tfrmfantai::DoPhoneService()
{
    // The room's in-house stay when it has one (its deposit control is set by its serial), else the room.
    if (!RoomOption.LoadByRoomNum(FangJianInfo.RoomNum, QLatin1String(stayschema::kInHouse))) {
        // Cleared first so that nothing of an earlier stay is handed over with this room.
        RoomOption.Clear();
        RoomOption.AssignRoom(FangJianInfo);
    }
    FrontDeskOpeners().ShowRoomPhoneService(this, RoomOption);
}

// From the button the current row is read now; from the menu FangJianInfo was already loaded by
// PopMenu1Popup. The panel index must be valid because the dialog is placed at the centre of that
// panel.
void Tfrmfantai::ModifyFangTai(bool fromMenu)
{
    if (!adoFangJian->Active() || adoFangJian->IsEmpty() || !g_LoginUser.CheckLoggedIn())
        return;
    TTraceOff trace(m_gridMgr, CheckBoxTraceMouse);
    if (!fromMenu)
        FangJianInfo.LoadFromDataSet(adoFangJian.get());
    else if (m_clickedPanel >= 0)
        DBCtrlGridFangTai->SetPanelIndex(m_clickedPanel);
    const int index = DBCtrlGridFangTai->PanelIndex();
    if (index < 0 || index >= DBCtrlGridFangTai->PanelCount())
        return;
    const QPoint centre = DBCtrlGridFangTai->mapToGlobal(m_gridMgr->GetPanelRect(index).center());
    // Taken before the dialog, which puts the chosen state into FangJianInfo. If 0 was shown and 3
    // is chosen, 3 is stored only while the room is still at 0; if it has become 1 meanwhile,
    // ERoomStateChanged is thrown and FangJianInfo goes to 1.
    const int shown = FangJianInfo.RoomState;
    // Starts as true so that the board is also refreshed when the dialog itself throws; only a
    // cancelled dialog skips the refresh.
    bool chosen = true;
    RunGuarded([&] {
        try {
            chosen = ShowSetRoomState(this, FangJianInfo, BoardSettableStates(), centre);
            if (chosen)
                SetRoomStateIfUnchanged(FangJianInfo.RoomNum, shown, FangJianInfo.RoomState);
        } catch (const ERoomStateChanged &e) {
            // Another desk let or changed the room meanwhile: say so and show the room as it is now.
            FangJianInfo.RoomState = e.CurrentState;
            QvTell(e.Message(), TqvMsgIcon::Warning);
        }
    });
    if (!chosen)
        return;
    RunGuarded([this] { Refresh(); });
}
