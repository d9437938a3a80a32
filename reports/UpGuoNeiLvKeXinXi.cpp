/*
 * Builds and shows a printed list of guest cards from a table of rows copied beforehand.
 * RptDisplayRows turns a data set into such a table. The list's constructor applies the paper,
 * fills in the title, footer captions and card rows, takes the table and then lays out page
 * header, card and footer. The paper comes before the layout because the print width depends on
 * it, and the rows come before it because taking them also sets the organisation line and operator
 * that the layout copies into its text items. The preview hook repeats the paper and layout steps
 * on the same table.
 */
#include "reports/UpGuoNeiLvKeXinXi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

#include <QFontMetricsF>

namespace {

using roomrpt::kNavy;

using roomrpt::Text;

// The printed width of a caption in mm.
double CaptionWidth(const QString &text, double pt)
{
    const QFont f = RptFont(QStringLiteral("宋体"), pt, false);
    return QFontMetricsF(f).horizontalAdvance(text) / 10.0; // layout units are 0.1 mm
}

} // namespace

// A null or closed data set gives a table without columns, while an open but empty one still gives
// its column names.
std::shared_ptr<TqvRptTable> RptDisplayRows(TDataSet *ds, bool currentOnly, const QStringList &rawColumns)
{
    auto t = std::make_shared<TqvRptTable>();
    if (!ds || !ds->Active())
        return t;
    // Both vectors run parallel to the table's columns, so the case-insensitive look-up in
    // rawColumns is done once per column and not once per cell.
    std::vector<TField *> fields;
    std::vector<bool> raw;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *f = ds->Fields()[i];
        t->columns << f->FieldName();
        fields.push_back(f);
        raw.push_back(rawColumns.contains(f->FieldName(), Qt::CaseInsensitive));
    }
    // Reads whatever row the fields stand on at the moment of the call: the current row for
    // currentOnly, or the row selected by the TRowScope in the loop below.
    auto read = [&] {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            row.push_back(raw[i] ? fields[i]->Value() : QVariant(fields[i]->DisplayText().trimmed()));
        t->rows.push_back(std::move(row));
    };
    if (ds->IsEmpty())
        return t;
    if (currentOnly) {
        read();
        return t;
    }
    if (!ds->RandomAccessActive())
        ds->FetchAll();
    // Counted only after FetchAll, so that the loop also covers the rows it brought in.
    const int count = ds->RowCount();
    for (int r = 0; r < count; ++r) {
        // The scope must live until read() has finished. A row it reports as not valid is skipped,
        // so the table can hold fewer rows than `count`.
        TDataSet::TRowScope scope(ds, r);
        if (scope.Valid())
            read();
    }
    return t;
}

TpGuestCardList::TpGuestCardList()
{
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    // The paper has to be applied before BuildBands, which takes its width from the page. The cast
    // holds because this hook is set only by TpGuestCardList's own constructor.
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        static_cast<TpGuestCardList &>(r).BuildBands();
    };
}

TpGuestCardList::~TpGuestCardList() = default;

void TpGuestCardList::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

void TpGuestCardList::TakeRows(TqvRptTablePtr rows)
{
    OrgLine = TSoftClient().GetReportLine();
    Operator = roomrpt::OperatorName();
    // Null becomes an empty table, so `table` is set in either case and the list prints without
    // cards.
    table = rows ? std::move(rows) : std::make_shared<TqvRptTable>();
}

namespace {

// Every page: the organisation line, then the title row with the page number.
void AddGuestListHeader(TqvReport &r, double width, const QString &orgLine, const QString &title,
                        const QString &pageCaption)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    // The title row is put together as a local band and moved into the header last; `t` and
    // `pageNo` refer to items inside it and are therefore finished before the move.
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.name = QStringLiteral("ChildBandTitle");
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &t = Text(titleRow, 0, 1, width - 40, 7, title, 12);
    t.fontFamily = QStringLiteral("黑体");
    t.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = pageCaption;
    pageNo.fontPt = 10;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    header.children.push_back(std::move(titleRow));
}

// One card row: captions as wide as they print (at least 18 mm); the values share the rest.
TqvRptBand GuestCardRowBand(const TGuestCardRow &cells, int rowNo, double width)
{
    TqvRptBand row;
    row.kind = TqvBandKind::Child;
    row.name = QStringLiteral("ChildBandRow%1").arg(rowNo);
    row.height = 7;
    row.frameSides = true;
    row.ruleBottom = true;
    std::vector<double> captionW;
    double captions = 0;
    for (const TGuestCardCell &c : cells) {
        captionW.push_back(std::max(18.0, CaptionWidth(c.caption, 11) + 3));
        captions += captionW.back();
    }
    // With a width of 198 and two captions at the 18 mm minimum, each value gets (198 - 36) / 2 =
    // 81 mm. If long captions leave less than 10 mm per value, the 10 mm minimum wins and the row
    // runs past the width.
    const double valueW = std::max(10.0, (width - captions) / static_cast<double>(cells.size()));
    double x = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        Text(row, x, 0.5, captionW[i], 6, cells[i].caption, 11, Qt::AlignCenter);
        x += captionW[i];
        row.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
        // The value starts 1.5 mm after the line and ends 1 mm before the next one, since 1.5 +
        // valueW - 2.5 = valueW - 1.
        TqvRptItem &value = row.Add(TqvItemKind::Field, QRectF(x + 1.5, 0.8, valueW - 2.5, 5.5), cells[i].field);
        value.name = cells[i].field;
        value.fontPt = cells[i].valuePt;
        value.color = kNavy;
        value.wordWrap = true;
        value.format = [](const QVariant &v) { return v.toString(); };
        x += valueW;
        // The last value gets no closing line, because the band's side frame already stands there.
        if (i + 1 < cells.size())
            row.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
    }
    return row;
}

// Every page: the operator and the time of print, in the list's order.
void AddGuestListFooter(TqvReport &r, const std::vector<TGuestListFooterItem> &items, const QString &op)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    // Items are placed left to right with a 5 mm gap after each, so an operator item followed by a
    // time item puts the time at 65 mm.
    double x = 0;
    for (const TGuestListFooterItem &f : items) {
        if (f.printTime) {
            TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(x, 1.5, 75, 5));
            time.name = QStringLiteral("QRSysData2");
            time.prefix = f.caption;
            time.fontPt = 10;
            x += 80;
        } else {
            TqvRptItem &opItem = Text(footer, x, 1.5, 60, 5, f.caption + op, 10);
            opItem.name = QStringLiteral("qrlCaoZuoYuan");
            x += 65;
        }
    }
}

} // namespace

void TpGuestCardList::BuildBands()
{
    // Clearing first allows repeated calls; otherwise a paper change would append a second set of
    // bands.
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);
    AddGuestListHeader(*this, width, OrgLine, PrintedTitle, PageCaption);

    // One card per stay: the detail draws the card's top rule, each child one card row, the last child
    // the space to the next card.
    TqvRptBand &card = AddBand(TqvBandKind::Detail, 0.5, QStringLiteral("DetailBand1"));
    // A card with five rows takes 0.5 + 5 * 7 + 4 = 39.5 mm, as long as no value needs more height
    // than its row.
    card.ruleTop = true;
    int rowNo = 0;
    for (const TGuestCardRow &cells : CardRows)
        card.children.push_back(GuestCardRowBand(cells, ++rowNo, width));
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.name = QStringLiteral("ChildBandSpace");
    spacer.height = 4;
    card.children.push_back(std::move(spacer));

    AddGuestListFooter(*this, Footer, Operator);
}

TPGuoNeiLvKeXinXi::TPGuoNeiLvKeXinXi(QWidget *, const QString &title, TqvRptTablePtr rows)
{
    // The title is set before ApplyPaperMethod because it is the key under which the paper is
    // kept.
    ReportTitle = title;
    ApplyPaperMethod();
    PrintedTitle = title;
    PageCaption = QStringLiteral("页码:");
    Footer = {{QStringLiteral("制  表:"), false}, {QStringLiteral("制表时间:"), true}};
    const auto c = [](const char *caption, const char *field, double pt = 11) {
        return TGuestCardCell{QString::fromUtf8(caption), QString::fromLatin1(field), pt};
    };
    // The second argument names a column of the table passed in, so a renamed query column has to
    // be renamed here too. Captions and values print at 11 pt unless a third argument gives the
    // value another size.
    CardRows = {
        {c("房 间 号", "RoomNum"), c("接待对象", "JDDX")},
        {c("入住时间", "djTime", 10), c("姓名", "LvKeName"), c("性别", "Sex")},
        {c("证件名称", "zjMingCheng"), c("证件号吗", "zjNumber"), c("国籍", "Nationality")},
        {c("旅客类别", "GuestKind"), c("人数", "zsRenShu"), c("结帐单位", "jzDanWei")},
        // The guest's work unit: printed empty where the stay table has no such column.
        {c("单位住址", "gzDanWei"), c("结帐方式", "jzStyle")},
    };
    TakeRows(std::move(rows));
    BuildBands();
}

void PreviewGuoNeiLvKeXinXi(QWidget *owner, const QString &title, TqvRptTablePtr rows)
{
    ShowReportPreview(std::make_shared<TPGuoNeiLvKeXinXi>(owner, title, std::move(rows)));
}
