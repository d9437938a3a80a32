#pragma once
// The help topics of the cashier's windows: a topic of the guest-room edition's help file Tolq.chm in the
// program's folder.
#include <QString>

void ShowCashierHelp(const QString &topic);
