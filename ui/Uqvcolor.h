#pragma once
// Colour values of the program's windows and drawing kit.
//  - TColor: a window colour: a colour reference (red in bits 0-7, green 8-15, blue 16-23) or a system
//    colour (0xFF000000 | index), resolved by ColorToRGB.
//  - TColorRef: a plain colour reference (0x00BBGGRR).
//  - a pixel value: a 32-bit pixel 0xAARRGGBB, the layout of QImage::Format_ARGB32.
#include <QColor>
#include <cstdint>

using TColor = std::int32_t;
using TColorRef = std::uint32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor SysColor(int index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index));
}

inline constexpr TColor clScrollBar = SysColor(0);
inline constexpr TColor clBackground = SysColor(1);
inline constexpr TColor clActiveCaption = SysColor(2);
inline constexpr TColor clInactiveCaption = SysColor(3);
inline constexpr TColor clMenu = SysColor(4);
inline constexpr TColor clWindow = SysColor(5);
inline constexpr TColor clWindowFrame = SysColor(6);
inline constexpr TColor clMenuText = SysColor(7);
inline constexpr TColor clWindowText = SysColor(8);
inline constexpr TColor clCaptionText = SysColor(9);
inline constexpr TColor clActiveBorder = SysColor(10);
inline constexpr TColor clInactiveBorder = SysColor(11);
inline constexpr TColor clAppWorkSpace = SysColor(12);
inline constexpr TColor clHighlight = SysColor(13);
inline constexpr TColor clHighlightText = SysColor(14);
inline constexpr TColor clBtnFace = SysColor(15);
inline constexpr TColor clBtnShadow = SysColor(16);
inline constexpr TColor clGrayText = SysColor(17);
inline constexpr TColor clBtnText = SysColor(18);
inline constexpr TColor clInactiveCaptionText = SysColor(19);
inline constexpr TColor clBtnHighlight = SysColor(20);
inline constexpr TColor cl3DDkShadow = SysColor(21);
inline constexpr TColor cl3DLight = SysColor(22);
inline constexpr TColor clInfoText = SysColor(23);
inline constexpr TColor clInfoBk = SysColor(24);
inline constexpr TColor clHotLight = SysColor(26);
inline constexpr TColor clGradientActiveCaption = SysColor(27);
inline constexpr TColor clGradientInactiveCaption = SysColor(28);
inline constexpr TColor clMenuHighlight = SysColor(29);
inline constexpr TColor clMenuBar = SysColor(30);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The colour reference of a window colour: system colours resolve to the desktop's standard scheme;
// clDefault and clNone resolve to the button face and white.
TColorRef ColorToRGB(TColor color);

inline constexpr TColorRef RGBRef(int r, int g, int b)
{
    return static_cast<TColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(TColorRef c)
{
    return c & 0xFF;
}
inline constexpr int GetGValue(TColorRef c)
{
    return (c >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColorRef c)
{
    return (c >> 16) & 0xFF;
}

// Conversions between colour references, window colours and Qt colours.
inline QColor RefToQColor(TColorRef c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline QColor ColorToQColor(TColor c)
{
    return RefToQColor(ColorToRGB(c));
}
inline TColorRef QColorToRef(const QColor &c)
{
    return RGBRef(c.red(), c.green(), c.blue());
}
// A colour reference as a pixel value (red and blue bytes exchanged, alpha 0) and back.
inline constexpr std::uint32_t RefToPixel(TColorRef c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline constexpr TColorRef PixelToRef(std::uint32_t p)
{
    return RefToPixel(p & 0xFFFFFF);
}
