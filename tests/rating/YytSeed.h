#pragma once
// Hand-counted business-hall records around a day shift (08:00 to 20:00 of 2024-03-04) and the night
// shift after it (20:00 to 08:00 of the next morning), by two operators on two pay phones:
//
//   LSH  operator  phone  start                 money
//    1   张三      8801   2024-03-04 07:59:59   1.00   before the day shift
//    2   张三      8801   2024-03-04 08:00:00   0.50   day shift, first second
//    3   李四      8802   2024-03-04 12:00:00   2.25   day shift
//    4   张三      8802   2024-03-04 20:00:00   1.20   last second of the day shift, first of the night
//    5   李四      8801   2024-03-04 23:30:00   3.40   night
//    6   张三      8801   2024-03-05 07:00:00   0.80   night, next morning
//    7   张三      8801   2024-03-05 08:00:01   5.00   after the night shift
#include "tests/rating/RatingTestData.h"

#include "core/Uqvsqlfunc.h"
#include "platform/db/UDbCommon.h"

namespace yytseed {

struct TRecord {
    int lsh;
    const char *czy, *phone, *start;
    double money;
};

inline const TRecord kRecords[] = {
    {1, "张三", "8801", "2024-03-04 07:59:59", 1.00}, {2, "张三", "8801", "2024-03-04 08:00:00", 0.50},
    {3, "李四", "8802", "2024-03-04 12:00:00", 2.25}, {4, "张三", "8802", "2024-03-04 20:00:00", 1.20},
    {5, "李四", "8801", "2024-03-04 23:30:00", 3.40}, {6, "张三", "8801", "2024-03-05 07:00:00", 0.80},
    {7, "张三", "8801", "2024-03-05 08:00:01", 5.00}};

// The records, and the two operators in Users (the statistics window lists them).
inline void Seed()
{
    for (const TRecord &r : kRecords) {
        TqvSqlParams p;
        p.Add("LSH", r.lsh, ftInteger).Add("CZY", QString::fromUtf8(r.czy)).Add("PhoneNum", QLatin1String(r.phone));
        p.Add("UserName", QStringLiteral("营业厅") + QLatin1String(r.phone));
        p.Add("start", ratingtest::At(QString::fromLatin1(r.start)), ftDateTime).Add("money", r.money, ftFloat);
        g_SqlFunc->ExecSql("insert into YinYeTingHD (LSH, CZY, PhoneNum, UserName, callNum, callPlace, startDateTime, "
                           "Duration, coefficient, callMoney) values (:LSH, :CZY, :PhoneNum, :UserName, '01062345678', "
                           "'北京市', :start, '00:01:05', '100%', :money)",
                           p);
    }
    for (const char *name : {"张三", "李四"}) {
        TqvSqlParams p;
        p.Add("strName", QString::fromUtf8(name));
        g_SqlFunc->ExecSql("insert into Users (strName, UserGroup) values (:strName, 'CALLS')", p);
    }
}

} // namespace yytseed
