#pragma once
// Calls that could not be rated or stored are not lost: they go to the rejected-records file with the
// reason (UHdRejectFile.h), a status callback tells the capture side (URatingStatus.h), and
// ReRateRejectedHd rates and stores them again once the cause is mended (a tariff fixed, the database
// back).
#include "rating/UHdRejectFile.h"
#include "rating/UHuaDan.h"

#include <QList>

// Rates the record; when it cannot be rated the record goes to the file (stage "rate") and the result is
// false. A record without a start is a record the capture side should have dropped: it goes to the file
// as well.
bool RateOrReject(THuaDan &rater, const TqvFetchedHd &record);

struct TReRateResult {
    int Total = 0;               // calls taken from the file
    int Stored = 0;              // rated and stored
    int RejectedAgain = 0;       // back in the file
    QList<TRatedHd> StoredCalls; // for the daily record file
};
// Main thread: takes every call out of the file, rates it with a new rating object of its kind (the
// tables as they are now) and stores it; calls that fail again go back to the file with the new reason.
// Unreadable lines stay in the file. Reports the counts (TqvRatingEvent::ReRated).
TReRateResult ReRateRejectedHd();
