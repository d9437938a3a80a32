#pragma once
// The ID-card reading window (TfrmReadIdentity, "读取身份证信息"): reads a resident identity card for one
// in-house stay, shows the card's texts and photo beside the stay's stored identity, and on request copies
// the card into the stay's guest columns and photo. It runs as a modal dialog (ShowReadIdentity) or docked
// into a page of the check-in dialog (CreateReadIdentity), where a copy notifies the dialog with
// WM_QV_GUESTCOPIED.
#include "core/UqvStringList.h"
#include "frontdesk/UqvIdReader.h"
#include "hotel/UGuestInfo.h"
#include "hotel/URoomOption.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TfrmReadIdentity;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

class TfrmReadIdentity : public QDialog {
    Q_OBJECT
public:
    // Raises "没有选择在住旅客。 " when the stay has no registration number. The stay record stays the
    // caller's; a copy updates its guest columns.
    TfrmReadIdentity(QWidget *owner, TRoomOption &stay);
    ~TfrmReadIdentity() override;

    // Docks the window into the page: borderless, filling it, "关闭" hidden; the host form becomes the
    // page's window.
    void SetParentPage(QWidget *page);
    // The window told when a card was copied into the stay: the page's window when docked, else this one
    // (a seam for tests).
    QWidget *HostForm() const { return m_host; }

    TqvStrItems<TqvIdReader> &Readers() { return m_readers; }
    TqvIdReader *CurrentReader() const { return m_current; }
    const TIdReaderCfg &Cfg() const { return m_cfg; }
    const QImage &ShownPhoto() const { return m_shownPhoto; }

protected:
    bool event(QEvent *e) override;

private:
    QToolButton *tbnTitle;
    QLabel *Image1;
    QLineEdit *EditName, *EditSex, *EditNation, *EditBirth, *EditAddress, *EditIdNum, *EditDept, *EditIdentityPeriod;
    QComboBox *ComboBoxIdReaders, *ComboBoxConnStyle, *ComboBoxComPort, *ComboBoxUsbPort;
    QLabel *LabelReaderSoft;
    QPushButton *btnBeginRead, *btnCopyInfo, *btnHelp, *btnClose;
    QTextEdit *RichEditMsg;
    void btnBeginReadClick();
    void btnCopyInfoClick();

    void FillReaderSettings();
    void ReaderChanged();
    void ConnStyleChanged();
    void ShowPhoto(const QImage &photo);
    void AddLogLine(const QString &text, const QColor &colour);

    std::unique_ptr<Ui::TfrmReadIdentity> ui;
    TRoomOption &m_stay;
    TLvKePhoto m_photo;
    TIdReaderCfg m_cfg;
    TqvStrItems<TqvIdReader> m_readers;
    TqvIdReader *m_current = nullptr;
    QPointer<QWidget> m_host;
    QImage m_shownPhoto;
};

// The modal reading window for the stay (the registration desk's).
void ShowReadIdentity(QWidget *owner, TRoomOption &stay);
// The window docked into a page of the check-in dialog; kept in the form pointer until destroyed.
TfrmReadIdentity *CreateReadIdentity(QWidget *page, TRoomOption &stay);
// The open reading window, null when none.
TfrmReadIdentity *frmReadIdentity();
