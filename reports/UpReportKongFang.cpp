/*
 * Lists the empty rooms of each room level and prints them as groups with a header, room lines and
 * a footer. The constructor first builds the statistics, which supply the work table's name, then
 * joins its levels with the rooms table into one flat in-memory table. The columns _grp and _none
 * steer the printing: the first separates the levels, the second suppresses the room line of a
 * level without rooms. The preview function hands a file-level pointer to the preview helper, and
 * the destructor clears that pointer.
 */
#include "reports/UpReportKongFang.h"

#include "core/UdmConnect.h"
#include "hotel/URoomSchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::AddMakerFooter;
using roomrpt::AddOrgAndTitle;
using roomrpt::ApplyPaper;
using roomrpt::BlankZero;
using roomrpt::BuildStatisticsOrTell;
using roomrpt::Field;
using roomrpt::kCream;
using roomrpt::kNavy;
using roomrpt::PrintWidth;
using roomrpt::Text;

// Does not own the report. The destructor resets it, so it is not left pointing at a destroyed
// report.
TPReportKongFang *g_ReportKongFang = nullptr;

// Per level its empty rooms; a level without one keeps a row marked "_none" that prints only its footer.
TqvRptTablePtr ReadEmptyRooms(const QString &work)
{
    // Each row repeats the level's name and count, so the group header and footer can read them
    // from the group's own rows.
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("_grp"),        QStringLiteral("_none"),   QStringLiteral("kfDengJi"),
                     QStringLiteral("EmptyCnt"),    QStringLiteral("RoomNum"), QStringLiteral("RoomLevel"),
                     QStringLiteral("strRoomState")};
    TADOQuery master(dmConnect->ADOConnection.get());
    master.SQL.SetText(QStringLiteral(" select distinct kfDengJi as kfDengJi,EmptyCnt As EmptyCnt ") +
                       QStringLiteral(" from ") + work + QStringLiteral(" Order By kfDengJi ASC "));
    master.Open();
    TADOQuery detail(dmConnect->ADOConnection.get());
    detail.SQL.SetText(
        QStringLiteral(" select * from %1 where kfDengJi = :kfDengJi ").arg(QLatin1String(roomschema::kRooms)) +
        QStringLiteral(" and RoomState = ") + QStringLiteral("0") + QStringLiteral(" order by RoomNum "));
    // Groups are keyed by a running number, not by the level's name: two work-table rows whose
    // names become equal after trimming still print as two groups.
    int group = 0;
    for (master.First(); !master.Eof(); master.Next(), ++group) {
        const QString level = master.FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed();
        const int empty = master.FieldByName(QStringLiteral("EmptyCnt"))->AsInteger();
        // The detail query is reused for each level, so it is closed before its parameter changes
        // and opened again afterwards.
        detail.Close();
        // The parameter gets the stored value, not the trimmed text, so the comparison uses the
        // level exactly as the work table holds it.
        detail.Parameters.ParamByName(QStringLiteral("kfDengJi"))->Value =
            master.FieldByName(QStringLiteral("kfDengJi"))->Value();
        detail.Open();
        // Repeated after each opening and before the rows are read, because the state's name is
        // taken from DisplayText further down.
        SetFangJianSheZhiCaptions(&detail);
        // The third level, if it had no empty room, would add one row with _grp "2" and _none 1.
        // Without that row the level would be absent from the report.
        if (detail.IsEmpty())
            rows->rows.push_back({QString::number(group), 1, level, empty, QString(), QString(), QString()});
        for (detail.First(); !detail.Eof(); detail.Next())
            rows->rows.push_back({QString::number(group), 0, level, empty,
                                  detail.FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed(),
                                  detail.FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed(),
                                  // The state's name (the old text state column is gone).
                                  detail.FieldByName(QStringLiteral("RoomState"))->DisplayText().trimmed()});
    }
    detail.Close();
    master.Close();
    return rows;
}

// The query time on the first page, then a gap.
void AddEmptyRoomsTime(TqvReport &r, const QDateTime &time)
{
    TqvRptBand &title = r.AddBand(TqvBandKind::Title, 6.5, QStringLiteral("TitleBand1"));
    title.background = kCream;
    title.ruleBottom = true;
    Text(title, 0, 0.5, 20, 5.5, QStringLiteral("查询时间："), 9);
    Text(title, 20, 0.5, 60, 5.5, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 9).name =
        QStringLiteral("qrCxTime");
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 3;
    title.children.push_back(std::move(spacer));
}

// Per level: its name, its empty rooms, its count of empty rooms.
void AddEmptyRoomLevels(TqvReport &r, double width)
{
    TqvRptBand &levelRow = r.AddBand(TqvBandKind::GroupHeader, 7.5, QStringLiteral("DetailBand1"));
    levelRow.groupColumn = QStringLiteral("_grp");
    levelRow.background = kCream;
    levelRow.ruleBottom = true;
    Field(levelRow, 0, 1, width, 6, QStringLiteral("kfDengJi"), 11).fontFamily = QStringLiteral("黑体");

    TqvRptBand &roomRow = r.AddBand(TqvBandKind::Detail, 5.5, QStringLiteral("QRSubDetail1"));
    Field(roomRow, 4, 0.25, 30, 5, QStringLiteral("RoomNum"), 10).color = kNavy;
    Field(roomRow, 40, 0.25, 60, 5, QStringLiteral("RoomLevel"), 10).color = kNavy;
    Field(roomRow, 110, 0.25, 40, 5, QStringLiteral("strRoomState"), 10).color = kNavy;
    // Skips the line of a marker row, while the group's header and footer still print.
    roomRow.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table->Value(p.row, QStringLiteral("_none")).toInt() == 0;
    };

    TqvRptBand &levelFooter = r.AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    levelFooter.groupColumn = QStringLiteral("_grp");
    levelFooter.ruleTop = true;
    Text(levelFooter, 4, 1, 18, 5, QStringLiteral("空房数:"), 10);
    // The count comes from the statistics table and is not a tally of the printed lines, which are
    // read from the rooms table.
    TqvRptItem &count = Field(levelFooter, 22, 1, 20, 5, QStringLiteral("EmptyCnt"), 10);
    count.name = QStringLiteral("QRDBText3");
    count.format = BlankZero;
}

} // namespace

TPReportKongFang::TPReportKongFang(QWidget *)
{
    ReportTitle = QStringLiteral("空房报表");
    ApplyPaperMethod();
    const double width = PrintWidth(*this);

    // Must run before the next line, which needs the table name, and before the time band, which
    // prints ReportTime.
    roomrpt::BuildStatisticsOrTell(FangJianInfo, ReportTime);
    table = ReadEmptyRooms(FangJianInfo.StatTableName); // a generated name, never input

    AddOrgAndTitle(*this, QStringLiteral("空房报表"), width);
    AddEmptyRoomsTime(*this, ReportTime);
    AddEmptyRoomLevels(*this, width);
    AddMakerFooter(*this, width, QStringLiteral("制  表:"));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// The comparison keeps the destruction of one report from clearing a pointer that already refers
// to another.
TPReportKongFang::~TPReportKongFang()
{
    if (g_ReportKongFang == this)
        g_ReportKongFang = nullptr;
}

void TPReportKongFang::ApplyPaperMethod()
{
    ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

void PreviewReportKongFang(QWidget *)
{
    roomrpt::PreviewKeepingPointer(g_ReportKongFang, std::make_shared<TPReportKongFang>());
}
