/*
 * Adds the page header, the condition band and the page footer to a report the caller owns, taking
 * positions and captions from one TCallReportFrame. AddCallReportFrame calls the three helpers in
 * that order and then installs the source of the print time. The frame is only read while the
 * bands are built, so it may be a local of the caller.
 */
#include "reports/UCallReportParts.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "reports/URoomReportParts.h"

using roomrpt::Text;

namespace {

void AddFrameHeader(TqvReport &r, const TCallReportFrame &f)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 5.5, QStringLiteral("PageHeaderBand1"));
    roomrpt::OrgLine(header, 0.5, f.width);
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.name = f.titleRowName;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &t = Text(titleRow, f.titleLeft, 1, 150, 7, f.title, 12);
    t.fontFamily = f.titleFont;
    t.name = QStringLiteral("qrlTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, f.pageNumber);
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.fontPt = f.pageNumberPt;
    // The row is moved into the header once its title and page number are complete; titleRow must
    // not be used after this.
    header.children.push_back(std::move(titleRow));
}

void AddFrameCondition(TqvReport &r, const TCallReportFrame &f)
{
    TqvRptBand &cond = r.AddBand(TqvBandKind::Title, 7, f.conditionBandName);
    cond.ruleBottom = true;
    Text(cond, f.conditionCaptionLeft, 1, f.conditionCaptionWidth, 5, f.conditionCaption, 10);
    // The condition's lines print as lines: the wrapped label breaks at a line separator, not at "\n".
    const QString text = QString(f.condition)
                             .replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator))
                             .replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The pair "\r\n" was replaced before the lone "\n"; the other way round a stray "\r" would
    // stay in the text. The label fills the rest of the line: a width of 190 with a left edge of
    // 24 leaves 166 mm.
    TqvRptItem &c = Text(cond, f.conditionLeft, 1, f.width - f.conditionLeft, 5, text, 10);
    c.name = QStringLiteral("qrlCxTiaoJian");
    c.wordWrap = true;
    c.color = roomrpt::kNavy;
}

void AddFrameFooter(TqvReport &r, const TCallReportFrame &f)
{
    TqvRptBand &footer = r.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, f.time);
    time.name = f.timeName;
    time.prefix = f.timeCaption;
    time.fontPt = 11;
    Text(footer, f.operatorLeft, 1.5, f.operatorCaptionWidth, 5.5, f.operatorCaption, 11);
    // The name starts where its caption ends: a left edge of 120 and a caption 15 wide put it at
    // 135.
    Text(footer, f.operatorLeft + f.operatorCaptionWidth, 1.5, f.operatorWidth, 5.5, roomrpt::OperatorName(), 11).name =
        QStringLiteral("qrlOperator");
}

} // namespace

void AddCallReportFrame(TqvReport &report, const TCallReportFrame &frame)
{
    AddFrameHeader(report, frame);
    AddFrameCondition(report, frame);
    AddFrameFooter(report, frame);
    // The server is asked when the report calls this, not while the frame is being built.
    report.PrintTimeSource = [] { return dmConnect->GetServerTime(); };
}
