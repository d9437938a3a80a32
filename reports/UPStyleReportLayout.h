#pragma once
// The common shape of the deposit-style and payment-style print-outs: a detail list grouped by style
// (one day's entries under each style, with the style's sum) and a summary with one row per style and its
// day, month and all-time sums. The reports name their tables and columns; these fill the work table,
// read the rows and build the bands.
#include "reports/UqvReport.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class TTmpTableMgr;

// The paper of the style reports: 210 × 297 mm, margins 10, 10, 10, 12 mm (saved under the report's title).
void ApplyStyleReportPaper(TqvReport &report);

// Where a style report's figures come from. The names are fixed in the code, never typed by an operator.
struct TStyleSource {
    QString templateTable; // of the work table of styles ("Id", the style column, the three sums)
    QString styleColumn;   // the style, in the work table and in the entries
    QString progressText;  // shown while the work table is filled
    QString entriesTable;  // the deposits or payments
    QString timeColumn, teamColumn, operatorColumn, amountColumn; // of the entries
};

// The detail list's rows: creates the work table in `tables`, fills it with the styles of the period's
// entries (`buildStyles` with the table's name, under a progress window), then per style (in the order
// of Id) the style's entries of the period ordered by team; a style without entries gives one row with
// "isLine" false. The work table's name and the styles listed are handed back.
TqvRptTablePtr ReadStyleMingXiRows(TTmpTableMgr &tables, const TStyleSource &source,
                                   const std::function<void(const QString &)> &buildStyles, const QDateTime &from,
                                   const QDateTime &to, QString &workTable, QStringList &styles);

// The summary's rows: creates the work table, fills it with every style (`buildStyles`), then per style
// writes the day's, the month's and the all-time sums of the date into the work table's day, month and
// all columns (`sumInPeriod`, `sumAll`; a progress step `stepText` with the style as %1) and reads them
// back in `orderBy` order. `trimStyle`: the style is trimmed before it is summed.
struct TStyleSumSource {
    TStyleSource source;
    QString dayColumn, monthColumn, allColumn;
    QString orderBy;
    QString stepText;
    bool trimStyle = false;
    std::function<void(const QString &)> buildStyles;
    std::function<double(const QString &, const QDateTime &, const QDateTime &)> sumInPeriod;
    std::function<double(const QString &)> sumAll;
};
TqvRptTablePtr ReadStyleSumRows(TTmpTableMgr &tables, const TStyleSumSource &sum, const QDate &date,
                                QString &workTable);

// A date-time as the style reports print it: the date alone when the time is exactly 00:00:00.
QString StyleReportTimeText(const QDateTime &value);

// The detail list. Its table holds, per line: "styleId" (group key), "styleName", "isLine" (false: a
// style without entries, printed with its heads and sum only), then the six line columns.
struct TStyleMingXiLayout {
    QString titleText;      // qrlTitle
    QString conditionText;  // qrcxTiaoJian
    QString operatorText;   // qrlCzy
    QString styleLabel;     // "押金方式：" / "付款方式："
    QString captions[6];    // 流水号, 团队编号, 接待对象, 登记员, 登记时间, amount
    QString columns[6];     // the line's columns: serial, team, reception object, operator, time, amount
    QString sumName;        // the style sum's item name
    QColor styleBackground; // the style band's fill (invalid: none)
};
void BuildStyleMingXiBands(TqvReport &report, const TStyleMingXiLayout &layout);

// The summary. Its table holds "style", "dr", "dy", "all" per style.
struct TStyleSumLayout {
    QString titleText; // qrlTitle
    QString operatorText;
    QString captions[4];    // style, day, month, all time
    QColor headsBackground; // the column heads' fill (invalid: none)
};
void BuildStyleSumBands(TqvReport &report, const TStyleSumLayout &layout);
