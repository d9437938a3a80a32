/*
 * Lets the operator pick one agreement customer in a modal window and copies the picked row into
 * the caller's object. SelectAgreement builds the window; the constructor opens the query and ties
 * the grid and the memo to it through one data source, so typing, grid clicks and the memo share
 * the query's cursor. Confirming reads the row under that cursor into m_customer and then accepts.
 * Accepting and rejecting both pass through done, which closes the query, so the row must be read
 * first.
 */
#include "frontdesk/forms/UfrmSelectAgreement.h"
#include "frontdesk/forms/ui_UfrmSelectAgreement.h"

#include "core/UDataModule.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreementSchema.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
QPointer<TfrmSelectAgreement> g_frmSelectAgreement;
} // namespace

TfrmSelectAgreement::TfrmSelectAgreement(QWidget *owner, TAgreeCustomer *customer)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tbAgreementCustomer(qvdatamodule::Query(dmConnect->ADOConnection.get(), "tbAgreementCustomer")),
      dsAgreementCustomer(qvdatamodule::Source(tbAgreementCustomer.get(), "dsAgreementCustomer")),
      ui(std::make_unique<Ui::TfrmSelectAgreement>()), m_customer(customer)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSelectAgreement"));
    ComboBoxIndexFld = ui->ComboBoxIndexFld;
    EditIndexValue = ui->EditIndexValue;
    DBGridEh1 = ui->DBGridEh1;
    DBMemo1 = ui->DBMemo1;
    sbtnOk = ui->sbtnOk;
    SpeedButton1 = ui->SpeedButton1;
    ComboBoxIndexFld->addItems({QStringLiteral("编号索引"), QStringLiteral("名称索引")});
    ComboBoxIndexFld->setCurrentIndex(0);
    DBMemo1->SetReadOnly(true);

    TADOQuery *q = tbAgreementCustomer.get();
    q->LockType = ltReadOnly;
    // Set before Open so that the captions are in place when the grid is attached further down.
    q->AfterOpen = [](TDataSet *ds) {
        qvdatamodule::WithControlsDisabled(ds, [ds] { SetAgreementCustomerCaptions(ds); });
    };
    q->SQL.SetText(QStringLiteral(" select * from %1 order by AgreementCode ASC ")
                       .arg(QLatin1String(agreementschema::kCustomers)));
    q->Open();
    DBGridEh1->SetDataSource(dsAgreementCustomer.get());
    DBMemo1->SetDataSource(dsAgreementCustomer.get());
    DBMemo1->SetDataField(QStringLiteral("strMemo"));
    if (!m_customer->AgreementCode.trimmed().isEmpty())
        q->Locate(QStringLiteral("AgreementCode"), m_customer->AgreementCode.trimmed(), loCaseInsensitive);

    connect(EditIndexValue, &QLineEdit::textChanged, this, [this](const QString &t) { LocateText(t.trimmed()); });
    connect(sbtnOk, &QPushButton::clicked, this, &TfrmSelectAgreement::sbtnOkClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
    DBGridEh1->OnDblClick = [this](QObject *) { sbtnOkClick(); };
    CreateTraceInfo(this);
}

TfrmSelectAgreement::~TfrmSelectAgreement()
{
    // The grid and the memo are child widgets that go in the QDialog base destructor, after the
    // data source and query members, so they are detached while those still exist.
    DBGridEh1->SetDataSource(nullptr);
    DBMemo1->SetDataSource(nullptr);
}

void TfrmSelectAgreement::LocateText(const QString &text)
{
    TADOQuery *q = tbAgreementCustomer.get();
    if (!q->Active() || q->IsEmpty() || text.isEmpty())
        return;
    // Index 1 searches by name; any other index, also -1 for no choice, searches by code.
    const QString field =
        ComboBoxIndexFld->currentIndex() == 1 ? QStringLiteral("JDDX") : QStringLiteral("AgreementCode");
    q->Locate(field, text, TLocateOptions(loCaseInsensitive | loPartialKey));
}

void TfrmSelectAgreement::sbtnOkClick()
{
    TADOQuery *q = tbAgreementCustomer.get();
    if (!q->Active() || q->IsEmpty())
        return;
    m_customer->LoadFromDataSet(q);
    accept();
}

void TfrmSelectAgreement::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // A window that has not been active yet cannot lose activation, so deactivations before it
    // first comes up do not start the timer.
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive && isVisible())
        // Losing activation counts as cancel, once the change has settled (a passing deactivation while the
        // window system re-stacks windows does not close it).
        QTimer::singleShot(50, this, [this] {
            // Checked again after the 50 ms, since the window may have been confirmed or become
            // active in the meantime. The timer is bound to this, so it does not fire into a
            // destroyed dialog.
            if (isVisible() && !isActiveWindow())
                reject();
        });
}

void TfrmSelectAgreement::done(int result)
{
    tbAgreementCustomer->Close();
    QDialog::done(result);
}

TfrmSelectAgreement *frmSelectAgreement()
{
    return g_frmSelectAgreement.data();
}

bool SelectAgreement(QWidget *owner, TAgreeCustomer &customer, QPoint at)
{
    bool chosen = false;
    {
        // The inner scope destroys the form before the pending messages are processed, so the
        // window is gone by then; chosen outlives it.
        std::unique_ptr<TfrmSelectAgreement> form;
        if (!RunGuarded([&] { form = std::make_unique<TfrmSelectAgreement>(owner, &customer); }))
            return false;
        g_frmSelectAgreement = form.get();
        FitFormToWorkArea(form.get(), at);
        chosen = form->exec() == QDialog::Accepted;
    }
    QvProcessMessages();
    return chosen;
}
