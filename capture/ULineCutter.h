#pragma once
// TqvLineCutter: cuts a received byte stream into record lines. Printable bytes 32..126 are kept, the
// line-end byte ends a non-empty line, every other byte is dropped, and a buffer of more than
// kMaxLineBuffer characters after a chunk is cleared. Not locked: its owner serialises the producers.
#include <QByteArray>
#include <QString>
#include <vector>

inline constexpr int kMaxLineBuffer = 900;

struct TqvHdLine {
    QString Text;
    qint64 EndPos = -1; // raw-file stream position after the line's last byte (-1: none)
};

class TqvLineCutter {
public:
    explicit TqvLineCutter(int separator = 10) : m_separator(separator) {}
    // Appends the complete lines of the chunk to `lines`; `endPos` is the stream position after the
    // chunk's last byte (-1: none).
    void Add(const char *data, qint64 count, qint64 endPos, std::vector<TqvHdLine> &lines);
    const QByteArray &Pending() const { return m_buffer; }
    int Separator() const { return m_separator; }

private:
    int m_separator;
    QByteArray m_buffer;
};
