#pragma once
// The name of the operator logged in, kept for other threads: the login record g_LoginUser (core/ULoginUser)
// sets it on every change, the connection module hands it to the operation log, the mail thread reads it.
#include <QString>

// The name of the operator logged in as g_LoginUser, empty while nobody is; safe from any thread.
QString CurrentOperatorName();
// Sets that name (empty: nobody is logged in).
void SetCurrentOperatorName(const QString &name);
