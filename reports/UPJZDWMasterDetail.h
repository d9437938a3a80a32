#pragma once
// The accounts of individual stays and of teams grouped by who pays ("结帐单位明细", TPJZDWMasterDetail)
// or by how they pay ("结帐方式明细", TPJzStyleMasterDetail, unit UPJzStyleMasterDetail). Each has an
// in-house form (the guests now in house, with consumption and deposit left) and a checked-out form
// (stays checked out under a query option, with settled amounts). Both rest on one work table per report
// (base JzDanWeiOrStyle) that the hotel model fills: one row per individual stay and one per team, each
// with its group key, identity, counts and money totals. The report owns the work table and drops it when
// it goes; the rows are copied when the report is built.
#include "core/UTmpTableMgr.h"
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

#include <QDateTime>
#include <QStringList>

class QWidget;

// What the two twins share.
class TPJzUnitMasterDetail : public TqvReport {
public:
    ~TPJzUnitMasterDetail() override;
    void ApplyPaperMethod() override;

    TTmpTableMgr TmpTables;
    QString TableName; // the JzDanWeiOrStyle work table
    QStringList Keys;  // the group keys (trimmed), in the master's order
    int Form = 0;      // 0 in house, 1 checked out
    TSQLOption Option; // empty in the in-house form

    QString PageTitle, ConditionText;
    // The printed groups in order: key, number of rows.
    const std::vector<std::pair<QString, int>> &Groups() const { return m_groups; }

    struct TKind {
        const char *column;      // jzDanWei or jzStyle: the work table's key column
        const char *param;       // the detail's parameter (the master's key column)
        const char *headCaption; // "结帐单位:" or "结帐方式:"
        bool teamLineFirst;      // the team line leads the identity chain (and its order of captions)
    };

protected:
    TPJzUnitMasterDetail() = default;
    // Reads the keys with keySql (bound to the option in the checked-out form), fills the work table with
    // `build`, reads each key's rows with detailSql ("%table%" standing for the work table) and lays the
    // report out.
    void Build(const TKind &kind, const QString &keySql, const QString &detailSql,
               void (*build)(int, const TSQLOption &, const QStringList &, const QString &));

private:
    std::vector<std::pair<QString, int>> m_groups;
};

class TPJZDWMasterDetail : public TPJzUnitMasterDetail {
public:
    TPJZDWMasterDetail(QWidget *owner, const QDateTime &queryTime);
    TPJZDWMasterDetail(QWidget *owner, const TSQLOption &option);
    ~TPJZDWMasterDetail() override;
};

extern TPJZDWMasterDetail *pJZDWMasterDetail;

// Previews the checked-out form under the option.
void PreviewJZDWMasterDetail(QWidget *owner, const TSQLOption &option);
