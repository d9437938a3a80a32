/*
 * Delivers bytes from a parallel port one at a time, either through Linux ppdev or from a growing
 * file that plays the line. In both classes Open() first closes an earlier session, ReadByte() is
 * called repeatedly with a short wait, and Close() may be repeated. Failure reasons go to the
 * optional error pointer. Port addresses and interrupts come from the kernel's table under /proc,
 * which needs no open port. Built without the ppdev header, the real port's Open() and ReadByte()
 * only report failure.
 */
#include "platform/UqvParallelPort.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#if __has_include(<linux/ppdev.h>)
#include <linux/parport.h>
#include <linux/ppdev.h>
#define VEXO_HAVE_PPDEV 1
#endif

namespace {

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The kernel's table of a port: /proc/sys/dev/parport/parport<N>/<name>, first number.
qint64 ParportValue(const QString &device, const char *name)
{
    const QString port = QFileInfo(device).fileName(); // parport0
    QFile f(QStringLiteral("/proc/sys/dev/parport/%1/%2").arg(port, QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    // Tabs and line ends become single blanks first, so "888\t1912" gives 888. A missing file or a
    // text that is no number gives -1.
    const qint64 v = QString::fromLatin1(f.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    return ok ? v : -1;
}

} // namespace

QStringList ParallelPortDevices()
{
    QStringList out;
    // Device nodes are listed only with QDir::System.
    const QStringList names = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("parport*")}, QDir::System);
    for (const QString &n : names)
        out << QStringLiteral("/dev/") + n;
    std::sort(out.begin(), out.end(),
              [](const QString &a, const QString &b) { return a.mid(11).toInt() < b.mid(11).toInt(); });
    return out;
}

QString ParallelPortForBase(quint32 portBase)
{
    const QStringList devices = ParallelPortDevices();
    // Compared as 64-bit values, since an unknown address of -1 cast to 32 bits would match a
    // portBase of 0xFFFFFFFF.
    for (const QString &d : devices)
        if (ParportValue(d, "base-addr") == qint64(portBase))
            return d;
    // The fallback need not have the wanted address; a caller that depends on it must check
    // PortBase(). With no devices, value(0) gives an empty string.
    return devices.value(0);
}

// --- ppdev -------------------------------------------------------------------------------------------------

TqvPpdevPort::TqvPpdevPort(QString device) : m_device(std::move(device)) {}

TqvPpdevPort::~TqvPpdevPort()
{
    Close();
}

quint32 TqvPpdevPort::PortBase() const
{
    const qint64 v = ParportValue(m_device, "base-addr");
    return v > 0 ? quint32(v) : 0;
}

int TqvPpdevPort::Irq() const
{
    return int(ParportValue(m_device, "irq"));
}

bool TqvPpdevPort::Open(QString *error)
{
#ifdef VEXO_HAVE_PPDEV
    Close();
    // Non-blocking because ReadByte() does its waiting in poll(); close-on-exec keeps started
    // child processes from inheriting the port.
    m_fd = ::open(QFile::encodeName(m_device).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("%1：%2").arg(m_device, SystemError(errno));
        return false;
    }
    if (::ioctl(m_fd, PPCLAIM) != 0) {
        // The reason is taken from errno before Close(), whose own system calls may overwrite it.
        if (error)
            *error = QStringLiteral("%1 无法占用：%2").arg(m_device, SystemError(errno));
        Close();
        return false;
    }
    // Set only after a successful claim, so that Close() never releases a port it does not hold.
    m_claimed = true;
    // The data lines as input; the strobe of each byte comes in as the port's interrupt.
    int input = 1;
    // PPCLRIRQ fetches and resets the interrupt count. Strobes from before the opening are dropped
    // here, or the first ReadByte() would report a byte for them.
    int cleared = 0;
    if (::ioctl(m_fd, PPDATADIR, &input) != 0 || ::ioctl(m_fd, PPCLRIRQ, &cleared) != 0) {
        if (error)
            *error = QStringLiteral("%1 无法设为接收：%2").arg(m_device, SystemError(errno));
        Close();
        return false;
    }
    return true;
#else
    if (error)
        *error = QStringLiteral("此系统没有并口驱动接口（ppdev）。");
    return false;
#endif
}

int TqvPpdevPort::ReadByte(quint8 &byte, int ms, QString *error)
{
#ifdef VEXO_HAVE_PPDEV
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("%1 没有打开。").arg(m_device);
        return -1;
    }
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, ms);
    // A wait broken by a signal counts as no byte; the caller simply asks again.
    if (r == 0 || (r < 0 && errno == EINTR))
        return 0;
    // Error flags from poll() come without an errno, so EIO stands in for the message.
    if (r < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        if (error)
            *error = QStringLiteral("%1 读取失败：%2").arg(m_device, SystemError(r < 0 ? errno : EIO));
        return -1;
    }
    int interrupts = 0;
    unsigned char data = 0;
    // The count is cleared before the data lines are read, so a strobe arriving after the clear is
    // still reported by the next call.
    if (::ioctl(m_fd, PPCLRIRQ, &interrupts) != 0 || ::ioctl(m_fd, PPRDATA, &data) != 0) {
        if (error)
            *error = QStringLiteral("%1 读取失败：%2").arg(m_device, SystemError(errno));
        return -1;
    }
    byte = data;
    // `byte` is written even when the count is 0, so callers must go by the result.
    return interrupts > 0 ? 1 : 0;
#else
    Q_UNUSED(byte);
    Q_UNUSED(ms);
    if (error)
        *error = QStringLiteral("此系统没有并口驱动接口（ppdev）。");
    return -1;
#endif
}

void TqvPpdevPort::Close()
{
#ifdef VEXO_HAVE_PPDEV
    // The release needs the open descriptor and therefore comes before close().
    if (m_fd >= 0 && m_claimed)
        ::ioctl(m_fd, PPRELEASE);
#endif
    m_claimed = false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// --- simulation --------------------------------------------------------------------------------------------

TqvSimulatedParallelPort::TqvSimulatedParallelPort(QString file) : m_file(std::move(file)) {}

bool TqvSimulatedParallelPort::Open(QString *error)
{
    Close();
    if (!m_file.exists()) {
        // The line exists from now on: an empty file.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = QStringLiteral("%1：%2").arg(m_file.fileName(), m_file.errorString());
            return false;
        }
        m_file.close();
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1：%2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    // What was on the line before the port opened is not received.
    m_file.seek(m_file.size());
    return true;
}

int TqvSimulatedParallelPort::ReadByte(quint8 &byte, int ms, QString *error)
{
    if (!m_file.isOpen()) {
        if (error)
            *error = QStringLiteral("%1 没有打开。").arg(m_file.fileName());
        return -1;
    }
    if (m_next >= m_pending.size()) {
        // At the end of the file this reads nothing and the position stays, so bytes appended
        // later are found by a later call.
        m_pending = m_file.read(4096);
        m_next = 0;
        if (m_pending.isEmpty()) {
            // Sleeps the full time, so a byte appended meanwhile is delivered by the next call.
            // Without the clamp, -1 would become 4294967295 ms.
            QThread::msleep(quint32(qMax(0, ms)));
            return 0;
        }
    }
    byte = quint8(m_pending.at(m_next++));
    return 1;
}

void TqvSimulatedParallelPort::Close()
{
    m_file.close();
    // Bytes read but not yet delivered are dropped, or they would turn up after the next Open().
    m_pending.clear();
    m_next = 0;
}
