#pragma once
// The expense statistics "单位支出统计": the expenses of the list the expense window shows (its query
// option's condition over DanWeiZhiChu), with the organisation's name, the department text, the date
// range, the total of PayOutMoney, the print time and the operator. Paper title "单位支出统计".
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

class QWidget;

class TpDanWeiZhiChuTongJi : public TqvReport {
public:
    TpDanWeiZhiChuTongJi(QWidget *owner, const QString &department, const TSQLOption &option);
    ~TpDanWeiZhiChuTongJi() override;

    double PayMoney = 0; // the total under the option's condition
    QString TitleText;
    QString DepartmentText;
    QString RangeText;
    void ApplyPaperMethod() override;
};
