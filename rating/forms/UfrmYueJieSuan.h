#pragma once
// The monthly statistics query window TfrmYueJieSuan ("话费月统计查询"): the settlement rows of one month
// that a field condition selects, copied into a private work table (rating's RunYueJieSuanQuery), shown
// through the window's own query of that table with column totals and printed; and the month recomputation
// dialog TfrmAddYueTongJi ("新增或重新计算月统计"), which settles a month for every registered phone.
#include "rating/UYueJieSuan.h"

#include <QDialog>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmYueJieSuan;
}
class QComboBox;
class QSpinBox;
class QToolBar;
class TADOQuery;
class TDataSource;
class TDBGridEh;
class TDHCXOption;
class TTmpTableMgr;
class TqvCmpSymbol;
struct TQvCXField;
template <class T> class TqvStrItems;

class TfrmYueJieSuan : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYueJieSuan(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmYueJieSuan() override;

    TDHCXOption &Option() { return *m_option; }
    bool ResultOpen() const;

    // The newest settled month chosen and queried (nothing when none is settled).
    void PositionOnNewestMonth();
    // "查询": false when refused (balloon or message shown); a database error raises.
    bool Query();
    // A print button by its master field ("" for the lists; sumList: "统计列表"; sheet: "月统计表").
    bool Print(const QString &masterField, const QString &masterCaption, bool sumList = false, bool sheet = false);
    // "月统计": the recomputation dialog for the month on screen.
    void AddYueTongJi();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;

    void BuildActions();
    void SetUpGrid();
    void FillConditionBoxes();
    void ConnectSignals();
    void FieldChange();
    void MonthChange();
    void CloseResult();
    void OpenResult();
    std::unique_ptr<Ui::TfrmYueJieSuan> ui;
    std::unique_ptr<TqvStrItems<TQvCXField>> m_fields;
    std::unique_ptr<TqvStrItems<TqvCmpSymbol>> m_cmps;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<TDHCXOption> m_option;
    std::unique_ptr<TADOQuery> m_result; // the rows shown: the work table of the last query
    std::unique_ptr<TDataSource> m_dsResult;
    TYueJieSuan m_yueJieSuan;
    bool m_filling = false;
};

// The month recomputation dialog: the month of `settlement` proposed (today's when its Yue is 0, written
// back); "开始统计" settles that month for every registered phone and tells when it is done.
class TfrmAddYueTongJi : public QDialog {
    Q_OBJECT
public:
    TfrmAddYueTongJi(QWidget *owner, TYueJieSuan &settlement);
    // "开始统计": false when the operator said no.
    bool Start();

private:
    QSpinBox *CSpinEditAddNian = nullptr;
    QComboBox *ComboBoxAddYue = nullptr;

    TYueJieSuan &m_settlement;
};

// NYueTongJi: a new monthly query window on the newest settled month.
void ShowYueJieSuan(QWidget *mainWindow);
// The recomputation dialog, modal.
void ShowAddYueTongJi(QWidget *owner, TYueJieSuan &settlement);
