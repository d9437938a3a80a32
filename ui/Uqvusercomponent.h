#pragma once
// What the program's own controls share: the notification callback type, a font with its colour, and the
// base of the option objects that a control keeps in step with its own properties.
//
// The option-object scheme: a control creates its option object as a child and exposes it as UserOpt.
// Each option setter stores a changed value and calls the change hook that the control installed (an
// equal value does nothing); font changes reach the control through the option's font hook. The control
// writes its own changes through to the option the same way, so every round trip ends after one step.
#include "ui/Uqvcolor.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>

// An event handler taking the sender.
using TqvNotifyEvent = std::function<void(QObject *sender)>;

// A font with its text colour.
struct TqvFont {
    QFont Font;
    TColor Color = clWindowText;

    TqvFont() = default;
    TqvFont(const QString &family, int pointSize, TColor color) : Font(family, pointSize), Color(color) {}
    TqvFont(const QFont &font, TColor color) : Font(font), Color(color) {}
    bool operator==(const TqvFont &other) const { return Font == other.Font && Color == other.Color; }
    bool operator!=(const TqvFont &other) const { return !(*this == other); }
};

class TqvUserComponent : public QObject {
    Q_OBJECT
public:
    explicit TqvUserComponent(QObject *owner = nullptr) : QObject(owner) {}
    ~TqvUserComponent() override = default;

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

private:
    QString m_title;
};
