#pragma once
// The change notifier of the folder controls: watches one folder (and, when asked, its subfolders) and
// runs OnChange on the main thread after every change there. The file system's own notices stand behind
// it (QFileSystemWatcher); there is no thread of our own.
//
//     TqvShellChangeNotifier notifier;
//     notifier.SetWatchSubTree(false);
//     notifier.SetRoot(folder.PathName());
//     notifier.OnChange = [this] { Refresh(); }; notifier.Start();   // or SetOnChange(...)
//
// The notifier may be destroyed from inside OnChange.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFileSystemWatcher;

enum TNotifyFilter {
    nfFileName = 0x001,
    nfDirName = 0x002,
    nfAttributes = 0x004,
    nfSize = 0x008,
    nfLastWrite = 0x010,
    nfSecurity = 0x100,
};
using TNotifyFilters = int; // TNotifyFilter values or-ed together

class TqvShellChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit TqvShellChangeNotifier(QObject *owner = nullptr);
    ~TqvShellChangeNotifier() override;

    // Default: names of files and folders.
    TNotifyFilters NotifyFilters() const { return m_filters; }
    void SetFilters(TNotifyFilters filters);
    // Default: true. Subfolders are those present when the watch starts or that appear while it runs.
    bool WatchSubTree() const { return m_watchSubTree; }
    void SetWatchSubTree(bool watch);
    // The watched folder; default the file system's root. The same text again changes nothing.
    QString Root() const { return m_root; }
    void SetRoot(const QString &root);
    // Sets the handler and starts watching when it was not yet.
    void SetOnChange(std::function<void()> onChange);
    // Whether a watch runs (it does once OnChange is set and the folder can be watched).
    bool IsWatching() const;
    // The folders watched now.
    QStringList WatchedFolders() const;

    // The most subfolders one notifier watches.
    static constexpr int kMaxWatchedFolders = 512;

signals:
    // After each change: the folder (or, with a size or time filter, the file) that changed.
    void Changed(const QString &path);

private:
    void Start();
    void Change();
    void Rewatch();
    void Notice(const QString &path);

    TNotifyFilters m_filters = nfFileName | nfDirName;
    bool m_watchSubTree = true;
    QString m_root;
    std::function<void()> m_onChange;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};
