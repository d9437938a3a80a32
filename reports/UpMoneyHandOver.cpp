/*
 * Builds the hand-over report completely in its constructor: it runs one query, copies five
 * columns into an in-memory table and lays out the bands that print it. PrintMode decides the
 * query and the header: mode 1 selects one record by its Id, and any other mode repeats the list's
 * stored statement with the stored time range and name. The paper is set first because the column
 * layout depends on the print width. It is set again when the preview raises OnPreview.
 */
#include "reports/UpMoneyHandOver.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UFinanceSchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"
#include "reports/Uqvreportmgr.h"

namespace {
using roomrpt::Text;
} // namespace

// Replays the stored search. The statement must contain :fromtime and :totime, while :person is
// looked up and filled only if the statement has it, so a search without a name runs through the
// same code.
void TpMoneyHandOver::OpenListQuery(TADOQuery &q) const
{
    q.SQL.SetText(Option.SqlText);
    q.Parameters.ParamByName(QStringLiteral("fromtime"))->SetAsDateTime(Option.FromTime);
    q.Parameters.ParamByName(QStringLiteral("totime"))->SetAsDateTime(Option.ToTime);
    if (TParameter *p = q.Parameters.FindParam(QStringLiteral("person")))
        p->SetAsString(Option.PersonName);
    q.Open();
}

TpMoneyHandOver::TpMoneyHandOver(QWidget *, const THandOverSearchOpt &option) : Option(option)
{
    ReportTitle = QStringLiteral("财务交接记录");
    ApplyPaperMethod();
    TitleText = dmConnect->GetClientName() + QStringLiteral(" 财务交接记录 ");

    TADOQuery q(dmConnect->ADOConnection.get());
    if (Option.PrintMode == 1) {
        q.SQL.SetText(QStringLiteral(" select * from %1 where Id = :Id order by HandOverTime ")
                          .arg(QLatin1String(financeschema::kHandOvers)));
        q.Parameters.ParamByName(QStringLiteral("Id"))->SetAsInteger(Option.HandOverId);
        q.Open();
    } else {
        OpenListQuery(q);
    }
    // The values are copied out of the query, so the report's rows no longer depend on it once it
    // is closed. The order of cols is also the order of the headings and positions used below.
    auto rows = std::make_shared<TqvRptTable>();
    const char *cols[] = {"HandOverMoney", "HandOverTime", "HandOverPerson", "TakeOverPerson", "MoneyKind"};
    for (const char *c : cols)
        rows->columns << QString::fromLatin1(c);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        for (const char *c : cols)
            r.push_back(q.FieldByName(QString::fromLatin1(c))->Value());
        rows->rows.push_back(r);
    }
    q.Close();
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 10, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &title = Text(header, 0, 1, width - 35, 8, TitleText, 15);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    TqvRptItem &pageNo = header.Add(TqvItemKind::PageNumber, QRectF(width - 35, 2, 35, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // A single record has no search to describe, so its column heads follow the title directly.
    if (Option.PrintMode != 1) {
        TqvRptBand sjd;
        sjd.kind = TqvBandKind::Child;
        sjd.height = 7;
        Text(sjd, 0, 0.5, width, 6, Option.ConditionText, 9).name = QStringLiteral("qrSJD");
        header.children.push_back(std::move(sjd));
    }
    const double left[] = {0, 40, 90, 125, 160};
    // The last column takes what is left of the line; a print width of 190 would give it 30. Cells
    // are inset by 1 on both sides, so the second column's text runs from 41 to 89.
    const double w[] = {40, 50, 35, 35, width - 160};
    const char *heads[] = {"移交金额", "移交时间", "移交人", "接管人", "币种"};
    TqvRptBand heads1;
    heads1.kind = TqvBandKind::Child;
    heads1.height = 7;
    heads1.ruleTop = true;
    heads1.ruleBottom = true;
    for (int c = 0; c < 5; ++c)
        Text(heads1, left[c] + 1, 0.5, w[c] - 2, 6, QString::fromUtf8(heads[c]), 10,
             Qt::AlignHCenter | Qt::AlignVCenter)
            .bold = true;
    header.children.push_back(std::move(heads1));
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleBottom = true;
    for (int c = 0; c < 5; ++c) {
        TqvRptItem &f =
            detail.Add(TqvItemKind::Field, QRectF(left[c] + 1, 0.5, w[c] - 2, 5), QString::fromLatin1(cols[c]));
        f.fontPt = 10;
        // Column 0 is the amount, the one column printed as money and aligned right.
        if (c == 0) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) {
                return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v.toDouble());
            };
        }
    }
    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 90, 5));
    time.name = QStringLiteral("qrPrintTime");
    time.prefix = QStringLiteral("打印时间:");
    Text(footer, 100, 1.5, 80, 5, QStringLiteral("制表:") + roomrpt::OperatorName(), 10).name =
        QStringLiteral("qrCaoZuoYuan");
    // The report arrives as an argument, so the handler captures nothing and holds no pointer to
    // this object.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpMoneyHandOver::~TpMoneyHandOver() = default;

void TpMoneyHandOver::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 120, 10, 10, 10, 15);
}
