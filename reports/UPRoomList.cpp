/*
 * Reads the in-house stays into a table in memory and lays out the bands that print it as a room
 * list. The constructor does both, so a finished TPRoomList only has to be previewed. One column
 * array drives the reading, the heads, the lines and the sums, which keeps cells and captions in
 * step. The paper must be set before the bands are made, because their widths follow from the
 * page. The rows are read once at construction, while the print time comes from the server
 * whenever it is asked for.
 */
#include "reports/UPRoomList.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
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

#include <QRegularExpression>

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;

using roomrpt::Text;

using roomrpt::OperatorName;

// The columns of the list at the design width of 198 mm.
using TCol = listrpt::TListColumn;
// Each row gives caption, column, left edge, width, money flag and stretch flag. A left edge is
// the sum of the widths before it, as in 18 + 35 = 53 for stdFangJia, and the last column ends at
// 178 + 20 = 198. The room count is placed by index 4, so a column inserted before LvKeName moves
// it.
const TCol kRoomListCols[] = {
    {"房间号", "RoomNum", 0, 18, false, false},      {"登记时间", "djTime", 18, 35, false, false},
    {"标准房价", "stdFangJia", 53, 24, true, false}, {"优惠房价", "FangJia", 77, 24, true, false},
    {"旅客姓名", "LvKeName", 101, 23, false, true},  {"接待对象", "JDDX", 124, 30, false, true},
    {"结帐单位", "jzDanWei", 154, 24, false, true},  {"结帐方式", "jzStyle", 178, 20, false, true}};

// The in-house stays in the order of a column of theirs (a plain column name only).
TqvRptTablePtr ReadRoomListRows(const QString &orderField)
{
    // The order names a column: it goes into the statement as a name, so nothing else may pass.
    static const QRegularExpression column(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // "djlsh" passes; an empty order, "djlsh desc" and "RoomNum,djlsh" raise before a query is
    // created.
    if (!column.match(orderField).hasMatch())
        throw Exception(QStringLiteral("排序字段 %1 无效。").arg(orderField));
    TADOQuery q(dmConnect->ADOConnection.get());
    // select * lets the list be ordered by a column it does not print, such as djlsh.
    q.SQL.SetText(QStringLiteral(" select *  from  %1 order by ").arg(QLatin1String(stayschema::kInHouse)) +
                  orderField);
    q.Open();
    SetStayFieldCaptions(&q);
    auto rows = std::make_shared<TqvRptTable>();
    for (const TCol &c : kRoomListCols)
        rows->columns << QString::fromLatin1(c.column);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        for (const TCol &c : kRoomListCols) {
            TField *f = q.FieldByName(QString::fromLatin1(c.column));
            // Prices stay numbers so that the totals can add them; the other cells become display
            // text here.
            r.push_back(c.money ? QVariant(f->AsFloat()) : QVariant(f->DisplayText()));
        }
        rows->rows.push_back(std::move(r));
    }
    q.Close();
    return rows;
}

// Page header: the organisation line; children: the title row, the query time, the column heads.
void AddRoomListHeader(TqvReport &r, double width, const listrpt::TListGeometry &g, const QString &orgLine,
                       const QDateTime &queryTime)
{
    TqvRptBand &header =
        listrpt::AddListPageHeader(r, orgLine, QStringLiteral("在住房间列表"), QStringLiteral("qrlTitle"), 12, width);
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.name = QStringLiteral("ChildBandCxTime");
    timeRow.height = 7;
    timeRow.background = kCream;
    timeRow.frameSides = true;
    timeRow.ruleBottom = true;
    Text(timeRow, 1, 1, 20, 5, QStringLiteral("查询时间："), 9);
    Text(timeRow, 21, 1, 60, 5, QvDateTimeText(queryTime), 9).name = QStringLiteral("qrCxTime");
    header.children.push_back(std::move(timeRow));
    TqvRptBand heads = listrpt::ListHeadsBand(kRoomListCols, g, 9);
    heads.name = QStringLiteral("ChildBandHeads");
    header.children.push_back(std::move(heads));
}

// One line per stay (zero prices blank).
void AddRoomListLines(TqvReport &r, const listrpt::TListGeometry &g)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const TCol &c : kRoomListCols) {
        // The 0.8 mm inset on both sides keeps text off the rules: a 24 mm price column prints in
        // 22.4 mm at scale 1.
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(g.Left(c) + 0.8, 0.5, g.Width(c) - 1.6, 5),
                                   QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.color = kNavy;
        f.fontPt = QByteArray(c.column) == "JDDX" ? 10 : 9;
        f.wordWrap = c.stretch;
        if (c.money) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) {
                return BlankZeroPrint(v, dbfmt::FormatFloat(kMoneyMask, v.toDouble()));
            };
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
        }
        // The first column starts at 0, where the side frame already draws the edge.
        if (c.left > 0)
            detail.Add(TqvItemKind::VLine, QRectF(g.Left(c), 0, 0, 0));
    }
}

// The price sums and the number of rooms, only when there is a stay.
void AddRoomListTotals(TqvReport &r, const listrpt::TListGeometry &g)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleBottom = true;
    summary.beforePrint = [](TqvBandPrint &p) { p.print = p.table && !p.table->rows.empty(); };
    for (const char *name : {"stdFangJia", "FangJia"}) {
        // The result is dereferenced directly, so a name listed in this loop must also stand in
        // kRoomListCols. QByteArray compares the text, not the pointers.
        const TCol &c = *std::find_if(std::begin(kRoomListCols), std::end(kRoomListCols),
                                      [&](const TCol &x) { return QByteArray(x.column) == name; });
        // Ends 0.8 mm inside the column like the detail field, so sums stand flush under prices:
        // at scale 1 stdFangJia ends at 53 + 24 - 0.8 = 76.2 in both bands.
        TqvRptItem &s =
            summary.Add(TqvItemKind::Sum, QRectF(g.Left(c), 1.5, g.Width(c) - 0.8, 5), QString::fromLatin1(name));
        s.name = QByteArray(name) == "FangJia" ? QStringLiteral("QRExprSjFangJia") : QStringLiteral("QRExprStdFangJia");
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.color = kMaroon;
        s.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
    }
    TqvRptItem &count = summary.Add(TqvItemKind::Count, QRectF(g.Left(kRoomListCols[4]) + 1, 1.5, 50, 5));
    count.prefix = QStringLiteral("房间数:");
    count.color = kMaroon;
}

} // namespace

// Blanks around the order are trimmed before the check in ReadRoomListRows, whose exception leaves
// the constructor before a band exists.
TPRoomList::TPRoomList(QWidget *owner, const QString &order) : OrderField(order.trimmed())
{
    (void)owner;
    const QString op = OperatorName();
    ReportTitle = QStringLiteral("在住房间列表");
    const QString orgLine = TSoftClient().GetReportLine();
    QueryTime = dmConnect->GetServerTime();
    ApplyPaperMethod();
    table = ReadRoomListRows(OrderField);
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    // A print width of 178.2 mm gives 0.9, which shrinks the 35 mm djTime column to 31.5 mm.
    const listrpt::TListGeometry g{width / 198.0}; // the columns are drawn for the default 198 mm
    AddRoomListHeader(*this, width, g, orgLine, QueryTime);
    AddRoomListLines(*this, g);
    AddRoomListTotals(*this, g);
    listrpt::AddListPageFooter(*this, width, QStringLiteral("制表时间:"), QStringLiteral("QRSysData2"),
                               QStringLiteral("制表:") + op, QStringLiteral("qrCZY"));
    // Sets the paper again but keeps the bands, whose widths were fixed at construction.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPRoomList::~TPRoomList() = default;

// The side margins of 6 mm leave 210 - 12 = 198 mm, the design width of the columns.
void TPRoomList::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

void PreviewRoomList(QWidget *owner, const QString &order)
{
    ShowReportPreview(std::make_shared<TPRoomList>(owner, order));
}
