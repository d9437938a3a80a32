#include "rating/UHdReportLinks.h"

THdReportLinks &HdReportLinks()
{
    static THdReportLinks links;
    return links;
}
