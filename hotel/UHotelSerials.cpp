/*
 * Draws serial numbers from one counter row per kind in QvSerial. NextHotelSerial makes sure the
 * row exists, raises it above both its last value and the largest number stored in the tables,
 * then reads it back, all in the caller's transaction. ResetHotelSerial zeroes the counter, which
 * leaves the stored numbers alone to decide the next one.
 */
#include "hotel/UHotelSerials.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/USqlDialect.h"

#include "platform/Exception.h"

namespace {

// The largest number stored in the serial's tables, as an expression of one value.
QString StoredMaxExpr(THotelSerial kind, TSqlDialect dialect)
{
    const QString greatest = sqldialect::Greatest(dialect);
    switch (kind) {
    // Both tables are searched, so a number found only in the second one still counts. The max of
    // an empty table is null, which coalesce turns into 0; the first number is then 1.
    case THotelSerial::Djlsh:
        return QStringLiteral("%1(coalesce((select max(djlsh) from RuZhuDengJi), 0), "
                              "coalesce((select max(djlsh) from LvKeJieZhangJiLu), 0))")
            .arg(greatest);
    case THotelSerial::TeamId:
        return QStringLiteral("%1(coalesce((select max(Tuandui_id) from TuanDuiHuiYiDengJi), 0), "
                              "coalesce((select max(Tuandui_id) from TuanDuiHuiYiJieZhangJiLu), 0))")
            .arg(greatest);
    case THotelSerial::ExpenseNum:
        return QStringLiteral("coalesce((select max(djNum) from DanWeiZhiChu), 0)");
    case THotelSerial::YdNumber:
        break;
    }
    return QStringLiteral("coalesce((select max(ydNumber) from YuDingInfo), 0)");
}

} // namespace

const char *HotelSerialName(THotelSerial kind)
{
    switch (kind) {
    case THotelSerial::Djlsh:
        return "Djlsh";
    case THotelSerial::TeamId:
        return "TeamId";
    case THotelSerial::ExpenseNum:
        return "ExpenseNum";
    case THotelSerial::YdNumber:
        break;
    }
    return "YdNumber";
}

int NextHotelSerial(THotelSerial kind)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    if (!dmConnect->ADOConnection->ForCurrentThread()->InTransaction())
        throw Exception(QStringLiteral("流水号只能在保存记录的事务中分配。"));
    const TSqlDialect dialect = dmConnect->Dialect();
    const QString greatest = sqldialect::Greatest(dialect);
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QString::fromLatin1(HotelSerialName(kind)), ftString);
    // The update below changes nothing when the row is missing, so it is created at 0 on first
    // use; an existing row keeps its value.
    g_SqlFunc->ExecSql(QStringLiteral("insert into QvSerial (SerialName, LastValue) values (:SerialName, 0) "
                                      "on conflict (SerialName) do nothing"),
                       p);
    // The update takes the counter row for the rest of the transaction; a second desk waits here and then
    // continues from the number this one stored.
    g_SqlFunc->ExecSql(QStringLiteral("update QvSerial set LastValue = %1(LastValue, %2) + 1 "
                                      "where SerialName = :SerialName")
                           .arg(greatest, StoredMaxExpr(kind, dialect)),
                       p);
    // Reads the value this transaction has just written. With LastValue 7 and a largest stored
    // number of 12 it is 13; with LastValue 20 and 12 it is 21.
    return g_SqlFunc->QueryInt(QStringLiteral("select LastValue from QvSerial where SerialName = :SerialName"), p);
}

// A counter that has no row yet is left without one, since the next draw creates it at 0 anyway.
void ResetHotelSerial(THotelSerial kind)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QString::fromLatin1(HotelSerialName(kind)), ftString);
    g_SqlFunc->ExecSql(QStringLiteral("update QvSerial set LastValue = 0 where SerialName = :SerialName"), p);
}
