/*
 * Checks and rounds money typed by a clerk. The policy's accuracy type gives the number of
 * decimals, ParseMoneyInput returns either a rounded value or the first error it meets, and
 * MoneyInputMessage turns that error into text for the window.
 */
#include "cashier/UqvMoneyInput.h"

#include "hotel/UqvJzPolicy.h"

#include <QRegularExpression>
#include <cmath>

int MoneyInputDecimals()
{
    switch (g_JzPolicyMgr.GetPolicy().MoneyAccuracyType) {
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        return 2;
    }
}

// The order of checks decides the message: with two decimals, 10000000.123 is reported for its
// decimals, not its size. Value stays 0 on any error, so test Ok() first.
TqvMoneyInput ParseMoneyInput(const QString &text, int decimals, double limit)
{
    TqvMoneyInput r;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        r.Error = TqvMoneyInputError::Empty;
        return r;
    }
    // Both digit groups are optional, so "5." and ".5" pass, but a lone "+" or "." matches too and
    // is caught by the empty-group test below. Exponents and thousands separators do not match.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        r.Error = TqvMoneyInputError::NotNumber;
        return r;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A digit string too long for a double ends here.
    if (!ok || !std::isfinite(v)) {
        r.Error = TqvMoneyInputError::NotNumber;
        return r;
    }
    // Trailing zeros carry no precision: "12.500" is 12.5.
    QString fraction = m.captured(2);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > decimals) {
        r.Error = TqvMoneyInputError::TooManyDecimals;
        return r;
    }
    // The limit itself is allowed, and negative amounts are held to the same size.
    if (std::fabs(v) > limit) {
        r.Error = TqvMoneyInputError::TooLarge;
        return r;
    }
    // Reverses MoneyInputDecimals, from decimals back to accuracy type: 2 to 0, 1 to 1, 0 to 2.
    r.Value = QvRoundMoney(v, decimals == 2 ? 0 : decimals == 1 ? 1 : decimals == 0 ? 2 : 0);
    return r;
}

TqvMoneyInput ParseMoneyInput(const QString &text)
{
    return ParseMoneyInput(text, MoneyInputDecimals());
}

QString MoneyInputMessage(TqvMoneyInputError error, const QString &emptyMessage, int decimals)
{
    switch (error) {
    case TqvMoneyInputError::None:
        return QString();
    case TqvMoneyInputError::Empty:
        return emptyMessage;
    case TqvMoneyInputError::NotNumber:
        return QStringLiteral("请输入正确的金额数字.");
    case TqvMoneyInputError::TooManyDecimals:
        return decimals == 0 ? QStringLiteral("金额只能精确到元，不能有小数.")
                             : QStringLiteral("金额最多只能有 %1 位小数.").arg(decimals);
    case TqvMoneyInputError::TooLarge:
        return QStringLiteral("金额不能超过 10,000,000.");
    }
    return QString();
}

double RoundMoneyInput(double value)
{
    return g_JzPolicyMgr.GetPolicy().RoundMoney(value);
}
