/*
 * Recomputes the in-house stays, then prints one line for each with its day's charges and a
 * closing row of sums. One column table drives the query's field reads, the column heads, the
 * detail fields and the sums, so they stay aligned. The constructor must recompute before it
 * reads, and must set the paper before it measures the print width. Opening the report therefore
 * also updates stored stay figures.
 */
#include "reports/UPZaiZhuDrXiaoFei.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/UPListReportParts.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kNavy;

using roomrpt::Text;

using roomrpt::OperatorName;

// A null or non-numeric value converts to 0 and so prints blank too; 12.5 goes through the mask.
QString BlankOrMoney(const QString &mask, const QVariant &v)
{
    const double d = v.toDouble();
    return d == 0 ? QString() : dbfmt::FormatFloat(mask, d);
}

using TCol = listrpt::TListColumn;
// Each entry holds caption, field name, left edge, width and whether it is money. The edges are
// contiguous: three text columns of 18 end at 54, and six money columns of 24 end at 198, the
// divisor of the scale in the constructor. Changing a width means moving every later left edge
// and, if the total changes, that divisor.
const TCol kDayConsumptionCols[] = {{"流水号", "djlsh", 0, 18, false},        {"房间号", "RoomNum", 18, 18, false},
                                    {"出租方式", "RentStyle", 36, 18, false}, {"房价/天", "FangJia", 54, 24, true},
                                    {"当日住宿费", "drZsFei", 78, 24, true},  {"当日电话费", "drDhFei", 102, 24, true},
                                    {"当日换房费", "drHfFei", 126, 24, true}, {"当日其它费", "drQtFei", 150, 24, true},
                                    {"当日消费", "drXiaoFei", 174, 24, true}};

// The in-house stays by serial number: display texts, money as numbers.
TqvRptTablePtr ReadDayConsumption()
{
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from %1 Order By djlsh ").arg(QLatin1String(stayschema::kInHouse)));
    q.Open();
    SetStayFieldCaptions(&q);
    auto rows = std::make_shared<TqvRptTable>();
    for (const TCol &c : kDayConsumptionCols)
        rows->columns << QString::fromLatin1(c.column);
    for (q.First(); !q.Eof(); q.Next()) {
        // Values are pushed in the order of the column names above, so position and name agree.
        // With no stays the table keeps its columns and has no rows.
        std::vector<QVariant> r;
        for (const TCol &c : kDayConsumptionCols) {
            TField *f = q.FieldByName(QString::fromLatin1(c.column));
            // Money stays numeric because the sums and the blank-zero format work on numbers;
            // display text would already be formatted.
            r.push_back(c.money ? QVariant(f->AsFloat()) : QVariant(f->DisplayText()));
        }
        rows->rows.push_back(std::move(r));
    }
    q.Close();
    return rows;
}

// Page header: the organisation line and title, the query time, the column heads.
void AddDayConsumptionHeader(TqvReport &r, double width, const listrpt::TListGeometry &g, const QString &orgLine,
                             const QDateTime &queryTime)
{
    TqvRptBand &header = listrpt::AddListPageHeader(r, orgLine, QStringLiteral("在住旅客当日消费"),
                                                    QStringLiteral("qrlTitle"), 11, width);
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.height = 7;
    timeRow.background = kCream;
    timeRow.ruleBottom = true;
    Text(timeRow, 1, 1, 18, 5, QStringLiteral("查询时间:"), 9);
    Text(timeRow, 19, 1, 60, 5, QvDateTimeText(queryTime), 9).name = QStringLiteral("qrCxDateTime");
    // Children are added in print order, query time first and column heads below it. timeRow is
    // moved from here, so its items have to be complete before this line.
    header.children.push_back(std::move(timeRow));
    header.children.push_back(listrpt::ListHeadsBand(kDayConsumptionCols, g, 9));
}

// One line per stay (zero amounts blank).
void AddDayConsumptionLines(TqvReport &r, const listrpt::TListGeometry &g)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const TCol &c : kDayConsumptionCols) {
        // The text is inset by 0.8 on both sides to keep clear of the rules: at scale 1 the room
        // number column, 18 to 36, prints from 18.8 to 35.2.
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(g.Left(c) + 0.8, 0.5, g.Width(c) - 1.6, 5),
                                   QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.color = kNavy;
        if (c.money) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) { return BlankOrMoney(QStringLiteral("￥###,###,###,##0.00"), v); };
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
            // The QByteArray compares the characters; comparing two plain char pointers would
            // compare addresses.
            if (QByteArray(c.column) == "RentStyle") {
                f.name = QStringLiteral("QRDBText3");
                f.align = Qt::AlignCenter;
            }
        }
        // The first column gets no line, since the band's side frame already draws that edge.
        if (c.left > 0)
            detail.Add(TqvItemKind::VLine, QRectF(g.Left(c), 0, 0, 0));
    }
}

// The record count and the six column sums (a zero sum prints empty).
void AddDayConsumptionTotals(TqvReport &r, const listrpt::TListGeometry &g)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleBottom = true;
    // Spans the three text columns, which have no sums: index 3 is the first money column, so at
    // scale 1 the item runs from 1 to 53.
    TqvRptItem &count = summary.Add(TqvItemKind::Count, QRectF(1, 1.5, g.Left(kDayConsumptionCols[3]) - 2, 5));
    count.prefix = QStringLiteral("记录数:");
    count.color = kMaroon;
    for (const TCol &c : kDayConsumptionCols) {
        if (!c.money)
            continue;
        // Starts further left than the detail field to leave room for larger figures, yet ends at
        // the same place: for the column at 54, both 54.3 + 22.9 and 54.8 + 22.4 give 77.2. The
        // right-aligned amounts thus line up.
        TqvRptItem &s = summary.Add(TqvItemKind::Sum, QRectF(g.Left(c) + 0.3, 1.5, g.Width(c) - 1.1, 5),
                                    QString::fromLatin1(c.column));
        s.name = QStringLiteral("QRExpr3");
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.color = kMaroon;
        s.format = [](const QVariant &v) { return BlankOrMoney(QStringLiteral("￥###,##,###,##0.00"), v); };
        summary.Add(TqvItemKind::VLine, QRectF(g.Left(c), 0, 0, 0));
    }
}

} // namespace

TPZaiZhuDrXiaoFei::TPZaiZhuDrXiaoFei(QWidget *owner)
{
    (void)owner;
    ReportTitle = QStringLiteral("在住旅客当日消费");
    ApplyPaperMethod();
    // Every in-house stay's charges and day shares as of now, saved.
    QueryTime = dmConnect->GetServerTime();
    // Has to run before ReadDayConsumption, which would otherwise print the figures of an earlier
    // calculation. The same QueryTime appears in the header, so the printed time matches the
    // figures.
    RecomputeInHouseStays(QueryTime);
    const QString orgLine = TSoftClient().GetReportLine();
    const QString op = OperatorName();
    table = ReadDayConsumption();
    // Separate from QueryTime: this is read when the report asks for it, while the figures keep
    // the time of the recomputation.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    // Scales the column table to the paper: a print width of 198 gives factor 1, a narrower one
    // shrinks all columns in proportion.
    const listrpt::TListGeometry g{width / 198.0};
    AddDayConsumptionHeader(*this, width, g, orgLine, QueryTime);
    AddDayConsumptionLines(*this, g);
    AddDayConsumptionTotals(*this, g);
    listrpt::AddListPageFooter(*this, width, QStringLiteral("制表时间:"), QStringLiteral("QRSysData1"),
                               QStringLiteral("制表:") + op, QStringLiteral("qrlCaoZuoYuan"));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPZaiZhuDrXiaoFei::~TPZaiZhuDrXiaoFei() = default;

void TPZaiZhuDrXiaoFei::ApplyPaperMethod()
{
    // A4 portrait. The column layout follows the resulting print width, but only as it stands when
    // the constructor measures it.
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

void PreviewZaiZhuDrXiaoFei(QWidget *owner)
{
    // No date is asked; the constructor takes the server's current time, so each call recomputes
    // the stays and shows new figures.
    ShowReportPreview(std::make_shared<TPZaiZhuDrXiaoFei>(owner));
}
