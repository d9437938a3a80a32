/*
 * Prints a deposit receipt for one movement, or for all movements of a stay or team together with
 * their sum. The constructor hands the stay to a deposit object, which then delivers both the sum
 * and the rows, and builds the bands from them. The record id selects the form: above zero the sum
 * band is omitted, otherwise it is added after the last line. Whether the stay belongs to a team
 * decides which identity is printed above the column heads. One set of column positions keeps
 * heads, lines and sum aligned.
 */
#include "reports/UpYaJinJiLu.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UYaJinOption.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

namespace {
using roomrpt::kMoneyMask;
using roomrpt::kSumMask;

using roomrpt::Text;

// The receipt's columns (mm): time, operator, amount, payment style to the right edge.
struct TDepositColumns {
    double left[4];
    double width[4];
};

// Each column ends 1 before the next one starts: the first covers 0 to 54 and the second begins at
// 55. The last takes the rest, so a print width of 198 would give it 53.
TDepositColumns DepositColumns(double printWidth)
{
    return {{0, 55, 95, 145}, {54, 39, 49, printWidth - 145}};
}

// The movements of the deposit (one, or all of the stay or team) in time order: time, operator, amount,
// payment style.
TqvRptTablePtr ReadDepositRows(const TYaJinOption &deposit, int recordId)
{
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("RegTime"), QStringLiteral("djYuan"), QStringLiteral("YaJin"),
                     QStringLiteral("PayStyle")};
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // The deposit object selects the rows itself, so it must already know the stay.
    // CloseDepositList below is the counterpart of this call.
    deposit.OpenDepositList(q.get(), recordId);
    for (q->First(); !q->Eof(); q->Next()) {
        // A new object for each row, so nothing loaded from the previous movement can carry over.
        TYaJinOption row;
        row.LoadFromDataSet(q.get());
        // The order must match rows->columns above. The amount stays a number here and becomes
        // text only when the line is printed.
        rows->rows.push_back({row.RegTime, row.djYuan, row.YaJin, row.PayStyle.trimmed()});
    }
    deposit.CloseDepositList(q.get());
    return rows;
}

// Every page's head: the organisation line, then a child with the title and the page number, ruled below.
void AddDepositPageHeader(TqvReport &r, double width, const QString &orgLine)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 80, 7, QStringLiteral("押金记录"), 14);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // The title row is moved into the header, so its name, height and items must be complete
    // before this step.
    header.children.push_back(std::move(titleRow));
}

// The column heads, ruled and framed.
TqvRptBand DepositHeads(const TDepositColumns &c)
{
    const char *heads[] = {"登记时间", "登记员", "押金", "支付方式"};
    TqvRptBand heads1;
    heads1.kind = TqvBandKind::Child;
    heads1.name = QStringLiteral("ChildBand1");
    heads1.height = 7;
    heads1.ruleTop = true;
    heads1.ruleBottom = true;
    heads1.frameSides = true;
    for (int i = 0; i < 4; ++i) {
        Text(heads1, c.left[i] + 1, 0.5, c.width[i] - 2, 6, QString::fromUtf8(heads[i]), 10,
             Qt::AlignHCenter | Qt::AlignVCenter)
            .bold = true;
        // The separator is as tall as the band (7), so a change of the band's height must be made
        // here as well. The same holds for the detail lines with their height of 6.
        if (i > 0)
            heads1.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 7));
    }
    return heads1;
}

// The stay's or the team's identity, then the column heads, once.
void AddDepositOwner(TqvReport &r, const TRoomOption &stay, bool team, const TDepositColumns &c)
{
    // The heads hang on this title band as a child, not on the page header, so they are not
    // repeated on following pages.
    TqvRptBand &who = r.AddBand(TqvBandKind::Title, 8,
                                team ? QStringLiteral("ChildBandTuanduiTitle") : QStringLiteral("SanKeTitleBand"));
    // A team is identified by reception object and team number, a single stay by its serial
    // number, room and guest name.
    if (team) {
        Text(who, 0, 1, 100, 6, QStringLiteral("接待对象:") + stay.JDDX.trimmed(), 10).name = QStringLiteral("qrlJDDX");
        Text(who, 110, 1, 80, 6, QStringLiteral("团队编号:") + QString::number(stay.Tuandui_id), 10).name =
            QStringLiteral("qrlTuanduiId");
    } else {
        Text(who, 0, 1, 50, 6, QStringLiteral("流水号:") + QString::number(stay.djlsh), 10).name =
            QStringLiteral("qrlLSH");
        Text(who, 55, 1, 50, 6, QStringLiteral("房间号:") + stay.RoomNum.trimmed(), 10).name =
            QStringLiteral("qrlRoomNum");
        Text(who, 110, 1, 80, 6, QStringLiteral("旅客姓名:") + stay.GuestInfo.LvKeName.trimmed(), 10).name =
            QStringLiteral("qrlLvKeName");
    }
    who.children.push_back(DepositHeads(c));
}

// One framed line per movement, the amount as money on the right.
void AddDepositLines(TqvReport &r, const TDepositColumns &c)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleBottom = true;
    detail.frameSides = true;
    const char *columns[] = {"RegTime", "djYuan", "YaJin", "PayStyle"};
    for (int i = 0; i < 4; ++i) {
        // The item takes its column's name both as data field and as item name, so these strings
        // must match the columns filled by ReadDepositRows.
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(c.left[i] + 1, 0.5, c.width[i] - 2, 5),
                                   QString::fromLatin1(columns[i]));
        f.name = QString::fromLatin1(columns[i]);
        f.fontPt = 10;
        // Only the amount (2) stands right and gets the money mask; the time, operator and payment
        // style stand left as they are.
        f.align = (i == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        if (i == 2)
            f.format = [](const QVariant &v) { return dbfmt::FormatFloat(kMoneyMask, v.toDouble()); };
        if (i > 0)
            detail.Add(TqvItemKind::VLine, QRectF(c.left[i], 0, 0, 6));
    }
}

// After the last line: "合计：" and the deposit's sum under the amounts.
void AddDepositSum(TqvReport &r, const TDepositColumns &c, const QString &sumText)
{
    // The label ends where the amount column begins: it occupies 55 to 95 and the sum follows from
    // 95 to 144. The sum is ready-made text from the deposit object, not added up from the printed
    // lines.
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    Text(summary, c.left[1], 1, c.left[2] - c.left[1], 6, QStringLiteral("合计："), 10,
         Qt::AlignRight | Qt::AlignVCenter)
        .bold = true;
    TqvRptItem &sum = Text(summary, c.left[2], 1, c.width[2], 6, sumText, 10, Qt::AlignRight | Qt::AlignVCenter);
    sum.name = QStringLiteral("qrSumYaJin");
    sum.bold = true;
}

// Every page's foot: the time of print and the guest's signature line.
void AddDepositFooter(TqvReport &r)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 90, 5));
    time.name = QStringLiteral("qrPrintTime");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(footer, 100, 1.5, 80, 5, QStringLiteral("旅客签名:"), 10);
}

} // namespace

// A stay with a Tuandui_id above zero is treated as a team's. The id is kept as RecordId and
// decides below whether a sum is printed.
TpYaJinJiLu::TpYaJinJiLu(int id, const TRoomOption &stay, QWidget *) : RecordId(id), Team(stay.Tuandui_id > 0)
{
    ReportTitle = QStringLiteral("押金记录");
    ApplyPaperMethod();
    const QString orgLine = TSoftClient().GetReportLine();

    TYaJinOption deposit;
    // Must come before the sum and the rows are requested, since both are taken for the stay
    // assigned here.
    deposit.AssignStay(stay);
    // Also fetched for a single movement, although SumText is then left empty.
    SumYaJin = deposit.GetDepositSum();
    // A net refund prints its sum as it is (zero or negative), so the receipt agrees with the books.
    if (RecordId <= 0)
        SumText = dbfmt::FormatFloat(kSumMask, SumYaJin);
    table = ReadDepositRows(deposit, RecordId);
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    // Valid only after ApplyPaperMethod has run above, because the width is taken from the
    // report's page.
    const double width = roomrpt::PrintWidth(*this);
    const TDepositColumns columns = DepositColumns(width);
    AddDepositPageHeader(*this, width, orgLine);
    AddDepositOwner(*this, stay, Team, columns);
    AddDepositLines(*this, columns);
    // With id 17 the receipt carries that movement alone and no sum; with id 0 it lists the
    // movements and the sum band follows them.
    if (RecordId <= 0)
        AddDepositSum(*this, columns, SumText);
    AddDepositFooter(*this);

    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpYaJinJiLu::~TpYaJinJiLu() = default;

void TpYaJinJiLu::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 120, 6, 6, 6, 12);
}

// The report is handed over as a shared pointer and no file-level pointer to it is kept, so the
// destructor has nothing to reset.
void PreviewYaJinJiLu(QWidget *owner, const TRoomOption &stay, int id)
{
    ShowReportPreview(std::make_shared<TpYaJinJiLu>(id, stay, owner));
}
