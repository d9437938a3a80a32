#pragma once
// Pieces of the team record print-outs (registration record and check-out statement): navy values,
// rows of caption and value pairs by thirds of the width, child bands, the page header with the title and
// the team number, the memo as a document, and counts printed empty when none. Also the ruled caption and
// value rows of the notices (the team notice and the lodging notice, 210 × 120 mm).
#include "reports/UqvReport.h"

#include <QString>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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

// The notices' ruled rows: the caption cell's width and a row's height (mm).
constexpr double kNoticeCaptionWidth = 24;
constexpr double kNoticeRowHeight = 7;
// A child band of a notice.
TqvRptBand NoticeRow(const QString &name, double height = kNoticeRowHeight);
// One ruled row of caption and value cells over the band's width: `columns` cells of equal width, the
// last one given reaching the right edge; captions (11 points) in the window text colour, values in navy,
// named after their column. A value of several columns ("RoomNum+FangJianLeiXing") joins their non-empty
// texts with a blank. With `captionNames` a caption is named "lbl" and its column(s).
void NoticeCells(TqvRptBand &band, double width, const std::vector<std::pair<QString, QString>> &cells,
                 const std::map<QString, QString> &values, int columns = 3, bool captionNames = false);

} // namespace teamrpt
