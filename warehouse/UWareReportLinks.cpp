#include "warehouse/UWareReportLinks.h"

TWareReportLinks &WareReportLinks()
{
    static TWareReportLinks links;
    return links;
}
