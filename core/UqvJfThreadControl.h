#pragma once
// The call-record threads as the rest of the program sees them: whether they run, stopping them and
// starting them again. The capture side implements TqvJfThreadControl and installs it at start-up
// (SetJfThreadControl); until then there are no threads: nothing runs and stopping or starting does
// nothing.
//
// Maintenance actions that must not share the database with the threads hold a TqvJfThreadsPause while
// they work: it stops the threads when they run and starts them again afterwards, on every path, and
// only when they ran before (an edition that never started them does not get them started).
// Main thread only.
#include <memory>

class TqvJfThreadControl {
public:
    virtual ~TqvJfThreadControl() = default;
    // True while the call-record threads run.
    virtual bool Running() const = 0;
    // StopJfThreads: stops every call-record thread and returns when they have stopped.
    virtual void Stop() = 0;
    // StartJfThreads: (re)starts the capture chain for the configured receive style.
    virtual void Start() = 0;
};

// Installs the implementation (null: none); returns the one installed before.
std::unique_ptr<TqvJfThreadControl> SetJfThreadControl(std::unique_ptr<TqvJfThreadControl> control);
// The installed implementation; null when none is.
TqvJfThreadControl *JfThreadControl();

bool JfThreadsRunning();
// StopJfThreads / StartJfThreads through the installed implementation (nothing without one).
void StopJfThreads();
void StartJfThreads();

class TqvJfThreadsPause {
public:
    // Stops the threads when they run.
    TqvJfThreadsPause();
    // Starts them again when they ran (a failure while starting is the implementation's to report).
    ~TqvJfThreadsPause();
    TqvJfThreadsPause(const TqvJfThreadsPause &) = delete;
    TqvJfThreadsPause &operator=(const TqvJfThreadsPause &) = delete;

    bool WereRunning() const { return m_wereRunning; }

private:
    bool m_wereRunning = false;
};
