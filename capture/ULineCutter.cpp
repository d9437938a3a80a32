/*
 * Cuts a byte stream into printable text lines and keeps an unfinished tail for the next chunk.
 */
#include "capture/ULineCutter.h"

void TqvLineCutter::Add(const char *data, qint64 count, qint64 endPos, std::vector<TqvHdLine> &lines)
{
    for (qint64 i = 0; i < count; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b >= 32 && b <= 126) {
            m_buffer.append(char(b));
        } else if (b == m_separator) {
            // A separator at index 3 of 10 bytes with endPos 100 gives 100 - 6 = 94.
            if (!m_buffer.isEmpty())
                lines.push_back({QString::fromLatin1(m_buffer), endPos < 0 ? -1 : endPos - (count - i - 1)});
            m_buffer.clear();
        }
    }
    if (m_buffer.size() > kMaxLineBuffer)
        m_buffer.clear();
}
