#pragma once
// The rejected-records file: calls that could not be rated or stored go there with the reason (and the
// status callback tells the capture side); ReRateRejectedHd (UHdRejects.h) takes them out again.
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
#include "rating/URatingStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

// Re-rating works through a work file beside the file, so that a run that breaks off neither loses a call
// nor stores one twice. TakeRejectedHdForReRating moves every line of the file, after what a broken-off run
// left in the work file, into the work file and returns them; it raises when the work file cannot be
// written (the file is then untouched).
QStringList TakeRejectedHdForReRating();
// Appends lines to the file again (those that could not be read).
void ReturnRejectedHdLines(const QStringList &lines);
// Writes what is left of the work (the lines not yet done) over the work file.
void KeepReRatingWork(const QStringList &rest);
// The run is done: the work file goes.
void EndReRatingWork();
