#pragma once
// The common shape of the deposit-style and payment-style print-outs: a detail list grouped by style
// (one day's entries under each style, with the style's sum) and a summary with one row per style and its
// day, month and all-time sums. The reports fill a TqvRptTable and describe their columns; these build
// the bands.
#include "reports/UqvReport.h"

#include <QDateTime>
#include <QString>

// A date-time as the style reports print it: the date alone when the time is exactly 00:00:00.
QString StyleReportTimeText(const QDateTime &value);

// The detail list. Its table holds, per line: "styleId" (group key), "styleName", "isLine" (false: a
// style without entries, printed with its heads and sum only), then the six line columns.
struct TStyleMingXiLayout {
    QString titleText;     // qrlTitle
    QString conditionText; // qrcxTiaoJian
    QString operatorText;  // qrlCzy
    QString styleLabel;    // "押金方式：" / "付款方式："
    QString captions[6];   // 流水号, 团队编号, 接待对象, 登记员, 登记时间, amount
    QString columns[6];    // the line's columns: serial, team, reception object, operator, time, amount
    QString sumName;       // the style sum's item name
};
void BuildStyleMingXiBands(TqvReport &report, const TStyleMingXiLayout &layout);

// The summary. Its table holds "style", "dr", "dy", "all" per style.
struct TStyleSumLayout {
    QString titleText; // qrlTitle
    QString operatorText;
    QString captions[4]; // style, day, month, all time
};
void BuildStyleSumBands(TqvReport &report, const TStyleSumLayout &layout);
