#pragma once
// The stays grouped by reception object ("接待对象明细"): one group for all individual guests ("散客") and
// one per team, each with the team's figures, the list of its stays with their charges and the group's
// totals (the reception-object row's own totals). Two forms:
//  - in house ("在住旅客接待对象明细"): everybody in house at a moment, with consumption and deposit left;
//  - checked out ("已结帐旅客接待对象明细"): the stays checked out under a query option, with settled amounts.
// The figures come from the work tables JDDXMaster and a copy of LvKeJieZhangJiLu that the hotel model
// fills (hotel/UMasterDetailStat); the report owns both and drops them when it goes. Rows are copied
// when the report is built.
#include "core/UTmpTableMgr.h"
#include "hotel/USQLOption.h"
#include "reports/URoomReportParts.h"
#include "reports/UqvReport.h"

#include <QDateTime>

class QWidget;
class TDataSet;

class TPJDDXMasterDetail : public TqvReport {
public:
    // In-house form as of the query moment (the stays' charges are read as stored).
    TPJDDXMasterDetail(QWidget *owner, const QDateTime &queryTime);
    // Checked-out form under the option (copied).
    TPJDDXMasterDetail(QWidget *owner, const TSQLOption &option);
    ~TPJDDXMasterDetail() override;

    void ApplyPaperMethod() override;

    TSQLOption Option;   // empty in the in-house form
    int Form = 0;        // 0 in house, 1 checked out
    QString MasterTable; // JDDXMaster work table
    QString DetailTable; // LvKeJieZhangJiLu work copy
    TTmpTableMgr TmpTables;

    // The printed texts of the page title and the condition.
    QString PageTitle, ConditionText;
    // The reception objects in print order (Tuandui_id).
    const std::vector<int> &Groups() const { return m_groups; }

private:
    void Build();
    std::vector<int> m_groups;
};

// The module-level pointer of the report while it exists.
extern TPJDDXMasterDetail *pJDDXMasterDetail;

// Recomputes and saves every in-house stay as of the server time, then previews the in-house form.
void PreviewInHouseJDDX(QWidget *owner);
// Asks a day ("当日结帐对象") and previews the stays checked out on it; nothing when cancelled.
void PreviewTodayCheckedOutJDDX(QWidget *owner);
// Previews the stays checked out under the option.
void PreviewJDDXMasterDetail(QWidget *owner, const TSQLOption &option);

// Helpers shared by the master-detail reports of this family.
namespace mdrpt {
// A label item (9 points by default).
using roomrpt::Text;
// A field item printing the row's text as it stands.
TqvRptItem &Field(TqvRptBand &band, const QString &column, double left, double top, double width, double height,
                  double pt = 9, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// "￥###,###,###,##0.00" of a value.
using roomrpt::MoneyText;
// Column names of an open data set.
QStringList Columns(TDataSet *dataSet);
// Appends to `row` the display text of every listed column of the current record (`prefix` + name) and,
// for the listed money columns, the value as a number (prefix + "v_" + name). Empty texts and zero
// numbers when `blank`.
void AppendRecord(TDataSet *dataSet, const QStringList &columns, const QStringList &money, bool blank,
                  std::vector<QVariant> &row);
// The columns AppendRecord writes for `columns` and `money`, under `prefix`.
QStringList RecordColumns(const QString &prefix, const QStringList &columns, const QStringList &money);
// The page footer: "制表时间:" with the server time, "制表:" with the operator.
void AddPageFooter(TqvReport &report, double width, const QString &operatorName);
} // namespace mdrpt
