/*
 * Moves two lists, the call types and the call rights of an exchange, between memory, the rows of
 * an XML file and numbered registry subkeys. File reads go through ReadTypeRows or ReadRightRows,
 * which parse the whole file into a local vector, and only then is the list or the registry
 * touched. SaveToRegistry runs from file to list to registry, so it drops what the list held
 * before, while SaveToXml writes the list as it stands. Edits meant for the registry therefore go
 * through SaveToXml to the default file first. The two classes work alike, except that call types
 * pass through an equality test on loading and call rights do not.
 */
#include "capture/format/UPBXCallType.h"

#include "core/UqvPickList.h"
#include "core/Uqvappbase.h"

#include <QSignalBlocker>
#include <new>

// The position is the number stored as callType in the file and the registry, so reordering these
// names would change the meaning of saved data.
const QString CallKindNames[CallKindCount] = {
    QStringLiteral("出局电话"), QStringLiteral("外部来话"), QStringLiteral("内线电话"),
    QStringLiteral("叫醒电话"), QStringLiteral("其它电话"),
};

// Guards the array because XmlInteger accepts any int: a row with callType 7 loads without error
// and gets an empty name here.
QString CallKindNameOf(int callType)
{
    return callType >= 0 && callType < CallKindCount ? CallKindNames[callType] : QString();
}

namespace {

// The section names match those in TPbxXmlDoc::Skeleton. With a different spelling, Section would
// find nothing and add a second, empty section.
const QString kTypeSection = QStringLiteral("PbxCallType");
const QString kRightSection = QStringLiteral("PbxCallRight");
const QString kTypeRow = QStringLiteral("TypeRow");
const QString kRightRow = QStringLiteral("RightRow");

using qvpbxxml::Node;
using qvpbxxml::TPbxXmlDoc;

// Plain concatenation, so the folder must bring its own trailing separator.
QString XmlPath(const QString &dataPath, const QString &fileName)
{
    return dataPath + fileName;
}

// The rows of a section that belong to the machine, in document order.
std::vector<const Node *> MachineRows(Node &section, const QString &rowName, const QString &machine)
{
    // The pointers refer to nodes owned by the section: they hold only while the document lives
    // and these children are not removed.
    std::vector<const Node *> rows;
    for (const auto &child : section.children)
        if (child->kind == Node::Element && child->name == rowName &&
            IsSameText(child->Attr(QStringLiteral("MachineName")), machine))
            rows.push_back(child.get());
    return rows;
}

// Removes the machine's rows, from the last child to the first.
void RemoveMachineRows(Node &section, const QString &rowName, const QString &machine)
{
    // Going backwards keeps the indexes still to be visited valid after an erase. The index is
    // signed so that an empty section starts at -1 and skips the loop.
    for (auto i = static_cast<std::ptrdiff_t>(section.children.size()) - 1; i >= 0; --i) {
        const Node &child = *section.children[static_cast<std::size_t>(i)];
        if (child.kind == Node::Element && child.name == rowName &&
            IsSameText(child.Attr(QStringLiteral("MachineName")), machine))
            section.children.erase(section.children.begin() + i);
    }
}

Node &AppendRow(Node &section, const QString &rowName)
{
    auto row = std::make_unique<Node>();
    row->name = rowName;
    // The reference is taken before the move. It stays valid afterwards because the vector owns a
    // pointer to the node, not the node itself, so later growth does not move it.
    Node &ref = *row;
    section.children.push_back(std::move(row));
    return ref;
}

int XmlInteger(const Node &row, const QString &attr, const QString &fileName)
{
    // A missing attribute reads as empty text, which fails the conversion just as "12a" or a
    // number too large for int does. Surrounding blanks are accepted: " 3 " gives 3.
    const QString text = row.Attr(attr).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EPbxXmlError(QStringLiteral("文件 %1 中 %2 的值“%3”不是有效的整数。").arg(fileName, attr, text));
    return value;
}

bool XmlBool(const Node &row, const QString &attr, const QString &fileName)
{
    const QString text = row.Attr(attr).trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Neither word matched, so the text has to be a number: "2" gives true, "0" false, and an
    // empty or missing attribute raises the error.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EPbxXmlError(QStringLiteral("文件 %1 中 %2 的值“%3”不是有效的布尔值。").arg(fileName, attr, text));
    return value != 0;
}

QString BoolWord(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString RegistryPath(const QString &formatKey, const char *subKey)
{
    // Adds the leading backslash only when it is missing: "A\B" and "\A\B" both become
    // "\A\B\CallType" for the subkey "CallType".
    QString key = formatKey;
    if (!key.startsWith(QLatin1Char('\\')))
        key.prepend(QLatin1Char('\\'));
    return key + QLatin1Char('\\') + QLatin1String(subKey);
}

// Call-type rows of the machine as items (the file read whole first).
std::vector<TCallTypeItem> ReadTypeRows(const QString &path, const QString &machine)
{
    // The document is local and is not saved here, so a section that Section has to add stays in
    // memory. The items are copies and outlive it.
    TPbxXmlDoc doc(path);
    std::vector<TCallTypeItem> items;
    for (const Node *row : MachineRows(doc.Section(kTypeSection), kTypeRow, machine)) {
        TCallTypeItem item;
        item.MachineName = row->Attr(QStringLiteral("MachineName"));
        item.strCallTypeId = row->Attr(QStringLiteral("strCallTypeId"));
        // A single bad number raises the error and gives up the whole read; the caller gets no
        // partial list.
        item.callType = XmlInteger(*row, QStringLiteral("callType"), path);
        item.BCount = XmlBool(*row, QStringLiteral("BCount"), path);
        item.strMemo = row->Attr(QStringLiteral("strMemo"));
        items.push_back(item);
    }
    return items;
}

std::vector<TCallRightItem> ReadRightRows(const QString &path, const QString &machine)
{
    // Same scheme as ReadTypeRows: the error for a bad CallRight leaves before the caller has
    // changed its list.
    TPbxXmlDoc doc(path);
    std::vector<TCallRightItem> items;
    for (const Node *row : MachineRows(doc.Section(kRightSection), kRightRow, machine)) {
        TCallRightItem item;
        item.MachineName = row->Attr(QStringLiteral("MachineName"));
        item.CallRight = XmlInteger(*row, QStringLiteral("CallRight"), path);
        item.strMemo = row->Attr(QStringLiteral("strMemo"));
        items.push_back(item);
    }
    return items;
}

} // namespace

// --- Items -----------------------------------------------------------------------------------------

bool TCallTypeItem::SameAs(const TCallTypeItem &other) const
{
    // MachineName takes part, and LoadFromRegistry leaves it empty. An item read from the registry
    // therefore differs from the same item read from the file under a named machine.
    return IsSameText(MachineName, other.MachineName) && IsSameText(strCallTypeId, other.strCallTypeId) &&
           IsSameText(strMemo, other.strMemo) && callType == other.callType && BCount == other.BCount;
}

bool TCallRightItem::SameAs(const TCallRightItem &other) const
{
    return IsSameText(MachineName, other.MachineName) && IsSameText(strMemo, other.strMemo) &&
           CallRight == other.CallRight;
}

// --- TPBXCallType ------------------------------------------------------------------------------------

TPBXCallType::TPBXCallType(const QString &formatKey)
    : m_reg(std::make_unique<TRegistry>(HKEY_LOCAL_MACHINE)), m_keyPath(RegistryPath(formatKey, kCallTypeSubKey))
{
    m_reg->OpenKey(m_keyPath, true);
    // Ends with the key open again, as the line before left it. The load does not use the data
    // folder, which is why that can be set afterwards.
    LoadFromRegistry();
    m_dataPath = qvhdgs::DataPath();
}

TPBXCallType::~TPBXCallType() = default;

TCallTypeItem *TPBXCallType::GetItem(int index) const
{
    // The list keeps ownership, so the pointer must not be used after the item is deleted or the
    // list is cleared.
    return index >= 0 && index < Count() ? m_items.Items(index) : nullptr;
}

bool TPBXCallType::Contains(const TCallTypeItem &item) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items.Items(i)->SameAs(item))
            return true;
    return false;
}

void TPBXCallType::Add(const TCallTypeItem &item)
{
    // Of two items that differ only in letter case, such as the memos "Local" and "LOCAL", the
    // first one added stays with its spelling.
    if (Contains(item))
        return;
    try {
        m_items.Add(std::make_unique<TCallTypeItem>(item));
    } catch (const std::bad_alloc &) {
        throw Exception(QStringLiteral("Failed to alloc memory of TCallTypeItem"));
    }
}

void TPBXCallType::Assign(const TPBXCallType &other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(*other.GetItem(i));
}

const TCallTypeItem *TPBXCallType::FindByInfoId(const QString &infoId) const
{
    // An item may itself have an empty strCallTypeId; without this test an empty id would find it.
    if (infoId.isEmpty())
        return nullptr;
    // Add lets items with the same id coexist when another field differs, so list order decides
    // which one is found.
    for (int i = 0; i < Count(); ++i)
        if (m_items.Items(i)->strCallTypeId == infoId)
            return m_items.Items(i);
    return nullptr;
}

bool TPBXCallType::SaveToRegistry(const QString &machine)
{
    // The file first: a damaged file leaves the registry as it is.
    const std::vector<TCallTypeItem> rows =
        ReadTypeRows(XmlPath(m_dataPath, QString::fromLatin1(kPbxXmlFileName)), machine);
    // The handle on the key has to be released before the delete: Windows keeps a key deleted
    // under an open handle marked for deletion, and creating it again fails until the handle is
    // closed.
    m_reg->CloseKey();
    // Deleting the whole key clears surplus subkeys: going from five items to three would
    // otherwise leave "3" and "4" behind. A key that does not exist is not a failure.
    if (m_reg->KeyExists(m_keyPath) && !m_reg->DeleteKey(m_keyPath))
        throw Exception(QStringLiteral("Delete CallType_REG_PATH Fail"));
    Clear();
    // Equal rows collapse here, before numbering, so three rows of which two are equal give the
    // subkeys "0" and "1".
    for (const TCallTypeItem &item : rows)
        Add(item);
    // By now the old key is deleted and the list is empty, so false means there is nothing left,
    // not that nothing happened.
    if (Count() == 0)
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TCallTypeItem &item = *GetItem(i);
        // Opening with true creates the subkey and, with the first one, the parent key deleted
        // above. The full path is needed because no key is open at this point.
        if (!m_reg->OpenKey(m_keyPath + QLatin1Char('\\') + QString::number(i), true))
            throw ERegistryException(QStringLiteral("Failed to create key %1").arg(QString::number(i)));
        m_reg->WriteString(QStringLiteral("strCallTypeId"), item.strCallTypeId);
        m_reg->WriteInteger(QStringLiteral("callType"), item.callType);
        m_reg->WriteExpandString(QStringLiteral("strMemo"), item.strMemo);
        m_reg->WriteBool(QStringLiteral("BCount"), item.BCount);
        m_reg->CloseKey();
    }
    return true;
}

bool TPBXCallType::LoadFromRegistry()
{
    Clear();
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    // The names are taken in one go while the parent key is open, since the loop closes it to open
    // the subkeys.
    const QStringList names = m_reg->GetKeyNames();
    for (const QString &name : names) {
        m_reg->CloseKey();
        // Opened with false, so a subkey that has disappeared since the listing is skipped rather
        // than created empty.
        if (!m_reg->OpenKey(m_keyPath + QLatin1Char('\\') + name, false))
            continue;
        TCallTypeItem item;
        item.strCallTypeId = m_reg->ReadString(QStringLiteral("strCallTypeId"));
        item.callType = m_reg->ReadInteger(QStringLiteral("callType"));
        item.strMemo = m_reg->ReadString(QStringLiteral("strMemo"));
        item.BCount = m_reg->ReadBool(QStringLiteral("BCount"));
        // MachineName is not stored in the registry and stays empty, so subkeys with the same
        // remaining values collapse into one item.
        Add(item);
    }
    // Leaves the parent key open, the state the constructor also sets up.
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    return true;
}

bool TPBXCallType::SaveToXml(const QString &machine, const QString &fileName)
{
    // Returns before the file is opened, so the machine's existing rows stay. DeleteFromXml is the
    // way to remove them.
    if (Count() == 0)
        return false;
    TPbxXmlDoc doc(XmlPath(m_dataPath, fileName));
    Node &section = doc.Section(kTypeSection);
    // Rows of other machines keep their place; the new rows go to the end of the section in list
    // order.
    RemoveMachineRows(section, kTypeRow, machine);
    for (int i = 0; i < Count(); ++i) {
        TCallTypeItem &item = *GetItem(i);
        // Changes the item in the list too, so from here on the list belongs to the target
        // machine.
        item.MachineName = machine;
        Node &row = AppendRow(section, kTypeRow);
        row.SetAttr(QStringLiteral("MachineName"), item.MachineName);
        row.SetAttr(QStringLiteral("strCallTypeId"), item.strCallTypeId);
        row.SetAttr(QStringLiteral("callType"), QString::number(item.callType));
        row.SetAttr(QStringLiteral("BCount"), BoolWord(item.BCount));
        row.SetAttr(QStringLiteral("strMemo"), item.strMemo);
    }
    doc.Save();
    return true;
}

bool TPBXCallType::LoadFromXml(const QString &machine, const QString &fileName)
{
    // Parsed into a local vector first, so an error leaves the current list as it was.
    const std::vector<TCallTypeItem> rows = ReadTypeRows(XmlPath(m_dataPath, fileName), machine);
    Clear();
    for (const TCallTypeItem &item : rows)
        Add(item);
    return true;
}

void TPBXCallType::DeleteFromXml(const QString &machine, const QString &fileName)
{
    // The file is written back even if no row matched, and it is created if it did not exist.
    TPbxXmlDoc doc(XmlPath(m_dataPath, fileName));
    RemoveMachineRows(doc.Section(kTypeSection), kTypeRow, machine);
    doc.Save();
}

void TPBXCallType::CopyMachine(const QString &from, const QString &to)
{
    if (from == to)
        return;
    // Read the rows to copy before anything is deleted: for names equal but for letter case the rows of
    // `to` are those of `from`.
    LoadFromXml(from);
    // Matters when `from` has no rows: SaveToXml writes nothing for an empty list, and the old
    // rows of `to` would remain. With this step `to` ends up empty as well.
    if (!IsSameText(from, to))
        DeleteFromXml(to);
    SaveToXml(to);
}

// --- TPBXCallRight -----------------------------------------------------------------------------------

TPBXCallRight::TPBXCallRight(const QString &formatKey)
    : m_reg(std::make_unique<TRegistry>(HKEY_LOCAL_MACHINE)), m_keyPath(RegistryPath(formatKey, kCallRightSubKey))
{
    // Only makes sure the key exists; the list stays empty until one of the load, save-to-registry
    // or add methods fills it.
    m_reg->OpenKey(m_keyPath, true);
    m_dataPath = qvhdgs::DataPath();
}

TPBXCallRight::~TPBXCallRight() = default;

TCallRightItem *TPBXCallRight::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_items.Objects(index) : nullptr;
}

bool TPBXCallRight::Contains(const TCallRightItem &item) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items.Objects(i)->SameAs(item))
            return true;
    return false;
}

void TPBXCallRight::Add(const TCallRightItem &item)
{
    // This equality test applies only to single additions. Assign, the two loads and
    // SaveToRegistry append directly, so equal rights from those sources remain separate entries.
    if (Contains(item))
        return;
    try {
        m_items.AddObject(item.strMemo, std::make_unique<TCallRightItem>(item));
    } catch (const std::bad_alloc &) {
        throw Exception(QStringLiteral("Failed to alloc memory of TCallRightItem"));
    }
}

void TPBXCallRight::Assign(const TPBXCallRight &other)
{
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i) {
        try {
            // Bypasses Add so that positions match the source exactly; dropping an equal item
            // would shift the indexes of those after it.
            m_items.AddObject(other.GetItem(i)->strMemo, std::make_unique<TCallRightItem>(*other.GetItem(i)));
        } catch (const std::bad_alloc &) {
            throw Exception(QStringLiteral("Failed to alloc memory of TCallRightItem "));
        }
    }
}

int TPBXCallRight::IndexOfRight(int level) const
{
    // Levels may repeat, and the first wins: for the levels 3, 1, 1, looking up 1 gives index 1.
    for (int i = 0; i < Count(); ++i)
        if (m_items.Objects(i)->CallRight == level)
            return i;
    return -1;
}

void TPBXCallRight::AssignTo(QStringList &target) const
{
    target.clear();
    for (int i = 0; i < Count(); ++i)
        target << m_items.Objects(i)->strMemo;
}

void TPBXCallRight::AssignTo(QComboBox *target) const
{
    QStringList names;
    // Built from the string list version so that both targets share the same order and positions.
    AssignTo(names);
    qvFillPickList(target, names);
}

bool TPBXCallRight::SaveToRegistry(const QString &machine)
{
    // As with the call types, the file is read completely before the registry key is deleted.
    const std::vector<TCallRightItem> rows =
        ReadRightRows(XmlPath(m_dataPath, QString::fromLatin1(kPbxXmlFileName)), machine);
    m_reg->CloseKey();
    if (m_reg->KeyExists(m_keyPath) && !m_reg->DeleteKey(m_keyPath))
        throw Exception(QStringLiteral("Delete CallRight_REG_PATH Fail"));
    Clear();
    // Appended without an equality test, so the subkey numbers follow the file's rows one to one.
    for (const TCallRightItem &item : rows)
        m_items.AddObject(item.strMemo, std::make_unique<TCallRightItem>(item));
    if (Count() == 0)
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TCallRightItem &item = *GetItem(i);
        if (!m_reg->OpenKey(m_keyPath + QLatin1Char('\\') + QString::number(i), true))
            throw ERegistryException(QStringLiteral("Failed to create key %1").arg(QString::number(i)));
        m_reg->WriteInteger(QStringLiteral("CallRight"), item.CallRight);
        m_reg->WriteExpandString(QStringLiteral("strMemo"), item.strMemo);
        m_reg->CloseKey();
    }
    return true;
}

bool TPBXCallRight::LoadFromRegistry()
{
    Clear();
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    // Listed before the loop closes the parent key.
    const QStringList names = m_reg->GetKeyNames();
    for (const QString &name : names) {
        m_reg->CloseKey();
        if (!m_reg->OpenKey(m_keyPath + QLatin1Char('\\') + name, false))
            continue;
        TCallRightItem item;
        item.CallRight = m_reg->ReadInteger(QStringLiteral("CallRight"));
        item.strMemo = m_reg->ReadString(QStringLiteral("strMemo"));
        m_items.AddObject(item.strMemo, std::make_unique<TCallRightItem>(item));
    }
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    return true;
}

bool TPBXCallRight::SaveToXml(const QString &machine, const QString &fileName)
{
    // An empty list leaves the file alone, including rows the machine already has there.
    if (Count() == 0)
        return false;
    TPbxXmlDoc doc(XmlPath(m_dataPath, fileName));
    Node &section = doc.Section(kRightSection);
    RemoveMachineRows(section, kRightRow, machine);
    for (int i = 0; i < Count(); ++i) {
        TCallRightItem &item = *GetItem(i);
        // Stamps the list item as well as the row, so the list takes over the machine's name.
        item.MachineName = machine;
        Node &row = AppendRow(section, kRightRow);
        row.SetAttr(QStringLiteral("MachineName"), item.MachineName);
        row.SetAttr(QStringLiteral("CallRight"), QString::number(item.CallRight));
        row.SetAttr(QStringLiteral("strMemo"), item.strMemo);
    }
    doc.Save();
    return true;
}

bool TPBXCallRight::LoadFromXml(const QString &machine, const QString &fileName)
{
    const std::vector<TCallRightItem> rows = ReadRightRows(XmlPath(m_dataPath, fileName), machine);
    // Cleared only after the rows were read without error.
    Clear();
    for (const TCallRightItem &item : rows) {
        try {
            m_items.AddObject(item.strMemo, std::make_unique<TCallRightItem>(item));
        } catch (const std::bad_alloc &) {
            throw Exception(QStringLiteral("Failed to alloc memory of TCallRightItem."));
        }
    }
    return true;
}

void TPBXCallRight::DeleteFromXml(const QString &machine, const QString &fileName)
{
    TPbxXmlDoc doc(XmlPath(m_dataPath, fileName));
    RemoveMachineRows(doc.Section(kRightSection), kRightRow, machine);
    doc.Save();
}

void TPBXCallRight::CopyMachine(const QString &from, const QString &to)
{
    if (from == to)
        return;
    LoadFromXml(from);
    // Clears `to` even when `from` has no rows, a case in which SaveToXml would return without
    // writing. Names that differ only in case are left out, as that would delete the source rows.
    if (!IsSameText(from, to))
        DeleteFromXml(to);
    SaveToXml(to);
}
