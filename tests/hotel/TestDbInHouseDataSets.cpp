// The in-house stays and teams the desk and the check-in dialog share, each opened through its one
// function: statement, master link, filter and parameters.
#include "hotel/UInHouseDataSets.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "tests/hotel/HotelDbFixture.h"

namespace {

class InHouseDataSets : public HotelDbTest {
protected:
    // Rooms 101..104: 102 and 101 individual guests (kinds 0 and 1), 103 and 104 of the teams 7 and 8.
    void Seed()
    {
        InsertTeam(7, QStringLiteral("会议团"));
        InsertTeam(8, QStringLiteral("旅游团"));
        const struct {
            int djlsh;
            const char *room;
            int team;
            int kind;
        } stays[] = {{1, "102", 0, 0}, {2, "101", 0, 1}, {3, "103", 7, 0}, {4, "104", 8, 1}};
        for (const auto &s : stays) {
            InsertRoom(QString::fromLatin1(s.room));
            StayRow row;
            row.djlsh = s.djlsh, row.room = QString::fromLatin1(s.room), row.teamId = s.team;
            InsertStay(row);
            TqvSqlParams p;
            p.Add("k", s.kind, ftInteger).Add("n", s.djlsh, ftInteger);
            Exec("update RuZhuDengJi set GuestKind = :k where djlsh = :n", p);
        }
    }

    static QStringList Rooms()
    {
        QStringList rooms;
        TADOQuery *q = dmtolq->tbzhusudengji.get();
        for (q->First(); !q->Eof(); q->Next())
            rooms << q->FieldByName(QStringLiteral("RoomNum"))->AsString();
        return rooms;
    }
};

} // namespace

TEST_P(InHouseDataSets, EachListOpensWithItsStatementMasterAndParameters)
{
    Seed();
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    TADOQuery *teams = dmtolq->tbtuanduihuiyidengji.get();
    const struct {
        TInHouseStays list;
        const char *order;
        int kind;
        QStringList rooms;
    } cases[] = {
        {TInHouseStays::Individuals, "RoomNum", -1, {"101", "102"}},
        {TInHouseStays::Individuals, "djlsh", -1, {"102", "101"}},
        {TInHouseStays::ByGuestKind, "RoomNum", -1, {"101", "102", "103", "104"}},
        {TInHouseStays::ByGuestKind, "RoomNum", 1, {"101", "104"}},
        {TInHouseStays::ByGuestKind, "RoomNum", 0, {"102", "103"}},
        // Anything but a plain column name orders by the registration serial.
        {TInHouseStays::ByGuestKind, "RoomNum; delete from RuZhuDengJi", -1, {"102", "101", "103", "104"}},
        {TInHouseStays::Individuals, "", -1, {"102", "101"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.kind));
        // Whatever a window left on the data set before is set again.
        stays->SetDataSource(dmtolq->dstuanduihuiyidengji.get());
        stays->SetFiltered(true);
        OpenInHouseStays(c.list, QString::fromUtf8(c.order), c.kind);
        ASSERT_TRUE(stays->Active());
        EXPECT_EQ(stays->DataSource(), nullptr);
        EXPECT_FALSE(stays->Filtered());
        EXPECT_EQ(Rooms(), c.rooms);
    }
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi"), 4);

    // The team rooms stay closed while no team list is open, then follow its current row.
    teams->Close();
    OpenInHouseStays(TInHouseStays::TeamRooms, QStringLiteral("RoomNum"));
    EXPECT_FALSE(stays->Active());
    teams->SetFiltered(true);
    OpenInHouseTeams();
    ASSERT_TRUE(teams->Active());
    EXPECT_FALSE(teams->Filtered());
    EXPECT_EQ(teams->RecordCount(), 2);
    EXPECT_EQ(teams->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger(), 7);
    OpenInHouseStays(TInHouseStays::TeamRooms, QStringLiteral("RoomNum"));
    ASSERT_TRUE(stays->Active());
    EXPECT_EQ(stays->DataSource(), dmtolq->dstuanduihuiyidengji.get());
    EXPECT_EQ(Rooms(), QStringList{QStringLiteral("103")});
    teams->Next();
    EXPECT_EQ(Rooms(), QStringList{QStringLiteral("104")});
    stays->Close();

    // The list a new team is appended to holds none of the teams.
    OpenInHouseTeams(TInHouseTeams::NoneYet);
    ASSERT_TRUE(teams->Active());
    EXPECT_TRUE(teams->IsEmpty());
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiDengJi"), 2);
    teams->Close();
}

TEST(InHouseDataSetsSql, TheStatementsNameTheirTableAndParameters)
{
    EXPECT_EQ(InHouseStaysSql(TInHouseStays::Individuals, QStringLiteral("RoomNum")),
              QStringLiteral(" select * from RuZhuDengJi where Tuandui_id = 0 order by RoomNum "));
    EXPECT_TRUE(InHouseStaysSql(TInHouseStays::ByGuestKind, QString(), true).contains(QStringLiteral(":GuestKind")));
    EXPECT_FALSE(InHouseStaysSql(TInHouseStays::ByGuestKind, QString(), false).contains(QStringLiteral("where")));
    EXPECT_TRUE(InHouseStaysSql(TInHouseStays::TeamRooms, QString()).contains(QStringLiteral(":Tuandui_id")));
    EXPECT_TRUE(InHouseStaysSql(TInHouseStays::Individuals, QStringLiteral("a b")).endsWith(QStringLiteral("djlsh ")));
}

VEXO_HOTEL_DB_SUITE(InHouseDataSets);
