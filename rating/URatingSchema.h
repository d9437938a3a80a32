#pragma once
// Table names of call rating: the phone users (JiXiangPeiZhi, one row per extension), the phone accounts
// (tel_zhanghao), the monthly settlement (YueJieSuan, one row per phone, year and month), the long-distance
// prefix rules (international GjIdList, domestic GnIdList), the restricted prefixes (TeShuHaoMa), the
// dialling parameters (BoHaoCanShu) and the phone groups (groupname, members in groupuser).

namespace ratingschema {

inline constexpr char kPhoneUsers[] = "JiXiangPeiZhi";
inline constexpr char kAccounts[] = "tel_zhanghao";
inline constexpr char kMonthly[] = "YueJieSuan";
inline constexpr char kInternationalPrefixes[] = "GjIdList";
inline constexpr char kDomesticPrefixes[] = "GnIdList";
inline constexpr char kRestrictedPrefixes[] = "TeShuHaoMa";
inline constexpr char kDialParameters[] = "BoHaoCanShu";
inline constexpr char kGroups[] = "groupname";
inline constexpr char kGroupMembers[] = "groupuser";
inline constexpr char kFreeDirections[] = "MianFeiJuXiang"; // the user-defined free directions

} // namespace ratingschema
