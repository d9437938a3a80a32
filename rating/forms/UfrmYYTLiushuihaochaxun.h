#pragma once
// The business-hall record query TfrmYYTliushuihaochaxun ("营业厅流水号查询"): the business-hall records of a
// serial-number range or a start-time span, of every pay phone or of those whose number contains the
// chosen one, listed in a query of its own; "详细记录" prints the receipt of the selected record.
// Every change of a condition closes the result.
#include "rating/forms/UYYTRecordView.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmYYTliushuihaochaxun;
}
class TDBGridEh;
class TDataSet;

class TfrmYYTliushuihaochaxun : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYYTliushuihaochaxun(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmYYTliushuihaochaxun() override;

    bool ResultOpen() const;
    void CloseResult();
    // "查询话单" and "详细记录": false when refused.
    bool Query();
    bool PrintReceipt();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridEh1 = nullptr;
    // The records shown (closed until the first run).
    TDataSet *Rows() const { return m_result.Rows(); }

    std::unique_ptr<Ui::TfrmYYTliushuihaochaxun> ui;
    TYYTQueryResult m_result;
};

// Menu "营业厅流水号查询": a new record query as an MDI child of the main window.
void ShowYYTliushuihaochaxun(QWidget *mainWindow);
