#pragma once
// The font names the windows ask for ("宋体", "黑体", "Tahoma", "MS Sans Serif", "Arial Unicode Ms", …)
// mapped onto installed fonts. The application and the test programs call InstallFontSubstitutes once,
// after the application object exists.
#include <QString>
#include <QStringList>

void InstallFontSubstitutes();
// The installed families a requested name maps to (empty for a name without a mapping).
QStringList FontSubstitutesOf(const QString &family);
