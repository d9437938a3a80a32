/*
 * Turns a report into the bytes of a text, RTF, HTML, XLSX or PDF file and derives the file's name
 * and format. Both export entry points call LayoutAll first, because the writers walk finished
 * pages and their placed bands. Text, RTF and HTML are built in memory and saved in one go; the
 * workbook and the PDF grow in a ".part" file beside the target, which takes the final name after
 * it was closed without error. The PDF is drawn instead of assembled, and each page is drawn a
 * second time into a recorder that later supplies the text layer.
 */
#include "reports/UqvReportExport.h"

#include "core/Uqvappbase.h"
#include "platform/Exception.h"
#include "platform/UqvPdfText.h"
#include "reports/UqvReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <xlsxwriter.h>

namespace {

// Does not return, so callers go on without an else branch. A ".part" file has to be removed
// before the call.
[[noreturn]] void Fail(const QString &fileName, const QString &reason)
{
    throw Exception(QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(fileName), reason));
}

// Lines, frames and images carry no string to export. A kind added to the enum counts as text
// until it is listed here.
bool HasText(TqvItemKind k)
{
    return k != TqvItemKind::HLine && k != TqvItemKind::VLine && k != TqvItemKind::Frame && k != TqvItemKind::Image;
}

// The index addresses the band's items and the parallel arrays hidden and texts alike, so it must
// be the position in items, not in a sorted list. An empty result tells the callers to skip the
// item.
QString ItemText(const TqvReport &report, const TqvPlacedBand &pb, size_t i)
{
    if (pb.hidden[i])
        return QString();
    const TqvRptItem &it = pb.band->items[i];
    // Built from the report now instead of from the stored text, since the total is final only
    // once the whole report is laid out.
    if (it.kind == TqvItemKind::PageCount)
        return it.prefix + QString::number(report.PageCount());
    QString t = pb.texts[i];
    // A break inside an item becomes a space, so that the cells of a band stay on one line of text
    // or in one paragraph.
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    t.replace(QChar::LineSeparator, QLatin1Char(' '));
    return t;
}

// The plain text of the part of a rich-text band on this page (whole text on its first part).
QString RichText(const TqvPlacedBand &pb)
{
    if (!pb.band->richText || pb.richOffset > 0)
        return QString();
    return pb.band->richText->toPlainText();
}

// A printed text reduced to what the text, RTF and XLSX writers need: its left edge in millimetres
// from the left margin, the string as shown, and the raw value by which the spreadsheet tells
// numbers from text.
struct Cell {
    double left;
    QString text;
    QVariant value;
};

// Empty when the band has nothing but graphics, hidden items or blank texts; the writers use that
// to leave the band out.
std::vector<Cell> Cells(const TqvReport &report, const TqvPlacedBand &pb)
{
    std::vector<Cell> cells;
    for (size_t i = 0; i < pb.band->items.size(); ++i) {
        const TqvRptItem &it = pb.band->items[i];
        if (!HasText(it.kind))
            continue;
        const QString t = ItemText(report, pb, i);
        if (t.isEmpty())
            continue;
        cells.push_back({it.rect.left(), t, pb.values[i]});
    }
    // The items may stand in any order in the band, while the writers fill a line from left to
    // right. The stable sort keeps items with the same left edge in their band order.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.left < b.left; });
    return cells;
}

// Width in columns of a fixed-width font, where code units from U+1100 up take two: "AB水" gives 1
// + 1 + 2 = 4.
int DisplayWidth(const QString &s)
{
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

QByteArray TextExport(const TqvReport &report)
{
    QString out;
    for (int p = 0; p < report.PageCount(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        for (const TqvPlacedBand &pb : report.Page(p).bands) {
            QString line;
            for (const Cell &c : Cells(report, pb)) {
                const int col = static_cast<int>(std::lround(c.left / 2.0));
                int w = DisplayWidth(line);
                if (w < col)
                    line += QString(col - w, QLatin1Char(' '));
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += c.text;
            }
            const QString rich = RichText(pb);
            if (!rich.isEmpty())
                line += (line.isEmpty() ? QString() : QStringLiteral("\n")) + rich;
            // The trimmed copy serves the test alone; the line itself keeps its indentation. Bands
            // without visible text leave no blank line.
            if (!line.trimmed().isEmpty())
                out += line + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

// The result is pure ASCII whatever the input: markup characters get a backslash, line breaks and
// tabs become control words, and other control characters are dropped.
QByteArray RtfEscape(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\n') {
            // The space ends the control word and is not printed; without it a following letter
            // would be read as part of the word.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

// Each band with content becomes one paragraph with its own tab stops, and the tabs carry the
// cells to their printed positions.
QByteArray RtfExport(const TqvReport &report)
{
    const QSizeF size = report.PageSizeMm();
    const QMarginsF m = report.page.margins(QPageLayout::Millimeter);
    // Millimetres to twips, 1440 to the inch: 25.4 mm gives 1440, 210 mm gives 11906 after
    // rounding.
    auto tw = [](double mm) { return QByteArray::number(static_cast<int>(std::lround(mm * 1440 / 25.4))); };
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
    out += "{\\info{\\title " + RtfEscape(report.ReportTitle) + "}}\n";
    out += "\\paperw" + tw(size.width()) + "\\paperh" + tw(size.height()) + "\\margl" + tw(m.left()) + "\\margr" +
           tw(m.right()) + "\\margt" + tw(m.top()) + "\\margb" + tw(m.bottom()) + "\n";
    for (int p = 0; p < report.PageCount(); ++p) {
        if (p > 0)
            out += "\\page\n";
        for (const TqvPlacedBand &pb : report.Page(p).bands) {
            const std::vector<Cell> cells = Cells(report, pb);
            const QString rich = RichText(pb);
            if (cells.empty() && rich.isEmpty())
                continue;
            // \pard drops the tab stops of the paragraph before; otherwise the columns of the
            // previous band would still catch this band's tabs. The size is in half points, so 18
            // means 9 pt.
            out += "\\pard\\plain\\f0\\fs18";
            for (const Cell &c : cells)
                if (c.left > 0)
                    out += "\\tx" + tw(c.left);
            // Ends the last control word, so that the first text is not taken as part of it.
            out += ' ';
            bool first = true;
            // Tabs have to pair with the stops set above. Cells at 0, 30 and 80 mm have two stops
            // and two tabs, the first text starting at the margin; if the first cell stands at 10
            // mm, a tab precedes it as well.
            for (const Cell &c : cells) {
                if (!first || c.left > 0)
                    out += "\\tab ";
                first = false;
                out += RtfEscape(c.text);
            }
            if (!rich.isEmpty())
                out += (cells.empty() ? QByteArray() : QByteArray("\\line ")) + RtfEscape(rich);
            out += "\\par\n";
        }
    }
    out += "}\n";
    return out;
}

QString HtmlEscape(const QString &s)
{
    return s.toHtmlEscaped();
}

// Places each text in a page-sized box at its printed position. It walks the items itself instead
// of using Cells, because it also needs their width, alignment, font and colour, and absolute
// positions make sorting needless.
QByteArray HtmlExport(const TqvReport &report)
{
    const QSizeF size = report.PageSizeMm();
    const QMarginsF m = report.page.margins(QPageLayout::Millimeter);
    auto mm = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral("mm"); };
    // The style rules are part of the pattern given to arg(), so a percent sign followed by a
    // digit among them would be taken for a place marker.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                                 "<style>div.page{position:relative;border:1px solid #ccc;margin:4mm auto;"
                                 "background:#fff;overflow:hidden}div.item{position:absolute;white-space:pre;"
                                 "overflow:hidden}div.rich{position:absolute;white-space:pre-wrap}"
                                 "div.rule{position:absolute;border-top:1px solid #000}</style>\n</head>\n<body>\n")
                      .arg(HtmlEscape(report.ReportTitle));
    for (int p = 0; p < report.PageCount(); ++p) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(mm(size.width()), mm(size.height()));
        for (const TqvPlacedBand &pb : report.Page(p).bands) {
            const TqvRptBand &band = *pb.band;
            const double width = size.width() - m.left() - m.right();
            if (band.ruleBottom)
                out += QStringLiteral("<div class=\"rule\" style=\"left:%1;top:%2;width:%3\"></div>\n")
                           .arg(mm(m.left()), mm(pb.top + pb.height), mm(width));
            for (size_t i = 0; i < band.items.size(); ++i) {
                const TqvRptItem &it = band.items[i];
                if (!HasText(it.kind))
                    continue;
                const QString t = ItemText(report, pb, i);
                if (t.isEmpty())
                    continue;
                // A valid colour placed with this occurrence of the item wins over the item's own;
                // an invalid one means none was set.
                const QColor c = pb.colors[i].isValid() ? pb.colors[i] : it.color;
                const char *align = (it.align & Qt::AlignRight)     ? "right"
                                    : (it.align & Qt::AlignHCenter) ? "center"
                                                                    : "left";
                // The texts go in through one arg() call, which fills the markers in a single
                // pass: a printed text holding "%1" stays as it is, whereas chained calls would
                // substitute inside it. Horizontally the page margin is added to the item's
                // offset; pb.top is used as a distance from the page's top edge.
                out += QStringLiteral("<div class=\"item\" style=\"left:%1;top:%2;width:%3;text-align:%4;"
                                      "font-size:%5pt;color:%6%7\">%8</div>\n")
                           .arg(mm(m.left() + it.rect.left()), mm(pb.top + it.rect.top()), mm(it.rect.width()),
                                QString::fromLatin1(align), QString::number(it.fontPt), c.name(),
                                it.bold ? QStringLiteral(";font-weight:bold") : QString(), HtmlEscape(t));
            }
            const QString rich = RichText(pb);
            if (!rich.isEmpty())
                out += QStringLiteral("<div class=\"rich\" style=\"left:%1;top:%2;width:%3\">%4</div>\n")
                           .arg(mm(m.left() + band.richLeft), mm(pb.top), mm(width - band.richLeft), HtmlEscape(rich));
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

// QSaveFile collects the bytes in a temporary file and replaces the target at commit(). When Fail
// throws earlier, the uncommitted data is discarded and an existing file keeps its content. A
// short write counts as failure too.
void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        Fail(fileName, f.errorString());
    if (f.write(bytes) != bytes.size())
        Fail(fileName, f.errorString());
    if (!f.commit())
        Fail(fileName, f.errorString());
}

// Tries to create the file, so that a folder that cannot be written is reported with its reason.
void ProbeWritable(const QString &fileName)
{
    QFile f(fileName);
    // Asked before open(), which creates a missing file; only a file made by the probe itself is
    // removed again.
    const bool existed = f.exists();
    // Append keeps the content of an existing file, which WriteOnly alone would cut to nothing.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        Fail(fileName, f.errorString());
    f.close();
    if (!existed)
        f.remove();
}

// Goes over the bands twice: first to collect the left edges that become columns, then to write
// the rows. Both passes must use the same `wanted` and Cells, or a cell would look for a column
// that was never collected.
void XlsExport(const TqvReport &report, const QString &fileName)
{
    ProbeWritable(fileName);
    // Columns: the distinct left edges of the printed texts, whole millimetres.
    std::vector<int> lefts;
    // Rounding lets nearly aligned texts share a column: edges at 11.8 and 12.4 mm both become 12,
    // while 12.6 opens column position 13.
    auto collect = [&](const TqvPlacedBand &pb) {
        for (const Cell &c : Cells(report, pb))
            lefts.push_back(static_cast<int>(std::lround(c.left)));
    };
    const int pages = report.PageCount();
    // Bands that belong to the sheet of paper rather than to the data; written for each page they
    // would interrupt the rows at every page break.
    auto pageLevel = [](const TqvPlacedBand &pb) {
        const TqvBandKind k = pb.band->kind;
        return k == TqvBandKind::PageHeader || k == TqvBandKind::PageFooter || k == TqvBandKind::ColumnHeader;
    };
    auto wanted = [&](int p, const TqvPlacedBand &pb) {
        // Page headers and column heads once, from the first page; the page footer of the last page.
        if (!pageLevel(pb))
            return true;
        if (pb.band->kind == TqvBandKind::PageFooter)
            return p == pages - 1;
        return p == 0;
    };
    for (int p = 0; p < pages; ++p)
        for (const TqvPlacedBand &pb : report.Page(p).bands)
            if (wanted(p, pb))
                collect(pb);
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    // The list is sorted and free of duplicates, so the position found is the column number: with
    // edges 0, 25 and 60 a cell at 25.3 mm goes to column 1. The rounding has to match that in
    // `collect`.
    auto column = [&](double left) {
        return static_cast<lxw_col_t>(
            std::lower_bound(lefts.begin(), lefts.end(), static_cast<int>(std::lround(left))) - lefts.begin());
    };

    // The temporary file lies in the target's folder, so the final step is a plain rename within
    // one volume.
    const QString tmp = fileName + QStringLiteral(".part");
    const QByteArray path = QFile::encodeName(tmp);
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        Fail(fileName, QStringLiteral("cannot create the workbook"));
    QString sheetName = report.ReportTitle;
    // Spreadsheet programs refuse these characters in a sheet name and names longer than 31
    // characters, hence the replacement and the cut.
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        sheetName.replace(bad, QLatin1Char('_'));
    sheetName = sheetName.left(31);
    const QByteArray sheetUtf8 = sheetName.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.isEmpty() ? nullptr : sheetUtf8.constData());
    // A name the library still refuses gives no sheet; the null name then asks for its default
    // one.
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    lxw_row_t row = 0;
    for (int p = 0; p < pages; ++p) {
        for (const TqvPlacedBand &pb : report.Page(p).bands) {
            if (!wanted(p, pb))
                continue;
            const std::vector<Cell> cells = Cells(report, pb);
            const QString rich = RichText(pb);
            if (cells.empty() && rich.isEmpty())
                continue;
            for (const Cell &c : cells) {
                const lxw_col_t col = column(c.left);
                bool isNumber = false;
                // The type of the raw value decides, not the look of the text: a code "00123" held
                // as a string keeps its zeros. A number whose printed text is empty does not get
                // here, as Cells has dropped it.
                const int t = c.value.typeId();
                if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Float)
                    isNumber = true;
                if (isNumber)
                    worksheet_write_number(ws, row, col, c.value.toDouble(), nullptr);
                else
                    worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), nullptr);
            }
            // Rich text takes one row per line in the first column, below the band's own cells.
            // With cells in row 5 and two lines of text, the lines go to rows 6 and 7 and `row`
            // ends at 8, already the next free one, so the increment at the end of the loop is
            // skipped.
            if (!rich.isEmpty()) {
                if (!cells.empty())
                    ++row;
                for (const QString &line : rich.split(QLatin1Char('\n'))) {
                    worksheet_write_string(ws, row, 0, line.toUtf8().constData(), nullptr);
                    ++row;
                }
                continue;
            }
            ++row;
        }
    }
    // The library assembles the file here and frees the workbook even on error, so `wb` and `ws`
    // must not be used afterwards. A full disk shows up as this error.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmp);
        Fail(fileName, QString::fromUtf8(lxw_strerror(err)));
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName)) {
        QFile::remove(tmp);
        Fail(fileName, QStringLiteral("cannot replace the file"));
    }
}

} // namespace

namespace {
std::function<void(const QString &)> g_pdfPagesWritten;
} // namespace

// The hook stays set for the whole process until replaced; a test that sets it has to pass an
// empty function afterwards.
void SetPdfPagesWrittenHook(std::function<void(const QString &fileName)> hook)
{
    g_pdfPagesWritten = std::move(hook);
}

namespace {

// Empty for a whole PDF file: its header first and its end-of-file marker last, as the writer ends it (a file
// cut short lacks the marker); else what is wrong with it.
QString NotWholePdf(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    // At most the last 1024 bytes are read, and a shorter file is read whole, so the seek below
    // cannot become negative: 5000 bytes seek to 3976, 300 bytes to 0. The trimming there allows
    // for a line break after the marker.
    const qint64 tail = std::min<qint64>(f.size(), 1024);
    if (!f.read(5).startsWith("%PDF-") || !f.seek(f.size() - tail) || !f.read(tail).trimmed().endsWith("%%EOF"))
        return QStringLiteral("PDF 文件不完整");
    return QString();
}

} // namespace

// Tries to write the text layer and, when that is refused, finds out whether the file is still
// worth keeping. `why` may be null and is left untouched on success.
TqvPdfTextLayer WritePdfTextLayer(const QString &fileName, const qvpdftext::TDrawnText &drawn, QString *why)
{
    if (g_pdfPagesWritten)
        g_pdfPagesWritten(fileName);
    QString unmended;
    if (qvpdftext::FixTextLayer(fileName, &drawn, &unmended)) // the file is left as it was when not
        return TqvPdfTextLayer::Written;
    // Checked only after a refusal, to tell a whole file with an unmended text layer from a
    // truncated one. The reason for a broken file takes precedence over the one for the text
    // layer.
    const QString broken = NotWholePdf(fileName);
    if (why)
        *why = broken.isEmpty() ? unmended : broken;
    return broken.isEmpty() ? TqvPdfTextLayer::Unmended : TqvPdfTextLayer::Broken;
}

void ExportReportToPdf(TqvReport &report, const QString &fileName, QString *unmended)
{
    if (unmended)
        unmended->clear();
    // Laid out here too, so that the function can be called directly and not just through
    // ExportReport.
    report.LayoutAll();
    ProbeWritable(fileName);
    const QString tmp = fileName + QStringLiteral(".part");
    // What each glyph of the file stands for, recorded as the pages are drawn: the text layer is written
    // from it (Qt's writer names glyphs by the font's first character for them, a radical for 水, 户).
    std::unique_ptr<qvpdftext::TTextRecorder> recorder;
    {
        // The end of this block destroys painter and writer, which closes the temporary file
        // before its size is read and its text layer is rewritten.
        QPdfWriter pdf(tmp);
        pdf.setTitle(report.ReportTitle);
        pdf.setCreator(QStringLiteral("vexo"));
        pdf.setResolution(600);
        pdf.setPageLayout(report.page);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            QFile::remove(tmp);
            Fail(fileName, QStringLiteral("the PDF file cannot be started"));
        }
        // Built on the writer but owned outside the block, because its record is needed after the
        // writer is gone.
        recorder = std::make_unique<qvpdftext::TTextRecorder>(pdf);
        QPainter recording(recorder.get());
        // At 600 dots per inch this is about 23.62 units, so 10 mm cover some 236.
        const double unitsPerMm = pdf.resolution() / 25.4;
        for (int i = 0; i < report.PageCount(); ++i) {
            // A started writer already stands on its first page, so a new one is asked for from
            // the second on. The recorder turns its page in step; otherwise its record would no
            // longer fit the pages of the file.
            if (i > 0 && !pdf.newPage()) {
                painter.end();
                QFile::remove(tmp);
                Fail(fileName, QStringLiteral("page %1 cannot be started").arg(i + 1));
            }
            if (i > 0)
                recorder->NewPage();
            // The same page at the same scale goes to both painters, so that the record follows
            // what the file received.
            report.DrawPage(i, painter, unitsPerMm);
            report.DrawPage(i, recording, unitsPerMm);
        }
        painter.end();
    }
    // A missing file also has size 0 here, so this covers a writer that produced nothing at all.
    if (QFileInfo(tmp).size() == 0) {
        QFile::remove(tmp);
        Fail(fileName, QStringLiteral("nothing was written"));
    }
    QString why;
    const TqvPdfTextLayer layer = WritePdfTextLayer(tmp, recorder->Drawn(), &why);
    if (layer == TqvPdfTextLayer::Broken || (layer == TqvPdfTextLayer::Unmended && !unmended)) {
        QFile::remove(tmp);
        Fail(fileName, why);
    }
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName)) {
        QFile::remove(tmp);
        Fail(fileName, QStringLiteral("cannot replace the file"));
    }
    // `unmended` needs no null check: an unmended file without a place for the reason has already
    // failed above.
    if (layer == TqvPdfTextLayer::Unmended)
        *unmended = why;
}

void ExportReport(TqvReport &report, TqvExportFormat format, const QString &fileName, QString *unmended)
{
    if (unmended)
        unmended->clear();
    // The writers for text, RTF, HTML and the workbook take a const report and cannot lay out
    // pages themselves.
    report.LayoutAll();
    switch (format) {
    case TqvExportFormat::Text:
        WriteFile(fileName, TextExport(report));
        break;
    case TqvExportFormat::Rtf:
        WriteFile(fileName, RtfExport(report));
        break;
    case TqvExportFormat::Html:
        WriteFile(fileName, HtmlExport(report));
        break;
    case TqvExportFormat::Xls:
        XlsExport(report, fileName);
        break;
    case TqvExportFormat::Pdf:
        ExportReportToPdf(report, fileName, unmended);
        break;
    }
}

// The order of steps matters: separators become underscores before runs of dots are shortened and
// leading dots removed. "..\a:b" turns into ".._a_b", then "._a_b", then "_a_b".
QString CleanExportFileName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            continue;
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // One pass is not enough for longer runs: "...." becomes ".." and only then ".".
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    // The cut can leave a space at the end, hence the second trim.
    out = out.left(200).trimmed();
    // Reached with nothing left for a name such as "...", whose dots have all gone.
    return out.isEmpty() ? QStringLiteral("report") : out;
}

// Changes `fileName` only when its own suffix is not in the table. "jan.2024" has the suffix
// "2024", so with a "*.pdf" filter it becomes "jan.2024.pdf".
TqvExportFormat ExportFormatForSave(const QString &chosenFilter, QString &fileName)
{
    // Suffixes that share a format get the same content: .doc receives RTF, .xls the same workbook
    // as .xlsx. A new suffix needs an entry here to be recognised, typed or chosen.
    static const struct {
        const char *suffix; // without the dot, lower case
        TqvExportFormat format;
    } kSuffixes[] = {{"txt", TqvExportFormat::Text}, {"doc", TqvExportFormat::Rtf}, {"rtf", TqvExportFormat::Rtf},
                     {"xlsx", TqvExportFormat::Xls}, {"xls", TqvExportFormat::Xls}, {"html", TqvExportFormat::Html},
                     {"htm", TqvExportFormat::Html}, {"pdf", TqvExportFormat::Pdf}};
    auto bySuffix = [](const QString &suffix) -> std::optional<TqvExportFormat> {
        for (const auto &s : kSuffixes)
            if (suffix.compare(QLatin1String(s.suffix), Qt::CaseInsensitive) == 0)
                return s.format;
        return std::nullopt;
    };
    if (const auto typed = bySuffix(QFileInfo(fileName).suffix()))
        return *typed;
    // The first pattern in the filter counts, so "(*.html *.htm)" gives "html". "*.*" does not
    // match, since a letter or digit must follow the dot, and ends in the text format.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = pattern.match(chosenFilter);
    const QString filterSuffix = m.hasMatch() ? m.captured(1).toLower() : QString();
    if (const auto chosen = bySuffix(filterSuffix)) {
        fileName += QLatin1Char('.') + filterSuffix;
        return *chosen;
    }
    fileName += QStringLiteral(".txt");
    return TqvExportFormat::Text;
}

// Title and date are joined without a separator. No suffix is added here; ExportFormatForSave does
// that once the format is known.
QString ProposedExportFileName(const QString &title, const QDate &date)
{
    return CleanExportFileName(title + QvDateText(date));
}
