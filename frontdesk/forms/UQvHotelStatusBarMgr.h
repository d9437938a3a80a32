#pragma once
// TqvStatusBarMainMgr: the hotel's status bar of the main window — label and value panels for the
// operator, the login time, the record format, the account set and the internal mail, drawn by this
// manager (values in navy with a sunken frame, the mail panel with the envelope that lights up on new
// mail) with HTML hints on the value panels (every stored text escaped). The main window creates it on
// StatusBarMain and calls the setters when it re-synchronises and when the mail thread reports.
#include "ui/Uqvstatusbarbasemgr.h"

#include <QDateTime>
#include <QString>

class TqvStatusBarMainMgr : public TqvStatusBarBaseMgr {
    Q_OBJECT
public:
    // The panels of StatusBarMain, by index.
    enum {
        PanelOperatorLabel = 0,
        PanelOperator = 1,
        PanelLoginTimeLabel = 2,
        PanelLoginTime = 3,
        PanelCommLabel = 4,
        PanelComm = 5,
        PanelReservedLabel = 6,
        PanelReserved = 7,
        PanelAccountLabel = 8,
        PanelAccount = 9,
        PanelMailLabel = 10,
        PanelMail = 11,
        PanelCount = 12,
    };

    // Builds the panels on the bar and draws every one of them.
    TqvStatusBarMainMgr(TqvStatusBar *Bar, QObject *Owner);
    ~TqvStatusBarMainMgr() override;

    void SetOperatorName(const QString &text);
    void SetLoginTime(const QDateTime &time);
    void SetAccountName(const QString &text);
    void SetMailText(const QString &text);
    void SetNewMail(bool newMail);
    bool NewMail() const { return m_newMail; }
    // The number of repaints the setters asked for (a setter with an unchanged value asks for none).
    int RepaintCount() const { return m_repaints; }

    void DrawPanel(TqvStatusBar *StatusBar, TqvStatusPanel *Panel, const QRect &Rect) override;
    void MouseMove(QObject *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) override;

private:
    void Repaint();

    QString m_operator;
    QDateTime m_loginTime;
    QString m_account;
    QString m_mail;
    bool m_newMail = false;
    int m_repaints = 0;
};
