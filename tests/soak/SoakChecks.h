#pragma once
// What the soak checks on the database once its desks and its call stream have stopped, against the logs of
// what they were told. The check is written apart from the program's code: nothing of hotel/ decides
// anything for it, and it does not ask which calls or time a bill should take by the program's rule; it keeps
// the facts of the logs and reads the rows of the bills' calls and times (ZhangDanHuaDan, ZhangDanShiDuan) and
// the books against them.
//
// The facts:
//   - who had each room: a stay had it from the moment the operation that brought it in was done (its check-in,
//     the room change into it, the undo of its check-out) to the moment the one that took it out was done (the
//     room change out of it, its check-out). An undo gives back nothing: from the check-out to the undo the stay
//     was checked out, and the room was another guest's or stood empty. A typed or stated time moves nobody, and a
//     deleted record's stay had the room all the same;
//   - when each call was made: its stamp less the offset of an exchange whose clock ran ahead (the call stream
//     and the desks log it). A call stamped behind is taken as made at its stamp, as a late report is: nobody can
//     tell them apart. So is a call stamped ahead once its stamp has passed: when the first bill of the guest who
//     made it that closed after it was stored closed at or after its stamp (whole seconds), nothing told it from a
//     call made at its stamp any more;
//   - when each call was stored: when its store began and returned;
//   - what each guest stated: a time the clerk typed (TTold's "typed"; only those are the guest's statement). A
//     bill's stated time runs from its check-in or arrival (as typed, or as the window showed it when it opened;
//     moved by the edits of the check-in time; an arrival stated later than its room change was written counts
//     from that moment) to its check-out or departure as typed, or the moment the bill closed (jzXieRuTime,
//     XieRuTime) when that came first or nobody typed the end (the window's time is "now": the settling counts at
//     its present and the bill runs to its closing).
//
// The slack, where the logs cannot tell, and nowhere else:
//   - an operation is known only to lie between its begin and its return. A stay surely had a room over a time
//     when the operation that brought it in returned before it and the one that took it out began after it, and
//     no other stay's operations leave room for it to have had the room then. A call was stored before a bill
//     closed when its store returned before the closing began; one stored while the bill closed is neither due on
//     it nor barred from it. An undone check-out's closing moment is the one the undo read from its record
//     where it read the record after the check-out returned;
//   - a stamp is whole seconds: a call was made somewhere in its second, and the program knows no more. A call
//     stamped ahead is known to the program only from its store: it was made between its second and the moment
//     its store returned (stored at once, that still takes milliseconds, in which a guest may come or go);
//   - a call stamped ahead that the bill of the guest who made it took before its stamp, and that the undo of
//     that bill gave back after its stamp had passed, counts from then on as made at its stamp (the program
//     keeps nothing that tells otherwise): where it went to a bill that states its stamp, or to none, that is
//     slack of its own, counted apart. A check-out takes the stamps after the moment it was settled at, which
//     lies between the moment its last settling began and the moment it closed: a call stamped into that time is
//     neither due on a bill nor barred from one;
//   - a bill's stated time may reach over a time its guest was not in the room: from its stated start to the
//     return of the operation that brought him in (a check-in or arrival typed earlier, or as the window showed
//     it when it opened, before the operation was done), and from the begin of the one that took him out to its
//     end (the closing under way, up to the next second). Nothing in the books tells that time from the guest's
//     own: a call or second of another guest, or of the empty room, that such a reach holds may go to the bill
//     that reaches over it, and is excused where the checks say so. A leaving typed earlier on a check-out
//     undone since makes the undo keep the time from there as his checked-out time, as he stated;
//   - a call stamped ahead whose store began once every stay that may have had the room when it was made had left
//     it and its bill had returned (reported after its guest's bill closed), or made and stored while no stay had
//     the room, is due on no bill. Stored before the next arrival of a guest in the room began (a call made in the
//     empty room always is), that arrival found it stored: stamped after the arrival's moment it is nobody's,
//     stamped before it only a bill whose stated time holds the stamp may take it (a time stated before its guest
//     came, or the undone bill of the guest who made it), and a stamp in the seconds of the arrival's call is
//     unsure. Stored after that arrival began, it is the stated limit, counted and printed apart, never taken for
//     unsure: the program knows it by its stamp alone, and a bill whose time holds its stamp, or that took the
//     stamps after its settling as ahead, may take it.
//
// The checks:
//   - the database refuses a call on two bills: the unique index UX_ZhangDanHuaDan_Call on (HdTable, HdId) is
//     in the catalog; and no call is on two rows (of bills, or of no bill: -1, -3);
//   - no guest pays a call made while he did not hold the room: a row's call made while its stay surely did not
//     have the room — another stay had it, nobody had it, or the stay was checked out before the undo of its
//     check-out — is a fault, but where a bill of the payer's in that room (this one, or one of his closed before
//     and undone since) reached over that time, where the call is of the stated limit, or stamped ahead while
//     stays came or went (who made it is not known), and the payer's bill may have taken it by its stamp (its
//     time holds the stamp, or it took the stamps after its settling as ahead), where the stay that had the room stated
//     no time of its own there then (it stated its arrival later or its leaving earlier than it was done), or where a
//     third guest's bill that may have been in force as the bill of the stay that had the room closed held that time
//     against it (as above) and the payer states it; a call stamped ahead after its maker left (or in the empty
//     room) and stored before the next guest's arrival is on no bill, but one stamped before that arrival in the
//     payer's stated time (or his own, undone since, by the guest who made it) or in the seconds of its call;
//   - a call a guest made while he had the room, stored before his bill closed, is on that bill, unless he
//     stated his times otherwise: every call made while a stay surely had the room, in the stated time of its
//     bill of that room in force (or deleted), whose store returned before that bill's closing began, is on that
//     bill, but where another bill of the room that may have been in force as it closed (its closing began
//     before this one's returned, and it was not undone or its undo returned after this one's closing began)
//     reached over the time of the call; so a call reported after its guest's bill closed is due on no bill
//     unless the guest is undone and checked out again, an undone guest has back his own calls and no one
//     else's, and a call stamped ahead is due on the bill of the guest who made it;
//   - a bill's closed time (its pieces in ZhangDanShiDuan, one bill in force or deleted each, none of an undone
//     check-out) lies in its stated time, keeps the moment the bill closed, its pieces apart; no piece of one
//     stay meets a piece of another's in the room; a bill's pieces hold every second of its stated time that its
//     guest surely had the room, but where another bill that may have been in force as it closed reached over
//     that second; and they hold no second its guest surely did not have the room, but where a bill of his there
//     reached over it;
//   - the checked-out times (rows of ZhangDanShiDuan with HuanFangId -2, no bill's): an undo keeps the time from
//     the second after the end of the undone bill's time to the second before its own present moment (its
//     XieRuTime), in the stay's room, made one with the stay's checked-out times there that it meets; so every
//     second the stay was surely checked out is in one, each ends the second before the present moment of one of
//     its undos and begins within an undone bill's time or the second after it, and no bill of the stay there
//     takes any of it;
//   - every row of a bill (HuanFangId 0 and up) copies a call of its bill's room, on a bill there is (in force, or a
//     deleted record's), with the moment the bill closed, and that call's store began before the bill's closing
//     returned;
//   - the calls made before a guest came (rows of ZhangDanHuaDan with HuanFangId -3, no bill's): an arrival (a
//     check-in, a room change into the room, the undo of a check-out) keeps the room's calls stored before it and
//     stamped after its moment that no bill holds as rows -3 of the arriving stay, with that moment, and they stay
//     (deleting a record keeps them). So each row -3 copies a call of its room, at an arrival of its stay there
//     whose call its moment lies in, stored before that arrival returned and stamped after its moment (after the
//     moment the arrival began; a stamp up to the second its call returned is counted unsure), on no other row;
//     and every call stored before an arrival began and stamped after it returned is on a row -3, but where a
//     bill of the room that closed before the arrival may have taken it for its stamp ahead;
//   - every closed bill's phone figure equals its rows: a check-out record's dhFei is the sum of its rows
//     with HuanFangId 0 rounded to the fen, a room change's DianHuaFei the sum of its rows (a deleted
//     record's, as the desk read them before deleting it, the sums of its rows kept); the figure was written
//     as the bill closed, so a call that left the bill or joined it since shows;
//   - a check-out whose guest's call came in between its settling and its confirmation (the desk placed it) and
//     whose bill took that call was refused and settled again (ESettledBillMoved) before it was confirmed;
//   - every room agrees with its stay: a room with an in-house stay is let (state 1) to exactly that stay,
//     a room without one is not let and names no stay;
//   - every stay's times form one chain: from the room and time of its check-in, each edit of its check-in
//     time moves the time it is in its room since, each change leaves the room the stay was in since that
//     time, and the last one ends where the stay is; its change count is its number of changes; a check-out
//     record ends at the time its check-out settled at. Edits that a check-out settled before them wrote over
//     (it stored the check-in time the first of them had changed) are reported as lost, and the chain goes on
//     from the books;
//   - every bill equals its rows: a checked-out stay's consumption, deposits, room-change count and fees are
//     the sums of its rows, its total and amount to pay the sums of its parts, its room charge days times
//     price, each change's fee its room and phone charges; a closed bill keeps the moment it closed;
//   - an undone check-out's rows and time are gone (none of a check-out on a stay in house, none of an
//     earlier check-out on the stay's next one; the calls it took for their stamps ahead are kept for its stay's
//     next bill with HuanFangId -1, of a stay in house only), a deleted record's kept (the rows of each of its
//     bills, its rows -3, its pieces of time and its checked-out times as the desk read them before deleting it);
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
    // stay's bill of the room closed, two and three guests of a room undone in turn, the records deleted, a check-out
    // undone after a later guest's record was deleted, the calls reported late and those stamped ahead and
    // behind, the desks' calls between settling and confirming, the calls of an empty room before an undo, and
    // those stamped ahead reported after their guest's bill closed (Featured() names them all).
    std::map<QString, int> featured;
    int settledAgain = 0;     // check-outs whose bill moved after settling and were settled again
    int bills = 0;            // closed bills checked: check-out records and room changes in force
    int deletedBills = 0;     // bills of deleted records, their rows kept
    int undoneBills = 0;      // check-outs undone
    int postings = 0;         // rows of the bills' calls
    int timeRows = 0;         // rows of the bills' times (pieces)
    int storedCalls = 0;      // calls of the rooms stored
    int freeCalls = 0;        // calls on no bill
    int callsByGuest = 0;     // calls made while a stay surely had the room
    int callsInEmptyRoom = 0; // … while no stay had it
    int callsUnsure = 0;      // … while the operations that brought stays in or out may have been done
    int aheadAsStamped = 0;   // calls stamped ahead whose stamp had passed when their guest's bill closed
    int aheadGivenBack = 0;   // … taken by their guest's bill before it, given back by its undo after it
    int aheadUnsure = 0; // … stamped into the time their guest's bill was settled and closed, or stored as it closed
    int dueCalls = 0;    // calls due on a bill: made by its guest in its stated time, stored before it closed
    int dueOnBill = 0;   // … on it
    int dueExcused = 0;  // … not on it, where another bill that may have been in force reached over that time
    int dueWhileClosing = 0;     // calls made by a guest in a bill's stated time, stored while it closed (not due)
    int paidByHolder = 0;        // rows whose call was made while their guest surely had the room
    int paidUnsure = 0;          // … while he may have had it (stays came or went)
    int paidWhileOther = 0;      // … while he surely had not: another stay may have had it
    int paidInEmptyRoom = 0;     // … no stay had it
    int paidWhileCheckedOut = 0; // … he was checked out before the undo of his check-out
    int paidExcused = 0;         // … of those, where a stated time reached over it, or the stated limit
    // Calls stamped ahead reported after the bill of the guest who made them closed, or made and reported while
    // the room stood empty, stored before the next arrival of a guest in the room: nobody's (but by a stamp
    // before that arrival).
    int arrivalAfterBill = 0; // reported after the bill of the guest who made them closed
    int arrivalEmptyRoom = 0; // made and reported while the room stood empty
    int arrivalFree = 0;      // of them on no bill
    int arrivalPaid = 0;      // rows of them on a bill
    int arrivalOnMaker = 0;   // … stamped before the arrival, on the bill of the guest who made them (or may have)
    int arrivalExcused = 0;   // … stamped before it in the payer's stated time, or in the seconds of the arrival
    // The rows -3: calls stored before their stay arrived in the room and stamped after its arrival.
    int arrivalRows = 0;       // rows -3
    int arrivalRowsUnsure = 0; // … stamped in the seconds of the arrival's call (whether after its moment, unsure)
    int arrivalKept = 0;       // calls stored before an arrival began and stamped after it returned, on a row -3
    // The stated limit: calls stamped ahead known to the program by their stamp alone: reported after the bill
    // of the guest who made them closed, and after the next arrival of a guest in the room began (or as it ran).
    int limitAfterBill = 0;
    int limitTakenByStamp = 0;     // rows of them on a bill that may have taken them by their stamp
    int limitOnMaker = 0;          // rows of them on the bill of the guest who made them, or who may have
    int limitFree = 0;             // of them on no bill
    int settlingCalls = 0;         // check-outs whose guest's call came in between settling and confirming
    int settlingRefused = 0;       // … refused and settled again
    int checkedOutRows = 0;        // rows of checked-out times (-2)
    qint64 secondsCheckedOut = 0;  // seconds their guests were surely checked out that they hold
    int secondsForeignExcused = 0; // seconds of the closed times their guests surely had not, reached over by
                                   // their stated time
    int secondsDue = 0;            // seconds of the bills' stated times that their guests surely had the room
    int secondsHeld = 0;           // … in their bills' closed times
    int secondsExcused = 0;        // … not, where another bill that may have been in force reached over them
    // The slack the checks took where the stated times cannot tell, by check and reason, with the first examples.
    std::map<QString, int> excused;
    std::map<QString, QStringList> excusedExamples;
    double seconds = 0; // how long the desks worked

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
