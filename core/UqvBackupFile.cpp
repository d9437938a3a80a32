/*
 * Converts database values into typed backup values and streams rows of them to and from a
 * length-prefixed table file. The writer's constructor emits the header, WriteRow adds one chunk
 * per row, and Finish appends the end mark, row count and digest; without Finish the reader
 * rejects the file. The reader mirrors this: its constructor consumes the header, then Next is
 * called until it returns false. Both sides pass bytes through one function (Put or Take) that
 * feeds a running SHA-256, and the stored digest alone bypasses it. The digest is compared after
 * the last row, so rows handed out earlier have not yet been checked against it.
 */
#include "core/UqvBackupFile.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>
#include <QtEndian>

namespace {

constexpr char kMagic[4] = {'V', 'X', 'T', 'B'};
// 268,435,456 bytes. The reader tests a stored length against this before reading, so a damaged
// length field cannot make it allocate up to 4 GiB.
constexpr quint32 kMaxChunk = 256u * 1024u * 1024u;
constexpr int kDigestSize = 32;

// The buffer may start uninitialized because all four bytes are overwritten; 258 becomes 00 00 01
// 02 on any host.
QByteArray U32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray U64(quint64 v)
{
    QByteArray b(8, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

QString FileError(const QString &fileName, const QString &what)
{
    return QStringLiteral("备份文件 \"%1\" %2").arg(fileName, what);
}

} // namespace

TqvBackupValue BackupValueFromVariant(const QVariant &v)
{
    TqvBackupValue out;
    // Tested before the type, so a typed null such as a null string becomes kind Null and not an
    // empty text.
    if (!v.isValid() || v.isNull())
        return out;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        out.kind = TqvBackupValueKind::Int;
        out.value = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        out.kind = TqvBackupValueKind::Double;
        out.value = v.toDouble();
        break;
    case QMetaType::Bool:
        out.kind = TqvBackupValueKind::Bool;
        out.value = v.toBool();
        break;
    case QMetaType::QByteArray:
        out.kind = TqvBackupValueKind::Bytes;
        out.value = v.toByteArray();
        break;
    case QMetaType::QDateTime:
        out.kind = TqvBackupValueKind::DateTime;
        // The zone is not part of the text, and milliseconds take three digits: 5 ms after
        // 09:03:07 ends in "09:03:07.005".
        out.value = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    case QMetaType::QDate:
        out.kind = TqvBackupValueKind::Date;
        out.value = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QTime:
        out.kind = TqvBackupValueKind::Time;
        out.value = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        break;
    // Strings and every type not listed above end here as Text; this function does not produce the
    // kind Decimal.
    default:
        out.kind = TqvBackupValueKind::Text;
        out.value = v.toString();
        break;
    }
    return out;
}

// --- writer --------------------------------------------------------------------------------------------

TqvBackupFileWriter::TqvBackupFileWriter(const QString &fileName, const QString &table, const QStringList &columns)
    : m_file(fileName), m_columns(static_cast<int>(columns.size()))
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EqvBackupFileError(FileError(fileName, QStringLiteral("无法写入：") + m_file.errorString()));
    // The header is built in memory first because its length has to precede it in the file.
    QByteArray header;
    {
        QDataStream s(&header, QIODevice::WriteOnly);
        // Pinning the stream version keeps the encoding the same under later Qt releases; the
        // reader must set the same one.
        s.setVersion(QDataStream::Qt_6_0);
        s << table << columns;
    }
    // kMagic has no terminating zero, so its length is passed explicitly.
    Put(QByteArray(kMagic, 4));
    Put(U32(kBackupFileVersion));
    Put(U32(static_cast<quint32>(header.size())));
    Put(header);
}

TqvBackupFileWriter::~TqvBackupFileWriter() = default;

// Bytes enter the hash only after the file has accepted all of them. Anything the checksum must
// cover has to be written through here, in file order.
void TqvBackupFileWriter::Put(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size())
        throw EqvBackupFileError(FileError(m_file.fileName(), QStringLiteral("写入失败：") + m_file.errorString()));
    m_hash.addData(bytes);
}

void TqvBackupFileWriter::WriteRow(const QVector<TqvBackupValue> &row)
{
    // The column count is not repeated in each row; the reader takes it from the header, so a row
    // of another width could not be decoded.
    if (row.size() != m_columns)
        throw EqvBackupFileError(FileError(m_file.fileName(), QStringLiteral("的行与列数不符。")));
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        for (const TqvBackupValue &v : row) {
            // The kind byte tells the reader which payload follows. A row of one Int and one Null
            // takes 1 + 8 + 1 = 10 bytes.
            s << static_cast<quint8>(v.kind);
            switch (v.kind) {
            case TqvBackupValueKind::Null:
                break;
            case TqvBackupValueKind::Int:
                s << static_cast<qint64>(v.value.toLongLong());
                break;
            case TqvBackupValueKind::Double:
                s << v.value.toDouble();
                break;
            case TqvBackupValueKind::Bytes:
                s << v.value.toByteArray();
                break;
            case TqvBackupValueKind::Bool:
                s << static_cast<quint8>(v.value.toBool() ? 1 : 0);
                break;
            // Text, DateTime, Date, Time and Decimal share the string form; the kind byte alone
            // tells them apart.
            default:
                s << v.value.toString();
                break;
            }
        }
    }
    // A length of 0 marks the end of the rows, so an empty chunk must not be written as a row.
    if (bytes.isEmpty() || static_cast<quint64>(bytes.size()) > kMaxChunk)
        throw EqvBackupFileError(FileError(m_file.fileName(), QStringLiteral("的一行数据过大。")));
    Put(U32(static_cast<quint32>(bytes.size())));
    Put(bytes);
    ++m_rows;
}

// Call once, after the last row. The end mark and the count go through Put and are covered by the
// digest, which is then written directly because it cannot include itself.
void TqvBackupFileWriter::Finish()
{
    Put(U32(0));
    Put(U64(m_rows));
    const QByteArray digest = m_hash.result();
    if (m_file.write(digest) != digest.size() || !m_file.flush())
        throw EqvBackupFileError(FileError(m_file.fileName(), QStringLiteral("写入失败：") + m_file.errorString()));
    m_file.close();
    // Closing can still report an error, so the state is checked once more before the file counts
    // as finished.
    if (m_file.error() != QFileDevice::NoError)
        throw EqvBackupFileError(FileError(m_file.fileName(), QStringLiteral("写入失败：") + m_file.errorString()));
    m_finished = true;
}

// --- reader --------------------------------------------------------------------------------------------

TqvBackupFileReader::TqvBackupFileReader(const QString &fileName) : m_file(fileName), m_fileName(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw EqvBackupFileError(FileError(fileName, QStringLiteral("无法读取：") + m_file.errorString()));
    m_size = m_file.size(); // once: asking the file for each read costs a system call
    // Checked first, so that a foreign file is reported as such and not as a damaged backup.
    if (Take(4) != QByteArray(kMagic, 4))
        Fail(QStringLiteral("不是本系统的备份文件。"));
    const quint32 version = TakeU32();
    // Tested before anything after it is read, since a newer version may lay out the rest
    // differently.
    if (version > kBackupFileVersion)
        Fail(QStringLiteral("的格式版本 %1 比本程序支持的版本 %2 新，请用新版程序恢复。")
                 .arg(version)
                 .arg(kBackupFileVersion));
    if (version == 0)
        Fail(QStringLiteral("的格式版本无效。"));
    const quint32 headerSize = TakeU32();
    if (headerSize == 0 || headerSize > kMaxChunk)
        Fail(QStringLiteral("已损坏（文件头长度无效）。"));
    const QByteArray header = Take(headerSize);
    QDataStream s(header);
    s.setVersion(QDataStream::Qt_6_0);
    s >> m_table >> m_columns;
    // The header must decode without error and use up exactly its stated length; leftover bytes
    // count as damage too.
    if (s.status() != QDataStream::Ok || !s.atEnd() || m_table.isEmpty() || m_columns.isEmpty())
        Fail(QStringLiteral("已损坏（文件头无效）。"));
}

void TqvBackupFileReader::Fail(const QString &what) const
{
    throw EqvBackupFileError(FileError(m_fileName, what));
}

// Returns exactly n bytes or raises, so callers need not check the length. With a size of 100 and
// position 90, asking for 11 bytes is reported as truncation, while a short read within the size
// is a read error.
QByteArray TqvBackupFileReader::Take(qint64 n)
{
    if (n > m_size - m_file.pos())
        Fail(QStringLiteral("不完整（文件被截断）。"));
    const QByteArray b = m_file.read(n);
    if (b.size() != n)
        Fail(QStringLiteral("读取失败：") + m_file.errorString());
    m_hash.addData(b);
    return b;
}

quint32 TqvBackupFileReader::TakeU32()
{
    return qFromBigEndian<quint32>(Take(4).constData());
}

bool TqvBackupFileReader::Next(QVector<TqvBackupValue> &row)
{
    if (m_done)
        return false;
    const quint32 size = TakeU32();
    if (size == 0) {
        const quint64 count = qFromBigEndian<quint64>(Take(8).constData());
        // Taken after the count has been hashed and before the stored digest is read, which is the
        // same point at which Finish took it.
        const QByteArray digest = m_hash.result();
        if (m_size - m_file.pos() < kDigestSize)
            Fail(QStringLiteral("不完整（文件被截断）。"));
        // Compared before the row count, so altered bytes are reported as damage and not as a
        // wrong count.
        if (m_file.read(kDigestSize) != digest)
            Fail(QStringLiteral("的校验和不符，文件已被修改或损坏。"));
        if (count != m_rows)
            Fail(QStringLiteral("的行数不符（记录 %1 行，读到 %2 行）。").arg(count).arg(m_rows));
        if (!m_file.atEnd())
            Fail(QStringLiteral("的结尾有多余的数据。"));
        // Set only after all end checks have passed; later calls then return false without
        // touching the file.
        m_done = true;
        return false;
    }
    if (size > kMaxChunk)
        Fail(QStringLiteral("已损坏（行长度无效）。"));
    const QByteArray bytes = Take(size);
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    // The caller's vector is reused between calls, so both kind and value of each element are
    // overwritten below, for Null as well.
    row.resize(m_columns.size());
    for (TqvBackupValue &v : row) {
        quint8 kind = 0;
        s >> kind;
        // Any byte can be cast because the enum has a fixed quint8 base; numbers without an
        // enumerator reach the default branch and raise.
        v.kind = static_cast<TqvBackupValueKind>(kind);
        switch (v.kind) {
        case TqvBackupValueKind::Null:
            v.value = QVariant();
            break;
        case TqvBackupValueKind::Int: {
            qint64 i = 0;
            s >> i;
            v.value = i;
            break;
        }
        case TqvBackupValueKind::Double: {
            double d = 0;
            s >> d;
            v.value = d;
            break;
        }
        case TqvBackupValueKind::Bytes: {
            QByteArray b;
            s >> b;
            v.value = b;
            break;
        }
        case TqvBackupValueKind::Bool: {
            quint8 b = 0;
            s >> b;
            v.value = b != 0;
            break;
        }
        case TqvBackupValueKind::Text:
        case TqvBackupValueKind::DateTime:
        case TqvBackupValueKind::Date:
        case TqvBackupValueKind::Time:
        case TqvBackupValueKind::Decimal: {
            QString t;
            s >> t;
            v.value = t;
            break;
        }
        default:
            Fail(QStringLiteral("已损坏（未知的值类型 %1）。").arg(kind));
        }
    }
    // A payload that is too short sets the stream status, and one that is too long leaves bytes
    // unread. The message counts from 1: with 4 rows read, the bad one is row 5.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        Fail(QStringLiteral("已损坏（第 %1 行无效）。").arg(m_rows + 1));
    ++m_rows;
    return true;
}

// Returning at all means that every check passed, because any failure leaves as an exception. One
// row is held at a time.
quint64 TqvBackupFileReader::Validate(const QString &fileName)
{
    TqvBackupFileReader reader(fileName);
    QVector<TqvBackupValue> row;
    while (reader.Next(row)) {
    }
    return reader.RowsRead();
}
