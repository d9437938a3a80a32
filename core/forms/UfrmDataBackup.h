#pragma once
// The backup window ("数据备份"): the timed-backup settings of g_BackUpPolicy (applied with "应用设置")
// and the manual backup ("手动备份", on a backup thread into the window's directory, applied or not).
#include "core/UQvBackupMgr.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmDataBackup;
}
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

class TfrmDataBackup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataBackup(QWidget *owner = nullptr);
    ~TfrmDataBackup() override;

    TqvBackupOpt Opts; // the options being edited

    void ShowOptions();
    // The folder dialog (tests replace it): true with the chosen folder.
    std::function<bool(QString &folder)> ChooseFolder;
    // The manual backup's start (tests replace it): default StartBackupThread.
    std::function<void(const QString &dir)> StartBackup;

private:
    QLabel *lblBackDestDir;
    QPushButton *btnSelectBackDir, *btnApplyOpts, *BtnManualBackUp, *btnHelp, *btnBackCancel;
    QCheckBox *CheckBoxAutoBack, *CheckBoxPopupDialog;
    QTimeEdit *StartDateTimePicker;
    QSpinBox *CSpinEditDays;
    void btnSelectBackDirClick();
    void btnApplyOptsClick();
    void BtnManualBackUpClick();
    void btnHelpClick();

    void Edited(const std::function<void()> &change);
    std::unique_ptr<Ui::TfrmDataBackup> ui;
    bool m_showing = false;
};

void ShowDataBackup(QWidget *owner);
// The window while ShowDataBackup shows it (tests).
TfrmDataBackup *DataBackupWindow();
