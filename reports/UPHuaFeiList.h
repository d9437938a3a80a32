#pragma once
// The call-charge print-outs of the statistics and monthly windows, on one layout:
//  - TPHuaFeiList "话费列表": one line per statistics row (phone, or account in the per-account form) with
//    its charges by category and a total line (totals above zero only);
//  - TPHuaFeiMasterDetail group caption + "'话费明细表'": the same lines grouped by strMasterField, a
//    total per group; rows whose group value is empty or null keep a heading of their own;
//  - TpHuaFeiYueTongJiBiao "话费月统计表": the settlement rows of the monthly query's work table with the
//    settled amounts and their totals.
// Each reads only the work table named in the caller's options (strTableName, strOrderBy, CxTiaoJian) and
// copies its rows when built, their amounts as printed (to the fen, ShownMoney), so that every total (the
// list's total line, a group's sums, the sheet's sums) is what the printed rows add up to. Show functions
// return when the preview is closed.
//
//     TPHuaFeiList list(owner, option);                // option filled by a statistics run
//     ExportReportToPdf(list, file);                   // or PreviewHuaFeiList(owner, option)
#include "rating/UHdTongJi.h"
#include "rating/UYueJieSuan.h"
#include "reports/UqvReport.h"

#include <vector>

class QWidget;
class TDHCXOption;

class TPHuaFeiList : public TqvReport {
public:
    TPHuaFeiList(QWidget *owner, const TDHCXOption &option, bool byAccount = false);
    void ApplyPaperMethod() override;
    // The column totals as the total line prints them: gj, gn, bd, ip, pt, sum ("" for zero or less).
    const QStringList &TotalTexts() const { return m_totals; }

private:
    QStringList m_totals;
};

class TPHuaFeiMasterDetail : public TqvReport {
public:
    TPHuaFeiMasterDetail(QWidget *owner, const TDHCXOption &option, bool byAccount = false);
    void ApplyPaperMethod() override;
    // The groups in print order with their totals.
    const std::vector<THuaFeiGroup> &Groups() const { return m_groups; }

private:
    std::vector<THuaFeiGroup> m_groups;
};

class TpHuaFeiYueTongJiBiao : public TqvReport {
public:
    TpHuaFeiYueTongJiBiao(QWidget *owner, const TDHCXOption &option);
    void ApplyPaperMethod() override;
    const TYueJieSuan &Total() const { return m_total; }

private:
    TYueJieSuan m_total;
};

void PreviewHuaFeiList(QWidget *owner, TDHCXOption &option);
void PreviewHuaFeiListByAccount(QWidget *owner, TDHCXOption &option);
void PreviewHuaFeiMasterDetail(QWidget *owner, TDHCXOption &option);
void PreviewHuaFeiMasterDetailByAccount(QWidget *owner, TDHCXOption &option);
void PreviewHuaFeiYueTongJiBiao(QWidget *owner, TDHCXOption &option);

// Fills the call-accounting windows' links to these print-outs (HdReportLinks).
void InstallChargeReportLinks();
