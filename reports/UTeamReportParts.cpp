#include "reports/UTeamReportParts.h"

#include "reports/URoomReportParts.h"
#include "reports/UqvLayoutDevice.h"

#include <QTextDocument>

namespace teamrpt {

using roomrpt::Text;

TqvRptItem &Value(TqvRptBand &band, double left, double top, double width, const QString &text, Qt::Alignment align)
{
    TqvRptItem &it = Text(band, left, top, width, 5.5, text, 10, align);
    it.color = roomrpt::kNavy;
    return it;
}

void Pairs(TqvRptBand &band, double width, double top, std::initializer_list<std::pair<const char *, QString>> cells,
           double captionWidth)
{
    const double third = width / 3;
    double x = 0;
    size_t i = 0;
    for (const auto &[caption, value] : cells) {
        const bool last = ++i == cells.size();
        const double cellW = last ? width - x : third;
        Text(band, x, top, captionWidth, 5.5, QString::fromUtf8(caption), 10);
        Value(band, x + captionWidth, top, cellW - captionWidth - 1, value);
        x += third;
    }
}

TqvRptBand &Child(TqvRptBand &parent, double height, const QString &name)
{
    TqvRptBand c;
    c.kind = TqvBandKind::Child;
    c.height = height;
    c.name = name;
    parent.children.push_back(std::move(c));
    return parent.children.back();
}

TqvRptBand &AddTeamPageHeader(TqvReport &report, double width, const QString &orgLine, const QString &title,
                              const QString &teamId)
{
    TqvRptBand &header = report.AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand &titleRow = Child(header, 10, QStringLiteral("ChildBand1"));
    titleRow.ruleBottom = true;
    TqvRptItem &t = Text(titleRow, 0, 1.5, 80, 7, title, 14);
    t.fontFamily = QStringLiteral("黑体");
    t.name = QStringLiteral("qrTitle");
    Text(titleRow, width - 70, 2.5, 22, 6, QStringLiteral("团队编号："), 10, Qt::AlignRight | Qt::AlignVCenter);
    Value(titleRow, width - 48, 2.8, 48, teamId);
    return header;
}

QString CountText(int n)
{
    return n < 1 ? QString() : QString::number(n);
}

std::shared_ptr<QTextDocument> MemoDocument(const QString &memo)
{
    auto doc = std::make_shared<QTextDocument>();
    RptPrepareDocument(doc.get());
    doc->setDocumentMargin(2);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    doc->setDefaultFont(font);
    if (Qt::mightBeRichText(memo))
        doc->setHtml(memo);
    else
        doc->setHtml(QStringLiteral("<body><span style=\"color:#000080\">%1</span></body>")
                         .arg(memo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
    return doc;
}

} // namespace teamrpt
