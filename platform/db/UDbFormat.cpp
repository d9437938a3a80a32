/*
 * Turns numbers and date-times into text by picture strings, rounds numbers on their decimal
 * digits, and converts date-times to and from storage text and day numbers. FormatFloat splits a
 * format into sections, parses the one it needs into a Picture and fills it with digits from
 * RoundDecimal, which RoundTo also uses, so shown and computed values round alike. The date
 * conversions share DayZero as their origin. Unusable input yields an empty text, a zero or an
 * invalid QDateTime instead of an exception, and no result depends on an earlier call.
 */
#include "platform/db/UDbFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <iterator>

namespace dbfmt {

namespace {

// The digits of |value| rounded to `decimals` places, half away from zero, on its 15-digit decimal form.
struct DecimalParts {
    QString intPart;  // without leading zeros ("" for zero)
    QString fracPart; // exactly `decimals` digits
};

DecimalParts RoundDecimal(double value, int decimals)
{
    DecimalParts r;
    value = std::fabs(value);
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value) || value == 0.0) {
        r.fracPart = QString(decimals, QLatin1Char('0'));
        return r;
    }
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(1) + e.mid(2, ePos - 2);
    // The exponent plus one is the count of integer digits: 123.4 has exponent 2 and point 3,
    // while 0.005 has exponent -3 and point -2.
    int point = e.mid(ePos + 1).toInt() + 1; // digits before the decimal point
    const int keep = point + decimals;
    // The first significant digit lies beyond the first dropped place, so nothing can round up:
    // 0.0004 to two decimals has keep -1.
    if (keep < 0) {
        r.fracPart = QString(decimals, QLatin1Char('0'));
        return r;
    }
    if (keep < digits.size()) {
        // The first dropped digit alone decides. With keep 0 no digit is left after the cut, and a
        // round-up goes straight to the prepend below: 0.005 to two decimals becomes "1" with
        // point -1, then "01" after the point.
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            // The carry ran past the first digit, so the number gains a place: 9.99 to one decimal
            // goes from "99" to "00" to "100", with point moving from 1 to 2.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    // Place the decimal point.
    if (point <= 0) {
        digits = QString(-point, QLatin1Char('0')) + digits;
        point = 0;
    }
    // Large numbers or many decimals need more than the 15 digits held; the missing places are
    // filled with zeros.
    while (digits.size() < point + decimals)
        digits.append(QLatin1Char('0'));
    r.intPart = digits.left(point);
    r.fracPart = digits.mid(point, decimals);
    while (r.intPart.startsWith(QLatin1Char('0')))
        r.intPart.remove(0, 1);
    return r;
}

// Cuts at semicolons outside quotes. The quote marks stay in the sections because ParsePicture
// still needs them to tell literal text from placeholders. The result has at least one entry, so
// sections.at(0) is valid even for an empty format.
QStringList SplitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    return sections;
}

// One parsed section. decimals is the number of places to round to, minDecimals the number shown
// even when they are zeros; "0.0#" has 2 and 1, so 1.5 prints as "1.5" and 1.25 as "1.25".
struct Picture {
    QString prefix, suffix;
    int intZeros = 0;
    int decimals = 0;
    int minDecimals = 0;
    bool grouping = false;
    bool hasDigits = false;
    QString literal; // the whole section as literal text (used when it has no digit placeholder)
};

// Collects literal text in pending: what stands before the first placeholder becomes the prefix,
// what remains after the last one the suffix. "#,##0.00" gives grouping, one integer zero and two
// fixed decimals.
Picture ParsePicture(const QString &section)
{
    Picture p;
    bool afterPoint = false;
    bool seenDigit = false;
    QString pending; // literal text seen since the last placeholder
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = section.indexOf(c, i + 1);
            const QString text = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            pending += text;
            p.literal += text;
            // An unclosed quote takes the rest of the section as literal text.
            i = end < 0 ? section.size() : end;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!seenDigit) {
                p.prefix = pending;
                seenDigit = true;
            }
            // Text between two placeholders is dropped from the number; only literal keeps it.
            pending.clear();
            if (afterPoint) {
                ++p.decimals;
                // A later 0 also fixes the places before it: "0.#0" shows two decimals at least.
                if (c == QLatin1Char('0'))
                    p.minDecimals = p.decimals;
            } else if (c == QLatin1Char('0')) {
                ++p.intZeros;
            }
            continue;
        }
        // A point counts as a placeholder, so it ends the prefix even with no digit before it. A
        // second point is literal text.
        if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            if (!seenDigit) {
                p.prefix = pending;
                seenDigit = true;
                pending.clear();
            }
            continue;
        }
        if (c == QLatin1Char(',') && !afterPoint) {
            p.grouping = true;
            continue;
        }
        pending += c;
        p.literal += c;
    }
    p.hasDigits = seenDigit;
    p.suffix = pending;
    return p;
}

// A comma goes in wherever the count of digits still to come is a multiple of three: "1234567"
// gets one with 6 left and one with 3 left, giving "1,234,567".
QString Group(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// withSign is false when the section chosen already stands for the sign or for zero. Zero padding
// comes before grouping, so padded zeros are grouped too.
QString ApplyPicture(const Picture &p, double value, bool withSign)
{
    if (!p.hasDigits)
        return p.literal;
    const DecimalParts parts = RoundDecimal(value, p.decimals);
    QString frac = parts.fracPart;
    while (frac.size() > p.minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString whole = parts.intPart;
    while (whole.size() < p.intZeros)
        whole.prepend(QLatin1Char('0'));
    if (p.grouping)
        whole = Group(whole);
    // Judged on the rounded digits, so that -0.004 under "0.00" prints "0.00" and not "-0.00".
    const bool isZero =
        parts.intPart.isEmpty() && !parts.fracPart.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString out;
    // The minus goes in front of the prefix: "$0.00" shows -5 as "-$5.00".
    if (withSign && value < 0 && !isZero)
        out += QLatin1Char('-');
    out += p.prefix + whole;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    out += p.suffix;
    return out;
}

} // namespace

// Tries plain arithmetic first and falls back to the digits near a half. 2.344 to two decimals
// gives y = 234.4, clear of a half, hence 2.34; 1.005 gives y just under 100.5, within the margin,
// so RoundDecimal decides and returns 1.01.
double RoundTo(double value, int decimals)
{
    // Away from a half unit of the last place kept, the double decides as its 15-digit decimal does: y = |x|·10^d
    // lies within 6e-15·y of that decimal's, so where y's fraction keeps 1e-13·(1 + y) off one half, the whole
    // number nearest to y is the decimal's, and n / 10^d is the double the text of n / 10^d reads. Near a half,
    // the digits decide.
    static constexpr double kPowers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (decimals >= 0 && decimals < int(std::size(kPowers))) {
        const double y = std::fabs(value) * kPowers[decimals];
        // A NaN or an infinity fails the first comparison and so reaches RoundDecimal, which makes
        // it zero.
        if (y < 1e13 && std::fabs(y - std::floor(y) - 0.5) > 1e-13 * (1.0 + y)) {
            const double r = std::floor(y + 0.5) / kPowers[decimals];
            return value < 0 ? -r : r;
        }
    }
    const DecimalParts parts = RoundDecimal(value, decimals);
    QString text = parts.intPart.isEmpty() ? QStringLiteral("0") : parts.intPart;
    if (decimals > 0)
        text += QLatin1Char('.') + parts.fracPart;
    const double r = text.toDouble();
    return value < 0 ? -r : r;
}

// Sections are positive, negative and zero. An empty or absent one falls back to the first, which
// then writes the minus itself.
QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList sections = SplitSections(format);
    const Picture first = ParsePicture(sections.at(0));
    if (sections.size() >= 3 && !sections.at(2).isEmpty()) {
        // Zero is judged after rounding to the first section's decimals: with "0.00;-0.00;none",
        // 0.004 prints "none".
        const DecimalParts parts = RoundDecimal(value, first.decimals);
        const bool zero =
            parts.intPart.isEmpty() && !parts.fracPart.contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (zero)
            return ApplyPicture(ParsePicture(sections.at(2)), 0.0, false);
    }
    // The negative section gets the magnitude and must bring its own sign or brackets:
    // "0.00;(0.00)" shows -5 as "(5.00)".
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return ApplyPicture(ParsePicture(sections.at(1)), -value, false);
    return ApplyPicture(first, value, true);
}

// Walks the format in runs of the same letter, upper and lower case alike, and the run length
// picks the form. Names come from the C locale, so they are English whatever the system language.
QString FormatDateTime(const QString &format, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const QLocale c = QLocale::c();
    // Looked up before the walk because the hour usually stands ahead of its am/pm marker.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("ampm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    // Set by an hour and cleared by the other date and time fields; it makes "m" mean minutes in
    // "hh:mm" but the month in "yyyy-mm". Quoted text and separators leave it alone.
    bool lastWasHour = false;
    const int n = format.size();
    for (int i = 0; i < n;) {
        const QChar ch = format.at(i);
        const QChar lc = ch.toLower();
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const int end = format.indexOf(ch, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && format.at(i + run).toLower() == lc)
            ++run;
        if (lc == QLatin1Char('a')) {
            if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                i += 5;
            } else if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 4;
            } else if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
                i += 3;
            } else {
                // A lone "a" is ordinary text, copied one character at a time so that a marker
                // starting at the next character is still found.
                out += ch;
                ++i;
            }
            continue;
        }
        switch (lc.unicode()) {
        case 'y':
            out += run <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            lastWasHour = false;
            break;
        case 'm':
            if (lastWasHour) {
                out += run >= 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(t.minute());
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
            } else if (run == 3) {
                out += c.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += c.monthName(d.month(), QLocale::LongFormat);
            }
            lastWasHour = false;
            break;
        case 'd':
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
            else if (run == 3)
                out += c.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                out += c.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else
                out += d.toString(QStringLiteral("yyyy-MM-dd"));
            lastWasHour = false;
            break;
        case 'h': {
            int h = t.hour();
            // Midnight and noon both read 12, and 13 reads 1.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run >= 2 ? QString::number(h).rightJustified(2, QLatin1Char('0')) : QString::number(h);
            lastWasHour = true;
            // Advances here because the continue skips the common step at the end of the loop.
            i += run;
            continue;
        }
        case 'n':
            out += run >= 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
                            : QString::number(t.minute());
            lastWasHour = false;
            break;
        case 's':
            out += run >= 2 ? QString::number(t.second()).rightJustified(2, QLatin1Char('0'))
                            : QString::number(t.second());
            lastWasHour = false;
            break;
        case 'z':
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(t.msec());
            lastWasHour = false;
            break;
        case 'c':
            out += d.toString(QStringLiteral("yyyy-MM-dd"));
            // Midnight counts as a date without a time, so only the date is printed.
            if (t != QTime(0, 0))
                out += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
            lastWasHour = false;
            break;
        case 't':
            out += t.toString(run >= 2 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
            lastWasHour = false;
            break;
        case '/':
            out += QString(run, QLatin1Char('-'));
            break;
        default:
            // Separators keep the hour context so that "hh:mm" reads minutes.
            out += format.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

// Fixed-width fields from year to second make stored texts sort in time order; milliseconds are
// dropped. An invalid value gives a null string.
QString DateTimeToStorage(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Day 0 of the day-number form used by OLE dates; 1900-01-01 is day 2.
QDate DayZero()
{
    return QDate(1899, 12, 30);
}

// Accepts a year-first date with an optional time, or a time alone. A trailing Z or offset is
// matched but not applied: "2024-05-01 10:00+08" stays 10:00.
QDateTime ParseDateTimeText(const QString &text)
{
    static const QRegularExpression full(QStringLiteral(
        R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d+))?)?)?\s*(?:Z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d+))?)?\s*$)"));
    auto msecOf = [](const QString &frac) {
        if (frac.isEmpty())
            return 0;
        // Pads or cuts the fraction to three digits: "5" gives 500 ms and "123456" gives 123.
        return QString(frac + QStringLiteral("00")).left(3).toInt();
    };
    QRegularExpressionMatch m = full.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Groups that did not match are empty and convert to 0, so a date alone means midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msecOf(m.captured(7)));
        if (!date.isValid() || !time.isValid())
            return QDateTime();
        return QDateTime(date, time);
    }
    m = timeOnly.match(text);
    if (m.hasMatch()) {
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), msecOf(m.captured(4)));
        if (!time.isValid())
            return QDateTime();
        // A bare time goes on day zero, which makes its day number a pure fraction: "06:00" is
        // 0.25.
        return QDateTime(DayZero(), time);
    }
    return QDateTime();
}

// Whole days from DayZero plus the time as a fraction of a day. 1899-12-29 06:00 is day -1 with
// fraction 0.25, giving -1.25. An invalid value gives 0.0, the same number as midnight of day
// zero.
double DateTimeToDouble(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    const qint64 days = DayZero().daysTo(value.date());
    const double frac = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the fraction counts forward from the (negative) day, as the day-number form has it.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DoubleToDateTime(double days)
{
    if (!std::isfinite(days))
        return QDateTime();
    // Truncating toward zero and taking the fraction's magnitude undoes the form DateTimeToDouble
    // writes: -1.25 splits into day -1 and 0.25, which is 06:00.
    const double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = qRound64(frac * 86400000.0);
    qint64 dayCount = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(DayZero().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

} // namespace dbfmt
