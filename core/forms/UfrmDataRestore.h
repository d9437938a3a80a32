#pragma once
// The restore window ("数据恢复"): restores the current account set from a recorded backup (first tab,
// the list of TqvBackupItems, with deleting) or from any folder (second tab, starting in the folder of
// the timed backup). The restore itself is TqvRestoreMgr's (Uqvrestoremgr.h); after a successful one the
// window closes with OK, after a refused or failed one it comes back.
#include "core/UQvBackupMgr.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmDataRestore;
}
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TqvShellComboBox;
class TqvShellListView;

class TfrmDataRestore : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataRestore(QWidget *owner = nullptr);
    ~TfrmDataRestore() override;

    TqvBackupItems &Items() { return m_items; }
    void RefreshList();
    // Browses the folder controls to the folder (lblRestoreDir follows).
    void SetRestoreDir(const QString &folder);
    // The folder the folder tab restores from, exactly as on disk (lblRestoreDir shows it readably).
    QString RestoreDir() const { return m_restoreDir; }

    // Runs the restore (tests replace it): default a TqvRestoreMgr with the check box's setting.
    std::function<bool(const QString &folder, bool initSysAdminPwd)> RunRestore;

private:
    QTabWidget *PageControl1;
    QWidget *TabRestoreFromHis, *TabRestoreFromDir;
    QTreeWidget *BkListView;
    QPushButton *btnOkRestore, *btnDelete, *btnDelInvalide, *btnQuit, *btnRestoreHelp, *btnRestore, *btnRestoreCancel;
    QCheckBox *CheckBoxInitSysAdminPwd, *CheckBoxReInitSysAdminPwd;
    TqvShellComboBox *ShellComboBox;
    TqvShellListView *ShellListView;
    QToolButton *tbnBackDir;
    QLabel *Label4, *lblRestoreDir;
    QMenu *PopupMenu1;
    void btnOkRestoreClick();
    void btnRestoreClick();
    void btnDeleteClick();
    void btnDelInvalideClick();
    void tbnBackDirClick();

    void BindCommands();
    bool RestoreFrom(const QString &folder, bool initSysAdminPwd);
    std::unique_ptr<Ui::TfrmDataRestore> ui;
    TqvBackupItems m_items;
    void ShowRestoreDir(const QString &folder);
    QString m_restoreDir;
};

// Shows the modal restore window; false when one is open already or the window ended with Cancel.
bool ShowDataRestore(QWidget *owner);
TfrmDataRestore *DataRestoreWindow();
