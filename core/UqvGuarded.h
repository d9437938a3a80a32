#pragma once
// Runs a window's action and shows a failure of it as an error box instead of letting it leave the event
// handler.
#include "core/Uqvprompt.h"
#include "platform/Exception.h"

template <class Work> void Guarded(Work work)
{
    try {
        work();
    } catch (const Exception &e) {
        QvShowError(e.Message());
    }
}
