#pragma once
// A report preview's way out as an operator takes it: saved as a PDF file through 另存为 and Qt's own file
// dialog, or printed into a PDF file where no printer is installed; the file read back with pdftotext.
#include "tests/journey/JourneyDriver.h"

namespace journey {

// The text of a PDF file (pdftotext of poppler-utils, the layout kept).
QString PdfText(TJourney &j, const QString &file);
// The open preview: 另存为, the type "Pdf 文件(*.pdf)", the file typed; the saved file's text.
QString SavePreviewAsPdf(TJourney &j, const QString &file);
// The open preview: 打印 without a printer, the offer of a PDF file taken, the file typed; its text.
QString PrintPreviewToPdf(TJourney &j, const QString &file);

} // namespace journey
