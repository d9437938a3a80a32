#pragma once
// Pieces the reports share: the print colours and labels (most print-outs), the operator, and for the room-side reports
// (room status, empty rooms, room-state statistics, room-price discounts, the business report) the organisation line
// with the title row and page number, the footer with the print time and the operator, and copying a query's display
// texts into report rows.
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"

#include <QColor>
#include <QScopeGuard>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QDateTime;
class QTextDocument;
class TDataSet;
class TFangJianInfo;

namespace roomrpt {

extern const QColor kNavy;
extern const QColor kMaroon;
extern const QColor kPurple;
extern const QColor kCream;     // band backgrounds: cream
extern const QColor kLightGrey; // band backgrounds: light grey

extern const QString kMoneyMask; // money: "￥###,###,###,##0.00"
extern const QString kSumMask;   // sums: "￥###,###,###,###,##0.00"

TqvRptItem &Text(TqvRptBand &band, double left, double top, double width, double height, const QString &text,
                 double pt = 9, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
TqvRptItem &Field(TqvRptBand &band, double left, double top, double width, double height, const QString &column,
                  double pt = 10, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Columns side by side (mm): the widths as given, each left edge the sum of the widths before it.
template <std::size_t N> struct TColumnRun {
    std::array<double, N> w{};
    std::array<double, N> left{};
};

template <std::size_t N> TColumnRun<N> ColumnRun(const std::array<double, N> &widths)
{
    TColumnRun<N> c{widths, {}};
    for (std::size_t i = 1; i < N; ++i)
        c.left[i] = c.left[i - 1] + c.w[i - 1];
    return c;
}

// The organisation's report line ("qrlDanWei", grey, right-aligned, 4.5 mm high) across the band at `top`;
// empty while no connection module is up.
TqvRptItem &OrgLine(TqvRptBand &band, double top, double width, double pt = 9);

// The paper method: the paper saved under the report's title (these defaults when none is), applied.
void ApplyPaper(TqvReport &report, double width, double length, double left, double top, double right, double bottom);
// The printable width of the report's page (mm).
double PrintWidth(const TqvReport &report);
// The logged-in operator's number or name; empty without a login.
QString OperatorName();
// The organisation line (right-aligned, 9 points, grey) as a page header, with a child title row ("黑体"
// 12 points, "页码:" and the page number, rule below). Returns the page header.
TqvRptBand &AddOrgAndTitle(TqvReport &report, const QString &title, double width);
// The page footer: "制表时间:" with the print time and the operator label.
TqvRptBand &AddMakerFooter(TqvReport &report, double width, const QString &makerCaption);

// Appends the current row of the data set: the display text of each column ("" for a missing column).
void AppendDisplayRow(TqvRptTable &table, TDataSet *dataSet);
// A value as money in kMoneyMask.
QString MoneyText(const QVariant &value);
// A money value's print text: empty when zero, else in kMoneyMask.
QString BlankMoneyText(const QVariant &value);
// A remark as a document in "宋体" 10.5 points: plain text in navy with its line breaks, rich text as it
// is (in navy where it sets no colour, unless `navyRichText` is false). `layout` sets the document's
// margins before the text goes in.
std::shared_ptr<QTextDocument>
NavyRemarkDocument(const QString &memo, const std::function<void(QTextDocument *)> &layout, bool navyRichText = true);
// A whole number as a label prints it, 0 or less as an empty text.
QString CountText(long long value);
// A count field's print text: empty when zero.
QString BlankZero(const QVariant &value);

// Builds the room's state statistics (TFangJianInfo::BuildRoomStateStatistics) and tells when no room has a
// level; false then.
bool BuildStatisticsOrTell(TFangJianInfo &room, QDateTime &day);

// Shows the report's preview (returns when it closes) with `pointer`, the unit's pointer to its report,
// set while it shows.
template <class TReport> void PreviewKeepingPointer(TReport *&pointer, std::shared_ptr<TReport> report)
{
    pointer = report.get();
    const auto clear = qScopeGuard([&pointer] { pointer = nullptr; });
    ShowReportPreview(report);
}

} // namespace roomrpt
