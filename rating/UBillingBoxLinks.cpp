#include "rating/UBillingBoxLinks.h"

TqvBillingBoxLinks &BillingBoxLinks()
{
    static TqvBillingBoxLinks links;
    return links;
}
