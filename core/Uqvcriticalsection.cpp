#include "core/Uqvcriticalsection.h"

#include "platform/Exception.h"

#include <system_error>

// std::recursive_mutex reports a refusal by the system (no resources) as std::system_error.
TqvCriticalSection::TqvCriticalSection()
try : m_mutex() {
} catch (const std::system_error &) {
    throw Exception(QStringLiteral("Failed initialize CriticalSection."));
}
