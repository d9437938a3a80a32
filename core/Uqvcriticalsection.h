#pragma once
// The program's lock: guards every piece of state shared between threads. Re-entrant for the thread
// that holds it; every Enter and every successful TryEnter is matched by one Leave on the same thread.
#include <mutex>

class TqvCriticalSection {
public:
    // Raises Exception "Failed initialize CriticalSection." when the system refuses the lock.
    TqvCriticalSection();
    ~TqvCriticalSection() = default;
    TqvCriticalSection(const TqvCriticalSection &) = delete;
    TqvCriticalSection &operator=(const TqvCriticalSection &) = delete;

    // Enters the section, waiting as long as needed.
    void Enter() { m_mutex.lock(); }
    // Leaves it once.
    void Leave() { m_mutex.unlock(); }
    // True when the section was entered without waiting, false when another thread holds it.
    bool TryEnter() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a section for the lifetime of the guard, also when an exception leaves the guarded code.
class TqvCsGuard {
public:
    explicit TqvCsGuard(TqvCriticalSection &section) : m_section(section) { m_section.Enter(); }
    ~TqvCsGuard() { m_section.Leave(); }
    TqvCsGuard(const TqvCsGuard &) = delete;
    TqvCsGuard &operator=(const TqvCsGuard &) = delete;

private:
    TqvCriticalSection &m_section;
};
