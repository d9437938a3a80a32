#pragma once
// The registry store: a TRegistry-like class over two hives kept in files.
//  - HKEY_LOCAL_MACHINE: the machine hive, "registry.machine.json" in the program folder;
//  - HKEY_CURRENT_USER: the user hive, "registry.user.json" in the per-user data folder.
// Keys are backslash paths ("SoftWare\TesmoraSoft\HuaDanGeShi"); a path that begins with a backslash
// is taken from the root key, any other from the open key (or from the root when none is open). Key
// and value names compare ignoring case and keep the spelling they were created with. Subkeys are
// listed in the registry's order (sorted by their upper-cased names), values in creation order.
//
// Every call sees the hive as its file holds it at that moment: a file that another registry object
// or another process rewrote is read again. Every change is one locked read-modify-write of the file
// (inter-process lock, atomic replacement), so concurrent writers lose nothing and a crash never
// leaves a half-written hive. A missing hive file is an empty hive. A hive file that cannot be parsed
// is never overwritten: every operation on that hive raises ERegistryException naming the file.
//
// Errors as the VCL registry class gives them:
//  - ReadString of a missing value gives ""; ReadBinaryData of a missing value gives no bytes;
//  - ReadInteger, ReadBool, ReadFloat and ReadDateTime of a missing value raise
//    "Failed to get data for '<name>'";
//  - any read of a value of another type raises "Invalid data type for '<name>'";
//  - a write that cannot be done (no open key, a key opened read-only, a hive that cannot be written)
//    raises "Failed to set data for '<name>'";
//  - CreateKey raises "Failed to create key <key>" when the key cannot be created;
//  - OpenKey, OpenKeyReadOnly, KeyExists, DeleteKey, DeleteValue, ValueExists report by their result.
#include "platform/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

VEXO_DECLARE_EXCEPTION(ERegistryException, Exception);

// The two root keys of the store.
enum HKEY : unsigned {
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
};

// The value kinds as the VCL registry class names them; rdUnknown covers every other Windows type
// (kept when a *.HDG file brings one).
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    // Root key HKEY_CURRENT_USER, as the VCL class starts; no key open.
    TRegistry();
    explicit TRegistry(HKEY rootKey);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const { return m_rootKey; }
    // Changes the root key; the open key is closed.
    void SetRootKey(HKEY rootKey);
    // The hive file that stands for a root key.
    static QString HiveFileName(HKEY rootKey);

    // Opens a key (relative to the open key unless it begins with a backslash), creating it and its
    // missing parents when `canCreate`. False when it does not exist (and may not be created) or its
    // name is not valid (a part longer than 255 characters).
    bool OpenKey(const QString &key, bool canCreate);
    // Opens an existing key for reading only: writes through it raise.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool HasCurrentKey() const { return m_hasKey; }
    // The path of the open key from the root, without a leading backslash; empty when none is open.
    QString CurrentPath() const;

    // Creates a key (and its missing parents) without opening it; true also when it exists.
    bool CreateKey(const QString &key);
    // Deletes a key with all its subkeys; false when it does not exist.
    bool DeleteKey(const QString &key);
    bool KeyExists(const QString &key);
    bool HasSubKeys();
    // The names of the open key's subkeys, in the registry's order; empty when no key is open.
    QStringList GetKeyNames();
    // The names of the open key's values, in creation order.
    QStringList GetValueNames();

    bool ValueExists(const QString &name);
    // False when the value does not exist or the key is read-only.
    bool DeleteValue(const QString &name);
    // rdUnknown also for a missing value.
    TRegDataType GetDataType(const QString &name);
    // The size in bytes (texts as UTF-16 with their terminating NUL); -1 for a missing value.
    int GetDataSize(const QString &name);

    QString ReadString(const QString &name);
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    int ReadInteger(const QString &name);
    void WriteInteger(const QString &name, int value);
    // An integer value: any non-zero number reads as true; written as 1 or 0.
    bool ReadBool(const QString &name);
    void WriteBool(const QString &name, bool value);
    // A binary value of the 8 bytes of an IEEE 754 double.
    double ReadFloat(const QString &name);
    void WriteFloat(const QString &name, double value);
    // A binary value of 8 bytes: the date-time as a double, days since 30 December 1899 with the time of
    // day as the fraction, in local time. An invalid QDateTime is written as 0.
    QDateTime ReadDateTime(const QString &name);
    void WriteDateTime(const QString &name, const QDateTime &value);
    QByteArray ReadBinaryData(const QString &name);
    void WriteBinaryData(const QString &name, const QByteArray &value);

    // Saves a key with all its subkeys to a file in the Windows registry hive format (the *.HDG files).
    // False when the key does not exist, the file exists already or cannot be written; LastErrorText()
    // then tells why.
    bool SaveKey(const QString &key, const QString &fileName);
    // Replaces the values and subkeys of a key (created when missing) by those of a hive file written
    // by SaveKey or by the Windows registry. False when the file cannot be read or is no hive;
    // LastErrorText() tells why, and the key is then unchanged.
    bool RestoreKey(const QString &key, const QString &fileName);
    // Why the last OpenKey, SaveKey or RestoreKey failed.
    QString LastErrorText() const { return m_lastError; }

private:
    QStringList Resolve(const QString &key) const;
    // A relative path under a key opened for reading only: no key may be created or deleted there.
    bool BelowReadOnlyKey(const QString &key) const;
    void Write(const QString &name, quint32 type, const QString &text, const QByteArray &data);
    struct Found;
    Found Lookup(const QString &name);

    HKEY m_rootKey = HKEY_CURRENT_USER;
    bool m_hasKey = false;
    bool m_readOnly = false;
    QStringList m_currentPath;
    QString m_lastError;
};
