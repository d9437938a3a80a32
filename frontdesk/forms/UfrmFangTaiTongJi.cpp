/*
 * Shows a window with the room counts per room level and starts the room reports from its buttons.
 * Refresh has the statistics built into a work table, then opens a read-only query on it that
 * feeds the grid. The reports build on the same statistics, so RunReport refreshes after a
 * preview. The window either stands alone or is placed into another window's page, and m_host
 * records which window its commands belong to. The constructor only wires things up; the rows
 * arrive with Refresh.
 */
#include "frontdesk/forms/UfrmFangTaiTongJi.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/ui_UfrmFangTaiTongJi.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UReportFangTai.h"
#include "reports/URoomReportParts.h"
#include "reports/UpFangTaiTongJi.h"
#include "reports/UpReportKongFang.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The counts per room level, summed in the footer.
constexpr TqvColumnSpec kRoomCountColumns[] = {{"kfDengJi", "客房等级", 110},
                                               {"RoomCnt", "房间数", 60, colSum},
                                               {"ZaiZhuCnt", "在住房间|房间数", 60, colSum},
                                               {"SanKeCnt", "在住房间|散客房间", 70, colSum},
                                               {"TuanDuiCnt", "在住房间|团队房间", 70, colSum},
                                               {"ZiYongCnt", "自用房", 60, colSum},
                                               {"RepairCnt", "维修房", 60, colSum},
                                               {"WaitCleanCnt", "待清洁", 60, colSum},
                                               {"EmptyCnt", "空房", 60, colSum},
                                               {"TodayYdJieZhangCnt", "今日预计结帐", 90, colSum},
                                               {"TodayYdArrivedCnt", "今日预计到达", 90, colSum}};
// A QPointer becomes null by itself when the window is destroyed, so the next ShowFrmFangTaiTongJi
// builds a new one instead of using a dangling pointer.
QPointer<TfrmFangTaiTongJi> g_frmFangTaiTongJi;

// Column field -> room state whose board colours the cells take.
int StateOfColumn(const QString &field)
{
    // Pairs a count column with the state number that GetStateColor and GetStateFontColor take:
    // RepairCnt gives 3, EmptyCnt gives 0. Columns such as RoomCnt give -1 and keep the grid's own
    // colours. Since 0 is a real state, callers must test for a negative result, not for zero.
    static const struct {
        const char *name;
        int state;
    } kColumns[] = {{"SanKeCnt", 1},  {"TuanDuiCnt", 2},   {"ZiYongCnt", 4},
                    {"RepairCnt", 3}, {"WaitCleanCnt", 5}, {"EmptyCnt", 0}};
    for (const auto &c : kColumns)
        if (field.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.state;
    return -1;
}
} // namespace

// The data source is built from the query's pointer. Members are initialised in declaration order,
// so the class must declare the query ahead of the data source.
TfrmFangTaiTongJi::TfrmFangTaiTongJi(QWidget *owner)
    : QWidget(owner, Qt::Window), adoRoomStateTongJi(std::make_unique<TADOQuery>(dmConnect->ADOConnection.get())),
      dsRoomStateTongJi(std::make_unique<TDataSource>(adoRoomStateTongJi.get())),
      ui(std::make_unique<Ui::TfrmFangTaiTongJi>())
{
    ui->setupUi(this);
    // Closing the window destroys it, which also runs the destructor's clean-up of the work table.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window is its own host until PlaceInto names another.
    m_host = this;
    // Comes first because SetUpGrid uses the grid pointer that is set here.
    TakeControls();
    SetUpStatusBar();
    SetUpGrid();
    BindCommands();
    CreateTraceInfo(this);
}

void TfrmFangTaiTongJi::TakeControls()
{
    DBGridEhFtTongJi = ui->DBGridEhFtTongJi;
    tbnRefresh = ui->tbnRefresh;
    tbnFangTaiTongJi = ui->tbnFangTaiTongJi;
    tbnFangTaiReport = ui->tbnFangTaiReport;
    tbnEmptyRoomReport = ui->tbnEmptyRoomReport;
    tbnClose = ui->tbnClose;
}

void TfrmFangTaiTongJi::SetUpStatusBar()
{
    StatusTimeLabel = new QLabel(QStringLiteral("刷新时间"), ui->StatusBarRoomSumTime);
    StatusTime = new QLabel(ui->StatusBarRoomSumTime);
    StatusTime->setObjectName(QStringLiteral("StatusTime"));
    StatusTime->setMinimumWidth(160);
    ui->StatusBarRoomSumTime->addWidget(StatusTimeLabel);
    ui->StatusBarRoomSumTime->addWidget(StatusTime, 1);
}

void TfrmFangTaiTongJi::SetUpGrid()
{
    adoRoomStateTongJi->LockType = ltReadOnly;
    // Set before the first Open, so that it runs for each result Refresh loads.
    adoRoomStateTongJi->AfterOpen = [](TDataSet *ds) { SetRoomStatisticsTexts(ds); };
    TDBGridEh *grid = DBGridEhFtTongJi;
    grid->SetDataSource(dsRoomStateTongJi.get());
    grid->SetOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    AddGridColumns(grid, kRoomCountColumns);
    grid->SetFooterRowCount(1);
    grid->SetFooterColor(clMoneyGreen);
    grid->SumList().SetActive(true);
    grid->OnGetCellParams = [](TDBGridEh *, TColumnEh *column, TqvFont &font, TColor &background,
                               TGridDrawState state) {
        // Tested first and left early, so a selected row looks the same across all its columns,
        // whatever state colours they have.
        if (state & gdSelected) {
            background = clHighlight;
            font.Color = clWhite;
            return;
        }
        const int s = column ? StateOfColumn(column->FieldName()) : -1;
        if (s < 0 || !dmtolq)
            return;
        // Read from the shared record whenever a cell is drawn, so changed board colours appear at
        // the next repaint without a new query.
        background = dmtolq->FangTaiColor().GetStateColor(s);
        font.Color = dmtolq->FangTaiColor().GetStateFontColor(s);
    };
}

void TfrmFangTaiTongJi::BindCommands()
{
    BindButtons(this, {{"tbnRefresh", "", "", [this](QWidget *) { Refresh(); }, 37},
                       {"tbnFangTaiTongJi", "", "",
                        [this](QWidget *) { RunReport([this] { PreviewFangTaiTongJi(HostForm(), StatTime); }); }, 17},
                       {"tbnFangTaiReport", "", "",
                        [this](QWidget *) { RunReport([this] { PreviewReportFangTai(HostForm()); }); }, 15},
                       {"tbnEmptyRoomReport", "", "",
                        [this](QWidget *) { RunReport([this] { PreviewReportKongFang(HostForm()); }); }, 15},
                       {"tbnClose", "", "", [this](QWidget *) { tbnCloseClick(); }, 6}});
    PopupMenu1 = AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] { return QList<QWidget *>{ui->CoolBar1}; });
}

TfrmFangTaiTongJi::~TfrmFangTaiTongJi()
{
    // The grid is a child widget, which Qt deletes only after this class's own members are gone.
    // Detaching it keeps it from pointing at a destroyed data source.
    DBGridEhFtTongJi->SetDataSource(nullptr);
    adoRoomStateTongJi->Close();
    try {
        // Comes after the query is closed, so that the grid no longer reads the table being
        // dropped. The manager can be null, and an exception must not leave a destructor.
        if (FangJianInfo.TmpTableMgr)
            FangJianInfo.TmpTableMgr->DropAll();
    } catch (...) {
        // The work table goes with the connection at the latest.
    }
}

// Refresh runs whether or not the preview succeeded, because a preview that failed midway may
// already have changed the statistics.
void TfrmFangTaiTongJi::RunReport(const std::function<void()> &preview)
{
    // The reports rebuild the statistics on the shared query: the window's own are built again afterwards.
    RunGuarded(preview);
    Refresh();
}

// Rebuilds the statistics and reloads the grid. The time is cleared first, so after a failed build
// the status bar shows none, while the query is left as it was.
void TfrmFangTaiTongJi::Refresh()
{
    StatusTime->clear();
    QDateTime day;
    if (!RunGuarded([&] { roomrpt::BuildStatisticsOrTell(FangJianInfo, day); }))
        return;
    // Kept as a member because the statistics preview is given this time.
    StatTime = day;
    StatusTime->setText(day.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    TADOQuery *q = adoRoomStateTongJi.get();
    q->Close();
    // With no table name there is nothing to select from; the query stays closed and the grid
    // empty, though the time is already shown.
    if (FangJianInfo.StatTableName.isEmpty())
        return;
    q->SQL.SetText(QStringLiteral(" select * from ") + FangJianInfo.StatTableName +
                   QStringLiteral(" order by kfDengJi Asc "));
    q->Open();
}

// m_host is a guarded pointer, so once the host is gone the window itself is used. The const_cast
// is needed because a const method returns this as a changeable widget.
QWidget *TfrmFangTaiTongJi::HostForm() const
{
    return m_host ? m_host.data() : const_cast<TfrmFangTaiTongJi *>(this);
}

// Once the window is placed in a page, this closes the whole surrounding window, not just the
// statistics.
void TfrmFangTaiTongJi::tbnCloseClick()
{
    HostForm()->close();
}

// Turns the window into a plain child filling the page. It loads no data, so the caller has to
// call Refresh.
void TfrmFangTaiTongJi::PlaceInto(QWidget *page)
{
    setWindowFlags(Qt::Widget);
    setParent(page);
    // A layout the page already has is kept and added to; only a bare page gets a new one, without
    // margins.
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(this);
    setAutoFillBackground(true);
    setPalette(page->palette());
    // Taken once, so the page must already sit in its final window; moving it to another later
    // does not update the host.
    m_host = page->window();
}

// Reuses the window if it exists, in which case owner is ignored. The counts are rebuilt on every
// call, so bringing up an open window also updates it.
TfrmFangTaiTongJi *ShowFrmFangTaiTongJi(QWidget *owner)
{
    if (!g_frmFangTaiTongJi)
        g_frmFangTaiTongJi = new TfrmFangTaiTongJi(owner);
    g_frmFangTaiTongJi->show();
    g_frmFangTaiTongJi->Refresh();
    return g_frmFangTaiTongJi.data();
}

// Null before the first ShowFrmFangTaiTongJi and again after the window is destroyed, so callers
// must check it.
TfrmFangTaiTongJi *frmFangTaiTongJi()
{
    return g_frmFangTaiTongJi.data();
}
