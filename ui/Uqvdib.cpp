/*
 * Holds a palette bitmap in two vectors, one for colours and one for packed pixel rows, and turns
 * it into a QImage for painting. Create must succeed before the pixel and palette calls have any
 * effect; an empty m_bits marks the bitmap as empty. Rows are stored bottom-up, so SetPixel,
 * GetPixel and ToImage flip y to let callers count from the top. Draw goes through ToImage, which
 * resolves the palette at that moment.
 */
#include "ui/Uqvdib.h"

#include <QPainter>
#include <algorithm>

TqvDib::~TqvDib()
{
    Clear();
}

void TqvDib::Clear()
{
    m_width = m_height = m_bitCount = m_stride = m_paletteCount = 0;
    m_palette.clear();
    m_bits.clear();
}

bool TqvDib::Create(int width, int height, int bitCount)
{
    Clear();
    if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8))
        return false;
    // Rows are padded to whole 4-byte units: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32 = 2
    // units, so 8 bytes. The 64-bit arithmetic keeps a huge width or height from overflowing
    // before the size check.
    const qint64 stride = ((static_cast<qint64>(width) * bitCount + 31) / 32) * 4;
    const qint64 size = stride * height;
    // This limit also keeps the stride and the total size within int, which the later cast and
    // GetInfoSize rely on.
    constexpr qint64 kMaxBytes = qint64(512) * 1024 * 1024;
    if (size > kMaxBytes)
        return false;
    // Either allocation can fail; Clear then drops whatever was already set, and the dimensions
    // are stored only after both succeed.
    try {
        m_bits.assign(static_cast<size_t>(size), 0);
        m_paletteCount = 1 << bitCount;
        m_palette.assign(static_cast<size_t>(m_paletteCount), 0);
    } catch (const std::bad_alloc &) {
        Clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_bitCount = bitCount;
    m_stride = static_cast<int>(stride);
    return true;
}

// For 100 x 10 at 8 bits: 1024 for the palette, 40 for the header and 1000 for the pixels, 2064 in
// all. An empty bitmap gives 40.
int TqvDib::GetInfoSize() const
{
    return GetPaletteSize() + 40 + m_stride * m_height;
}

void TqvDib::SetPaletteEntry(int index, int red, int green, int blue)
{
    if (m_bits.empty() || index < 0 || index >= m_paletteCount)
        return;
    m_palette[static_cast<size_t>(index)] = RGBRef(red, green, blue);
}

TColorRef TqvDib::PaletteEntry(int index) const
{
    if (index < 0 || index >= m_paletteCount)
        return 0;
    return m_palette[static_cast<size_t>(index)];
}

// An entry's red of 200 mixed with 100 at 25 percent gives (75 x 200 + 25 x 100) / 100 = 175,
// fractions dropped. The entries are overwritten, so repeated calls build on one another.
void TqvDib::TintPalette(TColorRef color, int percent)
{
    const int p = std::clamp(percent, 0, 100);
    for (TColorRef &e : m_palette) {
        const int r = ((100 - p) * GetRValue(e) + p * GetRValue(color)) / 100;
        const int g = ((100 - p) * GetGValue(e) + p * GetGValue(color)) / 100;
        const int b = ((100 - p) * GetBValue(e) + p * GetBValue(color)) / 100;
        e = RGBRef(r, g, b);
    }
}

// The value is a raw byte, not a palette index: at 4 bits 0x11 gives both pixels of a byte index
// 1, and at 1 bit 0xFF sets eight pixels.
void TqvDib::FillBits(std::uint8_t value)
{
    std::fill(m_bits.begin(), m_bits.end(), value);
}

void TqvDib::SetPixel(int x, int y, std::uint8_t index)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // The top line is stored last: in a bitmap 10 high, y = 0 is stored row 9. The bounds check
    // above also turns away an empty bitmap, whose width is 0.
    std::uint8_t *row = m_bits.data() + static_cast<size_t>(m_height - y - 1) * m_stride;
    switch (m_bitCount) {
    case 8:
        row[x] = index;
        break;
    // Two pixels share a byte, the even x in the high half: x = 5 is the low half of byte 2. The
    // neighbour's half is kept, and index bits above the lowest four are dropped.
    case 4: {
        std::uint8_t &b = row[x / 2];
        if (x % 2 == 0)
            b = static_cast<std::uint8_t>((b & 0x0F) | ((index & 0x0F) << 4));
        else
            b = static_cast<std::uint8_t>((b & 0xF0) | (index & 0x0F));
        break;
    }
    // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
    case 1: {
        std::uint8_t &b = row[x / 8];
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        b = (index & 1) ? (b | bit) : (b & ~bit);
        break;
    }
    }
}

std::uint8_t TqvDib::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const std::uint8_t *row = m_bits.data() + static_cast<size_t>(m_height - y - 1) * m_stride;
    switch (m_bitCount) {
    case 8:
        return row[x];
    case 4:
        return (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return 0;
}

QImage TqvDib::ToImage() const
{
    if (m_bits.empty())
        return {};
    QImage image(m_width, m_height, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    QList<QRgb> table;
    table.reserve(m_paletteCount);
    for (TColorRef e : m_palette)
        table.append(qRgb(GetRValue(e), GetGValue(e), GetBValue(e)));
    image.setColorTable(table);
    for (int y = 0; y < m_height; ++y) {
        uchar *line = image.scanLine(y);
        // At 8 bits a stored byte already is an index, so the row is copied without its padding;
        // smaller depths are unpacked pixel by pixel.
        if (m_bitCount == 8) {
            const std::uint8_t *row = m_bits.data() + static_cast<size_t>(m_height - y - 1) * m_stride;
            std::copy(row, row + m_width, line);
        } else {
            for (int x = 0; x < m_width; ++x)
                line[x] = GetPixel(x, y);
        }
    }
    return image;
}

void TqvDib::Draw(QPainter &painter, int x, int y) const
{
    // The image is rebuilt on each call, so palette and pixel changes show at the next Draw, at
    // the cost of a full conversion.
    const QImage image = ToImage();
    if (image.isNull())
        return;
    painter.drawImage(x, y, image);
}
