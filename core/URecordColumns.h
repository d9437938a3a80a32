#pragma once
// One table of (column, member) pairs per whole-row record: the record loads from a data set's current
// row, saves into it and binds its statement parameters from that one table, so a column is named once.
//
//     using C = TRecordColumn<TFoo>;
//     static const C kColumns[] = {
//         C::Int("Tuandui_id", [](TFoo &r) -> int & { return r.Tuandui_id; }),
//         C::Text("JDDX", [](TFoo &r) -> QString & { return r.JDDX; }),
//         C::Money("YaJin", [](TFoo &r) -> double & { return r.YaJin; }, cfOptional),
//     };
//     LoadColumns(kColumns, *this, dataSet);   SaveColumns(kColumns, *this, dataSet);   BindColumns(kColumns, *this,
//     params);
//
// Loading: texts trimmed (unless cfLoadAsIs); money as currency; a NULL date-time reads as the zero date (an
// invalid QDateTime). Saving: texts trimmed (unless cfSaveAsIs); the zero date writes NULL. Binding: texts
// trimmed (unless cfBindAsIs), each value with its field type. A missing column raises the data set's field-not-found
// error unless it is optional.
#include "core/Uqvsqlfunc.h"

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <type_traits>
#include <variant>

class TDataSet;
class TField;

enum class TColumnKind { Integer, Text, Money, Float, Boolean, DateTime };

enum TColumnFlag {
    cfNone = 0,
    cfOptional = 1,         // load and save only when the data set has the column (the member keeps its value)
    cfZeroWhenAbsent = 2,   // with cfOptional: an absent column loads as 0
    cfSaveAsIs = 4,         // the text is saved as it stands (not trimmed)
    cfNotAutoNumber = 8,    // saved only when the column is not auto-numbered (a key drawn by the program)
    cfNoSave = 16,          // loaded and bound, never written into a row
    cfNoBind = 32,          // loaded and saved, not bound as a parameter
    cfDateOnly = 64,        // a date-time loads as its date at 00:00:00
    cfLoadAsIs = 128,       // the text is loaded as it stands (not trimmed)
    cfBindAsIs = 256,       // the text is bound as it stands (not trimmed)
    cfZeroDateNull = 512,   // a date-time on or before day zero binds NULL, as the empty date does
    cfBindAsMoney = 1024,   // a Float column bound as money (loaded and saved as a plain number)
    cfStoreDateOnly = 2048, // a date-time is saved and bound as its date at 00:00:00 (loaded whole)
    cfTextAsIs = cfSaveAsIs | cfBindAsIs, // the text is written and bound as it stands
};

template <class R> struct TRecordColumn {
    using IntRef = int &(*)(R &);
    using TextRef = QString &(*)(R &);
    using RealRef = double &(*)(R &);
    using BoolRef = bool &(*)(R &);
    using DateRef = QDateTime &(*)(R &);

    const char *name;
    TColumnKind kind;
    int flags;
    std::variant<IntRef, TextRef, RealRef, BoolRef, DateRef> ref;

    static TRecordColumn Int(const char *n, IntRef r, int f = cfNone) { return {n, TColumnKind::Integer, f, r}; }
    static TRecordColumn Text(const char *n, TextRef r, int f = cfNone) { return {n, TColumnKind::Text, f, r}; }
    static TRecordColumn Money(const char *n, RealRef r, int f = cfNone) { return {n, TColumnKind::Money, f, r}; }
    static TRecordColumn Float(const char *n, RealRef r, int f = cfNone) { return {n, TColumnKind::Float, f, r}; }
    static TRecordColumn Bool(const char *n, BoolRef r, int f = cfNone) { return {n, TColumnKind::Boolean, f, r}; }
    static TRecordColumn Date(const char *n, DateRef r, int f = cfNone) { return {n, TColumnKind::DateTime, f, r}; }
};

namespace recordcolumns {
// The field of the column (null for an absent optional one).
TField *FieldOf(TDataSet *dataSet, const char *name, int flags);
void Load(TField *field, TColumnKind kind, int flags, int *i, QString *s, double *d, bool *b, QDateTime *t);
void Save(TField *field, TColumnKind kind, int flags, const int *i, const QString *s, const double *d, const bool *b,
          const QDateTime *t);
void Bind(TqvSqlParams &params, const char *name, TColumnKind kind, int flags, const int *i, const QString *s,
          const double *d, const bool *b, const QDateTime *t);

template <class R> struct Pointers {
    int *i = nullptr;
    QString *s = nullptr;
    double *d = nullptr;
    bool *b = nullptr;
    QDateTime *t = nullptr;
    Pointers(const TRecordColumn<R> &c, R &r)
    {
        std::visit(
            [&](auto ref) {
                auto *p = &ref(r);
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, int>)
                    i = p;
                else if constexpr (std::is_same_v<T, QString>)
                    s = p;
                else if constexpr (std::is_same_v<T, double>)
                    d = p;
                else if constexpr (std::is_same_v<T, bool>)
                    b = p;
                else
                    t = p;
            },
            c.ref);
    }
};
} // namespace recordcolumns

template <class R, std::size_t N> void LoadColumns(const TRecordColumn<R> (&columns)[N], R &record, TDataSet *dataSet)
{
    for (const TRecordColumn<R> &c : columns) {
        recordcolumns::Pointers<R> p(c, record);
        TField *f = recordcolumns::FieldOf(dataSet, c.name, c.flags);
        recordcolumns::Load(f, c.kind, c.flags, p.i, p.s, p.d, p.b, p.t);
    }
}

template <class R, std::size_t N>
void SaveColumns(const TRecordColumn<R> (&columns)[N], const R &record, TDataSet *dataSet)
{
    R &r = const_cast<R &>(record); // the accessors only read here
    for (const TRecordColumn<R> &c : columns) {
        if (c.flags & cfNoSave)
            continue;
        recordcolumns::Pointers<R> p(c, r);
        if (TField *f = recordcolumns::FieldOf(dataSet, c.name, c.flags))
            recordcolumns::Save(f, c.kind, c.flags, p.i, p.s, p.d, p.b, p.t);
    }
}

template <class R, std::size_t N>
void BindColumns(const TRecordColumn<R> (&columns)[N], const R &record, TqvSqlParams &params)
{
    R &r = const_cast<R &>(record); // the accessors only read here
    for (const TRecordColumn<R> &c : columns) {
        if (c.flags & cfNoBind)
            continue;
        recordcolumns::Pointers<R> p(c, r);
        recordcolumns::Bind(params, c.name, c.kind, c.flags, p.i, p.s, p.d, p.b, p.t);
    }
}
