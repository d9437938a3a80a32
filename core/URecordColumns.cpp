/*
 * Moves single values between record members, data set fields and statement parameters, on behalf
 * of the column-table templates in the header. Those get a field from FieldOf and hand it to Load
 * or Save, while Bind needs no field. The kind picks which typed pointer is used; the templates
 * fill only the one matching the accessor, so kind and accessor must agree. The flags adjust
 * trimming, dates and absent columns.
 */
#include "core/URecordColumns.h"

#include "platform/db/UDataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"

namespace recordcolumns {

namespace {
// The value to write: with cfStoreDateOnly a valid date-time becomes its date at 00:00:00.
QDateTime StoredDateTime(const QDateTime &t, int flags)
{
    return ((flags & cfStoreDateOnly) && t.isValid()) ? QDateTime(t.date(), QTime(0, 0)) : t;
}
} // namespace

TField *FieldOf(TDataSet *dataSet, const char *name, int flags)
{
    if (flags & cfOptional)
        return dataSet->FindField(QLatin1String(name));
    return dataSet->FieldByName(QLatin1String(name));
}

void Load(TField *f, TColumnKind kind, int flags, int *i, QString *s, double *d, bool *b, QDateTime *t)
{
    // Null stands for an absent optional column: the member is left untouched, except that
    // cfZeroWhenAbsent sets an integer to 0. For other kinds i is null and that flag has no
    // effect.
    if (!f) {
        if ((flags & cfZeroWhenAbsent) && i)
            *i = 0;
        return;
    }
    switch (kind) {
    case TColumnKind::Integer:
        *i = f->AsInteger();
        break;
    case TColumnKind::Text:
        *s = (flags & cfLoadAsIs) ? f->AsString() : f->AsString().trimmed();
        break;
    case TColumnKind::Money:
        *d = f->AsCurrency();
        break;
    case TColumnKind::Float:
        *d = f->AsFloat();
        break;
    case TColumnKind::Boolean:
        *b = f->AsBoolean();
        break;
    case TColumnKind::DateTime:
        *t = f->IsNull() ? QDateTime() : f->AsDateTime();
        if ((flags & cfDateOnly) && t->isValid())
            *t = QDateTime(t->date(), QTime(0, 0));
        break;
    }
}

void Save(TField *f, TColumnKind kind, int flags, const int *i, const QString *s, const double *d, const bool *b,
          const QDateTime *t)
{
    switch (kind) {
    case TColumnKind::Integer:
        // The database numbers this column itself, so the member's value is not written over it.
        if ((flags & cfNotAutoNumber) && f->AutoIncrement())
            return;
        f->SetAsInteger(*i);
        break;
    case TColumnKind::Text:
        f->SetAsString((flags & cfSaveAsIs) ? *s : s->trimmed());
        break;
    case TColumnKind::Money:
        f->SetAsCurrency(*d);
        break;
    case TColumnKind::Float:
        f->SetAsFloat(*d);
        break;
    case TColumnKind::Boolean:
        f->SetAsBoolean(*b);
        break;
    case TColumnKind::DateTime:
        // An invalid date-time is the empty date; clearing the field, instead of skipping it,
        // removes a date stored earlier.
        if (t->isValid())
            f->SetAsDateTime(StoredDateTime(*t, flags));
        else
            f->Clear();
        break;
    }
}

void Bind(TqvSqlParams &params, const char *name, TColumnKind kind, int flags, const int *i, const QString *s,
          const double *d, const bool *b, const QDateTime *t)
{
    const QString n = QLatin1String(name);
    switch (kind) {
    case TColumnKind::Integer:
        params.Add(n, *i, ftInteger);
        break;
    case TColumnKind::Text:
        params.Add(n, (flags & cfBindAsIs) ? *s : s->trimmed(), ftString);
        break;
    case TColumnKind::Money:
        params.Add(n, *d, ftCurrency);
        break;
    case TColumnKind::Float:
        params.Add(n, *d, (flags & cfBindAsMoney) ? ftCurrency : ftFloat);
        break;
    case TColumnKind::Boolean:
        params.Add(n, *b, ftBoolean);
        break;
    case TColumnKind::DateTime: {
        // The limit is inclusive: with cfZeroDateNull, midnight of day zero counts as empty;
        // without the flag it is bound as a date.
        const bool empty =
            !t->isValid() || ((flags & cfZeroDateNull) && *t <= QDateTime(dbfmt::DayZero(), QTime(0, 0)));
        params.Add(n, empty ? QVariant() : QVariant(StoredDateTime(*t, flags)), ftDateTime);
        break;
    }
    }
}

} // namespace recordcolumns
