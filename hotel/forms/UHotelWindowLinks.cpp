/*
 * Provides the one shared set of window openers and a list of its slots, through which a check can
 * find any left unfilled.
 */
#include "hotel/forms/UHotelWindowLinks.h"

THotelWindowLinks &HotelWindowLinks()
{
    // Constructed on the first call, so installers can fill it without depending on the
    // initialization order of other globals.
    static THotelWindowLinks links;
    return links;
}

std::vector<const TqvLinkSlot *> THotelWindowLinks::Slots() const
{
    // The pointers refer to this object's own members and hold only while it lives. An opener
    // added to the struct must be added here too, or the check passes over it.
    return {&ShowFrmJieZhangForRoom,
            &ShowFrmJieZhangForTeam,
            &ShowFrmLvKeXiaoFei,
            &ShowFrmYaJinJiLu,
            &CreateFrmYaJinJiLu,
            &ShowFrmAddLvKeXiaoFei,
            &ShowFrmJzStyleSet,
            &ShowFrmYaJinStyle,
            &ShowFrmRewardApply,
            &ShowFrmAgreeRewardApplyForStay,
            &CreateFrmJddxXiaoFeiInfo,
            &CreateFrmAgreementCustomer,
            &EditStayMemo,
            &EditCheckedOutMemo,
            &EditTeamMemo,
            &EditCheckedOutTeamMemo,
            &SelectAgreement,
            &SelectCheckoutStyle,
            &SelectReceptionObject,
            &ShowCheckedOutHint,
            &ShowRoomHint,
            &ShowTeamHint,
            &CreateCheckedOutHintPanel,
            &ShowGuestHint,
            &CreateGuestHintPanel,
            &ShowFrmFindGuest};
}
