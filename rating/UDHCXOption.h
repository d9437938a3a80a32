#pragma once
// Call-record query options: which of the eight call tables take part, the period, the values that pick a
// phone, account, account user, user, department or agreement customer, an extra condition, the work
// table that receives copied records, grouping and a readable description. The options count and sum the
// matching calls per table, copy them into a work table, and sum a room's phone charges for the hotel.
//
// Every value enters a statement as a bound parameter: the option's own fields under their names
// (:PhoneNum, :UserName, :Dept, :Account, :AccountUser, :AgreeNum, :BAccount from bZhangHao, :time1,
// :time2) and any further value a condition needs in Params (a condition written by a window names it
// ":xiane", ":FreeJx0", …). No text typed by an operator is ever put into the statement text.
//
// Periods: SetPeriod gives both ends included ("between :time1 and :time2", a day 00:00:00 to 23:59:59);
// SetMonthPeriod gives a month from its first day 00:00:00 up to, but not including, the first day of the
// next month, so a call at midnight on the first counts in one month only. PeriodCondition() is the
// matching condition for conditions that windows write.
//
// SumRoomPhoneCharges sums a room's phone charges of a period: the calls whose UserName is the room number,
// not made with an account code, started in the period (both ends included), in gjhd, gnhd, teshuhuadan, IPhd
// and pthd; ordinary local calls all when bshihua is on, else only those dearer than ShiHuaFreeLimit. A guest's
// bill is not this sum: a room's calls of a stay's period may be on other stays' bills (a guest who had the
// room before, a check-out undone); the hotel bills the calls each bill holds (hotel/UStayCalls.h).
#include "core/UqvStringList.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <memory>

class TDataSet;
class TqvCmpSymbol;

struct THuaFeiSum {
    qint32 cs = 0;    // 次数: number of records
    double sumhf = 0; // 话费合计: sum of callMoney
};

enum SumHuaFeiStyle : int { shfPhoneNum = 0, shfAccount, shfAccountUser, shfUserName, shfDept, shfAgreeNum };

class TDHCXOption {
public:
    TDHCXOption();
    ~TDHCXOption();

    bool bZhangHao = false;      // 帐号: calls by account code — value of :BAccount
    bool bguoji = true;          // 国际: international calls, gjhd
    bool bguonei = true;         // 国内: domestic long-distance calls, gnhd
    bool bbendi = true;          // 本地: special (local network) numbers, teshuhuadan
    bool bip = true;             // IP calls, IPhd
    bool bshihua = true;         // 市话: ordinary local calls, pthd
    bool bNeiXian = false;       // 内线: internal calls, nxhd
    bool bComing = false;        // incoming calls, Cominghd
    bool bWake = false;          // wake-up calls, Wakehd
    bool bJuXiangFilter = false; // 局向过滤: leave out the user-defined free directions
    double ShiHuaFreeLimit = 0;  // 市话免费额: free amount of local calls
    QString PhoneNum, UserName, Dept, Account, AccountUser, AgreeNum;
    QDateTime time1, time2;
    // True: time2 is not part of the period (startDateTime < :time2).
    bool bTime2Exclusive = false;
    QString CxTiaoJian; // 查询条件: the query's condition as shown
    // A whole WHERE clause for CopyRecordsTo and the reports, a suffix beginning " and " for the sums.
    QString strWhere;
    QString strOrderBy;
    QString strTableName;     // call table queried
    QString strMasterCaption; // caption of the grouping column
    QString strMasterField;   // the grouping column
    QString strGroupName;     // name of the group summed
    // Further named values of conditions, bound where the statement names them.
    QVariantMap Params;
    // Sums per call kind (国际 gj, 国内 gn, 本地 bd, IP, 普通 pt, 内线 nx, incoming, wake-up) and in total.
    THuaFeiSum gjSum, gnSum, bdSum, ipSum, ptSum, nxSum, ComingSum, WakeSum, TotalSum;

    // Both ends included.
    void SetPeriod(const QDateTime &from, const QDateTime &to);
    // The month from its first day 00:00:00 to the first day of the next month, that moment excluded.
    void SetMonthPeriod(int year, int month);
    // " startDateTime between :time1 and :time2 " or, for a period whose end is excluded,
    // " startDateTime >= :time1 and startDateTime < :time2 ".
    QString PeriodCondition() const;

    // The saved defaults (the one row of DHCXOption); an empty table reads every flag as false.
    void LoadFromDb();
    // Replaces the row, in one transaction.
    void SaveToDb();
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;

    // One count-and-sum over a call table. An empty table name, or (style 0) an empty PhoneNum, or
    // (style 1) an empty Account adds its warning to SumWarnings (for the caller to show) and gives zero;
    // a style outside 0..5 raises.
    THuaFeiSum SumTable(const QString &table, int style);
    QStringList SumWarnings; // emptied by SumHuaFei
    THuaFeiSum SumGjhd(int style);
    THuaFeiSum SumGnhd(int style);
    THuaFeiSum SumTeshuhuadan(int style);
    THuaFeiSum SumIPhd(int style);
    THuaFeiSum SumPthd(int style);
    THuaFeiSum SumNxhd(int style);
    THuaFeiSum SumCominghd(int style);
    THuaFeiSum SumWakehd(int style);
    // The sums of every flagged table, in category order, and their total (TotalSum).
    THuaFeiSum SumHuaFei(int style);
    // Copies the matching records of a call table into a work table (strWhere: empty or a whole WHERE
    // clause); identical records collapse to one.
    void CopyRecordsTo(const QString &sourceTable, const QString &destTable);

    // The room's phone charges in the period [from, to] (see the head of this file). Sets bguoji, bguonei,
    // bbendi and bip on and bZhangHao off in this option, as the check-out expects.
    double SumRoomPhoneCharges(const QString &roomNum, const QDateTime &from, const QDateTime &to);

    // Appends the free-direction condition to strWhere (its prefixes into Params).
    void AppendFreeJuXiangFilter();

    // Binds every parameter the statement names: the option's own fields, then `extra`, then Params;
    // raises for a name without a value.
    void BindParams(const QString &sql, class TParameters &params, const QVariantMap &extra = {}) const;
};

// The condition that leaves out the calls to user-defined free directions (table MianFeiJuXiang): one
// " and substr(callNum, 1, length(cast(:FreeJx<i> as text))) <> :FreeJx<i> " per prefix, the prefixes added to
// `params`; empty when there are none.
QString BuildFreeJuXiangCondition(QVariantMap &params);
// The free directions joined by ",".
QString GetFreeJuXiangList();
// The duration comparisons of the query windows: >=, >, <=, <.
void FillDurationCmpSymbols(TqvStrItems<TqvCmpSymbol> &symbols);
// Labels of a data set over business-hall records (YinYeTingHD).
void SetupYYTHdColumns(TDataSet *dataSet);
// The label of one of its columns ("流水号" for LSH …); empty for any other.
QString YYTHdColumnLabel(const QString &column);

// The program's shared query option (g_DhcxOptMgr): created on first use and loaded from DHCXOption the
// first time only, so the saved defaults are read once per run of the program (also after FreeOption).
class TqvDhcxOptMgr {
public:
    TqvDhcxOptMgr();
    ~TqvDhcxOptMgr();
    TDHCXOption *GetOption();
    void FreeOption();

private:
    std::unique_ptr<TDHCXOption> m_option;
    bool m_loaded = false;
};

extern TqvDhcxOptMgr g_DhcxOptMgr;
