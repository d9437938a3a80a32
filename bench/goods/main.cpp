// bench_goods: the goods store of a busy hotel: 5 warehouses, 20 categories, 1,000 goods items, 100,000
// stock batches (stock-in rows) and 500,000 stock-out rows drawn from them.
//   StockQuery        — the goods window's stock query (no condition, ordered by warehouse) read row by row
//   PlainAggregate    — the baseline of the same run: one grouped statement over the same 600,000 rows
//   SaveOutBill100    — saving a stock-out bill of 100 rows from 100 batches
// Runs on an embedded SQLite database in a temporary program folder, then, when VEXO_TEST_PGHOST is set
// (VEXO_TEST_PGPORT, VEXO_TEST_PGUSER, VEXO_TEST_PGPASSWORD), on scratch PostgreSQL databases that are dropped
// afterwards. Measures only.
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvDbAccountSets.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "tests/support/PgAccountSet.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseInBill.h"
#include "warehouse/UWareHouseOutBill.h"
#include "warehouse/UWareHouseState.h"
#include "warehouse/UWareHouseUpgrade.h"
#include "warehouse/Udmwarehouse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Filled from the environment in main. TStore keeps a copy, because it needs the server again in
// its destructor to drop its databases.
struct TPgServer {
    QString host, user, password;
    int port = 5432;
};

// Runs one statement on a connection of its own to the maintenance database postgres, since a
// database cannot be dropped over a connection to itself. No transaction is opened, as PostgreSQL
// refuses CREATE and DROP DATABASE inside one.
void RunOnServer(const TPgServer &pg, const QString &sql)
{
    const QString name = QStringLiteral("bench_goods_admin");
    {
        // The inner block ends the life of db and q before removeDatabase, which Qt requires: a
        // connection still referenced there would be reported as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(pg.host);
        db.setPort(pg.port);
        db.setUserName(pg.user);
        db.setPassword(pg.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

const int kHouses = 5;
const int kKinds = 20;
const int kWares = 1000;
// 100,000 batches over 1,000 items make 100 batches an item, 20 in each of the 5 warehouses. The
// stock thus has 5 * 1,000 = 5,000 combinations of warehouse and item.
const int kBatches = 100000;
const int kOutPerBatch = 5; // 500,000 stock-out rows
// The draws must not exceed what came in: 5 rows of 2 units take 10 of the 50, and Fill writes the
// remaining 40 as CurCount.
const int kInCount = 50;
const int kOutCount = 2;

// A sequence 1 … n as a recursive common table expression both back ends run.
QString Numbers(int n)
{
    // Returns only the head of a statement; the caller appends a select from n. For n = 3 the rows
    // are 1, 2 and 3, where the condition stops the recursion.
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n);
}

// The store, written by set-based statements (the bench times the reading and the saving, not the fill).
// Batch i: goods item (i mod 1000) + 1 of category (item mod 20) + 1, in warehouse ((i / 1000) mod 5) + 1,
// 50 units received, 5 stock-out rows of 2 units each drawn from it.
void Fill()
{
    // SQL expressions over the batch number i, pasted into the statements below. Batch 1234 gives
    // item 235, category 235 % 20 + 1 = 16 and warehouse 1 + 1 = 2. The space after each modulo
    // sign matters: QString::arg would take a percent sign followed directly by a digit for a
    // place marker.
    const QString ware = QStringLiteral("((i % %1) + 1)").arg(kWares);
    const QString kind = QStringLiteral("(((i % %1) + 1) % %2 + 1)").arg(kWares).arg(kKinds);
    const QString house = QStringLiteral("(((i / %1) % %2) + 1)").arg(kWares).arg(kHouses);
    // The stock-out rows are selected from WareHouseIn, so the batches must be written first. The
    // vacuum after the block has to stay outside it, because PostgreSQL refuses VACUUM within a
    // transaction.
    QvTransaction([&] {
        for (int h = 1; h <= kHouses; ++h)
            g_SqlFunc->ExecSql(QStringLiteral("insert into WareHouseSet (HouseId, HouseName, CreateBy) "
                                              "values (%1, '%1号库', '系统')")
                                   .arg(h));
        g_SqlFunc->ExecSql(QStringLiteral("insert into xfKindSet (kindId, WareKind) ") + Numbers(kKinds) +
                           QStringLiteral("select i, '类别' || i from n"));
        // Here i is the WareId, and its category formula must agree with kind above, or the
        // batches would name another category than their goods item. The expression 1 = 1 yields a
        // true value that fits the column type on both back ends.
        g_SqlFunc->ExecSql(QStringLiteral("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName, "
                                          "UnitPrice, UnitCost, TaxRate, BeWareHouse) ") +
                           Numbers(kWares) +
                           QStringLiteral("select (i % %1) + 1, '类别' || ((i % %1) + 1), i, '商品' || i, '件', "
                                          "10 + (i % 7), 6 + (i % 5), 5, 1 = 1 from n")
                               .arg(kKinds));
        // The three expressions are put in by one arg call and the numbers by the next two.
        // Integer division puts 20 batches under one InCode: batches 20 to 39 share RK-1.
        g_SqlFunc->ExecSql(QStringLiteral("insert into WareHouseIn (djNum, HouseId, HouseName, InCode, kindId, "
                                          "WareKind, WareId, WareName, UnitName, InCount, CurCount, UnitCost, "
                                          "PayMoney, UnitPrice, TaxKind, TaxRate, djTime, djYuan) ") +
                           Numbers(kBatches) +
                           QStringLiteral("select i, %1, %1 || '号库', 'RK-' || (i / 20), %2, '类别' || %2, %3, "
                                          "'商品' || %3, '件', %4, %5, 6 + (i % 5), %4 * (6 + (i % 5)), "
                                          "10 + (i % 7), i % 2, 5, '2024-05-01 10:00:00', '系统' from n")
                               .arg(house, kind, ware)
                               .arg(kInCount)
                               .arg(kInCount - kOutPerBatch * kOutCount));
        // The join with the numbers 1 to 5 has no condition, so each batch yields five equal rows
        // under its own djNum. Batch 35 has price 10 and cost 6, so each row has cost 12, sales
        // 20, gain 8, tax 0.5 and 7.5 after tax.
        g_SqlFunc->ExecSql(
            QStringLiteral("insert into WareHouseOut (djNum, HouseId, HouseName, OutCode, kindId, "
                           "WareKind, WareId, WareName, UnitName, OutCount, UnitCost, PayMoney, "
                           "UnitPrice, SellMoney, TaxKind, TaxRate, GainBeforeTax, Tax, GainAfterTax, "
                           "djTime, OutTime, Customer, djYuan) "
                           "select b.djNum, b.HouseId, b.HouseName, 'CK-' || (b.djNum / 20), b.kindId, "
                           "b.WareKind, b.WareId, b.WareName, b.UnitName, %1, b.UnitCost, "
                           "%1 * b.UnitCost, b.UnitPrice, %1 * b.UnitPrice, b.TaxKind, b.TaxRate, "
                           "%1 * (b.UnitPrice - b.UnitCost), 0.5, %1 * (b.UnitPrice - b.UnitCost) - 0.5, "
                           "b.djTime, '2024-05-02 12:00:00', '客人', '系统' "
                           "from WareHouseIn b, (")
                .arg(kOutCount) +
            Numbers(kOutPerBatch) + QStringLiteral("select i from n) k"));
    });
    // The statistics, and on the server the visibility map a running server's autovacuum keeps (index-only
    // scans need it).
    g_SqlFunc->ExecSql(dmConnect->Dialect() == TSqlDialect::Postgres ? QStringLiteral("vacuum analyze")
                                                                     : QStringLiteral("analyze"));
}

// One database with the goods module on it, the store filled.
class TStore {
public:
    // A null pg means the embedded SQLite database; otherwise two new databases are created on the
    // server. The order is fixed: settings and databases first, then the connection, the
    // registered upgrade that makes the tables, and the fill.
    explicit TStore(const TPgServer *pg)
    {
        qputenv("VEXO_HOME", m_home.path().toUtf8());
        qputenv("VEXO_USER_DATA", m_user.path().toUtf8());
        m_app = std::make_unique<TqvVEXOAppMgr>();
        m_app->SetEditionFlag(roGuestRoom);
        if (pg) {
            // A copy, as the destructor uses the server after this constructor's argument may be
            // gone.
            m_pg = *pg;
            // Twelve hex digits of a new UUID keep the names apart from those of other runs on the
            // same server.
            m_master = QStringLiteral("bench_goods_m_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            m_account = QStringLiteral("bench_goods_a_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            RunOnServer(m_pg, QStringLiteral("CREATE DATABASE \"%1\"").arg(m_master));
            RunOnServer(m_pg, QStringLiteral("CREATE DATABASE \"%1\"").arg(m_account));
            m_app->SetEditionFlag(roSqlServer);
            // Done before TdmConnect is built, so that the connection finds the scratch databases
            // already chosen.
            vexotest::UsePgAccountSet(pg->host, pg->port, pg->user, pg->password, m_master, m_account);
        }
        m_dm = std::make_unique<TdmConnect>();
        m_goods = std::make_unique<TdmWareHouse>();
        RegisterWareHouseUpgrade();
        m_app->UpgradeDatabase(g_DbAccount.DataBaseName, true);
        QElapsedTimer t;
        t.start();
        Fill();
        std::printf("fill: %.1f s\n", t.elapsed() / 1000.0);
    }
    // Takes the store down in reverse: the goods module, its connection, the global settings, the
    // manager, and the server databases last, when nothing here needs them. Resetting the globals
    // lets the next store, perhaps on the other back end, start from defaults.
    ~TStore()
    {
        m_goods.reset();
        m_dm.reset();
        UnregisterUpgradeStep(TqvUpgradeStep::WareHouse);
        g_DbAccount = TqvDbAccount();
        g_LoginParam = TLoginParam();
        ForgetServerLogin();
        m_app.reset();
        // Empty for SQLite, whose database disappears with the temporary directories.
        if (!m_account.isEmpty()) {
            // An exception leaving a destructor would end the program, so a failed drop is only
            // printed.
            try {
                // FORCE ends connections still open to the database, which would otherwise make
                // the drop fail.
                RunOnServer(m_pg, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_account));
                RunOnServer(m_pg, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_master));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bench_goods: %s\n", e.what());
            }
        }
    }

    int nextBatch = 1; // the first batch of the next bill to save

private:
    // Declared first and so destroyed last, after the objects that may still use files in these
    // directories.
    QTemporaryDir m_home, m_user;
    TPgServer m_pg;
    QString m_master, m_account;
    std::unique_ptr<TqvVEXOAppMgr> m_app;
    std::unique_ptr<TdmConnect> m_dm;
    std::unique_ptr<TdmWareHouse> m_goods;
};

void StockQuery(benchmark::State &state)
{
    size_t rows = 0;
    for (auto _ : state) {
        // Filled by StockStateSql with the values its text refers to, so the two must be passed on
        // together. Building the statement is part of the measured time.
        TqvSqlParams params;
        const QString sql = StockStateSql(TStockFilter(), QStringLiteral("HouseName"), params);
        const std::vector<TWareStateRow> state_ = ReadStockState(sql, params);
        rows = state_.size();
        benchmark::DoNotOptimize(state_.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The same rows, one grouped statement, read through the same data-set layer.
void PlainAggregate(benchmark::State &state)
{
    // The second select names no result columns, as a union takes its names from the first. The
    // category follows from the item, so the grouping gives 5,000 rows from the filled store.
    const QString sql =
        QStringLiteral("select HouseId, kindId, WareId, sum(q) as q, sum(m) as m from ( "
                       "  select HouseId, kindId, WareId, InCount as q, UnitCost * InCount as m from WareHouseIn "
                       "  union all "
                       "  select HouseId, kindId, WareId, OutCount, UnitPrice * OutCount from WareHouseOut ) x "
                       "group by HouseId, kindId, WareId order by HouseId");
    size_t rows = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports the rows of one pass and not their sum.
        rows = 0;
        double sum = 0;
        waredb::ForEachRow(sql, nullptr, [&](TDataSet *ds) {
            sum += ds->FieldByName(QStringLiteral("m"))->AsFloat();
            ++rows;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Returns a default item if there is no such batch; the numbers Fill wrote run from 1 to kBatches.
TWareHouseInItem LoadBatch(int djNum)
{
    TWareHouseInItem batch;
    TqvSqlParams p;
    p.Add(QStringLiteral("djNum"), djNum, ftInteger);
    waredb::ForEachRow(QStringLiteral("select * from WareHouseIn where djNum = :djNum"), p,
                       [&](TDataSet *ds) { batch.LoadFromDataSet(ds); });
    return batch;
}

// Only the save is timed; loading the batches and building the rows happen while the clock is
// paused. Each bill takes the next 100 batches, so 1,000 bills pass before one is drawn on again.
// The position is kept in the store because the library may call this function several times.
void SaveOutBill100(benchmark::State &state, TStore &store)
{
    for (auto _ : state) {
        state.PauseTiming();
        TWareHouseOutBill bill;
        bill.Customer = QStringLiteral("宴会厅");
        bill.ExecuteBy = QStringLiteral("李四");
        bill.PermitBy = QStringLiteral("王五");
        TqvItems<TWareHouseOutItem> rows;
        for (int i = 0; i < 100; ++i) {
            TWareHouseOutItem row;
            row.AssignBatch(LoadBatch(store.nextBatch));
            // Batch 99,999 is followed by 100,000, and that by 100,000 % 100,000 + 1 = 1.
            store.nextBatch = store.nextBatch % kBatches + 1;
            rows.Add(row);
        }
        state.ResumeTiming();
        SaveWareHouseOutBill(bill, rows);
    }
    state.counters["rows"] = 100;
}

// Only one store exists at a time, because TStore works through program-wide settings such as
// g_DbAccount and g_LoginParam.
std::unique_ptr<TStore> g_store;
std::string g_backend;
TPgServer g_pg;

// Keeps the store across benchmarks and repeated calls for the same back end, since filling
// 600,000 rows for each would take far longer than the measurements.
bool UseBackend(benchmark::State &state, const std::string &backend)
{
    if (g_backend == backend && g_store)
        return true;
    // The old store must go before the new one is built. Plain assignment would destroy it
    // afterwards, and its destructor would reset the global settings the new store had just made.
    g_store.reset();
    g_backend = backend;
    try {
        g_store = std::make_unique<TStore>(backend == "Postgres" ? &g_pg : nullptr);
    } catch (const std::exception &e) {
        // Marks the benchmark as failed; false then keeps the caller from using a store that was
        // not built. As g_store stays null, the next benchmark tries again.
        state.SkipWithError(e.what());
        return false;
    }
    std::printf("%s: %d batches, %d stock-out rows\n", backend.c_str(),
                g_SqlFunc->QueryInt("select count(*) from WareHouseIn"),
                g_SqlFunc->QueryInt("select count(*) from WareHouseOut"));
    return true;
}

// The lambdas run after this function has returned, so they hold backend by value. SaveOutBill100
// comes last because it adds stock-out rows, and the two queries before it should read the store
// as filled. Registering one back end after the other also avoids needless refills.
void Register(const std::string &backend)
{
    benchmark::RegisterBenchmark((backend + "/StockQuery").c_str(), [backend](benchmark::State &state) {
        if (UseBackend(state, backend))
            StockQuery(state);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((backend + "/PlainAggregate").c_str(), [backend](benchmark::State &state) {
        if (UseBackend(state, backend))
            PlainAggregate(state);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((backend + "/SaveOutBill100").c_str(), [backend](benchmark::State &state) {
        if (UseBackend(state, backend))
            SaveOutBill100(state, *g_store);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    // Takes the library's own options out of the arguments.
    benchmark::Initialize(&argc, argv);
    Register("Sqlite");
    if (!qEnvironmentVariableIsEmpty("VEXO_TEST_PGHOST")) {
        g_pg.host = qEnvironmentVariable("VEXO_TEST_PGHOST");
        g_pg.port = qEnvironmentVariableIntValue("VEXO_TEST_PGPORT");
        // The port reads as 0 when the variable is unset or not a number.
        if (g_pg.port == 0)
            g_pg.port = 5432;
        g_pg.user = qEnvironmentVariable("VEXO_TEST_PGUSER", QStringLiteral("postgres"));
        g_pg.password = qEnvironmentVariable("VEXO_TEST_PGPASSWORD");
        Register("Postgres");
    } else {
        std::printf("PostgreSQL: VEXO_TEST_PGHOST not set, skipped\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    // Destroys the last store while qapp still exists. Left to static destruction, it would close
    // its connection and drop its databases after the application object had gone.
    g_store.reset();
    benchmark::Shutdown();
    return 0;
}
