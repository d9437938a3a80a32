/*
 * Cuts call record lines into fields that are views, on a quick hand-written road that hands a
 * line to ParseHdLine where local time or the format makes it unsure. Cut drops unprintable
 * characters, goes through CutSep or CutPos, and acts on their Ok, Fail or Slow; the call type
 * comes last because it needs the information id. The field helpers read m_line, and the separator
 * ones also need the bounds CutSep stores in m_fields first. Start, end and duration are worked
 * out from one another when the format lacks one. Stamps do plain day and second arithmetic
 * without a zone.
 */
#include "capture/format/UqvHdView.h"

#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"

#include <algorithm>
#include <limits>
#include <typeinfo>
#include <vector>

namespace {

constexpr qint64 kSecsPerDay = 86400;

bool IsLeap(int y)
{
    // Century years are leap only when divisible by 400: 1900 is not, 2000 is.
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int DaysInMonth(int y, int m)
{
    // The table is indexed with m - 1, so the month must already be known to lie in 1..12.
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// QDate's and QTime's validity for years 1..9999.
bool ValidParts(int y, int mo, int d, int h, int mi, int s)
{
    // The order of the tests matters: the month range is checked before DaysInMonth uses the month
    // as an index, and && stops there for month 0 or 13.
    return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 && h < 24 &&
           mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

QStringView TrimBlanks(QStringView v)
{
    // Everything up to code 32 counts as a blank here, control characters included; TrimSpaces
    // goes by QChar::isSpace instead.
    qsizetype b = 0, e = v.size();
    while (b < e && v[b].unicode() <= 32)
        ++b;
    while (e > b && v[e - 1].unicode() <= 32)
        --e;
    return v.sliced(b, e - b);
}

// qvhdgs::ReadDigits on a view.
bool ReadDigits(QStringView text, int &value)
{
    // Nine digits at most keep the value below 1000000000, so the int sum cannot overflow. Empty
    // text is a failure, not 0, and value is untouched on failure.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
    }
    value = v;
    return true;
}

bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// A run of min..max digits at p; false when there are fewer or more.
bool Digits(QStringView t, qsizetype &p, int min, int max, int &value, int *count = nullptr)
{
    // The scan runs on a copy of the position, so p, value and count change only on success.
    qsizetype q = p;
    int v = 0;
    while (q < t.size() && IsDigit(t[q].unicode())) {
        v = v * 10 + (t[q].unicode() - '0');
        ++q;
        // One digit too many fails the whole run instead of ending it: with max 4, "20245" is
        // refused and not read as 2024 followed by 5. It also bounds v to max + 1 digits.
        if (q - p > max)
            return false;
    }
    if (q - p < min)
        return false;
    if (count)
        *count = static_cast<int>(q - p);
    value = v;
    p = q;
    return true;
}

bool IsCleanChar(char16_t c)
{
    return c == '-' || c == '.' || c == 'f' || c == 'F';
}

// QString::mid(pos) on a view.
QStringView MidOf(QStringView v, qsizetype pos)
{
    // A position past the end gives an empty view and a negative one the whole text; calling
    // sliced with either would break its precondition.
    if (pos > v.size())
        return {};
    if (pos < 0)
        return v;
    return v.sliced(pos);
}

// QString::mid(pos, n) on a view, for 0 <= pos <= size.
QStringView MidOfLen(QStringView v, qsizetype pos, qsizetype n)
{
    // The length is clipped to what is left of the text, so a column range may reach past the end
    // of a short line.
    return v.sliced(pos, std::min(n, v.size() - pos));
}

// QString::left(n) on a view.
QStringView LeftOf(QStringView v, qsizetype n)
{
    // The casts turn a negative n into a huge number, so it returns the whole text and never
    // reaches first with an invalid length.
    if (size_t(n) >= size_t(v.size()))
        return v;
    return v.first(n);
}

QStringView TrimSpaces(QStringView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && v[b].isSpace())
        ++b;
    while (e > b && v[e - 1].isSpace())
        --e;
    return v.sliced(b, e - b);
}

// The stamp `base` moved by `seconds`, when the local offset is the same at both ends (naive arithmetic is
// then what QDateTime::addSecs gives).
bool ShiftPlain(const TqvHdStamp &base, qint64 seconds, TqvHdStamp &out)
{
    int o1 = 0, o2 = 0;
    // Only the two ends are compared. If the zone changed its offset in between and changed back,
    // the changes cancel out and the plain sum still holds.
    const TqvHdStamp moved = base.AddSecs(seconds);
    if (!HdPlainLocalDay(base.Day(), o1) || !HdPlainLocalDay(moved.Day(), o2) || o1 != o2)
        return false;
    out = moved;
    return true;
}

} // namespace

// --- Stamps ---------------------------------------------------------------------------------------------

qint64 HdDaysFromCivil(int y, int m, int d)
{
    // January and February count as months of the previous year, so the year starts in March and a
    // leap day falls at its very end.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day of the March-based year: 1 March gives (153 * 0 + 2) / 5 + 1 - 1 = 0, and 1 January
    // gives (153 * 10 + 2) / 5 = 306.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. For that date era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void HdCivilFromDays(qint64 z, int &year, int &month, int &day)
{
    z += 719468;
    // Integer division rounds toward zero; taking off 146096 first for negative days makes it
    // round down, so doe stays in 0..146096.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // The corrections take out the leap days seen so far, so that the division by 365 gives the
    // year within the era, 0..399, also on the last day of a leap year.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March: 0 is March, 9 is December, 10 and 11 are January and February,
    // which belong to the next calendar year and so add 1 to the year below.
    const qint64 mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

TqvHdStamp TqvHdStamp::FromParts(int year, int month, int day, int hour, int minute, int second)
{
    TqvHdStamp s;
    s.m_secs = HdDaysFromCivil(year, month, day) * kSecsPerDay + hour * 3600 + minute * 60 + second;
    s.m_valid = true;
    return s;
}

TqvHdStamp TqvHdStamp::FromDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    return FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

qint64 TqvHdStamp::Day() const
{
    // Rounds down for times before 1970, so that SecondsOfDay stays in 0..86399. For m_secs = -1
    // this gives day -1 and second 86399; a plain division would give day 0 and second -1.
    return m_secs >= 0 ? m_secs / kSecsPerDay : -((-m_secs + kSecsPerDay - 1) / kSecsPerDay);
}

void TqvHdStamp::Parts(int &year, int &month, int &day) const
{
    HdCivilFromDays(Day(), year, month, day);
}

int TqvHdStamp::DayOfWeek() const
{
    const qint64 d = Day();
    // d % 7 is negative for days before 1970, so 7 is added before the final remainder. Day 0
    // gives (0 + 7 + 3) % 7 + 1 = 4, day -1 gives 3.
    return static_cast<int>(((d % 7) + 7 + 3) % 7) + 1; // 1970-01-01 was a Thursday
}

QDate TqvHdStamp::Date() const
{
    if (!m_valid)
        return {};
    int y = 0, m = 0, d = 0;
    Parts(y, m, d);
    return QDate(y, m, d);
}

QTime TqvHdStamp::Time() const
{
    if (!m_valid)
        return {};
    return QTime::fromMSecsSinceStartOfDay(SecondsOfDay() * 1000);
}

QDateTime TqvHdStamp::ToDateTime() const
{
    if (!m_valid)
        return {};
    return QDateTime(Date(), Time());
}

TqvHdStamp TqvHdStamp::AddSecs(qint64 seconds) const
{
    // The copy keeps the validity flag, so a null stamp stays null whatever is added.
    TqvHdStamp s = *this;
    s.m_secs += seconds;
    return s;
}

void TqvHdStamp::WriteText(char16_t *out) const
{
    int y = 0, mo = 0, d = 0;
    Parts(y, mo, d);
    const int sod = SecondsOfDay();
    const int h = sod / 3600, mi = sod / 60 % 60, s = sod % 60;
    auto two = [&](int at, int v) {
        out[at] = char16_t('0' + v / 10);
        out[at + 1] = char16_t('0' + v % 10);
    };
    // Just the last four digits of the year are written, and no terminating zero follows the 19
    // characters; the caller has to know the length.
    out[0] = char16_t('0' + y / 1000 % 10);
    out[1] = char16_t('0' + y / 100 % 10);
    two(2, y % 100);
    out[4] = '-';
    two(5, mo);
    out[7] = '-';
    two(8, d);
    out[10] = ' ';
    two(11, h);
    out[13] = ':';
    two(14, mi);
    out[16] = ':';
    two(17, s);
}

QString TqvHdStamp::ToText() const
{
    char16_t buf[19];
    WriteText(buf);
    return QString(reinterpret_cast<const QChar *>(buf), 19);
}

bool TqvHdStamp::IsZero() const
{
    // Worked out once: day -25569, or -2209161600 seconds. The validity test is needed because a
    // null stamp is a different case from this value.
    static const qint64 zero = HdDaysFromCivil(1899, 12, 30) * kSecsPerDay;
    return m_valid && m_secs == zero;
}

// Decides whether wall-clock arithmetic on a day agrees with real elapsed time, by probing the
// local zone around that day. Each day is probed once per thread and the answer kept, since
// building five date-times for every line would be slow. When the answer is false, offset is set
// to INT_MIN and must not be used.
bool HdPlainLocalDay(qint64 day, int &offset)
{
    // offset, or INT_MIN for a day the zone changes its offset on (or next to)
    thread_local std::unordered_map<qint64, int> cache;
    const auto it = cache.find(day);
    if (it != cache.end()) {
        offset = it->second;
        return offset != std::numeric_limits<int>::min();
    }
    int y = 0, m = 0, d = 0;
    HdCivilFromDays(day, y, m, d);
    const QDate date(y, m, d);
    int result = std::numeric_limits<int>::min();
    // The probes reach one second before the day and to the first moment after it, so a change
    // exactly at either midnight is noticed as well.
    const QDateTime points[] = {
        QDateTime(date.addDays(-1), QTime(23, 59, 59)),
        QDateTime(date, QTime(0, 0, 0)),
        QDateTime(date, QTime(12, 0, 0)),
        QDateTime(date, QTime(23, 59, 59)),
        QDateTime(date.addDays(1), QTime(0, 0, 0)),
    };
    bool plain = true;
    const int first = points[0].isValid() ? points[0].offsetFromUtc() : 0;
    for (const QDateTime &p : points)
        plain = plain && p.isValid() && p.offsetFromUtc() == first;
    if (plain) {
        // Equal offsets are not enough: the distances in epoch seconds must match the clock too,
        // 43200 to noon, 86399 to the last second and 86400 to the next midnight.
        const qint64 base = points[1].toSecsSinceEpoch();
        plain = points[2].toSecsSinceEpoch() - base == 12 * 3600 && points[3].toSecsSinceEpoch() - base == 86399 &&
                points[0].toSecsSinceEpoch() == base - 1 && points[4].toSecsSinceEpoch() == base + kSecsPerDay;
    }
    if (plain)
        result = first;
    cache.emplace(day, result);
    offset = result;
    return plain;
}

// --- The view -------------------------------------------------------------------------------------------

void TqvHdView::SetDuration(qint64 seconds)
{
    // A negative duration is shown as "00:00:00", while m_thsc keeps the number as given.
    const std::uint64_t s = static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds);
    std::uint64_t hours = s / 3600;
    const int minutes = static_cast<int>((s % 3600) / 60);
    const int secs = static_cast<int>(s % 60);
    m_thsc = seconds;
    char16_t digits[24];
    int n = 0;
    // Digits come out lowest first and are reversed below. The loop runs at least once, so 0 hours
    // gives one '0', and the padding makes it two: 3725 seconds become "01:02:05", 360000 become
    // "100:00:00". Even the largest qint64 needs 22 characters, which fits m_thscText.
    do {
        digits[n++] = char16_t('0' + hours % 10);
        hours /= 10;
    } while (hours);
    if (n < 2)
        digits[n++] = '0';
    int k = 0;
    while (n)
        m_thscText[k++] = digits[--n];
    m_thscText[k++] = ':';
    m_thscText[k++] = char16_t('0' + minutes / 10);
    m_thscText[k++] = char16_t('0' + minutes % 10);
    m_thscText[k++] = ':';
    m_thscText[k++] = char16_t('0' + secs / 10);
    m_thscText[k++] = char16_t('0' + secs % 10);
    m_thscLength = k;
}

TqvFetchedHd TqvHdView::ToRecord() const
{
    // Each text is copied out of its view, so the record stays good after the line is gone or the
    // cutter has moved on.
    TqvFetchedHd r;
    r.m_zj = m_zj.toString();
    r.m_bj = m_bj.toString();
    r.m_trkNum = m_trkNum.toString();
    r.m_zh = m_zh.toString();
    r.m_bZh = m_bZh;
    r.m_infoId = m_infoId.toString();
    r.m_qssj = m_qssj.ToDateTime();
    r.m_zzsj = m_zzsj.ToDateTime();
    r.m_thsc = m_thsc;
    r.m_strThsc = DurationText().toString();
    // Without a call type the record keeps the one its constructor gave it.
    if (m_callType)
        r.m_callType = *m_callType;
    return r;
}

// --- The cutter -----------------------------------------------------------------------------------------

TqvHdLineCutter::TqvHdLineCutter(const ThdgsBase &format) : m_format(format)
{
    // Stands in for lines whose information id finds no usable type. Views point at this member,
    // so their call type is valid only as long as the cutter lives.
    m_defaultType.callType = 0;
    m_defaultType.BCount = true;
    m_defaultType.strMemo = kDefaultCallTypeMemo;
    // Only the two formats themselves take the plain road; anything derived from them reads its own way.
    if (typeid(format) == typeid(ThdgsOfSep)) {
        m_sep = static_cast<const ThdgsOfSep *>(&format);
        // An empty separator cannot mark field bounds, so these formats leave every line to
        // ParseHdLine.
        m_alwaysSlow = m_sep->FieldSeparator.isEmpty();
        // Finding the largest index lets CutSep stop splitting there. Indexes of 0 or below mean
        // no field and do not raise the maximum, which starts at 0.
        for (int n : {m_sep->zjIndex, m_sep->bjIndex, m_sep->trkIndex, m_sep->qsDateTimeIndex, m_sep->zzDateTimeIndex,
                      m_sep->durationIndex, m_sep->zhIndex, m_sep->infoIdIndex})
            m_maxField = std::max(m_maxField, n);
        // Fields are numbered from 1, so one slot more than the largest index is needed; slot 0
        // stays unused.
        m_fields.resize(static_cast<size_t>(m_maxField) + 1);
    } else if (typeid(format) == typeid(ThdgsOfPos)) {
        m_pos = static_cast<const ThdgsOfPos *>(&format);
        // Account patterns go the format's own road.
        m_alwaysSlow = m_pos->BContainZH ||
                       (m_pos->bjLeftFilter == 0 && m_pos->ZhOption.zhInBjLeft == 0 && m_pos->ZhOption.bjContainZhId);
    } else {
        // m_sep and m_pos both stay null here; Cut must test m_alwaysSlow before it chooses
        // between them.
        m_alwaysSlow = true;
    }
}

void TqvHdLineCutter::SetCallType(TqvHdView &view)
{
    // The default is set first, so an unknown id, a format without ids and a kind outside
    // 0..CallKindCount - 1 all end with it.
    view.m_callType = &m_defaultType;
    if (m_format.HasInfoId()) {
        m_infoIdKey = view.m_infoId.toString();
        const TCallTypeItem *item = m_format.CallTypes().FindByInfoId(m_infoIdKey);
        if (item && item->callType >= 0 && item->callType < CallKindCount)
            view.m_callType = item;
    }
}

int TqvHdLineCutter::CutSlow(QStringView line, TqvHdView &view)
{
    // Counted before parsing, so lines that then fail are included.
    ++m_slowLines;
    m_slowLine = line.toString();
    if (ParseHdLine(&m_format, m_slowLine, m_slow) != 0) {
        view = TqvHdView();
        return -1;
    }
    SetHdCallType(m_format, m_slow);
    // The view points into m_slow, which is a member for that reason: a local record would leave
    // the view dangling on return. The next slow line overwrites it.
    view = TqvHdView::Of(m_slow);
    return 0;
}

TqvHdView TqvHdView::Of(const TqvFetchedHd &record)
{
    TqvHdView view;
    view.m_zj = record.m_zj;
    view.m_bj = record.m_bj;
    view.m_trkNum = record.m_trkNum;
    view.m_zh = record.m_zh;
    view.m_infoId = record.m_infoId;
    view.m_bZh = record.m_bZh;
    view.m_qssj = TqvHdStamp::FromDateTime(record.m_qssj);
    view.m_zzsj = TqvHdStamp::FromDateTime(record.m_zzsj);
    // The text is built again from the seconds; the record's own m_strThsc is not read.
    view.SetDuration(record.m_thsc);
    view.m_callType = &record.m_callType;
    return view;
}

int TqvHdLineCutter::Cut(QStringView rawLine, TqvHdView &view)
{
    // The printable characters 32..126 only (KeepPrintable), without a copy when the line has no others.
    QStringView line = rawLine;
    for (QChar c : rawLine) {
        // The first character outside the range starts one filtering pass over the whole line, and
        // the outer loop ends. From then on the fields are views of m_kept, not of the caller's
        // line.
        if (c.unicode() < 32 || c.unicode() > 126) {
            m_kept.clear();
            for (QChar k : rawLine)
                if (k.unicode() >= 32 && k.unicode() <= 126)
                    m_kept += k;
            line = m_kept;
            break;
        }
    }
    // The length is tested after the filtering, so dropped characters do not count toward the
    // limit.
    if (line.isEmpty() || line.size() > kMaxRecordLineLength) {
        view = TqvHdView();
        return -1;
    }
    if (m_alwaysSlow)
        return CutSlow(line, view);
    m_line = line;
    // A view is reused from line to line, and these are the fields the quick road may leave unset.
    // Without the reset, an account code or id of the previous line would show up in this one.
    view.m_zh = {};
    view.m_infoId = {};
    view.m_bZh = false;
    view.m_callType = nullptr;
    const R r = m_sep ? CutSep(line, view) : CutPos(line, view);
    // The line is parsed again from the start, and whatever the quick road had already put into
    // the view is replaced.
    if (r == R::Slow)
        return CutSlow(line, view);
    if (r == R::Fail) {
        view = TqvHdView();
        return -1;
    }
    SetCallType(view);
    return 0;
}

// --- Separator format -----------------------------------------------------------------------------------

QStringView TqvHdLineCutter::SepField(int n) const
{
    // An index that is unset or beyond the split part reads as empty text, the same as a field the
    // line does not have. Callers cannot tell these apart.
    if (n <= 0 || n > m_maxField)
        return {};
    const auto &f = m_fields[static_cast<size_t>(n)];
    if (f.first < 0)
        return {};
    return TrimBlanks(m_line.sliced(f.first, f.second - f.first));
}

TqvHdLineCutter::R TqvHdLineCutter::SepDateTime(int n, TqvHdStamp &stamp) const
{
    // year-month-day [hours:minutes[:seconds[.ms]] [AM|PM]], '/' read as '-'
    const QStringView t = SepField(n);
    auto isDash = [&](qsizetype p) { return p < t.size() && (t[p] == u'-' || t[p] == u'/'); };
    qsizetype p = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, yearDigits = 0;
    // The number of year digits is kept because the century is decided by the length of the text,
    // not by the value: "24" means 2024, while "0024" stays year 24.
    if (!Digits(t, p, 1, 4, year, &yearDigits) || !isDash(p))
        return R::Fail;
    ++p;
    if (!Digits(t, p, 1, 2, month) || !isDash(p))
        return R::Fail;
    ++p;
    if (!Digits(t, p, 1, 2, day))
        return R::Fail;
    if (p < t.size()) {
        const qsizetype blanks = p;
        while (p < t.size() && t[p].isSpace())
            ++p;
        // A time needs at least one blank after the date, and an hour must be followed by minutes:
        // "2024-01-05 10" fails, a date alone is taken as midnight.
        if (p == blanks || !Digits(t, p, 1, 2, hour) || p >= t.size() || t[p] != u':')
            return R::Fail;
        ++p;
        if (!Digits(t, p, 1, 2, minute))
            return R::Fail;
        if (p < t.size() && t[p] == u':') {
            ++p;
            if (!Digits(t, p, 1, 2, second))
                return R::Fail;
            if (p < t.size() && t[p] == u'.') {
                ++p;
                int ms = 0;
                // The fraction is checked for form and then dropped, because a stamp has whole
                // seconds.
                if (!Digits(t, p, 1, 3, ms))
                    return R::Fail;
            }
        }
        while (p < t.size() && t[p].isSpace())
            ++p;
        if (p < t.size()) {
            // After the time and its blanks just the two letters of AM or PM may remain; any other
            // rest makes the line fail.
            if (t.size() - p != 2)
                return R::Fail;
            const char16_t a = t[p].unicode(), m = t[p + 1].unicode();
            const bool pm = a == 'P' || a == 'p';
            if (!(pm || a == 'A' || a == 'a') || !(m == 'M' || m == 'm'))
                return R::Fail;
            // With a mark the hour must be on the 12-hour clock, so "13:00 PM" and "0:30 AM" fail.
            // 3 PM becomes 15, 12 PM stays 12 and 12 AM becomes 0.
            if (hour < 1 || hour > 12)
                return R::Fail;
            if (pm && hour < 12)
                hour += 12;
            else if (!pm && hour == 12)
                hour = 0;
        }
    }
    if (yearDigits <= 2)
        year += 2000;
    if (!ValidParts(year, month, day, hour, minute, second))
        return R::Fail;
    stamp = TqvHdStamp::FromParts(year, month, day, hour, minute, second);
    int offset = 0;
    // The stamp is good at this point, but near a change of offset the line still goes to
    // ParseHdLine, whose reading of skipped or repeated hours decides.
    return HdPlainLocalDay(stamp.Day(), offset) ? R::Ok : R::Slow;
}

TqvHdLineCutter::R TqvHdLineCutter::SepDuration(qint64 &seconds) const
{
    const ThdgsOfSep &f = *m_sep;
    seconds = 0;
    if (f.durationIndex == 0 && f.qsDateTimeIndex == 0 && f.zzDateTimeIndex == 0)
        return R::Fail;
    // Without a duration field the span of the two times is used. If one of them is missing as
    // well, the result is Ok with 0 seconds. SepStart and SepEnd do not call back here, as they
    // need a duration index above 0 to derive anything.
    if (f.durationIndex < 1) {
        if (f.durationIndex == 0 && f.qsDateTimeIndex > 0 && f.zzDateTimeIndex > 0) {
            TqvHdStamp start, end;
            R r = SepStart(start);
            if (r != R::Ok)
                return r;
            if ((r = SepEnd(end)) != R::Ok)
                return r;
            int o1 = 0, o2 = 0;
            // With different offsets the clock difference is not the elapsed time, for example an
            // hour off across a daylight-saving change, so the span is not computed here.
            if (!HdPlainLocalDay(start.Day(), o1) || !HdPlainLocalDay(end.Day(), o2) || o1 != o2)
                return R::Slow;
            const qint64 span = end.Seconds() - start.Seconds();
            // An end before the start fails the line instead of counting as zero.
            if (span < 0 || span > std::numeric_limits<qint32>::max())
                return R::Fail;
            seconds = span;
        }
        return R::Ok;
    }
    const QStringView text = SepField(f.durationIndex);
    int h = 0, m = 0, s = 0;
    qint64 total = 0;
    // Format 0 is plain seconds, 1 is minutes:seconds and 2 is hours:minutes:seconds. Parts may
    // exceed 59: "75:30" in format 1 gives 75 * 60 + 30 = 4530. An extra colon fails, since
    // ReadDigits refuses it.
    switch (f.durationFmtId) {
    case 0:
        if (!ReadDigits(text, s))
            return R::Fail;
        total = s;
        break;
    case 1: {
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0 || !ReadDigits(text.first(colon), m) || !ReadDigits(text.sliced(colon + 1), s))
            return R::Fail;
        total = qint64(m) * 60 + s;
        break;
    }
    case 2: {
        const qsizetype first = text.indexOf(u':');
        const qsizetype second = first < 0 ? -1 : text.indexOf(u':', first + 1);
        if (first < 0 || second < 0 || !ReadDigits(text.first(first), h) ||
            !ReadDigits(text.sliced(first + 1, second - first - 1), m) || !ReadDigits(text.sliced(second + 1), s))
            return R::Fail;
        total = qint64(h) * 3600 + qint64(m) * 60 + s;
        break;
    }
    default:
        return R::Ok; // no duration
    }
    // The sum is made in 64 bits, as nine-digit hours would overflow an int; anything above
    // 2147483647 seconds is then refused.
    if (total < 0 || total > std::numeric_limits<qint32>::max())
        return R::Fail;
    seconds = total;
    return R::Ok;
}

TqvHdLineCutter::R TqvHdLineCutter::SepStart(TqvHdStamp &stamp) const
{
    const ThdgsOfSep &f = *m_sep;
    stamp = TqvHdStamp();
    // The start is the end less the duration: 10:05:00 with 300 seconds gives 10:00:00. SepEnd
    // then reads its own field, because it derives only when the start index is above 0, so the
    // two cannot call each other endlessly.
    if (f.qsDateTimeIndex == 0 && f.durationIndex > 0 && f.zzDateTimeIndex > 0) {
        qint64 seconds = 0;
        TqvHdStamp end;
        R r = SepDuration(seconds);
        if (r != R::Ok)
            return r;
        if ((r = SepEnd(end)) != R::Ok)
            return r;
        return ShiftPlain(end, -seconds, stamp) ? R::Ok : R::Slow;
    }
    if (f.qsDateTimeIndex == 0 && f.zzDateTimeIndex == 0)
        return R::Fail;
    // A negative index yields Ok with a null stamp; CutSep is the one that refuses a record
    // without a start.
    if (f.qsDateTimeIndex <= 0)
        return R::Ok;
    return SepDateTime(f.qsDateTimeIndex, stamp);
}

TqvHdLineCutter::R TqvHdLineCutter::SepEnd(TqvHdStamp &stamp) const
{
    const ThdgsOfSep &f = *m_sep;
    stamp = TqvHdStamp();
    if (f.qsDateTimeIndex == 0 && f.zzDateTimeIndex == 0)
        return R::Fail;
    // The mirror case of SepStart: start plus duration. SepStart reads its field directly here,
    // since the start index is above 0.
    if (f.qsDateTimeIndex > 0 && f.durationIndex > 0 && f.zzDateTimeIndex == 0) {
        TqvHdStamp start;
        qint64 seconds = 0;
        R r = SepStart(start);
        if (r != R::Ok)
            return r;
        if ((r = SepDuration(seconds)) != R::Ok)
            return r;
        return ShiftPlain(start, seconds, stamp) ? R::Ok : R::Slow;
    }
    // The end may stay null with Ok; CutSep then fills it from start and duration.
    if (f.zzDateTimeIndex <= 0)
        return R::Ok;
    return SepDateTime(f.zzDateTimeIndex, stamp);
}

TqvHdLineCutter::R TqvHdLineCutter::CutSep(QStringView line, TqvHdView &view)
{
    const ThdgsOfSep &f = *m_sep;
    // Field n is the text before the n-th separator.
    const QStringView sep = f.FieldSeparator;
    qsizetype pos = 0;
    for (int i = 1; i <= m_maxField; ++i) {
        qsizetype found = -1;
        if (pos >= 0) {
            // A one-character separator, compared directly in a simple loop; longer ones use
            // indexOf.
            if (sep.size() == 1) {
                const char16_t c = sep[0].unicode();
                for (qsizetype k = pos; k < line.size(); ++k)
                    if (line[k].unicode() == c) {
                        found = k;
                        break;
                    }
            } else {
                found = line.indexOf(sep, pos);
            }
        }
        // Once a separator is missing, pos = -1 marks all later fields as absent too. A last field
        // without a closing separator therefore reads as empty.
        if (found < 0) {
            m_fields[static_cast<size_t>(i)] = {-1, -1};
            pos = -1;
        } else {
            // The bounds are start and one past the end. For "101|9123|" split at '|', field 1 is
            // {0, 3} and field 2 is {4, 8}.
            m_fields[static_cast<size_t>(i)] = {pos, found};
            pos = found + sep.size();
        }
    }
    if (f.zjIndex == 0)
        return R::Fail;
    view.m_zj = SepField(f.zjIndex);
    view.m_trkNum = SepField(f.trkIndex);
    view.m_bj = SepField(f.bjIndex);
    if (f.HasInfoId())
        view.m_infoId = SepField(f.infoIdIndex);
    if (f.BContainZH) {
        const QStringView code = SepField(f.zhIndex);
        // The account flag is set only when the field has text, so m_bZh and a non-empty m_zh go
        // together.
        if (!code.isEmpty()) {
            view.m_bZh = true;
            view.m_zh = code;
        }
    }
    qint64 seconds = 0;
    R r = SepStart(view.m_qssj);
    if (r != R::Ok)
        return r;
    if ((r = SepEnd(view.m_zzsj)) != R::Ok)
        return r;
    if ((r = SepDuration(seconds)) != R::Ok)
        return r;
    // A record needs a start that is neither null nor day zero. The end is looser: when null it is
    // filled in below, and with 0 seconds it equals the start.
    if (view.m_qssj.IsNull() || view.m_qssj.IsZero() || seconds < 0)
        return R::Fail;
    if (view.m_zzsj.IsNull() && !ShiftPlain(view.m_qssj, seconds, view.m_zzsj))
        return R::Slow;
    view.SetDuration(seconds);
    return R::Ok;
}

// --- Fixed-position format ------------------------------------------------------------------------------

namespace {

// ThdgsOfPos::GetPosText on a view: false (empty text) for columns that are none.
bool PosText(QStringView line, int from, int to, QStringView &text)
{
    text = {};
    if (from <= 0 || to <= 0 || to < from)
        return false;
    // Columns count from 1 and include both ends. Columns 5 to 8 of a six-character line give its
    // last two characters; a range wholly past the end gives empty text but still true, as the
    // columns themselves are valid.
    if (from <= line.size())
        text = TrimBlanks(MidOfLen(line, from - 1, to - from + 1));
    return true;
}

} // namespace

bool TqvHdLineCutter::PosNumber(int from, int to, QString &own, QStringView &text) const
{
    QStringView t;
    if (!PosText(m_line, from, to, t)) {
        text = {};
        return false;
    }
    // Every '-', '.', 'f' and 'F' becomes a blank, then blanks are trimmed at both ends.
    qsizetype b = 0, e = t.size();
    while (b < e && (IsCleanChar(t[b].unicode()) || t[b].isSpace()))
        ++b;
    while (e > b && (IsCleanChar(t[e - 1].unicode()) || t[e - 1].isSpace()))
        --e;
    const QStringView kept = t.sliced(b, e - b);
    // Cleaning at the ends just narrows the view; a copy is needed only for a character inside.
    // "-1234" stays a view of "1234", while "12-34" becomes "12 34" in own.
    bool inner = false;
    for (QChar c : kept)
        inner = inner || IsCleanChar(c.unicode());
    if (!inner) {
        text = kept;
        return true;
    }
    own = kept.toString();
    for (QChar &c : own)
        if (IsCleanChar(c.unicode()))
            c = QLatin1Char(' ');
    // The view now depends on own, so caller and called number each get a buffer of their own;
    // sharing one would let the second overwrite the first.
    text = own;
    return true;
}

TqvHdLineCutter::R TqvHdLineCutter::PosTime(bool start, TqvHdStamp &stamp) const
{
    const ThdgsOfPos &f = *m_pos;
    // Order is year, month, day, hour, minute, second; the loop below relies on it, with index 0
    // for the century and 3 for the AM/PM mark.
    const int cols[6][2] = {
        {start ? f.qsNianFrom : f.zzNianFrom, start ? f.qsNianTo : f.zzNianTo},
        {start ? f.qsYueFrom : f.zzYueFrom, start ? f.qsYueTo : f.zzYueTo},
        {start ? f.qsRiFrom : f.zzRiFrom, start ? f.qsRiTo : f.zzRiTo},
        {start ? f.qsShiFrom : f.zzShiFrom, start ? f.qsShiTo : f.zzShiTo},
        {start ? f.qsFenFrom : f.zzFenFrom, start ? f.qsFenTo : f.zzFenTo},
        {start ? f.qsMiaoFrom : f.zzMiaoFrom, start ? f.qsMiaoTo : f.zzMiaoTo},
    };
    const int amPm[2] = {start ? f.qsAmPmFrom : f.zzAmPmFrom, start ? f.qsAmPmTo : f.zzAmPmTo};
    int parts[6];
    for (int i = 0; i < 6; ++i) {
        const int from = cols[i][0], to = cols[i][1];
        // A part without columns is taken from the clock. For the year of the end one zero bound
        // is enough, for all other parts both must be zero; a half-set pair there fails in
        // PosText.
        const bool fromClock = i == 0 && !start ? (from == 0 || to == 0) : (from == 0 && to == 0);
        if (fromClock)
            return R::Slow; // a part from the workstation clock
        QStringView text;
        if (!PosText(m_line, from, to, text) || !ReadDigits(text, parts[i]))
            return R::Fail;
        if (i == 0 && parts[0] < 99)
            parts[0] += 2000;
        if (i == 3 && amPm[0] != 0 && amPm[1] != 0) {
            QStringView mark;
            if (!PosText(m_line, amPm[0], amPm[1], mark))
                return R::Fail;
            mark = TrimSpaces(mark);
            // PM lifts hours below 12, so 3 becomes 15 and 12 stays 12.
            if (mark.size() == 2 && (mark[0] == u'P' || mark[0] == u'p') && (mark[1] == u'M' || mark[1] == u'm') &&
                parts[3] < 12)
                parts[3] += 12;
        }
    }
    // Checked after all parts are read, since the limit of the day depends on year and month and
    // FromParts does no checking.
    if (!ValidParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]))
        return R::Fail;
    stamp = TqvHdStamp::FromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    int offset = 0;
    return HdPlainLocalDay(stamp.Day(), offset) ? R::Ok : R::Slow;
}

TqvHdLineCutter::R TqvHdLineCutter::PosStart(TqvHdStamp &stamp) const
{
    const ThdgsOfPos &f = *m_pos;
    stamp = TqvHdStamp();
    if (!f.BContainHDQSSJ && !f.BContainHDZZSJ)
        return R::Fail;
    // Derived from the end less the duration. This cannot loop: at least one time is present here,
    // so PosEnd reads its columns, and PosDuration reads its own because not both times are given.
    if (!f.BContainHDQSSJ) {
        TqvHdStamp end;
        qint64 seconds = 0;
        R r = PosEnd(end);
        if (r != R::Ok)
            return r;
        if ((r = PosDuration(seconds)) != R::Ok)
            return r;
        return ShiftPlain(end, -seconds, stamp) ? R::Ok : R::Slow;
    }
    return PosTime(true, stamp);
}

TqvHdLineCutter::R TqvHdLineCutter::PosEnd(TqvHdStamp &stamp) const
{
    const ThdgsOfPos &f = *m_pos;
    stamp = TqvHdStamp();
    if (!f.BContainHDQSSJ && !f.BContainHDZZSJ)
        return R::Fail;
    // Derived from the start plus the duration, with the start read straight from its columns.
    if (!f.BContainHDZZSJ) {
        TqvHdStamp start;
        qint64 seconds = 0;
        R r = PosStart(start);
        if (r != R::Ok)
            return r;
        if ((r = PosDuration(seconds)) != R::Ok)
            return r;
        return ShiftPlain(start, seconds, stamp) ? R::Ok : R::Slow;
    }
    return PosTime(false, stamp);
}

TqvHdLineCutter::R TqvHdLineCutter::PosDuration(qint64 &seconds) const
{
    const ThdgsOfPos &f = *m_pos;
    seconds = 0;
    // When the format has both times, their difference is the duration and any duration columns
    // are ignored.
    if (f.BContainHDQSSJ && f.BContainHDZZSJ) {
        TqvHdStamp start, end;
        R r = PosStart(start);
        if (r != R::Ok)
            return r;
        if ((r = PosEnd(end)) != R::Ok)
            return r;
        int o1 = 0, o2 = 0;
        if (!HdPlainLocalDay(start.Day(), o1) || !HdPlainLocalDay(end.Day(), o2) || o1 != o2)
            return R::Slow;
        const qint64 span = end.Seconds() - start.Seconds();
        if (span < 0 || span > std::numeric_limits<qint32>::max())
            return R::Fail;
        seconds = span;
        return R::Ok;
    }
    const int pairs[3][2] = {{f.thShiFrom, f.thShiTo}, {f.thFenFrom, f.thFenTo}, {f.thMiaoFrom, f.thMiaoTo}};
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // A part without columns counts as 0, but one whose columns are set and blank fails, as
        // ReadDigits refuses empty text.
        if (pairs[i][0] == 0 && pairs[i][1] == 0)
            continue;
        QStringView text;
        if (!PosText(m_line, pairs[i][0], pairs[i][1], text) || !ReadDigits(text, parts[i]))
            return R::Fail;
    }
    // The last part is scaled by the format's factor: 2 minutes and a value of 5 with factor 6
    // give 120 + 30 = 150 seconds.
    const qint64 total = qint64(parts[0]) * 3600 + qint64(parts[1]) * 60 + qint64(parts[2]) * f.thMiaoMultiply;
    if (total < 0 || total > std::numeric_limits<qint32>::max())
        return R::Fail;
    seconds = total;
    return R::Ok;
}

TqvHdLineCutter::R TqvHdLineCutter::CutPos(QStringView line, TqvHdView &view)
{
    // Formats with account codes have gone to CutSlow before this, so m_zh and m_bZh keep the
    // empty values set in Cut.
    const ThdgsOfPos &f = *m_pos;
    if (!PosNumber(f.zjFrom, f.zjTo, m_zjOwn, view.m_zj))
        return R::Fail;
    // Missing trunk columns just leave the trunk empty, while missing caller or called columns
    // fail the line.
    if (!PosText(line, f.trkFrom, f.trkTo, view.m_trkNum))
        view.m_trkNum = {};
    QStringView called;
    if (!PosNumber(f.bjFrom, f.bjTo, m_bjOwn, called))
        return R::Fail;
    if (f.HasInfoId()) {
        if (f.infoIdFrom != 0 && f.infoIdTo != 0) {
            if (!PosText(line, f.infoIdFrom, f.infoIdTo, view.m_infoId))
                return R::Fail;
        } else if (f.bjLeftFilter != 0) {
            // Taken while the called number is still whole, because the same characters are cut
            // off further down. With a filter of 3, "12345678" gives the id "123" and the called
            // number "45678".
            view.m_infoId = TrimSpaces(LeftOf(called, f.bjLeftFilter));
        }
    }
    qint64 seconds = 0;
    R r = PosStart(view.m_qssj);
    if (r != R::Ok)
        return r;
    if ((r = PosEnd(view.m_zzsj)) != R::Ok)
        return r;
    if ((r = PosDuration(seconds)) != R::Ok)
        return r;
    if (view.m_qssj.IsNull() || view.m_qssj.IsZero() || seconds < 0)
        return R::Fail;
    if (view.m_zzsj.IsNull() && !ShiftPlain(view.m_qssj, seconds, view.m_zzsj))
        return R::Slow;
    // The called number loses its prefix.
    if (f.bjLeftFilter != 0)
        called = MidOf(called, f.bjLeftFilter);
    else if (f.ZhOption.zhInBjLeft != 0)
        called = MidOf(called, f.ZhOption.zhInBjLeft);
    // If the prefix is longer than the number, MidOf gives an empty called number, and the record
    // is still accepted.
    view.m_bj = called;
    view.SetDuration(seconds);
    return R::Ok;
}
