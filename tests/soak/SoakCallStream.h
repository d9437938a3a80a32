#pragma once
// The exchange of the soak: domestic calls of the rooms' extensions (extension "8" + room number, whose
// phone user's name is the room number), rated by the rating object as the process thread rates them and
// stored as the main thread stores them (TqvHuaDanStore::Store, a few calls per transaction), at the run's
// rate. Most calls start at the server's time or up to two seconds before (records reach the program after
// the fact); about one in five is reported late, as an exchange reports a call when it ends and a capture
// may lag: it started seconds to a few minutes before (in the time of guests who have left since, and of
// bills already closed) or up to an hour before. Each called number is unique, so a call is found again by it.
//
// Its log holds one entry per stored call: {"op": "call", "number", "room", "time" (its start), "late" (how
// many seconds before the server's time it started, for a call reported late), "begin", "ack"} (when its
// store began and when it returned, wall-clock milliseconds); a call that could not be rated or stored is an
// {"op": "call", "outcome": "error"} entry.
#include "tests/soak/SoakRun.h"

#include <random>

class TSoakCallStream {
public:
    explicit TSoakCallStream(const TSoakRun &run);
    void Run(qint64 endMs);

private:
    const TSoakRun &m_run;
    std::mt19937_64 m_random;
    TSoakLog m_log;
};
