/*
 * Runs SQL with named parameters on the calling thread's connection and turns results into plain
 * values, and also fills the operator and column lists of the query windows. The Query methods
 * share one path: RunQuery parses the text, StatementParams picks the values it names, the
 * connection binds and runs it, and a small reader copies out what is wanted. ExecSql instead
 * leaves binding to the connection's Execute and wraps most errors with the statement text.
 * Methods keep no state between calls.
 */
#include "core/Uqvsqlfunc.h"

#include "core/Uqvappbase.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UField.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

// --- TqvSqlParams ----------------------------------------------------------------------------------------

TqvSqlParams::TqvSqlParams() : m_params(std::make_unique<TParameters>()) {}
TqvSqlParams::~TqvSqlParams() = default;

TParameter *TqvSqlParams::CreateParam(TFieldType fieldType, const QString &name, TParamType paramType)
{
    return m_params->CreateParam(fieldType, name, paramType);
}

TqvSqlParams &TqvSqlParams::Add(const QString &name, const QVariant &value, TFieldType fieldType)
{
    // Left at ftUnknown, the type follows the value, so a null value that needs a definite type
    // should be given one explicitly. Returning the object lets calls be chained.
    if (fieldType == ftUnknown)
        fieldType = dbvalue::TypeOfVariant(value);
    m_params->CreateParameter(name, fieldType)->Value = value;
    return *this;
}

void TqvSqlParams::Clear()
{
    m_params->Clear();
}

void AssignSqlParams(TParameters *statementParams, const TParameters *source)
{
    if (!statementParams || !source)
        return;
    // Walks the statement's parameters, not the list's, which is how a missing entry is noticed.
    // Those before the missing one have already been assigned when it raises.
    for (int i = 0; i < statementParams->Count(); ++i) {
        TParameter *target = statementParams->Items(i);
        const TParameter *entry = source->FindParam(target->Name);
        if (!entry)
            throw EDatabaseError(QStringLiteral("ParamName: %1 in sql not found.").arg(target->Name));
        target->Value = entry->Value;
        // An entry without a type must not wipe out a type the statement's parameter already has.
        if (entry->DataType != ftUnknown)
            target->DataType = entry->DataType;
    }
}

// --- TqvSqlFunc ----------------------------------------------------------------------------------------

namespace {

// The parameters a statement names, with the values of the list.
TParameters StatementParams(const sqltext::ParsedSql &parsed, const TParameters *params)
{
    // A fresh list for each run, so the caller's parameters are never altered and may hold more
    // entries than this statement uses. With a null source the names exist but get no values.
    TParameters own;
    for (const QString &name : parsed.names)
        own.CreateParameter(name);
    AssignSqlParams(&own, params);
    return own;
}

// Runs a query on the calling thread's connection and hands its result to `read`.
template <class Read>
void RunQuery(TADOConnection *connection, const QString &sql, const TParameters *params, Read read)
{
    TADOConnection *conn = connection->ForCurrentThread();
    conn->Database();
    const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, conn->Dialect());
    const TParameters own = StatementParams(parsed, params);
    QString driverSql;
    QVariantList values;
    conn->Bind(parsed, &own, driverSql, values);
    TSqlRun run = conn->Run(driverSql, values);
    // The result lives only as long as `run`, so the reader must copy its values out and keep no
    // reference to the query.
    read(run.Query());
}

QString ValueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Date-times go through the program's own formatting, because QVariant's default text for them
    // has a different layout.
    if (v.typeId() == QMetaType::QDateTime)
        return QvDateTimeText(v.toDateTime());
    return v.toString();
}

} // namespace

TqvSqlFunc::TqvSqlFunc(TADOConnection *connection) : m_connection(connection) {}

TqvSqlFunc::~TqvSqlFunc() = default;

void TqvSqlFunc::ExecSql(const QString &sql, const TParameters *params)
{
    try {
        TADOConnection *conn = m_connection->ForCurrentThread();
        conn->Database();
        const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, conn->Dialect());
        // Without a list the names in the statement are not checked here. With one, a missing
        // entry raises inside this try and so is reported together with the statement.
        if (params) {
            const TParameters own = StatementParams(parsed, params);
            conn->Execute(sql, &own);
        } else {
            conn->Execute(sql, nullptr);
        }
    } catch (const EConnectionLost &) {
        throw; // said plainly, without the statement
    } catch (const EFieldTooLong &) {
        throw; // a refusal of what was typed, said plainly: nothing ran
    } catch (const Exception &e) {
        throw EDatabaseError(QStringLiteral("Error occured when executing sql sentence:\r\n") + sql +
                             QStringLiteral("\r\n\r\n") + e.Message());
    }
}

int TqvSqlFunc::QueryInt(const QString &sql, const TParameters *params)
{
    qint64 result = 0;
    RunQuery(m_connection, sql, params, [&result](QSqlQuery &q) {
        if (!q.next())
            return;
        const QVariant v = q.value(0);
        if (!v.isValid() || v.isNull())
            return;
        bool ok = false;
        result = v.toLongLong(&ok);
        // Reached when the value is no whole number as text: "2.6" fails the integer conversion
        // and is rounded to 3, and "-2.5" goes away from zero to -3. Text that is no number at all
        // ends as 0.
        if (!ok)
            result = std::llround(v.toDouble());
    });
    return static_cast<int>(result);
}

double TqvSqlFunc::QueryFloat(const QString &sql, const TParameters *params)
{
    double result = 0.0;
    RunQuery(m_connection, sql, params, [&result](QSqlQuery &q) {
        // No row and NULL both leave the 0.0 set above, so a caller cannot tell them from a stored
        // zero.
        if (q.next() && !q.value(0).isNull())
            result = q.value(0).toDouble();
    });
    return result;
}

QVariantList TqvSqlFunc::QueryRow(const QString &sql, const TParameters *params)
{
    QVariantList row;
    RunQuery(m_connection, sql, params, [&row](QSqlQuery &q) {
        if (!q.next())
            return;
        // The count comes from the result's record, so NULL columns keep their place and positions
        // match the select list.
        const int columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
    });
    return row;
}

void TqvSqlFunc::QueryStrings(const QString &sql, const QString &columnName, QStringList &target,
                              const TParameters *params)
{
    RunQuery(m_connection, sql, params, [&](QSqlQuery &q) {
        const QSqlRecord rec = q.record();
        int column = -1;
        // The column is looked up once, before any row is read; the loop stops at the first match,
        // so of two columns with the same name the left one is used.
        for (int i = 0; i < rec.count() && column < 0; ++i)
            if (rec.fieldName(i).compare(columnName.trimmed(), Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            return;
        while (q.next())
            target << ValueText(q.value(column)).trimmed();
    });
}

int TqvSqlFunc::CountRows(const QString &tableName)
{
    // The name is put into the text because a table name cannot be passed as a bound parameter.
    return QueryInt(QStringLiteral(" select Count(*) as Cnt from %1 ").arg(tableName));
}

void TqvSqlFunc::UseDatabase(const QString &databaseName)
{
    TADOConnection *conn = m_connection->ForCurrentThread();
    if (conn->Dialect() == TSqlDialect::Sqlite)
        return;
    const QString name = databaseName.trimmed();
    // Compared exactly, including case, after trimming only the requested name.
    if (conn->DatabaseName() == name)
        return;
    // A PostgreSQL connection belongs to one database for its whole life, so no statement can
    // switch it; the installed handler has to do it.
    if (OnUseDatabase) {
        OnUseDatabase(name);
        return;
    }
    throw EDatabaseError(QStringLiteral("The connection is on the database '%1' and cannot change to '%2'.")
                             .arg(conn->DatabaseName(), name));
}

void TqvSqlFunc::EnableTrigger(const QString &tableName, const QString &triggerName, bool enable)
{
    // Tested before the back end is looked at, so a missing table name raises on SQLite too, where
    // the rest does nothing.
    if (tableName.trimmed().isEmpty())
        throw Exception(QStringLiteral("请指定 EnableTrigger()函数的表名称。 "));
    if (m_connection->ForCurrentThread()->Dialect() == TSqlDialect::Sqlite)
        return;
    // PostgreSQL's ALL would take in the triggers behind foreign keys, which only a superuser may switch;
    // USER is every trigger of the table's own.
    const QString trigger = triggerName.trimmed().isEmpty() ? QStringLiteral(" user ") : triggerName;
    ExecSql(QStringLiteral(" alter table ") + tableName +
            (enable ? QStringLiteral(" enable trigger ") : QStringLiteral(" disable trigger ")) + trigger);
}

// --- Comparison operators and searchable columns ---------------------------------------------------------

void FillCmpSymbols(const QSet<int> &codes, TqvStrItems<TqvCmpSymbol> &target)
{
    static const TqvCmpSymbol table[] = {
        {1, QStringLiteral("like"), QStringLiteral("包含")},     {0, QStringLiteral("="), QStringLiteral("等于")},
        {2, QStringLiteral("<>"), QStringLiteral("不等于")},     {3, QStringLiteral("<"), QStringLiteral("小于")},
        {4, QStringLiteral("<="), QStringLiteral("小于或等于")}, {5, QStringLiteral(">"), QStringLiteral("大于")},
        {6, QStringLiteral(">="), QStringLiteral("大于或等于")}, {7, QStringLiteral("Between"), QStringLiteral("从")},
    };
    // Goes through the table and not the set, whose order is undefined: codes {0, 1} give 包含 first
    // and 等于 second.
    for (const TqvCmpSymbol &symbol : table)
        if (codes.contains(symbol.Code))
            target.Add(symbol.Caption, symbol);
}

void AddCXField(const TField *field, TqvStrItems<TQvCXField> &target)
{
    if (!field)
        return;
    std::unique_ptr<TQvCXField> item;
    try {
        item = std::make_unique<TQvCXField>();
    } catch (const std::bad_alloc &) {
        // Turned into the program's own exception type so that handlers for Exception see it.
        throw Exception(QStringLiteral("Failed to alloc memory of type TqvCxField"));
    }
    item->FieldName = field->FieldName();
    item->DisplayName = field->DisplayName();
    item->DisplayLabel = field->DisplayLabel();
    item->DataType = field->DataType();
    // Copied out first, because the item is moved away in the next call and its name could no
    // longer be read from it.
    const QString key = item->DisplayName;
    target.AddObject(key, std::move(item));
}
