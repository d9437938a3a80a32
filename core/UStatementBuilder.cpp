/*
 * Builds statement text from the columns a table has at the moment of the call. The three builders
 * join what IncludedFields returns, so they agree on the columns and their order.
 */
#include "core/UStatementBuilder.h"

#include "platform/db/UADOConnection.h"

namespace stmtbuild {

QStringList IncludedFields(TADOConnection *connection, const QString &table)
{
    const TTableInfo info = connection->TableInfo(table.trimmed());
    if (!info.exists)
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist.").arg(table.trimmed()));
    QStringList fields;
    for (const TColumnInfo &c : info.columns) {
        // A column called "id" is left out even when it is not auto-numbered, so an insert built
        // here relies on the database to fill it.
        if (c.autoIncrement || c.name.trimmed().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        fields << c.name.trimmed();
    }
    return fields;
}

QString BuildInsertSql(TADOConnection *connection, const QString &table)
{
    const QStringList fields = IncludedFields(connection, table);
    QStringList params;
    for (const QString &f : fields)
        params << QLatin1Char(':') + f;
    return QStringLiteral(" insert into %1 ( %2 ) ").arg(table, fields.join(QStringLiteral(", "))) +
           QStringLiteral(" values( %1 ) ").arg(params.join(QStringLiteral(", ")));
}

QString BuildUpdateSql(TADOConnection *connection, const QString &table)
{
    const QStringList fields = IncludedFields(connection, table);
    QStringList sets;
    for (const QString &f : fields)
        sets << QStringLiteral("%1 = :%1 ").arg(f);
    // The text has no where clause; unless the caller appends one, the update changes all rows.
    return QStringLiteral(" Update %1 set ").arg(table) + sets.join(QStringLiteral(", "));
}

QString BuildFieldList(TADOConnection *connection, const QString &table)
{
    return IncludedFields(connection, table).join(QLatin1Char(','));
}

} // namespace stmtbuild
