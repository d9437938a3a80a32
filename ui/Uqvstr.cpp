/*
 * Keeps UTF-16 text in an owned, NUL-terminated block that grows on demand. Assign gets room from
 * Reserve and then copies, while the format methods build a wide string in VFormat and hand it to
 * SetFromWide, which replaces or extends the content. A byte count of 0 marks the text as empty
 * whatever the block still holds, so reading goes through c_str(). The trim methods leave the
 * object alone and return new texts.
 */
#include "ui/Uqvstr.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>
#include <vector>

namespace {
std::size_t Len16(const char16_t *text)
{
    std::size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

bool IsBlank(char16_t c)
{
    return std::iswcntrl(static_cast<wint_t>(c)) || std::iswspace(static_cast<wint_t>(c));
}

// The longest text a format gives (characters).
constexpr std::size_t kMaxFormatChars = std::size_t(1) << 20;

// vswprintf reports a short buffer only as a negative result, without the size it needs, so the
// buffer grows fourfold from 256 (1024, 4096, ...) up to 1048576. If that is still too small, or a
// character cannot be converted, the result is empty.
std::wstring VFormat(const wchar_t *format, va_list args)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        // Each attempt uses up its argument list, so every try needs a fresh copy.
        va_copy(copy, args);
        // A stale EILSEQ from an earlier call would end the loop too soon.
        errno = 0;
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0)
            return std::wstring(buffer.data(), static_cast<std::size_t>(n));
        // -1 also means a character the format cannot convert: that stays so in a larger buffer.
        if (errno == EILSEQ || buffer.size() >= kMaxFormatChars)
            return {};
        buffer.resize(std::min(buffer.size() * 4, kMaxFormatChars));
    }
}
} // namespace

TqvWStr::TqvWStr(const TqvWStr &other)
{
    Assign(other.c_str());
}
TqvWStr::TqvWStr(const char16_t *text)
{
    Assign(text);
}
TqvWStr::TqvWStr(const QString &text)
{
    Assign(text);
}

TqvWStr::TqvWStr(const char16_t *text, std::size_t count)
{
    if (!Reserve(count))
        return;
    std::fill(m_block.get(), m_block.get() + count + 1, u'\0');
    for (std::size_t i = 0; i < count && text; ++i)
        m_block[i] = text[i];
    // The size follows count, not the text: count 3 gives 8 bytes even when text is null or holds
    // an earlier NUL, at which Length() stops.
    m_bytes = count * 2 + 2;
}

TqvWStr &TqvWStr::operator=(const TqvWStr &other)
{
    if (this != &other)
        Assign(other.c_str());
    return *this;
}

// Makes room but does not carry the old text over, so a caller that needs it must copy it first.
// The new block is obtained before the old one is released, so a failure changes nothing.
bool TqvWStr::Reserve(std::size_t chars)
{
    if (m_block && m_capacity >= chars + 1)
        return true;
    try {
        auto block = std::make_unique<char16_t[]>(chars + 1);
        m_block = std::move(block);
        m_capacity = chars + 1;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void TqvWStr::Assign(const char16_t *text)
{
    if (!text) {
        if (m_block)
            m_block[0] = u'\0';
        m_bytes = 0;
        return;
    }
    const std::size_t n = Len16(text);
    // Growing or clearing the block would destroy a source that lies inside it, hence the copy.
    if (m_block && text >= m_block.get() && text < m_block.get() + m_capacity) {
        std::u16string copy(text, n); // assigning a part of itself
        Assign(copy.c_str());
        return;
    }
    if (!Reserve(n))
        return;
    std::fill(m_block.get(), m_block.get() + m_capacity, u'\0');
    std::copy(text, text + n, m_block.get());
    m_bytes = n * 2 + 2;
}

void TqvWStr::Assign(const QString &text)
{
    Assign(reinterpret_cast<const char16_t *>(text.utf16()));
}

void TqvWStr::SetFromWide(const std::wstring &wide, bool append)
{
    const QString text = QString::fromWCharArray(wide.data(), static_cast<qsizetype>(wide.size()));
    if (!append) {
        Assign(text);
        return;
    }
    const std::size_t old = Length();
    // Counted after the conversion, because a wide character outside the basic plane becomes two
    // UTF-16 units.
    const std::size_t add = static_cast<std::size_t>(text.size());
    // Reserve would drop the text to be extended, so a larger block is filled here before it
    // replaces the old one. Appending "de" to "abc" needs 3 + 2 + 1 = 6 characters and makes
    // m_bytes 12.
    if (!m_block || m_capacity < old + add + 1) {
        try {
            auto block = std::make_unique<char16_t[]>(old + add + 1);
            std::copy(c_str(), c_str() + old, block.get());
            m_block = std::move(block);
            m_capacity = old + add + 1;
        } catch (const std::bad_alloc &) {
            return;
        }
    }
    const auto *src = reinterpret_cast<const char16_t *>(text.utf16());
    std::copy(src, src + add, m_block.get() + old);
    m_block[old + add] = u'\0';
    m_bytes = (old + add) * 2 + 2;
}

void TqvWStr::Format(const wchar_t *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = VFormat(format, args);
    va_end(args);
    SetFromWide(text, false);
}

void TqvWStr::AppendFormat(const wchar_t *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = VFormat(format, args);
    va_end(args);
    SetFromWide(text, true);
}

const char16_t *TqvWStr::c_str() const
{
    static const char16_t kEmpty[1] = {u'\0'};
    if (!m_block || m_bytes == 0)
        return kEmpty;
    return m_block.get();
}

std::size_t TqvWStr::Length() const
{
    return m_block ? Len16(c_str()) : 0;
}

bool TqvWStr::SameText(const char16_t *text) const
{
    // A null text compares as an empty one.
    return QString::fromUtf16(c_str()).compare(QString::fromUtf16(text ? text : u""), Qt::CaseInsensitive) == 0;
}

TqvWStr TqvWStr::TrimLeft() const
{
    if (!m_block)
        return *this;
    const char16_t *s = c_str();
    const std::size_t n = Length();
    std::size_t i = 0;
    while (i < n && IsBlank(s[i]))
        ++i;
    return TqvWStr(s + i, n - i);
}

TqvWStr TqvWStr::TrimRight() const
{
    if (!m_block)
        return *this;
    const char16_t *s = c_str();
    std::size_t n = Length();
    // An all-blank text runs down to n = 0 and gives an empty result.
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return TqvWStr(s, n);
}

TqvWStr TqvWStr::Trim() const
{
    return TrimLeft().TrimRight();
}
