/*
 * Edits the using organisation's details in a modal dialog. The constructor fills the boxes from a
 * TSoftClient and limits each to its column; btnOkClick() gathers them into a new TSoftClient and
 * saves that. EditSoftClient() runs the window and lets one exist at a time.
 */
#include "core/forms/UfrmSoftClient.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/ui_UfrmSoftClient.h"

#include <QPointer>
#include <utility>

namespace {
QPointer<TfrmSoftClient> frmSoftClient;
} // namespace

TfrmSoftClient::TfrmSoftClient(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmSoftClient>())
{
    ui->setupUi(this);
    EditClientName = ui->EditClientName;
    EditArea = ui->EditArea;
    EditAddress = ui->EditAddress;
    EditPostCode = ui->EditPostCode;
    EditPhoneNum = ui->EditPhoneNum;
    EditFaxNum = ui->EditFaxNum;
    EditWebSite = ui->EditWebSite;
    EditEmail = ui->EditEmail;
    EditContactPerson = ui->EditContactPerson;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    setWindowTitle(QStringLiteral("单位设置"));

    // Default construction is what supplies the values shown; there is no separate load call.
    const TSoftClient client;
    EditClientName->setText(client.ClientName);
    EditArea->setText(client.Area);
    EditAddress->setText(client.Address);
    EditPostCode->setText(client.PostCode);
    EditPhoneNum->setText(client.PhoneNum);
    EditFaxNum->setText(client.FaxNum);
    EditWebSite->setText(client.WebSite);
    EditEmail->setText(client.Email);
    EditContactPerson->setText(client.ContactPerson);
    // Each box takes what its column holds, and a refusal names it by the label beside it.
    const std::pair<QLineEdit *, const char *> boxes[] = {
        {EditClientName, "ClientName"}, {EditArea, "Area"},         {EditAddress, "Address"},
        {EditPostCode, "PostCode"},     {EditPhoneNum, "PhoneNum"}, {EditFaxNum, "FaxNum"},
        {EditWebSite, "WebSite"},       {EditEmail, "Email"},       {EditContactPerson, "ContactPerson"}};
    // The second name of each pair is a column of SoftClient, so a box added to the form needs an
    // entry here too.
    for (const auto &[box, column] : boxes)
        LimitToColumn(box, QStringLiteral("SoftClient"), QLatin1String(column));
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
    CreateTraceInfo(this);
}

// Defined here, where Ui::TfrmSoftClient is a complete type. The header only declares it, and the
// unique_ptr member could not delete an incomplete type there.
TfrmSoftClient::~TfrmSoftClient() = default;

// All nine fields are overwritten, so the outcome depends on the boxes alone. The texts go in
// untrimmed. When the save fails, the entries stay in the open window for another try.
void TfrmSoftClient::btnOkClick()
{
    TSoftClient client;
    client.ClientName = EditClientName->text();
    client.Area = EditArea->text();
    client.Address = EditAddress->text();
    client.PostCode = EditPostCode->text();
    client.PhoneNum = EditPhoneNum->text();
    client.FaxNum = EditFaxNum->text();
    client.WebSite = EditWebSite->text();
    client.Email = EditEmail->text();
    client.ContactPerson = EditContactPerson->text();
    if (!RunGuarded([&] { SaveSoftClient(client); }))
        return; // the window stays open
    accept();
}

void EditSoftClient(QWidget *owner)
{
    // A repeated call while the editor is open returns at once. The QPointer becomes null when the
    // form is destroyed at the end of this function, which allows the next call.
    if (frmSoftClient)
        return;
    auto form = std::make_unique<TfrmSoftClient>(owner);
    frmSoftClient = form.get();
    form->exec();
}
