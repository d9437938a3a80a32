#pragma once
// The room-status board's look (TFangTaiColor): per room state a background colour, a font colour and a
// font description, the two border colours and three small glyphs, kept as the one row of table
// FangTaiColor. The six per-state values are stored in the order vacant, individual, team, waiting for
// cleaning, repair, own use, which is not the numeric order of the room states.
//
// The hotel data module holds one instance (dmtolq->FangTaiColor()); the board and its settings window
// read the fields at every repaint and save after a change.
#include <QFont>
#include <QImage>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

// A font description in the 92-byte layout the table stores (the classic LOGFONTW: five 32-bit values,
// eight bytes, 32 UTF-16 units of face name).
struct TLogFontW {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};

    QString FaceName() const;
    void SetFaceName(const QString &name); // at most 31 units, the rest zero
    QByteArray ToBytes() const;
    void FromBytes(const QByteArray &bytes); // at most 92 bytes copied
    // A QFont of this description (height in pixels, bold from the weight).
    QFont ToFont() const;
};
static_assert(sizeof(TLogFontW) == 92, "the stored font description is 92 bytes");

// Copies a font into a description: cleared, then face (at most 32 characters), height, character set 134,
// italic, underline, strike-out, weight 700 when bold else 400, output precision 4 and quality 4.
void FontToLogFont(const QFont &font, TLogFontW &logFont);

// The default glyphs are menu images of the program's image list, which lives with the windows: the
// window side installs a source that gives menu image <index> as a 16 x 16 glyph on white
// (hotel/forms/UHotelForms.h). Without one the default glyphs are plain white.
using TFangTaiGlyphSource = std::function<QImage(int index)>;
void SetFangTaiGlyphSource(TFangTaiGlyphSource source);

// A window colour as stored: the TColor of ui/Uqvcolor.h (a colour reference, or 0xFF000000 | index for a
// system colour); the same type, declared here so that the model includes nothing of ui.
using TColor = std::int32_t;

class TFangTaiColor {
public:
    // Defaults, then the stored row; a failure is shown through the application's error display and
    // swallowed (the object keeps its defaults or what was loaded before the failure).
    TFangTaiColor();
    ~TFangTaiColor() = default;
    TFangTaiColor(const TFangTaiColor &) = delete;
    TFangTaiColor &operator=(const TFangTaiColor &) = delete;

    // Per room state: Empty 空房 vacant, SanKe 散客 individual guest, TuanDui 团队 team, WaitClean 待清扫 to be
    // cleaned, Repair 维修 under repair, ZiYong 自用 in the hotel's own use.
    TColor EmptyColor, SanKeColor, TuanDuiColor, WaitCleanColor, RepairColor, ZiYongColor;
    TColor EmptyFontColor, SanKeFontColor, TuanDuiFontColor, WaitCleanFontColor, RepairFontColor, ZiYongFontColor;
    TLogFontW EmptyFont, SanKeFont, TuanDuiFont, WaitCleanFont, RepairFont, ZiYongFont;
    TColor BorderColor, SelBorderColor;
    QImage ClockGlyph, NoLockGlyph, LockGlyph;

    void SetDefaults();
    // Reads the first row of FangTaiColor when the table exists; each group of columns only when its first
    // column is present and not null. Errors of the database propagate.
    void Load();
    // Re-creates the table from its script and stores the one row, in one transaction: a failure leaves
    // the stored row as it was.
    void Save();

    // Puts the default back into every value of a damaged stored row (a colour that is neither a colour
    // reference nor a system colour, a font description without a face name or with an impossible height
    // or weight, a glyph that is missing); returns the names of the repaired items ("空房的背景色" …),
    // empty when nothing was damaged. The caller saves and tells the operator.
    QStringList RepairDamaged();

    // By room state 0..5; another value raises " ftState(TFangTai) is not a correct value " (colour) or
    // "Room state is not a correct value " (font colour, font).
    TColor GetStateColor(int state) const;
    TColor GetStateFontColor(int state) const;
    const TLogFontW &GetStateFont(int state) const;

private:
    static void PrepareGlyph(QImage &glyph);
};
