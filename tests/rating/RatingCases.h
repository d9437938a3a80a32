/*
 * Each row pairs the inputs of one call with the results expected from it, worked out against the
 * rows of FixtureTables(), so a change of tariff, area, coefficient or user there can change the
 * numbers here. Within a group, rows mostly differ in one input, so that a failure points at one
 * rule. Monday 2024-03-04 at 10:00 is the neutral time: no date, weekday or discounting time band
 * applies, and a billed call gets coefficient 1.0. Rows that test coefficients move the start away
 * from it.
 */
#pragma once
// The table of rating cases: calls with the category, place, stored called number, coefficient and cost
// each must get from the tariff tables of RatingTestData.h (in memory and read back from the database).
#include "tests/rating/RatingTestData.h"

namespace ratingtest {

// A plain aggregate filled by position: adding or reordering a field shifts the meaning of each
// row in kCases. The pointers refer to string literals, so rows can be copied freely.
struct RateCase {
    const char *name;
    // Selects the phone user and so the charging rules: 8001 pays surcharges, 8003 does not (the
    // same 120 s to 021 cost 2.8 and 2.0), and 8002 has jfStyle 2, which ignores the area's delay.
    const char *caller;
    // Digits as dialled, matched by longest prefix: 15312345678 fits both 15 and 153 and must take
    // 153 (0.12, not 0.15). An IP number carries its second leg after the prefix: 17951 costs 0.3
    // + 0.1 = 0.4.
    const char *called;
    // Written in the format At() parses. Both ends of a time band count as inside, and a band wins
    // over the weekday: Sunday 22:30 gives 0.5, not 0.7.
    const char *start;
    // Started units are charged whole: 65 s at 0.8 per 6 s is 11 units, 8.8. With a first period
    // of 180 s, 181 s cost 0.2 + 0.18 = 0.38.
    qint64 seconds;
    // Type 0 leaves the expected kind to the called number; 1, 2 and 3 give kinds 6, 5 and 7,
    // while 4 and the unknown 9 both give 4.
    int callType;
    // When false, coefficient and cost are 0 whatever the tariff says, but an outgoing call still
    // keeps its number's kind.
    bool billed;
    // Becomes the place of an unbilled call; a blank one falls back to 内线电话 for the internal call.
    // Billed calls keep the area's name.
    const char *memo;
    // expected
    int kind;
    // A number without a matching area gets the name of its default row, such as 国内 for
    // 0999123456.
    const char *place;
    // Set only for the direction account, where 95588123456 is stored as 95588.
    const char *storedCalled; // nullptr: the number as dialled
    // Scales the base charge but not the surcharges. A matching row of 1.0 does not end the
    // search: 0311 on a Sunday still gets 0.7.
    double fxs;
    // The same coefficient as percent text, to be changed together with fxs.
    const char *strFxs;
    // Base times coefficient plus surcharges: 120 s to 021 at 22:30 give 2.0 × 0.5 + 0.5 per call
    // + 10% and 5% of the undiscounted 2.0 = 1.8.
    double cost;
};

// Monday 2024-03-04, Sunday 2024-03-03, Tuesday 2024-10-01 (the national-day date coefficient).
inline const RateCase kCases[] = {
    // categories, longest prefix, default rows, unknown tariff codes
    {"international", "8001", "0014155550123", "2024-03-04 10:00:00", 65, 0, true, "", 0, "美利坚合众国", nullptr, 1.0,
     "100%", 8.8},
    {"international other area", "8001", "00442071234567", "2024-03-04 10:00:00", 60, 0, true, "", 0,
     "大不列颠及北爱尔兰联合王国", nullptr, 1.0, "100%", 8.0},
    {"international unknown tariff code takes the built-in default", "8001", "0085212345678", "2024-03-04 10:00:00", 60,
     0, true, "", 0, "中国香港特别行政区", nullptr, 1.0, "100%", 8.0},
    {"international without area takes default row 0", "8001", "0099123456", "2024-03-04 10:00:00", 60, 0, true, "", 0,
     "国际", nullptr, 1.0, "100%", 8.0},
    {"domestic", "8001", "01062345678", "2024-03-04 10:00:00", 120, 0, true, "", 1, "北京市", nullptr, 1.0, "100%",
     0.6},
    {"domestic unknown tariff code takes the built-in default", "8001", "075588886666", "2024-03-04 10:00:00", 60, 0,
     true, "", 1, "广东省深圳市", nullptr, 1.0, "100%", 0.7},
    {"domestic without area takes default row 1", "8001", "0999123456", "2024-03-04 10:00:00", 60, 0, true, "", 1,
     "国内", nullptr, 1.0, "100%", 0.3},
    {"special number, longest prefix 153 over 15", "8001", "15312345678", "2024-03-04 10:00:00", 60, 0, true, "", 2,
     "中国电信", nullptr, 1.0, "100%", 0.12},
    {"special number, prefix 15", "8001", "15012345678", "2024-03-04 10:00:00", 60, 0, true, "", 2, "中国移动", nullptr,
     1.0, "100%", 0.15},
    {"special number unknown tariff code takes the built-in default", "8001", "18612345678", "2024-03-04 10:00:00", 200,
     0, true, "", 2, "中国联通", nullptr, 1.0, "100%", 0.38},
    {"direction account stored under its prefix", "8001", "95588123456", "2024-03-04 10:00:00", 60, 0, true, "", 2,
     "局向帐号", "95588", 1.0, "100%", 0.2},
    {"IP call pays both legs", "8001", "1795101062345678", "2024-03-04 10:00:00", 60, 0, true, "", 3, "IP电话", nullptr,
     1.0, "100%", 0.4},
    {"IP call without second code pays the default second leg", "8001", "1790901062345678", "2024-03-04 10:00:00", 60,
     0, true, "", 3, "IP电话", nullptr, 1.0, "100%", 0.5},
    // first period and units (ordinary call, default row 2: 180 s at 0.2, then 0.18 per 60 s)
    {"first period, 1 s", "8001", "88886666", "2024-03-04 10:00:00", 1, 0, true, "", 4, "市话", nullptr, 1.0, "100%",
     0.2},
    {"first period, 180 s", "8001", "88886666", "2024-03-04 10:00:00", 180, 0, true, "", 4, "市话", nullptr, 1.0,
     "100%", 0.2},
    {"first period, 181 s", "8001", "88886666", "2024-03-04 10:00:00", 181, 0, true, "", 4, "市话", nullptr, 1.0,
     "100%", 0.38},
    {"first period, 240 s", "8001", "88886666", "2024-03-04 10:00:00", 240, 0, true, "", 4, "市话", nullptr, 1.0,
     "100%", 0.38},
    {"first period, 241 s", "8001", "88886666", "2024-03-04 10:00:00", 241, 0, true, "", 4, "市话", nullptr, 1.0,
     "100%", 0.56},
    // coefficients
    {"time band", "8001", "02088889999", "2024-03-04 22:30:00", 60, 0, true, "", 1, "广东省广州市", nullptr, 0.5, "50%",
     0.15},
    {"time band end is inside", "8001", "02088889999", "2024-03-04 23:59:59", 60, 0, true, "", 1, "广东省广州市",
     nullptr, 0.5, "50%", 0.15},
    {"time band start is inside", "8001", "02088889999", "2024-03-04 22:00:00", 60, 0, true, "", 1, "广东省广州市",
     nullptr, 0.5, "50%", 0.15},
    {"a band across midnight never applies", "8001", "031185551234", "2024-03-04 03:00:00", 60, 0, true, "", 1,
     "河北省石家庄市", nullptr, 1.0, "100%", 0.3},
    {"area code 0 does not cover 00 numbers", "8001", "0014155550123", "2024-03-04 22:30:00", 60, 0, true, "", 0,
     "美利坚合众国", nullptr, 1.0, "100%", 8.0},
    {"date coefficient", "8001", "02088889999", "2024-10-01 10:00:00", 60, 0, true, "", 1, "广东省广州市", nullptr, 0.8,
     "80%", 0.24},
    {"weekday coefficient", "8001", "02088889999", "2024-03-03 10:00:00", 60, 0, true, "", 1, "广东省广州市", nullptr,
     0.7, "70%", 0.21},
    {"a coefficient of 1.0 counts as no match", "8001", "031185551234", "2024-03-03 10:00:00", 60, 0, true, "", 1,
     "河北省石家庄市", nullptr, 0.7, "70%", 0.21},
    {"time band comes before weekday", "8001", "02088889999", "2024-03-03 22:30:00", 60, 0, true, "", 1, "广东省广州市",
     nullptr, 0.5, "50%", 0.15},
    // surcharges
    {"surcharges", "8001", "02155556666", "2024-03-04 10:00:00", 120, 0, true, "", 1, "上海市", nullptr, 1.0, "100%",
     2.8},
    {"surcharges on the base before the coefficient", "8001", "02155556666", "2024-03-04 22:30:00", 120, 0, true, "", 1,
     "上海市", nullptr, 0.5, "50%", 1.8},
    {"no surcharges without BeAddFee", "8003", "02155556666", "2024-03-04 10:00:00", 120, 0, true, "", 1, "上海市",
     nullptr, 1.0, "100%", 2.0},
    {"0 s pays only the per-call surcharge", "8001", "02155556666", "2024-03-04 10:00:00", 0, 0, true, "", 1, "上海市",
     nullptr, 1.0, "100%", 0.5},
    // delay billing (area 010 has a delay of 10 s)
    {"delay billing, 9 s", "8001", "01062345678", "2024-03-04 10:00:00", 9, 0, true, "", 1, "北京市", nullptr, 1.0,
     "100%", 0.0},
    {"delay billing, 10 s", "8001", "01062345678", "2024-03-04 10:00:00", 10, 0, true, "", 1, "北京市", nullptr, 1.0,
     "100%", 0.3},
    {"polarity reversal charges from the first second", "8002", "01062345678", "2024-03-04 10:00:00", 9, 0, true, "", 1,
     "北京市", nullptr, 1.0, "100%", 0.3},
    // call types
    {"billed incoming call", "8001", "01062345678", "2024-03-04 10:00:00", 60, 1, true, "外部来话", 6, "北京市",
     nullptr, 1.0, "100%", 0.3},
    {"internal call not billed, empty memo", "8001", "8002", "2024-03-04 10:00:00", 60, 2, false, "  ", 5, "内线电话",
     nullptr, 0.0, "0%", 0.0},
    {"wake-up call not billed", "8001", "8001", "2024-03-04 06:30:00", 30, 3, false, "叫醒服务", 7, "叫醒服务", nullptr,
     0.0, "0%", 0.0},
    {"other call type billed", "8001", "01062345678", "2024-03-04 10:00:00", 60, 4, true, "其它", 4, "北京市", nullptr,
     1.0, "100%", 0.3},
    {"unknown call type billed", "8001", "01062345678", "2024-03-04 10:00:00", 60, 9, true, "?", 4, "北京市", nullptr,
     1.0, "100%", 0.3},
    {"outgoing call not billed keeps the category of its number", "8001", "0014155550123", "2024-03-04 10:00:00", 60, 0,
     false, "免费", 0, "免费", nullptr, 0.0, "0%", 0.0},
};

} // namespace ratingtest
