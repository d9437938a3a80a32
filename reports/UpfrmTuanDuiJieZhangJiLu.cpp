#include "reports/UpfrmTuanDuiJieZhangJiLu.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/UqvGuarded.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/Udmtolq.h"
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

} // namespace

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
    RoomCnt = CountText(checkedOut + inHouse);

    TADOQuery *team = dmtolq->tbtuanduijiezhangjilu.get();
    team->Close();
    team->SetFiltered(false);
    team->SQL.SetText(QStringLiteral(" select * from %1 where  Tuandui_id = :Tuandui_id ")
                          .arg(QLatin1String(teamschema::kCheckedOut)));
    team->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(TeamId);
    team->Open();
    m_team = RptDisplayRows(team, true, {QStringLiteral("strMemo")});

    TADOQuery *rooms = dmtolq->tblvkejiezhangjilu.get();
    rooms->Close();
    rooms->SQL.SetText(QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id  order by djlsh")
                           .arg(QLatin1String(stayschema::kCheckedOut)));
    rooms->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(TeamId);
    rooms->SetFiltered(false);
    rooms->Open();
    table = RptDisplayRows(rooms, false,
                           {QStringLiteral("FangJia"), QStringLiteral("zsFei"), QStringLiteral("dhFei"),
                            QStringLiteral("hfFei"), QStringLiteral("qtFei"), QStringLiteral("jzMoney")});
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        static_cast<TpfrmTuanDuiJieZhangJiLu &>(r).BuildBands();
    };
    BuildBands();
}

TpfrmTuanDuiJieZhangJiLu::~TpfrmTuanDuiJieZhangJiLu()
{
    if (dmtolq) {
        dmtolq->tblvkejiezhangjilu->Close();
        dmtolq->tbtuanduijiezhangjilu->Close();
    }
}

void TpfrmTuanDuiJieZhangJiLu::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 10, 10, 10, 15);
}

void TpfrmTuanDuiJieZhangJiLu::BuildBands()
{
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);
    const auto team = [this](const char *column) {
        return m_team->rows.empty() ? QString() : m_team->Value(0, QString::fromLatin1(column)).toString();
    };

    // A row of caption and value pairs, one per third of the width (the last pair runs to the right edge).
    auto pairs = [&](TqvRptBand &band, double top, std::initializer_list<std::pair<const char *, QString>> cells,
                     double captionWidth = 22) { teamrpt::Pairs(band, width, top, cells, captionWidth); };
    const auto child = Child;

    // Page header: the organisation line, the title with the team number, the team's name and dates.
    TqvRptBand &header =
        teamrpt::AddTeamPageHeader(*this, width, m_orgLine, QStringLiteral("团队结帐记录"), team("Tuandui_id"));
    TqvRptBand &names = child(header, 7, QStringLiteral("ChildBand2"));
    pairs(names, 1, {{"接待对象", team("JDDX")}, {"登记时间", team("djTime")}, {"预计离店", team("LeaveDate")}});

    // Title (first page): counts, contacts, totals and memo.
    TqvRptBand &counts = AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    pairs(counts, 1, {{"房 间 数", RoomCnt}, {"已结帐数", JzCnt}, {"未结帐数", ZzCnt}});
    pairs(child(counts, 6.5, QStringLiteral("ChildBand3")), 0.5,
          {{"联系单位", team("lxDanWei")}, {"联 系 人", team("lxRen")}, {"电话号码", team("lxPhone")}});
    pairs(child(counts, 6.5, QStringLiteral("ChildBand4")), 0.5,
          {{"何 处 来", team("FromWhere")}, {"何 处 去", team("ToWhere")}, {"人    数", team("RenShu")}});
    pairs(child(counts, 6.5, QStringLiteral("ChildBand5")), 0.5,
          {{"会员-协议", team("AgreementCode")}, {"结帐单位", team("jzDanWei")}});
    pairs(child(counts, 6.5, QStringLiteral("ChildBand6")), 0.5,
          {{"销 售 员", team("SalesMan")}, {"结帐方式", team("jzStyle")}});
    pairs(child(counts, 6.5, QStringLiteral("ChildBand7")), 0.5, {{"团队负责人或结帐人", team("jzFuZeRen")}}, 40);
    pairs(child(counts, 7.5, QStringLiteral("ChildBand8")), 0.5, {{"总台接待人", team("JieDaiRen")}}, 40);

    // Totals: debit at the left, credit at the right.
    TqvRptBand &totals = child(counts, 41, QStringLiteral("ChildBandTotals"));
    totals.ruleTop = true;
    totals.ruleBottom = true;
    const double half = width / 2;
    totals.Add(TqvItemKind::VLine, QRectF(half, 0, 0, 0));
    Text(totals, 0, 1, half, 6, QStringLiteral("借"), 11, Qt::AlignCenter).bold = true;
    Text(totals, half, 1, half, 6, QStringLiteral("贷"), 11, Qt::AlignCenter).bold = true;
    const std::pair<const char *, const char *> debit[] = {{"住宿费合计", "zsFei"},
                                                           {"电话费合计", "dhFei"},
                                                           {"换房费合计", "hfFei"},
                                                           {"其它收费合计", "qtFei"},
                                                           {"结帐金额合计", "jzMoney"}};
    const bool hasReward = !team("AgreeReward").isEmpty(); // the display text is empty for 0
    const std::pair<QString, const char *> credit[] = {
        {QStringLiteral("押金合计"), "YaJin"},
        {hasReward ? QStringLiteral("已审核返点金额") : QString(), "AgreeReward"},
        {QStringLiteral("应补金额合计"), "YingBu"}};
    for (int i = 0; i < 5; ++i) {
        TqvRptItem &cap = Text(totals, 4, 8 + i * 6.4, 32, 5.5, QString::fromUtf8(debit[i].first), 10);
        cap.bold = i == 4;
        TqvRptItem &v =
            Value(totals, 38, 8 + i * 6.4, half - 44, team(debit[i].second), Qt::AlignRight | Qt::AlignVCenter);
        v.name = QString::fromLatin1(debit[i].second);
    }
    for (int i = 0; i < 3; ++i) {
        TqvRptItem &cap = Text(totals, half + 4, 8 + i * 6.4, 32, 5.5, credit[i].first, 10);
        cap.bold = i == 2;
        TqvRptItem &v =
            Value(totals, half + 38, 8 + i * 6.4, half - 44, team(credit[i].second), Qt::AlignRight | Qt::AlignVCenter);
        v.name = QString::fromLatin1(credit[i].second);
    }

    // The team's memo as rich text, wrapping within the band.
    TqvRptBand &memoHead = child(counts, 8, QStringLiteral("ChildBandMemoHead"));
    Text(memoHead, 0, 1.5, 60, 6, QStringLiteral("团队备注"), 12).fontFamily = QStringLiteral("黑体");
    TqvRptBand &memo = child(counts, 6, QStringLiteral("ChildBandMemo"));
    memo.ruleBottom = true;
    memo.richText = MemoDocument(team("strMemo"));
    memo.richLeft = 5;

    // One block per checked-out room, only when asked for.
    TqvRptBand &room = AddBand(TqvBandKind::Detail, 42, QStringLiteral("DetailBand1"));
    room.ruleBottom = true;
    const bool showRooms = ShowRooms;
    room.beforePrint = [showRooms](TqvBandPrint &p) { p.print = showRooms; };
    const double col[] = {0, width * 0.36, width * 0.68};
    const double colW[] = {width * 0.36, width * 0.32, width * 0.32};
    struct TCell {
        int col;
        int line;
        const char *caption;
        const char *field;
        const QString *mask;
    };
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
        const double top = 1 + c.line * 5.8;
        Text(room, col[c.col], top, 24, 5.5, QString::fromUtf8(c.caption), 10);
        TqvRptItem &f = room.Add(TqvItemKind::Field, QRectF(col[c.col] + 24, top, colW[c.col] - 26, 5.5),
                                 QString::fromLatin1(c.field));
        f.name = QString::fromLatin1(c.field);
        f.fontPt = 10;
        f.color = kNavy;
        if (c.mask) {
            const QString mask = *c.mask;
            f.format = [mask](const QVariant &v) { return dbfmt::FormatFloat(mask, v.toDouble()); };
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
        }
    }

    // Every page: the time of print, the operator and the team's signature.
    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 70, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(footer, 72, 1.5, 50, 5, QStringLiteral("制表:") + m_operator, 10).name = QStringLiteral("qrCaoZuoYuan");
    Text(footer, 124, 1.5, width - 124, 5, QStringLiteral("团队结帐人签名:"), 10);
}

void PreviewTuanDuiJieZhangJiLu(QWidget *owner, const int *teamId)
{
    std::shared_ptr<TpfrmTuanDuiJieZhangJiLu> report;
    // The queries are closed when this ends, whether the preview came up or failed: the preview may still
    // hold the report for a moment, so the report's end does not close them in time.
    TqvRestoreOnFailure closeQueries([] {
        if (dmtolq) {
            dmtolq->tblvkejiezhangjilu->Close();
            dmtolq->tbtuanduijiezhangjilu->Close();
        }
    });
    report = std::make_shared<TpfrmTuanDuiJieZhangJiLu>(owner, teamId);
    ShowReportPreview(report);
}
