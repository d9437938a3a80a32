#pragma once
// The registration desk's rules without widgets: the text of the in-house stay query behind each of its
// grids (individual guests, the rooms of the current team, all guests by guest kind), the window caption
// of a guest-kind tab, the room counts of a team for the team page's status bar, the team list query, and
// the reception-object dialog's dates.
#include <QDateTime>
#include <QString>

enum class TDeskGrid { SanKe, TuanDuiRooms, FenLei };

class TRegistrationDesk {
public:
    // The stay query of a grid ordered by orderField (a field name of one of the grid's own columns, never
    // operator input); fenLeiTab 0 all guests, 1..3 the guest kind tab - 1 bound as :GuestKind. The team
    // rooms query takes :Tuandui_id from the team list as its master.
    static QString StayQuerySql(TDeskGrid grid, const QString &orderField, int fenLeiTab = 0);
    // "所有旅客" for tab 0, else the guest kind's name.
    static QString FenLeiCaption(int fenLeiTab);
    // The in-house teams of the team page.
    static QString TeamListSql();

    struct TTeamRoomCounts {
        int all = 0;
        int inHouse = 0;
        int checkedOut = 0;
    };
    // The counts of the team page's status bar: in house = the rows shown, checked out from the database.
    static TTeamRoomCounts TeamRoomCounts(int teamId, int inHouseRows);

    // The registration time a modified reception object keeps: its stored time when the picked day is the
    // stored day, else the picked day at 00:00:00.
    static QDateTime KeptRegistrationTime(const QDateTime &stored, const QDate &picked);
};
