/*
 * Edits a copy of the timed-backup options and starts backups by hand. The handlers of the
 * controls and of the folder button pass each change through Edited, which validates Opts and
 * redraws the controls from it. The policy keeps its old options until btnApplyOptsClick writes,
 * saves and restarts it. A manual backup takes only the directory from Opts and starts after the
 * window has closed.
 */
#include "core/forms/UfrmDataBackup.h"

#include "core/UQvBackUpPolicy.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/ui_UfrmDataBackup.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {
// Turns null by itself when ShowDataBackup destroys the form, which allows the window to be opened
// again.
QPointer<TfrmDataBackup> frmDataBackup;
} // namespace

TfrmDataBackup::TfrmDataBackup(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmDataBackup>())
{
    ui->setupUi(this);
    lblBackDestDir = ui->lblBackDestDir;
    btnSelectBackDir = ui->btnSelectBackDir;
    btnApplyOpts = ui->btnApplyOpts;
    BtnManualBackUp = ui->BtnManualBackUp;
    btnHelp = ui->btnHelp;
    btnBackCancel = ui->btnBackCancel;
    CheckBoxAutoBack = ui->CheckBoxAutoBack;
    CheckBoxPopupDialog = ui->CheckBoxPopupDialog;
    StartDateTimePicker = ui->StartDateTimePicker;
    CSpinEditDays = ui->CSpinEditDays;
    setWindowTitle(QStringLiteral("数据备份"));

    ChooseFolder = [this](QString &folder) { return BrowseForFolder(this, QStringLiteral("请选择备份目录"), folder); };
    StartBackup = [](const QString &dir) { StartBackupThread(dir); };

    // Must come before g_BackUpPolicy is dereferenced in the next step.
    CreateBackUpPolicy();
    Opts = g_BackUpPolicy->Opts;
    // A missing directory is created if possible. If that fails, the root path replaces it in this
    // window's copy only, and the policy keeps its own until the options are applied.
    if (!QFileInfo(Opts.m_BackDir).isDir() && !QDir().mkpath(Opts.m_BackDir))
        Opts.m_BackDir = QDir::rootPath();
    // The controls are filled before their signals are connected, so opening the window does not
    // count as an edit.
    ShowOptions();
    btnApplyOpts->setEnabled(false);

    BindButtons(this, {
                          {"btnSelectBackDir", "", "", [this](QWidget *) { btnSelectBackDirClick(); }},
                      });
    connect(CheckBoxAutoBack, &QCheckBox::toggled, this,
            [this](bool on) { Edited([this, on] { Opts.BAutoBackUp = on; }); });
    connect(CheckBoxPopupDialog, &QCheckBox::toggled, this,
            [this](bool on) { Edited([this, on] { Opts.BPopupDialog = on; }); });
    // Only the time of day is chosen here; the date part is filled with today's.
    connect(StartDateTimePicker, &QTimeEdit::timeChanged, this,
            [this](const QTime &t) { Edited([this, t] { Opts.StartDateTime = QDateTime(QDate::currentDate(), t); }); });
    connect(CSpinEditDays, &QSpinBox::valueChanged, this, [this](int d) { Edited([this, d] { Opts.Days = d; }); });
    BindButtons(this, {
                          {"btnApplyOpts", "", "", [this](QWidget *) { btnApplyOptsClick(); }},
                          {"BtnManualBackUp", "", "", [this](QWidget *) { BtnManualBackUpClick(); }},
                          {"btnHelp", "", "", [this](QWidget *) { btnHelpClick(); }},
                          {"btnBackCancel", "", "", [this](QWidget *) { reject(); }},
                      });
    CreateTraceInfo(this);
}

TfrmDataBackup::~TfrmDataBackup() = default;

void TfrmDataBackup::ShowOptions()
{
    // The setters below emit the same signals as the operator's input. While the flag is up Edited
    // ignores them; otherwise each one would call Edited, and through it this method, again.
    m_showing = true;
    lblBackDestDir->setText(QDir::toNativeSeparators(Opts.m_BackDir));
    CheckBoxAutoBack->setChecked(Opts.BAutoBackUp);
    CheckBoxPopupDialog->setChecked(Opts.BPopupDialog);
    StartDateTimePicker->setTime(Opts.StartDateTime.time());
    CSpinEditDays->setValue(Opts.Days);
    // The pop-up choice can be changed only while timed backup is ticked. Disabling the box leaves
    // its tick as it is.
    CheckBoxPopupDialog->setEnabled(CheckBoxAutoBack->isChecked());
    m_showing = false;
}

void TfrmDataBackup::Edited(const std::function<void()> &change)
{
    if (m_showing)
        return;
    // Compared after Validate, so a change that validation takes back does not enable the apply
    // button: if 3 days were edited and Validate returned them to 3, Opts would equal before.
    const TqvBackupOpt before = Opts;
    change();
    Opts.Validate();
    // Redrawn even when nothing changed in the end, so that a control never keeps a value which
    // Validate replaced.
    ShowOptions();
    if (Opts != before) {
        btnApplyOpts->setEnabled(true);
        ShowBalloon(btnApplyOpts, QStringLiteral("点击\"应用设置\"按钮，以启用新的备份策略。"), TqvBalloonFocus::Keep);
    }
}

void TfrmDataBackup::btnSelectBackDirClick()
{
    QString folder = Opts.m_BackDir;
    if (!ChooseFolder || !ChooseFolder(folder))
        return;
    // Goes through Edited like the other controls, so the directory is validated and needs
    // applying too.
    Edited([this, folder] { Opts.m_BackDir = folder; });
}

// Reads the values back from the controls, apart from the directory, which comes from Opts because
// its label shows a converted form of the path.
void TfrmDataBackup::btnApplyOptsClick()
{
    TqvBackupOpt o;
    o.BAutoBackUp = CheckBoxAutoBack->isChecked();
    o.BPopupDialog = CheckBoxPopupDialog->isChecked();
    o.StartDateTime = QDateTime(QDate::currentDate(), StartDateTimePicker->time());
    bool ok = false;
    // The text is parsed rather than the value taken, so text that is not a plain whole number
    // gives 1 day.
    o.Days = CSpinEditDays->text().toInt(&ok);
    if (!ok)
        o.Days = 1;
    o.m_BackDir = Opts.m_BackDir;
    CreateBackUpPolicy();
    g_BackUpPolicy->Opts = o;
    g_BackUpPolicy->Save();
    // Stopped whatever its state, so that a running service starts afresh with the new options and
    // a switched-off one stays stopped.
    g_BackUpPolicy->Stop();
    if (o.BAutoBackUp)
        g_BackUpPolicy->Start();
    btnApplyOpts->setEnabled(false);
    // The message follows IsRunning and not the check box, so a service that did not start is
    // reported as closed.
    ShowTrayPopup(QStringLiteral("消息窗口提示"),
                  QStringLiteral("备份策略设置完毕，") + (g_BackUpPolicy->IsRunning()
                                                              ? QStringLiteral("定时备份服务已经启动。")
                                                              : QStringLiteral("定时备份服务已经被关闭。")),
                  20000);
}

void TfrmDataBackup::BtnManualBackUpClick()
{
    // A backup already running ends the click without a message.
    if (GetRunningBackupCount() > 0)
        return;
    if (!QvAsk(QStringLiteral("备份目录为 '%1' ，").arg(QDir::toNativeSeparators(Opts.m_BackDir)) +
                   QStringLiteral("\r\n系统会自动在该目录下创建表示当前日期时间的子目录，确认备份吗？"),
               TqvMsgButtons::YesNo))
        return;
    // Copied before closing, and the window is hidden and events are processed before the start,
    // so the dialog is off the screen when the backup begins.
    const QString dir = Opts.m_BackDir;
    hide();
    close();
    QvProcessMessages();
    if (StartBackup)
        StartBackup(dir);
}

void TfrmDataBackup::btnHelpClick()
{
    // Without g_App the ruvo topic is shown.
    const bool guestRoom = g_App && g_App->HasRunOpt(roGuestRoom);
    ShowHelpTopic(QDir(QCoreApplication::applicationDirPath())
                      .filePath(guestRoom ? QStringLiteral("tolq.chm::/tolq.htm#BackUpShuJu")
                                          : QStringLiteral("ruvo.chm::/ruvo.htm#BackUpShuJu")));
}

TfrmDataBackup *DataBackupWindow()
{
    return frmDataBackup;
}

void ShowDataBackup(QWidget *owner)
{
    if (frmDataBackup)
        return;
    // The form lives as long as this modal call and is destroyed on return.
    auto form = std::make_unique<TfrmDataBackup>(owner);
    frmDataBackup = form.get();
    form->exec();
}
