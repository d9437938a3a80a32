// Times of the data-aware grid over a 1,000,000-row SQLite table (offscreen):
//  - opening the grid with a row count footer and a sum footer (the count, the sums and the first
//    screen of rows, painted);
//  - jumping to the last row (Ctrl+End) and painting it;
//  - dragging the scroll bar to the middle and letting go (painting the rows there);
// once ordered by the primary key (an index gives the order) and once by an unindexed column (the
// database sorts), and for comparison the plain sequential data set reaching its last row.
// It reports and asserts nothing. Run: build/bench/bin/bench_grid [--benchmark_filter=…]
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvfonts.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 1000000;

// The database file, made once per run.
class TBigDatabase {
public:
    static TBigDatabase &Instance()
    {
        static TBigDatabase db;
        return db;
    }
    QString ConnectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
            .arg(m_path);
    }

private:
    TBigDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("big.mdb"));
        TADOConnection conn(ConnectionString());
        conn.CreateDatabaseIfMissing = true;
        conn.Open();
        conn.Execute(QStringLiteral("create table big (id int primary key, name varchar(20), amount money, room int)"));
        conn.Execute(QStringLiteral(
                         "insert into big with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                         "select x, 'row ' || x, (x % 1000) * 1.5, x % 500 from c")
                         .arg(kRows));
    }
    QTemporaryDir m_dir;
    QString m_path;
};

// A grid window on the table with its footers, as a window sets it up.
struct TGridWindow {
    TADOConnection conn{TBigDatabase::Instance().ConnectionString()};
    TADOQuery query{&conn};
    TDataSource source{&query};
    TDBGridEh grid;

    explicit TGridWindow(const QString &order, bool randomAccess)
    {
        grid.setFont(QFont(QStringLiteral("宋体"), 9));
        grid.SetRandomAccess(randomAccess);
        grid.SetDataSource(&source);
        grid.SetFooterRowCount(1);
        grid.SumList().SetActive(true);
        grid.Columns().Add(QStringLiteral("id"), QStringLiteral("编号"), 80)->Footer().ValueType = fvtCount;
        grid.Columns().Add(QStringLiteral("name"), QStringLiteral("名称"), 120);
        grid.Columns().Add(QStringLiteral("amount"), QStringLiteral("金额"), 120)->Footer().ValueType = fvtSum;
        grid.Columns().Add(QStringLiteral("room"), QStringLiteral("房间"), 60);
        grid.resize(640, 480);
        query.SQL.SetText(QStringLiteral("select * from big order by ") + order);
    }

    void OpenAndPaint()
    {
        query.Open();
        grid.show();
        grid.grab(); // paints rows, titles and footers (the footer asks for its sums)
        benchmark::DoNotOptimize(grid.FooterText(2));
    }
};

void OpenGrid(benchmark::State &state, const QString &order)
{
    for (auto _ : state) {
        TGridWindow w(order, true);
        w.OpenAndPaint();
        state.counters["rowsRead"] = static_cast<double>(w.query.RowsRead());
    }
}

void JumpToEnd(benchmark::State &state, const QString &order)
{
    TGridWindow w(order, true);
    w.OpenAndPaint();
    w.grid.setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        w.query.First();
        w.grid.grab();
        state.ResumeTiming();
        QTest::keyClick(&w.grid, Qt::Key_End, Qt::ControlModifier);
        w.grid.grab();
    }
    state.counters["rowsRead"] = static_cast<double>(w.query.RowsRead());
    state.counters["lastId"] = w.query.FieldByName(QStringLiteral("id"))->AsInteger();
}

void DragToMiddle(benchmark::State &state, const QString &order)
{
    TGridWindow w(order, true);
    w.OpenAndPaint();
    QScrollBar *bar = w.grid.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setSliderDown(true);
        bar->setValue(kRows / 2 + (step++ % 7) * 9973); // a place not read before
        w.grid.grab();
        bar->setSliderDown(false);
        w.grid.grab();
    }
    state.counters["rowsRead"] = static_cast<double>(w.query.RowsRead());
}

void SequentialLast(benchmark::State &state)
{
    for (auto _ : state) {
        TGridWindow w(QStringLiteral("id"), false);
        w.OpenAndPaint();
        w.query.Last();
        w.grid.grab();
        state.counters["rowsRead"] = static_cast<double>(w.query.RowsRead());
    }
}

} // namespace

BENCHMARK_CAPTURE(OpenGrid, by_key, QStringLiteral("id"))->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(JumpToEnd, by_key, QStringLiteral("id"))->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(DragToMiddle, by_key, QStringLiteral("id"))->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OpenGrid, unindexed, QStringLiteral("room, id"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(JumpToEnd, unindexed, QStringLiteral("room, id"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(DragToMiddle, unindexed, QStringLiteral("room, id"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SequentialLast)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TBigDatabase::Instance(); // the table is made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
