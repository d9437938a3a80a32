/*
 * Finds business-hall records by serial number or by start time, for one phone or for all, and
 * lists them in the grid. Query() copies both ranges and a flag for the checked one into a
 * request, and YYTRecordQuerySql turns that into a statement with its parameters. Entering an
 * editor checks its radio button, and changing a value also closes the result. PrintReceipt()
 * works on the open result, so it needs a query that found rows.
 */
#include "rating/forms/UfrmYYTLiushuihaochaxun.h"

#include "core/UdmConnect.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UYYTTongJi.h"
#include "rating/UYytMonitor.h"
#include "rating/forms/UYYTRecordView.h"
#include "rating/forms/ui_UfrmYYTLiushuihaochaxun.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>

namespace {
QPointer<TfrmYYTliushuihaochaxun> frmYYTliushuihaochaxun; // the newest
}

TfrmYYTliushuihaochaxun::TfrmYYTliushuihaochaxun(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmYYTliushuihaochaxun>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    DBGridEh1 = NewYYTRecordGrid(this, ui->gridLayout, m_result);

    const QDateTime now = dmConnect->GetServerTime();
    // Both ends start at the same moment, so the span has no length until one of them is changed.
    ui->DateTimePickerFrom->setDateTime(now);
    ui->DateTimePickerTo->setDateTime(now);
    // Query() takes index 0 to mean all phones, so this entry has to be added before the numbers.
    ui->ComboBoxPhoneNum->addItem(QStringLiteral("所有营业厅电话"));
    for (const TYytPhone &p : LoadYytPhones(false))
        ui->ComboBoxPhoneNum->addItem(p.Key.PhoneNum);
    ui->ComboBoxPhoneNum->setCurrentIndex(0);

    // Connected after the defaults are set; otherwise filling the pickers would already have
    // checked the time condition.
    connect(ui->ComboBoxPhoneNum, &QComboBox::currentIndexChanged, this, &TfrmYYTliushuihaochaxun::CloseResult);
    for (QRadioButton *r : {ui->RadioButtonLsh, ui->RadioButtonTime})
        connect(r, &QRadioButton::clicked, this, &TfrmYYTliushuihaochaxun::CloseResult);
    // Changing "从" overwrites the other end. For 250 to 300, enter 250 first, which makes both
    // ends 250, and then 300; changing the first value again drops the 300.
    connect(ui->CSpinEdit1, &QSpinBox::valueChanged, this, [this](int value) {
        ui->RadioButtonLsh->setChecked(true);
        ui->CSpinEdit2->setValue(value); // a single serial number by changing "从" alone
        CloseResult();
    });
    connect(ui->CSpinEdit2, &QSpinBox::valueChanged, this, [this] {
        ui->RadioButtonLsh->setChecked(true);
        CloseResult();
    });
    for (QDateTimeEdit *p : {ui->DateTimePickerFrom, ui->DateTimePickerTo})
        connect(p, &QDateTimeEdit::dateTimeChanged, this, [this, p] {
            ui->RadioButtonTime->setChecked(true);
            CloseResult();
            ApplyPickerText(p);
        });
    for (QWidget *w : {static_cast<QWidget *>(ui->CSpinEdit1), static_cast<QWidget *>(ui->CSpinEdit2),
                       static_cast<QWidget *>(ui->DateTimePickerFrom), static_cast<QWidget *>(ui->DateTimePickerTo)})
        w->installEventFilter(this);

    BindButtons(this, {{"sbtnChaXun", "", "", [this](QWidget *) { Query(); }},
                       {"sbtnMingXi", "", "", [this](QWidget *) { PrintReceipt(); }},
                       {"sbtnClose", "", "", [this](QWidget *) { close(); }}});
    // The marker comes first because Query() reads the sort column back from the grid.
    DBGridEh1->OnTitleClick = [this](TColumnEh *column) {
        column->Title.SetSortMarker(smUpEh);
        RunGuarded([this] { Query(); });
    };
    frmYYTliushuihaochaxun = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

TfrmYYTliushuihaochaxun::~TfrmYYTliushuihaochaxun()
{
    // The grid is a widget of the window and goes later than the member m_result, so it must not
    // point at it any more.
    DBGridEh1->SetDataSource(nullptr); // before the result goes
}

// Clicking an editor that already has the focus sends no FocusIn, which is why the mouse press is
// tested too.
bool TfrmYYTliushuihaochaxun::eventFilter(QObject *watched, QEvent *event)
{
    // Entering or clicking an editor selects its condition.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        // The constructor installs this filter on two spin boxes and two time pickers, so whatever
        // is not a spin box counts as a time picker. A further watched widget would need a test of
        // its own.
        if (watched == ui->CSpinEdit1 || watched == ui->CSpinEdit2)
            ui->RadioButtonLsh->setChecked(true);
        else
            ui->RadioButtonTime->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmYYTliushuihaochaxun::closeEvent(QCloseEvent *event)
{
    m_result.Close();
    event->accept();
}

bool TfrmYYTliushuihaochaxun::ResultOpen() const
{
    return m_result.IsOpen();
}

void TfrmYYTliushuihaochaxun::CloseResult()
{
    m_result.Close();
}

bool TfrmYYTliushuihaochaxun::Query()
{
    if (ui->ComboBoxPhoneNum->currentText().trimmed().isEmpty()) {
        QvTell(QStringLiteral("请选择查询对象!"));
        return false;
    }
    TYYTRecordQuery in;
    // Both ranges are filled in whichever is chosen, and this flag tells them apart. With neither
    // button checked the request goes by time.
    in.BySerial = ui->RadioButtonLsh->isChecked();
    in.FromLsh = ui->CSpinEdit1->value();
    in.ToLsh = ui->CSpinEdit2->value();
    in.From = ui->DateTimePickerFrom->dateTime();
    in.To = ui->DateTimePickerTo->dateTime();
    in.Phone = ui->ComboBoxPhoneNum->currentText();
    // With the first entry chosen, Phone holds its caption instead of a number, and this flag is
    // what shows it.
    in.AllPhones = ui->ComboBoxPhoneNum->currentIndex() == 0;
    in.SortField = GetSortFieldName(DBGridEh1, QStringLiteral("startDateTime"));
    // The statement and its parameters are made together by one call and have to be passed on as a
    // pair.
    TqvSqlParams params;
    const QString sql = YYTRecordQuerySql(in, params);
    TqvWaitCursor wait;
    m_result.Open(sql, &params);
    return true;
}

bool TfrmYYTliushuihaochaxun::PrintReceipt()
{
    // Any edit of a condition has closed the result, so the user is sent back to the query first.
    if (m_result.IsEmpty()) {
        QvTell(QStringLiteral("请先查询话单！"));
        return false;
    }
    HdReportLinks().PreviewYYTLiuShuiHuaDan(this, m_result.Rows());
    return true;
}

void ShowYYTliushuihaochaxun(QWidget *mainWindow)
{
    // Each call opens another window, which deletes itself on closing.
    auto *form = new TfrmYYTliushuihaochaxun(mainWindow, true);
    form->showMaximized();
}
