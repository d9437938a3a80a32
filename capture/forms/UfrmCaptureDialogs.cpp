/*
 * Runs three small modal dialogs that edit one object handed in by the caller: the command options
 * of a format, its separator byte, or a time field. The Show functions build the dialog on the
 * stack, run it and return true only when it was accepted. The command dialog is accepted first
 * and its edits are copied afterwards by ShowPbxCmdOpt, while the two pickers write their value in
 * Confirm just before accepting. The changes stay in the object passed in; nothing here saves them
 * to a file or the registry.
 */
#include "capture/forms/UfrmCaptureDialogs.h"

#include "capture/format/Uqvhdgsclasses.h"
#include "capture/forms/ui_UfrmPbxCmdOpt.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvdatetimepicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
QPointer<TfrmPbxCmdOpt> frmPbxCmdOpt;
QPointer<TfrmSelHuanHangChar> frmSelHuanHangChar;
QPointer<TfrmSelTime> frmSelTime;
} // namespace

// --- PBX command options -----------------------------------------------------------------------------------

TfrmPbxCmdOpt::TfrmPbxCmdOpt(QWidget *owner, ThdgsBase *format)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmPbxCmdOpt>()), m_format(format)
{
    ui->setupUi(this);
    // cmdSendStyle is stored as the position in this list, 0 for hexadecimal and 1 for characters,
    // so the order of the two entries is part of the saved value. The list has to be filled before
    // ShowCmdOpt selects an index in it.
    ui->ComboBoxCmdSendStyle->addItems({QStringLiteral("按十六进制方式发送"), QStringLiteral("按字符方式发送")});
    if (m_format)
        setWindowTitle(m_format->MachineName + QStringLiteral("---交换机指令设置"));
    ui->EditCmdCallRightFmt->setToolTip(QStringLiteral("16进制格式举列: 0xEA 0x14 PortNum 0x00 CallRight 0x00 \r\n\r\n"
                                                       "字符方式格式举列: *10*CallRight*PortNum#"));
    ShowCmdOpt();
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { accept(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    frmPbxCmdOpt = this;
}

TfrmPbxCmdOpt::~TfrmPbxCmdOpt()
{
    // A second dialog may have registered itself meanwhile, so the pointer is cleared only while
    // it still names this one.
    if (frmPbxCmdOpt == this)
        frmPbxCmdOpt = nullptr;
}

void TfrmPbxCmdOpt::ShowCmdOpt()
{
    if (!m_format)
        return;
    const TCmdOpt &o = m_format->CmdOpt;
    ui->EditCmdBeginSendHd->setText(o.cmdBeginSendHd);
    ui->EditCmdRequestHd->setText(o.cmdRequestHD);
    ui->EditCmdStopSendHd->setText(o.cmdStopSendHd);
    ui->EditCmdCallRightFmt->setText(o.cmdCallRightFormat);
    ui->EditCmdWakeCallFmt->setText(o.cmdWakeCallFormat);
    ui->EditCmdFreeDisturbFmt->setText(o.cmdFreeDisturbFormat);
    ui->EditCmdCloseFreeDisturbFmt->setText(o.cmdCloseFreeDisturbFmt);
    ui->EditCmdLockPhoneFmt->setText(o.cmdLockPhoneFormat);
    ui->EditCmdUnlockPhoneFmt->setText(o.cmdUnlockPhoneFormat);
    ui->EditChrInterval->setText(QString::number(o.chrInterval));
    ui->EditCmdInterval->setText(QString::number(o.cmdInterval));
    ui->ComboBoxCmdSendStyle->setCurrentIndex(o.cmdSendStyle);
}

void TfrmPbxCmdOpt::ApplyCmdOpt()
{
    if (!m_format)
        return;
    TCmdOpt &o = m_format->CmdOpt;
    o.cmdBeginSendHd = ui->EditCmdBeginSendHd->text().trimmed();
    o.cmdRequestHD = ui->EditCmdRequestHd->text().trimmed();
    o.cmdStopSendHd = ui->EditCmdStopSendHd->text().trimmed();
    o.cmdCallRightFormat = ui->EditCmdCallRightFmt->text().trimmed();
    o.cmdWakeCallFormat = ui->EditCmdWakeCallFmt->text().trimmed();
    o.cmdFreeDisturbFormat = ui->EditCmdFreeDisturbFmt->text().trimmed();
    o.cmdCloseFreeDisturbFmt = ui->EditCmdCloseFreeDisturbFmt->text().trimmed();
    o.cmdLockPhoneFormat = ui->EditCmdLockPhoneFmt->text().trimmed();
    o.cmdUnlockPhoneFormat = ui->EditCmdUnlockPhoneFmt->text().trimmed();
    // An interval that does not parse, such as an empty text or "abc", becomes 1 instead of being
    // refused. A typed 0 does parse and stays 0.
    bool ok = false;
    const int chr = ui->EditChrInterval->text().trimmed().toInt(&ok);
    o.chrInterval = ok ? chr : 1;
    const int cmd = ui->EditCmdInterval->text().trimmed().toInt(&ok);
    o.cmdInterval = ok ? cmd : 1;
    o.cmdSendStyle = ui->ComboBoxCmdSendStyle->currentIndex();
}

bool ShowPbxCmdOpt(QWidget *owner, ThdgsBase &format)
{
    TfrmPbxCmdOpt form(owner, &format);
    if (form.exec() != QDialog::Accepted)
        return false;
    // accept() only hides the dialog, so the controls still hold the edits here and can be read
    // until the form leaves scope.
    form.ApplyCmdOpt();
    return true;
}

// --- separator picker --------------------------------------------------------------------------------------

TfrmSelHuanHangChar::TfrmSelHuanHangChar(QWidget *owner, ThdgsBase &format) : QDialog(owner), m_format(format)
{
    setObjectName(QStringLiteral("frmSelHuanHangChar"));
    setWindowTitle(QStringLiteral("交换机换行符选择"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboHuanHangChar"));
    // Has to be editable before the current text is set: a fixed list would ignore a stored
    // separator outside 1 to 32, for example 200.
    m_combo->setEditable(true);
    for (int i = 1; i <= 32; ++i)
        m_combo->addItem(QString::number(i));
    m_combo->setCurrentText(QString::number(format.HuanHang));
    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *label = new QLabel(QStringLiteral("换行符（字节值）："), this);
    label->setObjectName(QStringLiteral("LabelHuanHangChar"));
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_combo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    // The inner layouts were created without a parent; addLayout hands them to the main layout,
    // which belongs to the dialog.
    main->addLayout(row);
    main->addLayout(buttons);
    // The keys are the object names given to the buttons above, so a rename has to be made in both
    // places.
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { Confirm(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    frmSelHuanHangChar = this;
}

TfrmSelHuanHangChar::~TfrmSelHuanHangChar()
{
    if (frmSelHuanHangChar == this)
        frmSelHuanHangChar = nullptr;
}

void TfrmSelHuanHangChar::Confirm()
{
    bool ok = false;
    int value = m_combo->currentText().trimmed().toInt(&ok);
    // Text that is no number, or one too large for an int, is taken as 10. The question below
    // names the value, so the operator sees the 10 before it is stored.
    if (!ok)
        value = 10;
    if (value == 0) {
        QvTell(QStringLiteral("系统禁止使用 0 作为换行符！"), TqvMsgIcon::Warning);
        return;
    }
    // With 0 handled above, this leaves 1 to 255: 255 passes, while 256 and -1 are refused. Each
    // refusal returns without accept(), so the window stays open for another try.
    if (value < 0 || value > 255) {
        QvTell(QStringLiteral("换行符须是 1 到 255 之间的字节值。"), TqvMsgIcon::Warning);
        return;
    }
    // Answering no also keeps the window open, with the format unchanged.
    if (!QvAsk(QStringLiteral("要将交换机的换行符改为：%1 吗？").arg(value), TqvMsgButtons::YesNo,
               TqvMsgIcon::Question))
        return;
    m_format.HuanHang = value;
    accept();
}

bool ShowSelHuanHangChar(QWidget *owner, ThdgsBase &format, QPoint screenPoint)
{
    TfrmSelHuanHangChar form(owner, format);
    // The size is settled first, because keeping the window inside the work area depends on it.
    form.adjustSize();
    FitFormToWorkArea(&form, screenPoint);
    return form.exec() == QDialog::Accepted;
}

// --- time picker -------------------------------------------------------------------------------------------

TfrmSelTime::TfrmSelTime(QWidget *owner, TField *field) : QDialog(owner), m_field(field)
{
    setObjectName(QStringLiteral("frmSelTime"));
    setWindowTitle(QStringLiteral("请选择") + (field ? field->DisplayLabel() : QString()));
    m_picker = new TqvDateTimePicker(this);
    m_picker->setObjectName(QStringLiteral("DateTimePicker1"));
    m_picker->SetKind(dtkTime);
    m_picker->SetShowCheckbox(false);
    m_picker->SetFormat(QStringLiteral("HH:mm:ss"));
    const double days = field ? TextToDuration(field->Text()) : 0.0;
    // The duration is a fraction of a day: "01:30:00" is 0.0625, times 86400 gives 5400 seconds.
    // Rounding matters because 08:00:00 is a third of a day, which a double cannot hold exactly,
    // and cutting off could give 28799 instead of 28800. The remainder drops whole days, so 1.25
    // days shows as 06:00:00.
    const qint64 seconds = qint64(std::llround(days * 86400.0)) % 86400;
    // Today's date only completes the QDateTime; Confirm reads back the time alone.
    m_picker->SetDateTime(QDateTime(QDate::currentDate(), QTime(0, 0).addSecs(int(seconds))));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_picker);
    main->addLayout(buttons);
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { Confirm(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    frmSelTime = this;
}

TfrmSelTime::~TfrmSelTime()
{
    if (frmSelTime == this)
        frmSelTime = nullptr;
}

void TfrmSelTime::Confirm()
{
    // Runs before dateTime() is read, so that a change it makes to the picker counts.
    ApplyPickerText(m_picker);
    const QTime t = m_picker->dateTime().time();
    if (m_field) {
        // A data set that is merely browsing must be switched to edit mode before its field is
        // set; one already editing or inserting is left in that state. The record is not posted
        // here.
        TDataSet *data = m_field->DataSet();
        if (data && data->State() == dsBrowse)
            data->Edit();
        // Two digits each with leading zeros, so 9:05:07 is written as "09:05:07".
        m_field->SetText(QString::asprintf("%02i:%02i:%02i", t.hour(), t.minute(), t.second()));
    }
    accept();
}

bool ShowSelTime(QWidget *owner, TField *field, QPoint screenPoint)
{
    TfrmSelTime form(owner, field);
    form.adjustSize();
    FitFormToWorkArea(&form, screenPoint);
    return form.exec() == QDialog::Accepted;
}
