/*
 * Cuts a call record into its fields by column number and keeps the column settings in the
 * registry and in an ini library. Tables of names and member pointers drive resetting, saving,
 * loading and validating, so a column listed there is handled alike in all of them. The field
 * readers go through GetPosText and return 0, or -1 when the line cannot be read as configured.
 * The flags BContainHDQSSJ, BContainHDZZSJ and BContainZH, which the base class loads and saves
 * first, decide which groups are stored and whether start, end and duration are read from columns
 * or worked out from each other.
 */
#include "capture/format/UhdgsOfPos.h"

#include "core/Uqvappbase.h"
#include "platform/UqvClock.h"

#include <limits>

using qvhdgs::ReadDigits;
using qvhdgs::TrimBlanks;

namespace {

const QString kCleanChars = QStringLiteral("-.f");

// Trims after the replacement, so that marks at the ends vanish with the blanks: "-123f" gives
// "123". A text made up of such marks ends up empty, which IsAccountCall takes as no account code.
// The text is passed by value, so the argument stays as it was.
QString CleanNumber(QString text)
{
    ThdgsBase::ReplaceChars(text, kCleanChars, QLatin1Char(' '));
    return text.trimmed();
}

// One integer value of the registry, ini or object, named as it is stored.
struct IntField {
    // Also the name that Validate passes to its range check. Renaming an entry orphans the value
    // in formats already saved.
    const char *name;
    int ThdgsOfPos::*member;
};

// The groups of stored values, in the order they are written.
const IntField kAlways[] = {
    {"infoIdFrom", &ThdgsOfPos::infoIdFrom},
    {"infoIdTo", &ThdgsOfPos::infoIdTo},
    {"bjLeftFilter", &ThdgsOfPos::bjLeftFilter},
    {"zjFrom", &ThdgsOfPos::zjFrom},
    {"zjTo", &ThdgsOfPos::zjTo},
    {"trkFrom", &ThdgsOfPos::trkFrom},
    {"trkTo", &ThdgsOfPos::trkTo},
    {"bjFrom", &ThdgsOfPos::bjFrom},
    {"bjTo", &ThdgsOfPos::bjTo},
};
// Stored when BContainHDQSSJ is on. The AM/PM pair may be absent from a saved format, since
// IsOptional recognises it by the end of its name.
const IntField kStart[] = {
    {"qsNianFrom", &ThdgsOfPos::qsNianFrom}, {"qsNianTo", &ThdgsOfPos::qsNianTo},
    {"qsYueFrom", &ThdgsOfPos::qsYueFrom},   {"qsYueTo", &ThdgsOfPos::qsYueTo},
    {"qsRiFrom", &ThdgsOfPos::qsRiFrom},     {"qsRiTo", &ThdgsOfPos::qsRiTo},
    {"qsShiFrom", &ThdgsOfPos::qsShiFrom},   {"qsShiTo", &ThdgsOfPos::qsShiTo},
    {"qsFenFrom", &ThdgsOfPos::qsFenFrom},   {"qsFenTo", &ThdgsOfPos::qsFenTo},
    {"qsMiaoFrom", &ThdgsOfPos::qsMiaoFrom}, {"qsMiaoTo", &ThdgsOfPos::qsMiaoTo},
    {"qsAmPmFrom", &ThdgsOfPos::qsAmPmFrom}, {"qsAmPmTo", &ThdgsOfPos::qsAmPmTo},
};
const IntField kEnd[] = {
    {"zzNianFrom", &ThdgsOfPos::zzNianFrom}, {"zzNianTo", &ThdgsOfPos::zzNianTo},
    {"zzYueFrom", &ThdgsOfPos::zzYueFrom},   {"zzYueTo", &ThdgsOfPos::zzYueTo},
    {"zzRiFrom", &ThdgsOfPos::zzRiFrom},     {"zzRiTo", &ThdgsOfPos::zzRiTo},
    {"zzShiFrom", &ThdgsOfPos::zzShiFrom},   {"zzShiTo", &ThdgsOfPos::zzShiTo},
    {"zzFenFrom", &ThdgsOfPos::zzFenFrom},   {"zzFenTo", &ThdgsOfPos::zzFenTo},
    {"zzMiaoFrom", &ThdgsOfPos::zzMiaoFrom}, {"zzMiaoTo", &ThdgsOfPos::zzMiaoTo},
    {"zzAmPmFrom", &ThdgsOfPos::zzAmPmFrom}, {"zzAmPmTo", &ThdgsOfPos::zzAmPmTo},
};
// Stored unless both times have columns, because the duration is then their difference.
// thMiaoMultiply is a factor and not a column, so resetting, loading and validating treat it apart
// from its neighbours.
const IntField kDuration[] = {
    {"thShiFrom", &ThdgsOfPos::thShiFrom},           {"thShiTo", &ThdgsOfPos::thShiTo},
    {"thFenFrom", &ThdgsOfPos::thFenFrom},           {"thFenTo", &ThdgsOfPos::thFenTo},
    {"thMiaoFrom", &ThdgsOfPos::thMiaoFrom},         {"thMiaoTo", &ThdgsOfPos::thMiaoTo},
    {"thMiaoMultiply", &ThdgsOfPos::thMiaoMultiply},
};

// Values that may be missing from the registry, with the value they then take.
bool IsOptional(const char *name, int &missingValue)
{
    // missingValue is written only when the result is true; otherwise the caller's own starting
    // value stands.
    const QLatin1String n(name);
    if (n == QLatin1String("thMiaoMultiply")) {
        missingValue = 1;
        return true;
    }
    if (n == QLatin1String("infoIdFrom") || n == QLatin1String("infoIdTo") || n == QLatin1String("bjLeftFilter") ||
        n.endsWith(QLatin1String("AmPmFrom")) || n.endsWith(QLatin1String("AmPmTo"))) {
        missingValue = 0;
        return true;
    }
    return false;
}

} // namespace

// The row order is shared with clockParts and parts in ReadTime, which also tests row 0 as the
// year and row 3 as the hour. A reordering has to be made in all these places.
struct ThdgsOfPos::TimeColumns {
    int pairs[6][2]; // year, month, day, hour, minute, second
    int amPm[2];
};

ThdgsOfPos::ThdgsOfPos(const QString &keyPath) : ThdgsBase(keyPath)
{
    HdFieldExtractStyle = hesByPosition;
    // Comes before the load, because a group whose flag is off is skipped there and keeps what it
    // holds now.
    ResetPositions();
    ThdgsOfPos::LoadFromRegistry();
}

void ThdgsOfPos::ResetPositions()
{
    for (const IntField &f : kAlways)
        this->*f.member = 0;
    for (const IntField &f : kStart)
        this->*f.member = 0;
    for (const IntField &f : kEnd)
        this->*f.member = 0;
    for (const IntField &f : kDuration)
        this->*f.member = 0;
    // Has to follow the kDuration loop, which has just set it to 0; a factor of 0 would drop the
    // seconds column from GetDuration.
    thMiaoMultiply = 1;
    ZhOption = TZHOption();
}

// --- Stores ---------------------------------------------------------------------------------------------

bool ThdgsOfPos::SaveToRegistry()
{
    // The base part goes first, and when it fails none of the columns are written.
    if (!ThdgsBase::SaveToRegistry())
        return false;
    // A failure becomes false plus the last error text. Nothing here takes back the values written
    // before it.
    try {
        TRegistry &r = Registry();
        // A generic lambda, because the tables differ in length and so in type; the reference
        // keeps them arrays that the loop can walk.
        auto write = [&](const auto &group) {
            for (const IntField &f : group)
                r.WriteInteger(QLatin1String(f.name), this->*f.member);
        };
        write(kAlways);
        if (BContainHDQSSJ)
            write(kStart);
        if (BContainHDZZSJ)
            write(kEnd);
        // With both times on, the duration values are not written, and any that the key already
        // holds are left alone.
        if (!BContainHDQSSJ || !BContainHDZZSJ)
            write(kDuration);
        if (BContainZH) {
            r.WriteInteger(QStringLiteral("zhFrom"), ZhOption.zhFrom);
            r.WriteInteger(QStringLiteral("zhTo"), ZhOption.zhTo);
            r.WriteInteger(QStringLiteral("zhInBjLeft"), ZhOption.zhInBjLeft);
            r.WriteBool(QStringLiteral("zhDirectByPos"), ZhOption.zhDirectByPos);
            r.WriteInteger(QStringLiteral("zhInfoIdFrom"), ZhOption.zhInfoIdFrom);
            r.WriteInteger(QStringLiteral("zhInfoIdTo"), ZhOption.zhInfoIdTo);
            r.WriteBool(QStringLiteral("bjContainZhId"), ZhOption.bjContainZhId);
            r.WriteString(QStringLiteral("strZhInfoId"), ZhOption.strZhInfoId);
        }
        return true;
    } catch (const Exception &e) {
        SetLastError(e.Message());
    }
    return false;
}

void ThdgsOfPos::LoadFromRegistry()
{
    // Must run first: it brings in the style tested next and the flags that choose the groups
    // below.
    ThdgsBase::LoadFromRegistry();
    // A separator format saved in the key has no columns: it loads as a key without a format (the format
    // editor switches the style of the format it shows this way).
    const bool savedAsPosition = HdFieldExtractStyle == hesByPosition;
    HdFieldExtractStyle = hesByPosition;
    TRegistry &r = Registry();
    // A key that never held a saved format (no name) gives every column 0; in a saved format a missing
    // column is an error.
    const bool saved = r.ValueExists(QStringLiteral("MachineName")) && savedAsPosition;
    auto read = [&](const auto &group) {
        for (const IntField &f : group) {
            const QString name = QLatin1String(f.name);
            int missing = 0;
            // A stored value wins. For a missing one IsOptional has to be asked before saved is
            // tested: with the order swapped, a key without a saved format would skip the call and
            // give thMiaoMultiply 0 instead of 1.
            if (r.ValueExists(name))
                this->*f.member = r.ReadInteger(name);
            else if (IsOptional(f.name, missing) || !saved)
                this->*f.member = missing;
            else
                this->*f.member = r.ReadInteger(name); // raises "Failed to get data for '<name>'"
        }
    };
    read(kAlways);
    if (BContainHDQSSJ)
        read(kStart);
    if (BContainHDZZSJ)
        read(kEnd);
    if (!BContainHDQSSJ || !BContainHDZZSJ)
        read(kDuration);
    if (BContainZH) {
        // The account numbers and booleans fall back to a default even in a saved format, so their
        // absence raises no error, unlike a missing caller column.
        auto intOr = [&](const char *name, int missing) {
            return r.ValueExists(QLatin1String(name)) ? r.ReadInteger(QLatin1String(name)) : missing;
        };
        auto boolOr = [&](const char *name, bool missing) {
            return r.ValueExists(QLatin1String(name)) ? r.ReadBool(QLatin1String(name)) : missing;
        };
        ZhOption.zhFrom = intOr("zhFrom", 0);
        ZhOption.zhTo = intOr("zhTo", 0);
        ZhOption.zhInBjLeft = intOr("zhInBjLeft", 0);
        // The fallback is true, whereas a newly built TZHOption holds false.
        ZhOption.zhDirectByPos = boolOr("zhDirectByPos", true);
        ZhOption.zhInfoIdFrom = intOr("zhInfoIdFrom", 0);
        ZhOption.zhInfoIdTo = intOr("zhInfoIdTo", 0);
        ZhOption.bjContainZhId = boolOr("bjContainZhId", false);
        ZhOption.strZhInfoId = r.ReadString(QStringLiteral("strZhInfoId"));
    }
}

bool ThdgsOfPos::SaveToLibrary(const QString &section)
{
    // A blank section name is refused before the base class is called, so nothing is written and
    // no error text is set here. Trimming serves the test alone; the name is used as given.
    if (section.trimmed().isEmpty())
        return false;
    if (!ThdgsBase::SaveToLibrary(section))
        return false;
    try {
        TIniFile &ini = Library();
        auto write = [&](const auto &group) {
            for (const IntField &f : group)
                ini.WriteInteger(section, QLatin1String(f.name), this->*f.member);
        };
        write(kAlways);
        if (BContainHDQSSJ)
            write(kStart);
        if (BContainHDZZSJ)
            write(kEnd);
        if (!BContainHDQSSJ || !BContainHDZZSJ)
            write(kDuration);
        if (BContainZH) {
            ini.WriteInteger(section, QStringLiteral("zhFrom"), ZhOption.zhFrom);
            ini.WriteInteger(section, QStringLiteral("zhTo"), ZhOption.zhTo);
            ini.WriteInteger(section, QStringLiteral("zhInBjLeft"), ZhOption.zhInBjLeft);
            ini.WriteBool(section, QStringLiteral("zhDirectByPos"), ZhOption.zhDirectByPos);
            ini.WriteInteger(section, QStringLiteral("zhInfoIdFrom"), ZhOption.zhInfoIdFrom);
            ini.WriteInteger(section, QStringLiteral("zhInfoIdTo"), ZhOption.zhInfoIdTo);
            ini.WriteBool(section, QStringLiteral("bjContainZhId"), ZhOption.bjContainZhId);
            ini.WriteString(section, QStringLiteral("strZhInfoId"), ZhOption.strZhInfoId);
        }
        return true;
    } catch (const Exception &e) {
        SetLastError(e.Message());
    }
    return false;
}

// Unlike the registry load, a missing value is never an error here: columns become 0 and the
// multiplier 1. A group whose flag is off keeps its values in memory, and after a failure the
// fields read so far keep their new values.
bool ThdgsOfPos::LoadFromLibrary(const QString &section)
{
    if (section.trimmed().isEmpty())
        return false;
    if (!ThdgsBase::LoadFromLibrary(section))
        return false;
    try {
        TIniFile &ini = Library();
        auto read = [&](const auto &group) {
            for (const IntField &f : group) {
                const int missing = QLatin1String(f.name) == QLatin1String("thMiaoMultiply") ? 1 : 0;
                this->*f.member = ini.ReadInteger(section, QLatin1String(f.name), missing);
            }
        };
        read(kAlways);
        if (BContainHDQSSJ)
            read(kStart);
        if (BContainHDZZSJ)
            read(kEnd);
        if (!BContainHDQSSJ || !BContainHDZZSJ)
            read(kDuration);
        if (BContainZH) {
            ZhOption.zhFrom = ini.ReadInteger(section, QStringLiteral("zhFrom"), 0);
            ZhOption.zhTo = ini.ReadInteger(section, QStringLiteral("zhTo"), 0);
            ZhOption.zhInBjLeft = ini.ReadInteger(section, QStringLiteral("zhInBjLeft"), 0);
            ZhOption.zhDirectByPos = ini.ReadBool(section, QStringLiteral("zhDirectByPos"), true);
            ZhOption.zhInfoIdFrom = ini.ReadInteger(section, QStringLiteral("zhInfoIdFrom"), 0);
            ZhOption.zhInfoIdTo = ini.ReadInteger(section, QStringLiteral("zhInfoIdTo"), 0);
            ZhOption.bjContainZhId = ini.ReadBool(section, QStringLiteral("bjContainZhId"), false);
            ZhOption.strZhInfoId = ini.ReadString(section, QStringLiteral("strZhInfoId"), QString());
        }
        return true;
    } catch (const Exception &e) {
        SetLastError(e.Message());
    }
    return false;
}

// Returns the text of the first fault found, or an empty string when there is none. Each later
// check runs only while e is still empty, so the order of the checks decides which fault is
// reported.
QString ThdgsOfPos::Validate() const
{
    QString e = ThdgsBase::Validate();
    // Lower and upper bound are the same, so the fixed-position style is the one value that
    // passes.
    if (e.isEmpty())
        e = qvhdgs::CheckRange("HdFieldExtractStyle", HdFieldExtractStyle, hesByPosition, hesByPosition);
    auto check = [&](const auto &group) {
        for (const IntField &f : group) {
            if (!e.isEmpty())
                return;
            const bool multiply = QLatin1String(f.name) == QLatin1String("thMiaoMultiply");
            e = multiply ? qvhdgs::CheckRange(f.name, this->*f.member, 1, 3600)
                         : qvhdgs::CheckRange(f.name, this->*f.member, 0, kMaxRecordLineLength);
        }
    };
    // All four groups are checked whatever the flags say, so a value out of range in a
    // switched-off group also fails the format.
    check(kAlways);
    check(kStart);
    check(kEnd);
    check(kDuration);
    // These members live in ZhOption and cannot be reached through the member pointers of
    // IntField, hence a table of their own holding copies of the values.
    const std::pair<const char *, int> zh[] = {
        {"zhFrom", ZhOption.zhFrom},         {"zhTo", ZhOption.zhTo},
        {"zhInBjLeft", ZhOption.zhInBjLeft}, {"zhInfoIdFrom", ZhOption.zhInfoIdFrom},
        {"zhInfoIdTo", ZhOption.zhInfoIdTo},
    };
    for (const auto &[name, value] : zh)
        if (e.isEmpty())
            e = qvhdgs::CheckRange(name, value, 0, kMaxRecordLineLength);
    if (e.isEmpty())
        e = qvhdgs::CheckText("strZhInfoId", ZhOption.strZhInfoId, 64, true);
    return e;
}

// --- Readers --------------------------------------------------------------------------------------------

int ThdgsOfPos::GetPosText(const QString &line, int from, int to, QString &text)
{
    // Clearing comes before the line is read, so text must not be the same object as line.
    text.clear();
    if (from <= 0 || to <= 0 || to < from)
        return -1;
    // Columns 3 to 5 of "ABCDEFG" give mid(2, 3), that is "CDE"; of "ABCD" they give "CD". A line
    // that ends before from yields an empty text and still 0, so -1 speaks of the columns and not
    // of a short line.
    if (from <= line.size())
        text = TrimBlanks(line.mid(from - 1, to - from + 1));
    return 0;
}

int ThdgsOfPos::GetCaller(const QString &line, QString &text) const
{
    if (GetPosText(line, zjFrom, zjTo, text) != 0)
        return -1;
    text = CleanNumber(text);
    return 0;
}

// The trunk is not put through CleanNumber, so '-', '.' and 'f' stay in it.
int ThdgsOfPos::GetTrunk(const QString &line, QString &text) const
{
    return GetPosText(line, trkFrom, trkTo, text);
}

// Gives the whole cleaned number, prefix included. GetInfoId and GetAccount count their leading
// characters in this text, and StripCalledPrefix is the separate step that removes them.
int ThdgsOfPos::GetCalled(const QString &line, QString &text) const
{
    if (GetPosText(line, bjFrom, bjTo, text) != 0)
        return -1;
    text = CleanNumber(text);
    return 0;
}

bool ThdgsOfPos::HasInfoId() const
{
    return (infoIdFrom > 0 && infoIdTo > 0) || bjLeftFilter > 0;
}

int ThdgsOfPos::GetInfoId(const QString &line, QString &text) const
{
    text.clear();
    if (infoIdFrom == 0 && infoIdTo == 0 && bjLeftFilter == 0)
        return 0;
    // Own columns take precedence over bjLeftFilter. With just one of the two set and no filter,
    // the result is an empty id and 0.
    if (infoIdFrom != 0 && infoIdTo != 0)
        return GetPosText(line, infoIdFrom, infoIdTo, text);
    if (bjLeftFilter != 0) {
        QString called;
        if (GetCalled(line, called) != 0)
            return -1;
        // Trimmed again because cleaning can leave blanks inside: "8-123" is "8 123" by now, and
        // its first 2 characters "8 " give "8".
        text = called.left(bjLeftFilter).trimmed();
    }
    return 0;
}

int ThdgsOfPos::GetAccount(const QString &line, QString &text) const
{
    text.clear();
    if (!BContainZH)
        return 0;
    // The leading characters of the called number take precedence over the account columns. An
    // unreadable called number is a failure, while unusable account columns merely mean that the
    // call has no account code.
    if (ZhOption.zhInBjLeft != 0) {
        QString called;
        if (GetCalled(line, called) != 0)
            return -1;
        text = called.left(ZhOption.zhInBjLeft);
    } else if (GetPosText(line, ZhOption.zhFrom, ZhOption.zhTo, text) != 0) {
        text.clear();
        return 0;
    }
    text = CleanNumber(text);
    return 0;
}

QString ThdgsOfPos::GetZhInfoIdPattern(const QString &line) const
{
    // Lower-casing happens before the caller is put in, so letters in the caller keep their case.
    // "<EXT>9" with caller "8001" becomes "80019".
    QString pattern = ZhOption.strZhInfoId.trimmed().toLower();
    const QString ext = QStringLiteral("<ext>");
    if (pattern.contains(ext, Qt::CaseInsensitive)) {
        // The result of GetCaller is not checked: on failure it leaves the text empty, and "<ext>"
        // is then replaced by nothing.
        QString caller;
        GetCaller(line, caller);
        pattern.replace(ext, caller, Qt::CaseInsensitive);
    }
    return pattern;
}

// Three tests in order of precedence: a non-empty account code, the pattern found inside the
// called number, or the pattern equal to the text in the id columns. The first one that the
// options select decides alone.
int ThdgsOfPos::IsAccountCall(const QString &line, bool &isAccount) const
{
    isAccount = false;
    if (!BContainZH)
        return 0;
    if (ZhOption.zhDirectByPos) {
        QString code;
        // A failure need not be passed on, since GetAccount then leaves code empty and the call
        // counts as one without an account.
        GetAccount(line, code);
        isAccount = !code.isEmpty();
        return 0;
    }
    const QString pattern = GetZhInfoIdPattern(line);
    if (ZhOption.bjContainZhId) {
        QString called;
        if (GetCalled(line, called) != 0)
            return -1;
        // The empty pattern has to be ruled out, because every string contains the empty string
        // and all calls would match.
        isAccount = !pattern.isEmpty() && called.contains(pattern, Qt::CaseSensitive);
        return 0;
    }
    // Stays empty when either id column is 0; the pattern is then compared with an empty text.
    QString idText;
    if (ZhOption.zhInfoIdFrom != 0 && ZhOption.zhInfoIdTo != 0 &&
        GetPosText(line, ZhOption.zhInfoIdFrom, ZhOption.zhInfoIdTo, idText) != 0)
        return -1;
    isAccount = IsSameText(idText, pattern);
    return 0;
}

// Removes one prefix at most: the first setting in use wins, even if others are set too. With
// bjLeftFilter 3, "90210555" becomes "10555"; a number no longer than the prefix becomes empty.
void ThdgsOfPos::StripCalledPrefix(const QString &line, QString &called) const
{
    if (bjLeftFilter != 0) {
        called = called.mid(bjLeftFilter);
    } else if (ZhOption.zhInBjLeft != 0) {
        called = called.mid(ZhOption.zhInBjLeft);
    } else if (ZhOption.bjContainZhId) {
        const QString pattern = GetZhInfoIdPattern(line);
        // The pattern may stand anywhere in the number for IsAccountCall, but it is cut off only
        // at the start.
        if (!pattern.isEmpty() && called.startsWith(pattern))
            called = called.mid(pattern.size());
    }
}

ThdgsOfPos::TimeColumns ThdgsOfPos::StartColumns() const
{
    return TimeColumns{{{qsNianFrom, qsNianTo},
                        {qsYueFrom, qsYueTo},
                        {qsRiFrom, qsRiTo},
                        {qsShiFrom, qsShiTo},
                        {qsFenFrom, qsFenTo},
                        {qsMiaoFrom, qsMiaoTo}},
                       {qsAmPmFrom, qsAmPmTo}};
}

ThdgsOfPos::TimeColumns ThdgsOfPos::EndColumns() const
{
    return TimeColumns{{{zzNianFrom, zzNianTo},
                        {zzYueFrom, zzYueTo},
                        {zzRiFrom, zzRiTo},
                        {zzShiFrom, zzShiTo},
                        {zzFenFrom, zzFenTo},
                        {zzMiaoFrom, zzMiaoTo}},
                       {zzAmPmFrom, zzAmPmTo}};
}

// Fills six parts from columns or clock, then checks them together as a date and a time. On -1 the
// argument time is left unchanged; both callers have made it invalid beforehand.
int ThdgsOfPos::ReadTime(const QString &line, const TimeColumns &cols, bool yearFromClockWhenEither,
                         QDateTime &time) const
{
    // Taken once, so that all parts filled from the clock belong to the same moment.
    const QDateTime now = qvclock::Now();
    const int clockParts[6] = {now.date().year(), now.date().month(),  now.date().day(),
                               now.time().hour(), now.time().minute(), now.time().second()};
    int parts[6];
    for (int i = 0; i < 6; ++i) {
        const int from = cols.pairs[i][0];
        const int to = cols.pairs[i][1];
        // A part comes from the clock when both its columns are 0. For the year of an end time one
        // 0 is enough. In the other cases a single 0 reaches GetPosText, which rejects it, and the
        // whole time fails.
        const bool fromClock = i == 0 && yearFromClockWhenEither ? (from == 0 || to == 0) : (from == 0 && to == 0);
        if (fromClock) {
            parts[i] = clockParts[i];
            continue;
        }
        QString text;
        if (GetPosText(line, from, to, text) != 0 || !ReadDigits(text, parts[i]))
            return -1;
        // Short years are put into this century: "24" gives 2024. Values from 99 up are taken as
        // they stand.
        if (i == 0 && parts[0] < 99)
            parts[0] += 2000;
        if (i == 3 && cols.amPm[0] != 0 && cols.amPm[1] != 0) {
            QString mark;
            if (GetPosText(line, cols.amPm[0], cols.amPm[1], mark) != 0)
                return -1;
            // "PM" moves 3 to 15, while 12 stays 12 and an hour already in 24-hour form, such as
            // 15, is not raised again.
            if (mark.trimmed().toUpper() == QLatin1String("PM") && parts[3] < 12)
                parts[3] += 12;
        }
    }
    if (parts[0] < 1 || parts[0] > 9999)
        return -1;
    // Qt marks impossible values as invalid instead of adjusting them, so 30 February or hour 24
    // ends in -1.
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime clock(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !clock.isValid())
        return -1;
    const QDateTime result(date, clock);
    if (!result.isValid())
        return -1;
    time = result;
    return 0;
}

int ThdgsOfPos::GetStartTime(const QString &line, QDateTime &time) const
{
    time = QDateTime();
    // Also ends the recursion: with both flags off, GetStartTime and GetEndTime would call each
    // other for ever. Past this test at least one time has columns of its own.
    if (!BContainHDQSSJ && !BContainHDZZSJ)
        return -1;
    if (!BContainHDQSSJ) {
        QDateTime end;
        qint64 seconds = 0;
        // End is known to be on here, so GetEndTime reads its columns, and GetDuration, lacking
        // one of the two times, reads its own; neither comes back to this method. An end of
        // 10:05:00 and 300 seconds give 10:00:00.
        if (GetEndTime(line, end) != 0 || GetDuration(line, seconds) != 0)
            return -1;
        time = end.addSecs(-seconds);
        return 0;
    }
    return ReadTime(line, StartColumns(), false, time);
}

int ThdgsOfPos::GetEndTime(const QString &line, QDateTime &time) const
{
    time = QDateTime();
    if (!BContainHDQSSJ && !BContainHDZZSJ)
        return -1;
    // Mirror of GetStartTime: the start has columns here, so the calls below do not return to this
    // method.
    if (!BContainHDZZSJ) {
        QDateTime start;
        qint64 seconds = 0;
        if (GetStartTime(line, start) != 0 || GetDuration(line, seconds) != 0)
            return -1;
        time = start.addSecs(seconds);
        return 0;
    }
    return ReadTime(line, EndColumns(), true, time);
}

// With both times on, the duration columns are ignored and the span between the times counts. On
// failure seconds stays 0.
int ThdgsOfPos::GetDuration(const QString &line, qint64 &seconds) const
{
    seconds = 0;
    if (BContainHDQSSJ && BContainHDZZSJ) {
        QDateTime start, end;
        if (GetStartTime(line, start) != 0 || GetEndTime(line, end) != 0)
            return -1;
        const qint64 span = start.secsTo(end);
        // The upper bound keeps the result within 32 bits, as does the test on the sum of the
        // columns further down.
        if (span < 0 || span > std::numeric_limits<qint32>::max())
            return -1; // an end before the start is no call
        seconds = span;
        return 0;
    }
    const int pairs[3][2] = {{thShiFrom, thShiTo}, {thFenFrom, thFenTo}, {thMiaoFrom, thMiaoTo}};
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // A part without columns counts as 0. If just one of its columns is 0, GetPosText rejects
        // the pair and the duration fails.
        if (pairs[i][0] == 0 && pairs[i][1] == 0)
            continue; // "00"
        QString text;
        if (GetPosText(line, pairs[i][0], pairs[i][1], text) != 0 || !ReadDigits(text, parts[i]))
            return -1;
    }
    // Widened to 64 bits before multiplying, so that large column values cannot overflow an int
    // ahead of the range test. With thMiaoMultiply 6, minutes "2" and seconds "5" give 120 + 30 =
    // 150.
    const qint64 total = qint64(parts[0]) * 3600 + qint64(parts[1]) * 60 + qint64(parts[2]) * thMiaoMultiply;
    if (total < 0 || total > std::numeric_limits<qint32>::max())
        return -1;
    seconds = total;
    return 0;
}
