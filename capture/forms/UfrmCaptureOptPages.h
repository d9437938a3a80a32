#pragma once
// The pages of the receive and forward settings window: eight small forms, each editing one capture option
// record (the receive serial port, the serial forward port, the TCP server, the TCP client, the TCP
// forward target, the parallel port, the data save options, the PBX record files). A page loads its record
// when it is made and shows it; the window asks every page it made to take its controls into the record
// (ReadOpt, which refuses a value at its control) before it saves any of them (SaveOpt), so that nothing
// is stored while one page is refused, and nothing at all when the window is cancelled.
#include "capture/USerialComm.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "core/UqvRefusal.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmPbxRS232Opt;
class TfrmForwardSerialComOpt;
class TfrmTcpServerRecvOpt;
class TfrmTcpClientRecvOpt;
class TfrmTcpClientFwdOpt;
class TfrmLptOpt;
class TfrmDataSaveOpt;
class TfrmPbxHdFileOpt;
} // namespace Ui
class QComboBox;
class QLineEdit;

// The integer of a control's text, or EqvRefused at the control ("\"x\" 不是有效的整数。").
int StrictInt(QWidget *control, const QString &text);

class TqvCaptureOptPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The controls into the page's record; EqvRefused at the control of a refused value (the record is then
    // partly taken, never saved).
    virtual void ReadOpt() = 0;
    // The record into the registry (after ReadOpt).
    virtual void SaveOpt() = 0;
};

class TfrmPbxRS232Opt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmPbxRS232Opt(QWidget *parent = nullptr);
    ~TfrmPbxRS232Opt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    TPBXComm Comm;

private:
    std::unique_ptr<Ui::TfrmPbxRS232Opt> ui;
};

class TfrmForwardSerialComOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmForwardSerialComOpt(QWidget *parent = nullptr);
    ~TfrmForwardSerialComOpt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    TForwardComm Comm;

private:
    std::unique_ptr<Ui::TfrmForwardSerialComOpt> ui;
};

class TfrmTcpServerRecvOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmTcpServerRecvOpt(QWidget *parent = nullptr);
    ~TfrmTcpServerRecvOpt() override;
    // The port, the bind address (empty or an IP address) and the allow-list (IP addresses).
    void ReadOpt() override;
    void SaveOpt() override;
    TTcpServerRecvOpt Opt;
    // Where a refusal of the port is shown (another window calls it: the options dialog that holds the page).
    QWidget *PortEdit() const;

private:
    std::unique_ptr<Ui::TfrmTcpServerRecvOpt> ui;
};

class TfrmTcpClientRecvOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmTcpClientRecvOpt(QWidget *parent = nullptr);
    ~TfrmTcpClientRecvOpt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    TTcpClientRecvOpt Opt;

private:
    std::unique_ptr<Ui::TfrmTcpClientRecvOpt> ui;
};

class TfrmTcpClientFwdOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmTcpClientFwdOpt(QWidget *parent = nullptr);
    ~TfrmTcpClientFwdOpt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    TTcpClientFwdOpt Opt;

private:
    std::unique_ptr<Ui::TfrmTcpClientFwdOpt> ui;
};

class TfrmLptOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmLptOpt(QWidget *parent = nullptr);
    ~TfrmLptOpt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    TLptOpt Opt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmLptOpt> ui;
};

class TfrmDataSaveOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmDataSaveOpt(QWidget *parent = nullptr);
    ~TfrmDataSaveOpt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    TRawDataSaveOpt RawOpt;
    TqvHdSaveOpt HdOpt;

private:
    void ChooseFolder();
    std::unique_ptr<Ui::TfrmDataSaveOpt> ui;
};

class TfrmPbxHdFileOpt : public TqvCaptureOptPage {
    Q_OBJECT
public:
    explicit TfrmPbxHdFileOpt(QWidget *parent = nullptr);
    ~TfrmPbxHdFileOpt() override;
    void ReadOpt() override;
    void SaveOpt() override;
    // "重置话单文件读取历史信息": asks, then deletes the read history.
    void ResetReadHistory();
    TPbxHdFileOpt Opt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ChooseFolder();
    std::unique_ptr<Ui::TfrmPbxHdFileOpt> ui;
};

// The folder chooser of the pages (title, folder in and out; true when one was chosen). The folder dialog
// unless a test installs its own; null puts the dialog back.
using TqvFolderChooser = std::function<bool(QWidget *owner, const QString &title, QString &folder)>;
void SetCaptureFolderChooser(TqvFolderChooser chooser);
bool ChooseCaptureFolder(QWidget *owner, const QString &title, QString &folder);
