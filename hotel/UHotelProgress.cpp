#include "hotel/UHotelProgress.h"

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
            return progress;
    }
    return std::make_unique<TSilentProgress>();
}
