/*
 * Guards one shared string with a mutex; the getter returns a copy made while the lock is held.
 */
#include "core/UOperatorName.h"

#include <mutex>

namespace {
std::mutex g_operatorMutex;
QString g_operatorName;
} // namespace

QString CurrentOperatorName()
{
    std::lock_guard<std::mutex> lock(g_operatorMutex);
    return g_operatorName;
}

void SetCurrentOperatorName(const QString &name)
{
    std::lock_guard<std::mutex> lock(g_operatorMutex);
    g_operatorName = name;
}
