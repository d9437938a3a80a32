#pragma once
// The progress window of the hotel model's long operations (recomputing every in-house stay, a team's
// check-out, the room statistics, the bills' one-time upgrade), reached through an interface because the
// model has no widgets: the front desk installs a maker that opens the program's progress window (start-up
// shows the upgrade's on its start window); without one the operations run with an invisible progress (tests,
// benchmarks, batch runs).
//
//     auto progress = OpenHotelProgress(1, count, false);   // closed when it goes out of scope
//     progress->Step(QStringLiteral("正在计算房间 %1 的消费,请稍候...").arg(room), 1);
#include <QString>
#include <functional>
#include <memory>

class THotelProgress {
public:
    virtual ~THotelProgress() = default;
    // Adds delta to the steps done and shows the text.
    virtual void Step(const QString &text, int delta) = 0;
};

using THotelProgressMaker =
    std::function<std::unique_ptr<THotelProgress>(int minValue, int maxValue, bool resetOverallTime)>;

// Installs the maker (an empty function: none); returns the one installed before.
THotelProgressMaker SetHotelProgressMaker(THotelProgressMaker maker);
// A progress from the installed maker, else one that shows nothing. Main thread only.
// The maker's progress is shown a step at most every kHotelProgressIntervalMs (the first step and the one that
// reaches maxValue at once), with the steps done meanwhile added up and the text of the latest: an operation
// of many short steps (the upgrade's 100,000 bills) keeps its window painted without spending its time on it.
std::unique_ptr<THotelProgress> OpenHotelProgress(int minValue, int maxValue, bool resetOverallTime);

inline constexpr int kHotelProgressIntervalMs = 150;
