/*
 * Lays out a team's notice slip and fills it from the team record, its stored row and its rooms.
 * The constructor reads the row into m_values once and builds the bands with empty counts and an
 * empty memo. The OnPreview hook then runs QuickRepPreview, which counts the rooms, composes the
 * memo and builds the bands anew. BuildBands therefore starts from an empty layout, and texts set
 * after it do not show until it runs again.
 */
#include "reports/UPTuanDuiNotice.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UTeamReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextDocument>
#include <cmath>

namespace {

using roomrpt::kNavy;
using teamrpt::kNoticeCaptionWidth;
using teamrpt::kNoticeRowHeight;

using roomrpt::Text;

// The dash count in QuickRepPreview is measured with this font, so the memo document must use the
// same one.
QFont MemoFont()
{
    return RptTextFont(QStringLiteral("宋体"), 10);
}

} // namespace

TPTuanDuiNotice::TPTuanDuiNotice(QWidget *, const TTuanDuiInfo &team) : TuanDuiInfo(team)
{
    ReportTitle = QStringLiteral("团队通知单");
    ApplyPaperMethod();
    TitleText = dmConnect->GetClientName() + QStringLiteral("团队通知单");
    OperatorText = g_LoginUser.GetOperatorIdOrName();

    // The team's row with the display texts of the team grids.
    const auto q = hotelstay::NewQuery();
    q->SQL.SetText(
        QStringLiteral(" select * from %1 where Tuandui_id = :Tuandui_id ").arg(QLatin1String(teamschema::kInHouse)));
    q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = team.Tuandui_id;
    q->Open();
    SetTuanDuiCaptions(q.get());
    // With no stored row m_values stays empty, so Value yields an empty team number. Only the
    // first row is read.
    if (!q->IsEmpty())
        for (const char *column :
             {"Tuandui_id", "JDDX", "djTime", "LeaveDate", "lxDanWei", "lxRen", "lxPhone", "FromWhere", "ToWhere",
              "RenShu", "AgreementCode", "jzDanWei", "JieDaiRen", "jzStyle", "YaJin", "jzFuZeRen"})
            m_values[QString::fromLatin1(column)] =
                q->FieldByName(QString::fromLatin1(column))->DisplayText().trimmed();
    q->Close();
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    BuildBands();

    // Casts the report passed in instead of capturing this; the cast holds because the hook is set
    // on a TPTuanDuiNotice.
    OnPreview = [](TqvReport &r) { static_cast<TPTuanDuiNotice &>(r).QuickRepPreview(); };
}

TPTuanDuiNotice::~TPTuanDuiNotice() = default;

QString TPTuanDuiNotice::Value(const QString &column) const
{
    const auto it = m_values.find(column);
    return it == m_values.end() ? QString() : it->second;
}

void TPTuanDuiNotice::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 120, 10, 5, 10, 5);
}

void TPTuanDuiNotice::BuildBands()
{
    ResetLayout();
    // BuildBands runs more than once on the same report; without clearing, each run would add
    // another set of bands.
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);

    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 10, QStringLiteral("PageHeaderBand1"));
    header.ruleBottom = true;
    // For a width of 190 mm the title ends at 120, the caption runs from 122 to 146 and the team
    // number from 147 to 190.
    TqvRptItem &title = Text(header, 0, 1.5, width - 70, 7, TitleText, 12);
    title.name = QStringLiteral("qrTitle");
    title.fontFamily = QStringLiteral("黑体");
    Text(header, width - 68, 1.5, 24, 7, QStringLiteral("团队编号:"), 12, Qt::AlignRight | Qt::AlignVCenter)
        .fontFamily = QStringLiteral("黑体");
    TqvRptItem &id = Text(header, width - 43, 1.5, 43, 7, Value(QStringLiteral("Tuandui_id")), 12);
    id.name = QStringLiteral("Tuandui_id");
    id.color = kNavy;
    TqvRptBand jddx = teamrpt::NoticeRow(QStringLiteral("ChildBand1"));
    teamrpt::NoticeCells(jddx, width,
                         {{QStringLiteral("接待对象"), QStringLiteral("JDDX")},
                          {QStringLiteral("登记时间"), QStringLiteral("djTime")},
                          {QStringLiteral("预计离店"), QStringLiteral("LeaveDate")}},
                         m_values);
    header.children.push_back(std::move(jddx));

    TqvRptBand &counts = AddBand(TqvBandKind::Title, kNoticeRowHeight, QStringLiteral("TitleBand1"));
    // These cells take a small map of their own, because the counts are members computed in
    // QuickRepPreview and not columns of the team's row.
    teamrpt::NoticeCells(counts, width,
                         {{QStringLiteral("房 间 数"), QStringLiteral("qrlRoomCnt")},
                          {QStringLiteral("已结帐数"), QStringLiteral("qrlJzCnt")},
                          {QStringLiteral("未结帐数"), QStringLiteral("qrlZzCnt")}},
                         {{QStringLiteral("qrlRoomCnt"), RoomCntText},
                          {QStringLiteral("qrlJzCnt"), JzCntText},
                          {QStringLiteral("qrlZzCnt"), ZzCntText}});
    const std::vector<std::vector<std::pair<QString, QString>>> rows = {
        {{QStringLiteral("联系单位"), QStringLiteral("lxDanWei")},
         {QStringLiteral("联 系 人"), QStringLiteral("lxRen")},
         {QStringLiteral("电话号码"), QStringLiteral("lxPhone")}},
        {{QStringLiteral("何 处 来"), QStringLiteral("FromWhere")},
         {QStringLiteral("何 处 去"), QStringLiteral("ToWhere")},
         {QStringLiteral("人    数"), QStringLiteral("RenShu")}},
        {{QStringLiteral("会员-协议"), QStringLiteral("AgreementCode")},
         {QStringLiteral("结帐单位"), QStringLiteral("jzDanWei")}},
        {{QStringLiteral("总台接待"), QStringLiteral("JieDaiRen")},
         {QStringLiteral("结帐方式"), QStringLiteral("jzStyle")}},
        {{QStringLiteral("团队押金"), QStringLiteral("YaJin")},
         {QStringLiteral("团队结帐人"), QStringLiteral("jzFuZeRen")}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Numbers the rows from ChildBand2 to ChildBand6, as ChildBand1 hangs under the page
        // header.
        TqvRptBand row = teamrpt::NoticeRow(QStringLiteral("ChildBand%1").arg(i + 2));
        teamrpt::NoticeCells(row, width, rows[i], m_values);
        counts.children.push_back(std::move(row));
    }
    // The memo at the left edge, as wide as the page header band.
    TqvRptBand memo = teamrpt::NoticeRow(QStringLiteral("ChildBandMemo"), 2);
    memo.frameSides = true;
    memo.ruleBottom = true;
    memo.richText = std::make_shared<QTextDocument>();
    RptPrepareDocument(memo.richText.get());
    memo.richText->setDocumentMargin(0);
    memo.richText->setDefaultFont(MemoFont());
    memo.richText->setDefaultStyleSheet(QStringLiteral("body{color:#000080}"));
    memo.richLeft = 0;
    QString html;
    // Escaping keeps a "<" or "&" in a room level or the memo as plain text in the document.
    for (const QString &line : MemoLines)
        html += line.toHtmlEscaped() + QStringLiteral("<br/>");
    // pre-wrap keeps runs of blanks and still wraps long lines. The text is put in by a single arg
    // call, so a %1 inside the memo stays as typed.
    memo.richText->setHtml(QStringLiteral("<body style=\"color:#000080;white-space:pre-wrap\">%1</body>").arg(html));
    counts.children.push_back(std::move(memo));

    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1.5, 70, 5, QStringLiteral("团队负责人或结帐人签名:"), 10);
    Text(footer, 75, 1.5, 45, 5, QStringLiteral("制表:") + OperatorText, 10).name = QStringLiteral("qrCaoZuoYuan");
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(width - 68, 1.5, 68, 5));
    time.name = QStringLiteral("QRSysData2");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    time.align = Qt::AlignRight | Qt::AlignVCenter;
}

// The paper comes first, because the dashes and the bands depend on the print width; BuildBands
// comes last, because it copies the counts and memo lines into the bands. The room figures are
// queried at each call.
void TPTuanDuiNotice::QuickRepPreview()
{
    ApplyPaperMethod();
    const double width = roomrpt::PrintWidth(*this);

    const int inHouse = CountTeamInHouseRooms(TuanDuiInfo.Tuandui_id);
    const int checkedOut = CountTeamCheckedOutRooms(TuanDuiInfo.Tuandui_id);
    JzCntText = teamrpt::CountText(checkedOut);
    ZzCntText = teamrpt::CountText(inHouse);
    // 5 in-house and 3 checked-out rooms give a total of 8.
    RoomCntText = teamrpt::CountText(inHouse + checkedOut);

    // The in-house rooms with their levels, by level.
    QString rooms = QStringLiteral("房间列表：");
    const auto q = hotelstay::NewQuery();
    // distinct lists a room once per level, even if several stays share it. With no row the
    // heading stands alone; otherwise the entries read like 301(A); 302(B); in order of level.
    q->SQL.SetText(
        QStringLiteral(" select distinct RoomNum,kfDengJi from %1 ").arg(QLatin1String(stayschema::kInHouse)) +
        QStringLiteral(" where Tuandui_id = :Tuandui_id ") + QStringLiteral(" order by kfDengJi "));
    q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = TuanDuiInfo.Tuandui_id;
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        rooms += q->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed() + QStringLiteral("(") +
                 q->FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed() + QStringLiteral("); ");
    q->Close();

    // A dashed line as long as the memo is wide, in average characters of the memo's font. The average
    // character of "宋体" is its half-width cell, as wide as "-"; the font standing in for it measures that
    // cell by "-" itself (its own average leans to the wide CJK characters).
    const double average = QFontMetricsF(MemoFont(), RptLayoutDevice()).horizontalAdvance(QLatin1Char('-')); // 0.1 mm
    // The width is in mm and the advance in 0.1 mm, hence the factor 10. At 190 mm and 17.5 per
    // dash, 1900 / 17.5 = 108.57 gives 108 dashes, rounded down so that the line stays within the
    // memo. A zero advance gives no dashes instead of a division by zero.
    const int dashes = average > 0 ? static_cast<int>(std::floor(width * 10 / average)) : 0;
    MemoLines = {rooms, QString(dashes, QLatin1Char('-'))};
    // \r\n is tried first, so such a line end does not count as two and leave a blank line
    // between. Real blank lines in the memo are kept.
    MemoLines += TuanDuiInfo.strMemo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    BuildBands();
}

void PreviewTuanDuiNotice(QWidget *owner, const TTuanDuiInfo &team)
{
    ShowReportPreview(std::make_shared<TPTuanDuiNotice>(owner, team));
}
