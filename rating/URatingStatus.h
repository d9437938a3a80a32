#pragma once
// The status callback of the rating and storing side: what it reports to the capture side (which shows it
// in the communication window).
#include <QString>
#include <functional>

// What the rating and storing side reports to the capture side.
enum class TqvRatingEvent {
    Rejected,           // a call went to the rejected-records file (the text says why)
    ReRated,            // a re-rating run ended (the text gives the counts)
    PrinterUnavailable, // a business-hall print-out could not be printed (the row is stored)
    LoadWarning,        // a rating object refused a row of a tariff table
    AfterStoreFailed,   // a stored call's monthly job or print-out failed (the call is stored)
    TextCut,            // a call was stored with a descriptive text cut to its column (once a call)
    ClockAhead,         // a stored call ends after the server's present: the exchange's clock runs ahead (the
                        // text says by about how much; told once, again when it changes by a minute or more)
};
using TqvRatingStatusFn = std::function<void(TqvRatingEvent event, const QString &text)>;
// Registers the callback (an empty function: none). It is called on the thread where the event
// happens (a capture thread or the main thread) and must be safe from any thread.
void SetRatingStatusCallback(TqvRatingStatusFn callback);
void NotifyRatingStatus(TqvRatingEvent event, const QString &text);
