/*
 * Collects the bytes of one print job in memory and delivers them as a whole, to a CUPS queue or
 * to the end of a file. Open picks the target and, for CUPS, already creates the job; Write only
 * adds to the buffer; Close sends it, and Abort drops it and cancels the created job. m_open gates
 * the last three, and both Close and Abort clear it, so a new Open is needed before more bytes are
 * taken. The current printer's name is shared by the whole program under a mutex, while a job
 * object has no lock of its own.
 */
#include "platform/UqvRawPrinter.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <cups/cups.h>

namespace {

QMutex g_printerLock;
QString g_currentPrinter;

QString CupsError()
{
    const char *text = cupsLastErrorString();
    return text ? QString::fromLocal8Bit(text) : QString();
}

bool IsFileTarget(const QString &name)
{
    return name.startsWith(QLatin1String(qvrawprinter::kFilePrefix), Qt::CaseInsensitive);
}

QString FilePathOf(const QString &name)
{
    // The prefix is cut by length, so any case of it works: "FILE:/tmp/x" gives "/tmp/x".
    return name.mid(static_cast<int>(qstrlen(qvrawprinter::kFilePrefix)));
}

} // namespace

namespace qvrawprinter {

QString CurrentPrinter()
{
    {
        QMutexLocker lock(&g_printerLock);
        if (!g_currentPrinter.isEmpty())
            return g_currentPrinter;
    }
    // Asked with the lock released, so a slow server does not hold up SetCurrentPrinter.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return QString();
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

void SetCurrentPrinter(const QString &name)
{
    QMutexLocker lock(&g_printerLock);
    g_currentPrinter = name;
}

} // namespace qvrawprinter

TqvRawPrinter::~TqvRawPrinter()
{
    Abort();
}

bool TqvRawPrinter::Open(const QString &printerName, const QString &docName)
{
    // An object carries one job at a time: a job still open is given up before its fields are
    // reused.
    Abort();
    m_lastError.clear();
    m_printer = printerName.isEmpty() ? qvrawprinter::CurrentPrinter() : printerName;
    m_docName = docName;
    m_data.clear();
    if (m_printer.isEmpty()) {
        m_lastError = QStringLiteral("No printer is installed.");
        return false;
    }
    if (IsFileTarget(m_printer)) {
        if (FilePathOf(m_printer).isEmpty()) {
            m_lastError = QStringLiteral("The printer '%1' names no file.").arg(m_printer);
            return false;
        }
        m_toFile = true;
        m_open = true;
        return true;
    }
    const QByteArray name = m_printer.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        m_lastError = QStringLiteral("The printer '%1' cannot be found: %2").arg(m_printer, CupsError());
        return false;
    }
    // The destination is fetched only to tell an unknown printer from a refused job.
    cupsFreeDests(1, dest);
    const QByteArray title = m_docName.toUtf8();
    m_jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (m_jobId <= 0) {
        m_jobId = 0;
        m_lastError = QStringLiteral("The printer '%1' refused the job: %2").arg(m_printer, CupsError());
        return false;
    }
    m_toFile = false;
    m_open = true;
    return true;
}

bool TqvRawPrinter::Write(const QByteArray &bytes)
{
    if (!m_open)
        return false;
    m_data.append(bytes);
    return true;
}

bool TqvRawPrinter::Close()
{
    if (!m_open)
        return false;
    m_open = false;
    m_lastError.clear();
    if (m_toFile) {
        QFile file(FilePathOf(m_printer));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(m_data) != m_data.size()) {
            m_lastError = QStringLiteral("The printer '%1' cannot be written: %2").arg(m_printer, file.errorString());
            m_data.clear();
            return false;
        }
        m_data.clear();
        return true;
    }
    const QByteArray name = m_printer.toUtf8();
    const QByteArray title = m_docName.toUtf8();
    const int job = m_jobId;
    m_jobId = 0;
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) ==
              HTTP_STATUS_CONTINUE;
    if (ok && !m_data.isEmpty())
        ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, m_data.constData(), static_cast<size_t>(m_data.size())) ==
             HTTP_STATUS_CONTINUE;
    if (ok)
        ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) == IPP_STATUS_OK;
    m_data.clear();
    if (!ok) {
        // The error text is read before the cancel, whose own CUPS call can replace the last
        // error.
        m_lastError = QStringLiteral("The printer '%1' did not take the job: %2").arg(m_printer, CupsError());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
    }
    return ok;
}

void TqvRawPrinter::Abort()
{
    if (!m_open)
        return;
    m_open = false;
    m_data.clear();
    // A file target has nothing to undo, since nothing is written to it before Close.
    if (!m_toFile && m_jobId > 0) {
        const QByteArray name = m_printer.toUtf8();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), m_jobId, 0);
    }
    m_jobId = 0;
}
