/*
 * Runs the modal window that picks the receive style and edits the capture options. The combo
 * index is both style number and tab number, so choosing a style shows its tab, and showing a tab
 * makes its page through Page, which keeps it in m_pages. Confirming goes in fixed steps: the made
 * pages read their controls, the records are checked against each other, then the style and the
 * pages are saved and the dialog is accepted. ShowDataRecvAndForwardOpt restarts the capture
 * threads only after an accepted dialog.
 */
#include "capture/forms/UfrmDataRecvAndForwardOpt.h"

#include "capture/UJfThread.h"
#include "capture/ULptIoRecv.h"
#include "capture/UTcpRecv.h"
#include "capture/forms/UfrmCaptureOptPages.h"
#include "capture/forms/ui_UfrmDataRecvAndForwardOpt.h"
#include "core/UqvJfThreadControl.h"
#include "core/UqvStringList.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/UqvFolders.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<TfrmDataRecvAndForwardOpt> frmDataRecvAndForwardOpt;
} // namespace

namespace {

QWidget *TabSheet(Ui::TfrmDataRecvAndForwardOpt &ui, int tab)
{
    // Must keep the order of TTab, since tab is the index: tabDataSave is 5 and gives
    // ui.TabDataSaveOpt.
    QWidget *const sheets[] = {
        ui.TabPbxRS232RecvOpt,     ui.TabLptOpt,      ui.TabTcpSercerRecvOpt,    ui.TabTcpClientRecvOpt,
        ui.TabRecvByReadPbxHdFile, ui.TabDataSaveOpt, ui.TabForwardSerialComOpt, ui.TabTCPClientFwdOpt};
    return sheets[tab];
}

} // namespace

TfrmDataRecvAndForwardOpt::TfrmDataRecvAndForwardOpt(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDataRecvAndForwardOpt>())
{
    ui->setupUi(this);
    TqvStringList<TqvDataRecvStyle> styles;
    FillRecvStyleList(styles);
    for (int i = 0; i < styles.Count(); ++i)
        ui->ComboBoxJfRecvStyle->addItem(styles.Strings(i));
    TqvDataRecvStyle stored;
    stored.Load();
    // findText gives -1 for a stored description that is not in the list; ShowRecvStylePage then
    // throws and the window is not made.
    ui->ComboBoxJfRecvStyle->setCurrentIndex(ui->ComboBoxJfRecvStyle->findText(stored.m_StyleDesc));
    ShowRecvStylePage();
    connect(ui->ComboBoxJfRecvStyle, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { ShowRecvStylePage(); }); });
    connect(ui->PageControlComm, &QTabWidget::currentChanged, this, [this](int index) { ShowTab(index); });
    // The signal was connected after the first tab became current, so that tab's page is made by
    // hand here.
    ShowTab(ui->PageControlComm->currentIndex());
    BindButtons(this, {{"BtnOk", "", "", [this](QWidget *) { BtnOkClick(); }},
                       {"BtnCancel", "", "", [this](QWidget *) { reject(); }},
                       {"BtnHelp", "", "", [](QWidget *) {
                            ShowHelpTopicOrTell(qvfolders::InResourceFolder(QStringLiteral("rarevodo.chm")));
                        }}});
    frmDataRecvAndForwardOpt = this;
}

TfrmDataRecvAndForwardOpt::~TfrmDataRecvAndForwardOpt()
{
    if (frmDataRecvAndForwardOpt == this)
        frmDataRecvAndForwardOpt = nullptr;
}

QTabWidget *TfrmDataRecvAndForwardOpt::PageControl() const
{
    return ui->PageControlComm;
}

// Style n belongs to tab n, so the style list and the first five tabs must keep one order. With
// style 2 only tabTcpServer stays visible among tabs 0 to 4; tabs 5 to 7 are not touched.
void TfrmDataRecvAndForwardOpt::ShowRecvStylePage()
{
    const int style = ui->ComboBoxJfRecvStyle->currentIndex();
    if (style < 0 || style >= kRecvStyleCount)
        throw Exception(QStringLiteral("请选择数据接收方式"));
    for (int tab = tabRS232; tab <= tabPbxFile; ++tab)
        ui->PageControlComm->setTabVisible(tab, tab == style);
    ui->PageControlComm->setCurrentIndex(style);
}

void TfrmDataRecvAndForwardOpt::ShowTab(int index)
{
    if (index >= 0 && index < kTabCount)
        Page(TTab(index));
}

TqvCaptureOptPage *TfrmDataRecvAndForwardOpt::PageIfMade(TTab tab) const
{
    return m_pages[tab].data();
}

// Makes a page on first use and returns the same one after that. The sheet is its Qt parent and
// deletes it, so m_pages holds QPointers and owns nothing.
TqvCaptureOptPage *TfrmDataRecvAndForwardOpt::Page(TTab tab)
{
    if (m_pages[tab])
        return m_pages[tab];
    QWidget *sheet = TabSheet(*ui, tab);
    TqvCaptureOptPage *page = nullptr;
    switch (tab) {
    case tabRS232:
        page = new TfrmPbxRS232Opt(sheet);
        break;
    case tabLpt:
        page = new TfrmLptOpt(sheet);
        break;
    case tabTcpServer:
        page = new TfrmTcpServerRecvOpt(sheet);
        break;
    case tabTcpClient:
        page = new TfrmTcpClientRecvOpt(sheet);
        break;
    case tabPbxFile:
        page = new TfrmPbxHdFileOpt(sheet);
        break;
    case tabDataSave:
        page = new TfrmDataSaveOpt(sheet);
        break;
    case tabForwardSerial:
        page = new TfrmForwardSerialComOpt(sheet);
        break;
    case tabTcpForward:
        page = new TfrmTcpClientFwdOpt(sheet);
        break;
    }
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    sheet->layout()->addWidget(page);
    page->show();
    // Stored last: when a page's constructor throws, the slot stays empty and the next call tries
    // again.
    m_pages[tab] = page;
    return page;
}

void TfrmDataRecvAndForwardOpt::BtnOkClick()
{
    if (JfThreadExists(QStringLiteral("TFileReadThread"))) {
        QvTell(QStringLiteral("文件处理线程正在运行，请稍候..."), TqvMsgIcon::Information);
        return;
    }
    ui->BtnOk->setEnabled(false);
    TqvAtExit enable([this] { ui->BtnOk->setEnabled(true); });

    const int style = ui->ComboBoxJfRecvStyle->currentIndex();
    if (style < 0 || style >= kRecvStyleCount)
        throw Exception(QStringLiteral("请选择数据接收方式"));
    // The port is probed only for the parallel style, so a machine without one can still confirm
    // the other styles.
    if (QString why; style == rsLptDirect && !LptPortAvailable(&why)) {
        QvTell(why, TqvMsgIcon::Warning);
        return;
    }
    // Every page made takes its controls first; nothing is saved while one refuses (the guard of the button
    // shows the refusal at its control, the control's page brought to the front).
    for (int tab = 0; tab < kTabCount; ++tab)
        if (TqvCaptureOptPage *page = m_pages[tab])
            page->ReadOpt();
    // A made page gives the record just read from its controls, otherwise the stored one counts,
    // so a clash is found even when the forward tab was never opened. Equal device names matter
    // only while serial forwarding is switched on.
    if (style == rsSerialPort) {
        TPBXComm storedRecv;
        TForwardComm storedFwd;
        storedRecv.Load();
        storedFwd.Load();
        auto *recvPage = static_cast<TfrmPbxRS232Opt *>(PageIfMade(tabRS232));
        auto *fwdPage = static_cast<TfrmForwardSerialComOpt *>(PageIfMade(tabForwardSerial));
        const TSerialComm &recv = recvPage ? static_cast<const TSerialComm &>(recvPage->Comm) : storedRecv;
        const TForwardComm &fwd = fwdPage ? fwdPage->Comm : storedFwd;
        if (fwd.BForwardComm && recv.DeviceName() == fwd.DeviceName()) {
            ui->PageControlComm->setCurrentIndex(tabForwardSerial);
            QvTell(QStringLiteral("接收数据的串口与转发数据的串口不能使用同一个串口."), TqvMsgIcon::Warning);
            return;
        }
    } else if (style == rsTcpServer) {
        TTcpServerRecvOpt storedSrv;
        TTcpClientFwdOpt storedFwd;
        auto *srvPage = static_cast<TfrmTcpServerRecvOpt *>(PageIfMade(tabTcpServer));
        auto *fwdPage = static_cast<TfrmTcpClientFwdOpt *>(PageIfMade(tabTcpForward));
        const TTcpServerRecvOpt &srv = srvPage ? srvPage->Opt : storedSrv;
        const TTcpClientFwdOpt &fwd = fwdPage ? fwdPage->Opt : storedFwd;
        const QString ip = fwd.RemoteSrvIp.trimmed();
        // A loop needs both the same port and this machine's address: with the server on port
        // 5000, a forward to the loopback address at 5000 is refused, while port 5001 or another
        // host passes.
        if (fwd.BForwardByTcp && fwd.RemoteSrvPort == srv.SrvPort &&
            (ip == QLatin1String("127.0.0.1") || ip == LocalIpAddress().trimmed())) {
            ui->PageControlComm->setCurrentIndex(tabTcpForward);
            QvTell(QStringLiteral("Tcp客户端数据转发不能指向本软件接收数据的Tcp服务端，这会造成数据循环发送。"),
                   TqvMsgIcon::Warning);
            return;
        }
        // A port that another program holds would leave the chain without a listener after the restart:
        // refused here, and the server in use goes on listening.
        if (const QString why = TcpListenRefusal(srv.BindAddress, srv.SrvPort); !why.isEmpty()) {
            // Page, not PageIfMade: the refusal needs a control to point at, so the page must
            // exist.
            const QWidget *port = static_cast<TfrmTcpServerRecvOpt *>(Page(tabTcpServer))->PortEdit();
            return ShowRefusal(this, {port->objectName(), why});
        }
    }
    // All checks have passed here. accept() comes after the last SaveOpt, so the caller restarts
    // the threads only once every made page has saved.
    TqvDataRecvStyle chosen;
    chosen.m_RecvStyleId = style;
    chosen.m_StyleDesc = ui->ComboBoxJfRecvStyle->currentText();
    chosen.Save();
    for (int tab = 0; tab < kTabCount; ++tab)
        if (TqvCaptureOptPage *page = m_pages[tab])
            page->SaveOpt();
    accept();
}

bool ShowDataRecvAndForwardOpt(QWidget *owner)
{
    std::unique_ptr<TfrmDataRecvAndForwardOpt> form;
    if (!RunGuarded([&] { form = std::make_unique<TfrmDataRecvAndForwardOpt>(owner); }))
        return false;
    const bool ok = form->exec() == QDialog::Accepted;
    // The window is destroyed and pending events are handled before the threads are stopped and
    // started, so it doesn't stay on the screen during the restart.
    form.reset();
    QvProcessMessages();
    if (ok) {
        TqvWaitCursor wait;
        StopJfThreads();
        StartJfThreads();
    }
    return ok;
}
