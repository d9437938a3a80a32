#pragma once
// Room changes (table HuanFangJiLu): one row per move of a stay to another room, keeping what the stay
// used up in the old room. The room-change window records it inside its transaction:
//
//     const QString sql = GetHuanFangJiLuInsertSql();      // before the transaction
//     THuanFangJiLu change;  change.RecordRoomChange(sql, before, after);
#include <QDateTime>
#include <QString>

class TDataSet;
class TRoomOption;

class THuanFangJiLu {
public:
    THuanFangJiLu() = default;
    THuanFangJiLu(const THuanFangJiLu &) = default;
    THuanFangJiLu &operator=(const THuanFangJiLu &) = default;
    virtual ~THuanFangJiLu() = default;

    int RegNumber = 0; // djlsh of the stay
    int Tuandui_id = 0;
    QString OldRoom;
    int OldRentStyle = 0;
    QDateTime OldRegTime;
    double OldFangJia = 0;
    double ZhuSuTS = 0;
    double ZhuSuFei = 0;
    double DianHuaFei = 0;
    double HuanFangFei = 0; // ZhuSuFei + DianHuaFei
    QString NewRoom;
    QDateTime NewRegTime;
    QString HuanFangMemo;
    QString CaoZuoYuan;

    void LoadFromDataSet(TDataSet *dataSet);
    // RegNumber and Tuandui_id of the stay.
    void AssignStay(const TRoomOption &stay);
    // HuanFangFei := ZhuSuFei + DianHuaFei, then the insert with one parameter per column.
    void Insert(const QString &insertSql);
    // Fills the record from the stay before the change (carrying its charges up to the change) and the
    // stay after it (the change time as djTime, the operator as djYuan), then Insert.
    void RecordRoomChange(const QString &insertSql, const TRoomOption &before, const TRoomOption &after);
    // " Update HuanFangJiLu Set Tuandui_id = %i where RegNumber = %i " for the record's RegNumber.
    void MoveToTeam(int teamId);
};

// The whole-row insert statement of HuanFangJiLu.
QString GetHuanFangJiLuInsertSql();
