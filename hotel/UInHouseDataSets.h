#pragma once
// The in-house stays and teams that the registration desk and the check-in dialog share: the hotel data
// module's dmtolq->tbzhusudengji and dmtolq->tbtuanduihuiyidengji. Each is opened through one function
// here, which sets its statement, its master link, its filter and its parameters; no window sets them.
//
//     OpenInHouseTeams();                                                   // the desk's team list
//     OpenInHouseStays(TInHouseStays::TeamRooms, QStringLiteral("RoomNum")); // the rooms of its current team
//     OpenInHouseStays(TInHouseStays::ByGuestKind, QString(), 1);           // the guests of kind 1
//
// Main thread only; dmConnect's connection.
#include <QString>

// The lists of in-house stays the desk shows.
enum class TInHouseStays {
    Individuals, // the individual guests (Tuandui_id 0)
    TeamRooms,   // the rooms of the current row of the in-house teams, their master
    ByGuestKind, // every guest, or the guests of one kind
};

// The statement of the list ordered by the column (a plain column name; empty or anything else orders by
// djlsh). TeamRooms takes :Tuandui_id from its master; ByGuestKind with oneKind binds :GuestKind.
QString InHouseStaysSql(TInHouseStays list, const QString &orderColumn, bool oneKind = false);
// (Re)opens dmtolq->tbzhusudengji on the list, unfiltered: TeamRooms linked to the in-house teams (and left
// closed while they are closed), the others without a master; ByGuestKind with guestKind 0..2 only the
// guests of that kind, else every guest.
void OpenInHouseStays(TInHouseStays list, const QString &orderColumn, int guestKind = -1);
// The lists of in-house teams.
enum class TInHouseTeams {
    All,     // every in-house team in team-number order (the desk's team list)
    NoneYet, // no row: a new team is appended to it (the reception-object dialog without the desk)
};

// (Re)opens dmtolq->tbtuanduihuiyidengji on the list, unfiltered.
void OpenInHouseTeams(TInHouseTeams list = TInHouseTeams::All);
