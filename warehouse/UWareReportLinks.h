#pragma once
// The goods print-outs as the goods windows reach them. The report layouts live above the goods store, so
// their show functions are links (core/UqvLink.h) that the reports fill (InstallWareReportLinks) and the
// windows call; each shows its report in the preview and returns when the preview is closed.
//
//     WareReportLinks().PreviewWareInBill(this, bill);
#include "core/UqvLink.h"

#include <vector>

class QWidget;
class THouseQueryOptions;
class TWareHouseInBill;
class TWareHouseOutBill;

struct TWareReportLinks {
    using TShowOptions = TqvLink<void(QWidget *owner, const THouseQueryOptions &options)>;
    TqvLink<void(QWidget *owner, const TWareHouseInBill &bill)> PreviewWareInBill{"PreviewWareInBill"}; // "商品入库单"
    TShowOptions PreviewWareInBillList{"PreviewWareInBillList"}; // "商品入库单列表"
    TqvLink<void(QWidget *owner, const TWareHouseOutBill &bill)> PreviewWareOutBill{
        "PreviewWareOutBill"};                                     // "商品出库单"
    TShowOptions PreviewWareOutBillList{"PreviewWareOutBillList"}; // "商品出库单列表"
    TShowOptions PreviewStockState{"PreviewStockState"};           // "库存状态表"

    // Every slot, for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

TWareReportLinks &WareReportLinks();
