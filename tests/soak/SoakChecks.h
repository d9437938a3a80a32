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
//   - every call is on at most one bill, and every call stored during a stay is on one. A "bill" here is
//     a phone charge that was closed: a checked-out stay's dhFei over its last room and time, a room
//     change's DianHuaFei over the room and time it left. A call belongs to the innermost of them whose
//     time holds its start (a stay restored by an undo spans the stays let in between; the calls of those
//     are theirs). A call is due on its bill when it was stored (its store returned) before the desk
//     began the storing call that closed the bill, and its start is no shared second (the end of one stay
//     and the start of the next in the same room) nor a time when its stay was checked out before an
//     undo. The calls of a bill are not stored with it, only their sum, so the check asks whether the
//     stored charge is the sum of its due calls plus some of the calls it may hold; charges that are not
//     tell which rule they break. Calls of a shared second must fit on at most one of the bills around it,
//     and bills that share such calls (or calls of an undone absence) hold no more between them than those
//     calls and the calls only each of them may hold;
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
    int settledAgain = 0; // check-outs whose bill moved after settling and were settled again
    int closedBills = 0;  // bills and room changes whose phone charge was checked
    int dueCalls = 0;     // calls that had to be on a bill
    int sharedCalls = 0;  // calls of a shared second or of an undone absence
    double seconds = 0;   // how long the desks worked

    int Outcomes(const QString &op, const QString &outcome) const;
    int Operations() const;
    int Calls() const;
    int Violations() const;
    QString Report(const TSoakRun &run) const;
};

// Reads the run's logs and the account set (dmConnect's connection).
TSoakFindings CheckSoak(const TSoakRun &run, double seconds);
// Writes the books the checks read (stays, room changes, calls of the rooms) as tab-separated files into
// the folder, for reading after a failed run ("stays.tsv", "changes.tsv", "calls.tsv").
void DumpSoakBooks(const QString &folder);
