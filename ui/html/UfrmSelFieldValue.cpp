/*
 * Asks in a modal dialog for one value and writes it into a field of the current record. The
 * constructor chooses the pick list by the field's name and shows the present value;
 * PostComboValue carries the combo's choice into the field, after a change by the user and again
 * on OK. The field therefore changes while the dialog is still open, and
 * SelectFieldValueForRecords cancels the record's edit when the dialog is not accepted.
 */
#include "ui/html/UfrmSelFieldValue.h"

#include "ui/Udmimagelist.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {
// Set by SelectFieldValueForRecords, not by the constructor, so a form built directly is not found
// through FrmSelFieldValue.
QPointer<TfrmSelFieldValue> frmSelFieldValue;
} // namespace

TfrmSelFieldValue *FrmSelFieldValue()
{
    return frmSelFieldValue;
}

// Compares whole names without regard to case: "DEPT" gives lkDepartment, while "Dept2" gives
// lkNone and so an empty combo that takes typed text.
TfrmSelFieldValue::TListKind TfrmSelFieldValue::ListKindOf(const QString &fieldName)
{
    static const struct {
        const char *name;
        TListKind kind;
    } kKinds[] = {
        {"TaxKind", lkTaxKind}, {"strDaiMa", lkTariffCode},     {"kfDengJi", lkRoomGrade},
        {"Dept", lkDepartment}, {"jzDanWei", lkSettlementUnit}, {"jzStyle", lkSettlementStyle},
    };
    for (const auto &k : kKinds)
        if (fieldName.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.kind;
    return lkNone;
}

// The dialog keeps a reference to the field and writes through it, so the field must outlive the
// dialog.
TfrmSelFieldValue::TfrmSelFieldValue(QWidget *owner, TqvBatchField &field)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_field(field)
{
    setObjectName(QStringLiteral("frmSelFieldValue"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    lblFieldCaption = new QLabel(this);
    lblFieldCaption->setObjectName(QStringLiteral("lblFieldCaption"));
    DBComboBox = new QComboBox(this);
    DBComboBox->setObjectName(QStringLiteral("DBComboBox"));
    QPalette comboPalette = DBComboBox->palette();
    comboPalette.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80)); // navy
    comboPalette.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80));
    DBComboBox->setPalette(comboPalette);
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    if (dmImageList) {
        btnOk->setIcon(dmImageList->ImageListMenu16->Icon(45));
        btnCancel->setIcon(dmImageList->ImageListMenu16->Icon(42));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto *row = new QHBoxLayout();
    row->addWidget(lblFieldCaption);
    row->addWidget(DBComboBox, 1);
    layout->addLayout(row);
    layout->addStretch();
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(310, 104);

    setWindowTitle(QStringLiteral("批量设置:") + field.DisplayLabel());
    lblFieldCaption->setText(field.DisplayLabel());

    const auto lists = qvpickers::FieldValueLists();
    m_kind = ListKindOf(field.FieldName());
    QStringList items;
    // Stays true where typed text is allowed beside the list; tax kind, tariff code and settlement
    // style accept list entries only.
    bool freeText = true;
    switch (m_kind) {
    case lkTaxKind:
        items = lists->TaxKinds();
        freeText = false;
        break;
    case lkTariffCode:
        items = lists->TariffCodes();
        freeText = false;
        break;
    case lkRoomGrade:
        items = lists->RoomGrades();
        break;
    case lkDepartment:
        items = lists->Departments();
        break;
    case lkSettlementUnit:
        items = lists->SettlementUnits();
        break;
    case lkSettlementStyle:
        items = lists->SettlementStyles();
        freeText = false;
        break;
    case lkNone:
        break;
    }
    DBComboBox->setEditable(freeText);
    DBComboBox->addItems(items);
    // The combo shows the current record's value.
    if (m_kind == lkTaxKind) {
        // The tax kind is stored as the position in the list: a value of 2 selects the third
        // entry, and null selects nothing.
        const QVariant value = field.Value();
        DBComboBox->setCurrentIndex(value.isNull() ? -1 : value.toInt());
    } else if (freeText) {
        // Filling the combo selects its first entry. Clearing that selection also clears the edit
        // text, so the field's text has to be set afterwards.
        DBComboBox->setCurrentIndex(-1);
        DBComboBox->setEditText(field.Text());
    } else {
        // The match is exact, so spaces around a stored settlement style are removed first; a text
        // that is not in the list gives -1, no selection.
        const QString text = m_kind == lkSettlementStyle ? field.Text().trimmed() : field.Text();
        DBComboBox->setCurrentIndex(int(items.indexOf(text)));
    }
    // A combo that is not editable has no line edit, and lineEdit() would return null.
    if (freeText)
        connect(DBComboBox->lineEdit(), &QLineEdit::editingFinished, this, &TfrmSelFieldValue::PostComboValue);
    connect(DBComboBox, &QComboBox::activated, this, [this] { PostComboValue(); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelFieldValue::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelFieldValue::btnCancelClick);
}

TfrmSelFieldValue::~TfrmSelFieldValue()
{
    if (frmSelFieldValue == this)
        frmSelFieldValue = nullptr;
}

void TfrmSelFieldValue::PostComboValue()
{
    if (m_kind == lkTaxKind) {
        const int index = DBComboBox->currentIndex();
        m_field.SetValue(index < 0 ? QVariant() : QVariant(index));
        return;
    }
    // Writes only a different text, so an untouched value is not set again. A settlement style
    // stored with trailing spaces does differ from its list entry and is written back without
    // them.
    const QString text = DBComboBox->currentText();
    if (text != m_field.Text())
        m_field.SetValue(text);
}

void TfrmSelFieldValue::btnOkClick()
{
    // Moving the focus ends typing in the combo. The post that follows also covers a list-only
    // combo, which has no line edit to report the end of editing.
    btnOk->setFocus();
    PostComboValue();
    // Reads the field back after the post, so the check sees the stored value; a blank one keeps
    // the dialog open.
    if (m_field.Text().trimmed().isEmpty()) {
        g_BalloonHintMgr->ShowControlHint(DBComboBox, QString(),
                                          QStringLiteral("请输入\"%1\" 。 ").arg(m_field.DisplayLabel()));
        return;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("要将选择记录的字段 \"%1\" 批量设置为：%2 吗？")
                        .arg(m_field.DisplayLabel(), m_field.DisplayText()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("BatchConfirm"));
    // Answering No returns to the dialog with the value already in the field; cancelling the
    // dialog afterwards takes it back.
    if (ExecMessageBox(box) == QMessageBox::No)
        return;
    accept();
}

void TfrmSelFieldValue::btnCancelClick()
{
    if (m_field.IsEditing())
        m_field.Cancel();
    reject();
}

bool SelectFieldValueForRecords(QWidget *owner, TqvBatchField &field, QPoint cellPoint)
{
    auto form = std::make_unique<TfrmSelFieldValue>(owner, field);
    frmSelFieldValue = form.get();
    qvpickers::FitFormToWorkArea(form.get(), cellPoint);
    const int result = form->exec();
    QCoreApplication::processEvents();
    form.reset();
    frmSelFieldValue = nullptr;
    // Closing by the title bar or Escape does not pass through btnCancelClick, so the edit is
    // cancelled here; IsEditing avoids a second cancel after the button.
    if (result != QDialog::Accepted && field.IsEditing())
        field.Cancel();
    return result == QDialog::Accepted;
}
