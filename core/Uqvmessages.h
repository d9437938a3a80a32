#pragma once
// The program's private window messages. Each keeps its number as a custom event type (all numbers
// lie between QEvent::User and QEvent::MaxUser) and is sent or posted to the receiving window or
// object as a TqvMessageEvent.
#include <QEvent>
#include <QVariant>

enum TqvMessageNumber : int {
    // A coloured progress line to a window: WParam the colour (QColor), LParam the text.
    WM_QV_IDREADERINFO = 2034,
    // To the main window (WM_USER + 3005 …): re-synchronise menu, tool bar and status bar with the active
    // window and the operator.
    WM_QV_SYNCMAINUI = 4029,
    // To the main window: open the call-record query, the charge statistics, the phone users, the control
    // panel (the buttons of the live call-record list post them).
    WM_QV_OPENHDQUERY = 4030,
    WM_QV_OPENHFSTAT = 4031,
    WM_QV_OPENPHONEUSERS = 4032,
    WM_QV_OPENCTRLPANEL = 4033,
    // To the main window: a capture channel's status text (LParam the text).
    WM_QV_STATUSTEXT = 4034,
    // To the main window: refresh the room-status board.
    WM_QV_REFRESHFANGTAI = 4035,
    // To the registration desk, from the check-out window it owns when that closes: re-show the active list
    // page.
    WM_QV_REFRESHDENGJI = 4036,
    // To the check-in dialog (the host form of a docked page): guest data were written into the stay's row
    // (the ID-card reading window and the guest history send it).
    WM_QV_GUESTCOPIED = 4037,
    // To the window holding the deposit list (the consumption list): refresh its list and totals.
    WM_QV_REFRESHXIAOFEI = 4038,
    // To the active window (the room-status board, the registration desk, the consumption summary, the
    // in-house reminder list), sent by the guest search on every row change: locate the stay whose address
    // LParam carries (read during the synchronous call; MessageAddress reads it). Answered 1 when located.
    WM_QV_LOCATESTAY = 4039,
    // To the registration desk, from the reservations window after a reservation became an in-house team:
    // re-show the team page.
    WM_QV_REFRESHTEAMS = 4040,
    // To the mail thread: check the inbox now.
    WM_QV_CHECKMAIL = 4042,
    // To the main window: the mail thread's notice (WParam the found flag, LParam the notice text).
    WM_QV_NEWMAIL = 4043,
    // To the main window: close the operator's mail box.
    WM_QV_CLOSEMAILBOX = 4044,
};

class TqvMessageEvent : public QEvent {
public:
    TqvMessageEvent(int message, QVariant wParam = QVariant(), QVariant lParam = QVariant())
        : QEvent(static_cast<QEvent::Type>(message)), WParam(std::move(wParam)), LParam(std::move(lParam))
    {
    }
    int Message() const { return static_cast<int>(type()); }

    QVariant WParam;
    QVariant LParam;
    // Set by the receiver; handed back to the sender.
    qintptr Result = 0;
};

// The address a message parameter carries: senders put it in as a pointer (QVariant::fromValue<void *>) or
// as a number (quintptr); null for anything else.
template <class T> T *MessageAddress(const QVariant &param)
{
    switch (param.typeId()) {
    case QMetaType::VoidStar:
        return static_cast<T *>(param.value<void *>());
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::Int:
        return reinterpret_cast<T *>(static_cast<quintptr>(param.toULongLong()));
    default:
        return nullptr;
    }
}
