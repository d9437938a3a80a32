/*
 * Prints the room changes of one stay. The constructor reads the stay's charges twice, once as
 * sums and once row by row, and keeps them as finished text in members and in the row table.
 * BuildBands turns those members into bands and can run again without the database, which the
 * preview hook uses after it has applied the paper anew. The paper has to be applied before
 * BuildBands, because the column widths are taken from it.
 */
#include "reports/UpHuanFangJiLuBiao.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kNavy;
// The lower values start at 1 + 12.2 + 5.5 = 18.7 and are 5.5 high, so they end at 24.2, inside
// the block.
constexpr double kBlockHeight = 25.4; // mm, one room change

using roomrpt::Text;

// A money column in the data-set layer's currency format: empty when null.
QString CurrencyText(TField *f)
{
    // A sum over no rows arrives here as null and so prints as nothing, not as 0.00.
    if (!f || f->IsNull())
        return QString();
    // Switching Currency on changes the field object itself, and its own display text then carries
    // the format. Numbers of other field types go through FormatFloat with the pattern, so 1234.5
    // gives 1,234.50.
    if (auto *money = dynamic_cast<TFloatField *>(f)) {
        money->Currency = true;
        return f->DisplayText().trimmed();
    }
    return dbfmt::FormatFloat(QStringLiteral("#,##0.00"), f->AsFloat());
}

// The position in this list carries meaning: it pairs a column with its head in kRoomChangeHeads,
// 0 to 4 print on the upper line and 5 to 9 on the lower, and the money test and the alignment go
// by index too. A new or moved column has to be followed through all of these.
const char *const kRoomChangeColumns[] = {"OldRoom",    "OldRegTime", "NewRegTime", "NewRoom",    "CaoZuoYuan",
                                          "OldFangJia", "ZhuSuTS",    "ZhuSuFei",   "DianHuaFei", "HuanFangFei"};
const char *const kRoomChangeHeads[] = {"原房间", "登记时间", "换房时间",   "新房间",     "换房操作员",
                                        "原房价", "住宿天数", "本次住宿费", "本次电话费", "本次换房费"};

} // namespace

TpHuanFangJiLuBiao::TpHuanFangJiLuBiao(QWidget *, const TRoomOption &stay)
    : djlsh(stay.djlsh), JDDX(stay.JDDX.trimmed()), LvKeName(stay.GuestInfo.LvKeName.trimmed())
{
    ReportTitle = QStringLiteral("换房记录表");
    ApplyPaperMethod();
    OperatorText = g_LoginUser.GetOperatorIdOrName();

    // The sums of the charges carried over (no row: empty sums).
    {
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(QStringLiteral(" select sum(ZhuSuFei) as zsFei,sum(DianhuaFei) as dhFei, "
                                      " sum(HuanFangFei) as hfFei from %1  where RegNumber= :RegNumber ")
                           .arg(QLatin1String(stayschema::kRoomChanges)));
        q->Parameters.ParamByName(QStringLiteral("RegNumber"))->Value = djlsh;
        q->Open();
        // An aggregate without group by returns one row even when nothing matches, so the blank
        // sums of a stay without room changes come from the null test in CurrencyText.
        if (!q->IsEmpty()) {
            SumZhuSuFei = CurrencyText(q->FieldByName(QStringLiteral("zsFei")));
            SumDianHuaFei = CurrencyText(q->FieldByName(QStringLiteral("dhFei")));
            SumHuanFangFei = CurrencyText(q->FieldByName(QStringLiteral("hfFei")));
        }
        q->Close();
    }

    // The room changes as stored (no order is imposed), money in the currency format.
    auto rows = std::make_shared<TqvRptTable>();
    for (const char *c : kRoomChangeColumns)
        rows->columns << QString::fromLatin1(c);
    const auto q = hotelstay::NewQuery();
    q->SQL.SetText(
        QStringLiteral(" select * from %1 where  RegNumber= :RegNumber ").arg(QLatin1String(stayschema::kRoomChanges)));
    q->Parameters.ParamByName(QStringLiteral("RegNumber"))->Value = djlsh;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        std::vector<QVariant> row;
        for (int c = 0; c < 10; ++c) {
            TField *f = q->FieldByName(QString::fromLatin1(kRoomChangeColumns[c]));
            // Index 5 is OldFangJia and 7 to 9 are the three charges; index 6, ZhuSuTS, counts
            // days and keeps its plain text.
            const bool money = c == 5 || c >= 7;
            row.push_back(money ? CurrencyText(f) : f->IsNull() ? QString() : f->DisplayText().trimmed());
        }
        rows->rows.push_back(std::move(row));
    }
    q->Close();
    // The table holds finished strings, so the query could be closed before anything is laid out.
    table = rows;
    // The server is asked when the source is called, not while the report is being built.
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    BuildBands();

    // The preview applies the paper again and lays the bands out over the paper's width.
    OnPreview = [](TqvReport &r) {
        r.ApplyPaperMethod();
        // The cast holds because this hook is set on objects of this class in its own constructor.
        // Taking the report as a parameter spares the lambda a captured this.
        static_cast<TpHuanFangJiLuBiao &>(r).BuildBands();
    };
}

TpHuanFangJiLuBiao::~TpHuanFangJiLuBiao() = default;

// The constructor calls this as well; a virtual call made there runs this class's version, even if
// a derived class overrides it.
void TpHuanFangJiLuBiao::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 148, 6, 6, 6, 12);
}

namespace {

// Page header: the organisation line; its child the title row with the page number.
TqvRptBand &AddChangePageHeader(TqvReport &r, double width)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    roomrpt::OrgLine(header, 1, width);

    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.name = QStringLiteral("ChildBandTitle");
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 80, 7, QStringLiteral("换房记录表"), 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.fontPt = 10;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // title and pageNo refer to items inside titleRow, so everything about them has to be set
    // before the row is moved away.
    header.children.push_back(std::move(titleRow));
    return header;
}

// The stay: serial number, reception object and guest, on cream.
TqvRptBand ChangeStayRow(double width, int djlsh, const QString &jddx, const QString &guest)
{
    TqvRptBand stayRow;
    stayRow.kind = TqvBandKind::Child;
    stayRow.name = QStringLiteral("ChildBandStay");
    stayRow.height = 8;
    stayRow.background = kCream;
    stayRow.frameSides = true;
    stayRow.ruleTop = true;
    stayRow.ruleBottom = true;
    const std::pair<QString, QString> stayCells[] = {{QStringLiteral("流水号:"), QString::number(djlsh)},
                                                     {QStringLiteral("接待对象:"), jddx},
                                                     {QStringLiteral("旅客姓名:"), guest}};
    const char *stayNames[] = {"qrlRegNumber", "qrJDDX", "qrLvKeName"};
    const double stayLeft[] = {1, width * 0.25, width * 0.62};
    const double captionWidth[] = {18, 24, 24};
    for (int i = 0; i < 3; ++i) {
        // A cell ends where the next begins, the last at the page width. With a width of 200 the
        // cells start at 1, 50 and 124, which leaves values of 30, 49 and 51 mm after the captions
        // and a 1 mm gap.
        const double right = i < 2 ? stayLeft[i + 1] : width;
        Text(stayRow, stayLeft[i], 1, captionWidth[i], 6, stayCells[i].first, 12).fontFamily = QStringLiteral("黑体");
        TqvRptItem &v = Text(stayRow, stayLeft[i] + captionWidth[i], 1, right - stayLeft[i] - captionWidth[i] - 1, 6,
                             stayCells[i].second, 11);
        v.name = QString::fromLatin1(stayNames[i]);
        v.color = kNavy;
    }
    return stayRow;
}

// One block per room change: two rows of heads over their values, in fifths of the width.
void AddChangeBlocks(TqvReport &r, double column)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, kBlockHeight, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (int c = 0; c < 10; ++c) {
        // The quotient gives the line and the remainder the column: c = 7 falls on the lower line
        // in the third column, with its head at 13.2 and its value at 18.7.
        const int line = c / 5;
        const double left = column * (c % 5);
        // The charges align right so that they stand over their sums; the old price at index 5
        // stays on the left.
        const bool right = c >= 7;
        const Qt::Alignment align = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        const double top = 1 + line * 12.2;
        TqvRptItem &head =
            Text(detail, left + 1.5, top, column - 3, 5, QString::fromUtf8(kRoomChangeHeads[c]), 10, align);
        head.bold = true;
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left + 1.5, top + 5.5, column - 3, 5.5),
                                   QString::fromLatin1(kRoomChangeColumns[c]));
        f.name = QString::fromLatin1(kRoomChangeColumns[c]);
        f.fontPt = 10;
        f.color = kNavy;
        f.align = align;
        f.format = [](const QVariant &v) { return v.toString(); };
    }
    // The upper values end at 12 and the lower heads start at 13.2, so the rule runs between them.
    detail.Add(TqvItemKind::HLine, QRectF(0, 12.2, 0, 0));
}

// The three sums under their columns.
void AddChangeSums(TqvReport &r, double column, const QString (&sums)[3])
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleBottom = true;
    const char *sumNames[] = {"sumZhuSuFei", "sumDianHuaFei", "sumHuanFangFei"};
    for (int i = 0; i < 3; ++i) {
        TqvRptItem &s =
            Text(summary, column * (2 + i) + 1.5, 1, column - 3, 6, sums[i], 10, Qt::AlignRight | Qt::AlignVCenter);
        s.name = QString::fromLatin1(sumNames[i]);
        s.color = kMaroon;
        s.bold = true;
    }
}

// Every page: the time of print and the operator.
void AddChangeFooter(TqvReport &r, double width, const QString &op)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 90, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(footer, width - 70, 1.5, 70, 5, QStringLiteral("制表:") + op, 10, Qt::AlignRight | Qt::AlignVCenter).name =
        QStringLiteral("qrlCaoZuoYuan");
}

} // namespace

void TpHuanFangJiLuBiao::BuildBands()
{
    // This runs from the constructor and again for the preview; without the reset and the clearing
    // the second run would add its bands to the first ones.
    ResetLayout();
    bands.clear();
    const double width = roomrpt::PrintWidth(*this);
    const double column = width / 5;
    // The title row is already a child of the header, so the stay row follows it. The returned
    // reference is done with before the next band is added.
    AddChangePageHeader(*this, width).children.push_back(ChangeStayRow(width, djlsh, JDDX, LvKeName));
    AddChangeBlocks(*this, column);
    const QString sums[] = {SumZhuSuFei, SumDianHuaFei, SumHuanFangFei};
    AddChangeSums(*this, column, sums);
    AddChangeFooter(*this, width, OperatorText);
}

void PreviewHuanFangJiLuBiao(QWidget *owner, const TRoomOption &stay)
{
    ShowReportPreview(std::make_shared<TpHuanFangJiLuBiao>(owner, stay));
}
