/*
 * Builds the same test report on demand, entirely in memory. Rows derives each cell from the row
 * number alone, so equal counts give equal data; Report puts such a table into a new report object
 * and adds the bands one after the other. Items refer to their data by column name, so a column
 * renamed in Rows has to be renamed in the bands too. No layout is started here: that is left to
 * the caller.
 */
#pragma once
// The report the report benches lay out: a list of `count` guests in groups of 250 rows (a group header
// and a footer with its sum), page sums in the page footer and a grand total; about 50 rows a page.
#include "reports/UqvReport.h"

#include <memory>

namespace benchreport {

inline std::shared_ptr<const TqvRptTable> Rows(int count)
{
    auto t = std::make_shared<TqvRptTable>();
    // The cells pushed below follow this order; a new column needs its cell at the same position.
    t->columns = {QStringLiteral("grp"), QStringLiteral("name"), QStringLiteral("room"), QStringLiteral("amount")};
    t->rows.reserve(count);
    // Counting from 1 makes (i - 1) / 250 + 1 change after full groups: rows 1 to 250 get group 1,
    // row 251 group 2, and 850 rows end with a fourth group of 100. Rooms repeat every 400 rows,
    // between 100 and 499. The amount stays a number for the sums: group 1 adds up to 39218.75.
    for (int i = 1; i <= count; ++i)
        t->rows.push_back({QStringLiteral("楼层%1").arg((i - 1) / 250 + 1), QStringLiteral("旅客%1").arg(i),
                           QString::number(100 + i % 400), i * 1.25});
    return t;
}

inline std::shared_ptr<TqvReport> Report(int count)
{
    auto r = std::make_shared<TqvReport>();
    r->ReportTitle = QStringLiteral("性能测试清单");
    r->table = Rows(count);
    TqvRptBand &ph = r->AddBand(TqvBandKind::PageHeader, 8);
    ph.Add(TqvItemKind::Label, QRectF(0, 1, 100, 6), QStringLiteral("性能测试清单")).fontPt = 12;
    ph.Add(TqvItemKind::PageNumber, QRectF(150, 1, 40, 6)).prefix = QStringLiteral("页码:");
    TqvRptBand &ch = r->AddBand(TqvBandKind::ColumnHeader, 6);
    ch.Add(TqvItemKind::Label, QRectF(0, 0, 60, 6), QStringLiteral("姓名"));
    ch.Add(TqvItemKind::Label, QRectF(60, 0, 30, 6), QStringLiteral("房间"));
    ch.Add(TqvItemKind::Label, QRectF(100, 0, 40, 6), QStringLiteral("金额"));
    TqvRptBand &gh = r->AddBand(TqvBandKind::GroupHeader, 6);
    gh.groupColumn = QStringLiteral("grp");
    gh.Add(TqvItemKind::Field, QRectF(0, 0, 60, 6), QStringLiteral("grp"));
    TqvRptBand &d = r->AddBand(TqvBandKind::Detail, 5);
    d.Add(TqvItemKind::Field, QRectF(0, 0, 60, 5), QStringLiteral("name"));
    d.Add(TqvItemKind::Field, QRectF(60, 0, 30, 5), QStringLiteral("room"));
    d.Add(TqvItemKind::Field, QRectF(100, 0, 40, 5), QStringLiteral("amount")).align =
        Qt::AlignRight | Qt::AlignVCenter;
    TqvRptBand &gf = r->AddBand(TqvBandKind::GroupFooter, 6);
    // Header and footer name the same column; Rows delivers each group's rows together.
    gf.groupColumn = QStringLiteral("grp");
    gf.Add(TqvItemKind::Sum, QRectF(60, 0, 80, 6), QStringLiteral("amount")).prefix = QStringLiteral("小计:");
    r->AddBand(TqvBandKind::Summary, 8).Add(TqvItemKind::Sum, QRectF(60, 0, 80, 6), QStringLiteral("amount"));
    TqvRptBand &pf = r->AddBand(TqvBandKind::PageFooter, 7);
    pf.Add(TqvItemKind::Sum, QRectF(0, 1, 80, 5), QStringLiteral("amount")).prefix = QStringLiteral("本页合计:");
    pf.Add(TqvItemKind::PrintTime, QRectF(90, 1, 90, 5)).prefix = QStringLiteral("制表时间:");
    return r;
}

} // namespace benchreport
