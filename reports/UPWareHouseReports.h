#pragma once
// The goods store's print-outs, on one layout unit:
// - TPWareHouseInBill: one stock-in bill "商品入库单" (210 × 120 mm) or the bills behind the goods window's last
//   stock-in query "商品入库单列表" (210 × 297 mm), each bill with its head, its rows and its total;
// - TPWareHouseOutBill: the same for stock-out bills, "商品出库单" and "商品出库单列表";
// - TPWareHouseState: the stock state of the last stock query "库存状态表" (zero counts print blank).
// The paper of each is saved under its title. Every report needs an operator logged in ("系统已被锁定,请更换
// 操作员。" otherwise). InstallWareReportLinks gives the goods windows their print-outs:
//
//     InstallWareReportLinks();
//     WareReportLinks().PreviewWareInBill(owner, bill);   // the preview, until it is closed
#include "reports/UqvReport.h"

class QWidget;
class THouseQueryOptions;
class TWareHouseInBill;
class TWareHouseOutBill;

class TPWareHouseInBill : public TqvReport {
public:
    // The bill list of the options' stock-in query.
    TPWareHouseInBill(QWidget *owner, const THouseQueryOptions &options);
    // One bill (by its code).
    TPWareHouseInBill(QWidget *owner, const TWareHouseInBill &bill);
    bool ListMode = false;
    void ApplyPaperMethod() override;
};

class TPWareHouseOutBill : public TqvReport {
public:
    TPWareHouseOutBill(QWidget *owner, const THouseQueryOptions &options);
    TPWareHouseOutBill(QWidget *owner, const TWareHouseOutBill &bill);
    bool ListMode = false;
    void ApplyPaperMethod() override;
};

class TPWareHouseState : public TqvReport {
public:
    TPWareHouseState(QWidget *owner, const THouseQueryOptions &options);
    void ApplyPaperMethod() override;
};

// Fills the goods print-out links (WareReportLinks) with the previews of these reports.
void InstallWareReportLinks();
