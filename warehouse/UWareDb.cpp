/*
 * Runs statements for the goods units on the calling thread's connection, which is looked up anew
 * for every call. ExecRows returns a count of changed rows and ForEachRow hands the rows to a
 * callback; both fill their parameters by name.
 */
#include "warehouse/UWareDb.h"

#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/USqlText.h"

namespace waredb {

namespace {
TADOConnection *Connection()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return dmConnect->ADOConnection->ForCurrentThread();
}
} // namespace

int ExecRows(const QString &sql, const TParameters *params)
{
    TADOConnection *conn = Connection();
    try {
        conn->Database();
        // The statement is parsed for its parameter names and own gets just those, so the caller's
        // list may hold more values than the statement uses.
        const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, conn->Dialect());
        TParameters own;
        for (const QString &name : parsed.names)
            own.CreateParameter(name);
        AssignSqlParams(&own, params);
        return conn->Execute(sql, &own);
    } catch (const EFieldTooLong &) {
        throw; // a refusal of what was typed, said plainly: nothing ran
    } catch (const Exception &e) {
        throw EDatabaseError(QStringLiteral("Error occured when executing sql sentence:\r\n") + sql +
                             QStringLiteral("\r\n\r\n") + e.Message());
    }
}

void ForEachRow(const QString &sql, const TParameters *params, const std::function<void(TDataSet *)> &row)
{
    TADOQuery q(Connection());
    q.FetchBlockSize = 0; // every row is read: one run of the statement, not one per block
    q.SQL.SetText(sql);
    AssignSqlParams(&q.Parameters, params);
    q.Open();
    try {
        // The loop moves the cursor itself, so a callback that also calls Next would lose a row.
        while (!q.Eof()) {
            row(&q);
            q.Next();
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

QString MessageOf(const std::exception &e)
{
    const Exception *ex = dynamic_cast<const Exception *>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

bool OnServer()
{
    return dmConnect && dmConnect->Dialect() == TSqlDialect::Postgres;
}

} // namespace waredb
