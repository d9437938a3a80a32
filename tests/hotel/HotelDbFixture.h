#pragma once
// The fixture of the hotel database tests: the core's start-up (dmConnect on a fresh SQLite program folder,
// "Db/…", or on scratch PostgreSQL databases, "Pg/…"), the guest-room edition, the call-accounting module,
// the hotel module dmtolq, the schema from the table scripts with the hotel upgrade, and a logged-in
// operator; helpers that write rooms and stays straight into the tables.
#include "hotel/UHotelUpgrade.h"
#include "hotel/Udmtolq.h"
#include "hotel/UqvJzPolicy.h"
#include "rating/Udmodule.h"
#include "tests/core/TestDbCoreFixture.h"

#include <QDateTime>

class HotelDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        callModule = std::make_unique<Tdmodule>();
        hotelModule = std::make_unique<Tdmtolq>();
        RegisterHotelUpgrade();
        // The data module registered the call-accounting step, the line above the hotel's.
        UpgradeFreshDatabase(QStringLiteral("hotel,calls"));
        g_JzPolicyMgr.Reset(); // as the hotel step does
        ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    }
    void TearDown() override
    {
        g_JzPolicyMgr.Reset();
        hotelModule.reset();
        callModule.reset();
        UnregisterUpgradeStep(TqvUpgradeStep::Hotel);
        UnregisterUpgradeStep(TqvUpgradeStep::CallAccounting);
        CoreDbTest::TearDown();
    }

    void Exec(const QString &sql, const TqvSqlParams &p) { g_SqlFunc->ExecSql(sql, p); }
    void Exec(const QString &sql) { g_SqlFunc->ExecSql(sql); }
    int Int(const QString &sql) { return g_SqlFunc->QueryInt(sql); }
    double Float(const QString &sql) { return g_SqlFunc->QueryFloat(sql); }
    int Int(const QString &sql, const TqvSqlParams &p) { return g_SqlFunc->QueryInt(sql, p); }
    double Float(const QString &sql, const TqvSqlParams &p) { return g_SqlFunc->QueryFloat(sql, p); }

    static QDateTime At(const char *text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // A room of FangJianSheZhi.
    void InsertRoom(const QString &room, const QString &level = QStringLiteral("标准间"), double price = 180.0,
                    int state = 0)
    {
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString).Add("kfDengJi", level, ftString).Add("RoomPrice", price, ftCurrency);
        p.Add("RoomState", state, ftInteger);
        Exec("insert into FangJianSheZhi (RoomNum, kfDengJi, RoomState, BedCnt, RoomPrice, HourLimit, sdHour, "
             "sdPrice, PricePerHour, djlsh, RentStyle, ydNumber, BookStyle) values (:RoomNum, :kfDengJi, "
             ":RoomState, 2, :RoomPrice, 5, 3, 50, 15, 0, 0, 0, 0)",
             p);
    }

    // A stay row written straight into a stay table ("RuZhuDengJi" in house, "LvKeJieZhangJiLu" checked
    // out); the room's state and current stay are set for an in-house stay.
    struct StayRow {
        int djlsh = 1;
        QString room = QStringLiteral("101");
        int teamId = 0;
        QString jddx = QStringLiteral("散客");
        QString guest = QStringLiteral("张三");
        QDateTime djTime = At("2024-03-01 14:00:00");
        double fangJia = 180.0;
        QString jzStyle = QStringLiteral("现金");
        QString jzDanWei = QStringLiteral("个人");
    };
    void InsertStay(const StayRow &s, const QString &table = QStringLiteral("RuZhuDengJi"))
    {
        TqvSqlParams p;
        p.Add("djlsh", s.djlsh, ftInteger).Add("Tuandui_id", s.teamId, ftInteger).Add("JDDX", s.jddx, ftString);
        p.Add("RoomNum", s.room, ftString).Add("LvKeName", s.guest, ftString).Add("djTime", s.djTime, ftDateTime);
        p.Add("FangJia", s.fangJia, ftCurrency)
            .Add("jzStyle", s.jzStyle, ftString)
            .Add("jzDanWei", s.jzDanWei, ftString);
        Exec(QStringLiteral(
                 "insert into %1 (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, LvKeName, djTime, stdFangJia, "
                 "FangJia, jzStyle, jzDanWei, djYuan) values (:djlsh, :Tuandui_id, :JDDX, :RoomNum, '标准间', "
                 ":LvKeName, :djTime, :FangJia, :FangJia, :jzStyle, :jzDanWei, '系统管理员')")
                 .arg(table),
             p);
        if (table.compare(QStringLiteral("RuZhuDengJi"), Qt::CaseInsensitive) == 0) {
            TqvSqlParams r;
            r.Add("RoomNum", s.room, ftString).Add("djlsh", s.djlsh, ftInteger);
            r.Add("RoomState", s.teamId > 0 ? 2 : 1, ftInteger).Add("CurJDDX", s.jddx, ftString);
            Exec("update FangJianSheZhi set RoomState = :RoomState, djlsh = :djlsh, CurJDDX = :CurJDDX "
                 "where RoomNum = :RoomNum",
                 r);
        }
    }

    // A team row of TuanDuiHuiYiDengJi (or of the checked-out team table).
    void InsertTeam(int teamId, const QString &name, const QString &table = QStringLiteral("TuanDuiHuiYiDengJi"))
    {
        TqvSqlParams p;
        p.Add("Tuandui_id", teamId, ftInteger).Add("JDDX", name, ftString);
        Exec(QStringLiteral("insert into %1 (Tuandui_id, JDDX, jzStyle, jzDanWei) values (:Tuandui_id, :JDDX, "
                            "'现金', '团队')")
                 .arg(table),
             p);
    }

    std::unique_ptr<Tdmodule> callModule;
    std::unique_ptr<Tdmtolq> hotelModule;
};

#define VEXO_HOTEL_DB_SUITE(Suite)                                                                                     \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);                      \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(CoreBackend::Postgres), CoreBackendName)
