#pragma once
// A hotel with rooms in every state for the room-status board's tests: three room levels, individual and
// team guests in house, rooms under repair, in own use and waiting for cleaning, reserved rooms with and
// without lock, and a room without a level (never shown on the board).
#include "tests/hotel/HotelDbFixture.h"

#include "hotel/UFangTaiColor.h"
#include "ui/Udmimagelist.h"

#include <QApplication>
#include <QMap>
#include <QPainter>

class BoardDbTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        // The shared image list and the board's default glyphs drawn from it, as the program has them.
        images = std::make_unique<TdmImageList>();
        SetFangTaiGlyphSource([](int index) {
            QImage glyph(16, 16, QImage::Format_ARGB32);
            glyph.fill(Qt::white);
            if (dmImageList && dmImageList->ImageListMenu16) {
                QPainter p(&glyph);
                p.drawImage(0, 0, dmImageList->ImageListMenu16->Image(index));
            }
            return glyph;
        });
        HotelDbTest::SetUp();
    }
    void TearDown() override
    {
        HotelDbTest::TearDown();
        SetFangTaiGlyphSource(nullptr);
        images.reset();
    }
    std::unique_ptr<TdmImageList> images;

    void Reserve(const QString &room, int ydNumber, int bookStyle, const QString &party)
    {
        TqvSqlParams p;
        p.Add("ydNumber", ydNumber, ftInteger).Add("RoomNum", room, ftString).Add("BookStyle", bookStyle, ftInteger);
        p.Add("JDDX", party, ftString).Add("ArrivedDate", At("2024-03-05 12:00:00"), ftDateTime);
        Exec("insert into YuDingRoom (ydNumber, RoomNum, kfDengJi, JDDX, ArrivedDate, BookStyle) values (:ydNumber, "
             ":RoomNum, '标准间', :JDDX, :ArrivedDate, :BookStyle)",
             p);
        Exec("update FangJianSheZhi set ydNumber = :ydNumber, BookStyle = :BookStyle, ydJDDX = :JDDX, ydArriveDate = "
             ":ArrivedDate where RoomNum = :RoomNum",
             p);
    }
    void SetState(const QString &room, int state)
    {
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString).Add("RoomState", state, ftInteger);
        Exec("update FangJianSheZhi set RoomState = :RoomState where RoomNum = :RoomNum", p);
    }
    int StateOf(const QString &room)
    {
        TqvSqlParams p;
        p.Add("RoomNum", room, ftString);
        return Int("select RoomState from FangJianSheZhi where RoomNum = :RoomNum", p);
    }

    // The seeded hotel. States by room:
    //   标准间 101 vacant, 102 individual, 103 team, 104 repair, 105 own use, 106 waiting for cleaning,
    //          107 vacant reserved and locked, 108 vacant
    //   豪华间 201 vacant reserved without lock, 202 individual (reserved too), 203 team, 204 vacant
    //   商务套房 301 vacant, 302 repair
    //   999 (no level) vacant
    void SeedHotel()
    {
        for (const char *r : {"101", "102", "103", "104", "105", "106", "107", "108"})
            InsertRoom(QString::fromLatin1(r), QStringLiteral("标准间"), 180);
        for (const char *r : {"201", "202", "203", "204"})
            InsertRoom(QString::fromLatin1(r), QStringLiteral("豪华间"), 280);
        for (const char *r : {"301", "302"})
            InsertRoom(QString::fromLatin1(r), QStringLiteral("商务套房"), 580);
        InsertRoom(QStringLiteral("999"), QString(), 100);
        InsertTeam(7, QStringLiteral("华东旅游团"));
        StayRow s;
        s.djlsh = 1, s.room = "102", s.guest = QStringLiteral("王建国");
        InsertStay(s);
        s.djlsh = 2, s.room = "103", s.teamId = 7, s.jddx = QStringLiteral("华东旅游团"),
        s.guest = QStringLiteral("李明");
        InsertStay(s);
        s.djlsh = 3, s.room = "202", s.teamId = 0, s.jddx = QStringLiteral("散客"), s.guest = QStringLiteral("赵丽");
        InsertStay(s);
        s.djlsh = 4, s.room = "203", s.teamId = 7, s.jddx = QStringLiteral("华东旅游团"),
        s.guest = QStringLiteral("孙伟");
        InsertStay(s);
        Exec("update FangJianSheZhi set RentStyle = 1 where RoomNum = '202'"); // an hourly stay
        Exec("update FangJianSheZhi set RentStyle = 1 where RoomNum = '101'"); // left over on a vacant room
        SetState("104", 3);
        SetState("105", 4);
        SetState("106", 5);
        SetState("302", 3);
        Reserve("107", 5, 2, QStringLiteral("<b>张</b>先生"));
        Reserve("201", 6, 1, QStringLiteral("海天公司"));
        Reserve("202", 6, 1, QStringLiteral("海天公司"));
    }
};
