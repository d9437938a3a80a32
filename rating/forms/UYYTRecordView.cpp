/*
 * Runs a call-record statement in a query the window owns and shows it in a grid whose money
 * footer is worked out apart from the query. Once NewYYTRecordGrid has tied a grid to the result,
 * Open fills that footer and the query's AfterClose blanks it. The grid is held weakly, so a
 * result that has no grid, or whose grid has been destroyed, can still be opened and closed.
 */
#include "rating/forms/UYYTRecordView.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdTongJi.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "ui/UDBGridEh.h"

#include <QLayout>

TYYTQueryResult::TYYTQueryResult()
    : m_query(std::make_unique<TADOQuery>(dmConnect->ADOConnection.get())),
      m_source(std::make_unique<TDataSource>(m_query.get()))
{
    // Hooked to the query and not written into Close(), so the Close that starts each Open blanks
    // an old total as well.
    m_query->AfterClose = [this](TDataSet *) {
        if (m_grid)
            BlankMoneyTotals(m_grid);
    };
}

TYYTQueryResult::~TYYTQueryResult()
{
    m_query->AfterClose = nullptr; // its grid may be gone by now
}

bool TYYTQueryResult::IsOpen() const
{
    return m_query->Active();
}

bool TYYTQueryResult::IsEmpty() const
{
    return !IsOpen() || m_query->IsEmpty();
}

void TYYTQueryResult::Close()
{
    m_query->Close();
}

void TYYTQueryResult::Open(const QString &sql, const TqvSqlParams *params)
{
    m_query->Close();
    m_query->SQL.SetText(sql);
    if (params)
        AssignSqlParams(&m_query->Parameters, params->Params());
    m_query->Open();
    SetupYYTHdColumns(m_query.get());
    if (m_grid)
        ShowCallMoneyTotal(m_grid, ShownCallMoneyTotal(sql, params));
}

TDataSet *TYYTQueryResult::Rows() const
{
    return m_query.get();
}

TDBGridEh *NewYYTRecordGrid(QWidget *form, QLayout *layout, TYYTQueryResult &result)
{
    auto *grid = new TDBGridEh(form);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setMinimumHeight(300);
    layout->addWidget(grid);
    grid->SetDataSource(result.Source());
    // Without this link Open would skip the charge footer and AfterClose would have nothing to
    // blank.
    result.m_grid = grid;
    static constexpr TqvColumnSpec columns[] = {
        {"LSH", "", 70},         {"CZY", "", 90},        {"PhoneNum", "", 90},       {"UserName", "", 120},
        {"callNum", "", 120},    {"callPlace", "", 120}, {"startDateTime", "", 150}, {"Duration", "", 80},
        {"coefficient", "", 70}, {"callMoney", "", 100}};
    AddGridColumns(grid, columns);
    // The heads read as the records' labels from the start; the call columns then take the call grid's.
    for (const auto &c : grid->Columns())
        c->Title.SetCaption(YYTHdColumnLabel(c->FieldName()));
    SetupHuaDanGrid(grid, 3);
    return grid;
}
