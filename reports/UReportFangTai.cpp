/*
 * Assembles a printable room-status report entirely in the constructor: paper first, then the
 * statistics work table, then two reads of that table, then the bands. One read sums the table
 * into label texts for the first page; the other walks its levels and flattens them with their
 * rooms into an in-memory table. The group header, room line and group footer all draw on that
 * flat table and are tied together by its "_grp" column. Positions are worked out from the
 * printable width, so the paper must be applied before a band is added. The preview function holds
 * a pointer to the report while it is shown.
 */
#include "reports/UReportFangTai.h"

#include "core/UdmConnect.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomSchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::AddMakerFooter;
using roomrpt::AddOrgAndTitle;
using roomrpt::ApplyPaper;
using roomrpt::BlankZero;
using roomrpt::BuildStatisticsOrTell;
using roomrpt::CountText;
using roomrpt::Field;
using roomrpt::kCream;
using roomrpt::kNavy;
using roomrpt::kPurple;
using roomrpt::PrintWidth;
using roomrpt::Text;

// Does not own the report. It is set for the duration of the preview, after construction has
// finished, so it is still null while the queries in the constructor run.
TReportFangTai *g_ReportFangTai = nullptr;

// The ten counts of a level, in print order, with the captions of the level footer.
const struct {
    // One name serves three places: the column of the statistics table, the column of the flat
    // table and the field of the level footer. A change here has to match the statistics table.
    const char *field;
    const char16_t *caption;
} kLevelCounts[] = {{"RoomCnt", u"房间数"},
                    {"ZaiZhuCnt", u"在住房"},
                    {"SanKeCnt", u"散客房"},
                    {"TuanDuiCnt", u"团队房"},
                    {"ZiYongCnt", u"自用房"},
                    {"RepairCnt", u"维修房"},
                    {"WaitCleanCnt", u"待清洁"},
                    {"EmptyCnt", u"空房"},
                    {"TodayYdJieZhangCnt", u"预计结帐"},
                    {"TodayYdArrivedCnt", u"预计到达"}};

// The order is tied by index to the heads in AddLevelHeader and to the edges in FangTaiColumns,
// and positions 2 and 4 are the ones that wrap. Reordering means changing all of them together.
const char *const kRoomColumns[] = {"RoomNum", "RoomState", "CurJDDX", "CurLeaveDate", "ydJDDX", "ydArriveDate"};

// The house totals over the statistics work table, as printed (by label name), with the occupancy rate.
QMap<QString, QString> ReadHouseTotals(const QString &work)
{
    // An aggregate without a group clause returns one row even when the work table is empty, but
    // its sums are then null.
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(
        QStringLiteral(" select sum(RoomCnt) as RoomCnt ,  ") + QStringLiteral(" sum(ZaiZhuCnt) as ZaiZhuCnt ,     ") +
        QStringLiteral(" sum(SanKeCnt)  as SanKeCnt ,      ") + QStringLiteral(" sum(TuanDuiCnt) as TuanDuiCnt ,   ") +
        QStringLiteral(" sum(ZiYongCnt) as ZiYongCnt ,     ") + QStringLiteral(" sum(RepairCnt) as RepairCnt ,     ") +
        QStringLiteral(" sum(WaitCleanCnt) as WaitCleanCnt , ") + QStringLiteral(" sum(EmptyCnt) as EmptyCnt , ") +
        QStringLiteral(" sum(TodayYdJieZhangCnt) as TodayYdJieZhangCnt , ") +
        QStringLiteral(" sum(TodayYdArrivedCnt) as TodayYdArrivedCnt  ") + QStringLiteral(" from ") + work);
    q.Open();
    // Turns a missing column or a null sum into 0, so an empty work table gives blank labels and
    // no occupancy rate instead of failing.
    auto sum = [&q](const char *field) {
        TField *f = q.FindField(QString::fromLatin1(field));
        return f && !f->IsNull() ? static_cast<long long>(f->AsFloat()) : 0LL;
    };
    // The labels are the keys that AddHouseTotals looks up. A key that differs between the two
    // places prints as an empty value without any error.
    const struct {
        const char *label, *field;
    } kTotals[] = {{"QRLFangJian", "RoomCnt"},
                   {"QRLKongFang", "EmptyCnt"},
                   {"QRLZiYongFang", "ZiYongCnt"},
                   {"QRLWeiXiu", "RepairCnt"},
                   {"QRLWaitClean", "WaitCleanCnt"},
                   {"QRLZaiZhu", "ZaiZhuCnt"},
                   {"QRLSanKe", "SanKeCnt"},
                   {"QRLTuanDui", "TuanDuiCnt"},
                   {"qrTodayYdJieZhang", "TodayYdJieZhangCnt"},
                   {"qrTodayYdArrived", "TodayYdArrivedCnt"}};
    QMap<QString, QString> totals;
    for (const auto &t : kTotals)
        totals[QLatin1String(t.label)] = CountText(sum(t.field));
    // Occupancy is in-house rooms over all rooms: 45 of 60 prints 75% and 1 of 3 prints 33.33%.
    // The cast to double keeps the division from truncating to 0, and a house with no rooms gets
    // an empty text, which avoids dividing by zero.
    const long long rooms = sum("RoomCnt");
    totals[QStringLiteral("QRLZhuSuLv")] =
        rooms > 0 ? dbfmt::FormatFloat(QStringLiteral("#####0.##"), double(sum("ZaiZhuCnt")) / rooms * 100) +
                        QStringLiteral("%")
                  : QString();
    q.Close();
    return totals;
}

// Per level (ascending) its rooms in room order, each row carrying the level's counts for its footer; a
// level without rooms gets one row marked "_none".
TqvRptTablePtr ReadLevelRooms(const QString &work)
{
    // Values are later pushed by position, so this column order must match the order in which the
    // add lambda builds a row: group, level, marker, six room texts, ten counts, 19 in all.
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns << QStringLiteral("_grp") << QStringLiteral("kfDengJi") << QStringLiteral("_none");
    for (const char *c : kRoomColumns)
        rows->columns << QString::fromLatin1(c);
    for (const auto &c : kLevelCounts)
        rows->columns << QString::fromLatin1(c.field);
    TADOQuery levels(dmConnect->ADOConnection.get());
    levels.SQL.SetText(QStringLiteral(" select  *  from ") + work + QStringLiteral(" Order By kfDengJi Asc "));
    levels.Open();
    // One query object serves all levels; its text stays fixed and the level parameter is set anew
    // on each pass.
    TADOQuery rooms(dmConnect->ADOConnection.get());
    rooms.SQL.SetText(
        QStringLiteral(" select * from %1 where kfDengJi=:kfDengJi ").arg(QLatin1String(roomschema::kRooms)) +
        QStringLiteral(" order By RoomNum"));
    int group = 0;
    // The running number, not the level's name, identifies the group, so two neighbouring levels
    // whose trimmed names are equal still print as separate groups.
    for (levels.First(); !levels.Eof(); levels.Next(), ++group) {
        std::vector<QVariant> level = {QString::number(group),
                                       levels.FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed()};
        std::vector<QVariant> counts;
        for (const auto &c : kLevelCounts)
            counts.push_back(levels.FieldByName(QString::fromLatin1(c.field))->AsInteger());
        // The previous level's result is closed before the parameter changes, so that the
        // following Open runs the query for the new level.
        rooms.Close();
        // The raw field value is bound here, while the printed level name is trimmed. Binding the
        // trimmed text could miss rooms whose stored level has surrounding blanks.
        rooms.Parameters.ParamByName(QStringLiteral("kfDengJi"))->Value =
            levels.FieldByName(QStringLiteral("kfDengJi"))->Value();
        rooms.Open();
        // Runs after each Open and before the room texts are read through DisplayText.
        SetFangJianSheZhiCaptions(&rooms);
        // Builds one flat row for the level at hand. With none set it leaves the room query alone
        // and fills the six room columns with empty texts, so the row keeps its full length.
        auto add = [&](bool none) {
            std::vector<QVariant> row = level;
            row.push_back(none ? 1 : 0);
            for (const char *c : kRoomColumns) {
                TField *f = none ? nullptr : rooms.FindField(QString::fromLatin1(c));
                row.push_back(f ? f->DisplayText().trimmed() : QString());
            }
            // The counts are repeated on each row of the level, so the footer finds them whichever
            // row of the group it is printed from.
            row.insert(row.end(), counts.begin(), counts.end());
            rows->rows.push_back(std::move(row));
        };
        // An empty result leaves the loop below without a pass, so a level gets either its
        // placeholder or its rooms, not both. Without the placeholder, the level would have no row
        // in the table and its header and footer would not print.
        if (rooms.IsEmpty())
            add(true); // the level prints with its counts and no room line
        for (rooms.First(); !rooms.Eof(); rooms.Next())
            add(false);
    }
    rooms.Close();
    levels.Close();
    return rows;
}

// Page header: organisation line, title row, query time.
void AddFangTaiHeader(TqvReport &r, double width, const QDateTime &time)
{
    // The returned page header already holds the title row as its first child; the time row is
    // appended after it and so follows the title.
    TqvRptBand &header = AddOrgAndTitle(r, QStringLiteral("房态报表"), width);
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.name = QStringLiteral("ChildBandCxTime");
    timeRow.height = 6.5;
    timeRow.background = kCream;
    timeRow.ruleBottom = true;
    Text(timeRow, 0, 0.5, 20, 5.5, QStringLiteral("查询时间："), 9);
    Text(timeRow, 20, 0.5, 60, 5.5, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 9).name =
        QStringLiteral("qrCxTime");
    header.children.push_back(std::move(timeRow));
}

// House totals on the first page: three lines of four caption/value cells.
void AddHouseTotals(TqvReport &r, double width, const QMap<QString, QString> &values)
{
    // Three lines start at 1, 7 and 13 mm and are 5.5 mm high, so the last ends at 18.5 mm, inside
    // the 20 mm band.
    TqvRptBand &totals = r.AddBand(TqvBandKind::Title, 20, QStringLiteral("TitleBand1"));
    totals.ruleBottom = true;
    const struct {
        const char16_t *caption;
        const char *label;
    } kLines[3][4] = {
        {{u"房间数:", "QRLFangJian"},
         {u"空  房:", "QRLKongFang"},
         {u"自用房:", "QRLZiYongFang"},
         {u"维修房:", "QRLWeiXiu"}},
        {{u"在住房:", "QRLZaiZhu"}, {u"散客房:", "QRLSanKe"}, {u"团队房:", "QRLTuanDui"}, {u"待清洁:", "QRLWaitClean"}},
        {{u"住宿率:", "QRLZhuSuLv"},
         {u"今日预计结帐:", "qrTodayYdJieZhang"},
         {u"今日预计到达:", "qrTodayYdArrived"},
         {nullptr, nullptr}}};
    const double cell = width / 4;
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 4; ++c) {
            // The twelfth cell has no caption and stays blank; its null pointers must not reach
            // the text calls below.
            if (!kLines[line][c].caption)
                continue;
            // The two long captions on the last line need 27 mm instead of 16. At a printable
            // width of 198 mm a cell is 49.5 mm, which leaves 20.5 mm or 31.5 mm for the value
            // after the 2 mm gap.
            const double capWidth = line == 2 && c > 0 ? 27 : 16;
            Text(totals, c * cell, 1 + line * 6, capWidth, 5.5, QString::fromUtf16(kLines[line][c].caption), 10).color =
                kNavy;
            TqvRptItem &v = Text(totals, c * cell + capWidth, 1 + line * 6, cell - capWidth - 2, 5.5,
                                 values.value(QLatin1String(kLines[line][c].label)), 10);
            v.name = QLatin1String(kLines[line][c].label);
            v.color = kNavy;
        }
    // An empty child band that keeps 3 mm between the totals and the first level.
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.name = QStringLiteral("ChildBand2");
    spacer.height = 3;
    totals.children.push_back(std::move(spacer));
}

// The room columns: left edge and width (mm; the last runs to the right edge), head.
struct TFangTaiColumns {
    double left[6];
    double width[6];
};

TFangTaiColumns FangTaiColumns(double width)
{
    // Each left edge is the sum of the widths before it, for example 36 + 44 = 80. The last column
    // takes what remains, 38 mm at a printable width of 198 mm, so the printable width has to
    // exceed 160 mm.
    return {{0, 18, 36, 80, 117, 160}, {18, 18, 44, 37, 43, width - 160}};
}

// Level row with the column heads.
void AddLevelHeader(TqvReport &r, double width, const TFangTaiColumns &c)
{
    const char16_t *heads[] = {u"房间号", u"房态", u"在住对象", u"预计离店", u"预定对象", u"预计抵达"};
    // A new value in "_grp" starts a new level. The heads hang below as a child band and therefore
    // print along with the level name.
    TqvRptBand &levelRow = r.AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("DetailBand1"));
    levelRow.groupColumn = QStringLiteral("_grp");
    levelRow.background = kCream;
    TqvRptItem &levelName = Field(levelRow, 0, 1, width, 6.5, QStringLiteral("kfDengJi"), 12);
    levelName.fontFamily = QStringLiteral("黑体");
    TqvRptBand headRow;
    headRow.kind = TqvBandKind::Child;
    headRow.name = QStringLiteral("ChildBand3");
    headRow.height = 6;
    headRow.background = kCream;
    // The same 0.5 mm inset and 1 mm reduction are used for the room fields, which keeps heads and
    // values aligned.
    for (int i = 0; i < 6; ++i)
        Text(headRow, c.left[i] + 0.5, 0.5, c.width[i] - 1, 5, QString::fromUtf16(heads[i]), 9).bold = true;
    levelRow.children.push_back(std::move(headRow));
}

// Room lines (none for a level without rooms).
void AddRoomLines(TqvReport &r, const TFangTaiColumns &c)
{
    TqvRptBand &roomRow = r.AddBand(TqvBandKind::Detail, 5.5, QStringLiteral("QRSubDetail1"));
    roomRow.ruleTop = true;
    for (int i = 0; i < 6; ++i) {
        TqvRptItem &f =
            Field(roomRow, c.left[i] + 0.5, 0.25, c.width[i] - 1, 5, QString::fromLatin1(kRoomColumns[i]), 10);
        f.color = kNavy;
        // The current party and the reserving party can be long texts, so these two columns may
        // wrap.
        f.wordWrap = i == 2 || i == 4;
    }
    // Suppresses the line of a placeholder row; the level's header and footer are separate bands
    // and do not depend on this check.
    roomRow.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table->Value(p.row, QStringLiteral("_none")).toInt() == 0;
    };
}

// Level counts: ten captions over their counts (zeros blank).
void AddLevelCounts(TqvReport &r, double width)
{
    TqvRptBand &levelCounts = r.AddBand(TqvBandKind::GroupFooter, 11, QStringLiteral("QRSubDetail2"));
    levelCounts.groupColumn = QStringLiteral("_grp");
    levelCounts.ruleTop = true;
    // The ten cells share the width equally, 19.8 mm each at 198 mm. The loop bound must stay
    // equal to the number of entries in kLevelCounts.
    const double cw = width / 10;
    for (int c = 0; c < 10; ++c) {
        TqvRptItem &cap = Text(levelCounts, c * cw, 0.5, cw - 1, 4.5, QString::fromUtf16(kLevelCounts[c].caption), 9,
                               Qt::AlignRight | Qt::AlignVCenter);
        cap.color = kPurple;
        TqvRptItem &v = Field(levelCounts, c * cw, 5.5, cw - 1, 4.5, QString::fromLatin1(kLevelCounts[c].field), 9,
                              Qt::AlignRight | Qt::AlignVCenter);
        v.color = kPurple;
        v.format = BlankZero;
    }
}

} // namespace

TReportFangTai::TReportFangTai(QWidget *)
{
    ReportTitle = QStringLiteral("房态报表");
    // Needs ReportTitle, under which the saved paper is looked up, and must come before
    // PrintWidth, which reads the page it sets. Called from a constructor, it resolves to this
    // class's version even for a derived report.
    ApplyPaperMethod();
    const double width = PrintWidth(*this);

    // The statistics at the server's time, the house totals over them and the rooms per level.
    roomrpt::BuildStatisticsOrTell(FangJianInfo, ReportTime);
    // Read after the statistics are built. A table name cannot be bound as a query parameter, so
    // the queries splice it into their text.
    const QString work = FangJianInfo.StatTableName; // a generated name, never input
    Totals = ReadHouseTotals(work);
    table = ReadLevelRooms(work);

    AddFangTaiHeader(*this, width, ReportTime);
    AddHouseTotals(*this, width, Totals);
    const TFangTaiColumns columns = FangTaiColumns(width);
    AddLevelHeader(*this, width, columns);
    AddRoomLines(*this, columns);
    AddLevelCounts(*this, width);
    AddMakerFooter(*this, width, QStringLiteral("制表:"));
    // Works on the report it is handed and captures nothing, so no pointer to this object is
    // stored in the handler.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TReportFangTai::~TReportFangTai()
{
    // The comparison keeps the destruction of one report from clearing the pointer to another that
    // is on show.
    if (g_ReportFangTai == this)
        g_ReportFangTai = nullptr;
}

void TReportFangTai::ApplyPaperMethod()
{
    // A4 portrait in millimetres with margins of 6 left, top and right and 12 at the bottom, which
    // leaves 198 mm of printable width.
    ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

void PreviewReportFangTai(QWidget *)
{
    // The argument is built completely before the pointer is set. If construction throws, the
    // pointer has not been touched.
    roomrpt::PreviewKeepingPointer(g_ReportFangTai, std::make_shared<TReportFangTai>());
}
