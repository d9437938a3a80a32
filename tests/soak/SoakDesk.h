#pragma once
// One desk of the soak: a clerk at the front desk and the cashier's windows, doing at random what those
// windows do, with the record operations they call in the order they call them:
//   check-in        the check-in dialog: CheckStayRoom, then ConfirmStay (the stay appended through the
//                   stays data set in one transaction);
//   edit stay       the guest-edit dialog on a guest in house: the stay read as the dialog opens, the check-in
//                   time typed earlier or later, CheckStayRoom and ConfirmStay in its edit mode (the deposit
//                   offer answered no; SaveEditedStay);
//   consumption     the consumption list of the stay shown: TQiTaShouFei::Insert(true);
//   deposit         the deposit entry of the stay shown: TYaJinOption::InsertInHouse;
//   room change     the room-change window: the figures at the change time (CalcRoomChangeFigures), a
//                   vacant room, the window's checks of it, then ChangeStayRoom;
//   settle          the check-out window's "结算费用" alone (the clerk shows the bill and the guest stays):
//                   CheckSettleRoom, SettleStay at the picker's time;
//   check-out       the check-out window: CheckSettleRoom, SettleStay at the picker's time ("结算费用"),
//                   the stay read back, ConfirmText and CheckOutStay ("确认结帐"); a bill that moved
//                   meanwhile is settled again and confirmed again, as the clerk would;
//   undo            the check-out records window: one of the latest records, CheckUndoCheckOut, then
//                   UndoCheckOut; now and then the record of a room another guest has had and left since (the
//                   room vacant again), so that the stay comes back over that guest's closed time;
//   undo twice      the records window's undo of a record of a vacant room (or, now and then, of the check-out
//                   the desk has just stored), the check-out window on its room at once (settled and confirmed
//                   again), and the undo of that new record: each step is logged as its own undo or check-out,
//                   the whole as "undotwice" (done when all three were);
//   in turn         two or three guests who left a vacant room one after the other (the room's last records of
//                   different stays; until the desk has done this once and there are none, it lets a vacant room
//                   to the guests in turn first, each checked out at once): the first one's check-out undone,
//                   the guest checked out again at once (unless another desk was quicker), then the second one's
//                   undone and that guest checked out again, then the third one's; each step logged as its own
//                   check-in, undo or check-out, the whole as "undointurn";
//   delete          the records window's "删除" of one of the latest records (the warning and the login
//                   again answered): DeleteJzRecords. The record, its room changes and the rows of its
//                   bills' calls and times are read as the window shows them just before, and logged;
//   delete, undo    two guests who left a vacant room one after the other (found or let as for "in turn"): the
//                   second one's record deleted, then the first one's check-out undone and the guest checked out
//                   again (the whole as "deletethenundo").
// The clerk picks from the lists the windows show, read as the window opens (a vacant room for a
// check-in, a guest in house, a guest whose stay is due — in house for the run's shortest stay — for a
// room change or a check-out, one of the latest check-out records), and now and then types a room of the
// run's small set instead. The lists are short and the same for every desk, so the desks meet on the
// same rooms and stays on purpose; between what a window reads and what it writes the clerk pauses a
// little (up to thinkMs), so what one desk read another may change meanwhile.
// The clerks of every desk but the first have the rights to change the check-in and the check-out time:
//   - at check-in they now and then type a time up to four minutes before the server time;
//   - in the guest-edit dialog they move an in-house stay's check-in time up to three minutes earlier or up
//     to two minutes later (never past the server time); the first desk does not edit stays;
//   - in the check-out and room-change windows they mostly move the time the window shows (the server
//     time), now and then earlier, mostly later, never before the stay's check-in — a check-out up to three
//     minutes later, a room change up to a quarter of a minute later (the guest is due to move or leave again
//     only after that time), either up to two minutes earlier — and the windows settle or show the figures at
//     the time stated. So the calls of a room after a bill was written and before the time it states stay
//     free for the next guests' bills.
// So that even the shortest run shows each of these, a desk types them in turn until it has stored one of
// each (an earlier check-in, an earlier and a later time in each window), follows its check-outs with an
// undo twice in turn until one has been done, and looks for a check-out to undo after another guest more
// often until it has undone one; the first desk works on three guests of a room undone in turn and the last one
// on a deletion before an undo until it has done one. Then they go on at random.
// Each entry of the log says what the desk stated and when it began and ended the storing call ("begin",
// "ack": wall-clock milliseconds), so that the check can order it against the calls and the other desks.
#include "tests/soak/SoakRun.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

class TRoomOption;
class TSoakPrompt;

class TSoakDesk {
public:
    TSoakDesk(const TSoakRun &run, int index, TSoakPrompt &prompt);
    // Works until the wall clock reaches endMs, and on past it (for at most kOvertimeMs) while it has not yet
    // done once each thing its Agenda() names: a short run on a loaded machine gives a desk few turns.
    void Run(qint64 endMs);
    static constexpr qint64 kOvertimeMs = 20000;

private:
    // What the desk is there to do once in every run (names of m_stored): an undo after another guest and an
    // undo twice in turn; at a desk whose clerk may change the times, an earlier check-in typed and check-in,
    // check-out and room-change times moved both ways; at the first desk three guests of a room undone in turn,
    // at the last one a deletion before an undo.
    QStringList Agenda() const;

    // An operation's end: what it stored (done) or why not.
    struct TOutcome {
        QString outcome; // "done", "refused", "error" or "idle"
        QString text;
        QJsonObject told;
    };

    TOutcome CheckIn();
    // The check-in dialog on `room` (`mayType`: a clerk with the right may type an earlier time).
    TOutcome CheckInTo(const QString &room, bool mayType = true);
    TOutcome EditStay();
    TOutcome AddConsumption();
    TOutcome AddDeposit();
    TOutcome ChangeRoom();
    TOutcome Settle();
    TOutcome CheckOut();
    TOutcome UndoCheckOut();
    // The undo of a record of a vacant room that another guest has had and left since it was written.
    TOutcome UndoAfterOtherGuest();
    TOutcome UndoTwice();
    // Stay `djlsh`'s record (of `room`) undone, the guest checked out again at once, that undone too.
    TOutcome UndoTwiceOf(int djlsh, const QString &room);
    TOutcome UndoGuestsInTurn();
    TOutcome DeleteRecord();
    // The records window's deletion of stay `djlsh`'s record, what it shows of it read and logged first.
    TOutcome DeleteRecordOf(int djlsh);
    TOutcome DeleteThenUndo();

    // Check-out records of a vacant room of different stays: its last one and the last ones before it, the
    // earliest first.
    struct TRoomGuests {
        QString room;
        std::vector<int> stays;
    };
    // Those of `guests` stays, of every vacant room that has them.
    std::vector<TRoomGuests> GuestsOfVacantRooms(int guests);
    // One of those at random; while the desk has not done the sequence `within` once and there is none, a
    // vacant room let to `guests` guests in turn, each checked out at once (logged as steps `within` it). Else
    // nothing, and `none` says why.
    std::optional<TRoomGuests> GuestsOfARoom(const QString &within, int guests, TOutcome &none);
    // A step of a sequence: an operation, and whether the sequence stops when it is not done (a check-out after
    // an undo may be another desk's meanwhile), unless another desk did what it was to do (`meanwhile`: the stay
    // it was to undo is in house).
    struct TStep {
        const char *op;
        std::function<TOutcome()> run;
        bool required = true;
        std::function<bool()> meanwhile = {};
    };
    // Runs the steps of a sequence in turn, each logged as its own operation `within` it, until a required one is
    // not done; done (with `told`) when they all were. When the desk did every step itself (none was done by
    // another desk meanwhile), it has done such a sequence (`within`, and `kind` when given) once.
    TOutcome RunSteps(const QString &within, const std::vector<TStep> &steps, const QJsonObject &told,
                      const QString &kind = QString());
    // The check-out window opened on `room` at once and the guest checked out (settled up to `settlings` times).
    TOutcome CheckOutAgain(const QString &room, int settlings = 3);

    // Runs one operation, turning what it raised into its outcome.
    TOutcome Attempt(const std::function<TOutcome()> &operation);
    // Writes an outcome of an operation into the desk's log (`within`: the operation it is a step of).
    void Log(const QString &op, const TOutcome &outcome, const QString &within = QString());

    // "确认结帐" on the room after "结算费用" at the picker's time (the window showed `shown`); a bill that moved
    // after settling is settled again, up to `settlings` times in all.
    TOutcome CheckOutRoom(const QString &room, const QDateTime &shown, const QDateTime &picker, int settlings = 3);
    // The records window's undo of stay `djlsh`'s record.
    TOutcome UndoRecord(int djlsh);
    // The latest check-out records as the records window lists them: (djlsh, room), newest first.
    std::vector<std::pair<int, QString>> LatestRecords();
    // The latest check-out records of rooms whose bill another stay closed after theirs (it checked out of the
    // room or moved out of it): (djlsh, room), newest first.
    std::vector<std::pair<int, QString>> RecordsLeftByOthersSince();
    // The stay of the desk's row for a window on a guest in house (`due`: a guest due to leave or move),
    // read by its room; an outcome when there is none.
    std::optional<TOutcome> PickGuest(bool due, TRoomOption &stay);
    // The check-out window opened on a guest's room (`due`: a guest due to leave): the room chosen, the
    // checks of "结算费用", the picker at the server time (`shown`); an outcome when it stops there.
    std::optional<TOutcome> OpenCheckOutWindow(bool due, QString &room, QDateTime &shown, QDateTime &picker);
    // The check-out window opened on `room`: the checks of "结算费用", the picker at the server time
    // (`shown`), moved by a clerk with the right.
    std::optional<TOutcome> OpenCheckOutWindowOn(const QString &room, QDateTime &shown, QDateTime &picker);
    // "结算费用": the room's stay settled at the picker's time; an outcome when it is refused.
    std::optional<TOutcome> SettleRoom(const QString &room, const QDateTime &picker, TRoomOption &stay);
    // A new consumption or deposit row stored: its id, its stay and its amount.
    static TOutcome NewRow(int id, int djlsh, int cents);
    // A room of the list, or now and then any room of the run (typed by the clerk); empty when the list is.
    QString PickRoom(const QStringList &list);
    QStringList VacantRooms();
    // The rooms of the individual guests in house; `due`: only of those in house for the run's shortest
    // stay.
    QStringList GuestRooms(bool due);
    int Between(int low, int high);
    // The time a clerk states in a window ("checkout", "roomchange") that shows `shown`: as shown, or, at a
    // desk with the right to change it, mostly later (up to `laterSeconds`) and now and then earlier (up to
    // two minutes), never before `checkIn`; as Direction says while it says one.
    QDateTime StatedTime(const QString &window, const QDateTime &shown, const QDateTime &checkIn, int laterSeconds);
    // Until the desk has stored a time typed earlier and one typed later in a window ("checkout", "roomchange",
    // "editstay"), the one it has not (-1 earlier, 1 later; of both, the odd desks earlier first, the even ones
    // later first), so that even the shortest run has both; 0 once it has both.
    int Direction(const QString &window) const;
    // The window stored a time typed as `stated` where it showed `shown`.
    void Stored(const QString &window, const QDateTime &shown, const QDateTime &stated);
    void Think();
    static TOutcome Done(QJsonObject told);
    // Nothing to work on: the window's list was empty.
    static TOutcome Idle();
    static TOutcome Refused(const QString &text);
    // A failure of a record operation: a refusal when its text is one of the refusals the operations
    // give for another desk's work, else an error.
    static TOutcome Failure(const QString &text);

    const TSoakRun &m_run;
    int m_index;
    TSoakPrompt &m_prompt;
    std::mt19937_64 m_random;
    TSoakLog m_log;
    int m_guests = 0;
    bool m_mayChangeTime;   // the clerk may change the check-in, check-out and room-change time
    QSet<QString> m_stored; // "<window> earlier", "<window> later": the times typed that the desk stored; what
                            // else it has done once ("undotwice", "undointurn", "undointurn 3", "deletethenundo", "undo
                            // after other")
};
