/*
 * Lets the user pick a row of a database table and takes the value of one field from it. The
 * constructor loads the table, passes it to the afterOpen callback, hands it to TqvValueTableModel
 * for the grid and selects the row that matches the field's present value. Typing in EditFind
 * moves the selection through Locate, and spbtnOkClick copies the chosen cell into the caller's
 * TqvSelField. PickTableFieldValue places the window, runs it and tells whether it was accepted.
 */
#include "ui/html/UfrmSelectFieldValue.h"

#include "platform/Exception.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace {
QPointer<TfrmSelectFieldValue> frmSelectFieldValue;
} // namespace

TfrmSelectFieldValue *FrmSelectFieldValue()
{
    return frmSelectFieldValue;
}

namespace {
// Shared by the layout margins, the window's size and the frame in paintEvent; if they differed,
// the child widgets would cover the frame or leave a gap beside it.
constexpr int kBorderWidth = 2;
} // namespace

// --- the model -----------------------------------------------------------------------------------

void TqvValueTableModel::SetTable(TqvValueTable table)
{
    beginResetModel();
    m_table = std::move(table);
    // Maps model columns to table columns, and is rebuilt inside the reset so that views never see
    // it out of step with the table. With the first and third of three columns visible it holds 0
    // and 2, so model column 1 shows table column 2.
    m_visible.clear();
    for (int i = 0; i < m_table.Columns.size(); ++i)
        if (m_table.Columns[i].Visible)
            m_visible.append(i);
    endResetModel();
}

int TqvValueTableModel::TableColumn(int modelColumn) const
{
    // A column outside the visible ones gives -1, which callers have to expect; headerData tests
    // for it before indexing Columns.
    return modelColumn >= 0 && modelColumn < m_visible.size() ? m_visible[modelColumn] : -1;
}

int TqvValueTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no child rows, so a valid parent gives 0; the model interface requires this
    // of tables.
    return parent.isValid() ? 0 : int(m_table.Rows.size());
}

int TqvValueTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant TqvValueTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_table.CellText(index.row(), TableColumn(index.column()));
}

QVariant TqvValueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The section counts visible columns only and must be translated before the table's column is
    // read. A column without a label shows its field name.
    const int column = TableColumn(section);
    if (column < 0)
        return {};
    const TqvValueColumn &c = m_table.Columns[column];
    return c.DisplayLabel.isEmpty() ? c.FieldName : c.DisplayLabel;
}

// --- the window ----------------------------------------------------------------------------------

TfrmSelectFieldValue::TfrmSelectFieldValue(QWidget *owner, TqvAfterOpen afterOpen, const QString &tableName,
                                           TqvSelField &field)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_field(field)
{
    setObjectName(QStringLiteral("frmSelectFieldValue"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    PanelTop = new TGradientPanel(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(27);
    PanelTop->SetParentBackground(false);
    PanelTop->SetqvGradientStartColor(clTeal);
    PanelTop->SetqvGradientEndColor(clSkyBlue);
    PanelTop->SetShowCaption(false);
    // Sends the panel's mouse presses through eventFilter, which lets the frameless window be
    // dragged.
    PanelTop->installEventFilter(this);
    auto *icon = new QLabel(PanelTop);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    ComboBoxField = new QComboBox(PanelTop);
    ComboBoxField->setObjectName(QStringLiteral("ComboBoxField"));
    ComboBoxField->setEditable(false);
    EditFind = new QLineEdit(PanelTop);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    spbtnOk = new TQvSpeedButton(PanelTop);
    spbtnOk->setObjectName(QStringLiteral("spbtnOk"));
    spbtnOk->setText(QStringLiteral("确认选择"));
    spbtnOk->SetFlat(true);
    spbtnOk->SetqvGradientColor(false);
    spbtnCancel = new TQvSpeedButton(PanelTop);
    spbtnCancel->setObjectName(QStringLiteral("spbtnCancel"));
    spbtnCancel->setText(QStringLiteral("取消"));
    spbtnCancel->SetFlat(true);
    spbtnCancel->SetqvGradientColor(false);
    auto *top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(4);
    top->addWidget(icon);
    top->addWidget(ComboBoxField);
    top->addWidget(EditFind, 1);
    top->addWidget(spbtnOk);
    top->addWidget(spbtnCancel);

    m_model = new TqvValueTableModel(this);
    DBGridEh = new QTableView(this);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->setModel(m_model);
    DBGridEh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh->verticalHeader()->setDefaultSectionSize(20);
    DBGridEh->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(int(Qt::TextWordWrap)));
    QPalette gridPalette = DBGridEh->palette();
    gridPalette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    DBGridEh->setPalette(gridPalette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth); // the window's border
    layout->setSpacing(0);
    layout->addWidget(PanelTop);
    layout->addWidget(DBGridEh, 1);
    resize(621 + 2 * kBorderWidth, 224 + 2 * kBorderWidth);

    connect(spbtnOk, &TQvSpeedButton::clicked, this, &TfrmSelectFieldValue::spbtnOkClick);
    connect(spbtnCancel, &TQvSpeedButton::clicked, this, &QDialog::reject);
    connect(DBGridEh, &QTableView::doubleClicked, this, [this] { spbtnOkClick(); });
    connect(EditFind, &QLineEdit::textChanged, this, &TfrmSelectFieldValue::EditFindChange);

    // Open the table. The table and field names come from program code; anything else is refused
    // before it could reach a statement.
    if (!qvpickers::IsPlainName(tableName))
        throw Exception(tableName + QStringLiteral(" is not a table name."));
    if (!qvpickers::IsPlainName(field.FieldName))
        throw Exception(field.FieldName + QStringLiteral(" not exist!"));
    TqvValueTable table;
    // Both names are joined into the statement as text, so the two name checks above must stay
    // ahead of this line. Without a loader the table stays as constructed and goes on to the same
    // column check.
    if (const TqvValueTableLoader loader = qvpickers::ValueTableLoader())
        table = loader(QStringLiteral(" select * from ") + tableName + QStringLiteral(" Order By ") + field.FieldName);
    if (afterOpen)
        afterOpen(table);
    // Checked after the callback, so the test applies to the table as the callback left it.
    if (table.FindColumn(field.FieldName) < 0)
        throw Exception(field.FieldName + QStringLiteral(" not exist!"));
    // The local table is moved from here on; later code reads the data through m_model->Table().
    m_model->SetTable(std::move(table));
    FillFieldCombo();
    // The first row is the fallback: Locate leaves the selection alone when no cell begins with
    // the present value.
    if (m_model->rowCount() > 0)
        DBGridEh->selectRow(0);
    Locate(field.FieldName, field.Value.toString());
    DBGridEh->setFocus();
}

TfrmSelectFieldValue::~TfrmSelectFieldValue()
{
    // The comparison keeps a form that is not the registered one from clearing the pointer to
    // another.
    if (frmSelectFieldValue == this)
        frmSelectFieldValue = nullptr;
}

void TfrmSelectFieldValue::FillFieldCombo()
{
    ComboBoxField->clear();
    // The entry shows the label but carries the field name as its data, which EditFindChange
    // passes to Locate.
    ComboBoxField->addItem(m_field.DisplayLabel.isEmpty() ? m_field.FieldName : m_field.DisplayLabel,
                           m_field.FieldName);
    ComboBoxField->setCurrentIndex(0);
}

int TfrmSelectFieldValue::CurrentRow() const
{
    const QModelIndex current = DBGridEh->currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool TfrmSelectFieldValue::Locate(const QString &fieldName, const QString &text)
{
    const TqvValueTable &table = m_model->Table();
    // Looked up among the table's own columns rather than the model's, so a field in a hidden
    // column can be found too.
    const int column = table.FindColumn(fieldName);
    if (column < 0)
        return false;
    for (int row = 0; row < table.Rows.size(); ++row) {
        const QVariantList &values = table.Rows[row];
        // A row may hold fewer values than there are columns; the missing cell counts as empty
        // text.
        const QString cell = column < values.size() ? values[column].toString() : QString();
        // Takes the first row in table order that begins with the text, whatever the case: "b1"
        // against "A1", "B10", "B12" selects "B10". Without a match the selection stays where it
        // was.
        if (cell.startsWith(text, Qt::CaseInsensitive)) {
            DBGridEh->selectRow(row);
            DBGridEh->scrollTo(m_model->index(row, 0));
            return true;
        }
    }
    return false;
}

void TfrmSelectFieldValue::EditFindChange()
{
    // Without rows or a chosen field there is nothing to search, and the typed text has no effect.
    if (m_model->rowCount() == 0 || ComboBoxField->currentIndex() < 0)
        return;
    Locate(ComboBoxField->currentData().toString(), EditFind->text());
}

void TfrmSelectFieldValue::spbtnOkClick()
{
    const int row = CurrentRow();
    const TqvValueTable &table = m_model->Table();
    const int column = table.FindColumn(m_field.FieldName);
    // The row is checked against the table and the column against -1 before either is used as an
    // index. A row too short to hold the column gives a null value.
    if (row >= 0 && row < table.Rows.size() && column >= 0) {
        const QVariantList &values = table.Rows[row];
        m_field.Value = column < values.size() ? values[column] : QVariant();
    }
    accept();
}

bool TfrmSelectFieldValue::eventFilter(QObject *watched, QEvent *event)
{
    // The title panel drags the window.
    if (watched == PanelTop && event->type() == QEvent::MouseButtonPress) {
        // The system move needs the native window, and windowHandle() is null until that has been
        // created.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        // The press is not consumed, so the panel still handles it as usual.
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelectFieldValue::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A raised frame as wide as the window's border.
    QPainter p(this);
    QRect r = rect();
    Frame3D(p, r, clBtnFace, clBtnShadow, kBorderWidth);
}

bool PickTableFieldValue(QWidget *owner, TqvSelField &field, const QString &tableName, QPoint point,
                         TqvAfterOpen afterOpen)
{
    if (tableName.isEmpty())
        throw Exception(QStringLiteral("Please select srcTblName."));
    std::unique_ptr<TfrmSelectFieldValue> form;
    if (!frmSelectFieldValue) {
        // The constructor raises for a bad name or a missing field. The pointer is set only after
        // it returns, so a failed attempt leaves no window registered.
        form = std::make_unique<TfrmSelectFieldValue>(owner, std::move(afterOpen), tableName, field);
        frmSelectFieldValue = form.get();
    }
    qvpickers::FitFormToWorkArea(frmSelectFieldValue, point);
    const int result = frmSelectFieldValue->exec();
    // Destroys the window if this call created it; the destructor then clears frmSelectFieldValue.
    // The form refers to the caller's field, so it must not outlive the call.
    form.reset();
    return result == QDialog::Accepted;
}
