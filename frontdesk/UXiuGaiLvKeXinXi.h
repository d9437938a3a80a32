#pragma once
// What the check-in and guest-edit dialog decides, without widgets: its modes, the check of the chosen
// room, the style name at a list index and the confirmation's save (the deposit offer, the question, the one
// transaction). The dialog (forms/UfrmXiuGaiLvKeXinXi) fills the stay from its controls and calls these;
// questions and notices go through QvPrompt, so the tests answer them.
#include "core/UqvStringList.h"

#include <QString>

class TDataSet;
class TFangJianInfo;
class TJzStyle;
class TRoomOption;
class TTuanDuiInfo;

// The mode the dialog is opened with (fixed for its life).
enum TXiuGaiLvKeMode {
    xmNewSanKe = 0,     // a new room of an individual guest
    xmNewTuanDui = 1,   // a new room of the team at the current team row
    xmModifySanKe = 2,  // edit an individual guest's registration
    xmModifyTuanDui = 3 // edit a team guest's registration
};

inline bool IsNewStayMode(int mode)
{
    return mode == xmNewSanKe || mode == xmNewTuanDui;
}
inline bool IsTeamStayMode(int mode)
{
    return mode == xmNewTuanDui || mode == xmModifyTuanDui;
}

// The style name at the index, empty for a negative or too large index.
QString JzStyleNameAt(const TqvStrItems<TJzStyle> &styles, int index);

// The dialog keeps the stay beside its row and writes the stay back into the row when a room or a rent style is
// chosen. What the clerk typed into the row through the data-aware fields before that (the paying
// organisation, the settlement style, the expected departure, the guest and the remark) is taken into the
// stay first, so that writing it back keeps what was typed. The stay's own columns (room, prices, rent style,
// times) stay as the stay holds them.
void TakeTypedColumns(TRoomOption &stay, TDataSet *row);

enum class TRoomCheck {
    Passed,
    Failed,
    FailedClearRoom // the clerk declined a reserved room: the dialog empties its room number
};

// The room check of the dialog (in this order): an empty number fails silently; a room missing from the
// room table, and in new modes a room not vacant or locked by a reservation, fail with their warning; a
// reserved room asks; in team modes a team that no longer exists fails; in modify modes a stay checked out
// meanwhile fails naming the operator who checked it out. `room` receives the room as read.
TRoomCheck CheckStayRoom(int mode, const QString &roomNum, TFangJianInfo &room, const TTuanDuiInfo &team,
                         const TRoomOption &stay);

enum class TConfirmResult {
    Saved,      // written in one transaction
    Stopped,    // the clerk answered no / cancel, or lacks the right: nothing written
    ShowDeposit // modify modes: the clerk wants to register a deposit first
};

// The confirmation after the dialog filled the stay (its checks passed): the operator's right of the
// registration (NLvKeDengJi); in modify modes the deposit offer, the stay's deposit and the save over the
// row as read (SaveEditedStay: another desk's change or check-out meanwhile raises EStayChangedMeanwhile);
// in new modes the question "确认安排 %s 房间给 ‘%s’ 吗？" and the check-in through the stays data set's
// pending new row (TRoomOption::AppendToDataSet) in one transaction. Failures raise with their message;
// nothing is written then.
TConfirmResult ConfirmStay(int mode, TRoomOption &stay, const TRoomOption &asRead, TDataSet *stays);
