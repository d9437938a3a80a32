#pragma once
// Table and column names of the room aggregate: the room settings (FangJianSheZhi), one row per room with
// its state, prices, current stay and reservation mark.

namespace roomschema {

inline constexpr char kRooms[] = "FangJianSheZhi";

namespace col {
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char kfDengJi[] = "kfDengJi";
inline constexpr char RoomState[] = "RoomState";
inline constexpr char BedCnt[] = "BedCnt";
inline constexpr char strMemo[] = "strMemo";
inline constexpr char RoomPrice[] = "RoomPrice";
inline constexpr char HourLimit[] = "HourLimit";
inline constexpr char sdHour[] = "sdHour";
inline constexpr char sdPrice[] = "sdPrice";
inline constexpr char PricePerHour[] = "PricePerHour";
inline constexpr char djlsh[] = "djlsh";
inline constexpr char RentStyle[] = "RentStyle";
inline constexpr char CurJDDX[] = "CurJDDX";
inline constexpr char CurLeaveDate[] = "CurLeaveDate";
inline constexpr char ydNumber[] = "ydNumber";
inline constexpr char BookStyle[] = "BookStyle";
inline constexpr char ydJDDX[] = "ydJDDX";
inline constexpr char ydArriveDate[] = "ydArriveDate";
} // namespace col

} // namespace roomschema
