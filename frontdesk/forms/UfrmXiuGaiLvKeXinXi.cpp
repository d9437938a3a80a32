/*
 * Registers a new stay, or edits that of an in-house guest, on the current row of the shared stays
 * data set. The constructor puts the row into insert or edit state; bound controls then write its
 * columns, while m_stay holds the same stay in memory, so the two must be reconciled before either
 * is relied on. The mode picks the path: new stays choose a room, in-house ones show the pages of
 * the guest's kind. OK runs InputAccepted, TakeStay and ConfirmStay in that order, and closing
 * cancels a row still being edited.
 */
#include "frontdesk/forms/UfrmXiuGaiLvKeXinXi.h"

#include "frontdesk/forms/UFrontDeskFormParts.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmHistoryGuest.h"
#include "frontdesk/forms/UfrmSelNewRoom.h"
#include "frontdesk/forms/ui_UfrmXiuGaiLvKeXinXi.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UHotelEnums.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Set by EditGuestRegistration once construction has finished, so it is still null while the
// constructor runs.
QPointer<TfrmXiuGaiLvKeXinXi> g_frmXiuGaiLvKeXinXi;

// The guest pages' data-aware controls and the columns they edit.
struct TBinding {
    // The object name of the widget in the form. It is looked up at run time, so a renamed widget
    // is left unbound without an error.
    const char *Control;
    // A column may appear several times: LvKeName is bound on the pages of all three guest kinds,
    // which therefore edit the same value.
    const char *Column;
};
const TBinding kGuestBindings[] = {
    {"DBEditName", "LvKeName"},
    {"DBComboBoxSex", "Sex"},
    {"DBComboBoxNation", "Nation"},
    {"dbCBXZhengJianMingCheng", "zjMingCheng"},
    {"DBEditzjNumber", "zjNumber"},
    {"DBEditzjDept", "zjDept"},
    {"DBEditzjPeriod", "zjPeriod"},
    {"DBEditgnAddress", "gnAddress"},
    {"DBEditBirthDay", "BirthDay"},
    {"DBComboBoxObjectOfStay", "ObjectOfStay"},
    {"DBComboBoxOccupation", "Occupation"},
    {"dbCBXEducation", "Education"},
    {"DBEditFromWhere", "FromWhere"},
    {"DBEditToWhere", "ToWhere"},
    {"dbCBXLvKeJiBie", "LevelOfGuest"},
    {"DBMemoGn", "strMemo"},
    {"DBEditHqName", "LvKeName"},
    {"DBComboBoxHqSex", "Sex"},
    {"DBComboBoxHqNation", "Nation"},
    {"dbCBXHuaQiaoZhengJianMingCheng", "zjMingCheng"},
    {"DBEditHqzjNumber", "zjNumber"},
    {"DBEditHqzjPeriod", "zjPeriod"},
    {"DBEditHqBirthDay", "BirthDay"},
    {"DBEditHqNativePlace", "NativePlace"},
    {"DBEditHqrjShiJian", "rjShiJian"},
    {"dbCBXRuJingDiDian", "rjDiDian"},
    {"DBComboBoxHqObjectOfStay", "ObjectOfStay"},
    {"DBComboBoxHqOccupation", "Occupation"},
    {"DBEditHqToWhere", "ToWhere"},
    {"DBEditHqAddress", "Address"},
    {"dbCBXHuaQiaoLvKeJiBie", "LevelOfGuest"},
    {"DBMemoHq", "strMemo"},
    {"DBEditGwName", "LvKeName"},
    {"DBComboBoxGwSex", "Sex"},
    {"DBEditGwBirthDay", "BirthDay"},
    {"DBEditGwNationality", "Nationality"},
    {"DBCbxForeignZhengJianMingCheng", "zjMingCheng"},
    {"DBEditGwzjNumber", "zjNumber"},
    {"DBEditGwAddress", "Address"},
    {"dbCBXZhengJianZhongLei", "VisaTypeAndPeriod"},
    {"DBEditGwResidencePermit", "ResidencePermit"},
    {"DBComboBoxGwObjectOfStay", "ObjectOfStay"},
    {"DBComboBoxGwOccupation", "Occupation"},
    {"dbCBXGuoWaiLvKeJiBie", "LevelOfGuest"},
    {"DBMemoGw", "strMemo"},
};

// Gives the same items to the named boxes; a name that matches no TDBComboBox is skipped.
void SetItems(QWidget *form, std::initializer_list<const char *> names, const QStringList &items)
{
    for (const char *name : names)
        if (auto *combo = form->findChild<TDBComboBox *>(QLatin1String(name)))
            combo->SetItems(items);
}

} // namespace

TfrmXiuGaiLvKeXinXi *frmXiuGaiLvKeXinXi()
{
    return g_frmXiuGaiLvKeXinXi.data();
}

// The order matters: fields are bound before the row enters insert or edit state, and the stay is
// loaded before the pick lists, which select its settlement style. The data set belongs to dmtolq
// and is shared, so what happens to its current row here is seen by its other users.
TfrmXiuGaiLvKeXinXi::TfrmXiuGaiLvKeXinXi(QWidget *owner, int mode)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmXiuGaiLvKeXinXi>()), m_mode(mode),
      m_stays(dmtolq->tbzhusudengji.get())
{
    ui->setupUi(this);
    PageControl = ui->PageControl;
    TabGuoNei = ui->TabGuoNei;
    TabHuaQiao = ui->TabHuaQiao;
    TabGuoWai = ui->TabGuoWai;
    TabFangTai = ui->TabFangTai;
    TabPhoneService = ui->TabPhoneService;
    TabYaJin = ui->TabYaJin;
    TabClockRoom = ui->TabClockRoom;
    TabHistory = ui->TabHistory;
    TabIdentity = ui->TabIdentity;
    PanelClockRoom = ui->PanelClockRoom;
    DBComboBoxRoomNum = ui->DBComboBoxRoomNum;
    DBComboBoxGuestKind = ui->DBComboBoxGuestKind;
    DBComboBoxJzDanWei = ui->DBComboBoxJzDanWei;
    DBComboBoxJzStyle = ui->DBComboBoxJzStyle;
    DBEditFangJia = ui->DBEditFangJia;
    DBTextStdFangJia = ui->DBTextStdFangJia;
    RegDateTimePicker = ui->RegDateTimePicker;
    DBDateTimeLeaveDate = ui->DBDateTimeLeaveDate;
    CSpinEditRenShu = ui->CSpinEditRenShu;
    ComboBoxRentStyle = ui->ComboBoxRentStyle;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    btnHelp = ui->btnHelp;
    btnSelJzStyle = ui->btnSelJzStyle;
    PageControl->setDocumentMode(false);

    BindFields();

    // 1. Members, the registering operator, the fixed item lists.
    m_stay.djYuan = g_LoginUser.GetOperatorIdOrName();
    ComboBoxRentStyle->addItems(QStringList(std::begin(g_RentStyleDesc), std::end(g_RentStyleDesc)));
    DBComboBoxGuestKind->SetItems(QStringList(std::begin(g_GuestKindDesc), std::end(g_GuestKindDesc)));

    // 2. Rights.
    ApplyRights();

    // 3. Pages by run option and mode.
    const bool phones = g_App && (g_App->HasRunOpt(roCallBilling) || g_App->HasRunOpt(roBillingBox));
    SetPageVisible(TabPhoneService, phones);
    DBComboBoxRoomNum->setEnabled(IsNewStayMode(m_mode));
    SetPageVisible(TabFangTai, IsNewStayMode(m_mode));

    // Append and Edit below need an open data set.
    if (!m_stays->Active())
        m_stays->Open();
    if (IsNewStayMode(m_mode))
        StartNewStay(); // 4. a new room
    else
        StartInHouseStay(); // 5. an in-house guest

    // 6. A team's settlement data stay as they are.
    if (IsTeamStayMode(m_mode)) {
        DBComboBoxJzStyle->setEnabled(false);
        DBComboBoxJzDanWei->setEnabled(false);
        btnSelJzStyle->setEnabled(false);
    }

    // 7. Pick lists and the log.
    FillPickLists();
    m_trace = CreateTraceInfo(this);

    // Connected last, so that filling the date, number and page controls above does not run the
    // handlers as if the clerk had changed something.
    ConnectHandlers();
    // Enlarges a smaller form to 780 by 560 and leaves a larger one alone: 900 by 500 becomes 900
    // by 560.
    resize(qMax(width(), 780), qMax(height(), 560));
}

void TfrmXiuGaiLvKeXinXi::BindFields()
{
    // Data-aware controls on the stay row.
    TDataSource *source = dmtolq->dszhusudengji.get();
    // A generic lambda, because edits, combo boxes, memos and the text control are different types
    // that share the two setter names.
    const auto bind = [source](auto *control, const char *column) {
        control->SetDataSource(source);
        control->SetDataField(QLatin1String(column));
    };
    bind(DBComboBoxRoomNum, "RoomNum");
    bind(DBEditFangJia, "FangJia");
    bind(DBTextStdFangJia, "stdFangJia");
    bind(DBComboBoxGuestKind, "GuestKind");
    bind(DBComboBoxJzDanWei, "jzDanWei");
    bind(DBComboBoxJzStyle, "jzStyle");
    bind(ui->DBEditHourLimit, "HourLimit");
    bind(ui->DBEditsdHour, "sdHour");
    bind(ui->DBEditsdPrice, "sdPrice");
    bind(ui->DBEditPricePerHour, "PricePerHour");
    for (const TBinding &b : kGuestBindings) {
        // The casts choose the type to bind; a widget that is missing or of another type falls
        // through all three and stays unbound.
        QWidget *w = findChild<QWidget *>(QLatin1String(b.Control));
        if (auto *e = qobject_cast<TDBEdit *>(w))
            bind(e, b.Column);
        else if (auto *c = qobject_cast<TDBComboBox *>(w))
            bind(c, b.Column);
        else if (auto *m = qobject_cast<TDBMemo *>(w))
            bind(m, b.Column);
    }
    // The prices are money edits.
    for (QLineEdit *price : {static_cast<QLineEdit *>(DBEditFangJia), static_cast<QLineEdit *>(ui->DBEditsdPrice),
                             static_cast<QLineEdit *>(ui->DBEditPricePerHour)})
        InstallMoneyKeyFilter(price);
    DBComboBoxRoomNum->SetStyle(csDropDown);
    DBComboBoxGuestKind->SetStyle(csDropDownList);
    DBComboBoxJzStyle->SetStyle(csDropDownList);
    DBComboBoxJzDanWei->SetStyle(csDropDown);
    for (auto *sex : {ui->DBComboBoxSex, ui->DBComboBoxHqSex})
        sex->SetItems({QStringLiteral("男"), QStringLiteral("女")});
    ui->DBComboBoxGwSex->SetItems(
        {QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("男"), QStringLiteral("女")});
}

// Opens an inserted row and prepares the stay for a room to be chosen. For a team the current row
// of the team data set supplies the team, so the caller must have placed it there first.
void TfrmXiuGaiLvKeXinXi::StartNewStay()
{
    FillVacantRooms();
    TfrmSelNewRoom *picker = CreateFrmSelNewRoom(this, &m_room);
    // The picker was given the address of m_room, and its choice comes back through this callback;
    // both rely on the dialog being alive.
    picker->OnRoomSelected = [this](TfrmSelNewRoom *sender, TFangJianInfo &room) { RoomPicked(sender, room); };
    picker->PlaceInto(TabFangTai);
    // Must come before WriteStayToRow, which does nothing unless the row is being edited.
    m_stays->Append();
    // Guest, deposit, history and identity pages stay hidden for a new stay; the clock-room page
    // comes back if rent style 1 is chosen.
    for (QWidget *page : {TabGuoNei, TabHuaQiao, TabGuoWai, TabYaJin, TabClockRoom, TabHistory, TabIdentity})
        SetPageVisible(page, false);
    PageControl->setCurrentWidget(TabFangTai);
    // Taken from the server, so the registration time does not depend on this computer's clock.
    m_stay.djTime = dmConnect->GetServerTime();
    if (m_mode == xmNewSanKe) {
        setWindowTitle(QStringLiteral("安排散客房间"));
        m_stay.Tuandui_id = 0;
        m_stay.JDDX = QStringLiteral("散客");
        // A walk-in is expected to stay one night: registered on 1 May at 14:30, the default
        // departure is 2 May.
        m_stay.LeaveDate = m_stay.djTime.addDays(1);
        m_stay.AgreementCode.clear();
        m_stay.SalesMan.clear();
    } else {
        m_team.LoadFromDataSet(dmtolq->tbtuanduihuiyidengji.get());
        m_stay.AssignTeam(m_team);
        setWindowTitle(QStringLiteral("安排") + m_stay.JDDX + QStringLiteral("的房间"));
    }
    WriteStayToRow();
    RegDateTimePicker->setDateTime(m_stay.djTime);
    DBDateTimeLeaveDate->setDate(m_stay.LeaveDate.date());
}

void TfrmXiuGaiLvKeXinXi::StartInHouseStay()
{
    if (m_mode == xmModifyTuanDui)
        m_team.LoadFromDataSet(dmtolq->tbtuanduihuiyidengji.get());
    // Tested before Edit, so the exception leaves the row's state as it was.
    if (IsDataSetEmpty(m_stays))
        throw Exception(QStringLiteral("没有选择在住旅客."));
    m_stay.LoadFromDataSet(m_stays);
    // The stay as it was read: ConfirmStay is given it beside the edited one, and TakeStay
    // restores its djlsh.
    m_asRead = m_stay;
    m_stays->Edit();
    SetPageVisible(TabFangTai, false);
    ShowGuestKindPage();
    SetComboIndexSilently(ComboBoxRentStyle, m_stay.RentStyle);
    SetPageVisible(TabClockRoom, m_stay.RentStyle == 1);
    RegDateTimePicker->setDateTime(m_stay.djTime);
    // A stay without a valid departure date is shown with the day after registration.
    DBDateTimeLeaveDate->setDate(m_stay.LeaveDate.isValid() ? m_stay.LeaveDate.date()
                                                            : m_stay.djTime.date().addDays(1));
    // The number is brought into 1 to 100: a stored 0 is shown as 1.
    CSpinEditRenShu->setValue(qBound(1, m_stay.zsRenShu, 100));
    setWindowTitle(QStringLiteral("房间 ") + m_stay.RoomNum + QStringLiteral(" 的旅客信息，接待对象：") + m_stay.JDDX);
}

void TfrmXiuGaiLvKeXinXi::ConnectHandlers()
{
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                       {"btnCancel", "", "", [this](QWidget *) { btnCancelClick(); }},
                       {"btnHelp", "", "", [this](QWidget *) { btnHelpClick(); }},
                       {"btnSelJzStyle", "", "", [this](QWidget *) { btnSelJzStyleClick(); }}});
    // The box also reports an item's text typed into it as chosen when it loses the focus; typed text alone
    // chooses nothing (Enter does, or a pick from the drop-down list, which clears what was typed).
    connect(DBComboBoxRoomNum, qOverload<int>(&QComboBox::activated), this, [this] {
        // The first flag is off while code itself changes the room text; the second is on after
        // typing that Enter or the opened list has not yet settled.
        if (m_roomChangeAttached && !m_roomTyped)
            DBComboBoxRoomNumChange(DBComboBoxRoomNum);
    });
    // The list's Show event is how eventFilter learns that the clerk is now picking from the
    // drop-down list.
    DBComboBoxRoomNum->view()->installEventFilter(this);
    connect(ComboBoxRentStyle, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxRentStyleChange(); });
    connect(DBComboBoxGuestKind, qOverload<int>(&QComboBox::activated), this, [this] { DBComboBoxGuestKindChange(); });
    connect(RegDateTimePicker, &QDateTimeEdit::dateTimeChanged, this, [this] { RegDateTimePickerChange(); });
    connect(CSpinEditRenShu, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { m_stay.zsRenShu = v; });
    // This date control is not bound to the data set, so its column is written here, as midnight
    // of the day chosen.
    connect(DBDateTimeLeaveDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (RowEditing())
            m_stays->FieldByName(QStringLiteral("LeaveDate"))->SetAsDateTime(QDateTime(d, QTime(0, 0)));
    });
    // One handler serves the three buttons, since the memos of the three pages edit the same
    // strMemo column.
    for (const char *name : {"sbtnAddMemo", "sbtnHqAddMemo", "sbtnGwAddMemo"})
        if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
            connect(b, &QPushButton::clicked, this, [this] { sbtnAddMemoClick(QCursor::pos()); });
    // Connected so that the phone, deposit, history and identity contents are built when their
    // page is first shown, not with the dialog.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageShown(index); });

    // Enter moves on; the focused edit is cream.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
            qobject_cast<TDBMemo *>(w))
            w->installEventFilter(this);
    }
}

TfrmXiuGaiLvKeXinXi::~TfrmXiuGaiLvKeXinXi()
{
    // Also called here because a dialog can be destroyed without passing through done; the shared
    // row must not stay in edit state.
    FormClose();
    if (g_frmXiuGaiLvKeXinXi == this)
        g_frmXiuGaiLvKeXinXi = nullptr;
}

// Hides the tab without removing the page, so the other pages keep their indexes. A widget that is
// no page of the control is ignored.
void TfrmXiuGaiLvKeXinXi::SetPageVisible(QWidget *page, bool visible)
{
    const int index = PageControl->indexOf(page);
    if (index >= 0)
        PageControl->setTabVisible(index, visible);
}

void TfrmXiuGaiLvKeXinXi::ApplyRights()
{
    RegDateTimePicker->setEnabled(g_LoginUser.HasRight(QStringLiteral("XiuGaiLvKeDengJiShiJian")));
    DBEditFangJia->setEnabled(g_LoginUser.HasRight(QStringLiteral("XiuGaiFangJia")));
    PanelClockRoom->setEnabled(g_LoginUser.HasRight(QStringLiteral("ModifyClockRoomPrice")));
}

bool TfrmXiuGaiLvKeXinXi::RowEditing() const
{
    return DataSetEditing(m_stays);
}

// Writes the whole of m_stay over the row, so values typed into bound controls must have been
// taken into m_stay first or they are lost.
void TfrmXiuGaiLvKeXinXi::WriteStayToRow()
{
    if (!RowEditing())
        return;
    // A new row keeps its own djlsh: if the row holds 512 and m_stay 0, 512 is written back. The
    // change is made on a copy, so m_stay keeps its number; an in-house stay is written with the
    // number it was read with.
    const int number = m_stays->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    TRoomOption row = m_stay;
    if (IsNewStayMode(m_mode))
        row.djlsh = number;
    row.SaveToDataSet(m_stays);
}

void TfrmXiuGaiLvKeXinXi::FillVacantRooms()
{
    QStringList rooms;
    FillRoomsInState(0, rooms);
    // Refilling the box must not be taken for the clerk choosing a room.
    const QSignalBlocker block(DBComboBoxRoomNum);
    DBComboBoxRoomNum->SetItems(rooms);
}

void TfrmXiuGaiLvKeXinXi::FillPickLists()
{
    TCommonOption option;
    SetItems(this, {"dbCBXZhengJianMingCheng", "dbCBXHuaQiaoZhengJianMingCheng", "DBCbxForeignZhengJianMingCheng"},
             MemoLines(option.Zhengjianmingcheng));
    SetItems(this, {"dbCBXLvKeJiBie", "dbCBXHuaQiaoLvKeJiBie", "dbCBXGuoWaiLvKeJiBie"}, MemoLines(option.Lvkejibie));
    SetItems(this, {"dbCBXEducation"}, MemoLines(option.Wenhuachengdu));
    SetItems(this, {"dbCBXRuJingDiDian"}, MemoLines(option.Rujingdidian));
    SetItems(this, {"dbCBXZhengJianZhongLei"}, MemoLines(option.Qianzhengzhonglei));
    SetItems(this, {"DBComboBoxJzDanWei"}, MemoLines(option.jzDanWei));
    SetItems(this, {"DBComboBoxNation", "DBComboBoxHqNation"}, MemoLines(option.Nation));
    SetItems(this, {"DBComboBoxOccupation", "DBComboBoxHqOccupation", "DBComboBoxGwOccupation"},
             MemoLines(option.Occupation));
    SetItems(this, {"DBComboBoxObjectOfStay", "DBComboBoxHqObjectOfStay", "DBComboBoxGwObjectOfStay"},
             MemoLines(option.ObjectStay));
    // The box is filled from m_styles in its order, so an index in the box is also an index in
    // m_styles; JzStyleNameAt relies on this later.
    m_styles.Clear();
    FillJzStyles(m_styles);
    QStringList names;
    m_styles.AssignTo(names);
    DBComboBoxJzStyle->SetItems(names);
    // A style that is not in the list leaves the box without a choice, and InputAccepted then asks
    // for one.
    SetComboIndexSilently(DBComboBoxJzStyle, m_styles.IndexOf(m_stay.jzStyle.trimmed()));
}

// Selects without emitting signals, so no change handler runs. An index outside the list clears
// the choice: with 5 items, index 5 or -1 both give -1.
void TfrmXiuGaiLvKeXinXi::SetComboIndexSilently(QComboBox *combo, int index)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index < 0 || index >= combo->count() ? -1 : index);
}

// Checks the room against the mode, team and stay. FailedClearRoom also wipes the number from the
// box, the row and m_stay; all three must go, or a later OK could still find the refused room.
TRoomCheck TfrmXiuGaiLvKeXinXi::CheckRoom(const QString &roomNum)
{
    const TRoomCheck result = CheckStayRoom(m_mode, roomNum, m_room, m_team, m_stay);
    if (result == TRoomCheck::FailedClearRoom) {
        // The old flag value is put back rather than true, so that a caller which had switched the
        // handler off keeps it off.
        const bool attached = m_roomChangeAttached;
        m_roomChangeAttached = false;
        if (DBComboBoxRoomNum->lineEdit())
            DBComboBoxRoomNum->lineEdit()->clear();
        if (RowEditing())
            m_stays->FieldByName(QStringLiteral("RoomNum"))->SetAsString(QString());
        m_roomChangeAttached = attached;
        m_stay.RoomNum.clear();
        return result;
    }
    // Reached on every result but FailedClearRoom: a guest kind not yet chosen becomes the first
    // one.
    if (DBComboBoxGuestKind->currentIndex() < 0)
        SetComboIndexSilently(DBComboBoxGuestKind, 0);
    return result;
}

// Takes over the room now in the box for a new stay: typed columns into m_stay, the check, the
// room's data and agreement price, then everything back to the row. It is called directly as well
// as from the box's signal, and sender tells who chose the room.
void TfrmXiuGaiLvKeXinXi::DBComboBoxRoomNumChange(QObject *sender)
{
    if (!IsNewStayMode(m_mode))
        return;
    // Must come first, because WriteStayToRow below overwrites the row with m_stay and would
    // otherwise undo what the clerk typed.
    TakeTypedColumns(m_stay, m_stays);
    m_stay.RoomNum = DBComboBoxRoomNum->currentText().trimmed();
    if (CheckRoom(m_stay.RoomNum) != TRoomCheck::Passed)
        return;
    if (m_room.LoadByRoomNum(m_stay.RoomNum)) {
        m_stay.AssignRoom(m_room);
        // Runs after AssignRoom, so the agreement is applied with the new room's data in place;
        // stays without a team or an agreement code skip it.
        if (m_stay.Tuandui_id > 0 && !m_stay.AgreementCode.trimmed().isEmpty())
            m_stay.ApplyAgreementPrice();
    }
    if (ComboBoxRentStyle->currentIndex() < 0) {
        m_stay.RentStyle = 0;
        SetComboIndexSilently(ComboBoxRentStyle, 0);
        SetPageVisible(TabClockRoom, false);
    }
    if (DBComboBoxGuestKind->currentIndex() < 0) {
        SetComboIndexSilently(DBComboBoxGuestKind, 0);
        DBComboBoxGuestKindChange();
    }
    WriteStayToRow();
    PageControl->setCurrentWidget(TabFangTai);
    // The picker is moved along when the room came from the box. When the picker itself is the
    // sender, it already stands on that room.
    if (sender == DBComboBoxRoomNum)
        if (TfrmSelNewRoom *picker = frmSelNewRoom())
            picker->LocateRoom(m_stay.RoomNum);
}

// Puts the picked number into both the row and the box with the box's handler switched off, then
// calls that handler once by hand, so one pick is processed one time. Clearing m_roomTyped drops
// the mark of an unfinished typed number.
void TfrmXiuGaiLvKeXinXi::RoomPicked(TfrmSelNewRoom *sender, TFangJianInfo &room)
{
    m_roomChangeAttached = false;
    m_roomTyped = false;
    if (RowEditing())
        m_stays->FieldByName(QStringLiteral("RoomNum"))->SetAsString(room.RoomNum);
    DBComboBoxRoomNum->setCurrentText(room.RoomNum);
    m_roomChangeAttached = true;
    DBComboBoxRoomNumChange(sender);
}

void TfrmXiuGaiLvKeXinXi::ComboBoxRentStyleChange()
{
    if (m_stay.RoomNum.trimmed().isEmpty()) {
        QvTell(QStringLiteral("请选择房间号,别忘了在您输入房间号后需要按回车键选择房间,\r\n\r\n") +
                   QStringLiteral("从房态栏选择房间或从房间号栏的下拉列表选择房间不需要按回车键。"),
               TqvMsgIcon::Warning);
        // The box already shows the new style, so it is set back to the one the stay still has.
        SetComboIndexSilently(ComboBoxRentStyle, m_stay.RentStyle);
        return;
    }
    // Brings the typed columns into m_stay before the price is worked out, so that a price typed
    // by the clerk is the one kept when no agreement price applies.
    TakeTypedColumns(m_stay, m_stays);
    if (ComboBoxRentStyle->currentIndex() < 0)
        SetComboIndexSilently(ComboBoxRentStyle, 0);
    m_stay.RentStyle = ComboBoxRentStyle->currentIndex();
    if (m_stay.Tuandui_id > 0 && !m_stay.AgreementCode.trimmed().isEmpty()) {
        const double price = GetAgreementRoomPrice(m_stay.AgreementCode, m_stay.kfDengJi);
        // A result of 0 or less leaves the price alone: with 280 in the stay, 0 keeps 280 and 240
        // replaces it.
        if (price > 0)
            m_stay.FangJia = price;
    }
    // Rent style 1 is the one with hourly settings, so its page opens; any other style hides it
    // and goes back to the guest's page.
    if (m_stay.RentStyle == 1) {
        SetPageVisible(TabClockRoom, true);
        PageControl->setCurrentWidget(TabClockRoom);
    } else {
        SetPageVisible(TabClockRoom, false);
        DBComboBoxGuestKindChange();
    }
    if (RowEditing()) {
        // The clerk's own edits of the row stay: only the rent style and the price go in.
        m_stays->FieldByName(QStringLiteral("RentStyle"))->SetAsInteger(m_stay.RentStyle);
        m_stays->FieldByName(QStringLiteral("FangJia"))->SetAsFloat(m_stay.FangJia);
    }
    // Applied again after the changes above, so that an operator without the rights still finds
    // the price and the hourly panel disabled.
    ApplyRights();
}

void TfrmXiuGaiLvKeXinXi::DBComboBoxGuestKindChange()
{
    if (IsNewStayMode(m_mode))
        return;
    ShowGuestKindPage();
}

void TfrmXiuGaiLvKeXinXi::ShowGuestKindPage()
{
    // A new stay has its guest pages hidden, so none of them may be brought up here.
    if (IsNewStayMode(m_mode))
        return;
    int kind = DBComboBoxGuestKind->currentIndex();
    // When the box has no choice, the kind comes from the row instead.
    if (kind < 0 && m_stays->Active() && !m_stays->IsEmpty())
        kind = m_stays->FieldByName(QStringLiteral("GuestKind"))->AsInteger();
    // Kind 1 opens TabHuaQiao and 2 TabGuoWai; 0, an unknown number or no choice at all opens
    // TabGuoNei.
    QWidget *page = kind == 1 ? TabHuaQiao : kind == 2 ? TabGuoWai : TabGuoNei;
    for (QWidget *p : {TabGuoNei, TabHuaQiao, TabGuoWai})
        SetPageVisible(p, p == page);
    PageControl->setCurrentWidget(page);
}

void TfrmXiuGaiLvKeXinXi::RegDateTimePickerChange()
{
    m_stay.djTime = RegDateTimePicker->dateTime();
}

void TfrmXiuGaiLvKeXinXi::sbtnAddMemoClick(const QPoint &at)
{
    const QString memo = FrontDeskOpeners().SelectCommonMemo(this, at);
    if (memo.isEmpty() || !m_stays->Active())
        return;
    // The row may be merely browsed at this point, and a field can be changed only in edit or
    // insert state.
    if (!RowEditing())
        m_stays->Edit();
    // Adds to the existing memo on a new line instead of replacing it: "A" and a chosen " B " give
    // A, a line break and B.
    TField *field = m_stays->FieldByName(QStringLiteral("strMemo"));
    field->SetAsString(field->AsString() + QStringLiteral("\r\n") + memo.trimmed());
}

void TfrmXiuGaiLvKeXinXi::btnSelJzStyleClick()
{
    // Hands the box's choice to m_styles, through which the selection window receives it and
    // returns the new one. The names are reloaded afterwards so that box and list agree again.
    m_styles.SetItemIndex(DBComboBoxJzStyle->currentIndex());
    const QPoint at = DBComboBoxJzStyle->mapToGlobal(QPoint(0, DBComboBoxJzStyle->height()));
    HotelWindowLinks().SelectCheckoutStyle(this, m_styles, at);
    QStringList names;
    m_styles.AssignTo(names);
    DBComboBoxJzStyle->SetItems(names);
    SetComboIndexSilently(DBComboBoxJzStyle, m_styles.ItemIndex);
    // The box was set without signals, so the row's column is written by hand.
    if (RowEditing())
        m_stays->FieldByName(QStringLiteral("jzStyle"))->SetAsString(JzStyleNameAt(m_styles, m_styles.ItemIndex));
}

void TfrmXiuGaiLvKeXinXi::btnHelpClick()
{
    ShowHelpTopicOrTell(IsTeamStayMode(m_mode) ? QStringLiteral("TOLQ.chm::/TOLQ.htm#TuanDuiDengJi")
                                               : QStringLiteral("TOLQ.chm::/TOLQ.htm#SanKeDengJi"));
}

void TfrmXiuGaiLvKeXinXi::btnCancelClick()
{
    // Goes through done, where the edit of the row is cancelled.
    reject();
}

void TfrmXiuGaiLvKeXinXi::btnOkClick()
{
    // 1. A control being edited hands its text to its column.
    btnOk->setFocus();
    // Lets the focus change take full effect, so that the control just left has finished its work
    // before the row is read.
    QApplication::processEvents();
    // Has the bound controls write text they still hold into their columns; InputAccepted and
    // TakeStay read the columns, not the controls, for these values.
    if (RowEditing())
        m_stays->UpdateRecord();
    if (!InputAccepted())
        return;
    TakeStay();

    // 7 - 10. The deposit offer, the question and the one transaction.
    switch (ConfirmStay(m_mode, m_stay, m_asRead, m_stays)) {
    case TConfirmResult::Stopped:
        return;
    // The dialog stays open at the deposit page, and the next OK runs the whole sequence again
    // from the start.
    case TConfirmResult::ShowDeposit:
        PageControl->setCurrentWidget(TabYaJin);
        return;
    case TConfirmResult::Saved:
        break;
    }
    // 11.
    if (m_stays->State() == dsEdit)
        m_stays->Cancel();
    accept();
}

// Runs the checks in a fixed order and stops at the first refusal, with a message and the dialog
// still open. A room number typed without Enter fails the first check, because eventFilter empties
// m_stay.RoomNum as soon as the clerk types.
bool TfrmXiuGaiLvKeXinXi::InputAccepted()
{
    // 2. A room must have been chosen (typed text alone chooses nothing).
    if (m_stay.RoomNum.trimmed().isEmpty()) {
        QvTell(QStringLiteral("请选择房间号,别忘了在您手工输入房间号后需要按回车键选择房间，\r\n\r\n") +
                   QStringLiteral("从房态栏选择房间或从房间号栏的下拉列表选择房间不需要按回车键。"),
               TqvMsgIcon::Warning);
        return false;
    }
    // 3. The room.
    if (CheckRoom(m_stays->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed()) != TRoomCheck::Passed)
        return false;
    // 4, 5. Settlement style and paying organisation.
    if (DBComboBoxJzStyle->currentIndex() < 0) {
        ShowBalloon(DBComboBoxJzStyle, QStringLiteral("请选择结帐方式。"));
        return false;
    }
    if (DBComboBoxJzDanWei->currentText().trimmed().isEmpty()) {
        ShowBalloon(DBComboBoxJzDanWei, QStringLiteral("请输入旅客结帐单位(由谁付款)。"));
        return false;
    }
    // A price the column could not take, or a negative one, is refused at its edit.
    TField *priceField = m_stays->FieldByName(QStringLiteral("FangJia"));
    // An empty price counts as 0 and is accepted; -1 is refused below.
    const double price = priceField->IsNull() ? 0 : priceField->AsCurrency();
    // UpdateRecord has already run, so an edit still marked as modified holds text that never
    // reached the column; going on would store the previous price.
    if (DBEditFangJia->DataLink().IsModified() || price < 0) {
        ShowBalloon(DBEditFangJia, QStringLiteral("请输入不小于0的房价。"));
        return false;
    }
    return true;
}

// Builds the stay to be saved. Later assignments win over earlier ones, so the order of the steps
// decides which source supplies a value.
void TfrmXiuGaiLvKeXinXi::TakeStay()
{
    // 6. The stay from the row and the dialog.
    TField *priceField = m_stays->FieldByName(QStringLiteral("FangJia"));
    // Replaces what m_stay held, so everything that does not come from the row has to be set after
    // this line.
    m_stay.LoadFromDataSet(m_stays);
    m_stay.AssignRoom(m_room);
    m_stay.RentStyle = ComboBoxRentStyle->currentIndex() < 0 ? 0 : ComboBoxRentStyle->currentIndex();
    // Read again after AssignRoom, so the price in the column, which the clerk may have changed,
    // is the one that counts.
    m_stay.FangJia = priceField->IsNull() ? 0 : priceField->AsCurrency();
    m_stay.DefaultHourlyPrice();
    m_stay.HourRentOpt.HourLimit = m_stays->FieldByName(QStringLiteral("HourLimit"))->AsInteger();
    m_stay.HourRentOpt.sdHour = m_stays->FieldByName(QStringLiteral("sdHour"))->AsInteger();
    m_stay.HourRentOpt.sdPrice = m_stays->FieldByName(QStringLiteral("sdPrice"))->AsFloat();
    m_stay.HourRentOpt.PricePerHour = m_stays->FieldByName(QStringLiteral("PricePerHour"))->AsFloat();
    // No choice gives index -1, which is stored as kind 0.
    m_stay.GuestInfo.GuestKind = qMax(0, DBComboBoxGuestKind->currentIndex());
    // The team is read again from the current row of its data set; a stay outside a team gets the
    // fixed walk-in values, so no agreement left in the row survives.
    if (IsTeamStayMode(m_mode)) {
        m_team.LoadFromDataSet(dmtolq->tbtuanduihuiyidengji.get());
        m_stay.AssignTeam(m_team);
    } else {
        m_stay.Tuandui_id = 0;
        m_stay.JDDX = QStringLiteral("散客");
        m_stay.AgreementCode.clear();
        m_stay.SalesMan.clear();
    }
    // The number of guests and both dates come from controls without a bound column, so they are
    // taken from the controls directly.
    m_stay.zsRenShu = CSpinEditRenShu->value();
    m_stay.djTime = RegDateTimePicker->dateTime();
    m_stay.LeaveDate = QDateTime(DBDateTimeLeaveDate->date(), QTime(0, 0));
    m_stay.GuestInfo.GuestState = 0;
    m_stay.djYuan = g_LoginUser.GetOperatorIdOrName();
    // Kept for the message, because CorrectLeaveDate may change the date in m_stay. Showing the
    // corrected date also fires the date control's handler, which writes it to the row.
    const QDate typed = m_stay.LeaveDate.date();
    if (m_stay.CorrectLeaveDate()) {
        // The clerk is told, and the date shown is the one stored.
        DBDateTimeLeaveDate->setDate(m_stay.LeaveDate.date());
        QvTell(QStringLiteral("预计离店日期 %1 早于登记时间 %2，已改为 %3。")
                   .arg(typed.toString(QStringLiteral("yyyy-MM-dd")),
                        m_stay.djTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                        m_stay.LeaveDate.date().toString(QStringLiteral("yyyy-MM-dd"))),
               TqvMsgIcon::Information);
    }
    m_stay.jzStyle = JzStyleNameAt(m_styles, DBComboBoxJzStyle->currentIndex());
    m_stay.jzDanWei = DBComboBoxJzDanWei->currentText().trimmed();
    // An in-house stay must be saved under the number it was read with; a new one keeps the number
    // loaded from its row above.
    if (!IsNewStayMode(m_mode))
        m_stay.djlsh = m_asRead.djlsh;
}

void TfrmXiuGaiLvKeXinXi::PageShown(int index)
{
    // Compares widgets and not index numbers, so the order of the tabs can change without touching
    // this code.
    QWidget *page = PageControl->widget(index);
    if (page == TabPhoneService)
        TabPhoneServiceShow();
    else if (page == TabYaJin)
        TabYaJinShow();
    else if (page == TabHistory)
        TabHistoryShow();
    else if (page == TabIdentity)
        TabIdentityShow();
}

void TfrmXiuGaiLvKeXinXi::TabPhoneServiceShow()
{
    if (m_stays->Active() && !m_stays->IsEmpty()) {
        // The row's room number is preferred, and m_stay keeps its own when the row's is blank.
        TRoomOption row;
        row.LoadFromDataSet(m_stays);
        m_stay.RoomNum = row.RoomNum.trimmed().isEmpty() ? m_stay.RoomNum : row.RoomNum;
    }
    // This page is rebuilt at each showing, so it follows the stay's current room. The pointer is
    // cleared before the new panel is created, so an exception there does not leave it pointing at
    // the deleted one.
    delete m_phoneService;
    m_phoneService = nullptr;
    m_phoneService = FrontDeskOpeners().CreateRoomPhoneService(TabPhoneService, m_stay);
    if (m_phoneService) {
        TabPhoneService->layout()->addWidget(m_phoneService);
        m_phoneService->show();
    }
}

void TfrmXiuGaiLvKeXinXi::TabYaJinShow()
{
    // Built at the first showing and then kept, so later visits find the page as it was left. If
    // no window was created, the next showing tries again.
    if (m_deposits)
        return;
    m_deposits = HotelWindowLinks().CreateFrmYaJinJiLu(TabYaJin, m_stay);
    if (m_deposits) {
        // Makes the window an embedded child; it has to happen before it joins the page's layout.
        m_deposits->setWindowFlags(Qt::Widget);
        TabYaJin->layout()->addWidget(m_deposits);
        m_deposits->show();
    }
}

void TfrmXiuGaiLvKeXinXi::TabHistoryShow()
{
    if (m_history)
        return;
    // The history form works on the same data set, so it shares the row being edited here.
    auto *history = new TfrmHistoryGuest(this, false, m_stays);
    history->PlaceInto(TabHistory, this);
    m_history = history;
}

void TfrmXiuGaiLvKeXinXi::TabIdentityShow()
{
    if (m_identity)
        return;
    m_identity = FrontDeskOpeners().CreateReadIdentity(TabIdentity, m_stay);
    if (m_identity) {
        TabIdentity->layout()->addWidget(m_identity);
        m_identity->show();
    }
}

bool TfrmXiuGaiLvKeXinXi::event(QEvent *e)
{
    // Sent when a guest's data were copied into the row: the kind may have changed, so the box is
    // updated without signals and the matching page opened. Result 1 tells the sender that the
    // message was handled.
    if (e->type() == static_cast<QEvent::Type>(WM_QV_GUESTCOPIED)) {
        if (m_stays->Active() && !m_stays->IsEmpty())
            SetComboIndexSilently(DBComboBoxGuestKind, m_stays->FieldByName(QStringLiteral("GuestKind"))->AsInteger());
        ShowGuestKindPage();
        if (auto *m = dynamic_cast<TqvMessageEvent *>(e))
            m->Result = 1;
        return true;
    }
    return QDialog::event(e);
}

// Serves the input controls and the room box's drop-down list. It returns false to let an event
// continue and true for the one case it swallows, an Enter that moved the focus.
bool TfrmXiuGaiLvKeXinXi::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == DBComboBoxRoomNum->view()) {
        if (e->type() == QEvent::Show) // the drop-down list opened: a room is picked there
            m_roomTyped = false;
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        PaintFocusCream(w, e->type() == QEvent::FocusIn);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter settles the typed number and runs the room change at once. A key that produces text,
    // or Backspace or Delete, withdraws the earlier choice; cursor keys carry no text and leave it
    // alone.
    if (w == DBComboBoxRoomNum) {
        if (enter) {
            m_roomChangeAttached = true;
            m_roomTyped = false;
            DBComboBoxRoomNumChange(DBComboBoxRoomNum);
        } else if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            // Typed text alone chooses nothing.
            m_stay.RoomNum.clear();
            m_roomTyped = true;
        }
    }
    // A memo keeps Enter for its line breaks. Elsewhere the key is swallowed after moving on, so
    // it does not also press the dialog's default button.
    if (enter && !qobject_cast<TDBMemo *>(w)) {
        focusNextChild();
        return true;
    }
    return false;
}

void TfrmXiuGaiLvKeXinXi::FormClose()
{
    // Both done and the destructor call this; the flag makes the second call do nothing.
    if (m_closing)
        return;
    m_closing = true;
    // Exceptions stop here because this also runs in the destructor, where one that escaped would
    // end the program.
    try {
        if (RowEditing())
            m_stays->Cancel();
    } catch (const std::exception &) {
    }
}

// Accept and reject both arrive here, so the row is released however the dialog is closed.
void TfrmXiuGaiLvKeXinXi::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool EditGuestRegistration(QWidget *owner, int mode, const QString &roomNum)
{
    bool saved = false;
    {
        // The inner block destroys the dialog, and with it any open edit of the row, before
        // pending messages are processed below.
        std::unique_ptr<TfrmXiuGaiLvKeXinXi> dialog;
        {
            TqvWaitCursor wait;
            dialog = std::make_unique<TfrmXiuGaiLvKeXinXi>(owner, mode);
        }
        g_frmXiuGaiLvKeXinXi = dialog.get();
        // Presets a room for a new stay. Setting the text does not emit the box's activated
        // signal, so the change handler is called directly; a refused room still leaves the dialog
        // to open for another choice.
        if (!roomNum.trimmed().isEmpty() && IsNewStayMode(mode)) {
            dialog->DBComboBoxRoomNum->setCurrentText(roomNum.trimmed());
            dialog->DBComboBoxRoomNumChange(dialog->DBComboBoxRoomNum);
        }
        saved = dialog->exec() == QDialog::Accepted;
    }
    g_frmXiuGaiLvKeXinXi = nullptr;
    QvProcessMessages();
    return saved;
}
