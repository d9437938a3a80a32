/*
 * Prints checked-out stays as cards with a closing row of totals. The constructor sets the paper,
 * reads the rows the option selects into an in-memory table, then builds page header, condition
 * line, stay card, summary and footer. Two column arrays tie these steps together: the same
 * entries give the query's field names, the table's columns, the heads, the field positions and
 * the sums. Bands refer to table columns by name, and format functions turn the stored values into
 * print. The paper has to be set before the printable width is taken, because the column positions
 * are scaled from it.
 */
#include "reports/UpLiShiLvKeXiaoFeiLeiJi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;

using roomrpt::Text;

using roomrpt::OperatorName;

// One printed column: head is UTF-8 text, column a plain ASCII field name, left and width are
// design millimetres. In both arrays each left is the previous left plus its width, and the last
// column ends at 198 (162 + 36 and 166 + 32), so widening one column means shifting the later ones
// and taking the space from another.
struct TLeiJiCol {
    const char *head;
    const char *column;
    double left, width;
};
// The stay's identity, its charges, and the summary's heads over the charge columns.
const TLeiJiCol kIdCols[] = {{"流水号", "djlsh", 0, 22},        {"房间号", "RoomNum", 22, 20},
                             {"接待对象", "JDDX", 42, 40},      {"团队编号", "Tuandui_id", 82, 20},
                             {"结帐单位", "jzDanWei", 102, 36}, {"结帐方式", "jzStyle", 138, 24},
                             {"登记时间", "djTime", 162, 36}};
// The check-out time must stay first: the reader, the charge row and the summary all treat entry 0
// apart from the numeric charges after it.
const TLeiJiCol kMoneyCols[] = {{"结帐时间", "jzTime", 0, 42},  {"住宿费", "zsFei", 42, 31},
                                {"电话费", "dhFei", 73, 31},    {"换房费", "hfFei", 104, 31},
                                {"其它消费", "qtFei", 135, 31}, {"消费合计", "jzMoney", 166, 32}};
// Matched to kMoneyCols by index, with the number of stays standing where the time is.
// AddLeiJiHeads reads one head per column, so both arrays need the same length.
const char *kSumHeads[] = {"记录数", "住宿费合计", "电话费合计", "换房费合计", "其它消费合计", "消费累计"};

// The option's checked-out stays by serial number: identity texts, the check-out time, the charges.
TqvRptTablePtr ReadLeiJiRows(const TSQLOption &option)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    // The condition lands directly between "where" and "Order By", so it has to be a complete
    // boolean expression; it can qualify columns with the alias jz.
    q.SQL.SetText(QStringLiteral(" select * from %1 jz where ").arg(QLatin1String(stayschema::kCheckedOut)) +
                  option.Condition + QStringLiteral(" Order By djlsh "));
    option.BindTo(&q.Parameters);
    q.Open();
    SetStayFieldCaptions(&q);
    auto rows = std::make_shared<TqvRptTable>();
    // The names are appended in the order the values are pushed below: seven identity columns, the
    // time, five charges. Each row must keep this order and its 13 values, or values would print
    // under the wrong heads.
    for (const TLeiJiCol &c : kIdCols)
        rows->columns << QString::fromLatin1(c.column);
    for (const TLeiJiCol &c : kMoneyCols)
        rows->columns << QString::fromLatin1(c.column);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        for (const TLeiJiCol &c : kIdCols)
            r.push_back(q.FieldByName(QString::fromLatin1(c.column))->DisplayText());
        r.push_back(q.FieldByName(QStringLiteral("jzTime"))->DisplayText());
        // Charges are kept as numbers, not display text, so that the summary can add them and the
        // card can blank zeros. The loop starts at 1 because the time has just been pushed as
        // text.
        for (size_t i = 1; i < std::size(kMoneyCols); ++i)
            r.push_back(q.FieldByName(QString::fromLatin1(kMoneyCols[i].column))->AsFloat());
        rows->rows.push_back(std::move(r));
    }
    q.Close();
    return rows;
}

// The columns are designed on 198 mm and scaled to the printable width.
struct TLeiJiScale {
    // Printable width divided by 198. At 237.6 mm the scale is 1.2, so the phone charge column at
    // 73, 31 wide, goes to 87.6 and becomes 37.2 wide.
    double scale;
    double Left(const TLeiJiCol &c) const { return c.left * scale; }
    double Width(const TLeiJiCol &c) const { return c.width * scale; }
};

TqvRptBand LeiJiChild(double height)
{
    TqvRptBand b;
    b.kind = TqvBandKind::Child;
    b.height = height;
    b.frameSides = true;
    return b;
}

// Bold centred heads over the columns, ruled between them.
void AddLeiJiHeads(TqvRptBand &band, const TLeiJiScale &s, const TLeiJiCol *cols, size_t n,
                   const char *const *heads = nullptr)
{
    // Without a heads array the columns' own heads are used; with one, it must hold n entries.
    for (size_t i = 0; i < n; ++i) {
        const QString head = QString::fromUtf8(heads ? heads[i] : cols[i].head);
        Text(band, s.Left(cols[i]) + 0.5, 0.5, s.Width(cols[i]) - 1, 5, head, 9, Qt::AlignCenter).bold = true;
        // The first column gets no line, since the band's side frame already closes it on the
        // left.
        if (cols[i].left > 0)
            band.Add(TqvItemKind::VLine, QRectF(s.Left(cols[i]), 0, 0, 0));
    }
}

// Page header (organisation line, title row) and the condition on the first page (the whole width).
void AddLeiJiTitle(TqvReport &r, double width, const QString &orgLine, const QString &conditionText)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 100, 7, QStringLiteral("历史消费累计"), 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // The row is moved into the header, so its items must be complete by now.
    header.children.push_back(std::move(titleRow));

    TqvRptBand &cond = r.AddBand(TqvBandKind::Title, 7, QStringLiteral("ChildBand8"));
    Text(cond, 0, 1, 20, 5, QStringLiteral("查询条件："), 9);
    TqvRptItem &condText = Text(cond, 20, 1, width - 20, 5, conditionText, 9);
    condText.name = QStringLiteral("qrlCxTiaoJian");
    condText.wordWrap = true;
}

// The identity values of a stay, word-wrapped in their columns.
TqvRptBand LeiJiIdentity(const TLeiJiScale &s)
{
    TqvRptBand ids = LeiJiChild(6);
    ids.ruleBottom = true;
    for (const TLeiJiCol &c : kIdCols) {
        // The field is bound by column name and inset 0.8 mm on both sides to keep the text off
        // the ruling lines.
        TqvRptItem &f = ids.Add(TqvItemKind::Field, QRectF(s.Left(c) + 0.8, 0.5, s.Width(c) - 1.6, 5),
                                QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.color = kNavy;
        f.wordWrap = true;
        f.format = [](const QVariant &v) { return v.toString(); };
        if (c.left > 0)
            ids.Add(TqvItemKind::VLine, QRectF(s.Left(c), 0, 0, 0));
    }
    return ids;
}

// The check-out time and the charges of a stay (zero charges blank).
TqvRptBand LeiJiCharges(const TLeiJiScale &s)
{
    TqvRptBand money = LeiJiChild(6);
    money.ruleBottom = true;
    for (const TLeiJiCol &c : kMoneyCols) {
        TqvRptItem &f = money.Add(TqvItemKind::Field, QRectF(s.Left(c) + 0.8, 0.5, s.Width(c) - 1.6, 5),
                                  QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.color = kNavy;
        // A left of 0 marks the check-out time, which is text; the columns further right are
        // charges, aligned right and formatted as money.
        if (c.left > 0) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) {
                return BlankZeroPrint(v, dbfmt::FormatFloat(kMoneyMask, v.toDouble()));
            };
            money.Add(TqvItemKind::VLine, QRectF(s.Left(c), 0, 0, 0));
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
        }
    }
    return money;
}

// Per stay: its identity heads and values, its charge heads and values, a spacer.
void AddLeiJiStay(TqvReport &r, const TLeiJiScale &s)
{
    // The detail band itself is the row of identity heads; the other rows hang below it as
    // children and print in the order they are pushed. Only this first band has a top rule, as
    // each framed row closes with a bottom rule that also serves the next.
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleTop = true;
    detail.ruleBottom = true;
    AddLeiJiHeads(detail, s, kIdCols, std::size(kIdCols));
    detail.children.push_back(LeiJiIdentity(s));
    TqvRptBand moneyHeads = LeiJiChild(6);
    moneyHeads.ruleBottom = true;
    AddLeiJiHeads(moneyHeads, s, kMoneyCols, std::size(kMoneyCols));
    detail.children.push_back(std::move(moneyHeads));
    detail.children.push_back(LeiJiCharges(s));
    // Built without LeiJiChild, which would draw side frames and join the cards together.
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 3;
    detail.children.push_back(std::move(spacer));
}

// The count and the sums of every charge.
void AddLeiJiSummary(TqvReport &r, const TLeiJiScale &s)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 6, QStringLiteral("SummaryBand1"));
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleTop = true;
    summary.ruleBottom = true;
    AddLeiJiHeads(summary, s, kMoneyCols, std::size(kMoneyCols), kSumHeads);
    TqvRptBand totals = LeiJiChild(7);
    totals.background = kCream;
    totals.ruleBottom = true;
    TqvRptItem &count = totals.Add(TqvItemKind::Count, QRectF(1, 1, s.Width(kMoneyCols[0]) - 2, 5));
    count.name = QStringLiteral("QRExprCount");
    count.align = Qt::AlignCenter;
    count.color = kMaroon;
    // Sums take the charge columns' scaled positions, so each total stands under its head; entry 0
    // is skipped because the count fills that cell.
    for (size_t i = 1; i < std::size(kMoneyCols); ++i) {
        const TLeiJiCol &c = kMoneyCols[i];
        TqvRptItem &sum = totals.Add(TqvItemKind::Sum, QRectF(s.Left(c) + 0.5, 1, s.Width(c) - 1.3, 5),
                                     QString::fromLatin1(c.column));
        sum.align = Qt::AlignRight | Qt::AlignVCenter;
        sum.color = kMaroon;
        // Unlike the charges on a card, a total of zero is printed.
        sum.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
        totals.Add(TqvItemKind::VLine, QRectF(s.Left(c), 0, 0, 0));
    }
    summary.children.push_back(std::move(totals));
}

// Every page: the time of print and the operator.
void AddLeiJiFooter(TqvReport &r, double width, const QString &op)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 80, 5));
    time.prefix = QStringLiteral("制表时间:");
    Text(footer, width - 60, 1.5, 60, 5, QStringLiteral("制表:") + op, 9, Qt::AlignRight | Qt::AlignVCenter).name =
        QStringLiteral("qrlCaoZuoYuan");
}

} // namespace

TPLiShiLvKeXiaoFeiLeiJi::TPLiShiLvKeXiaoFeiLeiJi(QWidget *owner, const TSQLOption &option)
{
    (void)owner;
    ReportTitle = QStringLiteral("历史消费累计");
    // Comes before PrintWidth, which takes the width from the paper set here.
    ApplyPaperMethod();
    const QString op = OperatorName();
    const QString orgLine = TSoftClient().GetReportLine();
    table = ReadLeiJiRows(option);
    // A callback, so the server is asked for the time when it is called and not while the report
    // is built.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    const TLeiJiScale scale{width / 198.0};
    AddLeiJiTitle(*this, width, orgLine, option.ConditionText);
    AddLeiJiStay(*this, scale);
    AddLeiJiSummary(*this, scale);
    AddLeiJiFooter(*this, width, op);
    // Only the paper is applied again; the bands keep the positions computed above.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPLiShiLvKeXiaoFeiLeiJi::~TPLiShiLvKeXiaoFeiLeiJi() = default;

void TPLiShiLvKeXiaoFeiLeiJi::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 10, 6, 15);
}

void PreviewLiShiLvKeXiaoFeiLeiJi(QWidget *owner, const TSQLOption &option)
{
    // The constructor runs the query before the preview is entered, so a failing statement raises
    // without a preview being shown.
    ShowReportPreview(std::make_shared<TPLiShiLvKeXiaoFeiLeiJi>(owner, option));
}
