#pragma once
// The common layout of the rebate and commission print-outs: an application form (one application or all
// of a team's, no sums) or a list (the query's condition on its first page, the sum of the amount and the
// row count at the end). Each application prints its lines of fields and its remark: either as labelled
// fields side by side, or as ruled cells with the captions over the values, the remark and a blank line
// in bands of their own.
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

#include <QStringList>
#include <functional>

struct TApplicationFormSpec {
    QString Title;     // "会员返点申请" …: report title, title label and key of the paper settings
    bool List = false; // a list with condition and sums, else an application form
    double PageLength = 120;
    // Three lines of (column, caption) pairs; the amount column is summed in a list.
    QList<QList<QPair<QString, QString>>> Lines;
    QString SumColumn;
    QString SumCaption = QStringLiteral("合计:"); // printed before the sum in a list
    // Ruled cells, captions over their values; the weights share a line's width among its cells (none: equal).
    bool CaptionsAbove = false;
    QList<QList<double>> Weights;
    QStringList RightAligned;      // value columns printed right-aligned
    bool PageNumberOnForm = false; // "页码:" also on an application form
    // The print text of a column's value (state names, money …); none: as it is.
    std::function<QString(const QString &column, const QVariant &value)> Text;
};

class TPApplicationForm : public TqvReport {
public:
    TPApplicationForm(const TApplicationFormSpec &spec, const TSQLOption &option);
    void ApplyPaperMethod() override;

    TApplicationFormSpec Spec;
    int RowCount = 0;
    double Total = 0;

private:
    using FormatOf = std::function<std::function<QString(const QVariant &)>(const QString &column)>;
    void AddSideBySideDetail(double width, const FormatOf &formatOf);
    void AddRuledDetail(double width, const FormatOf &formatOf);
};
