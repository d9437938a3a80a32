#pragma once
// The daily call-record files: every rated call as one fixed 320-byte record, appended to the file of the
// call's start day ("yyyyMMdd.dat") in the configured folder, so that other programs can pick the calls up
// without database access. No header; little-endian; every byte no field writes is zero.
//
//   offset width field
//     0     16  caller (ANSI)                     148    4  account-call flag (int32, 1/0)
//    16     60  user name (30 UTF-16 units)       152   16  account code (ANSI)
//    76     60  department (30 UTF-16 units)      168   30  called number (ANSI)
//   136     12  trunk (ANSI)                      198   60  area name (30 UTF-16 units)
//   258     20  start "%4i-%02i-%02i %02i:%02i:%02i" and a NUL
//   278     18  duration text "hh:mm:ss" (ANSI)   296    8  coefficient (IEEE double)
//   304      8  cost (IEEE double)                312    4  category (int32 0..7)
//   316      4  reserved, zero
//
// ANSI fields hold the text in the ANSI code page (GBK), at most the field's width in bytes, NUL-padded;
// a text of the width or longer fills the field without a NUL and is cut at the width. UTF-16 fields hold
// at most 30 units, NUL-padded, without a NUL when full.
#include "platform/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

VEXO_DECLARE_EXCEPTION(EqvPhoneBillError, Exception);

inline constexpr int kPhoneBillSize = 320;

// What a rated call puts into a record (the rating object fills it).
struct TqvPhoneBillData {
    QString PhoneNum; // caller
    QString UserName; // the phone user's name (the room number for a room phone)
    QString Dept;     // the phone user's department
    QString Trunk;
    bool BAccount = false;
    QString Account;
    QString Called;   // the called number as rated
    QString AreaName; // the matched area, or the memo or kind of a call that is not billed
    QDateTime Start;
    QString DurationText;
    double Coefficient = 1.0;
    double Cost = 0.0;
    int Category = 0; // 0 international … 7 wake-up
};

class TqvPhoneBill {
public:
    // A zero-filled record.
    TqvPhoneBill() { Bytes.fill(0); }
    // The record filled from a rated call (the start field from the start's date and time).
    static TqvPhoneBill From(const TqvPhoneBillData &data);
    // The fields read back: texts up to their first NUL, the start parsed from its field (null when the
    // field is no date-time).
    TqvPhoneBillData Read() const;
    // The start field as text (up to its NUL).
    QString StartText() const;

    std::array<std::uint8_t, kPhoneBillSize> Bytes;
};

// Fills a zero-filled record from a rated call.
void FillPhoneBill(TqvPhoneBill &bill, const TqvPhoneBillData &data);

// The day file of a date in the folder: the folder (with '\' read as '/', a '/' added when it lacks one)
// and "%4i%02i%02i.dat".
QString PhoneBillFileName(const QString &folder, const QDate &day);

// Appends the record to the file of its start day in the folder (the file is created when missing). False
// when the folder is empty (nothing written) or the file cannot be opened or written (the record is then
// lost). A start field that is no date-time raises EqvPhoneBillError "'<text>' is not a valid date and
// time"; the caller reports it.
bool WritePhoneBill(const QString &folder, const TqvPhoneBill &bill);
