/*
 * Edits the coefficients by weekday, by date and by time band in one modal dialog with a grid on
 * each tab. Tables, sources, grids and tabs share the index order 0, 1, 2, on which ActiveGrid()
 * and ActiveTable() depend. The start and end times are filled by a picker, opened from the cell's
 * button or by typing in the cell. However the dialog is ended, done() runs: it stores pending
 * rows, and only when all are accepted does it close the tables, ask for a reload of the settings
 * and let the dialog go.
 */
#include "rating/forms/UfrmYouHuiSheZhi.h"

#include "core/UqvSubsystemLinks.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/URatingDataSets.h"
#include "rating/forms/ui_UfrmYouHuiSheZhi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The columns of the three coefficient pages (titled by their fields, labelled when the tables open).
constexpr TqvColumnSpec kWeekdayColumns[] = {{"AreaCode"}, {"Week"}, {"QSSJ"}, {"ZZSJ"}, {"XiShu"}};
constexpr TqvColumnSpec kDateColumns[] = {{"AreaCode"}, {"Yue"}, {"Ri"}, {"QSSJ"}, {"ZZSJ"}, {"XiShu"}};
constexpr TqvColumnSpec kDiscountPeriodColumns[] = {{"AreaCode"}, {"QSSJ"}, {"ZZSJ"}, {"XiShu"}};

// A null field is accepted and gives false, so callers can pass the grid's selected field
// unchecked. Case is ignored in the names.
bool IsTimeField(const TField *f)
{
    return f && (f->FieldName().compare(QLatin1String("QSSJ"), Qt::CaseInsensitive) == 0 ||
                 f->FieldName().compare(QLatin1String("ZZSJ"), Qt::CaseInsensitive) == 0);
}

// The time picker: the field's time as "HH:mm:ss", captioned by the field's label.
bool PickTimeDialog(QWidget *owner, const QString &caption, QTime &time, QPoint at)
{
    QDialog d(owner);
    d.setObjectName(QStringLiteral("frmSelTime"));
    d.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&d);
    // The field may be blank or unreadable, which arrives here as an invalid time; the editor then
    // starts at 00:00:00.
    auto *edit = new QTimeEdit(time.isValid() ? time : QTime(0, 0), &d);
    edit->setObjectName(QStringLiteral("DateTimePicker1"));
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    d.move(at);
    // On cancel the caller's time stays untouched.
    if (d.exec() != QDialog::Accepted)
        return false;
    time = edit->time();
    return true;
}

} // namespace

TfrmYouHuiSheZhi::TfrmYouHuiSheZhi(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmYouHuiSheZhi>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // This order sets the index for the rest of the class: entry 1 is the date table, shown in
    // DBGridRiQi and returned by ActiveTable() on the second tab.
    const TCoefficientTable kinds[] = {TCoefficientTable::Weekday, TCoefficientTable::Date,
                                       TCoefficientTable::TimeBand};
    for (size_t i = 0; i < m_tables.size(); ++i) {
        m_tables[i] = NewCoefficientTable(kinds[i]);
        m_sources[i] = std::make_unique<TDataSource>(m_tables[i].get());
    }
    struct Page {
        // The address of the member pointer, so that the loop below can store the new grid in it.
        TDBGridEh **grid;
        const char *name;
        QVBoxLayout *layout;
        TDataSource *source;
        TADOTable *table;
    };
    const Page pages[] = {{&DBGridXinQi, "DBGridXinQi", ui->gridTabXinQi, m_sources[0].get(), m_tables[0].get()},
                          {&DBGridRiQi, "DBGridRiQi", ui->gridTabRiQi, m_sources[1].get(), m_tables[1].get()},
                          {&DBGridSjd, "DBGridSjd", ui->gridTabSjd, m_sources[2].get(), m_tables[2].get()}};
    for (const Page &p : pages) {
        auto *g = new TDBGridEh(this);
        g->setObjectName(QLatin1String(p.name));
        g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                      dgRowLines | dgTabs | dgCancelOnExit);
        g->SetDataSource(p.source);
        p.layout->addWidget(g);
        *p.grid = g;
    }
    AddGridColumns(DBGridXinQi, kWeekdayColumns);
    AddGridColumns(DBGridRiQi, kDateColumns);
    AddGridColumns(DBGridSjd, kDiscountPeriodColumns);
    // This is a second loop because SetupCoefficientGrid() walks the grid's columns, which have
    // been added only just above.
    for (const Page &p : pages) {
        p.table->Open();
        SetupCoefficientGrid(*p.grid);
    }
    // The picker opens at the selected cell. CoefficientTimePicker() has made sure that a time
    // field is selected before it calls this.
    PickTime = [this](const QString &caption, QTime &time) {
        TDBGridEh *g = ActiveGrid();
        return PickTimeDialog(this, caption, time, GetFieldCellScreenPoint(g, g->SelectedField()));
    };
    ui->PageControl1->setCurrentIndex(0);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { SetupCoefficientGrid(ActiveGrid()); });
    BindButtons(this, {
                          {"btnAdd", "", "", [this](QWidget *) { AddClick(); }},
                          {"btnDelete", "", "", [this](QWidget *) { DeleteClick(); }},
                          {"btnSaveClose", "", "", [this](QWidget *) { accept(); }},
                      });
}

TfrmYouHuiSheZhi::~TfrmYouHuiSheZhi()
{
    // The grids go with the dialog's children, after its tables and sources.
    for (TDBGridEh *g : {DBGridXinQi, DBGridRiQi, DBGridSjd})
        g->SetDataSource(nullptr);
}

TDBGridEh *TfrmYouHuiSheZhi::ActiveGrid() const
{
    switch (ui->PageControl1->currentIndex()) {
    case 0:
        return DBGridXinQi;
    case 1:
        return DBGridRiQi;
    default:
        return DBGridSjd;
    }
}

TADOTable *TfrmYouHuiSheZhi::ActiveTable() const
{
    // QTabWidget gives -1 when it has no page; the clamp turns that into 0 and keeps the index
    // inside the array.
    return m_tables[static_cast<size_t>(std::clamp(ui->PageControl1->currentIndex(), 0, 2))].get();
}

void TfrmYouHuiSheZhi::SetupCoefficientGrid(TDBGridEh *grid)
{
    for (const auto &c : grid->Columns())
        if (c->FieldName().compare(QLatin1String("QSSJ"), Qt::CaseInsensitive) == 0 ||
            c->FieldName().compare(QLatin1String("ZZSJ"), Qt::CaseInsensitive) == 0)
            c->ButtonStyle = cbsEllipsis;
    grid->OnEditButtonClick = [this](TDBGridEh *) { CoefficientTimePicker(); };
    // The setup runs again at each change of page. Taking the filter off first leaves it installed
    // once, however often a page is visited.
    grid->removeEventFilter(this);
    grid->installEventFilter(this);
}

bool TfrmYouHuiSheZhi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == ActiveGrid()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A printable key such as 7 opens the picker and goes no further. Keys without printable
        // text, such as Tab or the arrows, reach the grid as usual.
        if (IsTimeField(ActiveGrid()->SelectedField()) && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            CoefficientTimePicker(); // times are picked, never typed
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmYouHuiSheZhi::CoefficientTimePicker()
{
    TDBGridEh *g = ActiveGrid();
    TField *f = g->SelectedField();
    if (!IsTimeField(f) || !PickTime)
        return;
    // The format also reads single digits: 8:5:0 is understood here and written back below as
    // 08:05:00. Text that does not parse gives an invalid time, which the picker accepts.
    QTime time = QTime::fromString(f->AsString().trimmed(), QStringLiteral("H:m:s"));
    if (!PickTime(f->DisplayLabel(), time))
        return;
    TDataSet *ds = f->DataSet();
    // A field can be set only while its row is being edited or added. A row already in that state
    // keeps it, and a cancelled picker has returned before this, so it does not start an edit.
    if (!DataSetEditing(ds))
        ds->Edit();
    f->SetAsString(QString::asprintf("%02i:%02i:%02i", time.hour(), time.minute(), time.second()));
}

void TfrmYouHuiSheZhi::AddClick()
{
    AppendGridRow(ActiveGrid()); // a row being typed is stored first
}

void TfrmYouHuiSheZhi::DeleteClick()
{
    TADOTable *t = ActiveTable();
    if (!QvAsk(QStringLiteral("确认删除该记录吗？"), TqvMsgButtons::OkCancel))
        return;
    // With no row there is nothing to delete, even after the question was confirmed.
    if (t->IsEmpty())
        return;
    // A row still being added is not in the table yet, so cancelling is enough to drop it; a
    // stored row needs Delete().
    if (t->State() == dsInsert)
        t->Cancel();
    else
        t->Delete();
}

// QDialog sends accept() and reject() alike through here, so Esc and the close box also store
// pending rows, just as the save button does.
void TfrmYouHuiSheZhi::done(int result)
{
    for (int i = 0; i < 3; ++i) {
        TADOTable *t = m_tables[static_cast<size_t>(i)].get();
        if (DataSetEditing(t)) {
            // Pages are posted in order and a refusal stops the loop. If page 0 is stored and page
            // 1 refused, the dialog stays open on page 1, page 2 has not been tried, and the next
            // attempt finds nothing pending on page 0.
            const bool posted = RunTelling(
                this,
                [&] {
                    // The guard sits inside the guarded call, so the refused page is brought to
                    // the front while the exception is on its way out.
                    TqvOnFailure showPage([&] { ui->PageControl1->setCurrentIndex(i); });
                    t->Post();
                },
                TqvMsgIcon::Information);
            if (!posted)
                return; // stays open on the refused row, its page shown
        }
    }
    // From here on the dialog does close. The grids let go of their sources before the tables are
    // closed under them.
    for (TDBGridEh *g : {DBGridXinQi, DBGridRiQi, DBGridSjd})
        g->SetDataSource(nullptr);
    for (const auto &t : m_tables)
        t->Close();
    // The reload comes after the last post, so it can see the new coefficients. It runs even when
    // nothing was changed.
    SubsystemLinks().ReloadJfSettings();
    QDialog::done(result);
}

void ShowYouHuiSheZhi(QWidget *mainWindow)
{
    // The dialog lives on the stack and exec() blocks until done() lets it end, so it must not be
    // given WA_DeleteOnClose.
    TfrmYouHuiSheZhi form(mainWindow);
    form.exec();
}
