#pragma once
// The hand-over report "财务交接记录": the hand-overs of the list's last search, or one row of it, with the
// organisation's name, the search described, the print time and the operator. Paper title "财务交接记录",
// 210 × 120 mm by default. The search option carries what the report needs to repeat the search.
#include "reports/UqvReport.h"

#include <QDateTime>
#include <QString>

class QWidget;

// The filter of the hand-over list's last query.
struct THandOverSearchOpt {
    int PrintMode = 0; // 0 the list, 1 one record
    QDateTime FromTime;
    QDateTime ToTime;
    int HandOverId = -1; // the row printed in PrintMode 1
    QString SqlText;     // the statement of the last query (:fromtime, :totime and, with a name, :person)
    QString PersonName;  // the value of :person (empty: no name given)
    QString ConditionText;
};

class TpMoneyHandOver : public TqvReport {
public:
    TpMoneyHandOver(QWidget *owner, const THandOverSearchOpt &option);
    ~TpMoneyHandOver() override;

    THandOverSearchOpt Option;
    QString TitleText;
    void ApplyPaperMethod() override;

private:
    void OpenListQuery(class TADOQuery &query) const;
};
