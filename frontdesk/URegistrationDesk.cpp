/*
 * Small rules of the registration desk that need no window; only the team count reads from the
 * database.
 */
#include "frontdesk/URegistrationDesk.h"

#include "hotel/UHotelEnums.h"
#include "hotel/UTuanDuiInfo.h"

QString TRegistrationDesk::FenLeiCaption(int fenLeiTab)
{
    // Tabs 1 to 3 map to the kinds 0 to 2; other indexes get the caption for all guests.
    if (fenLeiTab <= 0 || fenLeiTab > 3)
        return QStringLiteral("所有旅客");
    return g_GuestKindDesc[fenLeiTab - 1];
}

TRegistrationDesk::TTeamRoomCounts TRegistrationDesk::TeamRoomCounts(int teamId, int inHouseRows)
{
    TTeamRoomCounts c;
    c.inHouse = inHouseRows;
    c.checkedOut = teamId > 0 ? CountTeamCheckedOutRooms(teamId) : 0;
    c.all = c.inHouse + c.checkedOut;
    return c;
}

QDateTime TRegistrationDesk::KeptRegistrationTime(const QDateTime &stored, const QDate &picked)
{
    // Keeps the time of day when the date was not changed.
    if (stored.isValid() && stored.date() == picked)
        return stored;
    return QDateTime(picked, QTime(0, 0));
}
