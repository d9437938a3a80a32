#include "rating/forms/UYYTRecordView.h"

#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/Udmodule.h"
#include "rating/forms/URatingGrids.h"
#include "ui/UDBGridEh.h"

#include <QLayout>

TDBGridEh *NewYYTRecordGrid(QWidget *form, QLayout *layout)
{
    auto *grid = new TDBGridEh(form);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setMinimumHeight(300);
    layout->addWidget(grid);
    grid->SetDataSource(dmodule->dsquery.get());
    static constexpr TqvColumnSpec columns[] = {
        {"LSH", "", 70},         {"CZY", "", 90},        {"PhoneNum", "", 90},       {"UserName", "", 120},
        {"callNum", "", 120},    {"callPlace", "", 120}, {"startDateTime", "", 150}, {"Duration", "", 80},
        {"coefficient", "", 70}, {"callMoney", "", 100}};
    AddGridColumns(grid, columns);
    SetupHuaDanGrid(grid, 3);
    return grid;
}

bool TYYTQueryResult::IsOpen() const
{
    return dmodule && !m_sql.isEmpty() && dmodule->query->Active() && dmodule->query->SQL.Text() == m_sql;
}

bool TYYTQueryResult::IsEmpty() const
{
    return !IsOpen() || dmodule->query->IsEmpty();
}

void TYYTQueryResult::Close()
{
    if (IsOpen())
        dmodule->query->Close();
}

void TYYTQueryResult::Open(const QString &sql, const TqvSqlParams *params)
{
    TADOQuery *q = dmodule->query.get();
    q->Close();
    m_sql = sql;
    q->SQL.SetText(sql);
    if (params)
        AssignSqlParams(&q->Parameters, params->Params());
    q->Open();
    SetupYYTHdColumns(q);
}
