/*
 * Prints the lodging notice of one stay. The constructor reads the stay's row once and keeps its
 * display texts in m_values, the remark in MemoText and the guest notice in NoticeText; BuildBands
 * then makes all bands from these members without touching the database. That is why the layout
 * can be built a second time when the preview sets the paper again. Paper comes before bands in
 * both runs, because the bands are measured from the print width.
 */
#include "reports/UpZhuSuTongZhiDan.h"

#include "core/UdmConnect.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UTeamReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>
#include <QTextFrame>

namespace {

using roomrpt::kNavy;
using teamrpt::kNoticeCaptionWidth;
using teamrpt::kNoticeRowHeight;

using roomrpt::Text;

// Makes an empty document with its base font and colour; the caller fills in the text. It is
// shared so that the band can hold it after this function returns.
std::shared_ptr<QTextDocument> Document(double pt, const QColor &color, double left, double top)
{
    auto doc = std::make_shared<QTextDocument>();
    RptPrepareDocument(doc.get());
    doc->setDocumentMargin(0);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setTopMargin(top * 10); // layout units of 0.1 mm
    frame.setLeftMargin(left * 10);
    frame.setRightMargin(10);
    frame.setBottomMargin(10);
    doc->rootFrame()->setFrameFormat(frame);
    doc->setDefaultFont(RptTextFont(QStringLiteral("宋体"), pt));
    // Qt applies the default style sheet while HTML is being read in, so it has to be set before
    // SetRemark fills the document. Text set with setPlainText does not use it.
    doc->setDefaultStyleSheet(QStringLiteral("body{color:%1}").arg(color.name()));
    return doc;
}

// The remark as the stay keeps it: rich text as it is, plain text with its line breaks.
void SetRemark(QTextDocument *doc, const QString &memo, const QColor &color)
{
    // Plain text is escaped first and its line breaks replaced afterwards; in the other order the
    // inserted tags would be escaped and printed. The memo "a<b" followed by a line break and "c"
    // becomes "a&lt;b<br/>c".
    if (Qt::mightBeRichText(memo))
        doc->setHtml(memo);
    else
        doc->setHtml(QStringLiteral("<body><span style=\"color:%1\">%2</span></body>")
                         .arg(color.name(), memo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
    const QFont font = doc->defaultFont();
    doc->setDefaultFont(font);
}

} // namespace

TpZhuSuTongZhiDan::TpZhuSuTongZhiDan(QWidget *, const TRoomOption &stay) : djlsh(stay.djlsh)
{
    ReportTitle = QStringLiteral("住宿通知单");
    ApplyPaperMethod();
    TitleText = dmConnect->GetClientName() + QStringLiteral(" 住宿通知单");

    TCommonOption option;
    NoticeText = option.LvkeNotice;

    // The stay's row with the display texts of the stay grids.
    const auto q = hotelstay::NewQuery();
    // A table name cannot be bound as a parameter, so it is put in from a constant; the serial
    // number is bound.
    q->SQL.SetText(QStringLiteral(" select * from %1  where djlsh = :djlsh ").arg(QLatin1String(stayschema::kInHouse)));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = stay.djlsh;
    q->Open();
    // Stands between Open and the reads below: it works on the opened query, and DisplayText is
    // taken after it.
    SetStayFieldCaptions(q.get());
    // When the stay is not found, m_values and MemoText stay empty and the notice is built without
    // the stay's data.
    if (!q->IsEmpty()) {
        // The bands can show just the columns listed here, so a column added to a row of the
        // notice must be added to this list as well.
        for (const char *column :
             {"djlsh",    "RoomNum", "kfDengJi", "djTime",    "JDDX",     "RentStyle", "hfCiShu",     "stdFangJia",
              "YaJin",    "hfFei",   "FangJia",  "LvKeName",  "zsRenShu", "GuestKind", "zjMingCheng", "jzDanWei",
              "zjNumber", "jzStyle", "djYuan",   "HourLimit", "sdHour",   "sdPrice",   "PricePerHour"}) {
            TField *f = q->FieldByName(QString::fromLatin1(column));
            m_values[QString::fromLatin1(column)] = f->DisplayText().trimmed();
        }
        // Taken with AsString and not trimmed, so that the remark's markup and line breaks reach
        // SetRemark unchanged.
        MemoText = q->FieldByName(QStringLiteral("strMemo"))->AsString();
    }
    q->Close();
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    // Lays the bands out for the paper set above, so the report is complete even before a preview
    // calls OnPreview.
    BuildBands();

    // The preview applies the paper again and lays the bands out over the paper's width.
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        // The cast holds because this callback is set on an object of this class and is meant to
        // be called with that same report.
        static_cast<TpZhuSuTongZhiDan &>(r).BuildBands();
    };
}

TpZhuSuTongZhiDan::~TpZhuSuTongZhiDan() = default;

namespace {

using TNoticeValues = std::map<QString, QString>;

// Page header: the title with the serial number.
void AddNoticeHeader(TqvReport &r, double width, const QString &titleText, const QString &number)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 10, QStringLiteral("PageHeaderBand1"));
    // The title ends at width - 60, clear of the number's caption at width - 58 and of the number
    // itself at width - 45.
    TqvRptItem &title = Text(header, 0, 1.5, width - 60, 7, titleText, 12);
    title.name = QStringLiteral("qrTitle");
    title.fontFamily = QStringLiteral("黑体");
    title.wordWrap = true;
    Text(header, width - 58, 2, 12, 6, QStringLiteral("NO:"), 12, Qt::AlignRight | Qt::AlignVCenter).bold = true;
    Text(header, width - 45, 2, 45, 6, number, 12).name = QStringLiteral("djlsh");
}

// The first rows, framed on all sides, then the rows of the stay.
TqvRptBand &AddNoticeStayRows(TqvReport &r, double width, const TNoticeValues &values)
{
    TqvRptBand &first = r.AddBand(TqvBandKind::Title, kNoticeRowHeight, QStringLiteral("TitleBand1"));
    // RoomNum+kfDengJi is not a key of values, which holds the two columns separately; the
    // combined name is left to NoticeCells.
    teamrpt::NoticeCells(first, width,
                         {{QStringLiteral("安排房间"), QStringLiteral("RoomNum+kfDengJi")},
                          {QStringLiteral("入住时间"), QStringLiteral("djTime")}},
                         values, 2, true);
    first.ruleTop = true;
    const std::vector<std::vector<std::pair<QString, QString>>> rows = {
        {{QStringLiteral("接待对象"), QStringLiteral("JDDX")}},
        {{QStringLiteral("出租方式"), QStringLiteral("RentStyle")},
         {QStringLiteral("换房次数"), QStringLiteral("hfCiShu")},
         {QStringLiteral("标准房价"), QStringLiteral("stdFangJia")}},
        {{QStringLiteral("押　　金"), QStringLiteral("YaJin")},
         {QStringLiteral("换 房 费"), QStringLiteral("hfFei")},
         {QStringLiteral("优惠房价"), QStringLiteral("FangJia")}},
        {{QStringLiteral("姓　　名"), QStringLiteral("LvKeName")},
         {QStringLiteral("住宿人数"), QStringLiteral("zsRenShu")}},
        {{QStringLiteral("旅客类别"), QStringLiteral("GuestKind")}},
        {{QStringLiteral("证件名称"), QStringLiteral("zjMingCheng")},
         {QStringLiteral("结帐单位"), QStringLiteral("jzDanWei")}},
        {{QStringLiteral("证件号码"), QStringLiteral("zjNumber")},
         {QStringLiteral("结帐方式"), QStringLiteral("jzStyle")}},
    };
    // Names for the rows above, matched by index: seven of each. A row added without a name would
    // make the loop read past the end of this array.
    const char *rowNames[] = {"ChildBandJDDX", "ChildBandRentStyle", "ChildBand3", "ChildBand4",
                              "ChildBand5",    "ChildBand6",         "ChildBand7"};
    for (size_t i = 0; i < rows.size(); ++i) {
        TqvRptBand row = teamrpt::NoticeRow(QString::fromLatin1(rowNames[i]));
        teamrpt::NoticeCells(row, width, rows[i], values, 3, true);
        // The cells are in place before the row is moved into the children, whose order is that of
        // the rows above.
        first.children.push_back(std::move(row));
    }
    return first;
}

// The hourly prices are kept on the layout but never printed, also for an hourly stay.
TqvRptBand NoticeHourlyPrices(double width, const TNoticeValues &values)
{
    TqvRptBand clock = teamrpt::NoticeRow(QStringLiteral("ChildBandClockPrice"));
    teamrpt::NoticeCells(clock, width,
                         {{QStringLiteral("钟点房价"), QString()},
                          {QStringLiteral("时长限制(小时)"), QStringLiteral("HourLimit")},
                          {QStringLiteral("首段时长(小时)"), QStringLiteral("sdHour")},
                          {QStringLiteral("首段时长价格"), QStringLiteral("sdPrice")},
                          {QStringLiteral("首段后房价/小时"), QStringLiteral("PricePerHour")}},
                         values, 5, true);
    // The band stays among the children, and this callback turns it off whenever it is asked.
    // Without the line the hourly prices would appear on the notices of all stays.
    clock.beforePrint = [](TqvBandPrint &p) { p.print = false; };
    return clock;
}

// The remark: its caption, then the rich text 2 mm from the band's top.
TqvRptBand NoticeRemark(const QString &memo)
{
    TqvRptBand remark = teamrpt::NoticeRow(QStringLiteral("ChildBandMemo"), kNoticeRowHeight);
    remark.frameSides = true;
    remark.ruleBottom = true;
    Text(remark, 1, 0.5, kNoticeCaptionWidth - 2, kNoticeRowHeight - 1, QStringLiteral("备    注"), 11);
    remark.Add(TqvItemKind::VLine, QRectF(kNoticeCaptionWidth, 0, 0, kNoticeRowHeight));
    remark.richText = Document(11, kNavy, 1, 2);
    // The text begins at the vertical line that closes the caption column.
    remark.richLeft = kNoticeCaptionWidth;
    SetRemark(remark.richText.get(), memo, kNavy);
    return remark;
}

// The notice to guests at the left edge, 1 mm from the band's top, as wide as the band.
TqvRptBand NoticeToGuests(const QString &text)
{
    TqvRptBand notice = teamrpt::NoticeRow(QStringLiteral("ChildBand2"), 2);
    notice.richText = Document(10, Qt::black, 0, 1);
    // Set as plain text, so markup characters in the notice are printed as they were typed.
    notice.richText->setPlainText(text);
    notice.richLeft = 0;
    return notice;
}

// Every page: the guest's signature, the registering operator and the time of print.
void AddNoticeFooter(TqvReport &r, double width, const QString &djYuan)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    // The signature covers 0 to 60, the operator 62 to 117, and the time the last 70 mm. They stay
    // apart as long as the width is at least 187, since 187 - 70 = 117.
    Text(footer, 0, 1.5, 60, 5, QStringLiteral("旅客签名："), 10);
    Text(footer, 62, 1.5, 55, 5, QStringLiteral("登记员:") + djYuan, 10).name = QStringLiteral("djYuan");
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(width - 70, 1.5, 70, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    time.align = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace

// Runs once from the constructor and again from OnPreview. Clearing the old layout and bands first
// keeps the second run from adding a second set of everything.
void TpZhuSuTongZhiDan::BuildBands()
{
    ResetLayout();
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);
    AddNoticeHeader(*this, width, TitleText, Value(QStringLiteral("djlsh")));
    // Further rows are hung below this band in the order in which they should follow the stay's
    // rows. That is finished before the footer adds another band to the report, so the reference
    // is not used after that change.
    TqvRptBand &first = AddNoticeStayRows(*this, width, m_values);
    first.children.push_back(NoticeHourlyPrices(width, m_values));
    first.children.push_back(NoticeRemark(MemoText));
    first.children.push_back(NoticeToGuests(NoticeText));
    AddNoticeFooter(*this, width, Value(QStringLiteral("djYuan")));
}

// Searches with find because the map's index operator would insert missing keys and is not
// available in a const method. A column that was not read gives an empty text.
QString TpZhuSuTongZhiDan::Value(const QString &column) const
{
    const auto it = m_values.find(column);
    return it == m_values.end() ? QString() : it->second;
}

void TpZhuSuTongZhiDan::ApplyPaperMethod()
{
    // The preview calls this again before BuildBands, so a changed size or margin here carries
    // through to the bands by way of the print width.
    roomrpt::ApplyPaper(*this, 210, 120, 10, 5, 10, 5);
}

void PreviewZhuSuTongZhiDan(QWidget *owner, const TRoomOption &stay)
{
    ShowReportPreview(std::make_shared<TpZhuSuTongZhiDan>(owner, stay));
}
