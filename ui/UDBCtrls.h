#pragma once
// Data-aware controls: each shows one field (DataSource + DataField) of the data set's current record
// and follows it through a TFieldDataLink: moving, opening, closing, post and cancel show the field again.
// Typing (or picking, clicking) puts the data set into edit state first (the source's AutoEdit; a
// read-only control, field or data set refuses the key) and writes the field as the control changes;
// a text the field cannot take yet stays pending and is written when the data set posts or the control
// loses the focus, where a refusal is reported.
//
//  - TDBEdit (line edit): the field's edit text while focused, its display text otherwise.
//  - TDBMemo (plain multi-line text).
//  - TDBComboBox: the field's text with a list of texts to pick (Items); csDropDown lets the user type.
//  - TDBLookupComboBox: the field holds a key; the list comes from ListSource (KeyField, ListField).
//    The box shows the list field of the row whose key equals the field's value and stores the chosen
//    row's key.
//  - TDBCheckBox: checked when the field's text equals ValueChecked (for boolean fields: true);
//    unchecked for ValueUnchecked (false); grey for anything else (NULL) when AllowGrayed.
//  - TDBText (label): the field's display text.
//
// Failures inside a control's event handling (a refused edit, a failed post) go to the data-error
// handler: SetDataErrorHandler installs the application's (its exception box); the default shows a
// warning box that does not wait.
#include "platform/db/UDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>
#include <algorithm>
#include <functional>

// Keeps what is typed or pasted into a line edit within a number of characters (a text field's column
// length, TField::TextLimit): the characters beyond it are not taken, as with QLineEdit's maximum length.
// A text the program shows is never cut: one put in by setText (which leaves the edit nothing to undo) is
// taken whole, as is one announced through Allow with its length, and a text longer already (a value stored
// before its column kept a length) may be shortened but not lengthened; a text the control offers itself (a
// combo box's entry, Offered) is taken whole.
class TqvTextLengthLimit : public QValidator {
    Q_OBJECT
public:
    explicit TqvTextLengthLimit(QLineEdit *edit);
    int Limit() const { return m_limit; }
    void SetLimit(int limit) { m_limit = limit; } // 0: no limit
    void Allow(int length) { m_shown = std::max(m_shown, length); }
    std::function<bool(const QString &text)> Offered;
    State validate(QString &input, int &pos) const override;

private:
    int m_limit = 0;
    int m_shown = 0; // the length of the edit's text before the change being checked
};

// Limits the line edit to `limit` characters typed through its TqvTextLengthLimit (made on first use; 0
// lifts the limit) and returns it; null for none, or when the edit has a validator of another kind (it keeps
// that one, unlimited).
TqvTextLengthLimit *LimitTypedText(QLineEdit *edit, int limit);

// The same for a plain-text box: what is typed or pasted beyond `limit` characters (the characters just put in
// end at the cursor) is taken out again. A text the program puts in (setPlainText) stays whole, and a text
// longer than the limit (a value stored before its column kept a length) may be shortened but not
// lengthened. Made on first use, a later call changes the limit (0 lifts it).
class TqvMemoLengthLimit : public QObject {
    Q_OBJECT
public:
    explicit TqvMemoLengthLimit(QPlainTextEdit *memo);
    int Limit() const { return m_limit; }
    void SetLimit(int limit) { m_limit = limit; }

private:
    void Changed();
    QPlainTextEdit *m_memo;
    int m_limit = 0;
    int m_shown = 0; // the length of the box's text before the change being checked
};
TqvMemoLengthLimit *LimitTypedText(QPlainTextEdit *memo, int limit);

using TDataErrorHandler = std::function<void(QWidget *control, const std::exception &e)>;
void SetDataErrorHandler(TDataErrorHandler handler);
void ReportDataError(QWidget *control, const std::exception &e);

// The link of a control to one field.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TField *Field() const { return m_field; }
    bool ReadOnly = false;
    // The control may change the field (a field, not read-only, a data set that can be changed).
    bool CanModify() const;
    bool Editing() const;
    // Puts the data set into edit state (through the source's AutoEdit); true when it is editing now.
    bool Edit();
    // The control holds a change the field has not taken yet.
    bool IsModified() const { return m_modified; }
    void Modified() { m_modified = true; }
    void Taken() { m_modified = false; } // the field took the control's change
    void Reset();                        // forgets a pending change and shows the field again
    // Writes a pending change into the field (through OnUpdateData).
    void UpdateRecord();
    // While set, the link's own field changes do not ask the control to show the field again.
    bool Writing = false;

    std::function<void()> OnActiveChange;
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void LayoutChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void Resolve();
    QString m_fieldName;
    TField *m_field = nullptr;
    bool m_modified = false;
};

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly; }
    void SetReadOnly(bool readOnly);
    TFieldDataLink &DataLink() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowField();
    void UserEdited(const QString &text);
    TFieldDataLink m_link;
};

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly; }
    void SetReadOnly(bool readOnly);
    TFieldDataLink &DataLink() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void ShowField();
    void UserEdited();
    TFieldDataLink m_link;
    bool m_showing = false;
    int m_shownLength = 0; // the text's length before the change being taken
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly; }
    void SetReadOnly(bool readOnly) { m_link.ReadOnly = readOnly; }
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    QStringList Items() const;
    void SetItems(const QStringList &items);
    QString Text() const { return currentText(); }
    TFieldDataLink &DataLink() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showPopup() override;

private:
    void ShowField();
    void ShowBeginning();
    void Picked(int index);
    void Typed(const QString &text);
    TFieldDataLink m_link;
    TComboBoxStyle m_style = csDropDown;
    bool m_showing = false;
};

class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly; }
    void SetReadOnly(bool readOnly) { m_link.ReadOnly = readOnly; }
    // The rows to pick from; KeyField: their field(s) stored in DataField; ListField: the text shown
    // (';'-separated fields: the first is shown).
    TDataSource *ListSource() const;
    void SetListSource(TDataSource *source);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &name);
    QString ListField() const { return m_listField; }
    void SetListField(const QString &names);
    // The key shown (NULL when none); setting it picks the row, as the user does.
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);
    QString Text() const { return currentText(); }
    TFieldDataLink &DataLink() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showPopup() override;

private:
    class ListLink;
    void LoadList();
    void ShowField();
    void Picked(int index);
    int IndexOfKey(const QVariant &key) const;
    TFieldDataLink m_link;
    std::unique_ptr<ListLink> m_listLink;
    QString m_keyField;
    QString m_listField;
    QVariantList m_keys;
    bool m_showing = false;
};

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly; }
    void SetReadOnly(bool readOnly) { m_link.ReadOnly = readOnly; }
    // Texts of the checked and unchecked states (several separated by ';': the first is stored).
    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &value);
    bool AllowGrayed = false;
    TFieldDataLink &DataLink() { return m_link; }

protected:
    void nextCheckState() override;

private:
    void ShowField();
    Qt::CheckState StateOfField() const;
    TFieldDataLink m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
};

class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    TFieldDataLink &DataLink() { return m_link; }

private:
    void ShowField();
    TFieldDataLink m_link;
};
