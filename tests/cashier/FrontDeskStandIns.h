#pragma once
// The front desk's windows as the cashier's windows reach them in these tests, which have no front desk:
// the panels that the cashier's windows dock on their own are not offered, so the consumption list shows
// the stay's totals itself and the record windows show the floating panel or their own summary. A test that
// watches an opener puts its own in.
#include "hotel/URoomOption.h"
#include "hotel/forms/UHotelWindowLinks.h"

#include <memory>

inline void OfferNoFrontDeskPanels()
{
    HotelWindowLinks().CreateGuestHintPanel = [](QWidget *, TRoomOption &) -> QWidget * { return nullptr; };
    HotelWindowLinks().CreateCheckedOutHintPanel = [](const TRoomOption &) {
        return std::unique_ptr<TDockedRoomHint>();
    };
}
