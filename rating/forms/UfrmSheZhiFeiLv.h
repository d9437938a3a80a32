#pragma once
// The tariff tables window TfrmSheZhiFeiLv ("设置费率"): the area tables (international, domestic, IP,
// local network), the three default tariffs, the tariff codes and, on its last page, the long-distance
// prefix rules (TfrmGjGnIdList). It edits tables of its own (URatingDataSets.h); the rows are checked before
// they are stored (rating's before-post checks), and the selected rows (else the current one) are deleted in
// one transaction (DeleteTariffRows). "增加" stores a pending row first, so that what is typed next goes into the new
// row. It closes only when every area's tariff code exists, and then tells the running call-record chain to reload the
// tariffs.
#include "rating/Uqvjfclasses.h"

#include <QWidget>
#include <array>
#include <memory>

namespace Ui {
class TfrmSheZhiFeiLv;
}
class QMenu;
class TqvMenuMgr;
class TDBGridEh;
class TDataSource;
class TDataSet;
class TADOQuery;
class TADOTable;

// The prefix rules page: "国际长途电话的判断规则" (GjIdList) and "国内长途电话的判断规则" (GnIdList).
class TfrmGjGnIdList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGjGnIdList(QWidget *owner = nullptr);
    ~TfrmGjGnIdList() override;
    // Posts pending rows (a blank prefix row is dropped); false when a row is refused.
    bool PostPending();

private:
    TDBGridEh *DBGridGj = nullptr, *DBGridGn = nullptr;
    TADOQuery *QueryGj() const { return m_gj.get(); }
    TADOQuery *QueryGn() const { return m_gn.get(); }

    std::unique_ptr<TADOQuery> m_gj, m_gn;
    std::unique_ptr<TDataSource> m_dsGj, m_dsGn;
};

class TfrmSheZhiFeiLv : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSheZhiFeiLv(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmSheZhiFeiLv() override;

    void ShowPage(int index);
    // Deletes the selected rows of the page's grid (none selected: the current row) in one transaction after
    // asking; false when nothing was deleted.
    bool DeleteSelectedTariffRows();
    // The closing checks; false (the window stays, on the offending row) when one fails.
    bool CanClose();
    void PickTariffCode();
    // Tests replace the code picker: true with the chosen code.
    std::function<bool(QString &code)> PickCode;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridGjGnBd = nullptr, *DBGridIP = nullptr, *DBGridMoRen = nullptr, *DBGridFeiLvDaiMa = nullptr;
    TfrmGjGnIdList *frmGjGnIdList = nullptr;
    // The grid of the active page (null on the rules page).
    TDBGridEh *ActiveGrid() const;
    TDataSet *ActiveDataSet() const;
    // "增加": stores the pending row of the page (a refused row stays, its refusal shown at its cell), then
    // appends a row (AppendGridRow).
    void NewClick();

    void BindCommands();
    void SetUpGrids();
    void SourceStateChange(TDataSource *source);
    void SetupTariffCodePickers(TDBGridEh *grid);
    void BuildBatchSetMenu();
    void SetupDefaultRows();
    TADOTable *Table(TTariffTable table) const;
    TDataSource *Source(TTariffTable table) const;
    std::unique_ptr<Ui::TfrmSheZhiFeiLv> ui;
    // The six tables by TTariffTable, each with its source (after its table, so that it goes first).
    std::array<std::unique_ptr<TADOTable>, 6> m_tables;
    std::array<std::unique_ptr<TDataSource>, 6> m_sources;
    TDBGridEh *m_codeGrid = nullptr;
    TDataSource *m_lastSource = nullptr;
    QMenu *m_menu = nullptr;
    TqvMenuMgr *m_menuMgr = nullptr; // the batch menu's copies of the buttons
};

// NFeiLvGuanLi: the window as an MDI child of the main window.
void ShowSheZhiFeiLv(QWidget *mainWindow);
