/*
 * Scans one picture through SANE. Construction ties the client to a window and opens the
 * interface, ChooseSource or the first scanner found settles the device, and Acquire hands the
 * finished image to the callback. ScanInto does the work between: it gathers the frames, reduces
 * the samples to 8 bits and assembles an RGB32 image. Failed scans return false with the reason in
 * m_lastError; exceptions are kept for a missing window and for choosing a source while the
 * interface is closed.
 */
#include "frontdesk/Uqvtwain.h"

#include <QCoreApplication>
#include <QObject>
#include <QSysInfo>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <vector>

namespace {

// sane_init and sane_exit are process-wide: the clients share one initialisation.
int g_saneUsers = 0;

QString StatusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// Sets a string option (the scan mode) when the device has it and accepts the value.
void SetStringOption(SANE_Handle h, const char *name, const char *value)
{
    // Option 0 holds the number of options, so the search begins at 1; a null descriptor marks the
    // end.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d)
            return;
        if (!d->name || std::strcmp(d->name, name) != 0 || d->type != SANE_TYPE_STRING ||
            !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        // A value the device does not list is not sent. The scan then runs in the device's current
        // mode, and ScanInto also accepts gray frames.
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            bool offered = false;
            for (const SANE_String_Const *s = d->constraint.string_list; s && *s && !offered; ++s)
                offered = std::strcmp(*s, value) == 0;
            if (!offered)
                return;
        }
        // The buffer has at least the option's declared size, because a backend may write the
        // value it settled on back into it.
        std::vector<char> buf(size_t(qMax<SANE_Int>(d->size, SANE_Int(std::strlen(value) + 1))), '\0');
        std::strcpy(buf.data(), value);
        sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
        return;
    }
}

// Covers the early returns of ScanInto: a started scan is cancelled before the handle is closed,
// and a null handle is left alone.
struct DeviceCloser {
    SANE_Handle h = nullptr;
    bool started = false;
    ~DeviceCloser()
    {
        if (h) {
            if (started)
                sane_cancel(h);
            sane_close(h);
        }
    }
};

} // namespace

// Vendor A, model B1, type flatbed and name x:1 give "A B1 (flatbed) — x:1"; with the first three
// empty the name stands alone.
QString TScanSource::Caption() const
{
    QString text = (Vendor + QLatin1Char(' ') + Model).trimmed();
    if (!Type.isEmpty())
        text += QStringLiteral(" (") + Type + QLatin1Char(')');
    return text.isEmpty() ? Name : text + QStringLiteral(" — ") + Name;
}

TQvTwain::TQvTwain(QObject *window)
{
    if (!window)
        throw Exception(QStringLiteral("must pass HWND as an parameter"));
    LoadManager(window);
}

TQvTwain::~TQvTwain()
{
    UnloadManager();
}

// True means that a window was given, not that SANE is running; m_managerOpen tells that. A
// repeated call changes the window and drops the chosen source but does not count this client
// twice.
bool TQvTwain::LoadManager(QObject *window)
{
    m_sourceChosen = false;
    if (!window)
        return false;
    m_window = window;
    if (m_managerOpen)
        return true;
    SANE_Int version = 0;
    if (g_saneUsers == 0) {
        const SANE_Status st = sane_init(&version, nullptr);
        if (st != SANE_STATUS_GOOD) {
            m_lastError = QStringLiteral("无法初始化扫描仪接口：%1").arg(StatusText(st));
            return true; // loaded, but the manager is not open; the flag tells
        }
    }
    ++g_saneUsers;
    m_managerOpen = true;
    return true;
}

// The flag lets each client give back its share only once, however often this is called. The last
// one out ends SANE for the process.
void TQvTwain::UnloadManager()
{
    if (!m_managerOpen)
        return;
    m_managerOpen = false;
    m_sourceChosen = false;
    if (--g_saneUsers == 0)
        sane_exit();
}

QList<TScanSource> TQvTwain::Sources()
{
    QList<TScanSource> out;
    if (!m_managerOpen)
        return out;
    const SANE_Device **devices = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return out;
    // The list ends with a null pointer and belongs to SANE, which may replace it at the next
    // query, so the strings are copied.
    for (const SANE_Device **d = devices; *d; ++d) {
        TScanSource s;
        s.Name = QString::fromLocal8Bit((*d)->name);
        s.Vendor = QString::fromLocal8Bit((*d)->vendor);
        s.Model = QString::fromLocal8Bit((*d)->model);
        s.Type = QString::fromLocal8Bit((*d)->type);
        out << s;
    }
    return out;
}

// The earlier choice is dropped first, so a cancelled selection leaves none and Acquire falls back
// to the first scanner. An empty m_lastError tells a cancel from a search that found nothing.
bool TQvTwain::ChooseSource()
{
    if (!m_managerOpen)
        throw Exception(QStringLiteral("Source manager ws not opened in InitTwain !"));
    m_sourceChosen = false;
    m_source = TScanSource();
    const QList<TScanSource> all = Sources();
    if (all.isEmpty()) {
        m_lastError = QStringLiteral("没有找到扫描仪。");
        return false;
    }
    // Without a chooser the first scanner is taken.
    int chosen = 0;
    if (m_chooser && !m_chooser(all, chosen)) {
        m_lastError.clear();
        return false;
    }
    if (chosen < 0 || chosen >= all.size())
        return false;
    m_source = all[chosen];
    m_sourceChosen = true;
    return true;
}

bool TQvTwain::DefaultSource()
{
    const QList<TScanSource> all = Sources();
    m_sourceChosen = !all.isEmpty();
    if (m_sourceChosen)
        m_source = all.first();
    return m_sourceChosen;
}

bool TQvTwain::Acquire()
{
    m_lastError.clear();
    if (!m_managerOpen) {
        m_lastError = QStringLiteral("扫描仪接口没有打开。");
        return false;
    }
    // Devices are searched only when none is chosen; the one found stays chosen for later scans.
    if (!m_sourceChosen && !DefaultSource()) {
        m_lastError = QStringLiteral("没有找到扫描仪。");
        return false;
    }
    QImage picture;
    if (!ScanInto(picture))
        return false;
    // ScanInto has already closed the device when the callback gets the picture.
    if (m_callback)
        m_callback(picture);
    return true;
}

bool TQvTwain::ScanInto(QImage &picture)
{
    DeviceCloser dev;
    const QByteArray name = m_source.Name.toLocal8Bit();
    SANE_Status st = sane_open(name.constData(), &dev.h);
    if (st != SANE_STATUS_GOOD) {
        // After a failed open the handle means nothing; null keeps DeviceCloser from closing it.
        dev.h = nullptr;
        m_lastError = QStringLiteral("无法打开扫描仪 %1：%2").arg(m_source.Name, StatusText(st));
        return false;
    }
    SetStringOption(dev.h, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_COLOR);

    // One picture; three-pass scanners deliver red, green and blue as separate frames.
    int width = 0, height = 0;
    std::vector<uint8_t> red, green, blue, gray;
    bool colour = false;
    for (;;) {
        st = sane_start(dev.h);
        // Set before the status is checked, so a failed start is cancelled too.
        dev.started = true;
        if (st != SANE_STATUS_GOOD) {
            m_lastError = st == SANE_STATUS_CANCELLED ? QStringLiteral("扫描已取消。")
                                                      : QStringLiteral("扫描失败：%1").arg(StatusText(st));
            return false;
        }
        SANE_Parameters p;
        st = sane_get_parameters(dev.h, &p);
        if (st != SANE_STATUS_GOOD) {
            m_lastError = QStringLiteral("扫描失败：%1").arg(StatusText(st));
            return false;
        }
        if (p.depth != 8 && p.depth != 1 && p.depth != 16) {
            m_lastError = QStringLiteral("扫描仪送来的图像格式不受支持（%1 位）。").arg(p.depth);
            return false;
        }
        if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB && p.format != SANE_FRAME_RED &&
            p.format != SANE_FRAME_GREEN && p.format != SANE_FRAME_BLUE) {
            m_lastError = QStringLiteral("扫描仪送来的图像格式不受支持。");
            return false;
        }
        if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
            (p.lines > 0 && qint64(p.pixels_per_line) * p.lines > MaxPixels)) {
            m_lastError = QStringLiteral("扫描的图像太大或为空。");
            return false;
        }
        // Read the frame (lines may be unknown beforehand: read to the end).
        const qint64 limit = MaxPixels * 6;
        std::vector<uint8_t> data;
        if (p.lines > 0)
            data.reserve(size_t(qint64(p.bytes_per_line) * p.lines));
        uint8_t chunk[32768];
        for (;;) {
            SANE_Int got = 0;
            st = sane_read(dev.h, chunk, sizeof chunk, &got);
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD) {
                m_lastError = st == SANE_STATUS_CANCELLED
                                  ? QStringLiteral("扫描已取消。")
                                  : QStringLiteral("扫描中断：%1。没有保存任何图像。").arg(StatusText(st));
                return false;
            }
            data.insert(data.end(), chunk, chunk + got);
            if (qint64(data.size()) > limit) {
                m_lastError = QStringLiteral("扫描的图像太大。");
                return false;
            }
            // The window keeps repainting while clicks and keys wait, so the clerk cannot start a
            // second scan from inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // The height follows from the bytes received, not from p.lines, and an incomplete last row
        // is dropped: 10100 bytes at 2500 a line give 4 lines.
        const int lines = int(data.size() / size_t(p.bytes_per_line));
        if (lines <= 0) {
            m_lastError = QStringLiteral("扫描仪没有送来图像。");
            return false;
        }
        width = p.pixels_per_line;
        height = lines;
        // To 8 bits a sample, one sample a byte.
        auto samples = [&](int channels) {
            std::vector<uint8_t> out(size_t(width) * height * channels);
            for (int y = 0; y < height; ++y) {
                // Rows are stepped by bytes_per_line, since a line may end in padding.
                const uint8_t *row = data.data() + size_t(y) * p.bytes_per_line;
                for (int i = 0; i < width * channels; ++i) {
                    // 16-bit samples arrive in the machine's byte order and keep only their high
                    // byte, so 0xABCD becomes 0xAB. At 1 bit the leftmost sample is the top bit:
                    // sample 10 is mask 0x20 of row[1].
                    uint8_t v;
                    if (p.depth == 8)
                        v = row[i];
                    else if (p.depth == 16)
                        v = row[2 * i + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0)];
                    else
                        v = (row[i / 8] & (0x80 >> (i % 8))) ? 0 : 255; // 1 bit: set is black
                    out[size_t(y) * width * channels + i] = v;
                }
            }
            return out;
        };
        switch (p.format) {
        case SANE_FRAME_RGB:
            // All three channels go into red and green stays empty, which is how the assembly
            // below tells this layout from separate passes.
            red = samples(3);
            colour = true;
            break;
        case SANE_FRAME_GRAY:
            gray = samples(1);
            break;
        case SANE_FRAME_RED:
            red = samples(1);
            colour = true;
            break;
        case SANE_FRAME_GREEN:
            green = samples(1);
            break;
        case SANE_FRAME_BLUE:
            blue = samples(1);
            break;
        default:
            break;
        }
        // Until the last frame is flagged, the next sane_start fetches the following pass of the
        // same picture, with no cancel between them.
        if (p.last_frame)
            break;
    }
    sane_cancel(dev.h);
    // The scan has ended here, so DeviceCloser only has to close the device.
    dev.started = false;

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        m_lastError = QStringLiteral("扫描的图像太大。");
        return false;
    }
    const bool interleaved = colour && green.empty();
    const size_t n = size_t(width) * height;
    // Width and height are those of the last frame, so a missing or shorter earlier pass would be
    // read past its end below. A 100 x 50 picture needs 15000 samples in red when interleaved, or
    // 5000 in each of the three.
    if ((interleaved && red.size() < n * 3) ||
        (colour && !interleaved && (red.size() < n || green.size() < n || blue.size() < n)) ||
        (!colour && gray.size() < n)) {
        m_lastError = QStringLiteral("扫描仪送来的图像不完整。");
        return false;
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            if (interleaved)
                line[x] = qRgb(red[3 * i], red[3 * i + 1], red[3 * i + 2]);
            else if (colour)
                line[x] = qRgb(red[i], green[i], blue[i]);
            else
                line[x] = qRgb(gray[i], gray[i], gray[i]);
        }
    }
    // Assigned only on success, so a failed scan leaves the caller's image untouched.
    picture = image;
    return true;
}
