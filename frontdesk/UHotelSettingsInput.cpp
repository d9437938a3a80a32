/*
 * Checks typed settings before they are stored. ParseSettingNumber leaves value untouched when it
 * refuses a text, so the caller keeps its former number.
 */
#include "frontdesk/UHotelSettingsInput.h"

#include <cmath>

bool ParseSettingNumber(const QString &text, TSettingNumberRange range, double &value, QString &message)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        message = QStringLiteral("“%1” 不是一个数字，请输入一个数字。").arg(t);
        return false;
    }
    if (v < range.Min || v > range.Max) {
        message = QStringLiteral("请输入 %1 至 %2 之间的数。").arg(range.Min).arg(range.Max);
        return false;
    }
    value = v;
    return true;
}

QString CheckPolicyTimes(const QTime &morning, const QTime &noon, const QTime &afternoon)
{
    // Strict comparison: two equal times are refused too.
    if (!(morning < noon))
        return QStringLiteral("凌晨登记的截止时间必须早于中午结帐时间。");
    if (!(noon < afternoon))
        return QStringLiteral("中午结帐时间必须早于下午结帐时间。");
    return QString();
}

QTime CapMorningTime(const QTime &time)
{
    return time >= QTime(12, 0) ? QTime(11, 59, 59) : time;
}
