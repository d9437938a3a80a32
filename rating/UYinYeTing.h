#pragma once
// The telephone business hall: a phone user whose bYingYeTing is on is a pay phone. Each of its rated
// calls gets the hall's next serial number LSH in table YinYeTingHD (with the operator on duty), and is
// printed straight to the current printer as a raw job named "话单": one record line (print style 1) or a
// receipt of nine lines (print style 2).
//
// The serial number is drawn inside the insert's transaction (largest LSH + 1) and guarded by the table's
// unique key on LSH: when two workstations draw the same number, the later insert fails and draws again.
// Print-outs are GB18030 text (the receipt printers' Chinese character set, a superset of GBK); each value
// is cut between characters to its byte width first. A printer that cannot print is reported through the
// rating status callback (TqvRatingEvent::PrinterUnavailable); the stored row stays.
#include "rating/UHuaDan.h"

#include <QByteArray>
#include <QStringList>

class TADOConnection;
class TqvRawPrinter;

// Records the call in YinYeTingHD inside the caller's transaction (a save point per attempt) and returns
// its serial number. Raises "追加营业厅话单，" + reason when the row cannot be written.
int StoreYytRecord(TADOConnection *connection, const TRatedHd &call);
// The print-out of the phone's print style (1 line, 2 receipt, else nothing); false when the printer
// could not print it (reported).
bool PrintYytRecord(const TRatedHd &call, int lsh);
bool PrintYytLine(const TRatedHd &call, int lsh);
bool PrintYytReceipt(const TRatedHd &call, int lsh, const QString &userName);

// The texts printed (before encoding).
QString YytLineText(const TRatedHd &call, int lsh);
QStringList YytReceiptLines(const TRatedHd &call, int lsh, const QString &userName, const QString &operatorName,
                            const QDateTime &printTime);
// A value left-aligned in `width` bytes of GB18030 and cut between characters at `precision` bytes
// (printf "%-width.precision s" counted in printer bytes).
QString YytField(const QString &value, int width, int precision);

// Raw printing on the current printer: a job "话单" of GB18030 text lines ending in "\r\n".
bool OpenRawPrinter(TqvRawPrinter &printer);
void WriteRawLine(TqvRawPrinter &printer, const QString &text);
bool CloseRawPrinter(TqvRawPrinter &printer);
