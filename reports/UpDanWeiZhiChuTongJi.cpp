#include "reports/UpDanWeiZhiChuTongJi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/Uqvreportmgr.h"

namespace {
TqvRptItem &Text(TqvRptBand &band, double left, double top, double width, double height, const QString &text,
                 double pt = 10, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    TqvRptItem &it = band.Add(TqvItemKind::Label, QRectF(left, top, width, height), text);
    it.fontPt = pt;
    it.align = align;
    return it;
}
} // namespace

TpDanWeiZhiChuTongJi::TpDanWeiZhiChuTongJi(QWidget *, const QString &department, const TSQLOption &option)
{
    ReportTitle = QStringLiteral("单位支出统计");
    ApplyPaperMethod();
    TitleText = dmConnect->GetClientName() + QStringLiteral("单位支出统计");
    DepartmentText = department;
    RangeText = option.FromTime.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  至  ") +
                option.ToTime.date().toString(QStringLiteral("yyyy-MM-dd"));

    // The rows and the total under the window's condition (its parameters bound by name).
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from DanWeiZhiChu where id > 0 ") + option.Condition +
                  QStringLiteral(" order by id "));
    option.BindTo(&q.Parameters);
    q.Open();
    auto rows = std::make_shared<TqvRptTable>();
    const char *cols[] = {"djNum", "BuMenName", "PayItemName", "PayTime", "PayOutMoney", "Payee", "ExecuteBy"};
    for (const char *c : cols)
        rows->columns << QString::fromLatin1(c);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<QVariant> r;
        for (const char *c : cols) {
            TField *f = q.FieldByName(QString::fromLatin1(c));
            r.push_back(QByteArray(c) == "PayTime" ? QVariant(f->AsDateTime().date().toString("yyyy-MM-dd"))
                                                   : f->Value());
        }
        rows->rows.push_back(r);
    }
    q.Close();
    TADOQuery sum(dmConnect->ADOConnection.get());
    sum.SQL.SetText(QStringLiteral(" select Sum(PayOutMoney) as PayMoney from DanWeiZhiChu  where id >0 ") +
                    option.Condition);
    option.BindTo(&sum.Parameters);
    sum.Open();
    PayMoney = sum.FieldByName(QStringLiteral("PayMoney"))->AsFloat();
    sum.Close();
    table = rows;
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };

    const QMarginsF margins = page.margins(QPageLayout::Millimeter);
    const double width = PageSizeMm().width() - margins.left() - margins.right();
    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 26, QStringLiteral("PageHeaderBand1"));
    TqvRptItem &title = Text(header, 0, 1, width, 9, TitleText, 16, Qt::AlignHCenter | Qt::AlignVCenter);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("qrTitle");
    Text(header, 0, 12, 90, 6, QStringLiteral("部门：") + DepartmentText).name = QStringLiteral("qrBuMen");
    Text(header, 90, 12, width - 90, 6, QStringLiteral("支付日期：") + RangeText).name = QStringLiteral("qrSJD");
    const double left[] = {0, 16, 44, 86, 110, 140, 165};
    const double w[] = {16, 28, 42, 24, 30, 25, width - 165};
    const char *heads[] = {"登记序号", "部门名称", "支出项目", "支付日期", "支付金额", "收款人", "经手人"};
    for (int c = 0; c < 7; ++c)
        Text(header, left[c] + 0.5, 19.5, w[c] - 1, 6, QString::fromUtf8(heads[c]), 9,
             Qt::AlignHCenter | Qt::AlignVCenter)
            .bold = true;
    header.Add(TqvItemKind::HLine, QRectF(0, 19, 0, 0));
    header.ruleBottom = true;
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.ruleBottom = true;
    for (int c = 0; c < 7; ++c) {
        TqvRptItem &f =
            detail.Add(TqvItemKind::Field, QRectF(left[c] + 0.5, 0.5, w[c] - 1, 5), QString::fromLatin1(cols[c]));
        f.fontPt = 9;
        if (c == 4) {
            f.align = Qt::AlignRight | Qt::AlignVCenter;
            f.format = [](const QVariant &v) {
                return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v.toDouble());
            };
        }
    }
    TqvRptBand &summary = AddBand(TqvBandKind::Summary, 8, QStringLiteral("SummaryBand1"));
    Text(summary, left[3], 1, w[3], 6, QStringLiteral("合计："), 10, Qt::AlignRight | Qt::AlignVCenter).bold = true;
    TqvRptItem &total =
        Text(summary, left[4], 1, w[4] + 20, 6, dbfmt::FormatFloat(QStringLiteral("￥#########0.00"), PayMoney), 10);
    total.name = QStringLiteral("qrSumMoney");
    total.bold = true;
    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0, 1.5, 80, 5));
    time.prefix = QStringLiteral("打印时间:");
    QString op;
    try {
        op = g_LoginUser.GetOperatorIdOrName();
    } catch (const Exception &) {
    }
    Text(footer, 90, 1.5, 60, 5, QStringLiteral("制表:") + op).name = QStringLiteral("qrCaoZuoYuan");
    TqvRptItem &pageNo = footer.Add(TqvItemKind::PageNumber, QRectF(width - 30, 1.5, 30, 5));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TpDanWeiZhiChuTongJi::~TpDanWeiZhiChuTongJi() = default;

void TpDanWeiZhiChuTongJi::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}
