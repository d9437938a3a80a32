#pragma once
// Record builders for the exchanges' call-record files, byte for byte as the readers take them:
//   118-byte records: 8..13 start (year − 2000, month, day, hour, minute, second), 14..19 end, 26..33 the
//                     caller and 38..47 the called number as packed digits (high nibble first, filler f),
//                     62..63 the trunk (unsigned 16-bit little-endian); every other byte 0;
//   64-byte records:  text — 5..8 caller, 10 call letter, 10..29 called number (the letter first),
//                     30..33 trunk, 34..43 end date "yyyy-MM-dd", 44..51 end time "HH:mm:ss",
//                     52..59 duration "hh:mm:ss", 60..63 account ("----" for none); bytes 0..4 and 9 blanks.
#include "capture/UPbxHdFileRead.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace pbxfiletest {

// Packed digits of a number: two digits a byte, padded with the filler f.
inline QByteArray Packed(const QByteArray &digits, int bytes)
{
    QByteArray hex = digits;
    hex.append(QByteArray(bytes * 2 - hex.size(), 'f'));
    return QByteArray::fromHex(hex);
}

inline QByteArray Cc08Record(const QByteArray &caller, const QByteArray &called, quint16 trunk, const QDateTime &start,
                             const QDateTime &end)
{
    QByteArray r(TqvHuaWeiCC08File::kRecordSize, '\0');
    const auto put = [&r](int at, const QDateTime &t) {
        r[at] = char(t.date().year() - 2000);
        r[at + 1] = char(t.date().month());
        r[at + 2] = char(t.date().day());
        r[at + 3] = char(t.time().hour());
        r[at + 4] = char(t.time().minute());
        r[at + 5] = char(t.time().second());
    };
    put(8, start);
    put(14, end);
    r.replace(26, 8, Packed(caller, 8));
    r.replace(38, 10, Packed(called, 10));
    qToLittleEndian<quint16>(trunk, r.data() + 62);
    return r;
}

inline QByteArray Field(const QByteArray &text, int width)
{
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), ' '));
    return f;
}

inline QByteArray Tl9000Record(const QByteArray &caller, char letter, const QByteArray &called, const QByteArray &trunk,
                               const QByteArray &endDate, const QByteArray &endTime, const QByteArray &duration,
                               const QByteArray &account = "----")
{
    QByteArray r(5, ' ');
    r += Field(caller, 4);
    r += ' ';
    r += Field(QByteArray(1, letter) + called, 20);
    r += Field(trunk, 4);
    r += Field(endDate, 10);
    r += Field(endTime, 8);
    r += Field(duration, 8);
    r += Field(account, 4);
    return r;
}

inline QDateTime At(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline bool Append(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

} // namespace pbxfiletest
