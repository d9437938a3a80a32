/*
 * Holds the one set of report links, made on first use, and lists its slots.
 */
#include "warehouse/UWareReportLinks.h"

TWareReportLinks &WareReportLinks()
{
    static TWareReportLinks links;
    return links;
}

std::vector<const TqvLinkSlot *> TWareReportLinks::Slots() const
{
    return {&PreviewWareInBill, &PreviewWareInBillList, &PreviewWareOutBill, &PreviewWareOutBillList,
            &PreviewStockState};
}
