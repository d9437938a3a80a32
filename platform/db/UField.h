#pragma once
// Fields of a data set: one TField per column (or calculated column), reading and writing the value of
// the data set's current record, with the display settings that grids and labels use.
// They are one unit with their data set: the definitions are in UDataSet.cpp.
//
// Value forms inside a field (whatever the back end stores): text kinds QString, integer kinds
// qlonglong, floating and currency kinds double (currency rounded to 4 places), booleans bool,
// date/time kinds QDateTime (a time alone falls on day zero 1899-12-30), binary kinds QByteArray;
// NULL is an invalid QVariant. SQLite's "yyyy-MM-dd HH:mm:ss" texts and 0/1 booleans and PostgreSQL's
// timestamp(0), numeric(19,4) and boolean all read into these forms.
#include "platform/db/UDbCommon.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <memory>
#include <vector>

class TDataSet;

class TField {
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_kind; }
    bool Calculated() const { return m_kind == fkCalculated; }
    int Index() const { return m_index; }       // 0-based position among the data set's fields
    int FieldNo() const { return m_index + 1; } // 1-based
    int Size() const { return m_size; }
    bool IsBlob() const { return IsBlobType(m_dataType); }
    bool AutoIncrement() const { return m_dataType == ftAutoInc; }
    // The characters a text field's column holds (its declared length, UDeclaredLengths.h); 0: no limit.
    int TextLimit() const { return m_kind == fkData && IsStringType(m_dataType) && m_size > 0 ? m_size : 0; }

    // Display settings (a change tells the data set's views to redraw).
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    // The name the operator reads for the field in messages (the data layer's and the rows' own checks): the
    // title a view of its data set gives it (a grid column's own title), else its display label, else its field
    // name; a two-level title "A|B" reads "A B".
    QString Caption() const;
    int DisplayWidth() const; // in characters
    void SetDisplayWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    TAlignment Alignment() const { return m_alignmentSet ? m_alignment : DefaultAlignment(); }
    void SetAlignment(TAlignment alignment);
    // Number and date-time pictures (see dbfmt::FormatFloat / FormatDateTime); empty = the default text.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format);
    int Tag = 0;

    // Events. OnGetText fills the text for display (DisplayText true) or editing; OnSetText takes typed
    // text; OnValidate runs before a new value is stored (raise to refuse it); OnChange after.
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    // The value of the current record.
    QVariant Value() const;
    void SetValue(const QVariant &value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant &value) { SetValue(value); }
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value before the pending edit (the current value in browse state, NULL for a new record).
    QVariant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString &value);
    int AsInteger() const;
    qint64 AsLargeInt() const;
    void SetAsInteger(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    double AsCurrency() const; // rounded to 4 places
    void SetAsCurrency(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDateTime AsDateTime() const; // invalid for NULL
    void SetAsDateTime(const QDateTime &value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &value);

    // Texts through OnGetText when assigned, else the field's own formatting.
    QString DisplayText() const;
    QString Text() const;              // the edit text
    void SetText(const QString &text); // through OnSetText when assigned, else SetAsString

    // True when the field may be written (data set editable, field not read-only).
    bool CanModify() const;

protected:
    // The field's own text when no OnGetText handler is assigned.
    virtual QString DefaultText(const QVariant &value, bool displayText) const;
    virtual TAlignment DefaultAlignment() const { return taLeftJustify; }
    virtual int DefaultDisplayWidth() const;
    QVariant Convert(const QVariant &value) const; // to this field's value form; raises when impossible

private:
    friend class TDataSet;
    TDataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    TFieldKind m_kind;
    int m_index = 0;
    QString m_displayLabel;
    int m_displayWidth = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_alignmentSet = false;
    TAlignment m_alignment = taLeftJustify;
    QString m_displayFormat;
    QString m_editFormat;
    mutable bool m_inGetText = false;
};

class TStringField : public TField {
public:
    using TField::TField;
};
class TGuidField : public TStringField {
public:
    using TStringField::TStringField;
};
class TNumericField : public TField {
public:
    using TField::TField;

protected:
    TAlignment DefaultAlignment() const override { return taRightJustify; }
};
class TIntegerField : public TNumericField {
public:
    using TNumericField::TNumericField;

protected:
    QString DefaultText(const QVariant &value, bool displayText) const override;
};
class TSmallintField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
};
class TLargeintField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
};
class TAutoIncField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
};
class TFloatField : public TNumericField {
public:
    using TNumericField::TNumericField;
    bool Currency = false; // shows and edits as money
    int Precision = 15;

protected:
    QString DefaultText(const QVariant &value, bool displayText) const override;
};
class TCurrencyField : public TFloatField {
public:
    TCurrencyField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind);
};
class TBCDField : public TFloatField {
public:
    using TFloatField::TFloatField;
};
class TBooleanField : public TField {
public:
    using TField::TField;
    // "true text;false text" for the default display ("True;False").
    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &values);

protected:
    QString DefaultText(const QVariant &value, bool displayText) const override;

private:
    QString m_displayValues = QStringLiteral("True;False");
};
class TDateTimeField : public TField {
public:
    using TField::TField;

protected:
    QString DefaultText(const QVariant &value, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 19; }
};
class TDateField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
};
class TTimeField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
};
class TBlobField : public TField {
public:
    using TField::TField;

protected:
    QString DefaultText(const QVariant &value, bool displayText) const override;
};
class TGraphicField : public TBlobField {
public:
    using TBlobField::TBlobField;
};
// A long text; its text is its content.
class TMemoField : public TBlobField {
public:
    using TBlobField::TBlobField;

protected:
    QString DefaultText(const QVariant &value, bool displayText) const override;
};
class TWideMemoField : public TMemoField {
public:
    using TMemoField::TMemoField;
};

// Makes the field object of a kind.
std::unique_ptr<TField> CreateField(TDataSet *dataSet, const QString &name, TFieldType type, int size, TFieldKind kind);

// The fields of a data set, in column order (calculated fields last).
class TFields {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TField *Fields(int index) const;
    TField *operator[](int index) const { return Fields(index); }
    TField *FindField(const QString &name) const; // ignoring case
    std::vector<std::unique_ptr<TField>>::const_iterator begin() const { return m_items.begin(); }
    std::vector<std::unique_ptr<TField>>::const_iterator end() const { return m_items.end(); }

private:
    friend class TDataSet;
    void Add(std::unique_ptr<TField> field);
    void Clear();
    std::vector<std::unique_ptr<TField>> m_items;
    QHash<QString, TField *> m_byName; // lower-case name
};
