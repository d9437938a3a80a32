#pragma once
// Pictures of the cashier's windows for a look: saved as <$VEXO_GRAB_DIR>/<name>.png when that folder is
// named, otherwise nothing is written (a test writes only into folders of its own).
#include <QDir>
#include <QString>
#include <QWidget>

inline void SaveGrab(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
