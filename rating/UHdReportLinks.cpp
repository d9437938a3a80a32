/*
 * Provides one process-wide set of report links, created on the first call, and lists pointers to
 * its preview slots.
 */
#include "rating/UHdReportLinks.h"

THdReportLinks &HdReportLinks()
{
    static THdReportLinks links;
    return links;
}

std::vector<const TqvLinkSlot *> THdReportLinks::Slots() const
{
    // The pointers refer to this object's own members; a slot added to the class must be entered
    // here to be listed.
    return {&PreviewHuaDanLieBiao,       &PreviewAccHuaDanList,
            &PreviewHuaDanMasterDetail,  &PreviewAccountHdMasterDetail,
            &PreviewHuaDanSumList,       &PreviewHuaDanSumListByAccount,
            &PreviewHuaFeiList,          &PreviewHuaFeiListByAccount,
            &PreviewHuaFeiMasterDetail,  &PreviewHuaFeiMasterDetailByAccount,
            &PreviewHuaFeiYueTongJiBiao, &PreviewYongHuLieBiao,
            &PreviewYingYeTingTongJi,    &PreviewYYTLiuShuiHuaDan};
}
