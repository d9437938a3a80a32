#include "ui/Uqvshellnotifier.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

TqvShellChangeNotifier::TqvShellChangeNotifier(QObject *owner) : QObject(owner), m_root(QDir::rootPath()) {}

TqvShellChangeNotifier::~TqvShellChangeNotifier() = default;

void TqvShellChangeNotifier::SetFilters(TNotifyFilters filters)
{
    m_filters = filters;
    Change();
}

void TqvShellChangeNotifier::SetWatchSubTree(bool watch)
{
    m_watchSubTree = watch;
    Change();
}

void TqvShellChangeNotifier::SetRoot(const QString &root)
{
    // Paths on this file system differ by letter case, so only the same text is the same folder.
    if (root == m_root)
        return;
    m_root = root;
    Change();
}

void TqvShellChangeNotifier::SetOnChange(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
    Start();
}

bool TqvShellChangeNotifier::IsWatching() const
{
    return m_watcher && !m_watcher->directories().isEmpty();
}

QStringList TqvShellChangeNotifier::WatchedFolders() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

void TqvShellChangeNotifier::Start()
{
    if (!m_onChange || m_watcher)
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &TqvShellChangeNotifier::Notice);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &TqvShellChangeNotifier::Notice);
    Rewatch();
}

void TqvShellChangeNotifier::Change()
{
    if (m_watcher)
        Rewatch();
}

void TqvShellChangeNotifier::Rewatch()
{
    const QStringList folders = m_watcher->directories();
    const QStringList files = m_watcher->files();
    if (!folders.isEmpty())
        m_watcher->removePaths(folders);
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    // A folder that cannot be watched (gone, not a folder) gives no notices at all.
    if (!QFileInfo(m_root).isDir())
        return;
    QStringList watch{m_root};
    if (m_watchSubTree) {
        QDirIterator it(m_root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && watch.size() < kMaxWatchedFolders)
            watch << it.next();
    }
    m_watcher->addPaths(watch);
    // Sizes, times and attributes change inside a file: the files of the watched folders are watched too.
    if (m_filters & (nfAttributes | nfSize | nfLastWrite | nfSecurity)) {
        QStringList fileList;
        for (const QString &folder : watch) {
            const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
            for (const QFileInfo &f : entries) {
                if (fileList.size() >= kMaxWatchedFolders * 4)
                    break;
                fileList << f.absoluteFilePath();
            }
        }
        if (!fileList.isEmpty())
            m_watcher->addPaths(fileList);
    }
}

void TqvShellChangeNotifier::Notice(const QString &path)
{
    // New subfolders (or files, for the detail filters) join the watch.
    if (m_watchSubTree || (m_filters & (nfAttributes | nfSize | nfLastWrite | nfSecurity)))
        Rewatch();
    else if (!m_watcher->directories().contains(m_root) && QFileInfo(m_root).isDir())
        m_watcher->addPath(m_root); // replaced under the same name: watched again
    QPointer<TqvShellChangeNotifier> self(this);
    emit Changed(path);
    if (!self)
        return;
    // The handler may destroy this notifier: it runs from a copy.
    const std::function<void()> handler = m_onChange;
    if (handler)
        handler();
}
