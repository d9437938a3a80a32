#pragma once
// TQvTwain: acquires one picture at a time from a scanner or camera through SANE and hands it to an image
// callback. The steps are those the guest photo window expects of a scanner client: load the source
// manager (sane_init), let the user choose a source (ChooseSource, through the chooser the window sets),
// acquire (open the device, ask for colour, start, read the frames) and unload.
//
//     TQvTwain twain(window);
//     twain.SetImageCallback([](const QImage &picture) { view->SetSrcBitmap(picture); });
//     twain.SetSourceChooser([](const QList<TScanSource> &all, int &chosen) { chosen = 0; return true; });
//     twain.UnloadManager(); twain.LoadManager(window);
//     if (twain.ChooseSource()) twain.Acquire();       // false: LastError() says why
//
// Tests point SANE_CONFIG_DIR at a folder whose dll.conf lists the backend "test".
#include "platform/Exception.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QObject;

struct TScanSource {
    QString Name; // the device name to open
    QString Vendor;
    QString Model;
    QString Type;
    QString Caption() const;
};

class TQvTwain {
public:
    using TImageCallback = std::function<void(const QImage &picture)>;
    using TSourceChooser = std::function<bool(const QList<TScanSource> &sources, int &chosen)>;

    // A null window raises "must pass HWND as an parameter"; otherwise loads the manager.
    explicit TQvTwain(QObject *window);
    virtual ~TQvTwain();
    TQvTwain(const TQvTwain &) = delete;
    TQvTwain &operator=(const TQvTwain &) = delete;

    bool LoadManager(QObject *window);
    void UnloadManager();
    bool ManagerOpen() const { return m_managerOpen; }

    // Lists the devices and lets the chooser pick one; raises "Source manager ws not opened in InitTwain !"
    // without an open manager. False when there is no device or the choice was cancelled.
    virtual bool ChooseSource();
    // Takes the first device as the source.
    virtual bool DefaultSource();
    bool SourceChosen() const { return m_sourceChosen; }
    const TScanSource &Source() const { return m_source; }
    // Scans one picture from the chosen source (the first device when none was chosen) and hands it to the
    // callback. False, with LastError, when the device cannot be opened, the scan fails or is cancelled,
    // or the device disappears during the scan; nothing reaches the callback then.
    bool Acquire();

    void SetImageCallback(TImageCallback callback) { m_callback = std::move(callback); }
    void SetSourceChooser(TSourceChooser chooser) { m_chooser = std::move(chooser); }
    const QString &LastError() const { return m_lastError; }
    // The devices SANE knows now (empty without an open manager).
    QList<TScanSource> Sources();

    // The largest picture accepted (width x height).
    static constexpr qint64 MaxPixels = 100LL * 1000 * 1000;

private:
    bool ScanInto(QImage &picture);

    QPointer<QObject> m_window;
    bool m_managerOpen = false;
    bool m_sourceChosen = false;
    TScanSource m_source;
    TImageCallback m_callback;
    TSourceChooser m_chooser;
    QString m_lastError;
};
