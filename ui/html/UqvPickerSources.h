#pragma once
// What the three pickers (report date, table value, batch field value) need from the rest of the
// program, as small interfaces that the composition root wires to the data-set layer and the services:
// the server clock, the rows of a table, the current record's field of a grid, and the pick lists of
// the batch setter. Nothing here touches a database itself.
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class TField;

class QWidget;

// The value a picker asks for: field name, display label and the value (given and chosen).
struct TqvSelField {
    QString FieldName;
    QString DisplayLabel;
    QVariant Value;
};

// One column of a value table: its field name, the grid title, whether the grid shows it, and how a
// value is shown (the plain text of the value when not set).
struct TqvValueColumn {
    QString FieldName;
    QString DisplayLabel;
    bool Visible = true;
    std::function<QString(const QVariant &)> DisplayText;
};

// The rows of a table as the table-value picker shows them.
struct TqvValueTable {
    QList<TqvValueColumn> Columns;
    QList<QVariantList> Rows;
    // The column of that field name, compared ignoring case; -1 when none.
    int FindColumn(const QString &fieldName) const;
    QString CellText(int row, int column) const;
};

// Runs a select statement and answers its rows: the data-set layer stands behind it. The table-value
// picker gives it " select * from <table> Order By <field> ".
using TqvValueTableLoader = std::function<TqvValueTable(const QString &sql)>;
// The caller's AfterOpen handler: gives the columns the caller's labels, formats and visibility.
using TqvAfterOpen = std::function<void(TqvValueTable &)>;

// The current record's field of a grid, as the batch setter edits it.
class TqvBatchField {
public:
    virtual ~TqvBatchField() = default;
    virtual QString FieldName() const = 0;
    virtual QString DisplayLabel() const = 0;
    virtual QVariant Value() const = 0;
    virtual QString Text() const = 0;        // the value as text
    virtual QString DisplayText() const = 0; // the value as the grid shows it
    // Writes the value into the current record (which goes into edit state).
    virtual void SetValue(const QVariant &value) = 0;
    // The record is being inserted or edited.
    virtual bool IsEditing() const = 0;
    // Cancels the current record's edit.
    virtual void Cancel() = 0;
};

// A data set's field as the batch setter edits it.
class TqvDataFieldBatch : public TqvBatchField {
public:
    explicit TqvDataFieldBatch(TField *field) : m_field(field) {}
    QString FieldName() const override;
    QString DisplayLabel() const override;
    QVariant Value() const override;
    QString Text() const override;
    QString DisplayText() const override;
    void SetValue(const QVariant &value) override;
    bool IsEditing() const override;
    void Cancel() override;

private:
    TField *m_field;
};

// The pick lists of the batch setter.
class TqvFieldValueLists {
public:
    virtual ~TqvFieldValueLists() = default;
    virtual QStringList TaxKinds() const { return {}; }         // tax-kind names 0 and 1
    virtual QStringList TariffCodes() const { return {}; }      // strDaiMa of FeiLvDaiMa, ordered
    virtual QStringList RoomGrades() const { return {}; }       // Kefangdengji of CommonOption
    virtual QStringList Departments() const { return {}; }      // department names
    virtual QStringList SettlementUnits() const { return {}; }  // jzDanWei of CommonOption
    virtual QStringList SettlementStyles() const { return {}; } // names of JzStyle, by Id
};

namespace qvpickers {
// The clock of "today" (the server time); the workstation clock until set.
void SetServerTimeSource(std::function<QDateTime()> source);
QDateTime ServerTime();
// The statement runner of the table-value picker; without one the picker shows no rows.
void SetValueTableLoader(TqvValueTableLoader loader);
TqvValueTableLoader ValueTableLoader();
// The pick lists of the batch setter; empty lists until set.
void SetFieldValueLists(std::shared_ptr<const TqvFieldValueLists> lists);
std::shared_ptr<const TqvFieldValueLists> FieldValueLists();
// Places a pop-up window with its top-left corner at the screen point, inside the work area: it opens
// above the point when it would reach below the work area, and is moved left to stay on the screen.
void FitFormToWorkArea(QWidget *form, QPoint point);
// A table or column name as program code writes them: a letter or "_", then letters, digits, "_".
bool IsPlainName(const QString &name);
} // namespace qvpickers
