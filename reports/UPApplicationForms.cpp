/*
 * Lays out an application form or a list from a TApplicationFormSpec. The constructor does all the
 * work: it sets the paper, reads the rows of the statement into memory while adding up the total,
 * and then adds the bands with positions in millimetres computed from the print width. The detail
 * band comes in two shapes, labelled fields side by side or ruled cells, chosen by CaptionsAbove.
 * Formatting of values is deferred to functions stored in the fields, which run when the report is
 * printed.
 */
#include "reports/UPApplicationForms.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/URoomReportParts.h"
#include "reports/Uqvreportmgr.h"

#include <QTextDocument>

namespace {
using roomrpt::kSumMask;

using roomrpt::Text;

// The rows of the option's statement (its values bound by name): the form's columns and the remark; the
// total of the sum column is added to `total`.
TqvRptTablePtr ReadApplicationRows(const TApplicationFormSpec &spec, const TSQLOption &option, double &total)
{
    auto rows = std::make_shared<TqvRptTable>();
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(option.SQL);
    option.BindTo(&q->Parameters);
    q->Open();
    QStringList columns;
    for (const auto &line : spec.Lines)
        for (const auto &c : line)
            columns << c.first;
    // The remark is read for every form without being named in Lines. Lines of 5 and 6 fields thus
    // give 12 columns, and each row below holds its values in this same order.
    columns << QStringLiteral("strMemo");
    rows->columns = columns;
    for (q->First(); !q->Eof(); q->Next()) {
        std::vector<QVariant> row;
        for (const QString &c : columns) {
            // A column the statement does not return becomes an empty value instead of an error,
            // so one statement need not supply every field.
            TField *f = q->FindField(c);
            row.push_back(f ? f->Value() : QVariant());
        }
        // Unlike the printed columns, the sum column is fetched with FieldByName and has to be in
        // the statement. The sum is added to the caller's variable, which must start at zero.
        if (!spec.SumColumn.isEmpty())
            total += q->FieldByName(spec.SumColumn)->AsCurrency();
        rows->rows.push_back(std::move(row));
    }
    q->Close();
    return rows;
}

// Page header: the organisation line; its child the centred title (with the page number on lists and
// where the form asks for it).
void AddFormPageHeader(TqvReport &r, double width, const QString &orgLine, const TApplicationFormSpec &spec)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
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
    if (spec.List || spec.PageNumberOnForm) {
        // The number takes the last 40 mm of the row the title is centred in, so a very long title
        // would run into it.
        TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 3, 40, 6));
        pageNo.prefix = QStringLiteral("页码:");
        pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    }
    header.children.push_back(std::move(titleRow));
}

// A list's condition on the first page.
void AddFormCondition(TqvReport &r, double width, const QString &conditionText)
{
    TqvRptBand &cond = r.AddBand(TqvBandKind::Title, 8, QStringLiteral("TitleBandCxTiaoJian"));
    Text(cond, 0, 1, 22, 6, QStringLiteral("查询条件"), 10).bold = true;
    QString condition = conditionText;
    condition.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text starts right of the caption and runs to the right edge: 198 mm leave it 174.
    TqvRptItem &memo = Text(cond, 24, 1, width - 24, 6, condition, 9);
    memo.name = QStringLiteral("QRExprMemoCxTiaoJian");
    memo.wordWrap = true;
    memo.align = Qt::AlignLeft | Qt::AlignTop;
}

// A list's sum and count.
void AddFormSummary(TqvReport &r, const QString &sumCaption, double total, int count)
{
    TqvRptBand &summary = r.AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    summary.ruleTop = true;
    // The caption is joined on as it stands, so any space or colon before the number belongs in
    // SumCaption.
    Text(summary, 0, 1, 60, 6, sumCaption + dbfmt::FormatFloat(kSumMask, total), 10).name = QStringLiteral("qrSum");
    Text(summary, 100, 1, 60, 6, QStringLiteral("记录数:") + QString::number(count), 10).name =
        QStringLiteral("qrCount");
}

// Every page: the time of print, the operator and the manager's signature.
void AddFormFooter(TqvReport &r, const QString &operatorName)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    // The three parts end at 70, 125 and 180 mm, so the footer needs a print width of at least
    // 180.
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 70, 5));
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 9;
    Text(footer, 75, 1.5, 50, 5, QStringLiteral("制表:") + operatorName, 9).name = QStringLiteral("qrCZY");
    Text(footer, 130, 1.5, 50, 5, QStringLiteral("主管签名:"), 9);
}

} // namespace

// The order matters. The title and Spec must be set before ApplyPaperMethod, which uses both, and
// the paper must be set before PrintWidth is asked, since every band is measured from that width.
// ApplyPaperMethod is virtual, but called from here it is this class's version that runs, even for
// a derived report.
TPApplicationForm::TPApplicationForm(const TApplicationFormSpec &spec, const TSQLOption &option) : Spec(spec)
{
    ReportTitle = spec.Title;
    ApplyPaperMethod();
    const QString orgLine = TSoftClient().GetReportLine();
    const QString operatorName = roomrpt::OperatorName();
    TqvRptTablePtr rows = ReadApplicationRows(spec, option, Total);
    RowCount = int(rows->rows.size());
    // The report keeps the rows themselves; the query is closed by now and printing does not need
    // it.
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const double width = roomrpt::PrintWidth(*this);
    AddFormPageHeader(*this, width, orgLine, spec);
    if (spec.List)
        AddFormCondition(*this, width, option.ConditionText);
    // Both lambdas copy the specification. The inner one stays in the fields and is called after
    // this constructor has returned, when a reference to the parameter could be dangling.
    auto formatOf = [spec](const QString &column) {
        return [spec, column](const QVariant &v) {
            if (spec.Text)
                return spec.Text(column, v);
            return v.toString();
        };
    };
    if (spec.CaptionsAbove)
        AddRuledDetail(width, formatOf);
    else
        AddSideBySideDetail(width, formatOf);
    // A list without rows prints no sum and no count.
    if (spec.List && RowCount > 0)
        AddFormSummary(*this, spec.SumCaption, Total, RowCount);
    AddFormFooter(*this, operatorName);
    // Called through the virtual method on the finished report, so here a derived class's paper
    // does apply.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// Divides each line equally among its fields, a caption of 17 mm and then the value. Five fields
// on 198 mm get 39.6 each, of which the value takes 22.1 and half a millimetre stays free before
// the next caption.
void TPApplicationForm::AddSideBySideDetail(double width, const FormatOf &formatOf)
{
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleTop = true;
    double top = 0.5;
    for (const auto &line : Spec.Lines) {
        // The lower bound of 1 keeps an empty line from dividing by zero.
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
    // Known only after the lines are placed: three lines bring top from 0.5 to 17, and the remark
    // makes the band 23 mm high.
    detail.height = top + 6;
}

// Places the cells of all lines in one detail band and hangs the remark and the gap below it as
// child bands. The cell widths come from the weights, and the first cell's width is carried over
// to the remark's caption so that their rules meet.
void TPApplicationForm::AddRuledDetail(double width, const FormatOf &formatOf)
{
    // Per line a row of captions and a row of values, every cell ruled; the remark below in a band that
    // grows with its text, then a blank band between applications.
    const double rowHeight = 6;
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    double top = 0;
    double firstCell = 20;
    for (int l = 0; l < Spec.Lines.size(); ++l) {
        const auto &line = Spec.Lines[l];
        QList<double> weights = l < Spec.Weights.size() ? Spec.Weights[l] : QList<double>();
        // Missing weights, or a number of them that differs from the number of fields, make the
        // cells equal; this also keeps the index below within the list.
        if (weights.size() != line.size())
            weights = QList<double>(line.size(), 1.0);
        double total = 0;
        for (double w : weights)
            total += w;
        double left = 0;
        for (int c = 0; c < line.size(); ++c) {
            // A weight counts relative to its line's sum: 6 of 19 on 190 mm is 60 mm.
            const double cell = width * weights[c] / total;
            if (l == 0 && c == 0)
                firstCell = cell;
            // Each field gets two frames, the caption's and, 6 mm lower, the value's. The texts
            // are set slightly inside them so that they do not touch the rules.
            detail.Add(TqvItemKind::Frame, QRectF(left, top, cell, rowHeight));
            detail.Add(TqvItemKind::Frame, QRectF(left, top + rowHeight, cell, rowHeight));
            Text(detail, left + 0.5, top + 0.5, cell - 1, rowHeight - 1, line[c].second, 9,
                 Qt::AlignHCenter | Qt::AlignVCenter)
                .bold = true;
            // Case is ignored here, so RightAligned need not match the spelling in Lines.
            const bool right = Spec.RightAligned.contains(line[c].first, Qt::CaseInsensitive);
            TqvRptItem &f = detail.Add(TqvItemKind::Field,
                                       QRectF(left + 1, top + rowHeight + 0.5, cell - 2, rowHeight - 1), line[c].first);
            f.name = line[c].first;
            f.fontPt = 9;
            f.align = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            f.format = formatOf(line[c].first);
            left += cell;
        }
        top += 2 * rowHeight;
    }
    // Twelve millimetres per line, so two lines make 24.
    detail.height = top;

    TqvRptBand memoBand;
    memoBand.kind = TqvBandKind::Child;
    memoBand.name = QStringLiteral("ChildBandMemo");
    memoBand.height = rowHeight;
    // The caption's cell is as wide as the first cell above, or 20 mm if there are no lines; the
    // remark takes the rest.
    memoBand.Add(TqvItemKind::Frame, QRectF(0, 0, firstCell, 0));
    memoBand.Add(TqvItemKind::Frame, QRectF(firstCell, 0, width - firstCell, 0));
    Text(memoBand, 0.5, 0.5, firstCell - 1, rowHeight - 1, QStringLiteral("备注"), 9,
         Qt::AlignHCenter | Qt::AlignVCenter)
        .bold = true;
    TqvRptItem &memo =
        memoBand.Add(TqvItemKind::Field, QRectF(firstCell + 1, 0.5, width - firstCell - 2, rowHeight - 1),
                     QStringLiteral("strMemo"));
    memo.name = QStringLiteral("strMemo");
    memo.fontPt = 9;
    memo.wordWrap = true;
    memo.align = Qt::AlignLeft | Qt::AlignTop;
    // The remark goes in before the spacer, so the 4 mm gap separates applications and not an
    // application from its own remark.
    detail.children.push_back(std::move(memoBand));
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.name = QStringLiteral("ChildBandSpace");
    spacer.height = 4;
    detail.children.push_back(std::move(spacer));
}

// Sets only the page. The bands keep the widths computed in the constructor, so a call from the
// preview does not lay them out again.
void TPApplicationForm::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    // These replace the general defaults and have to be in place before LoadPaper gets them along
    // with the title as key. The margins leave 210 - 6 - 6 = 198 mm for printing.
    paper.width = 210;
    paper.length = Spec.PageLength;
    paper.leftmargin = 6;
    paper.rightmargin = 6;
    paper.topmargin = 6;
    paper.bottommargin = 12;
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    // ApplyPaper takes no argument and relies on the LoadPaper just before it.
    page = g_ReportMgr.ApplyPaper();
}
