// bench_board: the room-status board of a hotel of 1,000 rooms in 10 grades with 600 in-house stays (500
// individual, 100 in 10 teams), 40 reserved rooms and rooms in every other state, painted offscreen.
//   LoadAndFirstPaint  — the board built (room states brought up to date, tabs, query, counts) and painted
//   RefreshAfterChange — one room's state changed by hand, then "刷新房态" and the repaint
// The board is driven as an operator drives it: its grid and its refresh button are found by object name.
// Runs on an embedded SQLite database in a temporary program folder, then, when VEXO_TEST_PGHOST is set
// (./test.sh exports it; VEXO_TEST_PGPORT, VEXO_TEST_PGUSER, VEXO_TEST_PGPASSWORD), on scratch PostgreSQL
// databases that are dropped afterwards. Measures only.
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvDbAccountSets.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelUpgrade.h"
#include "hotel/Udmtolq.h"
#include "rating/Udmodule.h"
#include "tests/support/PgAccountSet.h"

#include <QAbstractButton>
#include <QApplication>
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

// Where the scratch databases are made and dropped. main fills the one instance from the
// VEXO_TEST_PG* variables before the Postgres benchmarks are registered; THotel keeps a copy.
struct TPgServer {
    QString host, user, password;
    int port = 5432;
};

// Runs one statement over a short-lived connection to the server's "postgres" database, because a
// database can be neither created nor dropped from a connection to itself. Throws
// std::runtime_error with the driver's text when the connection or the statement fails.
void RunOnServer(const TPgServer &pg, const QString &sql)
{
    const QString name = QStringLiteral("bench_board_admin");
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase below; Qt warns and leaves queries unusable when a connection is removed
        // while still referenced.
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

// The four sizes hang together: kRooms / kGrades gives 100 rooms a grade, and Fill puts 10 rooms
// in each team, so kTeamRooms = 100 needs exactly the 10 teams it inserts.
const int kRooms = 1000;
const int kGrades = 10;
const int kInHouse = 600;
const int kTeamRooms = 100;

// The hotel: rooms 1001 … 1100 (grade 1) … 10001 …; stays in the first 600 rooms of the list.
void Fill()
{
    // Indexed by the grade number 0 to kGrades - 1, so a larger kGrades needs more names here.
    const QStringList grades = {"标准间", "大床房", "双床房",   "单人间", "三人间",
                                "商务间", "豪华间", "行政套房", "家庭房", "总统套房"};
    // One transaction spans all 1,650 inserts (10 teams, 1,000 rooms, 40 reservations, 600 stays);
    // outside one, SQLite would commit each statement on its own.
    TqvTransaction fill;
    for (int t = 1; t <= 10; ++t) {
        TqvSqlParams p;
        p.Add("id", t, ftInteger).Add("JDDX", QStringLiteral("会议团%1").arg(t), ftString);
        g_SqlFunc->ExecSql("insert into TuanDuiHuiYiDengJi (Tuandui_id, JDDX, jzStyle, jzDanWei) values (:id, "
                           ":JDDX, '挂帐', '公司')",
                           p);
    }
    for (int i = 0; i < kRooms; ++i) {
        // Room i = 250 falls in grade 250 / 100 = 2 and gets the number 3 * 1000 + 50 + 1 = 3051.
        const int grade = i / (kRooms / kGrades);
        const QString room = QString::number((grade + 1) * 1000 + i % (kRooms / kGrades) + 1);
        // The position in the list decides the state: 0–99 team stays (2), 100–599 individual
        // stays (1), 600–629 state 3, 630–659 state 4, 660–719 state 5, the remaining 280 state 0.
        // Team rooms go ten to a team: i = 37 belongs to team 1 + 37 / 10 = 4.
        int state = 0, team = 0;
        if (i < kInHouse) {
            team = i < kTeamRooms ? 1 + i / 10 : 0;
            state = team > 0 ? 2 : 1;
        } else if (i < kInHouse + 30) {
            state = 3;
        } else if (i < kInHouse + 60) {
            state = 4;
        } else if (i < kInHouse + 120) {
            state = 5;
        }
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString).Add("kfDengJi", grades[grade], ftString);
        p.Add("RoomState", state, ftInteger).Add("RoomPrice", 150.0 + grade * 40, ftCurrency);
        // The same i + 1 is the djlsh of the stay inserted below and ties room and stay together;
        // 0 marks a room without a stay.
        p.Add("djlsh", i < kInHouse ? i + 1 : 0, ftInteger);
        p.Add("CurJDDX",
              team > 0 ? QStringLiteral("会议团%1").arg(team) : (state == 1 ? QStringLiteral("散客") : QString()),
              ftString);
        // Rooms 720–759 are reserved but keep RoomState 0: only ydNumber and BookStyle set them
        // apart from the other free rooms. i serves as the reservation number, which is never 0
        // here.
        const bool reserved = i >= kInHouse + 120 && i < kInHouse + 160;
        p.Add("ydNumber", reserved ? i : 0, ftInteger).Add("BookStyle", reserved ? 1 + i % 2 : 0, ftInteger);
        g_SqlFunc->ExecSql("insert into FangJianSheZhi (RoomNum, kfDengJi, RoomState, BedCnt, RoomPrice, HourLimit, "
                           "sdHour, sdPrice, PricePerHour, djlsh, RentStyle, CurJDDX, ydNumber, BookStyle, ydJDDX) "
                           "values (:RoomNum, :kfDengJi, :RoomState, 2, :RoomPrice, 5, 3, 50, 15, :djlsh, 0, "
                           ":CurJDDX, :ydNumber, :BookStyle, '预定客人')",
                           p);
        if (reserved) {
            TqvSqlParams r;
            r.Add("ydNumber", i, ftInteger).Add("RoomNum", room, ftString).Add("kfDengJi", grades[grade], ftString);
            g_SqlFunc->ExecSql("insert into YuDingRoom (ydNumber, RoomNum, kfDengJi, JDDX, BookStyle) values "
                               "(:ydNumber, :RoomNum, :kfDengJi, '预定客人', 1)",
                               r);
        }
        // The stay repeats the room's number, grade, price and guest or team name, so both tables
        // agree. Tuandui_id is 0 for an individual guest, and :FangJia fills both stdFangJia and
        // FangJia.
        if (i < kInHouse) {
            TqvSqlParams s;
            s.Add("djlsh", i + 1, ftInteger).Add("Tuandui_id", team, ftInteger);
            s.Add("JDDX", team > 0 ? QStringLiteral("会议团%1").arg(team) : QStringLiteral("散客"), ftString);
            s.Add("RoomNum", room, ftString).Add("kfDengJi", grades[grade], ftString);
            s.Add("LvKeName", QStringLiteral("住客%1").arg(i), ftString);
            s.Add("djTime", QDateTime(QDate(2024, 6, 28), QTime(14, 0)), ftDateTime);
            s.Add("FangJia", 150.0 + grade * 40, ftCurrency);
            g_SqlFunc->ExecSql("insert into RuZhuDengJi (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, LvKeName, djTime, "
                               "stdFangJia, FangJia, jzStyle, jzDanWei, djYuan) values (:djlsh, :Tuandui_id, :JDDX, "
                               ":RoomNum, :kfDengJi, :LvKeName, :djTime, :FangJia, :FangJia, '现金', '个人', '前台')",
                               s);
        }
    }
    fill.Commit();
}

// One database with the program's modules on it, the hotel filled.
class THotel {
public:
    // A null pg means the embedded SQLite database. The order matters: the folders are named
    // before the application object exists, the server databases are created before the account
    // set points to them, and Fill comes last because it needs the upgraded tables and g_SqlFunc.
    explicit THotel(const TPgServer *pg)
    {
        qputenv("VEXO_HOME", m_home.path().toUtf8());
        qputenv("VEXO_USER_DATA", m_user.path().toUtf8());
        m_app = std::make_unique<TqvVEXOAppMgr>();
        m_app->SetEditionFlag(roGuestRoom);
        if (pg) {
            m_pg = *pg;
            // A random part of 12 hex digits keeps the names of separate runs on one server from
            // colliding.
            m_master = QStringLiteral("bench_board_m_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            m_account = QStringLiteral("bench_board_a_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            RunOnServer(m_pg, QStringLiteral("CREATE DATABASE \"%1\"").arg(m_master));
            RunOnServer(m_pg, QStringLiteral("CREATE DATABASE \"%1\"").arg(m_account));
            m_app->SetEditionFlag(roSqlServer);
            vexotest::UsePgAccountSet(pg->host, pg->port, pg->user, pg->password, m_master, m_account);
        }
        m_dm = std::make_unique<TdmConnect>();
        m_call = std::make_unique<Tdmodule>();
        m_hotel = std::make_unique<Tdmtolq>();
        RegisterHotelUpgrade();
        m_app->UpgradeDatabase(g_DbAccount.DataBaseName, true);
        Fill();
    }
    // Takes everything down in the reverse order of construction, and drops the server databases
    // only after the modules and the application object that used them are gone.
    ~THotel()
    {
        m_hotel.reset();
        m_call.reset();
        m_dm.reset();
        // These globals outlive the hotel; they go back to their defaults so that the next back
        // end does not start with this one's account and login.
        g_DbAccount = TqvDbAccount();
        g_LoginParam = TLoginParam();
        ForgetServerLogin();
        m_app.reset();
        // The name is empty on SQLite, where there is nothing to drop.
        if (!m_account.isEmpty()) {
            try {
                // FORCE makes PostgreSQL end sessions still connected to the database, which would
                // otherwise make the drop fail. An exception must not leave the destructor, so a
                // failure is only printed.
                RunOnServer(m_pg, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_account));
                RunOnServer(m_pg, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_master));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bench_board: %s\n", e.what());
            }
        }
    }

private:
    // Declared first and therefore destroyed last: the folders are deleted after the objects
    // working in them.
    QTemporaryDir m_home, m_user;
    TPgServer m_pg;
    QString m_master, m_account;
    std::unique_ptr<TqvVEXOAppMgr> m_app;
    std::unique_ptr<TdmConnect> m_dm;
    std::unique_ptr<Tdmodule> m_call;
    std::unique_ptr<Tdmtolq> m_hotel;
};

// The board's room grid, found by its object name as the operator sees it.
TDBCtrlGrid *RoomGrid(Tfrmfantai *board)
{
    auto *grid = board->findChild<TDBCtrlGrid *>(QStringLiteral("DBCtrlGridFangTai"));
    if (!grid)
        throw std::runtime_error("the board has no room grid DBCtrlGridFangTai");
    return grid;
}

// grab() renders the board and its child widgets into a pixmap at once, without the window being
// shown; handing the pixmap's key to the benchmark library keeps the result in use.
void PaintBoard(Tfrmfantai *board)
{
    const QPixmap shot = board->grab();
    benchmark::DoNotOptimize(shot.cacheKey());
}

// Each iteration times the construction, sizing and painting of a new board. The panel count
// reported is that of the last iteration.
void LoadAndFirstPaint(benchmark::State &state)
{
    long long panels = 0;
    for (auto _ : state) {
        auto board = std::make_unique<Tfrmfantai>(nullptr);
        board->resize(1280, 800);
        PaintBoard(board.get());
        panels = RoomGrid(board.get())->PaintedPanels();
        // Destroying the board is kept off the clock.
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["panelsPainted"] = static_cast<double>(panels);
    state.counters["rooms"] = kRooms;
}

// The board is built and painted once before the loop, so only the state change, the refresh and
// the repaint are timed.
void RefreshAfterChange(benchmark::State &state)
{
    auto board = std::make_unique<Tfrmfantai>(nullptr);
    board->resize(1280, 800);
    PaintBoard(board.get());
    QAbstractButton *refresh = board->findChild<QAbstractButton *>(QStringLiteral("tbnRefresh"));
    if (!refresh) {
        state.SkipWithError("the board has no button tbnRefresh");
        return;
    }
    QString freeRoom;
    {
        // Takes the first room in state 0, in the grid's own order. The search is repeated on
        // every call because an odd number of iterations leaves the room of the previous call in
        // state 5.
        TDataSet *ds = RoomGrid(board.get())->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("RoomState"))->AsInteger() == 0) {
                freeRoom = ds->FieldByName(QStringLiteral("RoomNum"))->AsString();
                break;
            }
    }
    // Holds the state last written to the room and is passed as the expected old value: the
    // iterations go 0 to 5, 5 to 0, and so on, so each one has a real change to show.
    int shown = 0;
    for (auto _ : state) {
        const int next = shown == 0 ? 5 : 0;
        SetRoomStateIfUnchanged(freeRoom, shown, next);
        shown = next;
        refresh->click(); // "刷新房态"
        PaintBoard(board.get());
    }
    state.counters["rooms"] = kRooms;
}

// The hotel of the running benchmark: built when a benchmark of another back end starts.
std::unique_ptr<THotel> g_hotel;
// Names the back end last asked for, even if its hotel could not be built; UseBackend therefore
// also tests g_hotel.
std::string g_backend;
TPgServer g_pg;

// The library may call a benchmark function several times to settle the iteration count; the hotel
// is kept across those calls and across benchmarks of the same back end. Returns false, with the
// error reported to the library, when the hotel cannot be built.
bool UseBackend(benchmark::State &state, const std::string &backend)
{
    if (g_backend == backend && g_hotel)
        return true;
    // The old hotel must go first: assigning the new one directly would construct it while the old
    // one still held the program's global objects, and the old destructor would then reset the new
    // one's account.
    g_hotel.reset();
    g_backend = backend;
    try {
        g_hotel = std::make_unique<THotel>(backend == "Postgres" ? &g_pg : nullptr);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return false;
    }
    std::printf("%s: %d rooms in %d grades, %d in house\n", backend.c_str(),
                g_SqlFunc->QueryInt("select count(*) from FangJianSheZhi"), kGrades,
                g_SqlFunc->QueryInt("select count(*) from RuZhuDengJi"));
    return true;
}

// The lambdas run later, from RunSpecifiedBenchmarks, so they hold their own copy of the name.
// Registering both benchmarks of a back end together lets them share one hotel.
void Register(const std::string &backend)
{
    benchmark::RegisterBenchmark((backend + "/LoadAndFirstPaint").c_str(), [backend](benchmark::State &state) {
        if (UseBackend(state, backend))
            LoadAndFirstPaint(state);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((backend + "/RefreshAfterChange").c_str(), [backend](benchmark::State &state) {
        if (UseBackend(state, backend))
            RefreshAfterChange(state);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication, which picks its platform plugin on construction; a platform
    // named by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    Register("Sqlite");
    if (!qEnvironmentVariableIsEmpty("VEXO_TEST_PGHOST")) {
        g_pg.host = qEnvironmentVariable("VEXO_TEST_PGHOST");
        // An unset or non-numeric port reads as 0 and falls back to 5432.
        g_pg.port = qEnvironmentVariableIntValue("VEXO_TEST_PGPORT");
        if (g_pg.port == 0)
            g_pg.port = 5432;
        g_pg.user = qEnvironmentVariable("VEXO_TEST_PGUSER", QStringLiteral("postgres"));
        g_pg.password = qEnvironmentVariable("VEXO_TEST_PGPASSWORD");
        Register("Postgres");
    } else {
        std::printf("PostgreSQL: VEXO_TEST_PGHOST not set, skipped\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    // The hotel is released while the QApplication still exists; left to static destruction, it
    // would go after qapp.
    g_hotel.reset();
    benchmark::Shutdown();
    return 0;
}
