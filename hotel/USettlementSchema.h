#pragma once
// Table and column names of the settlement set-up: the settlement styles (JzStyle, unique name) and the
// check-out policy (djjzshezhi, one row).

namespace settlementschema {

inline constexpr char kStyles[] = "JzStyle";
inline constexpr char kPolicy[] = "djjzshezhi";

// The settlement style columns (TJzStyle).
namespace stylecol {
inline constexpr char Id[] = "Id";
inline constexpr char JzStyle[] = "JzStyle";
inline constexpr char BZeroYingBu[] = "BZeroYingBu";
} // namespace stylecol

// The check-out policy columns (TqvJzPolicy); MoneyAccuracyType and BLockPhoneAfterLeave came with a later
// version of the table.
namespace policycol {
inline constexpr char Morning_reg_time[] = "Morning_reg_time";
inline constexpr char Jiesuan_time1[] = "Jiesuan_time1";
inline constexpr char Jiesuan_time2[] = "Jiesuan_time2";
inline constexpr char Morning_day[] = "Morning_day";
inline constexpr char Add_day1[] = "Add_day1";
inline constexpr char Add_day2[] = "Add_day2";
inline constexpr char BDanRiJieZhangAdd[] = "BDanRiJieZhangAdd";
inline constexpr char BGuoLvJuXiang[] = "BGuoLvJuXiang";
inline constexpr char FangTaiAfterJieZhang[] = "FangTaiAfterJieZhang";
inline constexpr char MoneyAccuracyType[] = "MoneyAccuracyType";
inline constexpr char BLockPhoneAfterLeave[] = "BLockPhoneAfterLeave";
} // namespace policycol

} // namespace settlementschema
