#pragma once
// Private part of the registry store (UqvRegistry.h): the key tree of one hive, its text form, and the
// process-wide cache of each hive file with its locking and atomic writes.
//
// Hive file: UTF-8 JSON, one nested object per key, values in the order they were created:
//   { "VexoRegistryHive": 1,
//     "root": { "name": "", "values": [ ... ], "subkeys": [ { "name": "SoftWare", ... } ] } }
// A value is { "name": "HuanHang", "type": "REG_DWORD", "data": 10 }; REG_SZ and REG_EXPAND_SZ carry
// their text, REG_DWORD a signed 32-bit number, REG_BINARY (and any other type, given by its number)
// lower-case hex of the bytes.
#include "platform/Exception.h"
#include "platform/UqvFileStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qvregstore {

// The Windows value type numbers, as the hive file and the *.HDG files keep them.
enum : quint32 {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
};

struct Value {
    QString name;
    quint32 type = kRegNone;
    QString text;    // REG_SZ, REG_EXPAND_SZ
    QByteArray data; // every other type; REG_DWORD as 4 little-endian bytes

    bool IsText() const { return type == kRegSz || type == kRegExpandSz; }
    // The size Windows reports for the value: texts as UTF-16 with their terminating NUL.
    int DataSize() const { return IsText() ? int(text.size() + 1) * 2 : int(data.size()); }
};

struct Key {
    QString name;
    std::vector<Value> values; // creation order
    std::vector<Key> subkeys;  // kept in the registry's listing order (upper-cased names)

    Key *FindSubKey(const QString &name);
    const Key *FindSubKey(const QString &name) const;
    // Finds or inserts the subkey at its sorted place.
    Key &AddSubKey(const QString &name);
    bool RemoveSubKey(const QString &name);
    Value *FindValue(const QString &name);
    const Value *FindValue(const QString &name) const;
    // Sets a value, keeping the name's spelling and place when it exists.
    void SetValue(Value value);
    bool RemoveValue(const QString &name);

    // The key at `path` below this one (path parts already split), or nullptr.
    Key *Find(const QStringList &path);
    const Key *Find(const QStringList &path) const;
};

// Registry names compare ignoring case, character by character with simple upper-casing.
bool SameName(const QString &a, const QString &b);
// Splits a key path at backslashes, dropping empty parts (leading, trailing or doubled backslashes).
QStringList SplitPath(const QString &path);
// A key name may not be empty, may not hold a backslash, and has at most 255 characters.
bool IsValidKeyName(const QString &name);

// The text form of a hive (above).
QByteArray HiveToJson(const Key &root);
// Parses a hive file; throws EHiveFileDamaged with the reason when the text is no hive.
Key HiveFromJson(const QByteArray &bytes, const QString &fileName);

// Raised when a hive file exists but cannot be read as a hive. The file is left as it is.
VEXO_DECLARE_EXCEPTION(EHiveFileDamaged, Exception);
// Raised when a hive file cannot be read, locked or written.
VEXO_DECLARE_EXCEPTION(EHiveFileError, Exception);

// One hive file, shared by every registry object of the process that works on it.
class HiveFile {
public:
    static std::shared_ptr<HiveFile> ForPath(const QString &path);

    const QString &Path() const { return m_path; }

    // Calls `read` with the tree as the file holds it now (re-read when it changed on disk).
    void Read(const std::function<void(const Key &root)> &read);
    // Calls `modify` on the tree as the file holds it now, under the inter-process lock; when `modify`
    // returns true the tree is written back atomically. Throws EHiveFileDamaged or EHiveFileError.
    void Modify(const std::function<bool(Key &root)> &modify);

private:
    explicit HiveFile(QString path) : m_path(std::move(path)) {}
    void ReloadIfChanged(bool force);

    QString m_path;
    std::mutex m_mutex;
    Key m_root;
    bool m_loaded = false;
    QByteArray m_bytes; // the file's content that m_root was read from or written as
    qvstore::FileStamp m_stamp;
};

} // namespace qvregstore
