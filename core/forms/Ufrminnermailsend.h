#pragma once
// The compose dialog of the internal mail ("发新邮件", "回复邮件", "重发邮件"): a top-most tool window
// without caption, dragged by its title panel. Sending goes through SendInnerMail (core/Uqvinnermailthread.h);
// the dialog stays open for a further mail.
#include <QDialog>
#include <QPoint>
#include <memory>

namespace Ui {
class TfrmInnerMailSend;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TGradientPanel;
class TqvInnerMail;
struct TqvMailDraft;

class TfrmInnerMailSend : public QDialog {
    Q_OBJECT
public:
    enum TMode { NewMail = 0, Reply = 1, Resend = 2 };
    // A new mail without `mail`; a reply to it or a resend of it with.
    explicit TfrmInnerMailSend(QWidget *owner = nullptr, TMode mode = NewMail, const TqvInnerMail *mail = nullptr);
    ~TfrmInnerMailSend() override;

    // The draft as the controls hold it.
    TqvMailDraft Draft() const;
    // The recipient box for the chosen send range.
    void FillRecipients();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TGradientPanel *PanelTitle;
    QLabel *Image1, *LabelTitle;
    QToolButton *SpeedButton1;
    QLineEdit *EditMsgTitle;
    QPlainTextEdit *RichEditMsgInfo;
    QComboBox *ComboBoxMsgSendRange, *ComboBoxRecvBy, *ComboBoxMsgType, *ComboBoxMsgLevel;
    QPushButton *btnSend, *btnClose;
    void btnSendClick();

    void FillChoiceLists();
    void ShowDraft(const TqvMailDraft &draft);
    std::unique_ptr<Ui::TfrmInnerMailSend> ui;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// The compose dialog, modal, for a new mail; for a reply to the mail (mode Reply) or a resend of it
// (mode Resend). Nothing without a logged-in operator (who is told so).
void ShowNewMailDialog(QWidget *owner);
void ShowMailDialog(QWidget *owner, TfrmInnerMailSend::TMode mode, const TqvInnerMail &mail);
// The open compose dialog, or null.
TfrmInnerMailSend *InnerMailSendWindow();
