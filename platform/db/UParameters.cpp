/*
 * Converts loosely typed QVariant values to the forms that field kinds and drivers expect, and
 * keeps the lists of parameters that carry such values. A parameter stores what its setter was
 * given. Conversion happens later, when a getter or ForDriver passes the value through
 * ToCanonical, and a value that cannot be read then raises EDatabaseError. The lists own their
 * parameters one by one on the heap, so a pointer handed out stays good while the list grows,
 * until that parameter is deleted or the list is cleared, assigned to or rebuilt without it.
 */
#include "platform/db/UParameters.h"

#include "platform/db/UDbFormat.h"

#include <cmath>

// ---- value conversions ----------------------------------------------------------------------------

namespace dbvalue {

bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Goes by the type alone, so a valid but null QVariant of text type still reports ftString.
TFieldType TypeOfVariant(const QVariant &value)
{
    if (!value.isValid())
        return ftUnknown;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return ftString;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftVariant;
    }
}

namespace {

// The result alone cannot tell "no" from unreadable text, so callers must look at ok first. Only
// the listed words are taken: the text "2" is refused, although ToCanonical accepts the number 2
// as true.
bool ParseBool(const QString &text, bool *ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("yes") || t == QLatin1String("y") ||
        t == QLatin1String("1") || t == QStringLiteral("√") || t == QStringLiteral("-1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("no") || t == QLatin1String("n") ||
        t == QLatin1String("0") || t == QStringLiteral("×"))
        return false;
    *ok = false;
    return false;
}

// Cuts the fraction off instead of rounding, so 10:00:00.900 becomes 10:00:00. Working on a copy
// keeps the other properties of the date-time.
QDateTime DropMsecs(const QDateTime &dt)
{
    if (!dt.isValid() || dt.time().msec() == 0)
        return dt;
    QDateTime r = dt;
    r.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return r;
}

// Bool is left out on purpose of this list, as the conversions below test for it separately before
// asking here.
bool IsNumberVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

// Picks the branch by the target kind first and by the type of the value second. Blank text
// becomes null for integer, boolean, floating and date kinds, but stays text for the text kinds. A
// caller that passes no ok gets the unchanged value back with no sign of the failure.
QVariant ToCanonical(const QVariant &value, TFieldType type, bool *ok)
{
    bool dummy;
    bool &good = ok ? *ok : dummy;
    good = true;
    if (IsNull(value))
        return QVariant();
    const int id = value.typeId();
    // The memo kinds are named here, ahead of the blob branch, so that they end up as text and not
    // as bytes.
    if (IsStringType(type) || type == ftMemo || type == ftWideMemo) {
        if (id == QMetaType::QDateTime)
            return dbfmt::DateTimeToStorage(value.toDateTime());
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 reads
        // "0.3", not "0.30000000000000004".
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (IsIntegerType(type)) {
        if (id == QMetaType::Bool)
            return qlonglong(value.toBool() ? 1 : 0);
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = value.toDouble();
            // NaN and infinity have no integer form, and llround gives no defined result for them,
            // so they are refused before it is called.
            if (!std::isfinite(d)) {
                good = false;
                return value;
            }
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            return qlonglong(std::llround(d));
        }
        if (IsNumberVariant(value))
            return value.toLongLong();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool parsed = false;
        // Text must be a whole number. The text "12.5" is refused here, while the double 12.5 was
        // rounded to 13 above.
        const qlonglong v = text.toLongLong(&parsed);
        if (!parsed) {
            good = false;
            return value;
        }
        return v;
    }
    if (type == ftBoolean) {
        if (id == QMetaType::Bool)
            return value.toBool();
        // Compared as a double so that a fraction such as 0.5 counts as true; going through an
        // integer would cut it to 0.
        if (IsNumberVariant(value))
            return value.toDouble() != 0.0;
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return QVariant();
        bool parsed = false;
        const bool b = ParseBool(text, &parsed);
        if (!parsed) {
            good = false;
            return value;
        }
        return b;
    }
    if (IsFloatType(type)) {
        double d = 0;
        if (id == QMetaType::Bool) {
            d = value.toBool() ? 1 : 0;
        } else if (IsNumberVariant(value)) {
            d = value.toDouble();
        } else if (id == QMetaType::QDateTime) {
            d = dbfmt::DateTimeToDouble(value.toDateTime());
        } else {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return QVariant();
            bool parsed = false;
            d = text.toDouble(&parsed);
            if (!parsed) {
                good = false;
                return value;
            }
        }
        // Currency is rounded after all the sources have met in d, so text, integers and doubles
        // follow the same rule: 1.23456 becomes 1.2346.
        if (type == ftCurrency)
            d = dbfmt::RoundTo(d, 4);
        return d;
    }
    if (IsDateTimeType(type)) {
        QDateTime dt;
        if (id == QMetaType::QDateTime) {
            dt = value.toDateTime();
        } else if (id == QMetaType::QDate) {
            dt = QDateTime(value.toDate(), QTime(0, 0));
        } else if (id == QMetaType::QTime) {
            dt = QDateTime(dbfmt::DayZero(), value.toTime());
        } else if (IsNumberVariant(value)) {
            dt = dbfmt::DoubleToDateTime(value.toDouble());
        } else {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            dt = dbfmt::ParseDateTimeText(text);
        }
        // One check for every source above: each of them leaves an invalid date-time when it could
        // not be read.
        if (!dt.isValid()) {
            good = false;
            return value;
        }
        // Storage text holds whole seconds, so the fraction goes here too; otherwise a value in
        // memory would differ from the same value read back. Dates also lose their time of day,
        // which lets equal days compare equal.
        dt = DropMsecs(dt);
        if (type == ftDate)
            dt.setTime(QTime(0, 0));
        return dt;
    }
    if (IsBlobType(type)) {
        if (id == QMetaType::QByteArray)
            return value;
        return value.toString().toUtf8();
    }
    // Only kinds that no branch above claimed, such as ftUnknown, get here. A plain date is
    // widened to midnight so that later code meets a QDateTime; other values pass unchanged.
    if (id == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value;
}

// Works in two steps: ToCanonical settles the value's type, then the dialect decides the shape in
// which it is sent.
QVariant ForDriver(const QVariant &value, TFieldType type, TSqlDialect dialect)
{
    if (IsNull(value))
        return QVariant();
    // The parameter type is a copy, so taking the kind from the value here leaves the DataType of
    // the caller's parameter as it was.
    if (type == ftUnknown || type == ftVariant)
        type = TypeOfVariant(value);
    bool ok = true;
    const QVariant v = ToCanonical(value, type, &ok);
    if (!ok)
        throw EDatabaseError(
            QStringLiteral("'%1' is not a valid %2 value.").arg(value.toString(), FieldTypeName(type)));
    // A second null test is needed because conversion can produce null: the text "  " bound as
    // ftInteger is not null above, but is NULL here.
    if (IsNull(v))
        return QVariant();
    const bool pg = dialect == TSqlDialect::Postgres;
    if (IsDateTimeType(type)) {
        const QDateTime dt = v.toDateTime();
        // Only the clock part is sent, since the day that ToCanonical put with it is just a
        // carrier.
        if (type == ftTime)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        return dbfmt::DateTimeToStorage(dt);
    }
    if (type == ftBoolean)
        return pg ? QVariant(QString(v.toBool() ? QStringLiteral("true") : QStringLiteral("false")))
                  : QVariant(qlonglong(v.toBool() ? 1 : 0));
    if (IsIntegerType(type))
        return pg ? QVariant(QString::number(v.toLongLong())) : v;
    // The shortest text that reads back as the same double, so nothing is lost on the way: 0.1 is
    // sent as "0.1".
    if (IsFloatType(type))
        return pg ? QVariant(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)) : v;
    // Memo kinds are kept out because ToCanonical has already made text of them; they leave
    // through the text return below.
    if (IsBlobType(type) && type != ftMemo && type != ftWideMemo)
        return v.toByteArray();
    if (v.typeId() == QMetaType::QString || IsStringType(type) || type == ftMemo || type == ftWideMemo)
        return v.toString();
    return pg ? QVariant(v.toString()) : v;
}

} // namespace dbvalue

// ---- TParameter --------------------------------------------------------------------------------------

TParameter::TParameter(const QString &name, TFieldType dataType, TParameterDirection direction)
    : Name(name), DataType(dataType), Direction(direction)
{
}

// Fixes the kind only when none is known. With DataType ftInteger the text "12" is stored as text,
// and ForDriver turns it into the number when binding.
void TParameter::SetAsString(const QString &v)
{
    if (DataType == ftUnknown)
        DataType = ftString;
    Value = v;
}

void TParameter::SetAsInteger(qint64 v)
{
    if (DataType == ftUnknown)
        DataType = ftInteger;
    Value = qlonglong(v);
}

void TParameter::SetAsFloat(double v)
{
    if (DataType == ftUnknown)
        DataType = ftFloat;
    Value = v;
}

void TParameter::SetAsCurrency(double v)
{
    if (DataType == ftUnknown)
        DataType = ftCurrency;
    Value = v;
}

void TParameter::SetAsBoolean(bool v)
{
    if (DataType == ftUnknown)
        DataType = ftBoolean;
    Value = v;
}

void TParameter::SetAsDateTime(const QDateTime &v)
{
    if (DataType == ftUnknown)
        DataType = ftDateTime;
    // An invalid date-time is stored as NULL, which is also how AsDateTime reports NULL back.
    Value = v.isValid() ? QVariant(v) : QVariant();
}

// NULL reads as an empty string, so a caller that must tell it from empty text has to ask IsNull
// first. Date-times use the storage format instead of the one QVariant would choose.
QString TParameter::AsString() const
{
    if (IsNull())
        return QString();
    if (Value.typeId() == QMetaType::QDateTime)
        return dbfmt::DateTimeToStorage(Value.toDateTime());
    return Value.toString();
}

// The value must fit in an int, as the result is narrowed without a range check; AsLargeInt gives
// the full width.
int TParameter::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

// Reads Value whatever DataType says, and leaves both unchanged. NULL and blank text give 0,
// because an empty QVariant converts to 0; text that is no whole number raises the error.
qint64 TParameter::AsLargeInt() const
{
    bool ok = true;
    const QVariant v = dbvalue::ToCanonical(Value, ftLargeint, &ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value.").arg(Value.toString()));
    return v.toLongLong();
}

double TParameter::AsFloat() const
{
    bool ok = true;
    const QVariant v = dbvalue::ToCanonical(Value, ftFloat, &ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value.").arg(Value.toString()));
    return v.toDouble();
}

// NULL and blank text read as false; a word that ParseBool does not know raises the error.
bool TParameter::AsBoolean() const
{
    bool ok = true;
    const QVariant v = dbvalue::ToCanonical(Value, ftBoolean, &ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value.").arg(Value.toString()));
    return v.toBool();
}

QDateTime TParameter::AsDateTime() const
{
    bool ok = true;
    const QVariant v = dbvalue::ToCanonical(Value, ftDateTime, &ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time.").arg(Value.toString()));
    return v.toDateTime();
}

// ---- TParameters --------------------------------------------------------------------------------------

namespace {
// Removes every leading marker, so "Id", ":Id" and "@Id" share one bare name. Letter case is left
// to the comparing code.
QString BareName(const QString &name)
{
    QString n = name.trimmed();
    while (n.startsWith(QLatin1Char('@')) || n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    return n;
}
} // namespace

TParameters::TParameters(const TParameters &other)
{
    *this = other;
}

// Makes its own copy of each parameter, so later changes to one list do not show in the other.
// Without the self-check the clear would destroy the source before it is copied.
TParameters &TParameters::operator=(const TParameters &other)
{
    if (this == &other)
        return *this;
    m_items.clear();
    for (const auto &p : other.m_items)
        m_items.push_back(std::make_unique<TParameter>(*p));
    return *this;
}

TParameter *TParameters::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("Parameter index %1 out of bounds.").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

// With duplicate names the first one wins; a later one can only be reached by its index.
TParameter *TParameters::FindParam(const QString &name) const
{
    const QString bare = BareName(name);
    for (const auto &p : m_items)
        if (BareName(p->Name).compare(bare, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParameter *TParameters::ParamByName(const QString &name) const
{
    TParameter *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found.").arg(name));
    return p;
}

// Appends without looking for the name, so calling it twice with one name makes two entries. The
// list keeps ownership of the returned pointer.
TParameter *TParameters::CreateParameter(const QString &name, TFieldType dataType, TParameterDirection direction,
                                         int size, const QVariant &value)
{
    auto p = std::make_unique<TParameter>(name, dataType, direction);
    p->Size = size;
    p->Value = value;
    m_items.push_back(std::move(p));
    return m_items.back().get();
}

TParameter *TParameters::CreateParam(TFieldType dataType, const QString &name, TParamType paramType)
{
    TParameterDirection dir = pdInput;
    switch (paramType) {
    case ptOutput:
        dir = pdOutput;
        break;
    case ptInputOutput:
        dir = pdInputOutput;
        break;
    case ptResult:
        dir = pdReturnValue;
        break;
    default:
        dir = pdInput;
        break;
    }
    return CreateParameter(name, dataType, dir);
}

void TParameters::Delete(int index)
{
    // Called only for its bounds check, which raises before erase could meet a bad position.
    Items(index);
    m_items.erase(m_items.begin() + index);
}

// Moves matching parameters over and lets the rest be destroyed with the old list. With a and b
// present, the names b, c keep b with its value, create c and drop a. A kept parameter also keeps
// its old spelling of the name.
void TParameters::Rebuild(const QStringList &names)
{
    std::vector<std::unique_ptr<TParameter>> next;
    for (const QString &name : names) {
        std::unique_ptr<TParameter> kept;
        for (auto &p : m_items) {
            // Slots already moved from are empty and must be passed over; a name listed twice
            // therefore gets a fresh parameter the second time.
            if (p && BareName(p->Name).compare(BareName(name), Qt::CaseInsensitive) == 0) {
                kept = std::move(p);
                break;
            }
        }
        if (!kept)
            kept = std::make_unique<TParameter>(name);
        next.push_back(std::move(kept));
    }
    m_items = std::move(next);
}

// Walks this list, not the source, so no parameter is added. Those without a match keep their
// value, and direction and size stay as they are.
void TParameters::AssignValues(const TParameters &source)
{
    for (const auto &p : m_items) {
        if (const TParameter *s = source.FindParam(p->Name)) {
            p->Value = s->Value;
            if (s->DataType != ftUnknown)
                p->DataType = s->DataType;
        }
    }
}

QStringList TParameters::Names() const
{
    QStringList out;
    for (const auto &p : m_items)
        out << p->Name;
    return out;
}
