#include "cashier/forms/UqvCashierHelp.h"

#include "core/Uqvcommonfunc.h"

#include <QCoreApplication>
#include <QDir>

void ShowCashierHelp(const QString &topic)
{
    ShowHelpTopic(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tolq.chm::/tolq.htm#") + topic));
}
