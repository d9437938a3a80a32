#pragma once
// The soak of many desks on one PostgreSQL account set: what the processes of one run share.
//
// The test (TestPgSoak.cpp) builds the account set, writes the run file and starts the desks and the
// call stream as processes of this same program:
//     test_soak --soak-desk <n> <run file>     a front-desk and cashier workstation (SoakDesk.h)
//     test_soak --soak-calls <run file>        the exchange's call records, rated and stored (SoakCallStream.h)
// Each one prints "ready" once it is set up, waits for the line "go <end>" on its input (the end as
// milliseconds of the wall clock), works until then and writes what it was told into its log in the
// run's folder: one JSON object a line. The test then checks the database against the logs
// (SoakChecks.h).
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// How long and how hard. From $VEXO_SOAK_SECONDS, $VEXO_SOAK_DESKS, $VEXO_SOAK_ROOMS, $VEXO_SOAK_CALLS
// (calls a second), $VEXO_SOAK_THINK_MS (the longest pause of a clerk between what a window reads and
// what it writes), $VEXO_SOAK_STAY_SECONDS (how long a guest stays at least before a desk moves or checks
// them out, unless a clerk types the room; calls are stamped in whole seconds, so only stays of a few
// seconds have calls that are theirs alone) and $VEXO_SOAK_SEED (0 or unset: one from the clock); the
// defaults are the short run.
struct TSoakSettings {
    int seconds = 8;
    int desks = 4;
    int rooms = 6;
    int callsPerSecond = 30;
    int thinkMs = 10;
    int staySeconds = 2;
    quint64 seed = 0;

    static TSoakSettings FromEnvironment();
    // The seed of one process of the run: desk n, or the call stream (-1).
    quint64 SeedOf(int process) const;
};

struct TSoakRun {
    TSoakSettings settings;
    QString masterDatabase;
    QString accountDatabase;
    QStringList rooms;
    QString folder; // the logs, and the run file itself

    void Save(const QString &file) const;
    static TSoakRun Load(const QString &file);
    QString DeskLog(int desk) const;
    QString CallLog() const;
};

// A log of one process: one JSON object a line, written as it goes.
class TSoakLog {
public:
    explicit TSoakLog(const QString &file);
    void Write(const QJsonObject &entry);

private:
    QFile m_file;
};
std::vector<QJsonObject> ReadSoakLog(const QString &file);

// Milliseconds of the host's wall clock: the processes of a run (and the test server) share the host,
// so the times of their logs compare.
qint64 SoakNowMs();

// Whether the arguments name a role of a soak process; RunSoakRole runs it (inside the application
// object) and returns its exit code.
bool IsSoakRole(int argc, char **argv);
int RunSoakRole(int argc, char **argv);
