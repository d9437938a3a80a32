// TqvHtmlDrawer: inline pictures ("bmp", "icon", "ilst"), texts of the string table ("string"), links
// ("a") with the areas the draw pass records, animation records and table background pictures.
//
// Pictures and texts come only from the program's own resources (ProgramResources), the resource
// module the owner set, and the image list: a file, a library or a handle named in a hint text is
// never opened, so such a picture takes no room, as one that cannot be found.
#include "ui/html/UqvHtmlDrawer.h"
#include "ui/html/UqvHtmlDrawerLimits.h"

#include <QPainter>

using namespace qvhtml::limits;

namespace {
// Turns picture, string and link tags into room on the current line and, in the drawing pass, into
// painted output. Each picture tag is parsed into an option record, its image is loaded and its
// size settled, and PlacePicture then wraps the line, advances m_x and calls back to paint. The
// same text is walked once per pass: pass 0 collects line alignment and animation records, and
// pass 1 paints and records link areas. Sizes and the link and animation counters must therefore
// come out the same in every pass, or later items land in the wrong place.
constexpr int kSystemIconSize = 32;
// Once this many areas exist, AddHyperLink drops further ones, while the text and pictures
// themselves are still drawn.
constexpr size_t kMaxLinkAreas = 100000;

// A percentage is taken of the natural side, so 50 percent of 32 gives 16; a plain value replaces
// the natural side. Either way a negative result becomes 0 and a huge one is cut to the picture
// limit.
int ImageSide(bool percent, int value, int natural)
{
    const int side = percent ? qvhtml::MulDiv(natural, Clamp(value, -kMaxPercent, kMaxPercent), 100) : value;
    return Clamp(side, 0, qvhtml::kMaxPictureSide);
}
} // namespace

// --- attributes --------------------------------------------------------------------------------

int TqvHtmlDrawer::ParseImageStyle(const QString &letters) const
{
    // Letters add up, so "gd" sets both rfGray and rfDarken, and an unknown letter is skipped.
    int flags = 0;
    for (const QChar c : letters) {
        switch (c.unicode()) {
        case 'g':
            flags |= rfGray;
            break;
        case 'd':
            flags |= rfDarken;
            break;
        case 'l':
            flags |= rfLighten;
            break;
        case 's':
            // With both offsets zero the letter sets no flag, so HasShadow stays false and no
            // shadow is asked for.
            if (FShadowOffsetX != 0 || FShadowOffsetY != 0)
                flags |= FShadowSoft ? rfSoftShadow : rfShadow;
            break;
        default:
            break;
        }
    }
    return flags;
}

// Attributes are applied in the order they are written, so a repeated one overrides the earlier;
// those not given keep the defaults of the record.
void TqvHtmlDrawer::ParseImageAttributes(const QString &attributes, _Struct_ImgOpt &opt) const
{
    int pos = 0;
    QString name, value;
    while (NextAttribute(attributes, pos, name, value)) {
        if (name == u"index") {
            opt.Index = ParseLength(value, opt.Index, false);
        } else if (name == u"idres") {
            opt.IdRes = ParseLength(value, 0, false);
        } else if (name == u"iddll") {
            opt.IdDll = ParseLength(value, 0, false);
        } else if (name == u"handle") {
            opt.Handle = ParseLength(value, 0, false);
        } else if (name == u"file") {
            // An empty name counts as not given, because the loaders take a non-empty File as the
            // chosen source.
            if (!value.isEmpty())
                opt.File = value;
        } else if (name == u"srcdll") {
            if (!value.isEmpty())
                opt.SrcDll = value;
        } else if (name == u"mask") {
            opt.MaskColor = ParseColor(value, opt.MaskColor);
            opt.UseMask = true;
        } else if (name == u"style") {
            // The plain style also sets the hover style, so "hotstyle" takes effect only when it
            // follows "style". "style=g hotstyle=l" is gray and lightens on hover; in the reverse
            // order both end up gray.
            opt.Style = opt.HotStyle = ParseImageStyle(value);
        } else if (name == u"hotstyle") {
            opt.HotStyle = ParseImageStyle(value);
        } else if (name == u"cx") {
            // Zero means the cell side was not given; DoImageList then derives it. The sides later
            // serve as divisors, so negative values are cut off here.
            opt.CellWidth = Clamp(ParseLength(value, 0, false), 0, qvhtml::kMaxPictureSide);
        } else if (name == u"cy") {
            opt.CellHeight = Clamp(ParseLength(value, 0, false), 0, qvhtml::kMaxPictureSide);
        } else if (name == u"width") {
            // The percent sign is read from the raw text because Width holds only a number;
            // ImageSide needs both to know what the number counts.
            opt.WidthIsPercent = value.endsWith(QLatin1Char('%'));
            opt.Width = ParseLength(value, opt.Width, false);
        } else if (name == u"height") {
            opt.HeightIsPercent = value.endsWith(QLatin1Char('%'));
            opt.Height = ParseLength(value, opt.Height, false);
        } else if (name == u"speed") {
            opt.Speed = ParseLength(value, 0, false);
        }
    }
}

// Both styles are checked, so a shadow that only appears on hover reserves its room from the start
// and the layout does not shift when the pointer enters the link.
bool TqvHtmlDrawer::HasShadow(const _Struct_ImgOpt &opt) const
{
    const int shadow = rfShadow | rfSoftShadow;
    return ((opt.Style | opt.HotStyle) & shadow) != 0;
}

// The callers pass the picture's own size, so the recorded rectangle leaves out the room added for
// a shadow.
void TqvHtmlDrawer::RecordImage(int x, int y, int w, int h, int flags)
{
    TDrawnItem item;
    item.kind = TDrawnItem::Image;
    item.rect = QRect(x, y, w, h);
    item.flags = flags;
    Record(std::move(item));
}

int TqvHtmlDrawer::ImageFlags(const _Struct_ImgOpt &opt, TColorRef &color) const
{
    // The hover style applies only inside a link, and only while that link's number equals
    // FHoverLink; DoLink must have counted the link before.
    int flags = (FStyle.LinkKind != 0 && FLinkIndex == FHoverLink) ? opt.HotStyle : opt.Style;
    if (!FEnabled) {
        // Disabled drawing drops the low eight flag bits and puts rfColorize in their place;
        // higher bits stay. The colour handed back is then the tint, and otherwise the shadow
        // colour.
        flags = (flags & ~0xFF) | rfColorize;
        color = FDisabledColor;
    } else {
        color = FShadowColor;
    }
    return flags;
}

// --- sources -----------------------------------------------------------------------------------

QImage TqvHtmlDrawer::LoadBitmap(const _Struct_ImgOpt &opt) const
{
    // First source that applies: the program's own resource, a file, the resource module (or a
    // library), a handle. Files, libraries and handles named in markup are refused.
    if (opt.IdRes != 0)
        return qvhtml::ProgramResources()->Bitmap(opt.IdRes);
    // A file name ends the search even when a module id is given as well, so the order of these
    // tests decides the result.
    if (!opt.File.isEmpty())
        return {};
    if (opt.IdDll != 0) {
        // The id belongs to the named library when there is one, so the owner's module must not
        // answer for it.
        if (!opt.SrcDll.isEmpty() || !FResModule)
            return {};
        return FResModule->Bitmap(opt.IdDll);
    }
    // A handle given alone ends here with a null image, which the callers treat as no picture.
    return {};
}

// Follows the same order of sources as LoadBitmap, but an icon is asked for at a certain size, so
// the caller must settle the size first.
QImage TqvHtmlDrawer::LoadIcon(const _Struct_ImgOpt &opt, QSize size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    if (opt.IdRes != 0)
        return qvhtml::ProgramResources()->Icon(opt.IdRes, size);
    if (!opt.File.isEmpty())
        return {};
    if (opt.IdDll != 0) {
        if (!opt.SrcDll.isEmpty() || !FResModule)
            return {};
        return FResModule->Icon(opt.IdDll, size);
    }
    return {};
}

// --- placing a picture -------------------------------------------------------------------------

void TqvHtmlDrawer::PlacePicture(int boxW, int boxH, int drawW, int drawH, int placeH,
                                 const std::function<void(int, int)> &draw)
{
    // A negative shadow offset can exceed the picture: a width of 4 with an offset of -6 gives -2.
    // Cutting it to 0 keeps m_x from moving backwards.
    boxW = std::max(0, boxW);
    boxH = std::max(0, boxH);
    // Wraps when the box is wider than what is left of the line. With Left 0, width 200 and m_x
    // 180, a box of 32 exceeds the remaining 20. A zero FMaxWidth or area width turns wrapping
    // off, and the 64-bit sum avoids overflow.
    if (FMaxWidth != 0 && FArea.Width() != 0 && boxW > qint64(FArea.Left) + FArea.Width() - m_x) {
        // Set before NewLine, so that the mark goes to the line being ended by the wrap and not to
        // the one that starts.
        FLine.Justify = true;
        NewLine(1);
    }
    if (FPass == 0)
        FLine.Align = FStyle.HAlign;
    else
        m_remNatural -= boxW;
    // Runs in every pass, even for an empty picture. placeH may differ from boxH: single bitmaps
    // and icons pass the bare height, image list pictures the height with the shadow.
    const int y = PlaceImage(m_y, placeH);
    // A picture with a zero side still moves m_x by its box but leaves neither paint nor link
    // area. The link area covers the whole box, shadow room included.
    if (FPass == 1 && drawW != 0 && drawH != 0) {
        AddHyperLink(m_x, y, m_x + boxW, y + boxH);
        draw(m_x, y);
    }
    m_x = ClampCoord(qint64(m_x) + boxW);
}

// --- "bmp", "icon", "ilst" ---------------------------------------------------------------------

void TqvHtmlDrawer::DoBitmap(const QString &attributes)
{
    _Struct_ImgOpt opt;
    ParseImageAttributes(attributes, opt);
    if (opt.IdRes == 0 && opt.IdDll == 0 && opt.Handle == 0 && opt.File.isEmpty())
        return;
    // Loaded in every pass, since the natural size feeds the layout. A null image returns before
    // PlacePicture, so m_x and the line stay untouched.
    const QImage bitmap = LoadBitmap(opt);
    if (bitmap.isNull())
        return;
    const int w = ImageSide(opt.WidthIsPercent, opt.Width, bitmap.width());
    const int h = ImageSide(opt.HeightIsPercent, opt.Height, bitmap.height());
    const bool shadow = HasShadow(opt);
    // An empty picture casts no shadow, so the offsets must not give it a box. Otherwise a width
    // of 32 with an offset of 3 makes a box 35 wide.
    const bool grow = shadow && w > 0 && h > 0;
    const int boxW = w + (grow ? FShadowOffsetX : 0), boxH = h + (grow ? FShadowOffsetY : 0);
    // Capturing by reference works because PlacePicture calls the function before it returns and
    // does not keep it.
    PlacePicture(boxW, boxH, w, h, h, [&](int x, int y) {
        TColorRef color = 0;
        const int flags = ImageFlags(opt, color);
        m_gdi.PaintBitmap(*m_painter, x, y, w, h, bitmap, opt.UseMask, opt.MaskColor, std::uint16_t(flags), shadow,
                          FShadowOffsetX, FShadowOffsetY, FShadowBlurX, FShadowBlurY, color);
        RecordImage(x, y, w, h, flags);
    });
}

void TqvHtmlDrawer::DoIcon(const QString &attributes)
{
    _Struct_ImgOpt opt;
    ParseImageAttributes(attributes, opt);
    if (opt.IdRes == 0 && opt.IdDll == 0 && opt.Handle == 0 && opt.File.isEmpty())
        return;
    // Icons have no natural size before loading, so percentages count from 32: a width of 50% asks
    // for 16.
    const QSize requested(ImageSide(opt.WidthIsPercent, opt.Width, kSystemIconSize),
                          ImageSide(opt.HeightIsPercent, opt.Height, kSystemIconSize));
    const QImage icon = LoadIcon(opt, requested);
    if (icon.isNull())
        return;
    // Layout uses the size of the icon that came back, which need not be the size requested.
    const int w = std::min(icon.width(), qvhtml::kMaxPictureSide);
    const int h = std::min(icon.height(), qvhtml::kMaxPictureSide);
    const bool shadow = HasShadow(opt);
    const bool grow = shadow && w > 0 && h > 0;
    const int boxW = w + (grow ? FShadowOffsetX : 0), boxH = h + (grow ? FShadowOffsetY : 0);
    PlacePicture(boxW, boxH, w, h, h, [&](int x, int y) {
        TColorRef color = 0;
        const int flags = ImageFlags(opt, color);
        m_gdi.PaintIcon(*m_painter, x, y, w, h, icon, std::uint16_t(flags), shadow, FShadowOffsetX, FShadowOffsetY,
                        FShadowBlurX, FShadowBlurY, color);
        RecordImage(x, y, w, h, flags);
    });
}

// Serves two sources: without any resource attribute the index picks an icon from FImageList,
// otherwise the loaded bitmap is a strip cut into equal cells and the index picks a cell.
void TqvHtmlDrawer::DoImageList(const QString &attributes)
{
    _Struct_ImgOpt opt;
    ParseImageAttributes(attributes, opt);
    const bool shadow = HasShadow(opt);
    if (opt.IdRes == 0 && opt.IdDll == 0 && opt.Handle == 0 && opt.File.isEmpty()) {
        if (FImageList.isEmpty() || opt.Index < 0 || opt.Index >= FImageList.size())
            return;
        // Percentages and defaults need a base size, so 16 by 16 stands in when the owner set no
        // valid one.
        const QSize base = FImageListSize.isValid() ? FImageListSize : QSize(16, 16);
        const int w = ImageSide(opt.WidthIsPercent, opt.Width, base.width());
        const int h = ImageSide(opt.HeightIsPercent, opt.Height, base.height());
        if (w <= 0 || h <= 0)
            return;
        const QImage icon = FImageList[opt.Index].pixmap(QSize(w, h)).toImage();
        if (icon.isNull())
            return;
        // Both sides are known to be positive here, so the shadow alone decides whether the box
        // grows.
        const bool grow = shadow;
        const int boxW = w + (grow ? FShadowOffsetX : 0), boxH = h + (grow ? FShadowOffsetY : 0);
        PlacePicture(boxW, boxH, w, h, boxH, [&](int x, int y) {
            TColorRef color = 0;
            const int flags = ImageFlags(opt, color);
            m_gdi.PaintIcon(*m_painter, x, y, w, h, icon, std::uint16_t(flags), shadow, FShadowOffsetX, FShadowOffsetY,
                            FShadowBlurX, FShadowBlurY, color);
            RecordImage(x, y, w, h, flags);
        });
        return;
    }

    const QImage strip = LoadBitmap(opt);
    if (strip.isNull())
        return;
    // Without a cell size the shorter side of the strip gives square cells, and one given side is
    // used for both. A strip of 96 by 16 becomes six cells of 16 by 16.
    if (opt.CellWidth == 0 && opt.CellHeight == 0)
        opt.CellWidth = opt.CellHeight = std::min(strip.width(), strip.height());
    else if (opt.CellWidth == 0)
        opt.CellWidth = opt.CellHeight;
    else if (opt.CellHeight == 0)
        opt.CellHeight = opt.CellWidth;
    // Keeps the divisions below from dividing by zero.
    if (opt.CellWidth <= 0 || opt.CellHeight <= 0)
        return;
    // A partial cell at the right or bottom edge is not counted: a width of 100 with cells of 16
    // gives 6 columns.
    const int columns = strip.width() / opt.CellWidth;
    const int rows = strip.height() / opt.CellHeight;
    const int count = Clamp(qint64(columns) * rows, 0, INT_MAX);
    const int w = ImageSide(opt.WidthIsPercent, opt.Width, opt.CellWidth);
    const int h = ImageSide(opt.HeightIsPercent, opt.Height, opt.CellHeight);
    // Pass 0 adds one record per animated strip, and later passes count through them in the same
    // order to fetch the current frame. Both steps stand before the range check below, so a strip
    // that check rejects still uses up its record and the following ones stay matched. FAnimIndex
    // has to be -1 before the first strip.
    if (opt.Speed != 0) {
        if (FPass == 0) {
            FAnimations.push_back(_Struct_Animation{opt.Index, count, 0, opt.Speed});
        } else {
            ++FAnimIndex;
            if (FAnimIndex >= 0 && size_t(FAnimIndex) < FAnimations.size())
                opt.Index = FAnimations[size_t(FAnimIndex)].Frame;
        }
    }
    // Tested after the animation step because the frame may have replaced the index from the
    // markup.
    if (count <= 0 || opt.Index < 0 || opt.Index >= count)
        return;
    const bool grow = shadow && w > 0 && h > 0;
    const int boxW = w + (grow ? FShadowOffsetX : 0), boxH = h + (grow ? FShadowOffsetY : 0);
    PlacePicture(boxW, boxH, w, h, boxH, [&](int x, int y) {
        TColorRef color = 0;
        const int flags = ImageFlags(opt, color);
        m_gdi.PaintBitmapCell(*m_painter, x, y, w, h, strip, opt.Index, opt.CellWidth, opt.CellHeight, opt.UseMask,
                              opt.MaskColor, std::uint16_t(flags), shadow, FShadowOffsetX, FShadowOffsetY, FShadowBlurX,
                              FShadowBlurY, color);
        RecordImage(x, y, w, h, flags);
    });
}

// --- "string" ----------------------------------------------------------------------------------

void TqvHtmlDrawer::DoString(const QString &attributes)
{
    int idRes = 0, idDll = 0;
    QString library;
    int pos = 0;
    QString name, value;
    while (NextAttribute(attributes, pos, name, value)) {
        if (name == u"idres")
            idRes = ParseLength(value, 0, false);
        else if (name == u"iddll")
            idDll = ParseLength(value, 0, false);
        else if (name == u"srcdll" && !value.isEmpty())
            library = value;
    }
    if (idRes == 0 && idDll == 0)
        return;
    QString text;
    // A program resource wins over a module id, and a module id counts only when no library is
    // named and the owner set a module.
    if (idRes != 0)
        text = qvhtml::ProgramResources()->String(idRes);
    else if (library.isEmpty() && FResModule)
        text = FResModule->String(idDll);
    if (text.isEmpty())
        return;
    // Word spacing left from earlier justified text would otherwise enter the measured width.
    SetTextJustification(0, 0);
    const int width = TextWidth(text);
    if (FPass == 0)
        FLine.Align = FStyle.HAlign;
    const int y = PlaceText(m_y);
    // The link area uses the measured width and the font height of the current style, so
    // SelectStyleFont must have run for that style.
    if (FPass == 1) {
        AddHyperLink(m_x, y, m_x + width, y + m_tmHeight);
        DrawRun(m_x, y, text, width);
    }
    m_x = ClampCoord(qint64(m_x) + width);
}

// --- links -------------------------------------------------------------------------------------

void TqvHtmlDrawer::DoLink(const QString &attributes)
{
    // An "a" tag with neither "href" nor "msg" is still a link, of kind 2 with an empty target;
    // kind 0 is what marks text outside links.
    FStyle.LinkKind = 2;
    FStyle.LinkTarget.clear();
    int pos = 0;
    QString name, value;
    while (NextAttribute(attributes, pos, name, value)) {
        // When both attributes are present, the one written last sets kind and target.
        if (name == u"href") {
            FStyle.LinkKind = 1;
            FStyle.LinkTarget = value;
        } else if (name == u"msg") {
            FStyle.LinkKind = 2;
            FStyle.LinkTarget = value;
        }
    }
    // Every link tag takes the next number, target or not, and hovering is matched by that number.
    // It must be raised before the class is chosen, or the previous link's hover state would be
    // used.
    ++FLinkIndex;
    ApplyStyleClass(FLinkIndex == FHoverLink ? QStringLiteral("a:hover") : QStringLiteral("a:link"), FStyle);
}

// One link can own several areas, one per piece of text or picture placed inside it; they share
// FLinkIndex, which ties them together.
void TqvHtmlDrawer::AddHyperLink(int left, int top, int right, int bottom)
{
    if (FStyle.LinkKind == 0 || FLinks.size() >= kMaxLinkAreas)
        return;
    FLinks.push_back(_Struct_HyperLink{left, top, right, bottom, FStyle.LinkKind, FLinkIndex, FStyle.LinkTarget});
}

// --- table backgrounds -------------------------------------------------------------------------

void TqvHtmlDrawer::DrawBackImage(const TRect &rect, const QString &background)
{
    // Five characters hold at most a bare key such as "idres", with no room for a colon and an id.
    // A disabled control shows no background picture.
    if (FPass != 1 || !FEnabled || background.size() <= 5)
        return;
    // One declaration "key: value".
    int p = 0;
    QString key, value;
    // Only the first declaration is read; whatever follows it is ignored.
    if (!NextDeclaration(background, p, key, value))
        return;
    QImage tile;
    const int id = Clamp(ParseCNumber(value), INT_MIN, INT_MAX);
    if (key == u"idres")
        tile = qvhtml::ProgramResources()->Bitmap(id);
    else if (key == u"iddll" && FResModule)
        tile = FResModule->Bitmap(id);
    // "file" and any other key: nothing is loaded from a path named in markup.
    if (tile.isNull())
        return;
    // The whole tile is the source and is repeated over the rectangle, starting at its top left
    // corner.
    m_gdi.TileBitmap(*m_painter, rect.Left, rect.Top, rect.Width(), rect.Height(), tile, 0, 0, tile.width(),
                     tile.height());
    TDrawnItem item;
    item.kind = TDrawnItem::BackImage;
    item.rect = rect.ToQRect();
    Record(std::move(item));
}
