#pragma once
// The folder controls: a folder tree (TqvShellTreeView), a path box (TqvShellComboBox) and a folder list
// (TqvShellListView) over the file system. Linked together they always show the same folder: entering a
// folder in one moves the others, and the re-entrancy flag of each (TqvInterLock) keeps them from
// answering each other's updates.
//
// The restore window's folder page:
//     ShellComboBox->SetRoot(QStringLiteral("rfMyComputer"));
//     ShellListView->SetRoot(QStringLiteral("rfMyComputer"));
//     ShellListView->SetObjectTypes(otFolders | otNonFolders | otHidden);
//     ShellListView->SetComboBox(ShellComboBox);          // linked both ways
//     ShellListView->SetPathFromID(startFolder);           // the combo box follows
//     connect(ShellComboBox, &TqvShellComboBox::PathChanged, lblRestoreDir, &QLabel::setText);
//     tbnBackDir: ShellListView->Back();
//     a click on a folder: if (ShellListView->SelectedqvFolder().IsFolder()) show its PathName().
//
// The controls only navigate and select: a double click or Enter on a file does nothing, and nothing is
// ever opened or started. A folder is read in one go without serving other events meanwhile; a
// navigation asked for while a folder is read (from an OnAddFolder handler) runs once the read ended.
// A folder that cannot be read, or that disappears while shown, is said plainly (ErrorText, FolderError);
// a vanished folder gives way to its nearest existing parent.
#include "ui/Uqvshellfolder.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardItemModel>
#include <QTreeView>
#include <functional>
#include <memory>

class TqvShellChangeNotifier;
class TqvShellComboBox;
class TqvShellListView;
class TqvShellTreeView;

// Called before a control keeps a new item; setting canAdd to false leaves the item out.
using TAddFolderEvent = std::function<void(QObject *sender, const TqvFolder &folder, bool &canAdd)>;

// --- The folder list ------------------------------------------------------------------------------------------

class TqvShellListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { ColName, ColSize, ColType, ColModified, ColumnCount };
    explicit TqvShellListModel(QObject *parent = nullptr);

    void SetItems(QList<TqvFolder> items);
    const QList<TqvFolder> &Items() const { return m_items; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A rename the file system refused.
    void RenameFailed(const QString &text);

private:
    mutable QList<TqvFolder> m_items; // details are loaded when first shown
    bool m_readOnly = true;
};

class TqvShellListView : public QTreeView {
    Q_OBJECT
public:
    explicit TqvShellListView(QWidget *parent = nullptr);
    ~TqvShellListView() override;

    // A root kind or a folder path; "rfDesktop" at first. A text that names no folder raises
    // "Error setting path: \"…\"" and leaves the control as it was.
    QString Root() const { return m_root; }
    void SetRoot(const QString &root);
    // The folder shown.
    const TqvFolder &RootFolder() const { return m_rootFolder; }
    // Shows the folder (the linked controls follow); nothing when it is shown already.
    void SetPathFromID(const QString &path);
    // What a linked control calls: the same as SetPathFromID.
    void TreeUpdate(const QString &path) { SetPathFromID(path); }
    // To the parent folder; nothing at the top.
    void Back();
    // Reads the shown folder again and selects the row at the same position. A folder that is gone gives
    // way to its nearest existing parent, with a message.
    void Refresh();

    TShellObjectTypes ObjectTypes() const { return m_objectTypes; }
    void SetObjectTypes(TShellObjectTypes types);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool on);
    bool AutoNavigate() const { return m_autoNavigate; }
    void SetAutoNavigate(bool on) { m_autoNavigate = on; }
    // Names may be edited (renaming the item) unless read-only; read-only at first.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    TAddFolderEvent OnAddFolder;

    int FolderCount() const { return int(m_model->Items().size()); }
    // The item of a row; no item outside the rows.
    TqvFolder GetqvFolder(int index) const;
    TqvFolder SelectedqvFolder() const;
    int SelectedIndex() const;
    void SelectIndex(int index);
    // The first row at or after `start` whose name holds the text (ignoring case), wrapping when asked;
    // -1 when none.
    int OwnerDataFind(const QString &text, int start, bool wrap) const;
    // Why the folder shows no items (it cannot be read, it went away); empty when it was read.
    QString ErrorText() const { return m_errorText; }

    TqvShellComboBox *ComboBox() const { return m_combo; }
    void SetComboBox(TqvShellComboBox *combo);
    TqvShellTreeView *TreeView() const { return m_tree; }
    void SetTreeView(TqvShellTreeView *tree);

    void keyboardSearch(const QString &search) override;

signals:
    // After each reading of a folder: its path.
    void FolderChanged(const QString &path);
    // A folder could not be read or went away: the message shown.
    void FolderError(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TqvShellComboBox;
    friend class TqvShellTreeView;
    void RootChanged();
    void SynchPaths();
    void Populate();
    void Enter(const TqvFolder &item);
    void SetColumnWidths();
    void ShowError(const QString &text);
    void RenewNotifier();

    QString m_root = QStringLiteral("rfDesktop");
    bool m_rootTextSet = false;
    TqvFolder m_rootFolder;
    TShellObjectTypes m_objectTypes = otFolders | otNonFolders;
    bool m_sorted = true;
    bool m_autoRefresh = false;
    bool m_autoNavigate = true;
    bool m_readOnly = true;
    TqvInterLock m_interLock;
    bool m_reading = false;
    QString m_pendingPath; // a navigation asked for while a folder was read
    QString m_errorText;
    QString m_search;
    QElapsedTimer m_searchTimer;
    TqvShellListModel *m_model;
    QPointer<TqvShellComboBox> m_combo;
    QPointer<TqvShellTreeView> m_tree;
    std::unique_ptr<TqvShellChangeNotifier> m_notifier;
};

// --- The path box -------------------------------------------------------------------------------------------

class TqvShellComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TqvShellComboBox(QWidget *parent = nullptr);
    ~TqvShellComboBox() override;

    QString Root() const { return m_root; }
    // Rebuilds the entries for the new root (the linked controls get the same root). A text that names
    // no folder raises "Error setting path: \"…\"" and keeps the entries and root as they were.
    void SetRoot(const QString &root);
    const TqvFolder &RootFolder() const { return m_rootFolder; }
    TShellObjectTypes ObjectTypes() const { return m_objectTypes; }
    void SetObjectTypes(TShellObjectTypes types);

    // The selected entry's path; empty without a selection.
    QString GetPath() const;
    // Shows the folder of the text; raises EInvalidPath "Error setting path: \"…\"" when the text names
    // no folder.
    void SetPath(const QString &path);
    // The entries become the root, its children and the chain of folders down to the path, which is
    // selected; a path outside the root leaves the root selected.
    void SetPathFromID(const QString &path);
    // What a linked control calls: nothing when the path is selected already.
    void TreeUpdate(const QString &path);
    // The entry of a path (searched from the last), -1 when none.
    int IndexFromID(const QString &path) const;
    TqvFolder GetqvFolder(int index) const;
    // The indent of an entry: its depth below the root (the root 0).
    int EntryIndent(int index) const;

    TqvShellListView *ListView() const { return m_list; }
    void SetListView(TqvShellListView *list);
    TqvShellTreeView *TreeView() const { return m_tree; }
    void SetTreeView(TqvShellTreeView *tree);

signals:
    // The selected folder changed (chosen here or followed from a linked control).
    void PathChanged(const QString &path);

private:
    friend class TqvShellListView;
    friend class TqvShellTreeView;
    void RootChanged();
    void CreateRoot(const TqvFolder &root, bool announce = true);
    void AddItems(int index, const TqvFolder &folder);
    void InsertEntry(int index, const TqvFolder &folder);
    void Chosen(int index);
    void Announce();

    QString m_root = QStringLiteral("rfDesktop");
    TqvFolder m_rootFolder;
    TShellObjectTypes m_objectTypes = otFolders;
    TqvInterLock m_interLock;
    bool m_updating = false;
    QString m_announced;
    QPointer<TqvShellListView> m_list;
    QPointer<TqvShellTreeView> m_tree;
};

// --- The folder tree ------------------------------------------------------------------------------------------

class TqvShellTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TqvShellTreeView(QWidget *parent = nullptr);
    ~TqvShellTreeView() override;

    QString Root() const { return m_root; }
    // Rebuilds the tree from the new root; a text that names no folder raises "Error setting path:
    // \"…\"" and keeps the tree and root as they were.
    void SetRoot(const QString &root);
    const TqvFolder &RootFolder() const { return m_rootFolder; }
    // Folders only at first; with otNonFolders files are nodes too (they never open).
    TShellObjectTypes ObjectTypes() const { return m_objectTypes; }
    void SetObjectTypes(TShellObjectTypes types);
    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool on);
    TAddFolderEvent OnAddFolder;

    TqvFolder SelectedqvFolder() const;
    // The selected node's path; empty without a selection.
    QString GetPath() const;
    // Raises EInvalidPath "Error setting path: \"…\" errmsg: …" when the text names nothing on disk.
    void SetPath(const QString &path);
    // Expands the tree down to the path and selects its node (nothing selected when it lies outside the
    // root); the linked controls follow.
    void SetPathFromID(const QString &path);
    void TreeUpdate(const QString &path) { SetPathFromID(path); }
    // Reads the node's children again, keeping what was expanded and selected.
    void Refresh(const QModelIndex &node);
    // The node of a path below `start` (the root when invalid); invalid when none.
    QModelIndex FindNode(const QString &path, const QModelIndex &start = QModelIndex()) const;
    TqvFolder FolderOf(const QModelIndex &node) const;
    QStandardItemModel *Model() const { return m_model; }

    TqvShellComboBox *ComboBox() const { return m_combo; }
    void SetComboBox(TqvShellComboBox *combo);
    TqvShellListView *ListView() const { return m_list; }
    void SetListView(TqvShellListView *list);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TqvShellComboBox;
    friend class TqvShellListView;
    void RootChanged();
    void CreateRoot(const TqvFolder &root);
    void PopulateNode(QStandardItem *node);
    QStandardItem *NewNode(const TqvFolder &folder);
    void NodeExpanded(const QModelIndex &index);
    void RenewNotifier(const TqvFolder &folder);

    QString m_root = QStringLiteral("rfDesktop");
    TqvFolder m_rootFolder;
    TShellObjectTypes m_objectTypes = otFolders;
    bool m_autoRefresh = false;
    TqvInterLock m_interLock;
    QStandardItemModel *m_model;
    QPointer<TqvShellComboBox> m_combo;
    QPointer<TqvShellListView> m_list;
    std::unique_ptr<TqvShellChangeNotifier> m_notifier;
};
