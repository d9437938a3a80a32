#pragma once
// What the soak checks on the database once its desks and its call stream have stopped, against the logs of
// what they were told. The check is written apart from the program's code: nothing of hotel/ decides
// anything for it; it reads the rows of the bills' calls and times (ZhangDanHuaDan, ZhangDanShiDuan), the books
// and the logs.
//   - the database refuses a call on two bills: the unique index UX_ZhangDanHuaDan_Call on (HdTable, HdId) is
//     in the catalog;
//   - every room agrees with its stay: a room with an in-house stay is let (state 1) to exactly that stay,
//     a room without one is not let and names no stay;
//   - every stay's times form one chain: from the room and time of its check-in, each edit of its check-in
//     time moves the time it is in its room since, each change leaves the room the stay was in since that
//     time, and the last one ends where the stay is; its change count is its number of changes; a check-out
//     record ends at the time its check-out stated. Edits that a check-out settled before them wrote over (it
//     stored the check-in time the first of them had changed) are reported as lost, and the chain goes on from
//     the books;
//   - every bill equals its rows: a checked-out stay's consumption, deposits, room-change count and fees are
//     the sums of its rows, its total and amount to pay the sums of its parts, its room charge days times
//     price, each change's fee its room and phone charges; a closed bill keeps the moment it closed;
//   - every closed bill's phone figure equals its rows: a check-out record's dhFei is the sum of its rows
//     with HuanFangId 0 rounded to the fen, a room change's DianHuaFei the sum of its rows (a deleted
//     record's, as the desk read them before deleting it, the sums of its rows kept); the figure was written
//     as the bill closed, so a call that left the bill or joined it since shows;
//   - no call is on two rows;
//   - a bill is a check-out record (HuanFangId 0) or a room change of its stay, in force or deleted, or a
//     check-out since undone (from the desks' logs); its time is the time its guest had the room: from the
//     stay's check-in or arrival (an arrival stated later than its room change was written from that moment;
//     an edit of the check-in time moves it) to its check-out or departure as stated or the moment the bill
//     closed (jzXieRuTime, XieRuTime), whichever came first. An undone check-out's moment went with its
//     record; it lies within the desk's closing call, so its time is known to a second or two;
//   - every row's call lies in its bill's room and time: the row copies its call and that moment, the call's
//     store began before the closing returned, and no other guest's closed bill held the call's time while
//     this one closed (one whose closing returned before this one's began and that was not undone before
//     this one's returned: in force or deleted, or undone later);
//   - every closed bill keeps the time its guest had the room: one row in ZhangDanShiDuan per bill in force or
//     deleted, with its room, that time and the moment it closed; no row of any other bill;
//   - every call stored before a bill closed (its store returned before the desk began the closing
//     operation) and in that bill's time is on that bill, unless another bill that may have closed first
//     (its closing began before this one's returned) holds it, or another guest's closed time that may have
//     been in force while this one closed held it (its closing began before this one's returned, and it was
//     not undone, or its undo returned after this one's closing began): so a call reported after its guest's
//     bill closed is off the bills of guests undone later over that time, and a guest undone after the room
//     stood empty has his own calls of that time;
//   - an undone check-out's rows and time are gone (none of a check-out on a stay in house, none of an
//     earlier check-out on the stay's next one), a deleted record's kept (the rows of each of its bills and
//     their times as the desk read them before deleting it);
//   - everything a desk was told was stored exists once: stays, consumption, deposits, room changes and
//     calls by the keys the desks were given, a stay checked out or in house as its last acknowledged
//     check-out or undo says, a deleted record gone with everything that hangs on it, and nothing stored
//     that no desk was told of; a deletion that another desk's undo or check-out of the same stay may have
//     met between the deletion's read and its end is reported (the deletion acted on another record than the
//     one read, or on the stay in house), and the other checks leave that stay's rows alone;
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
    // op -> outcome ("done", "refused", "error", "idle") -> count; "call" for the call stream.
    std::map<QString, std::map<QString, int>> outcomes;
    // "op: refusal text" (numbers as #) -> count
    std::map<QString, int> refusals;
    // What the run is to show at least once, by what was done: the times typed or stated ("check-in typed
    // earlier", "check-in time changed later", "check-out stated earlier", …), the stays checked out, undone,
    // checked out again and undone again ("stay undone twice in turn"), the check-outs undone after another
    // stay's bill of the room closed, the records deleted and the calls reported late (Featured() names them
    // all).
    std::map<QString, int> featured;
    int settledAgain = 0;   // check-outs whose bill moved after settling and were settled again
    int bills = 0;          // closed bills checked: check-out records and room changes in force
    int deletedBills = 0;   // bills of deleted records, their rows kept
    int undoneBills = 0;    // check-outs undone
    int postings = 0;       // rows of the bills' calls
    int timeRows = 0;       // rows of the bills' times
    int storedCalls = 0;    // calls of the rooms stored
    int freeCalls = 0;      // calls on no bill
    int dueCalls = 0;       // (bill, call) pairs: a call in a bill's time stored before it closed
    int dueOnBill = 0;      // … on that bill
    int dueElsewhere = 0;   // … on another bill that may have closed first
    int dueCovered = 0;     // … not on it, in another guest's closed time that may have been in force as it closed
    int dueOverlapping = 0; // … of the last two, those that are so only because closings or undos overlapped
    double seconds = 0;     // how long the desks worked

    // The featured kinds, in the order the report gives them.
    static QStringList Featured();
    int Outcomes(const QString &op, const QString &outcome) const;
    int Operations() const;
    int Calls() const;
    int Violations() const;
    QString Report(const TSoakRun &run) const;
};

// Reads the run's logs and the account set (dmConnect's connection).
TSoakFindings CheckSoak(const TSoakRun &run, double seconds);
// Writes the books the checks read (stays, room changes, the rows of the bills' calls and times, calls of the
// rooms) as tab-separated files into the folder, for reading after a failed run ("stays.tsv", "changes.tsv",
// "postings.tsv", "times.tsv", "calls.tsv").
void DumpSoakBooks(const QString &folder);
