#pragma once
// Table and column names of the agreement (member) customer aggregate: the customer (AgreementCustomer,
// unique AgreementCode) and its room price per room level (AgreementRoomPrice).

namespace agreementschema {

inline constexpr char kCustomers[] = "AgreementCustomer";
inline constexpr char kRoomPrices[] = "AgreementRoomPrice";

// The customer columns (TAgreeCustomer).
namespace col {
inline constexpr char AgreementCode[] = "AgreementCode";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char SalesMan[] = "SalesMan";
inline constexpr char jddxPhone[] = "jddxPhone";
inline constexpr char jddxEmail[] = "jddxEmail";
inline constexpr char lxDanWei[] = "lxDanWei";
inline constexpr char lxRen[] = "lxRen";
inline constexpr char lxPhone[] = "lxPhone";
inline constexpr char lxEmail[] = "lxEmail";
inline constexpr char JieDaiRen[] = "JieDaiRen";
inline constexpr char jzDanWei[] = "jzDanWei";
inline constexpr char jzFuZeRen[] = "jzFuZeRen";
inline constexpr char Address[] = "Address";
inline constexpr char strMemo[] = "strMemo";
} // namespace col

// The member price columns (TAgreeRoomPrice).
namespace pricecol {
inline constexpr char AgreementCode[] = "AgreementCode";
inline constexpr char RoomLevel[] = "RoomLevel";
inline constexpr char FangJia[] = "FangJia";
} // namespace pricecol

} // namespace agreementschema
