#pragma once
// Table and column names of the stay aggregate: the in-house stays (RuZhuDengJi) and the checked-out ones
// (LvKeJieZhangJiLu) share their columns; the guest columns are part of both rows. A stay's room changes,
// consumption items and deposits belong to it, and so do the payments after check-out and the salesmen's
// commission claims.

namespace stayschema {

inline constexpr char kInHouse[] = "RuZhuDengJi";
inline constexpr char kCheckedOut[] = "LvKeJieZhangJiLu";
// Of a checked-out stay only: the server time at which its check-out was written (empty in rows written
// before it was kept). The check-out time jzTime is the time the operator stated, which may be later.
inline constexpr char kCheckOutWritten[] = "jzXieRuTime";

// The stay columns (TRoomOption).
namespace col {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char AgreementCode[] = "AgreementCode";
inline constexpr char SalesMan[] = "SalesMan";
inline constexpr char ydNumber[] = "ydNumber";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char kfDengJi[] = "kfDengJi";
inline constexpr char RentStyle[] = "RentStyle";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char jzYuan[] = "jzYuan";
inline constexpr char jzDanWei[] = "jzDanWei";
inline constexpr char jzStyle[] = "jzStyle";
inline constexpr char bYaJinControl[] = "bYaJinControl";
inline constexpr char DialRight[] = "DialRight";
inline constexpr char djTime[] = "djTime";
inline constexpr char LeaveDate[] = "LeaveDate";
inline constexpr char jzTime[] = "jzTime";
inline constexpr char zsRenShu[] = "zsRenShu";
inline constexpr char stdFangJia[] = "stdFangJia";
inline constexpr char FangJia[] = "FangJia";
inline constexpr char HourLimit[] = "HourLimit";
inline constexpr char sdHour[] = "sdHour";
inline constexpr char sdPrice[] = "sdPrice";
inline constexpr char PricePerHour[] = "PricePerHour";
inline constexpr char zsDays[] = "zsDays";
inline constexpr char zsFei[] = "zsFei";
inline constexpr char dhFei[] = "dhFei";
inline constexpr char hfCiShu[] = "hfCiShu";
inline constexpr char hfFei[] = "hfFei";
inline constexpr char qtFei[] = "qtFei";
inline constexpr char jzMoney[] = "jzMoney";
inline constexpr char YaJin[] = "YaJin";
inline constexpr char LeftYaJin[] = "LeftYaJin";
inline constexpr char YingBu[] = "YingBu";
inline constexpr char drXiaoFei[] = "drXiaoFei";
inline constexpr char drzsFei[] = "drzsFei";
inline constexpr char drdhFei[] = "drdhFei";
inline constexpr char drhfFei[] = "drhfFei";
inline constexpr char drqtFei[] = "drqtFei";
} // namespace col

// The guest columns of a stay row (TGuestInfo).
namespace guestcol {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char GuestKind[] = "GuestKind";
inline constexpr char GuestState[] = "GuestState";
inline constexpr char Nation[] = "Nation";
inline constexpr char zjDept[] = "zjDept";
inline constexpr char zjPeriod[] = "zjPeriod";
inline constexpr char gnAddress[] = "gnAddress";
inline constexpr char LevelOfGuest[] = "LevelOfGuest";
inline constexpr char LvKeName[] = "LvKeName";
inline constexpr char Sex[] = "Sex";
inline constexpr char BirthDay[] = "BirthDay";
inline constexpr char zjMingCheng[] = "zjMingCheng";
inline constexpr char zjNumber[] = "zjNumber";
inline constexpr char Age[] = "Age";
inline constexpr char NativePlace[] = "NativePlace";
inline constexpr char Education[] = "Education";
inline constexpr char Occupation[] = "Occupation";
inline constexpr char FromWhere[] = "FromWhere";
inline constexpr char ToWhere[] = "ToWhere";
inline constexpr char ObjectOfStay[] = "ObjectOfStay";
inline constexpr char rjShiJian[] = "rjShiJian";
inline constexpr char rjDiDian[] = "rjDiDian";
inline constexpr char Nationality[] = "Nationality";
inline constexpr char VisaTypeAndPeriod[] = "VisaTypeAndPeriod";
inline constexpr char ResidencePermit[] = "ResidencePermit";
inline constexpr char Address[] = "Address";
inline constexpr char strMemo[] = "strMemo";
} // namespace guestcol

// A stay's room changes (THuanFangJiLu): one row per move to another room.
inline constexpr char kRoomChanges[] = "HuanFangJiLu";
namespace roomchangecol {
inline constexpr char Id[] = "Id";
inline constexpr char RegNumber[] = "RegNumber";
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char OldRoom[] = "OldRoom";
inline constexpr char OldRentStyle[] = "OldRentStyle";
inline constexpr char OldRegTime[] = "OldRegTime";
inline constexpr char OldFangJia[] = "OldFangJia";
inline constexpr char ZhuSuTS[] = "ZhuSuTS";
inline constexpr char ZhuSuFei[] = "ZhuSuFei";
inline constexpr char DianHuaFei[] = "DianHuaFei";
inline constexpr char HuanFangFei[] = "HuanFangFei";
inline constexpr char NewRoom[] = "NewRoom";
inline constexpr char NewRegTime[] = "NewRegTime";
inline constexpr char HuanFangMemo[] = "HuanFangMemo";
inline constexpr char CaoZuoYuan[] = "CaoZuoYuan";
// The server time at which the change was written (empty in rows written before it was kept); NewRegTime
// is the change time the operator stated.
inline constexpr char XieRuTime[] = "XieRuTime";
} // namespace roomchangecol

// The calls the closed bills hold (ZhangDanHuaDan): one row per call (HdTable and HdId, unique), the stay
// (djlsh) and its bill (HuanFangId: the room change that closed its time in the room it left, 0 for its
// check-out), with the call's room, start and money as billed and the moment the bill closed (UStayCalls.h).
inline constexpr char kBillCalls[] = "ZhangDanHuaDan";
// The times the closed bills covered (ZhangDanShiDuan): one row per piece of a bill's time (djlsh, HuanFangId
// and FromTime, unique), the room, the piece from FromTime to ToTime (both included) and the moment the bill
// closed (UStayCalls.h). Rows with HuanFangId -2 are no bill's: they keep the times a stay was checked out
// before its check-out was undone (from the end of its bill's time to the undo, the moment in XieRuTime).
inline constexpr char kBillTimes[] = "ZhangDanShiDuan";

// A stay's consumption items (TQiTaShouFei).
inline constexpr char kConsumption[] = "QiTaShouFei";
namespace consumptioncol {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char LvKeName[] = "LvKeName";
inline constexpr char KindId[] = "KindId";
inline constexpr char WareKind[] = "WareKind";
inline constexpr char WareId[] = "WareId";
inline constexpr char WareCode[] = "WareCode";
inline constexpr char xfMingCheng[] = "xfMingCheng";
inline constexpr char UnitName[] = "UnitName";
inline constexpr char UnitCount[] = "UnitCount";
inline constexpr char UnitPrice[] = "UnitPrice";
inline constexpr char UnitCost[] = "UnitCost";
inline constexpr char TaxRate[] = "TaxRate";
inline constexpr char Tax[] = "Tax";
inline constexpr char strMemo[] = "strMemo";
inline constexpr char xfDate[] = "xfDate";
inline constexpr char RegTime[] = "RegTime";
inline constexpr char xfMoney[] = "xfMoney";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char RemoteIp[] = "RemoteIp";
inline constexpr char BChongZhang[] = "BChongZhang";
} // namespace consumptioncol

// The deposit movements of a stay or a team (TYaJinOption) and the deposit styles (TYaJinStyle).
inline constexpr char kDeposits[] = "YaJinJiLu";
inline constexpr char kDepositStyles[] = "YaJinStyle";
namespace depositcol {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char YaJin[] = "YaJin";
inline constexpr char PayStyle[] = "PayStyle";
inline constexpr char StyleId[] = "StyleId";
inline constexpr char LvKeName[] = "LvKeName";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char RegTime[] = "RegTime";
} // namespace depositcol
namespace depositstylecol {
inline constexpr char Id[] = "Id";
inline constexpr char PayStyle[] = "PayStyle";
inline constexpr char YaJinOpMode[] = "YaJinOpMode";
} // namespace depositstylecol

// The payments made after check-out for a stay or a team (TFuKuanJiLu); the team column is spelt without
// its underscore here.
inline constexpr char kPayments[] = "FuKuanJiLu";
namespace paymentcol {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char TuanduiId[] = "TuanduiId";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char LvKeName[] = "LvKeName";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char FuKuanTime[] = "FuKuanTime";
inline constexpr char FuKuanStyle[] = "FuKuanStyle";
inline constexpr char FuKuanMoney[] = "FuKuanMoney";
inline constexpr char FuKuanRen[] = "FuKuanRen";
inline constexpr char DengJiTime[] = "DengJiTime";
inline constexpr char CaoZuoYuan[] = "CaoZuoYuan";
} // namespace paymentcol

// The salesmen's commission claims on a stay or a team (TRewardJiLu).
inline constexpr char kRewardClaims[] = "RewardJiLu";
namespace rewardcol {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char Rewarder[] = "Rewarder";
inline constexpr char Reward[] = "Reward";
inline constexpr char djTime[] = "djTime";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char RewardState[] = "RewardState";
inline constexpr char Auditer[] = "Auditer";
inline constexpr char AuditTime[] = "AuditTime";
inline constexpr char strMemo[] = "strMemo";
} // namespace rewardcol

// The guests' photos (TLvKePhoto): one row per stay serial (djlsh) with its picture (Photo).
inline constexpr char kPhotos[] = "LvKePhoto";

} // namespace stayschema
