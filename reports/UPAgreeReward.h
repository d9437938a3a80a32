#pragma once
// The rebate print-outs: the application form "会员返点申请" (tag 0; a team's applications, 210 × 120 mm) and
// the list "会员返点记录列表" (tag 1; the audit window's filter with its condition, sums and count, A4).
#include "reports/UPApplicationForms.h"

class QWidget;

// The rows of the option's statement (AgreeReward), each as ruled cells: member, team, application and its
// registrar over one line, audit, state, amount, points and style over the next, then the remark.
class TPAgreeReward : public TPApplicationForm {
public:
    TPAgreeReward(int tag, const TSQLOption &option);
};

std::unique_ptr<TPApplicationForm> NewAgreeRewardReport(int tag, const TSQLOption &option);
// Builds the report and shows it in the preview; returns when the preview is closed.
void PreviewAgreeReward(QWidget *owner, int tag, const TSQLOption &option);
