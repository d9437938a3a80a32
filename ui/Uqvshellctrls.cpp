/*
 * Shows folders in a list, a drop-down box and a tree, and keeps linked controls on the same path.
 * The controls hold plain pointers to one another, set on both sides when they are linked and
 * cleared by the destructors. A change of root or path takes the control's own m_interLock while
 * it rebuilds itself and informs its partners; a partner that calls back finds the lock taken and
 * is turned away, which ends the round. Contents come from ReadFolderItems, and the list and the
 * tree can each own a change notifier whose notices are handled later, from the event loop.
 */
#include "ui/Uqvshellctrls.h"

#include "ui/Uqvshellnotifier.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {
// Has to be Qt::UserRole: InsertEntry hands the path to QComboBox::insertItem as user data, and Qt
// stores that under this role.
constexpr int kPathRole = Qt::UserRole;
// Depth below the root folder of the path box, counted in levels, not pixels.
constexpr int kIndentRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 12;

// Whether the item lies in the folder or below it (or is it).
bool IsWithin(const TqvFolder &item, const TqvFolder &folder)
{
    if (item.IsNull() || folder.IsNull())
        return false;
    const QString &p = item.PathName();
    const QString &f = folder.PathName();
    // The appended slash keeps "/home/ab" from counting as part of "/home/a". The root path is
    // tested separately, since "/" plus a slash would be a prefix of no ordinary path.
    return p == f || f == QDir::rootPath() || p.startsWith(f + QLatin1Char('/'));
}

// The chain of folders from the top down to the item (the item last).
QList<TqvFolder> ChainTo(const TqvFolder &item)
{
    QList<TqvFolder> chain;
    // Ends when Parent() yields a null folder; a null item gives an empty chain.
    for (TqvFolder f = item; !f.IsNull(); f = f.Parent())
        chain.prepend(f);
    return chain;
}

// The entries of the path box, indented by their depth below the root.
class TIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves, so the right edge stays aligned with the other entries. Depth
        // 2 shifts by 24 pixels; an entry without the role counts as depth 0.
        shifted.rect.setLeft(option.rect.left() + qMax(0, index.data(kIndentRole).toInt()) * kIndentPixels);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the same amount as the shift in paint, so the text of deep entries
        // still has its full room.
        size.rwidth() += qMax(0, index.data(kIndentRole).toInt()) * kIndentPixels;
        return size;
    }
};
} // namespace

// --- TqvShellListModel ------------------------------------------------------------------------------------------

TqvShellListModel::TqvShellListModel(QObject *parent) : QAbstractTableModel(parent) {}

void TqvShellListModel::SetItems(QList<TqvFolder> items)
{
    // A reset invalidates all indexes and drops the view's selection, which is why
    // TqvShellListView::Refresh notes the selected row beforehand.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int TqvShellListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

int TqvShellListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TqvShellListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    // A reference to the stored item, not a copy, so the details read further down stay with the
    // item.
    TqvFolder &item = m_items[index.row()];
    const int column = index.column();
    if (role == Qt::DecorationRole && column == ColName)
        return item.Icon();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(column == ColSize ? (Qt::AlignRight | Qt::AlignVCenter)
                                                  : (Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::ToolTipRole && column == ColName)
        return VisibleName(item.PathName());
    if (role == Qt::EditRole && column == ColName)
        return item.RelativeID();
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == ColName)
        return item.DisplayName();
    try {
        // Reached only for the display text of the size, type and date columns, so names, icons
        // and tool tips cost no reading of details.
        item.LoadColumnDetails(4);
    } catch (const std::exception &) {
        return QVariant(); // gone since the folder was read: the next refresh drops it
    }
    // A size text of "-1" marks a folder, which shows no size and a fixed type text.
    const bool folder = item.GetDetails(1) == QLatin1String("-1");
    switch (column) {
    case ColSize:
        return folder ? QString() : QLocale::c().toString(item.GetDetails(1).toLongLong());
    case ColType:
        return folder ? QStringLiteral("文件夹") : item.GetDetails(2);
    case ColModified:
        return item.GetDetails(3);
    default:
        return QVariant();
    }
}

QVariant TqvShellListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by column number, so the order must follow the column constants of the model.
    static const char16_t *captions[] = {u"名称", u"大小", u"类型", u"修改时间"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(captions[section]) : QString();
}

Qt::ItemFlags TqvShellListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_readOnly && index.column() == ColName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TqvShellListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (m_readOnly || role != Qt::EditRole || !index.isValid() || index.row() >= m_items.size())
        return false;
    const QString name = value.toString();
    // An empty or unchanged name ends the edit without touching the disk.
    if (name.isEmpty() || name == m_items[index.row()].RelativeID())
        return false;
    try {
        // Rename can fail in two ways: a false result is passed on silently, while an exception
        // also sends its text out through RenameFailed, which the list view shows.
        if (!m_items[index.row()].Rename(name))
            return false;
    } catch (const std::exception &e) {
        emit RenameFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // The whole row is announced, because a new name can change the type column as well.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

// --- TqvShellListView -----------------------------------------------------------------------------------------

TqvShellListView::TqvShellListView(QWidget *parent) : QTreeView(parent), m_model(new TqvShellListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_model, &TqvShellListModel::RenameFailed, this, &TqvShellListView::ShowError);
    try {
        // If this throws, the control is still built, with m_rootFolder left at its default value.
        m_rootFolder = CreateRootFromText(m_root);
    } catch (const std::exception &) {
    }
    // OnAddFolder cannot be assigned yet at this point, so the first read is unfiltered; a filter
    // set later takes effect with the next read.
    Populate();
    SetColumnWidths();
}

TqvShellListView::~TqvShellListView()
{
    // Goes first, so no notice arrives while the rest is being taken down.
    m_notifier.reset();
    if (m_combo)
        m_combo->m_list = nullptr;
    if (m_tree)
        m_tree->m_list = nullptr;
}

void TqvShellListView::SetRoot(const QString &root)
{
    if (root == m_root)
        return;
    const TqvFolder folder = CreateRootFromText(root); // raises, leaving everything as it was
    // Stored before RootChanged, so when a linked control passes the same text back, the
    // comparison at the top of SetRoot stops it.
    m_root = root;
    m_rootFolder = folder;
    // Tells SynchPaths to pass on the root text instead of a path.
    m_rootTextSet = true;
    RootChanged();
}

void TqvShellListView::SetPathFromID(const QString &path)
{
    // m_reading is set while Populate reads the folder, so this catches a call made from within
    // the read, for instance by an OnAddFolder handler. Only the last such path is kept.
    if (m_reading) {
        m_pendingPath = path; // taken up when the read ends
        return;
    }
    // Locked but not reading means a partner is answering a change this list started.
    if (m_interLock.IsLocked())
        return;
    const TqvFolder folder(path);
    // The folder already shown is read again only while an error text is on display.
    if (folder.IsNull() || (folder == m_rootFolder && m_errorText.isEmpty()))
        return;
    m_rootTextSet = false;
    m_rootFolder = folder;
    RootChanged();
}

void TqvShellListView::RootChanged()
{
    {
        // The inner block ends the lock before the postponed path is handled, since SetPathFromID
        // returns at once while it is held.
        TqvInterLockScope lock(m_interLock);
        if (!lock.Taken())
            return;
        // Partners are moved before this list reads its own folder.
        SynchPaths();
        Populate();
        RenewNotifier();
    }
    if (!m_pendingPath.isEmpty()) {
        // Emptied before use, so the nested RootChanged does not find the same request again.
        const QString pending = std::exchange(m_pendingPath, QString());
        // SetPathFromID would return early for the folder already shown, so a request for the same
        // path has to go through Refresh.
        if (pending == m_rootFolder.PathName())
            Refresh();
        else
            SetPathFromID(pending);
    }
}

void TqvShellListView::SynchPaths()
{
    // After SetRoot the partners get the root text and rebuild from a new top; after plain
    // navigation they keep their root and only move to the path.
    if (m_rootTextSet) {
        if (m_tree)
            m_tree->SetRoot(m_root);
        if (m_combo)
            m_combo->SetRoot(m_root);
    } else {
        if (m_tree)
            m_tree->SetPathFromID(m_rootFolder.PathName());
        if (m_combo)
            m_combo->TreeUpdate(m_rootFolder.PathName());
    }
    // The flag holds for one round only, so the next navigation passes a path again.
    m_rootTextSet = false;
}

void TqvShellListView::Populate()
{
    QString error;
    QList<TqvFolder> items;
    // While this is set, SetPathFromID and Refresh only note their wish in m_pendingPath, so the
    // folder cannot change under the read.
    m_reading = true;
    try {
        items = ReadFolderItems(m_rootFolder, m_objectTypes, m_sorted, &error, [this](const TqvFolder &item) {
            bool canAdd = true;
            if (OnAddFolder)
                OnAddFolder(this, item, canAdd);
            return canAdd;
        });
    } catch (...) {
        // Left set, the flag would turn every later navigation into a postponed one.
        m_reading = false;
        throw;
    }
    m_reading = false;
    m_model->SetItems(items);
    // Replaced after each read, so a successful one removes an earlier message.
    m_errorText = error;
    viewport()->update();
    if (!error.isEmpty())
        emit FolderError(error);
    // Sent after every read, including a refresh or a change of sorting, not only when the folder
    // differs.
    emit FolderChanged(m_rootFolder.PathName());
}

void TqvShellListView::RenewNotifier()
{
    // The old watch ends in any case, also when none follows because refreshing is off or the root
    // is not a folder.
    m_notifier.reset();
    if (!m_autoRefresh || !m_rootFolder.IsFolder())
        return;
    m_notifier = std::make_unique<TqvShellChangeNotifier>();
    m_notifier->SetWatchSubTree(false);
    m_notifier->SetRoot(m_rootFolder.PathName());
    // The refresh replaces this notifier: it runs after the notice has been handled.
    m_notifier->SetOnChange([this] {
        QTimer::singleShot(0, this, [this] {
            // Tested again because refreshing may have been switched off between the notice and
            // this call.
            if (m_autoRefresh)
                Refresh();
        });
    });
}

void TqvShellListView::Back()
{
    const TqvFolder parent = m_rootFolder.Parent();
    if (!parent.IsNull())
        SetPathFromID(parent.PathName());
}

void TqvShellListView::Refresh()
{
    // Noting the current path makes RootChanged refresh once more after the read.
    if (m_reading) {
        m_pendingPath = m_rootFolder.PathName();
        return;
    }
    // Setting new items resets the model and loses the selection, so the row is noted first.
    const int selected = SelectedIndex();
    TqvFolder target = m_rootFolder;
    // Climbs to the nearest folder that still exists: if "/a/b/c" and "/a/b" are both gone, the
    // list moves to "/a".
    while (!target.IsNull() && !target.IsFolder())
        target = target.Parent();
    const bool gone = target != m_rootFolder;
    const QString goneText = gone ? QStringLiteral("文件夹 \"%1\" 已不存在，已转到 \"%2\"。")
                                        .arg(VisibleName(m_rootFolder.PathName()), VisibleName(target.PathName()))
                                  : QString();
    {
        TqvInterLockScope lock(m_interLock);
        if (!lock.Taken())
            return;
        m_rootFolder = target;
        // Partners and notifier are renewed only when the list really moved; a plain refresh keeps
        // the running watch.
        if (gone)
            SynchPaths();
        Populate();
        if (gone)
            RenewNotifier();
    }
    // Comes after Populate, which overwrites m_errorText. Otherwise the selection returns by row
    // number, provided the list still reaches that far.
    if (gone)
        ShowError(goneText);
    else if (selected >= 0 && selected < FolderCount())
        SelectIndex(selected);
}

void TqvShellListView::ShowError(const QString &text)
{
    m_errorText = text;
    viewport()->update();
    emit FolderError(text);
}

void TqvShellListView::SetObjectTypes(TShellObjectTypes types)
{
    // Goes through RootChanged, so the partners are informed and the notifier is renewed along
    // with the new read.
    m_objectTypes = types;
    RootChanged();
}

void TqvShellListView::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    // Sorting concerns only this list, so the partners are left alone.
    Populate();
}

void TqvShellListView::SetAutoRefresh(bool on)
{
    m_autoRefresh = on;
    RenewNotifier();
}

void TqvShellListView::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Both settings are needed: the model's flag decides whether a name may change, the edit
    // triggers whether an editor opens.
    m_model->SetReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

TqvFolder TqvShellListView::GetqvFolder(int index) const
{
    const QList<TqvFolder> &items = m_model->Items();
    // Any index outside the list, such as the -1 from SelectedIndex, gives a null folder.
    return index >= 0 && index < items.size() ? items.at(index) : TqvFolder();
}

int TqvShellListView::SelectedIndex() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

TqvFolder TqvShellListView::SelectedqvFolder() const
{
    return GetqvFolder(SelectedIndex());
}

void TqvShellListView::SelectIndex(int index)
{
    if (index < 0 || index >= FolderCount()) {
        clearSelection();
        return;
    }
    const QModelIndex at = m_model->index(index, 0);
    setCurrentIndex(at);
    // Selects the whole row, which is what SelectedIndex looks for through selectedRows().
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

int TqvShellListView::OwnerDataFind(const QString &text, int start, bool wrap) const
{
    const int count = FolderCount();
    if (text.isEmpty() || count == 0)
        return -1;
    // The start is clamped into the list, so a value past the end begins at the last row.
    int i = qBound(0, start, count - 1);
    // Counting the rows seen, not the position, visits each row at most once. With 5 rows, start 3
    // and wrapping, the order is 3, 4, 0, 1, 2.
    for (int seen = 0; seen < count; ++seen, ++i) {
        if (i >= count) {
            if (!wrap)
                return -1;
            i = 0;
        }
        // Matches anywhere in the name, not only at its beginning.
        if (GetqvFolder(i).DisplayName().contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void TqvShellListView::keyboardSearch(const QString &search)
{
    // A pause longer than the system's typing interval starts a new search text; quicker keys
    // extend the old one.
    if (!m_searchTimer.isValid() || m_searchTimer.elapsed() > QApplication::keyboardInputInterval())
        m_search.clear();
    m_searchTimer.restart();
    m_search += search;
    // Begins at the selected row itself, so a further letter that still fits keeps the selection
    // where it is.
    const int found = OwnerDataFind(m_search, qMax(0, SelectedIndex()), true);
    if (found >= 0)
        SelectIndex(found);
}

void TqvShellListView::Enter(const TqvFolder &item)
{
    // Only folders are entered; a file is never opened or started from here.
    if (item.IsFolder())
        SetPathFromID(item.PathName());
}

void TqvShellListView::keyPressEvent(QKeyEvent *event)
{
    // While a name is being edited, the keys go to the base class instead of navigating.
    if (m_autoNavigate && state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            Back();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With Alt held, the key is swallowed without entering the folder.
            if (!(event->modifiers() & Qt::AltModifier))
                Enter(SelectedqvFolder());
            event->accept();
            return;
        case Qt::Key_F5:
            Refresh();
            event->accept();
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TqvShellListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!m_autoNavigate || !at.isValid())
        return;
    const TqvFolder item = GetqvFolder(at.row());
    // The base handler is not called, so doubleClicked has to be sent by hand; it goes out for
    // items that are not folders, while folders are entered.
    if (item.IsFolder())
        Enter(item);
    else
        emit doubleClicked(at);
}

void TqvShellListView::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so that the message ends up on top of the rows.
    QTreeView::paintEvent(event);
    if (m_errorText.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect().adjusted(8, 8, -8, -8);
    // With no rows to cover, the message takes the middle of the whole area.
    if (FolderCount() == 0) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_errorText);
        return;
    }
    // Over a list: a strip at the bottom.
    const QRect text = painter.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, m_errorText);
    // The strip ends on the last pixel row: with a viewport 200 high and text 20 high, it starts
    // at 199 - 20 - 8 = 171 and its 29 rows reach 199.
    const QRect strip(viewport()->rect().left(), viewport()->rect().bottom() - text.height() - 8, viewport()->width(),
                      text.height() + 9);
    painter.fillRect(strip, palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // The side margins of 8 match those of the area measured above, so the text wraps at the same
    // places.
    painter.drawText(strip.adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_errorText);
}

void TqvShellListView::SetColumnWidths()
{
    const QFontMetrics fm = fontMetrics();
    // Widths follow the font. With an X of 8 pixels the name column gets max(300, 200) = 300, and
    // size and type get 80 each.
    const int x = fm.horizontalAdvance(QLatin1Char('X'));
    setColumnWidth(TqvShellListModel::ColName, qMax(300, 25 * x));
    setColumnWidth(TqvShellListModel::ColSize, 10 * x);
    setColumnWidth(TqvShellListModel::ColType, 10 * x);
    // The sample text stands for a full date and time, so that a complete value fits with two
    // characters to spare.
    setColumnWidth(TqvShellListModel::ColModified,
                   qMax(14 * x, fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 2 * x));
}

void TqvShellListView::SetComboBox(TqvShellComboBox *combo)
{
    if (m_combo == combo)
        return;
    // The former box must forget this list, or it would go on sending its changes here.
    if (m_combo)
        m_combo->m_list = nullptr;
    m_combo = combo;
    if (!combo)
        return;
    // A box serves one list at a time, so the list it belonged to loses its pointer too.
    if (combo->m_list && combo->m_list != this)
        combo->m_list->m_combo = nullptr;
    combo->m_list = this;
    // The root goes first, because the box looks for the path among entries built from its root.
    combo->SetRoot(m_root);
    combo->TreeUpdate(m_rootFolder.PathName());
}

void TqvShellListView::SetTreeView(TqvShellTreeView *tree)
{
    if (m_tree == tree)
        return;
    // Same scheme as SetComboBox: release the old partner, detach the new one from its former
    // list, then hand over root and path in that order.
    if (m_tree)
        m_tree->m_list = nullptr;
    m_tree = tree;
    if (!tree)
        return;
    if (tree->m_list && tree->m_list != this)
        tree->m_list->m_tree = nullptr;
    tree->m_list = this;
    tree->SetRoot(m_root);
    tree->SetPathFromID(m_rootFolder.PathName());
}

// --- TqvShellComboBox -----------------------------------------------------------------------------------------

TqvShellComboBox::TqvShellComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new TIndentDelegate(this));
    setMaxVisibleItems(8);
    // Qt sends activated only for a choice made by the user, so setCurrentIndex calls in this
    // class do not reach Chosen.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TqvShellComboBox::Chosen);
    try {
        CreateRoot(CreateRootFromText(m_root));
    } catch (const std::exception &) {
    }
}

TqvShellComboBox::~TqvShellComboBox()
{
    // The partners hold plain pointers, which would dangle once this box is gone.
    if (m_list)
        m_list->m_combo = nullptr;
    if (m_tree)
        m_tree->m_combo = nullptr;
}

void TqvShellComboBox::SetRoot(const QString &root)
{
    if (root == m_root)
        return;
    const TqvFolder folder = CreateRootFromText(root); // raises, leaving the entries as they were
    // Stored even if the lock below is not free. Partners that pass the same text back are stopped
    // by the comparison at the top.
    m_root = root;
    TqvInterLockScope lock(m_interLock);
    if (!lock.Taken())
        return;
    CreateRoot(folder);
    if (m_tree)
        m_tree->SetRoot(m_root);
    if (m_list)
        m_list->SetRoot(m_root);
}

void TqvShellComboBox::RootChanged()
{
    TqvInterLockScope lock(m_interLock);
    if (!lock.Taken())
        return;
    CreateRoot(m_rootFolder);
}

void TqvShellComboBox::SetObjectTypes(TShellObjectTypes types)
{
    m_objectTypes = types;
    // Noted first, because the rebuild in RootChanged selects the root entry.
    const QString path = GetPath();
    RootChanged();
    SetPathFromID(path);
}

void TqvShellComboBox::CreateRoot(const TqvFolder &root, bool announce)
{
    // Holds back Chosen and Announce while the entries are incomplete.
    m_updating = true;
    clear();
    // Must precede InsertEntry, which measures the indent from this folder's level.
    m_rootFolder = root;
    if (!root.IsNull()) {
        InsertEntry(0, root);
        AddItems(0, root);
        setCurrentIndex(0);
    }
    m_updating = false;
    // SetPathFromID passes false, so the root that is selected for a moment during its rebuild is
    // not reported as a new path.
    if (announce)
        Announce();
}

void TqvShellComboBox::AddItems(int index, const TqvFolder &folder)
{
    QString error;
    // Children follow directly below their folder, in the order they were read.
    int at = index + 1;
    for (const TqvFolder &child : ReadFolderItems(folder, m_objectTypes, true, &error))
        InsertEntry(at++, child);
}

void TqvShellComboBox::InsertEntry(int index, const TqvFolder &folder)
{
    insertItem(index, folder.Icon(), folder.DisplayName(), folder.PathName());
    // Relative to the root: a root at level 1 and a folder at level 3 give an indent of 2.
    setItemData(index, qMax(0, folder.Level() - m_rootFolder.Level()), kIndentRole);
    setItemData(index, VisibleName(folder.PathName()), Qt::ToolTipRole);
}

int TqvShellComboBox::IndexFromID(const QString &path) const
{
    // Passed through TqvFolder so that it is compared in the same form as the PathName stored with
    // the entries.
    const QString wanted = TqvFolder(path).PathName();
    for (int i = count() - 1; i >= 0; --i)
        if (itemData(i, kPathRole).toString() == wanted)
            return i;
    return -1;
}

TqvFolder TqvShellComboBox::GetqvFolder(int index) const
{
    if (count() == 0)
        return TqvFolder();
    // An index past the end means the last entry.
    return TqvFolder(itemData(qMin(index, count() - 1), kPathRole).toString());
}

int TqvShellComboBox::EntryIndent(int index) const
{
    return itemData(index, kIndentRole).toInt();
}

QString TqvShellComboBox::GetPath() const
{
    return currentIndex() < 0 ? QString() : itemData(currentIndex(), kPathRole).toString();
}

void TqvShellComboBox::SetPath(const QString &path)
{
    const TqvFolder folder(path);
    // Checked before anything changes, so a blank, relative or non-folder path leaves the box as
    // it was.
    if (path.trimmed().isEmpty() || !QDir::isAbsolutePath(path) || !folder.IsFolder())
        throw EInvalidPath(QStringLiteral("Error setting path: \"%1\"").arg(VisibleName(path)));
    SetPathFromID(folder.PathName());
}

void TqvShellComboBox::SetPathFromID(const QString &path)
{
    const TqvFolder target(path);
    // Rebuilding removes the entries that were inserted for the previous path and leaves the root
    // with its direct children.
    CreateRoot(m_rootFolder, false);
    m_updating = true;
    const QList<TqvFolder> chain = ChainTo(target);
    // The deepest ancestor that has an entry (the root, or one of its children).
    int found = -1;
    // The last element is the target itself, so the search starts at its parent and climbs until
    // an entry is found or the root is left behind. With root "/" and target "/home/a/b",
    // "/home/a" has no entry but "/home" has; the next loop inserts "/home/a" and "/home/a/b"
    // below it.
    int k = int(chain.size()) - 2;
    for (; k >= 0 && IsWithin(chain.at(k), m_rootFolder); --k) {
        found = IndexFromID(chain.at(k).PathName());
        if (found >= 0)
            break;
    }
    // No ancestor has an entry; the target may still be the root itself.
    if (found < 0)
        found = IndexFromID(target.PathName());
    else
        for (int j = k + 1; j < chain.size(); ++j) {
            // A direct child of the root already has an entry and must not be inserted twice.
            int at = IndexFromID(chain.at(j).PathName());
            if (at < 0) {
                InsertEntry(found + 1, chain.at(j));
                at = found + 1;
            }
            found = at;
        }
    // A target without an entry, such as one outside the root, falls back to the root entry.
    setCurrentIndex(found >= 0 ? found : 0);
    m_updating = false;
    Announce();
}

void TqvShellComboBox::TreeUpdate(const QString &path)
{
    // Avoids rebuilding the entries when the box already shows the path.
    if (GetPath() == TqvFolder(path).PathName())
        return;
    TqvInterLockScope lock(m_interLock);
    if (lock.Taken())
        SetPathFromID(path);
}

void TqvShellComboBox::Chosen(int index)
{
    if (index < 0 || m_updating)
        return;
    // Copied before anything is rebuilt, because the index is meaningless afterwards.
    const QString path = itemData(index, kPathRole).toString();
    // Held to the end, so that the partners' TreeUpdate calls on this box have no effect while
    // they move.
    TqvInterLockScope lock(m_interLock);
    if (!lock.Taken())
        return;
    if (m_tree)
        m_tree->SetPathFromID(path);
    if (m_list)
        m_list->TreeUpdate(path);
    // The entries are rebuilt around the chosen folder.
    SetPathFromID(path);
}

void TqvShellComboBox::Announce()
{
    if (m_updating)
        return;
    const QString path = GetPath();
    // Reports a path only when it differs from the last one reported, however often the entries
    // are rebuilt.
    if (path == m_announced)
        return;
    m_announced = path;
    emit PathChanged(path);
}

void TqvShellComboBox::SetListView(TqvShellListView *list)
{
    // The linking is done by the list in one place, which sets both pointers; null undoes an
    // existing link.
    if (list)
        list->SetComboBox(this);
    else if (m_list)
        m_list->SetComboBox(nullptr);
}

void TqvShellComboBox::SetTreeView(TqvShellTreeView *tree)
{
    if (tree)
        tree->SetComboBox(this);
    else if (m_tree)
        m_tree->SetComboBox(nullptr);
}

// --- TqvShellTreeView -------------------------------------------------------------------------------------------

TqvShellTreeView::TqvShellTreeView(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Must be connected before CreateRoot, whose expand call relies on NodeExpanded to read the
    // first level.
    connect(this, &QTreeView::expanded, this, &TqvShellTreeView::NodeExpanded);
    try {
        // Keeps currentChanged quiet while the root is selected; CreateRoot starts the notifier
        // itself.
        TqvInterLockScope lock(m_interLock);
        CreateRoot(CreateRootFromText(m_root));
    } catch (const std::exception &) {
    }
}

TqvShellTreeView::~TqvShellTreeView()
{
    m_notifier.reset();
    if (m_list)
        m_list->m_tree = nullptr;
    if (m_combo)
        m_combo->m_tree = nullptr;
}

void TqvShellTreeView::SetRoot(const QString &root)
{
    if (root == m_root)
        return;
    // The new folder is obtained before m_root changes, so an exception leaves both members
    // consistent.
    const TqvFolder folder = CreateRootFromText(root); // raises, leaving the tree as it was
    m_root = root;
    TqvInterLockScope lock(m_interLock);
    if (!lock.Taken())
        return;
    CreateRoot(folder);
    if (m_combo)
        m_combo->SetRoot(m_root);
    if (m_list)
        m_list->SetRoot(m_root);
}

void TqvShellTreeView::RootChanged()
{
    TqvInterLockScope lock(m_interLock);
    if (lock.Taken())
        CreateRoot(m_rootFolder);
}

void TqvShellTreeView::SetObjectTypes(TShellObjectTypes types)
{
    m_objectTypes = types;
    RootChanged();
}

QStandardItem *TqvShellTreeView::NewNode(const TqvFolder &folder)
{
    // Returned without a parent; the caller takes care of it by appending it to the model or to
    // another node.
    auto *node = new QStandardItem(folder.Icon(), folder.DisplayName());
    node->setData(folder.PathName(), kPathRole);
    node->setToolTip(VisibleName(folder.PathName()));
    node->setEditable(false);
    // A folder that may have children shows its expand button; they are read when it opens.
    const bool mayHaveChildren =
        folder.IsFolder() &&
        (folder.HasSubFolders() ||
         ((m_objectTypes & otNonFolders) && !QDir(folder.PathName()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)));
    if (mayHaveChildren)
        node->appendRow(new QStandardItem()); // stands for the children not read yet
    return node;
}

void TqvShellTreeView::CreateRoot(const TqvFolder &root)
{
    m_model->clear();
    m_rootFolder = root;
    if (root.IsNull())
        return;
    m_model->appendRow(NewNode(root));
    const QModelIndex top = m_model->index(0, 0);
    expand(top);
    setCurrentIndex(top);
    RenewNotifier(root);
}

void TqvShellTreeView::PopulateNode(QStandardItem *node)
{
    if (!node)
        return;
    node->removeRows(0, node->rowCount());
    QString error;
    const TqvFolder folder(node->data(kPathRole).toString());
    const QList<TqvFolder> items = ReadFolderItems(folder, m_objectTypes, true, &error, [this](const TqvFolder &item) {
        bool canAdd = true;
        if (OnAddFolder)
            OnAddFolder(this, item, canAdd);
        return canAdd;
    });
    for (const TqvFolder &item : items)
        node->appendRow(NewNode(item));
}

void TqvShellTreeView::NodeExpanded(const QModelIndex &index)
{
    QStandardItem *node = m_model->itemFromIndex(index);
    // Only a single child without a path counts as unread, so opening a node again does not read
    // the disk a second time.
    if (node && node->rowCount() == 1 && node->child(0)->data(kPathRole).toString().isEmpty())
        PopulateNode(node);
}

TqvFolder TqvShellTreeView::FolderOf(const QModelIndex &node) const
{
    return node.isValid() ? TqvFolder(node.data(kPathRole).toString()) : TqvFolder();
}

TqvFolder TqvShellTreeView::SelectedqvFolder() const
{
    return FolderOf(currentIndex());
}

QString TqvShellTreeView::GetPath() const
{
    return SelectedqvFolder().PathName();
}

QModelIndex TqvShellTreeView::FindNode(const QString &path, const QModelIndex &start) const
{
    // An invalid start means the top node.
    const QModelIndex from = start.isValid() ? start : m_model->index(0, 0);
    if (!from.isValid())
        return QModelIndex();
    const QString wanted = TqvFolder(path).PathName();
    if (from.data(kPathRole).toString() == wanted)
        return from;
    // Searches depth first and only among nodes already in the model; folders not yet opened are
    // not read for it.
    for (int i = 0; i < m_model->rowCount(from); ++i) {
        const QModelIndex found = FindNode(wanted, m_model->index(i, 0, from));
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

void TqvShellTreeView::SetPath(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so the extra link test also admits a link whose target is missing.
    if (path.trimmed().isEmpty() || !QDir::isAbsolutePath(path) || (!info.exists() && !info.isSymLink()))
        throw EInvalidPath(QStringLiteral("Error setting path: \"%1\" errmsg: %2")
                               .arg(VisibleName(path), QStringLiteral("没有这个文件或文件夹。")));
    SetPathFromID(path);
}

void TqvShellTreeView::SetPathFromID(const QString &path)
{
    const TqvFolder target(path);
    // Already being there ends the call early, which also stops a path that a partner sends back.
    if (target.IsNull() || SelectedqvFolder() == target)
        return;
    TqvInterLockScope lock(m_interLock);
    if (!lock.Taken())
        return;
    QModelIndex node = m_model->index(0, 0);
    // A target outside the root clears the selection and leaves the partners and the notifier as
    // they are.
    if (!node.isValid() || !IsWithin(target, m_rootFolder)) {
        setCurrentIndex(QModelIndex());
        return;
    }
    for (const TqvFolder &step : ChainTo(target)) {
        // The chain starts above or at the root, which the top node already stands for.
        if (step.Level() <= m_rootFolder.Level())
            continue;
        expand(node); // reads the node's children when they were not read yet
        QModelIndex child;
        for (int i = 0; i < m_model->rowCount(node) && !child.isValid(); ++i)
            if (m_model->index(i, 0, node).data(kPathRole).toString() == step.PathName())
                child = m_model->index(i, 0, node);
        // A step can be absent from the tree, for instance because OnAddFolder refused it; the
        // selection is then cleared.
        if (!child.isValid()) {
            node = QModelIndex();
            break;
        }
        node = child;
    }
    // currentChanged runs from here but finds the lock taken, so partners and notifier are handled
    // explicitly below.
    setCurrentIndex(node);
    if (node.isValid())
        scrollTo(node);
    // The partners show folders, so a file node is represented by the folder it lies in.
    const TqvFolder shown = FolderOf(node).IsFolder() ? FolderOf(node) : FolderOf(node).Parent();
    if (node.isValid()) {
        if (m_combo)
            m_combo->TreeUpdate(shown.PathName());
        if (m_list)
            m_list->TreeUpdate(shown.PathName());
    }
    RenewNotifier(shown);
}

void TqvShellTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    TqvInterLockScope lock(m_interLock);
    // Not taken when the move comes from SetPathFromID, CreateRoot or Refresh, which hold the lock
    // themselves.
    if (!lock.Taken())
        return;
    // A file node moves the linked controls to its folder; nothing is opened.
    TqvFolder folder = FolderOf(current);
    if (!folder.IsFolder())
        folder = folder.Parent();
    if (m_combo)
        m_combo->TreeUpdate(folder.PathName());
    if (m_list)
        m_list->TreeUpdate(folder.PathName());
    RenewNotifier(folder);
}

void TqvShellTreeView::Refresh(const QModelIndex &node)
{
    QStandardItem *item = m_model->itemFromIndex(node);
    if (!item)
        return;
    // Paths are kept rather than indexes, because PopulateNode deletes the nodes that the indexes
    // refer to.
    QStringList expandedPaths;
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &at) {
        for (int i = 0; i < m_model->rowCount(at); ++i) {
            const QModelIndex child = m_model->index(i, 0, at);
            // Collapsed nodes are not searched, so anything open beneath them is not restored.
            if (isExpanded(child)) {
                expandedPaths << child.data(kPathRole).toString();
                collect(child);
            }
        }
    };
    collect(node);
    const QString selected = GetPath();
    // The row at the top edge of the view, noted so that the scroll position can be restored.
    const QString top = FolderOf(indexAt(QPoint(1, 1))).PathName();
    // Held only to keep currentChanged from moving the partners while rows disappear and return.
    TqvInterLockScope lock(m_interLock);
    // Only the children are replaced, so "node" itself stays valid as the starting point of the
    // searches below.
    PopulateNode(item);
    for (const QString &path : expandedPaths) // parents before their children
        if (const QModelIndex at = FindNode(path, node); at.isValid())
            expand(at);
    // A selected item that no longer exists is not found and is not selected again.
    if (const QModelIndex at = FindNode(selected); at.isValid())
        setCurrentIndex(at);
    if (const QModelIndex at = FindNode(top); at.isValid())
        scrollTo(at, QAbstractItemView::PositionAtTop);
}

void TqvShellTreeView::SetAutoRefresh(bool on)
{
    m_autoRefresh = on;
    // Watches the selected folder, or the root when nothing is selected; switching off only ends
    // the watch.
    RenewNotifier(SelectedqvFolder().IsNull() ? m_rootFolder : SelectedqvFolder());
}

void TqvShellTreeView::RenewNotifier(const TqvFolder &folder)
{
    m_notifier.reset();
    if (!m_autoRefresh || !folder.IsFolder())
        return;
    m_notifier = std::make_unique<TqvShellChangeNotifier>();
    m_notifier->SetWatchSubTree(false);
    m_notifier->SetRoot(folder.PathName());
    const QString watched = folder.PathName();
    // The path is captured rather than an index, since the nodes may be rebuilt before the queued
    // call runs.
    m_notifier->SetOnChange([this, watched] {
        QTimer::singleShot(0, this, [this, watched] {
            // Looked up when the call runs; a node that has gone by then needs no refresh.
            const QModelIndex node = FindNode(watched);
            if (node.isValid())
                Refresh(node);
        });
    });
}

void TqvShellTreeView::SetComboBox(TqvShellComboBox *combo)
{
    if (m_combo == combo)
        return;
    if (m_combo)
        m_combo->m_tree = nullptr;
    m_combo = combo;
    if (!combo)
        return;
    // The tree this box belonged to must drop its pointer, so that the box answers to one tree
    // only.
    if (combo->m_tree && combo->m_tree != this)
        combo->m_tree->m_combo = nullptr;
    combo->m_tree = this;
    combo->SetRoot(m_root);
    const TqvFolder shown = SelectedqvFolder();
    // The box lists the selected folder, or the parent when a file is selected.
    if (!shown.IsNull())
        combo->TreeUpdate(shown.IsFolder() ? shown.PathName() : shown.Parent().PathName());
}

void TqvShellTreeView::SetListView(TqvShellListView *list)
{
    // The list sets the pointers on both sides, as it does for the path box.
    if (list)
        list->SetTreeView(this);
    else if (m_list)
        m_list->SetTreeView(nullptr);
}
