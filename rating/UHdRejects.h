#pragma once
// Calls that could not be rated or stored are not lost: they go to the rejected-records file with the
// reason, a status callback tells the capture side (which shows it in the communication window), and
// ReRateRejectedHd rates and stores them again once the cause is mended (a tariff fixed, the database
// back).
//
// The file "RejectedHd.jsonl" in the program folder holds one call per line, UTF-8 JSON (JSON Lines):
//   {"when":"2024-03-01 08:00:05","stage":"rate"|"store","reason":"<message>","rater":"pbx"|"pexa",
//    "record":{"zj":…,"bj":…,"trk":…,"zh":…,"bzh":false,"qssj":"yyyy-MM-dd HH:mm:ss.zzz"|"",
//              "zzsj":…,"thsc":65,"strThsc":"00:01:05","infoId":…,
//              "callType":{"machine":…,"id":…,"kind":0,"memo":…,"billed":true},
//              "jxhao":0,"kahao":0,"lnum":0}}
// "record" is the parsed record exactly as the capture side handed it over, so re-rating starts from
// what arrived. Lines that cannot be read are kept as they are and reported by ReadRejectedHd.
#include "rating/UHuaDan.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// What the rating and storing side reports to the capture side.
enum class TqvRatingEvent {
    Rejected,           // a call went to the rejected-records file (the text says why)
    ReRated,            // a re-rating run ended (the text gives the counts)
    PrinterUnavailable, // a business-hall print-out could not be printed (the row is stored)
    LoadWarning,        // a rating object refused a row of a tariff table
    AfterStoreFailed,   // a stored call's monthly job or print-out failed (the call is stored)
};
using TqvRatingStatusFn = std::function<void(TqvRatingEvent event, const QString &text)>;
// Registers the callback (an empty function: none). It is called on the thread where the event
// happens (a capture thread or the main thread) and must be safe from any thread.
void SetRatingStatusCallback(TqvRatingStatusFn callback);
void NotifyRatingStatus(TqvRatingEvent event, const QString &text);

struct TRejectedHd {
    QDateTime When;
    QString Stage; // "rate" or "store"
    QString Reason;
    TRaterKind Kind = TRaterKind::Pbx;
    TqvFetchedHd Record;
};

// The file in the program folder.
QString RejectedHdFileName();
// One line of the file, and back (false for a line that is no rejected call).
QString RejectedHdToLine(const TRejectedHd &entry);
bool RejectedHdFromLine(const QString &line, TRejectedHd &entry);

// Appends the call to the file (any thread) and reports it (TqvRatingEvent::Rejected, with the caller,
// the called number, the start and the reason).
void RejectHd(const TqvFetchedHd &record, TRaterKind kind, const QString &stage, const QString &reason);
// Every call in the file, in order; `unreadable` (when given) receives the lines that could not be read.
QList<TRejectedHd> ReadRejectedHd(QStringList *unreadable = nullptr);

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
