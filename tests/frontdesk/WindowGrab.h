#pragma once
// Pictures of the windows under test for a look by eye: saved as PNG only when the folder is named in the
// environment (VEXO_GRAB_DIR, VEXO_FRONTDESK_SNAPSHOT_DIR); otherwise nothing happens.
#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// What happens to the window before its picture is taken.
enum class TGrabFirst { Nothing, Show, Resize };

// Saves the window as <VEXO_GRAB_DIR>/<name>.png; Resize makes it 1280 x 720 first.
inline void GrabWindow(QWidget *w, const char *name, TGrabFirst first = TGrabFirst::Nothing)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    if (first == TGrabFirst::Show)
        w->show();
    else if (first == TGrabFirst::Resize)
        w->resize(1280, 720);
    QCoreApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// Saves the window as <VEXO_FRONTDESK_SNAPSHOT_DIR>/<name>.png.
inline void SnapshotWindow(QWidget *w, const QString &name, TGrabFirst first = TGrabFirst::Nothing)
{
    const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return;
    if (first == TGrabFirst::Show) {
        w->show();
        QApplication::processEvents();
    }
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}
