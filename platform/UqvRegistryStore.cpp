#include "UqvRegistryStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <algorithm>
#include <cctype>
#include <map>

namespace qvregstore {

QString UpcaseName(const QString &name)
{
    QString upper = name;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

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

QStringList SplitPath(const QString &path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool IsValidKeyName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(QLatin1Char('\\'));
}

// --- the key tree ---------------------------------------------------------------------------------

Key *Key::FindSubKey(const QString &name)
{
    for (Key &k : subkeys) {
        if (SameName(k.name, name))
            return &k;
    }
    return nullptr;
}

const Key *Key::FindSubKey(const QString &name) const { return const_cast<Key *>(this)->FindSubKey(name); }

Key &Key::AddSubKey(const QString &name)
{
    if (Key *existing = FindSubKey(name))
        return *existing;
    const QString upper = UpcaseName(name);
    auto at = std::find_if(subkeys.begin(), subkeys.end(),
                           [&](const Key &k) { return UpcaseName(k.name).compare(upper) > 0; });
    Key key;
    key.name = name;
    return *subkeys.insert(at, std::move(key));
}

bool Key::RemoveSubKey(const QString &name)
{
    auto it = std::find_if(subkeys.begin(), subkeys.end(), [&](const Key &k) { return SameName(k.name, name); });
    if (it == subkeys.end())
        return false;
    subkeys.erase(it);
    return true;
}

Value *Key::FindValue(const QString &name)
{
    for (Value &v : values) {
        if (SameName(v.name, name))
            return &v;
    }
    return nullptr;
}

const Value *Key::FindValue(const QString &name) const { return const_cast<Key *>(this)->FindValue(name); }

void Key::SetValue(Value value)
{
    if (Value *existing = FindValue(value.name)) {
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

const Key *Key::Find(const QStringList &path) const { return const_cast<Key *>(this)->Find(path); }

// --- the text form ----------------------------------------------------------------------------------

namespace {
const char *const kFormatTag = "VexoRegistryHive";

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

QJsonObject ValueToJson(const Value &v)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), v.name);
    if (v.IsText()) {
        o.insert(QStringLiteral("type"), TypeName(v.type));
        o.insert(QStringLiteral("data"), v.text);
    } else if (v.type == kRegDword && v.data.size() == 4) {
        o.insert(QStringLiteral("type"), TypeName(v.type));
        o.insert(QStringLiteral("data"), qFromLittleEndian<qint32>(v.data.constData()));
    } else {
        if (v.type == kRegBinary)
            o.insert(QStringLiteral("type"), TypeName(v.type));
        else
            o.insert(QStringLiteral("type"), double(v.type));
        o.insert(QStringLiteral("data"), QString::fromLatin1(v.data.toHex()));
    }
    return o;
}

QJsonObject KeyToJson(const Key &key)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), key.name);
    QJsonArray values;
    for (const Value &v : key.values)
        values.append(ValueToJson(v));
    o.insert(QStringLiteral("values"), values);
    QJsonArray subkeys;
    for (const Key &k : key.subkeys)
        subkeys.append(KeyToJson(k));
    o.insert(QStringLiteral("subkeys"), subkeys);
    return o;
}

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
                const double number = data.toDouble(0.5);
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
        const QString path = isRoot ? QStringLiteral("\\") : where + key.name + QLatin1Char('\\');
        const QJsonValue values = o.value(QStringLiteral("values"));
        const QJsonValue subkeys = o.value(QStringLiteral("subkeys"));
        if ((!values.isUndefined() && !values.isArray()) || (!subkeys.isUndefined() && !subkeys.isArray()))
            Fail(path, QStringLiteral("values or subkeys are not lists"));
        for (const QJsonValue &v : values.toArray()) {
            Value value = ParseValue(v, path);
            if (key.FindValue(value.name))
                Fail(path, QStringLiteral("the value \"%1\" stands twice").arg(value.name));
            key.values.push_back(std::move(value));
        }
        for (const QJsonValue &k : subkeys.toArray()) {
            Key sub = ParseKey(k, path, false);
            if (key.FindSubKey(sub.name))
                Fail(path, QStringLiteral("the key \"%1\" stands twice").arg(sub.name));
            Key &slot = key.AddSubKey(sub.name);
            slot = std::move(sub);
        }
        return key;
    }
};
} // namespace

QByteArray HiveToJson(const Key &root)
{
    QJsonObject o;
    o.insert(QLatin1String(kFormatTag), 1);
    o.insert(QStringLiteral("root"), KeyToJson(root));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

Key HiveFromJson(const QByteArray &bytes, const QString &fileName)
{
    Parser parser{fileName};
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
    root.name.clear();
    return root;
}

// --- the shared hive files -------------------------------------------------------------------------

std::shared_ptr<HiveFile> HiveFile::ForPath(const QString &path)
{
    static std::mutex guard;
    static std::map<QString, std::weak_ptr<HiveFile>> hives;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::lock_guard<std::mutex> lock(guard);
    auto &slot = hives[absolute];
    std::shared_ptr<HiveFile> hive = slot.lock();
    if (!hive) {
        hive.reset(new HiveFile(absolute));
        slot = hive;
    }
    return hive;
}

void HiveFile::ReloadIfChanged(bool force)
{
    const qvstore::FileStamp stamp = qvstore::StampOf(m_path);
    if (m_loaded && !force && stamp == m_stamp)
        return;
    m_loaded = false;
    QByteArray bytes;
    bool missing = false;
    QString error;
    if (!qvstore::ReadWholeFile(m_path, bytes, missing, error))
        throw EHiveFileError(error);
    m_root = missing ? Key{} : HiveFromJson(bytes, m_path);
    m_stamp = missing ? qvstore::FileStamp{} : stamp;
    m_loaded = true;
}

void HiveFile::Read(const std::function<void(const Key &root)> &read)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ReloadIfChanged(false);
    read(m_root);
}

void HiveFile::Modify(const std::function<bool(Key &root)> &modify)
{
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
        m_loaded = false;
        throw;
    }
    if (!changed)
        return;
    const QString error = qvstore::WriteFileAtomically(m_path, HiveToJson(m_root));
    if (!error.isEmpty()) {
        m_loaded = false; // the tree in memory is ahead of the file: read it again next time
        throw EHiveFileError(error);
    }
    m_stamp = qvstore::StampOf(m_path);
}

} // namespace qvregstore
