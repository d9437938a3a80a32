#pragma once
// The consumption detail report: one group per consumption item (always the lodging fee "住宿费", the
// room-change fee "换房费" and the telephone fee "电话费" first, then every other consumption name of the
// stays in scope), one line per charged stay or consumption entry and the item's total and line count.
//
// Four modes: the in-house stays with their running totals, the in-house stays with one day's shares,
// the checked-out stays of a query option with their settled totals, and the checked-out stays of a
// query option with their day shares plus every consumption entry registered in the period on any
// checked-out stay (make-up entries included). Each mode has its own paper title.
//
// The report builds its figures in two work tables of its own (unique names, dropped with the report),
// so reports built at the same time on several workstations never touch each other's rows.
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

#include <QDateTime>
#include <memory>

class QObject;
class QWidget;
class TTmpTableMgr;

enum class TXiaoFeiMingXiMode { InHouse, InHouseToday, CheckedOut, CheckedOutToday };

class TPXiaoFeiMingXiList : public TqvReport {
public:
    // In-house: every in-house stay as of the query time.
    TPXiaoFeiMingXiList(QWidget *owner, const QDateTime &queryTime);
    // In-house today: the day's shares of every in-house stay (only the date of `day` counts).
    TPXiaoFeiMingXiList(const QDateTime &day, QWidget *owner);
    // Checked out: the checked-out stays (alias jz) that meet the option's condition.
    TPXiaoFeiMingXiList(QWidget *owner, const TSQLOption &option);
    // Checked out today: the day shares of the stays meeting the option's condition, and every entry
    // registered between the option's times on any checked-out stay.
    TPXiaoFeiMingXiList(const TSQLOption &option, QWidget *owner);
    ~TPXiaoFeiMingXiList() override;

    void ApplyPaperMethod() override;

    // One consumption item as the report prints it.
    struct TItem {
        int xfid = 0;
        QString xfMingCheng;
        double xfMoney = 0;
        int count = 0;
    };

    const TXiaoFeiMingXiMode Mode;
    TSQLOption Option;
    QString TitleText;     // qrlTitle
    QString ConditionText; // qrlCxTiaoJian, after "查询条件:"
    QString AmountCaption; // qrlXiaoFeiTitle
    QString OperatorText;  // qrlCaoZuoYuan
    QString MasterTableName, DetailTableName;
    std::vector<TItem> Items; // in key order

private:
    void Build(QWidget *owner, const QDateTime &time);
    void FillMaster();
    void FillDetail();
    void FillTotals();
    void ReadRows();
    void BuildLayout();

    QDateTime m_time; // the query time (in-house) or the day (in-house today)
    QDateTime m_from, m_to;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<QObject> m_trace; // owns the operation-log trace of the report
};

// The in-house report as of now (every in-house stay recomputed first).
void PreviewInHouseXiaoFeiMingXi(QWidget *owner);
// The day's consumption of the in-house stays (every in-house stay recomputed first).
void PreviewInHouseTodayXiaoFeiMingXi(QWidget *owner);
// The checked-out stays of the option.
void PreviewXiaoFeiMingXiList(QWidget *owner, const TSQLOption &option);
// Asks a date ("当日结帐旅客消费明细表"): the consumption of the stays checked out that day.
void PreviewCheckedOutXiaoFeiMingXi(QWidget *owner);
// Asks a date ("结帐旅客当日消费明细表"): the day shares of the stays checked out that day and the
// entries registered that day on checked-out stays.
void PreviewCheckedOutTodayXiaoFeiMingXi(QWidget *owner);
