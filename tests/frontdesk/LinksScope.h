#pragma once
// Keeps the front desk's openers and the hotel window links of one test: what the test installs
// (InstallFrontDeskLinks, or stand-ins) is put back at the end of the scope, so that tests run later in the
// same program find the links as their own fixtures leave them.
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "hotel/forms/UHotelWindowLinks.h"

class TLinksScope {
public:
    TLinksScope() : m_openers(FrontDeskOpeners()), m_hotel(HotelWindowLinks()) {}
    ~TLinksScope()
    {
        FrontDeskOpeners() = m_openers;
        HotelWindowLinks() = m_hotel;
    }
    TLinksScope(const TLinksScope &) = delete;
    TLinksScope &operator=(const TLinksScope &) = delete;

private:
    TFrontDeskOpeners m_openers;
    THotelWindowLinks m_hotel;
};
