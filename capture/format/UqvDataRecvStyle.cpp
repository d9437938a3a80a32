/*
 * Loads and saves the capture settings in the registry and supplies the display names for receive
 * styles and record file types. Each option record passes its key name to a common base and loads
 * itself on construction: the defaults are set first, then a TKeyScope opens the key and the
 * IntOr, BoolOr and StringOr helpers replace those values that are stored. The scope closes the
 * key again on every way out. TqvDataRecvStyle stands apart: it uses a local registry object and
 * throws when its key cannot be opened, where the option records' Load keeps the defaults.
 */
#include "capture/format/UqvDataRecvStyle.h"

#include "core/Uqvcommonfunc.h"
#include "platform/UqvFolders.h"

#include <QDir>

namespace {

// The array position is the style id, and that id is what gets stored. Inserting a name in the
// middle would change the meaning of saved settings; a new style goes at the end, together with
// the enum and kRecvStyleCount.
const char *const kRecvStyleNames[kRecvStyleCount] = {
    "通过RS232串口接收话单",    "通过LPT并口直连接收话单",    "作为TCP/IP服务端接收话单",
    "作为TCP/IP客户端接收话单", "读取交换机端生成的文件话单",
};

// Indexed by TPbxHdFileType, whose number is stored as PbxHdFileType, so the order must stay. The
// names are decoded with fromUtf8, so the literals must be compiled as UTF-8.
const char *const kPbxHdFileTypeNames[kPbxHdFileTypeCount] = {
    "华为C&C08二进制话单文件(118字节)，*.bil文件",
    "通利9000二进制话单文件， *.dat文件",
};

} // namespace

// The range test guards the array access, since ids can come straight from the registry.
QString RecvStyleNameOf(int styleId)
{
    return styleId >= 0 && styleId < kRecvStyleCount ? QString::fromUtf8(kRecvStyleNames[styleId]) : QString();
}

// The executable's name is part of the path, so a renamed program looks under another key and
// starts from the defaults there.
QString CaptureOptKeyPath(const QString &keyName)
{
    return QStringLiteral("\\Software\\TesmoraSoft\\") + keyName + QLatin1Char('\\') + GetExeBaseName();
}

// --- Receive style ----------------------------------------------------------------------------------------

TqvDataRecvStyle::TqvDataRecvStyle() : m_StyleDesc(RecvStyleNameOf(rsSerialPort)) {}

// A value that is not stored leaves its member as it is. After construction that is the serial
// port default; on a later Load it is whatever the object held.
void TqvDataRecvStyle::Load()
{
    const QString path = CaptureOptKeyPath(QStringLiteral("JfRecvStyle"));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Passing true creates a missing key, so even a load can add an empty key to the registry.
    if (!reg.OpenKey(path, true))
        throw Exception(QStringLiteral("Failed to open registry key :%1").arg(path));
    if (reg.ValueExists(QStringLiteral("m_RecvStyleId")))
        m_RecvStyleId = reg.ReadInteger(QStringLiteral("m_RecvStyleId"));
    if (reg.ValueExists(QStringLiteral("m_StyleDesc")))
        m_StyleDesc = reg.ReadString(QStringLiteral("m_StyleDesc"));
    reg.CloseKey();
}

// Id and description are stored side by side without being matched, so whoever changes
// m_RecvStyleId has to set m_StyleDesc too, as FillRecvStyleList does.
void TqvDataRecvStyle::Save()
{
    const QString path = CaptureOptKeyPath(QStringLiteral("JfRecvStyle"));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(path, true))
        throw Exception(QStringLiteral("Failed to open registry key :%1").arg(path));
    reg.WriteInteger(QStringLiteral("m_RecvStyleId"), m_RecvStyleId);
    reg.WriteString(QStringLiteral("m_StyleDesc"), m_StyleDesc);
    reg.CloseKey();
}

void FillRecvStyleList(TqvStringList<TqvDataRecvStyle> &list)
{
    list.Clear();
    for (int id = 0; id < kRecvStyleCount; ++id) {
        auto style = std::make_unique<TqvDataRecvStyle>();
        style->m_RecvStyleId = id;
        style->m_StyleDesc = RecvStyleNameOf(id);
        // Copied out first because the order in which call arguments are evaluated is not fixed:
        // style could already be moved from when its description is read.
        const QString name = style->m_StyleDesc;
        list.AddObject(name, std::move(style));
    }
}

// --- Option base ------------------------------------------------------------------------------------------

TqvCaptureOptBase::TqvCaptureOptBase(const QString &keyName)
    : m_reg(std::make_unique<TRegistry>(HKEY_LOCAL_MACHINE)), m_keyName(keyName)
{
}

TqvCaptureOptBase::~TqvCaptureOptBase() = default;

// Closes whatever is open first, so the one registry object never carries a key over from an
// earlier use.
bool TqvCaptureOptBase::OpenKey()
{
    m_reg->CloseKey();
    return m_reg->OpenKey(KeyPath(), true);
}

// Has to cope with no key being open: OpenKey calls the same close up front, and TKeyScope's
// destructor runs it even after a failed open.
void TqvCaptureOptBase::CloseKey()
{
    m_reg->CloseKey();
}

// Works on the key that is open at the moment, so it belongs inside a TKeyScope. Testing for
// existence first lets the given default stand when nothing is stored.
int TqvCaptureOptBase::IntOr(const char *name, int value)
{
    const QString n = QLatin1String(name);
    return m_reg->ValueExists(n) ? m_reg->ReadInteger(n) : value;
}

bool TqvCaptureOptBase::BoolOr(const char *name, bool value)
{
    const QString n = QLatin1String(name);
    return m_reg->ValueExists(n) ? m_reg->ReadBool(n) : value;
}

QString TqvCaptureOptBase::StringOr(const char *name, const QString &value)
{
    const QString n = QLatin1String(name);
    return m_reg->ValueExists(n) ? m_reg->ReadString(n) : value;
}

// --- TCP server -------------------------------------------------------------------------------------------

TTcpServerRecvOpt::TTcpServerRecvOpt() : TqvCaptureOptBase(QStringLiteral("SocketServerOpt"))
{
    // Runs this class's Load even though it is virtual, because a derived part does not exist yet
    // during construction.
    Load();
}

void TTcpServerRecvOpt::Load()
{
    // Defaults are set again on each Load, so a reload does not keep old values for entries that
    // are missing or when the key cannot be opened.
    SrvPort = 5000;
    BindAddress.clear();
    AllowedPeers.clear();
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    SrvPort = IntOr("SrvPort", SrvPort);
    BindAddress = StringOr("BindAddress", QString());
    AllowedPeers = StringOr("AllowedPeers", QString());
}

void TTcpServerRecvOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteInteger(QStringLiteral("SrvPort"), SrvPort);
    Reg().WriteString(QStringLiteral("BindAddress"), BindAddress);
    Reg().WriteString(QStringLiteral("AllowedPeers"), AllowedPeers);
}

// --- TCP client receive -------------------------------------------------------------------------------------

TTcpClientRecvOpt::TTcpClientRecvOpt() : TqvCaptureOptBase(QStringLiteral("TcpClientRecvOpt"))
{
    Load();
}

void TTcpClientRecvOpt::Load()
{
    Host.clear();
    Port = 5000;
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    // The member just reset is passed as the fallback, so each default is written in one place
    // within Load.
    Host = StringOr("Host", Host);
    Port = IntOr("Port", Port);
}

void TTcpClientRecvOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteString(QStringLiteral("Host"), Host);
    Reg().WriteInteger(QStringLiteral("Port"), Port);
}

// --- TCP client forward -------------------------------------------------------------------------------------

TTcpClientFwdOpt::TTcpClientFwdOpt() : TqvCaptureOptBase(QStringLiteral("TcpClientFwdOpt"))
{
    Load();
}

void TTcpClientFwdOpt::Load()
{
    RemoteSrvPort = 5000;
    RemoteSrvIp.clear();
    BForwardByTcp = false;
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    RemoteSrvPort = IntOr("RemoteSrvPort", RemoteSrvPort);
    RemoteSrvIp = StringOr("RemoteSrvIp", RemoteSrvIp);
    BForwardByTcp = BoolOr("BForwardByTcp", BForwardByTcp);
}

void TTcpClientFwdOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteInteger(QStringLiteral("RemoteSrvPort"), RemoteSrvPort);
    Reg().WriteString(QStringLiteral("RemoteSrvIp"), RemoteSrvIp);
    Reg().WriteBool(QStringLiteral("BForwardByTcp"), BForwardByTcp);
}

// --- Raw data ---------------------------------------------------------------------------------------------

TRawDataSaveOpt::TRawDataSaveOpt() : TqvCaptureOptBase(QStringLiteral("RawDataOpt"))
{
    Load();
}

// Takes the two sizes as stored; the rule that LeftSize stays below MaxSize is applied in Save.
void TRawDataSaveOpt::Load()
{
    MaxSize = 20;
    LeftSize = 10;
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    MaxSize = IntOr("MaxSize", MaxSize);
    LeftSize = IntOr("LeftSize", LeftSize);
}

void TRawDataSaveOpt::Save()
{
    // The unsigned comparison also catches a negative LeftSize: -1 becomes 4294967295, which is
    // not below 20, so LeftSize becomes 10. Equal sizes are corrected too, 20 and 20 to 20 and 10.
    // The member changes along with the stored value.
    if (static_cast<unsigned>(LeftSize) >= static_cast<unsigned>(MaxSize))
        LeftSize = MaxSize / 2;
    const TKeyScope key(*this);
    Reg().WriteInteger(QStringLiteral("MaxSize"), MaxSize);
    Reg().WriteInteger(QStringLiteral("LeftSize"), LeftSize);
}

// --- Daily record files -------------------------------------------------------------------------------------

TqvHdSaveOpt::TqvHdSaveOpt() : TqvCaptureOptBase(QStringLiteral("HdFileSaveOpt"))
{
    Load();
}

void TqvHdSaveOpt::Load()
{
    m_BSaveHd = false;
    m_SaveFilePath.clear();
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    m_BSaveHd = BoolOr("m_BSaveHd", m_BSaveHd);
    m_SaveFilePath = StringOr("m_SaveFilePath", m_SaveFilePath);
}

void TqvHdSaveOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteBool(QStringLiteral("m_BSaveHd"), m_BSaveHd);
    Reg().WriteString(QStringLiteral("m_SaveFilePath"), m_SaveFilePath);
}

// The program folder is put into the member itself but not written to the registry; only a later
// Save stores it.
void TqvHdSaveOpt::EnsureFolder()
{
    if (!m_BSaveHd)
        return;
    if (m_SaveFilePath.trimmed().isEmpty())
        m_SaveFilePath = qvfolders::ProgramFolder();
    // The slashes are changed in a copy, since Qt works with forward slashes while m_SaveFilePath
    // keeps the form the user entered.
    QString folder = m_SaveFilePath;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // mkpath also succeeds when the folder already exists, so this can be called repeatedly.
    QDir().mkpath(folder);
}

// --- Parallel port ------------------------------------------------------------------------------------------

TLptOpt::TLptOpt() : TqvCaptureOptBase(QStringLiteral("LptDirectOpt"))
{
    Load();
}

void TLptOpt::Load()
{
    PortBase = 0x378;
    Irql = 7;
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    PortBase = IntOr("PortBase", PortBase);
    Irql = IntOr("Irql", Irql);
}

void TLptOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteInteger(QStringLiteral("PortBase"), PortBase);
    Reg().WriteInteger(QStringLiteral("Irql"), Irql);
}

// The driver's service key lies outside the option key, hence a separate registry object instead
// of a TKeyScope.
void TLptOpt::SetDriverImagePath(const QString &driverPath)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\System\\CurrentControlSet\\Services\\LPTIO"), true);
    reg.WriteString(QStringLiteral("ImagePath"), QStringLiteral("\\??\\") + driverPath);
    reg.CloseKey();
}

// --- PBX call-record files ----------------------------------------------------------------------------------

void ListPbxHdFileTypeNames(QStringList &list)
{
    list.clear();
    for (const char *name : kPbxHdFileTypeNames)
        list << QString::fromUtf8(name);
}

QString PbxHdFileTypeNameOf(int type)
{
    return type >= 0 && type < kPbxHdFileTypeCount ? QString::fromUtf8(kPbxHdFileTypeNames[type]) : QString();
}

TPbxHdFileOpt::TPbxHdFileOpt() : TqvCaptureOptBase(QStringLiteral("PbxHdFileOpt"))
{
    Load();
    // Not a registry value: it is set once here, and neither Load nor Save touches it.
    HistoryFilePath = qvfolders::InUserDataFolder(QStringLiteral("PbxHdFileRead.his"));
}

void TPbxHdFileOpt::Load()
{
    PbxHdFilePath.clear();
    PbxHdFileType = pftHuaweiCC08;
    ReadInterval = 10;
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    PbxHdFilePath = StringOr("PbxHdFilePath", PbxHdFilePath);
    PbxHdFileType = IntOr("PbxHdFileType", PbxHdFileType);
    ReadInterval = IntOr("ReadInterval", ReadInterval);
}

void TPbxHdFileOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteString(QStringLiteral("PbxHdFilePath"), PbxHdFilePath);
    Reg().WriteInteger(QStringLiteral("PbxHdFileType"), PbxHdFileType);
    Reg().WriteInteger(QStringLiteral("ReadInterval"), ReadInterval);
}

// Neither Load nor Save calls this, so it has to be called after loading or editing and before the
// values are used.
void TPbxHdFileOpt::Validate()
{
    if (PbxHdFileType < 0 || PbxHdFileType >= kPbxHdFileTypeCount)
        PbxHdFileType = pftHuaweiCC08;
    // Keeps the interval within 1 to 60: -5 and 0 become 1, 10 stays, 75 becomes 60.
    if (ReadInterval <= 0)
        ReadInterval = 1;
    else if (ReadInterval >= 60)
        ReadInterval = 60;
}
