#pragma once
// The exchange of the soak: domestic calls of the rooms' extensions (extension "8" + room number, whose
// phone user's name is the room number), rated by the rating object as the process thread rates them and
// stored as the main thread stores them (TqvHuaDanStore::Store, a few calls per transaction), at the run's
// rate. Every call is made at the server's time or up to two seconds before (records reach the program after
// the fact) and stamped in whole seconds, as an exchange stamps them:
//   - most are stamped when they were made and stored at once;
//   - about one in five is reported late, as an exchange reports a call when it ends and a capture may lag: it
//     is stamped seconds to a few minutes before (in the time of guests who have left since, and of bills
//     already closed) or up to an hour before;
//   - about one in seven comes from an exchange whose clock runs ahead: stamped seconds to five minutes after
//     it was made, and stored at once (so stamped after the server's present when it is stored);
//   - about one in thirteen from one whose clock runs behind: stamped seconds to five minutes before, stored at
//     once; nobody can tell it from a late report.
// Each called number is unique, so a call is found again by it.
//
// Its log holds one entry per stored call: {"op": "call", "number", "room", "time" (its stamp), "late" (how many
// seconds before it was made it is stamped, for a call reported late), "ahead" or "behind" (by how many seconds
// the exchange's clock ran ahead or behind), "begin", "ack"} (when its store began and when it returned,
// wall-clock milliseconds); a call that could not be rated or stored is an {"op": "call", "outcome": "error"}
// entry. The desks place calls of their own through TSoakPhone (SoakDesk.h) and log them the same way, with the
// "kind" of call.
#include "rating/UHuaDan.h"
#include "tests/soak/SoakRun.h"

#include <QDateTime>
#include <random>
#include <vector>

// Calls of the rooms' extensions as the program takes them in: rated as the process thread rates them, stored
// as the main thread stores them (the calls of one batch in one transaction).
class TSoakPhone {
public:
    struct TCall {
        QString room;
        QString number; // the called number: unique in the run
        QDateTime stamp;
        int seconds = 60;  // how long it lasted
        QJsonObject entry; // its log entry: the caller's keys, then "op", "number", "room", "time" and the outcome
    };
    // Rates and stores the calls; each entry gets "outcome" "done" with "begin" and "ack" (when the store began
    // and returned), or "error" with the "text".
    void Store(std::vector<TCall> &calls);

private:
    TPBXHuaDan m_rater; // the tariffs and phone users as stored
};

class TSoakCallStream {
public:
    explicit TSoakCallStream(const TSoakRun &run);
    void Run(qint64 endMs);

private:
    const TSoakRun &m_run;
    std::mt19937_64 m_random;
    TSoakLog m_log;
};
