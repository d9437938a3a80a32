/*
 * Prints a table of room counts per level with a line of sums. PreviewFangTaiTongJi takes the
 * server's time and builds the report for it. The constructor has the statistics built into the
 * work table of FangJianInfo, copies them into memory with ReadLevelCounts and then adds the
 * bands. Heads, lines and sums share the order of kCounts and the geometry of TCountColumns, which
 * keeps the three aligned.
 */
#include "reports/UpFangTaiTongJi.h"

#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::AddOrgAndTitle;
using roomrpt::ApplyPaper;
using roomrpt::BlankZero;
using roomrpt::BuildStatisticsOrTell;
using roomrpt::Field;
using roomrpt::OperatorName;
using roomrpt::PrintWidth;
using roomrpt::Text;

// The position decides the place on paper: entry i goes under caption i in AddStatHeads, and
// entries 8 and 9 are the two with a two-line head. A further count also needs a caption, and the
// loops and the width division that use the literal 10 have to follow.
const char *const kCounts[] = {"RoomCnt",   "ZaiZhuCnt",    "SanKeCnt", "TuanDuiCnt",         "ZiYongCnt",
                               "RepairCnt", "WaitCleanCnt", "EmptyCnt", "TodayYdJieZhangCnt", "TodayYdArrivedCnt"};
// The levels of the statistics work table (a generated name, never input) with their ten counts.
TqvRptTablePtr ReadLevelCounts(const QString &work)
{
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns << QStringLiteral("kfDengJi");
    for (const char *c : kCounts)
        rows->columns << QString::fromLatin1(c);
    TADOQuery q(dmConnect->ADOConnection.get());
    // A table name cannot be bound as a parameter in SQL, so it is joined into the text.
    q.SQL.SetText(QStringLiteral(" select * from ") + work + QStringLiteral(" order by kfDengJi Asc "));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // The level comes first in each row and the counts follow in the order of kCounts,
        // matching the column names set above.
        std::vector<QVariant> row = {q.FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed()};
        for (const char *c : kCounts)
            row.push_back(q.FieldByName(QString::fromLatin1(c))->AsInteger());
        rows->rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// The level column, then ten equal count columns (mm).
struct TCountColumns {
    double first, cw;
    double Left(int c) const { return first + c * cw; }
};

// Page header: the organisation line and title, the moment of the statistics.
void AddStatHeader(TqvReport &r, double width, const QString &momentText)
{
    TqvRptBand &header = AddOrgAndTitle(r, QStringLiteral("房态统计表"), width);
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.name = QStringLiteral("ChildBandCxTime");
    timeRow.height = 6.5;
    timeRow.ruleBottom = true;
    Text(timeRow, 0, 0.5, 20, 5.5, QStringLiteral("查询时间："), 9);
    Text(timeRow, 20, 0.5, 60, 5.5, momentText, 9).name = QStringLiteral("qrCxTime");
    header.children.push_back(std::move(timeRow));
}

// The column heads (the two expected counts over two lines).
void AddStatHeads(TqvReport &r, const TCountColumns &c)
{
    TqvRptBand &heads = r.AddBand(TqvBandKind::ColumnHeader, 10, QStringLiteral("ColumnHeaderBand1"));
    heads.ruleBottom = true;
    Text(heads, 0, 0.5, c.first, 9, QStringLiteral("客房等级"), 9).bold = true;
    // A null caption marks a head of two lines; the index then tells which second line it gets.
    const char16_t *captions[] = {u"房间数", u"在住房", u"散客房", u"团队房", u"自用房",
                                  u"维修房", u"待清洁", u"空房",   nullptr,   nullptr};
    for (int i = 0; i < 10; ++i) {
        const double x = c.Left(i);
        if (captions[i]) {
            Text(heads, x, 0.5, c.cw - 1, 9, QString::fromUtf16(captions[i]), 9, Qt::AlignRight | Qt::AlignVCenter)
                .bold = true;
        } else {
            Text(heads, x, 0.5, c.cw - 1, 4.5, QStringLiteral("今日预计"), 9, Qt::AlignRight | Qt::AlignVCenter).bold =
                true;
            // The two lines cover 0.5 to 5 and 5 to 9.5 mm, together the same height as a one-line
            // caption.
            Text(heads, x, 5, c.cw - 1, 4.5, i == 8 ? QStringLiteral("结帐") : QStringLiteral("抵达"), 9,
                 Qt::AlignRight | Qt::AlignVCenter)
                .bold = true;
        }
    }
}

// One line per level (zeros blank), then the sums.
void AddStatLinesAndSums(TqvReport &r, const TCountColumns &c)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleBottom = true;
    Field(detail, 0, 0.5, c.first, 5, QStringLiteral("kfDengJi"), 10).wordWrap = true;
    for (int i = 0; i < 10; ++i) {
        // The width is 1 mm short of the column, as in the heads and the sums, so right-aligned
        // numbers line up and keep a gap to the next column.
        TqvRptItem &f = Field(detail, c.Left(i), 0.5, c.cw - 1, 5, QString::fromLatin1(kCounts[i]), 10,
                              Qt::AlignRight | Qt::AlignVCenter);
        f.format = BlankZero;
    }

    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
    Text(summary, 0, 1, c.first, 5, QStringLiteral("合计"), 10).bold = true;
    for (int i = 0; i < 10; ++i) {
        // Added up by the report from the detail rows, not by a query, so the sums always match
        // the lines in the table.
        TqvRptItem &s =
            summary.Add(TqvItemKind::Sum, QRectF(c.Left(i), 1, c.cw - 1, 5), QString::fromLatin1(kCounts[i]));
        s.name = QStringLiteral("QRExprSum") + QString::fromLatin1(kCounts[i]);
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.fontPt = 10;
        s.bold = true;
        // The sum is formatted as a whole number, without decimals. Unlike the lines it does not
        // use BlankZero, so a sum of zero prints as 0.
        s.format = [](const QVariant &v) { return QString::number(qRound64(v.toDouble())); };
    }
}

// Every page: the moment and the operator.
void AddStatFooter(TqvReport &r, double width, const QString &momentText)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 7, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1, 80, 5, QStringLiteral("制表时间:") + momentText, 9).name = QStringLiteral("qrlPrintTime");
    Text(footer, width - 70, 1, 70, 5, QStringLiteral("制表:") + OperatorName(), 9).name =
        QStringLiteral("qrlCaoZuoYuan");
}

} // namespace

// Paper first, for the print width; then the statistics, whose table name is read only after they
// have been built; then the bands.
TpFangTaiTongJi::TpFangTaiTongJi(QWidget *, const QDateTime &moment) : Moment(moment)
{
    ReportTitle = QStringLiteral("房态统计表");
    ApplyPaperMethod();
    const double width = PrintWidth(*this);
    const QString momentText = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    QDateTime built;
    roomrpt::BuildStatisticsOrTell(FangJianInfo, built);
    // The rows are copied into memory here, so laying out the pages needs no further query on the
    // work table.
    table = ReadLevelCounts(FangJianInfo.StatTableName);

    const double first = 30;
    // Whatever the level column leaves is split evenly, so the ten counts always end at the right
    // edge.
    const TCountColumns columns{first, (width - first) / 10};
    AddStatHeader(*this, width, momentText);
    AddStatHeads(*this, columns);
    AddStatLinesAndSums(*this, columns);
    AddStatFooter(*this, width, momentText);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpFangTaiTongJi::~TpFangTaiTongJi() = default;

void TpFangTaiTongJi::ApplyPaperMethod()
{
    ApplyPaper(*this, 210, 297, 10, 10, 10, 15);
}

void PreviewFangTaiTongJi(QWidget *owner, QDateTime &moment)
{
    // Replaces whatever the caller passed in. The same value is printed as query time and as print
    // time.
    moment = dmConnect->GetServerTime();
    // An exception while the report is being built passes to the caller before any preview is
    // shown.
    ShowReportPreview(std::make_shared<TpFangTaiTongJi>(owner, moment));
}
