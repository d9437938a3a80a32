#pragma once
// The monthly settlement of the phone users (table YueJieSuan, one row per phone, year and month): the
// calls of a settlement month counted and summed per billed category (each call's charge as the call lists
// show it, to the fen: ShownCallMoney), the monthly rent added, the monthly allowance (with what was left of
// last month's) taken off. The rent, the allowance and what follows from them are not rounded.
//
// Settlement month: month M of a phone whose settlement day is Ri runs from day Ri of the month before,
// 00:00:00, up to (not including) day Ri of month M, 00:00:00; a day the month does not have is its last
// day (Ri 31 in February is the 28th or 29th). The phone's InitDateTime narrows it: an end before it
// becomes it, and so does a start before it.
//
// A month is computed by set-based statements over every phone (or one), in one transaction, as an upsert
// on the unique key (PhoneNum, Nian, Yue): running it again gives the same rows.
//
//     // the add-month dialog ("开始统计"): the whole month, on the main thread
//     const TYueTongJiRun run = RecomputeYueTongJiMonth(2024, 3);
//     if (!run.Errors.isEmpty()) show(run.Errors.join("\r\n"));   // phones without a rule; the others are done
//     // one phone (the monthly thread's job, through the runner the call-accounting links install)
//     user.CalcMonth(2024, 3);                                      // raises for a phone without a rule
//
// Settlements run on the main thread under g_YueJieSuanLock, so they never overlap.
#include "core/UqvRefusal.h"
#include "core/Uqvcriticalsection.h"
#include "rating/UPhoneUser.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TDataSet;
class TTmpTableMgr;
class TDHCXOption;

// The first moment of a settlement month's boundary: day ri (clamped to 1 .. the month's length) of the
// month, 00:00:00.
QDateTime YueJieSuanBoundary(int year, int month, int ri);
// The period [from, to) of month `month` of `year` for settlement day ri, narrowed by init (when valid).
void YueJieSuanPeriod(int year, int month, int ri, const QDateTime &init, QDateTime &from, QDateTime &to);

// One row of YueJieSuan.
class TYueJieSuan {
public:
    QString PhoneNum, UserName, Dept;
    QString Account, AccountUser;                         // 帐号, 帐号用户: left empty by the settlement
    QString AgreeNum;                                     // 合同号
    int Nian = 0;                                         // 年: year
    int Yue = 0;                                          // 月: month
    int Ri = 0;                                           // 日: settlement day used
    QDateTime QSSJ, ZZSJ;                                 // 起始/终止时间: the period [QSSJ, ZZSJ)
    int gjCS = 0, gnCS = 0, bdCS = 0, ipCS = 0, ptCS = 0; // 次数: counts per category
    double gjMoney = 0, gnMoney = 0, bdMoney = 0, ipMoney = 0, ptMoney = 0;
    double sumMoney = 0;       // 话费合计
    double YueZuJin = 0;       // 月租金: monthly rent
    double YueBuZhu = 0;       // 月补助: monthly allowance
    double LeftBuZhu = 0;      // 本月剩余补助: allowance left after this month
    double LastLeftBuZhu = 0;  // 上月剩余补助: allowance left after last month
    double YingJiaoHuaFei = 0; // 应缴话费: amount due
    bool BLeftBuZhuToZero = false, BGuoLvJuXiang = false, BShiHua = false;
    QString Operator;

    // The current row (BShiHua only when the column exists); an empty data set reads as zeros.
    void LoadFromDataSet(TDataSet *dataSet);

    // Computes and stores the settlement of one phone (its rule as saved in JiXiangPeiZhi). Raises
    // "没有设置电话: %s 的月统计结算日。" / "没有设置电话: %s 的月统计初始时间。" without a rule, with
    // nothing written; the object then holds the stored row. Callers hold g_YueJieSuanLock.
    bool Calc(int year, int month, const TPhoneUser &user);

    // The object's row (Nian, Yue, PhoneNum) inserted or replaced, in one statement.
    void Save() const;

    bool HasMonth() const; // rows of this Nian and Yue exist
    static bool IsEmpty();
    static int MaxNian();
    static int MaxYue(int year);
};

// What a month's recomputation did: the phones settled and the phones refused (one text each).
struct TYueTongJiRun {
    int Settled = 0;
    QStringList Errors;
};
// Settles every registered phone for the month in one transaction (under g_YueJieSuanLock). Phones
// without a settlement day or start are listed in Errors and left out; the others are settled.
TYueTongJiRun RecomputeYueTongJiMonth(int year, int month);

// The lock of every settlement.
extern TqvCriticalSection g_YueJieSuanLock;

// The runner of the monthly thread's jobs (main thread): by default nothing; the call-accounting links
// install one that settles the phone (TPhoneUser::CalcMonth). Safe from any thread.
using TYueTongJiRunner = std::function<void(const TPhoneUser &user, int year, int month)>;
void SetYueTongJiRunner(TYueTongJiRunner runner);
TYueTongJiRunner YueTongJiRunner();
// The runner the links install.
void RunYueTongJiJob(const TPhoneUser &user, int year, int month);

// Saves the rule for the scope (SaveYueTongJiRule) and deletes the settlement rows of the same scope
// (0 the phone, 1 the user name, 2 all), in one transaction.
void ApplyYueTongJiRule(const TPhoneUser &user, int scope);

// The rule dialog's typed values. Refused at the box (EditYueZuJin, EditYueBuZhu) when the rent or the
// allowance is not a number; a settlement day that is not a number or 0 becomes 21, one above 28 becomes 28.
struct TYueTongJiRuleInput {
    QDateTime InitDateTime;
    QString YueZuJin, YueBuZhu, Ri; // as typed
    bool BYaJinControl = false, BLeftBuZhuToZero = false, BGuoLvJuXiang = false, BShiHua = false;
};
TqvRefusal ReadYueTongJiRuleInput(const TYueTongJiRuleInput &input, TYueTongJiRule &rule);
// The settlement day saved for the text typed: a whole number from 1 to 28 as it is, a larger one as 28, anything
// else (empty, 0, no number) as 21.
int YueTongJiRuleDay(const QString &typed);
// What the rule dialog tells beside the day when the day saved is not the one typed
// ("结算日为1到28日，将按28日结算。"); empty when it is.
QString YueTongJiRuleDayNote(const QString &typed);

// The monthly query: the rows of one month whose field compares with the value, copied into a new work
// table of `tables` (its name goes into option.strTableName, the first row's period into time1/time2
// and the description into CxTiaoJian). Returns false, copying nothing, when the month has no rows.
struct TYueJieSuanQuery {
    int Nian = 0, Yue = 0;
    QString Field;        // PhoneNum, UserName, Dept or AgreeNum
    QString FieldCaption; // as the field box shows it
    int CmpCode = 0; // FillCmpSymbols code: 1 包含, 0 等于, 2 不等于, 3 小于, 4 小于或等于, 5 大于, 6 大于或等于
    QString CmpCaption;
    QString Value;
    bool AllValues = false; // the value box's first entry
};
bool RunYueJieSuanQuery(const TYueJieSuanQuery &query, TTmpTableMgr &tables, TDHCXOption &option, TYueJieSuan &first);

// Labels and displays of a data set over YueJieSuan.
void SetupYueJieSuanColumns(TDataSet *dataSet);

// The monthly statistics sheet: the rows of the option's work table in its order, their money columns as
// shown (ShownMoney: to the fen), and the totals of those amounts, rounded again.
struct TYueTongJiBiaoRows {
    std::vector<TYueJieSuan> Rows;
    TYueJieSuan Total; // the money columns' totals
};
TYueTongJiBiaoRows YueTongJiBiaoRows(const TDHCXOption &option);
// The settlement rows of one phone, every month in order (Nian, Yue), as the management window lists them:
// the statement (parameter :PhoneNum), and the rows with their money columns as shown and their totals.
QString YueJieSuanOfPhoneSql();
TYueTongJiBiaoRows YueJieSuanRowsOfPhone(const QString &phone);

// The unique key (PhoneNum, Nian, Yue) on a database made before it (duplicates reduced to the newest).
void AddYueJieSuanUniqueKey();
