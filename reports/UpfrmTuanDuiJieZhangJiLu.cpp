/*
 * Reads a checked-out team and its rooms from the database and lays them out as a settlement
 * statement with a debit and a credit side. The constructor asks first whether the rooms should be
 * listed, then copies the team row and the room rows through short-lived queries and builds the
 * bands from these copies. The helper functions each fill one part of the page, and BuildBands
 * calls them in print order. The preview hook runs the paper and band steps again without asking
 * or reading a second time.
 */
#include "reports/UpfrmTuanDuiJieZhangJiLu.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"
#include "reports/UTeamReportParts.h"
#include "reports/UpGuoNeiLvKeXinXi.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>

namespace {

using roomrpt::kNavy;
using roomrpt::Text;
using teamrpt::Child;
using teamrpt::CountText;
using teamrpt::MemoDocument;
using teamrpt::Value;
const QString kRoomMoneyMask = QStringLiteral("￥##########0.00");
const QString kPriceMask = QStringLiteral("￥########0.00");

// A read-only query of its own on the program's connection with one integer parameter, open.
std::unique_ptr<TADOQuery> OpenTeamQuery(const QString &sql, int teamId)
{
    // The caller owns the query and has to copy what it needs before letting it go; both readers
    // below drop it on return.
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->LockType = ltReadOnly;
    q->SQL.SetText(sql);
    // The number is bound as a parameter before Open runs the statement. The table name cannot be
    // bound, so the callers put it into the text from the schema constants.
    q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(teamId);
    q->Open();
    return q;
}

// The checked-out team's row with the display texts of the team grids (its memo raw).
TqvRptTablePtr ReadTeam(int teamId)
{
    auto q = OpenTeamQuery(QStringLiteral(" select * from %1 where  Tuandui_id = :Tuandui_id ")
                               .arg(QLatin1String(teamschema::kCheckedOut)),
                           teamId);
    // The captions are set before the rows are copied, because the copy takes over the display
    // texts of the fields.
    SetTuanDuiCaptions(q.get());
    return RptDisplayRows(q.get(), true, {QStringLiteral("strMemo")});
}

// The team's checked-out rooms in serial order with the display texts of the stay grids (money raw).
TqvRptTablePtr ReadRooms(int teamId)
{
    auto q = OpenTeamQuery(QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id  order by djlsh")
                               .arg(QLatin1String(stayschema::kCheckedOut)),
                           teamId);
    SetStayFieldCaptions(q.get());
    SetStayFieldWidths(q.get());
    return RptDisplayRows(q.get(), false,
                          {QStringLiteral("FangJia"), QStringLiteral("zsFei"), QStringLiteral("dhFei"),
                           QStringLiteral("hfFei"), QStringLiteral("qtFei"), QStringLiteral("jzMoney")});
}

} // namespace

// The number is copied at once, so the pointer need not outlive the call. The answer about the
// rooms is kept in ShowRooms and holds for later rebuilds too.
TpfrmTuanDuiJieZhangJiLu::TpfrmTuanDuiJieZhangJiLu(QWidget *, const int *teamId)
{
    TeamId = teamId ? *teamId : 0;
    ShowRooms =
        QvAsk(QStringLiteral("是否在团队结帐记录中显示结帐房间明细？"), TqvMsgButtons::YesNo, TqvMsgIcon::Question);
    ReportTitle = QStringLiteral("团队结帐记录");
    ApplyPaperMethod();
    m_orgLine = TSoftClient().GetReportLine();
    m_operator = roomrpt::OperatorName();
    const int checkedOut = CountTeamCheckedOutRooms(TeamId);
    const int inHouse = CountTeamInHouseRooms(TeamId);
    JzCnt = CountText(checkedOut);
    ZzCnt = CountText(inHouse);
    // Both counts come from their own queries and the total is their sum, so 4 settled and 2 open
    // rooms print 6.
    RoomCnt = CountText(checkedOut + inHouse);

    // Both tables have to be filled before BuildBands, which dereferences m_team and writes its
    // texts into the bands.
    m_team = ReadTeam(TeamId);
    table = ReadRooms(TeamId);
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    // New paper may change the print width, so the bands are laid out again after it; the rows
    // read above are kept.
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        static_cast<TpfrmTuanDuiJieZhangJiLu &>(r).BuildBands();
    };
    BuildBands();
}

TpfrmTuanDuiJieZhangJiLu::~TpfrmTuanDuiJieZhangJiLu() = default;

void TpfrmTuanDuiJieZhangJiLu::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 10, 10, 10, 15);
}

namespace {

// The team's value of a column as printed ("" without a team row).
QString TeamText(const TqvRptTable &team, const char *column)
{
    return team.rows.empty() ? QString() : team.Value(0, QString::fromLatin1(column)).toString();
}

// A row of caption and value pairs, one per third of the width (the last pair runs to the right edge).
void PairRow(TqvRptBand &band, double width, double top, std::initializer_list<std::pair<const char *, QString>> cells,
             double captionWidth = 22)
{
    teamrpt::Pairs(band, width, top, cells, captionWidth);
}

// The title's rows of counts, contacts and people, under the counts band.
void AddTeamFacts(TqvRptBand &counts, double width, const TqvRptTable &t, const QString &roomCnt, const QString &jzCnt,
                  const QString &zzCnt)
{
    // The rows below hang on the counts band as children: they follow it in the order they are
    // added and would vanish with it if it were not printed.
    auto team = [&t](const char *column) { return TeamText(t, column); };
    PairRow(counts, width, 1, {{"房 间 数", roomCnt}, {"已结帐数", jzCnt}, {"未结帐数", zzCnt}});
    PairRow(Child(counts, 6.5, QStringLiteral("ChildBand3")), width, 0.5,
            {{"联系单位", team("lxDanWei")}, {"联 系 人", team("lxRen")}, {"电话号码", team("lxPhone")}});
    PairRow(Child(counts, 6.5, QStringLiteral("ChildBand4")), width, 0.5,
            {{"何 处 来", team("FromWhere")}, {"何 处 去", team("ToWhere")}, {"人    数", team("RenShu")}});
    PairRow(Child(counts, 6.5, QStringLiteral("ChildBand5")), width, 0.5,
            {{"会员-协议", team("AgreementCode")}, {"结帐单位", team("jzDanWei")}});
    PairRow(Child(counts, 6.5, QStringLiteral("ChildBand6")), width, 0.5,
            {{"销 售 员", team("SalesMan")}, {"结帐方式", team("jzStyle")}});
    // The longer caption needs 40 mm instead of the usual 22.
    PairRow(Child(counts, 6.5, QStringLiteral("ChildBand7")), width, 0.5, {{"团队负责人或结帐人", team("jzFuZeRen")}},
            40);
    PairRow(Child(counts, 7.5, QStringLiteral("ChildBand8")), width, 0.5, {{"总台接待人", team("JieDaiRen")}}, 40);
}

// A column of the totals: captions (the last bold) and the team's values named after their columns.
void AddTotalsColumn(TqvRptBand &totals, double left, double half, const TqvRptTable &t,
                     const std::pair<QString, const char *> *lines, int count)
{
    // Lines are 6.4 mm apart starting at 8 mm. The fifth one starts at 33.6 and ends at 39.1,
    // which just fits the 41 mm of the totals band, so a sixth line needs a taller band. The value
    // ends 6 mm before the edge of its half.
    for (int i = 0; i < count; ++i) {
        TqvRptItem &cap = Text(totals, left + 4, 8 + i * 6.4, 32, 5.5, lines[i].first, 10);
        cap.bold = i == count - 1;
        TqvRptItem &v = Value(totals, left + 38, 8 + i * 6.4, half - 44, TeamText(t, lines[i].second),
                              Qt::AlignRight | Qt::AlignVCenter);
        // The item is named after its column, so it can be told apart from its caption.
        v.name = QString::fromLatin1(lines[i].second);
    }
}

// Totals: debit at the left, credit at the right (the rebate's caption only when there is a rebate).
void AddTeamTotals(TqvRptBand &counts, double width, const TqvRptTable &t)
{
    TqvRptBand &totals = Child(counts, 41, QStringLiteral("ChildBandTotals"));
    totals.ruleTop = true;
    totals.ruleBottom = true;
    const double half = width / 2;
    // Just the left position counts: a vertical line is drawn over the full height of its band.
    totals.Add(TqvItemKind::VLine, QRectF(half, 0, 0, 0));
    Text(totals, 0, 1, half, 6, QStringLiteral("借"), 11, Qt::AlignCenter).bold = true;
    Text(totals, half, 1, half, 6, QStringLiteral("贷"), 11, Qt::AlignCenter).bold = true;
    const std::pair<QString, const char *> debit[] = {{QStringLiteral("住宿费合计"), "zsFei"},
                                                      {QStringLiteral("电话费合计"), "dhFei"},
                                                      {QStringLiteral("换房费合计"), "hfFei"},
                                                      {QStringLiteral("其它收费合计"), "qtFei"},
                                                      {QStringLiteral("结帐金额合计"), "jzMoney"}};
    // Without a rebate both caption and value are empty and nothing is drawn, but the line keeps
    // its place, so the amount still to pay stays third, at 20.8 mm.
    const bool hasReward = !TeamText(t, "AgreeReward").isEmpty(); // the display text is empty for 0
    const std::pair<QString, const char *> credit[] = {
        {QStringLiteral("押金合计"), "YaJin"},
        {hasReward ? QStringLiteral("已审核返点金额") : QString(), "AgreeReward"},
        {QStringLiteral("应补金额合计"), "YingBu"}};
    // The last argument is the length of the array and also decides which line is bold; it has to
    // follow when a line is added or removed.
    AddTotalsColumn(totals, 0, half, t, debit, 5);
    AddTotalsColumn(totals, half, half, t, credit, 3);
}

// The team's memo as rich text, wrapping within the band.
void AddTeamMemo(TqvRptBand &counts, const TqvRptTable &t)
{
    TqvRptBand &memoHead = Child(counts, 8, QStringLiteral("ChildBandMemoHead"));
    Text(memoHead, 0, 1.5, 60, 6, QStringLiteral("团队备注"), 12).fontFamily = QStringLiteral("黑体");
    TqvRptBand &memo = Child(counts, 6, QStringLiteral("ChildBandMemo"));
    // The rule is drawn at the end of the placed part, so a memo split over two pages has one on
    // each.
    memo.ruleBottom = true;
    memo.richText = MemoDocument(TeamText(t, "strMemo"));
    // The indent also narrows the wrapping width by 5 mm, so the text still ends at the right
    // edge.
    memo.richLeft = 5;
}

// One block per checked-out room, only when asked for: captions and values in three columns.
void AddRoomBlocks(TqvReport &r, double width, bool showRooms)
{
    // The layout prints this band once per row of the report's table.
    TqvRptBand &room = r.AddBand(TqvBandKind::Detail, 42, QStringLiteral("DetailBand1"));
    room.ruleBottom = true;
    // The band is built either way and left out at print time. A suppressed block takes no space,
    // yet its row still counts for the sums and the progress.
    room.beforePrint = [showRooms](TqvBandPrint &p) { p.print = showRooms; };
    // The three shares fill the width: at 190 mm the columns start at 0, 68.4 and 129.2.
    const double col[] = {0, width * 0.36, width * 0.68};
    const double colW[] = {width * 0.36, width * 0.32, width * 0.32};
    struct TCell {
        int col;
        int line;
        const char *caption;
        const char *field;
        const QString *mask;
    };
    // Column and line place each cell, so the order of the entries does not matter. A null mask
    // marks a column that is already a display text.
    const TCell cells[] = {
        {0, 0, "流 水 号:", "djlsh", nullptr},         {1, 0, "房 间 号:", "RoomNum", nullptr},
        {2, 0, "出租方式:", "RentStyle", nullptr},     {0, 1, "房    价:", "FangJia", &kPriceMask},
        {1, 1, "住 宿 费:", "zsFei", &kRoomMoneyMask}, {2, 1, "住宿登记员:", "djYuan", nullptr},
        {0, 2, "登记时间:", "djTime", nullptr},        {1, 2, "电 话 费:", "dhFei", &kRoomMoneyMask},
        {2, 2, "结帐操作员:", "jzYuan", nullptr},      {0, 3, "结帐时间:", "jzTime", nullptr},
        {1, 3, "换 房 费:", "hfFei", &kRoomMoneyMask}, {2, 3, "结帐方式:", "jzStyle", nullptr},
        {0, 4, "住宿人数:", "zsRenShu", nullptr},      {1, 4, "其它收费:", "qtFei", &kRoomMoneyMask},
        {0, 5, "天数或钟点:", "zsDays", nullptr},      {1, 5, "结帐金额:", "jzMoney", &kRoomMoneyMask},
        {0, 6, "换房次数:", "hfCiShu", nullptr},
    };
    for (const TCell &c : cells) {
        // The seventh line starts at 35.8 mm and ends at 41.3, inside the 42 mm of the band.
        const double top = 1 + c.line * 5.8;
        Text(room, col[c.col], top, 24, 5.5, QString::fromUtf8(c.caption), 10);
        // The caption takes 24 mm and 2 mm stay free before the next column, hence the 26.
        TqvRptItem &f = room.Add(TqvItemKind::Field, QRectF(col[c.col] + 24, top, colW[c.col] - 26, 5.5),
                                 QString::fromLatin1(c.field));
        f.name = QString::fromLatin1(c.field);
        f.fontPt = 10;
        f.color = kNavy;
        if (c.mask) {
            // The formatter keeps its own copy of the mask, as it runs long after this function
            // has returned. An empty amount goes in as 0.
            const QString mask = *c.mask;
            f.format = [mask](const QVariant &v) { return dbfmt::FormatFloat(mask, v.toDouble()); };
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
        }
    }
}

// Every page: the time of print, the operator and the team's signature.
void AddStatementFooter(TqvReport &r, double width, const QString &op)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 70, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(footer, 72, 1.5, 50, 5, QStringLiteral("制表:") + op, 10).name = QStringLiteral("qrCaoZuoYuan");
    // The signature caption gets the rest of the width, from 124 mm to the right edge.
    Text(footer, 124, 1.5, width - 124, 5, QStringLiteral("团队结帐人签名:"), 10);
}

} // namespace

// Starts from an empty band list, so it can be called again after a paper change. Pages already
// laid out point to the old bands and have to be discarded before the next drawing.
void TpfrmTuanDuiJieZhangJiLu::BuildBands()
{
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);
    const TqvRptTable &team = *m_team;

    // Page header: the organisation line, the title with the team number, the team's name and dates.
    TqvRptBand &header = teamrpt::AddTeamPageHeader(*this, width, m_orgLine, QStringLiteral("团队结帐记录"),
                                                    TeamText(team, "Tuandui_id"));
    PairRow(Child(header, 7, QStringLiteral("ChildBand2")), width, 1,
            {{"接待对象", TeamText(team, "JDDX")},
             {"登记时间", TeamText(team, "djTime")},
             {"预计离店", TeamText(team, "LeaveDate")}});

    // Title (first page): counts, contacts, totals and memo.
    TqvRptBand &counts = AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    AddTeamFacts(counts, width, team, RoomCnt, JzCnt, ZzCnt);
    AddTeamTotals(counts, width, team);
    AddTeamMemo(counts, team);

    AddRoomBlocks(*this, width, ShowRooms);
    AddStatementFooter(*this, width, m_operator);
}

void PreviewTuanDuiJieZhangJiLu(QWidget *owner, const int *teamId)
{
    // The report is built completely, question and queries included, before the preview opens.
    ShowReportPreview(std::make_shared<TpfrmTuanDuiJieZhangJiLu>(owner, teamId));
}
