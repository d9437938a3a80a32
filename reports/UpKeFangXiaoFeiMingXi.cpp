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

QString PlainMemo(const QString &memo)
{
    if (!Qt::mightBeRichText(memo))
        return memo;
    QTextDocument doc;
    doc.setHtml(memo);
    return doc.toPlainText();
}

} // namespace

TpKeFangXiaoFeiMingXi::TpKeFangXiaoFeiMingXi(QWidget *owner)
{
    (void)owner;
    ReportTitle = QStringLiteral("在住客房消费明细表");
    ApplyPaperMethod();
    const QString op = OperatorName();
    const QString orgLine = TSoftClient().GetReportLine();

    // One row per consumption item of each stay; a stay without items gets one row without an item.
    auto rows = std::make_shared<TqvRptTable>();
    for (const char *c : kStayCols)
        rows->columns << QString::fromLatin1(c);
    for (const char *c : kItemCols)
        rows->columns << QStringLiteral("x_") + QString::fromLatin1(c);
    rows->columns << QStringLiteral("x_has") << QStringLiteral("RentStyleValue");
    TADOQuery stays(dmConnect->ADOConnection.get());
    stays.SQL.SetText(QStringLiteral("select * from %1 Order By djlsh ").arg(QLatin1String(stayschema::kInHouse)));
    stays.Open();
    SetStayFieldCaptions(&stays);
    TADOQuery items(dmConnect->ADOConnection.get());
    items.SQL.SetText(QStringLiteral(" select * from %1 where djlsh=:djlsh  order by RegTime ")
                          .arg(QLatin1String(stayschema::kConsumption)));
    for (stays.First(); !stays.Eof(); stays.Next()) {
        std::vector<QVariant> stay;
        for (const char *c : kStayCols) {
            TField *f = stays.FindField(QString::fromLatin1(c));
            QString text = f ? f->DisplayText() : QString();
            if (QByteArray(c) == "strMemo")
                text = PlainMemo(f ? f->AsString() : QString());
            stay.push_back(text);
        }
        const int rentStyle = stays.FieldByName(QStringLiteral("RentStyle"))->AsInteger();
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
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    auto text = [](const QVariant &v) { return v.toString(); };

    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 100, 7, ReportTitle, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    header.children.push_back(std::move(titleRow));

    // The card of a stay: a spacer, the head, the rows of pairs, the remark, the hourly settings, the heads
    // of its consumption list.
    TqvRptBand &card = AddBand(TqvBandKind::GroupHeader, 4, QStringLiteral("DetailBand1"));
    card.groupColumn = QStringLiteral("djlsh");
    card.ruleBottom = true;
    auto cardRow = [](double height) {
        TqvRptBand b;
        b.kind = TqvBandKind::Child;
        b.height = height;
        b.frameSides = true;
        b.ruleBottom = true;
        return b;
    };
    auto value = [&](TqvRptBand &b, double left, double w, const char *column, double top = 0.75) -> TqvRptItem & {
        TqvRptItem &f = b.Add(TqvItemKind::Field, QRectF(left, top, w, 5), QString::fromLatin1(column));
        f.name = QString::fromLatin1(column);
        f.color = kNavy;
        f.fontPt = 10;
        f.format = text;
        return f;
    };
    TqvRptBand head = cardRow(8);
    head.background = kCream;
    head.ruleTop = true;
    Text(head, 1, 1, 22, 6, QStringLiteral("流水号:"), 12).fontFamily = QStringLiteral("黑体");
    value(head, 23, 50, "djlsh", 1.25).fontPt = 11;
    Text(head, width / 2, 1, 26, 6, QStringLiteral("查询时间:"), 12).fontFamily = QStringLiteral("黑体");
    value(head, width / 2 + 26, width / 2 - 27, "jzTime", 1.25).fontPt = 11;
    card.children.push_back(std::move(head));

    const double cell = width / 3, cap = 22;
    struct TPair {
        const char *caption, *column;
    };
    const std::vector<std::vector<TPair>> pairs = {
        {{"房 间 号", "RoomNum"}, {"住 宿 费", "zsFei"}, {"入住时间", "djTime"}},
        {{"房 价/天", "FangJia"}, {"电 话 费", "dhFei"}, {"押    金", "YaJin"}},
        {{"天数或钟点", "zsDays"}, {"换 房 费", "hfFei"}, {"剩余押金", "LeftYaJin"}},
        {{"换房次数", "hfCiShu"}, {"其它消费", "qtFei"}, {"住宿登记", "djYuan"}},
        {{"接待对象", "JDDX"}, {"出租方式", "RentStyle"}},
        {{"客人类别", "LvKeLeiBie"}, {"结帐单位", "jzDanWei"}},
        {{"姓　　名", "LvKeName"}, {"结帐方式", "jzStyle"}}};
    for (const auto &line : pairs) {
        TqvRptBand b = cardRow(6.5);
        const bool two = line.size() == 2;
        for (size_t i = 0; i < line.size(); ++i) {
            // With two pairs the first value takes the middle cell too.
            const double left = two && i == 1 ? 2 * cell : i * cell;
            const double span = two && i == 0 ? 2 * cell : cell;
            Text(b, left + 1, 0.75, cap, 5, QString::fromUtf8(line[i].caption), 10);
            b.Add(TqvItemKind::VLine, QRectF(left + cap + 1.5, 0, 0, 0));
            const bool money = QByteArray(line[i].column).endsWith("Fei") || QByteArray(line[i].column) == "FangJia" ||
                               QByteArray(line[i].column).endsWith("YaJin");
            TqvRptItem &f = value(b, left + cap + 2.5, span - cap - 4, line[i].column);
            f.wordWrap = !money;
            if (money)
                f.align = Qt::AlignRight | Qt::AlignVCenter;
            if (left > 0)
                b.Add(TqvItemKind::VLine, QRectF(left, 0, 0, 0));
        }
        card.children.push_back(std::move(b));
    }
    TqvRptBand remark = cardRow(7);
    remark.name = QStringLiteral("ChildBandMemo");
    Text(remark, 1, 1, cap, 5.5, QStringLiteral("备    注"), 12).fontFamily = QStringLiteral("黑体");
    remark.Add(TqvItemKind::VLine, QRectF(cap + 1.5, 0, 0, 0));
    value(remark, cap + 2.5, width - cap - 4, "strMemo", 1).wordWrap = true;
    card.children.push_back(std::move(remark));

    // The hourly settings, for a stay let by the hour only.
    TqvRptBand hourly = cardRow(12);
    hourly.name = QStringLiteral("ChildBand11");
    hourly.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table && p.row >= 0 && p.table->Value(p.row, QStringLiteral("RentStyleValue")).toInt() == 1;
    };
    Text(hourly, 1, 3, cap, 6, QStringLiteral("钟点房价"), 10);
    hourly.Add(TqvItemKind::VLine, QRectF(cap + 1.5, 0, 0, 0));
    const char *hourHeads[] = {"时长限制（小时）", "首段时长（小时）", "首段价格", "首段后房价/小时"};
    const char *hourCols[] = {"HourLimit", "sdHour", "sdPrice", "PricePerHour"};
    const double hw = (width - cap - 1.5) / 4;
    for (int i = 0; i < 4; ++i) {
        const double l = cap + 1.5 + i * hw;
        Text(hourly, l + 0.5, 0.5, hw - 1, 5, QString::fromUtf8(hourHeads[i]), 9, Qt::AlignCenter);
        value(hourly, l + 0.5, hw - 1, hourCols[i], 6).align = Qt::AlignCenter;
        if (i > 0)
            hourly.Add(TqvItemKind::VLine, QRectF(l, 0, 0, 0));
    }
    hourly.Add(TqvItemKind::HLine, QRectF(cap + 1.5, 5.75, width - cap - 1.5, 0));
    card.children.push_back(std::move(hourly));

    TqvRptBand heading;
    heading.kind = TqvBandKind::Child;
    heading.height = 9;
    TqvRptItem &qt = Text(heading, 0, 2, 80, 6.5, QStringLiteral("其它消费明细"), 12);
    qt.fontFamily = QStringLiteral("黑体");
    qt.name = QStringLiteral("qrlQiTaXiaoFei");
    card.children.push_back(std::move(heading));

    const double colLeft[] = {0, 50, 74, 92, 122, 164};
    const double colWidth[] = {50, 24, 18, 30, 42, 26};
    const Qt::Alignment colAlign[] = {Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight,
                                      Qt::AlignRight, Qt::AlignLeft,  Qt::AlignLeft};
    const char *itemHeads[] = {"消费名称", "计量单位", "数量", "消费金额", "登记时间", "登记员"};
    const double scale = width / 190.0;
    TqvRptBand itemHeadRow;
    itemHeadRow.kind = TqvBandKind::Child;
    itemHeadRow.height = 6.5;
    itemHeadRow.ruleTop = true;
    itemHeadRow.ruleBottom = true;
    for (int c = 0; c < 6; ++c)
        Text(itemHeadRow, colLeft[c] * scale + 0.5, 0.75, colWidth[c] * scale - 1.5, 5, QString::fromUtf8(itemHeads[c]),
             10, colAlign[c] | Qt::AlignVCenter)
            .bold = true;
    card.children.push_back(std::move(itemHeadRow));

    // The consumption items.
    TqvRptBand &item = AddBand(TqvBandKind::Detail, 6, QStringLiteral("QRSubDetail1"));
    item.ruleBottom = true;
    item.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table && p.row >= 0 && p.table->Value(p.row, QStringLiteral("x_has")).toBool();
    };
    for (int c = 0; c < 6; ++c) {
        TqvRptItem &f =
            item.Add(TqvItemKind::Field, QRectF(colLeft[c] * scale + 0.5, 0.5, colWidth[c] * scale - 1.5, 5),
                     QStringLiteral("x_") + QString::fromLatin1(kItemCols[c]));
        f.name = QString::fromLatin1(kItemCols[c]);
        f.color = kNavy;
        f.fontPt = 10;
        f.align = colAlign[c] | Qt::AlignVCenter;
        f.format = text;
    }

    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 0, 1.5, 60, 5, QStringLiteral("制表:") + op, 9).name = QStringLiteral("qrlCaoZuoYuan");
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(width - 80, 1.5, 80, 5));
    time.prefix = QStringLiteral("制表时间:");
    time.align = Qt::AlignRight | Qt::AlignVCenter;

    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpKeFangXiaoFeiMingXi::~TpKeFangXiaoFeiMingXi() = default;

void TpKeFangXiaoFeiMingXi::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}

void PreviewKeFangXiaoFeiMingXi(QWidget *owner)
{
    ShowReportPreview(std::make_shared<TpKeFangXiaoFeiMingXi>(owner));
}
