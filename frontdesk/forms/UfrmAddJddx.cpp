/*
 * Runs the modal dialog that adds a team (Mode 0) or edits one (Mode 1). ShowReceptionObject
 * builds it on the stack and copies TuanDuiInfo to the caller only after acceptance. The
 * constructor fills the pick lists first, then LoadTeam or ClearInput sets the boxes. btnOkClick
 * validates the boxes, checks login and right, moves the input into TuanDuiInfo and writes it
 * through the in-house teams data set or SaveAndPropagate. AgreeCustomer holds the chosen member
 * between the picker and the save, and the destructor settles a row still being edited.
 */
#include "frontdesk/forms/UfrmAddJddx.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/URegistrationDesk.h"
#include "frontdesk/forms/UFrontDeskFormParts.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/ui_UfrmAddJddx.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UInHouseDataSets.h"
#include "hotel/UTeamSchema.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>

namespace {

QPointer<TfrmAddJddx> frmAddJddx;

QPoint Below(QWidget *w)
{
    return w->mapToGlobal(QPoint(0, w->height()));
}

} // namespace

TfrmAddJddx::TfrmAddJddx(QWidget *owner, int mode, const TRoomOption *stay)
    : QDialog(owner), Mode(mode), ui(std::make_unique<Ui::TfrmAddJddx>())
{
    ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::Tool) & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ComboBoxJDDX = ui->ComboBoxJDDX;
    ComboBoxJzStyle = ui->ComboBoxJzStyle;
    ComboBoxJzDanWei = ui->ComboBoxJzDanWei;
    btnOk = ui->btnOk;
    btnYuDing = ui->btnYuDing;
    btnCancel = ui->btnCancel;
    if (stay) {
        // Copied before FillPickLists, which puts this guest's name at the top of the list. A stay
        // also forces Mode 0, whatever mode was passed.
        RoomOption = *stay;
        Mode = 0;
    }
    ui->lblAgreeCode->clear();
    ui->lblAgreeJddx->clear();
    const QDateTime now = dmConnect->GetServerTime();
    // Must come before LoadTeam and ClearInput: it clears and refills the boxes they set, and
    // LoadTeam looks up the style in JzStyles.
    FillPickLists(now);
    if (Mode == 1)
        LoadTeam(now);
    else
        ClearInput(now);
    const QString teams = QLatin1String(teamschema::kInHouse);
    LimitToColumn(ComboBoxJDDX, teams, QLatin1String(teamschema::col::JDDX), QStringLiteral("接待对象"));
    LimitToColumn(ComboBoxJzDanWei, teams, QLatin1String(teamschema::col::jzDanWei), QStringLiteral("结帐单位"));
    for (QWidget *w : {static_cast<QWidget *>(ComboBoxJDDX), static_cast<QWidget *>(ui->djDtPicker),
                       static_cast<QWidget *>(ui->leaveDtPicker), static_cast<QWidget *>(ComboBoxJzStyle),
                       static_cast<QWidget *>(ComboBoxJzDanWei)})
        w->installEventFilter(this);
    // Keeps btnOk from acting as the dialog's default button, since Enter is used to move between
    // fields.
    btnOk->setAutoDefault(false);
    btnOk->setDefault(false);
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                       {"btnYuDing", "", "", [this](QWidget *) { btnYuDingClick(); }},
                       {"btnSelAgreement", "", "", [this](QWidget *) { btnSelAgreementClick(); }},
                       {"btnSelJzStyle", "", "", [this](QWidget *) { btnSelJzStyleClick(); }}});
    // clicked is emitted for user clicks but not for setChecked, so LoadTeam and ClearInput set
    // btnSelAgreement themselves.
    connect(ui->CheckBoxAgreeMember, &QCheckBox::clicked, this, [this] { CheckBoxAgreeMemberClick(); });
    CreateTraceInfo(this);
}

void TfrmAddJddx::FillPickLists(const QDateTime &now)
{
    // The name list: the waiting guest, then the teams that left within a year.
    ComboBoxJDDX->clear();
    if (!RoomOption.GuestInfo.LvKeName.trimmed().isEmpty())
        ComboBoxJDDX->addItem(RoomOption.GuestInfo.LvKeName.trimmed());
    TParameters params;
    params.CreateParam(ftDateTime, QStringLiteral("fromtime"))->Value = now.addDays(-365);
    params.CreateParam(ftDateTime, QStringLiteral("totime"))->Value = now;
    QStringList names;
    g_SqlFunc->QueryStrings(
        QStringLiteral(" select distinct JDDX from %1 ").arg(QLatin1String(teamschema::kCheckedOut)) +
            QStringLiteral(" Where djTime between :fromtime and :totime ") + QStringLiteral(" order by JDDX ASC "),
        QStringLiteral("JDDX"), names, &params);
    for (const QString &n : names)
        if (!n.trimmed().isEmpty())
            ComboBoxJDDX->addItem(n.trimmed());

    TCommonOption option;
    ComboBoxJzDanWei->addItems(MemoLines(option.jzDanWei));
    JzStyles.Clear();
    FillJzStyles(JzStyles);
    JzStyles.AssignTo(ComboBoxJzStyle);
}

void TfrmAddJddx::LoadTeam(const QDateTime &now)
{
    setWindowTitle(QStringLiteral("修改接待对象"));
    btnYuDing->setEnabled(false);
    // The team comes from the data module's data set, not from the team argument of
    // ShowReceptionObject, so that data set must already stand on the right row.
    TuanDuiInfo.LoadFromDataSet(dmtolq->tbtuanduihuiyidengji.get());
    // A year before 1901 counts as no date: a stored 1900-01-01 becomes the day after the server's
    // current date.
    if (!TuanDuiInfo.LeaveDate.isValid() || TuanDuiInfo.LeaveDate.date().year() < 1901)
        TuanDuiInfo.LeaveDate = now.addDays(1);
    ComboBoxJDDX->setEditText(TuanDuiInfo.JDDX);
    ui->djDtPicker->setDate(TuanDuiInfo.djTime.isValid() ? TuanDuiInfo.djTime.date() : now.date());
    ui->leaveDtPicker->setDate(TuanDuiInfo.LeaveDate.date());
    ComboBoxJzDanWei->setEditText(TuanDuiInfo.jzDanWei);
    ComboBoxJzStyle->setCurrentIndex(JzStyles.IndexOf(TuanDuiInfo.jzStyle));
    const bool member = !TuanDuiInfo.AgreementCode.isEmpty();
    ui->CheckBoxAgreeMember->setChecked(member);
    ui->btnSelAgreement->setEnabled(member);
    if (member) {
        // The customer is needed for the save as well as the labels: btnOkClick refuses a ticked
        // box with an empty agreement code and assigns the member anew.
        AgreeCustomer.LoadByCode(TuanDuiInfo.AgreementCode);
        ShowCustomer();
    }
}

void TfrmAddJddx::ClearInput(const QDateTime &now)
{
    setWindowTitle(QStringLiteral("新增接待对象"));
    // Qt selects the first item when an empty combo box is filled, so the text is cleared; a
    // waiting guest's name remains in the list.
    ComboBoxJDDX->setEditText(QString());
    ComboBoxJzDanWei->setEditText(QString());
    ui->djDtPicker->setDate(now.date());
    ui->leaveDtPicker->setDate(now.addDays(1).date());
    ComboBoxJzStyle->setCurrentIndex(-1);
    ui->CheckBoxAgreeMember->setChecked(false);
    ui->btnSelAgreement->setEnabled(false);
}

TfrmAddJddx::~TfrmAddJddx()
{
    // A row left pending in the in-house teams follows the modal result.
    if (dmtolq) {
        TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
        if (DataSetEditing(teams)) {
            const bool accepted = result() == QDialog::Accepted;
            // An accepted dialog posts the row and any other result cancels it; if RunGuarded
            // returns false, the row is cancelled so that it does not stay in edit state.
            if (!RunGuarded([&] { accepted ? teams->Post() : teams->Cancel(); }))
                teams->Cancel();
        }
    }
    if (frmAddJddx == this)
        frmAddJddx = nullptr;
}

void TfrmAddJddx::ShowCustomer()
{
    ui->lblAgreeCode->setText(AgreeCustomer.AgreementCode);
    ui->lblAgreeJddx->setText(AgreeCustomer.JDDX);
}

// Leaves djTime, AgreementCode and SalesMan alone, because the callers treat them differently. The
// leave date is stored at midnight.
void TfrmAddJddx::TakeInput()
{
    TuanDuiInfo.JDDX = ComboBoxJDDX->currentText().trimmed();
    TuanDuiInfo.LeaveDate = QDateTime(ui->leaveDtPicker->date(), QTime(0, 0));
    TuanDuiInfo.jzDanWei = ComboBoxJzDanWei->currentText().trimmed();
    TuanDuiInfo.jzStyle = ComboBoxJzStyle->currentText().trimmed();
}

void TfrmAddJddx::btnOkClick()
{
    const QString name = ComboBoxJDDX->currentText().trimmed();
    if (name.isEmpty()) {
        return ShowBalloon(ComboBoxJDDX, QStringLiteral("请输入接待对象."));
    }
    if (ComboBoxJzStyle->currentIndex() < 0) {
        return ShowBalloon(ComboBoxJzStyle, QStringLiteral("请选择结帐方式。 "));
    }
    if (ComboBoxJzDanWei->currentText().trimmed().isEmpty()) {
        return ShowBalloon(ComboBoxJzDanWei, QStringLiteral("请输入结帐单位（由谁付款）."));
    }
    if (const TqvRefusal tooLong = CheckColumnBoxes(this); tooLong.IsRefused())
        return ShowRefusal(this, tooLong);
    const bool member = ui->CheckBoxAgreeMember->isChecked();
    if (member && AgreeCustomer.AgreementCode.trimmed().isEmpty()) {
        return ShowBalloon(ui->btnSelAgreement, QStringLiteral("请选择会员.协议。 "), TqvBalloonFocus::Keep);
    }
    // A write: the operator must still be logged in and hold the desk's right.
    if (!g_LoginUser.CheckLoggedIn() ||
        !g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return;

    if (Mode == 0) {
        if (TeamNameExists(name)) {
            QvTell(QStringLiteral("接待对象 %1 已经存在，如果确有相同名称的多个团队入住，").arg(name) +
                       QStringLiteral("请在名称上稍作区分，比如加入团队负责人或领队的名字等便于随队旅客识别的名称。 "),
                   TqvMsgIcon::Warning);
            return;
        }
        // Starts from an empty record and rereads the boxes. AssignMember follows TakeInput
        // because it may change the name and paying unit, which TakeInput would overwrite.
        TuanDuiInfo.Clear();
        TakeInput();
        TuanDuiInfo.djTime = QDateTime(ui->djDtPicker->date(), QTime(0, 0));
        if (member)
            AssignMember();
        TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
        // The data set is left as it was found: closed again if it was opened here, otherwise
        // moved to the new team.
        const bool wasOpen = teams->Active();
        if (!wasOpen)
            OpenInHouseTeams(TInHouseTeams::NoneYet);
        {
            // If the transaction fails, a pending insert is cancelled and a data set opened here
            // is closed. The inner block ends the guard before the normal close below.
            TqvOnFailure restore([&] {
                if (teams->State() == dsInsert)
                    teams->Cancel();
                if (!wasOpen)
                    teams->Close();
            });
            QvTransaction([&] { TuanDuiInfo.AppendToDataSet(teams); });
        }
        if (!wasOpen)
            teams->Close();
        else
            teams->Locate(QStringLiteral("Tuandui_id"), TuanDuiInfo.Tuandui_id);
        accept();
    } else if (Mode == 1) {
        const QDateTime storedDjTime = TuanDuiInfo.djTime;
        TakeInput();
        // The registration keeps its time of day unless another day was picked.
        TuanDuiInfo.djTime = TRegistrationDesk::KeptRegistrationTime(storedDjTime, ui->djDtPicker->date());
        // Cleared first so that unticking the member box removes the stored agreement; a ticked
        // box sets it again in AssignMember.
        TuanDuiInfo.AgreementCode.clear();
        TuanDuiInfo.SalesMan.clear();
        if (member)
            AssignMember();
        TuanDuiInfo.SaveAndPropagate();
        accept();
    } else {
        accept();
    }
}

void TfrmAddJddx::AssignMember()
{
    // The question appears only when a prefix is suggested; answering no still assigns the
    // customer, with the prefix flag false.
    const bool prefix = TuanDuiInfo.MemberPrefixSuggested(AgreeCustomer) &&
                        QvAsk(QStringLiteral("建议在接待对象名称里前缀会员名称，便于识别会员团队，") +
                                  QStringLiteral("\r\n\r\n是否前缀会员名称？"),
                              TqvMsgButtons::YesNo);
    TuanDuiInfo.AssignAgreementCustomer(AgreeCustomer, prefix);
}

void TfrmAddJddx::btnSelAgreementClick()
{
    if (!ui->CheckBoxAgreeMember->isChecked())
        return;
    if (!HotelWindowLinks().SelectAgreement(this, AgreeCustomer, Below(ComboBoxJDDX)))
        return;
    // Typed text goes into the record first, so AssignMember works on it. The results are then
    // shown in the boxes, because btnOkClick reads the boxes again.
    TakeInput();
    TuanDuiInfo.djTime = QDateTime(ui->djDtPicker->date(), QTime(0, 0));
    AssignMember();
    ShowCustomer();
    ComboBoxJDDX->setEditText(TuanDuiInfo.JDDX);
    ComboBoxJzDanWei->setEditText(TuanDuiInfo.jzDanWei);
}

void TfrmAddJddx::btnSelJzStyleClick()
{
    // The current choice goes to the picker and comes back in JzStyles.ItemIndex; refilling the
    // box can reset its selection, so the index is set last.
    JzStyles.SetItemIndex(ComboBoxJzStyle->currentIndex());
    HotelWindowLinks().SelectCheckoutStyle(this, JzStyles, Below(ComboBoxJzStyle));
    JzStyles.AssignTo(ComboBoxJzStyle);
    ComboBoxJzStyle->setCurrentIndex(JzStyles.ItemIndex);
}

void TfrmAddJddx::btnYuDingClick()
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    // Rejecting hides the dialog and processEvents lets that take effect before the reservations
    // window opens. The parent becomes the owner, because this dialog is ending.
    reject();
    QCoreApplication::processEvents();
    FrontDeskOpeners().ShowReservations(parentWidget());
}

void TfrmAddJddx::CheckBoxAgreeMemberClick()
{
    const bool on = ui->CheckBoxAgreeMember->isChecked();
    ui->btnSelAgreement->setEnabled(on);
    if (!on) {
        // Unticking forgets the customer, so ticking again requires a new choice before btnOkClick
        // accepts.
        AgreeCustomer.Clear();
        ui->lblAgreeCode->clear();
        ui->lblAgreeJddx->clear();
    }
}

bool TfrmAddJddx::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *w = qobject_cast<QWidget *>(watched)) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            PaintFocusCream(w, event->type() == QEvent::FocusIn);
        else if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                focusNextChild();
                // Consumed here, so neither the field nor the dialog's own Enter handling sees the
                // key.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddJddx::mousePressEvent(QMouseEvent *event)
{
    // Remembers where in the frame the mouse went down: a press at (500, 300) on a frame at (450,
    // 280) stores (50, 20), and moving to (520, 310) puts the frame at (470, 290).
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrmAddJddx::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(event);
}

bool ShowReceptionObject(QWidget *owner, int mode, TTuanDuiInfo &team, const TRoomOption *stay)
{
    TfrmAddJddx dialog(owner, mode, stay);
    frmAddJddx = &dialog;
    // With a stay given, the dialog cannot be left through the reservations button.
    if (stay)
        dialog.btnYuDing->setEnabled(false);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        team = dialog.TuanDuiInfo;
    return ok;
}
