/*
 * Lays out team print-outs from caption and value cells on top of the shared room report helpers.
 * Values are navy throughout, which sets them apart from their captions. Rows are child bands,
 * either attached to a parent at once or built detached for the caller to place. In both row
 * layouts the last cell takes the remaining width, so a row with fewer cells than columns still
 * reaches the right edge.
 */
#include "reports/UTeamReportParts.h"

#include "reports/URoomReportParts.h"
#include "reports/UqvLayoutDevice.h"

#include <QTextDocument>

namespace teamrpt {

using roomrpt::Text;

TqvRptItem &Value(TqvRptBand &band, double left, double top, double width, const QString &text, Qt::Alignment align)
{
    TqvRptItem &it = Text(band, left, top, width, 5.5, text, 10, align);
    it.color = roomrpt::kNavy;
    return it;
}

void Pairs(TqvRptBand &band, double width, double top, std::initializer_list<std::pair<const char *, QString>> cells,
           double captionWidth)
{
    // Cells start at thirds of the width, so a row suits up to three. At 180 mm with two cells,
    // the first takes 60 mm and the second runs from 60 to 180 mm.
    const double third = width / 3;
    double x = 0;
    size_t i = 0;
    for (const auto &[caption, value] : cells) {
        const bool last = ++i == cells.size();
        const double cellW = last ? width - x : third;
        Text(band, x, top, captionWidth, 5.5, QString::fromUtf8(caption), 10);
        Value(band, x + captionWidth, top, cellW - captionWidth - 1, value);
        x += third;
    }
}

// The reference points into the parent's list of children, so the parent has to outlive its use.
// Filling the row through it avoids a copy.
TqvRptBand &Child(TqvRptBand &parent, double height, const QString &name)
{
    TqvRptBand c;
    c.kind = TqvBandKind::Child;
    c.height = height;
    c.name = name;
    parent.children.push_back(std::move(c));
    return parent.children.back();
}

TqvRptBand &AddTeamPageHeader(TqvReport &report, double width, const QString &orgLine, const QString &title,
                              const QString &teamId)
{
    TqvRptBand &header = report.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand &titleRow = Child(header, 10, QStringLiteral("ChildBand1"));
    titleRow.ruleBottom = true;
    TqvRptItem &t = Text(titleRow, 0, 1.5, 80, 7, title, 14);
    t.fontFamily = QStringLiteral("黑体");
    t.name = QStringLiteral("qrTitle");
    // The caption spans 22 mm and ends 48 mm before the right edge, exactly where the team number
    // begins.
    Text(titleRow, width - 70, 2.5, 22, 6, QStringLiteral("团队编号："), 10, Qt::AlignRight | Qt::AlignVCenter);
    Value(titleRow, width - 48, 2.8, 48, teamId);
    return header;
}

QString CountText(int n)
{
    return n < 1 ? QString() : QString::number(n);
}

std::shared_ptr<QTextDocument> MemoDocument(const QString &memo)
{
    // Passing false leaves rich text without a navy default; plain text is still printed in navy.
    return roomrpt::NavyRemarkDocument(
        memo, [](QTextDocument *doc) { doc->setDocumentMargin(2); }, false);
}

TqvRptBand NoticeRow(const QString &name, double height)
{
    TqvRptBand b;
    b.kind = TqvBandKind::Child;
    b.name = name;
    b.height = height;
    return b;
}

// Expects a non-zero column count and no more cells than columns, since each cell starts at its
// index times the column width.
void NoticeCells(TqvRptBand &band, double width, const std::vector<std::pair<QString, QString>> &cells,
                 const std::map<QString, QString> &values, int columns, bool captionNames)
{
    band.frameSides = true;
    band.ruleBottom = true;
    const double cellWidth = width / columns;
    for (size_t i = 0; i < cells.size(); ++i) {
        const double left = cellWidth * static_cast<double>(i);
        // The last cell ends at the full width, whatever its index: with 180 mm, three columns and
        // two cells, the second runs from 60 to 180 mm.
        const double right = i + 1 == cells.size() ? width : left + cellWidth;
        TqvRptItem &caption =
            Text(band, left + 1, 0.5, kNoticeCaptionWidth - 2, kNoticeRowHeight - 1, cells[i].first, 11);
        if (captionNames)
            caption.name = QStringLiteral("lbl") + cells[i].second;
        band.Add(TqvItemKind::VLine, QRectF(left + kNoticeCaptionWidth, 0, 0, kNoticeRowHeight));
        QString value;
        // A key such as "A+B" joins several values with a blank. Missing or empty parts are
        // skipped, so no stray blank appears when one of them has no text.
        for (const QString &column : cells[i].second.split(QLatin1Char('+'))) {
            const auto it = values.find(column);
            const QString text = it == values.end() ? QString() : it->second;
            if (!text.isEmpty())
                value += (value.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        }
        TqvRptItem &v = Text(band, left + kNoticeCaptionWidth + 1, 0.5, right - left - kNoticeCaptionWidth - 2,
                             kNoticeRowHeight - 1, value, 11);
        // The item is named by the whole key, plus signs included, so a joined cell is found under
        // its combined key.
        v.name = cells[i].second;
        v.color = roomrpt::kNavy;
        // Draws dividers between cells; the outer edges come from frameSides, so the last cell
        // needs none.
        if (i + 1 < cells.size())
            band.Add(TqvItemKind::VLine, QRectF(right, 0, 0, kNoticeRowHeight));
    }
}

} // namespace teamrpt
