#pragma once
// Table and column names of the agreement (member) customer aggregate: the customer (AgreementCustomer,
// unique AgreementCode), its room price per room level (AgreementRoomPrice) and its rebate applications
// (AgreeReward).

namespace agreementschema {

inline constexpr char kCustomers[] = "AgreementCustomer";
inline constexpr char kRoomPrices[] = "AgreementRoomPrice";
inline constexpr char kRewards[] = "AgreeReward";
// The salesmen whom the customers, the teams and the commission claims name.
inline constexpr char kSalesMen[] = "SalesMember";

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

// The rebate application columns (TAgreeReward); RewardStyle came with a later version of the table.
namespace rewardcol {
inline constexpr char djlsh[] = "djlsh";
inline constexpr char RoomNum[] = "RoomNum";
inline constexpr char Tuandui_id[] = "Tuandui_id";
inline constexpr char JDDX[] = "JDDX";
inline constexpr char AgreementCode[] = "AgreementCode";
inline constexpr char ReturnPoints[] = "ReturnPoints";
inline constexpr char AgreeReward[] = "AgreeReward";
inline constexpr char djTime[] = "djTime";
inline constexpr char djYuan[] = "djYuan";
inline constexpr char AuditState[] = "AuditState";
inline constexpr char RewardStyle[] = "RewardStyle";
inline constexpr char Auditer[] = "Auditer";
inline constexpr char AuditTime[] = "AuditTime";
inline constexpr char strMemo[] = "strMemo";
} // namespace rewardcol

} // namespace agreementschema
