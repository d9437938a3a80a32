#pragma once
// What the room-status board decides without widgets: the captions and filters of its state tabs, the
// statement of the board query, the enabled states of its pop-up menu by room state, the counts of its
// status bar with the occupancy rate, the panel counts of its grid, the hint of a room panel and the state
// change of a free room.
//
//     TFangTaiQuery q = BuildFangTaiQuery(stateTab, levelTab, levelCaption);   // q.Sql, q.Level
//     TFangTaiMenuStates m = FangTaiMenuStates(room);                            // m.SetState, m.DengJi …
//     TFangTaiCounts c = LoadFangTaiCounts();  FormatOccupancy(c);               // "07.50%"
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class TFangJianInfo;

// The captions of the nine state tabs, in tab order: "所有客房", "空房", "在住房间", "在住散客", "在住团队",
// "待清洁房", "自用房", "维修房", "预定房".
const QStringList &FangTaiTabNames();
constexpr int kFangTaiTabCount = 9;

// The board query of a state tab (an index outside 0..8 counts as 0) and a level tab (0: every room with a
// level; above 0: the rooms of the level `levelCaption`, bound as the parameter :kfDengJi).
struct TFangTaiQuery {
    QString Sql;
    bool HasLevel = false;
    QString Level; // the value of :kfDengJi when HasLevel
    int StateTab = 0;
};
TFangTaiQuery BuildFangTaiQuery(int stateTab, int levelTab, const QString &levelCaption);

// The caption of level tab 0 while the state tab `stateTab` is selected.
QString FangTaiLevelTabZeroCaption(int stateTab);

// The enabled states of the board's pop-up items for a room.
struct TFangTaiMenuStates {
    bool SetState = false;    // "设置房态": the room is not occupied
    bool DengJi = false;      // "旅客登记": the room is vacant
    bool XiaoFei = false;     // "旅客消费": occupied
    bool JieZhang = false;    // "旅客结帐": occupied
    bool RoomInfo = false;    // "房间信息": occupied
    bool LvKeXinXi = false;   // "旅客信息": occupied
    bool TuanDuiInfo = false; // "团队信息": a team room
    bool PhoneSrv = true;     // "电话服务": always (present only with call billing or the billing box)
    bool FindGuest = true;    // "查找旅客": always
};
TFangTaiMenuStates FangTaiMenuStates(const TFangJianInfo &room);

// The room counts of the board's status bar.
struct TFangTaiCounts {
    int Empty = 0, SanKe = 0, TuanDui = 0, Repair = 0, ZiYong = 0, WaitClean = 0;
    int BookNoLock = 0, BookLock = 0;
    int InHouse() const { return SanKe + TuanDui; }
    int All() const { return Empty + InHouse() + ZiYong + WaitClean + Repair; }
    int Booked() const { return BookNoLock + BookLock; }
};
// The status bar's eight counts, read with one query on FangJianSheZhi.
TFangTaiCounts LoadFangTaiCounts();
// The decimal count when above 0, otherwise an empty text.
QString FormatRoomCount(int count);
// In-house / all rooms x 100 as "##00.00%" ("07.50%", "100.00%"); "00.00%" without rooms.
QString FormatOccupancy(const TFangTaiCounts &counts);

// The grid's panel counts for its client size: width / 76 columns and height / 67 rows, each 1..100.
QSize FangTaiGridSize(int width, int height);
constexpr int kFangTaiPanelWidth = 76;
constexpr int kFangTaiPanelHeight = 67;

// The HTML hint of a room panel: the occupant and the reservation; empty for a room that is neither
// occupied nor reserved. Every stored text is escaped.
QString BuildFangTaiHint(const TFangJianInfo &room);

// The allowed states of a state change from the board: vacant, repair, own use, waiting for cleaning.
QSet<int> BoardSettableStates();
