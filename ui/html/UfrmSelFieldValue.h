#pragma once
// The batch setter: one value for a field, which the caller then writes into every selected row of a
// grid (room board, room settings and similar lists use it for batch changes). The value goes into the
// current record's field (TqvBatchField); the pick list depends on the field's name.
#include "ui/html/UqvPickerSources.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TfrmSelFieldValue : public QDialog {
    Q_OBJECT
public:
    TfrmSelFieldValue(QWidget *owner, TqvBatchField &field);
    ~TfrmSelFieldValue() override;

    // The kind of list the field gets.
    enum TListKind { lkTaxKind, lkTariffCode, lkRoomGrade, lkDepartment, lkSettlementUnit, lkSettlementStyle, lkNone };
    static TListKind ListKindOf(const QString &fieldName);

    QLabel *lblFieldCaption = nullptr;
    QComboBox *DBComboBox = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // Writes the combo's choice into the field (what leaving the combo does).
    void PostComboValue();
    void btnOkClick();
    void btnCancelClick();

private:
    TqvBatchField &m_field;
    TListKind m_kind = lkNone;
};

// The window while it exists; null otherwise.
TfrmSelFieldValue *FrmSelFieldValue();

// Asks for the value, in a window at the screen point of the field's cell; true (the value in the
// current record's field) unless cancelled, in which case the record's edit is cancelled.
bool SelectFieldValueForRecords(QWidget *owner, TqvBatchField &field, QPoint cellPoint);
