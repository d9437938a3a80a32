/*
 * Provides the option pages for the ways call records come in, are forwarded and are saved. Each
 * page's constructor copies its option object into the controls, ReadOpt takes the controls back
 * into that object, and SaveOpt stores the object. SaveOpt does not look at the controls, so
 * ReadOpt has to run first. Where a page refuses a value, ReadOpt throws EqvRefused with the name
 * of the control concerned, so the caller must be ready to catch it and skip the save. The serial
 * pages share one pair of helpers for showing and reading a port.
 */
#include "capture/forms/UfrmCaptureOptPages.h"

#include "capture/UPbxHdFileThread.h"
#include "capture/UTcpRecv.h"
#include "capture/forms/ui_UfrmDataSaveOpt.h"
#include "capture/forms/ui_UfrmForwardSerialComOpt.h"
#include "capture/forms/ui_UfrmLptOpt.h"
#include "capture/forms/ui_UfrmPbxHdFileOpt.h"
#include "capture/forms/ui_UfrmPbxRS232Opt.h"
#include "capture/forms/ui_UfrmTcpClientFwdOpt.h"
#include "capture/forms/ui_UfrmTcpClientRecvOpt.h"
#include "capture/forms/ui_UfrmTcpServerRecvOpt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"

#include <QFile>
#include <QKeyEvent>

namespace {

// Shared by the whole process, not kept per page. While it is empty, ChooseCaptureFolder uses the
// standard folder dialog.
TqvFolderChooser g_folderChooser;

// A value refused at its control.
EqvRefused RefusedAt(const QWidget *control, const QString &text)
{
    // Carries the object name instead of a pointer, so the exception stays usable even if the page
    // is gone by the time it is handled.
    return EqvRefused({control->objectName(), text});
}

const QStringList kBaudRates = {"110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",  "14400",
                                "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
const QStringList kByteSizes = {"4", "5", "6", "7", "8"};

// The shared part of the two serial pages: the lists, then the port's values.
void ShowSerial(const TSerialComm &comm, QComboBox *port, QComboBox *baud, QComboBox *byteSize, QComboBox *stop,
                QComboBox *parity, QComboBox *flow)
{
    QStringList ports;
    for (int i = 1; i <= 256; ++i)
        ports << QString::number(i);
    port->clear();
    port->addItems(ports);
    baud->clear();
    baud->addItems(kBaudRates);
    byteSize->clear();
    byteSize->addItems(kByteSizes);
    QStringList names;
    TSerialComm::ListStopBitNames(names);
    stop->clear();
    stop->addItems(names);
    TSerialComm::ListParityNames(names);
    parity->clear();
    parity->addItems(names);
    TSerialComm::ListFlowCtrlNames(names);
    flow->clear();
    flow->addItems(names);
    // The lists have to be filled before this point: a combo box that is not editable selects only
    // an entry that matches the text, and ignores a value it does not find.
    port->setCurrentText(QString::number(comm.ComPort));
    baud->setCurrentText(QString::number(comm.BaudRate));
    byteSize->setCurrentText(QString::number(comm.ByteSize));
    // These three settings are kept as list positions, so the order of the names delivered by
    // TSerialComm has to stay in step with its ids.
    stop->setCurrentIndex(comm.StopBitValueId);
    parity->setCurrentIndex(comm.ParityStyleId);
    flow->setCurrentIndex(comm.FlowCtrlStyleId);
}

void ReadSerial(TSerialComm &comm, QComboBox *port, QComboBox *baud, QComboBox *byteSize, QComboBox *stop,
                QComboBox *parity, QComboBox *flow)
{
    const int portNo = StrictInt(port, port->currentText());
    if (portNo < 1 || portNo > 256)
        throw RefusedAt(port, QStringLiteral("串口号须在 1 到 256 之间。"));
    const int baudRate = StrictInt(baud, baud->currentText());
    if (baudRate <= 0)
        throw RefusedAt(baud, QStringLiteral("波特率须大于 0。"));
    const int bits = StrictInt(byteSize, byteSize->currentText());
    if (bits < 4 || bits > 8)
        throw RefusedAt(byteSize, QStringLiteral("数据位须在 4 到 8 之间。"));
    // Nothing is stored until the three numbers have passed. With port 3 and 9 data bits typed,
    // the data bits are refused and comm keeps its old port as well.
    comm.ComPort = portNo;
    comm.BaudRate = baudRate;
    comm.ByteSize = bits;
    comm.SetStopBitValueId(stop->currentIndex());
    comm.SetParityStyleId(parity->currentIndex());
    comm.SetFlowCtrlStyleId(flow->currentIndex());
}

// A TCP port: a whole number from `min` to 65535.
int ReadPort(QLineEdit *edit, int min)
{
    const int port = StrictInt(edit, edit->text());
    // The lower limit differs by caller: the server page passes 0, the client page 1. The upper
    // limit is the largest 16-bit port number.
    if (port < min || port > 65535)
        throw RefusedAt(edit, QStringLiteral("端口号须在 %1 到 65535 之间。").arg(min));
    return port;
}

} // namespace

int StrictInt(QWidget *control, const QString &text)
{
    bool ok = false;
    // Surrounding blanks are allowed, so " 12 " gives 12, while an empty text, "12a" or a number
    // beyond the int range throws. The message quotes the text as typed, blanks included, so the
    // operator can recognise it.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw RefusedAt(control, QStringLiteral("\"%1\" 不是有效的整数。").arg(text));
    return value;
}

void SetCaptureFolderChooser(TqvFolderChooser chooser)
{
    g_folderChooser = std::move(chooser);
}

bool ChooseCaptureFolder(QWidget *owner, const QString &title, QString &folder)
{
    // An installed chooser replaces the standard dialog completely; its result is returned as it
    // is, without falling back when it reports false.
    if (g_folderChooser)
        return g_folderChooser(owner, title, folder);
    return BrowseForFolder(owner, title, folder);
}

// --- receive serial port -----------------------------------------------------------------------------------

TfrmPbxRS232Opt::TfrmPbxRS232Opt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmPbxRS232Opt>())
{
    ui->setupUi(this);
    // Loaded before ShowSerial, which copies the values from Comm into the controls.
    Comm.Load();
    ShowSerial(Comm, ui->ComboBoxComm, ui->ComboBoxBaudRate, ui->ComboBoxByteSize, ui->ComboBoxStopBit,
               ui->ComboBoxParityStyle, ui->ComboBoxFlowControl);
}

TfrmPbxRS232Opt::~TfrmPbxRS232Opt() = default;

void TfrmPbxRS232Opt::ReadOpt()
{
    ReadSerial(Comm, ui->ComboBoxComm, ui->ComboBoxBaudRate, ui->ComboBoxByteSize, ui->ComboBoxStopBit,
               ui->ComboBoxParityStyle, ui->ComboBoxFlowControl);
}

void TfrmPbxRS232Opt::SaveOpt()
{
    Comm.Save();
}

// --- serial forward port -----------------------------------------------------------------------------------

TfrmForwardSerialComOpt::TfrmForwardSerialComOpt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmForwardSerialComOpt>())
{
    ui->setupUi(this);
    Comm.Load();
    ShowSerial(Comm, ui->cbxForwardCom, ui->cbxForwardBaud, ui->cbxForwardByteSize, ui->cbxForwardStopBit,
               ui->cbxForwardParity, ui->cbxForwardFlowCtrl);
    ui->CheckBoxBForwardData->setChecked(Comm.BForwardComm);
}

TfrmForwardSerialComOpt::~TfrmForwardSerialComOpt() = default;

void TfrmForwardSerialComOpt::ReadOpt()
{
    ReadSerial(Comm, ui->cbxForwardCom, ui->cbxForwardBaud, ui->cbxForwardByteSize, ui->cbxForwardStopBit,
               ui->cbxForwardParity, ui->cbxForwardFlowCtrl);
    Comm.BForwardComm = ui->CheckBoxBForwardData->isChecked();
}

void TfrmForwardSerialComOpt::SaveOpt()
{
    Comm.Save();
}

// --- TCP server --------------------------------------------------------------------------------------------

TfrmTcpServerRecvOpt::TfrmTcpServerRecvOpt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmTcpServerRecvOpt>())
{
    ui->setupUi(this);
    ui->lblSocketServerIp->setText(LocalIpAddress());
    ui->EditSrvPort->setText(QString::number(Opt.SrvPort));
    ui->EditBindAddress->setText(Opt.BindAddress);
    ui->EditAllowedPeers->setText(Opt.AllowedPeers);
    ui->LabelNote->setText(QStringLiteral("注：建议服务端口号在1000--65535之间，") +
                           QStringLiteral("并且不要和本机其它服务程序的端口号冲突."));
}

TfrmTcpServerRecvOpt::~TfrmTcpServerRecvOpt() = default;

QWidget *TfrmTcpServerRecvOpt::PortEdit() const
{
    return ui->EditSrvPort;
}

void TfrmTcpServerRecvOpt::ReadOpt()
{
    Opt.SrvPort = ReadPort(ui->EditSrvPort, 0);
    const QString bind = ui->EditBindAddress->text().trimmed();
    // An empty address skips the check and is stored as empty; anything else must pass
    // TcpAddressError, whose text becomes the message shown.
    if (!bind.isEmpty())
        if (const QString why = TcpAddressError(bind); !why.isEmpty())
            throw RefusedAt(ui->EditBindAddress, why);
    Opt.BindAddress = bind;
    const QString allowed = ui->EditAllowedPeers->text().trimmed();
    // The first entry with an error stops the loop and refuses the whole list. What gets stored is
    // the trimmed text as typed, not a list put together again from the entries, so the operator
    // finds the same text on the next visit.
    for (const QString &entry : TcpAllowListEntries(allowed))
        if (const QString why = TcpAddressError(entry); !why.isEmpty())
            throw RefusedAt(ui->EditAllowedPeers, why);
    Opt.AllowedPeers = allowed;
}

void TfrmTcpServerRecvOpt::SaveOpt()
{
    Opt.Save();
}

// --- TCP client --------------------------------------------------------------------------------------------

TfrmTcpClientRecvOpt::TfrmTcpClientRecvOpt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmTcpClientRecvOpt>())
{
    ui->setupUi(this);
    ui->EditRemoteHost->setText(Opt.Host);
    ui->EditRemotePort->setText(QString::number(Opt.Port));
}

TfrmTcpClientRecvOpt::~TfrmTcpClientRecvOpt() = default;

void TfrmTcpClientRecvOpt::ReadOpt()
{
    Opt.Host = ui->EditRemoteHost->text();
    // Only the port can be refused on this page: text that is no number, 0, or anything above
    // 65535.
    Opt.Port = ReadPort(ui->EditRemotePort, 1);
}

void TfrmTcpClientRecvOpt::SaveOpt()
{
    Opt.Save();
}

// --- TCP forward target ------------------------------------------------------------------------------------

TfrmTcpClientFwdOpt::TfrmTcpClientFwdOpt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmTcpClientFwdOpt>())
{
    ui->setupUi(this);
    ui->EditRemoteSrvIP->setText(Opt.RemoteSrvIp);
    ui->EditRemoteSrvPort->setText(QString::number(Opt.RemoteSrvPort));
    ui->CheckBoxForwardDataByTcp->setChecked(Opt.BForwardByTcp);
}

TfrmTcpClientFwdOpt::~TfrmTcpClientFwdOpt() = default;

void TfrmTcpClientFwdOpt::ReadOpt()
{
    Opt.RemoteSrvIp = ui->EditRemoteSrvIP->text();
    bool ok = false;
    const int port = ui->EditRemoteSrvPort->text().trimmed().toInt(&ok);
    // Unlike StrictInt, this does not refuse an unreadable port but turns it into 0. The range is
    // checked below only when forwarding is switched on, so a page with forwarding off can be left
    // with an empty port and still be saved.
    Opt.RemoteSrvPort = ok ? port : 0;
    Opt.BForwardByTcp = ui->CheckBoxForwardDataByTcp->isChecked();
    if (Opt.BForwardByTcp && (Opt.RemoteSrvPort < 1 || Opt.RemoteSrvPort > 65535))
        throw RefusedAt(ui->EditRemoteSrvPort, QStringLiteral("端口号须在 1 到 65535 之间。"));
}

void TfrmTcpClientFwdOpt::SaveOpt()
{
    Opt.Save();
}

// --- parallel port -----------------------------------------------------------------------------------------

TfrmLptOpt::TfrmLptOpt(QWidget *parent) : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmLptOpt>())
{
    ui->setupUi(this);
    QStringList irqs;
    for (int i = 1; i <= 15; ++i)
        irqs << QString::number(i);
    ui->ComboBoxIrql->addItems(irqs);
    ui->MemoWarning->setPlainText(QStringList{
        QStringLiteral("1、在计算机CMOS设置中，设置并口模式为 ECP "),
        QStringLiteral("模式，不建议使用 SPP、EPP、Normal 或 "), QStringLiteral("EPP+ECP 模式。"), QString(),
        QStringLiteral("2、并口基地址指的是并口的第一个地址。"), QString(),
        QStringLiteral("3、请按照Windows设备管理器的LPT并口参数进"),
        QStringLiteral("行设置，并口基地址以及中断号必须和Windows"), QStringLiteral("设备管理器的并口设置一致。")}
                                      .join(QLatin1Char('\n')));
    // The address is shown in hexadecimal with at least four digits, so 888 appears as "0378";
    // ReadOpt parses it with base 16 again.
    ui->EditPortBase->setText(QString::asprintf("%04x", Opt.PortBase));
    ui->ComboBoxIrql->setCurrentText(QString::number(Opt.Irql));
    // The page watches both controls itself, so eventFilter sees their key presses before they do.
    ui->EditPortBase->installEventFilter(this);
    ui->ComboBoxIrql->installEventFilter(this);
}

TfrmLptOpt::~TfrmLptOpt() = default;

bool TfrmLptOpt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString t = key->text();
        // Arrow and function keys carry no text and pass by the first test. Backspace, Tab,
        // Return, Escape and the others named here do carry a control character as text, so they
        // have to be listed or the test for hexadecimal digits below would swallow them.
        const bool control = t.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
                             key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete ||
                             key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                             key->key() == Qt::Key_Escape;
        if (!control) {
            const QChar c = t.at(0).toLower();
            // The character is lowered first, so "F" passes like "f" while "g" is dropped.
            // Returning true ends the event before the control gets it.
            if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
                return true; // swallowed
        }
    }
    return TqvCaptureOptPage::eventFilter(watched, event);
}

void TfrmLptOpt::ReadOpt()
{
    bool ok = false;
    const int base = ui->EditPortBase->text().trimmed().toInt(&ok, 16);
    // An unreadable address falls back to 888, which is hexadecimal 0378. Nothing on this page is
    // refused; the interrupt number below falls back to 7 in the same way.
    Opt.PortBase = ok ? base : 888;
    const int irq = ui->ComboBoxIrql->currentText().trimmed().toInt(&ok);
    Opt.Irql = ok ? irq : 7;
}

void TfrmLptOpt::SaveOpt()
{
    Opt.Save();
}

// --- data save options -------------------------------------------------------------------------------------

TfrmDataSaveOpt::TfrmDataSaveOpt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmDataSaveOpt>())
{
    ui->setupUi(this);
    // Narrowed to 20 pixels and with transparent digits, the spin boxes serve just as arrow
    // buttons beside the edits, which show the number.
    for (QSpinBox *updown : {ui->UpDownRawDataSize, ui->UpDownRawDataLeft}) {
        updown->setMaximumWidth(20);
        updown->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    }
    ui->EditRawDataSize->setText(QString::number(RawOpt.MaxSize));
    ui->EditRawDataLeftSize->setText(QString::number(RawOpt.LeftSize));
    // Edits and spin boxes are both filled before link connects them, so the first values do not
    // trigger each other.
    ui->UpDownRawDataSize->setValue(RawOpt.MaxSize);
    ui->UpDownRawDataLeft->setValue(RawOpt.LeftSize);
    // Called before the folder is shown, so that the label reflects whatever it changes in HdOpt.
    HdOpt.EnsureFolder();
    ui->CheckBoxSaveHdFile->setChecked(HdOpt.m_BSaveHd);
    ui->StaticTextHdSaveFilePath->setText(HdOpt.m_SaveFilePath);
    // Keeps an edit and its arrows in step in both directions. Typing "05" moves the spin box to 5
    // with its signals blocked; without the block, its valueChanged would rewrite the edit to "5"
    // under the operator's hands. Text that is no number leaves the spin box where it was.
    const auto link = [](QLineEdit *edit, QSpinBox *updown) {
        QObject::connect(edit, &QLineEdit::textChanged, updown, [updown](const QString &text) {
            bool ok = false;
            const int v = text.trimmed().toInt(&ok);
            if (ok && v != updown->value()) {
                const QSignalBlocker block(updown);
                updown->setValue(v);
            }
        });
        // Setting the text fires textChanged in turn, but by then the spin box already holds that
        // value, so the comparison above ends the round trip.
        QObject::connect(updown, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    };
    link(ui->EditRawDataSize, ui->UpDownRawDataSize);
    link(ui->EditRawDataLeftSize, ui->UpDownRawDataLeft);
    BindButtons(this, {{"CheckBoxSaveHdFile", "", "",
                        [this](QWidget *) { HdOpt.m_BSaveHd = ui->CheckBoxSaveHdFile->isChecked(); }},
                       {"btnChooseFileSavingPath", "", "", [this](QWidget *) { ChooseFolder(); }}});
}

TfrmDataSaveOpt::~TfrmDataSaveOpt() = default;

void TfrmDataSaveOpt::ChooseFolder()
{
    // The variable goes in as the starting folder, cut to 512 characters, and comes back as the
    // choice. On cancel it is discarded and HdOpt keeps its path.
    QString folder = HdOpt.m_SaveFilePath.left(512);
    if (!ChooseCaptureFolder(this, QStringLiteral("请选择话单保存目录"), folder))
        return;
    // Changes the object in memory and the label; the path is stored only when SaveOpt runs.
    HdOpt.m_SaveFilePath = folder;
    ui->StaticTextHdSaveFilePath->setText(folder);
}

void TfrmDataSaveOpt::ReadOpt()
{
    // The edits are what counts, not the spin boxes: a spin box limits a typed number to its own
    // range, while the edit still holds it. So 5000 is refused here instead of being cut down
    // unnoticed.
    const int maxSize = StrictInt(ui->EditRawDataSize, ui->EditRawDataSize->text());
    if (maxSize < 1 || maxSize > 1000)
        throw RefusedAt(ui->EditRawDataSize, QStringLiteral("备份文件最大尺寸须在 1 到 1000 MB 之间。"));
    const int left = StrictInt(ui->EditRawDataLeftSize, ui->EditRawDataLeftSize->text());
    if (left < 0 || left > 1000)
        throw RefusedAt(ui->EditRawDataLeftSize, QStringLiteral("保留的数据须在 0 到 1000 MB 之间。"));
    // Both sizes have passed by now, so a refused second number does not leave the first one
    // changed.
    RawOpt.MaxSize = maxSize;
    RawOpt.LeftSize = left;
    HdOpt.m_BSaveHd = ui->CheckBoxSaveHdFile->isChecked();
}

void TfrmDataSaveOpt::SaveOpt()
{
    RawOpt.Save();
    // Comes before Save, so that a change it makes to HdOpt is stored too.
    HdOpt.EnsureFolder();
    HdOpt.Save();
}

// --- PBX record files --------------------------------------------------------------------------------------

TfrmPbxHdFileOpt::TfrmPbxHdFileOpt(QWidget *parent)
    : TqvCaptureOptPage(parent), ui(std::make_unique<Ui::TfrmPbxHdFileOpt>())
{
    ui->setupUi(this);
    // Runs before the type is used as a list position and the path is shown, so the controls start
    // from the validated values.
    Opt.Validate();
    QStringList types;
    ListPbxHdFileTypeNames(types);
    ui->ComboBoxPbxType->addItems(types);
    ui->ComboBoxPbxType->setCurrentIndex(Opt.PbxHdFileType);
    ui->EditFilePath->setText(Opt.PbxHdFilePath);
    ui->EditFilePath->installEventFilter(this);
    // Connected after the first setCurrentIndex, so filling the page does not write back into Opt.
    connect(ui->ComboBoxPbxType, &QComboBox::currentIndexChanged, this, [this](int i) { Opt.PbxHdFileType = i; });
    BindButtons(this, {{"btnChooseFilePath", "", "", [this](QWidget *) { ChooseFolder(); }},
                       {"btnResetPbxHdFileReadHis", "", "", [this](QWidget *) { ResetReadHistory(); }}});
}

TfrmPbxHdFileOpt::~TfrmPbxHdFileOpt() = default;

bool TfrmPbxHdFileOpt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->EditFilePath && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Shift+Tab pass through so the focus can leave the field. Other key presses are
        // swallowed and turned into a click on the browse button, which takes the same way as the
        // mouse through its bound handler.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            ui->btnChooseFilePath->click(); // the path is only chosen by browsing
            return true;
        }
    }
    return TqvCaptureOptPage::eventFilter(watched, event);
}

void TfrmPbxHdFileOpt::ChooseFolder()
{
    QString folder = Opt.PbxHdFilePath.left(1024);
    if (!ChooseCaptureFolder(this, QStringLiteral("请选择交换机端话单文件路径"), folder))
        return;
    Opt.PbxHdFilePath = folder;
    ui->EditFilePath->setText(folder);
}

void TfrmPbxHdFileOpt::ResetReadHistory()
{
    // Asked first because the reset makes the system read records again that it has already read;
    // anything but OK leaves the history alone.
    if (!QvAsk(QStringLiteral("重置话单文件读取历史信息后，系统会") +
                   QStringLiteral(
                       "重新读取已经读取过的交换机端话单文件内容。如果不是必须的，请不要重置。\r\n\r\n确认要重置吗？"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    // Stops the file receiver when it runs and starts it again; a failure reaches the operator through the
    // button's guard.
    ResetPbxHdFileReadHistory();
    // Reached only when the reset returned normally; an exception leaves the method before this
    // message.
    QvTell(QStringLiteral("话单文件读取历史信息重置完毕。"), TqvMsgIcon::Information);
}

void TfrmPbxHdFileOpt::ReadOpt()
{
    Opt.PbxHdFileType = ui->ComboBoxPbxType->currentIndex();
    Opt.PbxHdFilePath = ui->EditFilePath->text();
    // Runs last, so it checks the type and the path together as they now stand in the controls.
    Opt.Validate();
}

void TfrmPbxHdFileOpt::SaveOpt()
{
    Opt.Save();
}
