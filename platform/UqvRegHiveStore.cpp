/*
 * Turns a tree of registry keys into the bytes of a hive file and back, all in memory. HiveWriter
 * walks the tree depth first, takes cells from CellWriter, then adds the shared security cell and
 * puts the base block in front. HiveReader starts at the root offset in the base block and follows
 * offsets from cell to cell, throwing EHiveFormatError at the first structure that does not fit.
 * Cell offsets count from the first bin, so a cell's place in the file is its offset plus 4096.
 * Both classes gather state, so WriteHive and ReadHive use a fresh object for each call.
 */
#include "platform/UqvRegHiveStore.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <set>

using qvregstore::Key;
using qvregstore::Value;

namespace qvreghive {

namespace {

constexpr int kBaseBlockSize = 4096;
constexpr int kBinAlignment = 4096;
constexpr int kBinHeaderSize = 32;
constexpr quint32 kNil = 0xFFFFFFFFu;
// A full segment needs a 16352-byte cell (payload plus size field, rounded up to 8), which with
// the 32-byte bin header fills exactly 16384 bytes, four bin units.
constexpr int kBigDataSegment = 16344; // the largest data cell of a version 1.4+ hive
constexpr int kMaxLeafEntries = 500;   // subkeys per lh list; more go through an ri index

constexpr quint16 kKeyHiveEntry = 0x0004;
constexpr quint16 kKeyNoDelete = 0x0008;
constexpr quint16 kKeyCompressedName = 0x0020;
constexpr quint16 kValueCompressedName = 0x0001;

void Put16(char *p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}
void Put32(char *p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}
void Put64(char *p, quint64 v)
{
    qToLittleEndian<quint64>(v, p);
}

quint64 FileTimeNow()
{
    // 100-nanosecond intervals since 1 January 1601 (UTC).
    const qint64 msSince1970 = QDateTime::currentMSecsSinceEpoch();
    // The constant is the milliseconds from 1601 to 1970, so the Unix epoch itself gives
    // 116444736000000000.
    return quint64(msSince1970 + 11644473600000LL) * 10000ULL;
}

bool IsLatin1(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

QByteArray NameBytes(const QString &name, bool &compressed)
{
    // Names whose characters all lie below 0x100 take one byte each, others go out as UTF-16; the
    // caller must store `compressed` as a flag in the record, or the name cannot be read back.
    compressed = IsLatin1(name);
    if (compressed)
        return name.toLatin1();
    return QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
}

QByteArray Utf16Z(const QString &text)
{
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

quint32 NameHash(const QString &name)
{
    quint32 hash = 0;
    // Upper-casing makes the hash independent of case; it wraps at 32 bits. "ab" gives 65 * 37 +
    // 66 = 2471.
    for (QChar c : name)
        hash = hash * 37 + c.toUpper().unicode();
    return hash;
}

// --- security descriptor of the saved keys: owner Administrators, group SYSTEM; Administrators and
// SYSTEM full control, Users read, inherited by subkeys.
QByteArray Sid(quint8 authority, std::initializer_list<quint32> subAuthorities)
{
    // Eight bytes of head, then four per sub-authority: Administrators (two) takes 16 bytes,
    // SYSTEM (one) takes 12.
    QByteArray sid(8 + 4 * int(subAuthorities.size()), '\0');
    sid[0] = 1;
    sid[1] = char(subAuthorities.size());
    // The authority is a six-byte big-endian number at 2 to 7, so a small one sits in the last
    // byte.
    sid[7] = char(authority);
    int at = 8;
    for (quint32 sub : subAuthorities) {
        Put32(sid.data() + at, sub);
        at += 4;
    }
    return sid;
}

QByteArray Ace(quint32 mask, const QByteArray &sid)
{
    QByteArray ace(8, '\0');
    ace[0] = 0;    // ACCESS_ALLOWED_ACE_TYPE
    ace[1] = 0x02; // CONTAINER_INHERIT_ACE
    Put16(ace.data() + 2, quint16(8 + sid.size()));
    Put32(ace.data() + 4, mask);
    return ace + sid;
}

QByteArray SecurityDescriptor()
{
    const QByteArray admins = Sid(5, {32, 544});
    const QByteArray system = Sid(5, {18});
    const QByteArray users = Sid(5, {32, 545});
    const QByteArray aces = Ace(0xF003F, admins) + Ace(0xF003F, system) + Ace(0x20019, users);
    QByteArray acl(8, '\0');
    acl[0] = 2;
    Put16(acl.data() + 2, quint16(8 + aces.size()));
    Put16(acl.data() + 4, 3);
    acl += aces;
    QByteArray sd(20, '\0');
    sd[0] = 1;
    Put16(sd.data() + 2, 0x8004); // SE_SELF_RELATIVE | SE_DACL_PRESENT
    // Offsets count from the start of the descriptor. The three entries take 24 + 20 + 24 bytes,
    // so the list is 76 bytes long, the owner starts at 96 and the group at 112, in the order in
    // which the parts are joined below.
    const quint32 daclAt = 20;
    const quint32 ownerAt = daclAt + quint32(acl.size());
    const quint32 groupAt = ownerAt + quint32(admins.size());
    Put32(sd.data() + 4, ownerAt);
    Put32(sd.data() + 8, groupAt);
    Put32(sd.data() + 12, 0);
    Put32(sd.data() + 16, daclAt);
    return sd + acl + admins + system;
}

// --- writing ------------------------------------------------------------------------------------------

class CellWriter {
public:
    // A cell for `payload` bytes; returns its offset (from the first bin), the payload follows the size.
    quint32 Alloc(int payload)
    {
        // Room for the size field is added and the whole rounded up to a multiple of 8: a payload
        // of 4 takes 8 bytes, one of 5 takes 16.
        const int size = (payload + 4 + 7) & ~7;
        if (m_binStart < 0 || m_used + size > m_binSize)
            NewBin(size);
        const quint32 offset = quint32(m_binStart + m_used);
        // A negative size marks the cell as in use; the free rest of a bin gets a positive one.
        Put32(m_data.data() + offset, quint32(-size));
        m_used += size;
        return offset;
    }
    // The pointer holds only until the next Alloc, which may grow and move the buffer. Callers
    // therefore keep offsets and fetch the pointer after their last Alloc.
    char *Payload(quint32 cell) { return m_data.data() + cell + 4; }

    QByteArray Finish()
    {
        CloseBin();
        return m_data;
    }

private:
    void CloseBin()
    {
        // The rest of the bin must be covered by a cell too, so that the cells can be walked from
        // end to end. Bin header and cells are multiples of 8, so what is left is either nothing
        // or at least 8 bytes.
        if (m_binStart >= 0 && m_used < m_binSize)
            Put32(m_data.data() + m_binStart + m_used, quint32(m_binSize - m_used)); // one free cell
    }
    void NewBin(int cellSize)
    {
        CloseBin();
        // Whole units of 4096 that hold the header and the cell: a 4064-byte cell still fits in
        // one unit, a 4072-byte cell takes 8192 bytes.
        const int binSize = (cellSize + kBinHeaderSize + kBinAlignment - 1) / kBinAlignment * kBinAlignment;
        m_binStart = int(m_data.size());
        // Zero filled, which record fields that are never set explicitly rely on.
        m_data.append(binSize, '\0');
        char *bin = m_data.data() + m_binStart;
        memcpy(bin, "hbin", 4);
        Put32(bin + 4, quint32(m_binStart));
        Put32(bin + 8, quint32(binSize));
        if (m_binStart == 0)
            Put64(bin + 20, FileTimeNow());
        m_binSize = binSize;
        m_used = kBinHeaderSize;
    }

    QByteArray m_data;
    int m_binStart = -1;
    int m_binSize = 0;
    int m_used = 0;
};

class HiveWriter {
public:
    QByteArray Write(const Key &root, const QString &fileName)
    {
        m_now = FileTimeNow();
        // The root is the first cell allocated, so its offset is 32, just behind the bin header.
        const quint32 rootCell = WriteKey(root, kNil, true);
        // The one security cell, listed in a ring with itself.
        const QByteArray sd = SecurityDescriptor();
        const quint32 sk = m_cells.Alloc(20 + int(sd.size()));
        char *p = m_cells.Payload(sk);
        memcpy(p, "sk", 2);
        Put32(p + 4, sk);
        Put32(p + 8, sk);
        Put32(p + 12, quint32(m_keyCells.size()));
        Put32(p + 16, quint32(sd.size()));
        memcpy(p + 20, sd.constData(), size_t(sd.size()));
        // Keys are written before the security cell exists, so its offset is filled in afterwards.
        // The count stored above is the number of keys, as each refers to this cell once.
        for (quint32 cell : m_keyCells)
            Put32(m_cells.Payload(cell) + 0x2C, sk);

        const QByteArray bins = m_cells.Finish();
        QByteArray file(kBaseBlockSize, '\0');
        char *h = file.data();
        memcpy(h, "regf", 4);
        Put32(h + 0x04, 1);
        Put32(h + 0x08, 1);
        Put64(h + 0x0C, m_now);
        Put32(h + 0x14, 1);
        // Minor version 5; the reader accepts data split into segments from 4 upwards.
        Put32(h + 0x18, 5);
        Put32(h + 0x1C, 0);
        Put32(h + 0x20, 1);
        Put32(h + 0x24, rootCell);
        Put32(h + 0x28, quint32(bins.size()));
        Put32(h + 0x2C, 1);
        // Thirty-one UTF-16 units take 62 of the field's 64 bytes, which leaves a terminating nul;
        // a longer name keeps its end.
        const QString shortName = fileName.right(31);
        memcpy(h + 0x30, shortName.utf16(), size_t(shortName.size()) * 2);
        quint32 checksum = 0;
        // The checksum is the XOR of the 127 words before its own field, so it must come after
        // every other header field is set. The values 0 and 0xFFFFFFFF are never stored; 1 and
        // 0xFFFFFFFE take their place.
        for (int i = 0; i < 0x1FC; i += 4)
            checksum ^= qFromLittleEndian<quint32>(h + i);
        if (checksum == 0)
            checksum = 1;
        else if (checksum == 0xFFFFFFFFu)
            checksum = 0xFFFFFFFEu;
        Put32(h + 0x1FC, checksum);
        return file + bins;
    }

private:
    quint32 WriteData(const QByteArray &data)
    {
        if (data.size() <= kBigDataSegment) {
            const quint32 cell = m_cells.Alloc(int(data.size()));
            memcpy(m_cells.Payload(cell), data.constData(), size_t(data.size()));
            return cell;
        }
        // Data of 40000 bytes takes three segments of 16344, 16344 and 7312 bytes.
        const int segments = int((data.size() + kBigDataSegment - 1) / kBigDataSegment);
        const quint32 db = m_cells.Alloc(8);
        const quint32 list = m_cells.Alloc(4 * segments);
        for (int i = 0; i < segments; ++i) {
            const QByteArray part = data.mid(qsizetype(i) * kBigDataSegment, kBigDataSegment);
            const quint32 cell = m_cells.Alloc(int(part.size()));
            memcpy(m_cells.Payload(cell), part.constData(), size_t(part.size()));
            Put32(m_cells.Payload(list) + 4 * i, cell);
        }
        char *p = m_cells.Payload(db);
        memcpy(p, "db", 2);
        Put16(p + 2, quint16(segments));
        Put32(p + 4, list);
        return db;
    }

    quint32 WriteValue(const Value &value)
    {
        bool compressed = false;
        const QByteArray name = NameBytes(value.name, compressed);
        const QByteArray data = value.IsText() ? Utf16Z(value.text) : value.data;
        const quint32 vk = m_cells.Alloc(20 + int(name.size()));
        quint32 dataSize = quint32(data.size());
        quint32 dataField = 0;
        // Up to four bytes live in the offset field itself, marked by the top bit of the size: a
        // 4-byte number stores the size 0x80000004 and needs no data cell.
        if (data.size() <= 4) {
            dataSize |= 0x80000000u;
            char inlineData[4] = {0, 0, 0, 0};
            memcpy(inlineData, data.constData(), size_t(data.size()));
            dataField = qFromLittleEndian<quint32>(inlineData);
        } else {
            dataField = WriteData(data);
        }
        char *p = m_cells.Payload(vk);
        memcpy(p, "vk", 2);
        Put16(p + 2, quint16(name.size()));
        Put32(p + 4, dataSize);
        Put32(p + 8, dataField);
        Put32(p + 12, value.type);
        // An empty name counts as Latin-1 in NameBytes, but the unnamed value carries no name
        // flag.
        Put16(p + 16, compressed && !value.name.isEmpty() ? kValueCompressedName : 0);
        memcpy(p + 20, name.constData(), size_t(name.size()));
        return vk;
    }

    quint32 WriteKey(const Key &key, quint32 parent, bool isRoot)
    {
        bool compressed = false;
        const QByteArray name = NameBytes(key.name, compressed);
        // Allocated before values and subkeys, because each child stores this offset as its
        // parent; the record is filled in at the end, when both lists are known.
        const quint32 nk = m_cells.Alloc(0x4C + int(name.size()));
        m_keyCells.push_back(nk);

        quint32 valueList = kNil;
        quint32 maxValueName = 0, maxValueData = 0;
        if (!key.values.empty()) {
            valueList = m_cells.Alloc(4 * int(key.values.size()));
            for (size_t i = 0; i < key.values.size(); ++i) {
                const quint32 vk = WriteValue(key.values[i]);
                Put32(m_cells.Payload(valueList) + 4 * i, vk);
                // Name lengths are given as UTF-16 bytes, also for names stored one byte per
                // character.
                maxValueName = std::max<quint32>(maxValueName, quint32(key.values[i].name.size() * 2));
                maxValueData = std::max<quint32>(maxValueData, quint32(key.values[i].DataSize()));
            }
        }

        quint32 subkeyList = kNil;
        quint32 maxSubkeyName = 0;
        if (!key.subkeys.empty()) {
            std::vector<quint32> children;
            for (const Key &sub : key.subkeys) {
                children.push_back(WriteKey(sub, nk, false));
                maxSubkeyName = std::max<quint32>(maxSubkeyName, quint32(sub.name.size() * 2));
            }
            // With 1200 subkeys the leaves hold 500, 500 and 200 entries and an index of three
            // offsets joins them; up to 500 need no index. Entries keep the order of key.subkeys.
            std::vector<quint32> leaves;
            for (size_t from = 0; from < children.size(); from += kMaxLeafEntries) {
                const size_t count = std::min<size_t>(kMaxLeafEntries, children.size() - from);
                const quint32 lh = m_cells.Alloc(4 + 8 * int(count));
                char *p = m_cells.Payload(lh);
                memcpy(p, "lh", 2);
                Put16(p + 2, quint16(count));
                for (size_t i = 0; i < count; ++i) {
                    Put32(p + 4 + 8 * i, children[from + i]);
                    Put32(p + 8 + 8 * i, NameHash(key.subkeys[from + i].name));
                }
                leaves.push_back(lh);
            }
            if (leaves.size() == 1) {
                subkeyList = leaves.front();
            } else {
                subkeyList = m_cells.Alloc(4 + 4 * int(leaves.size()));
                char *p = m_cells.Payload(subkeyList);
                memcpy(p, "ri", 2);
                Put16(p + 2, quint16(leaves.size()));
                for (size_t i = 0; i < leaves.size(); ++i)
                    Put32(p + 4 + 4 * i, leaves[i]);
            }
        }

        char *p = m_cells.Payload(nk);
        memcpy(p, "nk", 2);
        quint16 flags = compressed ? kKeyCompressedName : 0;
        if (isRoot)
            flags |= kKeyHiveEntry | kKeyNoDelete;
        Put16(p + 0x02, flags);
        Put64(p + 0x04, m_now);
        Put32(p + 0x10, parent);
        Put32(p + 0x14, quint32(key.subkeys.size()));
        Put32(p + 0x1C, subkeyList);
        Put32(p + 0x20, kNil);
        Put32(p + 0x24, quint32(key.values.size()));
        Put32(p + 0x28, valueList);
        Put32(p + 0x30, kNil);
        Put32(p + 0x34, maxSubkeyName);
        Put32(p + 0x3C, maxValueName);
        Put32(p + 0x40, maxValueData);
        Put16(p + 0x48, quint16(name.size()));
        memcpy(p + 0x4C, name.constData(), size_t(name.size()));
        return nk;
    }

    CellWriter m_cells;
    std::vector<quint32> m_keyCells;
    quint64 m_now = 0;
};

// --- reading ------------------------------------------------------------------------------------------

class HiveReader {
public:
    HiveReader(const QByteArray &bytes, const QString &fileName) : m_bytes(bytes), m_fileName(fileName) {}

    Key Read()
    {
        // Guarantees that the base block and the first bin's header can be read without further
        // checks.
        if (m_bytes.size() < kBaseBlockSize + kBinHeaderSize || !m_bytes.startsWith("regf"))
            Fail(QStringLiteral("it is not a registry hive file"));
        const char *h = m_bytes.constData();
        if (qFromLittleEndian<quint32>(h + 0x14) != 1)
            Fail(QStringLiteral("unknown hive version"));
        // Kept before any key is read, since Data decides by it whether split data can occur.
        m_minor = qFromLittleEndian<quint32>(h + 0x18);
        if (memcmp(h + kBaseBlockSize, "hbin", 4) != 0)
            Fail(QStringLiteral("no hive bin"));
        return ReadKey(qFromLittleEndian<quint32>(h + 0x24), 0);
    }

private:
    [[noreturn]] void Fail(const QString &why) const
    {
        throw EHiveFormatError(
            QStringLiteral("The file \"%1\" cannot be read as a registry hive: %2.").arg(m_fileName, why));
    }

    // The payload of the cell at `offset` and its size.
    const char *Cell(quint32 offset, int &size) const
    {
        // 64-bit sums, so an offset near the 32-bit limit cannot wrap past the bounds check.
        const qint64 at = qint64(kBaseBlockSize) + offset;
        if (offset == kNil || at + 4 > m_bytes.size())
            Fail(QStringLiteral("a cell lies outside the file"));
        const qint32 raw = qFromLittleEndian<qint32>(m_bytes.constData() + at);
        // In-use and free cells are both accepted. The value is widened before the sign changes,
        // as the lowest 32-bit number has no positive counterpart.
        const qint64 cellSize = raw < 0 ? -qint64(raw) : qint64(raw);
        if (cellSize < 8 || at + cellSize > m_bytes.size())
            Fail(QStringLiteral("a cell has a wrong size"));
        size = int(cellSize - 4);
        return m_bytes.constData() + at + 4;
    }

    static QString Name(const char *p, int length, bool compressed)
    {
        if (compressed)
            return QString::fromLatin1(p, length);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), length / 2);
    }

    QByteArray Data(quint32 sizeField, quint32 offset) const
    {
        if (sizeField & 0x80000000u) {
            const int length = int(sizeField & 0x7FFFFFFFu);
            if (length > 4)
                Fail(QStringLiteral("a value's data is too long to be held in its record"));
            char inlineData[4];
            Put32(inlineData, offset);
            return QByteArray(inlineData, length);
        }
        const int length = int(sizeField);
        int size = 0;
        const char *p = Cell(offset, size);
        // Only hives of minor version 4 and up split data, and only beyond 16344 bytes; shorter
        // data that happens to begin with "db" is thus taken as it is.
        if (m_minor >= 4 && length > kBigDataSegment && size >= 8 && memcmp(p, "db", 2) == 0) {
            const int segments = qFromLittleEndian<quint16>(p + 2);
            int listSize = 0;
            const char *list = Cell(qFromLittleEndian<quint32>(p + 4), listSize);
            if (listSize < 4 * segments)
                Fail(QStringLiteral("a big-data list is too short"));
            QByteArray data;
            for (int i = 0; i < segments && data.size() < length; ++i) {
                int segmentSize = 0;
                const char *segment = Cell(qFromLittleEndian<quint32>(list + 4 * i), segmentSize);
                // Each segment gives at most 16344 bytes and the last only what is missing, so
                // padding at a cell's end is left out.
                const qsizetype take = std::min<qsizetype>(kBigDataSegment, length - data.size());
                if (segmentSize < take)
                    Fail(QStringLiteral("a big-data segment is too short"));
                data.append(segment, take);
            }
            if (data.size() != length)
                Fail(QStringLiteral("a value's big data is incomplete"));
            return data;
        }
        if (length > size)
            Fail(QStringLiteral("a value's data is longer than its cell"));
        return QByteArray(p, length);
    }

    Value ReadValue(quint32 offset) const
    {
        int size = 0;
        const char *p = Cell(offset, size);
        if (size < 20 || memcmp(p, "vk", 2) != 0)
            Fail(QStringLiteral("a value record is broken"));
        const int nameLength = qFromLittleEndian<quint16>(p + 2);
        if (20 + nameLength > size)
            Fail(QStringLiteral("a value name is longer than its record"));
        Value value;
        value.name = Name(p + 20, nameLength, qFromLittleEndian<quint16>(p + 16) & kValueCompressedName);
        value.type = qFromLittleEndian<quint32>(p + 12);
        const QByteArray data = Data(qFromLittleEndian<quint32>(p + 4), qFromLittleEndian<quint32>(p + 8));
        if (value.IsText()) {
            // An odd last byte is dropped, and the text ends at its first nul, so the terminator
            // that WriteValue adds does not come back as a character.
            value.text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2);
            const qsizetype nul = value.text.indexOf(QChar(0));
            if (nul >= 0)
                value.text.truncate(nul);
        } else {
            value.data = data;
        }
        return value;
    }

    void CollectSubkeys(quint32 list, std::vector<quint32> &out, int depth) const
    {
        int size = 0;
        const char *p = Cell(list, size);
        if (size < 4)
            Fail(QStringLiteral("a subkey list is broken"));
        const int count = qFromLittleEndian<quint16>(p + 2);
        // Entries of lf and lh are 8 bytes, offset and hash, of which only the offset is used; li
        // and ri entries are bare 4-byte offsets.
        if (memcmp(p, "lf", 2) == 0 || memcmp(p, "lh", 2) == 0) {
            if (4 + 8 * count > size)
                Fail(QStringLiteral("a subkey list is too short"));
            for (int i = 0; i < count; ++i)
                out.push_back(qFromLittleEndian<quint32>(p + 4 + 8 * i));
        } else if (memcmp(p, "li", 2) == 0 || (memcmp(p, "ri", 2) == 0 && depth == 0)) {
            if (4 + 4 * count > size)
                Fail(QStringLiteral("a subkey list is too short"));
            for (int i = 0; i < count; ++i) {
                const quint32 entry = qFromLittleEndian<quint32>(p + 4 + 4 * i);
                // An ri entry names another list. An ri is taken at depth 0 only, so the recursion
                // goes one level down at most and cannot run in circles.
                if (p[0] == 'r')
                    CollectSubkeys(entry, out, depth + 1);
                else
                    out.push_back(entry);
            }
        } else {
            Fail(QStringLiteral("a subkey list has an unknown kind"));
        }
    }

    Key ReadKey(quint32 offset, int depth)
    {
        // Each key cell may be visited once in the whole read, so a cell that leads back to an
        // ancestor, or is listed under two parents, is refused. The depth limit bounds the
        // recursion for chains of distinct cells.
        if (depth > 512 || !m_seen.insert(offset).second)
            Fail(QStringLiteral("the keys form a loop"));
        int size = 0;
        const char *p = Cell(offset, size);
        if (size < 0x4C || memcmp(p, "nk", 2) != 0)
            Fail(QStringLiteral("a key record is broken"));
        const int nameLength = qFromLittleEndian<quint16>(p + 0x48);
        if (0x4C + nameLength > size)
            Fail(QStringLiteral("a key name is longer than its record"));
        Key key;
        key.name = Name(p + 0x4C, nameLength, qFromLittleEndian<quint16>(p + 0x02) & kKeyCompressedName);
        const quint32 valueCount = qFromLittleEndian<quint32>(p + 0x24);
        const quint32 valueList = qFromLittleEndian<quint32>(p + 0x28);
        const quint32 subkeyCount = qFromLittleEndian<quint32>(p + 0x14);
        const quint32 subkeyList = qFromLittleEndian<quint32>(p + 0x1C);
        if (valueCount > 0) {
            int listSize = 0;
            const char *list = Cell(valueList, listSize);
            if (qint64(valueCount) * 4 > listSize)
                Fail(QStringLiteral("a value list is too short"));
            for (quint32 i = 0; i < valueCount; ++i)
                key.SetValue(ReadValue(qFromLittleEndian<quint32>(list + 4 * i)));
        }
        if (subkeyCount > 0) {
            std::vector<quint32> children;
            CollectSubkeys(subkeyList, children, 0);
            for (quint32 child : children) {
                Key sub = ReadKey(child, depth + 1);
                if (!qvregstore::IsValidKeyName(sub.name))
                    Fail(QStringLiteral("a key has no valid name"));
                Key &slot = key.AddSubKey(sub.name);
                slot = std::move(sub);
            }
        }
        return key;
    }

    // A reference, not a copy: the caller's bytes must outlive the reader, and the pointers from
    // Cell lead into them.
    const QByteArray &m_bytes;
    QString m_fileName;
    quint32 m_minor = 0;
    std::set<quint32> m_seen;
};

} // namespace

QByteArray WriteHive(const Key &key, const QString &fileName)
{
    return HiveWriter().Write(key, fileName);
}

Key ReadHive(const QByteArray &bytes, const QString &fileName)
{
    return HiveReader(bytes, fileName).Read();
}

} // namespace qvreghive
