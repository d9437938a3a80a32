/*
 * Lists the payments received after a check-out, for a single stay or for a whole team, and lets
 * the cashier add one. ShowFrmFuKuanJiLu() checks the right and that the team has no rooms in
 * house, then runs the list window modally. Tuandui_id decides throughout whether payments are
 * selected by stay number or by team. The add button opens TfrmAddFuKuanJiLu, which validates the
 * input, asks for confirmation and inserts the record; after that the list window reopens its
 * query and renews the stay information with the new total.
 */
#include "cashier/forms/UfrmFuKuanJiLu.h"

#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmFuKuanJiLu.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace {

// Both pointers become null by themselves when their window is destroyed.
QPointer<TfrmFuKuanJiLu> frmFuKuanJiLu;
QPointer<TfrmAddFuKuanJiLu> frmAddFuKuanJiLu;

// Groups thousands and always shows two decimals, so 1234.5 reads ￥1,234.50.
const QString kMoneyMask = QStringLiteral("￥###,###,###,##0.00");

// The payments; the titles are the fields' display labels.
constexpr TqvColumnSpec kPaymentColumns[] = {{"djlsh", "", 60},
                                             {"RoomNum", "", 70},
                                             {"LvKeName", "", 90},
                                             {"JDDX", "", 110},
                                             {"FuKuanTime", "", 90},
                                             {"FuKuanStyle", "", 90},
                                             {"FuKuanMoney", "", 110, colSum},
                                             {"FuKuanRen", "", 100},
                                             {"DengJiTime", "", 140},
                                             {"CaoZuoYuan", "", 80}};

// A balloon with an empty title at the control's left edge plus 10 pixels, half its height down.
void HintAt(QWidget *control, const QString &text)
{
    const QPoint at = control->mapToGlobal(QPoint(10, control->height() / 2));
    g_BalloonHintMgr->ShowHintAt(QString(), text, at.x(), at.y());
    control->setFocus();
}

// Enter in the amount edit presses "追加".
class TEnterToAdd : public QObject {
public:
    // Owned by parent, so the filter lives as long as the dialog whose edit it watches.
    TEnterToAdd(QObject *parent, QPushButton *button) : QObject(parent), m_button(button) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            // Return and the keypad's Enter are different key codes, and both count. Returning
            // true consumes the key, so neither the edit nor the dialog handles it again.
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_button->click();
                return true;
            }
        }
        return false;
    }

private:
    QPushButton *m_button;
};

} // namespace

TfrmAddFuKuanJiLu::TfrmAddFuKuanJiLu(QWidget *owner, TFuKuanJiLu &record, const TRoomOption &stay)
    : QDialog(owner), m_record(record), m_stay(stay)
{
    setObjectName(QStringLiteral("TfrmAddFuKuanJiLu"));
    setWindowTitle(QStringLiteral("新增付款记录"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout(this);
    FuKuanDateTimePicker = new QDateEdit(this);
    FuKuanDateTimePicker->setObjectName(QStringLiteral("FuKuanDateTimePicker"));
    FuKuanDateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FuKuanDateTimePicker->setCalendarPopup(true);
    // The default date comes from the server, so a wrong clock on the workstation does not shift
    // it.
    FuKuanDateTimePicker->setDate(dmConnect->GetServerTime().date());
    ComboBoxFuKuanStyle = new QComboBox(this);
    ComboBoxFuKuanStyle->setObjectName(QStringLiteral("ComboBoxFuKuanStyle"));
    ComboBoxFuKuanStyle->setEditable(true);
    ComboBoxFuKuanStyle->addItems({QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("转帐"),
                                   QStringLiteral("电汇"), QStringLiteral("信用卡"), QStringLiteral("Master Card"),
                                   QStringLiteral("Visa  Card")});
    // Adding items to an empty combo box selects the first one. Clearing the text makes the
    // cashier choose or type a payment method instead of silently accepting "现金".
    ComboBoxFuKuanStyle->setEditText(QString());
    EditFuKuanRen = new QLineEdit(this);
    EditFuKuanRen->setObjectName(QStringLiteral("EditFuKuanRen"));
    EditFuKuanMoney = new QLineEdit(this);
    EditFuKuanMoney->setObjectName(QStringLiteral("EditFuKuanMoney"));
    InstallMoneyKeyFilter(EditFuKuanMoney);
    form->addRow(QStringLiteral("付款时间"), FuKuanDateTimePicker);
    form->addRow(QStringLiteral("付款方式"), ComboBoxFuKuanStyle);
    form->addRow(QStringLiteral("付款人"), EditFuKuanRen);
    form->addRow(QStringLiteral("付款金额"), EditFuKuanMoney);
    const QString table = QLatin1String(stayschema::kPayments);
    LimitToColumn(ComboBoxFuKuanStyle, table, QLatin1String(stayschema::paymentcol::FuKuanStyle));
    LimitToColumn(EditFuKuanRen, table, QLatin1String(stayschema::paymentcol::FuKuanRen));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnAdd = new QPushButton(QStringLiteral("追加"), this);
    BitBtnAdd->setObjectName(QStringLiteral("BitBtnAdd"));
    // QDialog makes its push buttons auto-default, so Enter in another field could press one of
    // them. With this off on both buttons, Enter adds the payment only from the amount edit,
    // through TEnterToAdd.
    BitBtnAdd->setAutoDefault(false);
    BitBtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setAutoDefault(false);
    buttons->addWidget(BitBtnAdd);
    buttons->addWidget(BitBtnCancel);
    form->addRow(buttons);
    EditFuKuanMoney->installEventFilter(new TEnterToAdd(this, BitBtnAdd));
    BindButtons(this, {
                          {"BitBtnAdd", "", "", [this](QWidget *) { RunTelling([this] { BitBtnAddClick(); }); }},
                          {"BitBtnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
    resize(340, sizeHint().height());
}

// Parses the amount, builds the complete record, checks its fields, asks for confirmation and
// stores it. Each failed check, and a "no" to the question, returns with the dialog still open so
// that the input can be corrected.
void TfrmAddFuKuanJiLu::BitBtnAddClick()
{
    bool ok = false;
    const double amount = EditFuKuanMoney->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount)) {
        EditFuKuanMoney->clear();
        HintAt(EditFuKuanMoney, QStringLiteral("请输入付款金额。  "));
        return;
    }
    // The record is filled before the field checks so that they see the trimmed values that will
    // be stored; a payer of blanks only counts as empty.
    TFuKuanJiLu r;
    r.AssignStay(m_stay);
    r.DengJiTime = dmConnect->GetServerTime();
    r.CaoZuoYuan = g_LoginUser.strName;
    r.FuKuanRen = EditFuKuanRen->text().trimmed();
    // The payment date carries no time of day, while DengJiTime above holds the full server time
    // of the entry.
    r.FuKuanTime = QDateTime(FuKuanDateTimePicker->date(), QTime(0, 0));
    r.FuKuanStyle = ComboBoxFuKuanStyle->currentText().trimmed();
    r.FuKuanMoney = amount;
    if (r.FuKuanStyle.isEmpty())
        return HintAt(ComboBoxFuKuanStyle, QStringLiteral("请输入付款方式。  "));
    if (r.FuKuanRen.isEmpty())
        return HintAt(EditFuKuanRen, QStringLiteral("请输入付款人。  "));
    if (!r.FuKuanTime.isValid())
        return HintAt(FuKuanDateTimePicker, QStringLiteral("请选择付款时间.  "));
    // Zero and negative amounts have messages of their own: "-5" parses as a number, passes the
    // test at the top and is refused only at the next check.
    if (r.FuKuanMoney == 0)
        return HintAt(EditFuKuanMoney, QStringLiteral("付款金额不能为零。  "));
    if (r.FuKuanMoney < 0)
        return HintAt(EditFuKuanMoney, QStringLiteral("付款金额必须大于 0 。"));
    // Each line gets its arg() before the pieces are joined, so a "%1" typed into the payment
    // method or the payer's name is not taken for a placeholder.
    const QString text =
        QStringLiteral("确认加入下面的付款记录吗?\r\n\r\n\r\n") +
        QStringLiteral("付款金额:%1\r\n\r\n").arg(dbfmt::FormatFloat(kMoneyMask, r.FuKuanMoney)) +
        QStringLiteral("付款方式：%1\r\n\r\n").arg(r.FuKuanStyle) +
        QStringLiteral("付款时间：%1\r\n\r\n").arg(r.FuKuanTime.toString(QStringLiteral("yyyy-MM-dd"))) +
        QStringLiteral("付款人：  %1\r\n").arg(r.FuKuanRen);
    if (!QvAsk(text, TqvMsgButtons::YesNo))
        return;
    // The model checks again inside its transaction (a checked-out stay, no team room in house).
    r.Insert();
    // Handed to the caller only once Insert() has returned normally; an exception there leaves
    // m_record unchanged and the dialog not accepted.
    m_record = r;
    accept();
}

TfrmFuKuanJiLu::TfrmFuKuanJiLu(QWidget *owner, const TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmFuKuanJiLu>()), m_stay(stay)
{
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    setWindowTitle(QStringLiteral("旅客结帐后的付款记录"));
    DBGridEh1 = ui->DBGridEh1;
    tbFuKuanJiLu = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsFuKuanJiLu = std::make_unique<TDataSource>(tbFuKuanJiLu.get());
    // Has to be in place before the payments are loaded below, since the column titles come from
    // the captions set when the query opens.
    tbFuKuanJiLu->AfterOpen = [](TDataSet *ds) { SetFuKuanJiLuCaptions(ds); };
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetOptions((DBGridEh1->Options() | dgRowSelect) & ~dgEditing);
    DBGridEh1->setAlternatingRowColors(true);
    AddGridColumns(DBGridEh1, kPaymentColumns);
    DBGridEh1->SetFooterRowCount(1);
    DBGridEh1->SumList().SetActive(true);
    DBGridEh1->SetDataSource(dsFuKuanJiLu.get());
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 3);

    // Comes before the resize at the end, because it decides whether m_hint exists and so whether
    // the window is 720 or 480 high.
    ShowStayHint();
    // 0 means a single stay and a positive number a team; for a negative number the query is not
    // opened.
    if (m_stay.Tuandui_id == 0)
        LoadStayPayments();
    else if (m_stay.Tuandui_id > 0)
        LoadTeamPayments(m_stay.Tuandui_id);
    BindButtons(this, {
                          {"tbnAdd", "", "", [this](QWidget *) { tbnAddClick(); }},
                          {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("FuKuanJiLu")); }},
                          {"tbnClose", "", "", [this](QWidget *) { accept(); }},
                      });
    resize(1040, m_hint ? 720 : 480);
    DBGridEh1->setFocus();
    CreateTraceInfo(this);
}

TfrmFuKuanJiLu::~TfrmFuKuanJiLu()
{
    m_hint.reset(); // the docked panel and its window, before the panel's host goes
    // The grid is deleted with the window's children, after the query and data source members, so
    // it must let go of the data source here.
    DBGridEh1->SetDataSource(nullptr);
    tbFuKuanJiLu->Close();
    if (frmFuKuanJiLu == this)
        frmFuKuanJiLu = nullptr;
}

// The stay number is filled in first, then room and guest name together in one arg() call.
// Replacing both in a single pass keeps a "%3" inside the room text from being filled with the
// name.
void TfrmFuKuanJiLu::LoadStayPayments()
{
    ui->tbnTitle->setText(QStringLiteral("散客的付款记录，流水号:%1，房间号:%2，旅客姓名:%3")
                              .arg(m_stay.djlsh)
                              .arg(m_stay.RoomNum.trimmed(), m_stay.GuestInfo.LvKeName.trimmed()));
    tbFuKuanJiLu->Close();
    tbFuKuanJiLu->SQL.SetText(QStringLiteral(" select * from %1 where djlsh = :djlsh order by DengJiTime ")
                                  .arg(QLatin1String(stayschema::kPayments)));
    tbFuKuanJiLu->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(m_stay.djlsh);
    tbFuKuanJiLu->Open();
}

// Selects by TuanduiId instead of the stay number, so payments recorded under the team's other
// stays are listed too.
void TfrmFuKuanJiLu::LoadTeamPayments(int teamId)
{
    ui->tbnTitle->setText(QStringLiteral(" 接待对象:%1     团队编号:%2").arg(m_stay.JDDX.trimmed()).arg(teamId));
    tbFuKuanJiLu->Close();
    tbFuKuanJiLu->SQL.SetText(QStringLiteral(" select * from %1 where TuanduiId = :TuanduiId order by DengJiTime ")
                                  .arg(QLatin1String(stayschema::kPayments)));
    tbFuKuanJiLu->Parameters.ParamByName(QStringLiteral("TuanduiId"))->SetAsInteger(teamId);
    tbFuKuanJiLu->Open();
}

void TfrmFuKuanJiLu::Reopen()
{
    TqvWaitCursor wait;
    if (m_stay.Tuandui_id == 0)
        LoadStayPayments();
    else if (m_stay.Tuandui_id > 0)
        LoadTeamPayments(m_stay.Tuandui_id);
    // The query is sorted by DengJiTime, so the payment just entered is expected in the last row.
    tbFuKuanJiLu->Last();
}

// The checked-out stay (or its team) with the payments' total: in the room information panel docked in
// PanelJzInfo, or, where the front desk offers none, as a short text of our own.
void TfrmFuKuanJiLu::ShowStayHint()
{
    // Also called after each added payment: a panel that already exists is only told to show the
    // stay again, and is not docked a second time.
    if (m_hint)
        return m_hint->ShowCheckedOut(m_stay);
    m_hint = HotelWindowLinks().CreateCheckedOutHintPanel(m_stay);
    if (m_hint)
        return DockStayHint();
    // This record is never inserted; it takes over the stay's data so that GetPaymentSum() can
    // total the payments belonging to it.
    TFuKuanJiLu sum;
    sum.AssignStay(m_stay);
    // Labels and values are escaped because names are free text; an ampersand or angle bracket in
    // one would otherwise be read as markup.
    auto row = [](const QString &label, const QString &value) {
        return QStringLiteral("<tr><td>") + label.toHtmlEscaped() + QStringLiteral("</td><td>") +
               value.toHtmlEscaped() + QStringLiteral("</td></tr>");
    };
    QString html = QStringLiteral("<table cellpadding=2>");
    // A team shows only its name and number, since the check-out figures in the other branch
    // belong to a single stay.
    if (m_stay.Tuandui_id > 0) {
        html += row(QStringLiteral("接待对象:"), m_stay.JDDX.trimmed());
        html += row(QStringLiteral("团队编号:"), QString::number(m_stay.Tuandui_id));
    } else {
        html += row(QStringLiteral("流水号:"), QString::number(m_stay.djlsh));
        html += row(QStringLiteral("房间号:"), m_stay.RoomNum.trimmed());
        html += row(QStringLiteral("旅客姓名:"), m_stay.GuestInfo.LvKeName.trimmed());
        html += row(QStringLiteral("结帐时间:"), m_stay.jzTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        html += row(QStringLiteral("结帐金额:"), dbfmt::FormatFloat(kMoneyMask, m_stay.jzMoney));
        html += row(QStringLiteral("应补金额:"), dbfmt::FormatFloat(kMoneyMask, m_stay.YingBu));
    }
    html += row(QStringLiteral("结帐后付款:"), dbfmt::FormatFloat(kMoneyMask, sum.GetPaymentSum()));
    html += QStringLiteral("</table>");
    ui->RichEditHint->setHtml(html);
}

// The docked panel takes the place of the short text and fills PanelJzInfo.
void TfrmFuKuanJiLu::DockStayHint()
{
    // The pointers are set to null because the widgets are gone for good. ShowStayHint() does not
    // reach RichEditHint again, as m_hint stays set until the destructor.
    delete ui->PanelTitle;
    ui->PanelTitle = nullptr;
    delete ui->RichEditHint;
    ui->RichEditHint = nullptr;
    QWidget *panel = m_hint->Panel();
    // Adding the panel to the layout makes it a child of PanelJzInfo, which is why the destructor
    // releases m_hint before the widgets are deleted.
    ui->PanelJzInfo->layout()->addWidget(panel);
    panel->show();
    // Its text is laid out in lines of fixed width: below the list, as wide as the window.
    ui->Splitter1->setOrientation(Qt::Vertical);
    // insertWidget() moves a widget that is already in the splitter. The stretch factors are set
    // afterwards because they belong to the widget at each index: 2 parts for the list, 3 for the
    // panel.
    ui->Splitter1->insertWidget(1, ui->PanelJzInfo);
    ui->Splitter1->setStretchFactor(0, 2);
    ui->Splitter1->setStretchFactor(1, 3);
}

// Runs the entry dialog and, only when a payment was added, reloads the list and then the stay
// information with its total. The dialog is destroyed before the reload.
void TfrmFuKuanJiLu::tbnAddClick()
{
    auto dialog = std::make_unique<TfrmAddFuKuanJiLu>(this, m_record, m_stay);
    frmAddFuKuanJiLu = dialog.get();
    const bool added = dialog->exec() == QDialog::Accepted;
    dialog.reset();
    frmAddFuKuanJiLu = nullptr;
    if (added) {
        Reopen();
        ShowStayHint();
    }
    DBGridEh1->setFocus();
}

// Refuses a team that still has rooms in house, telling the cashier to take the payment as a
// deposit instead. For a single stay the rooms are not counted.
void ShowFrmFuKuanJiLu(QWidget *owner, const TRoomOption &stay)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("tbnFuKuanJiLu"), QStringLiteral("付款记录")))
        return;
    if (stay.Tuandui_id > 0 && CountTeamInHouseRooms(stay.Tuandui_id) > 0) {
        QvTell(stay.JDDX.trimmed() + QStringLiteral(" 尚有房间在住, 请将旅客付款作为押金处理。  "));
        return;
    }
    // Destroyed when this function returns, also by an exception; its destructor then clears
    // frmFuKuanJiLu.
    std::unique_ptr<TfrmFuKuanJiLu> window;
    {
        TqvWaitCursor wait;
        window = std::make_unique<TfrmFuKuanJiLu>(owner ? owner : MainForm(), stay);
    }
    frmFuKuanJiLu = window.get();
    window->exec();
}

TfrmFuKuanJiLu *FrmFuKuanJiLu()
{
    return frmFuKuanJiLu;
}

// Null except while tbnAddClick() has the entry dialog open.
TfrmAddFuKuanJiLu *FrmAddFuKuanJiLu()
{
    return frmAddFuKuanJiLu;
}
