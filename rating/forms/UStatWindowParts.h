#pragma once
// What the charge statistics, group statistics, account statistics and monthly query windows share: the
// field / comparison / value condition with its balloons, the duration condition, the description under
// the print-out titles, the result grid over the window's own query of its work table, and the print-out call;
// the charge and the account statistics also their comparison boxes, their "查询" and their print buttons.
#include "rating/UHdReportLinks.h"
#include "rating/UHdTongJi.h"

#include <QString>
#include <QTime>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLayout;
class QTimeEdit;
class QWidget;
class TDBGridEh;
class TADOQuery;
class TDHCXOption;
class TDataSource;
class TTmpTableMgr;
class TYueJieSuan;
struct TQvCXField;
template <class T> class TqvStrItems;

// The statistics grid's columns: PhoneNum, UserName, Dept (or Account, AccountUser), the five counts, the
// five charges and their total.
void AddStatGridColumns(TDBGridEh *grid, bool byAccount);
// The monthly grid's columns: phone, user, department, the rule, the counts, the charges and the settled
// amounts.
void AddMonthGridColumns(TDBGridEh *grid);

// The phone-user fields ("主叫号码", "用户名称", "部门名称", "合同号") into the list and the field box;
// returns the department entry's index.
int FillStatFieldBox(TqvStrItems<TQvCXField> &fields, QComboBox *fieldBox);

// The value box of the chosen field: its "all" entry, then the field's distinct phone-user values; the
// "all" entry selected. The agreement field's entry is "所有合同号" for the charge windows and "所有合同"
// for the monthly query.
enum class TStatAllEntries { Charges, Monthly };
void FillStatValueBox(const TqvStrItems<TQvCXField> &fields, QComboBox *fieldBox, QComboBox *valueBox,
                      TStatAllEntries entries);

// Reads the condition; a missing field, comparison or value shows its balloon at the box and gives false.
bool ReadFieldCompare(const TqvStrItems<TQvCXField> &fields, const TqvStrItems<TqvCmpSymbol> &cmps, QComboBox *fieldBox,
                      QComboBox *cmpBox, QComboBox *valueBox, TFieldCompare &out);

// The duration condition ("并且通话时长"): a ticked box without a comparison shows
// "请选择通话时长的比较符." at the comparison box and gives false.
struct TStatDuration {
    bool On = false;
    QString Symbol, Caption;
    QTime Time;
};
bool ReadStatDuration(const TqvStrItems<TqvCmpSymbol> &cmps, QCheckBox *check, QComboBox *cmpBox, QTimeEdit *time,
                      TStatDuration &out);

// The condition controls of a statistics window's layout, found by their object names (ComboBoxField,
// ComboBoxCompare, ComboBoxValue, RadioButtonTime with DateTimePickerFrom/To, RadioButtonDate with
// DatePickerFrom/To, CheckBoxDuration with ComboBoxDurationCmp and TimePickerDuration, CheckBoxJuXiang and
// btnJuXiang): every change closes the result (while `filling` is false), a field change refills the value
// box, a picker selects its radio, a duration control ticks its check box, "..." opens the free directions.
void WireStatConditions(QWidget *form, const bool &filling, std::function<void()> closeResult,
                        std::function<void()> fieldChange);
// The pickers on the server's time, the duration picker at 00:00:00.
void InitStatPickers(QWidget *form);
// The period of the pickers: the two date-times, or the first day 00:00:00 to the last day 23:59:59.
void ReadStatPeriod(QWidget *form, TDHCXOption &option);

// The option's strWhere (and Params): the duration, bound, and the free-direction filter when the option
// asks for it.
void SetStatConditions(TDHCXOption &option, const TStatDuration &duration);
// The description after the condition: the duration, the free directions and the period.
QString StatConditionTail(const TDHCXOption &option, const TStatDuration &duration);

// The comparison boxes of a statistics window: ComboBoxCompare with the comparisons 0 to 6 of a value and
// ComboBoxDurationCmp with those of a duration, the first of each chosen.
void FillStatCompareBoxes(QWidget *form, TqvStrItems<TqvCmpSymbol> &cmps, TqvStrItems<TqvCmpSymbol> &durationCmps);

// A window's work tables dropped as it goes; a connection that is gone leaves them to the next clean-up.
void DropWorkTablesQuietly(TTmpTableMgr &tables);

// The grid of a statistics window (object name `name`, at least 240 pixels high, added to the layout): the
// statistics columns (AddStatGridColumns) with the statistics titles and footers (SetupStatGrid).
TDBGridEh *MakeStatGrid(QWidget *form, QLayout *layout, const char *name, bool byAccount, int frozenCols);

// The money footers of a statistics or monthly grid: the totals the print-outs print (HuaFeiListRows,
// YueTongJiBiaoRows: the amounts the rows show, to the fen, added), not the database's sum of the stored
// amounts, which can be a fen or two off the rows. Shown for an open result; blanked when it closes.
void ShowStatTotals(TDBGridEh *grid, const THdTongJi &total);
void ShowMonthTotals(TDBGridEh *grid, const TYueJieSuan &total);
// The charge footer (callMoney) of a call-record grid: the calls' charges as the rows show them, added
// (ShownCallMoneyTotal), not the database's sum of the stored charges. Shown for an open list; blanked
// (BlankMoneyTotals) when it closes.
void ShowCallMoneyTotal(TDBGridEh *grid, double total);
void BlankMoneyTotals(TDBGridEh *grid);

// The result of a statistics window: the window's own query over the option's work table
// (" SELECT * FROM <work table> ORDER BY <sort column> ") in the window's grid (MakeStatGrid); a click on a
// title marks it and sorts an open result by it (PhoneNum, or `defaultSort`, while no title is marked). When
// it goes, the grid is detached, the result closed and the window's work tables (when given) dropped. The
// money footers show the statistics' totals (ShowStatTotals) while the result is open.
//
//     m_result = std::make_unique<TStatResultGrid>(DBGridEh1, *m_option, m_tables.get());
//     m_result->Run([&] { RunHuaFeiTongJi(*m_option, selection, *m_tables); }); // "查询"
class TStatResultGrid {
public:
    // tables: the work tables to drop with the result; null when another window owns them.
    TStatResultGrid(TDBGridEh *grid, TDHCXOption &option, TTmpTableMgr *tables,
                    QString defaultSort = QStringLiteral("PhoneNum"));
    ~TStatResultGrid();
    TStatResultGrid(const TStatResultGrid &) = delete;
    TStatResultGrid &operator=(const TStatResultGrid &) = delete;

    // True while the result shows the option's work table.
    bool IsOpen() const;
    // True unless an open result has rows.
    bool IsEmpty() const;
    TADOQuery *Rows() const { return m_query.get(); }
    void Close();
    // The option's work table, sorted by the grid's sort column; a failure raises.
    void Open();
    // The result closed, the statistics computed with the grid detached (attached again in every case) and
    // the new result opened under the hourglass; a failure raises.
    void Run(const std::function<void()> &compute);

private:
    TDBGridEh *m_grid;
    TDHCXOption &m_option;
    TTmpTableMgr *m_tables;
    QString m_defaultSort;
    QString m_shownTable; // the work table the open result shows
    std::unique_ptr<TADOQuery> m_query;
    std::unique_ptr<TDataSource> m_source; // after the query it shows
};

// "查询" of the charge and the account statistics once the window's field condition is read: the period,
// the free-direction filter (CheckBoxJuXiang) and the duration into the option (a duration refused: false,
// its balloon shown), every outgoing category counted and no other, then `compute` (the statistics and the
// option's description, given the duration) run as the result's Run; a failure raises.
bool RunStatQuery(QWidget *form, TDHCXOption &option, const TqvStrItems<TqvCmpSymbol> &durationCmps,
                  TStatResultGrid &result, const std::function<void(const TStatDuration &duration)> &compute);
// A print button of those windows: false without a result with rows; else the master field and caption
// (empty for the lists) into the option and the print-out shown.
bool PrintStatResult(QWidget *owner, TStatResultGrid &result, TDHCXOption &option, const QString &masterField,
                     const QString &masterCaption, const THdReportLinks::TShow &show);

// The help topic of a call-accounting window (the edition's help file beside the executable).
void ShowRatingHelp(const QString &topic);
