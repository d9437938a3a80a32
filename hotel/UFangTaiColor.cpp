/*
 * Holds the colours, fonts and glyphs for the six room states and moves them between memory and
 * the one-row table FangTaiColor. Construction fills in the defaults and then lays the stored row
 * over them, so whatever the row does not supply keeps its default. The default glyphs come from a
 * shared source, which has to be installed before SetDefaults runs for the menu images to appear.
 * Save writes the members back as one new row. RepairDamaged passes through the defaults again and
 * puts back the values that pass its checks.
 */
#include "hotel/UFangTaiColor.h"

#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"

#include "platform/db/UADODataSet.h"

#include <QBuffer>
#include <cstring>

namespace {

// The default colours (the values of ui/Uqvcolor.h's constants of the same names).
constexpr TColor clRed = 0x0000FF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
// The top byte 0xFF marks a system colour and the low byte is its index. In the signed 32-bit
// TColor the value 0xFF000018 is negative, -16777192.
constexpr TColor clInfoBk = static_cast<TColor>(0xFF000000u | 24u); // system colour: tool-tip background

const QString kTable = QStringLiteral("FangTaiColor");

TLogFontW DefaultLogFont()
{
    // A negative height gives the character height in pixels, here 12. The weight stays 0, which
    // FontValid accepts and ToFont shows as not bold.
    TLogFontW f;
    f.lfHeight = -12;
    f.lfCharSet = 134;
    f.lfOutPrecision = 4;
    f.lfQuality = 4;
    f.SetFaceName(QStringLiteral("宋体"));
    return f;
}

TFangTaiGlyphSource &GlyphSource()
{
    // Created empty on the first call and shared by every TFangTaiColor, so the source can be
    // installed at any point of start-up.
    static TFangTaiGlyphSource source;
    return source;
}

// A 16 x 16 glyph: a white bitmap with the menu image drawn on it (white alone without a glyph source).
QImage MenuGlyph(int index)
{
    // An empty std::function throws when called, so it is tested first.
    if (GlyphSource())
        return GlyphSource()(index);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::white);
    return glyph;
}

// True for a column that exists and holds a value. Load uses it to skip a column that a table
// lacks or that is null, which leaves the default in place.
bool Present(TADOQuery &q, const char *column)
{
    TField *f = q.FindField(QLatin1String(column));
    return f && !f->IsNull();
}

TColor ColorOf(TADOQuery &q, const char *column)
{
    // Read as 64 bits and cut to 32, so a system colour gives the same TColor whether the column
    // delivers it as -16777192 or as the unsigned 4278190104.
    return static_cast<TColor>(q.FieldByName(QLatin1String(column))->AsLargeInt());
}

void LoadGlyph(TADOQuery &q, const char *column, QImage &glyph)
{
    if (!Present(q, column))
        return;
    // Decoded into a separate image first: bytes that are no readable picture leave the glyph as
    // it was.
    QImage loaded;
    if (loaded.loadFromData(q.FieldByName(QLatin1String(column))->AsBytes()))
        glyph = loaded;
}

void SaveGlyph(TADOQuery &q, const char *column, const QImage &glyph)
{
    TField *f = q.FindField(QLatin1String(column));
    // A null glyph or a missing column writes nothing, so the new row keeps whatever Append put
    // there.
    if (!f || glyph.isNull())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    glyph.save(&buffer, "BMP");
    f->SetAsBytes(bytes);
}

} // namespace

void SetFangTaiGlyphSource(TFangTaiGlyphSource source)
{
    // Takes effect at the next SetDefaults; glyphs already fetched by an existing object are not
    // renewed.
    GlyphSource() = std::move(source);
}

// --- TLogFontW -----------------------------------------------------------------------------------------

QString TLogFontW::FaceName() const
{
    // Stops at 32 units because FromBytes can fill the whole array and leave no terminating zero.
    int n = 0;
    while (n < 32 && lfFaceName[n] != 0)
        ++n;
    return QString::fromUtf16(lfFaceName, n);
}

void TLogFontW::SetFaceName(const QString &name)
{
    // The whole array is cleared because ToBytes stores the tail too; after a long name, a shorter
    // one would otherwise leave old characters behind. Cutting at 31 units keeps the last one zero
    // as terminator.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    const QString cut = name.left(31);
    for (int i = 0; i < cut.size(); ++i)
        lfFaceName[i] = cut.at(i).unicode();
}

QByteArray TLogFontW::ToBytes() const
{
    // The raw memory is the stored form: 20 + 8 + 64 = 92 bytes without padding. Reordering or
    // resizing a field would make stored rows unreadable.
    return QByteArray(reinterpret_cast<const char *>(this), sizeof(TLogFontW));
}

void TLogFontW::FromBytes(const QByteArray &bytes)
{
    // A shorter value overwrites just the leading bytes and the rest keep their present contents:
    // 60 bytes replace the 28 bytes of numbers and flags and the first 16 face-name units. Empty
    // bytes change nothing.
    std::memcpy(this, bytes.constData(), std::min<size_t>(sizeof(TLogFontW), static_cast<size_t>(bytes.size())));
}

QFont TLogFontW::ToFont() const
{
    QFont font(FaceName());
    // QFont needs a positive pixel size, so -12 becomes 12; height 0 leaves the font's own default
    // size.
    if (lfHeight != 0)
        font.setPixelSize(std::abs(lfHeight));
    font.setBold(lfWeight >= 700);
    font.setItalic(lfItalic != 0);
    font.setUnderline(lfUnderline != 0);
    font.setStrikeOut(lfStrikeOut != 0);
    return font;
}

void FontToLogFont(const QFont &font, TLogFontW &logFont)
{
    logFont = TLogFontW();
    logFont.SetFaceName(font.family().left(32));
    // pixelSize() is -1 for a font set in points, and the size is then converted at 96 dots per
    // inch: 9 points give 9 * 96 / 72 = 12, stored as -12.
    logFont.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : -qRound(font.pointSizeF() * 96.0 / 72.0);
    logFont.lfCharSet = 134;
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    logFont.lfWeight = font.bold() ? 700 : 400;
    logFont.lfOutPrecision = 4;
    logFont.lfQuality = 4;
}

// --- TFangTaiColor ---------------------------------------------------------------------------------------

TFangTaiColor::TFangTaiColor()
{
    try {
        // The colour members have no initial values of their own, so the defaults must be set
        // before Load, which may return early or fail.
        SetDefaults();
        Load();
    } catch (const std::exception &e) {
        QvShowError(QString::fromUtf8(e.what()));
    }
}

void TFangTaiColor::SetDefaults()
{
    // A colour reference holds red in its low byte: 0xF0CAA6 is red 0xA6, green 0xCA, blue 0xF0, a
    // light blue.
    EmptyColor = static_cast<TColor>(0xF0CAA6);
    SanKeColor = clRed;
    TuanDuiColor = clFuchsia;
    WaitCleanColor = clGreen;
    RepairColor = clYellow;
    ZiYongColor = clInfoBk;
    EmptyFontColor = SanKeFontColor = TuanDuiFontColor = clNavy;
    WaitCleanFontColor = clInfoBk;
    RepairFontColor = ZiYongFontColor = clNavy;
    EmptyFont = SanKeFont = TuanDuiFont = WaitCleanFont = RepairFont = ZiYongFont = DefaultLogFont();
    BorderColor = clGray;
    SelBorderColor = static_cast<TColor>(0xF0F0F0);
    ClockGlyph = MenuGlyph(80);
    NoLockGlyph = MenuGlyph(49);
    LockGlyph = MenuGlyph(81);
    PrepareGlyph(ClockGlyph);
    PrepareGlyph(NoLockGlyph);
    PrepareGlyph(LockGlyph);
}

// Brings a glyph to 16 x 16 from its top left corner: a 20 x 20 image loses its right and bottom
// edges, and a 12 x 12 one is filled up with zero pixels. A null glyph stays null, which
// RepairDamaged relies on to recognise it.
void TFangTaiColor::PrepareGlyph(QImage &glyph)
{
    if (glyph.isNull())
        return;
    if (glyph.width() != 16 || glyph.height() != 16)
        glyph = glyph.copy(0, 0, 16, 16); // cut, not scaled
}

void TFangTaiColor::Load()
{
    // Without a connection or a table the present values simply stay.
    if (!dmConnect || !dmConnect->TableExists(kTable))
        return;
    TADOQuery q(dmConnect->ADOConnection.get()); // a query of its own, closed when it goes
    q.SQL.SetText(QStringLiteral(" select * from FangTaiColor "));
    q.Open();
    if (!q.IsEmpty()) {
        EmptyColor = ColorOf(q, "EmptyColor");
        SanKeColor = ColorOf(q, "SanKeColor");
        TuanDuiColor = ColorOf(q, "TuanDuiColor");
        WaitCleanColor = ColorOf(q, "WaitCleanColor");
        RepairColor = ColorOf(q, "RepairColor");
        ZiYongColor = ColorOf(q, "ZiYongColor");
        // The first column decides for its whole group: when EmptyFontColor is missing or null,
        // all six font colours keep their present values.
        if (Present(q, "EmptyFontColor")) {
            EmptyFontColor = ColorOf(q, "EmptyFontColor");
            SanKeFontColor = ColorOf(q, "SanKeFontColor");
            TuanDuiFontColor = ColorOf(q, "TuanDuiFontColor");
            WaitCleanFontColor = ColorOf(q, "WaitCleanFontColor");
            RepairFontColor = ColorOf(q, "RepairFontColor");
            ZiYongFontColor = ColorOf(q, "ZiYongFontColor");
        }
        if (Present(q, "EmptyFont")) {
            EmptyFont.FromBytes(q.FieldByName(QStringLiteral("EmptyFont"))->AsBytes());
            SanKeFont.FromBytes(q.FieldByName(QStringLiteral("SanKeFont"))->AsBytes());
            TuanDuiFont.FromBytes(q.FieldByName(QStringLiteral("TuanDuiFont"))->AsBytes());
            WaitCleanFont.FromBytes(q.FieldByName(QStringLiteral("WaitCleanFont"))->AsBytes());
            RepairFont.FromBytes(q.FieldByName(QStringLiteral("RepairFont"))->AsBytes());
            ZiYongFont.FromBytes(q.FieldByName(QStringLiteral("ZiYongFont"))->AsBytes());
        }
        if (Present(q, "BorderColor"))
            BorderColor = ColorOf(q, "BorderColor");
        if (Present(q, "SelBorderColor"))
            SelBorderColor = ColorOf(q, "SelBorderColor");
        LoadGlyph(q, "ClockGlyph", ClockGlyph);
        LoadGlyph(q, "NoLockGlyph", NoLockGlyph);
        LoadGlyph(q, "LockGlyph", LockGlyph);
        // Stored glyphs may have any size, so they are cut to 16 x 16 like the defaults.
        PrepareGlyph(ClockGlyph);
        PrepareGlyph(NoLockGlyph);
        PrepareGlyph(LockGlyph);
    }
}

void TFangTaiColor::Save()
{
    if (!dmConnect)
        return;
    // The table and its one row are replaced together: a failure leaves the stored row as it was.
    QvTransaction([&] {
        dmConnect->RecreateTable(kTable);
        if (!dmConnect->TableExists(kTable))
            return;
        TADOQuery q(dmConnect->ADOConnection.get()); // a query of its own, closed when it goes
        q.SQL.SetText(QStringLiteral(" select * from FangTaiColor "));
        q.Open();
        q.Append();
        // Both helpers skip a column the table does not have instead of failing.
        auto put = [&](const char *column, TColor value) {
            if (TField *f = q.FindField(QLatin1String(column)))
                f->SetAsInteger(value);
        };
        auto putFont = [&](const char *column, const TLogFontW &font) {
            if (TField *f = q.FindField(QLatin1String(column)))
                f->SetAsBytes(font.ToBytes());
        };
        put("EmptyColor", EmptyColor);
        put("SanKeColor", SanKeColor);
        put("TuanDuiColor", TuanDuiColor);
        put("WaitCleanColor", WaitCleanColor);
        put("RepairColor", RepairColor);
        put("ZiYongColor", ZiYongColor);
        put("EmptyFontColor", EmptyFontColor);
        put("SanKeFontColor", SanKeFontColor);
        put("TuanDuiFontColor", TuanDuiFontColor);
        put("WaitCleanFontColor", WaitCleanFontColor);
        put("RepairFontColor", RepairFontColor);
        put("ZiYongFontColor", ZiYongFontColor);
        putFont("EmptyFont", EmptyFont);
        putFont("SanKeFont", SanKeFont);
        putFont("TuanDuiFont", TuanDuiFont);
        putFont("WaitCleanFont", WaitCleanFont);
        putFont("RepairFont", RepairFont);
        putFont("ZiYongFont", ZiYongFont);
        put("BorderColor", BorderColor);
        put("SelBorderColor", SelBorderColor);
        SaveGlyph(q, "ClockGlyph", ClockGlyph);
        SaveGlyph(q, "NoLockGlyph", NoLockGlyph);
        SaveGlyph(q, "LockGlyph", LockGlyph);
        // The values set above sit in the appended row until Post sends it, still inside the
        // transaction.
        q.Post();
    });
}

// Maps by the room-state number, not by the order of the members: 3 is repair, 4 own use and 5
// waiting for cleaning, although waiting for cleaning is the fourth member. GetStateFontColor and
// GetStateFont must keep the same mapping.
TColor TFangTaiColor::GetStateColor(int state) const
{
    switch (state) {
    case 0:
        return EmptyColor;
    case 1:
        return SanKeColor;
    case 2:
        return TuanDuiColor;
    case 3:
        return RepairColor;
    case 4:
        return ZiYongColor;
    case 5:
        return WaitCleanColor;
    default:
        throw Exception(QStringLiteral(" ftState(TFangTai) is not a correct value "));
    }
}

TColor TFangTaiColor::GetStateFontColor(int state) const
{
    switch (state) {
    case 0:
        return EmptyFontColor;
    case 1:
        return SanKeFontColor;
    case 2:
        return TuanDuiFontColor;
    case 3:
        return RepairFontColor;
    case 4:
        return ZiYongFontColor;
    case 5:
        return WaitCleanFontColor;
    default:
        throw Exception(QStringLiteral("Room state is not a correct value "));
    }
}

// The reference points into this object: it shows later changes and must not outlive it.
const TLogFontW &TFangTaiColor::GetStateFont(int state) const
{
    switch (state) {
    case 0:
        return EmptyFont;
    case 1:
        return SanKeFont;
    case 2:
        return TuanDuiFont;
    case 3:
        return RepairFont;
    case 4:
        return ZiYongFont;
    case 5:
        return WaitCleanFont;
    default:
        throw Exception(QStringLiteral("Room state is not a correct value "));
    }
}

namespace {
bool ColorValid(TColor c)
{
    // Compared as unsigned, since system colours are negative as TColor. A zero top byte means a
    // plain colour reference, 0 to 0xFFFFFF.
    const auto u = static_cast<std::uint32_t>(c);
    if ((u & 0xFF000000u) == 0)
        return true;
    // A system colour needs zero middle bytes and an index of at most 30: 0xFF000018 passes,
    // 0xFF000020 (index 32) does not.
    return (u & 0xFFFFFF00u) == 0xFF000000u && (u & 0xFFu) <= 30;
}
bool FontValid(const TLogFontW &f)
{
    // Heights from -199 to 199 except 0 pass, so the default -12 does. A blank face name fails
    // whatever the other fields hold.
    return !f.FaceName().trimmed().isEmpty() && f.lfHeight != 0 && f.lfHeight > -200 && f.lfHeight < 200 &&
           f.lfWeight >= 0 && f.lfWeight <= 1000;
}
} // namespace

QStringList TFangTaiColor::RepairDamaged()
{
    QStringList repaired;
    // These arrays run in parallel: one index must mean the same state in the colours, font
    // colours, fonts and names. Index 3, for example, is waiting for cleaning in each.
    TColor *colors[] = {&EmptyColor, &SanKeColor, &TuanDuiColor, &WaitCleanColor, &RepairColor, &ZiYongColor};
    TColor *fontColors[] = {&EmptyFontColor,     &SanKeFontColor,  &TuanDuiFontColor,
                            &WaitCleanFontColor, &RepairFontColor, &ZiYongFontColor};
    TLogFontW *fonts[] = {&EmptyFont, &SanKeFont, &TuanDuiFont, &WaitCleanFont, &RepairFont, &ZiYongFont};
    const char16_t *names[] = {u"空房", u"散客房", u"团队房", u"待清洁房", u"维修房", u"自用房"};
    QImage *glyphs[] = {&ClockGlyph, &NoLockGlyph, &LockGlyph};
    const char16_t *glyphNames[] = {u"钟点房图标", u"预定无锁定图标", u"预定锁定图标"};

    // The defaults of every item, taken without touching the stored row.
    const TColor keepColors[6] = {EmptyColor, SanKeColor, TuanDuiColor, WaitCleanColor, RepairColor, ZiYongColor};
    const TColor keepFontColors[6] = {EmptyFontColor,     SanKeFontColor,  TuanDuiFontColor,
                                      WaitCleanFontColor, RepairFontColor, ZiYongFontColor};
    const TLogFontW keepFonts[6] = {EmptyFont, SanKeFont, TuanDuiFont, WaitCleanFont, RepairFont, ZiYongFont};
    const TColor keepBorder = BorderColor, keepSel = SelBorderColor;
    const QImage keepGlyphs[3] = {ClockGlyph, NoLockGlyph, LockGlyph};
    // This overwrites every member, so the copies above must be taken first. The loops then put
    // back each valid copy; an item that fails keeps the default and its name is reported. A font
    // of weight 1200 for vacant rooms, for example, is replaced and listed as 空房的字体.
    SetDefaults();
    for (int i = 0; i < 6; ++i) {
        if (ColorValid(keepColors[i]))
            *colors[i] = keepColors[i];
        else
            repaired << QString::fromUtf16(names[i]) + QStringLiteral("的背景色");
        if (ColorValid(keepFontColors[i]))
            *fontColors[i] = keepFontColors[i];
        else
            repaired << QString::fromUtf16(names[i]) + QStringLiteral("的字体颜色");
        if (FontValid(keepFonts[i]))
            *fonts[i] = keepFonts[i];
        else
            repaired << QString::fromUtf16(names[i]) + QStringLiteral("的字体");
    }
    if (ColorValid(keepBorder))
        BorderColor = keepBorder;
    else
        repaired << QStringLiteral("房态边框颜色");
    if (ColorValid(keepSel))
        SelBorderColor = keepSel;
    else
        repaired << QStringLiteral("选中房间时的边框颜色");
    for (int i = 0; i < 3; ++i) {
        if (!keepGlyphs[i].isNull())
            *glyphs[i] = keepGlyphs[i];
        else
            repaired << QString::fromUtf16(glyphNames[i]);
    }
    return repaired;
}
