#pragma once
// A NUL-terminated UTF-16 text in a block of its own. Length() counts characters; the byte size held is
// characters x 2 + 2 (an empty text may have no block). When a block cannot be obtained an operation
// leaves the old content unchanged.
#include <QString>
#include <cstddef>
#include <memory>

class TqvWStr {
public:
    TqvWStr() = default;
    TqvWStr(const TqvWStr &other);
    explicit TqvWStr(const char16_t *text);
    TqvWStr(const char16_t *text, std::size_t count);
    explicit TqvWStr(const QString &text);
    virtual ~TqvWStr() = default;

    TqvWStr &operator=(const TqvWStr &other);
    // A null text empties the buffer.
    void Assign(const char16_t *text);
    void Assign(const TqvWStr &other) { Assign(other.c_str()); }
    void Assign(const QString &text);

    // printf-style formatting of wide text (wide strings as %ls); replaces the content.
    void Format(const wchar_t *format, ...);
    // Formats after the current text.
    void AppendFormat(const wchar_t *format, ...);

    const char16_t *c_str() const;
    std::size_t Length() const;
    // Bytes held: characters x 2 + 2, 0 when empty without a block.
    std::size_t ByteSize() const { return m_bytes; }
    bool HasBlock() const { return m_block != nullptr; }
    bool SameText(const char16_t *text) const;
    QString ToQString() const { return QString::fromUtf16(c_str()); }

    TqvWStr TrimLeft() const;
    TqvWStr TrimRight() const;
    TqvWStr Trim() const;

private:
    bool Reserve(std::size_t chars); // room for chars + 1; false when it cannot be had
    void SetFromWide(const std::wstring &wide, bool append);

    std::unique_ptr<char16_t[]> m_block;
    std::size_t m_capacity = 0; // characters the block holds, terminator included
    std::size_t m_bytes = 0;
};
