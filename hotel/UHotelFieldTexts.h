#pragma once
// The display texts of the hotel's coded fields (rent style, stay length, room state, guest kind, rebate
// and commission states, reservation lock mark) and the helpers that attach them to a field. The records'
// caption setters attach them when their data sets open; the data module (Tdmtolq) offers the same
// handlers as its members. Nothing here needs the data module, so the records never include it:
//     AttachGetText(Req(ds, "RentStyle"), hoteltext::RentStyleGetText);
//     AttachSetText(state, hoteltext::RoomStateSetText);
// The rebate's audit state and style have their handlers beside their names in UAgreeReward.h.
#include <QString>

class TField;

using THotelGetText = void (*)(TField *Sender, QString &Text, bool DisplayText);
using THotelSetText = void (*)(TField *Sender, const QString &Text);

// Attaches a get-text / set-text handler to a field (nothing for a null field).
void AttachGetText(TField *field, THotelGetText handler);
void AttachSetText(TField *field, THotelSetText handler);

namespace hoteltext {

// "全日租" / "钟点房" (display text of a non-empty data set; empty otherwise and for editing).
void RentStyleGetText(TField *Sender, QString &Text, bool DisplayText);
// The number of days or hours followed by the unit of the row's rent style; empty for zero.
void StayDaysGetText(TField *Sender, QString &Text, bool DisplayText);
// The room state's name (display text of a non-empty data set).
void RoomStateGetText(TField *Sender, QString &Text, bool DisplayText);
// Typing does not change a room state: the room-state setter does.
void RoomStateSetText(TField *Sender, const QString &Text);
// The commission state's name; the number itself for editing.
void RewardStateGetText(TField *Sender, QString &Text, bool DisplayText);
// "国内旅客" / "华侨" / "外国旅客", and back (an unknown text stores 0).
void GuestKindGetText(TField *Sender, QString &Text, bool DisplayText);
void GuestKindSetText(TField *Sender, const QString &Text);
// A reserved room's lock: "√" locked (2), "×" not locked (1).
void LockMarkGetText(TField *Sender, QString &Text, bool DisplayText);
// Always empty.
void EmptyGetText(TField *Sender, QString &Text, bool DisplayText);

} // namespace hoteltext
