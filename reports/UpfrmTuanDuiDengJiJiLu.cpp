/*
 * Builds and previews the registration sheet of a team from two row tables that the caller hands
 * over. The constructor fixes the paper, fetches the two room counts by team number and then lays
 * out the bands; the preview hook repeats the paper and band steps on the same object, so the
 * stored rows and counts are reused without new queries. The team's values go into the bands as
 * finished texts, while the room lines are field items that the layout fills from the report's
 * table, one detail band per row.
 */
#include "reports/UpfrmTuanDuiDengJiJiLu.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UTuanDuiInfo.h"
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

} // namespace

// The memo stays raw because it is turned into a rich-text document later, and the team number
// because the constructor reads it back with toInt.
TqvRptTablePtr TuanDuiDengJiTeamRow(TDataSet *teams)
{
    return RptDisplayRows(teams, true, {QStringLiteral("strMemo"), QStringLiteral("Tuandui_id")});
}

// A null table becomes an empty one, so the code below may use both pointers unchecked. Paper,
// team row and counts have to be in place before BuildBands, which reads them all.
TpfrmTuanDuiDengJiJiLu::TpfrmTuanDuiDengJiJiLu(QWidget *, TqvRptTablePtr team, TqvRptTablePtr rooms)
{
    ReportTitle = QStringLiteral("团队登记记录");
    ApplyPaperMethod();
    m_orgLine = TSoftClient().GetReportLine();
    m_operator = roomrpt::OperatorName();
    m_team = team ? std::move(team) : std::make_shared<TqvRptTable>();
    // Without a team row the number is 0; a row that lacks the column gives 0 too, since an
    // invalid value converts to 0.
    TeamId = m_team->rows.empty() ? 0 : m_team->Value(0, QStringLiteral("Tuandui_id")).toInt();
    const int checkedOut = CountTeamCheckedOutRooms(TeamId);
    const int inHouse = CountTeamInHouseRooms(TeamId);
    JzCnt = CountText(checkedOut);
    ZzCnt = CountText(inHouse);
    // The total is the sum of the two counts: 3 checked out and 5 in house print 3, 5 and 8.
    RoomCnt = CountText(checkedOut + inHouse);
    table = rooms ? std::move(rooms) : std::make_shared<TqvRptTable>();
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    // The hook works on the report it is passed and captures nothing. The cast holds because the
    // hook is set on an object of this very class. Paper comes first, as the band widths are
    // computed from it.
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        static_cast<TpfrmTuanDuiDengJiJiLu &>(r).BuildBands();
    };
    BuildBands();
}

TpfrmTuanDuiDengJiJiLu::~TpfrmTuanDuiDengJiJiLu() = default;

void TpfrmTuanDuiDengJiJiLu::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 10, 6, 15);
}

// Clearing first keeps a second call from doubling the bands. Pages laid out earlier point to the
// old bands, so they must not be drawn after this.
void TpfrmTuanDuiDengJiJiLu::BuildBands()
{
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);
    const auto team = [this](const char *column) {
        return m_team->rows.empty() ? QString() : m_team->Value(0, QString::fromLatin1(column)).toString();
    };
    auto pairs = [&](TqvRptBand &band, double top, std::initializer_list<std::pair<const char *, QString>> cells,
                     double captionWidth = 22) { teamrpt::Pairs(band, width, top, cells, captionWidth); };
    const auto child = Child;

    teamrpt::AddTeamPageHeader(*this, width, m_orgLine, QStringLiteral("团队登记记录"), team("Tuandui_id"));

    // Title (first page): the team, its counts, contacts, deposit and memo, then the column captions.
    TqvRptBand &head = AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    pairs(head, 1, {{"接待对象", team("JDDX")}, {"登记时间", team("djTime")}, {"预计离店", team("LeaveDate")}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand2")), 0.5,
          {{"房 间 数", RoomCnt}, {"已结帐数", JzCnt}, {"未结帐数", ZzCnt}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand3")), 0.5,
          {{"联系单位", team("lxDanWei")}, {"联 系 人", team("lxRen")}, {"电话号码", team("lxPhone")}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand4")), 0.5,
          {{"何 处 来", team("FromWhere")}, {"何 处 去", team("ToWhere")}, {"人    数", team("RenShu")}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand5")), 0.5,
          {{"会员-协议", team("AgreementCode")}, {"结帐单位", team("jzDanWei")}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand6")), 0.5,
          {{"总台接待", team("JieDaiRen")}, {"结帐方式", team("jzStyle")}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand7")), 0.5, {{"团队押金", team("YaJin")}});
    pairs(child(head, 6.5, QStringLiteral("ChildBand8")), 0.5, {{"团队负责人或结帐人", team("jzFuZeRen")}}, 40);
    TqvRptBand &memoHead = child(head, 8, QStringLiteral("ChildBandMemoHead"));
    Text(memoHead, 0, 1.5, 60, 6, QStringLiteral("团队备注"), 12).fontFamily = QStringLiteral("黑体");
    TqvRptBand &memo = child(head, 6, QStringLiteral("ChildBandMemo"));
    // The 6 mm of the band are a minimum: the layout stretches it to the document's height and may
    // split it over pages.
    memo.richText = MemoDocument(team("strMemo"));
    memo.richLeft = 0;

    // Room lines: room, rent style, standard price, price a day, people, check-in, clerk.
    const double share[] = {0.11, 0.12, 0.14, 0.14, 0.08, 0.26, 0.15};
    const char *heads[] = {"房间号", "出租方式", "标准房价", "房价/天", "人数", "登记时间", "登 记 员"};
    const char *fields[] = {"RoomNum", "RentStyle", "stdFangJia", "FangJia", "zsRenShu", "djTime", "djYuan"};
    double left[7];
    double x = 0;
    for (int c = 0; c < 7; ++c) {
        left[c] = x;
        x += share[c] * width;
    }
    // As a child of the title band the captions print once, after the memo; a band of kind
    // ColumnHeader would be repeated on later pages.
    TqvRptBand &columns = child(head, 7, QStringLiteral("ChildBandColumns"));
    columns.ruleTop = true;
    columns.ruleBottom = true;
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    for (int c = 0; c < 7; ++c) {
        const bool right = c == 2 || c == 3;
        const Qt::Alignment align = (right    ? Qt::AlignRight
                                     : c == 4 ? Qt::AlignHCenter
                                              : Qt::AlignLeft) |
                                    Qt::AlignVCenter;
        // Caption and field share left edge, width and alignment, with 1 mm kept free on both
        // sides, so they line up.
        Text(columns, left[c] + 1, 0.5, share[c] * width - 2, 6, QString::fromUtf8(heads[c]), 10, align).bold = true;
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left[c] + 1, 0.5, share[c] * width - 2, 5),
                                   QString::fromLatin1(fields[c]));
        f.name = QString::fromLatin1(fields[c]);
        f.fontPt = 10;
        f.color = kNavy;
        f.align = align;
        // The cells are printed as they stand; the default text would give a floating-point 3 as
        // 3.00.
        f.format = [](const QVariant &v) { return v.toString(); };
    }
    // Closes the room list with its top rule, also when there are no rooms.
    TqvRptBand &summary = AddBand(TqvBandKind::Summary, 2, QStringLiteral("SummaryBand1"));
    summary.ruleTop = true;

    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1.5, 75, 5, QStringLiteral("团队负责人或结帐人签名:"), 10);
    Text(footer, 80, 1.5, 45, 5, QStringLiteral("制表:") + m_operator, 10).name = QStringLiteral("qrCaoZuoYuan");
    // The text is filled in during layout with one time for the whole report.
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(127, 1.5, width - 127, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
}

void PreviewTuanDuiDengJiJiLu(QWidget *owner, TqvRptTablePtr team, TqvRptTablePtr rooms)
{
    ShowReportPreview(std::make_shared<TpfrmTuanDuiDengJiJiLu>(owner, std::move(team), std::move(rooms)));
}
