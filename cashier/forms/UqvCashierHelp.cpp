/*
 * Builds a help address from the executable's folder, a fixed help page and the caller's topic as
 * its anchor, and closes a form on request.
 */
#include "cashier/forms/UqvCashierHelp.h"

#include "core/Uqvcommonfunc.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

void ShowCashierHelp(const QString &topic)
{
    ShowHelpTopic(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tolq.chm::/tolq.htm#") + topic));
}

void CloseCashierWindow(QWidget *form)
{
    if (QWidget *holder = form->window(); holder && holder != form && holder->inherits("QMdiSubWindow"))
        holder->close();
    else
        form->close();
}
