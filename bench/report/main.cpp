// The report engine over a 10,000-row list report with group sums: time to the first page (laid out and
// drawn), the first page shown in the preview window, the whole layout, and the whole PDF and XLSX exports.
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"
#include "reports/UqvReportExport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<const TqvRptTable> Rows(int count)
{
    auto t = std::make_shared<TqvRptTable>();
    t->columns = {QStringLiteral("grp"), QStringLiteral("name"), QStringLiteral("room"), QStringLiteral("amount")};
    t->rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        t->rows.push_back({QStringLiteral("楼层%1").arg((i - 1) / 250 + 1), QStringLiteral("旅客%1").arg(i),
                           QString::number(100 + i % 400), i * 1.25});
    return t;
}

std::shared_ptr<TqvReport> Report(int count)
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
    gf.groupColumn = QStringLiteral("grp");
    gf.Add(TqvItemKind::Sum, QRectF(60, 0, 80, 6), QStringLiteral("amount")).prefix = QStringLiteral("小计:");
    r->AddBand(TqvBandKind::Summary, 8).Add(TqvItemKind::Sum, QRectF(60, 0, 80, 6), QStringLiteral("amount"));
    TqvRptBand &pf = r->AddBand(TqvBandKind::PageFooter, 7);
    pf.Add(TqvItemKind::Sum, QRectF(0, 1, 80, 5), QStringLiteral("amount")).prefix = QStringLiteral("本页合计:");
    pf.Add(TqvItemKind::PrintTime, QRectF(90, 1, 90, 5)).prefix = QStringLiteral("制表时间:");
    return r;
}

void FirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto r = Report(static_cast<int>(state.range(0)));
        r->LayoutNextPage();
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        r->DrawPage(0, p, 96 / 25.4);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

void PreviewFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto *w = new Tpfrmpreview();
        w->resize(1000, 760);
        w->SetReport(Report(static_cast<int>(state.range(0))));
        w->show();
        w->RunPreview(); // first page laid out; the rest follows in the background
        const QImage shown = w->grab().toImage();
        benchmark::DoNotOptimize(shown.bits());
        state.PauseTiming();
        w->FinishLayout();
        delete w;
        state.ResumeTiming();
    }
}

void WholeLayout(benchmark::State &state)
{
    for (auto _ : state) {
        auto r = Report(static_cast<int>(state.range(0)));
        r->LayoutAll();
        state.counters["pages"] = r->PageCount();
    }
}

void ExportPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        auto r = Report(static_cast<int>(state.range(0)));
        ExportReport(*r, TqvExportFormat::Pdf, dir.filePath(QStringLiteral("r.pdf")));
    }
}

void ExportXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        auto r = Report(static_cast<int>(state.range(0)));
        ExportReport(*r, TqvExportFormat::Xls, dir.filePath(QStringLiteral("r.xlsx")));
    }
}

} // namespace

BENCHMARK(FirstPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFirstPage)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeLayout)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ExportXlsx)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
