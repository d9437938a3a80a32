/*
 * Gives the two tables and their columns one spelling each, so that a mistyped name stops the
 * compiler instead of failing when a statement runs. The constants are inline, so the headers and
 * sources that include them share one object per name, and they are plain char arrays that need a
 * conversion such as QLatin1String before they can join a QString. Columns sit in one nested
 * namespace per table, because some names occur in both.
 */
#pragma once
// Table and column names of the reservation aggregate: the reservation (YuDingInfo, key ydNumber) and its
// reserved rooms (YuDingRoom).

namespace reservationschema {

inline constexpr char kReservations[] = "YuDingInfo";
inline constexpr char kReservedRooms[] = "YuDingRoom";

// The reservation columns (TYuDingInfo).
namespace col {
// The string is what reaches the database and the identifier is what the code uses; a column
// renamed in the database needs only the string changed.
inline constexpr char ydNumber[] = "ydNumber";
inline constexpr char ydTime[] = "ydTime";
inline constexpr char AgreementCode[] = "AgreementCode";
inline constexpr char SalesMan[] = "SalesMan";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char jddxPhone[] = "jddxPhone";
inline constexpr char jddxEmail[] = "jddxEmail";
inline constexpr char ArrivedDate[] = "ArrivedDate";
inline constexpr char LeaveDate[] = "LeaveDate";
inline constexpr char BeLockRoom[] = "BeLockRoom";
inline constexpr char lxDanWei[] = "lxDanWei";
inline constexpr char lxRen[] = "lxRen";
inline constexpr char lxPhone[] = "lxPhone";
inline constexpr char lxEmail[] = "lxEmail";
inline constexpr char RenShu[] = "RenShu";
inline constexpr char ManCount[] = "ManCount";
inline constexpr char WomenCount[] = "WomenCount";
inline constexpr char zsStandard[] = "zsStandard";
inline constexpr char RoomList[] = "RoomList";
inline constexpr char ydStyle[] = "ydStyle";
inline constexpr char FromWhere[] = "FromWhere";
inline constexpr char ToWhere[] = "ToWhere";
inline constexpr char JieDaiRen[] = "JieDaiRen";
inline constexpr char jzDanWei[] = "jzDanWei";
inline constexpr char JieZhangRen[] = "JieZhangRen";
inline constexpr char DengJiYuan[] = "DengJiYuan";
inline constexpr char jzStyle[] = "jzStyle";
inline constexpr char PrePay[] = "PrePay";
inline constexpr char PrePayStyle[] = "PrePayStyle";
inline constexpr char strMemo[] = "strMemo";
} // namespace col

// The reserved-room columns (TYuDingRoom).
namespace roomcol {
// Spelled like the reservation's key, as JDDX, ArrivedDate and LeaveDate also are in both tables;
// a statement that joins the two has to qualify these names with the table.
inline constexpr char ydNumber[] = "ydNumber";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char kfDengJi[] = "kfDengJi";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char ArrivedDate[] = "ArrivedDate";
inline constexpr char LeaveDate[] = "LeaveDate";
inline constexpr char BookStyle[] = "BookStyle";
inline constexpr char CurState[] = "CurState";
inline constexpr char CurJDDX[] = "CurJDDX";
inline constexpr char CurLeaveDate[] = "CurLeaveDate";
} // namespace roomcol

} // namespace reservationschema
