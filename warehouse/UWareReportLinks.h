#pragma once
// The goods print-outs as the goods windows reach them. The report layouts live above the goods store, so
// their show functions are links that the reports fill (InstallWareReportLinks) and the windows call when
// set; each shows its report in the preview and returns when the preview is closed.
//
//     if (WareReportLinks().PreviewWareInBill) WareReportLinks().PreviewWareInBill(this, bill);
#include <functional>

class QWidget;
class THouseQueryOptions;
class TWareHouseInBill;
class TWareHouseOutBill;

struct TWareReportLinks {
    using TShowOptions = std::function<void(QWidget *owner, const THouseQueryOptions &options)>;
    std::function<void(QWidget *owner, const TWareHouseInBill &bill)> PreviewWareInBill;   // "商品入库单"
    TShowOptions PreviewWareInBillList;                                                    // "商品入库单列表"
    std::function<void(QWidget *owner, const TWareHouseOutBill &bill)> PreviewWareOutBill; // "商品出库单"
    TShowOptions PreviewWareOutBillList;                                                   // "商品出库单列表"
    TShowOptions PreviewStockState;                                                        // "库存状态表"
};

TWareReportLinks &WareReportLinks();
