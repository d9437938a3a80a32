#pragma once
// The call-record print-outs of the query windows. Each reads only the work table named in the caller's
// options (strTableName, sorted by strOrderBy, condition text CxTiaoJian) and sums what it holds, each
// call's charge as printed (to the fen, ShownCallMoney), so that a total is what its printed calls add up to:
//  - TpHuaDanLieBiao "话单列表": one line per call and the grand total of callMoney;
//  - TpAccHuaDanList "帐号话单列表": the same with the calling account first;
//  - TPHuaDanMasterDetail / TPAccountHdMasterDetail: the calls grouped by strMasterField (printed as
//    strMasterCaption) with a total per group; calls whose group value is empty or null are kept under a
//    heading with an empty value, with their own total;
//  - TPHuaDanSumList "话单统计列表" ("帐号话单统计列表"): one block of counts and charges per statistics row.
// The rows are copied when the report is built. Show functions return when the preview is closed.
#include "reports/UqvReport.h"

class QWidget;
class TDHCXOption;

class TpHuaDanLieBiao : public TqvReport {
public:
    TpHuaDanLieBiao(QWidget *owner, const TDHCXOption &option, bool byAccount = false);
    void ApplyPaperMethod() override;
    // The charges of the rows as printed, added (the grand total printed).
    double Total() const { return m_total; }

private:
    double m_total = 0;
};

// The account form of the list: first column the calling account, paper "帐号话单列表".
class TpAccHuaDanList : public TpHuaDanLieBiao {
public:
    TpAccHuaDanList(QWidget *owner, const TDHCXOption &option) : TpHuaDanLieBiao(owner, option, true) {}
};

class TPHuaDanMasterDetail : public TqvReport {
public:
    TPHuaDanMasterDetail(QWidget *owner, const TDHCXOption &option, bool byAccount = false);
    void ApplyPaperMethod() override;
    // The groups in print order with their totals (their printed charges added).
    const std::vector<std::pair<QString, double>> &Groups() const { return m_groups; }

private:
    std::vector<std::pair<QString, double>> m_groups;
};

class TPAccountHdMasterDetail : public TPHuaDanMasterDetail {
public:
    TPAccountHdMasterDetail(QWidget *owner, const TDHCXOption &option) : TPHuaDanMasterDetail(owner, option, true) {}
};

class TPHuaDanSumList : public TqvReport {
public:
    TPHuaDanSumList(QWidget *owner, const TDHCXOption &option, bool byAccount = false);
    void ApplyPaperMethod() override;
};

void PreviewHuaDanLieBiao(QWidget *owner, TDHCXOption &option);
void PreviewAccHuaDanList(QWidget *owner, TDHCXOption &option);
void PreviewHuaDanMasterDetail(QWidget *owner, TDHCXOption &option);
void PreviewAccountHdMasterDetail(QWidget *owner, TDHCXOption &option);
void PreviewHuaDanSumList(QWidget *owner, TDHCXOption &option);
void PreviewHuaDanSumListByAccount(QWidget *owner, TDHCXOption &option);

// Fills the call-accounting windows' links to these print-outs and to the business hall's (HdReportLinks).
void InstallCallReportLinks();
