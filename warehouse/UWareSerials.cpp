/*
 * Draws the goods store's numbers and bill codes from the database. NextWareSerial and
 * LockWareBillCodes both call EnsureCounter first, so that their update finds a row to take.
 * NextBillCode counts the bills between the two moments WareDayBounds gives and then tries codes
 * until one is free; it takes no row itself and relies on LockWareBillCodes having run in the same
 * transaction.
 */
#include "warehouse/UWareSerials.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/USqlDialect.h"

namespace {

struct TSerialSource {
    const char *name;   // the counter row
    const char *table;  // where the numbers are stored
    const char *column; // the numbered column
};

TSerialSource SourceOf(TWareSerial kind)
{
    switch (kind) {
    case TWareSerial::KindId:
        return {"WareKindId", "xfKindSet", "kindId"};
    case TWareSerial::WareId:
        return {"WareId", "xfDetailSet", "WareId"};
    case TWareSerial::HouseId:
        return {"WareHouseId", "WareHouseSet", "HouseId"};
    case TWareSerial::VenderId:
        return {"WareVenderId", "Vender", "VenderId"};
    case TWareSerial::InDjNum:
        break;
    }
    // InDjNum leaves the switch to reach this return, which also gives the function a value on
    // every path.
    return {"WareInDjNum", "WareHouseIn", "djNum"};
}

// Makes sure the counter row exists (a second desk doing the same at once changes nothing).
void EnsureCounter(const TqvSqlParams &p)
{
    // An existing row keeps its LastValue, so calling this before every draw never sets a counter
    // back.
    g_SqlFunc->ExecSql(QStringLiteral("insert into QvSerial (SerialName, LastValue) values (:SerialName, 0) "
                                      "on conflict (SerialName) do nothing"),
                       p);
}

} // namespace

int NextWareSerial(TWareSerial kind)
{
    const TSerialSource source = SourceOf(kind);
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"), QString::fromLatin1(source.name), ftString);
    EnsureCounter(p);
    // One statement takes the counter row, moves it past every stored number and returns the new value.
    const QString greatest = sqldialect::Greatest(dmConnect->Dialect());
    // With LastValue 7 and 12 as the largest stored number the result is 13. If row 13 is then
    // deleted, the counter still holds 13 and the next draw gives 14. An empty table counts as 0,
    // so a new counter starts at 1.
    return g_SqlFunc->QueryInt(QStringLiteral("update QvSerial set LastValue = %1(LastValue, "
                                              "(select coalesce(max(%2), 0) from %3)) + 1 "
                                              "where SerialName = :SerialName returning LastValue")
                                   .arg(greatest, QLatin1String(source.column), QLatin1String(source.table)),
                               p);
}

void LockWareBillCodes(TWareBill kind)
{
    // Without an open transaction the update would be finished at once and the row free again
    // before the bill is stored.
    if (!dmConnect->ADOConnection->ForCurrentThread()->InTransaction())
        throw Exception(QStringLiteral("单号只能在保存单据的事务中分配。"));
    TqvSqlParams p;
    p.Add(QStringLiteral("SerialName"),
          kind == TWareBill::In ? QStringLiteral("WareInBill") : QStringLiteral("WareOutBill"), ftString);
    EnsureCounter(p);
    // The new value is not read back: the update is there to hold the row, and bill codes do not
    // come from it.
    g_SqlFunc->ExecSql(QStringLiteral("update QvSerial set LastValue = LastValue + 1 where SerialName = :SerialName"),
                       p);
}

QString NextBillCode(TWareBill kind, const QDateTime &time)
{
    const bool in = kind == TWareBill::In;
    const QString table = in ? QStringLiteral("WareHouseInBill") : QStringLiteral("WareHouseOutBill");
    const QString code = in ? QStringLiteral("InCode") : QStringLiteral("OutCode");
    const QString stamp = in ? QStringLiteral("djTime") : QStringLiteral("OutTime");
    QDateTime first, next;
    WareDayBounds(time, first, next);
    TqvSqlParams day;
    day.Add(QStringLiteral("fromtime"), first, ftDateTime);
    day.Add(QStringLiteral("totime"), next, ftDateTime);
    int number =
        g_SqlFunc->QueryInt(
            QStringLiteral(" select count(*) from %1 where %2 >= :fromtime and %2 < :totime ").arg(table, stamp), day) +
        1;
    const QDate date = time.date();
    // The count can fall behind the codes after a delete: with 0001 and 0003 stored it is 2, so
    // 0003 is tried, found taken, and 0004 returned.
    for (;; ++number) {
        const QString candidate = QStringLiteral("%1-%2-%3-%4-%5")
                                      .arg(in ? QStringLiteral("RK") : QStringLiteral("CK"))
                                      .arg(date.year(), 4)
                                      .arg(date.month(), 2, 10, QLatin1Char('0'))
                                      .arg(date.day(), 2, 10, QLatin1Char('0'))
                                      .arg(number, 4, 10, QLatin1Char('0'));
        TqvSqlParams p;
        p.Add(QStringLiteral("code"), candidate, ftString);
        if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from %1 where %2 = :code ").arg(table, code), p) == 0)
            return candidate;
    }
}

QDateTime WholeSeconds(const QDateTime &time)
{
    if (!time.isValid() || time.time().msec() == 0)
        return time;
    // The milliseconds are cut off, not rounded: 10:15:30.900 becomes 10:15:30.
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

QDateTime WareServerTime()
{
    return WholeSeconds(dmConnect->GetServerTime());
}

void WareDayBounds(const QDateTime &time, QDateTime &first, QDateTime &next)
{
    first = QDateTime(time.date(), QTime(0, 0));
    next = QDateTime(time.date().addDays(1), QTime(0, 0));
}
