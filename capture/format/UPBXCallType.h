#pragma once
// Call types and call rights of an exchange, kept per record format (named by its MachineName):
//  - call types: information id → call kind (CallKindNames), billed flag and memo (TCallTypeItem, TPBXCallType);
//  - call rights: the extension classes of the exchange (TCallRightItem, TPBXCallRight).
// The lists of every format live in "pbx.xml" in the data folder (rows keyed by MachineName, compared
// ignoring case); those of the current format are copied into the registry subkeys "CallType" and
// "CallRight" of the format key, one subkey "0", "1", ... per item.
//
// Registry values: CallType\<i>: strCallTypeId (REG_SZ), callType (REG_DWORD), strMemo (REG_EXPAND_SZ),
// BCount (REG_DWORD 1/0); CallRight\<i>: CallRight (REG_DWORD), strMemo (REG_EXPAND_SZ).
// pbx.xml rows: TypeRow MachineName, strCallTypeId, callType, BCount ("true"/"false"), strMemo;
// RightRow MachineName, CallRight, strMemo. A BCount is read as true/false in any case or as an integer
// (0 false, others true); callType and CallRight must be decimal integers, else EPbxXmlError.
//
// Every operation that touches pbx.xml reads the whole file first: a damaged file raises EPbxXmlError
// before anything (file, registry or list) is changed.
#include "capture/format/UPbxXmlDoc.h"
#include "capture/format/Uqvhdgspaths.h"
#include "core/UqvList.h"
#include "core/UqvStringList.h"
#include "platform/UqvRegistry.h"

#include <QString>
#include <QStringList>
#include <memory>

class QComboBox;

// The five call kinds, indexed by a call type's callType.
inline constexpr int CallKindCount = 5;
extern const QString CallKindNames[CallKindCount];
// The name of a call kind; empty outside 0..4.
QString CallKindNameOf(int callType);

// The memo of the default call type of a record whose information id has no call type.
inline const QString kDefaultCallTypeMemo = QStringLiteral("默认收费");

class TCallTypeItem {
public:
    QString MachineName;
    QString strCallTypeId;
    int callType = 0;
    QString strMemo = QStringLiteral("默认计费");
    bool BCount = true;

    // MachineName, strCallTypeId and strMemo equal ignoring case, callType and BCount equal.
    bool SameAs(const TCallTypeItem &other) const;
    void Assign(const TCallTypeItem &source) { *this = source; }
};

class TCallRightItem {
public:
    QString MachineName;
    int CallRight = 0;
    QString strMemo;

    // MachineName and strMemo equal ignoring case, CallRight equal.
    bool SameAs(const TCallRightItem &other) const;
    void Assign(const TCallRightItem &source) { *this = source; }
};

class TPBXCallType {
public:
    // `formatKey` is the format's registry key (the current format's by default). Opens (creating) the key
    // "<formatKey>\CallType" and loads the list from it (LoadFromRegistry; its read errors propagate).
    explicit TPBXCallType(const QString &formatKey = QString::fromLatin1(kHdgsKeyPath));
    ~TPBXCallType();
    TPBXCallType(const TPBXCallType &) = delete;
    TPBXCallType &operator=(const TPBXCallType &) = delete;

    int Count() const { return m_items.Count(); }
    // The item, null outside 0..Count-1.
    TCallTypeItem *GetItem(int index) const;
    // Removes the item; an index outside the list is ignored.
    void Delete(int index) { m_items.Delete(index); }
    void Clear() { m_items.Clear(); }
    bool Contains(const TCallTypeItem &item) const;
    // Appends a copy unless the list Contains an equal item.
    void Add(const TCallTypeItem &item);
    // Clears the list and Adds a copy of each item of the other (nothing for the list itself).
    void Assign(const TPBXCallType &other);
    // The first item whose strCallTypeId equals the id exactly; null for an empty id or no match.
    const TCallTypeItem *FindByInfoId(const QString &infoId) const;

    // Rewrites the subkey "CallType" from the machine's rows of pbx.xml (which also become the list):
    // false when the machine has none (the subkey is then gone). Raises "Delete CallType_REG_PATH Fail"
    // when the old subkey cannot be deleted, EPbxXmlError for a damaged file (the registry untouched).
    bool SaveToRegistry(const QString &machine);
    // Clears the list and reads the items of the subkeys in the registry's order; a missing callType or
    // BCount raises the registry's read error.
    bool LoadFromRegistry();
    // Replaces the machine's rows of the file by the list (each item's MachineName becomes the machine);
    // false and nothing written for an empty list.
    bool SaveToXml(const QString &machine, const QString &fileName = QString::fromLatin1(kPbxXmlFileName));
    // The list becomes the machine's rows of the file (equal rows collapse).
    bool LoadFromXml(const QString &machine, const QString &fileName = QString::fromLatin1(kPbxXmlFileName));
    // Removes the machine's rows from the file.
    void DeleteFromXml(const QString &machine, const QString &fileName = QString::fromLatin1(kPbxXmlFileName));
    // Copies the rows of `from` to `to` (nothing when the names are equal); the rows of `from` stay. When
    // the names differ only in letter case, the file counts them as one machine: its rows are kept and
    // take the spelling `to`. The list ends as the copied rows.
    void CopyMachine(const QString &from, const QString &to);

    const QString &DataPath() const { return m_dataPath; }
    QString KeyPath() const { return m_keyPath; }

private:
    std::unique_ptr<TRegistry> m_reg;
    QString m_keyPath;
    QString m_dataPath;
    TqvList<TCallTypeItem> m_items;
};

class TPBXCallRight {
public:
    // Opens (creating) the key "<formatKey>\CallRight"; does not load (the format loads it).
    explicit TPBXCallRight(const QString &formatKey = QString::fromLatin1(kHdgsKeyPath));
    ~TPBXCallRight();
    TPBXCallRight(const TPBXCallRight &) = delete;
    TPBXCallRight &operator=(const TPBXCallRight &) = delete;

    int Count() const { return m_items.Count(); }
    TCallRightItem *GetItem(int index) const;
    void Delete(int index) { m_items.Delete(index); }
    void Clear() { m_items.Clear(); }
    bool Contains(const TCallRightItem &item) const;
    // Appends a copy, keyed by its strMemo, unless the list Contains an equal item.
    void Add(const TCallRightItem &item);
    // Clears the list and appends a copy of every item of the other (no equality test).
    void Assign(const TPBXCallRight &other);
    // Index of the first item whose CallRight equals the level; -1 when none.
    int IndexOfRight(int level) const;
    // The descriptions in list order, so a position in the target is an index into this list. The combo
    // box entries carry that index as item data (Qt::UserRole).
    void AssignTo(QStringList &target) const;
    void AssignTo(QComboBox *target) const;

    bool SaveToRegistry(const QString &machine);
    bool LoadFromRegistry();
    bool SaveToXml(const QString &machine, const QString &fileName = QString::fromLatin1(kPbxXmlFileName));
    bool LoadFromXml(const QString &machine, const QString &fileName = QString::fromLatin1(kPbxXmlFileName));
    void DeleteFromXml(const QString &machine, const QString &fileName = QString::fromLatin1(kPbxXmlFileName));
    void CopyMachine(const QString &from, const QString &to);

    const QString &DataPath() const { return m_dataPath; }

private:
    std::unique_ptr<TRegistry> m_reg;
    QString m_keyPath;
    QString m_dataPath;
    TqvStringList<TCallRightItem> m_items;
};
