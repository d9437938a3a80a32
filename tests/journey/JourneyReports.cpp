/*
 * Drives an open report preview to a PDF file and returns the text in it for a journey to check.
 * Saving and printing differ only in how they reach the file dialog; both then wait for the file,
 * check its signature and hand it to pdftotext. The path should be new for each call, since a
 * non-empty file already there ends the wait at once.
 */
#include "tests/journey/JourneyReports.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace journey {

namespace {

// Waits until the program has written the file (the export runs on the main thread, so the wait's
// reads come after it) and checks that it is a PDF file.
void WaitForPdf(TJourney &j, const QString &file)
{
    const bool written = j.Within(
        [&file] {
            // QFile reports size 0 for a missing file, so one test covers both "not there yet" and
            // "still empty".
            QFile f(file);
            return f.size() > 0;
        },
        30000);
    // Tested before the general failure so that a name with .txt appended gets its own message.
    if (!written && QFile::exists(file + QStringLiteral(".txt")))
        j.Fail(QStringLiteral("另存为 with \"Pdf 文件(*.pdf)\" and the name x.pdf writes a text file x.pdf.txt"));
    if (!written)
        j.Fail(QStringLiteral("no file %1 after saving").arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF")) {
        std::fprintf(stderr, "journey: %s is no PDF file\n", qPrintable(file));
        j.Fail(QStringLiteral("另存为 with \"Pdf 文件(*.pdf)\" and the name x.pdf writes a text file"));
    }
}

} // namespace

QString PdfText(TJourney &j, const QString &file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        j.Fail(QStringLiteral("pdftotext is missing (poppler-utils; scripts/install-deps.sh installs it)"));
    QProcess run;
    // The final "-" sends the text to standard output, and the forced UTF-8 matches the decoding
    // on return.
    run.start(tool,
              {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        j.Fail(QStringLiteral("pdftotext could not read %1: %2")
                   .arg(file, QString::fromLocal8Bit(run.readAllStandardError())));
    return QString::fromUtf8(run.readAllStandardOutput());
}

QString SavePreviewAsPdf(TJourney &j, const QString &file)
{
    j.ClickOn(QStringLiteral("tbnSaveAs"));
    j.AnswerFileDialog(file, QStringLiteral("*.pdf"));
    WaitForPdf(j, file);
    return PdfText(j, file);
}

QString PrintPreviewToPdf(TJourney &j, const QString &file)
{
    j.ClickOn(QStringLiteral("tbnPrint"));
    QString box;
    if (!j.BoxWithin(10000, &box))
        j.Fail(QStringLiteral("打印 without a printer shows nothing"));
    if (!box.contains(QStringLiteral("PDF"))) {
        // Answers the unexpected box with its own text before the failure is reported.
        j.AnswerBox(box);
        j.Fail(QStringLiteral("打印 with no printer installed refuses instead of offering a PDF file"));
    }
    j.AnswerBox(QStringLiteral("PDF"),
                {QStringLiteral("是(Y)"), QStringLiteral("Yes"), QStringLiteral("确定"), QStringLiteral("OK")});
    j.AnswerFileDialog(file, QStringLiteral("*.pdf"));
    WaitForPdf(j, file);
    return PdfText(j, file);
}

} // namespace journey
