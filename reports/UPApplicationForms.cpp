#include "reports/UPApplicationForms.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>

namespace {
const QString kSumMask = QStringLiteral("￥###,###,###,###,##0.00");

using roomrpt::Text;
} // namespace

TPApplicationForm::TPApplicationForm(const TApplicationFormSpec &spec, const TSQLOption &option) : Spec(spec)
{
    ReportTitle = spec.Title;
    ApplyPaperMethod();
    const QString orgLine = TSoftClient().GetReportLine();
    QString operatorName;
    if (g_LoginUser.IsLoggedIn())
        operatorName = g_LoginUser.GetOperatorIdOrName();

    // The rows of the option's statement, its values bound by name.
    auto rows = std::make_shared<TqvRptTable>();
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(option.SQL);
    option.BindTo(&q->Parameters);
    q->Open();
    QStringList columns;
    for (const auto &line : spec.Lines)
        for (const auto &c : line)
            columns << c.first;
    columns << QStringLiteral("strMemo");
    rows->columns = columns;
    for (q->First(); !q->Eof(); q->Next()) {
        std::vector<QVariant> row;
        for (const QString &c : columns) {
            TField *f = q->FindField(c);
            row.push_back(f ? f->Value() : QVariant());
        }
        if (!spec.SumColumn.isEmpty())
            Total += q->FieldByName(spec.SumColumn)->AsCurrency();
        rows->rows.push_back(std::move(row));
    }
    q->Close();
    RowCount = int(rows->rows.size());
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const QMarginsF margins = page.margins(QPageLayout::Millimeter);
    const double width = PageSizeMm().width() - margins.left() - margins.right();

    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 10;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, width, 8, spec.Title, 15, Qt::AlignHCenter | Qt::AlignVCenter);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrlTitle");
    if (spec.List) {
        TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 3, 40, 6));
        pageNo.prefix = QStringLiteral("页码:");
        pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    }
    header.children.push_back(std::move(titleRow));

    if (spec.List) {
        TqvRptBand &cond = AddBand(TqvBandKind::Title, 8, QStringLiteral("TitleBandCxTiaoJian"));
        Text(cond, 0, 1, 22, 6, QStringLiteral("查询条件"), 10).bold = true;
        QString condition = option.ConditionText;
        condition.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        TqvRptItem &memo = Text(cond, 24, 1, width - 24, 6, condition, 9);
        memo.name = QStringLiteral("QRExprMemoCxTiaoJian");
        memo.wordWrap = true;
        memo.align = Qt::AlignLeft | Qt::AlignTop;
    }

    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleTop = true;
    auto formatOf = [spec](const QString &column) {
        return [spec, column](const QVariant &v) {
            if (spec.Text)
                return spec.Text(column, v);
            return v.toString();
        };
    };
    double top = 0.5;
    for (const auto &line : spec.Lines) {
        const double cell = width / std::max<qsizetype>(1, line.size());
        double left = 0;
        for (const auto &c : line) {
            Text(detail, left, top, 17, 5, c.second + QStringLiteral(":"), 9).bold = true;
            TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left + 17, top, cell - 17.5, 5), c.first);
            f.name = c.first;
            f.fontPt = 8;
            f.format = formatOf(c.first);
            left += cell;
        }
        top += 5.5;
    }
    Text(detail, 0, top, 20, 5, QStringLiteral("备注:"), 9).bold = true;
    TqvRptItem &memo = detail.Add(TqvItemKind::Field, QRectF(20, top, width - 20, 5), QStringLiteral("strMemo"));
    memo.name = QStringLiteral("strMemo");
    memo.wordWrap = true;
    detail.height = top + 6;

    if (spec.List && RowCount > 0) {
        TqvRptBand &summary = AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
        summary.ruleTop = true;
        Text(summary, 0, 1, 40, 6, QStringLiteral("合计:") + dbfmt::FormatFloat(kSumMask, Total), 10).name =
            QStringLiteral("qrSum");
        Text(summary, 100, 1, 60, 6, QStringLiteral("记录数:") + QString::number(RowCount), 10).name =
            QStringLiteral("qrCount");
    }

    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 70, 5));
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 9;
    Text(footer, 75, 1.5, 50, 5, QStringLiteral("制表:") + operatorName, 9).name = QStringLiteral("qrCZY");
    Text(footer, 130, 1.5, 50, 5, QStringLiteral("主管签名:"), 9);

    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TPApplicationForm::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    paper.width = 210;
    paper.length = Spec.PageLength;
    paper.leftmargin = 6;
    paper.rightmargin = 6;
    paper.topmargin = 6;
    paper.bottommargin = 12;
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}
