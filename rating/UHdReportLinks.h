#pragma once
// The call-record print-outs as the call-accounting windows reach them. The reports live above call
// accounting, so their show functions are links (core/UqvLink.h) that the reports fill
// (InstallCallReportLinks, InstallChargeReportLinks) and the windows call; each shows its report in the
// preview and returns when the preview is closed.
//     HdReportLinks().PreviewHuaFeiList(this, option);
#include "core/UqvLink.h"

#include <vector>

class QWidget;
class TDataSet;
class TDHCXOption;

struct THdReportLinks {
    using TShow = TqvLink<void(QWidget *owner, TDHCXOption &option)>;
    TShow PreviewHuaDanLieBiao{"PreviewHuaDanLieBiao"};                 // "话单列表"
    TShow PreviewAccHuaDanList{"PreviewAccHuaDanList"};                 // "帐号话单列表"
    TShow PreviewHuaDanMasterDetail{"PreviewHuaDanMasterDetail"};       // grouped by strMasterField / strMasterCaption
    TShow PreviewAccountHdMasterDetail{"PreviewAccountHdMasterDetail"}; // the same, first column the account
    TShow PreviewHuaDanSumList{"PreviewHuaDanSumList"};                 // "话单统计列表"
    TShow PreviewHuaDanSumListByAccount{"PreviewHuaDanSumListByAccount"};
    TShow PreviewHuaFeiList{"PreviewHuaFeiList"};                   // "话费列表"
    TShow PreviewHuaFeiListByAccount{"PreviewHuaFeiListByAccount"}; // the same, first columns the account
    TShow PreviewHuaFeiMasterDetail{
        "PreviewHuaFeiMasterDetail"}; // charges grouped by strMasterField / strMasterCaption
    TShow PreviewHuaFeiMasterDetailByAccount{
        "PreviewHuaFeiMasterDetailByAccount"};                      // the same, first columns the account
    TShow PreviewHuaFeiYueTongJiBiao{"PreviewHuaFeiYueTongJiBiao"}; // "话费月统计表" of the monthly query's work table
    // The phone-user list ("打印列表" of the phone-user window): the rows of the window's table.
    TqvLink<void(QWidget *owner, TDataSet *users)> PreviewYongHuLieBiao{"PreviewYongHuLieBiao"};
    // The business hall: the statistics sheet of the options' summary text (CxTiaoJian), and the receipt
    // with its stub of the current row of the window's records (a business-hall record).
    TShow PreviewYingYeTingTongJi{"PreviewYingYeTingTongJi"};
    TqvLink<void(QWidget *owner, TDataSet *records)> PreviewYYTLiuShuiHuaDan{"PreviewYYTLiuShuiHuaDan"};

    // Every slot, for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

THdReportLinks &HdReportLinks();
