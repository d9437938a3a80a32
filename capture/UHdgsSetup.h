#pragma once
// What the record-format editor decides without its widgets: where a click into a raw record line falls
// (column or separator), the checks a format must pass before it is saved (columns that overlap or run
// past the record line, a separator format without a separator), and the parse-only run of a data file
// (the file cut into record lines with the format's line end and each line parsed, nothing stored).
#include "capture/format/UqvFetchedHd.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ThdgsBase;
class ThdgsOfPos;
class ThdgsOfSep;

// The answer to a click into a record line, shown as the memo's hint.
struct TqvHdgsClickHint {
    enum TKind {
        chText,        // `Text` is the hint (may be empty: no hint)
        chNoSeparator, // separator style without a separator: the editor refuses
    };
    TKind Kind = chText;
    QString Text;
};
// `caretPos` is the 0-based position of the caret within the line (the character right of the caret is
// column caretPos + 1). Position style: "字符位于第 n 列。"; separator style: before or on the k-th
// occurrence of the separator (occurrences taken left to right without overlap); after the last one no hint.
TqvHdgsClickHint HdgsClickHint(int extractStyle, const QString &line, int caretPos, const QString &separator);

// One column range of a fixed-position format that the format uses.
struct TqvPosColumns {
    QString Member;  // the value name of the "from" column ("zjFrom")
    QString Caption; // what the operator calls it ("主叫号码")
    int From = 0;
    int To = 0;
};
// The column ranges the format uses: caller, trunk, called number, information id, the start and end
// parts when contained, the duration parts when not both times are contained, the account code and the
// account-id text when accounts are contained. Ranges with both columns 0 are left out.
QList<TqvPosColumns> PosColumnsInUse(const ThdgsOfPos &format);

// Why the fixed-position format's columns cannot be saved, or an empty text. `lineLength` is the length of
// the longest record line the operator works on (0: none known, the limit is then the longest record line
// at all). Checked in this order: caller and called number present; each range complete (both columns
// given, from not after to); no range runs past the line; no two ranges overlap (a date part that the
// start and the end share, at the same columns, is one field of the line and allowed). `member` receives
// the value name of the offending "from" column.
QString CheckPosColumns(const ThdgsOfPos &format, int lineLength, QString *member = nullptr);
// Why the separator format cannot be saved, or an empty text: no separator, no caller or called-number
// field. `member` as above ("FieldSeparator", "zjIndex", "bjIndex").
QString CheckSepFormat(const ThdgsOfSep &format, QString *member = nullptr);

// One line of a parse-only run.
struct TqvParsedHdLine {
    QString Line;
    bool IsRecord = false; // parsed with a start
    TqvFetchedHd Record;
};
// Cuts the bytes into record lines as the extract thread does (printable bytes, the separator ends a line,
// a line over 900 characters dropped; what follows the last separator is a line too) and parses each with
// the format, its call type set. Nothing is stored.
QList<TqvParsedHdLine> ParseHdBytes(const ThdgsBase &format, const QByteArray &bytes, int separator);
