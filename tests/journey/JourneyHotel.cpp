// The guest-room edition: setting up a hotel in the settings window (rooms added in the room grid, the
// check-out policy applied), back to the board.
#include "tests/journey/JourneyDriver.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UDbCommon.h"

#include <gtest/gtest.h>

using namespace journey;

namespace {

// The room's row as "grade|price" (read on the main thread); empty when there is none.
QString RoomRow(const QString &room)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("room"), room, ftString);
    QStringList rows;
    g_SqlFunc->QueryStrings(QStringLiteral("select RoomNum as r from FangJianSheZhi where RoomNum = :room"),
                            QStringLiteral("r"), rows, p);
    if (rows.isEmpty())
        return QString();
    QStringList prices;
    g_SqlFunc->QueryStrings(QStringLiteral("select RoomPrice as p from FangJianSheZhi where RoomNum = :room"),
                            QStringLiteral("p"), prices, p);
    return rows.first() + QLatin1Char('|') + prices.value(0);
}

} // namespace

TEST(JourneyHotel, SetUpRoomsAndTheCheckOutPolicy)
{
    RunProgram({}, [](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        j.Menu({QStringLiteral("NZhuSuDengJi"), QStringLiteral("N29")});
        j.WaitShown(QStringLiteral("DBGridRoomSet"));
        j.Shot(QStringLiteral("hotel-settings"));

        // A room: 新增, its number typed into the first column, its price into "标准房价/天", 应用.
        const struct {
            const char *room;
            const char *price;
        } rooms[] = {{"8101", "180"}, {"8102", "220"}};
        for (const auto &room : rooms) {
            j.ClickOn(QStringLiteral("tbnNewRoom"));
            j.Type(QString::fromLatin1(room.room));
            // RoomNum, kfDengJi, RoomState, BedCnt, RoomPrice: four cells to the right.
            for (int i = 0; i < 4; ++i)
                j.Key("Tab");
            j.Type(QString::fromLatin1(room.price));
            j.Shot(QStringLiteral("room-typed"));
            j.ClickOn(QStringLiteral("tbnApply"));
            QString box;
            if (j.BoxWithin(500, &box)) {
                std::fprintf(stderr, "journey: applying the room %s: %s\n", room.room, qPrintable(box));
                j.AnswerBox(box);
            }
            const QString expected =
                QString::fromLatin1(room.room) + QLatin1Char('|') + QString::fromLatin1(room.price);
            if (!j.Within([&] { return RoomRow(QString::fromLatin1(room.room)).startsWith(expected); }, 5000))
                j.Fail(QStringLiteral("the room %1 was stored as \"%2\"")
                           .arg(QString::fromLatin1(room.room),
                                j.OnMain([&] { return RoomRow(QString::fromLatin1(room.room)); })));
        }

        // The parameter page: the check-out policy applied.
        j.ClickCell(QStringLiteral("TreeViewSetOpt"), 1, 0);
        j.WaitShown(QStringLiteral("btnApplyCanShu"));
        j.Fill(QStringLiteral("EditShiHuaFreeLimit"), QStringLiteral("0.5"));
        j.Shot(QStringLiteral("policy"));
        j.ClickOn(QStringLiteral("btnApplyCanShu"));
        QString box;
        while (j.BoxWithin(1500, &box))
            j.AnswerBox(box);

        j.ClickOn(QStringLiteral("tbnClose"));
        while (j.BoxWithin(1500, &box))
            j.AnswerBox(box);
        j.WaitGone(QStringLiteral("DBGridRoomSet"));
        j.CheckMainWindow(QStringLiteral("hotel-settings"));
        j.ExitProgram();
    });
}
