#pragma once
// What several front-desk windows share: the guard around an action that shows any failure as an error box,
// the lines of a memo text and the small menu icons. The messages they send one another are in
// core/Uqvmessages.h.
#include "core/UqvGuarded.h"
#include "ui/Udmimagelist.h"

#include <QIcon>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

// Runs a window's action through the window kit's guard (RunGuarded): a failure shows as an error box
// instead of leaving the event handler. True when the action ran through.
template <class Work> bool GuardedAction(Work &&work)
{
    return RunGuarded(std::forward<Work>(work));
}

// The non-blank lines of a memo's text, trimmed.
inline QStringList MemoLines(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

// A 16-pixel menu icon of the program's image list (none before the list is loaded).
inline QIcon MenuIcon16(int index)
{
    if (!dmImageList || !dmImageList->ImageListMenu16)
        return QIcon();
    return dmImageList->ImageListMenu16->Icon(index);
}
