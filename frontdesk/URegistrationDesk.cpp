#include "frontdesk/URegistrationDesk.h"

#include "hotel/UHotelEnums.h"
#include "hotel/UTuanDuiInfo.h"

QString TRegistrationDesk::StayQuerySql(TDeskGrid grid, const QString &orderField, int fenLeiTab)
{
    const QString order = orderField.isEmpty() ? QStringLiteral("djlsh") : orderField;
    switch (grid) {
    case TDeskGrid::TuanDuiRooms:
        return QStringLiteral("select * from RuZhuDengJi where Tuandui_id = :Tuandui_id  and Tuandui_id > 0  "
                              "order by %1 ")
            .arg(order);
    case TDeskGrid::SanKe:
        return QStringLiteral(" select * from RuZhuDengJi where Tuandui_id = 0 order by %1 ").arg(order);
    case TDeskGrid::FenLei:
        if (fenLeiTab <= 0 || fenLeiTab > 3)
            return QStringLiteral("select * from RuZhuDengJi order by %1 ").arg(order);
        return QStringLiteral(" select * from RuZhuDengJi where GuestKind = :GuestKind  order by %1").arg(order);
    }
    return QString();
}

QString TRegistrationDesk::FenLeiCaption(int fenLeiTab)
{
    if (fenLeiTab <= 0 || fenLeiTab > 3)
        return QStringLiteral("所有旅客");
    return g_GuestKindDesc[fenLeiTab - 1];
}

QString TRegistrationDesk::TeamListSql()
{
    return QStringLiteral(" select * from tuanduihuiyidengji Order By Tuandui_id ");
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
    if (stored.isValid() && stored.date() == picked)
        return stored;
    return QDateTime(picked, QTime(0, 0));
}
