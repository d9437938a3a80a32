#pragma once
// Pictures of the cashier's windows for a look: saved as <$VEXO_GRAB_DIR>/<name>.png when that folder is
// named, otherwise nothing is written (a test writes only into folders of its own).
#include "ui/html/UqvBalloonHintMgr.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

inline void SaveGrab(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The window with the program's balloon where the screen shows it (the balloon is a window of its own).
inline void SaveGrabWithBalloon(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QWidget &balloon = g_BalloonHintMgr->Balloon();
    const QRect window = w.geometry();
    const QRect area = balloon.isVisible() ? window.united(balloon.geometry()) : window;
    QImage picture(area.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(window.topLeft() - area.topLeft(), w.grab());
    if (balloon.isVisible())
        painter.drawPixmap(balloon.geometry().topLeft() - area.topLeft(), balloon.grab());
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
