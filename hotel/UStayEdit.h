#pragma once
// Saving a registration that a desk edited: the guest-edit dialog read the stay when it opened and the clerk
// changed it; between the two, another desk may have changed the same stay (moved it to another room or into
// a team, edited its registration) or checked it out. The save re-reads the stored stay inside its own
// transaction, compares the registration columns with what the dialog read, and refuses with a message when
// any differs, so another desk's change is never overwritten silently.
//
//     TRoomOption asRead;  asRead.LoadFromDataSet(stays);    // when the dialog opens
//     ...                                                    // the clerk edits `stay`
//     SaveEditedStay(stay, asRead);                          // one transaction; raises EStayChangedMeanwhile
//
// The figures other operations keep up to date while the dialog is open (consumption, deposit, room-change
// and charge totals, the phone settings of the stay) are not the dialog's: the save keeps their stored values.
// The before-post check of the in-house stays data set (ValidateStay) is here too: an edited row goes through
// the same comparison. Main thread only; dmConnect's connection.
#include "platform/Exception.h"

#include <QStringList>

class TDataSet;
class TRoomOption;

// Another desk changed or checked out the stay since the dialog read it.
VEXO_DECLARE_EXCEPTION(EStayChangedMeanwhile, Exception);

// The registration columns (of the stay and its guest) in which `stored` differs from `asRead`; the totals
// and phone settings that other operations maintain are not compared.
QStringList ChangedRegistrationColumns(const TRoomOption &stored, const TRoomOption &asRead);

// In one transaction: locks the in-house row of stay.djlsh, refuses when it is gone ("流水号为%i, 房间号为 %s
// 的旅客可能已经被其他操作员结帐。") or when its registration differs from `asRead` ("流水号为 %i 的旅客信息已经被
// 操作员 %s 修改过，请取消本次操作。", the operator who saved it last), takes the stored totals and phone settings
// into `stay` and rewrites the stay with its room (TRoomOption::Update). Nothing is written on a refusal.
void SaveEditedStay(TRoomOption &stay, const TRoomOption &asRead);

// The before-post check of an edited row of an in-house stays data set: the stored row must still hold the
// registration values the row was read with; otherwise raises as SaveEditedStay (checked out meanwhile, or
// "修改过" with the operator who saved it last), and the post does not take place. Nothing for other states.
void CheckStayRowUnchanged(TDataSet *dataSet);

// BeforePost of the in-house stays data set: CheckStayRowUnchanged, then the serial (not 0, not taken by a new
// row), the room (not empty, not let to another stay for a new row), the registration time (required) and a
// missing departure (the day after the registration).
void ValidateStay(TDataSet *dataSet);
