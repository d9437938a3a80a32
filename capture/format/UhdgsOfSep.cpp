/*
 * Takes the fields of a call out of one text line by counting occurrences of a separator, and
 * keeps the layout that says which position holds which field. One table of names and members
 * drives saving, loading and checking that layout, after the base class has handled its own
 * values. The getters hand an index to GetSepField and convert the text it returns. Start, end and
 * duration also call each other: when two have a position and the third has none, the third is
 * computed, under conditions that exclude each other, so the calls cannot loop.
 */
#include "capture/format/UhdgsOfSep.h"

#include <QRegularExpression>
#include <limits>

using qvhdgs::ReadDigits;
using qvhdgs::TrimBlanks;

namespace {

// Ties a stored name to the member it fills. A new index needs a row in kSepFields, or it is
// neither stored nor range-checked.
struct SepIntField {
    // Used as registry value name and as ini key, so renaming it makes layouts stored earlier load
    // as 0.
    const char *name;
    int ThdgsOfSep::*member;
};

// In the order they are stored, after FieldSeparator.
const SepIntField kSepFields[] = {
    {"zjIndex", &ThdgsOfSep::zjIndex},
    {"bjIndex", &ThdgsOfSep::bjIndex},
    {"trkIndex", &ThdgsOfSep::trkIndex},
    {"qsDateTimeIndex", &ThdgsOfSep::qsDateTimeIndex},
    {"qsDateTimeFmtId", &ThdgsOfSep::qsDateTimeFmtId},
    {"zzDateTimeIndex", &ThdgsOfSep::zzDateTimeIndex},
    {"zzDateTimeFmtId", &ThdgsOfSep::zzDateTimeFmtId},
    {"durationIndex", &ThdgsOfSep::durationIndex},
    {"durationFmtId", &ThdgsOfSep::durationFmtId},
    {"zhIndex", &ThdgsOfSep::zhIndex},
    {"infoIdIndex", &ThdgsOfSep::infoIdIndex},
};

// Accepts 0 to 2147483647 and leaves seconds untouched otherwise. Callers multiply in 64 bits
// first, so a huge field is refused instead of wrapping: 600000 hours would be 2160000000 seconds.
bool ToSeconds(qint64 total, qint64 &seconds)
{
    if (total < 0 || total > std::numeric_limits<qint32>::max())
        return false;
    seconds = total;
    return true;
}

} // namespace

void ListDateTimeFormats(QStringList *list)
{
    if (list)
        *list << QStringLiteral("年-月-日 时:分:秒");
}

// The order matches the cases on durationFmtId in GetDuration; list, switch and
// kDurationFormatCount must change together.
void ListDurationFormats(QStringList *list)
{
    if (list)
        *list << QStringLiteral("只含秒") << QStringLiteral("分:秒") << QStringLiteral("时:分:秒");
}

ThdgsOfSep::ThdgsOfSep(const QString &keyPath) : ThdgsBase(keyPath)
{
    HdFieldExtractStyle = hesBySeparator;
    // Virtual calls in a constructor stop at this class, so a derived class's override would not
    // run here; the qualified name makes that plain.
    ThdgsOfSep::LoadFromRegistry();
}

// --- Stores ---------------------------------------------------------------------------------------------

bool ThdgsOfSep::SaveToRegistry()
{
    // Filled in before the base save, so the base already sees the default name. The member itself
    // changes; SaveToLibrary has no such step.
    if (MachineName.isEmpty())
        MachineName = kDefaultHdgsName;
    if (!ThdgsBase::SaveToRegistry())
        return false;
    try {
        TRegistry &r = Registry();
        r.WriteString(QStringLiteral("FieldSeparator"), FieldSeparator);
        for (const SepIntField &f : kSepFields)
            r.WriteInteger(QLatin1String(f.name), this->*f.member);
        return true;
    } catch (const Exception &e) {
        SetLastError(e.Message());
    }
    return false;
}

void ThdgsOfSep::LoadFromRegistry()
{
    ThdgsBase::LoadFromRegistry();
    // Set again after the base load, so the object ends up as the separator format whatever the
    // base left there.
    HdFieldExtractStyle = hesBySeparator;
    TRegistry &r = Registry();
    FieldSeparator = r.ValueExists(QStringLiteral("FieldSeparator")) ? r.ReadString(QStringLiteral("FieldSeparator"))
                                                                     : QStringLiteral(",");
    for (const SepIntField &f : kSepFields)
        this->*f.member = r.ValueExists(QLatin1String(f.name)) ? r.ReadInteger(QLatin1String(f.name)) : 0;
}

bool ThdgsOfSep::SaveToLibrary(const QString &section)
{
    // A blank section is refused before the base writes anything. The trim serves this test only;
    // the name is passed on as given.
    if (section.trimmed().isEmpty())
        return false;
    if (!ThdgsBase::SaveToLibrary(section))
        return false;
    try {
        TIniFile &ini = Library();
        ini.WriteString(section, QStringLiteral("FieldSeparator"), FieldSeparator);
        for (const SepIntField &f : kSepFields)
            ini.WriteInteger(section, QLatin1String(f.name), this->*f.member);
        return true;
    } catch (const Exception &e) {
        SetLastError(e.Message());
    }
    return false;
}

// Does not force HdFieldExtractStyle as the registry load does; Validate reports any other style.
bool ThdgsOfSep::LoadFromLibrary(const QString &section)
{
    if (section.trimmed().isEmpty())
        return false;
    if (!ThdgsBase::LoadFromLibrary(section))
        return false;
    try {
        TIniFile &ini = Library();
        FieldSeparator = ini.ReadString(section, QStringLiteral("FieldSeparator"), QStringLiteral(","));
        for (const SepIntField &f : kSepFields)
            this->*f.member = ini.ReadInteger(section, QLatin1String(f.name), 0);
        return true;
    } catch (const Exception &e) {
        SetLastError(e.Message());
    }
    return false;
}

// Returns the first problem found, or an empty text: each later check runs only while e is still
// empty.
QString ThdgsOfSep::Validate() const
{
    QString e = ThdgsBase::Validate();
    if (e.isEmpty())
        e = qvhdgs::CheckRange("HdFieldExtractStyle", HdFieldExtractStyle, hesBySeparator, hesBySeparator);
    if (e.isEmpty())
        e = qvhdgs::CheckText("FieldSeparator", FieldSeparator, 16, false);
    for (const SepIntField &f : kSepFields) {
        if (!e.isEmpty())
            break;
        const QLatin1String name(f.name);
        // Format ids end at their count minus one: 0 for both date formats, 2 for the duration.
        // The rest are positions; a separator takes at least one character, so a position beyond
        // the line's length could never be found. These names must match kSepFields, or a format
        // id gets the wide limit.
        const int max = name == QLatin1String("qsDateTimeFmtId") || name == QLatin1String("zzDateTimeFmtId")
                            ? kDateTimeFormatCount - 1
                        : name == QLatin1String("durationFmtId") ? kDurationFormatCount - 1
                                                                 : kMaxRecordLineLength;
        e = qvhdgs::CheckRange(f.name, this->*f.member, 0, max);
    }
    return e;
}

// --- Readers --------------------------------------------------------------------------------------------

int ThdgsOfSep::GetSepField(const QString &line, int n, QString &text, const QString &separator)
{
    text.clear();
    if (n <= 0 || separator.isEmpty())
        return 0;
    qsizetype pos = 0;
    // Neighbouring separators are not merged, so empty fields keep their place. In "801,,5551,"
    // with a comma, n = 3 finds separators at 3, 4 and 9 and takes characters 5 to 8, "5551"; n =
    // 4 finds none and text stays empty.
    for (int i = 1; i <= n; ++i) {
        const qsizetype found = line.indexOf(separator, pos);
        if (found < 0)
            return 0;
        if (i == n) {
            text = TrimBlanks(line.mid(pos, found - pos));
            return 0;
        }
        // Adding the full size keeps the rest of a longer separator such as "||" out of the next
        // field.
        pos = found + separator.size();
    }
    return 0;
}

bool ThdgsOfSep::ReadDateTimeField(const QString &text, QDateTime &value)
{
    // A clock part needs hours and minutes. A fraction after the seconds is matched but not
    // captured, so it is dropped.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})("
                                                        "?::(\\d{1,2})(?:\\.\\d{1,3})?)?(?:\\s*([AaPp][Mm]))?)?$"));
    QString t = TrimBlanks(text);
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return false;
    // One or two digits mean 2000 to 2099: "24/3/5" is 2024-03-05. A three-digit year stands as
    // written.
    int year = m.captured(1).toInt();
    if (m.captured(1).size() <= 2)
        year += 2000;
    int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QString mark = m.captured(7).toUpper();
    // With a mark the hour must be 1 to 12: 12:30 AM becomes 00:30, 1:05 PM becomes 13:05, and
    // 13:05 PM is refused.
    if (!mark.isEmpty()) {
        if (hour < 1 || hour > 12)
            return false;
        if (mark == QLatin1String("PM") && hour < 12)
            hour += 12;
        else if (mark == QLatin1String("AM") && hour == 12)
            hour = 0;
    }
    // The pattern limits only digit counts, so 2024-02-30 gets this far and is rejected by QDate.
    // value is assigned after the last check, so on false the caller keeps what it had.
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    const QTime clock(hour, minute, second);
    if (year < 1 || !date.isValid() || !clock.isValid())
        return false;
    const QDateTime result(date, clock);
    if (!result.isValid())
        return false;
    value = result;
    return true;
}

// An unset position is an error here, unlike in the other text getters. A set position that finds
// nothing still gives 0, so callers must look at the text.
int ThdgsOfSep::GetCaller(const QString &line, QString &text) const
{
    text.clear();
    if (zjIndex == 0)
        return -1;
    return GetSepField(line, zjIndex, text, FieldSeparator);
}

int ThdgsOfSep::GetTrunk(const QString &line, QString &text) const
{
    return GetSepField(line, trkIndex > 0 ? trkIndex : 0, text, FieldSeparator);
}

int ThdgsOfSep::GetCalled(const QString &line, QString &text) const
{
    return GetSepField(line, bjIndex > 0 ? bjIndex : 0, text, FieldSeparator);
}

int ThdgsOfSep::GetAccount(const QString &line, QString &text) const
{
    return GetSepField(line, zhIndex > 0 ? zhIndex : 0, text, FieldSeparator);
}

int ThdgsOfSep::GetInfoId(const QString &line, QString &text) const
{
    return GetSepField(line, infoIdIndex > 0 ? infoIdIndex : 0, text, FieldSeparator);
}

// GetAccount's result says nothing, as GetSepField returns 0 on every path; the trimmed text
// decides, so a field of blanks is no account call.
int ThdgsOfSep::IsAccountCall(const QString &line, bool &isAccount) const
{
    QString code;
    GetAccount(line, code);
    isAccount = !code.isEmpty();
    return 0;
}

int ThdgsOfSep::GetStartTime(const QString &line, QDateTime &time) const
{
    time = QDateTime();
    // The start is the end minus the duration: 10:05:00 and 90 seconds give 10:03:30. Both helpers
    // read their own fields in this setup.
    if (qsDateTimeIndex == 0 && durationIndex > 0 && zzDateTimeIndex > 0) {
        qint64 seconds = 0;
        QDateTime end;
        if (GetDuration(line, seconds) != 0 || GetEndTime(line, end) != 0)
            return -1;
        time = end.addSecs(-seconds);
        return 0;
    }
    if (qsDateTimeIndex == 0 && zzDateTimeIndex == 0)
        return -1;
    if (qsDateTimeIndex <= 0)
        return 0; // no start: the record then has none
    QString text;
    GetSepField(line, qsDateTimeIndex, text, FieldSeparator);
    // A configured but unreadable field gives -1, while an unconfigured start gives 0 with an
    // invalid time.
    return ReadDateTimeField(text, time) ? 0 : -1;
}

int ThdgsOfSep::GetEndTime(const QString &line, QDateTime &time) const
{
    time = QDateTime();
    if (qsDateTimeIndex == 0 && zzDateTimeIndex == 0)
        return -1;
    // The mirror case: start 10:03:30 plus 90 seconds gives 10:05:00.
    if (qsDateTimeIndex > 0 && durationIndex > 0 && zzDateTimeIndex == 0) {
        QDateTime start;
        qint64 seconds = 0;
        if (GetStartTime(line, start) != 0 || GetDuration(line, seconds) != 0)
            return -1;
        time = start.addSecs(seconds);
        return 0;
    }
    if (zzDateTimeIndex <= 0)
        return 0; // no end: derived from the start and the duration by the line parser
    QString text;
    GetSepField(line, zzDateTimeIndex, text, FieldSeparator);
    return ReadDateTimeField(text, time) ? 0 : -1;
}

int ThdgsOfSep::GetDuration(const QString &line, qint64 &seconds) const
{
    seconds = 0;
    if (durationIndex == 0 && qsDateTimeIndex == 0 && zzDateTimeIndex == 0)
        return -1;
    if (durationIndex < 1) {
        if (durationIndex == 0 && qsDateTimeIndex > 0 && zzDateTimeIndex > 0) {
            QDateTime start, end;
            if (GetStartTime(line, start) != 0 || GetEndTime(line, end) != 0)
                return -1;
            // secsTo is negative when the end lies before the start; ToSeconds refuses that, so
            // the result is -1.
            return ToSeconds(start.secsTo(end), seconds) ? 0 : -1;
        }
        return 0; // no duration
    }
    QString text;
    GetSepField(line, durationIndex, text, FieldSeparator);
    int h = 0, m = 0, s = 0;
    switch (durationFmtId) {
    case 0:
        if (!ReadDigits(text, s))
            return -1;
        return ToSeconds(s, seconds) ? 0 : -1;
    // "3:25" splits into 3 and 25 and gives 205.
    case 1: {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0 || !ReadDigits(text.left(colon), m) || !ReadDigits(text.mid(colon + 1), s))
            return -1;
        return ToSeconds(qint64(m) * 60 + s, seconds) ? 0 : -1;
    }
    // "1:02:03" gives 3600 + 120 + 3 = 3723; a text with fewer than two colons is refused.
    case 2: {
        const qsizetype first = text.indexOf(QLatin1Char(':'));
        const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(':'), first + 1);
        if (first < 0 || second < 0 || !ReadDigits(text.left(first), h) ||
            !ReadDigits(text.mid(first + 1, second - first - 1), m) || !ReadDigits(text.mid(second + 1), s))
            return -1;
        return ToSeconds(qint64(h) * 3600 + qint64(m) * 60 + s, seconds) ? 0 : -1;
    }
    default:
        return 0; // no duration
    }
}
