// The work tables of the master-detail reports (by reception object, settlement unit and settlement method)
// over a small house whose figures are counted by hand below:
//   in house:     stay 1 (individual, room 101, 公司A, zs 100, dh 10, deposit 50)
//                 stay 2 (individual, room 102, 个人,  zs 200)
//                 stay 3 (team 7 "会议团", room 201, zs 150)
//   checked out:  stay 4 (team 7, room 202, 公司A, zs 80, 2024-06-10)
//                 stay 5 (individual, room 103, 公司A, zs 60, dh 5, 2024-06-10)
//                 stay 6 (individual, room 104, 公司A, zs 70, 2024-05-01: outside the period)
#include "core/UTmpTableMgr.h"
#include "hotel/UMasterDetailStat.h"
#include "hotel/USQLOption.h"
#include "hotel/UStayDbHelpers.h"
#include "tests/hotel/StayDbFixture.h"

class MasterDetailStat : public StayDbTest {
protected:
    struct Row {
        int djlsh;
        int team;
        const char *room;
        const char *danWei;
        double zsFei, dhFei = 0;
        const char *jzTime = nullptr;
    };
    void Stay(const Row &r, const char *table)
    {
        TqvSqlParams p;
        p.Add("djlsh", r.djlsh, ftInteger).Add("t", r.team, ftInteger).Add("room", QString::fromLatin1(r.room));
        p.Add("dw", QString::fromUtf8(r.danWei)).Add("zs", r.zsFei, ftCurrency).Add("dh", r.dhFei, ftCurrency);
        p.Add("jm", r.zsFei + r.dhFei, ftCurrency).Add("dj", At("2024-06-09 14:00:00"), ftDateTime);
        p.Add("jz", r.jzTime ? QVariant(At(r.jzTime)) : QVariant(), ftDateTime);
        p.Add("jddx", r.team ? QStringLiteral("会议团") : QStringLiteral("散客"));
        Exec(QStringLiteral("insert into %1 (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, djTime, jzTime, zsFei, dhFei, "
                            "hfFei, qtFei, jzMoney, YingBu, jzStyle, jzDanWei, GuestState) values (:djlsh, :t, :jddx, "
                            ":room, '标准间', :dj, :jz, :zs, :dh, 0, 0, :jm, :jm, '现金', :dw, 0)")
                 .arg(QLatin1String(table)),
             p);
    }
    void SeedHouse()
    {
        SetPolicy(0);
        InsertTeam(7, QStringLiteral("会议团"));
        InsertTeam(7, QStringLiteral("会议团"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
        Stay({1, 0, "101", "公司A", 100, 10}, "RuZhuDengJi");
        Stay({2, 0, "102", "个人", 200}, "RuZhuDengJi");
        Stay({3, 7, "201", "团队", 150}, "RuZhuDengJi");
        Stay({4, 7, "202", "公司A", 80, 0, "2024-06-10 11:00:00"}, "LvKeJieZhangJiLu");
        Stay({5, 0, "103", "公司A", 60, 5, "2024-06-10 12:00:00"}, "LvKeJieZhangJiLu");
        Stay({6, 0, "104", "公司A", 70, 0, "2024-05-01 12:00:00"}, "LvKeJieZhangJiLu");
        InsertDeposit(1, 50);
        Exec("update RuZhuDengJi set YaJin = 50 where djlsh = 1");
    }
    static TSQLOption June10()
    {
        TSQLOption option;
        option.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2");
        option.FromTime = At("2024-06-10 00:00:00");
        option.ToTime = At("2024-06-10 23:59:59");
        return option;
    }
    double Cell(const QString &table, const char *column, const QString &where)
    {
        return Float(QStringLiteral("select %1 from %2 where %3").arg(QLatin1String(column), table, where));
    }
    QString Text(const QString &table, const char *column, const QString &where)
    {
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(QStringLiteral("select %1 from %2 where %3").arg(QLatin1String(column), table, where));
        q->Open();
        return q->IsEmpty() ? QStringLiteral("<none>") : q->Fields()[0]->AsString();
    }
    QList<int> Ints(const QString &sql)
    {
        QList<int> values;
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(sql);
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            values << q->Fields()[0]->AsInteger();
        return values;
    }
    TTmpTableMgr tables;
};

TEST_P(MasterDetailStat, InHouseReceptionObjects)
{
    SeedHouse();
    QString master, detail;
    GetJDDXMasterTableName(tables, master);
    GetCheckedOutTmpTableName(tables, detail);
    BuildInHouseJDDXMaster(master);
    EXPECT_EQ(Ints("select Tuandui_id from " + master + " order by Tuandui_id"), (QList<int>{0, 7}));
    // The individual guests: the stays' own columns summed.
    const QString individuals = QStringLiteral("Tuandui_id = 0");
    EXPECT_EQ(Text(master, "JDDX", individuals), QStringLiteral("散客"));
    EXPECT_DOUBLE_EQ(Cell(master, "zsFei", individuals), 300.0);
    EXPECT_DOUBLE_EQ(Cell(master, "dhFei", individuals), 10.0);
    EXPECT_DOUBLE_EQ(Cell(master, "jzMoney", individuals), 310.0);
    EXPECT_DOUBLE_EQ(Cell(master, "YaJin", individuals), 50.0);
    EXPECT_DOUBLE_EQ(Cell(master, "YingBu", individuals), 260.0);
    EXPECT_DOUBLE_EQ(Cell(master, "LeftYaJin", individuals), -260.0);
    EXPECT_DOUBLE_EQ(Cell(master, "RoomCnt", individuals), 0.0);
    // The team: its rooms in house and checked out, its totals over both.
    const QString team = QStringLiteral("Tuandui_id = 7");
    EXPECT_EQ(Text(master, "JDDX", team), QStringLiteral("会议团"));
    EXPECT_DOUBLE_EQ(Cell(master, "RoomCnt", team), 2.0);
    EXPECT_DOUBLE_EQ(Cell(master, "jzCnt", team), 1.0);
    EXPECT_DOUBLE_EQ(Cell(master, "wjzCnt", team), 1.0);
    EXPECT_DOUBLE_EQ(Cell(master, "zsFei", team), 230.0);
    EXPECT_DOUBLE_EQ(Cell(master, "LeftYaJin", team), -Cell(master, "YingBu", team));

    FillJDDXDetail(0, June10(), master, detail);
    EXPECT_EQ(Ints("select djlsh from " + detail + " order by djlsh"), (QList<int>{1, 2, 3, 4}));
    // The team's checked-out room is listed too, marked checked out; the in-house stays keep their state.
    EXPECT_EQ(Ints("select GuestState from " + detail + " order by djlsh"), (QList<int>{0, 0, 0, 1}));
}

TEST_P(MasterDetailStat, CheckedOutUnderTheCondition)
{
    SeedHouse();
    QString master, detail;
    GetJDDXMasterTableName(tables, master);
    GetCheckedOutTmpTableName(tables, detail);
    BuildCheckedOutJDDXMaster(June10(), master);
    EXPECT_EQ(Ints("select Tuandui_id from " + master + " order by Tuandui_id"), (QList<int>{0, 7}));
    EXPECT_DOUBLE_EQ(Cell(master, "zsFei", "Tuandui_id = 0"), 60.0); // stay 6 is outside the period
    EXPECT_DOUBLE_EQ(Cell(master, "jzMoney", "Tuandui_id = 0"), 65.0);
    EXPECT_DOUBLE_EQ(Cell(master, "zsFei", "Tuandui_id = 7"), 230.0); // the whole team
    FillJDDXDetail(1, June10(), master, detail);
    EXPECT_EQ(Ints("select djlsh from " + detail + " order by djlsh"), (QList<int>{3, 4, 5}));
    EXPECT_EQ(Ints("select GuestState from LvKeJieZhangJiLu order by djlsh"), (QList<int>{1, 1, 0}));
}

TEST_P(MasterDetailStat, BySettlementUnitAndMethod)
{
    SeedHouse();
    QString table;
    GetJzDanWeiOrStyleTableName(tables, table);
    const double before = Float("select sum(zsFei) from RuZhuDengJi");
    BuildJzDanWeiMaster(0, June10(), {QStringLiteral(" 公司A ")}, table);
    EXPECT_EQ(Ints("select djlsh from " + table + " order by Id"), (QList<int>{1}));
    EXPECT_EQ(Text(table, "RoomNum", "djlsh = 1"), QStringLiteral("101"));
    // Recomputed without saving: the stays are as they were.
    EXPECT_DOUBLE_EQ(Float("select sum(zsFei) from RuZhuDengJi"), before);

    Exec("delete from " + table);
    // Checked out, a team is listed under every unit one of its stays under the condition carries.
    BuildJzDanWeiMaster(1, June10(), {QStringLiteral("公司A")}, table);
    EXPECT_EQ(Ints("select djlsh from " + table + " order by Id"), (QList<int>{5, 0}));
    EXPECT_DOUBLE_EQ(Cell(table, "Tuandui_id", "djlsh = 0"), 7.0);
    EXPECT_DOUBLE_EQ(Cell(table, "RoomCnt", "djlsh = 0"), 2.0);
    EXPECT_DOUBLE_EQ(Cell(table, "wjzCnt", "djlsh = 0"), 1.0);
    EXPECT_DOUBLE_EQ(Cell(table, "jzCnt", "djlsh = 0"), 1.0);
    EXPECT_DOUBLE_EQ(Cell(table, "LeftYaJin", "djlsh = 0"), -Cell(table, "YingBu", "djlsh = 0"));

    Exec("delete from " + table);
    // In house, a team is listed under its own team row's method.
    BuildJzStyleMaster(0, June10(), {QStringLiteral("现金")}, table);
    EXPECT_EQ(Ints("select Tuandui_id from " + table + " order by Id"), (QList<int>{0, 0, 7}));
}

TEST_P(MasterDetailStat, EmptyListsModesAndMissingTeams)
{
    SeedHouse();
    QString table, master;
    GetJzDanWeiOrStyleTableName(tables, table);
    BuildJzStyleMaster(2, June10(), {}, table); // an empty list writes nothing, whatever the mode
    EXPECT_EQ(Int("select count(*) from " + table), 0);
    EXPECT_EQ(Failure([&] { BuildJzStyleMaster(2, June10(), {QStringLiteral("现金")}, table); }),
              QStringLiteral("未指定旅客状态..."));

    // A team number without a team row shows its own stays, never the team loaded before it.
    Stay({8, 9, "301", "个人", 40}, "RuZhuDengJi");
    GetJDDXMasterTableName(tables, master);
    BuildInHouseJDDXMaster(master);
    EXPECT_EQ(Text(master, "JDDX", "Tuandui_id = 9"), QString());
    EXPECT_DOUBLE_EQ(Cell(master, "zsFei", "Tuandui_id = 9"), 40.0);
}

TEST_P(MasterDetailStat, NoGuestsNoRows)
{
    QString master, detail;
    GetJDDXMasterTableName(tables, master);
    GetCheckedOutTmpTableName(tables, detail);
    BuildInHouseJDDXMaster(master);
    FillJDDXDetail(0, TSQLOption(), master, detail);
    EXPECT_EQ(Int("select count(*) from " + master), 0);
    EXPECT_EQ(Int("select count(*) from " + detail), 0);
}

VEXO_HOTEL_DB_SUITE(MasterDetailStat);
