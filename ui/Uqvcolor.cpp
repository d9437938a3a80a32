#include "ui/Uqvcolor.h"

namespace {
// The standard desktop colour scheme, by system colour index.
constexpr TColorRef kSysColors[] = {
    RGBRef(200, 200, 200), // 0 scroll bar
    RGBRef(0, 0, 0),       // 1 desktop background
    RGBRef(153, 180, 209), // 2 active caption
    RGBRef(191, 205, 219), // 3 inactive caption
    RGBRef(240, 240, 240), // 4 menu
    RGBRef(255, 255, 255), // 5 window
    RGBRef(100, 100, 100), // 6 window frame
    RGBRef(0, 0, 0),       // 7 menu text
    RGBRef(0, 0, 0),       // 8 window text
    RGBRef(0, 0, 0),       // 9 caption text
    RGBRef(180, 180, 180), // 10 active border
    RGBRef(244, 247, 252), // 11 inactive border
    RGBRef(171, 171, 171), // 12 application work space
    RGBRef(51, 153, 255),  // 13 highlight
    RGBRef(255, 255, 255), // 14 highlight text
    RGBRef(240, 240, 240), // 15 button face
    RGBRef(160, 160, 160), // 16 button shadow
    RGBRef(109, 109, 109), // 17 grey text
    RGBRef(0, 0, 0),       // 18 button text
    RGBRef(67, 78, 84),    // 19 inactive caption text
    RGBRef(255, 255, 255), // 20 button highlight
    RGBRef(105, 105, 105), // 21 3-D dark shadow
    RGBRef(227, 227, 227), // 22 3-D light
    RGBRef(0, 0, 0),       // 23 info text
    RGBRef(255, 255, 225), // 24 info background
    RGBRef(0, 0, 0),       // 25 (unused)
    RGBRef(0, 102, 204),   // 26 hot light
    RGBRef(185, 209, 234), // 27 gradient active caption
    RGBRef(215, 228, 242), // 28 gradient inactive caption
    RGBRef(51, 153, 255),  // 29 menu highlight
    RGBRef(240, 240, 240), // 30 menu bar
};
} // namespace

TColorRef ColorToRGB(TColor color)
{
    if (color < 0) {
        const unsigned index = static_cast<unsigned>(color) & 0xFF;
        if (index < sizeof(kSysColors) / sizeof(kSysColors[0]))
            return kSysColors[index];
        return 0;
    }
    if (color == clDefault)
        return kSysColors[15];
    if (color == clNone)
        return RGBRef(255, 255, 255);
    return static_cast<TColorRef>(color) & 0xFFFFFF;
}
