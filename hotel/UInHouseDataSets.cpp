/*
 * Opens the two shared data sets, in-house stays and in-house teams, on one of their lists.
 * OpenInHouseStays closes its query, sets link, filter, statement and parameter while it is
 * closed, and opens it again. The room list of a team follows the current row of the teams data
 * set, so OpenInHouseTeams has to come first.
 */
#include "hotel/UInHouseDataSets.h"

#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"

#include <QRegularExpression>

namespace {

// A column name goes into the statement only when it is a plain name.
QString OrderColumn(const QString &column)
{
    // The name is spliced into the SQL text, where a parameter cannot stand for a column.
    // "RoomNum" passes; "RoomNum desc" fails on the space and the order falls back to djlsh.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(column).hasMatch() ? column : QString::fromLatin1(stayschema::col::djlsh);
}

bool OneKind(int guestKind)
{
    return guestKind >= 0 && guestKind <= 2;
}

} // namespace

QString InHouseStaysSql(TInHouseStays list, const QString &orderColumn, bool oneKind)
{
    const QString table = QLatin1String(stayschema::kInHouse);
    const QString order = OrderColumn(orderColumn);
    switch (list) {
    case TInHouseStays::TeamRooms:
        return QStringLiteral("select * from %1 where Tuandui_id = :Tuandui_id  and Tuandui_id > 0  order by %2 ")
            .arg(table, order);
    case TInHouseStays::Individuals:
        return QStringLiteral(" select * from %1 where Tuandui_id = 0 order by %2 ").arg(table, order);
    case TInHouseStays::ByGuestKind:
        if (!oneKind)
            return QStringLiteral("select * from %1 order by %2 ").arg(table, order);
        return QStringLiteral(" select * from %1 where GuestKind = :GuestKind  order by %2").arg(table, order);
    }
    return QString();
}

void OpenInHouseStays(TInHouseStays list, const QString &orderColumn, int guestKind)
{
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    // Decides both the where clause and the binding, so they agree: kind 1 gets :GuestKind and a
    // value, kind -1 or 3 gets neither.
    const bool oneKind = list == TInHouseStays::ByGuestKind && OneKind(guestKind);
    stays->Close();
    stays->SetDataSource(list == TInHouseStays::TeamRooms ? dmtolq->dstuanduihuiyidengji.get() : nullptr);
    stays->SetFiltered(false);
    stays->SQL.SetText(InHouseStaysSql(list, orderColumn, oneKind));
    if (oneKind)
        stays->Parameters.ParamByName(QStringLiteral("GuestKind"))->Value = guestKind;
    // Without an open master nothing supplies :Tuandui_id, so the query keeps its new statement
    // but stays closed.
    if (list == TInHouseStays::TeamRooms && !dmtolq->tbtuanduihuiyidengji->Active())
        return;
    stays->Open();
}

void OpenInHouseTeams(TInHouseTeams list)
{
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    const QString table = QLatin1String(teamschema::kInHouse);
    teams->Close();
    teams->SetFiltered(false);
    teams->SQL.SetText(list == TInHouseTeams::NoneYet
                           ? QStringLiteral("select * from %1 where Tuandui_id = 0").arg(table)
                           : QStringLiteral(" select * from %1 Order By Tuandui_id ").arg(table));
    teams->Open();
}
