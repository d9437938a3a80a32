/*
 * Keeps a tree of registry keys and values and stores it as JSON text, one file per hive. Callers
 * get a HiveFile by its path and work on the tree inside a Read or Modify callback. Both take the
 * object's mutex and go through ReloadIfChanged, which parses the file when its content differs
 * from what the cached tree was built from. Modify also holds a file lock, then renders the
 * changed tree and writes it back. Subkeys are found by binary search, so each subkey list has to
 * stay sorted after parsing and after every insertion.
 */
#include "platform/UqvRegistryStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <algorithm>
#include <cctype>
#include <map>

namespace qvregstore {

// Upper-casing works on one QChar at a time and never changes a length, so names of different
// sizes can be told apart at once.
bool SameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && a[i].toUpper() != b[i].toUpper())
            return false;
    }
    return true;
}

QStringList SplitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool IsValidKeyName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(QLatin1Char('\\'));
}

// --- the key tree ---------------------------------------------------------------------------------

namespace {
// Orders names as the registry lists them: by their upper-cased characters.
int CompareNames(const QString &a, const QString &b)
{
    // Only the common length is compared here. When one name begins the other, the shorter sorts
    // first: "Soft" stands before "Software", while "soft" and "SOFT" come out equal.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Needs a list sorted by CompareNames. Gives the first key that does not sort before the name,
// which may be another key or the end, so callers compare the name once more before they use it.
std::vector<Key>::iterator LowerBound(std::vector<Key> &keys, const QString &name)
{
    return std::lower_bound(keys.begin(), keys.end(), name,
                            [](const Key &k, const QString &n) { return CompareNames(k.name, n) < 0; });
}
} // namespace

// The pointer leads into the subkeys vector: adding or removing a subkey of this key may leave it
// dangling.
Key *Key::FindSubKey(const QString &name)
{
    auto it = LowerBound(subkeys, name);
    return it != subkeys.end() && CompareNames(it->name, name) == 0 ? &*it : nullptr;
}

const Key *Key::FindSubKey(const QString &name) const
{
    return const_cast<Key *>(this)->FindSubKey(name);
}

// The name is not checked here. One that fails IsValidKeyName would be written to the file, and
// ParseKey would then refuse the whole hive. The reference holds until the next insertion or
// removal in this list.
Key &Key::AddSubKey(const QString &name)
{
    auto it = LowerBound(subkeys, name);
    if (it != subkeys.end() && CompareNames(it->name, name) == 0)
        return *it;
    Key key;
    key.name = name;
    return *subkeys.insert(it, std::move(key));
}

bool Key::RemoveSubKey(const QString &name)
{
    auto it = LowerBound(subkeys, name);
    if (it == subkeys.end() || CompareNames(it->name, name) != 0)
        return false;
    subkeys.erase(it);
    return true;
}

// Values stand in creation order, not sorted, so the search walks the list from the front.
Value *Key::FindValue(const QString &name)
{
    for (Value &v : values) {
        if (SameName(v.name, name))
            return &v;
    }
    return nullptr;
}

const Value *Key::FindValue(const QString &name) const
{
    return const_cast<Key *>(this)->FindValue(name);
}

void Key::SetValue(Value value)
{
    if (Value *existing = FindValue(value.name)) {
        // The stored spelling wins: setting "huanhang" over "HuanHang" replaces the type and data
        // but leaves the name as it was.
        value.name = existing->name;
        *existing = std::move(value);
    } else {
        values.push_back(std::move(value));
    }
}

bool Key::RemoveValue(const QString &name)
{
    auto it = std::find_if(values.begin(), values.end(), [&](const Value &v) { return SameName(v.name, name); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

// Goes down one level for each part. An empty path gives this key itself, and the first part that
// is not found ends the walk with nullptr.
Key *Key::Find(const QStringList &path)
{
    Key *key = this;
    for (const QString &part : path) {
        key = key->FindSubKey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

const Key *Key::Find(const QStringList &path) const
{
    return const_cast<Key *>(this)->Find(path);
}

// --- the text form ----------------------------------------------------------------------------------

namespace {
const char *const kFormatTag = "VexoRegistryHive";

// Gives an empty text for a type without a name here. AppendValue writes such a type by its number
// instead.
QString TypeName(quint32 type)
{
    switch (type) {
    case kRegSz:
        return QStringLiteral("REG_SZ");
    case kRegExpandSz:
        return QStringLiteral("REG_EXPAND_SZ");
    case kRegDword:
        return QStringLiteral("REG_DWORD");
    case kRegBinary:
        return QStringLiteral("REG_BINARY");
    default:
        return {};
    }
}

// The hive's text is written here rather than through QJsonDocument: in a fixed field order, and in
// time linear in the size of the tree (each change rewrites the whole file).
void AppendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    // The text is written as UTF-8 bytes. Bytes from 0x80 up belong to longer characters and pass
    // through unchanged.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20)
                out += "\\u00" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
}

void AppendValue(QByteArray &out, const Value &v, const QByteArray &indent)
{
    out += indent + "{ \"name\": ";
    AppendJsonString(out, v.name);
    out += ", \"type\": ";
    if (v.IsText()) {
        AppendJsonString(out, TypeName(v.type));
        out += ", \"data\": ";
        AppendJsonString(out, v.text);
    } else if (v.type == kRegDword && v.data.size() == 4) {
        AppendJsonString(out, TypeName(v.type));
        // The number is written signed: the bytes FF FF FF FF give -1, which ParseValue turns back
        // into the same four bytes.
        out += ", \"data\": " + QByteArray::number(qFromLittleEndian<qint32>(v.data.constData()));
    } else {
        // A REG_DWORD whose data is not 4 bytes long also ends here. It is written with the number
        // 4 as its type, so that the parser reads hex and the odd length survives.
        if (v.type == kRegBinary)
            AppendJsonString(out, TypeName(v.type));
        else
            out += QByteArray::number(v.type);
        out += ", \"data\": \"" + v.data.toHex() + '"';
    }
    out += " }";
}

// The caller has already placed the indentation of the opening brace; `indent` serves the closing
// one. Each level of subkeys adds four blanks.
void AppendKey(QByteArray &out, const Key &key, const QByteArray &indent)
{
    const QByteArray inner = indent + "  ";
    out += "{\n" + inner + "\"name\": ";
    AppendJsonString(out, key.name);
    out += ",\n" + inner + "\"values\": [";
    for (size_t i = 0; i < key.values.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        AppendValue(out, key.values[i], inner + "  ");
    }
    out += key.values.empty() ? "]" : "\n" + inner + "]";
    out += ",\n" + inner + "\"subkeys\": [";
    for (size_t i = 0; i < key.subkeys.size(); ++i) {
        out += i == 0 ? "\n" + inner + "  " : ",\n" + inner + "  ";
        AppendKey(out, key.subkeys[i], inner + "  ");
    }
    out += key.subkeys.empty() ? "]" : "\n" + inner + "]";
    out += "\n" + indent + "}";
}

// Turns parsed JSON into the tree. Each irregularity ends in Fail, so a caller gets a complete
// tree or an exception. `where` carries the key path for the message.
struct Parser {
    QString fileName;

    [[noreturn]] void Fail(const QString &where, const QString &what) const
    {
        throw EHiveFileDamaged(QStringLiteral("The registry file \"%1\" is damaged (%2: %3). It has been left as it "
                                              "is; repair or remove it.")
                                   .arg(fileName, where, what));
    }

    Value ParseValue(const QJsonValue &json, const QString &where) const
    {
        if (!json.isObject())
            Fail(where, QStringLiteral("a value is not an object"));
        const QJsonObject o = json.toObject();
        Value v;
        if (!o.value(QStringLiteral("name")).isString())
            Fail(where, QStringLiteral("a value has no name"));
        v.name = o.value(QStringLiteral("name")).toString();
        const QString at = where + QStringLiteral(" value \"") + v.name + QLatin1Char('"');
        const QJsonValue type = o.value(QStringLiteral("type"));
        const QJsonValue data = o.value(QStringLiteral("data"));
        if (type.isString()) {
            const QString name = type.toString();
            if (name == QLatin1String("REG_SZ") || name == QLatin1String("REG_EXPAND_SZ")) {
                v.type = name == QLatin1String("REG_SZ") ? kRegSz : kRegExpandSz;
                if (!data.isString())
                    Fail(at, QStringLiteral("the data is not a text"));
                v.text = data.toString();
                return v;
            }
            if (name == QLatin1String("REG_DWORD")) {
                v.type = kRegDword;
                // The default 0.5 stands for data that is not a number and fails the whole-number
                // test below.
                const double number = data.toDouble(0.5);
                // The range covers signed and unsigned spellings: -1 and 4294967295 are both
                // accepted and both store FF FF FF FF.
                if (!data.isDouble() || number != double(qint64(number)) || number < -2147483648.0 ||
                    number > 4294967295.0)
                    Fail(at, QStringLiteral("the data is not a 32-bit number"));
                v.data.resize(4);
                qToLittleEndian<quint32>(quint32(qint64(number)), v.data.data());
                return v;
            }
            if (name != QLatin1String("REG_BINARY"))
                Fail(at, QStringLiteral("unknown type ") + name);
            v.type = kRegBinary;
        } else if (type.isDouble() && type.toDouble() >= 0 && type.toDouble() <= 4294967295.0 &&
                   type.toDouble() == double(qint64(type.toDouble()))) {
            v.type = quint32(qint64(type.toDouble()));
        } else {
            Fail(at, QStringLiteral("the type is missing or wrong"));
        }
        const QString hex = data.toString();
        // fromHex skips characters that are no hex digits, so damaged text would quietly give
        // fewer bytes if it were not refused before.
        if (!data.isString() || hex.size() % 2 != 0 ||
            std::any_of(hex.begin(), hex.end(), [](QChar c) { return !isxdigit(c.unicode()) || c.unicode() > 127; }))
            Fail(at, QStringLiteral("the data is not hexadecimal"));
        v.data = QByteArray::fromHex(hex.toLatin1());
        return v;
    }

    Key ParseKey(const QJsonValue &json, const QString &where, bool isRoot) const
    {
        if (!json.isObject())
            Fail(where, QStringLiteral("a key is not an object"));
        const QJsonObject o = json.toObject();
        Key key;
        key.name = o.value(QStringLiteral("name")).toString();
        if (!o.value(QStringLiteral("name")).isString() || (!isRoot && !IsValidKeyName(key.name)))
            Fail(where, QStringLiteral("a key has no valid name"));
        // The path grows with the depth: the root is "\", its subkey SoftWare is "\SoftWare\". The
        // root's own name does not appear in it.
        const QString path = isRoot ? QStringLiteral("\\") : where + key.name + QLatin1Char('\\');
        const QJsonValue values = o.value(QStringLiteral("values"));
        const QJsonValue subkeys = o.value(QStringLiteral("subkeys"));
        // A list that is absent counts as empty, while one of another JSON type, null included, is
        // damage.
        if ((!values.isUndefined() && !values.isArray()) || (!subkeys.isUndefined() && !subkeys.isArray()))
            Fail(path, QStringLiteral("values or subkeys are not lists"));
        for (const QJsonValue &v : values.toArray()) {
            Value value = ParseValue(v, path);
            // Names that differ only in case count as the same value, as FindValue compares them.
            if (key.FindValue(value.name))
                Fail(path, QStringLiteral("the value \"%1\" stands twice").arg(value.name));
            key.values.push_back(std::move(value));
        }
        const QJsonArray subkeyArray = subkeys.toArray();
        key.subkeys.reserve(size_t(subkeyArray.size()));
        for (const QJsonValue &k : subkeyArray)
            key.subkeys.push_back(ParseKey(k, path, false));
        // The file may list subkeys in another order, but FindSubKey and AddSubKey rely on the
        // sorted one.
        std::stable_sort(key.subkeys.begin(), key.subkeys.end(),
                         [](const Key &a, const Key &b) { return CompareNames(a.name, b.name) < 0; });
        // After sorting, equal names are neighbours, so one pass over adjacent pairs finds every
        // duplicate.
        for (size_t i = 1; i < key.subkeys.size(); ++i) {
            if (CompareNames(key.subkeys[i - 1].name, key.subkeys[i].name) == 0)
                Fail(path, QStringLiteral("the key \"%1\" stands twice").arg(key.subkeys[i].name));
        }
        return key;
    }
};
} // namespace

QByteArray HiveToJson(const Key &root)
{
    QByteArray out;
    out.reserve(4096);
    out += "{\n  \"";
    out += kFormatTag;
    out += "\": 1,\n  \"root\": ";
    AppendKey(out, root, "  ");
    out += "\n}\n";
    return out;
}

Key HiveFromJson(const QByteArray &bytes, const QString &fileName)
{
    Parser parser{fileName};
    // An empty or blank file is an empty hive, not a damaged one.
    if (bytes.trimmed().isEmpty())
        return Key{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        parser.Fail(QStringLiteral("offset %1").arg(error.offset), error.errorString());
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QLatin1String(kFormatTag)).toInt() != 1)
        parser.Fail(QStringLiteral("start"), QStringLiteral("not a registry hive of version 1"));
    Key root = parser.ParseKey(o.value(QStringLiteral("root")), QString(), true);
    // The root's name must be a text, but what it says does not matter.
    root.name.clear();
    return root;
}

// --- the shared hive files -------------------------------------------------------------------------

std::shared_ptr<HiveFile> HiveFile::ForPath(const QString &path)
{
    // Guards the map only; each HiveFile has its own mutex for its tree.
    static std::mutex guard;
    // Kept for the life of the process: the tree stays cached between registry objects.
    static std::map<QString, std::shared_ptr<HiveFile>> hives;
    // The absolute path is the key, so a relative spelling reaches the same object and the same
    // mutex.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::lock_guard<std::mutex> lock(guard);
    auto &slot = hives[absolute];
    if (!slot)
        slot.reset(new HiveFile(absolute));
    return slot;
}

void HiveFile::ReloadIfChanged(bool force)
{
    // The stamp is taken before the content is read. A write that falls in between leaves an older
    // stamp here, so the next call reads again.
    const qvstore::FileStamp stamp = qvstore::StampOf(m_path);
    if (m_loaded && !force && stamp == m_stamp)
        return;
    QByteArray bytes;
    bool missing = false;
    QString error;
    if (!qvstore::ReadWholeFile(m_path, bytes, missing, error)) {
        // With the flag cleared the next call reads the file again, even if its stamp has not
        // changed.
        m_loaded = false;
        throw EHiveFileError(error);
    }
    // The stamp alone may miss a change made within the file system's time resolution; the content
    // decides (writers compare it under the lock).
    if (!m_loaded || bytes != m_bytes) {
        // Cleared before parsing, so that an exception from HiveFromJson does not leave the old
        // tree passing as current.
        m_loaded = false;
        m_root = missing ? Key{} : HiveFromJson(bytes, m_path);
        m_bytes = bytes;
        m_loaded = true;
    }
    m_stamp = missing ? qvstore::FileStamp{} : stamp;
}

void HiveFile::Read(const std::function<void(const Key &root)> &read)
{
    // The mutex is held while the callback runs. The callback must not call Read or Modify on this
    // same object, nor keep references to the tree after it returns.
    std::lock_guard<std::mutex> lock(m_mutex);
    ReloadIfChanged(false);
    read(m_root);
}

void HiveFile::Modify(const std::function<bool(Key &root)> &modify)
{
    // The mutex orders the threads of this process, the file lock the processes. Both are held
    // until the new text is written.
    std::lock_guard<std::mutex> lock(m_mutex);
    qvstore::FileLock fileLock(m_path);
    if (!fileLock.IsLocked())
        throw EHiveFileError(fileLock.ErrorText());
    // Under the lock the file is the truth: another process may have written it a moment ago.
    ReloadIfChanged(true);
    bool changed = false;
    try {
        changed = modify(m_root);
    } catch (...) {
        // The callback may have changed half of the tree before it threw, so the next access
        // builds it again from the file.
        m_loaded = false;
        throw;
    }
    // The cached tree is kept here. A callback that returns false must therefore have left the
    // tree as it found it, or later readers would see changes the file does not have.
    if (!changed)
        return;
    const QByteArray bytes = HiveToJson(m_root);
    const QString error = qvstore::WriteFileAtomically(m_path, bytes);
    if (!error.isEmpty()) {
        m_loaded = false; // the tree in memory is ahead of the file: read it again next time
        throw EHiveFileError(error);
    }
    // Content and stamp are noted while the lock is still held, so the next Read finds nothing
    // changed and does not parse this process's own write.
    m_bytes = bytes;
    m_stamp = qvstore::StampOf(m_path);
}

} // namespace qvregstore
