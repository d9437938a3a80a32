#pragma once
// The workstation clock. Tests fix it so that dates and times are repeatable.
#include <QDateTime>
#include <optional>

namespace qvclock {
// The current local time: the fixed time when one is set, else the system clock.
QDateTime Now();
// Fixes the clock (tests); std::nullopt returns to the system clock.
void SetFixedNow(std::optional<QDateTime> now);
} // namespace qvclock
