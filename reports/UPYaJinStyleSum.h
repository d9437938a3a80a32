#pragma once
// The deposit-style summary "押金方式统计表": one row per payment style ever used, with the style's deposits
// of a day, of that day's calendar month and of all time, and their totals.
#include "reports/UqvReport.h"

#include <QDateTime>
#include <memory>

class QObject;
class QWidget;
class TTmpTableMgr;

class TPYaJinStyleSum : public TqvReport {
public:
    TPYaJinStyleSum(QWidget *owner, const QDate &date);
    ~TPYaJinStyleSum() override;
    void ApplyPaperMethod() override;

    QString TitleText;
    QString OperatorText;
    QString WorkTableName;

private:
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<QObject> m_trace;
};

// Asks a date ("押金方式统计表") and shows the summary for it; nothing when cancelled.
void PreviewYaJinStyleSum(QWidget *owner);
