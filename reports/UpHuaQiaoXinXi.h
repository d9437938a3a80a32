#pragma once
// The list of in-house overseas Chinese (and compatriots from Hong Kong, Macao and Taiwan) with their
// entry and document data, "华侨（港澳台同胞）住宿登记表" (paper title "华侨（港澳台同胞）信息"): one card per
// stay row it is given (RptDisplayRows). The caller shows it with
// ShowReportPreview.
#include "reports/UpGuoNeiLvKeXinXi.h"

class TpHuaQiaoXinXi : public TpGuestCardList {
public:
    TpHuaQiaoXinXi(QWidget *owner, TqvRptTablePtr rows);
};
