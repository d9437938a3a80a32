#pragma once
// Pieces of the team record print-outs (registration record and check-out statement): navy values,
// rows of caption and value pairs by thirds of the width, child bands, the page header with the title and
// the team number, the memo as a document, and counts printed empty when none.
#include "reports/UqvReport.h"

#include <initializer_list>
#include <memory>
#include <utility>

class QTextDocument;

namespace teamrpt {

// A value in navy, 10 points, 5.5 mm high.
TqvRptItem &Value(TqvRptBand &band, double left, double top, double width, const QString &text,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A row of caption and value pairs, one per third of `width` (the last pair runs to the right edge).
void Pairs(TqvRptBand &band, double width, double top, std::initializer_list<std::pair<const char *, QString>> cells,
           double captionWidth = 22);
// Appends a child band and returns it.
TqvRptBand &Child(TqvRptBand &parent, double height, const QString &name);
// The page header: the organisation line (grey, right-aligned) and the title row ("黑体" 14 points, the
// team number at the right, rule below). Returns the page header.
TqvRptBand &AddTeamPageHeader(TqvReport &report, double width, const QString &orgLine, const QString &title,
                              const QString &teamId);
// A whole number, empty when below 1.
QString CountText(int n);
// The team's memo as a document: rich text as it is, plain text in navy.
std::shared_ptr<QTextDocument> MemoDocument(const QString &memo);

} // namespace teamrpt
