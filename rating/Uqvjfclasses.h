#pragma once
// The tariff model of call accounting: the unit constants (area table names, captions of the billing
// modes, line types and business-hall print styles), one record class per tariff table row (tariff
// code, area, time-band, date and weekday coefficients), the checks the settings tables run before a row
// of these tables is stored, and their column set-ups.
//
// Money is in yuan, rates in yuan per charging unit, lengths and delays in whole seconds.
//
// The other units of call accounting:
//   UPhoneUser.h      phone users, their monthly rule, phone deposits, PBX service commands
//   UHuaDan.h         the rating objects (THuaDan, TPBXHuaDan, TPEXAHuaDan) and their lookup tables
//   UHuaDanStore.h    storing rated calls in the call tables (one transaction per batch)
//   UYinYeTing.h      business-hall records and receipts
//   URatingStatus.h   the status callback that tells the capture side what happened
//   UHdRejectFile.h   the file of calls that could not be rated or stored
//   UHdRejects.h      rating a call or rejecting it, and re-rating the rejected calls
//   UDHCXOption.h     call-record query options, sums and copies, room phone charges
//   URatingDataSets.h the settings tables as the windows open them
//   Udmodule.h        the call-accounting data module
#include <QString>
#include <QStringList>
#include <vector>

class TDataSet;

// Area tables by a data set's Tag: 0 "GjFeiLv", 1 "GnFeiLv", 2 "TeShuFeiLv", 3 "IpFeiLv", 4 "mrFeiLv".
extern const QStringList g_AreaTableNames;
// Business-hall print styles by yytPrintStyle: 0 "×", 1 "√打印话单", 2 "√打印收据".
extern const QStringList g_PrintStyleCaptions;
// Billing modes by jfStyle: 0 "延时计费", 1 "延时+反极", 2 "反极计费".
extern const QStringList g_JfStyleCaptions;
// Line types by LineType: 0 "直拨电话", 1 "虚拟网电话".
extern const QStringList g_LineTypeCaptions;

// The tables of the tariff window: the five area tables by their index in g_AreaTableNames (the Tag of their
// checks), then the tariff codes (FeiLvDaiMa).
enum class TTariffTable { International = 0, Domestic = 1, LocalNetwork = 2, Ip = 3, Default = 4, Codes = 5 };
QString TariffTableName(TTariffTable table);

namespace qvjf {
// "h:m:s" as a fraction of a day (hours/24 + minutes/1440 + seconds/86400); missing or non-numeric
// parts count 0.
double TextToDuration(const QString &text);
// The same as whole seconds.
qint64 TextToSeconds(const QString &text);
// A caption of one of the lists above, empty outside it.
QString CaptionAt(const QStringList &captions, int index);
} // namespace qvjf

// One tariff code (table FeiLvDaiMa). A call pays the whole first period in units of sdJCMS at sdFeiLv,
// then every begun unit of JCMS at FeiLv; surcharges hdFJ (per call) and fwFJ + qtFJ (percent of the
// base) when the phone user's BeAddFee is on.
class TFeiLvDaiMa {
public:
    QString strDaiMa;   // 代码: tariff code
    int sdSeconds = 0;  // 首段秒数: length of the first period
    int sdJCMS = 60;    // 首段计次秒数: unit length in the first period
    double sdFeiLv = 0; // 首段费率: price of one first-period unit
    int JCMS = 60;      // 计次秒数: unit length after the first period
    double FeiLv = 0;   // 费率: price of one unit after the first period
    double hdFJ = 0;    // 话单附加: surcharge per call record
    double fwFJ = 0;    // 服务附加: service charge, percent of the base
    double qtFJ = 0;    // 其他附加: other surcharge, percent of the base

    // strDaiMa (trimmed), sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ of the current row.
    void LoadFromDataSet(TDataSet *dataSet);
    // Copies the tariff fields (strDaiMa included).
    void AssignTariff(const TFeiLvDaiMa &source);
    // Why the row cannot be rated with (a unit length of 0 or less, a negative first period); empty when
    // it can.
    QString UnitError() const;
};

// One row of an area tariff table (GjFeiLv, GnFeiLv, TeShuFeiLv, IpFeiLv, MrFeiLv). Its strDaiMa is the
// area's tariff code; the other inherited fields are filled from the matching tariff code when rating.
class TArea : public TFeiLvDaiMa {
public:
    QString AreaCode;  // the number prefix the row applies to
    QString AreaName;  // the place name stored with the call
    QString strDaiMa2; // second tariff code: the second leg of an IP call
    int Delay = 0;     // under delay billing a call shorter than this costs nothing

    // AreaCode, AreaName, strDaiMa, strDaiMa2 (each trimmed) and Delay of the current row.
    void LoadFromDataSet(TDataSet *dataSet);
    // Copies the five area fields.
    void AssignArea(const TArea &source);
};

// One time-band coefficient row (table SjdYouHui).
class TSjdYouHui {
public:
    virtual ~TSjdYouHui() = default;
    virtual void LoadFromDataSet(TDataSet *dataSet);
    virtual void SaveToDataSet(TDataSet *dataSet) const;
    virtual void SetupColumns(TDataSet *dataSet) const;

    QString AreaCode;     // number prefix the row applies to
    QString QSSJ;         // 起始时间: "hh:mm:ss", start of the window
    QString ZZSJ;         // 终止时间: end of the window (inclusive)
    double XiShu = 1.0;   // 系数: charge coefficient
    double StartTime = 0; // QSSJ as a fraction of a day
    double EndTime = 0;   // ZZSJ as a fraction of a day
    qint64 StartSeconds = 0;
    qint64 EndSeconds = 0;
};

// One date coefficient row (table RiQiYouHui).
class TRiQiYouHui : public TSjdYouHui {
public:
    void LoadFromDataSet(TDataSet *dataSet) override;
    void SaveToDataSet(TDataSet *dataSet) const override;
    void SetupColumns(TDataSet *dataSet) const override;
    int Yue = 0; // 月: month 1..12
    int Ri = 0;  // 日: day of month
};

// One weekday coefficient row (table XinQiYouHui).
class TXinQiYouHui : public TSjdYouHui {
public:
    void LoadFromDataSet(TDataSet *dataSet) override;
    void SaveToDataSet(TDataSet *dataSet) const override;
    void SetupColumns(TDataSet *dataSet) const override;
    int Week = 0; // 星期: 0 Sunday .. 6 Saturday
};

// --- Data-set handlers of the tariff tables (the events of the windows' tables, URatingDataSets.h) ---
// The tariff codes' labels; rates and percentages shown and edited as stored ("￥0.335", "1.65%").
void SetupFeiLvDaiMaColumns(TDataSet *dataSet);
void SetupAreaColumns(TDataSet *dataSet);
// The before-post checks: each refuses the row by the field at fault (EqvRefused, core/UqvRefusal.h), in the
// one form "\"费率代码\" GN1 已经存在。" with the field's caption as its grid shows it. An edited row whose key
// was changed onto a key that exists shows that text in a warning and cancels the edit instead.
void CheckFeiLvDaiMaBeforePost(TDataSet *dataSet);
// `tag` indexes g_AreaTableNames: the table whose rows are counted.
void CheckAreaBeforePost(TDataSet *dataSet, int tag);
// The times of a coefficient row must be valid "hh:mm:ss" with the end not before the start (a band over
// midnight is entered as two rows); the coefficient must not be negative.
void CheckSjdYouHuiBeforePost(TDataSet *dataSet);
void CheckRiQiYouHuiBeforePost(TDataSet *dataSet);
void CheckXinQiYouHuiBeforePost(TDataSet *dataSet);
// The closing check of the tariff window for one code column of an area table (both the program's own
// names): the message for a null code or a code missing from FeiLvDaiMa (that code in `offending`), or
// an empty text when every row's code exists.
QString CheckTariffCodeColumn(const QString &table, const QString &column, QString &offending);
// Deletes the rows of the table by id, all in one transaction; returns the rows deleted.
int DeleteTariffRows(TTariffTable table, const std::vector<qint64> &ids);
// The three default tariffs of MrFeiLv, in one transaction: rows appended (AreaCode "0", "1", …) while there
// are fewer than three, the last rows (by id) deleted while there are more, and the AreaCode of the three
// rows in id order set to "国际默认", "国内默认", "普通市话".
void PrepareDefaultTariffRows();

// True when the trimmed text is a non-empty run of the digits 0-9 (a dialled prefix).
bool IsDialPrefix(const QString &text);
// Refuses a non-empty value of the column that is not a dialled prefix (the long-distance rule lists,
// free directions) by the column ("\"区号\" 01a 只能由数字组成。"); a missing column passes.
void CheckDialPrefixBeforePost(TDataSet *dataSet, const QString &column);
