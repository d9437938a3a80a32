/*
 * Records consumption charged to a stay after its check-out and shows it next to the stored
 * check-out record. ShowFrmBuZhang() checks the operator's right, runs the window modally and,
 * once the window is destroyed, has the check-out figures recomputed. Inside the window a new
 * charge starts as a copy of m_template, is filled in by EnterCharge, is stored through m_desk,
 * and then the list and the information panel are read again. The grid, data source and query are
 * linked in the constructor and must be unlinked before the query is destroyed.
 * EnterMakeUpCharge() is a separate entry dialog which the window itself does not call.
 */
#include "cashier/forms/UfrmBuZhang.h"

#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "cashier/forms/ui_UfrmBuZhang.h"
#include "core/UDataModule.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStaySchema.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/UqvFolders.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Set by ShowFrmBuZhang() after construction, so FrmBuZhang() still returns null while the
// constructor runs.
QPointer<TfrmBuZhang> frmBuZhang;

// The made-up consumption items; their titles and footers come from the consumption grids' set-up.
constexpr TqvColumnSpec kMakeUpColumns[] = {{"xfMingCheng"}, {"UnitName"}, {"UnitPrice"}, {"UnitCount"},
                                            {"xfMoney"},     {"RegTime"},  {"djYuan"},    {"RemoteIp"}};

QString Money(double v)
{
    return FormatYuan(v);
}

// An invalid time gives an empty text, so a missing time shows as a blank cell.
QString When(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

// The window keeps a reference to stay, so the caller's object must outlive it.
TfrmBuZhang::TfrmBuZhang(QWidget *owner, TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmBuZhang>()), m_stay(stay)
{
    ui->setupUi(this);
    TabControlLvKeInfo = ui->TabControlLvKeInfo;
    PanelStringGrid = ui->PanelStringGrid;
    DBGridEhBuZhang = ui->DBGridEhBuZhang;
    setWindowFlag(Qt::Tool);
    resize(980, 460);

    EnterCharge = [](QWidget *o, TQiTaShouFei &item) { return ShowFrmAddLvKeXiaoFei(o, item); };

    DBGridEhBuZhang->SetReadOnly(true);
    DBGridEhBuZhang->SetOptions((DBGridEhBuZhang->Options() | dgRowSelect) & ~dgEditing);
    AddGridColumns(DBGridEhBuZhang, kMakeUpColumns);
    SetupQiTaShouFeiGrid(DBGridEhBuZhang); // titles and footers
    DBGridEhBuZhang->SetFooterRowCount(1);
    DBGridEhBuZhang->SumList().SetActive(true);

    // The stay's data is put into the template once; each new charge starts from a copy of it.
    m_template.AssignStay(m_stay);
    m_template.BChongZhang = true;
    TabControlLvKeInfo->addTab(QStringLiteral("旅客消费信息"));
    TabControlLvKeInfo->addTab(QStringLiteral("其它消费明细"));
    TabControlLvKeInfo->setExpanding(false);
    TabControlLvKeInfo->setDrawBase(true);
    TabControlLvKeInfo->updateGeometry();
    PanelStringGrid->setColumnCount(2);
    PanelStringGrid->horizontalHeader()->setVisible(false);
    PanelStringGrid->verticalHeader()->setVisible(false);
    PanelStringGrid->horizontalHeader()->setStretchLastSection(true);

    tbqitashoufei = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // Must be set before OpenList(), because the captions are applied when the query opens.
    tbqitashoufei->AfterOpen = [](TDataSet *ds) {
        qvdatamodule::WithControlsDisabled(ds, [ds] { SetQiTaShouFeiCaptions(ds); });
    };
    dsqitashoufei = std::make_unique<TDataSource>(tbqitashoufei.get());
    OpenList();
    DBGridEhBuZhang->SetDataSource(dsqitashoufei.get());
    TabControlLvKeInfo->setCurrentIndex(0);
    ShowGuest(1);

    // Connected after the tabs are added and the first one is selected, so those steps do not
    // trigger loading; ShowGuest(1) above fills the panel the first time.
    connect(TabControlLvKeInfo, &QTabBar::currentChanged, this, [this] { TabControlLvKeInfoChange(); });
    BindButtons(this,
                {
                    {"tbnNew", "", "", [this](QWidget *) { tbnNewClick(); }},
                    {"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(false); }},
                    {"tbnMemo", "", "", [this](QWidget *) { tbnMemoClick(); }},
                    {"tbnHelp", "", "",
                     [](QWidget *) {
                         ShowHelpTopic(qvfolders::ResourceFolder() + QStringLiteral("Tolq.chm::/tolq.htm#BuZhangJiLu"));
                     }},
                    {"tbnClose", "", "", [this](QWidget *) { accept(); }},
                });
    CreateTraceInfo(this);
}

TfrmBuZhang::~TfrmBuZhang()
{
    // The grid is a child widget and is deleted by the base class, after the query and data source
    // members are gone. Without this line it would still point at a destroyed data source.
    DBGridEhBuZhang->SetDataSource(nullptr);
    tbqitashoufei->Close();
    // Another window registered in the meantime keeps its entry.
    if (frmBuZhang == this)
        frmBuZhang = nullptr;
}

// Selects the rows of this stay that carry the BChongZhang mark, sorted by RegTime;
// tbnRefreshClick() relies on that order to find a new row at the end. The parameters are filled
// after the SQL text because they are named in it.
void TfrmBuZhang::OpenList()
{
    TADOQuery *q = tbqitashoufei.get();
    q->Close();
    q->SQL.SetText(
        QStringLiteral(" select * from %1 Where djlsh = :djlsh and BChongZhang=:IsChongZhang  Order By RegTime ")
            .arg(QLatin1String(stayschema::kConsumption)));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(m_stay.djlsh);
    q->Parameters.ParamByName(QStringLiteral("IsChongZhang"))->SetAsBoolean(true);
    q->Open();
}

void TfrmBuZhang::tbnNewClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeXiaoFei"), QStringLiteral("登记旅客消费")))
        return;
    // Working on a copy keeps m_template unchanged, so whatever was typed into a cancelled or
    // finished entry does not show up in the next one.
    TQiTaShouFei item = m_template;
    item.BChongZhang = true;
    if (!EnterCharge || !EnterCharge(this, item))
        return;
    m_desk.AddMakeUpCharge(item, CurrentOperatorName(), LocalIpAddress());
    tbnRefreshClick(true);
}

// Reads the list again and, with newRow set, moves to the last row, where the newest RegTime
// stands. The panel is reloaded too, since the second tab lists the same consumption table.
void TfrmBuZhang::tbnRefreshClick(bool newRow)
{
    TADOQuery *q = tbqitashoufei.get();
    if (!q->Active())
        return;
    TqvWaitCursor wait;
    RefreshDataSet(q);
    if (newRow)
        q->Last();
    TabControlLvKeInfoChange();
}

void TfrmBuZhang::tbnMemoClick()
{
    HotelWindowLinks().EditCheckedOutMemo(this, m_stay);
    TabControlLvKeInfo->setCurrentIndex(0);
    // Called explicitly because setCurrentIndex() emits currentChanged only when the index really
    // changes; with the first tab already showing, the panel would otherwise keep its old
    // contents.
    TabControlLvKeInfoChange();
}

void TfrmBuZhang::TabControlLvKeInfoChange()
{
    // Index 1 gives kind 2; any other index, including -1 for no tab, falls back to the check-out
    // record.
    ShowGuest(TabControlLvKeInfo->currentIndex() == 1 ? 2 : 1);
}

// Kind 1: the check-out record as stored; kind 2: every consumption item of the stay.
void TfrmBuZhang::ShowGuest(int kind)
{
    PanelStringGrid->clearContents();
    QList<QPair<QString, QString>> rows;
    if (kind == 1) {
        // Read afresh from the checked-out table into a local object, so the panel shows the
        // stored figures and m_stay is left as it is.
        TRoomOption r;
        r.LoadByDjlsh(m_stay.djlsh, QLatin1String(stayschema::kCheckedOut));
        rows = {{QStringLiteral("流水号"), QString::number(m_stay.djlsh)},
                {QStringLiteral("房间号"), r.RoomNum},
                {QStringLiteral("旅客姓名"), r.GuestInfo.LvKeName},
                {QStringLiteral("接待对象"), r.JDDX},
                {QStringLiteral("登记时间"), When(r.djTime)},
                {QStringLiteral("结帐时间"), When(r.jzTime)},
                {QStringLiteral("结帐方式"), r.jzStyle},
                {QStringLiteral("住宿费"), Money(r.zsFei)},
                {QStringLiteral("电话费"), Money(r.dhFei)},
                {QStringLiteral("换房费"), Money(r.hfFei)},
                {QStringLiteral("其它消费"), Money(r.qtFei)},
                {QStringLiteral("结帐金额"), Money(r.jzMoney)},
                {QStringLiteral("押金"), Money(r.YaJin)},
                {QStringLiteral("应补金额"), Money(r.YingBu)}};
    } else {
        // Unlike OpenList() this has no BChongZhang condition, so charges made before the
        // check-out appear as well.
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral("select xfMingCheng, xfMoney from %1 where djlsh = :djlsh order by RegTime")
                          .arg(QLatin1String(stayschema::kConsumption)));
        q.Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(m_stay.djlsh);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.append({q.FieldByName(QStringLiteral("xfMingCheng"))->AsString(),
                         Money(q.FieldByName(QStringLiteral("xfMoney"))->AsFloat())});
        q.Close();
    }
    // Drops surplus rows of the previous view: going from the 14 lines of the check-out record to
    // a stay with 3 items leaves 3 rows. The table takes ownership of the items set below.
    PanelStringGrid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        PanelStringGrid->setItem(i, 0, new QTableWidgetItem(rows[i].first));
        PanelStringGrid->setItem(i, 1, new QTableWidgetItem(rows[i].second));
    }
    PanelStringGrid->resizeColumnToContents(0);
}

// Fills item only when the input has passed the checks; on cancel it stays as the caller passed
// it. Name, unit, quantity and memo start from item, while the price box starts empty.
bool EnterMakeUpCharge(QWidget *owner, TQiTaShouFei &item)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmAddBuZhang"));
    dialog.setWindowTitle(QStringLiteral("补旅客消费记录"));
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit(item.xfMingCheng, &dialog);
    name->setObjectName(QStringLiteral("EditXfMingCheng"));
    auto *unit = new QLineEdit(item.UnitName, &dialog);
    unit->setObjectName(QStringLiteral("EditUnitName"));
    auto *count = new QSpinBox(&dialog);
    count->setObjectName(QStringLiteral("EditUnitCount"));
    count->setRange(1, 100000);
    // A quantity of 0 or less in item is shown as 1, the lowest value the box allows.
    count->setValue(item.UnitCount > 0 ? item.UnitCount : 1);
    auto *price = new QLineEdit(&dialog);
    price->setObjectName(QStringLiteral("EditUnitPrice"));
    InstallMoneyKeyFilter(price);
    auto *memo = new QLineEdit(item.strMemo, &dialog);
    memo->setObjectName(QStringLiteral("EditMemo"));
    form->addRow(QStringLiteral("消费名称"), name);
    form->addRow(QStringLiteral("计量单位"), unit);
    form->addRow(QStringLiteral("数量"), count);
    form->addRow(QStringLiteral("单价"), price);
    form->addRow(QStringLiteral("备注"), memo);
    const QString table = QLatin1String(stayschema::kConsumption);
    LimitToColumn(name, table, QLatin1String(stayschema::consumptioncol::xfMingCheng), QStringLiteral("消费名称"));
    LimitToColumn(unit, table, QLatin1String(stayschema::consumptioncol::UnitName), QStringLiteral("计量单位"));
    LimitToColumn(memo, table, QLatin1String(stayschema::consumptioncol::strMemo), QStringLiteral("备注"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Checks run in order: name, column lengths, unit price, total. The first failure shows a
    // balloon and returns, leaving the dialog open. The locals are captured by reference, which
    // works because dialog.exec() runs inside this function.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (name->text().trimmed().isEmpty()) {
            ShowBalloon(name, QStringLiteral("请输入消费名称。"), TqvBalloonFocus::Keep);
            name->setFocus();
            return;
        }
        if (const TqvRefusal tooLong = CheckColumnBoxes(&dialog); tooLong.IsRefused())
            return ShowRefusal(&dialog, tooLong, TqvBalloonFocus::Keep);
        double value = 0;
        // CheckMoneyInput() returns the refusal text, empty when the input is accepted, and puts
        // the number into value.
        const QString refusal = CheckMoneyInput(price->text(), value);
        if (!refusal.isEmpty()) {
            ShowBalloon(price, refusal, TqvBalloonFocus::Keep);
            price->setFocus();
            return;
        }
        // A negative price is refused here; a price of zero passes this test.
        if (value < 0) {
            ShowBalloon(price, QStringLiteral("单价不能为负数。"), TqvBalloonFocus::Keep);
            price->setFocus();
            return;
        }
        double money = 0;
        // The total has to pass the same check as the price, as text with two decimals: 3 × 12.5
        // is checked as "37.50". The parsed result in money is not used further.
        const QString total = CheckMoneyInput(QString::number(value * count->value(), 'f', 2), money);
        if (!total.isEmpty()) {
            ShowBalloon(count, total, TqvBalloonFocus::Keep);
            return;
        }
        item.xfMingCheng = name->text().trimmed();
        item.UnitName = unit->text().trimmed();
        item.UnitCount = count->value();
        item.UnitPrice = value;
        item.xfMoney = value * count->value(); // quantity × unit price, unrounded
        item.strMemo = memo->text().trimmed();
        // The consumption date is today on this computer, with the time set to midnight.
        item.xfDate = QDateTime(QDate::currentDate(), QTime(0, 0));
        dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

TfrmBuZhang *FrmBuZhang()
{
    return frmBuZhang;
}

// Checks the right, shows the window, then recomputes the check-out record. The result of exec()
// is not looked at, so the recomputation runs even when no charge was added.
void ShowFrmBuZhang(QWidget *owner, TRoomOption &stay)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("tbnChongZhang"), QStringLiteral("补帐")))
        return;
    {
        std::unique_ptr<TfrmBuZhang> window;
        {
            // The wait cursor covers construction, including the first queries, and ends before
            // exec() hands the window to the user.
            TqvWaitCursor wait;
            window = std::make_unique<TfrmBuZhang>(owner ? owner : MainForm(), stay);
        }
        frmBuZhang = window.get();
        window->exec();
    }
    // The modal window no longer blocks the main window here, so it is disabled before
    // QvProcessMessages() handles waiting messages; otherwise waiting clicks could start another
    // action before the recomputation.
    QWidget *main = MainForm();
    if (main)
        main->setEnabled(false);
    TqvAtExit enable([main] { // enabled again in every case
        if (main)
            main->setEnabled(true);
    });
    TqvWaitCursor wait;
    QvProcessMessages();
    TJieZhangLogic().RecalcAfterMakeUp(stay);
}
