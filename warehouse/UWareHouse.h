#pragma once
// Warehouses (TWareHouse, table WareHouseSet) and suppliers (TVender, table Vender).
//
// Warehouses are written by record operations (the warehouse dialog edits them): names are trimmed,
// refused when empty and unique; a rename is carried into the stock rows and stock-in bill heads of the
// warehouse in the same transaction; a warehouse in use is never deleted.
//
//     TWareHouse house;  house.HouseName = "一号库";  house.Insert();   // HouseId, CreateTime, CreateBy
//     const TWareHouse before = house;  house.HouseName = "总库";
//     if (!WareHouseInUse(house.HouseId) || QvAsk(...)) house.Update(before);
//     DeleteWareHouse(house.HouseId);                                  // refused while in use
//
// Suppliers are a settings grid posted through dmWareHouse->adoVender; its one before-post check is
// CheckVenderBeforePost. Suppliers may share a name; a stock-in row keeps the supplier's name as text.
#include "core/UqvRefusal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class TDataSet;

class TWareHouse {
public:
    int HouseId = 0;      // warehouse identifier
    QString HouseName;    // name, unique
    QString HousePlace;   // location
    QDateTime CreateTime; // when it was created
    QString CreateBy;     // operator who created it
    QString strMemo;      // note

    void LoadFromDataSet(TDataSet *dataSet);
    // The six columns into the current row (texts trimmed but strMemo).
    void SaveToDataSet(TDataSet *dataSet) const;

    // A new warehouse: the trimmed name checked, HouseId drawn, CreateTime the server time and CreateBy the
    // logged-in operator, inserted in one transaction. Refusals raise EqvRefused: an empty name
    // "仓库名称不能为空. ", a taken one as CheckWareHouseName says.
    void Insert();
    // Stores name, place and note of the warehouse (by HouseId); an empty name is refused as by Insert; when
    // the name differs from `before`, it is checked and carried into the stock rows and bill heads
    // (UpdateHouseNameInRecords), all in one transaction. A warehouse that no longer exists is refused.
    void Update(const TWareHouse &before);
    // Sets HouseName in WareHouseIn, WareHouseInBill and WareHouseOut for the warehouse's HouseId, in this
    // order, inside the caller's transaction. Stock-out bill heads carry no warehouse and are not touched.
    void UpdateHouseNameInRecords() const;
};

class TVender {
public:
    int VenderId = 0;        // supplier identifier
    QString VenderName;      // supplier (company) name
    QString Area;            // region
    QString Address;         // full address
    QString PostCode;        // postal code
    QString PhoneNum;        // company telephone
    QString FaxNum;          // company fax
    QString JuridicalPerson; // legal representative
    QString WebAddress;      // company web address
    QString Email;           // company e-mail
    QString ContactPerson;   // contact person
    QString ContactPhone;    // contact's telephone
    QString ContactMobile;   // contact's mobile
    QString ContactEmail;    // contact's e-mail
    QString TaxCode;         // taxpayer number
    QString BankName;        // bank
    QString AccountName;     // account holder
    QString BankAccount;     // bank account
    QString StrMemo;         // note

    void LoadFromDataSet(TDataSet *dataSet);
};

int NextHouseId();
int NextVenderId();
// The warehouse dialog's check of a name (trimmed): empty ("请输入仓库名称。 ") or the name of another
// warehouse than houseId ("仓库名称： '<name>'  已经存在。  "). The refusal points at the dialog's
// "EditHouseName".
TqvRefusal CheckWareHouseName(const QString &name, int houseId);
bool WareHouseNameExists(const QString &name, int exceptHouseId = 0);
// True when stock-in or stock-out rows carry the warehouse.
bool WareHouseInUse(int HouseId);
// Deletes the warehouse; refused while it is in use ("‘<name>’已经在商品管理业务中使用，不允许删除！").
void DeleteWareHouse(int HouseId);

// The before-post check of a supplier row: the trimmed name must not be empty (refused at its cell as
// `"单位名称" 不能为空。`, the column's caption); a new row gets its VenderId.
void CheckVenderBeforePost(TDataSet *venders);

// The warehouses in HouseId order.
std::vector<TWareHouse> ListWareHouses();
// The suppliers' names, each once.
QStringList ListVenderNames();
