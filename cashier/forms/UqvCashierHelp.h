#pragma once
// The help topics of the cashier's windows: a topic of the guest-room edition's help file Tolq.chm in the
// program's folder. And the close button of the cashier's MDI windows.
#include <QString>

class QWidget;

void ShowCashierHelp(const QString &topic);
// Closes the window, or the MDI frame that holds it.
void CloseCashierWindow(QWidget *form);
