#pragma once
// What several front-desk windows share: the messages they send one another, the guard around an action
// that shows any failure as an error box, the lines of a memo text and the small menu icons.
#include "core/Uqvprompt.h"
#include "platform/Exception.h"
#include "ui/Udmimagelist.h"

#include <QIcon>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <exception>

// 4036 re-shows the registration window's active list page; 4039 (LParam a TRoomOption's address)
// locates a stay in the active window (the board or the registration window); 4040 re-shows the team page.
inline constexpr int WM_QV_REFRESHDENGJI = 4036;
inline constexpr int WM_QV_LOCATESTAY_DESK = 4039;
inline constexpr int WM_QV_REFRESHTEAMS = 4040;

// Runs a window's action; a failure of any kind shows as an error box instead of leaving the event
// handler. True when the action ran through.
template <class Work> bool GuardedAction(Work &&work)
{
    try {
        work();
        return true;
    } catch (const Exception &e) {
        QvShowError(e.Message());
    } catch (const std::exception &e) {
        QvShowError(QString::fromUtf8(e.what()));
    }
    return false;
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
