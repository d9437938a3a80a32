#pragma once
// Agreement (member) customers: the customer record (table AgreementCustomer, unique AgreementCode) whose
// details stays, teams and reservations take over, the member's room price per room level (table
// AgreementRoomPrice), their checks, captions and the whole-table save of a member's prices.
//
//     const double price = GetAgreementRoomPrice(stay.AgreementCode, stay.kfDengJi);   // 0: no member price
//     SaveAgreementRoomPrices("M01", prices);        // replaces the member's prices in one transaction
#include <QList>
#include <QString>

class TDataSet;

class TAgreeCustomer {
public:
    TAgreeCustomer() = default;
    TAgreeCustomer(const TAgreeCustomer &) = default;
    TAgreeCustomer &operator=(const TAgreeCustomer &) = default;
    virtual ~TAgreeCustomer() = default;

    QString AgreementCode; // 协议编号: member (agreement) code
    QString JDDX;          // 接待对象: the member's or organisation's name
    QString SalesMan;      // salesman
    QString jddxPhone;     // the member's phone
    QString jddxEmail;     // the member's e-mail
    QString lxDanWei;      // 联系单位: contact organisation
    QString lxRen;         // 联系人: contact person
    QString lxPhone;       // 联系电话: contact phone
    QString lxEmail;       // contact e-mail
    QString JieDaiRen;     // 接待人: receptionist
    QString jzDanWei;      // 结帐单位: paying organisation
    QString jzFuZeRen;     // 结帐负责人: person responsible for settling
    QString Address;       // address
    QString strMemo;       // memo

    void Clear() { *this = TAgreeCustomer(); }
    // The fourteen columns of the current row, trimmed (nothing for a missing or closed data set).
    void LoadFromDataSet(TDataSet *dataSet);
    // Loads the customer of the code (on a query of its own); false when there is none (the caller says
    // "编号为 %s 的会员(协议)客户不存在。"). A failing query raises.
    bool LoadByCode(const QString &code);
    // A customer with this record's code is stored.
    bool Exists() const;
    // The checks before saving: code and name not empty, and a new code (or a changed one, oldCode being
    // the stored code; empty for a new customer) not in use. Raises the message of the first that fails.
    void Validate(const QString &oldCode) const;
    // True when the code is new or changed from `oldCode` (ignoring case) and another customer has it.
    bool CodeTaken(const QString &oldCode) const;
};

class TAgreeRoomPrice {
public:
    TAgreeRoomPrice() = default;
    TAgreeRoomPrice(const TAgreeRoomPrice &) = default;
    TAgreeRoomPrice &operator=(const TAgreeRoomPrice &) = default;
    virtual ~TAgreeRoomPrice() = default;

    QString AgreementCode; // member (agreement) code
    QString RoomLevel;     // room level (kfDengJi)
    double FangJia = 0;    // 房价: the member's room price

    // Stores the code and level, then the member price of that level (trimmed code and level), 0 when
    // there is none; returns it.
    double Lookup(const QString &agreementCode, const QString &roomLevel);
};

// The member price of the room level; 0 when the customer has none.
double GetAgreementRoomPrice(const QString &agreementCode, const QString &roomLevel);

// Saves a customer (new when oldCode is empty, else the row of oldCode, whose prices follow a changed code)
// after Validate, in one transaction.
void SaveAgreementCustomer(const TAgreeCustomer &customer, const QString &oldCode);
// Deletes the customer and its prices in one transaction.
void DeleteAgreementCustomer(const QString &code);
// Replaces every price of the member by the given ones in one transaction. Refuses an unknown member, a room
// level that no room has, the same level twice and a negative price; nothing changes then.
void SaveAgreementRoomPrices(const QString &code, const QList<TAgreeRoomPrice> &prices);
// Deletes the member's prices (the trimmed code); no transaction of its own.
void DeleteAgreementRoomPrices(const QString &code);
void SetAgreementCustomerCaptions(TDataSet *dataSet);
void SetAgreeRoomPriceCaptions(TDataSet *dataSet);
// BeforePost of a grid's customers: the row is checked as Validate does (a new row, or an edited row whose
// code differs from the stored one, must not take a code in use), each refusal naming its field with the
// caption its grid shows (EqvRefused: "\"会员(协议)编号\" 不能为空。", "\"会员(协议)编号\" hz001 已经存在。").
void ValidateAgreementCustomer(TDataSet *dataSet);
// BeforePost of a customer's prices: a room level is chosen ("\"客房等级\" 不能为空。") and the member
// price is not below 0 ("\"会员房价\" 不能小于 0。"), each refused at its field.
void ValidateAgreeRoomPrice(TDataSet *dataSet);
