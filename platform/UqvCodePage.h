#pragma once
// Text code pages (through the C library's iconv): the GBK bytes that exchanges, receipt printers and
// legacy files speak, and GB18030 for text that must keep every character.
//
// Code pages are named by their Windows numbers: 936 (GBK, the ANSI code page of Simplified Chinese
// systems; 0x80 is the euro sign as there), 54936 (GB18030), 65001 (UTF-8), 20127 (US-ASCII),
// and any other number n the C library knows as "CPn" (1252, 437, 950, ...). An unknown number raises
// ECodePageError.
//
// Rules for bytes and characters that do not convert:
//  - Decode: a byte that does not begin a valid character (a stray lead byte, a lead byte followed by a
//    byte that cannot follow it, a sequence cut off at the end) becomes U+FFFD; decoding goes on with the
//    next byte, so a line feed after a broken lead byte is kept.
//  - Encode: a character the code page cannot represent becomes '?', as the Windows conversion writes its
//    default character; GB18030 and UTF-8 represent every character.
#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

VEXO_DECLARE_EXCEPTION(ECodePageError, Exception);

namespace qvcodepage {

constexpr int kGbk = 936;
constexpr int kGb18030 = 54936;
constexpr int kUtf8 = 65001;
constexpr int kUsAscii = 20127;
// The "system ANSI code page": the code page of the program's legacy texts and devices.
constexpr int kAnsi = kGbk;

// Text from bytes of a code page.
QString Decode(const QByteArray &bytes, int codePage = kAnsi);
// Bytes of a code page from text.
QByteArray Encode(const QString &text, int codePage = kAnsi);
// The number of bytes Encode gives: in GBK two per Chinese character, one per ASCII character.
int EncodedLength(const QString &text, int codePage = kAnsi);
// The longest beginning of `text` whose encoding takes at most `maxBytes` bytes, cut between characters
// (never inside a multi-byte character or a surrogate pair). A negative maxBytes counts as 0.
QString CutToBytes(const QString &text, int maxBytes, int codePage = kGb18030);
// True when the bytes are well-formed UTF-8 (an empty text is).
bool IsValidUtf8(const QByteArray &bytes);

} // namespace qvcodepage
