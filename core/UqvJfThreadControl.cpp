/*
 * Keeps the one installed thread control and forwards the stop, start and running queries to it.
 * TqvJfThreadsPause builds on those functions and remembers what it found.
 */
#include "core/UqvJfThreadControl.h"

namespace {
std::unique_ptr<TqvJfThreadControl> &Installed()
{
    static std::unique_ptr<TqvJfThreadControl> control;
    return control;
}
} // namespace

std::unique_ptr<TqvJfThreadControl> SetJfThreadControl(std::unique_ptr<TqvJfThreadControl> control)
{
    // After the swap the parameter holds the previous control, so ownership of it passes to the
    // caller.
    std::swap(Installed(), control);
    return control;
}

TqvJfThreadControl *JfThreadControl()
{
    return Installed().get();
}

bool JfThreadsRunning()
{
    return Installed() && Installed()->Running();
}

void StopJfThreads()
{
    if (Installed())
        Installed()->Stop();
}

void StartJfThreads()
{
    if (Installed())
        Installed()->Start();
}

// The state is recorded before stopping, because afterwards it would read as not running.
TqvJfThreadsPause::TqvJfThreadsPause() : m_wereRunning(JfThreadsRunning())
{
    if (m_wereRunning)
        StopJfThreads();
}

TqvJfThreadsPause::~TqvJfThreadsPause()
{
    if (!m_wereRunning)
        return;
    try {
        StartJfThreads();
    } catch (...) {
        // StartJfThreads reports its own failures; nothing may leave a destructor.
    }
}
