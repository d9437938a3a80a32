#pragma once
// The desk's side of moving a stay into or out of a team: the question, the one model operation, the
// notice and the refresh of the stays the desk shows. The operations themselves (TRoomOption::TurnIntoTeam,
// TurnIntoIndividual) take values and return or throw; the front-desk windows call these.
class TDataSet;
class TRoomOption;
class TTuanDuiInfo;

// Refuses with a notice while the stay has a deposit balance, asks "要将 '<room>'  房间转为团队：'<team>'
// 下的房间吗?", moves the stay (a team that has left is told) and returns whether it moved.
bool AskTurnIntoTeam(TRoomOption &stay, const TTuanDuiInfo &team);
// Reads the stay of the current row, asks "要将 '<room>' 房间转为散客房间吗？", moves it (a failure is shown),
// re-opens the data set on the same row and tells " 转换完毕。  "; false when nothing was moved (an empty data
// set, nobody logged in, the answer no, the stay gone or a failure).
bool AskTurnIntoIndividual(TRoomOption &stay, TDataSet *stays);
