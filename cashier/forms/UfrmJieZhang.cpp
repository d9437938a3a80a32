/*
 * Checks guests out, one stay on the first page and the rooms of a team on the second. Both pages
 * share the query tbzhusudengji, and its being open is the sign that the bill is settled: settling
 * opens it, another room, another time or another page closes it, and the check-out refuses while
 * it is closed. A check-out then runs in a fixed order: style, comparison with the settled bill,
 * question, login, right, storing, locking the phones, notice and printed bill. The desk logic in
 * m_desk does the computing and storing; this code keeps page, picker and queries in step with it.
 */
#include "cashier/forms/UfrmJieZhang.h"
#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/UMemberLists.h"

#include "cashier/forms/ui_UfrmJieZhang.h"
#include "core/UDataModule.h"
#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/UqvFolders.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UPhoneUser.h"
#include "reports/UpHuaDanLieBiao.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpJieZhangJiLu.h"
#include "reports/UpfrmTuanDuiJieZhangJiLu.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvcombobox.h"
#include "ui/Uqvdatetimepicker.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace {

// One check-out window exists at a time; the openers reuse it, and the pointer turns null when the
// window is deleted.
QPointer<TfrmJieZhang> frmJieZhang;

// Table names cannot be bound as parameters, so these are put into the SQL texts with arg, while
// ids are passed as parameters.
const QString kInHouseStays = QLatin1String(stayschema::kInHouse);
const QString kInHouseTeams = QLatin1String(teamschema::kInHouse);

// The edits of a panel: one read-only edit per field with its caption beside it.
constexpr TqvColumnSpec kSanKeFields[] = {
    {"RoomNum", "房 间 号"}, {"LvKeName", "旅客姓名"}, {"JDDX", "接待对象"},      {"djTime", "登记时间"},
    {"jzTime", "结算时间"},  {"zsDays", "天数或钟点"}, {"RentStyle", "出租方式"}, {"stdFangJia", "标准房价"},
    {"FangJia", "房 价/天"}, {"zsFei", "住 宿 费"},    {"dhFei", "电 话 费"},     {"hfCiShu", "换房次数"},
    {"hfFei", "换 房 费"},   {"qtFei", "其它消费"},    {"jzMoney", "结帐金额"},   {"YaJin", "押    金"},
    {"YingBu", "应补金额"},  {"djYuan", "住宿登记"},   {"jzDanWei", "结帐单位"},
};
constexpr TqvColumnSpec kTeamMoneyFields[] = {
    {"JDDX", "接待对象"}, {"Tuandui_id", "团队编号"}, {"AgreementCode", "会员.协议编号"}};
constexpr TqvColumnSpec kTeamInfoFields[] = {{"JDDX", "接待对象"},
                                             {"djTime", "登记时间"},
                                             {"LeaveDate", "预计离店"},
                                             {"jddxPhone", "电话"},
                                             {"jddxEmail", "电子邮件"},
                                             {"jzDanWei", "结帐单位(由谁付款)"},
                                             {"FromWhere", "从那来"},
                                             {"ToWhere", "到那去"},
                                             {"jzStyle", "结帐方式"},
                                             {"jzFuZeRen", "团队负责人或结帐人"},
                                             {"JieDaiRen", "总台接待人"},
                                             {"RenShu", "人数"},
                                             {"AgreementCode", "会员.协议编号"}};
constexpr TqvColumnSpec kTeamContactFields[] = {
    {"lxDanWei", "联系单位"}, {"lxRen", "联系人"}, {"lxPhone", "联系电话"}, {"lxEmail", "电子邮件"}};
// The room grid's columns; the sort column is always one of these (the first one to start with).
constexpr TqvColumnSpec kTeamRoomColumns[] = {{"djlsh", "流水号", 0, colSortUp},
                                              {"RoomNum", "房间号"},
                                              {"djTime", "登记时间"},
                                              {"FangJia", "房价/天"},
                                              {"RentStyle", "出租方式"},
                                              {"zsDays", "住宿天数或钟点数"},
                                              {"zsFei", "住宿费"},
                                              {"hfCiShu", "换房次数"},
                                              {"hfFei", "换房费"},
                                              {"dhFei", "电话费"},
                                              {"qtFei", "其它消费"},
                                              {"jzMoney", "结帐金额"}};
// The columns of the team's totals. AgreeReward is shown only for a team whose amount is above 0;
// RefreshTeamRooms looks it up by this field name to hide or show it.
constexpr TqvColumnSpec kTeamMoneyColumns[] = {{"zsFei", "住宿费合计"},
                                               {"dhFei", "电话费合计"},
                                               {"hfFei", "换房费合计"},
                                               {"qtFei", "其它消费合计"},
                                               {"jzMoney", "结帐金额合计"},
                                               {"YaJin", "押金合计"},
                                               {"AgreeReward", "会员已审核返点金额"},
                                               {"YingBu", "应补金额合计"}};

// Makes a caption and a read-only edit for each field and adds them to the grid layout. The parent
// widget owns what is made here; the list collects plain pointers.
void AddEdits(QWidget *parent, QGridLayout *grid, std::span<const TqvColumnSpec> fields, TDataSource *source,
              const QString &prefix, int pairsPerRow, QList<TDBEdit *> &edits)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString field = QString::fromLatin1(fields[i].Field);
        auto *edit = new TDBEdit(parent);
        // The prefix keeps the names apart where panels show the same field: JDDX becomes
        // DBEditJDDX, DBEditTdMoneyJDDX and DBEditTdJDDX.
        edit->setObjectName(prefix + field);
        edit->SetReadOnly(true);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        edit->setMinimumWidth(130);
        auto *label = new QLabel(ColumnCaption(fields[i]), parent);
        label->setBuddy(edit);
        // Each pair takes two grid columns. With four pairs a row, field 5 lands in row 1 with its
        // caption in column 2 and its edit in column 3.
        const int row = static_cast<int>(i) / pairsPerRow;
        const int col = (static_cast<int>(i) % pairsPerRow) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
        edits << edit;
    }
}

// The anchor is the part after "#": "SanKeJieZhang" opens the help topic at
// tolq.htm#SanKeJieZhang.
void ShowCheckOutHelp(const char *anchor)
{
    ShowHelpTopic(qvfolders::ResourceFolder() + QStringLiteral("tolq.chm::/tolq.htm#") + QLatin1String(anchor));
}

} // namespace

TfrmJieZhang::TfrmJieZhang(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmJieZhang>())
{
    InitForm();
    PageControl1->setCurrentWidget(ui->TabSheetSanKe);
    // Called directly because currentChanged does not fire when the page is already the current
    // one; the page would then miss its reset.
    TabSheetSanKeShow();
}

// Opens on the individual page like the plain constructor. The stay is not used here:
// ShowFrmJieZhangForRoom chooses the room and settles it once the window is shown.
TfrmJieZhang::TfrmJieZhang(QWidget *owner, const TRoomOption &stay) : TfrmJieZhang(owner)
{
    Q_UNUSED(stay);
    SetPickerNow(SanKeDtPicker, dmConnect->GetServerTime());
}

// Does not delegate to the plain constructor, which would open the individual page. The team is
// loaded later, by ShowFrmJieZhangForTeam.
TfrmJieZhang::TfrmJieZhang(QWidget *owner, const TTuanDuiInfo &team)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmJieZhang>())
{
    Q_UNUSED(team);
    InitForm();
    PageControl1->setCurrentWidget(ui->TabSheetTuanDui);
    TabSheetTuanDuiShow();
}

// Tells two windows that stays may have changed: the caller by a posted event, the main window by
// a message sent at once. Qt's event queue owns the posted event and deletes it, so there is no
// delete here.
TfrmJieZhang::~TfrmJieZhang()
{
    // The stays checked out here leave the lists of the window that opened this one (the registration
    // desk): it re-reads them when it gets the message, after this window is gone.
    if (m_caller && m_caller != this)
        QCoreApplication::postEvent(m_caller, new TqvMessageEvent(WM_QV_REFRESHDENGJI));
    if (QWidget *main = MainForm(); main && main != this)
        SendMessageWithTimeout(main, WM_QV_REFRESHFANGTAI, 0, 0);
    if (frmJieZhang == this)
        frmJieZhang = nullptr;
}

// A null caller keeps the one set before, so reopening the window without an owner does not lose
// the window that waits for the refresh message.
void TfrmJieZhang::SetCaller(QWidget *caller)
{
    if (caller)
        m_caller = caller;
}

// Shared by the constructors, and its order matters: the widget pointers first, then the queries,
// then the panels and grids that bind to them, and the signals last, so that filling the boxes
// does not set off the handlers.
void TfrmJieZhang::InitForm()
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    PageControl1 = ui->PageControl1;
    ComboBoxSanKeRoom = ui->ComboBoxSanKeRoom;
    ComboSanKeJzStyle = ui->ComboSanKeJzStyle;
    ComboTuanDuiJzStyle = ui->ComboTuanDuiJzStyle;
    for (QComboBox *box : {ComboSanKeJzStyle, ComboTuanDuiJzStyle})
        qvcombo::KeepLaidOutWidth(box); // as wide as laid out whatever the styles' names
    ListBoxRoomPhone = ui->ListBoxRoomPhone;
    SanKeDtPicker = ui->SanKeDtPicker;
    TuanDuiDtPicker = ui->TuanDuiDtPicker;
    DBGridEhTuanDuiRooms = ui->DBGridEhTuanDuiRooms;
    DBGridEhTuanDuiXiaoFei = ui->DBGridEhTuanDuiXiaoFei;
    EditRoomNum = ui->EditRoomNum;
    lblRoomCnt = ui->lblRoomCnt;
    lblJzCnt = ui->lblJzCnt;
    lblWjzCnt = ui->lblWjzCnt;

    // These four are replaceable callables. The bill and call list hooks are tested before use and
    // may be left empty; ConfirmLogin is called without a test and must stay set.
    ConfirmLogin = [] { return ShowLoginDialog(); };
    ShowBill = [](int djlsh, QWidget *owner) { PreviewJieZhangJiLu(djlsh, owner); };
    ShowTeamBill = [](int teamId, QWidget *owner) { PreviewTuanDuiJieZhangJiLu(owner, &teamId); };
    ShowCalls = [](TDHCXOption &option, QWidget *owner) { PreviewHuaDanLieBiao(owner, option); };

    OpenOwnData();
    BuildFieldPanels();
    SetUpGridsAndPickers();
    BindActions();
    // The signal comes for a chosen room and also for each typed character, so typing "801" looks
    // up "8", "80" and "801" in turn. The costly settling therefore waits for Return or the
    // button.
    connect(ComboBoxSanKeRoom, &QComboBox::currentTextChanged, this,
            [this] { RunGuarded([this] { ComboBoxSanKeRoomChange(); }); });
    connect(ComboBoxSanKeRoom->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { tbnSanKeJieSuanClick(); }); });
    connect(EditRoomNum, &QLineEdit::textChanged, this, [this] { EditRoomNumChange(); });
    // A title click rereads the settled rooms in the new order without settling them again; the
    // team id comes from the current row.
    DBGridEhTuanDuiRooms->OnTitleClick = [this](TColumnEh *) {
        RunGuarded([this] {
            if (RoomsOpen())
                RefreshTeamRooms(tbzhusudengji->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger());
        });
    };
    // A change of page resets the page that appears. This is needed because the pages share
    // tbzhusudengji: a stay left open by one would otherwise count as a settled room of the other.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == ui->TabSheetSanKe)
            TabSheetSanKeShow();
        else
            TabSheetTuanDuiShow();
    });
    // The pop-up menu offers the buttons of the active page's tool bar.
    AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] {
        return QList<QWidget *>{PageControl1->currentWidget() == ui->TabSheetSanKe ? ui->ToolBarSanKe
                                                                                   : ui->ToolBarTuanDui};
    });
    SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

// The stay (or the team's rooms) and the team this window shows: queries of its own, never the desk's.
void TfrmJieZhang::OpenOwnData()
{
    tbzhusudengji = NewStayListQuery();
    dszhusudengji = std::make_unique<TDataSource>(tbzhusudengji.get());
    tbtuanduihuiyidengji = hotelstay::NewQuery();
    // Runs after each open, so the captions are set again whenever LoadTeam or RefreshTeamRooms
    // rereads the team.
    tbtuanduihuiyidengji->AfterOpen = [](TDataSet *ds) {
        qvdatamodule::WithControlsDisabled(ds, [ds] { SetTuanDuiCaptions(ds); });
    };
    dstuanduihuiyidengji = std::make_unique<TDataSource>(tbtuanduihuiyidengji.get());
}

// Binds the edits and memos to the two data sources, so opening or closing a query fills or
// empties them with no further code.
void TfrmJieZhang::BuildFieldPanels()
{
    TDataSource *stays = dszhusudengji.get();
    TDataSource *team = dstuanduihuiyidengji.get();
    AddEdits(ui->PanelSanKe, ui->sanKeFields, kSanKeFields, stays, QStringLiteral("DBEdit"), 4, m_edits);
    AddEdits(ui->TabTuanDuiXiaoFei, ui->tdXiaoFeiFields, kTeamMoneyFields, team, QStringLiteral("DBEditTdMoney"), 3,
             m_edits);
    AddEdits(ui->TabTuanDuiInfo, ui->tdInfoFields, kTeamInfoFields, team, QStringLiteral("DBEditTd"), 2, m_edits);
    AddEdits(ui->TabLianXiDanWei, ui->tdContactFields, kTeamContactFields, team, QStringLiteral("DBEditTdLx"), 2,
             m_edits);
    // The memos are read-only here: the text is changed in the windows opened by tbnMemoClick and
    // tbnTuanDuiMemoClick, and the query is read again after that.
    for (auto [memo, source] : {std::pair{ui->DBMemoSanKe, stays}, {ui->DBMemoTuanDui, team}, {ui->DBMemo2, stays}}) {
        memo->SetDataSource(source);
        memo->SetDataField(QStringLiteral("strMemo"));
        memo->SetReadOnly(true);
    }
    ui->SplitterTuanDui->setStretchFactor(0, 4);
    ui->SplitterTuanDui->setStretchFactor(1, 1);
    ui->scrollTuanDuiLayout->setStretch(1, 3);
    ui->scrollTuanDuiLayout->setStretch(2, 2);
    ui->tdXiaoFeiLayout->addStretch(1);
    // The odd columns hold the edits and the even ones the captions, so extra width goes to the
    // edits of the four pairs in a row.
    for (int column : {1, 3, 5, 7})
        ui->sanKeFields->setColumnStretch(column, 1);
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 140px; }"));
}

// Sets up the team grids, the two time pickers and the style boxes. An operator without the right
// sees the time pickers disabled, so the time stays the one this code sets.
void TfrmJieZhang::SetUpGridsAndPickers()
{
    DBGridEhTuanDuiRooms->SetReadOnly(true);
    DBGridEhTuanDuiRooms->SetOptions((DBGridEhTuanDuiRooms->Options() | dgRowSelect) & ~dgEditing);
    // Title clicks move the sort marker, which RefreshTeamRooms reads to build its Order By.
    DBGridEhTuanDuiRooms->SetOptionsEh(DBGridEhTuanDuiRooms->OptionsEh() | dghAutoSortMarking);
    AddGridColumns(DBGridEhTuanDuiRooms, kTeamRoomColumns);
    DBGridEhTuanDuiRooms->OnDrawColumnCell = StayGridDrawColumnCell;
    DBGridEhTuanDuiRooms->SetDataSource(dszhusudengji.get());
    DBGridEhTuanDuiXiaoFei->SetReadOnly(true);
    DBGridEhTuanDuiXiaoFei->SetOptions(DBGridEhTuanDuiXiaoFei->Options() & ~dgEditing);
    AddGridColumns(DBGridEhTuanDuiXiaoFei, kTeamMoneyColumns);
    DBGridEhTuanDuiXiaoFei->SetDataSource(dstuanduihuiyidengji.get());

    // Only an operator with the right may move the check-out time away from the server time.
    const bool mayChangeTime = g_LoginUser.HasRight(QStringLiteral("XiuGaiLvKeJieZhangShiJian"));
    for (TqvDateTimePicker *p : {SanKeDtPicker, TuanDuiDtPicker}) {
        p->SetFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        p->setEnabled(mayChangeTime);
        p->OnChange = [this, p](QObject *) {
            // The clerk's own time: choosing a room keeps it, and the bill ends there.
            (p == SanKeDtPicker ? m_sanKeTimeTyped : m_tuanDuiTimeTyped) = true;
            RegDateTimePickerChange();
        };
        p->Loaded();
    }
    ReloadStyles();
}

// Connects the buttons by object name. The room change and room memo buttons of both pages share
// one handler each, which looks at the active page to know which rows it works on.
void TfrmJieZhang::BindActions()
{
    BindButtons(this, {
                          // The individual page.
                          {"tbnSanKeJieSuan", "", "", [this](QWidget *) { tbnSanKeJieSuanClick(); }},
                          {"tbnSkRoomInfo", "", "", [this](QWidget *) { tbnSkRoomInfoClick(); }},
                          {"tbnSKHuanFangJiLu", "", "", [this](QWidget *) { tbnSKHuanFangJiLuClick(); }},
                          {"tbnMemo", "", "", [this](QWidget *) { tbnMemoClick(); }},
                          {"tbnSanKeJieZhang", "", "", [this](QWidget *) { tbnSanKeJieZhangClick(); }},
                          {"tbnSanKeQiTaShouFei", "", "", [this](QWidget *) { tbnSanKeQiTaShouFeiClick(); }},
                          {"tbnYaJinJiLu", "", "", [this](QWidget *) { tbnYaJinJiLuClick(); }},
                          {"tbnSanKeHuaDanCX", "", "", [this](QWidget *) { tbnSanKeHuaDanCXClick(); }},
                          {"tbnHelp", "", "", [](QWidget *) { ShowCheckOutHelp("SanKeJieZhang"); }},
                          {"tbnSanKeClose", "", "", [this](QWidget *) { close(); }},
                          {"btnSeSanKeJzStyle", "", "", [this](QWidget *) { btnSeSanKeJzStyleClick(); }},
                          // The team page.
                          {"tbnSelectJDDX", "", "", [this](QWidget *) { tbnSelectJDDXClick(); }},
                          {"tbnTuanDuiJieSuan", "", "", [this](QWidget *) { tbnTuanDuiJieSuanClick(); }},
                          {"tbnTuanDuiQiTaShouFei", "", "", [this](QWidget *) { tbnTuanDuiQiTaShouFeiClick(); }},
                          {"tbntdYaJinJiLu", "", "", [this](QWidget *) { tbntdYaJinJiLuClick(); }},
                          {"tbnTdRoomInfo", "", "", [this](QWidget *) { tbnTdRoomInfoClick(); }},
                          {"tbnTeamInfo", "", "", [this](QWidget *) { tbnTeamInfoClick(); }},
                          {"tbnTuanDuiChaXunHuaDan", "", "", [this](QWidget *) { tbnTuanDuiChaXunHuaDanClick(); }},
                          {"tbnTDHuanFangJiLu", "", "", [this](QWidget *) { tbnSKHuanFangJiLuClick(); }},
                          {"tbnTdKfMemo", "", "", [this](QWidget *) { tbnMemoClick(); }},
                          {"tbnTuanDuiMemo", "", "", [this](QWidget *) { tbnTuanDuiMemoClick(); }},
                          {"tbnTuanDuiRoomJieZhang", "", "", [this](QWidget *) { tbnTuanDuiRoomJieZhangClick(); }},
                          {"tbnTuanDuiAllJieZhang", "", "", [this](QWidget *) { tbnTuanDuiAllJieZhangClick(); }},
                          {"tbnTdJzHelp", "", "", [](QWidget *) { ShowCheckOutHelp("TuanDuiJieZhang"); }},
                          {"tbnTuanDuiClose", "", "", [this](QWidget *) { close(); }},
                          {"btnSelTdJzStyle", "", "", [this](QWidget *) { btnSelTdJzStyleClick(); }},
                      });
}

QToolButton *TfrmJieZhang::Button(const char *name) const
{
    return findChild<QToolButton *>(QString::fromLatin1(name));
}

QString TfrmJieZhang::Operator() const
{
    return g_LoginUser.GetOperatorIdOrName();
}

// StayOpen and RoomsOpen look at the same query; the active page tells whether its rows are the
// one settled stay or the rooms of a team, so they are not true together.
bool TfrmJieZhang::StayOpen() const
{
    return tbzhusudengji->Active() && !tbzhusudengji->IsEmpty() && PageControl1->currentWidget() == ui->TabSheetSanKe;
}

bool TfrmJieZhang::RoomsOpen() const
{
    return tbzhusudengji->Active() && !tbzhusudengji->IsEmpty() && PageControl1->currentWidget() == ui->TabSheetTuanDui;
}

// Tells just that a team is chosen. Its rooms may still be unsettled, which is what RoomsOpen
// answers.
bool TfrmJieZhang::TeamOpen() const
{
    return tbtuanduihuiyidengji->Active() && !tbtuanduihuiyidengji->IsEmpty();
}

// Empties the bound edits and makes StayOpen and RoomsOpen false, so that a check-out is refused
// until the bill is settled again.
void TfrmJieZhang::CloseStay()
{
    tbzhusudengji->Close();
}
// Both boxes are filled from m_styles and so have its order. TakeStyle depends on this, as it uses
// the index of a box to find the style in the list.
void TfrmJieZhang::ReloadStyles()
{
    m_styles.Clear();
    FillJzStyles(m_styles);
    m_styles.AssignTo(ComboSanKeJzStyle);
    m_styles.AssignTo(ComboTuanDuiJzStyle);
}

// The style chosen in the box; refuses a box without a choice and a style deleted meanwhile.
bool TfrmJieZhang::TakeStyle(QComboBox *box, TJzStyle &style)
{
    const int index = box->currentIndex();
    const TJzStyle *chosen = m_styles.GetItem(index);
    // A style whose name is blank counts as no choice, just like an index without an item.
    if (!chosen || box->currentText().trimmed().isEmpty()) {
        box->setFocus();
        ShowBalloon(box, box == ComboSanKeJzStyle ? QStringLiteral("请选择结帐方式。 ")
                                                  : QStringLiteral("请选择结帐方式。   "));
        return false;
    }
    // The list was read earlier, so the style is looked up again at the moment of use; another
    // desk may have deleted it.
    if (!JzStyleExists(chosen->JzStyle)) {
        // Copied before ReloadStyles clears the list, because chosen points into that list and the
        // notice still needs the name.
        const QString gone = chosen->JzStyle;
        ReloadStyles();
        ShowBalloon(box, QStringLiteral("结帐方式：%1 已经不存在，请重新选择。").arg(gone));
        return false;
    }
    m_styles.SetItemIndex(index);
    // Handed out as a copy, so the caller's style does not depend on a later reload of the list.
    style = *chosen;
    return true;
}

// ---------------------------------------------------------------- the individual page

void TfrmJieZhang::TabSheetSanKeShow()
{
    setWindowTitle(QStringLiteral("散客结帐"));
    // Drops the team of the other page, so TeamOpen is false while the individual page is shown.
    tbtuanduihuiyidengji->Close();
    ClearSanKePage();
}

// The individual page with no room chosen: nothing of a stay shown before, the server's time to check out at.
void TfrmJieZhang::ClearSanKePage()
{
    CloseStay();
    FillSanKeRooms();
    // Also forgets a time typed for the previous guest, which would otherwise become the check-out
    // time of the next one.
    SetPickerNow(SanKeDtPicker, dmConnect->GetServerTime());
    ComboSanKeJzStyle->setCurrentIndex(-1);
}

// Sets a picker to a time that counts as not typed, and remembers it for TimeTyped.
void TfrmJieZhang::SetPickerNow(TqvDateTimePicker *picker, const QDateTime &now)
{
    picker->SetDateTime(now);
    // The time is read back from the picker, so that whatever precision it keeps is what TimeTyped
    // later compares with. The flag is cleared last, because a change notice raised by SetDateTime
    // would have set it.
    const bool sanKe = picker == SanKeDtPicker;
    (sanKe ? m_sanKeTimeSet : m_tuanDuiTimeSet) = picker->DateTime();
    (sanKe ? m_sanKeTimeTyped : m_tuanDuiTimeTyped) = false;
}

// A time is the clerk's own if the change handler marked it or if the picker no longer shows what
// SetPickerNow left there: set to 10:00:00 and now showing 10:05:00, it counts as typed.
bool TfrmJieZhang::TimeTyped(TqvDateTimePicker *picker) const
{
    const bool sanKe = picker == SanKeDtPicker;
    return (sanKe ? m_sanKeTimeTyped : m_tuanDuiTimeTyped) ||
           picker->DateTime() != (sanKe ? m_sanKeTimeSet : m_tuanDuiTimeSet);
}

void TfrmJieZhang::FillSanKeRooms()
{
    // Without the blocker, clearing and filling the box would run ComboBoxSanKeRoomChange and look
    // up rooms nobody chose. WorkStay also keeps its value for that reason.
    const QSignalBlocker block(ComboBoxSanKeRoom);
    ComboBoxSanKeRoom->clear();
    ComboBoxSanKeRoom->setEditText(QString());
    m_sanKeRooms.Clear();
    FillInHouseStays(0, m_sanKeRooms);
    for (int i = 0; i < m_sanKeRooms.Count(); ++i)
        ComboBoxSanKeRoom->addItem(m_sanKeRooms.GetItem(i)->RoomNum);
    // Adding the first item to an empty QComboBox makes it current, so the choice is taken back
    // after the filling.
    ComboBoxSanKeRoom->setCurrentIndex(-1);
    ComboBoxSanKeRoom->setEditText(QString());
    ListBoxRoomPhone->clear();
}

// Another room chosen (or typed): nothing of the stay shown before stays on the page. Its figures are gone
// until "结算费用" settles the new room, the check-out time is the server's time of the choice unless the
// clerk typed one (that time stays), the style box shows the new stay's style (none for a room without a
// guest).
void TfrmJieZhang::ComboBoxSanKeRoomChange()
{
    CloseStay();
    const QString room = ComboBoxSanKeRoom->currentText().trimmed();
    ListBoxRoomPhone->clear();
    // Reset before the lookup, so a blank or unknown room leaves no data of the guest chosen
    // before, above all no settlement style.
    WorkStay = TRoomOption();
    if (!room.isEmpty()) {
        QStringList phones;
        FillPhoneNumsOfUser(room, phones);
        ListBoxRoomPhone->addItems(phones);
        WorkStay.LoadByRoomNum(room, kInHouseStays); // none in house: the empty stay stays
    }
    if (!TimeTyped(SanKeDtPicker))
        SetPickerNow(SanKeDtPicker, dmConnect->GetServerTime());
    ComboSanKeJzStyle->setCurrentIndex(m_styles.IndexOf(WorkStay.jzStyle));
}

// Settles the room in the box and brings picker and style box in line with the result. On false
// the room has no stay in house, the balloon has said so, and the caller must not go on. It does
// not open the query; the callers do that.
bool TfrmJieZhang::LoadStayByRoom(TRoomOption &stay)
{
    const QString room = ComboBoxSanKeRoom->currentText().trimmed();
    TqvWaitCursor wait;
    // A time nobody typed is "now": the stay is settled at the present, which the picker then shows.
    const bool typed = TimeTyped(SanKeDtPicker);
    if (!m_desk.SettleStay(room, SanKeDtPicker->DateTime(), stay, typed)) {
        ComboSanKeJzStyle->setCurrentIndex(-1);
        ShowBalloon(ComboBoxSanKeRoom, room + QStringLiteral(" 房间不在旅客登记记录中，可能已被其它操作员结帐或换房。"),
                    TqvBalloonFocus::Focus, QStringLiteral("提示"));
        return false;
    }
    // The picker takes over the time the stay was really settled at, so the page and the bill show
    // the same moment. A typed time is left as it is.
    if (!typed)
        SetPickerNow(SanKeDtPicker, stay.jzTime);
    // A style the clerk has already picked is kept; the style stored with the stay just fills an
    // empty box.
    if (ComboSanKeJzStyle->currentIndex() < 0)
        ComboSanKeJzStyle->setCurrentIndex(m_styles.IndexOf(stay.jzStyle));
    ui->PanelSanKe->setFocus();
    return true;
}

// Settles the chosen room and opens its row, which is what unlocks the other buttons of the page.
// The old row is closed first, so a failed settling leaves no earlier figures that could be
// checked out.
void TfrmJieZhang::tbnSanKeJieSuanClick()
{
    if (const TqvRefusal refusal = m_desk.CheckSettleRoom(ComboBoxSanKeRoom->currentText()); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    CloseStay();
    if (!LoadStayByRoom(WorkStay))
        return;
    auto *ds = tbzhusudengji.get();
    // The SQL is set each time because the team page uses the same query with another text. The
    // row is found by djlsh, the number of the stay just settled, not by the room number.
    ds->SQL.SetText(QStringLiteral("select * from %1 where djlsh = :djlsh ").arg(kInHouseStays));
    ds->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(WorkStay.djlsh);
    ds->Open();
}

// Serves both pickers: on the team page the same call closes the team's rooms, while the team
// itself stays chosen and can be settled again directly.
void TfrmJieZhang::RegDateTimePickerChange()
{
    // A settled stay belongs to the time it was settled at: a new time needs a new settling.
    CloseStay();
}

// Checks out the one settled stay. Each test before CheckOutStay can end the method with nothing
// stored, and the bill is compared with the database early, so the clerk is not asked about a bill
// that no longer holds.
void TfrmJieZhang::tbnSanKeJieZhangClick()
{
    if (!StayOpen())
        return ShowBalloon(Button("tbnSanKeJieSuan"), QStringLiteral("请先结算费用。   "));
    // Taken from the open row, so what is checked out is what the page shows, whatever was done to
    // WorkStay in between.
    WorkStay.LoadFromDataSet(tbzhusudengji.get());
    if (WorkStay.Tuandui_id > 0)
        return ShowBalloon(
            ComboBoxSanKeRoom,
            QStringLiteral("该旅客属于团队: \"%1\" 的旅客，\r\n请使用团队会议结帐。  ").arg(WorkStay.JDDX));
    TJzStyle style;
    if (!TakeStyle(ComboSanKeJzStyle, style))
        return;
    // What another desk did to the stay since it was settled refuses the check-out before anything is asked.
    if (!RefusedMeanwhile([this] { m_desk.CheckStayAsSettled(WorkStay); }))
        return;
    const QString text = m_desk.ConfirmText(WorkStay, style); // the zero rule raises
    if (!QvAsk(text, TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    // The login is asked for at each check-out, even with somebody logged in. The charge and
    // deposit buttons ask just when nobody is.
    if (!ConfirmLogin() || !g_LoginUser.IsLoggedIn())
        return;
    // Tested after the login, so it applies to whoever the dialog left logged in; that operator is
    // also the one stored with the check-out.
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeJieZhang"), QStringLiteral("旅客结帐")))
        return;
    const QString room = WorkStay.RoomNum.trimmed();
    if (!RefusedMeanwhile([&] {
            TqvWaitCursor wait;
            m_desk.CheckOutStay(WorkStay, style.JzStyle, Operator());
        }))
        return;
    // Clears the page but not WorkStay, since the room box is refilled with its signals blocked.
    // The phones, the notice and the bill below still need the stay.
    ClearSanKePage();
    // LockPhones takes a list of rooms, as for a team, so the single stay is put into a list of
    // one.
    TqvStrItems<TRoomOption> rooms;
    rooms.Add(room, WorkStay);
    const QString phoneNote = m_desk.LockPhones(rooms);
    QvTell(TJieZhangLogic::CheckedOutMessage(room, phoneNote), TqvMsgIcon::Information);
    if (ShowBill)
        ShowBill(WorkStay.djlsh, this);
}

// Runs a step that compares or stores the bill; true means it went through. A bill that has moved
// is explained here and gives false, while other errors clear the page and go on to the caller.
// The handler for the moved bill stands first so that the general one does not take it.
bool TfrmJieZhang::RefusedMeanwhile(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const ESettledBillMoved &e) {
        // Another desk changed the stay after it was settled: nothing was stored; the room stays chosen
        // and the bill must be settled again. The notice says what changed.
        CloseStay();
        QvTell(e.Message(), TqvMsgIcon::Warning);
        return false;
    } catch (const Exception &) {
        // Another desk was quicker (or the transaction failed): show the rooms as they are now.
        ClearSanKePage();
        throw;
    }
}

// Settles again after a window that may have added charges or deposits, then rereads the open row.
// It works by the room in the box, not by the stay passed in.
void TfrmJieZhang::AfterRoomAction(TRoomOption &stay)
{
    Q_UNUSED(stay);
    if (LoadStayByRoom(WorkStay))
        RefreshDataSet(tbzhusudengji.get());
}

void TfrmJieZhang::tbnSanKeQiTaShouFeiClick()
{
    if (!StayOpen())
        return ShowBalloon(Button("tbnSanKeJieSuan"), QStringLiteral("请先结算费用.   "));
    if (!g_LoginUser.IsLoggedIn() && !ConfirmLogin())
        return;
    // The window gets the stay as the row holds it now, with the figures of the last settling.
    WorkStay.LoadFromDataSet(tbzhusudengji.get());
    HotelWindowLinks().ShowFrmLvKeXiaoFei(this, WorkStay);
    AfterRoomAction(WorkStay);
}

void TfrmJieZhang::tbnYaJinJiLuClick()
{
    if (!StayOpen())
        return ShowBalloon(Button("tbnSanKeJieSuan"), QStringLiteral("请先结算费用。   "));
    if (!g_LoginUser.IsLoggedIn() && !ConfirmLogin())
        return;
    WorkStay.LoadFromDataSet(tbzhusudengji.get());
    // Centred on this window, as every window opens (at the button it would lie in the screen's corner).
    HotelWindowLinks().ShowFrmYaJinJiLu(this, WorkStay, nullptr);
    AfterRoomAction(WorkStay);
}

// Lists the phone calls of the settled stay. The check-in time comes from the settled row, the end
// from the picker and the room from the box, and the typed flag tells ShowStayCalls whether that
// end was chosen by the clerk.
void TfrmJieZhang::tbnSanKeHuaDanCXClick()
{
    if (!StayOpen())
        return ShowBalloon(Button("tbnSanKeJieSuan"), QStringLiteral("请先结算费用。    "));
    if (ComboBoxSanKeRoom->currentText().trimmed().isEmpty())
        return ShowBalloon(ComboBoxSanKeRoom, QStringLiteral("请选择结帐房间。    "));
    TRoomOption settled;
    settled.LoadFromDataSet(tbzhusudengji.get());
    WorkStay.jzTime = SanKeDtPicker->DateTime();
    WorkStay.RoomNum = ComboBoxSanKeRoom->currentText().trimmed();
    WorkStay.djTime = settled.djTime;
    ShowStayCalls(WorkStay, TimeTyped(SanKeDtPicker));
}

// Used by both pages. Copies the calls of the room between check-in and end, then hands the list
// to ShowCalls.
void TfrmJieZhang::ShowStayCalls(TRoomOption &stay, bool typed)
{
    if (stay.RoomNum.trimmed().isEmpty()) {
        QvTell(QStringLiteral("房间号不能为空！"));
        return;
    }
    // Options and table manager are made at the first call and kept for the later ones, so what
    // differs from stay to stay must be set again below.
    if (!m_hdOption) {
        m_hdOption = std::make_unique<TDHCXOption>();
        m_hdOption->LoadFromDb();
        m_hdOption->bguoji = m_hdOption->bguonei = m_hdOption->bbendi = m_hdOption->bip = true;
        m_hdOption->bZhangHao = false;
        m_hdTables = std::make_unique<TTmpTableMgr>();
    }
    // A check-out time still to come, or one nobody typed: the list, and its heading, end at the present moment.
    const QDateTime end = TJieZhangLogic::StayCallsEnd(stay.jzTime, typed);
    // The copying comes before the heading, because the labels it returns are part of the
    // heading's text. Both use the same end, so the heading names the period that was really
    // listed.
    const QString labels = m_desk.CopyStayCalls(stay.RoomNum, *m_hdOption, *m_hdTables, end, stay.djTime);
    m_hdOption->strOrderBy = QStringLiteral("StartDateTime");
    m_hdOption->CxTiaoJian = TJieZhangLogic::StayCallsCondition(stay.RoomNum, labels, stay.djTime, end);
    if (ShowCalls)
        ShowCalls(*m_hdOption, this);
}

// Works on a local copy, so putting the picker's time into jzTime does not touch WorkStay.
void TfrmJieZhang::tbnSkRoomInfoClick()
{
    if (!StayOpen())
        return ShowBalloon(Button("tbnSanKeJieSuan"), QStringLiteral("请先结算费用。   "));
    TRoomOption stay;
    stay.LoadFromDataSet(tbzhusudengji.get());
    stay.jzTime = SanKeDtPicker->DateTime();
    HotelWindowLinks().ShowRoomHint(stay, true, BelowLeft(Button("tbnSkRoomInfo")));
}

void TfrmJieZhang::tbnSKHuanFangJiLuClick()
{
    const bool team = PageControl1->currentWidget() == ui->TabSheetTuanDui;
    // The active page decides which test applies and which settle button the balloon points at,
    // since this handler is bound to a button on each page.
    if (!(team ? RoomsOpen() : StayOpen()))
        return ShowBalloon(Button(team ? "tbnTuanDuiJieSuan" : "tbnSanKeJieSuan"), QStringLiteral("请先结算费用.    "));
    TRoomOption stay;
    stay.LoadFromDataSet(tbzhusudengji.get());
    PreviewHuanFangJiLuBiao(this, stay);
}

void TfrmJieZhang::tbnMemoClick()
{
    const bool team = PageControl1->currentWidget() == ui->TabSheetTuanDui;
    if (!(team ? RoomsOpen() : StayOpen()))
        return ShowBalloon(Button(team ? "tbnTuanDuiJieSuan" : "tbnSanKeJieSuan"), QStringLiteral("请先结算费用.    "));
    TRoomOption stay;
    stay.LoadFromDataSet(tbzhusudengji.get());
    // The page is read again after the memo window but not settled again. On the team page this
    // goes through RefreshTeamRooms, which returns to the same room.
    HotelWindowLinks().EditStayMemo(this, stay);
    if (team)
        RefreshTeamRooms(stay.Tuandui_id);
    else
        RefreshDataSet(tbzhusudengji.get());
}

// Offers the styles in a separate window. The choice goes there and comes back as ItemIndex; the
// reload between brings in the styles as they are stored after that window.
void TfrmJieZhang::btnSeSanKeJzStyleClick()
{
    m_styles.SetItemIndex(ComboSanKeJzStyle->currentIndex());
    HotelWindowLinks().SelectCheckoutStyle(this, m_styles, BelowLeft(ComboSanKeJzStyle));
    const int chosen = m_styles.ItemIndex;
    ReloadStyles();
    ComboSanKeJzStyle->setCurrentIndex(chosen);
}

// ---------------------------------------------------------------- the team page

void TfrmJieZhang::TabSheetTuanDuiShow()
{
    setWindowTitle(QStringLiteral("团队会议结帐"));
    ui->PageControlTuanDuiInfo->setCurrentIndex(0);
    lblRoomCnt->clear();
    lblJzCnt->clear();
    lblWjzCnt->clear();
    tbzhusudengji->Close();
    tbtuanduihuiyidengji->Close();
    ComboTuanDuiJzStyle->setCurrentIndex(-1);
    // One server time for both pickers, and both lose a typed time, so neither page starts with
    // the time of an earlier guest or team.
    const QDateTime now = dmConnect->GetServerTime();
    SetPickerNow(SanKeDtPicker, now);
    SetPickerNow(TuanDuiDtPicker, now);
}

// Empties the page before the selection window opens, so cancelling leaves it empty and not with
// the former team. A chosen team is settled at once.
void TfrmJieZhang::tbnSelectJDDXClick()
{
    tbzhusudengji->Close();
    tbtuanduihuiyidengji->Close();
    lblRoomCnt->clear();
    lblJzCnt->clear();
    lblWjzCnt->clear();
    ComboTuanDuiJzStyle->setCurrentIndex(-1);
    QToolButton *b = Button("tbnSelectJDDX");
    TTuanDuiInfo team;
    if (!HotelWindowLinks().SelectReceptionObject(this, team, b->mapToGlobal(QPoint(0, b->height() / 2))))
        return;
    // Taken after the choice, so the time spent in the selection window does not make the
    // check-out time too early.
    SetPickerNow(TuanDuiDtPicker, dmConnect->GetServerTime());
    LoadTeam(team);
    tbnTuanDuiJieSuanClick();
}

// Reads the team's row in house and shows its stored style. If there is no such row the query is
// closed again, and the settling that follows asks for a team instead of working on nothing.
void TfrmJieZhang::LoadTeam(const TTuanDuiInfo &team)
{
    WorkTeam = team;
    auto *ds = tbtuanduihuiyidengji.get();
    ds->Close();
    ds->SQL.SetText(QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id ").arg(kInHouseTeams));
    ds->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(team.Tuandui_id);
    ds->Open();
    if (ds->IsEmpty()) {
        ds->Close();
        return;
    }
    ComboTuanDuiJzStyle->setCurrentIndex(
        m_styles.IndexOf(ds->FieldByName(QStringLiteral("jzStyle"))->AsString().trimmed()));
}

// Settles the rooms of the chosen team and then opens them, which is what allows a check-out.
// WorkTeam is filled from the open row first, since SettleTeam works on it.
void TfrmJieZhang::tbnTuanDuiJieSuanClick()
{
    if (!TeamOpen())
        return ShowBalloon(Button("tbnSelectJDDX"), QStringLiteral("请先选择接待对象。  "));
    WorkTeam.LoadFromDataSet(tbtuanduihuiyidengji.get());
    {
        TqvWaitCursor wait;
        // A time nobody typed is "now": the rooms are settled at the present, which the picker then shows.
        const bool typed = TimeTyped(TuanDuiDtPicker);
        const QDateTime at = m_desk.SettleTeam(WorkTeam, TuanDuiDtPicker->DateTime(), typed);
        // The returned time is the one the rooms were settled at; showing it keeps the picker and
        // the figures in agreement.
        if (!typed)
            SetPickerNow(TuanDuiDtPicker, at);
    }
    RefreshTeamRooms(WorkTeam.Tuandui_id);
}

// Rereads the team, its rooms and the counts without settling. The order comes from the marked
// column, and the current room is found again by its number. Either output pointer may be null
// when the caller does not need that count.
void TfrmJieZhang::RefreshTeamRooms(int teamId, int *inHouse, int *checkedOut)
{
    auto *team = tbtuanduihuiyidengji.get();
    team->Close();
    team->SQL.SetText(QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id ").arg(kInHouseTeams));
    team->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(teamId);
    team->Open();
    // Hides the reward column unless the amount is above 0; an empty result also hides it, because
    // the row is tested before the field is read.
    const bool reward = !team->IsEmpty() && team->FieldByName(QStringLiteral("AgreeReward"))->AsFloat() > 0;
    for (int i = 0; i < DBGridEhTuanDuiXiaoFei->Columns().Count(); ++i) {
        TColumnEh *c = DBGridEhTuanDuiXiaoFei->Columns()[i];
        if (c->FieldName().compare(QStringLiteral("AgreeReward"), Qt::CaseInsensitive) == 0)
            c->SetVisible(reward);
    }
    // The sort column: the first marked column of the grid (always one of the grid's own fields).
    QString sortField = QStringLiteral("djlsh");
    for (int i = 0; i < DBGridEhTuanDuiRooms->Columns().Count(); ++i) {
        TColumnEh *c = DBGridEhTuanDuiRooms->Columns()[i];
        if (c->Title.SortMarker() != smNoneEh) {
            sortField = c->FieldName();
            break;
        }
    }
    // Reused from the individual page, hence the new SQL text and parameter at each call. 0 means
    // that no room was current, as after a settling that followed a close.
    auto *rooms = tbzhusudengji.get();
    int current = 0;
    if (rooms->Active() && !rooms->IsEmpty())
        current = rooms->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    rooms->Close();
    rooms->SQL.SetText(
        QStringLiteral("select * from %1 where Tuandui_id = :Tuandui_id  Order By %2").arg(kInHouseStays, sortField));
    rooms->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(teamId);
    rooms->Open();
    if (current > 0)
        rooms->Locate(QStringLiteral("djlsh"), current);
    // The counts come from separate queries, since the grid holds just the rooms in house: with 3
    // rooms checked out and 5 in house the labels show 8, 3 and 5.
    const int out = CountTeamCheckedOutRooms(teamId);
    const int in = CountTeamInHouseRooms(teamId);
    lblRoomCnt->setText(QString::number(out + in));
    lblJzCnt->setText(QString::number(out));
    lblWjzCnt->setText(QString::number(in));
    if (inHouse)
        *inHouse = in;
    if (checkedOut)
        *checkedOut = out;
}

// Checks out just the room that is current in the grid; the button for the whole team runs the
// same method with true.
void TfrmJieZhang::tbnTuanDuiRoomJieZhangClick()
{
    if (!RoomsOpen())
        return ShowBalloon(Button("tbnTuanDuiJieSuan"), QStringLiteral("请先结算费用。    "));
    CheckOutTeam(false);
}

void TfrmJieZhang::tbnTuanDuiAllJieZhangClick()
{
    if (!RoomsOpen())
        return ShowBalloon(Button("tbnTuanDuiJieSuan"), QStringLiteral("请先结算费用."));
    CheckOutTeam(true);
}

// Checks out one room or the whole team in the same order as a single stay: collect the rooms,
// compare them with the settled bill, ask, log in, check the right, store. What follows depends on
// how many rooms are still in house.
void TfrmJieZhang::CheckOutTeam(bool wholeTeam)
{
    TJzStyle style;
    if (!TakeStyle(ComboTuanDuiJzStyle, style))
        return;
    WorkTeam.LoadFromDataSet(tbtuanduihuiyidengji.get());
    // Set after LoadFromDataSet, which would otherwise put the stored style back over the one the
    // clerk chose.
    WorkTeam.jzStyle = style.JzStyle;
    m_teamRooms.Clear();
    if (wholeTeam) {
        // For the whole team no stay and no time are passed; the single room below comes with its
        // row and the time in the picker.
        m_desk.FillTeamRoomList(WorkTeam, nullptr, QDateTime(), Operator(), m_teamRooms);
    } else {
        TRoomOption stay;
        stay.LoadFromDataSet(tbzhusudengji.get());
        m_desk.FillTeamRoomList(WorkTeam, &stay, TuanDuiDtPicker->DateTime(), Operator(), m_teamRooms);
    }
    // What another desk did to the rooms or the team since they were settled refuses the check-out before
    // anything is asked.
    if (!TeamRefusedMeanwhile([this] { m_desk.CheckTeamAsSettled(WorkTeam, m_teamRooms); }))
        return;
    const QString text = m_desk.TeamConfirmText(WorkTeam, style, m_teamRooms, wholeTeam);
    if (!QvAsk(text, TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    if (!ConfirmLogin() || !g_LoginUser.IsLoggedIn())
        return;
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeJieZhang"), QStringLiteral("旅客结帐")))
        return;
    if (!TeamRefusedMeanwhile([this] { m_desk.CheckOutTeamRooms(WorkTeam, m_teamRooms, Operator()); }))
        return;
    int left = 0;
    // Shows the rooms that remain and brings back their number, which decides whether the page is
    // emptied and what the notice says.
    RefreshTeamRooms(WorkTeam.Tuandui_id, &left);
    const QString note = m_desk.LockPhones(m_teamRooms);
    // With the last room gone the team is finished, so the page goes back to having no team
    // chosen. WorkTeam and m_teamRooms stay filled, as the notice and the bill below use them.
    if (left == 0) {
        lblRoomCnt->clear();
        lblJzCnt->clear();
        lblWjzCnt->clear();
        ComboTuanDuiJzStyle->setCurrentIndex(-1);
        tbzhusudengji->Close();
        tbtuanduihuiyidengji->Close();
        SetPickerNow(TuanDuiDtPicker, dmConnect->GetServerTime()); // no team's time stays behind
    }
    QvTell(TJieZhangLogic::TeamCheckedOutMessage(WorkTeam, m_teamRooms, left, note), TqvMsgIcon::Information);
    if (ShowTeamBill) {
        // The window can be closed, and with WA_DeleteOnClose deleted, while the bill is shown.
        // The QPointer is then null, and touching EditRoomNum would reach into freed memory.
        QPointer<TfrmJieZhang> self(this);
        ShowTeamBill(WorkTeam.Tuandui_id, this);
        if (!self)
            return;
    }
    // Empties the room search for the next room; EditRoomNumChange ignores an empty text, so the
    // grid does not move.
    EditRoomNum->clear();
}

// The team's counterpart of RefusedMeanwhile. A moved bill closes just the rooms, so the team
// stays chosen and can be settled again at once; after another error the rooms are read again as
// they now stand and the error goes on to the caller.
bool TfrmJieZhang::TeamRefusedMeanwhile(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const ESettledBillMoved &e) {
        // The team's bill moved after it was settled: nothing was stored; the rooms close so that the
        // team is settled again before a check-out. The notice says what changed.
        tbzhusudengji->Close();
        QvTell(e.Message(), TqvMsgIcon::Warning);
        return false;
    } catch (const Exception &) {
        RefreshTeamRooms(WorkTeam.Tuandui_id);
        throw;
    }
}

void TfrmJieZhang::tbnTuanDuiQiTaShouFeiClick()
{
    if (!g_LoginUser.IsLoggedIn() && !ConfirmLogin())
        return;
    if (!RoomsOpen())
        return ShowBalloon(Button("tbnTuanDuiJieSuan"), QStringLiteral("请先结算费用。  "));
    TRoomOption stay;
    stay.LoadFromDataSet(tbzhusudengji.get());
    HotelWindowLinks().ShowFrmLvKeXiaoFei(this, stay);
    // A full settling, not just a reread, so the new charge enters the room's sums and the team's
    // totals.
    tbnTuanDuiJieSuanClick();
}

void TfrmJieZhang::tbntdYaJinJiLuClick()
{
    if (!g_LoginUser.IsLoggedIn() && !ConfirmLogin())
        return;
    if (!RoomsOpen())
        return ShowBalloon(Button("tbnTuanDuiJieSuan"), QStringLiteral("请先结算费用.    "));
    TRoomOption stay;
    stay.LoadFromDataSet(tbzhusudengji.get());
    // The lower left corner of the totals grid in screen coordinates. The rectangle passed on has
    // no size of its own and so gives just the position.
    const QPoint at = DBGridEhTuanDuiXiaoFei->mapToGlobal(QPoint(0, DBGridEhTuanDuiXiaoFei->height()));
    const QRect place(at, QSize());
    HotelWindowLinks().ShowFrmYaJinJiLu(this, stay, &place);
    tbnTuanDuiJieSuanClick();
}

void TfrmJieZhang::tbnTuanDuiMemoClick()
{
    if (!TeamOpen())
        return ShowBalloon(Button("tbnTuanDuiJieSuan"), QStringLiteral("请先结算费用.    "));
    TTuanDuiInfo team;
    team.LoadFromDataSet(tbtuanduihuiyidengji.get());
    HotelWindowLinks().EditTeamMemo(this, team);
    // Reads the team's row again so that the memo on the page is the stored one; this also sets
    // the style box back to the style stored with the team.
    LoadTeam(team);
    RefreshTeamRooms(team.Tuandui_id);
}

// The current room of the team's settled rooms at the page's check-out time; false (with the balloon at
// "结算费用") while the rooms are not settled.
bool TfrmJieZhang::TeamRoomAtPickerTime(TRoomOption &stay, const QString &refusal)
{
    if (!RoomsOpen()) {
        ShowBalloon(Button("tbnTuanDuiJieSuan"), refusal);
        return false;
    }
    stay.LoadFromDataSet(tbzhusudengji.get());
    // Replaces the time in the row's copy by the one in the picker, so that the room, team and
    // call windows refer to the time shown on the page.
    stay.jzTime = TuanDuiDtPicker->DateTime();
    return true;
}

void TfrmJieZhang::tbnTuanDuiChaXunHuaDanClick()
{
    TRoomOption stay;
    if (TeamRoomAtPickerTime(stay, QStringLiteral("请先结算费用.    ")))
        ShowStayCalls(stay, TimeTyped(TuanDuiDtPicker));
}

void TfrmJieZhang::tbnTdRoomInfoClick()
{
    TRoomOption stay;
    if (!TeamRoomAtPickerTime(stay, QStringLiteral("请先结算费用。   ")))
        return;
    HotelWindowLinks().ShowRoomHint(stay, true, BelowLeft(Button("tbnTdRoomInfo")));
}

void TfrmJieZhang::tbnTeamInfoClick()
{
    TRoomOption stay;
    if (!TeamRoomAtPickerTime(stay, QStringLiteral("请先结算费用。   ")))
        return;
    HotelWindowLinks().ShowTeamHint(stay, true, BelowLeft(Button("tbnTeamInfo")));
}

void TfrmJieZhang::btnSelTdJzStyleClick()
{
    m_styles.SetItemIndex(ComboTuanDuiJzStyle->currentIndex());
    HotelWindowLinks().SelectCheckoutStyle(this, m_styles, BelowLeft(ComboTuanDuiJzStyle));
    ReloadStyles();
    ComboTuanDuiJzStyle->setCurrentIndex(m_styles.ItemIndex);
}

// Moves to the first room that begins with the typed text: "80" goes to 801 if that is the first
// match. It searches the rows already open and reads nothing new; without a settled team or text
// it does nothing.
void TfrmJieZhang::EditRoomNumChange()
{
    if (!RoomsOpen() || EditRoomNum->text().isEmpty())
        return;
    tbzhusudengji->Locate(QStringLiteral("RoomNum"), EditRoomNum->text(), loCaseInsensitive | loPartialKey);
}

// ---------------------------------------------------------------- openers

TfrmJieZhang *FrmJieZhang()
{
    return frmJieZhang;
}

// Shows the window already open or makes a new one. An open window keeps its page and contents,
// but its caller becomes the window that asked last.
TfrmJieZhang *ShowFrmJieZhang(QWidget *owner)
{
    if (!frmJieZhang)
        frmJieZhang = new TfrmJieZhang(owner);
    frmJieZhang->SetCaller(owner);
    frmJieZhang->show();
    frmJieZhang->raise();
    return frmJieZhang;
}

// Opens the check-out for one room and settles it. Null means that the operator lacks the right. A
// window open on the team page is just brought to the front, so work begun there is not lost.
TfrmJieZhang *ShowFrmJieZhangForRoom(QWidget *owner, const TRoomOption &stay)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeJieZhang"), QStringLiteral("旅客结帐")))
        return nullptr;
    if (!frmJieZhang)
        frmJieZhang = new TfrmJieZhang(owner, stay);
    if (!frmJieZhang)
        throw Exception(QStringLiteral("创建结账信息窗口失败。"));
    frmJieZhang->SetCaller(owner);
    frmJieZhang->show();
    frmJieZhang->raise();
    TfrmJieZhang *f = frmJieZhang;
    if (f->PageControl1->currentWidget() != f->PageControl1->widget(0))
        return f; // an open window keeps its page
    const int index = f->ComboBoxSanKeRoom->findText(stay.RoomNum.trimmed());
    f->ComboBoxSanKeRoom->setCurrentIndex(index);
    // The room is not in the list of the box, so its number is entered as text; the settling below
    // then finds the stay or says that there is none.
    if (index < 0)
        f->ComboBoxSanKeRoom->setEditText(stay.RoomNum.trimmed());
    RunGuarded(f, [f] {
        // Called directly because currentTextChanged does not fire if the room was already in the
        // box; the stay and the time have to be renewed in that case too.
        f->ComboBoxSanKeRoomChange();
        f->tbnSanKeJieSuanClick();
    });
    return f;
}

// The same for a team, on the second page. A window open on the individual page is raised and
// returned without loading the team.
TfrmJieZhang *ShowFrmJieZhangForTeam(QWidget *owner, const TTuanDuiInfo &team)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeJieZhang"), QStringLiteral("旅客结帐")))
        return nullptr;
    if (!frmJieZhang)
        frmJieZhang = new TfrmJieZhang(owner, team);
    if (!frmJieZhang)
        throw Exception(QStringLiteral("创建结账信息窗口失败。"));
    frmJieZhang->SetCaller(owner);
    frmJieZhang->show();
    frmJieZhang->raise();
    TfrmJieZhang *f = frmJieZhang;
    if (f->PageControl1->currentWidget() != f->PageControl1->widget(1))
        return f;
    // The team is captured by reference, so the work has to run before this function returns;
    // LoadTeam copies it into WorkTeam for later use.
    RunGuarded([f, &team] {
        f->LoadTeam(team);
        f->tbnTuanDuiJieSuanClick();
    });
    QCoreApplication::processEvents();
    return f;
}
