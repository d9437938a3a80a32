/*
 * Turns the data of one call into a fixed-size byte record and back, and appends finished records
 * to a file named after the call's start day. FillPhoneBill stores each value at its offset
 * through the Put helpers, and Read takes it out through the matching Get helpers or a direct
 * integer read, so both must change together with the offsets. The Put helpers write only the
 * bytes a value needs and count on a zero-filled record for the padding. WritePhoneBill takes the
 * day from the record's own start text, so a valid start must have been filled in first.
 */
#include "capture/format/UqvPhoneBill.h"

#include "core/Uqvfilereadwrite.h"
#include "platform/UqvCodePage.h"

#include <QtEndian>
#include <cstring>

namespace {

// Each offset is the previous one plus that field's width, with no alignment gaps: the called
// number at 168 takes 30 bytes, so the area name starts at 198.
enum Offset : int {
    oCaller = 0,
    oUserName = 16,
    oDept = 76,
    oTrunk = 136,
    oAccountFlag = 148,
    oAccount = 152,
    oCalled = 168,
    oAreaName = 198,
    oStart = 258,
    oDuration = 278,
    oCoefficient = 296,
    oCost = 304,
    oCategory = 312,
};

void PutAnsi(TqvPhoneBill &bill, int offset, int width, const QString &text)
{
    // The width limits encoded bytes, not characters, so the text is encoded before it is
    // measured.
    const QByteArray bytes = qvcodepage::Encode(text);
    const int n = std::min<int>(width, static_cast<int>(bytes.size()));
    std::memcpy(bill.Bytes.data() + offset, bytes.constData(), static_cast<std::size_t>(n));
}

void PutUtf16(TqvPhoneBill &bill, int offset, const QString &text)
{
    int n = std::min<int>(30, static_cast<int>(text.size()));
    // A surrogate pair in the 30th and 31st units would lose its second half, so the field then
    // holds 29 units and a zero.
    if (n == 30 && text.at(29).isHighSurrogate())
        n = 29; // never half a character
    for (int i = 0; i < n; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bill.Bytes.data() + offset + 2 * i);
}

void PutInt32(TqvPhoneBill &bill, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bill.Bytes.data() + offset);
}

void PutDouble(TqvPhoneBill &bill, int offset, double value)
{
    // The value passes through an integer of the same size so that its byte order can be fixed;
    // memcpy keeps the exact bits.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, bill.Bytes.data() + offset);
}

QString GetAnsi(const TqvPhoneBill &bill, int offset, int width)
{
    const char *start = reinterpret_cast<const char *>(bill.Bytes.data() + offset);
    // A full field has no NUL, so the search is bounded by the width and cannot run into the next
    // field.
    const int n = static_cast<int>(qstrnlen(start, static_cast<uint>(width)));
    return qvcodepage::Decode(QByteArray(start, n));
}

QString GetUtf16(const TqvPhoneBill &bill, int offset)
{
    QString text;
    for (int i = 0; i < 30; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(bill.Bytes.data() + offset + 2 * i);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

double GetDouble(const TqvPhoneBill &bill, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(bill.Bytes.data() + offset);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// "yyyy-MM-dd HH:mm:ss" only, as the start field is written.
QDateTime ParseStart(const QString &text)
{
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.isValid() ? value : QDateTime();
}

} // namespace

void FillPhoneBill(TqvPhoneBill &bill, const TqvPhoneBillData &data)
{
    PutAnsi(bill, oCaller, 16, data.PhoneNum);
    PutUtf16(bill, oUserName, data.UserName);
    PutUtf16(bill, oDept, data.Dept);
    PutAnsi(bill, oTrunk, 12, data.Trunk);
    PutInt32(bill, oAccountFlag, data.BAccount ? 1 : 0);
    PutAnsi(bill, oAccount, 16, data.Account);
    PutAnsi(bill, oCalled, 30, data.Called);
    PutUtf16(bill, oAreaName, data.AreaName);
    // An invalid start leaves its 20 bytes zero; StartText then gives an empty text, which
    // WritePhoneBill rejects.
    if (data.Start.isValid()) {
        const QDate d = data.Start.date();
        const QTime t = data.Start.time();
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%4i-%02i-%02i %02i:%02i:%02i", d.year(), d.month(), d.day(), t.hour(),
                      t.minute(), t.second());
        // A four-digit year makes exactly 19 characters, and the field's 20th byte stays zero as
        // the terminator.
        std::memcpy(bill.Bytes.data() + oStart, stamp, std::min<std::size_t>(19, std::strlen(stamp)));
    }
    PutAnsi(bill, oDuration, 18, data.DurationText);
    PutDouble(bill, oCoefficient, data.Coefficient);
    PutDouble(bill, oCost, data.Cost);
    PutInt32(bill, oCategory, data.Category);
}

TqvPhoneBill TqvPhoneBill::From(const TqvPhoneBillData &data)
{
    TqvPhoneBill bill;
    FillPhoneBill(bill, data);
    return bill;
}

QString TqvPhoneBill::StartText() const
{
    return GetAnsi(*this, oStart, 20);
}

TqvPhoneBillData TqvPhoneBill::Read() const
{
    TqvPhoneBillData data;
    data.PhoneNum = GetAnsi(*this, oCaller, 16);
    data.UserName = GetUtf16(*this, oUserName);
    data.Dept = GetUtf16(*this, oDept);
    data.Trunk = GetAnsi(*this, oTrunk, 12);
    data.BAccount = qFromLittleEndian<qint32>(Bytes.data() + oAccountFlag) != 0;
    data.Account = GetAnsi(*this, oAccount, 16);
    data.Called = GetAnsi(*this, oCalled, 30);
    data.AreaName = GetUtf16(*this, oAreaName);
    data.Start = ParseStart(StartText());
    data.DurationText = GetAnsi(*this, oDuration, 18);
    data.Coefficient = GetDouble(*this, oCoefficient);
    data.Cost = GetDouble(*this, oCost);
    data.Category = qFromLittleEndian<qint32>(Bytes.data() + oCategory);
    return data;
}

QString PhoneBillFileName(const QString &folder, const QDate &day)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, "D:\calls" and 5 March 2024 give "D:/calls/20240305.dat".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    char name[32];
    std::snprintf(name, sizeof name, "%4i%02i%02i.dat", day.year(), day.month(), day.day());
    return path + QLatin1String(name);
}

bool WritePhoneBill(const QString &folder, const TqvPhoneBill &bill)
{
    // This test comes before the date check, so a bad start raises nothing when no folder is
    // given.
    if (folder.isEmpty())
        return false;
    const QString text = bill.StartText();
    const QDateTime start = ParseStart(text);
    if (!start.isValid())
        throw EqvPhoneBillError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return AppendFileBytes(PhoneBillFileName(folder, start.date()), bill.Bytes.data(), kPhoneBillSize);
}
