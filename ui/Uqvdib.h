#pragma once
// An in-memory palette bitmap (1, 4 or 8 bits a pixel), rows stored bottom-up as in a device-independent
// bitmap. The fill effects of the drawing kit render into one and draw it with Draw.
#include "ui/Uqvcolor.h"

#include <QImage>
#include <cstdint>
#include <vector>

class QPainter;

class TqvDib {
public:
    TqvDib() = default;
    virtual ~TqvDib();
    TqvDib(const TqvDib &) = delete;
    TqvDib &operator=(const TqvDib &) = delete;

    // Clears, then prepares a width x height bitmap of the bit count (1, 4 or 8) with its palette; false
    // (and an empty bitmap) for a non-positive size, another bit count, or a bitmap too large to allocate.
    // Palette and pixels are left zeroed.
    bool Create(int width, int height, int bitCount);
    void Clear();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitCount() const { return m_bitCount; }
    int GetPaletteSize() const { return m_paletteCount * 4; }
    // Palette + 40-byte header + image size, as the bitmap's info block would hold them.
    int GetInfoSize() const;
    int GetStride() const { return m_stride; }
    std::uint8_t *GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const std::uint8_t *GetBits() const { return m_bits.empty() ? nullptr : m_bits.data(); }

    void SetPaletteEntry(int index, int red, int green, int blue);
    TColorRef PaletteEntry(int index) const;
    // Mixes every palette entry with the colour: ((100 - p) x entry + p x colour) div 100, p capped at 100.
    void TintPalette(TColorRef color, int percent);
    void FillBits(std::uint8_t value);
    // y counts from the top; positions outside the bitmap are ignored.
    void SetPixel(int x, int y, std::uint8_t index);
    // The palette index at (x, y), y from the top; 0 outside the bitmap.
    std::uint8_t GetPixel(int x, int y) const;

    // The bitmap as a top-down indexed image (null when empty).
    QImage ToImage() const;
    // Copies the whole bitmap to (x, y).
    void Draw(QPainter &painter, int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    int m_stride = 0;
    int m_paletteCount = 0;
    std::vector<TColorRef> m_palette;
    std::vector<std::uint8_t> m_bits;
};
