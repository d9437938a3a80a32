/*
 * Turns an operator and a period chosen on screen into a filled work table and shows it sorted in
 * the grid. Input() reads the widgets into one condition record, Query() hands it to RunYYTTongJi
 * and opens a select on the table it names, and the print methods refuse while the result is
 * empty. Choosing an operator, clicking a period or editing a date or time closes the result, so a
 * new query has to come before the next print. The work-table manager, the options and the result
 * belong to the window and are shared by these steps.
 */
#include "rating/forms/UfrmYYTHuaFeiTongJi.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UYYTTongJi.h"
#include "rating/forms/UYYTRecordView.h"
#include "rating/forms/ui_UfrmYYTHuaFeiTongJi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QPointer>
#include <QRadioButton>
#include <vector>

namespace {
// The pointer clears itself when its window is deleted. A second window takes its place here while
// the first stays open.
QPointer<TfrmYYTHuaFeiTongJi> frmYYTHuaFeiTongJi; // the newest
}

TfrmYYTHuaFeiTongJi::TfrmYYTHuaFeiTongJi(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmYYTHuaFeiTongJi>()), m_tables(std::make_unique<TTmpTableMgr>()),
      m_option(std::make_unique<TDHCXOption>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    DBGridEh1 = NewYYTRecordGrid(this, ui->gridLayout, m_result);

    // One reading of the server's clock fills all the fields, so the dates and times agree even
    // when the window opens around midnight.
    const QDateTime now = dmConnect->GetServerTime();
    for (QDateEdit *d : {ui->DatePickerDangBan, ui->DatePickerDangRi, ui->DatePickerSpanFrom, ui->DatePickerSpanTo})
        d->setDate(now.date());
    ui->TimePickerFrom->setTime(now.time());
    ui->TimePickerTo->setTime(now.time());
    QStringList operators;
    FillOperatorNames(operators);
    // This entry has to stay first: Input() recognises "all operators" by index 0, not by the
    // text.
    ui->ComboBoxCZY->addItem(QStringLiteral("所有操作员"));
    ui->ComboBoxCZY->addItems(operators);
    ui->ComboBoxCZY->setCurrentIndex(0);

    // The signals are connected after the fields are filled. Earlier, setting a default date would
    // already have moved the choice to that date's radio button.
    connect(ui->ComboBoxCZY, &QComboBox::currentIndexChanged, this, &TfrmYYTHuaFeiTongJi::CloseResult);
    for (QRadioButton *r : {ui->RadioButtonDangBan, ui->RadioButtonDangRi, ui->RadioButtonDateSpan})
        connect(r, &QRadioButton::clicked, this, &TfrmYYTHuaFeiTongJi::CloseResult);
    const auto pickerOf = [this](QDateTimeEdit *picker, QRadioButton *radio) {
        // setChecked() does not emit clicked, so the connection on the radio button does not run
        // here and the picker closes the result itself.
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, radio] {
            radio->setChecked(true);
            CloseResult();
        });
        // eventFilter() reads this property back to find the radio button. Both sides have to use
        // QObject * as the stored type.
        picker->setProperty("radio", QVariant::fromValue<QObject *>(radio));
        picker->installEventFilter(this);
    };
    pickerOf(ui->DatePickerDangBan, ui->RadioButtonDangBan);
    pickerOf(ui->TimePickerFrom, ui->RadioButtonDangBan);
    pickerOf(ui->TimePickerTo, ui->RadioButtonDangBan);
    pickerOf(ui->DatePickerDangRi, ui->RadioButtonDangRi);
    pickerOf(ui->DatePickerSpanFrom, ui->RadioButtonDateSpan);
    pickerOf(ui->DatePickerSpanTo, ui->RadioButtonDateSpan);

    SetUpTabChain();

    BindButtons(this, {{"sbtnChaXun", "", "", [this](QWidget *) { Query(); }},
                       {"sbtnMingXi", "", "", [this](QWidget *) { PrintReceipt(); }},
                       {"sbtnTongJi", "", "", [this](QWidget *) { PrintSummary(); }},
                       {"sbtnClose", "", "", [this](QWidget *) { close(); }}});
    // The marker is set before the query because Input() takes the sort column from the grid. Each
    // title click sorts ascending, as the statement in Query() has no descending form.
    DBGridEh1->OnTitleClick = [this](TColumnEh *column) {
        column->Title.SetSortMarker(smUpEh);
        RunGuarded([this] { Query(); });
    };
    frmYYTHuaFeiTongJi = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

TfrmYYTHuaFeiTongJi::~TfrmYYTHuaFeiTongJi()
{
    DBGridEh1->SetDataSource(nullptr); // before the result goes
    // An exception leaving a destructor would end the program, so a failed drop is swallowed here.
    try {
        m_tables->DropAll();
    } catch (const std::exception &) {
        // the connection is gone; the work table goes with it
    }
}

void TfrmYYTHuaFeiTongJi::SetUpTabChain()
{
    // Tab goes from the operator to the chosen statistics and through its own fields, then to 查询话单. The
    // fields of the other choices are left out of it: entering one picks its choice, so a Tab through them
    // would drop the shift just typed. A click reaches them, and the arrow keys on the choice change it.
    struct Choice {
        QRadioButton *radio;
        std::vector<QWidget *> fields;
    };
    const std::vector<Choice> choices = {
        {ui->RadioButtonDangBan, {ui->DatePickerDangBan, ui->TimePickerFrom, ui->TimePickerTo}},
        {ui->RadioButtonDangRi, {ui->DatePickerDangRi}},
        {ui->RadioButtonDateSpan, {ui->DatePickerSpanFrom, ui->DatePickerSpanTo}}};
    QWidget *previous = ui->ComboBoxCZY;
    // setTabOrder() links just two widgets, so the last one is carried along. The chain begins
    // operator, RadioButtonDangBan, DatePickerDangBan, TimePickerFrom, TimePickerTo,
    // RadioButtonDangRi.
    const auto next = [&previous](QWidget *w) {
        setTabOrder(previous, w);
        previous = w;
    };
    for (const Choice &c : choices) {
        next(c.radio);
        for (QWidget *f : c.fields)
            next(f);
    }
    for (QWidget *w : {static_cast<QWidget *>(ui->sbtnChaXun), static_cast<QWidget *>(ui->sbtnMingXi),
                       static_cast<QWidget *>(ui->sbtnTongJi), static_cast<QWidget *>(ui->sbtnClose),
                       static_cast<QWidget *>(DBGridEh1)})
        next(w);
    // The list is captured by value because the connections below outlive this function.
    // ClickFocus takes a widget out of the Tab chain but leaves it open to the mouse; StrongFocus
    // and WheelFocus both let Tab in.
    const auto followChoice = [choices] {
        for (const Choice &c : choices) {
            const bool chosen = c.radio->isChecked();
            c.radio->setFocusPolicy(chosen ? Qt::StrongFocus : Qt::ClickFocus);
            for (QWidget *f : c.fields)
                f->setFocusPolicy(chosen ? Qt::WheelFocus : Qt::ClickFocus);
        }
    };
    // toggled also fires when setChecked() changes the choice, as the pickers and eventFilter()
    // do; clicked would miss those changes.
    for (const Choice &c : choices)
        connect(c.radio, &QRadioButton::toggled, this, followChoice);
    // The choice checked at the start sends no signal, so its focus policies are set once by hand.
    followChoice();
}

// A watched object without the "radio" property gives a null pointer and is passed over. The event
// itself goes on, so the editor still receives its focus.
bool TfrmYYTHuaFeiTongJi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *radio = qobject_cast<QRadioButton *>(watched->property("radio").value<QObject *>()))
            radio->setChecked(true);
    return QWidget::eventFilter(watched, event);
}

void TfrmYYTHuaFeiTongJi::closeEvent(QCloseEvent *event)
{
    m_result.Close();
    event->accept();
}

bool TfrmYYTHuaFeiTongJi::ResultOpen() const
{
    return m_result.IsOpen();
}

// Count() and Total() keep the numbers of the last run; Query() is what replaces them.
void TfrmYYTHuaFeiTongJi::CloseResult()
{
    m_result.Close();
}

// Day is the fallback: it also applies if no radio button is checked. Only the fields of the
// chosen mode are filled.
TYYTTongJiInput TfrmYYTHuaFeiTongJi::Input() const
{
    TYYTTongJiInput in;
    in.Operator = ui->ComboBoxCZY->currentText();
    in.AllOperators = ui->ComboBoxCZY->currentIndex() == 0;
    if (ui->RadioButtonDangBan->isChecked()) {
        in.Mode = TYYTTongJiMode::Shift;
        in.Day = ui->DatePickerDangBan->date();
        in.ShiftFrom = ui->TimePickerFrom->time();
        in.ShiftTo = ui->TimePickerTo->time();
    } else if (ui->RadioButtonDateSpan->isChecked()) {
        in.Mode = TYYTTongJiMode::Span;
        in.SpanFrom = ui->DatePickerSpanFrom->date();
        in.SpanTo = ui->DatePickerSpanTo->date();
    } else {
        in.Mode = TYYTTongJiMode::Day;
        in.Day = ui->DatePickerDangRi->date();
    }
    in.SortField = GetSortFieldName(DBGridEh1, QStringLiteral("startDateTime"));
    return in;
}

bool TfrmYYTHuaFeiTongJi::Query()
{
    if (ui->ComboBoxCZY->currentText().trimmed().isEmpty()) {
        QvTell(QStringLiteral("请选择操作员!"));
        return false;
    }
    TqvWaitCursor wait;
    const TYYTTongJiInput in = Input();
    // The open result reads a table made through m_tables, so it is closed before the same manager
    // is used for the next run.
    m_result.Close();
    const TYYTTongJiResult r = RunYYTTongJi(in, *m_tables, *m_option);
    m_count = r.Count;
    m_total = r.Total;
    // A column name cannot be bound as a statement parameter, so it passes through
    // CheckedYYTColumn before it becomes part of the text.
    m_result.Open(QStringLiteral(" select * from %1 order by %2").arg(r.Table, CheckedYYTColumn(in.SortField)));
    return true;
}

bool TfrmYYTHuaFeiTongJi::PrintReceipt()
{
    if (m_result.IsEmpty()) {
        QvTell(QStringLiteral("请先查询话单!"));
        return false;
    }
    // Rows with a count of 0 show no preview, yet the method returns true.
    if (m_count > 0)
        HdReportLinks().PreviewYYTLiuShuiHuaDan(this, m_result.Rows());
    return true;
}

bool TfrmYYTHuaFeiTongJi::PrintSummary()
{
    if (m_result.IsEmpty()) {
        QvTell(QStringLiteral("请先查询话单!"));
        return false;
    }
    // The summary gets the same option object that Query() passed to RunYYTTongJi, not the rows in
    // the grid.
    HdReportLinks().PreviewYingYeTingTongJi(this, *m_option);
    return true;
}

void ShowYYTHuaFeiTongJi(QWidget *mainWindow)
{
    // No one keeps this pointer for deletion: WA_DeleteOnClose frees the window when it closes.
    auto *form = new TfrmYYTHuaFeiTongJi(mainWindow, true);
    form->showMaximized();
}
