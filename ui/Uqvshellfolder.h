#pragma once
// Shell items over the file system: TqvFolder, one entry the folder controls show (a folder or a file),
// the named root kinds a control's Root takes, the reading of a folder's items, and EInvalidPath.
//
// A TqvFolder is a small value: its absolute path (AbsoluteID, what the program stores and compares)
// and what the controls ask of it (name, folder or file, level, details, rename). Copies are cheap and
// independent, so no control ever holds an item that another one has freed.
//
//     TqvFolder root = CreateRootFromText(QStringLiteral("rfMyComputer")); // "/"; raises for an unknown text
//     QString error;
//     for (const TqvFolder &item : ReadFolderItems(root, {otFolders, otNonFolders}, true, &error))
//         qDebug() << item.DisplayName() << item.PathName() << item.IsFolder();
//
// The controls only navigate and select: nothing here opens or starts a file.
#include "platform/Exception.h"

#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

VEXO_DECLARE_EXCEPTION(EInvalidPath, Exception);

enum TShellObjectType { otFolders = 1, otNonFolders = 2, otHidden = 4 };
using TShellObjectTypes = int; // TShellObjectType values or-ed together

enum TShellItemCapability { icCanCopy = 1, icCanDelete = 2, icCanLink = 4, icCanMove = 8, icCanRename = 16 };
using TShellItemCapabilities = int;

enum TShellItemProperty { ipLink = 1, ipHidden = 2, ipReadOnly = 4, ipFileSystem = 8 };
using TShellItemProperties = int;

class TqvFolder {
public:
    TqvFolder() = default; // no item
    // The item at that path (made absolute and clean; the root folder is "/").
    explicit TqvFolder(const QString &path);

    bool IsNull() const { return m_path.isEmpty(); }
    // The absolute path: what the controls compare and hand to each other.
    const QString &AbsoluteID() const { return m_path; }
    // The name within its folder ("/" for the root).
    QString RelativeID() const;
    // The folder it lies in; no item for the root.
    TqvFolder Parent() const;
    // How deep it lies: the root 0, its children 1, and so on (the indent of a path box entry).
    int Level() const;

    // The name as shown: control characters (a new line in a name) as visible symbols.
    QString DisplayName() const;
    // The full path, exactly as on disk.
    QString PathName() const { return m_path; }
    QString PhysicalPath() const { return m_path; }
    bool Exists() const;
    bool IsFolder() const;
    bool HasSubFolders() const;
    TShellItemCapabilities Capabilities() const;
    TShellItemProperties Properties() const;
    QIcon Icon() const;

    // Detail columns 1..count: 1 the size in bytes (-1 for a folder), 2 the extension, 3 the modification
    // time ("yyyy-MM-dd HH:mm:ss"), 4 the permission bits; nothing when that many are loaded already.
    // Raises EInvalidPath "Unable to retrieve folder details for \"<path>\". Error code $<hex>" when the
    // item cannot be read.
    void LoadColumnDetails(int columnCount);
    // The text of a 1-based column; raises "<name>: Missing call to LoadColumnDetails" before any load.
    QString GetDetails(int column) const;
    // Replaces the text of a 1-based column, or appends it as the next one.
    void SetDetails(int column, const QString &text);
    // Renames the item within its folder. False when it may not be renamed; raises "Rename to <name>
    // failed" when the file system refuses or the name is not a plain name.
    bool Rename(const QString &newName);

    bool operator==(const TqvFolder &other) const { return m_path == other.m_path; }
    bool operator!=(const TqvFolder &other) const { return m_path != other.m_path; }

private:
    QString m_path;
    QStringList m_details;
};

// The name of a file-system entry as shown: a line break becomes "↵", a tab "→", any other control
// character "\uFFFD"; everything else stays. Paths are kept and compared exactly; only what is shown changes.
QString VisibleName(const QString &name);

// --- Root kinds -------------------------------------------------------------------------------------------

// The 23 names, "rfDesktop" (0) to "rfTemplates" (22).
int GetRootFolderIdx(const QString &name); // ignoring case; -1 when none matches
QString GetRootFolderName(int index);      // empty outside 0..22
// The folder of a root kind on this system; empty for kinds without one here (network, recycle bin as a
// shell folder, control panel, printers, the internet).
QString RootFolderPath(const QString &name);
// The item of a control's Root text: a root kind or a path to an existing folder. Raises
// "Error setting path: \"<text>\"" otherwise.
TqvFolder CreateRootFromText(const QString &rootText);

// --- Reading a folder -------------------------------------------------------------------------------------

// The items of the folder of the kinds asked for, sorted as the file manager does when `sorted` (folders
// first, then by name, numbers by value). One synchronous read: nothing else runs meanwhile. When the
// folder cannot be read the list is empty and `error` says why. `canAdd` may refuse an item.
QList<TqvFolder> ReadFolderItems(const TqvFolder &folder, TShellObjectTypes types, bool sorted, QString *error,
                                 const std::function<bool(const TqvFolder &)> &canAdd = {});
// Orders two items as ReadFolderItems sorts them (negative: first before second).
int CompareFolderItems(const TqvFolder &a, const TqvFolder &b);

// The one-word re-entrancy flag of the shell controls: a control that tells a linked control to show a
// folder holds it and ignores the linked control's answering update meanwhile. Not a thread lock.
class TqvInterLock {
public:
    bool TryLock()
    {
        if (m_locked)
            return false;
        m_locked = true;
        return true;
    }
    void Unlock() { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    bool m_locked = false;
};

// Holds the lock for a scope when it could be taken.
class TqvInterLockScope {
public:
    explicit TqvInterLockScope(TqvInterLock &lock) : m_lock(lock), m_taken(lock.TryLock()) {}
    ~TqvInterLockScope()
    {
        if (m_taken)
            m_lock.Unlock();
    }
    TqvInterLockScope(const TqvInterLockScope &) = delete;
    TqvInterLockScope &operator=(const TqvInterLockScope &) = delete;
    bool Taken() const { return m_taken; }

private:
    TqvInterLock &m_lock;
    bool m_taken;
};
