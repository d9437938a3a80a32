#pragma once
// Pieces of the ruled list print-outs (the in-house room list, the day's consumption of the in-house
// guests, the settlement-style totals, the checked-out rooms): the organisation line with the title row,
// the column table drawn at a design width and scaled to the paper, and the page footer.
#include "reports/UqvReport.h"

#include <span>

namespace listrpt {

// One column: head, data column, left edge and width at the design width (mm), money (right-aligned),
// stretching with its text.
struct TListColumn {
    const char *head;
    const char *column;
    double left, width;
    bool money = false;
    bool stretch = false;
};

// The columns' places on the paper: the design width scaled to the printable width.
struct TListGeometry {
    double scale = 1;
    double Left(const TListColumn &c) const { return c.left * scale; }
    double Width(const TListColumn &c) const { return c.width * scale; }
};

// The page header: the organisation line (grey, right-aligned) and the title row ("黑体", "页码:" and the
// page number at the right, rule below). Returns the page header.
TqvRptBand &AddListPageHeader(TqvReport &report, const QString &orgLine, const QString &title, const QString &titleName,
                              double titlePt, double width);
// Rules between the columns, from the band's top to its bottom.
void AddColumnRules(TqvRptBand &band, std::span<const TListColumn> columns, const TListGeometry &g);
// A child band of the column heads (framed left and right, rule below): centred bold heads `top` mm down,
// with rules between them.
TqvRptBand ListHeadsBand(std::span<const TListColumn> columns, const TListGeometry &g, double pt, double height = 7,
                         double top = 1);
// The page footer (rule above): at the left the print time after `timePrefix` (or, when `fixedTime` is
// given, that text as a label), at the right `makerText`.
TqvRptBand &AddListPageFooter(TqvReport &report, double width, const QString &timePrefix, const QString &timeName,
                              const QString &makerText, const QString &makerName, const QString &fixedTime = QString());

} // namespace listrpt
