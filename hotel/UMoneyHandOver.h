#pragma once
// Shift money hand-over (table MoneyHandOver): one row per handed-over money item. The item record, the
// batch save of one hand-over (all items in one transaction, stamped with both operators and the take-over
// operator's verification time), the migration from the older ReadyMoneyHandOver, captions, and the HTML
// summary of one row (operator-typed values escaped).
#include "core/UqvList.h"

#include <QDateTime>
#include <QString>

class TDataSet;
class TqvSqlParams;
class TLoginUser;

// The table's name.
extern const char *const kMoneyHandOverTable;

class TMoneyHandOver {
public:
    TMoneyHandOver();
    TMoneyHandOver(const TMoneyHandOver &) = default;
    TMoneyHandOver &operator=(const TMoneyHandOver &) = default;

    double HandOverMoney;   // amount handed over
    QString MoneyKind;      // currency kind or money item, "人民币" by default
    QString HandOverPerson; // operator who hands the money over
    QDateTime HandOverTime; // time of the hand-over
    QString TakeOverPerson; // operator who takes it over
    QString strMemo;        // memo

    // The defaults; HandOverTime the server time.
    void Clear();
    void LoadFromDataSet(TDataSet *dataSet);
    void SetSqlParams(TqvSqlParams &params) const;
    void Insert(const QString &insertSql) const;
    // Loads the current row and returns its HTML summary.
    QString GetHtmlInfo(TDataSet *dataSet);
    // The HTML summary of the record.
    QString HtmlInfo() const;
};

QString GetMoneyHandOverInsertSql();
// Saves the hand-over: every item gets the two operators' names and the take-over operator's login time,
// all in one transaction. Refused (nothing saved) for no items, an amount not above 0, an empty kind, the
// same operator on both sides, an operator not logged in, and — with expectedTotal given — items whose sum
// differs from it.
void SaveMoneyHandOverItems(const TqvItems<TMoneyHandOver> &items, const TLoginUser &handOver,
                            const TLoginUser &takeOver, const double *expectedTotal = nullptr);
// The table from its script when missing, the rows of the older ReadyMoneyHandOver moved into it (kind
// 人民币), the old table dropped; on an existing table, null kinds become 人民币. One transaction.
void UpgradeMoneyHandOverTable();
void SetMoneyHandOverCaptions(TDataSet *dataSet);
// Money as the hand-over summary shows it: "￥1,234,567.80", "￥0.50".
QString HandOverMoneyText(double value);
