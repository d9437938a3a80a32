/*
 * Converts between QString and the bytes of a numbered code page through iconv, replacing what
 * does not convert instead of failing. Converter owns the iconv descriptor and stops at input it
 * cannot take; Decode and Encode then add a replacement, step over that input and call it again.
 * CutToBytes measures single characters by the same rules as Encode.
 */
#include "platform/UqvCodePage.h"

#include <QList>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace qvcodepage {

namespace {

QByteArray IconvName(int codePage)
{
    switch (codePage) {
    case kGbk:
        return "GBK"; // the C library's GBK is Windows code page 936, euro sign included
    case kGb18030:
        return "GB18030";
    case kUtf8:
        return "UTF-8";
    case kUsAscii:
        return "ASCII";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

class Converter {
public:
    Converter(const QByteArray &to, const QByteArray &from, int codePage)
    {
        // Zero and negative numbers never reach iconv_open. After a throw here the destructor does
        // not run, so iconv_close never gets the invalid descriptor.
        m_cd = codePage > 0 ? iconv_open(to.constData(), from.constData()) : iconv_t(-1);
        if (m_cd == iconv_t(-1))
            throw ECodePageError(QStringLiteral("The code page %1 is not supported.").arg(codePage));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much as possible; returns false with errno set when it stops at an input it cannot take.
    bool Convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        // E2BIG only means the output space ran out, so the loop adds more and resumes where iconv
        // stopped. Other errors go to the caller, with in and inLeft at the refused input.
        for (;;) {
            const qsizetype used = out.size();
            // With 10 input bytes left this gives 64, with 100 it gives 400.
            const size_t room = std::max<size_t>(64, inLeft * 4);
            out.resize(used + qsizetype(room));
            char *outPtr = out.data() + used;
            size_t outLeft = room;
            char *inPtr = const_cast<char *>(in);
            const size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // Saved at once, since the calls that follow may change errno.
            const int error = errno;
            in = inPtr;
            out.resize(used + qsizetype(room - outLeft));
            if (result != size_t(-1))
                return true;
            if (error != E2BIG) {
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
                errno = error;
                return false;
            }
        }
    }

private:
    iconv_t m_cd;
};

// The text as UTF-32 code points; broken surrogates become U+FFFD.
QByteArray Utf32(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray bytes;
    bytes.resize(ucs4.size() * 4);
    for (qsizetype i = 0; i < ucs4.size(); ++i) {
        const uint c = ucs4[i];
        // Low byte first, as the converters' "UTF-32LE" demands on any machine: U+4E2D becomes 2D
        // 4E 00 00.
        bytes[i * 4] = char(c & 0xFF);
        bytes[i * 4 + 1] = char((c >> 8) & 0xFF);
        bytes[i * 4 + 2] = char((c >> 16) & 0xFF);
        bytes[i * 4 + 3] = char((c >> 24) & 0xFF);
    }
    return bytes;
}

} // namespace

QString Decode(const QByteArray &bytes, int codePage)
{
    Converter converter("UTF-16LE", IconvName(codePage), codePage);
    QByteArray utf16;
    utf16.reserve(bytes.size() * 2);
    const char *in = bytes.constData();
    size_t inLeft = size_t(bytes.size());
    while (!converter.Convert(in, inLeft, utf16)) {
        // An invalid or incomplete sequence: its first byte becomes the replacement character.
        utf16.append("\xFD\xFF", 2);
        ++in;
        --inLeft;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2);
}

QByteArray Encode(const QString &text, int codePage)
{
    Converter converter(IconvName(codePage), "UTF-32LE", codePage);
    const QByteArray input = Utf32(text);
    QByteArray out;
    out.reserve(input.size() / 2);
    const char *in = input.constData();
    size_t inLeft = size_t(input.size());
    while (!converter.Convert(in, inLeft, out)) {
        // A character the code page lacks: the default character, as Windows writes it.
        out.append('?');
        in += 4;
        // Each character is exactly four bytes in UTF-32, so this skips one whole character, even
        // one outside the 16-bit range.
        inLeft -= 4;
    }
    return out;
}

int EncodedLength(const QString &text, int codePage)
{
    return int(Encode(text, codePage).size());
}

QString CutToBytes(const QString &text, int maxBytes, int codePage)
{
    Converter converter(IconvName(codePage), "UTF-32LE", codePage);
    qsizetype used = 0;
    qsizetype position = 0; // in UTF-16 units
    QByteArray out;
    while (position < text.size()) {
        const bool pair =
            text[position].isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const QByteArray one = Utf32(text.mid(position, units));
        const char *in = one.constData();
        size_t inLeft = size_t(one.size());
        out.clear();
        const qsizetype length = converter.Convert(in, inLeft, out) ? out.size() : 1; // '?' when lacking
        // Stops at the first character that does not fit, even if a shorter one follows: two
        // Chinese characters in GBK with maxBytes 3 need 2 + 2, so one is kept.
        if (used + length > std::max(0, maxBytes))
            break;
        used += length;
        position += units;
    }
    return text.left(position);
}

bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text itself is unused; decoding sets the error flag. Stateless makes a sequence cut off
    // at the end an error instead of holding it for another call.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace qvcodepage
