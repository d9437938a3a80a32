#pragma once
// The banded report: our report engine over QPainter pages. A report is a set of bands (title, page
// header, column header, group header, detail, sub-detail with its header and footer, group footer,
// summary, page footer; each may have child bands that print right after it) holding printable items
// (labels, data fields, sums, counts, page numbers, the print time, lines, rich text). The report owns a
// copy of every row it prints (TqvRptTable, shared read-only), so what a preview shows never changes
// under it.
//
// Pages are laid out on demand: LayoutNextPage() adds one page, so the first page of a long report shows
// at once and the rest follow; LayoutAll() finishes. Laying out resolves every text (with sums and page
// numbers), so drawing a page only paints: DrawPage() draws the same page on the preview, the printer and
// a PDF. Lengths are millimetres on the page; fonts are in points.
//
// Layout units: 0.1 mm. Fonts are turned into pixel sizes of that unit, so text measures the same on
// every device; a painter is scaled from those units to its device.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

// The rows a report prints: column names and values, copied from a query and never changed afterwards.
struct TqvRptTable {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    // Column index ignoring case; -1 when absent.
    int ColumnIndex(const QString &name) const;
    QVariant Value(int row, const QString &name) const;
};
using TqvRptTablePtr = std::shared_ptr<const TqvRptTable>;

enum class TqvBandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

enum class TqvItemKind {
    Label,      // text
    Field,      // a column of the band's row (text = column name)
    Sum,        // the sum of a column (text = column name) over the group, the page or the report
    Count,      // the number of detail rows printed (group or report)
    PageNumber, // the page number
    PageCount,  // the number of pages
    PrintTime,  // the time of print
    HLine,      // a horizontal rule at the item's top (width 0: across the band)
    VLine,      // a vertical rule from the band's top to its bottom (stretches with the band)
    Frame,      // a rectangle around the item (height 0: the whole band)
    Image,      // the item's picture, fitted into its rectangle keeping its proportions
};

struct TqvRptItem {
    TqvItemKind kind = TqvItemKind::Label;
    QString name;   // the item's name, for hooks
    QRectF rect;    // mm within the band; a height of 0 takes the font's line height
    QString text;   // the label text, or the column of a field or sum
    QString prefix; // printed before the value
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QString fontFamily = QStringLiteral("宋体");
    double fontPt = 9;
    bool bold = false;
    QColor color = Qt::black;
    bool wordWrap = false; // grows the band to the text's height
    // The print text of a value (fields and sums); without it numbers print as they are, date-times as
    // "yyyy-MM-dd HH:mm:ss".
    std::function<QString(const QVariant &)> format;
    QImage image; // Image items
    // Sums and counts run over the rows of what their band closes: a group footer its group, a page
    // footer its page, a sub-detail footer that sub-detail's rows, any other band the whole report.
};

struct TqvRptBand;
// What a before-print hook may change for one printing of its band.
struct TqvBandPrint {
    const TqvRptTable *table = nullptr;
    int row = -1;              // the band's row (-1: none)
    bool print = true;         // false: the band is left out this time
    std::vector<bool> hidden;  // per item
    std::vector<QColor> color; // per item (invalid: the item's own)
};

struct TqvRptBand {
    TqvBandKind kind = TqvBandKind::Detail;
    QString name;
    double height = 6; // mm, the design height
    std::vector<TqvRptItem> items;
    std::vector<TqvRptBand> children; // printed right after the band, in order
    bool ruleBottom = false;          // a rule along the band's bottom
    bool ruleTop = false;             // a rule along the band's top
    bool frameSides = false;          // rules along the band's left and right edges
    QColor background;                // fills the band (invalid: none)
    // Group bands: the column whose change starts a new group.
    QString groupColumn;
    // Sub-detail bands: their own rows, printed after each master row (or once when the report has no
    // master rows), with their header and footer; printed also when empty.
    TqvRptTablePtr subTable;
    std::shared_ptr<TqvRptBand> subHeader, subFooter;
    // Rich text: a document printed in the band, flowing over as many pages as it needs.
    std::shared_ptr<QTextDocument> richText;
    double richLeft = 0; // mm within the band
    std::function<void(TqvBandPrint &)> beforePrint;

    TqvRptItem &Add(TqvItemKind kind, const QRectF &rect, const QString &text = QString());
};

// One band placed on a page with its resolved texts.
struct TqvPlacedBand {
    const TqvRptBand *band = nullptr;
    double top = 0;    // mm from the page's top edge
    double height = 0; // mm
    std::vector<QString> texts;
    std::vector<QVariant> values; // the raw value of fields and sums (exports)
    std::vector<bool> hidden;
    std::vector<QColor> colors;
    double richOffset = 0; // mm of the rich text already printed on earlier pages
};

struct TqvRptPage {
    std::vector<TqvPlacedBand> bands;
};

class TqvReport {
public:
    TqvReport();
    virtual ~TqvReport();
    TqvReport(const TqvReport &) = delete;
    TqvReport &operator=(const TqvReport &) = delete;

    // The title names the paper setting, the printer form and the preview window; it must stay the same.
    QString ReportTitle;
    // The page: size and margins (mm, portrait, full page).
    QPageLayout page;
    // The master rows; null or empty: the report prints its bands once without rows.
    TqvRptTablePtr table;
    std::vector<TqvRptBand> bands;
    // Prints texts black (monochrome printers).
    bool forceBlack = false;

    TqvRptBand &AddBand(TqvBandKind kind, double height, const QString &name = QString());
    TqvRptBand *FindBand(const QString &name);

    // The report's own preview handler: run by the preview before it lays the pages out (for example to
    // apply the paper again).
    std::function<void(TqvReport &)> OnPreview;
    // The paper method: loads the paper saved under the title and applies it. The default applies
    // g_ReportMgr's paper after LoadPaper with InitReportPaper's defaults.
    virtual void ApplyPaperMethod();

    // --- pages ---
    // Forgets the laid-out pages; the next LayoutNextPage starts again (after paper changes).
    void ResetLayout();
    // Lays out one more page; false when the report is complete.
    bool LayoutNextPage();
    void LayoutAll();
    bool Complete() const { return m_done; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    const TqvRptPage &Page(int index) const { return m_pages.at(index); }
    // The share of the master rows laid out so far, 0..100.
    int Progress() const;
    // The number of detail rows printed in the report.
    int DetailCount() const { return m_detailCount; }

    // Draws page `index` (0-based): the painter's origin is the paper's top-left corner, and
    // `unitsPerMm` device units make one millimetre.
    void DrawPage(int index, QPainter &painter, double unitsPerMm) const;
    // The page size in mm.
    QSizeF PageSizeMm() const;

    // The time printed as the print time ("制表时间"), set when the layout starts; its source.
    std::function<QDateTime()> PrintTimeSource;

private:
    struct Layouter;
    friend struct Layouter;
    std::unique_ptr<Layouter> m_layouter;
    std::vector<TqvRptPage> m_pages;
    bool m_done = false;
    int m_detailCount = 0;
};

// The text of a value as fields print it by default.
QString RptDefaultText(const QVariant &value);
// The font of an item at layout size (pixel size in 0.1 mm units).
QFont RptFont(const QString &family, double pt, bool bold);
