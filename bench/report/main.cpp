// The report engine over a 10,000-row list report with group sums: time to the first page (laid out and
// drawn), the first page shown in the preview window, the whole layout, and the whole PDF and XLSX exports.
#include "bench/report/BenchReport.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"
#include "reports/UqvReportExport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using benchreport::Report;

namespace {

// The report is built inside the timed loop, so the time includes filling the table, not just
// layout and drawing.
void FirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto r = Report(static_cast<int>(state.range(0)));
        r->LayoutNextPage();
        // An A4 page at 96 dots per inch: 210 mm / 25.4 * 96 is about 794 pixels, 297 mm about
        // 1123. DrawPage gets the same scale in pixels per millimetre, so size and scale must
        // change together.
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        r->DrawPage(0, p, 96 / 25.4);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

// Each iteration owns a new window, so none starts with pages laid out by the one before.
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
        // Laying out the remaining pages and destroying the window are kept out of the measured
        // time.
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
        // Overwritten by each iteration; the value is the same each time because the data is.
        state.counters["pages"] = r->PageCount();
    }
}

// The folder outlives the loop and every iteration writes the same file name in it. The report is
// new each time, so no export profits from an earlier layout.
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

// Two sizes show how the first page's time changes with the row count; part of any growth is the
// table being filled.
BENCHMARK(FirstPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFirstPage)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeLayout)->Arg(10000)->Unit(benchmark::kMillisecond);
// A fixed count of two replaces the library's own choice of iterations.
BENCHMARK(ExportPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ExportXlsx)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which loads the platform plugin; a
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
