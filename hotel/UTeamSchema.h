/*
 * Holds the names of two team tables and their columns as character arrays fixed at compile time.
 * The record code in hotel/UTuanDuiInfo.cpp takes its table names and its column list from here,
 * so loading, saving and binding agree on one spelling. The arrays are inline, so the sources that
 * include them share one definition.
 */
#pragma once
// Table and column names of the team aggregate: the teams in house (TuanDuiHuiYiDengJi) and checked out
// (TuanDuiHuiYiJieZhangJiLu) share their columns.

namespace teamschema {

// Several SQL texts in the team sources spell these table names out, so renaming a table means
// changing those statements as well as the constant.
inline constexpr char kInHouse[] = "TuanDuiHuiYiDengJi";
inline constexpr char kCheckedOut[] = "TuanDuiHuiYiJieZhangJiLu";

namespace col {
// The team's number, which ties a team row to its rooms, deposits and other charges.
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char AgreementCode[] = "AgreementCode";
inline constexpr char SalesMan[] = "SalesMan";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char djTime[] = "djTime";
inline constexpr char ydNumber[] = "ydNumber";
inline constexpr char jddxPhone[] = "jddxPhone";
inline constexpr char jddxEmail[] = "jddxEmail";
inline constexpr char lxDanWei[] = "lxDanWei";
inline constexpr char lxRen[] = "lxRen";
inline constexpr char lxPhone[] = "lxPhone";
inline constexpr char lxEmail[] = "lxEmail";
inline constexpr char LeaveDate[] = "LeaveDate";
inline constexpr char RenShu[] = "RenShu";
inline constexpr char zsStandard[] = "zsStandard";
inline constexpr char strMemo[] = "strMemo";
inline constexpr char FromWhere[] = "FromWhere";
inline constexpr char ToWhere[] = "ToWhere";
inline constexpr char zsFei[] = "zsFei";
inline constexpr char dhFei[] = "dhFei";
inline constexpr char qtFei[] = "qtFei";
inline constexpr char hfFei[] = "hfFei";
inline constexpr char jzMoney[] = "jzMoney";
inline constexpr char YaJin[] = "YaJin";
inline constexpr char AgreeReward[] = "AgreeReward";
inline constexpr char YingBu[] = "YingBu";
inline constexpr char JieDaiRen[] = "JieDaiRen";
inline constexpr char jzDanWei[] = "jzDanWei";
inline constexpr char jzStyle[] = "jzStyle";
inline constexpr char jzFuZeRen[] = "jzFuZeRen";
} // namespace col

} // namespace teamschema
