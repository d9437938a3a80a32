/*
 * Lists the consumption of one stay in a modal dialog and lets the operator add items and edit the
 * stay's memo. The constructor opens the query for the stay and then fills the left side with
 * either a docked guest panel or a label of totals. Each later change ends the same way: the list
 * is read again, then ShowGuest renews the totals. The entry template and the caller's stay object
 * live as long as the dialog, so values entered once are there for the next item and a reloaded
 * stay is seen by the caller.
 */
#include "cashier/forms/UfrmLvKeXiaoFei.h"

#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "cashier/forms/UfrmYaJinJiLu.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmLvKeXiaoFei.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStaySchema.h"
#include "hotel/UYaJinOption.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvdbgridehmgr.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QPointer<TfrmLvKeXiaoFei> frmLvKeXiaoFei;

// The columns of the list, in order; the list is ordered only by one of them. Their titles and footers come
// from the consumption grids' set-up.
constexpr TqvColumnSpec kChargeColumns[] = {{"xfMingCheng", "", 150}, {"UnitName", "", 64}, {"UnitPrice", "", 86},
                                            {"UnitCount", "", 56},    {"xfMoney", "", 100}, {"xfDate", "", 92},
                                            {"RegTime", "", 142},     {"djYuan", "", 76},   {"RemoteIp", "", 110}};

// The result is placed in the SQL text, where a column name cannot be a parameter, so only fields
// of kChargeColumns pass. "UnitPrice" gives UnitPrice; a name outside the table gives RegTime.
QString SortColumn(const QString &name)
{
    const TqvColumnSpec *spec = FindColumnSpec(kChargeColumns, name);
    return spec ? QString(QLatin1String(spec->Field)) : QStringLiteral("RegTime");
}
} // namespace

TfrmLvKeXiaoFei::TfrmLvKeXiaoFei(QWidget *owner, TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmLvKeXiaoFei>()), m_stay(stay)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("旅客消费信息"));
    PanelLeft = ui->PanelLeft;
    PageControlRoomXiaoFei = ui->PageControlRoomXiaoFei;
    TabRoomXiaoFei = ui->TabRoomXiaoFei;
    TabYaJinJiLu = ui->TabYaJinJiLu;

    TitleToolBar = new TQvTitleToolBar(PanelLeft);
    TitleToolBar->setObjectName(QStringLiteral("TitleToolBar"));
    TitleToolBar->SetFont(TqvFont(TitleToolBar->font(), clWhite));
    TitleToolBar->AddButton(QStringLiteral("tbnGuestTitle"), QStringLiteral("旅客信息"));
    TitleToolBar->Loaded();
    PanelLeft->layout()->addWidget(TitleToolBar);

    ToolBar1 = BuildToolBar(
        this, QStringLiteral("ToolBar1"),
        {{"tbnAppend", "旅客消费", "新增旅客消费", [this](QWidget *) { tbnAppendClick(); }},
         {"tbnMemo", "备注", "旅客备注", [this](QWidget *) { tbnMemoClick(); }},
         {"tbnRefresh", "刷新", "刷新记录", [this](QWidget *) { tbnRefreshClick(); }},
         {"-"},
         {"tbnHelp", "帮助", "操作说明", [](QWidget *) { ShowCashierHelp(QStringLiteral("LvKeXiaoFei")); }},
         {"tbnClose", "关闭", "退出消费登记", [this](QWidget *) { close(); }}});
    TabRoomXiaoFei->layout()->addWidget(ToolBar1);
    tbnAppend = FormAction(this, QStringLiteral("tbnAppend"));
    tbnMemo = FormAction(this, QStringLiteral("tbnMemo"));
    tbnRefresh = FormAction(this, QStringLiteral("tbnRefresh"));
    tbnHelp = FormAction(this, QStringLiteral("tbnHelp"));
    tbnClose = FormAction(this, QStringLiteral("tbnClose"));

    Item.AssignStay(m_stay);
    tbqitashoufei = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsqitashoufei = std::make_unique<TDataSource>(tbqitashoufei.get());
    DBGridEhQtFei = new TDBGridEh(TabRoomXiaoFei);
    DBGridEhQtFei->setObjectName(QStringLiteral("DBGridEhQtFei"));
    DBGridEhQtFei->SetReadOnly(true);
    DBGridEhQtFei->SetOptions((DBGridEhQtFei->Options() | dgRowSelect) & ~dgEditing);
    DBGridEhQtFei->SetDataSource(dsqitashoufei.get());
    // The first load comes before the title handler is connected, with RegTime handed over as the
    // default sort field.
    OpenList();
    AddGridColumns(DBGridEhQtFei, kChargeColumns);
    SetupQiTaShouFeiGrid(DBGridEhQtFei); // titles and footers
    DBGridEhQtFei->SetFooterRowCount(1);
    DBGridEhQtFei->SumList().SetActive(true);
    DBGridEhQtFei->OnTitleClick = [this](TColumnEh *column) { TitleClick(column); };
    DBGridEhQtFei->setMinimumSize(620, 300);
    TabRoomXiaoFei->layout()->addWidget(DBGridEhQtFei);

    // The cast is unchecked: CreateFrmYaJinJiLu must go on returning a TfrmYaJinJiLu.
    frmYaJinJiLu = static_cast<TfrmYaJinJiLu *>(CreateFrmYaJinJiLu(TabYaJinJiLu, m_stay));
    PageControlRoomXiaoFei->setCurrentWidget(TabRoomXiaoFei);
    DBGridEhQtFei->setFocus();

    // The guest information: the front desk's docked window when it offers one, else the totals here.
    m_guest = HotelWindowLinks().CreateGuestHintPanel(PanelLeft, m_stay);
    // Just one of m_guest and lblGuestInfo is created here, and ShowGuest decides by the same
    // pointers which of them to renew.
    if (m_guest) {
        PanelLeft->layout()->addWidget(m_guest);
        PanelLeft->setFixedWidth(qMax(m_guest->sizeHint().width(), 200));
    } else {
        lblGuestInfo = new QLabel(PanelLeft);
        lblGuestInfo->setObjectName(QStringLiteral("lblGuestInfo"));
        lblGuestInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblGuestInfo->setMargin(6);
        lblGuestInfo->setMinimumWidth(190);
        PanelLeft->layout()->addWidget(lblGuestInfo);
        ShowGuest();
    }
    ui->Splitter1->setStretchFactor(1, 1);

    CreateTraceInfo(this);
}

// The grid is a child widget and is destroyed by the base class, after the query and data source
// members are gone. It must therefore be detached from them here.
TfrmLvKeXiaoFei::~TfrmLvKeXiaoFei()
{
    DBGridEhQtFei->SetDataSource(nullptr);
    tbqitashoufei->Close();
}

// Another window can have the list read again by sending WM_QV_REFRESHXIAOFEI. The event still
// goes on to QDialog afterwards.
bool TfrmLvKeXiaoFei::event(QEvent *e)
{
    if (e->type() == static_cast<QEvent::Type>(WM_QV_REFRESHXIAOFEI))
        tbnRefreshClick();
    return QDialog::event(e);
}

// Reopens the query with the current sort column and tries to stay on the same row. The bookmark
// has to be taken before Close and is used only if it is still valid in the new result, since the
// row may be gone by then.
void TfrmLvKeXiaoFei::OpenList()
{
    TADOQuery *q = tbqitashoufei.get();
    const QString sort = SortColumn(GetSortFieldName(DBGridEhQtFei, QStringLiteral("RegTime")));
    TBookmark kept;
    const bool hadRows = q->Active() && !q->IsEmpty();
    if (hadRows)
        kept = q->GetBookmark();
    q->Close();
    q->SQL.SetText(QStringLiteral("select * from %1 where djlsh = :djlsh  Order By %2")
                       .arg(QLatin1String(stayschema::kConsumption), sort));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = m_stay.djlsh;
    q->Open();
    SetQiTaShouFeiCaptions(q);
    if (hadRows && q->BookmarkValid(kept))
        q->GotoBookmark(kept);
}

// Renews whichever guest display exists. The docked panel is replaced as a whole, while the label
// gets a new HTML table built from the deposit and consumption sums.
void TfrmLvKeXiaoFei::ShowGuest()
{
    if (m_guest) {
        // The docked window is built again over the stay, so its totals are read anew.
        delete m_guest;
        m_guest = HotelWindowLinks().CreateGuestHintPanel(PanelLeft, m_stay);
        if (m_guest)
            PanelLeft->layout()->addWidget(m_guest);
        return;
    }
    if (!lblGuestInfo)
        return;
    TYaJinOption deposits;
    deposits.AssignStay(m_stay);
    const QString money = QStringLiteral("￥###,###,###,##0.00");
    QString text = QStringLiteral("<table cellspacing=4>");
    // The label shows rich text, so caption and value are escaped; a "<" in a guest's name would
    // otherwise be read as markup.
    auto row = [&text](const QString &caption, const QString &value) {
        text += QStringLiteral("<tr><td>%1</td><td><b><font color=#000080>%2</font></b></td></tr>")
                    .arg(caption.toHtmlEscaped(), value.toHtmlEscaped());
    };
    row(QStringLiteral("房间号:"), m_stay.RoomNum.trimmed());
    row(QStringLiteral("旅客姓名:"), m_stay.GuestInfo.LvKeName.trimmed());
    row(QStringLiteral("接待对象:"), m_stay.JDDX.trimmed());
    row(QStringLiteral("登记时间:"), m_stay.djTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Only the caption depends on the team id; the amount comes from GetDepositSum in both cases.
    row(m_stay.Tuandui_id > 0 ? QStringLiteral("团队押金:") : QStringLiteral("押金合计:"),
        dbfmt::FormatFloat(money, deposits.GetDepositSum()));
    row(QStringLiteral("其它消费:"), dbfmt::FormatFloat(money, SumStayConsumption(m_stay.djlsh)));
    text += QStringLiteral("</table>");
    lblGuestInfo->setText(text);
}

// Checks the right, lets the entry dialog fill Item, stamps it and inserts it. Leaving at any of
// these steps adds no row and skips the refresh.
void TfrmLvKeXiaoFei::tbnAppendClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeXiaoFei"), QStringLiteral("登记旅客消费")))
        return;
    Item.BChongZhang = false;
    if (!ShowFrmAddLvKeXiaoFei(this, Item))
        return;
    // The server's clock is used so that items entered at different desks sort by one time. The
    // stamps are set after the dialog, so they belong to the moment of storing and replace those
    // of the previous item.
    Item.RegTime = dmConnect->GetServerTime();
    Item.BChongZhang = false;
    Item.djYuan = g_LoginUser.strName;
    Item.RemoteIp = LocalIpAddress();
    int newId = 0;
    if (!RunGuarded([&] {
            // Refused, with its message, when the stay left the house meanwhile (another desk checked it out).
            newId = Item.Insert(true);
        }))
        return;
    tbnRefreshClick();
    // The new row is in the dataset only after the refresh, so the search has to follow it.
    if (newId > 0)
        tbqitashoufei->Locate(QStringLiteral("Id"), newId);
}

void TfrmLvKeXiaoFei::tbnMemoClick()
{
    RunGuarded([&] {
        // The stay is loaded again so that the memo is edited over its present state. If loading
        // throws, the editor and both reloads are skipped.
        m_stay.LoadByDjlsh(m_stay.djlsh, QLatin1String(stayschema::kInHouse));
        HotelWindowLinks().EditStayMemo(this, m_stay);
        OpenList();
        ShowGuest();
    });
}

// Unlike OpenList this keeps the SQL text, and so the order. Captions, footer sums and guest
// totals are renewed by hand after the data.
void TfrmLvKeXiaoFei::tbnRefreshClick()
{
    if (!tbqitashoufei->Active())
        return;
    TqvWaitCursor wait;
    RunGuarded([&] {
        RefreshDataSet(tbqitashoufei.get());
        SetQiTaShouFeiCaptions(tbqitashoufei.get());
        DBGridEhQtFei->SumList().RecalcAll();
        ShowGuest();
    });
}

void TfrmLvKeXiaoFei::TitleClick(TColumnEh *column)
{
    if (!column)
        return;
    // The marker must be set before OpenList, which reads the sort field back from the grid. It is
    // the same on each click and the query has no DESC, so a second click on a title keeps the
    // ascending order.
    column->Title.SetSortMarker(smUpEh);
    RunGuarded([&] {
        OpenList();
        ShowGuest();
    });
}

// Runs the dialog and destroys it before pending messages are processed. The inner block ends the
// wait cursor before exec; otherwise it would last as long as the dialog is open.
void ShowFrmLvKeXiaoFei(QWidget *owner, TRoomOption &stay)
{
    std::unique_ptr<TfrmLvKeXiaoFei> form;
    {
        TqvWaitCursor wait;
        form = std::make_unique<TfrmLvKeXiaoFei>(owner, stay);
        frmLvKeXiaoFei = form.get();
        // The size hint can only enlarge the window: a hint of 800 x 600 gives 960 x 600.
        form->resize(form->sizeHint().expandedTo(QSize(960, 520)));
        if (QWidget *main = owner ? owner->window() : nullptr)
            form->move(main->geometry().center() - form->rect().center());
    }
    form->exec();
    form.reset();
    QvProcessMessages();
}
