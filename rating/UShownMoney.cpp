#include "rating/UShownMoney.h"

#include "core/UDisplayFormat.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "platform/db/USqlText.h"

namespace {

// 10^k as an SQLite integer, for an integer expression k from 0 to 15.
QString PowerOfTen(const QString &k)
{
    return QStringLiteral("cast('1' || substr('000000000000000', 1, %1) as integer)").arg(k);
}

// A value's fen, rounded half away from zero, lies on the same side of the half fen for the double x * 100
// as for the 15-digit decimal D of |x| when the fraction of y = |x| * 100 stays 1e-13 * (1 + y) off 0.5: y
// lies within 6e-15 * y of D * 100 (dbfmt::RoundTo decides the same way).
constexpr double kHalfFenMargin = 1e-13;

// SQLite: the fen of |x| as shown, an integer. Away from a half fen, y = |x| * 100 on the double decides:
// (y + 0.5) cut to an integer. Near it the digits decide: printf's 15 significant digits M (an integer) and
// exponent E give D * 100 = M * 10^(E - 12), rounded half up.
QString SqliteShownCents(const QString &x)
{
    const QString a = QStringLiteral("abs(%1)").arg(x);
    const QString y = QStringLiteral("(%1 * 100.0)").arg(a);
    const QString digits = QStringLiteral("printf('%.14e', %1)").arg(a); // d.dddddddddddddde±XX
    const QString m = QStringLiteral("cast(substr(%1, 1, 1) || substr(%1, 3, 14) as integer)").arg(digits);
    const QString e = QStringLiteral("cast(substr(%1, 18) as integer)").arg(digits);
    const QString n2 =
        QStringLiteral("(case when %1 >= 12 then %2 * %3 when %1 < -3 then 0 else (%2 + 5 * %4) / %5 end)")
            .arg(e, m, PowerOfTen(e + QStringLiteral(" - 12")), PowerOfTen(QStringLiteral("11 - ") + e),
                 PowerOfTen(QStringLiteral("12 - ") + e));
    const QString cents = QStringLiteral("(case when abs(%1 - cast(%1 as integer) - 0.5) > %3 * (1 + %1) "
                                         "then cast(%1 + 0.5 as integer) else %2 end)")
                              .arg(y, n2, QString::number(kHalfFenMargin, 'g', 3));
    return QStringLiteral("(case when %1 < 0 then -1 else 1 end * %2)").arg(x, cents);
}

bool OnPostgres()
{
    return dmConnect && dmConnect->Dialect() == TSqlDialect::Postgres;
}

// PostgreSQL: the numeric of a double is its 15 significant digits; round() takes halves away from zero.
QString PostgresShownMoney(const QString &x)
{
    return QStringLiteral("round(cast(%1 as numeric), 2)").arg(x);
}

} // namespace

double ShownMoney(double value)
{
    const double shown = dbfmt::RoundTo(value, 2);
    return shown == 0.0 ? 0.0 : shown; // no "-0.00"
}

double ShownCallMoney(double callMoney)
{
    return ShownMoney(callMoney);
}

void CallMoneyGetText(TField *Sender, QString &Text, bool DisplayText)
{
    if (!DisplayText || !Sender || Sender->IsNull())
        return dispfmt::CurrencyGetText(Sender, Text, DisplayText);
    // The stored charge rounded once, to the fen: not to four places first (0.33495 is 0.33, not 0.3350
    // and then 0.34).
    const double shown = ShownCallMoney(Sender->AsFloat());
    Text = shown == 0.0 ? QString() : dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), shown);
}

QString ShownCallMoneySql(const QString &callMoney)
{
    return OnPostgres() ? PostgresShownMoney(callMoney)
                        : QStringLiteral("(%1 / 100.0)").arg(SqliteShownCents(callMoney));
}

QString ShownCallMoneySumSql(const QString &callMoney)
{
    // SQLite adds whole fen, so that the sum has no error of its own.
    return OnPostgres() ? QStringLiteral("sum(%1)").arg(PostgresShownMoney(callMoney))
                        : QStringLiteral("(sum(%1) / 100.0)").arg(SqliteShownCents(callMoney));
}

double ShownCallMoneyTotal(const QString &sql, const TqvSqlParams *params)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    // The order of the rows does not change their total.
    q.SQL.SetText(QStringLiteral(" select %1 as total from (%2) shown_calls ")
                      .arg(ShownCallMoneySumSql(QStringLiteral("callMoney")),
                           sqltext::WithoutFinalOrderBy(sql, dmConnect->Dialect())));
    if (params)
        AssignSqlParams(&q.Parameters, params->Params());
    q.Open();
    TField *total = q.FieldByName(QStringLiteral("total"));
    const double value = total->IsNull() ? 0.0 : total->AsFloat();
    q.Close();
    return ShownMoney(value);
}
