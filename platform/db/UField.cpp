/*
 * Carries out the reading, writing and formatting of field values. A field holds no value itself:
 * reads fetch it from the data set and turn it into the type asked for, and writes convert it to
 * the field's own type before handing it over. Texts come from the OnGetText handler or, without
 * one, from the virtual DefaultText that the field kinds override. Display settings that affect
 * the layout are reported to the data set. CreateField picks the class for a data type, and
 * TFields owns the resulting objects and finds them by name.
 */
#include "platform/db/UField.h"

#include "platform/db/UDataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UParameters.h"

// ---- TField ----------------------------------------------------------------------------------------------

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(dataType), m_size(size), m_kind(kind)
{
}

TField::~TField() = default;

void TField::SetDisplayLabel(const QString &label)
{
    // An unchanged label returns early, so views are not told to redraw for nothing; the other
    // layout setters do the same.
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    m_dataSet->LayoutChanged();
}

// A negative width means none was set; 0 is a width of its own and is kept.
int TField::DisplayWidth() const { return m_displayWidth >= 0 ? m_displayWidth : DefaultDisplayWidth(); }

int TField::DefaultDisplayWidth() const
{
    // A text column of 50 characters is 50 wide; fields without a usable size get 10.
    if (IsStringType(m_dataType) && m_size > 0)
        return m_size;
    return 10;
}

void TField::SetDisplayWidth(int width)
{
    if (width == m_displayWidth)
        return;
    m_displayWidth = width;
    m_dataSet->LayoutChanged();
}

void TField::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_dataSet->LayoutChanged();
}

void TField::SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

void TField::SetAlignment(TAlignment alignment)
{
    m_alignmentSet = true;
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_dataSet->LayoutChanged();
}

void TField::SetDisplayFormat(const QString &format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    m_dataSet->LayoutChanged();
}

void TField::SetEditFormat(const QString &format) { m_editFormat = format; }

QVariant TField::Value() const { return m_dataSet->GetFieldValue(this); }

bool TField::IsNull() const { return dbvalue::IsNull(Value()); }

QVariant TField::OldValue() const { return m_dataSet->GetOldFieldValue(this); }

// Brings a value into the form of this field's type. A value that cannot be read as that type
// raises an error naming the field by its display name.
QVariant TField::Convert(const QVariant &value) const
{
    bool ok = true;
    const QVariant v = dbvalue::ToCanonical(value, m_dataType, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(value.toString(), m_dataType, DisplayName()));
    return v;
}

// Conversion comes first, so a value it refuses raises before the data set is asked to store
// anything.
void TField::SetValue(const QVariant &value) { m_dataSet->SetFieldValue(this, Convert(value)); }

// Uses the edit form of the text, so an edit format shows here too: 7 with the format "0000" reads
// "0007". OnGetText is not asked.
QString TField::AsString() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return QString();
    return DefaultText(v, false);
}

void TField::SetAsString(const QString &value)
{
    // An emptied input means NULL for numbers, dates and the like, which have no empty value; text
    // and memo fields pass the empty string on as it is.
    if (value.isEmpty() && !IsStringType(m_dataType) && m_dataType != ftMemo && m_dataType != ftWideMemo)
        SetValue(QVariant());
    else
        SetValue(value);
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

// NULL reads as 0, so a caller that must tell the two apart has to ask IsNull. Other values are
// converted from whatever type the field has, and one that is no integer raises.
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return 0;
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftLargeint, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftLargeint, DisplayName()));
    return c.toLongLong();
}

void TField::SetAsInteger(qint64 value) { SetValue(qlonglong(value)); }

// Same rules as AsLargeInt: NULL gives 0.0, an unreadable value raises.
double TField::AsFloat() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return 0.0;
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftFloat, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftFloat, DisplayName()));
    return c.toDouble();
}

void TField::SetAsFloat(double value) { SetValue(value); }

// Rounds half away from zero on the decimal value, so 1.00005 reads as 1.0001. The setter rounds
// the same way before storing.
double TField::AsCurrency() const { return dbfmt::RoundTo(AsFloat(), 4); }

void TField::SetAsCurrency(double value) { SetValue(dbfmt::RoundTo(value, 4)); }

// NULL reads as false, so false alone does not prove that a value is stored.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return false;
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftBoolean, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftBoolean, DisplayName()));
    return c.toBool();
}

void TField::SetAsBoolean(bool value) { SetValue(value); }

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return QDateTime();
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftDateTime, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftDateTime, DisplayName()));
    return c.toDateTime();
}

// An invalid date-time is stored as NULL, which mirrors AsDateTime returning an invalid one for
// NULL.
void TField::SetAsDateTime(const QDateTime &value) { SetValue(value.isValid() ? QVariant(value) : QVariant()); }

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return QByteArray();
    // Binary values come back unchanged; others as the UTF-8 bytes of their text, so the number 12
    // gives the two characters "12".
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray &value) { SetValue(value); }

// The fallback for kinds without formatting of their own, such as text fields. Callers have dealt
// with NULL before they come here.
QString TField::DefaultText(const QVariant &value, bool /*displayText*/) const
{
    if (value.typeId() == QMetaType::QDateTime)
        return dbfmt::DateTimeToStorage(value.toDateTime());
    return value.toString();
}

QString TField::DisplayText() const
{
    // The flag keeps a handler that asks for this field's DisplayText or Text from calling itself
    // without end: the inner call falls through to the default text.
    if (OnGetText && !m_inGetText) {
        QString text;
        m_inGetText = true;
        try {
            // The handler starts from an empty text, so one that assigns nothing shows nothing.
            OnGetText(const_cast<TField *>(this), text, true);
        } catch (...) {
            // Without this reset an error in the handler would leave the flag set, and the handler
            // would be passed over from then on.
            m_inGetText = false;
            throw;
        }
        m_inGetText = false;
        return text;
    }
    const QVariant v = Value();
    return dbvalue::IsNull(v) ? QString() : DefaultText(v, true);
}

QString TField::Text() const
{
    // Shares the guard flag with DisplayText, so a handler may call either method and gets the
    // default text.
    if (OnGetText && !m_inGetText) {
        QString text;
        m_inGetText = true;
        try {
            OnGetText(const_cast<TField *>(this), text, false);
        } catch (...) {
            m_inGetText = false;
            throw;
        }
        m_inGetText = false;
        return text;
    }
    const QVariant v = Value();
    return dbvalue::IsNull(v) ? QString() : DefaultText(v, false);
}

void TField::SetText(const QString &text)
{
    // An assigned handler replaces the writing altogether: the value changes only if the handler
    // sets it.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

bool TField::CanModify() const
{
    if (m_readOnly)
        return false;
    // A calculated field is writable only while the data set is computing calculated fields; other
    // kinds follow the data set. The read-only flag comes before both.
    if (m_kind == fkCalculated)
        return m_dataSet->State() == dsCalcFields;
    return m_dataSet->CanModify();
}

// ---- kinds -------------------------------------------------------------------------------------------------

QString TIntegerField::DefaultText(const QVariant &value, bool displayText) const
{
    // The same picture rules serve display and editing, only with separate formats; without one
    // the plain digits are given.
    const QString format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return dbfmt::FormatFloat(format, static_cast<double>(value.toLongLong()));
    return QString::number(value.toLongLong());
}

QString TFloatField::DefaultText(const QVariant &value, bool displayText) const
{
    const double v = value.toDouble();
    const QString format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return dbfmt::FormatFloat(format, v);
    // An explicit format wins over the money form. 1234.5 shows as "1,234.50" but is edited as
    // "1234.50", without the grouping comma.
    if (Currency)
        return dbfmt::FormatFloat(displayText ? QStringLiteral("#,##0.00") : QStringLiteral("0.00"), v);
    // With 15 significant digits the binary remainder of a sum disappears: 0.1 + 0.2 gives "0.3".
    return QString::number(v, 'g', Precision);
}

TCurrencyField::TCurrencyField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size,
                               TFieldKind kind)
    : TFloatField(dataSet, fieldName, dataType, size, kind)
{
    // This flag is all that sets the class apart from TFloatField.
    Currency = true;
}

void TBooleanField::SetDisplayValues(const QString &values)
{
    m_displayValues = values;
    DataSet()->LayoutChanged();
}

QString TBooleanField::DefaultText(const QVariant &value, bool displayText) const
{
    const QStringList parts = m_displayValues.split(QLatin1Char(';'));
    // A missing part falls back to its default: "Yes" alone gives "Yes" and "False".
    const QString yes = parts.value(0, QStringLiteral("True"));
    const QString no = parts.value(1, QStringLiteral("False"));
    (void)displayText;
    return value.toBool() ? yes : no;
}

QString TDateTimeField::DefaultText(const QVariant &value, bool displayText) const
{
    const QDateTime dt = value.toDateTime();
    const QString format = displayText ? DisplayFormat() : EditFormat();
    // The order of the tests matters: an explicit format first, then the declared type, and only
    // for full date-times the look at the value itself.
    if (!format.isEmpty())
        return dbfmt::FormatDateTime(format, dt);
    if (DataType() == ftDate)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (DataType() == ftTime)
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    // Day zero marks a time without a date, so 08:30 on that day reads "08:30:00". This test
    // precedes the midnight test, so midnight on day zero reads "00:00:00" and not as a date.
    if (dt.date() == dbfmt::DayZero())
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    // Midnight on any other day is shown as the date alone.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dbfmt::DateTimeToStorage(dt);
}

QString TBlobField::DefaultText(const QVariant &value, bool displayText) const
{
    // Binary content has no readable display form, so a placeholder stands for it; the edit text
    // is the bytes read as UTF-8.
    if (displayText)
        return QStringLiteral("(BLOB)");
    return QString::fromUtf8(value.toByteArray());
}

// Overrides the placeholder of the binary fields, so a memo shows its content when displayed as
// well.
QString TMemoField::DefaultText(const QVariant &value, bool /*displayText*/) const { return value.toString(); }

// Chooses the class by data type and hands ownership to the caller. Types that share a class, such
// as ftInteger and ftWord, still keep their own type in the field.
std::unique_ptr<TField> CreateField(TDataSet *dataSet, const QString &name, TFieldType type, int size, TFieldKind kind)
{
    switch (type) {
    case ftGuid:
        return std::make_unique<TGuidField>(dataSet, name, type, size, kind);
    case ftSmallint:
        return std::make_unique<TSmallintField>(dataSet, name, type, size, kind);
    case ftInteger:
    case ftWord:
        return std::make_unique<TIntegerField>(dataSet, name, type, size, kind);
    case ftLargeint:
        return std::make_unique<TLargeintField>(dataSet, name, type, size, kind);
    case ftAutoInc:
        return std::make_unique<TAutoIncField>(dataSet, name, type, size, kind);
    case ftBoolean:
        return std::make_unique<TBooleanField>(dataSet, name, type, size, kind);
    case ftFloat:
        return std::make_unique<TFloatField>(dataSet, name, type, size, kind);
    case ftCurrency:
        return std::make_unique<TCurrencyField>(dataSet, name, type, size, kind);
    case ftBCD:
        return std::make_unique<TBCDField>(dataSet, name, type, size, kind);
    case ftDate:
        return std::make_unique<TDateField>(dataSet, name, type, size, kind);
    case ftTime:
        return std::make_unique<TTimeField>(dataSet, name, type, size, kind);
    case ftDateTime:
        return std::make_unique<TDateTimeField>(dataSet, name, type, size, kind);
    case ftMemo:
        return std::make_unique<TMemoField>(dataSet, name, type, size, kind);
    case ftWideMemo:
        return std::make_unique<TWideMemoField>(dataSet, name, type, size, kind);
    case ftBlob:
    case ftBytes:
        return std::make_unique<TBlobField>(dataSet, name, type, size, kind);
    case ftGraphic:
        return std::make_unique<TGraphicField>(dataSet, name, type, size, kind);
    default:
        // Types without a class of their own become text fields; an unknown type is recorded as
        // ftString, so that the field counts as text afterwards.
        return std::make_unique<TStringField>(dataSet, name, type == ftUnknown ? ftString : type, size, kind);
    }
}

// ---- TFields -------------------------------------------------------------------------------------------------

TField *TFields::Fields(int index) const
{
    // Raises for -1 or for Count() itself; the check has to precede the cast to an unsigned index.
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("Field index %1 out of range.").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

// Ignores case and surrounding blanks; gives nullptr when no field has the name.
TField *TFields::FindField(const QString &name) const { return m_byName.value(name.trimmed().toLower(), nullptr); }

void TFields::Add(std::unique_ptr<TField> field)
{
    const QString key = field->FieldName().toLower();
    // The first field of a name keeps it; a later one with the same name is reachable by index
    // only.
    if (!m_byName.contains(key))
        m_byName.insert(key, field.get());
    // The name table holds plain pointers to objects owned here. They stay valid when the vector
    // grows, because only the owning pointers move.
    m_items.push_back(std::move(field));
}

void TFields::Clear()
{
    // The names go first, as they point into the objects destroyed next. Any TField pointer kept
    // elsewhere is invalid after this.
    m_byName.clear();
    m_items.clear();
}
