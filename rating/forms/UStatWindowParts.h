#pragma once
// What the charge statistics, group statistics, account statistics and monthly query windows share: the
// field / comparison / value condition with its balloons, the duration condition, the description under
// the print-out titles, the result over the data module's tbhdtongji, and the print-out call.
#include "rating/UHdTongJi.h"
#include "rating/UHdReportLinks.h"

#include <QString>
#include <QTime>
#include <functional>

class QCheckBox;
class QComboBox;
class QTimeEdit;
class QWidget;
class TDBGridEh;
class TDHCXOption;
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
bool ReadFieldCompare(const TqvStrItems<TQvCXField> &fields, const TqvStrItems<TqvCmpSymbol> &cmps,
                      QComboBox *fieldBox, QComboBox *cmpBox, QComboBox *valueBox, TFieldCompare &out);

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

// True while the data module's tbhdtongji shows the option's work table.
bool StatResultOpen(const TDHCXOption &option);
// Closes tbhdtongji when it shows the option's work table.
void CloseStatResult(const TDHCXOption &option);
// A window's work tables dropped as it goes; a connection that is gone leaves them to the next clean-up.
void DropWorkTablesQuietly(class TTmpTableMgr &tables);
// tbhdtongji over the option's work table, sorted by the grid's sort column (PhoneNum, or `defaultSort`).
void OpenStatResult(TDHCXOption &option, TDBGridEh *grid, const QString &defaultSort = QStringLiteral("PhoneNum"));

// Calls the print-out with the window as owner; tells the operator when it is not installed.
bool ShowStatReport(QWidget *owner, TDHCXOption &option, const THdReportLinks::TShow &show);

// The help topic of a call-accounting window (the edition's help file beside the executable).
void ShowRatingHelp(const QString &topic);
