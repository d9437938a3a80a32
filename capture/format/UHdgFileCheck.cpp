/*
 * Checks a stored call-record format value by value, and saves or loads a format as a *.HDG file.
 * CheckHdgKey compares a registry key and its subkeys with tables of permitted names, types and
 * ranges, then builds the format object and lets it validate itself; an empty text means the
 * format is accepted. LoadFromHdgFile restores a file into a scratch key first, runs CheckHdgKey
 * there, and copies the accepted content over the format key before it reloads the members and
 * brings pbx.xml into line. The order matters: until that copy, a refusal leaves the current
 * format as it was.
 */
#include "capture/format/UHdgFileCheck.h"

#include "capture/format/UHdLineParser.h"
#include "capture/format/UPbxXmlDoc.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "core/Uqvcommonfunc.h"
#include "platform/UqvRegistry.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <limits>
#include <vector>

namespace qvhdgfile {

namespace {

enum Kind { Text, Int, Bool };

// One permitted registry value. The name is compared without regard to case, and a name that has
// no rule makes the whole key invalid, so a value newly stored by a format needs a rule here
// before its files can be loaded.
struct ValueRule {
    const char *name;
    Kind kind;
    qint64 min; // Int: lowest value; Text: 1 when the text may not be empty
    qint64 max; // Int: highest value; Text: longest text
};

// Columns and field indexes share the limit of the record line: ParseHdLine refuses longer lines,
// so a higher position could never be reached.
constexpr qint64 kCol = kMaxRecordLineLength;
// Used with both signs for values without a narrower range; -kAnyInt leaves out only the very
// lowest 32-bit number.
constexpr qint64 kAnyInt = std::numeric_limits<qint32>::max();

// Every value a format key may hold (common, fixed-position and separator values).
const std::vector<ValueRule> &FormatRules()
{
    // Built on the first call and shared afterwards.
    static const std::vector<ValueRule> rules = [] {
        std::vector<ValueRule> r = {
            {"MachineName", Text, 1, 64},
            {"HuanHang", Int, 0, 255},
            {"HdFieldExtractStyle", Int, 0, 1},
            {"BContainHDQSSJ", Bool, 0, 1},
            {"BContainHDZZSJ", Bool, 0, 1},
            {"BContainZH", Bool, 0, 1},
            {"chrInterval", Int, 0, 10000},
            {"cmdInterval", Int, 0, 60000},
            {"cmdBeginSendHd", Text, 0, 512},
            {"cmdRequestHD", Text, 0, 512},
            {"cmdStopSendHd", Text, 0, 512},
            {"cmdCallRightFormat", Text, 0, 512},
            {"cmdWakeCallFormat", Text, 0, 512},
            {"cmdFreeDisturbFormat", Text, 0, 512},
            {"cmdCloseFreeDisturbFmt", Text, 0, 512},
            {"cmdLockPhoneFormat", Text, 0, 512},
            {"cmdUnlockPhoneFormat", Text, 0, 512},
            {"cmdSendStyle", Int, 0, 1},
            // fixed positions
            {"infoIdFrom", Int, 0, kCol},
            {"infoIdTo", Int, 0, kCol},
            {"bjLeftFilter", Int, 0, kCol},
            {"zjFrom", Int, 0, kCol},
            {"zjTo", Int, 0, kCol},
            {"trkFrom", Int, 0, kCol},
            {"trkTo", Int, 0, kCol},
            {"bjFrom", Int, 0, kCol},
            {"bjTo", Int, 0, kCol},
            {"thMiaoMultiply", Int, 1, 3600},
            {"zhFrom", Int, 0, kCol},
            {"zhTo", Int, 0, kCol},
            {"zhInBjLeft", Int, 0, kCol},
            {"zhDirectByPos", Bool, 0, 1},
            {"zhInfoIdFrom", Int, 0, kCol},
            {"zhInfoIdTo", Int, 0, kCol},
            {"bjContainZhId", Bool, 0, 1},
            {"strZhInfoId", Text, 0, 64},
            // separator
            {"FieldSeparator", Text, 1, 16},
            {"zjIndex", Int, 0, kCol},
            {"bjIndex", Int, 0, kCol},
            {"trkIndex", Int, 0, kCol},
            {"qsDateTimeIndex", Int, 0, kCol},
            {"qsDateTimeFmtId", Int, 0, 0},
            {"zzDateTimeIndex", Int, 0, kCol},
            {"zzDateTimeFmtId", Int, 0, 0},
            {"durationIndex", Int, 0, kCol},
            {"durationFmtId", Int, 0, 2},
            {"zhIndex", Int, 0, kCol},
            {"infoIdIndex", Int, 0, kCol},
        };
        // The time columns of the start (qs), the end (zz) and the duration (th).
        static const char *const timeCols[] = {
            "qsNianFrom", "qsNianTo",  "qsYueFrom", "qsYueTo",    "qsRiFrom",   "qsRiTo",     "qsShiFrom",
            "qsShiTo",    "qsFenFrom", "qsFenTo",   "qsMiaoFrom", "qsMiaoTo",   "qsAmPmFrom", "qsAmPmTo",
            "zzNianFrom", "zzNianTo",  "zzYueFrom", "zzYueTo",    "zzRiFrom",   "zzRiTo",     "zzShiFrom",
            "zzShiTo",    "zzFenFrom", "zzFenTo",   "zzMiaoFrom", "zzMiaoTo",   "zzAmPmFrom", "zzAmPmTo",
            "thShiFrom",  "thShiTo",   "thFenFrom", "thFenTo",    "thMiaoFrom", "thMiaoTo",
        };
        // All time columns have the same range, so they are added by name instead of repeating the
        // rule.
        for (const char *name : timeCols)
            r.push_back({name, Int, 0, kCol});
        return r;
    }();
    return rules;
}

// The upper bound of callType matches the test in SetHdCallType, which replaces a kind outside it
// by the default type.
const std::vector<ValueRule> kCallTypeRules = {
    {"strCallTypeId", Text, 0, 32},
    {"callType", Int, 0, CallKindCount - 1},
    {"strMemo", Text, 0, 128},
    {"BCount", Bool, 0, 1},
};
const std::vector<ValueRule> kCallRightRules = {
    {"CallRight", Int, 0, 255},
    {"strMemo", Text, 0, 128},
};
// CheckSerial passes no required names, so these limits apply to the values that are present and
// an incomplete set is accepted.
const std::vector<ValueRule> kSerialRules = {
    {"ComPort", Int, 0, 255},
    {"BaudRate", Int, 1, 4000000},
    {"ByteSize", Int, 4, 8},
    {"StopBitValueId", Int, -kAnyInt, kAnyInt},
    {"ParityStyleId", Int, -kAnyInt, kAnyInt},
    {"FlowCtrlStyleId", Int, -kAnyInt, kAnyInt},
};

constexpr int kMaxItems = 1000;

// Checks the values of the open key against the rules; `required` names values that must be present.
QString CheckValues(TRegistry &reg, const QString &where, const std::vector<ValueRule> &rules,
                    const QStringList &required = {})
{
    const QStringList names = reg.GetValueNames();
    // Goes by the values found rather than by the rules, so that unknown names are noticed;
    // missing ones are looked for after the loop.
    for (const QString &name : names) {
        const ValueRule *rule = nullptr;
        for (const ValueRule &r : rules)
            if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
                rule = &r;
        if (!rule)
            return QStringLiteral("%1中有无法识别的值“%2”。").arg(where, name);
        // The stored type is compared before reading, so ReadString and ReadInteger are called
        // only on values of their own kind.
        const TRegDataType type = reg.GetDataType(name);
        if (rule->kind == Text) {
            if (type != rdString && type != rdExpandString)
                return QStringLiteral("%1中值“%2”的类型不正确。").arg(where, name);
            // The last argument allows an empty text and is true for rules with a minimum of 0.
            // MachineName has 1, so it must not be empty.
            const QString problem =
                qvhdgs::CheckText(rule->name, reg.ReadString(name), static_cast<int>(rule->max), rule->min == 0);
            if (!problem.isEmpty())
                return where + problem;
            continue;
        }
        // Bool values are stored as integers too and differ only in their range: a BCount of 2 is
        // refused by the range check.
        if (type != rdInteger)
            return QStringLiteral("%1中值“%2”的类型不正确。").arg(where, name);
        const int value = reg.ReadInteger(name);
        const QString problem = qvhdgs::CheckRange(rule->name, value, rule->min, rule->max);
        if (!problem.isEmpty())
            return where + problem;
    }
    for (const QString &name : required)
        if (!reg.ValueExists(name))
            return QStringLiteral("%1缺少值“%2”。").arg(where, name);
    return QString();
}

// Checks a list subkey (CallType, CallRight): items named "0", "1", ... with values and no subkeys.
QString CheckItems(TRegistry &reg, const QString &key, const QString &where, const std::vector<ValueRule> &rules,
                   const QStringList &required)
{
    reg.CloseKey();
    if (!reg.OpenKeyReadOnly(key))
        return QString();
    // The list key itself may hold nothing but items.
    if (!reg.GetValueNames().isEmpty())
        return QStringLiteral("%1中有无法识别的值“%2”。").arg(where, reg.GetValueNames().first());
    // The names are collected before the loop because the same `reg` is moved to each item in
    // turn.
    const QStringList items = reg.GetKeyNames();
    if (items.size() > kMaxItems)
        return QStringLiteral("%1中的条目超过 %2 个。").arg(where).arg(kMaxItems);
    for (const QString &item : items) {
        int index = 0;
        // Names longer than four characters are refused even when they are all digits. Gaps in the
        // numbering are not examined, so items "0" and "5" alone pass this test.
        if (!qvhdgs::ReadDigits(item, index) || item.size() > 4)
            return QStringLiteral("%1中有无法识别的子键“%2”。").arg(where, item);
        reg.CloseKey();
        if (!reg.OpenKeyReadOnly(key + QLatin1Char('\\') + item))
            return QStringLiteral("%1中的子键“%2”无法读取。").arg(where, item);
        // Items end the tree; deeper keys would otherwise be copied into the format key without
        // having been checked.
        if (reg.HasSubKeys())
            return QStringLiteral("%1\\%2中有无法识别的子键。").arg(where, item);
        const QString problem = CheckValues(reg, where + QLatin1Char('\\') + item, rules, required);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

// Unlike the numbered lists, the subkeys here carry free names, one per program, of 1 to 64
// characters, each with its own set of port values. The key is left open on the last one examined.
QString CheckSerial(TRegistry &reg, const QString &key)
{
    const QString where = QStringLiteral("SerialComm");
    reg.CloseKey();
    if (!reg.OpenKeyReadOnly(key))
        return QString();
    if (!reg.GetValueNames().isEmpty())
        return QStringLiteral("%1中有无法识别的值“%2”。").arg(where, reg.GetValueNames().first());
    const QStringList exes = reg.GetKeyNames();
    if (exes.size() > kMaxItems)
        return QStringLiteral("%1中的条目超过 %2 个。").arg(where).arg(kMaxItems);
    for (const QString &exe : exes) {
        const QString problem = qvhdgs::CheckText("SerialComm", exe, 64, false);
        if (!problem.isEmpty())
            return problem;
        reg.CloseKey();
        if (!reg.OpenKeyReadOnly(key + QLatin1Char('\\') + exe))
            return QStringLiteral("%1中的子键“%2”无法读取。").arg(where, exe);
        if (reg.HasSubKeys())
            return QStringLiteral("%1\\%2中有无法识别的子键。").arg(where, exe);
        const QString values = CheckValues(reg, where + QLatin1Char('\\') + exe, kSerialRules);
        if (!values.isEmpty())
            return values;
    }
    return QString();
}

} // namespace

QString CheckHdgKey(const QString &keyPath)
{
    // Exceptions are turned into their message, so a registry error refuses the format just as a
    // wrong value does.
    try {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(keyPath))
            return QStringLiteral("文件中没有话单格式。");
        const QString where = QStringLiteral("话单格式");
        // The name is required because LoadFromHdgFile files the call types and call rights in
        // pbx.xml under it.
        QString problem = CheckValues(reg, where, FormatRules(), {QStringLiteral("MachineName")});
        if (!problem.isEmpty())
            return problem;
        // Read in full while `reg` still stands on the format key; CheckItems and CheckSerial
        // close it and open others.
        const QStringList subKeys = reg.GetKeyNames();
        for (const QString &sub : subKeys) {
            const QString path = keyPath + QLatin1Char('\\') + sub;
            if (sub.compare(QLatin1String(kCallTypeSubKey), Qt::CaseInsensitive) == 0)
                problem =
                    CheckItems(reg, path, sub, kCallTypeRules, {QStringLiteral("callType"), QStringLiteral("BCount")});
            else if (sub.compare(QLatin1String(kCallRightSubKey), Qt::CaseInsensitive) == 0)
                problem = CheckItems(reg, path, sub, kCallRightRules, {QStringLiteral("CallRight")});
            else if (sub.compare(QStringLiteral("SerialComm"), Qt::CaseInsensitive) == 0)
                problem = CheckSerial(reg, path);
            else
                problem = QStringLiteral("%1中有无法识别的子键“%2”。").arg(where, sub);
            if (!problem.isEmpty())
                return problem;
        }
        reg.CloseKey();

        // A format of its style must load from the key (its required values present) and be valid.
        std::unique_ptr<ThdgsBase> format;
        try {
            ThdgsBase plain(keyPath);
            format = CreateHdgsObject(plain.HdFieldExtractStyle, keyPath);
        } catch (const Exception &e) {
            // Caught separately from the outer handler so that the message says the format is
            // incomplete, not merely which read failed.
            return QStringLiteral("话单格式不完整：%1").arg(e.Message());
        }
        if (!format)
            return QStringLiteral("话单格式的字段提取方式无效。");
        // The tables judge each value alone; how values fit together is left to the format object,
        // whose text becomes the result.
        return format->Validate();
    } catch (const Exception &e) {
        return e.Message();
    }
}

} // namespace qvhdgfile

// --- *.HDG files ----------------------------------------------------------------------------------------
// The format's own save and restore of its key: a restored file passes CheckHdgKey first.

namespace {
// 4194304 bytes; a larger file is refused before anything is restored from it.
constexpr qint64 kMaxHdgFileSize = 4 * 1024 * 1024;
} // namespace

bool ThdgsBase::SaveToHdgFile(const QString &fileName)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Asked first so that a missing key gives a message naming it instead of the error of a failed
    // save.
    if (!reg.KeyExists(m_keyPath)) {
        m_lastError = QStringLiteral("Failed to call RegOpenKeyEx():\r\n%1")
                          .arg(QStringLiteral("The key \"%1\" does not exist.").arg(m_keyPath));
        return false;
    }
    if (!reg.SaveKey(m_keyPath, fileName)) {
        m_lastError = QStringLiteral("Failed to call RegSaveKey():\r\n%1").arg(reg.LastErrorText());
        return false;
    }
    return true;
}

// Returns false with the reason in m_lastError. Before the format key is overwritten the steps
// only read or work on copies; after it come the reload of the members and the update of pbx.xml.
bool ThdgsBase::LoadFromHdgFile(const QString &fileName)
{
    auto restoreFailed = [&](const QString &why) {
        m_lastError = QStringLiteral("Failed to call RegRestoreKey():\r\n%1").arg(why);
        return false;
    };
    // The message promises that the current format was not changed, so this may be used only
    // before the restore into m_keyPath. Later failures have to go through restoreFailed.
    auto refuse = [&](const QString &why) {
        m_lastError = QStringLiteral("话单格式文件 %1 无效：\r\n%2\r\n当前话单格式未作改动。")
                          .arg(QFileInfo(fileName).fileName(), why);
        return false;
    };
    const QFileInfo info(fileName);
    if (!info.isFile())
        return restoreFailed(QStringLiteral("Cannot read the file \"%1\".").arg(fileName));
    if (info.size() > kMaxHdgFileSize)
        return refuse(QStringLiteral("文件过大。"));

    return KeepFailure([&] {
        // pbx.xml is written at the end: a damaged one stops the load before the registry changes.
        qvpbxxml::TPbxXmlDoc check(DataPath + QLatin1String(kPbxXmlFileName));

        TRegistry reg(HKEY_LOCAL_MACHINE);
        // A new GUID in the name gives each load its own key, so two loads at the same time do not
        // overwrite each other's copy.
        const QString scratch = QStringLiteral("\\SoftWare\\TesmoraSoft\\HdgImport") + NewGuidText();
        struct ScratchGuard {
            TRegistry &reg;
            QString key;
            // Runs on every way out of the lambda, including exceptions, and therefore must not
            // throw itself. `guard` is declared after `reg`, so it is destroyed first and its
            // reference is still valid here.
            ~ScratchGuard()
            {
                try {
                    reg.CloseKey();
                    reg.DeleteKey(key);
                } catch (...) {
                    // Best effort: a scratch key that stays is harmless.
                }
            }
        } guard{reg, scratch};

        // The file's content lands in the scratch key only; the format in use is not touched yet.
        if (!reg.RestoreKey(scratch, fileName))
            return restoreFailed(reg.LastErrorText());
        const QString problem = qvhdgfile::CheckHdgKey(scratch);
        if (!problem.isEmpty())
            return refuse(problem);

        // Only the checked copy reaches the format key, through a file of our own.
        QTemporaryDir temp;
        if (!temp.isValid())
            return restoreFailed(QStringLiteral("Cannot create a temporary folder."));
        const QString copy = temp.filePath(QStringLiteral("checked.hdg"));
        if (!reg.SaveKey(scratch, copy))
            return restoreFailed(reg.LastErrorText());
        // The object's own handle on the format key is given up for the restore and opened again
        // afterwards, so that the reload below reads the new content.
        m_reg->CloseKey();
        if (!reg.RestoreKey(m_keyPath, copy))
            return restoreFailed(reg.LastErrorText());
        m_reg->OpenKey(m_keyPath, true);

        // The qualified call loads the common values only, whatever class this object has.
        // HdFieldExtractStyle and MachineName, both needed below, come from the restored key after
        // it.
        ThdgsBase::LoadFromRegistry();
        // Whether the restored format has an information id is asked of a format of its own style.
        bool restoredHasInfoId = false;
        // This object may be of the other style: a ThdgsOfPos loading a separator format would
        // look for its own id columns. An unknown style gives null and counts as having no
        // information id.
        if (std::unique_ptr<ThdgsBase> restored = CreateHdgsObject(HdFieldExtractStyle, m_keyPath))
            restoredHasInfoId = restored->HasInfoId();
        // SetHdCallType looks at the call types only when the format has an information id, so
        // without one the entry under this name is deleted instead of written.
        if (restoredHasInfoId && m_callTypes->Count() > 0)
            m_callTypes->SaveToXml(MachineName);
        else
            m_callTypes->DeleteFromXml(MachineName);
        // Call rights do not depend on the information id and are written whenever there are some.
        if (m_callRights->Count() > 0)
            m_callRights->SaveToXml(MachineName);
        return true;
    });
}
