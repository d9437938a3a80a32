/*
 * Lends the first SoftClient row to a callback while the query is open; ReadSoftClientName uses
 * this to fetch one column and falls back to a fixed text.
 */
#include "core/USoftClientRow.h"

#include "platform/db/UADODataSet.h"

bool ReadSoftClientRow(TADOConnection *connection, const std::function<void(TDataSet *)> &read)
{
    QStringList tables;
    connection->GetTableNames(tables);
    // Without this check the select would raise on a database that lacks the table.
    if (!tables.contains(QStringLiteral("SoftClient"), Qt::CaseInsensitive))
        return false;
    TADOQuery q(connection);
    q.SQL.SetText(QStringLiteral(" select * from SoftClient order by Id "));
    q.FetchBlockSize = 1;
    q.Open();
    const bool found = !q.IsEmpty();
    // The data set lives only during this call, so the callback must copy what it needs.
    if (found)
        read(&q);
    q.Close();
    return found;
}

QString ReadSoftClientName(TADOConnection *connection)
{
    QString name;
    ReadSoftClientRow(connection, [&name](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("ClientName")))
            name = f->AsString().trimmed();
    });
    return name.isEmpty() ? QStringLiteral("xxxxxxxxxx") : name;
}
