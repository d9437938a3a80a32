#pragma once
// The exchange of the soak: domestic calls of the rooms' extensions (extension "8" + room number, whose
// phone user's name is the room number), rated by the rating object as the process thread rates them and
// stored as the main thread stores them (TqvHuaDanStore::Store, a few calls per transaction), at the run's
// rate. A call starts at the server's time or up to two seconds before (records reach the program after
// the fact). Each called number is unique, so a call is found again by it.
//
// Its log holds one entry per stored call: {"op": "call", "number", "room", "time", "begin", "ack"} (when
// its store began and when it returned, wall-clock milliseconds); a call that could not be rated or stored is
// an {"op": "call", "outcome": "error"} entry.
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
