#include "hotel/UAgreeCustomer.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"

double TAgreeRoomPrice::Lookup(const QString &agreementCode, const QString &roomLevel)
{
    AgreementCode = agreementCode;
    RoomLevel = roomLevel;
    FangJia = 0;
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), agreementCode.trimmed(), ftString);
    p.Add(QStringLiteral("RoomLevel"), roomLevel.trimmed(), ftString);
    FangJia =
        g_SqlFunc->QueryFloat(QStringLiteral(" select FangJia from AgreementRoomPrice ") +
                                  QStringLiteral(" where AgreementCode = :AgreementCode and RoomLevel = :RoomLevel "),
                              p);
    return FangJia;
}

double GetAgreementRoomPrice(const QString &agreementCode, const QString &roomLevel)
{
    TAgreeRoomPrice price;
    return price.Lookup(agreementCode, roomLevel);
}
