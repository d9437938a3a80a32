/*
 * Moves an in-house guest to another room in a modal dialog. ShowFrmHuanFang requires a current
 * row in dmtolq->tbzhusudengji, and the constructor copies that row into m_oldStay, the basis of
 * the displayed figures. A room typed in the box or taken from the picker goes through
 * ComboBoxNewRoomChange and CheckNewRoom, which load m_newRoom and propose a price from m_newStay.
 * Confirming repeats the check, asks for a login and a final yes, and then lets ChangeStayRoom
 * write the move. The picker is given the address of m_newRoom, so it must not outlive the dialog.
 */
#include "frontdesk/forms/Ufrmhuanfang.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "frontdesk/forms/UfrmSelNewRoom.h"
#include "frontdesk/forms/ui_Ufrmhuanfang.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/Udmtolq.h"
#include "hotel/UqvJzPolicy.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/UPhoneUser.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvdatetimefunc.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {
// Does not own the dialog: ShowFrmHuanFang holds it in a unique_ptr, and this pointer turns null
// when that one destroys it.
QPointer<Tfrmhuanfang> g_frmhuanfang;

const QString kFeeFormat = QStringLiteral("￥###,###,###,##0.00");

// Time only below one day, date only at midnight, else date and time.
QString DateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    // 1899-12-30 is day zero of OLE date values, so a value on that day carries nothing but a
    // time. For example, 1899-12-30 14:30:00 gives 14:30:00, and 2020-05-01 00:00:00 gives
    // 2020-05-01.
    if (value.date() <= QDate(1899, 12, 30))
        return value.time().toString(QStringLiteral("HH:mm:ss"));
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Money(double value, const QString &format = kFeeFormat)
{
    return dbfmt::FormatFloat(format, value);
}
} // namespace

// Initial values are set before the signals are connected, so they do not count as user input.
// ShowFigures runs unguarded here: an exception ends the construction and is handled by the
// RunGuarded in ShowFrmHuanFang.
Tfrmhuanfang::Tfrmhuanfang(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::Tfrmhuanfang>())
{
    ui->setupUi(this);
    StaticTextOldRoom = ui->StaticTextOldRoom;
    StaticTextRoomNum = ui->StaticTextRoomNum;
    StaticTextName = ui->StaticTextName;
    StaticTextCaoZuoYuan = ui->StaticTextCaoZuoYuan;
    StaticTextDJTime = ui->StaticTextDJTime;
    StaticTextHFTime = ui->StaticTextHFTime;
    StaticTextDays = ui->StaticTextDays;
    StaticTextJieDaiDuiXiang = ui->StaticTextJieDaiDuiXiang;
    StaticTextRentStyle = ui->StaticTextRentStyle;
    StaticTextFangJia = ui->StaticTextFangJia;
    StaticTextZhuSuFei = ui->StaticTextZhuSuFei;
    StaticTextDianHuaFei = ui->StaticTextDianHuaFei;
    StaticTextBenCiHuanFangFei = ui->StaticTextBenCiHuanFangFei;
    StaticTextHFCiShu = ui->StaticTextHFCiShu;
    StaticTextOldHuanFangFei = ui->StaticTextOldHuanFangFei;
    ListBox1 = ui->ListBox1;
    ComboBoxNewRoom = ui->ComboBoxNewRoom;
    EditNewRoomPrice = ui->EditNewRoomPrice;
    DateTimeHuanFang = ui->DateTimeHuanFang;
    btnNewRoom = ui->btnNewRoom;
    sbtnOk = ui->sbtnOk;
    sbtnCancel = ui->sbtnCancel;
    sbtnHelp = ui->sbtnHelp;
    // The login step is a replaceable callable. sbtnOkClick treats an empty one as a refusal, so
    // it has to be set before the dialog can confirm anything.
    ConfirmLogin = [] { return ShowLoginDialog(); };

    DateTimeHuanFang->setEnabled(g_LoginUser.HasRight(QStringLiteral("XiuGaiLvKeJieZhangShiJian")));
    EditNewRoomPrice->setEnabled(g_LoginUser.HasRight(QStringLiteral("XiuGaiFangJia")));
    InstallMoneyKeyFilter(EditNewRoomPrice);
    QStringList rooms;
    // Offers rooms in state 0, the same value CheckNewRoom insists on. The list is a snapshot from
    // opening time, which is one reason the state is checked again later.
    FillRoomsInState(0, rooms);
    ComboBoxNewRoom->addItems(rooms);
    ComboBoxNewRoom->setCurrentIndex(-1);
    ComboBoxNewRoom->setEditText(QString());

    m_oldStay.LoadFromDataSet(dmtolq->tbzhusudengji.get());
    QStringList phones;
    FillPhoneNumsOfUser(m_oldStay.RoomNum, phones);
    ListBox1->addItems(phones);
    StaticTextOldRoom->setText(m_oldStay.RoomNum);
    // Must come before dateTimeChanged is connected; otherwise this preset would set
    // m_changeTimeTyped and pass for a time entered by the clerk.
    DateTimeHuanFang->setDateTime(dmConnect->GetServerTime());
    ShowFigures();

    // The flag lets NewRoomPicked set the text without this handler running as if the clerk had
    // typed it.
    connect(ComboBoxNewRoom, &QComboBox::currentTextChanged, this, [this] {
        if (m_comboLinked)
            ComboBoxNewRoomChange(ComboBoxNewRoom);
    });
    connect(DateTimeHuanFang, &QDateTimeEdit::dateTimeChanged, this, [this] { DateTimeDengJiChange(); });
    connect(btnNewRoom, &QPushButton::clicked, this, &Tfrmhuanfang::btnNewRoomClick);
    connect(sbtnOk, &QPushButton::clicked, this, &Tfrmhuanfang::sbtnOkClick);
    connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtnHelp, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("tolq.chm::/tolq.htm#HuanFang")); });
    // QDialog would otherwise let Enter press one of these buttons; here Enter is meant to move
    // the focus.
    for (QPushButton *b : {btnNewRoom, sbtnOk, sbtnCancel, sbtnHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QWidget *entry :
         std::initializer_list<QWidget *>{ComboBoxNewRoom->lineEdit(), EditNewRoomPrice, DateTimeHuanFang})
        entry->installEventFilter(this);
    CreateTraceInfo(this);
}

// Enter acts like Tab and is not passed to QDialog, whose own handling would look for a default
// button.
void Tfrmhuanfang::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Just paints the focus colour; the event goes on to the base class, so the entry fields behave as
// usual.
bool Tfrmhuanfang::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto *w = qobject_cast<QWidget *>(watched))
            PaintFocusCream(w, event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

// The picker works with m_newRoom and a callback into this dialog. Left to Qt's child clean-up, it
// would be deleted after the members are gone, so it is deleted here. A picker with another parent
// is left alone.
Tfrmhuanfang::~Tfrmhuanfang()
{
    if (TfrmSelNewRoom *picker = frmSelNewRoom(); picker && picker->parent() == this)
        delete picker;
}

void Tfrmhuanfang::Balloon(QWidget *control, const QString &text)
{
    ShowBalloon(control, text);
}

// The calculation comes before the first label is written, so when it raises, the dialog keeps
// showing the previous figures as a whole.
void Tfrmhuanfang::ShowFigures()
{
    TRoomOption &s = m_oldStay;
    const QDateTime changeTime = DateTimeHuanFang->dateTime();
    // Raises "换房时间不能小于登记时间。 " for a time before the registration (the figures keep their values).
    const double fee = CalcRoomChangeFigures(s, changeTime);
    // Reduces the rent style to 0 or 1, since it indexes g_RoomRentMeasure and g_RentStyleDesc; a
    // value other than 1 falls back to entry 0.
    const int rent = s.RentStyle == 1 ? 1 : 0;
    StaticTextRoomNum->setText(s.RoomNum);
    StaticTextName->setText(s.GuestInfo.LvKeName);
    StaticTextCaoZuoYuan->setText(s.djYuan);
    StaticTextDJTime->setText(DateTimeText(s.djTime));
    StaticTextHFTime->setText(DateTimeText(changeTime));
    // A stay of 1.5 shows as 1.50, followed by the unit of its rent style.
    StaticTextDays->setText(dbfmt::FormatFloat(QStringLiteral("##########0.00"), s.zsDays) + g_RoomRentMeasure[rent]);
    StaticTextJieDaiDuiXiang->setText(s.JDDX);
    StaticTextRentStyle->setText(g_RentStyleDesc[rent]);
    StaticTextFangJia->setText(Money(s.FangJia, QStringLiteral("￥###,###,##0.00")));
    StaticTextZhuSuFei->setText(Money(s.zsFei));
    StaticTextDianHuaFei->setText(Money(s.dhFei));
    StaticTextBenCiHuanFangFei->setText(Money(fee));
    StaticTextHFCiShu->setText(QString::number(s.hfCiShu));
    StaticTextOldHuanFangFei->setText(Money(s.hfFei));
}

void Tfrmhuanfang::DateTimeDengJiChange()
{
    m_changeTimeTyped = true; // the clerk's own time: the stay moves then
    ApplyPickerText(DateTimeHuanFang);
    // A time before the registration raises inside ShowFigures. The guard keeps that exception
    // from leaving the signal handler, and the dialog stays usable.
    RunGuarded([this] { ShowFigures(); });
}

// The sender tells where the choice came from: typing in the box moves the picker to that room,
// while a choice in the picker moves the focus to the price.
void Tfrmhuanfang::ComboBoxNewRoomChange(QObject *sender)
{
    // Cleared before the checks, so a refused or half-typed room does not keep the price of the
    // room before it.
    EditNewRoomPrice->clear();
    const QString room = ComboBoxNewRoom->currentText().trimmed();
    // This runs on every keystroke. While 301 is being typed, 3 and 30 may not be rooms yet, so an
    // unknown number ends quietly here instead of raising a balloon.
    if (room.isEmpty() || !RoomExists(room))
        return;
    TfrmSelNewRoom *picker = frmSelNewRoom();
    if (picker && sender == ComboBoxNewRoom)
        picker->LocateRoom(room);
    if (picker && sender == picker)
        EditNewRoomPrice->setFocus();
    if (!CheckNewRoom(room))
        return;
    // Each choice starts again from the old stay, so trying several rooms does not carry over
    // values from an earlier one.
    m_newStay = m_oldStay;
    m_newStay.RoomNum = room;
    m_newRoom.LoadByRoomNum(room);
    m_newStay.AssignRoom(m_newRoom);
    // Has to follow AssignRoom, so that the agreement price is worked out for the new room and has
    // the last word.
    if (!m_newStay.AgreementCode.trimmed().isEmpty())
        m_newStay.ApplyAgreementPrice();
    EditNewRoomPrice->setText(QString::number(m_newStay.FangJia, 'f', 2));
}

// Returns true when the stay may move to the room, and gives the reason for most refusals. As a
// side effect it reloads m_newRoom, which ComboBoxNewRoomChange and the picker also use.
bool Tfrmhuanfang::CheckNewRoom(const QString &roomNum, bool fromConfirmation)
{
    const QString room = roomNum.trimmed();
    if (!RoomExists(room)) {
        Balloon(ComboBoxNewRoom, QStringLiteral("%1 房间不存在。").arg(room));
        return false;
    }
    m_newRoom.LoadByRoomNum(room);
    if (m_newRoom.RoomState != 0) {
        Balloon(ComboBoxNewRoom,
                QStringLiteral("%1 房间为 %2 房，请重新安排房间.").arg(room, RoomStateName(m_newRoom.RoomState)));
        return false;
    }
    const auto arrival = [this] {
        const QDateTime a = m_newRoom.ydArriveDate;
        // A booking at midnight is shown as a date alone: 2020-05-01 00:00:00 becomes 2020-05-01,
        // while 14:00 on that day keeps its time.
        return a.time() == QTime(0, 0) ? a.toString(QStringLiteral("yyyy-MM-dd"))
                                       : a.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    // BookStyle 2 rules the room out, whereas BookStyle 1 below leaves the decision to the
    // operator. As the check runs again on confirmation, that question can appear a second time.
    if (m_newRoom.BookStyle == 2) {
        Balloon(ComboBoxNewRoom, QStringLiteral("%1 房间已被 %2 锁定预定，抵达时间为：%3 ,请重新安排房间。")
                                     .arg(room, m_newRoom.ydJDDX, arrival()));
        return false;
    }
    if (m_newRoom.BookStyle == 1 && !QvAsk(QStringLiteral("%1 房间已被 %2 预定，抵达时间为：%3 , 是否继续安排该房间？")
                                               .arg(room, m_newRoom.ydJDDX, arrival()),
                                           TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return false;
    // The stay must still be in its room (another desk may have checked it out or moved it).
    if (!IsStayInHouse(m_oldStay.djlsh) || !IsRoomOccupied(m_oldStay.RoomNum.trimmed())) {
        // The message is kept for the confirmation step; while a room is merely being chosen, the
        // check fails silently and no price is proposed.
        if (fromConfirmation)
            QvTell(QStringLiteral("%1 房间的旅客已经结帐，没有更换房间。").arg(m_oldStay.RoomNum.trimmed()),
                   TqvMsgIcon::Warning);
        return false;
    }
    if (m_newStay.Tuandui_id > 0 && !TeamExists(m_newStay.Tuandui_id)) {
        QvTell(QStringLiteral("接待对象：%1 已经不存在。 ").arg(m_newStay.JDDX));
        return false;
    }
    return true;
}

// The picker is created on first use and reused afterwards. It is shown without blocking, so the
// clerk can go on typing in this dialog, and it opens at the room already entered.
void Tfrmhuanfang::btnNewRoomClick()
{
    TfrmSelNewRoom *picker = frmSelNewRoom();
    if (!picker) {
        picker = CreateFrmSelNewRoom(this, &m_newRoom);
        picker->OnRoomSelected = [this](TfrmSelNewRoom *sender, TFangJianInfo &room) { NewRoomPicked(sender, room); };
        picker->setWindowTitle(QStringLiteral("选新房间"));
        QPoint at = EditNewRoomPrice->mapToGlobal(QPoint(0, EditNewRoomPrice->height()));
        FitFormToWorkArea(picker, at);
    }
    const QString room = ComboBoxNewRoom->currentText().trimmed();
    if (!room.isEmpty())
        picker->LocateRoom(room);
    picker->show();
}

void Tfrmhuanfang::NewRoomPicked(TfrmSelNewRoom *picker, TFangJianInfo &room)
{
    // With the link off, setEditText does not trigger the typed-room handler. The explicit call
    // then runs once with the picker as sender, so the focus goes to the price and the picker is
    // not told to locate its own choice.
    m_comboLinked = false;
    ComboBoxNewRoom->setEditText(room.RoomNum);
    m_comboLinked = true;
    ComboBoxNewRoomChange(picker);
}

void Tfrmhuanfang::sbtnOkClick()
{
    const QString room = ComboBoxNewRoom->currentText().trimmed();
    if (room.isEmpty()) {
        Balloon(ComboBoxNewRoom, QStringLiteral("请选择新房间号."));
        return;
    }
    // The room or the stay may have changed at another desk since the room was chosen, so the
    // earlier result is not relied on.
    if (!CheckNewRoom(room, true))
        return;
    const QString priceText = EditNewRoomPrice->text().trimmed();
    if (priceText.isEmpty()) {
        Balloon(EditNewRoomPrice, QStringLiteral("请输入新房价."));
        return;
    }
    bool ok = false;
    const double price = priceText.toDouble(&ok);
    // A price of 0 is accepted; negative amounts and text that is not a plain number are refused.
    // A thousands separator, as in 1,200, makes the conversion fail as well.
    if (!ok || price < 0) {
        Balloon(EditNewRoomPrice, QStringLiteral("新房价不是有效的金额，请重新输入."));
        return;
    }
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    if (!QvAsk(QStringLiteral("确认更换房间吗？"), TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    const QDateTime changeTime = DateTimeHuanFang->dateTime();
    // ChangeStayRoom works on a copy, so a failed attempt leaves m_oldStay as it was. The copy is
    // taken over after success.
    TRoomOption before = m_oldStay;
    try {
        // A time nobody typed (the one the window showed when it opened) is "now": the stay moves when the
        // change is written.
        m_newStay = ChangeStayRoom(before, room, price, changeTime, g_LoginUser.GetOperatorIdOrName(),
                                   GetFangTaiAfterJieZhang(), m_changeTimeTyped);
    } catch (const Exception &e) {
        // Nothing was written; the window stays open with the operator's input.
        QvTell(e.Message(), TqvMsgIcon::Warning);
        // The operator has just been told about the first failure, so a second one while
        // refreshing the figures is swallowed.
        try {
            ShowFigures();
        } catch (const Exception &) {
        }
        return;
    }
    m_oldStay = before;
    QvProcessMessages();
    QString phoneNote;
    // The move is already written at this point. Rooms whose phones were not locked just add a
    // note to the closing message, and the dialog still ends as accepted.
    if (g_JzPolicyMgr.GetPolicy().BLockPhoneAfterLeave) {
        TqvStrItems<TRoomOption> rooms;
        rooms.Add(m_oldStay.RoomNum, m_oldStay);
        const QStringList notLocked = ApplyPhoneRightsAfterCheckOut(rooms);
        if (!notLocked.isEmpty())
            phoneNote =
                PhoneCmdQueueServed()
                    ? QStringLiteral("\r\n\r\n房间 %1 的电话没有锁定。").arg(notLocked.join(QStringLiteral(", ")))
                    : QStringLiteral("\r\n\r\n电话命令没有发送（话单采集没有运行），房间 %1 的电话没有锁定。")
                          .arg(notLocked.join(QStringLiteral(", ")));
    }
    QvTell(QStringLiteral("换房完毕。   ") + phoneNote);
    accept();
}

Tfrmhuanfang *frmhuanfang()
{
    return g_frmhuanfang.data();
}

// Returns true when the move was carried out; a missing login, no selected stay, a failed set-up
// and a cancelled dialog all give false.
bool ShowFrmHuanFang(QWidget *owner)
{
    if (!g_LoginUser.CheckLoggedIn())
        return false;
    TDataSet *stays = dmtolq->tbzhusudengji.get();
    if (!stays->Active() || stays->IsEmpty()) {
        QvTell(QStringLiteral("请选择要更换房间的旅客。"));
        return false;
    }
    delete g_frmhuanfang.data();
    std::unique_ptr<Tfrmhuanfang> form;
    // If the constructor throws, the assignment does not happen and form stays null, so this
    // returns before anything uses it.
    if (!RunGuarded([&] { form = std::make_unique<Tfrmhuanfang>(owner); }))
        return false;
    g_frmhuanfang = form.get();
    // exec blocks until the dialog is closed. The unique_ptr then destroys it on return, which
    // also resets g_frmhuanfang.
    const bool moved = form->exec() == QDialog::Accepted;
    return moved;
}
