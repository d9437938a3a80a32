#pragma once
// Whole-row statements over a live table (the connection module's BuildInsertSql … forward here): the
// table's columns in table order, auto-numbered columns and "id" left out, each value a named parameter:
//     " insert into T ( a, b ) " " values( :a, :b ) ",  " Update T set a = :a , b = :b ",  "a,b".
// Table names are the program's own, never input.
#include <QString>
#include <QStringList>

class TADOConnection;

namespace stmtbuild {

// The columns the statements name; a missing table raises "Table '<t>' does not exist.".
QStringList IncludedFields(TADOConnection *connection, const QString &table);
QString BuildInsertSql(TADOConnection *connection, const QString &table);
QString BuildUpdateSql(TADOConnection *connection, const QString &table);
QString BuildFieldList(TADOConnection *connection, const QString &table);

} // namespace stmtbuild
