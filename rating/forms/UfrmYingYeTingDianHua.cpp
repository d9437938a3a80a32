/*
 * Puts phone users into the business hall, takes them out and sets their print style, with one
 * TPhoneUser member as the working copy. AddToYYT() loads it from the current grid row,
 * MonitorSet() and DeleteYYT() by the number selected in the list; after changing it they call
 * Rewrite(), which saves and then refreshes both views. Adding and deleting need an administrator,
 * the print style does not. Closing the window closes its table and asks for a reload of the
 * settings. The small dialog at the end changes the caller's user only on confirmation.
 */
#include "rating/forms/UfrmYingYeTingDianHua.h"

#include "core/UDataSetHelpers.h"
#include "core/ULoginUser.h"
#include "core/UqvSubsystemLinks.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/URatingDataSets.h"
#include "rating/UYytMonitor.h"
#include "rating/forms/ui_UfrmYingYeTingDianHua.h"
#include "rating/forms/ui_Ufrmjkshezhi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPointer>

namespace {
QPointer<TfrmYingYeTingDianHua> frmYingYeTingDianHua; // the newest

constexpr TqvColumnSpec kUserColumns[] = {{"PhoneNum", "电话号码", 110}, {"UserName", "用户名称", 187}};

// A tree row can be current without being selected, so both are tested. An empty string means no
// choice, and the callers refuse on it.
QString SelectedPhone(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? item->text(0).trimmed() : QString();
}
} // namespace

TfrmYingYeTingDianHua::TfrmYingYeTingDianHua(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmYingYeTingDianHua>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->ListViewYYT->setColumnWidth(0, 100);
    ui->ListViewYYT->setColumnWidth(1, 200);
    ui->ListViewYYT->setColumnWidth(2, 100);
    QPalette navy = ui->ListViewYYT->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    ui->ListViewYYT->setPalette(navy);

    // m_user is declared before m_users in the class and therefore outlives the table made from
    // it.
    m_users = NewPhoneUserTable(m_user);
    m_source = std::make_unique<TDataSource>(m_users.get());
    m_users->Open();
    DBGridPhoneUser = new TDBGridEh(this);
    DBGridPhoneUser->setObjectName(QStringLiteral("DBGridPhoneUser"));
    DBGridPhoneUser->setMinimumWidth(320);
    ui->gridLayout->addWidget(DBGridPhoneUser);
    DBGridPhoneUser->SetDataSource(m_source.get());
    AddGridColumns(DBGridPhoneUser, kUserColumns);
    DBGridPhoneUser->SetReadOnly(true);

    // The dialog edits the passed user directly. Any ending other than Accepted gives false, and
    // MonitorSet() then saves nothing.
    EditPrintStyle = [this](TPhoneUser &user) {
        Tfrmjkshezhi dialog(this, user);
        return dialog.exec() == QDialog::Accepted;
    };
    BindButtons(this, {{"tbnMonitorSet", "", "", [this](QWidget *) { MonitorSet(); }},
                       {"tbnDelete", "", "", [this](QWidget *) { DeleteYYT(); }},
                       {"tbnClose", "", "", [this](QWidget *) { close(); }},
                       {"BitBtnAddToYYT", "", "", [this](QWidget *) { AddToYYT(); }}});
    BuildMenu(this, QStringLiteral("PopupMenuYYT"),
              {{"NMonitorSet", "监控设置", "", [this](QWidget *) { MonitorSet(); }},
               {"NDelete", "删除", "", [this](QWidget *) { DeleteYYT(); }},
               {"NClose", "退出设置", "", [this](QWidget *) { close(); }}});
    ui->ListViewYYT->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->ListViewYYT, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A scroll area reports this position relative to its viewport. Mapping it from the list
        // itself would shift the menu by the height of the header.
        if (auto *menu = findChild<QMenu *>(QStringLiteral("PopupMenuYYT")))
            menu->popup(ui->ListViewYYT->viewport()->mapToGlobal(at));
    });
    // The double click has already selected the row, so MonitorSet() finds its number through
    // SelectedPhone().
    connect(ui->ListViewYYT, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { MonitorSet(); }); });
    DBGridPhoneUser->OnDblClick = [this](QObject *) { RunGuarded([this] { AddToYYT(); }); };
    // Typing 138 moves the grid to a number beginning with 138, and that row is then the one
    // AddToYYT() takes. Clearing the box leaves the current row alone.
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
        TADOTable *t = m_users.get();
        if (t->Active() && !text.isEmpty())
            t->Locate(QStringLiteral("PhoneNum"), text, TLocateOptions(loCaseInsensitive | loPartialKey));
    });
    FillYYTList();
    frmYingYeTingDianHua = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

TfrmYingYeTingDianHua::~TfrmYingYeTingDianHua()
{
    // The grid is a child widget and is destroyed after the members, so without this it would
    // still point at a deleted source.
    if (DBGridPhoneUser)
        DBGridPhoneUser->SetDataSource(nullptr); // before its table goes
}

TDataSet *TfrmYingYeTingDianHua::Users() const
{
    return m_users.get();
}

// The reload is asked for on every close, whether or not a phone was changed.
void TfrmYingYeTingDianHua::closeEvent(QCloseEvent *event)
{
    m_users->Close();
    SubsystemLinks().ReloadJfSettings();
    event->accept();
}

void TfrmYingYeTingDianHua::FillYYTList()
{
    // Clearing also drops the selection, so after each change a phone has to be selected again
    // before the next one.
    ui->ListViewYYT->clear();
    for (const TYytPhone &p : LoadYytPhones(false))
        new QTreeWidgetItem(ui->ListViewYYT, {p.Key.PhoneNum, p.UserName, YytPrintStyleText(p.PrintStyle)});
}

// Saving comes first because both views are read again afterwards. If it throws, they keep showing
// the earlier state.
void TfrmYingYeTingDianHua::Rewrite(TPhoneUser &user)
{
    user.SaveBusinessHallFlags();
    FillYYTList();
    RefreshDataSet(m_users.get());
}

bool TfrmYingYeTingDianHua::AddToYYT()
{
    if (!g_LoginUser.isAdmin) {
        QvTell(QStringLiteral("对不起,您不是系统管理员，没有权限。"), TqvMsgIcon::Error);
        return false;
    }
    TADOTable *t = m_users.get();
    // A closed or empty table gives no row to add, and the method returns false without a message.
    if (!t->Active() || t->IsEmpty())
        return false;
    m_user.LoadFromDataSet(t);
    // Without this stop, adding a phone a second time would set its print style back to 0, for
    // example from 2.
    if (m_user.bYingYeTing) {
        QvTell(QStringLiteral(" 该电话已经属于营业厅。"));
        return false;
    }
    m_user.bYingYeTing = true;
    m_user.yytPrintStyle = 0;
    Rewrite(m_user);
    return true;
}

bool TfrmYingYeTingDianHua::MonitorSet()
{
    const QString phone = SelectedPhone(ui->ListViewYYT);
    if (phone.isEmpty()) {
        QvTell(QStringLiteral("请先选择营业厅电话，再按 <监控设置> 按扭，或者双击营业厅电话。"), TqvMsgIcon::Warning);
        return false;
    }
    // The list holds only display texts, so the full record is loaded by its number before it is
    // edited and saved.
    m_user.LoadByPhoneNum(phone);
    // An unset EditPrintStyle counts as a cancel; calling an empty std::function would throw.
    if (!EditPrintStyle || !EditPrintStyle(m_user))
        return false;
    Rewrite(m_user);
    return true;
}

bool TfrmYingYeTingDianHua::DeleteYYT()
{
    if (!g_LoginUser.isAdmin) {
        QvTell(QStringLiteral("对不起,您不是系统管理员，不能删除营业厅电话。"), TqvMsgIcon::Error);
        return false;
    }
    const QString phone = SelectedPhone(ui->ListViewYYT);
    if (phone.isEmpty()) {
        QvTell(QStringLiteral("请选择要删除的营业厅电话。"), TqvMsgIcon::Warning);
        return false;
    }
    // The question comes before the record is loaded, so a refusal leaves m_user as it was.
    if (!QvAsk(QStringLiteral("请确认要删除营业厅电话:") + phone + QStringLiteral("吗？")))
        return false;
    m_user.LoadByPhoneNum(phone);
    // Removal is an ordinary save with the flag cleared and the style back at 0, the value
    // AddToYYT() also starts from.
    m_user.bYingYeTing = false;
    m_user.yytPrintStyle = 0;
    Rewrite(m_user);
    return true;
}

// The dialog keeps a reference, so the user passed in has to outlive it.
Tfrmjkshezhi::Tfrmjkshezhi(QWidget *owner, TPhoneUser &user)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::Tfrmjkshezhi>()), m_user(user)
{
    ui->setupUi(this);
    ui->LabelPhoneNum->setText(user.PhoneNum);
    ui->LabelUserName->setText(user.UserName);
    QRadioButton *radios[] = {ui->RadioButton0, ui->RadioButton1, ui->RadioButton2};
    // A stored style outside 0 to 2, such as 5, would read past the array, so no button is checked
    // for it here.
    if (user.yytPrintStyle >= 0 && user.yytPrintStyle < 3)
        radios[user.yytPrintStyle]->setChecked(true);
    connect(ui->BitBtnOk, &QPushButton::clicked, this, [this] {
        // With no button checked the style becomes 0. This is the one place the dialog writes to
        // the user.
        m_user.yytPrintStyle = ui->RadioButton2->isChecked() ? 2 : ui->RadioButton1->isChecked() ? 1 : 0;
        accept();
    });
}

Tfrmjkshezhi::~Tfrmjkshezhi() = default;

void ShowYingYeTingDianHua(QWidget *mainWindow)
{
    auto *form = new TfrmYingYeTingDianHua(mainWindow, true);
    form->show();
}
