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
//   room change     the room-change window: opened on a guest due to move, its time set to the server's (a
//                   time nobody typed: "now") and the figures shown at it (CalcRoomChangeFigures); after a
//                   while a vacant room, the window's checks of it, then ChangeStayRoom, typed only where the
//                   clerk moved the time;
//   settle          the check-out window's "结算费用" alone (the clerk shows the bill and the guest stays): the
//                   room chosen (the picker set to the server's time), after a while CheckSettleRoom and
//                   SettleStay, typed only where the clerk moved the picker;
//   check-out       the check-out window: the room chosen (the picker set), after a while "结算费用"
//                   (CheckSettleRoom, SettleStay: a picker nobody moved settles at the present), the stay read
//                   back, then, a moment later, ConfirmText and CheckOutStay ("确认结帐"); a bill that moved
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
// The clerk picks from the lists the windows show, read as the window opens (a vacant room for a check-in: the
// one vacant longest, while a few others stay vacant; a guest in house; a guest whose stay is due — in house for
// the run's shortest stay — for a room change or a check-out; one of the latest check-out records), and now and
// then types a room of the run's small set instead. The lists are short and the same for every desk, so the desks meet
// on the same rooms and stays on purpose; between what a window reads and what it writes the clerk pauses a little (up
// to thinkMs), so what one desk read another may change meanwhile. The check-out and room-change windows stay open a
// while between the moment their time is set and the moment the clerk acts (LagMs: 1 s up to two thirds of the run, at
// least 3 s and at most two minutes, mostly 1 to 3 s): the desk works on meanwhile with its other windows (a front desk
// of a few clerks: up to three check-out windows and two room-change windows open at once, each on its own room), and
// acts on an open one when its time has come (the run's end closes them unused). The check-out window opened "at once"
// by a sequence (undo twice, in turn, the letting of a room) waits a second in place. The clerks of every desk but the
// first have the rights to change the check-in and the check-out time:
//   - at check-in they now and then type a time up to four minutes before the server time;
//   - in the guest-edit dialog they move an in-house stay's check-in time up to three minutes earlier or up
//     to two minutes later (never past the server time); the first desk does not edit stays;
//   - in the check-out and room-change windows they move the time the window set (the server time) half the
//     time, a third of those earlier, the others later, never before the stay's check-in — a check-out up to three
//     minutes later, a room change up to a quarter of a minute later (the guest is due to move or leave again
//     only after that time), either up to two minutes earlier — and the windows settle or show the figures at
//     the time stated (typed: the guest's own statement). A time nobody moved is "now": the settling counts
//     at its present, and the bill runs to the moment it closes.
// So that even the shortest run shows each of these, a desk types them in turn until it has stored one of
// each (an earlier check-in, an earlier and a later time in each window), follows its check-outs with an
// undo twice in turn until one has been done, and looks for a check-out to undo after another guest more
// often until it has undone one; the first desk works on three guests of a room undone in turn and the last one
// on a deletion before an undo until it has done one. Then they go on at random.
// The desks place calls of their own as well (TSoakPhone, logged as the call stream logs its calls, with their
// "kind"), each until it has placed one, then now and then:
//   "settling"  the guest's call between "结算费用" and "确认结帐", made and stamped at the present: the confirmation
//               is refused (the bill moved after settling) and the clerk settles again;
//   "empty"     a call of the empty room before the undo of its check-out, made and stamped in a whole second
//               after the closing of the bill undone and after the room was last left: a while ago, reported late,
//               where the room has stood empty a few seconds, else now, the undo a second after it;
//   "ahead"     a call of the guest made the second before his check-out began, stamped seconds to five minutes
//               ahead, and stored once the check-out returned (reported after his bill closed).
// Each entry of the log says what the desk stated and when it began and ended the storing call ("begin",
// "ack": wall-clock milliseconds), so that the check can order it against the calls and the other desks; a
// check-out says whether its time was typed ("typed"), what the window showed ("shown"), when its last settling
// began ("settled") and whether the guest's call came in while it was settled ("called").
#include "tests/soak/SoakCallStream.h"
#include "tests/soak/SoakRun.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

class TRoomOption;
class TSoakPrompt;

class TSoakDesk {
public:
    TSoakDesk(const TSoakRun &run, int index, TSoakPrompt &prompt);
    // Works until the wall clock reaches endMs, and on past it (for at most kOvertimeMs, and no longer than the
    // run) while it has not yet done once each thing its Agenda() names: a short run on a loaded machine gives a
    // desk few turns. What it has not done by then it names on the standard error.
    void Run(qint64 endMs);
    static constexpr qint64 kOvertimeMs = 20000;

private:
    // What the desk is there to do once in every run (names of m_stored): an undo after another guest, an undo
    // twice in turn and a call of each kind it places; at a desk whose clerk may change the times, an earlier
    // check-in typed and check-in, check-out and room-change times moved both ways; at the first desk three
    // guests of a room undone in turn, at the last one a deletion before an undo.
    QStringList Agenda() const;

    // An operation's end: what it stored (done) or why not.
    struct TOutcome {
        QString outcome; // "done", "refused", "error", "idle" or "open" (a window opened, not logged)
        QString text;
        QJsonObject told;
    };

    // The check-out window on a room: the time the window set when the room was chosen (the server's), the one
    // the picker holds (the same, unless the clerk typed another), and when it was opened (ms).
    struct TCheckOutWindow {
        QString room;
        QDateTime shown, picker;
        bool typed = false;
        qint64 opened = 0;
        bool confirm = false; // "确认结帐" after "结算费用" (else the guest stays)
        qint64 due = 0;       // when the clerk acts on it (ms)
    };
    // The room-change window on a stay: the stay as it read it, the time it set, the one it holds, when the clerk
    // acts on it.
    struct TRoomChangeWindow {
        std::shared_ptr<TRoomOption> stay;
        QString room;
        QDateTime shown, changeTime;
        bool typed = false;
        qint64 due = 0;
    };

    TOutcome CheckIn();
    // The check-in dialog on `room` (`mayType`: a clerk with the right may type an earlier time).
    TOutcome CheckInTo(const QString &room, bool mayType = true);
    TOutcome EditStay();
    TOutcome AddConsumption();
    TOutcome AddDeposit();
    // The windows that stay open a while: opened (outcome "open", or why not) and acted on when their time has
    // come (the check-out window to settle, or to settle and check out).
    TOutcome OpenRoomChangeWindow();
    TOutcome OpenCheckOutWindow();
    TOutcome OpenSettleWindow();
    TOutcome OpenWindowOnGuest(bool confirm);
    TOutcome ChangeRoom(const TRoomChangeWindow &window);
    TOutcome SettleOrCheckOut(const TCheckOutWindow &window);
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

    // "结算费用" and, a moment later, "确认结帐" on the window's room; a bill that moved after settling is settled
    // again, up to `settlings` times in all.
    TOutcome CheckOutRoom(const TCheckOutWindow &window, int settlings = 3);
    // The records window's undo of stay `djlsh`'s record; now and then a call of the empty room just before.
    TOutcome UndoRecord(int djlsh);
    // The latest check-out records as the records window lists them: (djlsh, room), newest first.
    std::vector<std::pair<int, QString>> LatestRecords();
    // The latest check-out records of rooms whose bill another stay closed after theirs (it checked out of the
    // room or moved out of it): (djlsh, room), newest first.
    std::vector<std::pair<int, QString>> RecordsLeftByOthersSince();
    // The stay of the desk's row for a window on a guest in house (`due`: a guest due to leave or move; not of
    // the rooms `besides`), read by its room; an outcome when there is none.
    std::optional<TOutcome> PickGuest(bool due, TRoomOption &stay, const QStringList &besides = {});
    // The check-out window opened on `room`: the checks of "结算费用", the picker at the server time, moved by a
    // clerk with the right; an outcome when it stops there.
    std::optional<TOutcome> OpenCheckOutWindowOn(const QString &room, TCheckOutWindow &window);
    // "结算费用": the room's stay settled at the picker's time, or at the present where nobody moved it; an outcome
    // when it is refused.
    std::optional<TOutcome> SettleRoom(const TCheckOutWindow &window, TRoomOption &stay);
    // How long a window stays open before the clerk acts (ms): three in four times 1 to 3 s, else up to 20 s, one
    // time in twenty up to two thirds of the run (at least 3 s, at most two minutes); `atOnce`: 1 s (so that the
    // window a sequence opens on the stay it has just undone comes due before another desk's on that stay).
    qint64 LagMs(bool atOnce);
    // Whether the desk places a call of `kind` this time: until it has placed one, then one time in `every`.
    bool PlacesCall(const QString &kind, int every);
    // Places a call of `room` of `kind` (the TSoakPhone entry's "kind"), stamped `stamp`, made `ahead` seconds
    // before its stamp (or at it, reported `late` seconds after); logged with `djlsh`. Whether it was stored.
    bool PlaceCall(const QString &kind, const QString &room, const QDateTime &stamp, int ahead, int djlsh,
                   int late = 0);
    // When the room was last left, as the books say (the latest check-out or room change out of it; seconds).
    static qint64 RoomLeftSecs(const QString &room);
    // The rooms, the one left longest ago first (ties in random order).
    QStringList RoomsByVacancy(QStringList rooms);
    // A new consumption or deposit row stored: its id, its stay and its amount.
    static TOutcome NewRow(int id, int djlsh, int cents);
    // A room of the list, or now and then any room of the run (typed by the clerk); empty when the list is.
    QString PickRoom(const QStringList &list);
    QStringList VacantRooms();
    // The rooms of the windows open at the desk.
    QStringList OpenWindowRooms() const;
    // The rooms of the individual guests in house; `due`: only of those in house for the run's shortest
    // stay.
    QStringList GuestRooms(bool due);
    int Between(int low, int high);
    // The time a clerk states in a window ("checkout", "roomchange") that shows `shown`: as shown, or, at a
    // desk with the right to change it, half the time another: later (up to `laterSeconds`), or one time in three
    // earlier (up to two minutes), never before `checkIn`; as Direction says while it says one.
    QDateTime StatedTime(const QString &window, const QDateTime &shown, const QDateTime &checkIn, int laterSeconds);
    // Until the desk has stored a time typed earlier and one typed later in a window ("checkout", "roomchange",
    // "editstay"), the one it has not (-1 earlier, 1 later; of both, the odd desks earlier first, the even ones
    // later first), so that even the shortest run has both; 0 once it has both.
    int Direction(const QString &window) const;
    // The window stored a time typed as `stated` where it showed `shown`.
    void Stored(const QString &window, const QDateTime &shown, const QDateTime &stated);
    void Think();
    void SleepUntil(qint64 ms);
    static TOutcome Done(QJsonObject told);
    // A window opened: the clerk acts on it later.
    static TOutcome Opened();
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
    TSoakPhone m_phone;
    int m_calls = 0; // the calls the desk placed
    // The windows open, each on its own room: a front desk of a few clerks at once, so that the rooms turn over
    // while windows wait.
    static constexpr size_t kCheckOutWindows = 3, kRoomChangeWindows = 2;
    std::vector<TCheckOutWindow> m_checkOutWindows;
    std::vector<TRoomChangeWindow> m_roomChangeWindows;
    int m_guests = 0;
    bool m_mayChangeTime;   // the clerk may change the check-in, check-out and room-change time
    QSet<QString> m_stored; // "<window> earlier", "<window> later": the times typed that the desk stored; what
                            // else it has done once ("undotwice", "undointurn", "undointurn 3", "deletethenundo", "undo
                            // after other", "call settling", "call empty", "call ahead")
};
