#pragma once
// The statement executor: statements with named parameters, single values and text columns read
// from the database, the current database and triggers (server databases). The program's one
// executor is g_SqlFunc on dmConnect's connection (UdmConnect.h).
//
// Threads: every call runs on the calling thread's own connection to the same database
// (TADOConnection::ForCurrentThread), so the mail, backup, billing-box and rating threads may call
// g_SqlFunc directly. Nothing is shared between calls, so no call waits for another thread's.
// A transaction begun on one thread does not cover another thread's statements.
//
// Also here: the parameter list holder TqvSqlParams and AssignSqlParams, the comparison operators of
// the query windows (TqvCmpSymbol, FillCmpSymbols) and searchable columns (TQvCXField, AddCXField).
#include "core/UqvStringList.h"
#include "platform/db/UParameters.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class TADOConnection;
class TField;

// Holds one parameter list; pass Params() to the executor or to AssignSqlParams.
class TqvSqlParams {
public:
    TqvSqlParams();
    ~TqvSqlParams();
    TqvSqlParams(const TqvSqlParams &) = delete;
    TqvSqlParams &operator=(const TqvSqlParams &) = delete;

    // Adds a parameter of that name and field type; the caller sets its value.
    TParameter *CreateParam(TFieldType fieldType, const QString &name, TParamType paramType = ptInput);
    // Adds a parameter with its value (the field type taken from the value when not given).
    TqvSqlParams &Add(const QString &name, const QVariant &value, TFieldType fieldType = ftUnknown);
    void Clear();
    TParameters *Params() const { return m_params.get(); }
    operator const TParameters *() const { return m_params.get(); }

private:
    std::unique_ptr<TParameters> m_params;
};

// Copies the list's values into the statement's parameters by name (ignoring case). Nothing when
// either is null. A statement parameter without an entry raises
// "ParamName: <name> in sql not found."; entries the statement does not use are ignored.
void AssignSqlParams(TParameters *statementParams, const TParameters *source);

class TqvSqlFunc {
public:
    explicit TqvSqlFunc(TADOConnection *connection);
    virtual ~TqvSqlFunc();
    TqvSqlFunc(const TqvSqlFunc &) = delete;
    TqvSqlFunc &operator=(const TqvSqlFunc &) = delete;

    TADOConnection *Connection() const { return m_connection; }

    // Runs a statement (a batch may hold several, separated by ';'). Any failure raises EDatabaseError
    // "Error occured when executing sql sentence:\r\n" + statement + "\r\n\r\n" + the reason.
    void ExecSql(const QString &sql, const TParameters *params = nullptr);
    // The first column of the first row; 0 without rows or for NULL. Errors are raised as they are.
    int QueryInt(const QString &sql, const TParameters *params = nullptr);
    double QueryFloat(const QString &sql, const TParameters *params = nullptr);
    // The values of the first row (empty without rows; NULL as a null QVariant). Errors are raised as they are.
    QVariantList QueryRow(const QString &sql, const TParameters *params = nullptr);
    // Appends the trimmed text of the named column of every row (NULL: an empty text); nothing when the
    // result has no such column. The target is not cleared.
    void QueryStrings(const QString &sql, const QString &columnName, QStringList &target,
                      const TParameters *params = nullptr);
    // " select Count(*) as Cnt from <table> "; the table is one of the program's own names.
    int CountRows(const QString &tableName);
    // Makes the named database the connection's current one. SQLite has one database: nothing. On the
    // server nothing when the connection is on it already; else OnUseDatabase switches it (the
    // connection module installs it), and without one the call raises.
    void UseDatabase(const QString &databaseName);
    std::function<void(const QString &databaseName)> OnUseDatabase;
    // " alter table <t> enable|disable trigger <name>"; an empty name means all of the table's own
    // triggers. Server databases only: nothing on SQLite. Raises
    // "请指定 EnableTrigger()函数的表名称。 " without a table.
    void EnableTrigger(const QString &tableName, const QString &triggerName, bool enable);

private:
    TADOConnection *m_connection;
};

// --- Comparison operators and searchable columns of the query windows ------------------------------

class TqvCmpSymbol {
public:
    TqvCmpSymbol() = default;
    TqvCmpSymbol(int code, const QString &symbol, const QString &caption) : Code(code), Symbol(symbol), Caption(caption)
    {
    }
    virtual ~TqvCmpSymbol() = default;
    TqvCmpSymbol(const TqvCmpSymbol &) = default;
    TqvCmpSymbol &operator=(const TqvCmpSymbol &) = default;

    int Code = 0;    // 0..7
    QString Symbol;  // put into the condition
    QString Caption; // shown in the query window
};

// Adds a copy of each chosen operator, keyed by caption, in the fixed order 包含, 等于, 不等于, 小于,
// 小于或等于, 大于, 大于或等于, 从; codes outside 0..7 are never chosen.
void FillCmpSymbols(const QSet<int> &codes, TqvStrItems<TqvCmpSymbol> &target);

struct TQvCXField {
    QString FieldName;
    QString DisplayName;
    QString DisplayLabel;
    TFieldType DataType = ftUnknown;
};

// Adds the field's description under its display name.
void AddCXField(const TField *field, TqvStrItems<TQvCXField> &target);

// The program's one executor, on dmConnect's connection: set by the connection module while it exists,
// null before and after it (UdmConnect.h declares it as well, for the module's users).
extern TqvSqlFunc *g_SqlFunc;
