#pragma once
// Deposit styles (table YaJinStyle) and deposit records (table YaJinJiLu).
//
// Every deposit movement of a stay or a team is one YaJinJiLu row naming its style (PayStyle); a style
// adds (mode 0, amounts entered positive: money received) or subtracts (mode 1, amounts entered negative:
// money paid back). The deposit of a stay or team is the plain sum of its rows, written after each new
// row into RuZhuDengJi.YaJin (individual stay) or into YaJin of both team tables (team). A team's
// deposits name no stay, room or guest.
#include "core/UqvStringList.h"

#include <QDateTime>
#include <QString>

class TADOQuery;
class TDataSet;
class TField;
class TqvSqlParams;
class TRoomOption;
class TTuanDuiInfo;

class TYaJinStyle {
public:
    TYaJinStyle() = default;
    virtual ~TYaJinStyle() = default;
    TYaJinStyle(const TYaJinStyle &) = default;
    TYaJinStyle &operator=(const TYaJinStyle &) = default;

    int Id = 0;       // key of the row (0 for a style not read from the table); its place in the order
    QString PayStyle; // 支付方式: payment style — name of the style
    int YaJinOpMode = 0; // 押金操作方式: deposit operation mode — 0 adding item (positive amounts), 1 subtracting item
                         // (negative amounts)

    void LoadFromDataSet(TDataSet *dataSet);
    // Into the current row of a data set in edit or insert state; the caller posts.
    void SaveToDataSet(TDataSet *dataSet) const;
    // Before-post check of the style set-up: "押金支付方式不能为空。", "押金累计模式无效，请重新选择。".
    void Validate(TDataSet *dataSet);
    // Captions of a style data set; YaJinOpMode shown by YaJinOpModeGetText.
    void SetYaJinStyleCaptions(TDataSet *dataSet);
    // "相减项(负数)" for 1, "相加项(正数)" for any other value (display and edit text).
    void YaJinOpModeGetText(TField *Sender, QString &Text, bool DisplayText);
};

// Creates YaJinStyle from its script when missing, then appends every style in Id order keyed by name
// (the list is not cleared first).
void LoadYaJinStyles(TqvStrItems<TYaJinStyle> &list);
// The index in the list of the style that was at `before`: the same name (moved styles keep their names),
// else the same Id (a renamed style keeps its key); -1 when it is gone.
int FindYaJinStyle(const TqvStrItems<TYaJinStyle> &list, const TYaJinStyle &before);
// Swaps the name and mode of the style with that Id and of its neighbour before it (up) or after it, in
// one transaction: a failure leaves both rows as they were. Returns the Id that now holds the moved style
// (the same Id when there is no neighbour).
int MoveYaJinStyle(int id, bool up);

class TYaJinOption {
public:
    // PayStyle "现金", djYuan the logged-in operator's name, RegTime the server time, numbers 0.
    TYaJinOption();
    virtual ~TYaJinOption() = default;
    TYaJinOption(const TYaJinOption &) = default;
    TYaJinOption &operator=(const TYaJinOption &) = default;

    int djlsh;         // 登记流水号: the stay (0 for a team deposit)
    QString RoomNum;   // room number
    int Tuandui_id;    // 团队 id: the team (0 for a stay's deposit)
    QString JDDX;      // 接待对象: party received
    double YaJin;      // 押金: deposit — signed amount of this movement
    QString PayStyle;  // 支付方式: payment style
    int StyleId;       // style id — always written as 0
    QString LvKeName;  // 旅客姓名: guest name
    QString djYuan;    // 登记员: operator
    QDateTime RegTime; // 登记时间: time entered

    // Every column of the current row (StyleId only when present); nothing for a missing or closed data set.
    void LoadFromDataSet(TDataSet *dataSet);
    void SetSqlParams(TqvSqlParams &params) const;
    void AssignStay(const TRoomOption &stay);
    // Checks the entry (style named, amount not zero and a number, the sign the style asks for), makes a
    // team deposit name no stay, inserts it and rolls the totals up. No transaction of its own: run it
    // inside the caller's. A stay (or team) that is no longer there refuses the deposit. Returns the Id the
    // database gave the new row.
    int Insert(const QString &insertSql);
    // The entry of the deposit windows, in one transaction of its own: the stay must still be in house
    // (its RuZhuDengJi row), a team still in house (its TuanDuiHuiYiDengJi row), checked while the row is
    // held; otherwise the deposit is refused with a message and nothing is written. Returns the new Id.
    int InsertInHouse(const QString &insertSql);
    // The sum of the stay's deposits (Tuandui_id <= 0) or the team's; 0 without rows.
    double GetDepositSum() const;
    // The roll-up of this entry's stay or team.
    void UpdateTotals();
    // (Re)opens the query on the deposits of the record's team or stay (a single row when id > 0),
    // keeping the current row where it still exists.
    void OpenDepositList(TADOQuery *query, int id) const;
    void CloseDepositList(TADOQuery *query) const;
    // JDDX of every deposit of the team (no transaction of its own).
    void RenameTeam(const TTuanDuiInfo &team);
};

// The whole-row insert statement of YaJinJiLu over the live table's columns.
QString GetYaJinJiLuInsertSql();
// The roll-ups: YaJin of the stay (RuZhuDengJi) or of the team row of the named team table = the sum of
// the deposits (0 without rows); one statement each; the number of rows updated.
int UpdateStayDepositTotal(int djlsh);
int UpdateTeamDepositTotal(int teamId, const QString &teamTable);
void SetYaJinJiLuCaptions(TDataSet *dataSet);
// Adds StyleId when missing.
void UpgradeYaJinJiLuTable();
// Deposit-style work tables (a temporary copy with at least a text column PayStyle): one row per style in
// use; deposits stored without a style get the style "未指定押金方式" for good.
void BuildYaJinStyleTable(const QString &workTable);
void BuildYaJinStyleTableForPeriod(const QString &workTable, const QDateTime &from, const QDateTime &to);
double SumDepositsByStyle(const QString &style);
double SumDepositsByStyleInPeriod(const QString &style, const QDateTime &from, const QDateTime &to);
