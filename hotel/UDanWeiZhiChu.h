#pragma once
// Organisation expenses (table DanWeiZhiChu): money paid out by a department against a voucher. The record,
// its loading and saving, the value operations that enter and change an expense (its number djNum drawn in
// the writing transaction), and the captions of expense lists. An edit keeps the first entry's operator and
// time (djYuan, djTime) and records who changed it last and when (ModifyYuan, ModifyTime).
#include <QDateTime>
#include <QString>

class TDataSet;
class TqvSqlParams;

class TDanWeiZhiChu {
public:
    int djNum = 0;          // 登记号: registration number
    QString BuMenName;      // 部门名称: department that paid
    QString Invoicekind;    // kind of voucher
    QString InvoiceNum;     // voucher number
    QString PayItemName;    // expense item
    QDateTime PayTime;      // date of payment
    double PayOutMoney = 0; // amount paid out
    QString Company;        // receiving organisation
    QString Payee;          // receiving person
    QString ExecuteBy;      // person who handled it
    QString PermitBy;       // person who approved it
    QDateTime djTime;       // 登记时间: time of entry
    QString djYuan;         // 登记员: operator who entered it
    QString StrMemo;        // memo

    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    void SetSqlParams(TqvSqlParams &params) const;
    // Refuses an expense without department or item, or with an amount that is not above 0.
    void Validate() const;
    // Checks, then in one transaction draws djNum and stamps djTime and djYuan; inserts.
    void Insert();
    // Checks and rewrites the expense of this djNum in one transaction: djNum, djTime and djYuan stay as
    // first entered; ModifyYuan and ModifyTime take the operator and the server time.
    void Update() const;
};

// The next number for callers that only look (1 + the largest; 1 for none).
int NextDanWeiZhiChuNum();
void DeleteDanWeiZhiChu(int djNum);
void SetDanWeiZhiChuCaptions(TDataSet *dataSet);
// The upgrade step: the columns ModifyYuan and ModifyTime, and the unique key on djNum.
void UpgradeDanWeiZhiChuTable();
