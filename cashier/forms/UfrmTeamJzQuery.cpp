/*
 * Finds checked-out teams by the check-out time of their rooms and part of their name, and shows
 * the chosen team with its rooms. BitBtnQueryClick opens the team query; moving in it runs
 * TeamScrolled, which fills the edit fields and counts and then opens the room query through
 * OpenTeamRooms. The team number in m_team links the two queries, and 0 stands for no team. The
 * room commands first load the current row into m_stay, then pass it or the team to a report or
 * dialog. A change of the search fields closes both queries, so old results do not stand beside
 * new conditions.
 */
#include "cashier/forms/UfrmTeamJzQuery.h"

#include "cashier/UJieZhangLogic.h"
#include "cashier/UJzRecords.h"
#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/UfrmBuZhang.h"
#include "cashier/forms/UfrmFuKuanJiLu.h"
#include "cashier/forms/ui_UfrmTeamJzQuery.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpJieZhangJiLu.h"
#include "reports/UpLvKeInfo.h"
#include "reports/UpYaJinJiLu.h"
#include "reports/UpfrmTuanDuiJieZhangJiLu.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>

namespace {

// Refers to the window opened last. A QPointer turns null by itself when its widget is deleted.
QPointer<TfrmTeamJzQuery> frmTeamJzQuery;

// Serves twice: as the columns of the room grid, and as the list of field names that OpenTeamRooms
// accepts for sorting. A column added here must therefore be a real field of the checked-out rooms
// table.
constexpr TqvColumnSpec kTeamQueryRoomColumns[] = {{"djlsh", "流水号", 60, colSortUp},
                                                   {"RoomNum", "房间号", 70},
                                                   {"LvKeName", "姓名", 90},
                                                   {"djTime", "登记时间", 140},
                                                   {"jzTime", "结帐时间", 140},
                                                   {"RentStyle", "出租方式", 70},
                                                   {"zsDays", "住宿天数或钟点数", 110},
                                                   {"zsFei", "住宿费", 90},
                                                   {"dhFei", "电话费", 80},
                                                   {"hfFei", "换房费", 80},
                                                   {"qtFei", "其它收费", 80},
                                                   {"jzMoney", "结帐金额", 90},
                                                   {"djYuan", "登记员", 80},
                                                   {"jzYuan", "结帐操作员", 80}};
// Each name is used both as a field of the team query and, with "Edit" in front, as the object
// name of a line edit: "RenShu" fills "EditRenShu". Renaming a widget in the form breaks the pair
// silently, as TeamScrolled skips what it cannot find.
const char *const kTeamEdits[] = {"JDDX",          "djTime",   "LeaveDate", "jddxPhone", "RenShu",   "JieDaiRen",
                                  "AgreementCode", "ToWhere",  "jzFuZeRen", "jzStyle",   "jzDanWei", "FromWhere",
                                  "jddxEmail",     "lxDanWei", "lxRen",     "lxPhone",   "lxEmail"};

} // namespace

TfrmTeamJzQuery::TfrmTeamJzQuery(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmTeamJzQuery>())
{
    ui->setupUi(this);
    // The window deletes itself when closed, so a pointer to it must not be kept beyond that;
    // FrmTeamJzQuery goes through a QPointer for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    ComboBoxJDDX = ui->ComboBoxJDDX;
    DateFrom = ui->DateFrom;
    DateTo = ui->DateTo;
    DBGridJDDX = ui->DBGridJDDX;
    DBGridEhRooms = ui->DBGridEhRooms;

    qryTeamJzJiLu = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsTeamJzJiLu = std::make_unique<TDataSource>(qryTeamJzJiLu.get());
    qryLvKeJzJiLu = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsLvKeJzJiLu = std::make_unique<TDataSource>(qryLvKeJzJiLu.get());
    qryTeamJzJiLu->AfterScroll = [this](TDataSet *) { RunGuarded([this] { TeamScrolled(); }); };
    // Runs at each opening of the room query, so captions and money formats are set again after a
    // change of team or sort order. A money field missing from the result is passed over.
    qryLvKeJzJiLu->AfterOpen = [](TDataSet *ds) {
        SetStayFieldCaptions(ds);
        for (const char *m : {"zsFei", "dhFei", "hfFei", "qtFei", "jzMoney"})
            if (TField *f = ds->FindField(QString::fromLatin1(m)))
                f->SetDisplayFormat(QStringLiteral("￥##########0.00"));
    };

    DBGridJDDX->SetReadOnly(true);
    DBGridJDDX->SetOptions((DBGridJDDX->Options() | dgRowSelect) & ~dgEditing);
    static constexpr TqvColumnSpec teams[] = {{"JDDX", "接待对象", 150}, {"Tuandui_id", "团队编号", 70}};
    AddGridColumns(DBGridJDDX, teams);
    DBGridJDDX->SetDataSource(dsTeamJzJiLu.get());
    DBGridEhRooms->SetReadOnly(true);
    DBGridEhRooms->SetOptions((DBGridEhRooms->Options() | dgRowSelect) & ~dgEditing);
    DBGridEhRooms->SetOptionsEh(DBGridEhRooms->OptionsEh() | dghAutoSortMarking);
    AddGridColumns(DBGridEhRooms, kTeamQueryRoomColumns);
    DBGridEhRooms->OnDrawColumnCell = StayGridDrawColumnCell;
    DBGridEhRooms->SetDataSource(dsLvKeJzJiLu.get());
    // A click on a title does not sort the loaded rows: the query is opened again with the marked
    // column in its ORDER BY.
    DBGridEhRooms->OnTitleClick = [this](TColumnEh *) { RunGuarded([this] { OpenTeamRooms(); }); };
    // Extra width or height is shared 1 to 3: of 400 more pixels the first pane takes 100 and the
    // second 300.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 3);
    ui->StatusBarTuanDui->addWidget(new QLabel(QStringLiteral("团队数："), this));
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBarTuanDui->addWidget(count, 1);

    // Today comes from the database server, so a wrong clock on the workstation does not shift the
    // default search period.
    const QDate today = dmConnect->GetServerTime().date();
    DateFrom->setDate(today);
    DateTo->setDate(today);
    for (QLabel *l : {ui->LblRoomCount, ui->LblJzCount, ui->LblZzCount})
        l->clear();
    FillJDDXList();
    // Adding items to an empty combo box selects the first one, which would narrow the first
    // search to that name. The text is therefore cleared after the list is filled.
    ComboBoxJDDX->setEditText(QString());
    ui->PageControlTuanduiInfo->setCurrentIndex(0);

    // Connected after the start values are set, so that filling the form does not run
    // CloseResults. From here on a change of name or date empties both lists until the next query.
    connect(ComboBoxJDDX, &QComboBox::currentTextChanged, this, [this] { CloseResults(); });
    connect(DateFrom, &QDateEdit::dateChanged, this, [this] { CloseResults(); });
    connect(DateTo, &QDateEdit::dateChanged, this, [this] { CloseResults(); });
    BindCommands();
    AttachRoomPopup();
    CreateTraceInfo(this);
}

void TfrmTeamJzQuery::BindCommands()
{
    // A command on the chosen room of the team: refused while the team shows no rooms.
    const auto onRoom = [this](std::function<void()> work) -> TqvActionHandler {
        // Check, load, then work is the required order: the check throws while there is no room,
        // so the work never sees an unfilled m_stay. The returned handler holds its own copy of
        // work, because the one passed in is gone once BindCommands ends.
        return [this, work](QWidget *) {
            CheckRoomsNotEmpty();
            LoadCurrentRoom();
            work();
        };
    };
    BindButtons(this,
                {
                    {"BitBtnQuery", "", "", [this](QWidget *) { BitBtnQueryClick(); }},
                    {"BitBtnModifyTdMemo", "", "", [this](QWidget *) { BitBtnModifyTdMemoClick(); }},
                    {"ToolButtonTuanDuiJiLu", "", "", onRoom([this] {
                         // The team's totals are brought up to date (and saved) before its statement prints.
                         m_team.LoadFromDataSet(qryTeamJzJiLu.get());
                         {
                             // The inner block ends the wait cursor before the preview opens.
                             TqvWaitCursor wait;
                             TJieZhangLogic().SettleTeam(m_team, dmConnect->GetServerTime());
                         }
                         const int teamId = m_team.Tuandui_id;
                         PreviewTuanDuiJieZhangJiLu(this, &teamId);
                     })},
                    {"tbnTuanduiInfo", "", "", onRoom([this] {
                         // Maps the lower left corner of the button to the screen, so the hint
                         // opens right beneath it.
                         HotelWindowLinks().ShowCheckedOutHint(
                             m_stay, 1, ui->tbnTuanduiInfo->mapToGlobal(QPoint(0, ui->tbnTuanduiInfo->height())));
                     })},
                    {"ToolButtonFangJianJiLu", "", "", onRoom([this] { PreviewJieZhangJiLu(m_stay.djlsh, this); })},
                    {"tbnYaJinJiLu", "", "", onRoom([this] { PreviewYaJinJiLu(this, m_stay, 0); })},
                    {"ToolButtonLvKeZiLiao", "", "", onRoom([this] { PreviewLvKeInfo(this, m_stay.djlsh, 1); })},
                    {"tbnHuanFangJiLu", "", "", onRoom([this] { PreviewHuanFangJiLuBiao(this, m_stay); })},
                    {"tbnXiaoFeiMingXi", "", "", onRoom([this] { tbnXiaoFeiMingXiClick(); })},
                    {"tbnChongZhang", "", "", onRoom([this] {
                         ShowFrmBuZhang(this, m_stay);
                         // Read again after the dialog returns, so that the grid shows the room's
                         // records as they are stored now.
                         RefreshDataSet(qryLvKeJzJiLu.get());
                     })},
                    {"tbnFuKuanJiLu", "", "", onRoom([this] { ShowFrmFuKuanJiLu(this, m_stay); })},
                    {"tbnReward", "", "", onRoom([this] { HotelWindowLinks().ShowFrmRewardApply(this, m_stay); })},
                    {"ToolButtonClose", "", "", [this](QWidget *) { close(); }},
                });
}

void TfrmTeamJzQuery::AttachRoomPopup()
{
    // The rooms' pop-up menu: the buttons of the team's tool bar, a separator at each of its lines.
    AttachControlPopup(this, {DBGridEhRooms}, QStringLiteral("PopupMenu1"), [this] {
        // Limited to direct children, so that widgets nested inside a tool bar button do not
        // become menu entries of their own.
        return ui->ToolBarTuanDui->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    });
}

TfrmTeamJzQuery::~TfrmTeamJzQuery()
{
    // The grids outlive the data sources, which are members, and so are detached first.
    // AfterScroll is removed before the queries close, because TeamScrolled would otherwise fill
    // controls and open rooms in a window being destroyed.
    DBGridEhRooms->SetDataSource(nullptr);
    DBGridJDDX->SetDataSource(nullptr);
    qryTeamJzJiLu->AfterScroll = nullptr;
    qryLvKeJzJiLu->Close();
    qryTeamJzJiLu->Close();
    // A newer window may have taken the variable over; then it must keep pointing there.
    if (frmTeamJzQuery == this)
        frmTeamJzQuery = nullptr;
}

void TfrmTeamJzQuery::FillJDDXList()
{
    // Offers the names of teams whose djTime lies within the last 365 days by the server's clock.
    // Older names can still be typed, as the search itself does not use this list.
    const QDateTime now = dmConnect->GetServerTime();
    TqvSqlParams p;
    p.Add(QStringLiteral("fromtime"), now.addDays(-365), ftDateTime).Add(QStringLiteral("totime"), now, ftDateTime);
    QStringList names;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct JDDX from %1 "
                                           " where djTime between :fromtime and :totime  order by JDDX asc ")
                                .arg(QLatin1String(teamschema::kCheckedOut)),
                            QStringLiteral("JDDX"), names, p);
    names.removeDuplicates();
    ComboBoxJDDX->clear();
    ComboBoxJDDX->addItems(names);
}

// Closes the rooms before the teams they belong to and clears the team count.
void TfrmTeamJzQuery::CloseResults()
{
    qryLvKeJzJiLu->Close();
    qryTeamJzJiLu->Close();
    if (auto *l = findChild<QLabel *>(QStringLiteral("StatusPanel1")))
        l->clear();
}

void TfrmTeamJzQuery::BitBtnQueryClick()
{
    const QString name = ComboBoxJDDX->currentText().trimmed();
    TqvWaitCursor wait;
    qryLvKeJzJiLu->Close();
    qryTeamJzJiLu->Close();
    // A team is found when at least one of its checked-out rooms has a jzTime in the period; the
    // team's own times play no part. The condition Tuandui_id > 0 leaves out rooms without a team,
    // and the IN list returns a team once however many of its rooms match.
    qryTeamJzJiLu->SQL.SetText(
        QStringLiteral(" select * from %1 "
                       " where  Tuandui_id in  ("
                       "  select distinct lvke.Tuandui_id  from %2 lvke "
                       "   where lvke.Tuandui_id > 0 "
                       "     and lvke.jzTime between :fromtime and :totime "
                       " ) and JDDX  like :jddx ")
            .arg(QLatin1String(teamschema::kCheckedOut), QLatin1String(stayschema::kCheckedOut)) +
        LikeEscapeClause() + QStringLiteral(" order by Tuandui_id "));
    // The period covers whole days. With the same date in both fields, say 5 March, it runs from
    // 00:00:00 to 23:59:59 of that day.
    qryTeamJzJiLu->Parameters.ParamByName(QStringLiteral("fromtime"))
        ->SetAsDateTime(QDateTime(DateFrom->date(), QTime(0, 0)));
    qryTeamJzJiLu->Parameters.ParamByName(QStringLiteral("totime"))
        ->SetAsDateTime(QDateTime(DateTo->date(), QTime(23, 59, 59)));
    qryTeamJzJiLu->Parameters.ParamByName(QStringLiteral("jddx"))->SetAsString(LikeContains(name));
    qryTeamJzJiLu->Open();
    if (auto *l = findChild<QLabel *>(QStringLiteral("StatusPanel1")))
        l->setText(QString::number(qryTeamJzJiLu->RecordCount()));
    // Called directly as well, so that a search without a hit also empties the details of the team
    // shown before.
    TeamScrolled();
}

// Brings the detail side in line with the current team row. It also serves the case of no row:
// then the edit fields and the memo are emptied and the team number becomes 0.
void TfrmTeamJzQuery::TeamScrolled()
{
    const bool have = qryTeamJzJiLu->Active() && !qryTeamJzJiLu->IsEmpty();
    for (const char *name : kTeamEdits) {
        auto *edit = findChild<QLineEdit *>(QStringLiteral("Edit") + QLatin1String(name));
        TField *f = have ? qryTeamJzJiLu->FindField(QLatin1String(name)) : nullptr;
        if (edit)
            edit->setText(f ? f->DisplayText().trimmed() : QString());
    }
    TField *memo = have ? qryTeamJzJiLu->FindField(QStringLiteral("strMemo")) : nullptr;
    ui->MemostrMemo->setPlainText(memo ? memo->AsString() : QString());
    // Only the number is taken here. Commands that need the rest of the team load m_team in full
    // from the query just before they use it.
    m_team.Tuandui_id = have ? qryTeamJzJiLu->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger() : 0;
    if (m_team.Tuandui_id == 0) {
        qryLvKeJzJiLu->Close();
        for (QLabel *l : {ui->LblRoomCount, ui->LblJzCount, ui->LblZzCount})
            l->clear();
        return;
    }
    // The total is the sum of rooms already checked out and rooms still in house: 5 out and 2 in
    // show as 7, 5 and 2. The grid below lists just the 5.
    const int out = CountTeamCheckedOutRooms(m_team.Tuandui_id);
    const int in = CountTeamInHouseRooms(m_team.Tuandui_id);
    ui->LblRoomCount->setText(QString::number(out + in));
    ui->LblJzCount->setText(QString::number(out));
    ui->LblZzCount->setText(QString::number(in));
    OpenTeamRooms();
}

void TfrmTeamJzQuery::OpenTeamRooms()
{
    // A click on a column title gets here without a chosen team too, and then there is nothing to
    // load.
    if (m_team.Tuandui_id == 0)
        return;
    // The sort field becomes part of the SQL text, since a column cannot be a parameter. For that
    // reason a name is accepted only if kTeamQueryRoomColumns has it: RoomNum gives "order By
    // RoomNum", while an unknown name falls back to djlsh.
    QString sort = GetSortFieldName(DBGridEhRooms, QStringLiteral("djlsh"));
    if (!FindColumnSpec(kTeamQueryRoomColumns, sort))
        sort = QStringLiteral("djlsh");
    qryLvKeJzJiLu->Close();
    // No date condition here: the team's checked-out rooms are listed even when their jzTime lies
    // outside the period searched.
    qryLvKeJzJiLu->SQL.SetText(QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id "
                                              " order By ")
                                   .arg(QLatin1String(stayschema::kCheckedOut)) +
                               sort);
    qryLvKeJzJiLu->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(m_team.Tuandui_id);
    qryLvKeJzJiLu->Open();
}

// Stops a command by throwing, so callers need no result to test; code after the call can rely on
// an open room query with a current row.
void TfrmTeamJzQuery::CheckRoomsNotEmpty()
{
    if (!qryLvKeJzJiLu->Active() || qryLvKeJzJiLu->IsEmpty())
        throw Exception(QStringLiteral("请先查询结帐记录。"));
}

void TfrmTeamJzQuery::LoadCurrentRoom()
{
    // Emptied first, so that no value of the room chosen before can remain in m_stay.
    m_stay.Clear();
    m_stay.LoadFromDataSet(qryLvKeJzJiLu.get());
}

// Although started through a room command, this lists the consumption of the whole team: the
// condition names Tuandui_id and m_stay is not used.
void TfrmTeamJzQuery::tbnXiaoFeiMingXiClick()
{
    const QString jddx = qryTeamJzJiLu->FieldByName(QStringLiteral("JDDX"))->AsString().trimmed();
    Option.ConditionText =
        QStringLiteral(" 接待对象=") + jddx + QStringLiteral(" ，团队编号=") + QString::number(m_team.Tuandui_id);
    // Option lives as long as the window, so the parameters of the previous call must go before
    // new ones are added. The name added here has to match the :Tuandui_id in Condition. For team
    // 12 the heading ends in 12 and the parameter carries 12.
    Option.Params().Clear();
    Option.Params().Add(QStringLiteral("Tuandui_id"), m_team.Tuandui_id, ftInteger);
    Option.Condition = QStringLiteral(" Tuandui_id = :Tuandui_id ");
    PreviewXiaoFeiMingXiList(this, Option);
}

void TfrmTeamJzQuery::BitBtnModifyTdMemoClick()
{
    // Not wrapped as a room command, as it needs no m_stay, so it makes the check itself. The
    // right is tested before the team is loaded, and without it nothing is opened.
    CheckRoomsNotEmpty();
    if (!g_LoginUser.CheckRight(QStringLiteral("NJieZhangJiLuGuanLi"), QStringLiteral("结帐记录管理")))
        return;
    m_team.LoadFromDataSet(qryTeamJzJiLu.get());
    HotelWindowLinks().EditCheckedOutTeamMemo(this, m_team);
    // The team query is read again so that the memo shows the stored text.
    RefreshDataSet(qryTeamJzJiLu.get());
}

// Each call creates another window; earlier ones stay open, and FrmTeamJzQuery then returns the
// newest.
TfrmTeamJzQuery *ShowFrmTeamJzQuery(QWidget *mainWindow)
{
    auto *w = new TfrmTeamJzQuery(mainWindow);
    frmTeamJzQuery = w;
    SetAsMDIChildForm(w);
    return w;
}

// Null before the first window and after the newest one has closed, even if an older one is still
// open.
TfrmTeamJzQuery *FrmTeamJzQuery()
{
    return frmTeamJzQuery;
}
