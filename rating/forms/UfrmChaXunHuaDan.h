#pragma once
// The call-record query window TfrmChaXunHuaDan ("查询话单"): one field condition, a period, an optional
// duration condition and free-direction filter over any of the eight call tables; the matching calls are
// copied into a private work table, shown with a count and a charge total, and printed as a list or
// grouped. Every change of a condition closes the shown result, so a print-out matches the screen.
// The query itself is rating's (UChaXunHuaDan); the print-outs are reached through HdReportLinks.
#include "rating/UChaXunHuaDan.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmChaXunHuaDan;
}
class QPushButton;
class TADOQuery;
class TDBGridEh;
class TDataSet;
class TDataSource;
class TTmpTableMgr;
class TqvCmpSymbol;
struct TQvCXField;
template <class T> class TqvStrItems;

class TfrmChaXunHuaDan : public QWidget {
    Q_OBJECT
public:
    // asMdiChild: as an MDI child of the main window (the menu's way).
    explicit TfrmChaXunHuaDan(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmChaXunHuaDan() override;

    TDHCXOption &Option() { return *m_option; }
    bool ResultOpen() const;

    void CloseResult();
    // "查询": false when refused or failed (the refusal is shown).
    bool Query();
    // A print button by its master field ("" for the lists); false when there is no result.
    bool Print(const QString &masterField, const QString &masterCaption, bool byAccount);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridEh1 = nullptr;
    // The calls shown, in the window's own query (closed until the first query).
    TDataSet *Rows() const;
    // The field box's column and the value box's refill.
    void ComboBoxFieldChange();

    void SetUpGrid();
    void FillConditions();
    void ConnectConditions();
    TChaXunInput Input() const;
    bool TakeConditions();
    void RunQuery();
    void OpenResult();
    std::unique_ptr<Ui::TfrmChaXunHuaDan> ui;
    std::unique_ptr<TqvStrItems<TQvCXField>> m_fields;
    std::unique_ptr<TqvStrItems<TqvCmpSymbol>> m_cmps, m_durationCmps;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<TDHCXOption> m_option;
    std::unique_ptr<TADOQuery> m_result;
    std::unique_ptr<TDataSource> m_dsResult; // after its query
    bool m_filling = false;
};

// NChaXunHuaDan: a new query window as an MDI child of the main window.
void ShowChaXunHuaDan(QWidget *mainWindow);
