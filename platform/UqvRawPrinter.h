#pragma once
// Raw print jobs: bytes that go to a printer exactly as written (a receipt printer's own character set and
// control codes), in place of the spooler's raw jobs (open printer, start document "RAW", write, end).
//
// Printers are named as the print system knows them. Behind the names:
//  - CUPS: a job of the format "application/vnd.cups-raw" on the named destination (the default
//    destination for an empty name);
//  - "file:<path>": each job's bytes are appended to that file when the job ends (tests, and printers
//    reached through a device file such as "file:/dev/usb/lp0").
// The program's current printer is the one set with SetCurrentPrinter, else the CUPS default destination.
//
// A job collects its bytes and hands them over when it ends, so a job that is given up leaves nothing on
// the printer. Objects belong to the thread that uses them (CUPS keeps one connection per thread).
#include <QByteArray>
#include <QString>

class TqvRawPrinter {
public:
    TqvRawPrinter() = default;
    // Gives up a job that was not ended.
    ~TqvRawPrinter();
    TqvRawPrinter(const TqvRawPrinter &) = delete;
    TqvRawPrinter &operator=(const TqvRawPrinter &) = delete;

    // Starts a job named `docName` on the printer (empty: the current printer). False, with LastError,
    // when there is no such printer, the print system cannot be reached or the job is refused.
    bool Open(const QString &printerName, const QString &docName);
    bool IsOpen() const { return m_open; }
    // Appends bytes to the open job; false when no job is open.
    bool Write(const QByteArray &bytes);
    // Sends the job; false, with LastError, when the printer does not take it. The job is over either way.
    bool Close();
    // Gives the job up without printing anything.
    void Abort();
    // Why the last Open or Close failed.
    const QString &LastError() const { return m_lastError; }
    // The printer of the open (or last) job.
    const QString &PrinterName() const { return m_printer; }

private:
    bool m_open = false;
    bool m_toFile = false;
    int m_jobId = 0;
    QString m_printer;
    QString m_docName;
    QString m_lastError;
    QByteArray m_data;
};

namespace qvrawprinter {
// The program's current printer: the one set, else the CUPS default destination; empty when there is none.
QString CurrentPrinter();
// Sets the current printer (an empty name returns to the CUPS default).
void SetCurrentPrinter(const QString &name);
// The prefix of file targets.
inline constexpr char kFilePrefix[] = "file:";
} // namespace qvrawprinter
