#pragma once
// Reading SQL text and connection strings: named parameters (":name" outside literals, quoted names,
// comments, dollar-quoted bodies and "::" casts), the statements of a multi-statement text, the first
// keyword of a statement, and the key/value pairs of a connection string.
#include "platform/db/UDbCommon.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace sqltext {

// One ":name" occurrence in the text.
struct ParamRef {
    QString name;
    int start = 0;  // index of the ':'
    int length = 0; // including the ':'
};

// A column that a statement writes from a parameter: "insert into T (a) values (:x)", "update T set a = :x".
struct ParamTarget {
    QString table;
    QString column;
    QString param;
};

struct ParsedSql {
    QString text;
    QList<ParamRef> refs;                   // every occurrence, in text order
    QStringList names;                      // distinct names (compared ignoring case), in order of first appearance
    QList<ParamTarget> targets;             // the columns an insert or update writes from parameters (ParamTargets)
    int IndexOf(const QString &name) const; // index into names ignoring case, -1 when absent
};

ParsedSql ParseParams(const QString &sql, TSqlDialect dialect);

// The columns an insert ("insert into T ( a, b ) values ( :a, :b )", also with "returning …" after it or
// further rows, and "insert into T ( a, b ) select :a, b from …") or an update ("update T set a = :x, b = :y
// where …") writes straight from a parameter; none for any other statement, nor for a value computed from
// parameters ("upper(:x)", ":a || :b").
QList<ParamTarget> ParamTargets(const QString &statement);

// The text for the driver: on PostgreSQL every occurrence of the k-th distinct name (1-based) becomes
// "$k", so a name used twice is one parameter; on SQLite each occurrence becomes "?" and takes the
// value of its name (TADOConnection::Bind lists the values per occurrence).
QString ToDriverSql(const ParsedSql &parsed, TSqlDialect dialect);

// Splits a text into its statements at top-level semicolons (a CREATE TRIGGER body stays whole);
// empty statements (blanks, comments) are dropped; the semicolons are not kept.
QStringList SplitStatements(const QString &sql, TSqlDialect dialect);

// The first keyword of a statement in lower case, comments and blanks skipped ("select", "with", ...).
QString FirstKeyword(const QString &sql);

// The statement without its final "order by" when the order cannot change which rows it gives (no limit,
// offset, fetch, locking or set operation after it, no parameter in it); else the statement unchanged.
QString WithoutFinalOrderBy(const QString &sql, TSqlDialect dialect);

// True when the text holds nothing but blanks and comments.
bool IsBlank(const QString &sql, TSqlDialect dialect);

// The key/value pairs of a connection string: keys trimmed and lower-cased, values trimmed, quoted
// values ("..." or '...') unquoted.
QHash<QString, QString> ParseConnectionString(const QString &connectionString);

} // namespace sqltext
