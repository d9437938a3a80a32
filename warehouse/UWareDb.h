#pragma once
// Helpers of the goods units: a statement that tells how many rows it changed, reading every row of a
// statement, the text of a failure. Every call runs on the calling thread's own connection to the program's
// database, inside the caller's transaction when one is open there.
#include "core/Uqvsqlfunc.h"

#include <QString>
#include <exception>
#include <functional>

class TDataSet;

namespace waredb {

// A parameter list made with its first value, so that a helper can return one.
class TWareParams : public TqvSqlParams {
public:
    TWareParams(const QString &name, const QVariant &value, TFieldType type) { Add(name, value, type); }
};

// Runs one statement (parameters taken by name from the list) and returns how many rows it changed; a
// failure raises the executor's text ("Error occured when executing sql sentence:" …).
int ExecRows(const QString &sql, const TParameters *params = nullptr);

// Opens the statement (parameters by name from the list) and hands each row to `row`, in order; the query
// is closed on every path.
void ForEachRow(const QString &sql, const TParameters *params, const std::function<void(TDataSet *)> &row);

// The text of a failure: an Exception's message, else what() as UTF-8.
QString MessageOf(const std::exception &e);

// True when the connection is on the server back end (PostgreSQL).
bool OnServer();

} // namespace waredb
