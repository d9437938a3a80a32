#pragma once
// TqvHtmlDrawer: the renderer of the hint markup, a small HTML-like language with CSS-like style
// classes in which every hint text of the program is written (bold and coloured text, fonts, headings,
// alignment, rules, breaks, tabs, sub- and superscripts, tables with spans, borders and background
// effects, built-in pictures and texts, links).
//
// Two passes over the same text: MeasureHtml lays the text out and answers the size it needs; DrawHtml
// replays that layout into a rectangle of that size with a QPainter, reading back the line and table
// records the first pass stored. Measuring uses QFontMetrics; nothing here raises: bad markup degrades
// (unknown tags and attributes are ignored, bad numbers give their defaults) and oversized values are
// cut to sane limits, so a hint text can never make the renderer read outside its records, allocate
// without bound or recurse without bound.
//
// Hint builders put every value that comes from data (guest names, memos, room texts) through
// HtmlEscape (UqvHtmlEscape.h) so that it shows as text and never turns into markup.
#include "ui/Uqvgdidraw.h"
#include "ui/html/UqvHtmlResources.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QPaintDevice;
class QPainter;

namespace qvhtml {

// A rectangle given by its edges; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect &) const = default;
};

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0; saturated to the int range.
int MulDiv(int a, int b, int c);

// The largest picture side the renderer draws; larger requests are cut to it.
constexpr int kMaxPictureSide = 4096;

} // namespace qvhtml

class TqvHtmlDrawer {
public:
    using TRect = qvhtml::TRect;

    // One entry of the tag table: the tag number and the name under which its scope is pushed.
    struct _Struct_TagProp {
        int Id = 0;
        QString StyleName;
    };

    // The current style: font, colours, alignment, borders, spacing and link of the text being laid out.
    struct _Struct_DrawStyle {
        QString Name;
        int FontSize = 12; // cell height in pixels
        int FontWeight = 400;
        int Italic = 0;
        int Underline = 0;
        int StrikeOut = 0;
        int Overline = 0;
        QString FontFace = QStringLiteral("Verdana");
        TColorRef TextColor = 0x808000;
        TColorRef BackColor = 0xFFFFFF;
        TColorRef BorderLightColor = 0;
        TColorRef BorderDarkColor = 0;
        TColorRef BackMidColor = 0xFFFFFF;
        TColorRef BackEndColor = 0xFFFFFF;
        int BackMode = 1; // 1 transparent, 2 opaque
        int BackEffect = -1;
        QString BackImage;
        int HAlign = 0; // 0 left, 1 centre, 2 right, 3 justify
        int VAlign = 3; // 0 top, 1 middle, 2 bottom, 3 baseline
        int BorderStyle = 0;
        int BorderWidth = 2;
        int BorderCollapse = 0;
        int Width = 0;
        int Height = 0;
        int TextTransform = 0; // 0 none, 1 upper, 2 lower, 3 capitalize
        int Margin = 2;        // inside a table cell
        int Padding = 0;       // between the cells of a table
        int LinkKind = 0;      // 0 none, 1 href, 2 msg
        QString LinkTarget;
    };

    // One laid-out line of a flow chunk.
    struct _Struct_HtmlLine {
        int Width = 0;
        int Height = 0;
        int Descent = 0;
        int PercentWidth = 0;
        int Align = 0;
        int SpaceCount = 0;
        bool Justify = false;
        bool operator==(const _Struct_HtmlLine &) const = default;
    };

    // One slot of a table grid.
    struct _Struct_Cell {
        int ColSpan = 0; // -1: covered by a spanning cell; 0: no cell placed
        int RowSpan = 0;
        int ContentWidth = 0;
        int ContentHeight = 0;
        int Width = 0;
        int Height = 0;
        int FixedWidth = 0;
    };

    // One table: its grid, column widths and row heights, fixed columns.
    struct _Struct_Table {
        std::vector<std::vector<_Struct_Cell>> Rows;
        std::vector<int> ColWidths;
        std::vector<int> RowHeights;
        std::vector<int> FixedCols;
    };

    // The attributes of one picture tag.
    struct _Struct_ImgOpt {
        int Index = 0;
        int IdRes = 0;
        int IdDll = 0;
        int Handle = 0;
        int CellWidth = 0;
        int CellHeight = 0;
        int Width = 100;
        int Height = 100;
        int Speed = 0;
        int Style = 0;
        int HotStyle = 0;
        bool UseMask = false;
        bool WidthIsPercent = true;
        bool HeightIsPercent = true;
        TColorRef MaskColor = RGBRef(255, 0, 255);
        QString File;
        QString SrcDll;
    };

    // One drawn piece of a link.
    struct _Struct_HyperLink {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        int Kind = 0;
        int Number = 0;
        QString Target;
    };

    // One animated strip.
    struct _Struct_Animation {
        int Frame = 0;
        int FrameCount = 0;
        int Reserved = 0;
        int Speed = 0;
    };

    // What the last DrawHtml put on the painter, in drawing order.
    struct TDrawnItem {
        enum Kind { Text, Rule, Fill, Border, Image, BackImage };
        Kind kind = Text;
        QRect rect;
        QString text;       // Text: the run as drawn
        QString fontFace;   // Text: the style's face
        int fontSize = 0;   // Text: the style's cell height
        int fontWeight = 0; // Text
        bool italic = false, underline = false, strikeOut = false, overline = false;
        TColorRef color = 0;     // Text: text colour; Rule: line colour; Border: top-left colour; Fill: colour 1
        TColorRef color2 = 0;    // Border: bottom-right colour; Fill: colour 3
        bool opaque = false;     // Text: background filled
        TColorRef backColor = 0; // Text: background colour
        int effect = -1;         // Fill: effect number
        int style = 0;           // Rule, Border: style code
        int width = 0;           // Rule: thickness; Border: width
        int flags = 0;           // Image: recolour flags
        int sides = 0;           // Border: 1 left, 2 top, 4 right, 8 bottom
        bool link = false;       // drawn inside a link
    };

    TqvHtmlDrawer();
    virtual ~TqvHtmlDrawer();
    TqvHtmlDrawer(const TqvHtmlDrawer &) = delete;
    TqvHtmlDrawer &operator=(const TqvHtmlDrawer &) = delete;

    // --- operations -----------------------------------------------------------------------------
    void SetMaxWidth(int width);
    void SetNotifyWindow(QObject *window, int message, int param);
    // The source of pictures and texts named by "iddll" (null: none).
    void SetResourceModule(std::shared_ptr<const TqvHtmlResources> module);
    // Replaces all style classes; a null QString loads the built-in sheet.
    void SetStyleSheet(const QString &text);
    void LoadDefaultStyleSheet();
    void SetTabWidth(int pixels);
    void SetConvertLineBreaks(bool convert);
    void SetEnabled(bool enabled);
    void SetDisabledColor(TColorRef color);
    void SetImageShadow(int offsetX, int offsetY, int darkness, bool soft, int blurX, int blurY);
    // The icons behind "ilst" without another source, and their size.
    void SetImageList(const QList<QIcon> &images, QSize iconSize);

    // First pass: lays the text out for the device's resolution; answers (width + 1, height + 1), or
    // (0, 0) for a text that is empty after preprocessing.
    QSize MeasureHtml(const QPaintDevice *device, const QString &text);
    // Second pass: draws the last measured text into the rectangle (give it the measured size).
    void DrawHtml(QPainter *painter, const QRect &rect);
    TqvGdiDraw &GetGdiDraw() { return m_gdi; }

    // --- the laid-out result --------------------------------------------------------------------
    const QString &Text() const { return FText; }
    const std::vector<_Struct_HtmlLine> &Lines() const { return FLines; }
    const std::vector<_Struct_Table> &Tables() const { return FTables; }
    const std::vector<_Struct_HyperLink> &Links() const { return FLinks; }
    const std::vector<_Struct_Animation> &Animations() const { return FAnimations; }
    const std::vector<TDrawnItem> &DrawnItems() const { return m_drawn; }
    const QCursor &HandCursor() const { return FHandCursor; }
    QObject *NotifyWindow() const { return FNotifyWnd; }
    int NotifyMessage() const { return FNotifyMsg; }
    int NotifyParam() const { return FNotifyParam; }
    bool IsEnabled() const { return FEnabled; }
    int MaxWidth() const { return FMaxWidth; }

    // --- markup pieces (also used by the tests) --------------------------------------------------
    // Entities decoded in one pass (a decoded "&" never starts another entity), carriage returns
    // removed, line feeds and tabs turned into "<br>" and "<t>" (or removed).
    QString PreprocessText(const QString &text) const;
    // The tokenizer's walk over one text.
    struct TTokenizer {
        explicit TTokenizer(const QString &text, int pos = 0) : Text(&text), Pos(pos) {}
        const QString *Text;
        int Pos;
        int GtFrom = -1; // cached search for the next '>'
        int GtAt = -1;
        bool AtEnd() const { return Pos >= Text->size(); }
    };
    // The next text run and tag text (lower case); false when the text is used up.
    static bool NextToken(TTokenizer &tok, QString &run, QString &tag);
    static void SplitTag(const QString &tagText, QString &name, QString &attributes);
    static bool NextAttribute(const QString &attributes, int &pos, QString &name, QString &value);
    // A C number with automatic base (0x hexadecimal, leading 0 octal), saturated to 32 bits.
    static qint64 ParseCNumber(QStringView text);
    // Blanks, optional sign, decimal digits.
    static qint64 ParseDecimal(QStringView text);
    TColorRef ParseColor(const QString &value, TColorRef def) const;
    int ParseLength(const QString &value, int def, bool fontSize) const;
    TColorRef LookupColor(const QString &name, TColorRef def) const;
    bool LookupTag(const QString &name, _Struct_TagProp &prop, bool &closing) const;
    const std::map<QString, TColorRef> &Colors() const { return FColors; }
    const std::map<QString, QString> &Classes() const { return FClasses; }
    const std::map<QString, QString> &Entities() const { return FEntities; }

    // Style model.
    void ResetStyle();
    void ApplyStyleClass(const QString &name, _Struct_DrawStyle &style) const;
    void ParseDeclarations(const QString &text, _Struct_DrawStyle &style) const;
    const _Struct_DrawStyle &CurrentStyle() const { return FStyle; }
    _Struct_DrawStyle &CurrentStyle() { return FStyle; }
    void PushStyle();
    bool PopStyle();
    int StyleDepth() const { return int(FStyleStack.size()); }
    void ParseFontStyleFlags(const QString &flags, _Struct_DrawStyle &style) const;
    int ParseFontWeight(const QString &value) const;
    // The next declaration "name: value" of a style text (value optionally quoted); false when none is left.
    static bool NextDeclaration(const QString &text, int &pos, QString &name, QString &value);
    // Values that style sheets and table attributes set alike.
    static void ApplyTextAlign(const QString &value, _Struct_DrawStyle &style);
    static void ApplyVerticalAlign(const QString &value, _Struct_DrawStyle &style);
    // A border style keyword; a visible style gets a width of at least 1.
    static void ApplyBorderStyle(const QString &value, _Struct_DrawStyle &style, Qt::CaseSensitivity cs);
    // A border width, cut to its limit: 0 turns the border off, a width turns a border without style solid.
    static void SetBorderWidth(int width, _Struct_DrawStyle &style);

    // Tables.
    static bool FindTag(const QString &text, int &pos, QStringView name);
    static bool FindTag(const QString &text, int &pos, QStringView name, int limit); // only before limit
    static int FindTableEnd(const QString &text, int pos);
    static int FindRowEnd(const QString &text, int pos);
    static int FindCellEnd(const QString &text, int pos);
    QSize MeasureTableGrid(const QString &tableText); // (columns, rows)
    QSize ParseTableAttributes(const QString &attributes, _Struct_DrawStyle &style, bool table) const;
    int ParseBackEffect(const QString &value, int def) const;

    // Pictures.
    void ParseImageAttributes(const QString &attributes, _Struct_ImgOpt &opt) const;
    int ParseImageStyle(const QString &letters) const;

private:
    // Document pass and flow layout.
    QSize LayoutDocument(TRect rect);
    QSize LayoutFlow(const QString &chunk, TRect rect);
    int StartLine(int x);
    void NewLine(int count);
    // The piece of run[from..] that goes on the current line when the whole does not fit in `remaining`:
    // its text and width, and how many characters it uses up (with the blanks the next line drops).
    void WrapRun(const QString &run, int from, int remaining, bool lineEmpty, QString &head, int &headWidth,
                 int &consumed) const;
    // Whether run[from..] fits in `limit` pixels, and then its width; a run that does not fit is measured
    // only as far as needed to tell.
    bool RunFits(const QString &run, int from, int limit, int &width) const;
    int PlaceText(int y);
    int PlaceImage(int y, int h);
    void TextTransformRun(QString &run) const;
    void DrawRun(int x, int y, const QString &text, int width);
    void DoHorizontalRule(const QString &attributes);
    void DoStyleTag(int id, const QString &attributes);
    void SelectStyleFont();
    void BeginPassFont();
    void EndPassFont();
    int TextWidth(const QString &text) const;
    int JustifiedWidth(const QString &text) const;
    void SetTextJustification(int extra, int count);
    void ConsumeJustification(const QString &text);
    void MeasureFontCell(QFont &font, int cellHeight);

    // Tables.
    QSize LayoutTable(const QString &text, TRect rect, int depth);
    void LayoutRow(const QString &rowText, TRect inner, _Struct_Table &table, int row, int depth,
                   const std::vector<qint64> &colOffsets, const std::vector<qint64> &rowOffsets);
    void LayoutCell(const QString &cellText, TRect rect, _Struct_Cell &cell, int depth);
    void ComputeGridSizes(_Struct_Table &table) const;

    // Pictures, strings, links.
    void DoBitmap(const QString &attributes);
    void DoIcon(const QString &attributes);
    void DoImageList(const QString &attributes);
    void DoString(const QString &attributes);
    void DoLink(const QString &attributes);
    void AddHyperLink(int left, int top, int right, int bottom);
    void DrawBackImage(const TRect &rect, const QString &background);
    void PlacePicture(int boxW, int boxH, int drawW, int drawH, int placeH, const std::function<void(int, int)> &draw);
    int ImageFlags(const _Struct_ImgOpt &opt, TColorRef &color) const;
    void RecordImage(int x, int y, int w, int h, int flags);
    bool HasShadow(const _Struct_ImgOpt &opt) const;
    QImage LoadBitmap(const _Struct_ImgOpt &opt) const;
    QImage LoadIcon(const _Struct_ImgOpt &opt, QSize size) const;

    void Record(TDrawnItem item);
    void AddY(int &y, qint64 delta) const;

    // --- state --------------------------------------------------------------------------------
    std::vector<_Struct_Table> FTables;
    int FTableIndex = -1;
    QPointer<QObject> FNotifyWnd;
    int FNotifyMsg = 0;
    int FNotifyParam = 0;
    _Struct_DrawStyle FStyle;
    _Struct_HtmlLine FLine;
    TqvLineStyle FLineStyle;
    TqvBorderStyle FBorderStyle;
    TqvGdiDraw m_gdi;
    QList<QIcon> FImageList;
    QSize FImageListSize;
    std::shared_ptr<const TqvHtmlResources> FResModule;
    QCursor FHandCursor;
    bool FEnabled = true;
    TColorRef FDisabledColor = 0x808080;
    TRect FArea;
    QString FText;
    int FPass = 0;
    int FTabWidth = 32;
    int FMaxWidth = 0;
    int FLineIndex = 0;
    int FHoverLink = -2;
    int FLinkIndex = -1;
    int FAnimIndex = -1;
    bool FConvertBreaks = true;
    bool FShadowSoft = true;
    int FShadowOffsetX = 4, FShadowOffsetY = 4;
    int FShadowBlurX = 7, FShadowBlurY = 7;
    int FShadowDarkness = 50;
    TColorRef FShadowColor = RGBRef(128, 128, 128);
    QString FStyleSheet;
    std::vector<_Struct_HtmlLine> FLines;
    std::vector<_Struct_DrawStyle> FStyleStack;
    std::vector<_Struct_HyperLink> FLinks;
    std::vector<_Struct_Animation> FAnimations;
    std::map<QString, TColorRef> FColors;
    std::map<QString, QString> FClasses;
    std::map<QString, QString> FEntities;
    std::map<QString, _Struct_TagProp> FTags;

    // The pass's device, painter, font and metrics.
    const QPaintDevice *m_device = nullptr;
    QPainter *m_painter = nullptr;
    int m_dpiY = 96;
    QFont m_font;
    std::optional<QFontMetrics> m_fm;
    int m_tmAscent = 0, m_tmHeight = 0, m_tmDescent = 0;
    std::map<QString, double> m_cellRatio; // font face -> pixel size per cell-height pixel
    int m_justExtra = 0, m_justCount = 0;  // the text justification in force
    // Position within the running flow chunk.
    int m_x = 0, m_y = 0;
    int m_chunkWidth = 0;
    int m_lineStartX = 0, m_remNatural = 0, m_remBlanks = 0;
    qint64 m_totalCells = 0;
    std::vector<TDrawnItem> m_drawn;
};
