#pragma once
// The accounts grouped by settlement style ("结帐方式明细"): see UPJZDWMasterDetail.h.
#include "reports/UPJZDWMasterDetail.h"

class TPJzStyleMasterDetail : public TPJzUnitMasterDetail {
public:
    TPJzStyleMasterDetail(QWidget *owner, const QDateTime &queryTime);
    TPJzStyleMasterDetail(QWidget *owner, const TSQLOption &option);
    ~TPJzStyleMasterDetail() override;
};

extern TPJzStyleMasterDetail *pJzStyleMasterDetail;

// Previews the checked-out form under the option.
void PreviewJzStyleMasterDetail(QWidget *owner, const TSQLOption &option);
// Asks a day ("当日结帐方式明细") and previews the settlement styles of the stays checked out on it;
// nothing when cancelled.
void PreviewTodayJzStyleMasterDetail(QWidget *owner);
