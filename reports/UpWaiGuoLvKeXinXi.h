#pragma once
// The list of in-house foreigners with their visa and residence-permit data, "外国人住宿登记表" (paper title
// "国外旅客信息"): one card per stay row it is given (RptDisplayRows). The
// caller shows it with ShowReportPreview.
#include "reports/UpGuoNeiLvKeXinXi.h"

class TpWaiGuoLvKeXinXi : public TpGuestCardList {
public:
    TpWaiGuoLvKeXinXi(QWidget *owner, TqvRptTablePtr rows);
};
