/*
 * Moves the settings of a call-record format between memory, the registry key of the current
 * format and the sections of a library ini file, and checks them before a library format is put to
 * use. The usual path is ApplyLibraryFormat: ReadLibraryFormat loads and validates a section, and
 * SaveToRegistry then makes it the current format. Call types and call rights travel with the
 * format through their own two objects. The store operations share one registry handle and one
 * last error text, and the field readers here are placeholders that report failure until a derived
 * format overrides them.
 */
#include "capture/format/Uqvhdgsclasses.h"

#include "capture/format/UPbxXmlDoc.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"

namespace qvhdgs {

// Works on character codes, so control characters such as NUL go as well as blanks, while wide
// spaces such as U+3000 stay. A text of nothing but blanks moves start up to end and gives an
// empty result.
QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

bool ReadDigits(const QString &text, int &value)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // "307" builds up as 3, 30, 307; leading zeros are accepted, so "007" gives 7.
        v = v * 10 + (c.unicode() - '0');
    }
    // The output is set only after every character has passed; on failure the caller's value is
    // unchanged.
    value = v;
    return true;
}

QString CheckRange(const char *name, qint64 value, qint64 min, qint64 max)
{
    // Both limits are allowed values. The 64-bit parameters take any int without narrowing.
    if (value >= min && value <= max)
        return QString();
    return QStringLiteral("“%1”的值 %2 超出允许的范围 %3～%4。").arg(QLatin1String(name)).arg(value).arg(min).arg(max);
}

QString CheckText(const char *name, const QString &value, int maxLength, bool allowEmpty)
{
    if (!allowEmpty && value.isEmpty())
        return QStringLiteral("“%1”不能为空。").arg(QLatin1String(name));
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() > maxLength)
        return QStringLiteral("“%1”超过 %2 个字符。").arg(QLatin1String(name)).arg(maxLength);
    // Tabs and line breaks fall below 32 and are refused too.
    for (QChar c : value)
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("“%1”含有控制字符。").arg(QLatin1String(name));
    return QString();
}

} // namespace qvhdgs

namespace {

QString AbsoluteKey(const QString &key)
{
    // Gives every later OpenKey the same form of path: "A\B" becomes "\A\B", and a path that
    // already starts with a backslash is kept.
    return key.startsWith(QLatin1Char('\\')) ? key : QLatin1Char('\\') + key;
}

} // namespace

ThdgsBase::ThdgsBase(const QString &keyPath)
    : m_reg(std::make_unique<TRegistry>(HKEY_LOCAL_MACHINE)), m_keyPath(AbsoluteKey(keyPath))
{
    m_reg->OpenKey(m_keyPath, true);
    DataPath = qvhdgs::DataPath();
    m_library = std::make_unique<TIniFile>(DataPath + QLatin1String(kHdgsLibraryFileName));
    // Both objects must exist before the load below, which calls them. They receive the normalised
    // key path, not the constructor's argument.
    m_callTypes = std::make_unique<TPBXCallType>(m_keyPath);
    m_callRights = std::make_unique<TPBXCallRight>(m_keyPath);
    // During base construction a virtual call cannot reach a derived override, so the base version
    // is named outright. A derived class has to load its own values in its own constructor.
    ThdgsBase::LoadFromRegistry();
}

ThdgsBase::~ThdgsBase() = default;

// --- Registry -------------------------------------------------------------------------------------------

void ThdgsBase::ClearRegistryValues()
{
    // Reopening puts the shared handle on the format key itself, whatever key it was left on, so
    // the deletes below hit the right values.
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    // The names are collected before the first delete, so removing values cannot disturb the
    // enumeration. Values that a derived format keeps in this key go as well.
    const QStringList names = m_reg->GetValueNames();
    for (const QString &name : names)
        m_reg->DeleteValue(name);
}

void ThdgsBase::WriteHuanHang()
{
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    m_reg->WriteInteger(QStringLiteral("HuanHang"), HuanHang);
}

void ThdgsBase::UpdateCmdAvailable()
{
    // Starts from zero so that a command whose pattern was blanked loses its bit. Patterns for
    // call rights and phone locking alone give 1 + 8 = 9. The closing and unlocking patterns have
    // no bit of their own.
    CmdAvailable = 0;
    if (!CmdOpt.cmdCallRightFormat.trimmed().isEmpty())
        CmdAvailable |= 1u << hcCallRight;
    if (!CmdOpt.cmdWakeCallFormat.trimmed().isEmpty())
        CmdAvailable |= 1u << hcWakeCall;
    if (!CmdOpt.cmdFreeDisturbFormat.trimmed().isEmpty())
        CmdAvailable |= 1u << hcFreeDisturb;
    if (!CmdOpt.cmdLockPhoneFormat.trimmed().isEmpty())
        CmdAvailable |= 1u << hcLockPhone;
}

bool ThdgsBase::SaveToRegistry()
{
    // The clear inside removes every value of the key, so an override that stores more values
    // there must write them after this base version has run.
    return KeepFailure([&] {
        // A damaged pbx.xml is found here, before any value is deleted.
        qvpbxxml::TPbxXmlDoc check(DataPath + QLatin1String(kPbxXmlFileName));
        ClearRegistryValues();
        // The name must be settled before the call types and call rights are saved below, since
        // they are saved by it. The default also stays in memory.
        if (MachineName.isEmpty())
            MachineName = kDefaultHdgsName;
        TRegistry &r = *m_reg;
        r.WriteString(QStringLiteral("MachineName"), MachineName);
        r.WriteInteger(QStringLiteral("HuanHang"), HuanHang);
        r.WriteInteger(QStringLiteral("HdFieldExtractStyle"), HdFieldExtractStyle);
        r.WriteBool(QStringLiteral("BContainHDQSSJ"), BContainHDQSSJ);
        r.WriteBool(QStringLiteral("BContainHDZZSJ"), BContainHDZZSJ);
        r.WriteBool(QStringLiteral("BContainZH"), BContainZH);
        r.WriteInteger(QStringLiteral("chrInterval"), CmdOpt.chrInterval);
        r.WriteInteger(QStringLiteral("cmdInterval"), CmdOpt.cmdInterval);
        r.WriteString(QStringLiteral("cmdBeginSendHd"), CmdOpt.cmdBeginSendHd);
        r.WriteString(QStringLiteral("cmdRequestHD"), CmdOpt.cmdRequestHD);
        r.WriteString(QStringLiteral("cmdStopSendHd"), CmdOpt.cmdStopSendHd);
        r.WriteString(QStringLiteral("cmdCallRightFormat"), CmdOpt.cmdCallRightFormat);
        r.WriteString(QStringLiteral("cmdWakeCallFormat"), CmdOpt.cmdWakeCallFormat);
        r.WriteString(QStringLiteral("cmdFreeDisturbFormat"), CmdOpt.cmdFreeDisturbFormat);
        r.WriteString(QStringLiteral("cmdCloseFreeDisturbFmt"), CmdOpt.cmdCloseFreeDisturbFmt);
        r.WriteString(QStringLiteral("cmdLockPhoneFormat"), CmdOpt.cmdLockPhoneFormat);
        r.WriteString(QStringLiteral("cmdUnlockPhoneFormat"), CmdOpt.cmdUnlockPhoneFormat);
        r.WriteInteger(QStringLiteral("cmdSendStyle"), CmdOpt.cmdSendStyle);
        // CmdAvailable is not stored; it is derived again from the patterns just written.
        UpdateCmdAvailable();
        m_callTypes->SaveToRegistry(MachineName);
        m_callRights->SaveToRegistry(MachineName);
        m_reg->CloseKey();
        m_reg->OpenKey(m_keyPath, true);
        return true;
    });
}

void ThdgsBase::LoadFromRegistry()
{
    // Nothing here catches read errors, so they reach the caller, and values read before the error
    // stay in the object.
    m_reg->CloseKey();
    m_reg->OpenKey(m_keyPath, true);
    TRegistry &r = *m_reg;
    auto has = [&](const char *name) { return r.ValueExists(QLatin1String(name)); };
    MachineName = has("MachineName") ? r.ReadString(QStringLiteral("MachineName")) : QString();
    HuanHang = has("HuanHang") ? r.ReadInteger(QStringLiteral("HuanHang")) : 10;
    // A stored 0 counts the same as a missing value. Validate accepts 0, so a 0 that is saved
    // comes back as 10 on the next load.
    if (HuanHang == 0)
        HuanHang = 10;
    HdFieldExtractStyle = has("HdFieldExtractStyle") ? r.ReadInteger(QStringLiteral("HdFieldExtractStyle")) : 0;
    BContainHDQSSJ = has("BContainHDQSSJ") ? r.ReadBool(QStringLiteral("BContainHDQSSJ")) : true;
    BContainHDZZSJ = has("BContainHDZZSJ") ? r.ReadBool(QStringLiteral("BContainHDZZSJ")) : false;
    BContainZH = has("BContainZH") ? r.ReadBool(QStringLiteral("BContainZH")) : false;
    // These keep the value in memory when the key lacks them.
    if (has("chrInterval"))
        CmdOpt.chrInterval = r.ReadInteger(QStringLiteral("chrInterval"));
    if (has("cmdInterval"))
        CmdOpt.cmdInterval = r.ReadInteger(QStringLiteral("cmdInterval"));
    if (has("cmdBeginSendHd"))
        CmdOpt.cmdBeginSendHd = r.ReadString(QStringLiteral("cmdBeginSendHd"));
    if (has("cmdRequestHD"))
        CmdOpt.cmdRequestHD = r.ReadString(QStringLiteral("cmdRequestHD"));
    if (has("cmdStopSendHd"))
        CmdOpt.cmdStopSendHd = r.ReadString(QStringLiteral("cmdStopSendHd"));
    if (has("cmdCallRightFormat"))
        CmdOpt.cmdCallRightFormat = r.ReadString(QStringLiteral("cmdCallRightFormat"));
    if (has("cmdWakeCallFormat"))
        CmdOpt.cmdWakeCallFormat = r.ReadString(QStringLiteral("cmdWakeCallFormat"));
    // These take their default.
    CmdOpt.cmdFreeDisturbFormat = r.ReadString(QStringLiteral("cmdFreeDisturbFormat"));
    CmdOpt.cmdCloseFreeDisturbFmt = r.ReadString(QStringLiteral("cmdCloseFreeDisturbFmt"));
    CmdOpt.cmdLockPhoneFormat = r.ReadString(QStringLiteral("cmdLockPhoneFormat"));
    CmdOpt.cmdUnlockPhoneFormat = r.ReadString(QStringLiteral("cmdUnlockPhoneFormat"));
    CmdOpt.cmdSendStyle = has("cmdSendStyle") ? r.ReadInteger(QStringLiteral("cmdSendStyle")) : 0;
    // This has to follow the reads of the command patterns, because the bits are computed from
    // them.
    UpdateCmdAvailable();
    m_callTypes->LoadFromRegistry();
    m_callRights->LoadFromRegistry();
}

// --- Library --------------------------------------------------------------------------------------------

bool ThdgsBase::KeepFailure(const std::function<bool()> &work)
{
    // Only a caught exception sets the error text. Success does not clear an earlier one, so
    // LastErrorText has meaning only after a false result. Exceptions of other types pass through.
    try {
        return work();
    } catch (const Exception &e) {
        m_lastError = e.Message();
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
    }
    return false;
}

bool ThdgsBase::SaveToLibrary(const QString &section)
{
    return KeepFailure([&] {
        // Opening pbx.xml first makes a damaged file fail here, while the old library section is
        // still whole.
        qvpbxxml::TPbxXmlDoc check(DataPath + QLatin1String(kPbxXmlFileName));
        TIniFile &ini = *m_library;
        // Erasing first keeps keys of the earlier format from surviving in the section, such as
        // those this method does not write itself.
        if (ini.SectionExists(section))
            ini.EraseSection(section);
        ini.WriteString(section, QStringLiteral("MachineName"), MachineName);
        ini.WriteInteger(section, QStringLiteral("HuanHang"), HuanHang);
        ini.WriteInteger(section, QStringLiteral("HdFieldExtractStyle"), HdFieldExtractStyle);
        ini.WriteBool(section, QStringLiteral("BContainHDQSSJ"), BContainHDQSSJ);
        ini.WriteBool(section, QStringLiteral("BContainHDZZSJ"), BContainHDZZSJ);
        ini.WriteBool(section, QStringLiteral("BContainZH"), BContainZH);
        ini.WriteInteger(section, QStringLiteral("chrInterval"), CmdOpt.chrInterval);
        ini.WriteInteger(section, QStringLiteral("cmdInterval"), CmdOpt.cmdInterval);
        ini.WriteString(section, QStringLiteral("cmdBeginSendHd"), CmdOpt.cmdBeginSendHd);
        ini.WriteString(section, QStringLiteral("cmdRequestHD"), CmdOpt.cmdRequestHD);
        ini.WriteString(section, QStringLiteral("cmdStopSendHd"), CmdOpt.cmdStopSendHd);
        ini.WriteString(section, QStringLiteral("cmdCallRightFormat"), CmdOpt.cmdCallRightFormat);
        ini.WriteString(section, QStringLiteral("cmdWakeCallFormat"), CmdOpt.cmdWakeCallFormat);
        ini.WriteString(section, QStringLiteral("cmdFreeDisturbFormat"), CmdOpt.cmdFreeDisturbFormat);
        ini.WriteString(section, QStringLiteral("cmdCloseFreeDisturbFmt"), CmdOpt.cmdCloseFreeDisturbFmt);
        ini.WriteString(section, QStringLiteral("cmdLockPhoneFormat"), CmdOpt.cmdLockPhoneFormat);
        ini.WriteString(section, QStringLiteral("cmdUnlockPhoneFormat"), CmdOpt.cmdUnlockPhoneFormat);
        ini.WriteInteger(section, QStringLiteral("cmdSendStyle"), CmdOpt.cmdSendStyle);
        // The rows are filed under the section name, whereas SaveToRegistry looks them up by
        // MachineName; the two meet only when both names are the same.
        m_callTypes->SaveToXml(section);
        m_callRights->SaveToXml(section);
        return true;
    });
}

bool ThdgsBase::LoadFromLibrary(const QString &section)
{
    return KeepFailure([&] {
        // A missing key takes a default here, even where the registry load would keep the value in
        // memory, so these settings carry nothing over from the format held before. A section that
        // does not exist would therefore read as a set of defaults, which is why ReadLibraryFormat
        // tests for it first.
        TIniFile &ini = *m_library;
        MachineName = ini.ReadString(section, QStringLiteral("MachineName"), QString());
        HuanHang = ini.ReadInteger(section, QStringLiteral("HuanHang"), 10);
        HdFieldExtractStyle = ini.ReadInteger(section, QStringLiteral("HdFieldExtractStyle"), 0);
        BContainHDQSSJ = ini.ReadBool(section, QStringLiteral("BContainHDQSSJ"), true);
        BContainHDZZSJ = ini.ReadBool(section, QStringLiteral("BContainHDZZSJ"), false);
        BContainZH = ini.ReadBool(section, QStringLiteral("BContainZH"), false);
        CmdOpt.chrInterval = ini.ReadInteger(section, QStringLiteral("chrInterval"), 0);
        CmdOpt.cmdInterval = ini.ReadInteger(section, QStringLiteral("cmdInterval"), 0);
        CmdOpt.cmdBeginSendHd = ini.ReadString(section, QStringLiteral("cmdBeginSendHd"), QString());
        CmdOpt.cmdRequestHD = ini.ReadString(section, QStringLiteral("cmdRequestHD"), QString());
        CmdOpt.cmdStopSendHd = ini.ReadString(section, QStringLiteral("cmdStopSendHd"), QString());
        CmdOpt.cmdCallRightFormat = ini.ReadString(section, QStringLiteral("cmdCallRightFormat"), QString());
        CmdOpt.cmdWakeCallFormat = ini.ReadString(section, QStringLiteral("cmdWakeCallFormat"), QString());
        CmdOpt.cmdFreeDisturbFormat = ini.ReadString(section, QStringLiteral("cmdFreeDisturbFormat"), QString());
        CmdOpt.cmdCloseFreeDisturbFmt = ini.ReadString(section, QStringLiteral("cmdCloseFreeDisturbFmt"), QString());
        CmdOpt.cmdLockPhoneFormat = ini.ReadString(section, QStringLiteral("cmdLockPhoneFormat"), QString());
        CmdOpt.cmdUnlockPhoneFormat = ini.ReadString(section, QStringLiteral("cmdUnlockPhoneFormat"), QString());
        // CmdAvailable still describes the earlier patterns after this load, until
        // UpdateCmdAvailable or SaveToRegistry runs.
        CmdOpt.cmdSendStyle = ini.ReadInteger(section, QStringLiteral("cmdSendStyle"), 0);
        m_callTypes->LoadFromXml(section);
        m_callRights->LoadFromXml(section);
        return true;
    });
}

bool ThdgsBase::ApplyLibraryFormat(const QString &section)
{
    // Loading and validation finish before the first delete, so a refused format leaves the
    // registry as it was.
    if (!ReadLibraryFormat(section))
        return false;
    ClearRegistryValues();
    // The call is virtual, so a derived format's override also saves what it adds.
    return SaveToRegistry();
}

bool ThdgsBase::ReadLibraryFormat(const QString &section)
{
    // The trimmed name serves the blank test and the message; the lookups use the section name as
    // it was given. A blank name returns before anything is loaded, and the object keeps its
    // values.
    const QString name = section.trimmed();
    if (name.isEmpty())
        return false;
    // Shared exit for each refusal after the name test. The message is stored before the reload,
    // and the reload brings back the current format because a failed load may have replaced part
    // of the object. A reload error is swallowed so that the original reason remains the one
    // reported.
    auto refuse = [&](const QString &why) {
        m_lastError = QStringLiteral("无法调用话单格式“%1”：%2\r\n当前话单格式未作改动。").arg(name, why);
        try {
            LoadFromRegistry();
        } catch (const Exception &) {
            // The current format in the registry is unreadable itself; the object keeps what it read.
        }
        return false;
    };
    if (!m_library->SectionExists(section))
        return refuse(QStringLiteral("话单格式库中没有这个话单格式。"));
    // The reason that KeepFailure stored is wrapped into the fuller message by refuse.
    if (!LoadFromLibrary(section))
        return refuse(m_lastError);
    // Validate is virtual, so a derived format can add checks for its own fields.
    const QString invalid = Validate();
    if (!invalid.isEmpty())
        return refuse(invalid);
    return true;
}

// --- Readers of the base: no field --------------------------------------------------------------------

int ThdgsBase::GetInfoId(const QString &, QString &text) const
{
    // The output is reset even though the read fails, so a caller that reuses its variable never
    // sees the field of an earlier line. The other readers below do the same with their own empty
    // value.
    text.clear();
    return -1;
}
int ThdgsBase::GetCaller(const QString &, QString &text) const
{
    text.clear();
    return -1;
}
int ThdgsBase::GetTrunk(const QString &, QString &text) const
{
    text.clear();
    return -1;
}
int ThdgsBase::GetCalled(const QString &, QString &text) const
{
    text.clear();
    return -1;
}
int ThdgsBase::GetAccount(const QString &, QString &text) const
{
    text.clear();
    return -1;
}
int ThdgsBase::IsAccountCall(const QString &, bool &isAccount) const
{
    isAccount = false;
    return -1;
}
int ThdgsBase::GetStartTime(const QString &, QDateTime &time) const
{
    time = QDateTime();
    return -1;
}
int ThdgsBase::GetEndTime(const QString &, QDateTime &time) const
{
    time = QDateTime();
    return -1;
}
int ThdgsBase::GetDuration(const QString &, qint64 &seconds) const
{
    seconds = 0;
    return -1;
}
// Leaves the called number as it is; a format without prefixes to strip needs no override.
void ThdgsBase::StripCalledPrefix(const QString &, QString &) const {}

QString ThdgsBase::Validate() const
{
    using namespace qvhdgs;
    // The first failure wins: each later check runs only while the text is still empty, so the
    // order of checks decides which problem is reported. An empty name passes because
    // SaveToRegistry supplies one.
    QString e = CheckText("MachineName", MachineName, 64, true);
    // Square brackets delimit section names in an ini file, so a name containing them could not
    // serve as one.
    if (e.isEmpty() && (MachineName.contains(QLatin1Char('[')) || MachineName.contains(QLatin1Char(']'))))
        e = QStringLiteral("“MachineName”不能含有方括号。");
    if (e.isEmpty())
        e = CheckRange("HuanHang", HuanHang, 0, 255);
    if (e.isEmpty())
        e = CheckRange("HdFieldExtractStyle", HdFieldExtractStyle, 0, 1);
    if (e.isEmpty())
        e = CheckRange("chrInterval", CmdOpt.chrInterval, 0, 10000);
    if (e.isEmpty())
        e = CheckRange("cmdInterval", CmdOpt.cmdInterval, 0, 60000);
    if (e.isEmpty())
        e = CheckRange("cmdSendStyle", CmdOpt.cmdSendStyle, 0, 1);
    const std::pair<const char *, const QString *> texts[] = {
        {"cmdBeginSendHd", &CmdOpt.cmdBeginSendHd},
        {"cmdRequestHD", &CmdOpt.cmdRequestHD},
        {"cmdStopSendHd", &CmdOpt.cmdStopSendHd},
        {"cmdCallRightFormat", &CmdOpt.cmdCallRightFormat},
        {"cmdWakeCallFormat", &CmdOpt.cmdWakeCallFormat},
        {"cmdFreeDisturbFormat", &CmdOpt.cmdFreeDisturbFormat},
        {"cmdCloseFreeDisturbFmt", &CmdOpt.cmdCloseFreeDisturbFmt},
        {"cmdLockPhoneFormat", &CmdOpt.cmdLockPhoneFormat},
        {"cmdUnlockPhoneFormat", &CmdOpt.cmdUnlockPhoneFormat},
    };
    for (const auto &[name, value] : texts)
        if (e.isEmpty())
            e = CheckText(name, *value, 512, true);
    // The loop condition stops at the first bad row, so its message is not overwritten by a later
    // one.
    for (int i = 0; e.isEmpty() && i < CallTypes().Count(); ++i) {
        const TCallTypeItem &item = *CallTypes().GetItem(i);
        // Kinds count from 0, so the highest valid one is CallKindCount - 1.
        e = CheckRange("callType", item.callType, 0, CallKindCount - 1);
        if (e.isEmpty())
            e = CheckText("strCallTypeId", item.strCallTypeId, 32, true);
        if (e.isEmpty())
            e = CheckText("strMemo", item.strMemo, 128, true);
    }
    for (int i = 0; e.isEmpty() && i < CallRights().Count(); ++i) {
        const TCallRightItem &item = *CallRights().GetItem(i);
        e = CheckRange("CallRight", item.CallRight, 0, 255);
        if (e.isEmpty())
            e = CheckText("strMemo", item.strMemo, 128, true);
    }
    return e;
}

// --- Copies ---------------------------------------------------------------------------------------------

void ThdgsBase::Assign(const ThdgsBase &other)
{
    if (&other == this)
        return;
    MachineName = other.MachineName;
    HuanHang = other.HuanHang;
    HdFieldExtractStyle = other.HdFieldExtractStyle;
    BContainHDQSSJ = other.BContainHDQSSJ;
    BContainHDZZSJ = other.BContainHDZZSJ;
    BContainZH = other.BContainZH;
    // The rows are copied into this object's own lists; the pointers stay where they are, so
    // neither object depends on the other's lifetime. Key path, data folder, handles and last
    // error text also remain this object's own.
    m_callTypes->Assign(*other.m_callTypes);
    m_callRights->Assign(*other.m_callRights);
    CmdOpt = other.CmdOpt;
    // Copied together with CmdOpt, so the bits keep the state they had in the source without being
    // recomputed.
    CmdAvailable = other.CmdAvailable;
}

void ThdgsBase::ReplaceChars(QString &text, const QString &chars, QChar replacement)
{
    // Upper-casing both sides makes the match ignore case: with chars "b*" and replacement '0',
    // "a1*B" becomes "a100". Characters that do not match keep their own case.
    const QString upperChars = chars.toUpper();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (upperChars.contains(text.at(i).toUpper()))
            text[i] = replacement;
}
