/*
 * Restores from a recorded backup on one tab or from any folder on the other. RefreshList draws
 * m_items into BkListView and stores each item's index in its line, so the list has to be redrawn
 * after m_items changes. The folder tab keeps its choice in m_restoreDir, which ShowRestoreDir
 * sets together with the label. Both restore buttons end in RestoreFrom, which puts the window
 * aside, calls RunRestore and closes the window only on success.
 */
#include "core/forms/UfrmDataRestore.h"

#include "core/UQvBackUpPolicy.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/Uqvrestoremgr.h"
#include "core/forms/UFormKit.h"
#include "core/forms/ui_UfrmDataRestore.h"
#include "ui/Uqvshellctrls.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>

namespace {
// Becomes null when the form is destroyed, so ShowDataRestore can open the window again.
QPointer<TfrmDataRestore> frmDataRestore;

// The administrator check box's text. The initial password itself is never shown.
QString AdminResetText(bool fullWidthColon)
{
    // The two texts differ only in the colon: true gives the full-width one of the history tab,
    // false the ASCII one of the folder tab.
    return (fullWidthColon ? QStringLiteral("恢复数据后初始化系统管理员口令为： ")
                           : QStringLiteral("恢复数据后初始化系统管理员口令为: ")) +
           QStringLiteral("安装时设定的初始口令") + QStringLiteral("  ，以防忘记口令。");
}
} // namespace

TfrmDataRestore::TfrmDataRestore(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmDataRestore>())
{
    TqvWaitCursor wait;
    ui->setupUi(this);
    PageControl1 = ui->PageControl1;
    TabRestoreFromHis = ui->TabRestoreFromHis;
    TabRestoreFromDir = ui->TabRestoreFromDir;
    BkListView = ui->BkListView;
    btnOkRestore = ui->btnOkRestore;
    btnDelete = ui->btnDelete;
    btnDelInvalide = ui->btnDelInvalide;
    btnQuit = ui->btnQuit;
    btnRestoreHelp = ui->btnRestoreHelp;
    btnRestore = ui->btnRestore;
    btnRestoreCancel = ui->btnRestoreCancel;
    CheckBoxInitSysAdminPwd = ui->CheckBoxInitSysAdminPwd;
    CheckBoxReInitSysAdminPwd = ui->CheckBoxReInitSysAdminPwd;
    ShellComboBox = ui->ShellComboBox;
    ShellListView = ui->ShellListView;
    tbnBackDir = ui->tbnBackDir;
    Label4 = ui->Label4;
    lblRestoreDir = ui->lblRestoreDir;
    setWindowTitle(QStringLiteral("数据恢复"));
    CheckBoxInitSysAdminPwd->setText(AdminResetText(true));
    CheckBoxReInitSysAdminPwd->setText(AdminResetText(false));
    CheckBoxInitSysAdminPwd->setChecked(false);
    CheckBoxReInitSysAdminPwd->setChecked(false);

    // One width for each of the five cells that RefreshList puts in a line: time, directory,
    // account, database and memo.
    const int widths[] = {150, 200, 160, 120, 100};
    for (int i = 0; i < 5; ++i)
        BkListView->setColumnWidth(i, widths[i]);
    // The memo column takes up the space left over, so its 100 is only a starting width.
    BkListView->header()->setStretchLastSection(true);

    // The list's pop-up: the commands of the buttons beside it.
    PopupMenu1 = BuildMenu(this, QStringLiteral("PopupMenu1"),
                           {{"NOkRestore", "确认恢复", "", [this](QWidget *) { btnOkRestoreClick(); }},
                            {"NDelInvalide", "删除无效备份路径", "", [this](QWidget *) { btnDelInvalideClick(); }},
                            {"NDelete", "删除备份", "", [this](QWidget *) { btnDeleteClick(); }}});
    // A scroll area reports this position in the coordinates of its viewport, so the viewport and
    // not the list has to map it to the screen.
    connect(BkListView, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint &at) { PopupMenu1->popup(BkListView->viewport()->mapToGlobal(at)); });

    // The folder tab browses the computer's drives; the list and the path box follow each other.
    ShellComboBox->SetRoot(QStringLiteral("rfMyComputer"));
    ShellListView->SetRoot(QStringLiteral("rfMyComputer"));
    ShellListView->SetObjectTypes(otFolders | otNonFolders | otHidden);
    ShellListView->SetReadOnly(true);
    ShellListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShellListView->SetComboBox(ShellComboBox);
    connect(ShellComboBox, &TqvShellComboBox::PathChanged, this, &TfrmDataRestore::ShowRestoreDir);
    // A click on a file is ignored, and the folder chosen before it remains the one to restore
    // from.
    connect(ShellListView, &QTreeView::clicked, this, [this] {
        const TqvFolder folder = ShellListView->SelectedqvFolder();
        if (folder.IsFolder())
            ShowRestoreDir(folder.PathName());
    });
    BindCommands();

    // Each run gets a new TqvRestoreMgr, so no setting carries over from an earlier attempt.
    RunRestore = [](const QString &folder, bool initSysAdminPwd) {
        TqvRestoreMgr restore;
        restore.InitSysAdminPwd = initSysAdminPwd;
        return restore.Restore(folder);
    };
    // Coming back to the history tab redraws the list from m_items.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabRestoreFromHis)
            RefreshList();
    });

    // The folder tab starts where the backups are made (read, not armed: an edition without timed backup
    // keeps it off).
    const QString backDir = (g_BackUpPolicy ? g_BackUpPolicy->Opts : TqvBackUpPolicy::ReadOpts()).m_BackDir;
    // If the backup directory does not exist, browsing starts in the home directory.
    SetRestoreDir(QFileInfo(backDir).isDir() ? backDir : QDir::homePath());
    PageControl1->setCurrentWidget(TabRestoreFromHis);
    // Called directly as well, because currentChanged is not emitted when the history tab is
    // already the current one.
    RefreshList();
    CreateTraceInfo(this);
}

void TfrmDataRestore::BindCommands()
{
    BindButtons(this,
                {
                    {"tbnBackDir", "", "", [this](QWidget *) { tbnBackDirClick(); }},
                    {"btnOkRestore", "", "", [this](QWidget *) { btnOkRestoreClick(); }},
                    {"btnRestore", "", "", [this](QWidget *) { btnRestoreClick(); }},
                    {"btnDelete", "", "", [this](QWidget *) { btnDeleteClick(); }},
                    {"btnDelInvalide", "", "", [this](QWidget *) { btnDelInvalideClick(); }},
                    {"btnQuit", "", "", [this](QWidget *) { reject(); }},
                    {"btnRestoreCancel", "", "", [this](QWidget *) { reject(); }},
                    {"btnRestoreHelp", "", "",
                     [](QWidget *) {
                         const bool guestRoom = g_App && g_App->HasRunOpt(roGuestRoom);
                         ShowHelpTopic(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(guestRoom ? QStringLiteral("tolq.chm::/tolq.htm#BackUpShuJu")
                                                               : QStringLiteral("ruvo.chm::/ruvo.htm#BackUpShuJu")));
                     }},
                });
}

TfrmDataRestore::~TfrmDataRestore() = default;

void TfrmDataRestore::RefreshList()
{
    // Clearing also drops the current line, so after each refresh the operator has to select a
    // record again before restoring or deleting.
    BkListView->clear();
    for (int i = 0; i < m_items.Count(); ++i) {
        const TqvBackupItem *item = m_items.Get(i);
        auto *line =
            new QTreeWidgetItem(BkListView, QStringList{item->BackTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                        QDir::toNativeSeparators(item->BackDir), item->AccountName,
                                                        item->DataBaseName, item->strMemo});
        // The commands find their record through this index and not through the line's position.
        // It holds only until m_items changes.
        line->setData(0, Qt::UserRole, i);
        // Invalid backups are greyed but stay selectable, so they can still be deleted one by one.
        if (!item->IsValid())
            for (int c = 0; c < 5; ++c)
                line->setForeground(c, QColor(Qt::gray));
    }
}

// The path is read back from the combo box after browsing, so m_restoreDir holds what the folder
// controls report and not the argument as given.
void TfrmDataRestore::SetRestoreDir(const QString &folder)
{
    ShellListView->SetPathFromID(QDir::cleanPath(folder));
    ShowRestoreDir(ShellComboBox->GetPath());
}

void TfrmDataRestore::ShowRestoreDir(const QString &folder)
{
    // The exact path is kept for the restore; a name with a line break still shows on one line.
    m_restoreDir = folder;
    lblRestoreDir->setText(VisibleName(QDir::toNativeSeparators(folder)));
}

void TfrmDataRestore::tbnBackDirClick()
{
    ShellListView->Back();
    // The folder after stepping back is taken from the combo box, which is linked to the list, to
    // keep the label and the restore folder in step.
    ShowRestoreDir(ShellComboBox->GetPath());
}

// Shared by both tabs; returns true only if RunRestore did. An empty RunRestore counts as a failed
// restore.
bool TfrmDataRestore::RestoreFrom(const QString &folder, bool initSysAdminPwd)
{
    bool ok = false;
    {
        // Out of the way of the restore's own windows; back, still modal, after a refused or failed one.
        TqvHiddenWhileNested aside(this);
        // The result is carried out through ok, which stays false if the restore ends in an
        // exception.
        RunTelling([&] { ok = RunRestore && RunRestore(folder, initSysAdminPwd); });
        // Must happen while aside still exists, as the end of its scope is what brings the window
        // back after a failure.
        if (ok)
            aside.Done(QDialog::Accepted);
    }
    QvProcessMessages();
    return ok;
}

void TfrmDataRestore::btnOkRestoreClick()
{
    QTreeWidgetItem *line = BkListView->currentItem();
    // No current line gives a null item, which is answered with a message instead of a restore.
    const TqvBackupItem *item = line ? m_items.Get(line->data(0, Qt::UserRole).toInt()) : nullptr;
    if (!item) {
        QvTell(QStringLiteral("请选择要恢复的记录。 "), TqvMsgIcon::Warning);
        return;
    }
    RestoreFrom(item->BackDir, CheckBoxInitSysAdminPwd->isChecked());
}

void TfrmDataRestore::btnRestoreClick()
{
    // The folder is handed on without a check here; whether it can be restored is left to
    // RunRestore.
    RestoreFrom(m_restoreDir, CheckBoxReInitSysAdminPwd->isChecked());
}

void TfrmDataRestore::btnDeleteClick()
{
    QTreeWidgetItem *line = BkListView->currentItem();
    // Without a selection the index is -1, and the code counts on Get answering null for it.
    const int index = line ? line->data(0, Qt::UserRole).toInt() : -1;
    const TqvBackupItem *item = m_items.Get(index);
    if (!item) {
        QvTell(QStringLiteral("请选择要删除的记录。"), TqvMsgIcon::Warning);
        return;
    }
    // The question spells out the whole record, so the operator can tell apart backups of the same
    // account set.
    const QString text = QStringLiteral("确认删除该备份吗？\r\n\r\n") + QStringLiteral("备份时间：  ") +
                         item->BackTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(";\r\n") +
                         QStringLiteral("备份路径：  ") + QDir::toNativeSeparators(item->BackDir) +
                         QStringLiteral(";\r\n") + QStringLiteral("备份帐套：  ") + item->AccountName +
                         QStringLiteral(";\r\n") + QStringLiteral("数据库名称：") + item->DataBaseName +
                         QStringLiteral(";\r\n") + QStringLiteral("备注：      ") + item->strMemo +
                         QStringLiteral(";\r\n");
    if (!QvAsk(text, TqvMsgButtons::YesNo))
        return;
    try {
        // Deletes by index, which is still right because m_items has not changed since the line
        // was drawn. The item pointer must not be used after this.
        m_items.Delete(index);
    } catch (const Exception &e) {
        // Redrawn before the error is shown, so that the list behind the message matches what
        // m_items holds after the failed delete.
        RefreshList();
        QvShowError(e.Message());
        return;
    }
    RefreshList();
}

void TfrmDataRestore::btnDelInvalideClick()
{
    // Unlike btnDeleteClick, this asks no question first.
    m_items.DeleteInvalid();
    RefreshList();
}

TfrmDataRestore *DataRestoreWindow()
{
    return frmDataRestore;
}

bool ShowDataRestore(QWidget *owner)
{
    // A second call while the window is open returns false, just as a cancelled one does.
    if (frmDataRestore)
        return false;
    std::unique_ptr<TfrmDataRestore> form;
    {
        // The scope ends the wait cursor before the modal run, leaving it for the construction
        // only.
        TqvWaitCursor wait;
        form = std::make_unique<TfrmDataRestore>(owner);
    }
    frmDataRestore = form.get();
    const int result = form->exec();
    // Destroyed before the pending events are processed, so DataRestoreWindow gives null by then.
    form.reset();
    QvProcessMessages();
    // RestoreFrom closes the window with Accepted, so a true result follows a successful restore.
    return result != QDialog::Rejected;
}
