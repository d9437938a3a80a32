/*
 * Prints a card for each stay in house, followed by its consumption items. The reader joins stays
 * and items into one flat table that repeats the stay's texts on each item row; a group header on
 * djlsh prints the card and the detail band prints the item. Two helper columns steer the
 * printing: x_has marks rows that hold an item, and RentStyleValue decides whether the hourly
 * settings appear. The constructor sets title and paper, reads the rows, and then adds the bands
 * with measures derived from the print width.
 */
#include "reports/UpKeFangXiaoFeiMingXi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>

namespace {

using roomrpt::kCream;
using roomrpt::kNavy;

using roomrpt::Text;

using roomrpt::OperatorName;

// The stay columns the card prints (display texts); LvKeLeiBie prints empty where the table lacks it.
const char *kStayCols[] = {"djlsh",     "jzTime",    "RoomNum",  "zsFei",       "djTime",   "FangJia", "dhFei",
                           "YaJin",     "zsDays",    "hfFei",    "LeftYaJin",   "hfCiShu",  "qtFei",   "djYuan",
                           "JDDX",      "RentStyle", "jzDanWei", "LvKeLeiBie",  "LvKeName", "jzStyle", "strMemo",
                           "HourLimit", "sdHour",    "sdPrice",  "PricePerHour"};
// The consumption columns, under their own names in the copy.
const char *kItemCols[] = {"xfMingCheng", "UnitName", "UnitCount", "xfMoney", "RegTime", "djYuan"};

// The remark may be stored as HTML. If it looks like markup, it is passed through a text document
// and its plain text is returned, so "<b>VIP</b>" becomes "VIP"; other text comes back unchanged.
QString PlainMemo(const QString &memo)
{
    if (!Qt::mightBeRichText(memo))
        return memo;
    QTextDocument doc;
    doc.setHtml(memo);
    return doc.toPlainText();
}

// Format callback for values that were already turned into display text when read, so no second
// formatting is applied.
QString AsText(const QVariant &v)
{
    return v.toString();
}

// The copy of a stay's columns: display texts, the remark as plain text.
std::vector<QVariant> StayTexts(TADOQuery &stays)
{
    // Values follow the order of kStayCols. A missing column still adds an empty text, because
    // leaving it out would shift the values after it under the wrong names.
    std::vector<QVariant> stay;
    for (const char *c : kStayCols) {
        TField *f = stays.FindField(QString::fromLatin1(c));
        QString text = f ? f->DisplayText() : QString();
        // The remark is read with AsString and not as display text, since PlainMemo needs the
        // stored content.
        if (QByteArray(c) == "strMemo")
            text = PlainMemo(f ? f->AsString() : QString());
        stay.push_back(text);
    }
    return stay;
}

// One row per consumption item of each in-house stay (by serial number, items by time of registration); a
// stay without items gets one row without an item.
TqvRptTablePtr ReadCardRows()
{
    // A row has 25 stay columns, 6 item columns and the 2 helpers, 33 in all. Both branches below
    // push their values in this order.
    auto rows = std::make_shared<TqvRptTable>();
    for (const char *c : kStayCols)
        rows->columns << QString::fromLatin1(c);
    // The prefix keeps the two sources apart: djYuan exists in the stay as well as in the item.
    for (const char *c : kItemCols)
        rows->columns << QStringLiteral("x_") + QString::fromLatin1(c);
    // RentStyle is copied as display text, so its number is kept beside it for the test in
    // HourlySettings.
    rows->columns << QStringLiteral("x_has") << QStringLiteral("RentStyleValue");
    TADOQuery stays(dmConnect->ADOConnection.get());
    // Sorting by djlsh keeps the rows of a stay together, which the group header needs.
    stays.SQL.SetText(QStringLiteral("select * from %1 Order By djlsh ").arg(QLatin1String(stayschema::kInHouse)));
    stays.Open();
    SetStayFieldCaptions(&stays);
    TADOQuery items(dmConnect->ADOConnection.get());
    items.SQL.SetText(QStringLiteral(" select * from %1 where djlsh=:djlsh  order by RegTime ")
                          .arg(QLatin1String(stayschema::kConsumption)));
    for (stays.First(); !stays.Eof(); stays.Next()) {
        // Read once per stay and copied into each of its rows: a stay with three items gives three
        // rows with equal stay values.
        const std::vector<QVariant> stay = StayTexts(stays);
        const int rentStyle = stays.FieldByName(QStringLiteral("RentStyle"))->AsInteger();
        // The items query is reused, so it is closed before the next stay number is bound.
        items.Close();
        items.Parameters.ParamByName(QStringLiteral("djlsh"))->Value =
            stays.FieldByName(QStringLiteral("djlsh"))->AsInteger();
        items.Open();
        SetQiTaShouFeiCaptions(&items);
        bool any = false;
        for (items.First(); !items.Eof(); items.Next()) {
            std::vector<QVariant> r = stay;
            for (const char *c : kItemCols)
                r.push_back(items.FieldByName(QString::fromLatin1(c))->DisplayText());
            r.push_back(true);
            r.push_back(rentStyle);
            rows->rows.push_back(std::move(r));
            any = true;
        }
        items.Close();
        // Without this row a stay that consumed nothing would be absent from the table and get no
        // card. Its six item texts are empty and x_has is false, which keeps the item line from
        // printing.
        if (!any) {
            std::vector<QVariant> r = stay;
            for (size_t i = 0; i < std::size(kItemCols); ++i)
                r.push_back(QString());
            r.push_back(false);
            r.push_back(rentStyle);
            rows->rows.push_back(std::move(r));
        }
    }
    stays.Close();
    return rows;
}

// The card's measures: the printable width, a third of it, the caption column.
struct TCardLayout {
    double width, cell, cap;
};

// Page header: the organisation line, the title row with the page number.
void AddCardTitle(TqvReport &r, double width, const QString &orgLine)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    // Takes the text from ReportTitle, which must be set before the bands are added.
    TqvRptItem &title = Text(titleRow, 0, 1, 100, 7, r.ReportTitle, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    header.children.push_back(std::move(titleRow));
}

// Starts a framed row of the card with rules at the sides and below. The rule above comes from the
// row before it, so the head, being first, sets ruleTop itself.
TqvRptBand CardRow(double height)
{
    TqvRptBand b;
    b.kind = TqvBandKind::Child;
    b.height = height;
    b.frameSides = true;
    b.ruleBottom = true;
    return b;
}

// Adds a value with the card's usual look and returns it, so that the caller can change font size,
// wrapping or alignment.
TqvRptItem &CardValue(TqvRptBand &b, double left, double w, const char *column, double top = 0.75)
{
    TqvRptItem &f = b.Add(TqvItemKind::Field, QRectF(left, top, w, 5), QString::fromLatin1(column));
    f.name = QString::fromLatin1(column);
    f.color = kNavy;
    f.fontPt = 10;
    f.format = AsText;
    return f;
}

// The card's head: serial number and query time.
TqvRptBand CardHead(const TCardLayout &l)
{
    TqvRptBand head = CardRow(8);
    head.background = kCream;
    head.ruleTop = true;
    Text(head, 1, 1, 22, 6, QStringLiteral("流水号:"), 12).fontFamily = QStringLiteral("黑体");
    CardValue(head, 23, 50, "djlsh", 1.25).fontPt = 11;
    Text(head, l.width / 2, 1, 26, 6, QStringLiteral("查询时间:"), 12).fontFamily = QStringLiteral("黑体");
    // The right half leaves 1 mm free at the edge: on 190 mm the value starts at 95 + 26 = 121
    // and, being 68 wide, ends at 189.
    CardValue(head, l.width / 2 + 26, l.width / 2 - 27, "jzTime", 1.25).fontPt = 11;
    return head;
}

struct TCardPair {
    const char *caption, *column;
};

// A ruled row of caption/value pairs in thirds; with two pairs the first value takes the middle third too.
TqvRptBand CardPairRow(const TCardLayout &l, const std::vector<TCardPair> &line)
{
    // On 190 mm a cell is 63.33 wide. Three pairs start at 0, 63.33 and 126.67; with two, the
    // first spans 126.67 and the second starts there, so the last column stays aligned from row to
    // row.
    TqvRptBand b = CardRow(6.5);
    const bool two = line.size() == 2;
    for (size_t i = 0; i < line.size(); ++i) {
        const double left = two && i == 1 ? 2 * l.cell : i * l.cell;
        const double span = two && i == 0 ? 2 * l.cell : l.cell;
        Text(b, left + 1, 0.75, l.cap, 5, QString::fromUtf8(line[i].caption), 10);
        b.Add(TqvItemKind::VLine, QRectF(left + l.cap + 1.5, 0, 0, 0));
        // Amounts are recognised by column name: endings Fei and YaJin, or FangJia itself. They
        // are right-aligned and do not wrap. An amount column named otherwise would be laid out as
        // text unless it is added here.
        const bool money = QByteArray(line[i].column).endsWith("Fei") || QByteArray(line[i].column) == "FangJia" ||
                           QByteArray(line[i].column).endsWith("YaJin");
        // The value begins 2.5 mm after the caption and ends 1.5 mm before the cell does: 63.33 -
        // 22 - 4 leaves 37.33 mm.
        TqvRptItem &f = CardValue(b, left + l.cap + 2.5, span - l.cap - 4, line[i].column);
        f.wordWrap = !money;
        if (money)
            f.align = Qt::AlignRight | Qt::AlignVCenter;
        // No rule at the left edge, which frameSides draws.
        if (left > 0)
            b.Add(TqvItemKind::VLine, QRectF(left, 0, 0, 0));
    }
    return b;
}

// The card's rows from top to bottom, built on the first call and then shared. Each column named
// here must also be in kStayCols, since values are looked up in the copied rows. The number of
// pairs in a row, two or three, selects its layout in CardPairRow.
const std::vector<std::vector<TCardPair>> &CardPairs()
{
    static const std::vector<std::vector<TCardPair>> pairs = {
        {{"房 间 号", "RoomNum"}, {"住 宿 费", "zsFei"}, {"入住时间", "djTime"}},
        {{"房 价/天", "FangJia"}, {"电 话 费", "dhFei"}, {"押    金", "YaJin"}},
        {{"天数或钟点", "zsDays"}, {"换 房 费", "hfFei"}, {"剩余押金", "LeftYaJin"}},
        {{"换房次数", "hfCiShu"}, {"其它消费", "qtFei"}, {"住宿登记", "djYuan"}},
        {{"接待对象", "JDDX"}, {"出租方式", "RentStyle"}},
        {{"客人类别", "LvKeLeiBie"}, {"结帐单位", "jzDanWei"}},
        {{"姓　　名", "LvKeName"}, {"结帐方式", "jzStyle"}}};
    return pairs;
}

// The value is the plain text made by PlainMemo and may wrap over several lines.
TqvRptBand CardRemark(const TCardLayout &l)
{
    TqvRptBand remark = CardRow(7);
    remark.name = QStringLiteral("ChildBandMemo");
    Text(remark, 1, 1, l.cap, 5.5, QStringLiteral("备    注"), 12).fontFamily = QStringLiteral("黑体");
    remark.Add(TqvItemKind::VLine, QRectF(l.cap + 1.5, 0, 0, 0));
    CardValue(remark, l.cap + 2.5, l.width - l.cap - 4, "strMemo", 1).wordWrap = true;
    return remark;
}

// The hourly settings, for a stay let by the hour only.
TqvRptBand HourlySettings(const TCardLayout &l)
{
    TqvRptBand hourly = CardRow(12);
    hourly.name = QStringLiteral("ChildBand11");
    // Decided for each card from the row at hand. The test uses the number in RentStyleValue
    // because RentStyle holds a display text; without a table or a valid row the band is left out.
    hourly.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table && p.row >= 0 && p.table->Value(p.row, QStringLiteral("RentStyleValue")).toInt() == 1;
    };
    Text(hourly, 1, 3, l.cap, 6, QStringLiteral("钟点房价"), 10);
    hourly.Add(TqvItemKind::VLine, QRectF(l.cap + 1.5, 0, 0, 0));
    const char *hourHeads[] = {"时长限制（小时）", "首段时长（小时）", "首段价格", "首段后房价/小时"};
    const char *hourCols[] = {"HourLimit", "sdHour", "sdPrice", "PricePerHour"};
    // Four equal columns share what the caption leaves: (190 - 22 - 1.5) / 4 = 41.625 mm, starting
    // at 23.5, 65.125, 106.75 and 148.375.
    const double hw = (l.width - l.cap - 1.5) / 4;
    for (int i = 0; i < 4; ++i) {
        const double left = l.cap + 1.5 + i * hw;
        Text(hourly, left + 0.5, 0.5, hw - 1, 5, QString::fromUtf8(hourHeads[i]), 9, Qt::AlignCenter);
        CardValue(hourly, left + 0.5, hw - 1, hourCols[i], 6).align = Qt::AlignCenter;
        // The first column's left rule is the one already drawn after the caption.
        if (i > 0)
            hourly.Add(TqvItemKind::VLine, QRectF(left, 0, 0, 0));
    }
    // Lies between the heads, which end at 5.5, and the values, which begin at 6.
    hourly.Add(TqvItemKind::HLine, QRectF(l.cap + 1.5, 5.75, l.width - l.cap - 1.5, 0));
    return hourly;
}

// The consumption list's columns, designed on 190 mm and scaled to the printable width.
struct TItemColumn {
    double left, width;
    Qt::Alignment align;
    const char *head;
};
// Runs parallel to kItemCols: entry i here heads the column named by entry i there, so both lists
// must change together. The widths adjoin and end at 164 + 26 = 190.
constexpr TItemColumn kItemColumns[] = {
    {0, 50, Qt::AlignLeft, "消费名称"},   {50, 24, Qt::AlignRight, "计量单位"}, {74, 18, Qt::AlignRight, "数量"},
    {92, 30, Qt::AlignRight, "消费金额"}, {122, 42, Qt::AlignLeft, "登记时间"}, {164, 26, Qt::AlignLeft, "登记员"},
};

// "其它消费明细" and the heads of the consumption list.
void AddItemHeads(TqvRptBand &card, double width)
{
    // Both bands become children of the card, so a stay without items still shows the title and
    // heads of an empty list.
    TqvRptBand heading;
    heading.kind = TqvBandKind::Child;
    heading.height = 9;
    TqvRptItem &qt = Text(heading, 0, 2, 80, 6.5, QStringLiteral("其它消费明细"), 12);
    qt.fontFamily = QStringLiteral("黑体");
    qt.name = QStringLiteral("qrlQiTaXiaoFei");
    card.children.push_back(std::move(heading));

    // On a print width of 198 the factor is about 1.042, which moves the amount column from 92 to
    // about 95.9.
    const double scale = width / 190.0;
    TqvRptBand itemHeadRow;
    itemHeadRow.kind = TqvBandKind::Child;
    itemHeadRow.height = 6.5;
    itemHeadRow.ruleTop = true;
    itemHeadRow.ruleBottom = true;
    for (const TItemColumn &c : kItemColumns)
        Text(itemHeadRow, c.left * scale + 0.5, 0.75, c.width * scale - 1.5, 5, QString::fromUtf8(c.head), 10,
             c.align | Qt::AlignVCenter)
            .bold = true;
    card.children.push_back(std::move(itemHeadRow));
}

// The card of a stay: a spacer, the head, the rows of pairs, the remark, the hourly settings, the heads of
// its consumption list.
void AddCard(TqvReport &r, const TCardLayout &l)
{
    TqvRptBand &card = r.AddBand(TqvBandKind::GroupHeader, 4, QStringLiteral("DetailBand1"));
    // A new card starts when djlsh changes from one row to the next.
    card.groupColumn = QStringLiteral("djlsh");
    card.ruleBottom = true;
    card.children.push_back(CardHead(l));
    for (const auto &line : CardPairs())
        card.children.push_back(CardPairRow(l, line));
    card.children.push_back(CardRemark(l));
    card.children.push_back(HourlySettings(l));
    AddItemHeads(card, l.width);
}

// The consumption items.
void AddItems(TqvReport &r, double width)
{
    TqvRptBand &item = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("QRSubDetail1"));
    item.ruleBottom = true;
    // Suppresses the line for the row that stands in for a stay without items; the card above it
    // prints all the same.
    item.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table && p.row >= 0 && p.table->Value(p.row, QStringLiteral("x_has")).toBool();
    };
    const double scale = width / 190.0;
    for (size_t c = 0; c < std::size(kItemColumns); ++c) {
        const TItemColumn &col = kItemColumns[c];
        // Uses the same scale, offset and width reduction as the heads in AddItemHeads. Changing
        // one without the other would shift the values away from their heads.
        TqvRptItem &f = item.Add(TqvItemKind::Field, QRectF(col.left * scale + 0.5, 0.5, col.width * scale - 1.5, 5),
                                 QStringLiteral("x_") + QString::fromLatin1(kItemCols[c]));
        f.name = QString::fromLatin1(kItemCols[c]);
        f.color = kNavy;
        f.fontPt = 10;
        f.align = col.align | Qt::AlignVCenter;
        f.format = AsText;
    }
}

// Every page: the operator and the time of print.
void AddCardFooter(TqvReport &r, double width, const QString &op)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1.5, 60, 5, QStringLiteral("制表:") + op, 9).name = QStringLiteral("qrlCaoZuoYuan");
    // 80 mm wide and starting 80 before the right edge, so the right-aligned time ends flush with
    // the print area.
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(width - 80, 1.5, 80, 5));
    time.prefix = QStringLiteral("制表时间:");
    time.align = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace

// The title has to be set before ApplyPaperMethod, which looks up the paper under it.
TpKeFangXiaoFeiMingXi::TpKeFangXiaoFeiMingXi(QWidget *owner)
{
    (void)owner;
    ReportTitle = QStringLiteral("在住客房消费明细表");
    ApplyPaperMethod();
    const QString op = OperatorName();
    const QString orgLine = TSoftClient().GetReportLine();
    table = ReadCardRows();
    // The server is asked whenever the time is needed, whereas the rows remain as they were read
    // in the constructor.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    AddCardTitle(*this, width, orgLine);
    AddCard(*this, {width, width / 3, 22});
    AddItems(*this, width);
    AddCardFooter(*this, width, op);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpKeFangXiaoFeiMingXi::~TpKeFangXiaoFeiMingXi() = default;

// The paper is initialised first, then loaded under the report's title, and the page is taken from
// the report manager last. ApplyPaper gets no argument, so the order of these calls must be kept.
// It runs again through OnPreview.
void TpKeFangXiaoFeiMingXi::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}

// All rows are read while the report is being constructed, before the preview opens, so a failing
// statement ends the call without a window.
void PreviewKeFangXiaoFeiMingXi(QWidget *owner)
{
    ShowReportPreview(std::make_shared<TpKeFangXiaoFeiMingXi>(owner));
}
