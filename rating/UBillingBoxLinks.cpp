/*
 * Hands out one shared set of billing-box links, created on the first call.
 */
#include "rating/UBillingBoxLinks.h"

TqvBillingBoxLinks &BillingBoxLinks()
{
    static TqvBillingBoxLinks links;
    return links;
}

std::vector<const TqvLinkSlot *> TqvBillingBoxLinks::Slots() const
{
    return {&WriteRestrictedPrefixes, &WriteDialParams, &CalibrateClock};
}
