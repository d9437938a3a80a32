#pragma once
// The business-hall and phone-user print-outs, sharing one layout unit:
//  - TpYingYeTingTongJi "营业厅话费统计": the summary text (CxTiaoJian) the business-hall statistics window
//    composed, line by line, with the print time and the operator;
//  - TpYYTLiuShuiHuaDan (paper "营业厅流水话单"): one business-hall record as a receipt for the caller on the
//    left and the hall's stub on the right, each with the print time;
//  - TpYongHuLieBiao "电话用户列表": the phone users of the phone-user window's table as it stands (the port
//    column empty unless the call-billing option is on).
// None runs a statement of its own: each copies the rows it is given when built.
#include "reports/UqvReport.h"

class QWidget;
class TDataSet;
class TDHCXOption;

// The rows: the summary's lines (a row each, empty lines kept); the current row of a data set over business-hall
// records (no row when it is closed or empty); the display texts of the phone users.
std::shared_ptr<TqvRptTable> YingYeTingTongJiRows(const TDHCXOption &option);
std::shared_ptr<TqvRptTable> YYTLiuShuiHuaDanRows(TDataSet *records);
std::shared_ptr<TqvRptTable> YongHuLieBiaoRows(TDataSet *users);

class TpYingYeTingTongJi : public TqvReport {
public:
    TpYingYeTingTongJi(QWidget *owner, const TDHCXOption &option);
    void ApplyPaperMethod() override;
};

class TpYYTLiuShuiHuaDan : public TqvReport {
public:
    // The current row of `records` (no row when it is null, closed or empty).
    TpYYTLiuShuiHuaDan(QWidget *owner, TDataSet *records);
    void ApplyPaperMethod() override;
};

class TpYongHuLieBiao : public TqvReport {
public:
    // The rows of `users` (none when it is null or closed).
    explicit TpYongHuLieBiao(TDataSet *users);
    void ApplyPaperMethod() override;
};

void PreviewYingYeTingTongJi(QWidget *owner, TDHCXOption &option);
void PreviewYYTLiuShuiHuaDan(QWidget *owner, TDataSet *records);
void PreviewYongHuLieBiao(QWidget *owner, TDataSet *users);

// Fills the call-accounting windows' links to these print-outs (HdReportLinks).
void InstallYingYeTingReportLinks();
