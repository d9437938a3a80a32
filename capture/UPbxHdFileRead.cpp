/*
 * Takes new call records from files of fixed-size records in a folder and goes on in each file
 * where the last pass stopped. ScanPbxHdFile lists the files in m_scan, ReadPbxHdFileHis loads the
 * stored positions into m_history, and UpdatePbxHdFileInfo merges the two. ReadNewHd walks
 * m_history alone, so a file is read only after that merge; WritePbxHdFileHis then keeps the new
 * positions for the next run. The two subclasses supply Decode, which turns the raw bytes of one
 * record into a TqvFetchedHd or refuses them.
 */
#include "capture/UPbxHdFileRead.h"

#include "capture/format/UqvDataRecvStyle.h"
#include "platform/Exception.h"
#include "platform/UqvCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

// --- TPbxHdFileInfo ----------------------------------------------------------------------------------------

QByteArray TPbxHdFileInfo::ToBytes() const
{
    // The zero fill ends a path shorter than its field, which is where FromBytes stops. The path
    // takes bytes 0 to 1023 as UTF-16 units, followed by the two 8-byte numbers, all little-endian
    // whatever the machine.
    QByteArray out(kRecordSize, '\0');
    char *p = out.data();
    const int n = int(qMin<qsizetype>(Path.size(), kMaxPathLength));
    for (int i = 0; i < n; ++i)
        qToLittleEndian<quint16>(Path.at(i).unicode(), p + 2 * i);
    qToLittleEndian<quint64>(Size, p + 1024);
    qToLittleEndian<quint64>(ReadPos, p + 1032);
    return out;
}

bool TPbxHdFileInfo::FromBytes(const char *bytes, TPbxHdFileInfo &info)
{
    QString path;
    // The bound of 512 units ends a path that fills the whole field and so has no zero after it. A
    // slot that starts with zero gives an empty path and false, and ParseHistory drops it.
    for (int i = 0; i < 512; ++i) {
        const char16_t c = qFromLittleEndian<quint16>(bytes + 2 * i);
        if (c == 0)
            break;
        path.append(QChar(c));
    }
    info.Path = path;
    info.Size = qFromLittleEndian<quint64>(bytes + 1024);
    info.ReadPos = qFromLittleEndian<quint64>(bytes + 1032);
    return !path.isEmpty();
}

// --- IqvPbxHdFileRead --------------------------------------------------------------------------------------

IqvPbxHdFileRead::IqvPbxHdFileRead(int recordSize, QString folder, QString historyPath)
    : m_recordSize(recordSize), m_folder(std::move(folder)), m_historyPath(std::move(historyPath))
{
}

IqvPbxHdFileRead::~IqvPbxHdFileRead() = default;

void IqvPbxHdFileRead::ReportError(const QString &text) const
{
    // Without an error sink the text is lost and reading goes on.
    if (m_errorSink)
        m_errorSink(text);
}

void IqvPbxHdFileRead::ScanPbxHdFile()
{
    m_scan.clear();
    QString folder = m_folder.trimmed();
    if (folder.isEmpty())
        return;
    const QString ext = GetFileMask().mid(1); // ".bil"
    QDir dir(folder);
    // Files only (a sub-folder named like a record file is never read); hidden ones too, since the
    // exchange may name its files freely.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the part from the last dot counts, without case or blanks at its ends: "A.BIL"
        // matches ".bil", "a.bil.bak" does not. The path keeps the name exactly as found, since it
        // is used to open the file.
        if (dot < 0 || name.mid(dot).trimmed().compare(ext, Qt::CaseInsensitive) != 0)
            continue;
        TPbxHdFileInfo item;
        item.Path = folder + name;
        // A longer path would be cut in the history, would not match at the next merge, and the
        // file would be read from its start again.
        if (item.Path.size() > TPbxHdFileInfo::kMaxPathLength) {
            ReportError(QStringLiteral("话单文件路径超过 %1 个字符，无法记录读取位置，不读取：%2")
                            .arg(TPbxHdFileInfo::kMaxPathLength)
                            .arg(item.Path));
            continue;
        }
        item.Size = quint64(e.size());
        m_scan.push_back(std::move(item));
    }
}

std::vector<TPbxHdFileInfo> IqvPbxHdFileRead::ParseHistory(const QByteArray &bytes)
{
    std::vector<TPbxHdFileInfo> items;
    // The division drops an incomplete entry at the end of the history.
    const qsizetype count = bytes.size() / TPbxHdFileInfo::kRecordSize;
    items.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        TPbxHdFileInfo info;
        if (TPbxHdFileInfo::FromBytes(bytes.constData() + i * TPbxHdFileInfo::kRecordSize, info))
            items.push_back(std::move(info));
    }
    return items;
}

void IqvPbxHdFileRead::ReadPbxHdFileHis()
{
    m_history.clear();
    QFile f(m_historyPath);
    if (!f.exists())
        return;
    // A missing history means that nothing was read yet, but one that cannot be opened must raise:
    // taken as empty, it would deliver every old record again. m_history is already empty at this
    // point, so writing it after this exception would wipe the stored positions.
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法读取话单文件读取历史 %1：%2").arg(m_historyPath, f.errorString()));
    m_history = ParseHistory(f.readAll());
}

void IqvPbxHdFileRead::UpdatePbxHdFileInfo()
{
    // Walks backwards so that erasing is simple: erase returns the place after the removed entry,
    // and the next step moves to the one before it. A file that comes back later under the same
    // path starts at position 0.
    for (auto it = m_history.end(); it != m_history.begin();) {
        --it;
        if (!QFileInfo(it->Path).isFile())
            it = m_history.erase(it);
    }
    for (const TPbxHdFileInfo &s : m_scan) {
        if (TPbxHdFileInfo *h = FindPbxHdFileInfo(s.Path)) {
            // Only the size is refreshed; ReadPos must stay, because it marks what was already
            // delivered.
            h->Size = s.Size;
        } else {
            TPbxHdFileInfo item = s;
            item.ReadPos = 0;
            m_history.push_back(std::move(item));
        }
    }
}

// The pointer leads into m_history and is valid only until an entry is added or removed.
TPbxHdFileInfo *IqvPbxHdFileRead::FindPbxHdFileInfo(const QString &path)
{
    // Names are compared as the file system does on this system: exactly. Two names that differ only in
    // letter case are two files here, each with its own read position.
    for (TPbxHdFileInfo &h : m_history)
        if (h.Path == path)
            return &h;
    return nullptr;
}

// Returns the number of files in the history, not of records; those are counted in m_recordsRead.
// A negative maxRecords means no limit. The sink runs inside the loop over m_history and must not
// change that list.
int IqvPbxHdFileRead::ReadNewHd(const TRecordSink &sink, qint64 maxRecords)
{
    m_recordsRead = 0;
    const qint64 r = m_recordSize;
    QByteArray block;
    TqvFetchedHd record;
    QString error;
    for (TPbxHdFileInfo &item : m_history) {
        if (maxRecords >= 0 && m_recordsRead >= maxRecords)
            break;
        if (item.ReadPos >= item.Size)
            continue;
        // Only whole records count. With 118-byte records, Size 300 and ReadPos 118 give last = 2
        // and i = 1: one record is read and ReadPos becomes 236. The other 64 bytes wait until the
        // file has grown by the rest of that record.
        const qint64 last = qint64(item.Size) / r;
        qint64 i = qint64(item.ReadPos) / r;
        if (i >= last)
            continue;
        QFile f(item.Path);
        if (!f.open(QIODevice::ReadOnly))
            continue; // gone or locked: the next pass tries again
        if (!f.seek(i * r))
            continue;
        while (i < last && (maxRecords < 0 || m_recordsRead < maxRecords)) {
            // Reads at most 1024 records at a time, which bounds the buffer. With maxRecords 1500
            // and a long file the blocks are 1024 and then 476.
            qint64 want = qMin<qint64>(last - i, 1024);
            if (maxRecords >= 0)
                want = qMin(want, maxRecords - m_recordsRead);
            block.resize(want * r);
            const qint64 got = f.read(block.data(), want * r);
            // A read error gives -1 and so no records. A record that arrived only in part is left
            // out here, and ReadPos stays before it.
            const qint64 whole = got > 0 ? got / r : 0;
            for (qint64 k = 0; k < whole; ++k, ++i) {
                // The position grows before the record is decoded: a record that cannot be decoded counts
                // as read and is reported.
                item.ReadPos = quint64((i + 1) * r);
                ++m_recordsRead;
                error.clear();
                // False with an empty error means a record without a call, which is passed over
                // silently; only a false with a text is reported.
                if (Decode(block.constData() + k * r, record, error)) {
                    if (sink) {
                        // The file and the zero-based record number are set only around the sink
                        // call, so that code called from the sink can tell where the record came
                        // from.
                        m_current = &item;
                        m_currentNo = i;
                        sink(record);
                        m_current = nullptr;
                        m_currentNo = -1;
                    }
                } else if (!error.isEmpty()) {
                    ReportError(QStringLiteral("话单文件 %1 第 %2 条记录：%3").arg(item.Path).arg(i + 1).arg(error));
                }
            }
            if (whole < want)
                break; // shorter than the scan said: the rest waits for the next pass
        }
    }
    return int(m_history.size());
}

void IqvPbxHdFileRead::WritePbxHdFileHis()
{
    QByteArray bytes;
    bytes.reserve(qsizetype(m_history.size()) * TPbxHdFileInfo::kRecordSize);
    for (const TPbxHdFileInfo &h : m_history)
        bytes += h.ToBytes();
    // QSaveFile replaces the old history only at commit, so a failed write leaves the former
    // positions in place. Records went to the sink before this step; if the program ends in
    // between, the next run delivers them again.
    QSaveFile f(m_historyPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("无法写入话单文件读取历史 %1：%2").arg(m_historyPath, f.errorString()));
}

// --- the 118-byte records ----------------------------------------------------------------------------------

QString PbxPackedDigits(const char *bytes, int count)
{
    // Each byte holds two digits, the high half first, and a half of 15 is a blank: bytes 13 9F
    // give "139 " and, trimmed, "139". Halves 10 to 14 come out as letters a to e.
    static const char kHex[] = "0123456789abcdef";
    QString text(count * 2, QLatin1Char(' '));
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int hi = b >> 4, lo = b & 0x0F;
        text[2 * i] = hi == 15 ? QLatin1Char(' ') : QLatin1Char(kHex[hi]);
        text[2 * i + 1] = lo == 15 ? QLatin1Char(' ') : QLatin1Char(kHex[lo]);
    }
    return text.trimmed();
}

namespace {

bool ByteDateTime(const char *p, QDate &date, QTime &time)
{
    const auto b = [p](int i) { return int(static_cast<unsigned char>(p[i])); };
    // The bytes are plain binary numbers, not BCD: 24, 5, 17, 8, 30, 0 is 2024-05-17 08:30:00.
    date = QDate(2000 + b(0), b(1), b(2));
    time = QTime(b(3), b(4), b(5));
    return date.isValid() && time.isValid();
}

bool AllZero(const char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Seconds from one wall-clock date-time to another, as the record's clock counts them (no zone).
qint64 WallSeconds(const QDate &d1, const QTime &t1, const QDate &d2, const QTime &t2)
{
    // The second term may be negative, which makes midnight come out right: from 23:59:50 to
    // 00:00:10 the next day is 86400 - 86380 = 20 seconds.
    return d1.daysTo(d2) * 86400 + t1.secsTo(t2);
}

} // namespace

TqvHuaWeiCC08File::TqvHuaWeiCC08File(QString folder, QString historyPath)
    : IqvPbxHdFileRead(kRecordSize, std::move(folder), std::move(historyPath))
{
}

bool TqvHuaWeiCC08File::Decode(const char *bytes, TqvFetchedHd &record, QString &error) const
{
    // ReadNewHd passes the same record object for each call, so it is cleared first; otherwise
    // fields of the previous call would remain.
    record = TqvFetchedHd();
    // A record without its times (filler, a record not yet written) holds no call.
    if (AllZero(bytes + 8, 6) || AllZero(bytes + 14, 6))
        return false;
    QDate startDate, endDate;
    QTime startTime, endTime;
    if (!ByteDateTime(bytes + 8, startDate, startTime) || !ByteDateTime(bytes + 14, endDate, endTime)) {
        error = QStringLiteral("起止时间不是有效的日期时间（%1）")
                    .arg(QString::fromLatin1(QByteArray(bytes + 8, 12).toHex(' ')));
        return false;
    }
    const qint64 seconds = WallSeconds(startDate, startTime, endDate, endTime);
    // Equal times are accepted as a call of 0 seconds; only an end before the start is refused.
    if (seconds < 0) {
        error = QStringLiteral("结束时间早于开始时间");
        return false;
    }
    record.m_zj = PbxPackedDigits(bytes + 26, 8);
    record.m_bj = PbxPackedDigits(bytes + 38, 10);
    // The low byte comes first: bytes 05 01 are 0x0105, which gives "261".
    record.m_trkNum = QString::number(qFromLittleEndian<quint16>(bytes + 62));
    record.m_qssj = QDateTime(startDate, startTime);
    record.m_zzsj = QDateTime(endDate, endTime);
    record.SetDuration(seconds);
    return true;
}

// --- the 64-byte records -----------------------------------------------------------------------------------

TCallTypeItem Tl9000CallType(QChar letter)
{
    TCallTypeItem t;
    // The id keeps the letter as it came, while the choice below ignores case: 'i' is treated like
    // 'I' but keeps the id "i".
    t.strCallTypeId = QString(letter);
    switch (letter.toUpper().unicode()) {
    case 'I':
        t.callType = 1, t.strMemo = QStringLiteral("来话接听"), t.BCount = false;
        break;
    case 'L':
        t.callType = 2, t.strMemo = QStringLiteral("内部电话不收费"), t.BCount = false;
        break;
    case 'R':
        t.callType = 1, t.strMemo = QStringLiteral("来话未接"), t.BCount = false;
        break;
    case 'T':
        t.callType = 0, t.strMemo = QStringLiteral("出局拨号未通"), t.BCount = false;
        break;
    default: // 'O' and any other letter
        t.callType = 0, t.strMemo = QStringLiteral("出局收费"), t.BCount = true;
        break;
    }
    return t;
}

namespace {

// Offset and size count bytes of the record. Blanks are kept, so callers that need the bare text
// trim it.
QString AnsiField(const char *bytes, int offset, int size)
{
    // Numbers, dates and letters are ASCII: only a field with other bytes needs the code page.
    for (int i = offset; i < offset + size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80 || bytes[i] == 0)
            return qvcodepage::Decode(QByteArray(bytes + offset, size));
    return QString::fromLatin1(bytes + offset, size);
}

int DurationPart(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

TqvTl9000File::TqvTl9000File(QString folder, QString historyPath)
    : IqvPbxHdFileRead(kRecordSize, std::move(folder), std::move(historyPath))
{
}

bool TqvTl9000File::Decode(const char *bytes, TqvFetchedHd &record, QString &error) const
{
    record = TqvFetchedHd();
    // Date and time stand side by side in the record without a separator, so the blank that the
    // format expects is put in here.
    const QDateTime wall = QDateTime::fromString(AnsiField(bytes, 34, 10) + QLatin1Char(' ') + AnsiField(bytes, 44, 8),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!wall.isValid()) {
        error = QStringLiteral("结束时间不是有效的日期时间（%1）").arg(AnsiField(bytes, 34, 18));
        return false;
    }
    // hours:minutes:seconds, each part trimmed; a part that is no number counts 0, a text with fewer than
    // two colons gives 0.
    const QString duration = AnsiField(bytes, 52, 8);
    qint64 seconds = 0;
    const qsizetype c1 = duration.indexOf(QLatin1Char(':'));
    const qsizetype c2 = c1 < 0 ? -1 : duration.indexOf(QLatin1Char(':'), c1 + 1);
    // For "01:02:03" the colons are at 2 and 5, and the sum is 3600 + 120 + 3 = 3723 seconds.
    if (c2 > 0)
        seconds = qint64(DurationPart(duration.left(c1))) * 3600 +
                  qint64(DurationPart(duration.mid(c1 + 1, c2 - c1 - 1))) * 60 + DurationPart(duration.mid(c2 + 1));
    // toInt accepts a sign, so a text such as "00:00:-5" gets this far as -5 and would put the
    // start after the end.
    if (seconds < 0) {
        error = QStringLiteral("通话时长为负（%1）").arg(duration);
        return false;
    }
    // Start = end − duration on the record's own clock.
    const QDateTime wallStart = QDateTime(wall.date(), wall.time(), Qt::UTC).addSecs(-seconds);
    // The subtraction ran in UTC, which has no daylight-saving jumps; only the resulting date and
    // time are taken over as local time. An end at 00:00:10 with 20 seconds gives a start at
    // 23:59:50 the day before.
    record.m_zzsj = QDateTime(wall.date(), wall.time());
    record.m_qssj = QDateTime(wallStart.date(), wallStart.time());
    record.SetDuration(seconds);

    const QChar letter = QChar(QLatin1Char(bytes[10]));
    // The numbers without the blanks that pad them, and the called number without the call letter that
    // leads its field: rating and the phone users know the numbers as dialled.
    record.m_zj = AnsiField(bytes, 5, 4).trimmed();
    record.m_bj = AnsiField(bytes, 11, 19).trimmed();
    record.m_trkNum = AnsiField(bytes, 30, 4).trimmed();
    const QString account = AnsiField(bytes, 60, 4);
    // Four dashes stand for no account. A blank field also ends up empty after trimming, so m_bZh
    // is true only when there is account text.
    record.m_zh = account == QLatin1String("----") ? QString() : account.trimmed();
    record.m_bZh = !record.m_zh.isEmpty();
    record.m_infoId = QString(letter);
    const TCallTypeItem type = Tl9000CallType(letter);
    record.m_callType.strCallTypeId = type.strCallTypeId;
    record.m_callType.callType = type.callType;
    record.m_callType.strMemo = type.strMemo;
    record.m_callType.BCount = type.BCount;
    return true;
}

std::unique_ptr<IqvPbxHdFileRead> CreatePbxHdFileReader(int fileType, const QString &folder, const QString &historyPath)
{
    // An unknown file type gives null, which the caller must check before using the reader.
    switch (fileType) {
    case pftHuaweiCC08:
        return std::make_unique<TqvHuaWeiCC08File>(folder, historyPath);
    case pftTongli9000:
        return std::make_unique<TqvTl9000File>(folder, historyPath);
    default:
        return nullptr;
    }
}
