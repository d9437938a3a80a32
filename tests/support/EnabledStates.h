#pragma once
// The enabled states of a window's controls as one line, for a table of expected states: the object names
// in the order given, a disabled control marked "-" ("btnAdd -btnApply"), a name the window lacks "?". A
// name may be a widget's or an action's (a tool bar built from an action table). A standard string, so that
// a failed comparison prints both lines.
#include <QAction>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <string>

inline std::string EnabledStates(const QWidget *form, std::initializer_list<const char *> names)
{
    QStringList states;
    for (const char *name : names) {
        const QString n = QString::fromLatin1(name);
        bool enabled = false;
        if (const auto *w = form->findChild<QWidget *>(n))
            enabled = w->isEnabled();
        else if (const auto *a = form->findChild<QAction *>(n))
            enabled = a->isEnabled();
        else {
            states << QLatin1Char('?') + n;
            continue;
        }
        states << (enabled ? n : QLatin1Char('-') + n);
    }
    return states.join(QLatin1Char(' ')).toStdString();
}
