#pragma once
// Statement parameters: a named, typed, nullable value (TParameter, also known as TParam) and the
// list of them (TParameters / TParams). A query builds its list from the ":name" markers of its text;
// callers also build free-standing lists to hand to the statement executor.
#include "platform/db/UDbCommon.h"

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <vector>

class TParameter {
public:
    explicit TParameter(const QString &name = QString(), TFieldType dataType = ftUnknown,
                        TParameterDirection direction = pdInput);

    QString Name;
    TFieldType DataType = ftUnknown; // the kind the value is converted to when bound (ftUnknown: as it is)
    TParameterDirection Direction = pdInput;
    int Size = 0;
    QVariant Value; // an invalid or null QVariant is NULL

    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
    void Clear() { Value = QVariant(); }

    // Typed setters also set the data type when it is still unknown.
    void SetAsString(const QString &v);
    void SetAsInteger(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(const QDateTime &v);
    void SetValue(const QVariant &v) { Value = v; }

    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
};
using TParam = TParameter;

class TParameters {
public:
    TParameters() = default;
    TParameters(const TParameters &other);
    TParameters &operator=(const TParameters &other);

    int Count() const { return static_cast<int>(m_items.size()); }
    TParameter *Items(int index) const;
    TParameter *operator[](int index) const { return Items(index); }
    // Finds a parameter by name ignoring case (a leading '@' or ':' on either side is ignored).
    TParameter *FindParam(const QString &name) const;
    // As FindParam, raising EDatabaseError "Parameter 'x' not found." when there is none.
    TParameter *ParamByName(const QString &name) const;
    TParameter *CreateParameter(const QString &name, TFieldType dataType = ftUnknown,
                                TParameterDirection direction = pdInput, int size = 0,
                                const QVariant &value = QVariant());
    // The classic parameter-list form: field type, name, parameter type.
    TParameter *CreateParam(TFieldType dataType, const QString &name, TParamType paramType = ptInput);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    // Replaces the list by the given names in order, keeping the type and value of a parameter whose
    // name was there before.
    void Rebuild(const QStringList &names);
    // Copies the values (and known types) of the parameters of `source` whose names are in this list.
    void AssignValues(const TParameters &source);

    QStringList Names() const;

private:
    std::vector<std::unique_ptr<TParameter>> m_items;
};
using TParams = TParameters;

namespace dbvalue {
// The value to hand to the driver for a parameter or field of the given kind: date-times as
// "yyyy-MM-dd HH:mm:ss" text, booleans as 0/1 on SQLite, every scalar as text on PostgreSQL (the
// server converts it to the column's or parameter's type), blobs as bytes, NULL as an invalid QVariant.
// Raises EDatabaseError when the value cannot be read as that kind.
QVariant ForDriver(const QVariant &value, TFieldType type, TSqlDialect dialect);

// Converts a value to the canonical form of a field kind: QString for text kinds, qlonglong for the
// integer kinds, double for floating kinds (currency rounded to 4 places), bool, QDateTime for the
// date/time kinds (time-only values on day zero), QByteArray for binary kinds. A null stays null.
// Sets ok to false when the value cannot be read as that kind (the value is then returned unchanged).
QVariant ToCanonical(const QVariant &value, TFieldType type, bool *ok = nullptr);

// The natural kind of a QVariant value (ftUnknown for an invalid one).
TFieldType TypeOfVariant(const QVariant &value);

bool IsNull(const QVariant &v);
} // namespace dbvalue
