#pragma once
// The expense statistics "单位支出统计": the expenses of the list the expense window shows (its query
// option's condition over DanWeiZhiChu), with the organisation's name, the department text, the date
// range, the total of PayOutMoney and the record count, the time the report was made and the operator.
// Paper title "单位支出统计" (A4, margins 10, 10, 10, 15 mm).
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

class QWidget;

class TpDanWeiZhiChuTongJi : public TqvReport {
public:
    TpDanWeiZhiChuTongJi(QWidget *owner, const QString &department, const TSQLOption &option);
    ~TpDanWeiZhiChuTongJi() override;

    double PayMoney = 0; // the total under the option's condition
    QString TitleText;
    QString ClientName;    // the organisation's name alone
    QString PrintTimeText; // the server's time when the report was made
    QString DepartmentText;
    QString RangeText;
    void ApplyPaperMethod() override;
};
