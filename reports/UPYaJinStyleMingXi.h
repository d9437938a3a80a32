#pragma once
// The deposit-style detail "押金方式明细表": the deposits registered in a period, grouped by payment style,
// with each style's sum. Its show function asks for one day.
#include "reports/UqvReport.h"

#include <QDateTime>
#include <memory>

class QObject;
class QWidget;
class TTmpTableMgr;

class TPYaJinStyleMingXi : public TqvReport {
public:
    // The deposits whose RegTime lies between the two times (both included).
    TPYaJinStyleMingXi(QWidget *owner, const QDateTime &from, const QDateTime &to);
    ~TPYaJinStyleMingXi() override;
    void ApplyPaperMethod() override;

    QString ConditionText; // qrcxTiaoJian
    QString OperatorText;  // qrlCzy
    QString WorkTableName;
    QStringList Styles; // the styles listed, in order

private:
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<QObject> m_trace;
};

// Asks a date ("当日押金方式明细表") and shows that day's deposits by style; nothing when cancelled.
void PreviewYaJinStyleMingXi(QWidget *owner);
