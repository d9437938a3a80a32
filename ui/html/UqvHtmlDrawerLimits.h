#pragma once
// The limits within which the hint renderer keeps every value a hint text can give it. Hint texts are
// a few kilobytes with small tables; anything beyond these limits is malformed and is cut to them.
#include <algorithm>
#include <climits>
#include <cstdint>

namespace qvhtml::limits {
constexpr int kMaxTextLength = 1 << 20; // characters of preprocessed text
constexpr int kMaxFontSize = 500;       // cell height in pixels
constexpr int kMaxCount = 1000;         // lines of one "br", stops of one "t"
constexpr int kMaxCoord = 1 << 24;      // any coordinate or size of the layout
constexpr int kMaxLength = 100000;      // an explicit width or height, a rule length
constexpr int kMaxPercent = 1000;       // a percentage width of a rule or picture
constexpr int kMaxBorder = 100;         // a border width or rule thickness
constexpr int kMaxSpacing = 1000;       // cell margin and spacing
constexpr int kMaxSpan = 1000;          // a column or row span
constexpr int kMaxGridCols = 1000;      // columns of one table
constexpr int kMaxGridCells = 100000;   // slots of one table
constexpr int kMaxTotalCells = 250000;  // slots of all tables of one text
constexpr int kMaxStyleDepth = 10000;   // open scopes
constexpr int kMaxTableDepth = 16;      // tables inside tables
constexpr int kMaxTabWidth = 10000;

inline int Clamp(long long v, int lo, int hi)
{
    return int(std::clamp<long long>(v, lo, hi));
}
inline int ClampCoord(long long v)
{
    return Clamp(v, -kMaxCoord, kMaxCoord);
}
} // namespace qvhtml::limits
