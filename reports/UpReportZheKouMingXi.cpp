#include "reports/UpReportZheKouMingXi.h"

#include "core/UdmConnect.h"
#include "hotel/UStayFields.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::AddMakerFooter;
using roomrpt::AddOrgAndTitle;
using roomrpt::ApplyPaper;
using roomrpt::Field;
using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kSumMask;
using roomrpt::PrintWidth;
using roomrpt::Text;

TPReportZheKouMingXi *g_ReportZheKouMingXi = nullptr;
using roomrpt::kSumMask;
} // namespace

TPReportZheKouMingXi::TPReportZheKouMingXi(QWidget *)
{
    ReportTitle = QStringLiteral("房价折扣明细表");
    ApplyPaperMethod();
    const double width = PrintWidth(*this);
    const QDateTime now = dmConnect->GetServerTime();

    // The in-house stays with the display texts of the stay grids; the prices also as numbers for the sums.
    auto rows = std::make_shared<TqvRptTable>();
    const char *const shown[] = {"RoomNum", "kfDengJi", "RentStyle", "stdFangJia",
                                 "FangJia", "JDDX",     "jzDanWei",  "jzStyle"};
    for (const char *c : shown)
        rows->columns << QString::fromLatin1(c) + QStringLiteral("_t");
    rows->columns << QStringLiteral("stdFangJia") << QStringLiteral("FangJia");
    {
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral(" select * from %1 Order By jddx ").arg(QLatin1String(stayschema::kInHouse)));
        q.Open();
        SetStayFieldCaptions(&q);
        for (q.First(); !q.Eof(); q.Next()) {
            std::vector<QVariant> row;
            for (const char *c : shown)
                row.push_back(q.FieldByName(QString::fromLatin1(c))->DisplayText().trimmed());
            row.push_back(q.FieldByName(QStringLiteral("stdFangJia"))->AsFloat());
            row.push_back(q.FieldByName(QStringLiteral("FangJia"))->AsFloat());
            rows->rows.push_back(std::move(row));
        }
        q.Close();
    }
    RowCount = int(rows->rows.size());
    table = rows;

    const double left[] = {0, 18, 42, 60, 86, 112, 146, 176};
    const double w[] = {18, 24, 18, 26, 26, 34, 30, width - 176};

    TqvRptBand &header = AddOrgAndTitle(*this, QStringLiteral("在住旅客‘房价折扣明细表’"), width);
    TqvRptBand timeRow;
    timeRow.kind = TqvBandKind::Child;
    timeRow.name = QStringLiteral("ChildBandCxTime");
    timeRow.height = 6.5;
    timeRow.background = kCream;
    timeRow.ruleBottom = true;
    Text(timeRow, 0, 0.5, 20, 5.5, QStringLiteral("查询时间："), 9);
    Text(timeRow, 20, 0.5, 60, 5.5, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 9).name =
        QStringLiteral("qrCxTime");
    header.children.push_back(std::move(timeRow));
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBandHeads");
    heads.height = 6.5;
    heads.frameSides = true;
    heads.ruleTop = true;
    heads.ruleBottom = true;
    const char16_t *captions[] = {u"房间号",  u"客房等级", u"出租方式", u"标准房价",
                                  u"房价/天", u"接待对象", u"结帐单位", u"结帐方式"};
    for (int c = 0; c < 8; ++c) {
        Text(heads, left[c] + 0.5, 0.75, w[c] - 1, 5, QString::fromUtf16(captions[c]), 9, Qt::AlignCenter).bold = true;
        if (c > 0)
            heads.Add(TqvItemKind::VLine, QRectF(left[c], 0, 0, 0));
    }
    header.children.push_back(std::move(heads));

    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 5.5, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (int c = 0; c < 8; ++c) {
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (c == 2)
            align = Qt::AlignCenter;
        else if (c == 3 || c == 4)
            align = Qt::AlignRight | Qt::AlignVCenter;
        TqvRptItem &f = Field(detail, left[c] + 1, 0.25, w[c] - 2, 5,
                              QString::fromLatin1(shown[c]) + QStringLiteral("_t"), 9, align);
        f.wordWrap = c >= 5;
        if (c > 0)
            detail.Add(TqvItemKind::VLine, QRectF(left[c], 0, 0, 0));
    }

    if (RowCount > 0) {
        TqvRptBand &summary = AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
        summary.frameSides = true;
        summary.background = kCream;
        summary.ruleBottom = true;
        Text(summary, 1, 1, 16, 5, QStringLiteral("房间数:"), 9).color = kMaroon;
        TqvRptItem &count = summary.Add(TqvItemKind::Count, QRectF(17, 1, 20, 5));
        count.name = QStringLiteral("qrCount");
        count.color = kMaroon;
        for (int c : {3, 4}) {
            TqvRptItem &s = summary.Add(TqvItemKind::Sum, QRectF(left[c] - 8, 1, w[c] + 7.5, 5),
                                        c == 3 ? QStringLiteral("stdFangJia") : QStringLiteral("FangJia"));
            s.name = c == 3 ? QStringLiteral("QRExprSumStd") : QStringLiteral("QRExprSumFangJia");
            s.align = Qt::AlignRight | Qt::AlignVCenter;
            s.color = kMaroon;
            s.format = [](const QVariant &v) { return dbfmt::FormatFloat(kSumMask, v.toDouble()); };
        }
    }

    AddMakerFooter(*this, width, QStringLiteral("制表:"));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

TPReportZheKouMingXi::~TPReportZheKouMingXi()
{
    if (g_ReportZheKouMingXi == this)
        g_ReportZheKouMingXi = nullptr;
}

void TPReportZheKouMingXi::ApplyPaperMethod()
{
    ApplyPaper(*this, 210, 297, 5, 10, 5, 12);
}

void PreviewReportZheKouMingXi(QWidget *)
{
    roomrpt::PreviewKeepingPointer(g_ReportZheKouMingXi, std::make_shared<TPReportZheKouMingXi>());
}
