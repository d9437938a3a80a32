/*
 * Prints one guest's registration sheet: header, photo with identity lines, blocks of stay data,
 * remark and footer. The constructor reads the stay once, from the in-house or the checked-out
 * table, and keeps display texts by column name in m_values, next to the remark and the photo.
 * BuildBands lays out the whole sheet from these members alone, so it can run again without the
 * database: once at construction and again when the preview has applied the paper. Values are
 * placed as finished text, looked up by the column name given with each caption. Data must be
 * loaded and paper applied before BuildBands runs.
 */
#include "reports/UpLvKeInfo.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextFrame>

namespace {

using roomrpt::kNavy;
constexpr double kLine = 7;            // mm, one line of a block
// Holds the photo, which starts 1 mm down and ends at 77.2 mm; a change to the photo height has to
// be carried over here.
constexpr double kDetailHeight = 78.1; // mm
constexpr double kPhotoWidth = 109.3;  // mm
constexpr double kPhotoHeight = 76.2;  // mm
constexpr double kPhotoDpi = 96;       // the photo is asked for at screen resolution
constexpr double kCaptionPt = 11;

using roomrpt::Text;

double CaptionWidth(const QString &caption)
{
    // The advance is in layout units of 0.1 mm, hence the division by 10; 1 mm is added as a gap
    // before the value. An advance of 230 gives 24 mm. Pairs prints captions at the same point
    // size, so the measure fits them.
    return QFontMetricsF(RptFont(QStringLiteral("宋体"), kCaptionPt, false)).horizontalAdvance(caption) / 10.0 + 1;
}

// "caption value" pairs on one line from `left` to `right`, each pair in a cell of equal width, the
// value right after its caption.
void Pairs(TqvRptBand &band, double top, double left, double right,
           const std::vector<std::pair<QString, QString>> &pairs, const std::map<QString, QString> &values)
{
    // Three pairs from 2 to 182 get cells of 60 mm starting at 2, 62 and 122. A 24 mm caption in
    // the second cell puts its value at 86, with 60 - 24 - 1 = 35 mm of room.
    const double cell = (right - left) / static_cast<double>(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        const double x = left + cell * static_cast<double>(i);
        const double captionWidth = CaptionWidth(pairs[i].first);
        // Caption first, value second, for each pair: AddGuestPageHeader hides items by their
        // index and depends on this order.
        TqvRptItem &c = Text(band, x, top, captionWidth, kLine - 1, pairs[i].first, kCaptionPt);
        c.name = QStringLiteral("lbl") + pairs[i].second;
        // A column missing from the map prints as an empty value, while its caption stays.
        const auto it = values.find(pairs[i].second);
        // The lower limit of 1 mm keeps the width positive when a caption fills its cell.
        TqvRptItem &v = Text(band, x + captionWidth, top, std::max(1.0, cell - captionWidth - 1), kLine - 1,
                             it == values.end() ? QString() : it->second, kCaptionPt);
        v.name = pairs[i].second;
        v.color = kNavy;
    }
}

// Builds a framed child band from rows of caption and column pairs. Five rows give 5 * 7 + 1 = 36
// mm, with row 2 starting at 14.5 mm. Each row divides the width by its own number of pairs, so
// cells of different rows need not line up. It has no top rule, as the band above normally
// supplies one.
TqvRptBand Block(const QString &name, double width, const std::vector<std::vector<std::pair<QString, QString>>> &lines,
                 const std::map<QString, QString> &values)
{
    TqvRptBand b;
    b.kind = TqvBandKind::Child;
    b.name = name;
    b.height = kLine * static_cast<double>(lines.size()) + 1;
    b.frameSides = true;
    b.ruleBottom = true;
    for (size_t i = 0; i < lines.size(); ++i)
        Pairs(b, 0.5 + kLine * static_cast<double>(i), 2, width - 1, lines[i], values);
    return b;
}

std::shared_ptr<QTextDocument> GuestRemarkDocument(const QString &memo)
{
    return roomrpt::NavyRemarkDocument(memo, [](QTextDocument *doc) {
        // Has to come first: setting the document margin also rewrites the root frame's margins
        // and would undo those set below.
        doc->setDocumentMargin(0);
        // frameFormat returns a copy, so the changes take effect only through setFrameFormat. The
        // left margin is left alone here because the band places the remark through richLeft.
        QTextFrameFormat frame = doc->rootFrame()->frameFormat();
        frame.setTopMargin(13); // 5 screen units, in layout units of 0.1 mm
        frame.setBottomMargin(13);
        frame.setRightMargin(13);
        doc->rootFrame()->setFrameFormat(frame);
    });
}

using TGuestValues = std::map<QString, QString>;

// Page header: the organisation line; its children the title row (with the serial number) and the stay
// row (the team number's caption prints only with a team number).
void AddGuestPageHeader(TqvReport &r, double width, const QString &titleText, const TGuestValues &values)
{
    const auto value = [&values](const char *column) {
        const auto it = values.find(QString::fromLatin1(column));
        return it == values.end() ? QString() : it->second;
    };
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    roomrpt::OrgLine(header, 1, width, 10);

    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.name = QStringLiteral("ChildBandTitle");
    titleRow.height = 10;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 2, 100, 7, titleText, 12);
    title.name = QStringLiteral("qrlTitle");
    title.fontFamily = QStringLiteral("黑体");
    // Right-aligned and ending at width - 46, so the label stands 1 mm before the number whatever
    // the paper width.
    TqvRptItem &no = Text(titleRow, width - 60, 2, 14, 7, QStringLiteral("No:"), 12, Qt::AlignRight | Qt::AlignVCenter);
    no.fontFamily = QStringLiteral("MS Serif");
    no.bold = true;
    TqvRptItem &number = Text(titleRow, width - 45, 2, 45, 7, value("djlsh"), 12);
    number.name = QStringLiteral("djlsh");
    number.color = kNavy;
    header.children.push_back(std::move(titleRow));

    TqvRptBand stayRow;
    stayRow.kind = TqvBandKind::Child;
    stayRow.name = QStringLiteral("ChildBandStay");
    stayRow.height = kLine + 1;
    stayRow.frameSides = true;
    stayRow.ruleTop = true;
    stayRow.ruleBottom = true;
    Pairs(stayRow, 0.5, 2, width - 1,
          {{QStringLiteral("房间号:"), QStringLiteral("RoomNum")},
           {QStringLiteral("接待对象:"), QStringLiteral("JDDX")},
           {QStringLiteral("团队编号:"), QStringLiteral("Tuandui_id")}},
          values);
    // Taken by value into the callback, which runs at print time, after this function has
    // returned. The constructor removes a team number of 0, so such a stay counts as having no
    // team.
    const bool team = !value("Tuandui_id").isEmpty();
    stayRow.beforePrint = [team](TqvBandPrint &p) {
        // Items 4 and 5 are the caption and value of the third pair, as each pair adds two items.
        // Reordering the pairs above, or adding an item before them, means changing these indexes.
        if (!team)
            p.hidden[4] = p.hidden[5] = true;
    };
    header.children.push_back(std::move(stayRow));
}

// The photo at the left, the identity one field a line at the right.
TqvRptBand &AddGuestIdentity(TqvReport &r, double width, const QImage &photoImage, const TGuestValues &values)
{
    // A Title band despite its name: the report has no table to repeat a detail for, and the
    // guest's data is placed as fixed text.
    TqvRptBand &detail = r.AddBand(TqvBandKind::Title, kDetailHeight, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    TqvRptItem &photo = detail.Add(TqvItemKind::Image, QRectF(1, 1, kPhotoWidth, kPhotoHeight));
    photo.name = QStringLiteral("QRImage1");
    photo.image = photoImage;
    // Added whether or not a photo was found, so a guest without one still gets the empty frame.
    detail.Add(TqvItemKind::Frame, QRectF(1, 1, kPhotoWidth, kPhotoHeight));
    // The photo ends at 110.3 mm, so the identity column starts 3 mm to its right at 113.3.
    const double right = kPhotoWidth + 4;
    const std::vector<std::vector<std::pair<QString, QString>>> identity = {
        {{QStringLiteral("姓名:"), QStringLiteral("LvKeName")}},
        {{QStringLiteral("民族:"), QStringLiteral("Nation")}, {QStringLiteral("性别:"), QStringLiteral("Sex")}},
        {{QStringLiteral("旅客级别:"), QStringLiteral("LevelOfGuest")}},
        {{QStringLiteral("国籍:"), QStringLiteral("Nationality")}},
        {{QStringLiteral("证件名称:"), QStringLiteral("zjMingCheng")}},
        {{QStringLiteral("证件号码:"), QStringLiteral("zjNumber")}},
        {{QStringLiteral("出生日期:"), QStringLiteral("BirthDay")}},
        {{QStringLiteral("发证机关:"), QStringLiteral("zjDept")}},
        {{QStringLiteral("证件期限:"), QStringLiteral("zjPeriod")}},
        {{QStringLiteral("籍贯:"), QStringLiteral("NativePlace")}},
    };
    // Spreads the lines over the photo's height: 76.1 / 10 = 7.61 mm a line, the last starting at
    // 69.49 and ending at 75.49. A text is 6 mm high, so up to 12 lines fit without overlapping;
    // 13 would leave only 5.85 mm each.
    const double step = (kDetailHeight - 2) / static_cast<double>(identity.size());
    for (size_t i = 0; i < identity.size(); ++i)
        Pairs(detail, 1 + step * static_cast<double>(i), right, width - 1, identity[i], values);
    return detail;
}

// The travel, document and registration blocks under the identity.
void AddGuestBlocks(TqvRptBand &detail, double width, const TGuestValues &values)
{
    // Children print in the order they are pushed, so the sequence here and the remark added
    // afterwards set the order on the sheet.
    detail.children.push_back(Block(QStringLiteral("ChildBandTravel"), width,
                                    {{{QStringLiteral("单位或住址:"), QStringLiteral("gnAddress")}},
                                     {{QStringLiteral("停留事由:"), QStringLiteral("ObjectOfStay")},
                                      {QStringLiteral("职业:"), QStringLiteral("Occupation")},
                                      {QStringLiteral("何处来:"), QStringLiteral("FromWhere")}},
                                     {{QStringLiteral("入境时间:"), QStringLiteral("rjShiJian")},
                                      {QStringLiteral("文化程度:"), QStringLiteral("Education")},
                                      {QStringLiteral("前往地点:"), QStringLiteral("ToWhere")}},
                                     {{QStringLiteral("入境地点:"), QStringLiteral("rjDiDian")}},
                                     {{QStringLiteral("境外详细住址:"), QStringLiteral("Address")}}},
                                    values));
    // The identity band has no bottom rule, so the first block draws the line between them. This
    // relies on the travel block being the first child.
    detail.children.front().ruleTop = true;
    detail.children.push_back(Block(QStringLiteral("ChildBandDocument"), width,
                                    {{{QStringLiteral("居留证件有效期:"), QStringLiteral("ResidencePermit")},
                                      {QStringLiteral("结帐单位:"), QStringLiteral("jzDanWei")}},
                                     {{QStringLiteral("签证种类及有效期:"), QStringLiteral("VisaTypeAndPeriod")},
                                      {QStringLiteral("结帐方式:"), QStringLiteral("jzStyle")}}},
                                    values));
    // The check-out captions print for in-house guests too, with empty values, because the
    // constructor removes those two entries.
    detail.children.push_back(Block(QStringLiteral("ChildBandRegistration"), width,
                                    {{{QStringLiteral("登记时间:"), QStringLiteral("djTime")},
                                      {QStringLiteral("预计离店:"), QStringLiteral("LeaveDate")},
                                      {QStringLiteral("登记员:"), QStringLiteral("djYuan")}},
                                     {{QStringLiteral("结帐时间:"), QStringLiteral("jzTime")},
                                      {QStringLiteral("结帐员:"), QStringLiteral("jzYuan")}}},
                                    values));
}

// The remark, 5 screen units from the band's left and top, as wide as the detail band.
void AddGuestRemark(TqvRptBand &detail, const QString &memo)
{
    TqvRptBand remark;
    remark.kind = TqvBandKind::Child;
    remark.name = QStringLiteral("ChildBandMemo");
    remark.height = 8;
    remark.frameSides = true;
    remark.ruleBottom = true;
    remark.richText = GuestRemarkDocument(memo);
    // In mm: matches the 13 layout units of 0.1 mm used for the document's other margins.
    remark.richLeft = 1.3;
    detail.children.push_back(std::move(remark));
}

// Every page: the time of print and the operator.
void AddGuestPageFooter(TqvReport &r, double width, const QString &op)
{
    // The time takes 90 mm from the left and the operator 70 mm from the right, so the two stay
    // apart as long as the printable width is at least 160 mm.
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 90, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(footer, width - 70, 1.5, 70, 5, QStringLiteral("制表:") + op, 10, Qt::AlignRight | Qt::AlignVCenter).name =
        QStringLiteral("QRLCaoZuoYuan");
}

} // namespace

// Loads everything the sheet shows into members, then builds the bands. A number without a stay
// raises nothing here: the values and the remark stay empty and the sheet is built with its
// captions alone.
TPLvKeInfo::TPLvKeInfo(QWidget *, int number, int kind) : djlsh(number), Kind(kind)
{
    ReportTitle = QStringLiteral("旅客资料");
    ApplyPaperMethod();
    OperatorText = g_LoginUser.GetOperatorIdOrName();

    // Only 0 (in house) and 1 (checked out) are ever asked for; any kind but 0 reads the checked-out stay.
    const bool inHouse = kind == 0;
    TitleText = inHouse ? QStringLiteral("在住旅客资料 ") : QStringLiteral("结帐旅客资料 ");
    const auto q = hotelstay::NewQuery();
    // A table name can't be a query parameter, so it is inserted from one of two constants, while
    // the serial number is bound as a parameter.
    q->SQL.SetText(QStringLiteral(" select * from %1 where djlsh= :djlsh ")
                       .arg(inHouse ? QLatin1String(stayschema::kInHouse) : QLatin1String(stayschema::kCheckedOut)));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = number;
    q->Open();
    SetStayFieldCaptions(q.get());
    if (!q->IsEmpty()) {
        // These names are the keys the layout functions look up, so a field added to a block must
        // be listed here as well or it prints empty. FindField lets a column that one of the two
        // tables lacks be skipped.
        for (const char *column : {"djlsh",
                                   "RoomNum",
                                   "JDDX",
                                   "Tuandui_id",
                                   "LvKeName",
                                   "Nation",
                                   "Sex",
                                   "LevelOfGuest",
                                   "Nationality",
                                   "zjMingCheng",
                                   "zjNumber",
                                   "BirthDay",
                                   "zjDept",
                                   "zjPeriod",
                                   "NativePlace",
                                   "gnAddress",
                                   "ObjectOfStay",
                                   "Occupation",
                                   "FromWhere",
                                   "rjShiJian",
                                   "Education",
                                   "ToWhere",
                                   "rjDiDian",
                                   "Address",
                                   "ResidencePermit",
                                   "jzDanWei",
                                   "VisaTypeAndPeriod",
                                   "jzStyle",
                                   "djTime",
                                   "LeaveDate",
                                   "djYuan",
                                   "jzTime",
                                   "jzYuan"})
            if (TField *f = q->FindField(QString::fromLatin1(column)))
                m_values[QString::fromLatin1(column)] = f->DisplayText().trimmed();
        // Kept apart from m_values and untrimmed, since it is laid out as a document and not as a
        // single line.
        MemoText = q->FieldByName(QStringLiteral("strMemo"))->AsString();
        // An individual guest has no team: neither the caption nor a number prints.
        if (q->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger() == 0)
            m_values.erase(QStringLiteral("Tuandui_id"));
    }
    q->Close();
    // An in-house stay has no check-out time and clerk yet.
    if (inHouse) {
        m_values.erase(QStringLiteral("jzTime"));
        m_values.erase(QStringLiteral("jzYuan"));
    }

    TLvKePhoto photo;
    // Millimetres to pixels at 96 dpi, rounded by adding 0.5 before the cast: 109.3 / 25.4 * 96
    // gives 413 and 76.2 / 25.4 * 96 gives 288.
    const QImage &picture = photo.Load(number, static_cast<int>(kPhotoWidth / 25.4 * kPhotoDpi + 0.5),
                                       static_cast<int>(kPhotoHeight / 25.4 * kPhotoDpi + 0.5));
    // Copied into the member because the loader is local, while BuildBands needs the image again
    // for the preview. A null result leaves Photo as it was.
    if (!picture.isNull())
        Photo = picture;

    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    // Must follow the loading above: the bands take copies of the texts, so values changed later
    // would not show until the next build.
    BuildBands();

    // The preview applies the paper again and lays the bands out over the paper's width.
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        // The cast holds because this callback is set only on a TPLvKeInfo and is handed the
        // report it belongs to.
        static_cast<TPLvKeInfo &>(r).BuildBands();
    };
}

TPLvKeInfo::~TPLvKeInfo() = default;

QString TPLvKeInfo::Value(const QString &column) const
{
    // Gives an empty string for a column that was not read or was removed, the same rule the
    // layout follows.
    const auto it = m_values.find(column);
    return it == m_values.end() ? QString() : it->second;
}

void TPLvKeInfo::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 10, 10, 10, 15);
}

void TPLvKeInfo::BuildBands()
{
    // Clearing first makes a second call replace the sheet; without it the preview would get every
    // band twice.
    ResetLayout();
    bands.clear();
    // Read anew on each build, so the layout follows the paper applied last.
    const double width = roomrpt::PrintWidth(*this);
    AddGuestPageHeader(*this, width, TitleText, m_values);
    TqvRptBand &detail = AddGuestIdentity(*this, width, Photo, m_values);
    AddGuestBlocks(detail, width, m_values);
    AddGuestRemark(detail, MemoText);
    AddGuestPageFooter(*this, width, OperatorText);
}

void PreviewLvKeInfo(QWidget *owner, int djlsh, int kind)
{
    // Query, photo and first layout are finished in the constructor before the preview is entered.
    ShowReportPreview(std::make_shared<TPLvKeInfo>(owner, djlsh, kind));
}
