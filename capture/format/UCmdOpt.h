#pragma once
// PBX command options of a call-record format: the command texts that start, acknowledge and stop the
// record output, the phone-service command patterns, and how commands are sent (byte values or text).
//
// Besides the option record this unit holds what every sender and builder of a command shares:
//  - FillCmdPattern: fills the placeholders of a phone-service pattern for one extension, checking every
//    value first (the phone-service builder of call rating calls it);
//  - CmdValueError / CheckCmdValue: the check of one value before it goes into a command;
//  - CmdTextToBytes: the bytes that go on the line for a command text in either send style.
#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <QTime>

VEXO_DECLARE_EXCEPTION(ECmdValueError, Exception);

// Send styles of cmdSendStyle.
enum TCmdSendStyle : int {
    cssHexBytes = 0, // "按十六进制方式发送": numbers separated by blanks, one byte each
    cssText = 1,     // "按字符方式发送": the text itself, as ANSI characters
};

class TCmdOpt {
public:
    TCmdOpt() = default;
    // Every member back to its default.
    void Reset() { *this = TCmdOpt(); }
    bool operator==(const TCmdOpt &other) const = default;

    int chrInterval = 0; // ms after each byte of a byte-value command
    int cmdInterval = 0; // least ms between two commands of the command sender
    QString cmdBeginSendHd;
    QString cmdRequestHD;
    QString cmdStopSendHd;
    QString cmdCallRightFormat;
    QString cmdWakeCallFormat;
    QString cmdFreeDisturbFormat;
    QString cmdCloseFreeDisturbFmt;
    QString cmdLockPhoneFormat;
    QString cmdUnlockPhoneFormat;
    int cmdSendStyle = cssHexBytes;
};

// The placeholders of the phone-service patterns, matched case-sensitively.
enum TCmdPlaceholder { cpPortNum, cpPhoneNum, cpUserName, cpCallRight, cpHH, cpMM, cpSS };
// The placeholder's text in a pattern ("PortNum", "PhoneNum", ...).
QString CmdPlaceholderText(TCmdPlaceholder placeholder);

// Why a value cannot be put into a command, or an empty text when it can.
//  - Numbers (PortNum, CallRight, HH, MM, SS): not negative; PortNum at most 65535; in the byte-value style
//    CallRight at most 255; HH 0..23, MM and SS 0..59.
//  - PhoneNum: one or more digits 0-9, nothing else.
//  - UserName (and any other text): no control character; not the record separator byte `huanHang` (the
//    byte that ends a record line on the exchange's line); in the byte-value style no blank (the command
//    is cut into numbers at blanks); only characters of the ANSI code page, whose bytes must not contain
//    the separator byte either.
// `placeholder` names the value in the message.
QString CmdValueError(TCmdPlaceholder placeholder, qint64 value, int cmdSendStyle);
QString CmdValueError(TCmdPlaceholder placeholder, const QString &value, int cmdSendStyle, int huanHang);
// The same checks raising ECmdValueError with the message.
void CheckCmdValue(TCmdPlaceholder placeholder, qint64 value, int cmdSendStyle);
void CheckCmdValue(TCmdPlaceholder placeholder, const QString &value, int cmdSendStyle, int huanHang);

// What one extension puts into a phone-service pattern.
struct TCmdPatternValues {
    qint64 PortNum = 0;
    QString PhoneNum;
    QString UserName;
    qint64 CallRight = 0;
    // The wake-up time of the extension; an invalid time (or 00:00:00) means none.
    QTime WakeTime;
};

// Fills a phone-service pattern for one extension. Every placeholder is replaced where it stands in the
// pattern, in one pass from left to right, so a value is never searched for placeholders again:
//   PortNum   style 0: "%#02x" of the low byte, then " " and "%#02x" of the second byte when that is not 0;
//             style 1: decimal
//   PhoneNum, UserName: the text
//   CallRight style 0: "0x" and at least two upper-case hexadecimal digits; style 1: decimal
//   HH, MM, SS (hour, minute, second of the wake-up time) as CallRight; style 1 without leading zeros
// Only the values whose placeholder occurs are checked (CmdValueError); a refused value, a wake-up
// placeholder without a wake-up time, or a send style other than 0 and 1 gives an empty result and the
// reason in `error` (emptied first). An empty pattern gives an empty result and no error.
QString FillCmdPattern(const QString &pattern, const TCmdPatternValues &values, int cmdSendStyle, int huanHang,
                       QString *error);

// The bytes of a command text as they go on the line.
//  - Style 0: the trimmed text cut at blanks (several blanks count as one); each token a decimal number or
//    a hexadecimal one with the prefix 0x, whose low 8 bits make one byte. A token that is no number raises
//    ECmdValueError "'<token>' is not a valid integer value".
//  - Style 1: the text in the ANSI code page with bytes up to 0x20 removed at both ends.
// False (no bytes) when nothing remains or the style is neither 0 nor 1.
bool CmdTextToBytes(const QString &command, int cmdSendStyle, QByteArray &bytes);
