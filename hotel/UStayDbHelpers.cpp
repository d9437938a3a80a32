/*
 * Half of these helpers reach the database through dmConnect; the rest compute on values alone. A
 * missing date-time travels as an invalid QDateTime in memory and as NULL in a column or
 * parameter. The date arithmetic first turns it into day zero through OrDayZero, so it still
 * yields a definite number. The money helpers decide whether a settled figure has moved and build
 * the line that tells the clerk so.
 */
#include "hotel/UStayDbHelpers.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "platform/db/UDbFormat.h"

#include <cmath>

namespace hotelstay {

QDateTime ReadDateTime(TField *field)
{
    return field->IsNull() ? QDateTime() : field->AsDateTime();
}

void WriteDateTime(TField *field, const QDateTime &value)
{
    if (value.isValid())
        field->SetAsDateTime(value);
    else
        field->Clear();
}

QVariant DateOrNull(const QDateTime &value)
{
    return IsZeroDate(value) ? QVariant() : QVariant(value);
}

QString MessageOf(const std::exception &e)
{
    // The pointer form of the cast gives null for another exception type instead of throwing, and
    // what() then serves.
    const Exception *ex = dynamic_cast<const Exception *>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

bool ServerBackEnd()
{
    return g_App && g_App->HasRunOpt(roSqlServer);
}

int CallStoredFunction(const QString &procedure, const QString &outName, const QString &inName, int inValue)
{
    // The component is shared between calls, so the previous call's parameters are cleared first,
    // and the result is read before Close.
    TADOStoredProc *sp = dmConnect->AdoStoredProc.get();
    sp->Close();
    sp->SetProcedureName(procedure);
    sp->Parameters.Clear();
    sp->Parameters.CreateParameter(QStringLiteral("@return_value"), ftInteger, pdReturnValue, 0, 0);
    if (!outName.isEmpty())
        sp->Parameters.CreateParameter(outName, ftInteger, pdOutput, 0, 0);
    if (!inName.isEmpty())
        sp->Parameters.CreateParameter(inName, ftInteger, pdInput, 0, inValue);
    sp->ExecProc();
    const int value =
        sp->Parameters.ParamByName(outName.isEmpty() ? QStringLiteral("@return_value") : outName)->AsInteger();
    sp->Close();
    return value;
}

TField *Opt(TDataSet *dataSet, const char *name)
{
    return dataSet->FindField(QLatin1String(name));
}

TField *Req(TDataSet *dataSet, const char *name)
{
    return dataSet->FieldByName(QLatin1String(name));
}

QString Trimmed(TDataSet *dataSet, const char *name)
{
    return Req(dataSet, name)->AsString().trimmed();
}

int ExecSqlRows(const QString &sql, const TParameters *params)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    try {
        TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
        conn->Database();
        const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, conn->Dialect());
        TParameters own;
        // The statement runs on its own list, with one parameter for each name the parser
        // returned; the caller's list only supplies values.
        for (const QString &name : parsed.names)
            own.CreateParameter(name);
        AssignSqlParams(&own, params);
        return conn->Execute(sql, &own);
    } catch (const EFieldTooLong &) {
        throw; // a refusal of what was typed, said plainly: nothing ran
    } catch (const Exception &e) {
        throw EDatabaseError(QStringLiteral("Error occured when executing sql sentence:\r\n") + sql +
                             QStringLiteral("\r\n\r\n") + e.Message());
    }
}

std::unique_ptr<TADOQuery> NewQuery()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
}

QDateTime OrDayZero(const QDateTime &value)
{
    return value.isValid() ? value : QDateTime(dbfmt::DayZero(), QTime(0, 0));
}

bool IsZeroDate(const QDateTime &value)
{
    return !value.isValid() || value <= QDateTime(dbfmt::DayZero(), QTime(0, 0));
}

qint64 CalendarDays(const QDateTime &from, const QDateTime &to)
{
    // Only the dates count: 23:59 to 00:01 the next day is 1 day, and an earlier `to` gives a
    // negative number.
    return OrDayZero(from).date().daysTo(OrDayZero(to).date());
}

qint64 WallMsecs(const QDateTime &from, const QDateTime &to)
{
    const QDateTime a = OrDayZero(from);
    const QDateTime b = OrDayZero(to);
    // Both wall-clock readings are relabelled as UTC, so midnight to midnight is 86,400,000 ms
    // even on a day when the local clock changes.
    return QDateTime(a.date(), a.time(), Qt::UTC).msecsTo(QDateTime(b.date(), b.time(), Qt::UTC));
}

int TimeOfDayMs(const QDateTime &value)
{
    return value.isValid() ? value.time().msecsSinceStartOfDay() : 0;
}

QDateTime DayStart(const QDateTime &value)
{
    return QDateTime(OrDayZero(value).date(), QTime(0, 0, 0));
}

QDateTime DayEnd(const QDateTime &value)
{
    // The last whole second: 23:59:59.500 already lies after it.
    return QDateTime(OrDayZero(value).date(), QTime(23, 59, 59));
}

bool MoneyMoved(double settled, double now)
{
    // 3.0000 against 3.0004 has not moved, against 3.0010 it has. The negated test also reports a
    // NaN as moved.
    return !(std::fabs(settled - now) < 0.0005);
}

QString YuanText(double value)
{
    const QString digits = dbfmt::FormatFloat(QStringLiteral("###,###,###,##0.00"), std::fabs(value));
    // The sign goes before the ￥, and is dropped when the amount rounds to zero: -1234.5 gives
    // "-￥1,234.50", -0.004 gives "￥0.00".
    return (value < 0 && digits != QStringLiteral("0.00") ? QStringLiteral("-") : QString()) + QStringLiteral("￥") +
           digits;
}

QString MovedItemLine(const QString &what, const QString &unit, const TBillItem &settled, const TBillItem &now)
{
    const auto told = [&unit](const TBillItem &item) {
        // A count of 0 is known and shown; only a negative one leaves the money alone.
        return item.count >= 0 ? QStringLiteral("%1 %2，%3").arg(item.count).arg(unit, YuanText(item.money))
                               : YuanText(item.money);
    };
    return QStringLiteral("%1：结算时 %2；现在 %3。").arg(what, told(settled), told(now));
}

} // namespace hotelstay
