/*
 * Reads a resident identity card through a vendor library loaded at run time, and keeps the chosen
 * reader and port between runs. One card takes Open, Read and Close, then ParseText and LoadPhoto:
 * Read leaves the text in TextBlock and the photo as files on disk, and the two later steps turn
 * these into the display fields and Photo. Trouble in these steps is shown to the clerk and
 * returned as false. AddCvr100Reader joins the settings to the reader; until a connection style is
 * set, Open refuses.
 */
#include "frontdesk/UqvIdReader.h"

#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

namespace {

QString Stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

void RemoveIfExists(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

} // namespace

QStringList IdReaderConnStyleNames()
{
    // The position in this list is the ConnStyle value. The CVR-100 reader supports only 0 and 1,
    // and ValidateIdReaderCfg turns a stored 2 into 1.
    return {QStringLiteral("RS-232串口连接"), QStringLiteral("Usb连接"), QStringLiteral("Tcp/Ip 连接")};
}

QString IdCardNationName(int code)
{
    // The order carries the code: names[code - 1] gives 汉 for 1 and 基诺 for 56, so moving or
    // inserting a name shifts the codes after it.
    static const char *const names[] = {
        "汉",   "蒙古",   "回",   "藏",     "维吾尔",   "苗",   "彝",       "壮",     "布依",   "朝鲜", "满",   "侗",
        "瑶",   "白",     "土家", "哈尼",   "哈萨克",   "傣",   "黎",       "傈僳",   "佤",     "畲",   "高山", "拉祜",
        "水",   "东乡",   "纳西", "景颇",   "柯尔克孜", "土",   "达斡尔",   "仫佬",   "羌",     "布朗", "撒拉", "毛南",
        "仡佬", "锡伯",   "阿昌", "普米",   "塔吉克",   "怒",   "乌孜别克", "俄罗斯", "鄂温克", "德昂", "保安", "裕固",
        "京",   "塔塔尔", "独龙", "鄂伦春", "赫哲",     "门巴", "珞巴",     "基诺"};
    // Ties the table to the bound 56 used below; with a name missing, the lookup would read past
    // the end.
    static_assert(sizeof(names) / sizeof(names[0]) == 56);
    if (code >= 1 && code <= 56)
        return QString::fromUtf8(names[code - 1]);
    if (code == 97)
        return QStringLiteral("其他");
    if (code == 98)
        return QStringLiteral("外国血统中国籍人士");
    return {};
}

// ---- IdReader.cfg ----------------------------------------------------------------------------------------

QString IdReaderCfgPath()
{
    return qvfolders::InUserDataFolder(QStringLiteral("IdReader.cfg"));
}

// The record changes only once all 16 bytes are in hand, so it is never half filled. The values
// are taken as they stand; ValidateIdReaderCfg must run before they serve as indexes.
void LoadIdReaderCfg(TIdReaderCfg &cfg)
{
    QFile f(IdReaderCfgPath());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray d = f.read(16);
    if (d.size() < 16)
        return;
    // The fixed byte order makes the file read the same on any machine: 03 00 00 00 at offset 8
    // gives ComIndex 3.
    auto at = [&d](int offset) { return qFromLittleEndian<qint32>(d.constData() + offset); };
    cfg.ReaderIndex = at(0);
    cfg.ConnStyle = at(4);
    cfg.ComIndex = at(8);
    cfg.UsbIndex = at(12);
}

void SaveIdReaderCfg(const TIdReaderCfg &cfg)
{
    QByteArray d(16, '\0');
    qToLittleEndian<qint32>(cfg.ReaderIndex, d.data());
    qToLittleEndian<qint32>(cfg.ConnStyle, d.data() + 4);
    qToLittleEndian<qint32>(cfg.ComIndex, d.data() + 8);
    qToLittleEndian<qint32>(cfg.UsbIndex, d.data() + 12);
    // QSaveFile writes a temporary file and replaces the target at commit, so a failure in any of
    // the three steps raises and leaves the earlier settings in place.
    QSaveFile f(IdReaderCfgPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(d) != d.size() || !f.commit())
        throw Exception(QStringLiteral("无法写入文件 %1。").arg(IdReaderCfgPath()));
}

void ValidateIdReaderCfg(TIdReaderCfg &cfg, int readerCount)
{
    if (cfg.ReaderIndex < 0 || cfg.ReaderIndex >= readerCount)
        cfg.ReaderIndex = 0;
    if (cfg.ComIndex < 0 || cfg.ComIndex > 16)
        cfg.ComIndex = 0;
    if (cfg.UsbIndex < 0 || cfg.UsbIndex > 16)
        cfg.UsbIndex = 0;
    if (cfg.ConnStyle != 0 && cfg.ConnStyle != 1)
        cfg.ConnStyle = 1;
}

QString TIdReaderLibCfg::FilePath()
{
    return qvfolders::InUserDataFolder(QStringLiteral("IdReader.ini"));
}

void TIdReaderLibCfg::Load()
{
    TIniFile ini(FilePath());
    // A missing key comes back empty. The TCvr100Reader constructor reports that as not
    // configured, and TqvIdBmpWltMgr simply stays unloaded.
    ReaderLibrary = ini.ReadString(QStringLiteral("Cvr100"), QStringLiteral("ReaderLibrary"), QString()).trimmed();
    PhotoLibrary = ini.ReadString(QStringLiteral("Cvr100"), QStringLiteral("PhotoLibrary"), QString()).trimmed();
}

void TIdReaderLibCfg::Save() const
{
    TIniFile ini(FilePath());
    ini.WriteString(QStringLiteral("Cvr100"), QStringLiteral("ReaderLibrary"), ReaderLibrary.trimmed());
    ini.WriteString(QStringLiteral("Cvr100"), QStringLiteral("PhotoLibrary"), PhotoLibrary.trimmed());
}

// ---- TqvIdReader -----------------------------------------------------------------------------------------

TqvIdReader::TqvIdReader(QObject *owner) : m_owner(owner)
{
    VersionText = QStringLiteral("Identity Reader Ver 2.50\r\n");
    RawPhotoPath = qvfolders::InUserDataFolder(QStringLiteral("zp.wlt"));
    PhotoPath = qvfolders::InUserDataFolder(QStringLiteral("zp.bmp"));
}

TqvIdReader::~TqvIdReader() = default;

void TqvIdReader::SendInfo(const QString &text, const QColor &colour) const
{
    // m_owner is a QPointer and becomes null when the window is destroyed, so later lines are
    // dropped instead of going to a dead object.
    if (!text.isEmpty() && m_owner)
        SendColouredText(m_owner, text, colour);
}

// Empties the eight texts only; TextBlock, PhotoBlock and Photo keep their contents.
void TqvIdReader::ClearFields()
{
    Name.clear();
    Sex.clear();
    Nation.clear();
    Birth.clear();
    Address.clear();
    IdNum.clear();
    Dept.clear();
    IdentityPeriod.clear();
}

// Copies the bytes into UTF-16, checks the whole text, and only then cuts it at fixed offsets. The
// fields are cleared first so that a refused block cannot leave the previous guest's data on show.
bool TqvIdReader::ParseIdText(const QByteArray &block)
{
    ClearFields();
    if (block.size() < TextBlockSize) {
        SendInfo(QStringLiteral("身份证文字信息不完整（%1 字节，应为 %2 字节），请重读一次。")
                     .arg(block.size())
                     .arg(TextBlockSize),
                 IdInfoRed());
        return false;
    }
    // 220 bytes make 110 code units, and the loop overwrites each of them, so the uninitialised
    // text is never read. Bytes beyond 220 are ignored.
    QString text(TextBlockSize / 2, Qt::Uninitialized);
    for (int i = 0; i < TextBlockSize / 2; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(block.constData() + 2 * i));
    bool valid = true;
    for (int i = 0; i < text.size() && valid; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A high surrogate needs a low one right after it. The extra step then skips that low
            // half, which the next branch would refuse as unpaired.
            valid = i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            ++i;
        } else if (c.isLowSurrogate() || c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            valid = false;
    }
    if (!valid) {
        SendInfo(QStringLiteral("身份证文字信息不是有效的 UTF-16 文本，请重读一次。"), IdInfoRed());
        return false;
    }
    // Offsets and lengths count code units, not bytes, and the pieces cover the text without gaps:
    // 15 + 1 + 2 + 8 + 35 + 18 + 15 + 8 + 8 = 110. The slices are not trimmed.
    auto part = [&text](int offset, int length) { return text.mid(offset, length); };
    Name = part(0, 15);
    // The national standard's sex codes: 1 male, 2 female; anything else is not stated.
    const QString sex = part(15, 1);
    Sex = sex == QLatin1String("1")   ? QStringLiteral("男")
          : sex == QLatin1String("2") ? QStringLiteral("女")
                                      : QStringLiteral("未知");
    bool ok = false;
    // "01" gives 1 and so 汉; text that is no number leaves ok false and Nation empty.
    const int nation = part(16, 2).trimmed().toInt(&ok);
    Nation = ok ? IdCardNationName(nation) : QString();
    // Eight digits become a dashed date, for example 19900102 becomes 1990-01-02. The digits
    // themselves are not checked.
    auto date = [&part](int offset) {
        return part(offset, 4) + QLatin1Char('-') + part(offset + 4, 2) + QLatin1Char('-') + part(offset + 6, 2);
    };
    Birth = date(18);
    Address = part(26, 35);
    IdNum = part(61, 18);
    Dept = part(79, 15);
    IdentityPeriod = date(94) + QStringLiteral("---") + date(102);
    return true;
}

// ---- TqvIdBmpWltMgr --------------------------------------------------------------------------------------

TqvIdBmpWltMgr::TqvIdBmpWltMgr(const QString &libraryPath)
{
    // A bare name would send the loader through its search directories, so only an absolute path
    // is accepted. Otherwise m_getBmp stays null and Loaded() is false.
    if (libraryPath.isEmpty() || !QFileInfo(libraryPath).isAbsolute())
        return;
    m_lib.setFileName(libraryPath);
    if (m_lib.load())
        m_getBmp = reinterpret_cast<GetBmpFn>(m_lib.resolve("GetBmp"));
}

// The vendor's libraries stay loaded until the program ends: the reader and the photo decoder may be one
// library, and unloading it under the other's entry points would leave them dangling.
TqvIdBmpWltMgr::~TqvIdBmpWltMgr() = default;

bool TqvIdBmpWltMgr::Decode(const QString &rawPhotoPath, int connStyle)
{
    if (!m_getBmp)
        return false;
    // The entry point takes a writable char pointer, hence a local copy of the encoded path.
    QByteArray path = QFile::encodeName(rawPhotoPath);
    // The library numbers the connection differently from ConnStyle: USB (1) is passed as 2,
    // anything else as 1.
    const int r = m_getBmp(path.data(), connStyle == 1 ? 2 : 1);
    // Only 1 counts as success. Other results raise, an unlisted one such as -5 through the
    // default branch; Read catches the exception and shows its message.
    switch (r) {
    case 1:
        return true;
    case 0:
        throw Exception(QStringLiteral("调用sdtapi.dll错误"));
    case -1:
        throw Exception(QStringLiteral("相片解码错误"));
    case -2:
        throw Exception(QStringLiteral("wlt文件后缀错误"));
    case -3:
        throw Exception(QStringLiteral("wlt文件打开错误"));
    case -4:
        throw Exception(QStringLiteral("wlt文件格式错误"));
    case -6:
        throw Exception(QStringLiteral("设备连接错误"));
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
}

// ---- TCvr100Reader ---------------------------------------------------------------------------------------

TIdReaderLibCfg TCvr100Reader::LoadedLibCfg()
{
    TIdReaderLibCfg cfg;
    cfg.Load();
    return cfg;
}

// An unusable library does not raise here: the reason is kept in m_libError and m_initComm stays
// null, which Open tests before it shows that text.
TCvr100Reader::TCvr100Reader(QObject *owner, const TIdReaderLibCfg &libs) : TqvIdReader(owner), m_libs(libs)
{
    if (m_libs.ReaderLibrary.isEmpty()) {
        m_libError = QStringLiteral("没有配置身份证阅读器程序库：请在 %1 的 [Cvr100] 节中以 ReaderLibrary= "
                                    "写明阅读器程序库的完整路径。")
                         .arg(TIdReaderLibCfg::FilePath());
    } else if (!QFileInfo(m_libs.ReaderLibrary).isAbsolute()) {
        m_libError = QStringLiteral("身份证阅读器程序库的路径必须是完整路径：%1").arg(m_libs.ReaderLibrary);
    } else {
        m_lib.setFileName(m_libs.ReaderLibrary);
        if (!m_lib.load()) {
            m_libError =
                QStringLiteral("无法载入身份证阅读器程序库 %1：%2").arg(m_libs.ReaderLibrary, m_lib.errorString());
        } else {
            m_initComm = reinterpret_cast<InitCommFn>(m_lib.resolve("CVR_InitComm"));
            m_closeComm = reinterpret_cast<CloseCommFn>(m_lib.resolve("CVR_CloseComm"));
            m_ant = reinterpret_cast<AntFn>(m_lib.resolve("CVR_Ant"));
            m_authenticate = reinterpret_cast<AuthenticateFn>(m_lib.resolve("CVR_Authenticate"));
            m_readContent = reinterpret_cast<ReadContentFn>(m_lib.resolve("CVR_Read_Content"));
            m_readBaseMsg = reinterpret_cast<ReadBaseMsgFn>(m_lib.resolve("CVR_ReadBaseMsg"));
            // Only this entry point is required at load time. The others may be null, so Close and
            // AntennaOff test theirs before the call and Read tests the two it cannot do without.
            if (!m_initComm)
                m_libError = QStringLiteral("身份证阅读器程序库 %1 中没有 CVR_InitComm。").arg(m_libs.ReaderLibrary);
        }
    }
    Info.Kind = 0;
    Info.Maker = QStringLiteral("深圳华视电子读写设备有限公司");
    Info.Name = QStringLiteral("华视Cvr-100");
    Info.Model = QStringLiteral("Cvr-100");
    Info.Version = QStringLiteral("Ver 1.4");
    Info.SupportStyles = {0, 1};
    // -1 is not among the supported styles, so Open asks for a connection style until one is
    // filled in.
    Info.ConnStyle = -1;
}

TCvr100Reader::~TCvr100Reader() = default;

bool TCvr100Reader::Open()
{
    if (!m_initComm) {
        // Said plainly: a site without the vendor's library configured sees why nothing happens.
        SendInfo(m_libError, IdInfoRed());
        return false;
    }
    if (!Info.SupportStyles.contains(Info.ConnStyle)) {
        QvTell(QStringLiteral("请选择连接方式。"), TqvMsgIcon::Warning);
        return false;
    }
    int result = 0;
    // USB ports lie 1000 above the serial ones: UsbIndex 3 is opened as 1003, ComIndex 3 as 3.
    const int base = Info.ConnStyle == 1 ? 1000 : 0;
    const int index = Info.ConnStyle == 1 ? Info.UsbIndex : Info.ComIndex;
    if (index != 0) {
        result = m_initComm(base + index);
    } else {
        // Index 0 means search: 1 to 16 for serial or 1001 to 1016 for USB, in order, stopping at
        // the first port that answers 1.
        for (int n = 1; n <= 16; ++n) {
            result = m_initComm(base + n);
            if (result == 1)
                break;
        }
    }
    if (result != 0)
        return true;
    SendInfo(QStringLiteral("没有找到身份证阅读器,请检查连接设置."), IdInfoRed());
    return false;
}

void TCvr100Reader::Close()
{
    if (m_closeComm)
        m_closeComm();
}

// Acts only on a serial connection whose library has CVR_Ant, the same condition under which Read
// switches the antenna on. Read calls it on each return after that point, and a new early return
// there must do so too.
void TCvr100Reader::AntennaOff()
{
    if (Info.ConnStyle == 0 && m_ant && m_ant(0) == 0)
        SendInfo(QStringLiteral("关闭射频失败。"), IdInfoRed());
}

// Switches the antenna on, waits for a card, fetches both blocks, replaces the photo files and
// decodes the photo. True means that the blocks were fetched; the display fields stay as they were
// until ParseText runs.
bool TCvr100Reader::Read()
{
    if (!m_authenticate || !m_readBaseMsg) {
        SendInfo(m_libError.isEmpty() ? QStringLiteral("身份证阅读器程序库缺少读卡函数。") : m_libError, IdInfoRed());
        return false;
    }
    if (Info.ConnStyle == 0 && m_ant && m_ant(1) == 0) {
        SendInfo(QStringLiteral("打开射频失败。"), IdInfoRed());
        return false;
    }
    SendInfo(QStringLiteral("阅读器已准备好读取信息...%1 \r\n请将身份证移到读卡器上方停留片刻...").arg(Stamp()),
             IdInfoNavy());
    // Each failed attempt costs one slice, so the defaults of 30 waits of 350 ms give up after
    // about 10.5 seconds.
    int waits = 0;
    while (m_authenticate() == 0) {
        // The window stays alive while we wait for the card.
        QDeadlineTimer slice(SearchSliceMs);
        while (!slice.hasExpired()) {
            // Event handling gets at most the rest of the slice, and the short sleep keeps the
            // loop from using a full core when no events are pending.
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, slice.remainingTime())));
            QThread::msleep(qMin<qint64>(10, qMax<qint64>(0, slice.remainingTime())));
        }
        if (++waits >= SearchWaits) {
            SendInfo(QStringLiteral("没有成功读取信息...%1").arg(Stamp()) +
                         QStringLiteral("\r\n请把身份证移走，然后重读一次。"),
                     IdInfoRed());
            AntennaOff();
            return false;
        }
    }
    SendInfo(QStringLiteral("开始读取信息...%1").arg(Stamp()), IdInfoNavy());
    QByteArray text(TextBlockSize, '\0');
    QByteArray photo(PhotoBlockSize, '\0');
    // The lengths go in as the buffer sizes and are read back as the delivered lengths.
    unsigned int textLen = TextBlockSize, photoLen = PhotoBlockSize;
    const int r = m_readBaseMsg(reinterpret_cast<unsigned char *>(text.data()), &textLen,
                                reinterpret_cast<unsigned char *>(photo.data()), &photoLen, 1);
    if (r == 0) {
        SendInfo(QStringLiteral("没有成功读取信息...%1\r\n请把身份证移走，然后重读一次。").arg(Stamp()), IdInfoRed());
        AntennaOff();
        return false;
    }
    // The cap holds a returned length to the buffer's size. A shorter one leaves TextBlock short,
    // and ParseIdText then refuses it.
    TextBlock = text.left(int(qMin<unsigned int>(textLen, TextBlockSize)));
    PhotoBlock = photo.left(int(qMin<unsigned int>(photoLen, PhotoBlockSize)));

    // An earlier guest's photo never shows for this card.
    RemoveIfExists(RawPhotoPath);
    RemoveIfExists(PhotoPath);
    {
        // The inner block closes and flushes the file before the decoder opens it by name. The
        // permissions take effect only when open creates the file, which is another reason for
        // removing the old one first.
        QFile raw(RawPhotoPath);
        if (raw.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
            raw.write(PhotoBlock);
    }
    // A photo that cannot be decoded is only reported: the text is already in hand, so Read still
    // succeeds.
    try {
        TqvIdBmpWltMgr decoder(m_libs.PhotoLibrary);
        if (!decoder.Loaded())
            SendInfo(QStringLiteral("没有配置身份证照片解码程序库（[Cvr100] PhotoLibrary），无法显示照片。"),
                     IdInfoRed());
        else
            decoder.Decode(RawPhotoPath, Info.ConnStyle);
    } catch (const Exception &e) {
        SendInfo(QStringLiteral("解码身份证照片时出错。\r\n%1").arg(e.Message()), IdInfoRed());
    }
    // The vendor library creates the bitmap itself, so access can be narrowed only afterwards.
    if (QFile::exists(PhotoPath))
        QFile::setPermissions(PhotoPath, kOwnerOnly);
    AntennaOff();
    SendInfo(QStringLiteral("身份证信息读取完毕。%1").arg(Stamp()), IdInfoNavy());
    return true;
}

bool TCvr100Reader::ParseText()
{
    return ParseIdText(TextBlock);
}

// Uses up the photo files: they are removed whether or not the picture decodes, so a second call
// for the same card finds nothing to load.
bool TCvr100Reader::LoadPhoto()
{
    if (!QFile::exists(PhotoPath)) {
        RemoveIfExists(RawPhotoPath);
        SendInfo(QStringLiteral("身份证照片文件不存在。"), IdInfoRed());
        return false;
    }
    Photo = QImage();
    QImageReader reader(PhotoPath);
    // The size comes from the image header before any pixels are decoded, so a huge picture is
    // turned down without allocating it. An unknown or too large size leaves image null and is
    // reported as a damaged file.
    const QSize size = reader.size();
    QImage image;
    // A card photo is about 102 x 126; anything far larger is no card photo.
    if (size.isValid() && size.width() <= 2000 && size.height() <= 2000)
        image = reader.read();
    // The card's photo files do not stay on disk once imported.
    RemoveIfExists(PhotoPath);
    RemoveIfExists(RawPhotoPath);
    if (image.isNull()) {
        SendInfo(QStringLiteral("身份证照片文件已损坏。"), IdInfoRed());
        return false;
    }
    Photo = image;
    return true;
}

// ---- the reader list -------------------------------------------------------------------------------------

void AddCvr100Reader(QObject *owner, TqvStrItems<TqvIdReader> &readers, TIdReaderCfg &cfg)
{
    auto reader = std::make_unique<TCvr100Reader>(owner);
    // The name is copied out first because the move on the next line leaves reader empty.
    const QString name = reader->Info.Name;
    readers.AddObject(name, std::move(reader));
    LoadIdReaderCfg(cfg);
    // Runs after the reader was added, so that the count includes it and index 0 is valid.
    ValidateIdReaderCfg(cfg, readers.Count());
    readers.ItemIndex = cfg.ReaderIndex;
    // Only the current reader receives the saved connection; other readers in the list keep their
    // own Info.
    if (TqvIdReader *current = readers.GetItem(readers.ItemIndex)) {
        current->Info.ConnStyle = cfg.ConnStyle;
        current->Info.ComIndex = cfg.ComIndex;
        current->Info.UsbIndex = cfg.UsbIndex;
    }
}
