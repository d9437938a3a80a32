/*
 * Builds the commands for the exchange: it fills phone-service patterns, checks the values that go
 * in and turns a command text into bytes. FillCmdPattern walks a pattern, finds placeholders
 * through the kPlaceholders table, lets CmdValueError judge numbers and texts, and writes each
 * value in the form of the send style. In the byte-value style that form must stay readable for
 * CmdTextToBytes, which cuts a command at blanks and reads every token with IsPlainInteger.
 * Refusals travel as message texts, with an empty text meaning none; CheckCmdValue turns them into
 * exceptions. No state is kept between calls.
 */
#include "capture/format/UCmdOpt.h"

#include "platform/UqvCodePage.h"

#include <QStringList>
#include <array>
#include <cstdio>

namespace {

struct PlaceholderInfo {
    TCmdPlaceholder id;
    const char *text;
    const char *caption; // how a message names the value
};

// In the order in which a pattern is searched at each position.
constexpr std::array<PlaceholderInfo, 7> kPlaceholders{{
    {cpPortNum, "PortNum", "端口号"},
    {cpPhoneNum, "PhoneNum", "电话号码"},
    {cpUserName, "UserName", "用户名称"},
    {cpCallRight, "CallRight", "分机等级"},
    {cpHH, "HH", "叫醒时间（时）"},
    {cpMM, "MM", "叫醒时间（分）"},
    {cpSS, "SS", "叫醒时间（秒）"},
}};

const PlaceholderInfo &Info(TCmdPlaceholder p)
{
    for (const PlaceholderInfo &info : kPlaceholders)
        if (info.id == p)
            return info;
    // Every value of TCmdPlaceholder has a row in the table, so this serves only as a fallback; a
    // new enumerator without a row would silently take the text and caption of PortNum.
    return kPlaceholders[0];
}

QString Caption(TCmdPlaceholder p)
{
    return QString::fromUtf8(Info(p).caption);
}

QString Refused(TCmdPlaceholder p, const QString &shown, const QString &why)
{
    // The three texts go in through one arg call, so a "%1" typed into the shown value is not
    // taken for a marker.
    return QStringLiteral("%1“%2”%3，交换机指令未发送。").arg(Caption(p), shown, why);
}

// "%#02x": "00" for zero, else "0x" and lower-case digits.
QString CHexByte(unsigned value)
{
    char buf[16];
    // The width of 2 counts the prefix, so 5 gives "0x5" and not "0x05". Zero gets no prefix from
    // printf and is padded to "00".
    std::snprintf(buf, sizeof buf, "%#02x", value);
    return QString::fromLatin1(buf);
}

// "0x" and at least two upper-case hexadecimal digits.
QString UpperHex(qint64 value)
{
    // Here the width applies to the digits alone: 7 gives "0x07" and 300 gives "0x12C". Only the
    // digits are raised to upper case, the "x" stays small.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// `value` counts only when the result is true, since a failed conversion may already have
// overwritten it.
bool IsPlainInteger(const QString &token, qint64 &value)
{
    QString t = token;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    // Eighteen characters without the sign keep a decimal number below 10^18, which fits in
    // qint64. After "0x" they leave up to sixteen hexadecimal digits, which can be too large;
    // toLongLong then reports it through `ok`.
    if (t.isEmpty() || t.size() > 18)
        return false;
    bool ok = false;
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        if (digits.isEmpty())
            return false;
        for (QChar c : digits)
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
                return false;
        value = digits.toLongLong(&ok, 16);
    } else {
        for (QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        value = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return false;
    // The sign was cut off before the base was chosen, so it works for both notations: "-0x10"
    // gives -16.
    if (negative)
        value = -value;
    return true;
}

} // namespace

QString CmdPlaceholderText(TCmdPlaceholder placeholder)
{
    return QString::fromLatin1(Info(placeholder).text);
}

QString CmdValueError(TCmdPlaceholder placeholder, qint64 value, int cmdSendStyle)
{
    const QString shown = QString::number(value);
    // Refusing negative numbers first leaves only the upper bounds to the cases below.
    if (value < 0)
        return Refused(placeholder, shown, QStringLiteral("不能为负数"));
    switch (placeholder) {
    case cpPortNum:
        if (value > 0xFFFF)
            return Refused(placeholder, shown, QStringLiteral("超出范围 0～65535"));
        break;
    case cpCallRight:
        // In the byte-value style a larger number would lose its upper bits: 256 is written
        // "0x100", of which CmdTextToBytes keeps the low byte 0. The text style sends the decimal
        // digits, so no limit applies there.
        if (cmdSendStyle == cssHexBytes && value > 0xFF)
            return Refused(placeholder, shown, QStringLiteral("超出范围 0～255"));
        break;
    case cpHH:
        if (value > 23)
            return Refused(placeholder, shown, QStringLiteral("超出范围 0～23"));
        break;
    case cpMM:
    case cpSS:
        if (value > 59)
            return Refused(placeholder, shown, QStringLiteral("超出范围 0～59"));
        break;
    case cpPhoneNum:
    case cpUserName:
        break;
    }
    return QString();
}

QString CmdValueError(TCmdPlaceholder placeholder, const QString &value, int cmdSendStyle, int huanHang)
{
    if (placeholder == cpPhoneNum) {
        if (value.isEmpty())
            return Refused(placeholder, value, QStringLiteral("为空"));
        // Compared with '0' to '9' directly because QChar::isDigit also accepts the digits of
        // other scripts.
        for (QChar c : value)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Refused(placeholder, value, QStringLiteral("只能由数字组成"));
        return QString();
    }
    if (placeholder != cpUserName) {
        // A number given as text.
        qint64 number = 0;
        // IsPlainInteger takes a plus sign and the 0x prefix as well, so both are refused here. A
        // minus sign passes on purpose: "-5" reaches the numeric check, which answers with its own
        // message for negative numbers.
        if (!IsPlainInteger(value, number) || value.startsWith(QLatin1Char('+')) ||
            value.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
            return Refused(placeholder, value, QStringLiteral("不是整数"));
        return CmdValueError(placeholder, number, cmdSendStyle);
    }
    for (QChar c : value) {
        if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control)
            return Refused(placeholder, value, QStringLiteral("含有控制字符"));
        // A blank inside the name would make CmdTextToBytes cut it into separate tokens.
        if (cmdSendStyle == cssHexBytes && c.isSpace())
            return Refused(placeholder, value, QStringLiteral("含有空格"));
    }
    // A character the code page lacks does not survive encoding and decoding, so the comparison
    // finds it without a table of allowed characters.
    const QByteArray bytes = qvcodepage::Encode(value);
    if (qvcodepage::Decode(bytes) != value)
        return Refused(placeholder, value, QStringLiteral("含有交换机无法接收的字符"));
    // The search runs over the encoded bytes, since one character may take several bytes and any
    // of them could equal the separator. A `huanHang` of 0 or outside a byte switches this check
    // off.
    if (huanHang > 0 && huanHang < 256 && bytes.contains(static_cast<char>(huanHang)))
        return Refused(placeholder, value, QStringLiteral("含有话单换行符（%1）").arg(huanHang));
    return QString();
}

void CheckCmdValue(TCmdPlaceholder placeholder, qint64 value, int cmdSendStyle)
{
    const QString error = CmdValueError(placeholder, value, cmdSendStyle);
    if (!error.isEmpty())
        throw ECmdValueError(error);
}

void CheckCmdValue(TCmdPlaceholder placeholder, const QString &value, int cmdSendStyle, int huanHang)
{
    const QString error = CmdValueError(placeholder, value, cmdSendStyle, huanHang);
    if (!error.isEmpty())
        throw ECmdValueError(error);
}

QString FillCmdPattern(const QString &pattern, const TCmdPatternValues &values, int cmdSendStyle, int huanHang,
                       QString *error)
{
    if (error)
        error->clear();
    if (pattern.isEmpty())
        return QString();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    // Tested before the pattern is read, so an unknown style is refused even when the pattern
    // holds no placeholder.
    if (cmdSendStyle != cssHexBytes && cmdSendStyle != cssText)
        return fail(QStringLiteral("交换机指令的发送方式（%1）无效，交换机指令未发送。").arg(cmdSendStyle));

    // Exactly midnight stands for "not set", so a wake-up at 00:00:00 cannot be expressed, while
    // 00:00:30 counts as a time.
    const bool hasWakeTime = values.WakeTime.isValid() && values.WakeTime != QTime(0, 0);
    QString result;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const PlaceholderInfo *found = nullptr;
        // The first match wins. No placeholder text is the beginning of another, so the order of
        // the table does not change the result; a new text that begins like an existing one would
        // have to stand before it if it is the longer.
        for (const PlaceholderInfo &info : kPlaceholders) {
            const QLatin1String text(info.text);
            if (QStringView(pattern).mid(i).startsWith(text, Qt::CaseSensitive)) {
                found = &info;
                break;
            }
        }
        if (!found) {
            result += pattern.at(i);
            ++i;
            continue;
        }
        QString why;
        QString piece;
        switch (found->id) {
        case cpPortNum:
            why = CmdValueError(cpPortNum, values.PortNum, cmdSendStyle);
            if (cmdSendStyle == cssHexBytes) {
                // The low byte goes first: port 300 (0x12C) becomes "0x2c 0x1", while port 44
                // stays the single number "0x2c".
                const unsigned low = static_cast<unsigned>(values.PortNum & 0xFF);
                const unsigned high = static_cast<unsigned>((values.PortNum >> 8) & 0xFF);
                piece = CHexByte(low);
                if (high != 0)
                    piece += QLatin1Char(' ') + CHexByte(high);
            } else {
                piece = QString::number(values.PortNum);
            }
            break;
        case cpPhoneNum:
            why = CmdValueError(cpPhoneNum, values.PhoneNum, cmdSendStyle, huanHang);
            piece = values.PhoneNum;
            break;
        case cpUserName:
            why = CmdValueError(cpUserName, values.UserName, cmdSendStyle, huanHang);
            piece = values.UserName;
            break;
        case cpCallRight:
            why = CmdValueError(cpCallRight, values.CallRight, cmdSendStyle);
            piece = cmdSendStyle == cssHexBytes ? UpperHex(values.CallRight) : QString::number(values.CallRight);
            break;
        case cpHH:
        case cpMM:
        case cpSS: {
            // Only a pattern that contains HH, MM or SS gets here, so an extension without a
            // wake-up time can still use the others.
            if (!hasWakeTime)
                return fail(QStringLiteral("该分机没有设置叫醒时间，交换机指令未发送。"));
            const int part = found->id == cpHH   ? values.WakeTime.hour()
                             : found->id == cpMM ? values.WakeTime.minute()
                                                 : values.WakeTime.second();
            // At 07:30 HH becomes "0x07" in the byte-value style and "7" in the text style.
            piece = cmdSendStyle == cssHexBytes ? UpperHex(part) : QString::number(part);
            break;
        }
        }
        // `piece` may already hold a refused value at this point; leaving before it is appended
        // keeps it out of the command, and what was filled so far is dropped.
        if (!why.isEmpty())
            return fail(why);
        result += piece;
        i += static_cast<qsizetype>(qstrlen(found->text));
    }
    return result;
}

bool CmdTextToBytes(const QString &command, int cmdSendStyle, QByteArray &bytes)
{
    // Cleared first and assigned only after all tokens are read, so a bad token leaves the caller
    // with no bytes rather than half a command.
    bytes.clear();
    if (cmdSendStyle == cssHexBytes) {
        const QStringList tokens = command.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QByteArray out;
        for (const QString &raw : tokens) {
            // The split knows only the blank character; this removes tabs or line ends around a
            // token. A tab between two numbers still joins them into one invalid token.
            const QString token = raw.trimmed();
            if (token.isEmpty())
                continue;
            qint64 value = 0;
            if (!IsPlainInteger(token, value))
                throw ECmdValueError(QStringLiteral("'%1' is not a valid integer value").arg(token));
            // Larger and negative numbers are reduced to one byte: "300" sends 0x2C and "-1" sends
            // 0xFF.
            out.append(static_cast<char>(value & 0xFF));
        }
        bytes = out;
        return !bytes.isEmpty();
    }
    if (cmdSendStyle == cssText) {
        QByteArray out = qvcodepage::Encode(command);
        qsizetype start = 0;
        qsizetype end = out.size();
        // The cast to unsigned matters where char is signed: bytes from 0x80 up, such as those of
        // Chinese text, would compare as negative and be cut off. Control bytes inside the text
        // stay; a carriage return at its end goes.
        while (start < end && static_cast<unsigned char>(out[start]) <= 0x20)
            ++start;
        while (end > start && static_cast<unsigned char>(out[end - 1]) <= 0x20)
            --end;
        bytes = out.mid(start, end - start);
        return !bytes.isEmpty();
    }
    return false;
}
