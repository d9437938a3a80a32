/*
 * Wraps absolute paths as small items and reads folders into lists of them. An item stores its
 * path and a cache of detail texts; its type, capabilities and properties are asked of the file
 * system at each call and can change between calls. A root text becomes an item, whose folder is
 * then read, filtered and sorted. Details must be loaded before they are read, and a rename to a
 * new name drops them. Failed roots, loads and renames raise; a failed folder read fills an error
 * text.
 */
#include "ui/Uqvshellfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {
struct TRootKind {
    const char *name;
    // The folder on this system, or null for a kind that has none here.
    QString (*path)();
};

QString RootPath()
{
    return QDir::rootPath();
}
QString Standard(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}
QString HomeChild(const char *name)
{
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(name);
}

// The top of the namespace is the file system's root: "desktop" and "computer" both name it, so that
// going up from anywhere ends there.
const TRootKind kRootKinds[] = {
    {"rfDesktop", RootPath},
    {"rfMyComputer", RootPath},
    {"rfNetwork", nullptr},
    {"rfRecycleBin", [] { return Standard(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files"); }},
    {"rfAppData", [] { return Standard(QStandardPaths::GenericDataLocation); }},
    {"rfCommonDesktopDirectory", nullptr},
    {"rfCommonPrograms", nullptr},
    {"rfCommonStartMenu", nullptr},
    {"rfCommonStartup", nullptr},
    {"rfControlPanel", nullptr},
    {"rfDesktopDirectory", [] { return Standard(QStandardPaths::DesktopLocation); }},
    {"rfFavorites", nullptr},
    {"rfFonts", [] { return Standard(QStandardPaths::FontsLocation); }},
    {"rfInternet", nullptr},
    {"rfPersonal", [] { return Standard(QStandardPaths::DocumentsLocation); }},
    {"rfPrinters", nullptr},
    {"rfPrintHood", nullptr},
    {"rfPrograms", [] { return Standard(QStandardPaths::ApplicationsLocation); }},
    {"rfRecent", nullptr},
    {"rfSendTo", nullptr},
    {"rfStartMenu", [] { return Standard(QStandardPaths::ApplicationsLocation); }},
    {"rfStartup",
     [] { return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart"); }},
    {"rfTemplates", [] { return HomeChild("Templates"); }},
};
// An index is a row's position in the table, so inserting or moving a row shifts the numbers
// GetRootFolderIdx returns.
constexpr int kRootKindCount = int(sizeof(kRootKinds) / sizeof(kRootKinds[0]));

QString CleanPath(const QString &path)
{
    // QDir takes an empty path as the current directory; without this test an item without a path
    // would become a real folder.
    if (path.isEmpty())
        return QString();
    // Links stay unresolved: "/a/b/../c/" becomes "/a/c". RelativeID, Parent and Level count on
    // there being no trailing or doubled slash.
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Names as the file manager orders them: letters ignoring case, runs of digits by their value
// ("a2" before "a10").
int CompareNames(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    // Both names are cut into runs of digits or non-digits, and the first differing pair decides.
    // For "a2" and "a10" the runs "a" tie, then 2 against 10 gives -1.
    while (i < a.size() && j < b.size()) {
        const bool da = a.at(i).isDigit();
        const bool db = b.at(j).isDigit();
        qsizetype ei = i, ej = j;
        while (ei < a.size() && a.at(ei).isDigit() == da)
            ++ei;
        while (ej < b.size() && b.at(ej).isDigit() == db)
            ++ej;
        const QString pa = a.mid(i, ei - i);
        const QString pb = b.mid(j, ej - j);
        int order = 0;
        if (da && db) {
            QString na = pa, nb = pb;
            // One digit always stays, so "007" becomes "7" and "000" becomes "0". Then the longer
            // number is the larger, and equal lengths compare as text; without integer conversion,
            // long digit runs cannot overflow.
            while (na.size() > 1 && na.front() == QLatin1Char('0'))
                na.remove(0, 1);
            while (nb.size() > 1 && nb.front() == QLatin1Char('0'))
                nb.remove(0, 1);
            order = na.size() != nb.size() ? (na.size() < nb.size() ? -1 : 1) : QString::compare(na, nb);
        } else {
            order = QString::localeAwareCompare(pa.toCaseFolded(), pb.toCaseFolded());
        }
        if (order != 0)
            return order;
        i = ei;
        j = ej;
    }
    // When one name runs out first it comes first, "a" before "a1". Different names can still give
    // 0, such as "a01" and "a1"; CompareFolderItems settles those.
    return (a.size() - i) < (b.size() - j) ? -1 : ((a.size() - i) > (b.size() - j) ? 1 : 0);
}

int LastErrorOf(const QString &path)
{
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still counts as present.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno;
    return 0;
}
} // namespace

QString VisibleName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code == u'\n' || code == u'\r')
            shown += QChar(char16_t(0x21B5)); // ↵
        else if (code == u'\t')
            shown += QChar(char16_t(0x2192)); // →
        else if (code < 0x20 || code == 0x7f)
            shown += QChar(char16_t(0xFFFD));
        else
            shown += c;
    }
    return shown;
}

// --- TqvFolder --------------------------------------------------------------------------------------------------

TqvFolder::TqvFolder(const QString &path) : m_path(CleanPath(path)) {}

QString TqvFolder::RelativeID() const
{
    if (m_path == QDir::rootPath())
        return m_path;
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

TqvFolder TqvFolder::Parent() const
{
    if (IsNull() || m_path == QDir::rootPath())
        return TqvFolder();
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    // In "/etc" the last slash is at 0 and nothing precedes it; an empty path would mean no item,
    // so the root is given.
    return TqvFolder(slash <= 0 ? QDir::rootPath() : m_path.left(slash));
}

int TqvFolder::Level() const
{
    if (IsNull() || m_path == QDir::rootPath())
        return 0;
    return int(m_path.count(QLatin1Char('/')));
}

QString TqvFolder::DisplayName() const
{
    return VisibleName(RelativeID());
}

bool TqvFolder::Exists() const
{
    const QFileInfo info(m_path);
    // exists() follows links and is false for a broken one; isSymLink() keeps such an entry
    // counted as existing.
    return !IsNull() && (info.exists() || info.isSymLink());
}

bool TqvFolder::IsFolder() const
{
    return !IsNull() && QFileInfo(m_path).isDir();
}

bool TqvFolder::HasSubFolders() const
{
    if (!IsFolder())
        return false;
    return !QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort).isEmpty();
}

TShellItemCapabilities TqvFolder::Capabilities() const
{
    if (IsNull() || m_path == QDir::rootPath())
        return 0;
    TShellItemCapabilities caps = 0;
    const QFileInfo info(m_path);
    if (info.isReadable())
        caps |= icCanCopy | icCanLink;
    // Deleting, moving and renaming change the entry in the parent folder, so the parent's write
    // permission decides, not the item's own.
    if (QFileInfo(Parent().PathName()).isWritable())
        caps |= icCanDelete | icCanMove | icCanRename;
    return caps;
}

TShellItemProperties TqvFolder::Properties() const
{
    if (IsNull())
        return 0;
    const QFileInfo info(m_path);
    TShellItemProperties props = ipFileSystem;
    if (info.isSymLink())
        props |= ipLink;
    if (info.isHidden())
        props |= ipHidden;
    if (!info.isWritable())
        props |= ipReadOnly;
    return props;
}

QIcon TqvFolder::Icon() const
{
    static QFileIconProvider provider;
    if (IsNull())
        return QIcon();
    return IsFolder() ? provider.icon(QFileIconProvider::Folder) : provider.icon(QFileInfo(m_path));
}

void TqvFolder::LoadColumnDetails(int columnCount)
{
    // A list that is long enough is kept without asking the disk, so its texts can be older than
    // the file. Asking for more columns reloads all and drops what SetDetails stored.
    if (m_details.size() >= columnCount)
        return;
    // Checked before the clear, so a failure leaves the earlier texts in place. The code is errno
    // in hexadecimal: 13 appears as "$d".
    if (const int code = LastErrorOf(m_path))
        throw EInvalidPath(QStringLiteral("Unable to retrieve folder details for \"%1\". Error code $%2")
                               .arg(VisibleName(m_path))
                               .arg(code, 0, 16));
    const QFileInfo info(m_path);
    m_details.clear();
    for (int column = 1; column <= columnCount; ++column) {
        switch (column) {
        case 1:
            m_details << (info.isDir() ? QStringLiteral("-1") : QString::number(info.size()));
            break;
        case 2:
            m_details << (info.isDir() ? QString() : VisibleName(info.suffix()));
            break;
        case 3:
            m_details << info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        case 4:
            m_details << QString::number(int(info.permissions()));
            break;
        default:
            // Further columns get an empty text so that the list reaches columnCount and the early
            // return works next time.
            m_details << QString();
            break;
        }
    }
}

QString TqvFolder::GetDetails(int column) const
{
    if (m_details.isEmpty())
        throw Exception(QStringLiteral("%1: Missing call to LoadColumnDetails").arg(DisplayName()));
    return m_details.value(column - 1);
}

void TqvFolder::SetDetails(int column, const QString &text)
{
    if (column < 1)
        return;
    // A column beyond the end lands right after the last text: with 2 texts held, column 5 is
    // stored and read back as column 3.
    if (column <= m_details.size())
        m_details[column - 1] = text;
    else
        m_details.insert(qMin<qsizetype>(column - 1, m_details.size()), text);
}

bool TqvFolder::Rename(const QString &newName)
{
    if (!(Capabilities() & icCanRename))
        return false;
    const QString failed = QStringLiteral("Rename to %1 failed").arg(VisibleName(newName));
    // A plain name within the same folder: no separators, no way up or out.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".") ||
        newName == QLatin1String("..") || newName.contains(QChar(0)))
        throw Exception(failed);
    // The parent's path ends in a slash just for the root; adding another would give "//name",
    // which could not match m_path below.
    const QString target = Parent().PathName() + (Parent().PathName().endsWith(QLatin1Char('/')) ? "" : "/") + newName;
    if (target == m_path)
        return true;
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink() || !QDir().rename(m_path, target))
        throw Exception(failed);
    // Set after the rename on disk has worked, so a failed one leaves the item as it was. The
    // details go because the extension may have changed. Copies of the item keep the old path.
    m_path = CleanPath(target);
    m_details.clear();
    return true;
}

// --- Root kinds ---------------------------------------------------------------------------------------------------

int GetRootFolderIdx(const QString &name)
{
    for (int i = 0; i < kRootKindCount; ++i)
        if (name.compare(QLatin1String(kRootKinds[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GetRootFolderName(int index)
{
    if (index < 0 || index >= kRootKindCount)
        return QString();
    return QLatin1String(kRootKinds[index].name);
}

QString RootFolderPath(const QString &name)
{
    const int index = GetRootFolderIdx(name);
    if (index < 0 || !kRootKinds[index].path)
        return QString();
    return kRootKinds[index].path();
}

TqvFolder CreateRootFromText(const QString &rootText)
{
    // A root kind's name wins over a path. A known kind with no folder, such as "rfNetwork",
    // yields an empty path and raises below.
    const QString path = GetRootFolderIdx(rootText) >= 0 ? RootFolderPath(rootText) : rootText;
    const QFileInfo info(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !info.isDir())
        throw Exception(QStringLiteral("Error setting path: \"%1\"").arg(VisibleName(rootText)));
    return TqvFolder(path);
}

// --- Reading a folder ---------------------------------------------------------------------------------------------

int CompareFolderItems(const TqvFolder &a, const TqvFolder &b)
{
    const bool aFolder = a.IsFolder();
    const bool bFolder = b.IsFolder();
    if (aFolder != bFolder)
        return aFolder ? -1 : 1;
    const int byName = CompareNames(a.RelativeID(), b.RelativeID());
    if (byName != 0)
        return byName;
    // Names that tie, such as "File" and "file", are ordered by their exact characters, so the
    // sorted order does not depend on the order read from disk.
    return QString::compare(a.RelativeID(), b.RelativeID());
}

QList<TqvFolder> ReadFolderItems(const TqvFolder &folder, TShellObjectTypes types, bool sorted, QString *error,
                                 const std::function<bool(const TqvFolder &)> &canAdd)
{
    QList<TqvFolder> items;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return items;
    };
    // Cleared first, so that an empty list with an empty error means that no item matched.
    if (error)
        error->clear();
    const QString shown = VisibleName(folder.PathName());
    const QFileInfo info(folder.PathName());
    if (folder.IsNull() || !info.exists())
        return fail(QStringLiteral("文件夹 \"%1\" 不存在。").arg(shown));
    if (!info.isDir())
        return fail(QStringLiteral("\"%1\" 不是文件夹。").arg(shown));
    // entryInfoList returns an empty list both for an empty folder and for an unreadable one.
    // Opening it here tells them apart and supplies the reason in errno.
    if (DIR *dir = ::opendir(QFile::encodeName(folder.PathName()).constData()))
        ::closedir(dir);
    else
        return fail(
            QStringLiteral("无法读取文件夹 \"%1\"：%2").arg(shown, QString::fromLocal8Bit(std::strerror(errno))));

    QDir::Filters filters = QDir::NoDotAndDotDot;
    if (types & otFolders)
        filters |= QDir::Dirs;
    // System adds pipes, sockets, device files and broken links, which Files alone leaves out.
    if (types & otNonFolders)
        filters |= QDir::Files | QDir::System;
    if (types & otHidden)
        filters |= QDir::Hidden;
    const QFileInfoList entries = QDir(folder.PathName()).entryInfoList(filters, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        TqvFolder item(entry.absoluteFilePath());
        // An empty canAdd accepts everything. It runs before the sort, so it sees the entries in
        // directory order.
        if (!canAdd || canAdd(item))
            items << item;
    }
    if (sorted)
        std::sort(items.begin(), items.end(),
                  [](const TqvFolder &a, const TqvFolder &b) { return CompareFolderItems(a, b) < 0; });
    return items;
}
