#pragma once
// From a record line to a parsed call record: the format object of the current extraction style, the
// parse of one line through the format's readers, and the call type of the record.
#include "capture/format/UqvFetchedHd.h"
#include "capture/format/Uqvhdgsclasses.h"

#include <QByteArray>
#include <QString>
#include <memory>

// A format object of the extraction style (0 ThdgsOfPos, 1 ThdgsOfSep), loaded from the format key; null
// for any other style. Registry read errors of the format propagate.
std::unique_ptr<ThdgsBase> CreateHdgsObject(int extractStyle,
                                            const QString &keyPath = QString::fromLatin1(kHdgsKeyPath));
// The current format: its style is read with a plain ThdgsBase, then the object of that style is built;
// null when the style is neither 0 nor 1.
std::unique_ptr<ThdgsBase> CreateCurrentHdgs(const QString &keyPath = QString::fromLatin1(kHdgsKeyPath));

// The characters a record line keeps: the printable ASCII characters 32 to 126, in order. The line cutter
// keeps only these bytes; a line that comes another way is read the same.
QString KeepPrintable(const QString &line);
QString KeepPrintable(const QByteArray &bytes);

// Parses one record line into `record`, which starts as a new record: no field keeps a value of an earlier
// line. 0 on success, -1 when the line is no call record; the record is then a new, empty record.
// Steps (the format's readers): caller (required), trunk (optional), called number (required), information
// id (required when the format has one), account flag and code (when the format carries accounts), start,
// end and duration (each required). A record without a start is refused; an end the format does not give
// is the start plus the duration. Then the called number loses its prefix (StripCalledPrefix) and the
// duration text is set. A line longer than kMaxRecordLineLength (after KeepPrintable) is refused.
// The call type is left at the default; SetHdCallType picks it.
int ParseHdLine(const ThdgsBase *format, const QString &line, TqvFetchedHd &record);

// The call type of a parsed record: when the format has an information id, the first call type of the
// format whose id equals the record's (exactly) is copied into the record; otherwise, when none matches or
// the type found has an unknown kind, the record gets call type 0, billed, memo "默认收费".
void SetHdCallType(const ThdgsBase &format, TqvFetchedHd &record);

// A line as a call: ParseHdLine, then SetHdCallType for a record with a start. False when the line is no
// call record of the format.
bool ParseHdRecord(const ThdgsBase *format, const QString &line, TqvFetchedHd &record);
