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
//
// The team sits below the stay (a stay reads its team) and the reservation: the members that work on the
// team's stays (SaveAndPropagate, CheckOutRooms) are in UTuanDuiInfoRooms.cpp, AssignReservation is with the
// reservation's conversion in UYuDingInfo.cpp, and the team's stays are listed by FillTeamStays in
// hotel/URoomOption.h.
#include "core/UqvList.h"
#include "core/UqvStringList.h"
#include "hotel/UStayCalls.h"

#include <QDateTime>
#include <QString>
#include <map>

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

    int Tuandui_id;        // 团队 id: team number
    QString AgreementCode; // agreement (member) customer code
    QString SalesMan;      // salesman
    QString JDDX;          // 接待对象: team name
    QDateTime djTime;      // 登记时间: registration time
    int ydNumber;          // 预订号: reservation number
    QString jddxPhone;     // the team's phone
    QString jddxEmail;     // the team's e-mail
    QString lxDanWei;      // 联系单位: contact organisation
    QString lxRen;         // 联系人: contact person
    QString lxPhone;       // contact phone
    QString lxEmail;       // contact e-mail
    QDateTime LeaveDate;   // expected departure
    int RenShu;            // 人数: number of people
    QString zsStandard;    // 住宿标准: lodging standard
    QString strMemo;       // memo
    QString FromWhere;     // arriving from
    QString ToWhere;       // going to
    double zsFei;          // 住宿费合计: room charges
    double dhFei;          // 电话费合计: phone charges
    double qtFei;          // 其他费合计: other consumption
    double hfFei;          // 换房费合计: room-change charges
    double jzMoney;        // 结帐金额: bill total
    double YaJin;          // 押金合计: deposits
    double AgreeReward;    // 已审核返点: audited rebate
    double YingBu;         // 应补: amount still to pay
    QString JieDaiRen;     // 接待人: desk clerk who received the team
    QString jzDanWei;      // 结帐单位: who pays
    QString jzStyle;       // 结帐方式: settlement style
    QString jzFuZeRen;     // 结帐负责人: person settling for the team
    // What each room in house was settled on by the team's last settling (RecomputeTeam with save), by djlsh;
    // in memory only. The team's check-out closes each room's bill over it.
    std::map<int, TSettledItems> SettledRooms;

    // Numbers 0, texts empty, money 0, djTime the zero date and LeaveDate one day after it.
    void Clear();
    // The current row (nothing for a missing, closed or empty data set); texts trimmed.
    void LoadFromDataSet(TDataSet *dataSet);
    // Writes the thirty columns (Tuandui_id unless auto-numbered); true.
    bool SaveToDataSet(TDataSet *dataSet) const;
    void SetSqlParams(TqvSqlParams &params) const;
    // " select * from <table> where Tuandui_id = %i "; false (record unchanged) when no row.
    bool LoadByTeamId(int id, const QString &tableName);
    // Whether assigning the member would suggest putting the member's name in front of JDDX (JDDX not
    // empty and not containing the name).
    bool MemberPrefixSuggested(const TAgreeCustomer &customer) const;
    // Takes the member over: code, name (when JDDX is empty; with prefixName the member's name and "-" go in
    // front of a JDDX that lacks it), salesman, and the contact fields that are still empty.
    void AssignAgreementCustomer(const TAgreeCustomer &customer, bool prefixName);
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
bool TeamNameExists(const QString &name);
QString GetTeamInsertSql();
QString GetCheckedOutTeamInsertSql();
// Whole-row updates of the team tables " ... where Tuandui_id = :Tuandui_id " (SetSqlParams binds the key).
QString GetTeamUpdateSql();
QString GetCheckedOutTeamUpdateSql();
void SetTuanDuiCaptions(TDataSet *dataSet);
void ValidateTeam(TDataSet *dataSet);
