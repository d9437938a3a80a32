// The receive and forward settings window: the pages it shows per receive style, "取消" that saves nothing,
// "确认" that checks every page before it saves any, and a channel set up in it on which the capture
// chain then receives (TCP on loopback, SQLite and PostgreSQL).
#include "capture/UJfThread.h"
#include "capture/ULptIoRecv.h"
#include "capture/USerialComm.h"
#include "capture/UTcpRecv.h"
#include "capture/forms/UfrmCaptureOptPages.h"
#include "capture/forms/UfrmDataRecvAndForwardOpt.h"
#include "tests/capture/CaptureFormsSupport.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/support/WindowControls.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace capturetest;
using namespace captureforms;

namespace {

// Gives each test its own folders and a recording prompt: messages are collected in a list and
// questions are answered from one, so no message box waits for a user. Folders are declared first
// and therefore outlive the prompt scope.
class GuiCaptureSettings : public ::testing::Test {
protected:
    formattest::Folders folders;
    PromptScope prompts;
    RecordingPrompt &Prompt() { return *prompts.prompt; }
    // Looks through all messages recorded since the test began, so a message from an earlier step
    // also matches. Use a text that only the step under test can produce.
    bool Told(const QString &part) const
    {
        for (const auto &m : prompts.prompt->told)
            if (m.text.contains(part))
                return true;
        return false;
    }
};

// Listening without a port number makes the system choose one. The probe closes on return, which
// releases the port for the code under test. If listening fails the result is 0, which a caller
// can test for.
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

TEST_F(GuiCaptureSettings, StyleChoosesTheReceiveTabAndTheOtherTabsStay)
{
    // The style is stored before the window is constructed, because the window is expected to open
    // on the tab of the stored style.
    UseRecvStyle(rsSerialPort);
    TfrmDataRecvAndForwardOpt form;
    QTabWidget *tabs = vexotest::Find<QTabWidget>(form, "PageControlComm");
    EXPECT_EQ(tabs->currentIndex(), int(TfrmDataRecvAndForwardOpt::tabRS232));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("  接收话单的串口参数  ")); // captions keep their blanks
    EXPECT_NE(form.findChild<TfrmPbxRS232Opt *>(), nullptr);
    EXPECT_EQ(form.findChild<TfrmTcpClientRecvOpt *>(), nullptr); // made on first show
    // The rows of the combo box follow the style ids, so an id serves directly as the index. The
    // change signal runs synchronously, and the tabs can be checked on the next line.
    Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsTcpClient);
    EXPECT_FALSE(tabs->isTabVisible(TfrmDataRecvAndForwardOpt::tabRS232));
    EXPECT_TRUE(tabs->isTabVisible(TfrmDataRecvAndForwardOpt::tabTcpClient));
    EXPECT_EQ(tabs->currentIndex(), int(TfrmDataRecvAndForwardOpt::tabTcpClient));
    // These tabs belong to no receive style and have to stay visible when it changes.
    for (int tab : {TfrmDataRecvAndForwardOpt::tabDataSave, TfrmDataRecvAndForwardOpt::tabForwardSerial,
                    TfrmDataRecvAndForwardOpt::tabTcpForward})
        EXPECT_TRUE(tabs->isTabVisible(tab));
    ASSERT_NE(form.findChild<TfrmTcpClientRecvOpt *>(), nullptr);
    // The serial page lists the ports 1..256 and the names of the stop bits, parities and flow controls.
    auto *port = Child<QComboBox>(&form, "ComboBoxComm");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->count(), 256);
    EXPECT_EQ(Child<QComboBox>(&form, "ComboBoxFlowControl")->itemText(0), QStringLiteral("Xon/Xoff"));
    form.resize(760, 440);
    form.show();
    Grab(&form, QStringLiteral("settings-tcp-client"));
    tabs->setCurrentIndex(TfrmDataRecvAndForwardOpt::tabDataSave);
    Grab(&form, QStringLiteral("settings-data-save"));
    Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsSerialPort);
    Grab(&form, QStringLiteral("settings-serial"));
}

// Every page keeps its controls at its top, each as tall as its text needs: the height the window has beyond
// them goes below them (a note that took it showed its text in the middle of a blank band).
TEST_F(GuiCaptureSettings, EveryPageKeepsItsControlsAtItsTop)
{
    TfrmDataRecvAndForwardOpt form;
    QTabWidget *tabs = vexotest::Find<QTabWidget>(form, "PageControlComm");
    form.resize(760, 520);
    form.show();
    // Walks through the receive styles once before measuring, so the pages are also checked after
    // the tabs have been shown and hidden.
    for (int style : {rsSerialPort, rsLptDirect, rsTcpServer, rsTcpClient, rsPbxFile}) {
        Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(style);
        // Qt delivers layout requests as posted events. Without running them the sizes read later
        // could be out of date.
        QCoreApplication::processEvents();
    }
    for (int tab = 0; tab < TfrmDataRecvAndForwardOpt::kTabCount; ++tab) {
        // For the receive pages the tab number equals the style id, so choosing the style with the
        // tab's number makes that tab visible. The loop above ends on rsPbxFile, so tab 0 is
        // hidden at first and appears through style 0.
        if (!tabs->isTabVisible(tab)) // the receive tab of another style
            Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(tab);
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        // The page the tab made when it was shown.
        QWidget *page = tabs->widget(tab)->findChild<TqvCaptureOptPage *>();
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->objectName().toStdString());
        for (QLabel *label : page->findChildren<QLabel *>()) {
            // A hidden label may not have been laid out yet, and an empty one has no text to
            // measure its height against.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // The size hint of a wrapping label does not follow the width it was really given, so
            // its height is asked for that width.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            // Eight pixels of slack: a label that needs 34 may be up to 42 high. A label stretched
            // over the spare height of the window goes well beyond that.
            EXPECT_LE(label->height(), needed + 8)
                << label->objectName().toStdString() << ": " << label->text().left(12).toStdString();
        }
        Grab(&form, QStringLiteral("settings-page-%1").arg(tab));
    }
}

TEST_F(GuiCaptureSettings, CancelSavesNoPage)
{
    UseRecvStyle(rsSerialPort);
    {
        TfrmDataRecvAndForwardOpt form;
        // Two pages and the style itself are changed, so that a save of any one of them shows up
        // in the checks below.
        SetText(&form, "ComboBoxComm", QStringLiteral("7"));
        vexotest::Find<QTabWidget>(form, "PageControlComm")->setCurrentIndex(TfrmDataRecvAndForwardOpt::tabDataSave);
        SetText(&form, "EditRawDataSize", QStringLiteral("33"));
        Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsTcpServer);
        Click(&form, "BtnCancel");
        EXPECT_EQ(form.result(), int(QDialog::Rejected));
    }
    // The window is already destroyed here, so a save made while closing it would be noticed too.
    // The values come from storage through new objects, not from the form.
    TPBXComm comm;
    comm.Load();
    EXPECT_EQ(comm.ComPort, 1);
    EXPECT_EQ(TRawDataSaveOpt().MaxSize, 20);
    TqvDataRecvStyle style;
    style.Load();
    EXPECT_EQ(style.m_RecvStyleId, int(rsSerialPort));
}

TEST_F(GuiCaptureSettings, OkChecksEveryPageBeforeItSavesAny)
{
    UseRecvStyle(rsSerialPort);
    TfrmDataRecvAndForwardOpt form;
    // A size made of letters on the data save page: refused at its edit, nothing saved (also not the
    // serial port changed on another page).
    SetText(&form, "ComboBoxComm", QStringLiteral("3"));
    vexotest::Find<QTabWidget>(form, "PageControlComm")->setCurrentIndex(TfrmDataRecvAndForwardOpt::tabDataSave);
    SetText(&form, "EditRawDataSize", QStringLiteral("3x"));
    // Moves away from the bad edit before "确认". The data save tab being current afterwards then
    // proves that the refusal brought its page to the front.
    vexotest::Find<QTabWidget>(form, "PageControlComm")->setCurrentIndex(TfrmDataRecvAndForwardOpt::tabRS232);
    Click(&form, "BtnOk");
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControlComm")->currentIndex(),
              int(TfrmDataRecvAndForwardOpt::tabDataSave));
    {
        // Port 3 was valid on its own page, but the stored port has to remain 1 because another
        // page was refused.
        TPBXComm comm;
        comm.Load();
        EXPECT_EQ(comm.ComPort, 1);
    }
    // The receive port and the forward port on one device while forwarding is on: refused, nothing saved.
    SetText(&form, "EditRawDataSize", QStringLiteral("30"));
    // Larger than the maximum of 30 on purpose. This is not refused: the part to keep is stored as
    // 15, as the last check shows.
    SetText(&form, "EditRawDataLeftSize", QStringLiteral("40"));
    vexotest::Find<QTabWidget>(form, "PageControlComm")->setCurrentIndex(TfrmDataRecvAndForwardOpt::tabForwardSerial);
    // The same port as the receive port typed at the start, which the form still holds after the
    // first refusal.
    SetText(&form, "cbxForwardCom", QStringLiteral("3"));
    Child<QCheckBox>(&form, "CheckBoxBForwardData")->setChecked(true);
    Click(&form, "BtnOk");
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    EXPECT_TRUE(Told(QStringLiteral("接收数据的串口与转发数据的串口不能使用同一个串口.")));
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControlComm")->currentIndex(),
              int(TfrmDataRecvAndForwardOpt::tabForwardSerial));
    {
        TForwardComm fwd;
        fwd.Load();
        EXPECT_FALSE(fwd.BForwardComm);
        // The data save page is valid by now, yet its 30 must not be stored while the serial
        // forward page is refused. Checking and saving page by page would fail here.
        EXPECT_EQ(TRawDataSaveOpt().MaxSize, 20);
    }
    // Without forwarding the same port is accepted and every page saved.
    Child<QCheckBox>(&form, "CheckBoxBForwardData")->setChecked(false);
    // The forward port still reads 3. With forwarding switched off it no longer counts as a
    // conflict.
    Click(&form, "BtnOk");
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    TPBXComm comm;
    comm.Load();
    EXPECT_EQ(comm.ComPort, 3);
    TRawDataSaveOpt raw;
    EXPECT_EQ(raw.MaxSize, 30);
    EXPECT_EQ(raw.LeftSize, 15); // the part to keep cannot reach the maximum
}

TEST_F(GuiCaptureSettings, TcpForwardToTheOwnServerIsRefused)
{
    UseRecvStyle(rsTcpServer);
    struct Case {
        const char *ip;
        const char *port;
        bool accepted;
    };
    // A free port stands for 5000 (the server's port is checked at "确认"), the next one for 5001.
    const int port = FreePort();
    ASSERT_GT(port, 0);
    // Turns the port names of the table into real ports: if the free port is 40000, "5000" becomes
    // 40000 and "5001" becomes 40001.
    const auto portText = [port](const char *p) { return QString::number(port + (QByteArray(p) == "5001" ? 1 : 0)); };
    // The refused case has to come first. The stored flag is read after each round, and an
    // accepted round before it would leave the flag set. The other two cases differ from it in the
    // address alone or the port alone, and either difference is enough.
    for (const Case c :
         {Case{"127.0.0.1", "5000", false}, Case{"10.20.30.40", "5000", true}, Case{"127.0.0.1", "5001", true}}) {
        TfrmDataRecvAndForwardOpt form;
        SetText(&form, "EditSrvPort", QString::number(port));
        vexotest::Find<QTabWidget>(form, "PageControlComm")->setCurrentIndex(TfrmDataRecvAndForwardOpt::tabTcpForward);
        SetText(&form, "EditRemoteSrvIP", QLatin1String(c.ip));
        SetText(&form, "EditRemoteSrvPort", portText(c.port));
        Child<QCheckBox>(&form, "CheckBoxForwardDataByTcp")->setChecked(true);
        Click(&form, "BtnOk");
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.ip << ":" << c.port;
        EXPECT_EQ(TTcpClientFwdOpt().BForwardByTcp, c.accepted) << c.ip << ":" << c.port;
    }
    EXPECT_TRUE(Told(QStringLiteral("Tcp客户端数据转发不能指向本软件接收数据的Tcp服务端")));
    // A server port of letters is refused at its edit; the forward port of letters counts as 0.
    TfrmDataRecvAndForwardOpt form;
    SetText(&form, "EditSrvPort", QStringLiteral("abc"));
    Click(&form, "BtnOk");
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    // Still the port saved by the accepted rounds above.
    EXPECT_EQ(TTcpServerRecvOpt().SrvPort, port);
    // A parallel port that this system does not have: refused before anything is saved.
    {
        // The device path is written straight to storage, before the parallel port style is chosen
        // in the window.
        TLptDeviceOpt device;
        device.DevicePath = QStringLiteral("/dev/parport-missing");
        device.Save();
    }
    // The form still holds "abc" as its server port. With the parallel port chosen, the message
    // expected is the one about the missing device.
    Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsLptDirect);
    Click(&form, "BtnOk");
    EXPECT_TRUE(Told(QStringLiteral("并口设备 /dev/parport-missing 不存在，不能通过并口接收数据。")));
    TqvDataRecvStyle style;
    style.Load();
    EXPECT_EQ(style.m_RecvStyleId, int(rsTcpServer));
}

TEST_F(GuiCaptureSettings, TcpServerPageTakesTheBindAddressAndTheAllowedPeers)
{
    UseRecvStyle(rsTcpServer);
    const int port = FreePort();
    ASSERT_GT(port, 0);
    struct Case {
        const char *bind;
        const char *allowed;
        const char *refusedAt; // null: accepted
    };
    // The accepted case stands last because the checks after the loop read what it stored. The
    // blanks around its bind address are trimmed, while the list of peers is kept as typed, with
    // its mix of comma, semicolon and blank.
    for (const Case c : {Case{"999.1.2.3", "", "EditBindAddress"}, Case{"", "10.1.2.3, 主机", "EditAllowedPeers"},
                         Case{" 127.0.0.1 ", "10.1.2.3, 192.168.1.20;::1", nullptr}}) {
        TfrmDataRecvAndForwardOpt form;
        // A free port keeps the port check at "确认" from refusing a case that is about addresses.
        SetText(&form, "EditSrvPort", QString::number(port));
        SetText(&form, "EditBindAddress", QString::fromUtf8(c.bind));
        SetText(&form, "EditAllowedPeers", QString::fromUtf8(c.allowed));
        form.resize(760, 440);
        form.show();
        Click(&form, "BtnOk");
        EXPECT_EQ(form.result() == QDialog::Accepted, c.refusedAt == nullptr) << c.bind << " / " << c.allowed;
        if (c.refusedAt) {
            // QWidget::focusWidget names the child that holds the focus within this window even if
            // the window is not the active one, so the check does not depend on the desktop.
            EXPECT_EQ(form.focusWidget(), Child<QLineEdit>(&form, c.refusedAt)) << c.refusedAt;
            EXPECT_TRUE(g_BalloonHintMgr->Balloon().Description.contains(QStringLiteral("不是有效的IP地址")))
                << g_BalloonHintMgr->Balloon().Description.toStdString();
        } else
            Grab(&form, QStringLiteral("settings-tcp-server-addresses"));
    }
    const TTcpServerRecvOpt opt;
    EXPECT_EQ(opt.BindAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(opt.AllowedPeers, QStringLiteral("10.1.2.3, 192.168.1.20;::1"));
    // Shown again as stored.
    TfrmDataRecvAndForwardOpt form;
    EXPECT_EQ(Child<QLineEdit>(&form, "EditBindAddress")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Child<QLineEdit>(&form, "EditAllowedPeers")->text(), QStringLiteral("10.1.2.3, 192.168.1.20;::1"));
}

TEST_F(GuiCaptureSettings, TcpServerPortInUseIsRefusedAtOk)
{
    UseRecvStyle(rsSerialPort);
    QTcpServer other; // another program on the port
    // Without a port number the system chooses one, and serverPort tells which it was.
    ASSERT_TRUE(other.listen(QHostAddress::Any));
    TfrmDataRecvAndForwardOpt form;
    // Changes the style in the window only. The stored one stays serial, which the check after the
    // refusal relies on.
    Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsTcpServer);
    SetText(&form, "EditSrvPort", QString::number(other.serverPort()));
    form.show();
    Click(&form, "BtnOk");
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.focusWidget(), Child<QLineEdit>(&form, "EditSrvPort"));
    EXPECT_TRUE(g_BalloonHintMgr->Balloon().Description.contains(QStringLiteral("已被本机其它程序占用")))
        << g_BalloonHintMgr->Balloon().Description.toStdString();
    EXPECT_EQ(TTcpServerRecvOpt().SrvPort, 5000); // nothing saved
    TqvDataRecvStyle style;
    style.Load();
    EXPECT_EQ(style.m_RecvStyleId, int(rsSerialPort));
    Grab(&form, QStringLiteral("settings-tcp-server-port-in-use"));
    // Free again: accepted.
    other.close();
    // The same form with the same port: the check has to run again at each "确认" and must not
    // remember its earlier refusal.
    Click(&form, "BtnOk");
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

// What the TCP server page refuses, typed into its edits, is said at the edit in the one form of every
// refusal: the text in straight quotes, then why.
TEST_F(GuiCaptureSettings, TcpServerPageRefusalsQuoteTheTypedTextAtTheEdit)
{
    UseRecvStyle(rsTcpServer);
    const int port = FreePort();
    ASSERT_GT(port, 0);
    struct Case {
        const char *edit;
        const char *typed;
        const char *says;
    };
    // Only the offending part is quoted: "desk", not the whole list of peers. 70000 is a valid
    // integer, so it passes the first check and is refused for its range, without a quotation.
    for (const Case c : {Case{"EditSrvPort", "8a01", "\"8a01\" 不是有效的整数。"},
                         Case{"EditSrvPort", "70000", "端口号须在 0 到 65535 之间。"},
                         Case{"EditBindAddress", "10.0.0.300", "\"10.0.0.300\" 不是有效的IP地址。"},
                         Case{"EditAllowedPeers", "10.1.2.3, desk", "\"desk\" 不是有效的IP地址。"}}) {
        SCOPED_TRACE(c.typed);
        TfrmDataRecvAndForwardOpt form;
        // Valid for the cases that type into another edit. The port cases replace it.
        SetText(&form, "EditSrvPort", QString::number(port));
        form.resize(760, 440);
        form.show();
        // Keyboard focus belongs to the active window, so the form is activated before the edit
        // takes the focus and the keys.
        QApplication::setActiveWindow(&form);
        auto *edit = Child<QLineEdit>(&form, c.edit);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selects the old text so that the typed one replaces it. Otherwise "8a01" would be added
        // to the port already there.
        vexotest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
        vexotest::TypeKeys(edit, QString::fromUtf8(c.typed));
        // The balloon outlives the form, so its text is emptied to keep the previous case's
        // refusal from matching.
        g_BalloonHintMgr->Balloon().Description.clear();
        QTest::mouseClick(Child<QPushButton>(&form, "BtnOk"), Qt::LeftButton);
        EXPECT_NE(form.result(), int(QDialog::Accepted));
        EXPECT_EQ(form.focusWidget(), edit);
        EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QString::fromUtf8(c.says));
    }
    // The refusals appear in the balloon at the edit; none of them may also raise a message box.
    EXPECT_TRUE(Prompt().told.empty());
}

TEST_F(GuiCaptureSettings, ParallelPortPageTakesHexAndSwallowsOtherKeys)
{
    UseRecvStyle(rsLptDirect);
    TfrmDataRecvAndForwardOpt form;
    auto *base = Child<QLineEdit>(&form, "EditPortBase");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->text(), QStringLiteral("0378"));
    base->clear();
    // The keys "x" and "g" are no hex digits and leave no trace, so "2x7g8" ends as "278".
    QTest::keyClicks(base, QStringLiteral("2x7g8"));
    EXPECT_EQ(base->text(), QStringLiteral("278"));
    auto *page = form.findChild<TfrmLptOpt *>();
    page->ReadOpt();
    // The text is read as hexadecimal: 0x278 is 632, not 278.
    EXPECT_EQ(page->Opt.PortBase, 0x278);
    base->clear();
    page->ReadOpt();
    // An empty edit falls back to 888, which is 0x378, the address the page showed at first.
    EXPECT_EQ(page->Opt.PortBase, 888);
}

// --- the chain receives on the channel set up in the window ------------------------------------------------

class GuiSettingsChain : public CaptureDbTest {
protected:
    void SetUp() override
    {
        CaptureDbTest::SetUp();
        // A skip or failure in the base class ends only the base SetUp, not this one. Without this
        // test the chain would be installed although its preparation did not succeed.
        if (IsSkipped() || HasFailure())
            return;
        InstallCaptureChain();
    }
    // Threads stop first, then the control is removed, and the base class cleans up last, so no
    // capture thread works on what is being taken down. GoogleTest also calls TearDown after a
    // skipped SetUp, so both calls have to cope with a chain that was not installed.
    void TearDown() override
    {
        StopAllJfThreads();
        SetJfThreadControl(nullptr);
        CaptureDbTest::TearDown();
    }
};

TEST_P(GuiSettingsChain, ChannelSetUpInTheWindowReceives)
{
    // Starts from another style, so that accepting the window really changes the channel.
    UseRecvStyle(rsSerialPort);
    const int port = FreePort();
    ASSERT_GT(port, 0);
    // Has to be set up before the window is opened: the call that shows it does not return until
    // the window closes, and this callback works the window meanwhile.
    OnModal answer1([port](QWidget *modal) {
        auto *form = qobject_cast<TfrmDataRecvAndForwardOpt *>(modal);
        // A failed ASSERT leaves only the lambda, not the test.
        ASSERT_NE(form, nullptr);
        Child<QComboBox>(form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsTcpServer);
        SetText(form, "EditSrvPort", QString::number(port));
        Grab(form, QStringLiteral("settings-tcp-server"));
        Click(form, "BtnOk");
    });
    ASSERT_TRUE(ShowDataRecvAndForwardOpt(nullptr));
    EXPECT_EQ(TTcpServerRecvOpt().SrvPort, port);
    // "确认" restarted the chain on the new channel.
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    EXPECT_EQ(g_TcpServerRecvThread.load()->ListenPort(), port);
    // Thirty lines of the sample, leaving out its first.
    const QList<QByteArray> lines = AvayaLines().mid(1, 30);
    const QSet<QString> expected = ExpectedCalls(lines);
    ASSERT_FALSE(expected.isEmpty());
    QTcpSocket exchange;
    exchange.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(exchange.waitForConnected(5000));
    QByteArray stream;
    for (const QByteArray &l : lines)
        stream += l + "\r\n";
    exchange.write(stream);
    exchange.flush();
    // Stored and rejected calls together make up the expected number. Using >= ends the wait on a
    // surplus as well, which the exact comparison after the stop then reports.
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() + RejectedCalls() >= expected.size(); }, 60000));
    // Stopped before the results are read, so the counts cannot change between the checks.
    StopAllJfThreads();
    const QStringList stored = StoredKeys();
    // A set drops duplicates, so equal sizes mean that no call was stored twice.
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size());
    for (const QString &k : stored)
        EXPECT_TRUE(expected.contains(k)) << k.toStdString();
}

TEST_P(GuiSettingsChain, APortInUseIsRefusedAndTheListenerInUseStays)
{
    const int port = FreePort();
    ASSERT_GT(port, 0);
    UseRecvStyle(rsTcpServer);
    {
        // Stored before the threads start, because the server takes its port from the saved
        // options.
        TTcpServerRecvOpt opt;
        opt.SrvPort = port;
        opt.Save();
    }
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any));
    // The port another program holds: refused at "确认" with the reason; the window is then cancelled.
    OnModal answer1([&other](QWidget *modal) {
        SetText(modal, "EditSrvPort", QString::number(other.serverPort()));
        Click(modal, "BtnOk");
        EXPECT_TRUE(modal->isVisible());
        EXPECT_TRUE(g_BalloonHintMgr->Balloon().Description.contains(QStringLiteral("已被本机其它程序占用")));
        Click(modal, "BtnCancel");
    });
    EXPECT_FALSE(ShowDataRecvAndForwardOpt(nullptr));
    EXPECT_EQ(TTcpServerRecvOpt().SrvPort, port);
    ASSERT_NE(g_TcpServerRecvThread.load(), nullptr);
    EXPECT_EQ(g_TcpServerRecvThread.load()->ListenPort(), port); // still listening where it was
    QTcpSocket exchange;
    exchange.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_TRUE(exchange.waitForConnected(5000));
    // The port the chain itself listens on is no conflict.
    OnModal answer2([port](QWidget *modal) {
        // The port is occupied here too, but by the chain's own listener. The check has to tell
        // this apart from another program's, or settings could not be confirmed while receiving.
        SetText(modal, "EditSrvPort", QString::number(port));
        Click(modal, "BtnOk");
    });
    EXPECT_TRUE(ShowDataRecvAndForwardOpt(nullptr));
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    EXPECT_EQ(g_TcpServerRecvThread.load()->ListenPort(), port);
}

TEST_P(GuiSettingsChain, AnAddressAnotherProgramHoldsIsRefusedAlsoOnThePortInUse)
{
    // Another program listens on 127.0.0.1, the chain on 127.0.0.2 or on every address; the operator asks
    // for 127.0.0.1 or every address.
    struct Case {
        const char *what;
        QString chainBind;
        bool samePort; // the other program on the chain's own port
        QString wanted;
    };
    const Case cases[] = {
        {"127.0.0.1 on the port in use at 127.0.0.2", QStringLiteral("127.0.0.2"), true, QStringLiteral("127.0.0.1")},
        {"every address on the port in use at 127.0.0.2", QStringLiteral("127.0.0.2"), true, QString()},
        {"127.0.0.1 on another port", QString(), false, QStringLiteral("127.0.0.1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int port = FreePort();
        ASSERT_GT(port, 0);
        UseRecvStyle(rsTcpServer);
        {
            TTcpServerRecvOpt opt;
            opt.SrvPort = port;
            opt.BindAddress = c.chainBind;
            opt.Save();
        }
        StartPbxThreads();
        ASSERT_TRUE(
            WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, c.samePort ? quint16(port) : quint16(0)));
        const QString otherPort = QString::number(other.serverPort());
        QString told;
        OnModal answer([&](QWidget *modal) {
            SetText(modal, "EditBindAddress", c.wanted);
            SetText(modal, "EditSrvPort", otherPort);
            Click(modal, "BtnOk");
            EXPECT_TRUE(modal->isVisible());
            // Copied while the window is still open, before cancelling can change the balloon.
            // Capturing by reference is possible because the callback runs inside the call below.
            told = g_BalloonHintMgr->Balloon().Description;
            Click(modal, "BtnCancel");
        });
        EXPECT_FALSE(ShowDataRecvAndForwardOpt(nullptr));
        EXPECT_TRUE(told.contains(QStringLiteral("已被本机其它程序占用"))) << told.toStdString();
        // Nothing saved, and the listener in use goes on where it was.
        const TTcpServerRecvOpt stored;
        EXPECT_EQ(stored.SrvPort, port);
        EXPECT_EQ(stored.BindAddress, c.chainBind);
        ASSERT_NE(g_TcpServerRecvThread.load(), nullptr);
        EXPECT_EQ(g_TcpServerRecvThread.load()->ListenPort(), port);
        QTcpSocket exchange;
        exchange.connectToHost(
            c.chainBind.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(c.chainBind), quint16(port));
        EXPECT_TRUE(exchange.waitForConnected(5000));
        exchange.abort();
        // The next round stores a new port and address and starts the chain again, so this one has
        // to end first.
        StopAllJfThreads();
    }

    // Free again: the chain moves from 127.0.0.2 to 127.0.0.1 on its port.
    const int port = FreePort();
    {
        TTcpServerRecvOpt opt;
        opt.SrvPort = port;
        opt.BindAddress = QStringLiteral("127.0.0.2");
        opt.Save();
    }
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
    OnModal answer([](QWidget *modal) {
        // Only the address changes. The port is the chain's own, which must not count as a
        // conflict at the new address.
        SetText(modal, "EditBindAddress", QStringLiteral("127.0.0.1"));
        Click(modal, "BtnOk");
    });
    EXPECT_TRUE(ShowDataRecvAndForwardOpt(nullptr));
    EXPECT_EQ(TTcpServerRecvOpt().BindAddress, QStringLiteral("127.0.0.1"));
    QTcpSocket exchange;
    ASSERT_TRUE(WaitFor([&] {
        exchange.abort();
        exchange.connectToHost(QHostAddress::LocalHost, quint16(port));
        return exchange.waitForConnected(200);
    }));
}

// One instantiation per database, each with its own prefix, so a test filter can pick either.
INSTANTIATE_TEST_SUITE_P(Db, GuiSettingsChain, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, GuiSettingsChain, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

namespace {

TEST_F(GuiCaptureSettings, PbxFilePageTakesTypeAndFolderAndResetsTheReadHistoryOnlyWhenConfirmed)
{
    UseRecvStyle(rsPbxFile);
    const QString exchange = folders.ProgramFolder() + QStringLiteral("exchange");
    ASSERT_TRUE(QDir().mkpath(exchange));
    const QString history = TPbxHdFileOpt().HistoryFilePath;
    // GoogleTest's ASSERT macros return without a value, so they need a function returning void,
    // which this lambda is.
    const auto writeHistory = [&] {
        QFile his(history);
        ASSERT_TRUE(his.open(QIODevice::WriteOnly));
        // Only the existence of the file is checked in this test, not what becomes of its content.
        his.write(QByteArray(1040, '\0'));
    };
    writeHistory();
    TfrmDataRecvAndForwardOpt form;
    EXPECT_EQ(vexotest::Find<QTabWidget>(form, "PageControlComm")->currentIndex(),
              int(TfrmDataRecvAndForwardOpt::tabPbxFile));
    auto *type = Child<QComboBox>(&form, "ComboBoxPbxType");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->count(), 2);
    type->setCurrentIndex(1);
    SetText(&form, "EditFilePath", exchange);
    form.resize(760, 440);
    form.show();
    Grab(&form, QStringLiteral("settings-pbx-file"));

    // "No" keeps the history; "yes" resets it and says so.
    Prompt().answers = {false, true};
    Click(&form, "btnResetPbxHdFileReadHis");
    EXPECT_TRUE(QFile::exists(history));
    Click(&form, "btnResetPbxHdFileReadHis");
    EXPECT_FALSE(QFile::exists(history));
    EXPECT_TRUE(Told(QStringLiteral("话单文件读取历史信息重置完毕。")));
    // Two clicks, two questions: the reset asks each time, also after it was declined.
    ASSERT_EQ(Prompt().questions.size(), 2u);
    EXPECT_TRUE(Prompt().questions[0].contains(QStringLiteral("确认要重置吗？")));

    Click(&form, "BtnOk");
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    const TPbxHdFileOpt saved;
    EXPECT_EQ(saved.PbxHdFileType, 1);
    // Both paths are cleaned before comparing, so a trailing or doubled slash makes no difference.
    EXPECT_EQ(QDir::cleanPath(saved.PbxHdFilePath), QDir::cleanPath(exchange));

    // The parallel-port page beside it, as the operator sees it.
    Child<QComboBox>(&form, "ComboBoxJfRecvStyle")->setCurrentIndex(rsLptDirect);
    Grab(&form, QStringLiteral("settings-parallel-port"));
}

} // namespace
