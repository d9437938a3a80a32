#pragma once
// Shared types of the data-set layer: field types, data-set states, event and option enumerations,
// the layer's exceptions and the bookmark value.
//
// Threads: every object of the layer (connection, data set, field, data source, model) belongs to the
// thread that created it and is used on that thread only. A worker thread that needs the database
// uses TADOConnection::ForCurrentThread() (data sets do that by themselves), which gives it its own
// connection to the same database.
#include "platform/Exception.h"

#include <QString>
#include <QVariant>
#include <functional>

// A failure of the database or of a data-set operation (the message names the data set or field).
VEXO_DECLARE_EXCEPTION(EDatabaseError, Exception);
// A silent stop of an operation: the application's error display does not show it.
VEXO_DECLARE_EXCEPTION(EAbort, Exception);

// A failure about one field of the current record: a value the field cannot take, a required value left
// empty. FieldName names the field (its Subject, so that a grid shows it at that cell), the message names it
// by its caption (TField::Caption).
class EFieldError : public EDatabaseError {
public:
    EFieldError(QString message, QString fieldName)
        : EDatabaseError(std::move(message)), FieldName(std::move(fieldName))
    {
    }
    QString Subject() const override { return FieldName; }
    QString FieldName;
};

// A field that must have a value has none when its record is posted.
class EFieldRequired : public EFieldError {
public:
    using EFieldError::EFieldError;
};

// A text longer than its column holds (the column's declared length, UDeclaredLengths.h) was to be stored:
// nothing was written. FieldName names the field or column (a grid shows it at that cell), Size the
// characters it holds, Length those of the text; Table the table of a statement's column (empty for a
// data set's field), so that a window can say it at the box of that column in its caption's words.
class EFieldTooLong : public EFieldError {
public:
    EFieldTooLong(QString message, QString fieldName, int size, int length = 0, QString table = QString())
        : EFieldError(std::move(message), std::move(fieldName)), Size(size), Length(length), Table(std::move(table))
    {
    }
    int Size;
    int Length;
    QString Table;
};

// The connection could not be opened. Kind tells why; the message names the server, the database and the
// login, never the password.
class EConnectFailed : public EDatabaseError {
public:
    enum TKind {
        ckOther,        // anything else (also every failure of an embedded database file)
        ckUnreachable,  // no server answers at the address (not running, wrong host or port, no network)
        ckLoginRefused, // the server refused the login (name or password, or not allowed from here)
        ckNoDatabase,   // the server runs, but the database does not exist there
    };
    EConnectFailed(QString message, TKind kind, QString server, QString database, QString user, QString detail)
        : EDatabaseError(std::move(message)), Kind(kind), Server(std::move(server)), Database(std::move(database)),
          User(std::move(user)), Detail(std::move(detail))
    {
    }
    TKind Kind;
    QString Server; // "host:port" (or the local server)
    QString Database;
    QString User;   // empty: the local user
    QString Detail; // the driver's own reason, the password removed
};

// A statement failed because the connection to the server broke (the server stopped or the network went),
// and it could not be run again on a new connection. The message says so in the program's language.
// MayHaveRun: the break came while the server may have been carrying the statement out (a write without a
// transaction, or a commit, whose answer was lost); otherwise nothing of it was written.
class EConnectionLost : public EDatabaseError {
public:
    EConnectionLost(QString message, bool mayHaveRun) : EDatabaseError(std::move(message)), MayHaveRun(mayHaveRun) {}
    bool MayHaveRun;
};

// The reason of a failed connect as one sentence in the program's language: the server cannot be reached
// at host:port, the login was refused, the database does not exist there, or the driver's own reason.
QString ConnectFailureReason(const EConnectFailed &e);

// Raises EAbort (an event handler ends the current operation without a message).
[[noreturn]] void Abort();

enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftFixedChar,
    ftGuid,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftWideMemo,
    ftBlob,
    ftGraphic,
    ftBytes,
    ftVariant,
};

// True for the text kinds, the integer kinds, the floating kinds and the date/time kinds.
bool IsStringType(TFieldType t);
bool IsIntegerType(TFieldType t);
bool IsFloatType(TFieldType t); // ftFloat, ftCurrency, ftBCD
bool IsDateTimeType(TFieldType t);
bool IsBlobType(TFieldType t); // memo and binary kinds
QString FieldTypeName(TFieldType t);

// The data-set layer's texts that reach an operator, in the program's language (a language module may
// translate them): a typed value the field cannot take, a required field left empty, a read-only field, a
// row that another workstation changed or deleted meanwhile. The other texts of the layer name faults of
// the program itself and stay English.
// What is said of a field has one form everywhere (the data layer's texts and the rows' own checks): the
// field's caption in double quotes, a space, what is said, a Chinese full stop: FieldText("部门名称", "不能为空")
// gives "\"部门名称\" 不能为空。"; a context before the caption ("时间段优惠的") stands in front of the quote.
QString FieldText(const QString &caption, const QString &says, const QString &context = QString());
QString InvalidFieldValueText(const QString &value, TFieldType type, const QString &field);
QString FieldRequiredText(const QString &field);
// The characters of a text as a column counts them: a character outside the basic plane (𠮷) is one, not the
// two UTF-16 units QString::size() counts.
int TextCharacters(const QString &text);
// The refusal of a text of `length` characters for a field or column that holds `size`.
QString FieldTooLongText(const QString &field, int size, int length);
QString FieldReadOnlyText(const QString &field);
QString RowChangedText(bool deleting);

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsCalcFields, // while OnCalcFields runs
    dsFilter,     // while OnFilterRecord runs
};

enum TFieldKind { fkData, fkCalculated };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Answer of an OnPostError / OnDeleteError handler.
enum TDataAction { daFail, daAbort, daRetry };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int; // a set of TLocateOption values or-ed together

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };
enum TParamType { ptUnknown = 0, ptInput = 1, ptOutput = 2, ptInputOutput = 3, ptResult = 4 };

enum TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };

// The SQL dialect behind a connection: the Jet provider opens SQLite, the SQL Server provider PostgreSQL.
enum class TSqlDialect { Sqlite, Postgres };

// A position in a data set. Valid while the data set is open; after a close and re-open (refresh) it
// still finds the same row by its key values when the data set knows its table's key, else the same
// record number. Value type: copy it freely; FreeBookmark is kept for code written that way.
struct TBookmark {
    quint64 rowId = 0;     // identity of the row in the data set's buffer; 0 = empty bookmark
    quint64 openCount = 0; // which opening of the data set it was taken in
    int recNo = 0;         // 1-based record number when it was taken
    QVariantList key;      // key values of the row (empty when the data set knows no key)
    bool IsEmpty() const { return rowId == 0; }
};
using TBookmarkPtr = TBookmark *;

class TDataSet;
class TField;
class TDataSource;

using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;
using TFieldNotifyEvent = std::function<void(TField *Sender)>;
using TFieldGetTextEvent = std::function<void(TField *Sender, QString &Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField *Sender, const QString &Text)>;
using TDataSourceNotifyEvent = std::function<void(TDataSource *Sender)>;
using TDataChangeEvent = std::function<void(TDataSource *Sender, TField *Field)>;
