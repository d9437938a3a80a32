#pragma once
// The call-record print-outs as the call-accounting windows reach them. The reports live above call
// accounting, so their show functions are links that the reports fill (InstallCallReportLinks) and the
// windows call when set; each shows its report in the preview and returns when the preview is closed.
#include <functional>

class QWidget;
class TDataSet;
class TDHCXOption;

struct THdReportLinks {
    using TShow = std::function<void(QWidget *owner, TDHCXOption &option)>;
    TShow PreviewHuaDanLieBiao;         // "话单列表"
    TShow PreviewAccHuaDanList;         // "帐号话单列表"
    TShow PreviewHuaDanMasterDetail;    // grouped by strMasterField / strMasterCaption
    TShow PreviewAccountHdMasterDetail; // the same, first column the account
    TShow PreviewHuaDanSumList;         // "话单统计列表"
    TShow PreviewHuaDanSumListByAccount;
    TShow PreviewHuaFeiList;                  // "话费列表"
    TShow PreviewHuaFeiListByAccount;         // the same, first columns the account
    TShow PreviewHuaFeiMasterDetail;          // charges grouped by strMasterField / strMasterCaption
    TShow PreviewHuaFeiMasterDetailByAccount; // the same, first columns the account
    TShow PreviewHuaFeiYueTongJiBiao;         // "话费月统计表" of the monthly query's work table
    // The phone-user list ("打印列表" of the phone-user window): the rows of the window's table.
    std::function<void(QWidget *owner, TDataSet *users)> PreviewYongHuLieBiao;
    // The business hall: the statistics sheet of the options' summary text (CxTiaoJian), and the receipt
    // with its stub of the current row of the window's records (a business-hall record).
    TShow PreviewYingYeTingTongJi;
    std::function<void(QWidget *owner, TDataSet *records)> PreviewYYTLiuShuiHuaDan;
};

THdReportLinks &HdReportLinks();
