#pragma once
// The business-hall charge statistics TfrmYYTHuaFeiTongJi ("营业厅话费统计"): the business-hall records of one
// operator, or of all, in a shift of one day (a shift ending before it starts ends on the next day), in
// one day or in a span of days, copied into a private work table, listed in a query of its own with
// their count and total; "统计结果" prints the summary, "详细记录" the receipt of the selected record.
// Every change of a condition closes the result, so a print-out matches the conditions on screen.
#include "rating/forms/UYYTRecordView.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmYYTHuaFeiTongJi;
}
class TDBGridEh;
class TDataSet;
class TDHCXOption;
class TTmpTableMgr;
struct TYYTTongJiInput;

class TfrmYYTHuaFeiTongJi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYYTHuaFeiTongJi(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmYYTHuaFeiTongJi() override;

    const TDHCXOption &Option() const { return *m_option; }
    int Count() const { return m_count; }
    double Total() const { return m_total; }
    bool ResultOpen() const;
    void CloseResult();

    // "查询话单": false when refused (the refusal is shown).
    bool Query();
    // "详细记录" and "统计结果": false when refused.
    bool PrintReceipt();
    bool PrintSummary();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridEh1 = nullptr;
    // The records shown (closed until the first run).
    TDataSet *Rows() const { return m_result.Rows(); }

    TYYTTongJiInput Input() const;
    void SetUpTabChain();
    std::unique_ptr<Ui::TfrmYYTHuaFeiTongJi> ui;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<TDHCXOption> m_option;
    TYYTQueryResult m_result;
    int m_count = 0;
    double m_total = 0;
};

// Menu "当班、当日、日期段统计": a new statistics window as an MDI child of the main window.
void ShowYYTHuaFeiTongJi(QWidget *mainWindow);
