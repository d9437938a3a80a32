/*
 * Reads and changes a tree of keys and values kept in one file per root key. An object holds just
 * a position: the root key, the open key's path as a list of names, and a read-only flag. Each
 * operation turns its key text into such a list, fetches the hive for the root key and walks down
 * from its root inside a Read or Modify callback, so no pointer into the tree outlives a call.
 * Values come back as copies, and the typed readers then check kind and length. Value reads and
 * writes need an open key first, while key operations also work from the root.
 */
#include "platform/UqvRegistry.h"

#include "platform/UqvFolders.h"
#include "platform/UqvRegHiveStore.h"
#include "platform/UqvRegistryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

using qvregstore::Key;
using qvregstore::Value;

namespace {

std::shared_ptr<qvregstore::HiveFile> HiveOf(HKEY root)
{
    return qvregstore::HiveFile::ForPath(TRegistry::HiveFileName(root));
}

// Runs a hive operation; any failure of the hive file becomes the registry's exception.
template <class F> auto Guarded(F f) -> decltype(f())
{
    try {
        // ERegistryException derives from Exception, so it has to be caught first and passed on as
        // it is. The handler below wraps other failures and keeps just their message.
        return f();
    } catch (const ERegistryException &) {
        throw;
    } catch (const Exception &e) {
        throw ERegistryException(e.Message());
    }
}

// The error helpers never return. Callers rely on that: they dereference the looked-up value
// straight after the check, with no else branch.
[[noreturn]] void ReadError(const QString &name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void GetDataError(const QString &name)
{
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
}

[[noreturn]] void SetDataError(const QString &name, const QString &reason = {})
{
    QString text = QStringLiteral("Failed to set data for '%1'").arg(name);
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + QLatin1Char(')');
    throw ERegistryException(text);
}

// Day 0 of the stored date-times. Both conversions below count from it, so changing it would shift
// the dates already stored.
const QDate kDateTimeEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// Whole days and time of day are split by truncation, and the fraction counts forward from
// midnight even for negative numbers. For example 2.75 gives 2 days and 0.75 * 86400000 = 64800000
// ms, which is 1 January 1900, 18:00.
QDateTime FromDaysSinceEpoch(double value)
{
    // NaN, infinities and numbers more than about 8,200 years from the epoch give an invalid
    // QDateTime. The bound also keeps the conversion of the day count to an integer in range.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return {};
    double days = std::trunc(value);
    qint64 ms = qRound64(std::fabs(value - days) * double(kMsPerDay));
    // Rounding to whole milliseconds can reach a full day, which QTime cannot hold. 1.9999999999
    // gives 86399999.99 ms, rounded to 86400000, and so becomes midnight of day 2.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += 1;
    }
    return QDateTime(kDateTimeEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Inverse of FromDaysSinceEpoch. Before the epoch the time of day is subtracted, so that it lands
// in the fraction's magnitude: 29 December 1899, 06:00 is day -1 with fraction 0.25 and gives
// -1.25, which reads back as day -1, 06:00.
double ToDaysSinceEpoch(const QDateTime &value)
{
    // The 0 written here reads back as a valid date-time, midnight of 30 December 1899, so a
    // reader cannot tell it from that real date.
    if (!value.isValid())
        return 0;
    const qint64 days = kDateTimeEpoch.daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// Fixed little-endian order, matching the conversion in ReadFloat, so the stored bytes do not
// depend on the machine.
QByteArray DoubleBytes(double value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<double>(value, bytes.data());
    return bytes;
}

} // namespace

// Defined here so that the header needs no store types. It holds a copy of the value, which stays
// usable after the Read callback has ended; an empty optional means nothing was found.
struct TRegistry::Found {
    std::optional<Value> value;
};

TRegistry::TRegistry() = default;

TRegistry::TRegistry(HKEY rootKey) : m_rootKey(rootKey) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY rootKey)
{
    // The open path belongs to the old root's hive and would point to an unrelated key in the new
    // one.
    CloseKey();
    m_rootKey = rootKey;
}

QString TRegistry::HiveFileName(HKEY rootKey)
{
    switch (rootKey) {
    case HKEY_LOCAL_MACHINE:
        return qvfolders::InProgramFolder(QStringLiteral("registry.machine.json"));
    case HKEY_CURRENT_USER:
        return qvfolders::InUserDataFolder(QStringLiteral("registry.user.json"));
    }
    // Reached for a number that is neither of the two root keys, which a cast to HKEY can produce.
    throw ERegistryException(QStringLiteral("Unknown root key %1").arg(unsigned(rootKey), 0, 16));
}

// Gives the full list of names from the root. With "A\B" open, "C" becomes A, B, C; with no key
// open it is just C.
QStringList TRegistry::Resolve(const QString &key) const
{
    const QStringList parts = qvregstore::SplitPath(key);
    if (key.startsWith(QLatin1Char('\\')) || !m_hasKey)
        return parts;
    return m_currentPath + parts;
}

// The test looks at the form of the path: one that begins with a backslash gives false whichever
// key is open.
bool TRegistry::BelowReadOnlyKey(const QString &key) const
{
    return m_hasKey && m_readOnly && !key.startsWith(QLatin1Char('\\'));
}

QString TRegistry::CurrentPath() const
{
    return m_currentPath.join(QLatin1Char('\\'));
}

// The object's position changes only at the very end, so a failed call leaves the previously open
// key open. A hive that cannot be read raises instead of returning false.
bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    m_lastError.clear();
    const QStringList path = Resolve(key);
    for (const QString &part : path) {
        if (!qvregstore::IsValidKeyName(part)) {
            m_lastError = QStringLiteral("The key name \"%1\" is not valid").arg(part);
            return false;
        }
    }
    auto hive = HiveOf(m_rootKey);
    bool exists = false;
    // An existing key is opened by reading alone; Modify is called just when the key is missing
    // and may be created.
    Guarded([&] { hive->Read([&](const Key &root) { exists = root.Find(path) != nullptr; }); });
    if (!exists && canCreate) {
        try {
            hive->Modify([&](Key &root) {
                Key *k = &root;
                bool created = false;
                for (const QString &part : path) {
                    // Each part is looked up again, because another writer may have created some
                    // or all of the path since the read above. The callback returns whether it
                    // added anything.
                    Key *next = k->FindSubKey(part);
                    if (!next) {
                        next = &k->AddSubKey(part);
                        created = true;
                    }
                    k = next;
                }
                return created;
            });
            exists = true;
        } catch (const qvregstore::EHiveFileDamaged &e) {
            // A damaged hive raises, while other failures to create the key give false and a text
            // for LastErrorText.
            throw ERegistryException(e.Message());
        } catch (const Exception &e) {
            m_lastError = e.Message();
            return false;
        }
    }
    if (!exists) {
        m_lastError = QStringLiteral("The key \"%1\" does not exist").arg(path.join(QLatin1Char('\\')));
        return false;
    }
    m_hasKey = true;
    m_readOnly = false;
    m_currentPath = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    // OpenKey clears the read-only flag on success, so the flag has to be set after it. A failed
    // call keeps the earlier key together with its earlier flag.
    if (!OpenKey(key, false))
        return false;
    m_readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_hasKey = false;
    m_readOnly = false;
    m_currentPath.clear();
}

bool TRegistry::CreateKey(const QString &key)
{
    const QStringList path = Resolve(key);
    // An empty path is the root itself, which cannot be created.
    if (path.isEmpty() || BelowReadOnlyKey(key))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    for (const QString &part : path) {
        // All parts are checked before the hive is touched, so an invalid name at the end of the
        // path leaves no new parents behind.
        if (!qvregstore::IsValidKeyName(part))
            throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    }
    try {
        HiveOf(m_rootKey)->Modify([&](Key &root) {
            Key *k = &root;
            bool created = false;
            for (const QString &part : path) {
                Key *next = k->FindSubKey(part);
                if (!next) {
                    next = &k->AddSubKey(part);
                    created = true;
                }
                k = next;
            }
            return created;
        });
    } catch (const qvregstore::EHiveFileDamaged &e) {
        throw ERegistryException(e.Message());
    } catch (const Exception &e) {
        throw ERegistryException(QStringLiteral("Failed to create key %1 (%2)").arg(key, e.Message()));
    }
    return true;
}

// Deleting the open key, or a parent of it, does not close it: the path stays set, later lookups
// find nothing and writes raise that the key was deleted.
bool TRegistry::DeleteKey(const QString &key)
{
    const QStringList path = Resolve(key);
    if (path.isEmpty() || BelowReadOnlyKey(key))
        return false;
    bool deleted = false;
    try {
        HiveOf(m_rootKey)->Modify([&](Key &root) {
            // The parent does the removing, so the path is cut before its last part. For a
            // one-part path the parent's list is empty and stands for the root.
            Key *parent = root.Find(path.mid(0, path.size() - 1));
            deleted = parent && parent->RemoveSubKey(path.last());
            return deleted;
        });
    } catch (const qvregstore::EHiveFileDamaged &e) {
        throw ERegistryException(e.Message());
    } catch (const Exception &) {
        return false;
    }
    return deleted;
}

bool TRegistry::KeyExists(const QString &key)
{
    const QStringList path = Resolve(key);
    bool exists = false;
    // An unreadable hive raises here rather than passing for a missing key.
    Guarded([&] { HiveOf(m_rootKey)->Read([&](const Key &root) { exists = root.Find(path) != nullptr; }); });
    return exists;
}

bool TRegistry::HasSubKeys()
{
    return !GetKeyNames().isEmpty();
}

// An open key that has since been deleted gives an empty list, the same as a key without subkeys.
QStringList TRegistry::GetKeyNames()
{
    QStringList names;
    if (!m_hasKey)
        return names;
    Guarded([&] {
        HiveOf(m_rootKey)->Read([&](const Key &root) {
            if (const Key *k = root.Find(m_currentPath)) {
                for (const Key &sub : k->subkeys)
                    names.append(sub.name);
            }
        });
    });
    return names;
}

QStringList TRegistry::GetValueNames()
{
    QStringList names;
    if (!m_hasKey)
        return names;
    Guarded([&] {
        HiveOf(m_rootKey)->Read([&](const Key &root) {
            if (const Key *k = root.Find(m_currentPath)) {
                for (const Value &v : k->values)
                    names.append(v.name);
            }
        });
    });
    return names;
}

// Shared by the typed readers. No open key, a deleted key and a missing value all give the same
// empty result, so ReadInteger with no key open raises the same error as for a missing value.
TRegistry::Found TRegistry::Lookup(const QString &name)
{
    Found found;
    if (!m_hasKey)
        return found;
    Guarded([&] {
        HiveOf(m_rootKey)->Read([&](const Key &root) {
            if (const Key *k = root.Find(m_currentPath)) {
                if (const Value *v = k->FindValue(name))
                    found.value = *v;
            }
        });
    });
    return found;
}

bool TRegistry::ValueExists(const QString &name)
{
    return Lookup(name).value.has_value();
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (!m_hasKey || m_readOnly)
        return false;
    bool deleted = false;
    try {
        HiveOf(m_rootKey)->Modify([&](Key &root) {
            Key *k = root.Find(m_currentPath);
            // The key is looked up afresh, since it may have been deleted after it was opened;
            // that counts as nothing deleted.
            deleted = k && k->RemoveValue(name);
            return deleted;
        });
    } catch (const qvregstore::EHiveFileDamaged &e) {
        throw ERegistryException(e.Message());
    } catch (const Exception &) {
        return false;
    }
    return deleted;
}

TRegDataType TRegistry::GetDataType(const QString &name)
{
    const Found found = Lookup(name);
    if (!found.value)
        return rdUnknown;
    switch (found.value->type) {
    case qvregstore::kRegSz:
        return rdString;
    case qvregstore::kRegExpandSz:
        return rdExpandString;
    case qvregstore::kRegDword:
        return rdInteger;
    case qvregstore::kRegBinary:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

int TRegistry::GetDataSize(const QString &name)
{
    const Found found = Lookup(name);
    return found.value ? found.value->DataSize() : -1;
}

// Common end of the typed writers. Text kinds fill `text` and leave `data` empty, the other kinds
// do the reverse. An existing value may change its kind, as no check against the old one is made.
void TRegistry::Write(const QString &name, quint32 type, const QString &text, const QByteArray &data)
{
    if (!m_hasKey)
        SetDataError(name, QStringLiteral("no key is open"));
    if (m_readOnly)
        SetDataError(name, QStringLiteral("the key is open for reading only"));
    Value value;
    value.name = name;
    value.type = type;
    value.text = text;
    value.data = data;
    try {
        HiveOf(m_rootKey)->Modify([&](Key &root) {
            Key *k = root.Find(m_currentPath);
            // The open key is not created again when it has been deleted meanwhile; the write
            // fails instead.
            if (!k)
                SetDataError(name, QStringLiteral("the key \"%1\" was deleted").arg(CurrentPath()));
            k->SetValue(std::move(value));
            return true;
        });
    } catch (const ERegistryException &) {
        // Passes on the error raised inside the callback. Without this handler the last one would
        // wrap it in a second "Failed to set data" text.
        throw;
    } catch (const qvregstore::EHiveFileDamaged &e) {
        throw ERegistryException(e.Message());
    } catch (const Exception &e) {
        SetDataError(name, e.Message());
    }
}

QString TRegistry::ReadString(const QString &name)
{
    const Found found = Lookup(name);
    if (!found.value)
        return {};
    if (!found.value->IsText())
        ReadError(name);
    const QString &text = found.value->text;
    // Text may hold characters after a NUL; the result ends before the first one, so "ab", NUL,
    // "cd" reads as "ab".
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    Write(name, qvregstore::kRegSz, value, {});
}

void TRegistry::WriteExpandString(const QString &name, const QString &value)
{
    Write(name, qvregstore::kRegExpandSz, value, {});
}

int TRegistry::ReadInteger(const QString &name)
{
    const Found found = Lookup(name);
    if (!found.value)
        GetDataError(name);
    // The length is checked as well as the type, because the conversion below reads exactly 4
    // bytes.
    if (found.value->type != qvregstore::kRegDword || found.value->data.size() != 4)
        ReadError(name);
    return qFromLittleEndian<qint32>(found.value->data.constData());
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    Write(name, qvregstore::kRegDword, {}, bytes);
}

bool TRegistry::ReadBool(const QString &name)
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

double TRegistry::ReadFloat(const QString &name)
{
    const Found found = Lookup(name);
    if (!found.value)
        GetDataError(name);
    // The 8 bytes are the sole mark of a double: other binary data of that length is accepted and
    // read as a number.
    if (found.value->type != qvregstore::kRegBinary || found.value->data.size() != 8)
        ReadError(name);
    return qFromLittleEndian<double>(found.value->data.constData());
}

void TRegistry::WriteFloat(const QString &name, double value)
{
    Write(name, qvregstore::kRegBinary, {}, DoubleBytes(value));
}

// Missing values and wrong types raise through ReadFloat, but a stored number out of the date
// range gives an invalid QDateTime without an error.
QDateTime TRegistry::ReadDateTime(const QString &name)
{
    return FromDaysSinceEpoch(ReadFloat(name));
}

void TRegistry::WriteDateTime(const QString &name, const QDateTime &value)
{
    Write(name, qvregstore::kRegBinary, {}, DoubleBytes(ToDaysSinceEpoch(value)));
}

QByteArray TRegistry::ReadBinaryData(const QString &name)
{
    const Found found = Lookup(name);
    if (!found.value)
        return {};
    const quint32 type = found.value->type;
    // Just text and integer kinds are refused. Values of kinds that GetDataType reports as
    // rdUnknown give their raw bytes here.
    if (found.value->IsText() || type == qvregstore::kRegDword)
        ReadError(name);
    return found.value->data;
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    Write(name, qvregstore::kRegBinary, {}, value);
}

bool TRegistry::SaveKey(const QString &key, const QString &fileName)
{
    m_lastError.clear();
    const QStringList path = Resolve(key);
    // The subtree is copied inside the callback, so that building and writing the file work on a
    // fixed state and do not hold up the hive.
    std::optional<Key> copy;
    Guarded([&] {
        HiveOf(m_rootKey)->Read([&](const Key &root) {
            if (const Key *k = root.Find(path))
                copy = *k;
        });
    });
    if (!copy) {
        m_lastError = QStringLiteral("The key \"%1\" does not exist.").arg(path.join(QLatin1Char('\\')));
        return false;
    }
    if (QFileInfo::exists(fileName)) {
        m_lastError = QStringLiteral("The file \"%1\" already exists.").arg(fileName);
        return false;
    }
    QByteArray bytes;
    try {
        // Just the file's name goes into the header, without its folder.
        bytes = qvreghive::WriteHive(*copy, QFileInfo(fileName).fileName());
    } catch (const Exception &e) {
        m_lastError = e.Message();
        return false;
    }
    QFile file(fileName);
    // NewOnly makes the open fail if the file has appeared since the check above, so an existing
    // file is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_lastError = QStringLiteral("Cannot create the file \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    // flush pushes buffered bytes out now, so that a late write error is still seen. The
    // incomplete file is then removed, which also lets a second attempt pass the check for an
    // existing file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        m_lastError = QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, file.errorString());
        file.close();
        file.remove();
        return false;
    }
    file.close();
    return true;
}

bool TRegistry::RestoreKey(const QString &key, const QString &fileName)
{
    m_lastError.clear();
    const QStringList path = Resolve(key);
    // The root has no parent path to restore into, so at least one part is required.
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("A root key cannot be restored.");
        return false;
    }
    for (const QString &part : path) {
        if (!qvregstore::IsValidKeyName(part)) {
            m_lastError = QStringLiteral("The key name \"%1\" is not valid").arg(part);
            return false;
        }
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("Cannot read the file \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    Key restored;
    try {
        // The file is read and parsed in full before the hive is changed, so a bad file leaves the
        // key as it was.
        restored = qvreghive::ReadHive(file.readAll(), fileName);
    } catch (const Exception &e) {
        m_lastError = e.Message();
        return false;
    }
    try {
        HiveOf(m_rootKey)->Modify([&](Key &root) {
            Key *k = &root;
            // AddSubKey is called for parts that exist too, so this walk depends on it returning
            // the subkey already there.
            for (const QString &part : path)
                k = &k->AddSubKey(part);
            // Values and subkeys are replaced, not merged: what the key held before and the file
            // lacks is gone. The name stored in the file is dropped, and the key keeps the one
            // from the path.
            k->values = std::move(restored.values);
            k->subkeys = std::move(restored.subkeys);
            return true;
        });
    } catch (const qvregstore::EHiveFileDamaged &e) {
        throw ERegistryException(e.Message());
    } catch (const Exception &e) {
        m_lastError = e.Message();
        return false;
    }
    return true;
}
