#pragma once
// The small vocabularies the hotel side shares: room states, rent styles, guest kinds, money accuracies,
// commission and rebate states with their display names; the pick-list texts of the registration forms
// (TCommonOption, table CommonOption); the salesman table SalesMember with its check; the hourly-rent
// settings THourRentOption that every room and stay carries; the posting helpers of the settings windows.
#include "core/UqvStringList.h"

#include <QString>
#include <QStringList>

class TDataSet;

// The room state (FangJianSheZhi.RoomState, YuDingRoom.CurState).
enum TFangTai { ftEmpty = 0, ftSanKe = 1, ftTuanDui = 2, ftRepair = 3, ftZiYong = 4, ftWaitClean = 5 };

// "空", "散客", "团队", "维修", "自用", "待清洁" for 0..5; "未知的房态值" for any other value.
QString RoomStateName(int state);

// Names indexed by RentStyle (0 full day, 1 hourly), GuestKind (0..2), the commission state (0..3), the
// rebate audit state (0..3) and the rebate style (0..1).
extern const QString g_RentStyleDesc[2];       // "全日租", "钟点房"
extern const QString g_RoomRentMeasure[2];     // "天", "小时": the unit of zsDays
extern const QString g_GuestKindDesc[3];       // "国内旅客", "华侨", "外国旅客"
extern const QString g_SalesRewardStatDesc[4]; // "等待审核", "需修改申请", "审核已通过", "提成已兑现"
extern const QString g_AgreeAuditStateDesc[4]; // "等待审核", "需修改申请", "审核已通过", "返点已兑现"
extern const QString g_AgreeRewardStyleDesc[2]; // "结帐时抵扣团队消费", "另行处理"

// The reserved reception-object name of individual guests.
extern const QString g_SanKeJDDX; // "散客"
// Base names of work tables used by the other share of the hotel model.
extern const QString g_RiBaoBiaoTableName;     // "RiBaoBiao"
extern const QString g_MoneyHandOverTableName; // "MoneyHandOver"

// The money accuracy of the check-out policy: 0 fen, 1 jiao, 2 yuan.
// "精确到'分'", "精确到'角'", "精确到'元'"; empty outside 0..2.
QString MoneyAccuracyName(int accuracyType);

class TMoneyAccuracyItem {
public:
    TMoneyAccuracyItem() = default;
    virtual ~TMoneyAccuracyItem() = default;
    TMoneyAccuracyItem(const TMoneyAccuracyItem &) = default;
    TMoneyAccuracyItem &operator=(const TMoneyAccuracyItem &) = default;

    int AccuracyType = 0;
    QString Name = MoneyAccuracyName(0);
};

// Adds the accuracies 0, 1, 2 in this order, keyed by their names; the list is not cleared first.
void FillMoneyAccuracyItems(TqvStrItems<TMoneyAccuracyItem> &list);

// The hourly-rent settings of a room, copied into each stay, and the result of the last hourly computation.
class THourRentOption {
public:
    THourRentOption() { SetDefaults(); }
    THourRentOption(const THourRentOption &) = default;
    THourRentOption &operator=(const THourRentOption &) = default;

    int HourLimit;       // longest stay charged by the hour
    int sdHour;          // hours of the first period
    double sdPrice;      // price of the first period
    double PricePerHour; // price of each hour after it
    int Hours;           // hours charged (computed, not stored)
    double HourPrice;    // hourly charge (computed, not stored)

    // 5, 3, 50.0, 15.0, 0, 0.
    void SetDefaults();
};

// The pick-list texts of the registration and settings forms: the one row of CommonOption, one choice per
// line (CR LF between lines); LvkeNotice is a free text.
class TCommonOption {
public:
    // Eleven empty texts, then Load.
    TCommonOption();
    virtual ~TCommonOption() = default;
    TCommonOption(const TCommonOption &) = default;
    TCommonOption &operator=(const TCommonOption &) = default;

    QString Kefangdengji;       // room levels
    QString Lvkejibie;          // guest grades
    QString Zhengjianmingcheng; // identity-document names
    QString Rujingdidian;       // places of entry
    QString Wenhuachengdu;      // education levels
    QString jzDanWei;           // usual paying organisations
    QString Qianzhengzhonglei;  // visa kinds and validity
    QString LvkeNotice;         // notice to guests
    QString Nation;             // ethnic groups
    QString Occupation;         // occupations
    QString ObjectStay;         // purposes of stay

    // Re-reads the row (through a query of its own); with no row the texts stay as they are.
    void Load();
    // Replaces the stored row by this one, in one transaction: a failure leaves the stored row as it was.
    void Save();
    // The eleven columns of the current row (each required: a missing one raises field-not-found).
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
};

// For an open data set in edit or insert state: posts; when posting raises, cancels instead, silently.
void PostOrCancelTable(TDataSet *table);
// False for a missing or closed data set; true when nothing is pending; else posts and returns true, or,
// when posting raises, shows the error (warning captioned "提示"), cancels and returns false.
bool PostPendingChanges(TDataSet *dataSet);

// Salesmen (table SalesMember: Id, SalesMan, Department, strMemo).
void SetSalesMemberCaptions(TDataSet *dataSet);
// Appends the trimmed names of " select distinct SalesMan from SalesMember ".
void FillSalesManNames(QStringList &names);
// Before-post check: "销售员不能为空." for an empty name, "销售员 %s 已经存在." for a name another row has
// (on insert, or on an edit that changes the name).
void ValidateSalesMember(TDataSet *dataSet);

// The definition of a text column added by an upgrade: " varchar(100) COLLATE NOCASE " (SQLite), " citext "
// (PostgreSQL), so that it compares ignoring case like the columns of the tables' own scripts.
QString HotelTextColumn();

// Two-level titles of the hourly columns of a stay data set (missing columns are skipped).
void SetHourRentCaptions(TDataSet *dataSet);
