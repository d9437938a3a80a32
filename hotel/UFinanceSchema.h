#pragma once
// Table and column names of the money kept outside the stays: the organisation's expenses (DanWeiZhiChu,
// unique djNum) and the shift hand-over of money (MoneyHandOver, one row per item handed over).

namespace financeschema {

inline constexpr char kExpenses[] = "DanWeiZhiChu";
inline constexpr char kHandOvers[] = "MoneyHandOver";

// The expense columns (TDanWeiZhiChu); ModifyYuan and ModifyTime came with a later version of the table.
namespace expensecol {
inline constexpr char djNum[] = "djNum";
inline constexpr char BuMenName[] = "BuMenName";
inline constexpr char Invoicekind[] = "Invoicekind";
inline constexpr char InvoiceNum[] = "InvoiceNum";
inline constexpr char PayItemName[] = "PayItemName";
inline constexpr char PayTime[] = "PayTime";
inline constexpr char PayOutMoney[] = "PayOutMoney";
inline constexpr char Company[] = "Company";
inline constexpr char Payee[] = "Payee";
inline constexpr char ExecuteBy[] = "ExecuteBy";
inline constexpr char PermitBy[] = "PermitBy";
inline constexpr char djTime[] = "djTime";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char StrMemo[] = "StrMemo";
inline constexpr char ModifyYuan[] = "ModifyYuan";
inline constexpr char ModifyTime[] = "ModifyTime";
} // namespace expensecol

// The hand-over columns (TMoneyHandOver).
namespace handovercol {
inline constexpr char HandOverMoney[] = "HandOverMoney";
inline constexpr char MoneyKind[] = "MoneyKind";
inline constexpr char HandOverPerson[] = "HandOverPerson";
inline constexpr char HandOverTime[] = "HandOverTime";
inline constexpr char TakeOverPerson[] = "TakeOverPerson";
inline constexpr char strMemo[] = "strMemo";
} // namespace handovercol

} // namespace financeschema
