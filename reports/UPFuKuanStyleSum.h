#pragma once
// The payment-style summary "付款方式统计表": one row per payment style ever used, with the style's payments after
// check-out of a day, of that day's calendar month and of all time, and their totals.
#include "reports/UqvReport.h"

#include <QDateTime>
#include <memory>

class QObject;
class QWidget;
class TTmpTableMgr;

class TPFuKuanStyleSum : public TqvReport {
public:
    TPFuKuanStyleSum(QWidget *owner, const QDate &date);
    ~TPFuKuanStyleSum() override;
    void ApplyPaperMethod() override;

    QString TitleText;
    QString OperatorText;
    QString WorkTableName;

private:
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<QObject> m_trace;
};

// Asks a date ("付款方式统计表") and shows the summary for it; nothing when cancelled.
void PreviewFuKuanStyleSum(QWidget *owner);
