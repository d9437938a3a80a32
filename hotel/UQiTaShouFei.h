#pragma once
// Consumption records: one row of QiTaShouFei per charge of a stay besides the room, room changes and the
// telephone (a goods item of the store or any named consumption). TQiTaShouFei is one item; the roll-up
// of a stay's consumption total qtFei, the cascades when a stay changes team or a team is renamed, the
// column upgrade, and the captions of consumption lists (their grid set-up: hotel/forms/UHotelGrids.h).
#include <QDateTime>
#include <QString>

class TDataSet;
class TqvSqlParams;
class TRoomOption;
class TTuanDuiInfo;

// One goods item of the store, as the consumption entry takes it over.
struct TxfDetail {
    int kindId = 0;         // goods kind id
    QString WareKind;       // goods kind
    int WareId = 0;         // goods id
    QString WareCode;       // goods code
    QString WareName;       // goods name
    QString UnitName;       // unit
    double UnitPrice = 0.0; // unit price
    double TaxRate = 0.0;   // tax rate
    double UnitCost = 0.0;  // unit cost
};

class TQiTaShouFei {
public:
    // Numbers and dates 0, texts empty, TaxRate 5.0, djYuan the logged-in operator's name, BChongZhang false.
    TQiTaShouFei();
    virtual ~TQiTaShouFei() = default;
    TQiTaShouFei(const TQiTaShouFei &) = default;
    TQiTaShouFei &operator=(const TQiTaShouFei &) = default;

    int djlsh;           // 登记流水号: the stay's registration serial
    QString RoomNum;     // room number
    int Tuandui_id;      // 团队 id: the stay's team
    QString JDDX;        // 接待对象: party received
    QString LvKeName;    // 旅客姓名: guest name
    int KindId;          // goods kind id
    QString WareKind;    // goods kind
    int WareId;          // goods id
    QString WareCode;    // goods code
    QString xfMingCheng; // 消费名称: item name
    QString UnitName;    // unit
    int UnitCount;       // quantity
    double UnitPrice;    // unit price
    double UnitCost;     // unit cost
    double TaxRate;      // tax rate
    double Tax;          // tax
    QString strMemo;     // memo
    QDateTime xfDate;    // 消费日期: date consumed
    QDateTime RegTime;   // 登记时间: time entered
    double xfMoney;      // 消费金额: amount
    QString djYuan;      // 登记员: operator who entered it
    QString RemoteIp;    // workstation address
    bool BChongZhang;    // 冲帐: a reversing entry

    // Every column of the current row (texts trimmed, money as currency); the goods columns only when the
    // data set has them.
    void LoadFromDataSet(TDataSet *dataSet);
    // One input parameter per column, named like it.
    void SetSqlParams(TqvSqlParams &params) const;
    // Inserts the item and refreshes the stay's qtFei in one transaction (a save point inside an open one):
    // in RuZhuDengJi when inHouse, else in LvKeJieZhangJiLu. Refuses a non-numeric or negative amount, a
    // negative quantity or price, an item without a stay or name, a stay that is no longer in the named
    // table ("%1 房间已经不在入住房间中。" / "流水号 %1 的旅客结帐记录不存在。"), and a goods item of the store
    // (WareId not 0) deleted meanwhile ("商品 '%1' 已经被删除，请重新选择商品。"; its row is taken after the
    // stay's, and the record takes over its current category, code, name and unit). On any failure nothing
    // remains and the failure's text is raised. Returns the Id the database gave the new row.
    int Insert(bool inHouse);
    // The roll-up: qtFei of the stay = the sum of all its items (0 without items), one statement; returns
    // the number of stay rows updated.
    int UpdateStayTotal(bool inHouse);
    // djlsh, RoomNum, Tuandui_id, JDDX and the guest's name from the stay.
    void AssignStay(const TRoomOption &stay);
    void AssignWare(const TxfDetail &ware);
    // Writes Tuandui_id, JDDX, LvKeName and RoomNum into every item of the record's stay (no transaction
    // of its own).
    void UpdateStayOwner();
    // JDDX of every item of the team (no transaction of its own).
    void RenameTeam(const TTuanDuiInfo &team);

private:
    void TakeGoodsItem();
};

// The whole-row insert statement of QiTaShouFei over the live table's columns.
QString GetQiTaShouFeiInsertSql();
// The sum of xfMoney of the stay's items; 0 without items.
double SumStayConsumption(int djlsh);
// The same for the items entered (RegTime) between the two times, both included.
double SumStayConsumptionBetween(int djlsh, const QDateTime &from, const QDateTime &to);
// Adds KindId, WareKind, WareId and WareCode when missing.
void UpgradeQiTaShouFeiTable();
void SetQiTaShouFeiCaptions(TDataSet *dataSet);
