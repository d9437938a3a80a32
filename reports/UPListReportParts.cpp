/*
 * Builds the bands that ruled list reports have in common. The page header and footer are added to
 * the report and returned by reference for further changes, while the column heads come back as a
 * separate band for the caller to attach. Columns are described at the design width and placed
 * through the geometry, and a column whose left edge is 0 gets no rule.
 */
#include "reports/UPListReportParts.h"

#include "reports/URoomReportParts.h"

namespace listrpt {

using roomrpt::Text;

TqvRptBand &AddListPageHeader(TqvReport &report, const QString &orgLine, const QString &title, const QString &titleName,
                              double titlePt, double width)
{
    TqvRptBand &header = report.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &t = Text(titleRow, 0, 1, 100, 7, title, titlePt);
    t.fontFamily = QStringLiteral("黑体");
    t.name = titleName;
    // The number takes the last 40 mm of the width: on 190 mm it starts at 150, clear of the
    // title, which ends at 100.
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // The row is moved in last, because later changes through titleRow would not reach the header.
    header.children.push_back(std::move(titleRow));
    return header;
}

void AddColumnRules(TqvRptBand &band, std::span<const TListColumn> columns, const TListGeometry &g)
{
    for (const TListColumn &c : columns)
        if (c.left > 0)
            band.Add(TqvItemKind::VLine, QRectF(g.Left(c), 0, 0, 0));
}

TqvRptBand ListHeadsBand(std::span<const TListColumn> columns, const TListGeometry &g, double pt, double height,
                         double top)
{
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.height = height;
    heads.frameSides = true;
    heads.ruleBottom = true;
    for (const TListColumn &c : columns) {
        // The text is inset by 0.5 mm on both sides to stay off the rules: at scale 1 a column at
        // 58 with width 44 gets its head from 58.5 to 101.5.
        Text(heads, g.Left(c) + 0.5, top, g.Width(c) - 1, 5, QString::fromUtf8(c.head), pt, Qt::AlignCenter).bold =
            true;
        if (c.left > 0)
            heads.Add(TqvItemKind::VLine, QRectF(g.Left(c), 0, 0, 0));
    }
    return heads;
}

TqvRptBand &AddListPageFooter(TqvReport &report, double width, const QString &timePrefix, const QString &timeName,
                              const QString &makerText, const QString &makerName, const QString &fixedTime)
{
    TqvRptBand &footer = report.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    // Without a fixed time the item is filled in at printing; otherwise the text is settled here.
    // Both variants carry the same name and place.
    if (fixedTime.isEmpty()) {
        TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 80, 5));
        time.name = timeName;
        time.prefix = timePrefix;
    } else {
        Text(footer, 0, 1.5, 80, 5, timePrefix + fixedTime, 9).name = timeName;
    }
    Text(footer, width - 60, 1.5, 60, 5, makerText, 9, Qt::AlignRight | Qt::AlignVCenter).name = makerName;
    return footer;
}

} // namespace listrpt
