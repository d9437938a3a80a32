#include "reports/UPZaiZhuDrXiaoFei.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayFields.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

namespace {

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);

using roomrpt::Text;

QString Operator()
{
    try {
        return g_LoginUser.GetOperatorIdOrName();
    } catch (const Exception &) {
        return QString();
    }
}

QString BlankOrMoney(const QString &mask, const QVariant &v)
{
    const double d = v.toDouble();
    return d == 0 ? QString() : dbfmt::FormatFloat(mask, d);
}

struct TCol {
    const char *head;
    const char *column;
    double left, width;
    bool money;
};
const TCol kCols[] = {{"流水号", "djlsh", 0, 18, false},        {"房间号", "RoomNum", 18, 18, false},
                      {"出租方式", "RentStyle", 36, 18, false}, {"房价/天", "FangJia", 54, 24, true},
                      {"当日住宿费", "drZsFei", 78, 24, true},  {"当日电话费", "drDhFei", 102, 24, true},
                      {"当日换房费", "drHfFei", 126, 24, true}, {"当日其它费", "drQtFei", 150, 24, true},
                      {"当日消费", "drXiaoFei", 174, 24, true}};

} // namespace

TPZaiZhuDrXiaoFei::TPZaiZhuDrXiaoFei(QWidget *owner)
{
    (void)owner;
    ReportTitle = QStringLiteral("在住旅客当日消费");
    ApplyPaperMethod();
    // Every in-house stay's charges and day shares as of now, saved.
    QueryTime = dmConnect->GetServerTime();
    RecomputeInHouseStays(QueryTime);
    const QString orgLine = TSoftClient().GetReportLine();
    const QString op = Operator();

    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from RuZhuDengJi Order By djlsh "));
    q.Open();
    SetStayFieldCaptions(&q);
    auto rows = std::make_shared<TqvRptTable>();
    for (const TCol &c : kCols)
        rows->columns << QString::fromLatin1(c.column);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        for (const TCol &c : kCols) {
            TField *f = q.FieldByName(QString::fromLatin1(c.column));
            r.push_back(c.money ? QVariant(f->AsFloat()) : QVariant(f->DisplayText()));
        }
        rows->rows.push_back(std::move(r));
    }
    q.Close();
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const QMarginsF margins = page.margins(QPageLayout::Millimeter);
    const double width = PageSizeMm().width() - margins.left() - margins.right();
    const double scale = width / 198.0;
    auto left = [&](const TCol &c) { return c.left * scale; };
    auto colWidth = [&](const TCol &c) { return c.width * scale; };

    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &org = Text(header, 0, 1, width, 4.5, orgLine, 9, Qt::AlignRight | Qt::AlignVCenter);
    org.name = QStringLiteral("qrlDanWei");
    org.color = Qt::gray;
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = Text(titleRow, 0, 1, 100, 7, QStringLiteral("在住旅客当日消费"), 11);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrlTitle");
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    header.children.push_back(std::move(titleRow));
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.height = 7;
    timeRow.ruleBottom = true;
    Text(timeRow, 1, 1, 18, 5, QStringLiteral("查询时间:"), 9);
    Text(timeRow, 19, 1, 60, 5, QvDateTimeText(QueryTime), 9).name = QStringLiteral("qrCxDateTime");
    header.children.push_back(std::move(timeRow));
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.height = 7;
    heads.frameSides = true;
    heads.ruleBottom = true;
    for (const TCol &c : kCols) {
        Text(heads, left(c) + 0.5, 1, colWidth(c) - 1, 5, QString::fromUtf8(c.head), 9, Qt::AlignCenter).bold = true;
        if (c.left > 0)
            heads.Add(TqvItemKind::VLine, QRectF(left(c), 0, 0, 0));
    }
    header.children.push_back(std::move(heads));

    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const TCol &c : kCols) {
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left(c) + 0.8, 0.5, colWidth(c) - 1.6, 5),
                                   QString::fromLatin1(c.column));
        f.name = QString::fromLatin1(c.column);
        f.color = kNavy;
        if (c.money) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) { return BlankOrMoney(QStringLiteral("￥###,###,###,##0.00"), v); };
        } else {
            f.format = [](const QVariant &v) { return v.toString(); };
            if (QByteArray(c.column) == "RentStyle") {
                f.name = QStringLiteral("QRDBText3");
                f.align = Qt::AlignCenter;
            }
        }
        if (c.left > 0)
            detail.Add(TqvItemKind::VLine, QRectF(left(c), 0, 0, 0));
    }

    // The record count and the six column sums (a zero sum prints empty).
    TqvRptBand &summary = AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    summary.frameSides = true;
    summary.ruleBottom = true;
    TqvRptItem &count = summary.Add(TqvItemKind::Count, QRectF(1, 1.5, left(kCols[3]) - 2, 5));
    count.prefix = QStringLiteral("记录数:");
    count.color = kMaroon;
    for (const TCol &c : kCols) {
        if (!c.money)
            continue;
        TqvRptItem &s = summary.Add(TqvItemKind::Sum, QRectF(left(c) + 0.3, 1.5, colWidth(c) - 1.1, 5),
                                    QString::fromLatin1(c.column));
        s.name = QStringLiteral("QRExpr3");
        s.align = Qt::AlignRight | Qt::AlignVCenter;
        s.color = kMaroon;
        s.format = [](const QVariant &v) { return BlankOrMoney(QStringLiteral("￥###,##,###,##0.00"), v); };
        summary.Add(TqvItemKind::VLine, QRectF(left(c), 0, 0, 0));
    }

    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 80, 5));
    time.name = QStringLiteral("QRSysData1");
    time.prefix = QStringLiteral("制表时间:");
    Text(footer, width - 60, 1.5, 60, 5, QStringLiteral("制表:") + op, 9, Qt::AlignRight | Qt::AlignVCenter).name =
        QStringLiteral("qrlCaoZuoYuan");

    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPZaiZhuDrXiaoFei::~TPZaiZhuDrXiaoFei() = default;

void TPZaiZhuDrXiaoFei::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    paper.width = 210;
    paper.length = 297;
    paper.leftmargin = 6;
    paper.topmargin = 6;
    paper.rightmargin = 6;
    paper.bottommargin = 12;
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}

void PreviewZaiZhuDrXiaoFei(QWidget *owner)
{
    ShowReportPreview(std::make_shared<TPZaiZhuDrXiaoFei>(owner));
}
