#pragma once
// Agreement (member) customers as far as the stays and teams need them: the customer record whose details
// a team takes over, and the member's room price per room level (table AgreementRoomPrice).
//
//     const double price = GetAgreementRoomPrice(stay.AgreementCode, stay.kfDengJi);   // 0: no member price
#include <QString>

class TAgreeCustomer {
public:
    TAgreeCustomer() = default;
    TAgreeCustomer(const TAgreeCustomer &) = default;
    TAgreeCustomer &operator=(const TAgreeCustomer &) = default;
    virtual ~TAgreeCustomer() = default;

    QString AgreementCode;
    QString JDDX; // the member's or organisation's name
    QString SalesMan;
    QString jddxPhone;
    QString jddxEmail;
    QString lxDanWei;
    QString lxRen;
    QString lxPhone;
    QString lxEmail;
    QString JieDaiRen;
    QString jzDanWei;
    QString jzFuZeRen;
    QString Address;
    QString strMemo;

    void Clear() { *this = TAgreeCustomer(); }
};

class TAgreeRoomPrice {
public:
    TAgreeRoomPrice() = default;
    TAgreeRoomPrice(const TAgreeRoomPrice &) = default;
    TAgreeRoomPrice &operator=(const TAgreeRoomPrice &) = default;
    virtual ~TAgreeRoomPrice() = default;

    QString AgreementCode;
    QString RoomLevel;
    double FangJia = 0;

    // Stores the code and level, then the member price of that level (trimmed code and level), 0 when
    // there is none; returns it.
    double Lookup(const QString &agreementCode, const QString &roomLevel);
};

// The member price of the room level; 0 when the customer has none.
double GetAgreementRoomPrice(const QString &agreementCode, const QString &roomLevel);
