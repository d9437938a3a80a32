#pragma once
// The registration desk's rules without widgets: the window caption of a guest-kind tab, the room counts
// of a team for the team page's status bar and the reception-object dialog's dates. The stays and teams
// the desk shows are opened by hotel/UInHouseDataSets.h.
#include <QDateTime>
#include <QString>

class TRegistrationDesk {
public:
    // "所有旅客" for tab 0, else the guest kind's name.
    static QString FenLeiCaption(int fenLeiTab);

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
