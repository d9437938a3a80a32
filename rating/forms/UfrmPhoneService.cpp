/*
 * Two modal dialogs edit one phone user and write to it only when confirmed. TfrmPhoneService
 * loads the user into its controls when built, and OkClick reads the controls into a copy that
 * replaces the user once the reading has succeeded. SelectJfStyle builds its small dialog in code,
 * runs it and stores the chosen billing method. Neither one saves to a database here; the caller
 * finds the result in the TPhoneUser it passed by reference.
 */
#include "rating/forms/UfrmPhoneService.h"

#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "rating/forms/ui_UfrmPhoneService.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The user is held by reference, so it must outlive the dialog; the format and the call classes
// are held as the dialog's own members.
TfrmPhoneService::TfrmPhoneService(QWidget *owner, TPhoneUser &user, const TPhoneCmdFormat &format,
                                   const std::vector<std::pair<int, QString>> &rights)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmPhoneService>()), m_user(user), m_format(format), m_rights(rights)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->LabelPhoneNum->setText(user.PhoneNum);
    ui->LabelUserName->setText(user.UserName);
    for (const auto &[level, memo] : m_rights)
        ui->ComboBoxCallRight->addItem(memo, level);
    // A level missing from the list gives index -1, so the box shows no selection and OkClick
    // leaves the call class as it was.
    ui->ComboBoxCallRight->setCurrentIndex(ui->ComboBoxCallRight->findData(user.CallRight));
    const bool wake = user.HasWakeTime();
    ui->GroupBoxWake->setChecked(wake);
    if (wake) {
        ui->SpinEditHour->setValue(user.WakeTime.time().hour());
        ui->SpinEditMinute->setValue(user.WakeTime.time().minute());
    }
    ui->CheckBoxFreeDisturb->setChecked(user.BFreeDisturb);
    ui->CheckBoxLockPhone->setChecked(user.BLockPhone);
    ui->ComboBoxCallRight->setEnabled(format.HasCmd(hcCallRight));
    ui->GroupBoxWake->setEnabled(format.HasCmd(hcWakeCall));
    ui->CheckBoxFreeDisturb->setEnabled(format.HasCmd(hcFreeDisturb));
    ui->CheckBoxLockPhone->setEnabled(format.HasCmd(hcLockPhone));
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { OkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

TfrmPhoneService::~TfrmPhoneService() = default;

void TfrmPhoneService::OkClick()
{
    // Reading goes into a copy, so a failure halfway leaves the caller's user untouched and the
    // dialog open.
    TPhoneUser u = m_user;
    const bool read = RunTelling(
        [&] {
            if (m_format.HasCmd(hcCallRight) && ui->ComboBoxCallRight->currentIndex() >= 0) {
                u.CallRight = ui->ComboBoxCallRight->currentData().toInt();
                u.strKTState = ui->ComboBoxCallRight->currentText();
            }
            if (ui->GroupBoxWake->isChecked())
                u.WakeTime = WakeTimeOf(ui->SpinEditHour->value(), ui->SpinEditMinute->value());
            else
                u.WakeTime = QDateTime();
            // A flag whose command the format lacks is stored as false, even if the user came in
            // with it set.
            u.BFreeDisturb = m_format.HasCmd(hcFreeDisturb) && ui->CheckBoxFreeDisturb->isChecked();
            u.BLockPhone = m_format.HasCmd(hcLockPhone) && ui->CheckBoxLockPhone->isChecked();
        },
        TqvMsgIcon::Information);
    if (!read)
        return;
    m_user = u;
    accept();
}

bool SelectJfStyle(QWidget *owner, TPhoneUser &user, QPoint at)
{
    QDialog d(owner);
    d.setObjectName(QStringLiteral("frmSelectJfStyle"));
    d.setWindowTitle(QStringLiteral("分机 ") + user.PhoneNum + QStringLiteral(" 的计费方式设置为"));
    d.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(&d);
    // Both buttons share the dialog as parent, which makes them exclusive. Only style 2 preselects
    // the second; any other value, say 1, shows the first and becomes 0 when confirmed.
    auto *delay = new QRadioButton(QStringLiteral("延时计费"), &d);
    delay->setObjectName(QStringLiteral("RadioButtonDelay"));
    auto *reverse = new QRadioButton(QStringLiteral("反极计费"), &d);
    reverse->setObjectName(QStringLiteral("RadioButtonReverse"));
    (user.jfStyle == 2 ? reverse : delay)->setChecked(true);
    layout->addWidget(delay);
    layout->addWidget(reverse);
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确认选择"), &d);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), &d);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    // The dialog takes its size before the point is fitted, because the fit depends on that size.
    d.adjustSize();
    FitFormToWorkArea(&d, at);
    d.move(at);
    if (d.exec() != QDialog::Accepted)
        return false;
    user.jfStyle = reverse->isChecked() ? 2 : 0;
    return true;
}
