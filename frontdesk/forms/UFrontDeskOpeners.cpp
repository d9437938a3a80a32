/*
 * Holds the one TFrontDeskOpeners object, built on the first call of FrontDeskOpeners() and shared
 * by its callers, and lists pointers to its slots, valid as long as that object lives.
 */
#include "frontdesk/forms/UFrontDeskOpeners.h"

TFrontDeskOpeners &FrontDeskOpeners()
{
    static TFrontDeskOpeners openers;
    return openers;
}

std::vector<const TqvLinkSlot *> TFrontDeskOpeners::Slots() const
{
    return {&ShowFrmLvKeXinXi,      &RegistrationDesk, &ShowReceptionObject,  &ShowTurnToTuanDui,
            &EditGuestRegistration, &SelectCommonMemo, &ShowGuestHistory,     &ShowFrmHuanFang,
            &ShowFrmBatAddRoom,     &SelectRoomGrade,  &ShowRoomPhoneService, &CreateRoomPhoneService,
            &ShowReservations,      &ShowReadIdentity, &CreateReadIdentity,   &ShowFrmLvKePhoto};
}
