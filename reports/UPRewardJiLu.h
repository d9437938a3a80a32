#pragma once
// The commission print-outs: the application form "提成申请" (tag 0; a stay's or a team's applications,
// 210 × 120 mm) and the list "提成报表" (tag 1; the audit window's filter with its condition, the sum of the
// commissions and the count, A4).
#include "reports/UPApplicationForms.h"

class QWidget;

std::unique_ptr<TPApplicationForm> NewRewardJiLuReport(int tag, const TSQLOption &option);
void PreviewRewardJiLu(QWidget *owner, int tag, const TSQLOption &option);
