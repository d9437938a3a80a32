#pragma once
// Saving a laid-out report as a file: plain text (UTF-8, one line per band, pages parted by a form feed),
// RTF, a spreadsheet (XLSX, one row per band, numbers as numbers), HTML (UTF-8, the pages as printed) and
// PDF (the printed pages). Each raises an Exception with the file name and the reason when the file
// cannot be written; nothing is left of a file that failed half-way (a PDF cut short among them). A whole PDF
// whose text layer cannot be mended (so that its text may not search or copy as printed) is written all the
// same when the caller takes the reason in `unmended` (empty when the text layer was written); without it
// that is a failure as well.
#include <QDate>
#include <QString>
#include <functional>

class TqvReport;
namespace qvpdftext {
class TDrawnText;
}

enum class TqvExportFormat { Text, Rtf, Xls, Html, Pdf };

// Lays the rest of the report out and writes it.
void ExportReport(TqvReport &report, TqvExportFormat format, const QString &fileName, QString *unmended = nullptr);
void ExportReportToPdf(TqvReport &report, const QString &fileName, QString *unmended = nullptr);

// What became of the text layer of a PDF file just written.
enum class TqvPdfTextLayer {
    Written,  // written from what the pages drew: the text searches and copies as printed
    Unmended, // not mended, the file left whole as its pages left it: its text may not search or copy
    Broken,   // the file is no whole PDF (cut short after its pages were written) or cannot be read: not to keep
};
// The text layer of a PDF file just written (saved, or printed to a file) from what its pages drew
// (qvpdftext::FixTextLayer); the reason in `why` unless written.
TqvPdfTextLayer WritePdfTextLayer(const QString &fileName, const qvpdftext::TDrawnText &drawn, QString *why);
// For tests: called with a PDF file as its pages left it, before its text layer is written (where another
// program or a full disk could spoil it). Empty: nothing is called.
void SetPdfPagesWrittenHook(std::function<void(const QString &fileName)> hook);

// A file name made from data: no path separators, "..", control characters or characters that file
// systems refuse; never empty.
QString CleanExportFileName(const QString &name);
// The format of a file chosen in the save dialog, and its full name: the typed name's own suffix decides when
// it is one of the export suffixes (".txt", ".doc", ".rtf", ".xlsx", ".xls", ".html", ".htm", ".pdf", in any
// letter case); otherwise the chosen file type's pattern decides ("Pdf 文件(*.pdf)" is PDF, however the
// dialog spaced its text) and its suffix is appended. Without either: text, ".txt" appended.
TqvExportFormat ExportFormatForSave(const QString &chosenFilter, QString &fileName);
// The proposed name of an export: the report title followed by the date ("yyyy-MM-dd"), cleaned.
QString ProposedExportFileName(const QString &title, const QDate &date);
