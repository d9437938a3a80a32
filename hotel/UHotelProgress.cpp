/*
 * Keeps one process-wide maker of progress windows and wraps what it makes so that frequent steps
 * are passed on at intervals. With no maker, or one that returns null, callers get a silent
 * progress and never need a null check.
 */
#include "hotel/UHotelProgress.h"

#include <QElapsedTimer>
#include <utility>

namespace {

THotelProgressMaker &Maker()
{
    static THotelProgressMaker maker;
    return maker;
}

class TSilentProgress : public THotelProgress {
public:
    void Step(const QString &, int) override {}
};

// Hands the steps on to the shown progress at most every kHotelProgressIntervalMs.
class TPacedProgress : public THotelProgress {
public:
    TPacedProgress(std::unique_ptr<THotelProgress> shown, int maxValue) : m_shown(std::move(shown)), m_max(maxValue) {}
    void Step(const QString &text, int delta) override
    {
        m_done += delta;
        m_waiting += delta;
        // The clock is invalid until the first step, which therefore shows at once. With steps of
        // 1 every 50 ms, the second and third wait and the fourth, at 150 ms, passes on a delta of
        // 3.
        if (m_clock.isValid() && m_done < m_max && m_clock.elapsed() < kHotelProgressIntervalMs)
            return;
        m_clock.start();
        m_shown->Step(text, std::exchange(m_waiting, 0));
    }

private:
    std::unique_ptr<THotelProgress> m_shown;
    int m_max;
    int m_done = 0;
    int m_waiting = 0; // the steps done since the last one shown
    QElapsedTimer m_clock;
};

} // namespace

THotelProgressMaker SetHotelProgressMaker(THotelProgressMaker maker)
{
    THotelProgressMaker previous = std::move(Maker());
    Maker() = std::move(maker);
    return previous;
}

std::unique_ptr<THotelProgress> OpenHotelProgress(int minValue, int maxValue, bool resetOverallTime)
{
    if (Maker()) {
        if (std::unique_ptr<THotelProgress> progress = Maker()(minValue, maxValue, resetOverallTime))
            return std::make_unique<TPacedProgress>(std::move(progress), maxValue);
    }
    return std::make_unique<TSilentProgress>();
}
