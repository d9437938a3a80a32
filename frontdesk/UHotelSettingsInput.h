#pragma once
// The checks of the hotel settings window's number and time fields, without widgets: a number field is
// read only when it holds a number within its range (an empty field counts as 0); a lone "-" or ".", or
// any other text that is no number, is refused with the message to show, never turned into 0. The
// check-out policy's three times must follow each other through the day.
#include <QString>
#include <QTime>

struct TSettingNumberRange {
    double Min = 0;
    double Max = 0;
};

// Day edits of the policy (days added): 0 … 10.
inline constexpr TSettingNumberRange kPolicyDaysRange{0, 10};
// The free limit of ordinary local calls in yuan: 0 … 10000.
inline constexpr TSettingNumberRange kFreeLimitRange{0, 10000};

// True with `value` set when the text (trimmed) is empty (0) or a number within the range; otherwise false
// with `message` saying what is wrong ("请输入一个数字。" or the range).
bool ParseSettingNumber(const QString &text, TSettingNumberRange range, double &value, QString &message);

// Empty when morning < noon < afternoon (times of day); otherwise the message to show.
QString CheckPolicyTimes(const QTime &morning, const QTime &noon, const QTime &afternoon);

// The morning registration time is at most 11:59:59.
QTime CapMorningTime(const QTime &time);
