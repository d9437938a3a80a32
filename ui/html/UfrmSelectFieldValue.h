#pragma once
// The table-value picker: one value of a column of a table, chosen from a grid of the whole table (the
// tariff settings pick a tariff code strDaiMa of FeiLvDaiMa for a cell). The rows come from the
// statement runner set with qvpickers::SetValueTableLoader.
#include "ui/UQvSpeedButton.h"
#include "ui/Ugradientpanel.h"
#include "ui/html/UqvPickerSources.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>

// The rows of the picker's table as a model of its visible columns.
class TqvValueTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TqvValueTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void SetTable(TqvValueTable table);
    const TqvValueTable &Table() const { return m_table; }
    // The table column behind a model column.
    int TableColumn(int modelColumn) const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TqvValueTable m_table;
    QList<int> m_visible;
};

class TfrmSelectFieldValue : public QDialog {
    Q_OBJECT
public:
    // Opens " select * from <table> Order By <field> " and stands on the row whose column starts with
    // the given value (ignoring case), else on the first row. Raises "<field> not exist!" when the table
    // has no such column.
    TfrmSelectFieldValue(QWidget *owner, TqvAfterOpen afterOpen, const QString &tableName, TqvSelField &field);
    ~TfrmSelectFieldValue() override;

    // The row the grid stands on (-1 for none).
    int CurrentRow() const;
    // Moves to the first row whose column starts with the text, ignoring case; false when none does.
    bool Locate(const QString &fieldName, const QString &text);

    TGradientPanel *PanelTop = nullptr;
    QComboBox *ComboBoxField = nullptr;
    QLineEdit *EditFind = nullptr;
    TQvSpeedButton *spbtnOk = nullptr;
    TQvSpeedButton *spbtnCancel = nullptr;
    QTableView *DBGridEh = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillFieldCombo();
    void EditFindChange();
    void spbtnOkClick();

    TqvSelField &m_field;
    TqvValueTableModel *m_model = nullptr;
};

// The window while it exists; null otherwise.
TfrmSelectFieldValue *FrmSelectFieldValue();

// Asks for one value of the field's column of the table, in a window at the screen point; true and the
// value in field.Value when one was chosen. Raises "Please select srcTblName." for an empty table name.
bool PickTableFieldValue(QWidget *owner, TqvSelField &field, const QString &tableName, QPoint point,
                         TqvAfterOpen afterOpen = {});
