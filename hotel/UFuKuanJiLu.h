#pragma once
// Payments after check-out (table FuKuanJiLu): the record, its loading and saving, the value operation that
// enters a payment, the payments total of a stay or team, the captions of payment lists and the statistics
// by payment style. A payment without a style counts under "未指定付款方式" (computed in the query; the
// stored rows are left as they are). Periods are half-open, taken on DengJiTime (when it was entered).
#include <QDateTime>
#include <QString>
#include <QStringList>

class TDataSet;
class TRoomOption;
class TqvSqlParams;

// The name under which payments without a style are listed.
extern const char *const kNoPaymentStyle;

class TFuKuanJiLu {
public:
    int djlsh = 0;          // 登记流水号: registration serial of the stay paid for
    int TuanduiId = 0;      // team of the stay (this table spells it without underscore), 0 for a guest
    QString RoomNum;        // room number
    QString LvKeName;       // 旅客姓名: guest name
    QString JDDX;           // 接待对象: reception object
    QDateTime FuKuanTime;   // 付款时间: date of the payment (stored as the date alone)
    QString FuKuanStyle;    // 付款方式: payment style
    double FuKuanMoney = 0; // 付款金额: amount paid
    QString FuKuanRen;      // 付款人: payer
    QDateTime DengJiTime;   // 登记时间: time the payment was entered
    QString CaoZuoYuan;     // 操作员: operator who entered it

    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    void AssignStay(const TRoomOption &stay);
    void SetSqlParams(TqvSqlParams &params) const;
    // The team's payments when TuanduiId is not 0, else the stay's.
    double GetPaymentSum() const;
    // Checks (a checked-out stay, or a team with no room in house; a style; an amount above 0) and inserts
    // the payment (DengJiTime the server time, CaoZuoYuan the operator) in one transaction.
    void Insert();
};

void SetFuKuanJiLuCaptions(TDataSet *dataSet);
// The payment styles used (all time, or with payments entered in the period, both ends included), sorted;
// a missing style as kNoPaymentStyle.
QStringList PaymentStyles();
QStringList PaymentStylesInPeriod(const QDateTime &from, const QDateTime &to);
// Fills the work table's FuKuanStyle column with those styles (the table emptied first); a payment stored
// without a style gets kNoPaymentStyle first.
void BuildFuKuanStyleTable(const QString &workTable);
void BuildFuKuanStyleTableForPeriod(const QString &workTable, const QDateTime &from, const QDateTime &to);
double SumPaymentsByStyle(const QString &style);
// Payments of the style entered in the period (both ends included).
double SumPaymentsByStyleInPeriod(const QString &style, const QDateTime &from, const QDateTime &to);
