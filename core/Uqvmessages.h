#pragma once
// The program's private window messages. Each keeps its number as a custom event type (all numbers
// lie between QEvent::User and QEvent::MaxUser) and is sent or posted to the receiving window or
// object as a TqvMessageEvent.
#include <QEvent>
#include <QVariant>

enum TqvMessageNumber : int {
    // A coloured progress line to a window: WParam the colour (QColor), LParam the text.
    WM_QV_IDREADERINFO = 2034,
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
