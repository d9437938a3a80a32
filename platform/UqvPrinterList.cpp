/*
 * Keeps one shared, mutex-guarded record of the printers CUPS reports and refreshes it from a
 * detached thread. StartLookup claims the running flag, the thread asks CUPS without holding the
 * lock, then stores the answer, raises the generation and clears the flag in one locked step.
 * Known, Generation and LookupRunning take the same lock briefly to read one field each.
 */
#include "platform/UqvPrinterList.h"

#include <cups/cups.h>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct TLookupState {
    std::mutex lock;
    bool running = false;
    int generation = 0;
    std::optional<qvprinters::TqvPrinterNames> known;
};

// Never destroyed: a look-up still waiting for the server when the program ends must not find it gone.
TLookupState &State()
{
    static TLookupState *state = new TLookupState;
    return *state;
}

QString PrinterId(const cups_dest_t &dest)
{
    QString id = QString::fromLocal8Bit(dest.name);
    if (dest.instance)
        id += QLatin1Char('/') + QString::fromLocal8Bit(dest.instance);
    return id;
}

qvprinters::TqvPrinterNames AskTheServer()
{
    qvprinters::TqvPrinterNames names;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i)
        names.Names << PrinterId(dests[i]);
    cupsFreeDests(count, dests);
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
        names.Default = PrinterId(*dest);
        cupsFreeDests(1, dest);
    }
    return names;
}

} // namespace

namespace qvprinters {

void StartLookup()
{
    TLookupState &state = State();
    {
        // Test and set happen under one lock, so two callers at once cannot both start a thread;
        // the block ends before the thread is made.
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.running)
            return;
        state.running = true;
    }
    try {
        std::thread([&state] {
            TqvPrinterNames names = AskTheServer();
            // Taken only after the server has answered, so readers are not held up meanwhile.
            // Known and Generation lock separately, so a new answer may arrive between two such
            // calls.
            std::lock_guard<std::mutex> hold(state.lock);
            state.known = std::move(names);
            ++state.generation;
            state.running = false;
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the next call tries again.
        std::lock_guard<std::mutex> hold(state.lock);
        state.running = false;
    }
}

std::optional<TqvPrinterNames> Known()
{
    TLookupState &state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.known;
}

int Generation()
{
    TLookupState &state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.generation;
}

bool LookupRunning()
{
    TLookupState &state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.running;
}

} // namespace qvprinters
