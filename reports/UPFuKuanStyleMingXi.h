#pragma once
// The payment-style detail "付款方式明细表": the payments after check-out registered in a period, grouped by payment
// style, with each style's sum. Its show function asks for one day.
#include "reports/UqvReport.h"

#include <QDateTime>
#include <memory>

class QObject;
class QWidget;
class TTmpTableMgr;

class TPFuKuanStyleMingXi : public TqvReport {
public:
    // The payments whose DengJiTime lies between the two times (both included).
    TPFuKuanStyleMingXi(QWidget *owner, const QDateTime &from, const QDateTime &to);
    ~TPFuKuanStyleMingXi() override;
    void ApplyPaperMethod() override;

    QString ConditionText; // qrcxTiaoJian
    QString OperatorText;  // qrlCzy
    QString WorkTableName;
    QStringList Styles; // the styles listed, in order

private:
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<QObject> m_trace;
};

// Asks a date ("当日付款方式明细表") and shows that day's payments by style; nothing when cancelled.
void PreviewFuKuanStyleMingXi(QWidget *owner);
