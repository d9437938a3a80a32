#pragma once
// Whether the caller runs on the application's main (GUI) thread; false before the application exists.
#include <QCoreApplication>
#include <QThread>

inline bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
