#pragma once
// The text layer of the PDF files the program writes: what a reader's search, copy and pdftotext get.
//
// Qt's PDF writer gives each embedded font subset a ToUnicode map from glyph to character, and it finds the
// character of a glyph by asking the font which character of the Basic Multilingual Plane first maps to
// that glyph. CJK fonts draw a radical and its ideograph with one glyph (U+2F54 ⽔ and U+6C34 水, U+2ECB ⻋
// and U+8F66 车), and the radicals come first: a printed 水 reads as ⽔, and "矿泉水" is not found. The
// writer looks at the font only, never at the text drawn, so no way of drawing changes that; the maps are
// mended in the written file instead. Only the ToUnicode maps change: the pages, fonts and glyphs stay
// byte for byte what Qt wrote, so the file prints and shows as before.
//
//     QPdfWriter pdf(fileName); … painter.end();           // the writer closed: the file is whole
//     if (QString why; !qvpdftext::FixTextLayer(fileName, &why)) … // report `why`
#include <QByteArray>
#include <QString>

namespace qvpdftext {

// The character a glyph shared by several characters stands for, when the PDF writer named `c` for it: the
// ideograph of a Kangxi radical (U+2F00–U+2FDF, its compatibility decomposition) or of a CJK radicals
// supplement form that CJK fonts draw with the ideograph's glyph (U+2E80–U+2EFF, the ideograph Unicode
// lists as its equivalent), the one character a canonical singleton stands for (U+2329 → U+3008 〈, a CJK
// compatibility ideograph → its unified ideograph); any other character itself.
char32_t PrintedCharacter(char32_t c);

// The PDF with every character of its ToUnicode maps given as PrintedCharacter, its stream lengths and
// cross-reference offsets moved to match. A file it cannot follow (no classic cross-reference table,
// incremental updates, compressed or indirectly sized maps) comes back as it was, as does one without
// anything to change.
QByteArray FixedTextLayer(const QByteArray &pdf);

// FixedTextLayer on a file, replaced as a whole when anything changed. False, with the reason in `error`,
// when the file cannot be read or written; the file is then left as it was.
bool FixTextLayer(const QString &fileName, QString *error = nullptr);

} // namespace qvpdftext
