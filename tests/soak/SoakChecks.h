#pragma once
// What the soak checks on the database once its desks and its call stream have stopped, against the
// logs of what they were told:
//   - every room agrees with its stay: a room with an in-house stay is let (state 1) to exactly that stay,
//     a room without one is not let and names no stay;
//   - every stay's room changes form one chain: from the room and time of its check-in, each change leaves
//     the room the stay was in since the time it came there, and the last one ends where the stay is;
//     its change count is its number of changes;
//   - every bill equals its rows: a checked-out stay's consumption, deposits, room-change count and fees
//     are the sums of its rows, its total and amount to pay the sums of its parts, its room charge days
//     times price, each change's fee its room and phone charges;
//   - every call is on at most one bill, and every call stored during a stay is on the bill that holds it.
//     A "bill" here is a phone charge that was closed: a checked-out stay's dhFei over its last room and
//     time, a room change's DianHuaFei over the room and time it left. Which bill holds a call is worked
//     out here from the books alone, by the program's rule written out on its own (never by the program's
//     code, so that the check sees the program get it wrong): a stay's time in a room runs from its
//     check-in or arrival to its check-out or departure as stated, but no later than the moment that
//     check-out or room change was written (jzXieRuTime, XieRuTime); an undone check-out (FanJieZhangJiLu),
//     of the stay's time in that room that the check-out ended (the first of its times there that closed at
//     or after the undo), leaves the stay a time away from the check-out it undid to the undo, whose bill
//     closes at the stay's next closing after the undo (each second of a stay's time is of the first of its
//     bills that held it); a leave stated earlier than where a check-out undone before it had ended leaves
//     the seconds between to the stay only where a time of another stay covers them whose bill closed while
//     that check-out was in force or the stay back in house before its next closing; of the times (and
//     parts) covering a call's start, the one whose bill closed first holds it (a stay in house has not
//     closed; in the same second: one that had the room before one that was away, of two away the one undone first,
//     else the one that ended first, the earlier start, the lower stay number). No desk deletes a check-out record, so
//     no times are kept of deleted ones. A call is due on the bill that holds it when it was stored (its store
//     returned) before the desk began the storing call that closed that bill; one stored later may be on it or not, as
//     its store and the close met. The calls of a bill are not stored with it, only their sum, so the check asks
//     whether the stored charge is the sum of its due calls plus some of the other calls it holds, and no call of
//     another bill or of no bill; charges that are not tell which rule they break;
//   - everything a desk was told was stored exists once: stays, consumption, deposits, room changes and
//     calls by the keys the desks were given, a stay checked out or in house as its last acknowledged
//     check-out or undo says, and nothing stored that no desk was told of;
//   - no desk met an error other than a refusal (the texts the operations give when another desk was
//     quicker or the stay moved meanwhile).
#include "tests/soak/SoakRun.h"

#include <QStringList>
#include <map>
#include <vector>

struct TSoakFindings {
    struct TInvariant {
        QString name;
        int violations = 0;
        std::map<QString, int> kinds; // violations by kind
        QStringList examples;         // the first few
    };
    std::vector<TInvariant> invariants;
    // op -> outcome ("done", "refused", "error") -> count; "call" for the call stream.
    std::map<QString, std::map<QString, int>> outcomes;
    // "op: refusal text" (numbers as #) -> count
    std::map<QString, int> refusals;
    int settledAgain = 0;   // check-outs whose bill moved after settling and were settled again
    int closedBills = 0;    // bills and room changes whose phone charge was checked
    int dueCalls = 0;       // calls that had to be on a bill
    int sharedCalls = 0;    // calls in times (or parts) of several stays
    int laterCalls = 0;     // due calls in another bill's time stated later than that bill was written
    int undoneCalls = 0;    // due calls past a leave stated earlier than a check-out undone before it
    int undecidedCalls = 0; // calls whose bill turns on the order of bills closed in the same second
    double seconds = 0;     // how long the desks worked

    int Outcomes(const QString &op, const QString &outcome) const;
    int Operations() const;
    int Calls() const;
    int Violations() const;
    QString Report(const TSoakRun &run) const;
};

// Reads the run's logs and the account set (dmConnect's connection).
TSoakFindings CheckSoak(const TSoakRun &run, double seconds);
// Writes the books the checks read (stays, room changes, undone check-outs, calls of the rooms) as
// tab-separated files into the folder, for reading after a failed run ("stays.tsv", "changes.tsv",
// "undos.tsv", "calls.tsv").
void DumpSoakBooks(const QString &folder);
