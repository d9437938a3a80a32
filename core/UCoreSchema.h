#pragma once
// Table names the core owns: the administrators (GuanLiYuan) and operators (Users) of the login, the
// departments (BuMenSheZhi) and the list of account sets (QvDBAccount, on the server's maintenance database).

namespace coreschema {

inline constexpr char kAdministrators[] = "GuanLiYuan";
inline constexpr char kOperators[] = "Users";
inline constexpr char kDepartments[] = "BuMenSheZhi";
inline constexpr char kAccountSets[] = "QvDBAccount";

} // namespace coreschema
