/*
 * Shows and changes the telephone settings of one room on one of two pages, picked by the
 * program's run options. The constructor takes over the command format and call rights,
 * PreparePages picks the page and enables what the format has commands for, and LoadRoom lists the
 * extensions. A chosen extension is loaded into m_user, which fills the controls; sending works on
 * a copy of it that replaces m_user after it is sent and saved. The billing-box page writes into
 * the caller's TRoomOption instead, which is held by pointer and must outlive the window.
 */
#include "frontdesk/forms/UfrmRoomPhoneSrv.h"

#include "capture/format/Uqvhdgsclasses.h"
#include "core/ULoginUser.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/ui_UfrmRoomPhoneSrv.h"
#include "hotel/URoomOption.h"
#include "platform/db/UDbFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the window is deleted, by closing or along with the page it is
// docked into.
QPointer<TfrmRoomPhoneSrv> g_frmRoomPhoneSrv;
} // namespace

TfrmRoomPhoneSrv::TfrmRoomPhoneSrv(QWidget *owner, TRoomOption *stay, const TPhoneCmdFormat *format,
                                   const QList<TCallRightItem> *callRights)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmRoomPhoneSrv>()), m_stay(stay)
{
    ui->setupUi(this);
    tbnTitle = ui->tbnTitle;
    PageControl1 = ui->PageControl1;
    TabSheetCallBilling = ui->TabSheetCallBilling;
    TabSheetBillingBox = ui->TabSheetBillingBox;
    ListBoxRoomPhone = ui->ListBoxRoomPhone;
    ComboBoxCallRight = ui->ComboBoxCallRight;
    CheckBoxWakeCall = ui->CheckBoxWakeCall;
    CheckBoxFreeDisturb = ui->CheckBoxFreeDisturb;
    CheckBoxLockPhone = ui->CheckBoxLockPhone;
    DBCheckBoxYJCZ = ui->DBCheckBoxYJCZ;
    CSpinEditHour = ui->CSpinEditHour;
    CSpinEditMin = ui->CSpinEditMin;
    BitBtnSendCmd = ui->BitBtnSendCmd;
    BitBtnOkSet = ui->BitBtnOkSet;
    // The button ids 0 to 3 are the DialRight values themselves, so button() and checkedId()
    // convert between stay and screen without a table.
    RadioGroupBHQX = new QButtonGroup(this);
    RadioGroupBHQX->setObjectName(QStringLiteral("RadioGroupBHQXButtons"));
    RadioGroupBHQX->addButton(ui->RadioDialRight0, 0);
    RadioGroupBHQX->addButton(ui->RadioDialRight1, 1);
    RadioGroupBHQX->addButton(ui->RadioDialRight2, 2);
    RadioGroupBHQX->addButton(ui->RadioDialRight3, 3);

    // Both pointers are needed; with only one given, format and rights are both taken from the
    // current format. The rights are copied item by item because `current` ends with the block.
    if (format && callRights) {
        m_format = *format;
        m_rights = *callRights;
    } else {
        ThdgsBase current;
        m_format = TPhoneCmdFormat::FromFormat(current);
        for (int i = 0; i < current.CallRights().Count(); ++i)
            m_rights << *current.CallRights().GetItem(i);
    }
    // Must precede LoadRoom, which already loads the first extension into m_user.
    m_user.SetCmdFormat(m_format);
    setWindowTitle(QStringLiteral("电话服务"));
    tbnTitle->setText(QStringLiteral("电话服务  客房:") + m_stay->RoomNum);
    // PreparePages sets m_callBilling, which LoadRoom tests, so the two cannot change places.
    PreparePages();
    LoadRoom();
    connect(ListBoxRoomPhone, &QListWidget::itemClicked, this, [this] { ListBoxRoomPhoneClick(); });
    BindButtons(this, {{"BitBtnSendCmd", "", "", [this](QWidget *) { BitBtnSendCmdClick(); }},
                       {"BitBtnOkSet", "", "", [this](QWidget *) { BitBtnOkSetClick(); }}});
    CreateTraceInfo(this);
}

TfrmRoomPhoneSrv::~TfrmRoomPhoneSrv() = default;

bool TfrmRoomPhoneSrv::HasAnyCmd() const
{
    return m_format.HasCmd(hcCallRight) || m_format.HasCmd(hcWakeCall) || m_format.HasCmd(hcFreeDisturb) ||
           m_format.HasCmd(hcLockPhone);
}

void TfrmRoomPhoneSrv::PreparePages()
{
    // Without the tab bar the operator cannot change pages; the run options alone decide. With
    // both options on, the second block below wins and the call-billing page shows. With neither,
    // that page shows too, but m_callBilling stays false and nothing is loaded or sent.
    PageControl1->tabBar()->hide();
    PageControl1->setCurrentWidget(TabSheetCallBilling);
    if (g_App && g_App->HasRunOpt(roBillingBox)) {
        PageControl1->setCurrentWidget(TabSheetBillingBox);
        // A DialRight outside 0 to 3 has no button, and the group is then left as it is.
        if (QAbstractButton *b = RadioGroupBHQX->button(m_stay->DialRight))
            b->setChecked(true);
        DBCheckBoxYJCZ->setChecked(m_stay->bYaJinControl);
        // The deposit control belongs to the chosen stay: without one (a vacant room) there is none to set.
        DBCheckBoxYJCZ->setEnabled(m_stay->djlsh > 0 && IsStayInHouse(m_stay->djlsh));
    }
    m_callBilling = g_App && g_App->HasRunOpt(roCallBilling);
    if (m_callBilling) {
        PageControl1->setCurrentWidget(TabSheetCallBilling);
        BitBtnSendCmd->setEnabled(HasAnyCmd());
        ComboBoxCallRight->setEnabled(m_format.HasCmd(hcCallRight));
        CheckBoxWakeCall->setEnabled(m_format.HasCmd(hcWakeCall));
        CSpinEditHour->setEnabled(m_format.HasCmd(hcWakeCall));
        CSpinEditMin->setEnabled(m_format.HasCmd(hcWakeCall));
        CheckBoxFreeDisturb->setEnabled(m_format.HasCmd(hcFreeDisturb));
        CheckBoxLockPhone->setEnabled(m_format.HasCmd(hcLockPhone));
    }
}

void TfrmRoomPhoneSrv::LoadRoom()
{
    if (!m_callBilling)
        return;
    if (m_format.HasCmd(hcCallRight)) {
        ComboBoxCallRight->clear();
        // The right's number travels as item data: ListBoxRoomPhoneClick finds the entry by it,
        // and BitBtnSendCmdClick reads it back.
        for (const TCallRightItem &r : m_rights)
            ComboBoxCallRight->addItem(r.strMemo, r.CallRight);
    }
    QStringList phones;
    FillPhoneNumsOfUser(m_stay->RoomNum, phones);
    ListBoxRoomPhone->clear();
    ListBoxRoomPhone->addItems(phones);
    // Filling the list emits no itemClicked, so the handler is called by hand to choose the first
    // extension and load it.
    ListBoxRoomPhoneClick();
}

void TfrmRoomPhoneSrv::ListBoxRoomPhoneClick()
{
    BitBtnSendCmd->setEnabled(HasAnyCmd() && ListBoxRoomPhone->count() > 0);
    if (ListBoxRoomPhone->count() == 0)
        return;
    // Happens after LoadRoom has refilled the list. The focus moves only in a visible window, not
    // during construction.
    if (!ListBoxRoomPhone->currentItem()) {
        ListBoxRoomPhone->setCurrentRow(0);
        if (isVisible())
            ListBoxRoomPhone->setFocus();
    }
    m_user.LoadByPhoneNum(ListBoxRoomPhone->currentItem()->text().trimmed());
    if (m_format.HasCmd(hcCallRight))
        ComboBoxCallRight->setCurrentIndex(ComboBoxCallRight->findData(m_user.CallRight));
    if (m_format.HasCmd(hcWakeCall))
        CheckBoxWakeCall->setChecked(m_user.HasWakeTime());
    if (m_format.HasCmd(hcFreeDisturb))
        CheckBoxFreeDisturb->setChecked(m_user.BFreeDisturb);
    if (m_format.HasCmd(hcLockPhone))
        CheckBoxLockPhone->setChecked(m_user.BLockPhone);
    // An extension without a wake-up time shows 0:00, so the previous extension's time does not
    // linger; a time of 7:30 shows as 7 and 30.
    const QTime wake = m_user.HasWakeTime() ? m_user.WakeTime.time() : QTime(0, 0);
    CSpinEditHour->setValue(wake.hour());
    CSpinEditMin->setValue(wake.minute());
}

void TfrmRoomPhoneSrv::BitBtnSendCmdClick()
{
    if (!m_callBilling || ListBoxRoomPhone->count() == 0 || !HasAnyCmd() || !ListBoxRoomPhone->currentItem())
        return;
    if (!g_LoginUser.CheckLoggedIn())
        return;
    // Changes go into a copy: if a command is refused or saving throws, m_user still holds what
    // was loaded.
    TPhoneUser user = m_user;
    if (m_format.HasCmd(hcCallRight) && ComboBoxCallRight->currentIndex() >= 0) {
        user.CallRight = ComboBoxCallRight->currentData().toInt();
        user.strKTState = ComboBoxCallRight->currentText();
    }
    // Cleared first, so an unticked box leaves a null time, which means no wake-up call.
    user.WakeTime = QDateTime();
    if (m_format.HasCmd(hcWakeCall) && CheckBoxWakeCall->isChecked())
        user.WakeTime = WakeTimeOf(CSpinEditHour->value(), CSpinEditMin->value());
    user.BFreeDisturb = m_format.HasCmd(hcFreeDisturb) && CheckBoxFreeDisturb->isChecked();
    user.BLockPhone = m_format.HasCmd(hcLockPhone) && CheckBoxLockPhone->isChecked();
    // Decides only which message closes the action; the settings are saved in both cases.
    const bool served = PhoneCmdQueueServed();
    // Every command is built and checked first: a value that cannot go into a command refuses all of them,
    // and nothing is queued or stored.
    user.SendServiceCmds();
    user.SaveToDb();
    m_user = user;
    if (served)
        QvTell(QStringLiteral("分机 %1 的电话服务命令已加入发送队列。").arg(user.PhoneNum), TqvMsgIcon::None);
    else
        QvTell(
            QStringLiteral("分机 %1 的电话服务设置已保存，但话单采集没有运行，电话命令没有发送。").arg(user.PhoneNum),
            TqvMsgIcon::Warning);
}

void TfrmRoomPhoneSrv::BitBtnOkSetClick()
{
    if (!g_App || !g_App->HasRunOpt(roBillingBox))
        return;
    if (!g_LoginUser.CheckLoggedIn())
        return;
    // checkedId() is -1 when no button is chosen; that is stored as 0.
    m_stay->DialRight = std::max(0, RadioGroupBHQX->checkedId());
    // The box is disabled for a room without an in-house stay (see PreparePages), and the flag
    // then keeps its value.
    if (DBCheckBoxYJCZ->isEnabled())
        m_stay->bYaJinControl = DBCheckBoxYJCZ->isChecked();
    bool set = false;
    {
        TqvWaitCursor wait;
        TqvJfThreadsPause pause;
        set = SetRoomPhoneDialRight(m_stay->DialRight, m_stay->RoomNum);
    }
    // Without a stay number nothing is saved and stored is false, which is why the second message
    // below tests djlsh again. At most one message appears, the missing line taking precedence.
    const bool stored =
        m_stay->djlsh > 0 && SaveStayPhoneSettings(m_stay->djlsh, m_stay->DialRight, m_stay->bYaJinControl);
    if (!set)
        QvTell(QStringLiteral("%1 房间没有可设置的电话线路，拨号权限没有写入计费器。").arg(m_stay->RoomNum),
               TqvMsgIcon::Warning);
    else if (!stored && m_stay->djlsh > 0)
        QvTell(QStringLiteral("%1 房间的旅客已经结帐，拨号权限没有保存到住宿登记。").arg(m_stay->RoomNum),
               TqvMsgIcon::Warning);
}

void TfrmRoomPhoneSrv::PlaceInto(QWidget *parent)
{
    // Changing the parent replaces the tool-window flags and hides the widget, hence the show() at
    // the end.
    setParent(parent, Qt::Widget);
    if (!parent->layout()) {
        auto *layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(this);
    setAutoFillBackground(false);
    show();
}

TfrmRoomPhoneSrv *frmRoomPhoneSrv()
{
    return g_frmRoomPhoneSrv.data();
}

void ShowRoomPhoneService(QWidget *owner, TRoomOption &stay)
{
    // The second right is checked only when the first is missing, so holders of NLvKeDengJi never
    // meet that check.
    if (!g_LoginUser.HasRight(QStringLiteral("NLvKeDengJi")) &&
        !g_LoginUser.CheckRight(QStringLiteral("NRoomPhoneSrv"), QStringLiteral("电话服务设置")))
        return;
    // Only one window exists at a time; deleting a null pointer does nothing, so no test is
    // needed.
    delete g_frmRoomPhoneSrv.data();
    TfrmRoomPhoneSrv *form = nullptr;
    if (!RunGuarded([&] { form = new TfrmRoomPhoneSrv(owner, &stay); }))
        return;
    g_frmRoomPhoneSrv = form;
    // The form is deleted once it is closed, so it must not be used after exec(). As exec()
    // blocks, the caller's stay outlives the window here.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->exec();
}

// Returns at once, unlike ShowRoomPhoneService, so the stay must live as long as the docked
// window. The page is its parent and deletes it.
TfrmRoomPhoneSrv *CreateRoomPhoneService(QWidget *page, TRoomOption &stay)
{
    delete g_frmRoomPhoneSrv.data();
    auto *form = new TfrmRoomPhoneSrv(page, &stay);
    g_frmRoomPhoneSrv = form;
    form->PlaceInto(page);
    return form;
}
