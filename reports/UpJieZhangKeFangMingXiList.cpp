/*
 * Lists checked-out stays room by room. A first query finds the rooms the option selects; then two
 * statements per room, under the same condition, fetch its stays and its count and sum. Everything
 * lands in one flat table in which each stay row also carries the figures of its room, and the
 * group bands split that table on roomnum again. The constructor applies the paper, reads the rows
 * and then adds the bands, passing one scale to those that place columns.
 */
#include "reports/UpJieZhangKeFangMingXiList.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/UPListReportParts.h"
#include "reports/URoomReportParts.h"
#include "reports/Uqvreportmgr.h"

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kNavy;

using roomrpt::Text;

using roomrpt::OperatorName;

using TCol = listrpt::TListColumn;
// Caption, column, left and width on a 198 mm design. The columns adjoin, each starting where the
// one before it ends, and the last ends at 166 + 32 = 198. AddRoomTotals places its items by the
// entries 1, 2 and 3, so the order here also decides where the totals stand.
const TCol kCheckedOutRoomCols[] = {{"流水号", "djlsh", 0, 20},        {"结帐时间", "jzTime", 20, 38},
                                    {"结帐金额", "jzMoney", 58, 28},   {"接待对象", "JDDX", 86, 44},
                                    {"结帐单位", "jzDanWei", 130, 36}, {"结帐方式", "jzStyle", 166, 32}};

// The rooms with checked-out stays under the option, as the statement gives them.
QStringList ReadCheckedOutRooms(const TSQLOption &option)
{
    // The option's condition follows "where" directly, so it must not be empty, and it may name
    // columns through the alias jz. Distinct matters to the caller: a room listed twice would have
    // its stays printed twice.
    TADOQuery master(dmConnect->ADOConnection.get());
    master.SQL.SetText(QStringLiteral(" select Distinct RoomNum as roomnum from %1 jz  where  ")
                           .arg(QLatin1String(stayschema::kCheckedOut)) +
                       option.Condition);
    // Binding comes after the text is set, since the parameters belong to that statement.
    option.BindTo(&master.Parameters);
    master.Open();
    QStringList rooms;
    for (master.First(); !master.Eof(); master.Next())
        rooms << master.FieldByName(QStringLiteral("roomnum"))->AsString();
    master.Close();
    return rooms;
}

// Each room's stays by serial number under the option, every row with the room's count and total.
TqvRptTablePtr ReadRoomStays(const TSQLOption &option, const QStringList &rooms)
{
    // The texts of both statements are set once; for each room they are closed, bound anew and
    // opened. With 12 rooms that makes 24 statements, plus the one that listed the rooms.
    TADOQuery stays(dmConnect->ADOConnection.get());
    stays.SQL.SetText(QStringLiteral(" select * from %1 jz  where RoomNum=:roomnum and ")
                          .arg(QLatin1String(stayschema::kCheckedOut)) +
                      option.Condition + QStringLiteral(" order by jz.djlsh   "));
    // An aggregate without grouping gives exactly one record, so its two values can be read
    // without a loop.
    TADOQuery totals(dmConnect->ADOConnection.get());
    totals.SQL.SetText(QStringLiteral(" select count(RoomNum) as cnt,Sum(jzMoney) as jze  from %1 jz where "
                                      "RoomNum=:roomnum    and ")
                           .arg(QLatin1String(stayschema::kCheckedOut)) +
                       option.Condition);
    auto rows = std::make_shared<TqvRptTable>();
    // Rows are filled by position, so this order must match the values pushed below. The last two
    // columns hold the room's count and sum.
    rows->columns = {QStringLiteral("roomnum"), QStringLiteral("djlsh"),   QStringLiteral("jzTime"),
                     QStringLiteral("jzMoney"), QStringLiteral("JDDX"),    QStringLiteral("jzDanWei"),
                     QStringLiteral("jzStyle"), QStringLiteral("JiLuShu"), QStringLiteral("JieZhangJinE")};
    // The room and the option's own parameters (time1, time2 and the named ones).
    auto bind = [&](TADOQuery &q, const QString &room) {
        // The room goes into a fresh copy of the option on each call, so rooms from earlier passes
        // do not pile up among the parameters.
        TSQLOption withRoom(option);
        withRoom.Params().Add(QStringLiteral("roomnum"), room, ftString);
        withRoom.BindTo(&q.Parameters);
    };
    for (const QString &roomValue : rooms) {
        const QString room = roomValue.trimmed();
        totals.Close();
        bind(totals, room);
        totals.Open();
        // Both figures are taken before the query is closed and then repeated in each row of the
        // room. Three stays of 100, 200 and 0 give three rows, each with count 3 and sum 300.
        const int count = totals.FieldByName(QStringLiteral("cnt"))->AsInteger();
        const double money = totals.FieldByName(QStringLiteral("jze"))->AsFloat();
        totals.Close();
        stays.Close();
        bind(stays, roomValue);
        stays.Open();
        SetStayFieldCaptions(&stays);
        for (stays.First(); !stays.Eof(); stays.Next()) {
            auto text = [&](const char *c) { return stays.FieldByName(QString::fromLatin1(c))->DisplayText(); };
            // The amount stays a number so that the detail line can format it and leave zero
            // blank; the other stay values are copied as display texts.
            rows->rows.push_back({roomValue, text("djlsh"), text("jzTime"),
                                  stays.FieldByName(QStringLiteral("jzMoney"))->AsFloat(), text("JDDX"),
                                  text("jzDanWei"), text("jzStyle"), count, money});
        }
        stays.Close();
    }
    return rows;
}

// The condition, on the first page.
void AddRoomListCondition(TqvReport &r, double width, const QString &conditionText)
{
    TqvRptBand &cond = r.AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    cond.ruleBottom = true;
    Text(cond, 0, 1, 18, 5, QStringLiteral("查询条件:"), 9);
    // The text takes what the 18 mm caption leaves, 180 of 198 mm, and wraps when the condition is
    // longer.
    TqvRptItem &condText = Text(cond, 18, 1, width - 18, 5, conditionText, 9);
    condText.name = QStringLiteral("qrlCXTiaoJian");
    condText.color = kNavy;
    condText.wordWrap = true;
}

// Per room: its number and the column heads.
void AddRoomHeading(TqvReport &r, const listrpt::TListGeometry &g)
{
    TqvRptBand &room = r.AddBand(TqvBandKind::GroupHeader, 7, QStringLiteral("QRGroupRoom"));
    // A group is a run of rows with the same roomnum. ReadRoomStays writes one room after the
    // other, which keeps such rows together.
    room.groupColumn = QStringLiteral("roomnum");
    room.background = kCream;
    room.frameSides = true;
    room.ruleTop = true;
    Text(room, 1, 1, 16, 5, QStringLiteral("房间号:"), 10).bold = true;
    TqvRptItem &roomNo = room.Add(TqvItemKind::Field, QRectF(17, 1, 60, 5), QStringLiteral("roomnum"));
    roomNo.fontPt = 10;
    roomNo.bold = true;
    roomNo.format = [](const QVariant &v) { return v.toString(); };
    TqvRptBand heads = listrpt::ListHeadsBand(kCheckedOutRoomCols, g, 9, 6.5, 0.75);
    heads.ruleTop = true;
    // As a child of the group header, the heads are printed again for each room.
    room.children.push_back(std::move(heads));
}

// One line per stay, ruled between the columns (a zero amount blank).
void AddRoomStayLines(TqvReport &r, const listrpt::TListGeometry &g)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("QRSubDetail1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const TCol &c : kCheckedOutRoomCols) {
        // The text keeps 0.8 mm from the rules on both sides: at full width the amount column, 58
        // to 86, prints from 58.8 to 85.2.
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(g.Left(c) + 0.8, 0.5, g.Width(c) - 1.6, 5),
                                   QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.color = kNavy;
        // Wrapped in QByteArray to compare the characters; == on two plain char pointers would
        // compare addresses.
        if (QByteArray(c.column) == "jzMoney") {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) {
                return BlankZeroPrint(v, dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v.toDouble()));
            };
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
        }
        // The first column gets no rule because frameSides already draws the outer edge.
        if (c.left > 0)
            detail.Add(TqvItemKind::VLine, QRectF(g.Left(c), 0, 0, 0));
    }
}

// The room's total and count, as the room's own statement gives them.
void AddRoomTotals(TqvReport &r, const listrpt::TListGeometry &g)
{
    // Nothing is added up here: both figures are read from a row of the group, where ReadRoomStays
    // repeated them.
    TqvRptBand &roomFooter = r.AddBand(TqvBandKind::GroupFooter, 8, QStringLiteral("GroupFooterBand1"));
    roomFooter.groupColumn = QStringLiteral("roomnum");
    Text(roomFooter, g.Left(kCheckedOutRoomCols[1]), 1.5, g.Width(kCheckedOutRoomCols[1]) - 1, 5,
         QStringLiteral("合计:"), 9, Qt::AlignRight | Qt::AlignVCenter)
        .color = kMaroon;
    // Starts at the column's edge and is 0.8 mm narrower than it, so at full width it ends at 85.2
    // like the amounts above and the figures line up.
    TqvRptItem &money = roomFooter.Add(
        TqvItemKind::Field, QRectF(g.Left(kCheckedOutRoomCols[2]), 1.5, g.Width(kCheckedOutRoomCols[2]) - 0.8, 5),
        QStringLiteral("JieZhangJinE"));
    money.name = QStringLiteral("qrlJieZhangJinE");
    money.align = Qt::AlignRight | Qt::AlignVCenter;
    money.color = kMaroon;
    money.format = [](const QVariant &v) {
        // This mask has no thousands separators and zero is not blanked: 12345.6 appears as
        // ￥12345.60 here but as ￥12,345.60 in a stay line.
        return dbfmt::FormatFloat(QStringLiteral("￥#############0.00"), v.toDouble());
    };
    TqvRptItem &count = roomFooter.Add(TqvItemKind::Field, QRectF(g.Left(kCheckedOutRoomCols[3]) + 2, 1.5, 50, 5),
                                       QStringLiteral("JiLuShu"));
    count.name = QStringLiteral("qrlJiLuShu");
    count.prefix = QStringLiteral("纪录数:");
    count.color = kMaroon;
    count.format = [](const QVariant &v) { return QString::number(v.toInt()); };
}

} // namespace

// The option is copied before the body runs, and the body reads the member, so the list does not
// depend on the caller's object later on.
TPJieZhangKeFangMingXiList::TPJieZhangKeFangMingXiList(QWidget *owner, const TSQLOption &option) : Option(option)
{
    (void)owner;
    ReportTitle = QStringLiteral("结帐客房明细表");
    ApplyPaperMethod();
    const QString orgLine = TSoftClient().GetReportLine();
    const QString op = OperatorName();
    // Taken once, before the rows are read. The page footer text and PrintTimeSource both use this
    // value, so reprinting from the preview shows the same time.
    PrintTime = dmConnect->GetServerTime();

    // The rooms, then each room's stays and its count and total under the same condition.
    table = ReadRoomStays(Option, ReadCheckedOutRooms(Option));
    // Captures a copy of the time and not the report itself.
    PrintTimeSource = [t = PrintTime] { return t; };

    const double width = roomrpt::PrintWidth(*this);
    // Scales the 198 mm design to the actual print width: 198 gives 1, and 188.1 gives 0.95, which
    // moves the amount column from 58 to 55.1.
    const listrpt::TListGeometry g{width / 198.0};
    listrpt::AddListPageHeader(*this, orgLine, QStringLiteral("已结帐客房明细表"), QStringLiteral("qrTitle"), 12,
                               width);
    AddRoomListCondition(*this, width, Option.ConditionText);
    AddRoomHeading(*this, g);
    AddRoomStayLines(*this, g);
    AddRoomTotals(*this, g);
    listrpt::AddListPageFooter(*this, width, QStringLiteral("打印时间:"), QStringLiteral("qrlPrintTime"),
                               QStringLiteral("制  表:") + op, QStringLiteral("QRLCaoZuoYuan"),
                               QvDateTimeText(PrintTime));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPJieZhangKeFangMingXiList::~TPJieZhangKeFangMingXiList() = default;

// Side margins of 6 mm leave 210 - 12 = 198 mm, the width the columns were laid out for, so the
// scale is then 1.
void TPJieZhangKeFangMingXiList::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 10, 6, 15);
}
