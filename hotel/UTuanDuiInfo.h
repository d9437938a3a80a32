#pragma once
// Teams (reception objects other than the individual guests "散客"): the record TTuanDuiInfo of the tables
// TuanDuiHuiYiDengJi (in house) and TuanDuiHuiYiJieZhangJiLu (checked out, same columns), its loading and
// saving, the counts and list of its rooms, the before-post check, registration, the change that carries
// the team's data to its stays, and the team check-out.
//
//     TTuanDuiInfo team;  team.JDDX = "某某会议"; ...
//     QvTransaction([&] { team.Insert(GetTeamInsertSql()); });     // draws Tuandui_id inside the transaction
//     TqvStrItems<TRoomOption> rooms;  FillInHouseStays(team.Tuandui_id, rooms);
//     team.CheckOutRooms(rooms);                                   // owns its transaction
#include "core/UqvList.h"
#include "core/UqvStringList.h"

#include <QDateTime>
#include <QString>

class TDataSet;
class TqvSqlParams;
class TRoomOption;
class TAgreeCustomer;
class TYuDingInfo;

class TTuanDuiInfo {
public:
    TTuanDuiInfo();
    TTuanDuiInfo(const TTuanDuiInfo &) = default;
    TTuanDuiInfo &operator=(const TTuanDuiInfo &) = default;
    virtual ~TTuanDuiInfo() = default;

    int Tuandui_id;
    QString AgreementCode;
    QString SalesMan;
    QString JDDX;
    QDateTime djTime;
    int ydNumber;
    QString jddxPhone;
    QString jddxEmail;
    QString lxDanWei;
    QString lxRen;
    QString lxPhone;
    QString lxEmail;
    QDateTime LeaveDate;
    int RenShu;
    QString zsStandard;
    QString strMemo;
    QString FromWhere;
    QString ToWhere;
    double zsFei;
    double dhFei;
    double qtFei;
    double hfFei;
    double jzMoney;
    double YaJin;
    double AgreeReward;
    double YingBu;
    QString JieDaiRen;
    QString jzDanWei;
    QString jzStyle;
    QString jzFuZeRen;

    // Numbers 0, texts empty, money 0, djTime the zero date and LeaveDate one day after it.
    void Clear();
    // The current row (nothing for a missing, closed or empty data set); texts trimmed.
    void LoadFromDataSet(TDataSet *dataSet);
    // Writes the thirty columns (Tuandui_id unless auto-numbered); true.
    bool SaveToDataSet(TDataSet *dataSet) const;
    void SetSqlParams(TqvSqlParams &params) const;
    // " select * from <table> where Tuandui_id = %i "; false (record unchanged) when no row.
    bool LoadByTeamId(int id, const QString &tableName);
    void AssignAgreementCustomer(const TAgreeCustomer &customer);
    void AssignReservation(const TYuDingInfo &reservation);
    // Registration through a data set (ValidateTeam runs at the post); the team number is drawn with
    // NextHotelSerial, so the caller runs it inside its transaction.
    void AppendToDataSet(TDataSet *dataSet);
    // Registration through an insert statement inside the caller's transaction.
    void Insert(const QString &insertSql);
    // Saves a changed team and carries the change to its stays, consumption, deposits and rooms, in one
    // transaction.
    void SaveAndPropagate();
    void SaveMemo(const QString &tableName);
    // Deletes the in-house team row when the team has no in-house room left.
    void DeleteIfNoRooms();

    // --- check-out ---
    // Deletes the team's checked-out row, then inserts the team with its current values.
    void ReplaceCheckOutRecord(const QString &insertSql);
    // Checks out the listed rooms of the team in one transaction; when the last room leaves, the team's
    // deductible rebates are cashed and its in-house row deleted. A failure rolls back and raises with
    // "\r\n\r\n请稍后再试一次。".
    void CheckOutRooms(const TqvStrItems<TRoomOption> &rooms);
};

// The next team number for callers that only look (writers draw with NextHotelSerial).
int NextTeamId();
bool TeamIdInUse(int id);
// The team is in house.
bool TeamExists(int id);
int CountTeamInHouseRooms(int id);
int CountTeamCheckedOutRooms(int id);
void FillTeamStays(const QString &stayTableName, int id, TqvItems<TRoomOption> &list);
bool TeamNameExists(const QString &name);
QString GetTeamInsertSql();
QString GetCheckedOutTeamInsertSql();
QString GetTeamUpdateSql(int id);
QString GetCheckedOutTeamUpdateSql(int id);
void SetTuanDuiCaptions(TDataSet *dataSet);
void ValidateTeam(TDataSet *dataSet);
