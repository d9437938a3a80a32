#include "tests/journey/JourneyHotelData.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UDbCommon.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace journey {

namespace {

template <class Range> void Bind(TqvSqlParams &p, const Range &params)
{
    for (const auto &[name, value] : params) {
        TFieldType type = ftUnknown;
        if (value.typeId() == QMetaType::Double)
            type = ftCurrency;
        else if (value.typeId() == QMetaType::QDateTime)
            type = ftDateTime;
        p.Add(QString::fromLatin1(name), value, type);
    }
}

// A read or a write with its parameters, on the main thread.
template <class F> auto WithParams(TJourney &j, TSqlArgs params, F f)
{
    const std::vector<std::pair<const char *, QVariant>> copy(params.begin(), params.end());
    return j.OnMain([&copy, &f] {
        TqvSqlParams p;
        Bind(p, copy);
        return f(p);
    });
}

void Exec(const QString &sql, TSqlArgs params = {})
{
    TqvSqlParams p;
    Bind(p, params);
    g_SqlFunc->ExecSql(sql, p);
}

void InsertRoom(const QString &room, const QString &grade, double price)
{
    Exec(QStringLiteral("insert into FangJianSheZhi (RoomNum, kfDengJi, RoomState, BedCnt, RoomPrice, HourLimit, "
                        "sdHour, sdPrice, PricePerHour, djlsh, RentStyle, ydNumber, BookStyle) values (:RoomNum, "
                        ":kfDengJi, 0, 2, :RoomPrice, 5, 3, 50, 15, 0, 0, 0, 0)"),
         {{"RoomNum", room}, {"kfDengJi", grade}, {"RoomPrice", price}});
}

} // namespace

void SeedHotel(TJourney &j)
{
    j.WaitShown(QStringLiteral("frmLogin"), 60000);
    j.OnMain([] {
        for (const char *room : kStandardRooms)
            InsertRoom(QString::fromLatin1(room), QStringLiteral("标准间"), kStandardPrice);
        for (const char *room : kDeluxeRooms)
            InsertRoom(QString::fromLatin1(room), QStringLiteral("豪华间"), kDeluxePrice);
        for (const char *style : {"现金", "挂帐"})
            if (g_SqlFunc->QueryInt(QStringLiteral("select count(*) from JzStyle where JzStyle = :s"),
                                    TqvSqlParams().Add(QStringLiteral("s"), QString::fromUtf8(style))) == 0)
                Exec(QStringLiteral("insert into JzStyle (JzStyle, BZeroYingBu) values (:s, :z)"),
                     {{"s", QString::fromUtf8(style)}, {"z", true}});
        const std::pair<const char *, int> deposits[] = {{"现金", 0}, {"退押金", 1}};
        for (const auto &[style, mode] : deposits)
            if (g_SqlFunc->QueryInt(QStringLiteral("select count(*) from YaJinStyle where PayStyle = :s"),
                                    TqvSqlParams().Add(QStringLiteral("s"), QString::fromUtf8(style))) == 0)
                Exec(QStringLiteral("insert into YaJinStyle (PayStyle, YaJinOpMode) values (:s, :m)"),
                     {{"s", QString::fromUtf8(style)}, {"m", mode}});
        return true;
    });
}

int SeedStay(TJourney &j, const QString &room, const QString &guest, int daysAgo)
{
    return j.OnMain([&] {
        // Far above the serial numbers the desk draws in one journey.
        const int djlsh = 90001 + g_SqlFunc->QueryInt(QStringLiteral("select count(*) from RuZhuDengJi"));
        const double price = g_SqlFunc->QueryFloat(QStringLiteral("select RoomPrice from FangJianSheZhi where "
                                                                  "RoomNum = :r"),
                                                   TqvSqlParams().Add(QStringLiteral("r"), room));
        const QString grade = [&] {
            QStringList grades;
            g_SqlFunc->QueryStrings(QStringLiteral("select kfDengJi from FangJianSheZhi where RoomNum = :r"),
                                    QStringLiteral("kfDengJi"), grades, TqvSqlParams().Add(QStringLiteral("r"), room));
            return grades.value(0);
        }();
        QDateTime at = dmConnect->GetServerTime().addDays(-daysAgo);
        at.setTime(QTime(14, 0));
        Exec(QStringLiteral("insert into RuZhuDengJi (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, LvKeName, djTime, "
                            "stdFangJia, FangJia, jzStyle, jzDanWei, djYuan, RentStyle, zsRenShu) values (:djlsh, 0, "
                            "'散客', :RoomNum, :kfDengJi, :LvKeName, :djTime, :FangJia, :FangJia, '现金', '个人', "
                            "'系统管理员', 0, 1)"),
             {{"djlsh", djlsh},
              {"RoomNum", room},
              {"kfDengJi", grade},
              {"LvKeName", guest},
              {"djTime", at},
              {"FangJia", price}});
        Exec(QStringLiteral("update FangJianSheZhi set RoomState = 1, djlsh = :djlsh, CurJDDX = '散客' where RoomNum = "
                            ":r"),
             {{"djlsh", djlsh}, {"r", room}});
        return djlsh;
    });
}

int SqlInt(TJourney &j, const QString &sql, TSqlArgs params)
{
    return WithParams(j, params, [&sql](const TqvSqlParams &p) { return g_SqlFunc->QueryInt(sql, p); });
}

double SqlFloat(TJourney &j, const QString &sql, TSqlArgs params)
{
    return WithParams(j, params, [&sql](const TqvSqlParams &p) { return g_SqlFunc->QueryFloat(sql, p); });
}

QString SqlText(TJourney &j, const QString &sql, TSqlArgs params)
{
    return WithParams(j, params, [&sql](const TqvSqlParams &p) {
        QStringList values;
        g_SqlFunc->QueryStrings(sql, QStringLiteral("v"), values, p);
        return values.value(0);
    });
}

} // namespace journey
